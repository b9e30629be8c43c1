// The summary of the whole game state that a recording keeps every 60 frames and a replay compares:
// a checksum of every value GameState and the running screen visit (the walk the simulator prints),
// a few values by name, and a checksum of each part, so that a difference can be told by name.
#pragma once

#include <string>

namespace bellfire {

struct GameState;
class Screen;

// Appends space-separated NAME=VALUE words:
//   state=<16 hex digits>  every value of GameState and of the running screen (but the platform's
//                          handles, see StateVisitor::Long)
//   Score= Lives= Energy= PlayerX= PlayerY= WaitSetting= [StageClock=] rnd_draws=
//   game=<8 hex digits> screen=<8 hex digits> and one per table or object of the screen
//                          (enemies=, groups=, bullets=, lasers=, landmarks=, barrier=, core=...)
// `screen` is the running screen, or null.
void SummariseState(GameState& game, Screen* screen, std::string& out);

}  // namespace bellfire
