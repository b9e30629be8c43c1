// The one native window of the run and the drawing of the shown form's controls into it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host.h"
#include "host/sdl/text.h"

namespace host::sdl {

class Screen {
 public:
  // False with a one-line reason when no window can be made.
  bool Open(bool fullscreen, std::string& error);
  ~Screen();

  // Window placement: forms are placed in twips; the game's pixels are `Scale()` device pixels.
  int ScreenWidthTwips() const;
  int ScreenHeightTwips() const;
  int Scale() const { return scale_; }
  void Place(const Form& form);

  // Desktop fullscreen (the window covers the screen) or the window placed by the forms.
  bool Fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool on);

  // Forgets what was drawn for the previous form (its controls are gone with it).
  void Forget();

  // Draws `form` (or only the window fill for null) and presents the window.
  void Present(const Form* form);

  // The visible button under a point of the window (device pixels), or null.
  CommandButton* ButtonAt(const Form& form, int x, int y) const;
  // The button drawn pushed in (the mouse is held on it), or null.
  void SetPushed(const CommandButton* button) { pushed_ = button; }

  SDL_Window* Window() const { return window_; }

 private:
  struct PictureTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };
  struct ButtonFace {
    std::string caption;
    std::vector<std::string> lines;  // the caption, or its characters one under the other
    std::vector<std::unique_ptr<CaptionTexture>> pieces;
  };

  // The placement of a control in window pixels (before scaling) and the clip of its container.
  struct Placement {
    SDL_Rect rect;
    SDL_Rect clip;
  };
  Placement Locate(const Form::Entry& entry) const;
  SDL_Rect Device(const SDL_Rect& r) const;

  void DrawPicture(const Control* key, const Picture& picture, const SDL_Rect& dst, int srcW,
                   int srcH);
  void DrawLabel(const Label& label, const SDL_Rect& rect);
  void DrawButton(const CommandButton& button, const SDL_Rect& rect);
  void Fill(const SDL_Rect& r, Colour colour);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Fonts> fonts_;
  int scale_ = 1;
  int displayW_ = 0, displayH_ = 0;
  SDL_Rect displayBounds_{};
  bool windowShown_ = false;
  bool fullscreen_ = false;
  const CommandButton* pushed_ = nullptr;
  std::unordered_map<const Control*, PictureTexture> pictures_;
  std::unordered_map<const Label*, CaptionTexture> labels_;
  std::unordered_map<const CommandButton*, ButtonFace> buttons_;
};

}  // namespace host::sdl
