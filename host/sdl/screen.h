// The one native window of the run and the drawing of the shown form's controls into it.
//
// Every present composes the shown form, a few rows at a time, compares each composed row with
// what the window already shows, and sends only the rows that changed on: straight into the
// window's own surface (SDL's software path, no GPU or GL needed) when the picture is shown at a
// whole scale, and smoothed from the shown picture when it is fitted to a size between. With
// SDL_RENDER_DRIVER the changed rows go to a texture of that SDL renderer instead.
//
// The window itself is handled in screen.cpp, the composing of the form in screen_compose.cpp,
// the output to the display in screen_output.cpp.
#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/sdl/idle_cursor.h"
#include "host/sdl/key_help.h"
#include "host/sdl/overlay.h"
#include "host/sdl/picture_fit.h"
#include "host/sdl/sdl_backend.h"
#include "host/sdl/text.h"
#include "host/sdl/texts.h"
#include "host/sdl/wayland_output.h"

namespace host::sdl {

class Screen {
 public:
  // False with a one-line reason when no window can be made. Of the settings, the window's:
  // fullscreen at the start, listed in the task bar or not.
  bool Open(const Settings& settings, std::string& error);
  ~Screen();

  // Window placement: forms are placed in twips; the game's pixels are `Scale()` device pixels.
  int ScreenWidthTwips() const;
  int ScreenHeightTwips() const;
  int Scale() const { return scale_; }
  void Place(const Form& form);

  // Desktop fullscreen (the window covers the screen) or the window placed by the forms. Either
  // way, and in a window of any size, the window picture is shown as `scale` says (whole factors
  // by default), centred, black around it, and never cropped.
  bool Fullscreen() const;
  void SetFullscreen(bool on);
  void SetScaling(host::sdl::Scale scale) {
    scaling_ = scale;
    showAll_ = true;
  }

  // The cursor in fullscreen: gone after a moment without mouse movement, back when the mouse
  // moves. MouseMoved() for every movement; ShowOrHideCursor() now and then (each event pump).
  void MouseMoved();
  void ShowOrHideCursor();

  // Forgets what was drawn for the previous form (its controls are gone with it).
  void Forget();
  // The window lost its content (exposed, resized): the next present shows all of it.
  void Damaged() { showAll_ = true; }
  // The window was moved or resized (by the desktop too): its place, when neither maximised nor
  // fullscreen, is the one a maximised window goes back to.
  void WindowPlaced();

  // Draws `form` (or only the window fill for null) and shows what changed. True when something
  // reached the display.
  bool Present(const Form* form);

  // A notice over the middle of the picture (the game is paused), or null for none. It is drawn
  // into the window picture only: the form's pictures never hold any of it.
  void SetNotice(const char* text) { notice_ = text; }
  // The host's overlay pages over the picture (null for none), drawn like the notice: into the
  // window picture only.
  void SetOverlay(const Overlay* overlay) { overlay_ = overlay; }
  // A point of the window (the mouse's) in the window picture's pixels; false outside it.
  bool PictureAt(int x, int y, int& px, int& py) const;
  // The desktop's frame around the window (title bar, borders), or none as the game always had.
  void SetBordered(bool bordered);

  // The visible button under a point of the window (device pixels), or null.
  CommandButton* ButtonAt(const Form& form, int x, int y) const;
  // The button drawn pushed in (the mouse is held on it), or null.
  void SetPushed(const CommandButton* button) { pushed_ = button; }

  // The lines of the title's key help written over its picture (the keys bound otherwise than
  // by default), into the window picture only.
  void SetKeyHelp(const KeyHelp& help);

  // The language the captions are shown in (the game gives them in Japanese).
  void SetLanguage(Language language) { language_ = language; }

  // Device pixels: a window surface, or a compositor's buffer (the window's own pixel format).
  struct DevicePixels {
    Uint8* pixels = nullptr;
    int pitch = 0;
    Uint32 format = SDL_PIXELFORMAT_RGB888;
    int bytesPerPixel = 4;
  };

  SDL_Window* Window() const { return window_; }
  // The window picture as last shown (game pixels).
  const Picture& Shown() const { return shown_; }

