// The keyboard as the game knows it: SDL's keys as the Windows key codes the screens take, the
// window's own keys, and which of the game's keys (and the pause) each key of the keyboard holds.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "host/sdl/bindings.h"

namespace host::sdl {

// F11 and Alt+Enter switch between the window and the whole screen.
bool IsFullscreenKey(const SDL_Keysym& key);

// Shift, Ctrl, Alt, the logo keys and AltGr.
bool IsModifier(SDL_Keycode sym);

// The Windows virtual key code of a key, 0 for a key that has none.
int VirtualKeyOf(SDL_Keycode sym);

// The key a key event is taken as: its own key, or on a layout without Latin letters, the letter
// or digit of its place on the keyboard.
SDL_Keycode KeyOfEvent(const SDL_Keysym& key);

// The code of one of the game's eight keys: only their bindings give it.
bool IsGameKeyCode(int virtualKey);

// The actions a key is bound to, a bit for each.
unsigned ActionsOfKey(const Bindings& bindings, SDL_Keycode key);

// Which actions each key of the keyboard holds down, by its place on the keyboard, and how many
// keys hold each action: a game key held by two keys at once goes up when the last of them is
// let go.
class HeldKeys {
 public:
  // A key going down (again, when the keyboard repeats it): the actions it is bound to, all of
  // which it now holds. 0 for a key in no binding.
  unsigned Press(const Bindings& bindings, SDL_Scancode place, SDL_Keycode key);

  struct Release {
    bool bound = false;    // the key stood for some actions (false: it is only itself)
    unsigned actions = 0;  // the actions it was the last to hold: they go up now
  };
  // A key let go. One never seen going down (pressed before the window had the focus) lets go
  // of what it is bound to all the same, unless another key still holds that.
  Release Let(const Bindings& bindings, SDL_Scancode place, SDL_Keycode key);

 private:
  std::uint16_t& HeldBy(SDL_Scancode place);

  std::array<std::uint16_t, SDL_NUM_SCANCODES> heldActions_{};  // by key: the actions it holds
  std::array<int, kActions> keyHolders_{};                      // keys holding each action
};

}  // namespace host::sdl
