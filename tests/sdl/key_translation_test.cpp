// The keyboard as the game knows it: key codes, the window's own keys, and the game keys held by
// the keys of the keyboard.
#include <gtest/gtest.h>

#include "host/keys.h"
#include "host/sdl/key_translation.h"

namespace {

using namespace host::sdl;

SDL_Keysym Keysym(SDL_Keycode sym, SDL_Scancode place, Uint16 mod = KMOD_NONE) {
  SDL_Keysym key{};
  key.sym = sym;
  key.scancode = place;
  key.mod = mod;
  return key;
}

TEST(KeyTranslation, KeysGiveTheirWindowsCodes) {
  struct Case {
    SDL_Keycode sym;
    int code;
  };
  const Case cases[] = {
      {SDLK_a, 'A'}, {SDLK_z, 'Z'}, {SDLK_0, '0'}, {SDLK_9, '9'},
      {SDLK_F1, 112}, {SDLK_F12, 123}, {SDLK_KP_1, 97}, {SDLK_KP_9, 105}, {SDLK_KP_0, 96},
      {SDLK_RETURN, host::keys::kEnter}, {SDLK_KP_ENTER, host::keys::kEnter},
      {SDLK_SPACE, host::keys::kSpace}, {SDLK_LEFT, host::keys::kLeft},
      {SDLK_DOWN, host::keys::kDown}, {SDLK_ESCAPE, 27}, {SDLK_RSHIFT, 16}, {SDLK_RALT, 18},
      {SDLK_SEMICOLON, 186}, {SDLK_QUOTE, 222},
      // Keys the old keyboard had no code for.
      {SDLK_F13, 0}, {SDLK_AUDIOPLAY, 0}, {SDLK_KP_EQUALS, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.sym), c.code) << SDL_GetKeyName(c.sym);
}

TEST(KeyTranslation, ALayoutWithoutLatinLettersPlaysByThePlaceOfTheKey) {
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode place;
    SDL_Keycode taken;
  };
  const Case cases[] = {
      {SDLK_x, SDL_SCANCODE_Z, SDLK_x},    // a Latin key is itself wherever it is
      {0x0444, SDL_SCANCODE_A, SDLK_a},    // Cyrillic "ф" on the A key
      {0x0439, SDL_SCANCODE_Q, SDLK_q},
      {0x00e9, SDL_SCANCODE_2, SDLK_2},    // "é" on the 2 key
      {0x00e0, SDL_SCANCODE_0, SDLK_0},
      {0x00f9, SDL_SCANCODE_APOSTROPHE, 0x00f9},  // neither: the key stays what it is
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyOfEvent(Keysym(c.sym, c.place)), c.taken) << SDL_GetScancodeName(c.place);
  }
}

TEST(KeyTranslation, TheWindowsOwnKeysAndTheModifiers) {
  EXPECT_TRUE(IsFullscreenKey(Keysym(SDLK_F11, SDL_SCANCODE_F11)));
  EXPECT_TRUE(IsFullscreenKey(Keysym(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)));
  EXPECT_TRUE(IsFullscreenKey(Keysym(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT)));
  EXPECT_FALSE(IsFullscreenKey(Keysym(SDLK_RETURN, SDL_SCANCODE_RETURN)));  // the game's Enter
  EXPECT_FALSE(IsFullscreenKey(Keysym(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL)));
  EXPECT_FALSE(IsFullscreenKey(Keysym(SDLK_F10, SDL_SCANCODE_F10, KMOD_LALT)));
  for (SDL_Keycode sym : {SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_RGUI, SDLK_MODE}) {
    EXPECT_TRUE(IsModifier(sym)) << SDL_GetKeyName(sym);
  }
  for (SDL_Keycode sym : {SDLK_CAPSLOCK, SDLK_a, SDLK_TAB}) {
    EXPECT_FALSE(IsModifier(sym)) << SDL_GetKeyName(sym);
  }
}

TEST(KeyTranslation, OnlyTheGameKeysCodesAreGameKeyCodes) {
  for (int action = 0; action < kGameKeyActions; ++action) {
    EXPECT_TRUE(IsGameKeyCode(ActionKeyCode(action))) << ActionName(action);
  }
  for (int code : {int{'A'}, int{'P'}, 27, 19, 16, 0}) EXPECT_FALSE(IsGameKeyCode(code)) << code;
}

// Bindings of the player's: X is both faster and slower, W and Up are both up.
Bindings Played() {
  Bindings b = DefaultBindings();
  b.keys[ActionOfName("Up")].Add(SDLK_w);
  b.keys[ActionOfName("Z")].Add(SDLK_x);
  return b;
}

TEST(KeyTranslation, AKeyBoundToSeveralActionsHoldsThemAll) {
  const Bindings b = Played();
  const unsigned z = 1u << ActionOfName("Z"), x = 1u << ActionOfName("X");
  EXPECT_EQ(ActionsOfKey(b, SDLK_x), z | x);
  EXPECT_EQ(ActionsOfKey(b, SDLK_p), 1u << kPauseAction);
  EXPECT_EQ(ActionsOfKey(b, SDLK_a), 0u);
}

TEST(KeyTranslation, AGameKeyHeldByTwoKeysGoesUpWithTheLast) {
  const Bindings b = Played();
  const unsigned up = 1u << ActionOfName("Up"), z = 1u << ActionOfName("Z"),
                 x = 1u << ActionOfName("X");
  HeldKeys held;
  EXPECT_EQ(held.Press(b, SDL_SCANCODE_UP, SDLK_UP), up);
  EXPECT_EQ(held.Press(b, SDL_SCANCODE_W, SDLK_w), up);
  EXPECT_EQ(held.Press(b, SDL_SCANCODE_W, SDLK_w), up) << "the keyboard's repeat plays it again";
  HeldKeys::Release r = held.Let(b, SDL_SCANCODE_UP, SDLK_UP);
  EXPECT_TRUE(r.bound);
  EXPECT_EQ(r.actions, 0u) << "W still holds Up";
  r = held.Let(b, SDL_SCANCODE_W, SDLK_w);
  EXPECT_EQ(r.actions, up);

  // Z and X both hold Z; letting Z go keeps it down, letting X go lets go of both.
  EXPECT_EQ(held.Press(b, SDL_SCANCODE_X, SDLK_x), z | x);
  EXPECT_EQ(held.Press(b, SDL_SCANCODE_Z, SDLK_z), z);
  EXPECT_EQ(held.Let(b, SDL_SCANCODE_Z, SDLK_z).actions, 0u);
  EXPECT_EQ(held.Let(b, SDL_SCANCODE_X, SDLK_x).actions, z | x);
}

TEST(KeyTranslation, AKeyLetGoThatWasNeverPressedLetsGoOfItsActions) {
  const Bindings b = Played();
  const unsigned up = 1u << ActionOfName("Up");
  HeldKeys held;
  // Pressed before the window had the focus: its release still lets go of Up...
  EXPECT_EQ(held.Let(b, SDL_SCANCODE_W, SDLK_w).actions, up);
  // ...unless another key holds Up.
  held.Press(b, SDL_SCANCODE_UP, SDLK_UP);
  EXPECT_EQ(held.Let(b, SDL_SCANCODE_W, SDLK_w).actions, 0u);
  EXPECT_EQ(held.Let(b, SDL_SCANCODE_UP, SDLK_UP).actions, up);
  // A key in no binding is only itself.
  const HeldKeys::Release plain = held.Let(b, SDL_SCANCODE_A, SDLK_a);
  EXPECT_FALSE(plain.bound);
  EXPECT_EQ(plain.actions, 0u);
}

}  // namespace
