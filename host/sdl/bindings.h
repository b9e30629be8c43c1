// Key and controller bindings: which keys of the keyboard and which buttons (or stick and trigger
// directions) of a game controller stand for each of the game's keys and for the pause. The
// defaults are the keys the game always had.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::sdl {

// What a key or a button can be bound to: the game's eight keys, in the order of
// host::keys::kGameKeys, and then the pause.
inline constexpr int kGameKeyActions = 8;
inline constexpr int kPauseAction = kGameKeyActions;
inline constexpr int kActions = kGameKeyActions + 1;

// The name of an action as the settings file spells it ("Left" .. "X", "Pause").
const char* ActionName(int action);
// The action of a name in any letter case, -1 for none.
int ActionOfName(std::string_view name);
// The Windows key code the game receives for one of its eight keys.
int ActionKeyCode(int action);

// The inputs bound to one action, in the order given. Unused places stay 0, so that two lists
// of the same inputs compare equal.
struct BindingList {
  static constexpr int kMaxInputs = 8;
  int count = 0;
  std::array<std::int32_t, kMaxInputs> inputs{};
  bool operator==(const BindingList&) const = default;
  bool Contains(std::int32_t input) const;
  // False when the list is full.
  bool Add(std::int32_t input);
};

struct Bindings {
  std::array<BindingList, kActions> keys;     // SDL key codes
  std::array<BindingList, kActions> buttons;  // controller inputs (PadInputOfName)
  bool operator==(const Bindings&) const = default;
};

// Arrows, Space, Return and keypad Enter, Z, X; P, Pause and Escape pause. On a controller the
// D-pad and the left stick are the arrows, A is Space, Start is Enter, the shoulders Z and X.
Bindings DefaultBindings();

// Key names are SDL's ("Left", "Return", "Keypad Enter", "W", "Left Shift"), in any letter
// case; the comma and semicolon keys are "Comma", "Keypad Comma" and "Semicolon", which a list
// can hold.
// 0 for a name that is no key: one SDL does not know, or one with a control character or bytes
// that are no UTF-8 (a single character stands for its own key, so those would be keys to SDL).
std::int32_t KeyOfName(std::string_view name);
std::string KeyName(std::int32_t key);

// Controller inputs: SDL's game controller button names ("a", "start", "leftshoulder", "dpup",
// ...) and the half of an axis as "-leftx", "+lefty", "+righttrigger" (a stick pushed half-way
// or a trigger pulled half-way). -1 for a name that is none.
inline constexpr int kPadInputs = 21 + 2 * 6;  // SDL's buttons, both halves of its six axes
std::int32_t PadInputOfName(std::string_view name);
std::string PadInputName(std::int32_t input);

// A comma-separated list of names (the file's value) into `list`; false with `why` naming the
// first name that is none, or too many. An empty text is an empty list. A key the window keeps
// for itself (F11, Alt+Enter and Alt+Keypad Enter switch fullscreen, Alt+F4 quits) is refused,
// with `why` saying that it stays the window's.

bool ParseKeyList(std::string_view text, BindingList& list, std::string& why);
bool ParsePadList(std::string_view text, BindingList& list, std::string& why);
std::string KeyListText(const BindingList& list);
// Text as a message shows it: a control character, or a byte that is no part of UTF-8 text, as
// '?' (a damaged file's bytes never reach the terminal).
std::string ShownText(std::string_view text);
std::string PadListText(const BindingList& list);

}  // namespace host::sdl