 private:
  // Composing (screen_compose.cpp).
  static SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b);
  // The placement of a control in window pixels and the clip of its container.
  struct Placement {
    SDL_Rect rect;
    SDL_Rect clip;
  };
  Placement Locate(const Form::Entry& entry) const;

  bool ChangedArea(const Form* form, SDL_Rect& area);
  // The form's first control when it is a picture drawn over all of its box (the playfield, the
  // title picture), or null.
  static const PictureBox* Backdrop(const Form* form);
  // Draws the form over `band` (at most kBandRows rows) of the window picture into `band_`.
  void Compose(const Form* form, const SDL_Rect& band);
  // Row y of the window picture in `band_`, the band being composed.
  Colour* Target(int y) {
    return band_.data() + static_cast<std::ptrdiff_t>(y - bandTop_) * shown_.Width();
  }
  void DrawPicture(const Picture& picture, const SDL_Rect& dst, const SDL_Rect& clip);
  void DrawStretched(const Picture& picture, const SDL_Rect& dst, const SDL_Rect& clip);
  void DrawLabel(int index, const Label& label, const SDL_Rect& rect, const SDL_Rect& clip);
  void DrawButton(int index, const CommandButton& button, const SDL_Rect& rect,
                  const SDL_Rect& clip);
  void DrawNotice(const SDL_Rect& clip);
  void DrawOverlay(const SDL_Rect& clip);
  // The title picture under its key help's lines (null when `form` is no title or no line is
  // written over).
  const PictureBox* KeyHelpPicture(const Form* form) const;
  void DrawKeyHelp(const PictureBox& title, const SDL_Rect& clip);
  void Fill(const SDL_Rect& r, const SDL_Rect& clip, Colour colour);
  void Blend(const SDL_Surface* text, int x, int y, const SDL_Rect& clip);

  // Composes `area` band by band, takes each row that differs from the shown one into `shown_`
  // (every row when `showAll_`) and, at a whole scale, straight into `device` (when not null);
  // records the changed spans of each row in `rowChanges_` and the runs of changed rows in
  // `changed_`, and returns how many runs.
  int ComposeChanges(const Form* form, const SDL_Rect& area, const DevicePixels* device);

  // Output (screen_output.cpp).
  static DevicePixels PixelsOf(SDL_Surface* surface);
  // Game row y, pixels [x, x + w), at the whole scale of the fit into the device pixels.
  void OutputWholeRow(const DevicePixels& device, int y, int x, int w);
  // The device pixels of the smoothed picture that the game rectangle r touches: of each device
  // row only those that the rows changed in this present reach, or with `all` every one.
  void OutputSmoothed(const DevicePixels& device, const SDL_Rect& r, bool all = false);
  // The game rectangle r at the fit's scale (whole or smoothed), all of it.
  void OutputArea(const DevicePixels& device, const SDL_Rect& r);
  // The device pixels (of the window) that the game rectangle r touches at the fit.
  SDL_Rect DeviceArea(const SDL_Rect& r) const;
  // The rows of the shown picture smoothed across again where they changed in this present, from
  // the first not yet done this present (smoothedTo_) up to the row before `upTo`.
  void SmoothChangedRows(int upTo);
  // Row y of the picture smoothed across (device pixels from the picture's left edge).
  const Colour* SmoothedAcross(int y) const {
    return smoothedAcross_.data() + static_cast<std::ptrdiff_t>(y) * fit_.w;
  }
  // The window picture's place in a window (or renderer output) of this size; true when it moved.
  bool Refit(int windowW, int windowH);
  // Shows the changed rectangles `changed_[0..count)` (game pixels) on the display.
  bool OutputToSurface(SDL_Surface* surface, int count);
  bool OutputToRenderer(int count);
  bool OutputToWayland(int count);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // only when SDL_RENDER_DRIVER names one, or nothing else works
  std::unique_ptr<WaylandOutput> wayland_;  // a Wayland window: its buffers in shared memory
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* enlarged_ = nullptr;  // a renderer's picture at the fit's whole scale, to smooth down
  SDL_Surface* lastSurface_ = nullptr;  // the window surface last drawn into
  std::unique_ptr<Fonts> fonts_;
  Language language_ = Language::Japanese;
  int scale_ = 1;
  int displayW_ = 0, displayH_ = 0;
  SDL_Rect displayBounds_{};
  bool windowShown_ = false;
  IdleCursor cursor_;
  bool cursorShown_ = true;
  bool startFullscreen_ = false;
  bool showAll_ = true;
  host::sdl::Scale scaling_ = host::sdl::Scale::Integer;
  const CommandButton* pushed_ = nullptr;
  const char* notice_ = nullptr;
  CaptionSurface noticeText_;
  const Overlay* overlay_ = nullptr;
  std::uint64_t seenOverlay_ = 0;  // the stamp of the overlay last shown (0: none)
  // The overlay's texts, two a row (label and value).
  std::array<CaptionSurface, 2 * (Overlay::kMaxRows + 2)> overlayText_;
  KeyHelp keyHelp_;
  // Its lines rendered in their colours (ARGB8888), null for none.
  std::array<SDL_Surface*, kKeyHelpLines> keyHelpText_{};
  std::array<int, kKeyHelpLines> keyHelpAscent_{};  // of the face each line is in

