// What the score table's pages of the overlay ask of the program (host/sdl/score_pages.h).
#pragma once

#include <functional>
#include <string>

#include "host/score_table.h"

namespace host::sdl {

struct ScoreActions {
  // The table as it is now (read afresh each time the page opens).
  std::function<void(scores::Table& table)> read;
  // Watch entry `place` (1..10) again: the program leaves the game for the replay.
  std::function<void(int place)> watch;
  // A practice game at `stage` (1..7) from the title. Empty: no practice (a recording is written).
  std::function<void(int stage)> practice;
  // The name chosen for the entry just made.
  std::function<void(const std::string& name)> named;
};

}  // namespace host::sdl
