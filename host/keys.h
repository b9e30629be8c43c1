// The game's keys: the Windows virtual key codes that its key events carry, and the names by
// which key scripts, recordings and the settings file spell them. Every back end, the
// controllers and the simulator take the codes from here.
#pragma once

#include <cstddef>
#include <string_view>
#include <strings.h>

namespace host::keys {

inline constexpr int kEnter = 13;
inline constexpr int kSpace = 32;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kX = 88;
inline constexpr int kZ = 90;

struct GameKey {
  const char* name;
  int code;
};

// The eight keys the screens read, in the order the help and the settings list them.
inline constexpr GameKey kGameKeys[] = {
    {"Left", kLeft}, {"Right", kRight}, {"Up", kUp},   {"Down", kDown},
    {"Space", kSpace}, {"Enter", kEnter}, {"Z", kZ}, {"X", kX},
};

// The code of a game key named in any letter case, 0 for a name that is none of them.
inline int CodeOfName(std::string_view name) {
  for (const GameKey& key : kGameKeys) {
    const std::size_t length = std::char_traits<char>::length(key.name);
    if (name.size() == length && ::strncasecmp(name.data(), key.name, length) == 0) {
      return key.code;
    }
  }
  return 0;
}

}  // namespace host::keys