  // Composed a band of rows at a time (small enough to stay in the processor's cache while it is
  // compared and sent on), then kept in the picture of what the window shows.
  static constexpr int kBandRows = 8;
  std::vector<Colour> band_;
  int bandTop_ = 0;
  Picture shown_;  // what the window shows
  SDL_Rect placed_{};  // the window's placement by the forms (device pixels)
  SDL_Rect windowed_{};  // the window's place before it went fullscreen
  bool maximisedBefore_ = false;  // ...and whether it was maximised
  SDL_Rect normal_{};  // its last place neither maximised nor fullscreen
  PictureFit fit_;  // the window picture's place in the window

  // What the last present saw of each control: a picture drawn into since is shown again by
  // itself; any other change shows the whole window again.
  struct Seen {
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = false;
    const Picture* picture = nullptr;
    std::uint64_t stamp = 0;
    std::size_t caption = 0;  // hash of a label's or button's caption
  };
  std::array<Seen, Form::kMaxControls> seen_{};
  const Form* seenForm_ = nullptr;
  const CommandButton* seenPushed_ = nullptr;
  const char* seenNotice_ = nullptr;
  int seenCount_ = -1;
  std::vector<Colour> scaledRow_;  // one device row of the scaled-up window picture
  // Smoothed scaling: the taps of both axes, and the shown picture smoothed across only (its
  // rows at the fit's width), kept up to date with the rows that change.
  AxisTaps across_, down_;
  std::vector<Colour> smoothedAcross_;
  bool acrossStale_ = true;  // all of it to be smoothed again (the fit changed)
  int smoothedTo_ = 0;  // the rows above this one are smoothed across for this present
  // The spans [from, to) of a game row that changed in a present (in order, apart from each
  // other), and the present that changed it; in a smoothed picture also the device columns
  // [from, to) that each span reaches (set as the row is smoothed across).
  struct RowChange {
    static constexpr int kMaxSpans = 4;
    unsigned present = 0;
    int count = 0;
    std::array<std::pair<int, int>, kMaxSpans> spans{};
    std::array<std::pair<int, int>, kMaxSpans> reach{};
  };
  std::vector<RowChange> rowChanges_;
  unsigned present_ = 0;
  std::vector<const Colour*> tapRows_;
  static constexpr int kMaxChanges = 16;
  std::array<SDL_Rect, kMaxChanges> changed_{};

  // Rendered captions, by the control's place in the form.
  struct ButtonFace {
    std::string caption;
    int lines = 0;  // the caption, or its characters one under the other
    TTF_Font* font = nullptr;
    static constexpr int kMaxLines = 4;
    std::array<std::string, kMaxLines> text;
    std::array<CaptionSurface, kMaxLines> pieces;
  };
  std::array<CaptionSurface, Form::kMaxControls> labels_;
  std::array<ButtonFace, Form::kMaxControls> buttons_;
};

}  // namespace host::sdl
