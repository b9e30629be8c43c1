/*
 * Turns SDL key events into Windows virtual key codes and into bit masks of bound actions, and
 * keeps count of which keys hold which action. The free functions keep no state. HeldKeys keeps a
 * mask for each place on the keyboard and a counter for each action, and the two must change
 * together. Press fills both and Let empties them by the same place, so a release undoes what its
 * press recorded.
 */
#include "host/sdl/key_translation.h"

#include <algorithm>

#include "host/keys.h"

namespace host::sdl {

bool IsFullscreenKey(const SDL_Keysym& key) {
  if (key.sym == SDLK_F11) return true;
  return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
}

bool IsModifier(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT:
    case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

int VirtualKeyOf(SDL_Keycode sym) {
  // SDL's letter codes are lower-case ASCII and the virtual codes upper-case: SDLK_c gives 'A' + 2
  // = 67.
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return 112 + (sym - SDLK_F1);
  // SDL orders the keypad 1 to 9 and then 0, so 5 gives 97 + 4 = 101 and the keypad 0 has its own
  // case below.
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return 97 + (sym - SDLK_KP_1);
  switch (sym) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: case SDLK_KP_ENTER: return keys::kEnter;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return keys::kSpace;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return keys::kLeft;
    case SDLK_UP: return keys::kUp;
    case SDLK_RIGHT: return keys::kRight;
    case SDLK_DOWN: return keys::kDown;
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_KP_0: return 96;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_NUMLOCKCLEAR: return 144;
    case SDLK_SCROLLLOCK: return 145;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: break;
  }
  return 0;
}

SDL_Keycode KeyOfEvent(const SDL_Keysym& key) {
  // The place on the keyboard counts only when the symbol has no virtual code, so a Latin layout
  // that moves its letters keeps them as labelled.
  if (VirtualKeyOf(key.sym) != 0) return key.sym;
  const SDL_Scancode code = key.scancode;
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return SDLK_a + (code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return SDLK_1 + (code - SDL_SCANCODE_1);
  // The scancode of 0 comes after that of 9, outside the range above.
  if (code == SDL_SCANCODE_0) return SDLK_0;
  return key.sym;
}

bool IsGameKeyCode(int virtualKey) {
  for (int action = 0; action < kGameKeyActions; ++action) {
    if (ActionKeyCode(action) == virtualKey) return true;
  }
  return false;
}

unsigned ActionsOfKey(const Bindings& bindings, SDL_Keycode key) {
  unsigned actions = 0;
  for (int action = 0; action < kActions; ++action) {
    if (bindings.keys[action].Contains(key)) actions |= 1u << action;
  }
  return actions;
}

std::uint16_t& HeldKeys::HeldBy(SDL_Scancode place) {
  // A place past the end of the array shares the last slot instead of indexing out of bounds.
  return heldActions_[std::min<std::size_t>(place, heldActions_.size() - 1)];
}

unsigned HeldKeys::Press(const Bindings& bindings, SDL_Scancode place, SDL_Keycode key) {
  const unsigned actions = ActionsOfKey(bindings, key);
  std::uint16_t& held = HeldBy(place);
  for (int action = 0; action < kActions; ++action) {
    const unsigned bit = 1u << action;
    // A repeated press finds its bit set and is not counted again; otherwise one release could not
    // bring the counter back to 0.
    if ((actions & bit) == 0 || (held & bit) != 0) continue;
    held |= bit;
    ++keyHolders_[action];
  }
  return actions;
}

HeldKeys::Release HeldKeys::Let(const Bindings& bindings, SDL_Scancode place, SDL_Keycode key) {
  std::uint16_t& held = HeldBy(place);
  const unsigned wasHeld = held;
  // The recorded mask wins over the bindings, which may have changed while the key was down.
  const unsigned actions = wasHeld != 0 ? wasHeld : ActionsOfKey(bindings, key);
  held = 0;
  Release release;
  release.bound = actions != 0;
  for (int action = 0; action < kActions; ++action) {
    const unsigned bit = 1u << action;
    if ((actions & bit) == 0) continue;
    // Only a counted press is taken back, so a release without one cannot push the counter below
    // 0.
    if ((wasHeld & bit) != 0) --keyHolders_[action];
    // With two keys on one action the counter goes 2, 1, 0, and the bit is set at the second
    // release.
    if (keyHolders_[action] == 0) release.actions |= bit;
  }
  return release;
}

}  // namespace host::sdl
