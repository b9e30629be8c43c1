// The one native window of the run and the drawing of the shown form's controls into it.
//
// Every present composes the shown form into the window picture (game pixels, the form's size),
// compares it with what the window already shows, and hands only the changed rectangles to
// Output(), the one place that turns the window picture into what the display shows: through the
// window's own surface (SDL's software path, no GPU or GL needed), or through an SDL renderer when
// SDL_RENDER_DRIVER asks for one.
#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/sdl/idle_cursor.h"
#include "host/sdl/picture_fit.h"
#include "host/sdl/sdl_backend.h"
#include "host/sdl/text.h"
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
  // way, and in a window of any size, the window picture is shown at the largest whole scale that
  // fits, centred, black around it.
  bool Fullscreen() const;
  void SetFullscreen(bool on);

  // The cursor in fullscreen: gone after a moment without mouse movement, back when the mouse
  // moves. MouseMoved() for every movement; ShowOrHideCursor() now and then (each event pump).
  void MouseMoved();
  void ShowOrHideCursor();

  // Forgets what was drawn for the previous form (its controls are gone with it).
  void Forget();
  // The window lost its content (exposed, resized): the next present shows all of it.
  void Damaged() { showAll_ = true; }

  // Draws `form` (or only the window fill for null) and shows what changed. True when something
  // reached the display.
  bool Present(const Form* form);

  // The visible button under a point of the window (device pixels), or null.
  CommandButton* ButtonAt(const Form& form, int x, int y) const;
  // The button drawn pushed in (the mouse is held on it), or null.
  void SetPushed(const CommandButton* button) { pushed_ = button; }

  SDL_Window* Window() const { return window_; }
  // The window picture as last shown (game pixels).
  const Picture& Shown() const { return shown_; }

 private:
  // The placement of a control in window pixels and the clip of its container.
  struct Placement {
    SDL_Rect rect;
    SDL_Rect clip;
  };
  Placement Locate(const Form::Entry& entry) const;

  bool ChangedArea(const Form* form, SDL_Rect& area);
  void Compose(const Form* form, const SDL_Rect& area);
  void DrawPicture(const Picture& picture, const SDL_Rect& dst, const SDL_Rect& clip);
  void DrawStretched(const Picture& picture, const SDL_Rect& dst, const SDL_Rect& clip);
  void DrawLabel(int index, const Label& label, const SDL_Rect& rect, const SDL_Rect& clip);
  void DrawButton(int index, const CommandButton& button, const SDL_Rect& rect,
                  const SDL_Rect& clip);
  void Fill(const SDL_Rect& r, const SDL_Rect& clip, Colour colour);
  void Blend(const SDL_Surface* text, int x, int y, const SDL_Rect& clip);

  // The rectangles of `area` where the composed picture differs from the shown one (all of it
  // when `showAll_`); returns how many.
  int Changes(const SDL_Rect& area);
  // Shows the window picture's rectangles `changed_[0..count)` on the display.
  bool Output(int count);
  // The window picture's place in a window (or renderer output) of this size; true when it moved.
  bool Refit(int windowW, int windowH);
  bool OutputToSurface(int count);
  bool OutputToRenderer(int count);
  bool OutputToWayland(int count);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // only when SDL_RENDER_DRIVER names one, or nothing else works
  std::unique_ptr<WaylandOutput> wayland_;  // a Wayland window: its buffers in shared memory
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* lastSurface_ = nullptr;  // the window surface last drawn into
  std::unique_ptr<Fonts> fonts_;
  int scale_ = 1;
  int displayW_ = 0, displayH_ = 0;
  SDL_Rect displayBounds_{};
  bool windowShown_ = false;
  IdleCursor cursor_;
  bool cursorShown_ = true;
  bool startFullscreen_ = false;
  bool showAll_ = true;
  const CommandButton* pushed_ = nullptr;

  Picture frame_;  // composed by the presents
  Picture shown_;  // what the window shows
  SDL_Rect placed_{};  // the window's placement by the forms (device pixels)
  SDL_Rect windowed_{};  // the window's place before it went fullscreen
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
  int seenCount_ = -1;
  std::vector<Colour> scaledRow_;  // one device row of the scaled-up window picture
  static constexpr int kMaxChanges = 16;
  std::array<SDL_Rect, kMaxChanges> changed_{};

  // Rendered captions, by the control's place in the form.
  struct ButtonFace {
    std::string caption;
    int lines = 0;  // the caption, or its characters one under the other
    static constexpr int kMaxLines = 4;
    std::array<std::string, kMaxLines> text;
    std::array<CaptionSurface, kMaxLines> pieces;
  };
  std::array<CaptionSurface, Form::kMaxControls> labels_;
  std::array<ButtonFace, Form::kMaxControls> buttons_;
};

}  // namespace host::sdl
