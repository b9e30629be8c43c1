// The title picture's key help (six lines in a box at its lower left) with the player's own keys:
// a line whose keys are bound otherwise than by default is written again over the picture's own,
// in the window picture only. With the default keys nothing is drawn.
#pragma once

#include <SDL.h>

#include <array>
#include <string>

#include "host/sdl/bindings.h"
#include "host/sdl/sdl_backend.h"

namespace host::sdl {

inline constexpr int kKeyHelpLines = 6;  // start, missile, move, continue, speed up, speed down

struct KeyHelp {
  // The text of each line, "" where the picture's own line is right.
  std::array<std::string, kKeyHelpLines> lines;
  bool Any() const;
  bool operator==(const KeyHelp&) const = default;
};

KeyHelp KeyHelpOf(const Bindings& bindings, Language language);

// Where the lines are in the title picture (its pixels): the help's box, and line i's band in it,
// which covers the picture's text of that line and nothing of the next.
SDL_Rect KeyHelpBox();
SDL_Rect KeyHelpLine(int line);
// Where line i's text starts, and the colour it is written in (the first two lines are gold).
SDL_Point KeyHelpTextAt(int line);
SDL_Colour KeyHelpColour(int line);

}  // namespace host::sdl
