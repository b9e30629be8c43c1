/*
 * Turns lists of key and controller input names into numbers and back, and supplies the bindings
 * the game starts with. Text goes through ParseList, which splits it at commas and hands each name
 * to a converter, one for keys and one for the controller; ListText makes the return trip with the
 * matching naming function. Keys are SDL keycodes, while controller buttons and axis halves share
 * one run of numbers. Nothing here keeps state between calls: results land in the caller's
 * BindingList, and a refused list comes with its reason as text.
 */
#include "host/sdl/bindings.h"

#include <SDL.h>

#include <strings.h>

#include "host/keys.h"

namespace host::sdl {

// Each axis takes two numbers, one for each direction, after the numbers of the buttons.
static_assert(kPadInputs == SDL_CONTROLLER_BUTTON_MAX + 2 * SDL_CONTROLLER_AXIS_MAX);
// ActionName and ActionKeyCode index the table by action, so its length must match.
static_assert(std::size(host::keys::kGameKeys) == kGameKeyActions);

namespace {

// The sizes are compared first, since strncasecmp alone would accept a name that merely begins
// with the other.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Keys whose SDL name is the very character that separates a list or starts a comment.
struct KeyAlias {
  const char* name;
  SDL_Keycode key;
};
constexpr KeyAlias kKeyAliases[] = {
    {"Comma", SDLK_COMMA}, {"Semicolon", SDLK_SEMICOLON}, {"Keypad Comma", SDLK_KP_COMMA}};

constexpr int kAxisInputs = SDL_CONTROLLER_BUTTON_MAX;

bool IsTrigger(int axis) {
  return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

// The length of the UTF-8 character of a printable text at the start of `text`, 0 for a control
// character or a byte that starts none (overlong forms, surrogates and values past U+10FFFF too).
std::size_t PrintableCharacter(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;  // U+0080 .. U+009F are control characters
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length is tested first, so that a character cut off at the end of the text is refused
  // without reading past it.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

bool IsPrintable(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = PrintableCharacter(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

// Why a key of the list is the window's and no game key's, or null.
const char* WindowsOwnKey(std::string_view name, std::int32_t key) {
  if (key == SDLK_F11) return "F11 stays the window's key (it switches fullscreen)";
  // The last plus separates modifier and key, with spaces allowed around it: "Left Alt + F4" gives
  // "Left Alt" and "F4". A plus at either end belongs to a key's own name, as in "Keypad +".
  const std::size_t plus = name.rfind('+');
  if (plus == std::string_view::npos || plus == 0 || plus + 1 == name.size()) return nullptr;
  const std::string_view modifier = Trim(name.substr(0, plus));
  if (!SameName(modifier, "Alt") && !SameName(modifier, "Left Alt") &&
      !SameName(modifier, "Right Alt")) {
    return nullptr;
  }
  const std::string_view rest = Trim(name.substr(plus + 1));
  if (SameName(rest, "Enter") || SameName(rest, "Return") || SameName(rest, "Keypad Enter")) {
    return "Alt+Enter stays the window's key (it switches fullscreen)";
  }
  if (SameName(rest, "F4")) return "Alt+F4 stays the window's key (it quits)";
  return nullptr;
}

using NameToInput = std::int32_t (*)(std::string_view);

// Declared ahead because ParseList compares its converter with this one to tell a list of keys
// from a controller's.
std::int32_t KeyInput(std::string_view name);

bool ParseList(std::string_view text, NameToInput toInput, const char* kind, BindingList& list,
               std::string& why) {
  // The list is emptied first and filled as names are read, so after a failure it holds the names
  // before the refused one.
  list = BindingList{};
  text = Trim(text);
  // Blank text is a valid list that binds nothing; an empty name between or after commas is an
  // error.
  if (text.empty()) return true;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view name = Trim(text.substr(0, comma));
    const std::int32_t input = name.empty() ? -1 : toInput(name);
    if (name.empty()) {
      why = std::string("an empty ") + kind + " name in the list";
      return false;
    }
    // Asked before the test for unknown names: "Alt+Enter" is no SDL key name, so it has input -1
    // and would otherwise be reported as unknown.
    if (const char* own = toInput == KeyInput ? WindowsOwnKey(name, input) : nullptr) {
      why = std::string(own) + ": no key of the game can be bound to it";
      return false;
    }
    if (input < 0) {
      why = std::string("no ") + kind + " is called \"" + ShownText(name) + "\"";
      return false;
    }
    // A repeated input is skipped and takes no place, so "Z, z" gives one key and a full list
    // still accepts a repeat.
    if (!list.Contains(input) && !list.Add(input)) {
      why = "more than " + std::to_string(BindingList::kMaxInputs) + " " + kind + "s";
      return false;
    }
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// ParseList takes a negative number as unknown, whereas KeyOfName answers 0.
std::int32_t KeyInput(std::string_view name) {
  const std::int32_t key = KeyOfName(name);
  return key == 0 ? -1 : key;
}

std::string ListText(const BindingList& list, std::string (*toName)(std::int32_t)) {
  std::string text;
  for (int i = 0; i < list.count; ++i) {
    if (i > 0) text += ", ";
    text += toName(list.inputs[i]);
  }
  return text;
}

}  // namespace

// A number out of range gives an empty string, not null, so the result can go straight into a
// string_view.
const char* ActionName(int action) {
  if (action == kPauseAction) return "Pause";
  if (action < 0 || action > kPauseAction) return "";
  return host::keys::kGameKeys[action].name;
}

int ActionOfName(std::string_view name) {
  for (int action = 0; action < kActions; ++action) {
    if (SameName(name, ActionName(action))) return action;
  }
  return -1;
}

int ActionKeyCode(int action) {
  if (action < 0 || action >= kGameKeyActions) return 0;
  return host::keys::kGameKeys[action].code;
}

bool BindingList::Contains(std::int32_t input) const {
  for (int i = 0; i < count; ++i) {
    if (inputs[i] == input) return true;
  }
  return false;
}

// Does not look for duplicates; a full list is left as it was.
bool BindingList::Add(std::int32_t input) {
  if (count >= kMaxInputs) return false;
  inputs[count++] = input;
  return true;
}

Bindings DefaultBindings() {
  Bindings b;
  const auto bind = [](BindingList& list, std::initializer_list<std::int32_t> inputs) {
    for (std::int32_t input : inputs) list.Add(input);
  };
  // The same numbering as in PadInputOfName and PadInputName: the left stick's Y axis is axis 1,
  // so down is kAxisInputs + 2 * 1 + 1.
  const auto axis = [](int axis, bool positive) { return kAxisInputs + 2 * axis + (positive ? 1 : 0); };
  for (int action = 0; action < kGameKeyActions; ++action) {
    // Chosen by key code, not by position, so the defaults follow their keys if the table is
    // reordered. A game key without a case starts unbound.
    switch (ActionKeyCode(action)) {
      case host::keys::kLeft:
        bind(b.keys[action], {SDLK_LEFT});
        bind(b.buttons[action], {SDL_CONTROLLER_BUTTON_DPAD_LEFT, axis(SDL_CONTROLLER_AXIS_LEFTX, false)});
        break;
      case host::keys::kRight:
        bind(b.keys[action], {SDLK_RIGHT});
        bind(b.buttons[action], {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, axis(SDL_CONTROLLER_AXIS_LEFTX, true)});
        break;
      case host::keys::kUp:
        bind(b.keys[action], {SDLK_UP});
        // SDL's stick values grow downward, so up is the negative half.
        bind(b.buttons[action], {SDL_CONTROLLER_BUTTON_DPAD_UP, axis(SDL_CONTROLLER_AXIS_LEFTY, false)});
        break;
      case host::keys::kDown:
        bind(b.keys[action], {SDLK_DOWN});
        bind(b.buttons[action], {SDL_CONTROLLER_BUTTON_DPAD_DOWN, axis(SDL_CONTROLLER_AXIS_LEFTY, true)});
        break;
      case host::keys::kSpace:
        bind(b.keys[action], {SDLK_SPACE});
        bind(b.buttons[action], {SDL_CONTROLLER_BUTTON_A});
        break;
      case host::keys::kEnter:
        bind(b.keys[action], {SDLK_RETURN, SDLK_KP_ENTER});
        bind(b.buttons[action], {SDL_CONTROLLER_BUTTON_START});
        break;
      case host::keys::kZ:
        bind(b.keys[action], {SDLK_z});
        bind(b.buttons[action], {SDL_CONTROLLER_BUTTON_LEFTSHOULDER});
        break;
      case host::keys::kX:
        bind(b.keys[action], {SDLK_x});
        bind(b.buttons[action], {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER});
        break;
      default:
        break;
    }
  }
  bind(b.keys[kPauseAction], {SDLK_p, SDLK_PAUSE, SDLK_ESCAPE});
  bind(b.buttons[kPauseAction], {SDL_CONTROLLER_BUTTON_BACK});
  return b;
}

std::int32_t KeyOfName(std::string_view name) {
  for (const KeyAlias& alias : kKeyAliases) {
    if (SameName(name, alias.name)) return alias.key;
  }
  // The check for printable text also keeps out a zero byte, at which SDL would stop reading the
  // name.
  if (name.empty() || name.size() > 64 || !IsPrintable(name)) return 0;
  const std::string text(name);
  const SDL_Keycode key = SDL_GetKeyFromName(text.c_str());
  return key == SDLK_UNKNOWN ? 0 : key;
}

std::string KeyName(std::int32_t key) {
  // The aliases come first, so that a written list never holds a bare comma as a key's name and
  // reads back as the same keys.
  for (const KeyAlias& alias : kKeyAliases) {
    if (alias.key == key) return alias.name;
  }
  return SDL_GetKeyName(key);
}

std::int32_t PadInputOfName(std::string_view name) {
  if (name.empty() || name.size() > 32) return -1;
  // The sign is what marks an axis; a bare "leftx" is looked up as a button and refused.
  if (name.front() == '-' || name.front() == '+') {
    const std::string axisName(name.substr(1));
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(axisName.c_str());
    if (axis == SDL_CONTROLLER_AXIS_INVALID) return -1;
    const bool positive = name.front() == '+';
    if (IsTrigger(axis) && !positive) return -1;  // a trigger only ever pulls one way
    return kAxisInputs + 2 * axis + (positive ? 1 : 0);
  }
  const std::string text(name);
  const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(text.c_str());
  return button == SDL_CONTROLLER_BUTTON_INVALID ? -1 : button;
}

std::string PadInputName(std::int32_t input) {
  if (input >= 0 && input < kAxisInputs) {
    const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(input));
    return name != nullptr ? name : "";
  }
  if (input >= kAxisInputs && input < kPadInputs) {
    // Undoes the numbering: kAxisInputs + 3 gives axis 3 / 2 = 1 and an odd remainder, hence
    // "+lefty".
    const int axis = (input - kAxisInputs) / 2;
    const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(axis));
    return std::string((input - kAxisInputs) % 2 == 1 ? "+" : "-") + (name != nullptr ? name : "");
  }
  return "";
}

bool ParseKeyList(std::string_view text, BindingList& list, std::string& why) {
  return ParseList(text, KeyInput, "key", list, why);
}

bool ParsePadList(std::string_view text, BindingList& list, std::string& why) {
  return ParseList(text, PadInputOfName, "controller button", list, why);
}

std::string KeyListText(const BindingList& list) { return ListText(list, KeyName); }

std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = PrintableCharacter(text);
    if (length == 0) {
      shown += '?';
      text.remove_prefix(1);
    } else {
      shown.append(text.data(), length);
      text.remove_prefix(length);
    }
  }
  return shown;
}
std::string PadListText(const BindingList& list) { return ListText(list, PadInputName); }

}  // namespace host::sdl
