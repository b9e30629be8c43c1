// The game's own warning box, for desktops where SDL cannot show one (no X core fonts, no dialog
// helper): a small window of its own over the game's, with the box's title, a warning sign, the
// message in the game's fonts and an OK button.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "host/sdl/text.h"

namespace host::sdl {

// BELLFIRE_MESSAGE_BOX=own: the game's own box even where SDL's could be shown.
bool OwnMessageBoxForced();

// The window SDL's box is to be given, so that it is transient and modal for the game's window:
// the window manager then keeps it above the game and gives it the focus when the game is
// clicked. Null (the box centred on the screen, as the game's window is) for no window, and on an
// X display without a window manager, where nothing restacks and SDL would place a box given a
// window that no frame holds off to the side by the window's position.
SDL_Window* SdlBoxOwner(SDL_Window* window);

class OwnMessageBox {
 public:
  // What an event does to the box.
  enum class Reaction { None, Redraw, Close };

  // Makes the box's window, centred over `parent` (or the screen for null) and modal for it;
  // `scale` as the game's window; `keys`: SDL's keyboard state. False with a one-line reason when
  // it cannot be made.
  bool Open(const std::string& message, const std::string& title, SDL_Window* parent, int scale,
            std::string& error, const Uint8* keys = SDL_GetKeyboardState(nullptr));
  OwnMessageBox() = default;
  ~OwnMessageBox();
  OwnMessageBox(const OwnMessageBox&) = delete;
  OwnMessageBox& operator=(const OwnMessageBox&) = delete;

  void Draw();
  // Enter, Space or Escape (pressed now, not held from before), a click on OK (pressed and
  // released on it) and the desktop closing the box close it. `focus`: the window with the
  // keyboard focus.
  Reaction Handle(const SDL_Event& event, SDL_Window* focus = SDL_GetKeyboardFocus());

  SDL_Window* Window() const { return window_; }
  // In the box window's pixels.
  SDL_Rect OkButton() const { return Scaled(ok_); }
  SDL_Rect Sign() const { return Scaled(sign_); }
  SDL_Rect Text() const { return Scaled(text_); }

 private:
  bool OnOk(int x, int y) const;
  SDL_Rect Scaled(const SDL_Rect& r) const {
    return SDL_Rect{r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_};
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Fonts> fonts_;
  SDL_Texture* message_ = nullptr;
  SDL_Texture* caption_ = nullptr;  // "OK"
  int scale_ = 1;
  // In game pixels; the whole box is drawn `scale_` times as large, as the game's window is.
  SDL_Rect sign_{}, text_{}, ok_{};
  // Close keys already down when the box opened. They count once released where the focus is:
  // SDL lets go of them when the game's window loses the focus and presses them again when the box
  // gains it.
  unsigned heldKeys_ = 0;
  bool held_ = false;     // the mouse was pressed on OK and is still down
  bool pushed_ = false;   // ...and is over it: OK is drawn pushed in
};

// Opens `box` and returns when the player has closed it, waiting for events in between (the game
// waits too). `repaintParent` redraws the game's window when the desktop asks for it. False when
// the box cannot be shown. The closed box's window is only hidden: SDL may still be sending it the
// wake-up of that wait, so it goes with `box`, later.
bool ShowOwnMessageBox(OwnMessageBox& box, const std::string& message, const std::string& title,
                       SDL_Window* parent, int scale, const std::function<void()>& repaintParent);

}  // namespace host::sdl
