#include "host/sdl/key_help.h"

#include "host/keys.h"

namespace host::sdl {

namespace {

// The help's lines as the picture has them: a label, then its keys.
struct Line {
  const char* japanese;
  const char* english;
};
constexpr Line kLabels[kKeyHelpLines] = {
    {"スタート：", "Start: "},         {"ミサイル：", "Missile: "},
    {"移動：", "Move: "},              {"コンティニュー：", "Continue: "},
    {"スピードアップ：", "Speed up: "}, {"スピードダウン：", "Speed down: "},
};

int ActionOfKey(int code) {
  for (int action = 0; action < kGameKeyActions; ++action) {
    if (ActionKeyCode(action) == code) return action;
  }
  return -1;
}

// A key as the help names it: the arrows by their arrows, Space and Enter as the picture spells
// them, any other by SDL's name.
std::string HelpKeyName(std::int32_t key, Language language) {
  const bool japanese = language == Language::Japanese;
  switch (key) {
    case SDLK_UP: return "↑";
    case SDLK_DOWN: return "↓";
    case SDLK_LEFT: return "←";
    case SDLK_RIGHT: return "→";
    case SDLK_SPACE: return japanese ? "スペース" : "Space";
    case SDLK_RETURN: return japanese ? "エンター" : "Enter";
    default: return KeyName(key);
  }
}

std::string KeysText(const BindingList& list, Language language) {
  if (list.count == 0) return language == Language::Japanese ? "なし" : "none";
  std::string text;
  for (int i = 0; i < list.count; ++i) {
    if (i > 0) text += "/";
    text += HelpKeyName(list.inputs[i], language);
  }
  return text;
}

}  // namespace

bool KeyHelp::Any() const {
  for (const std::string& line : lines) {
    if (!line.empty()) return true;
  }
  return false;
}

KeyHelp KeyHelpOf(const Bindings& bindings, Language language) {
  const Bindings defaults = DefaultBindings();
  const auto keys = [&](int code) -> const BindingList& {
    return bindings.keys[static_cast<std::size_t>(ActionOfKey(code))];
  };
  const auto changed = [&](int code) {
    const auto action = static_cast<std::size_t>(ActionOfKey(code));
    return !(bindings.keys[action] == defaults.keys[action]);
  };
  const auto label = [&](int line) {
    return std::string(language == Language::Japanese ? kLabels[line].japanese : kLabels[line].english);
  };
  KeyHelp help;
  // Start and missile: the Space key. Continue: Enter. Speed up and down: Z and X.
  const int single[kKeyHelpLines] = {host::keys::kSpace, host::keys::kSpace, 0,
                                     host::keys::kEnter, host::keys::kZ,     host::keys::kX};
  for (int line = 0; line < kKeyHelpLines; ++line) {
    if (single[line] == 0 || !changed(single[line])) continue;
    help.lines[static_cast<std::size_t>(line)] = label(line) + KeysText(keys(single[line]), language);
  }
  // Move: the four directions, up, down, left and right, each by its arrow; one bound otherwise
  // than to its own arrow key gets its keys after the arrow ("↑W ↓ ← →").
  const int directions[] = {host::keys::kUp, host::keys::kDown, host::keys::kLeft,
                            host::keys::kRight};
  const std::int32_t arrows[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};
  bool moved = false;
  for (int code : directions) moved = moved || changed(code);
  if (moved) {
    std::string text = label(2);
    for (int i = 0; i < 4; ++i) {
      if (i > 0) text += " ";
      text += HelpKeyName(arrows[i], language);
      if (changed(directions[i])) text += KeysText(keys(directions[i]), language);
    }
    help.lines[2] = text;
  }
  return help;
}

// The picture's layout: the box from (18, 236), 262 × 154; 17-pixel lines from x 32, the first
// baseline at y 264 and one every 23 pixels.
SDL_Rect KeyHelpBox() { return SDL_Rect{18, 236, 262, 154}; }

SDL_Rect KeyHelpLine(int line) { return SDL_Rect{20, 247 + 23 * line, 258, 22}; }

SDL_Point KeyHelpTextAt(int line) { return SDL_Point{32, 264 + 23 * line}; }

SDL_Colour KeyHelpColour(int line) {
  return line < 2 ? SDL_Colour{0xff, 0xe0, 0x80, 0xff} : SDL_Colour{0xe0, 0xec, 0xff, 0xff};
}

}  // namespace host::sdl
