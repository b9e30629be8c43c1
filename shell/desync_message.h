// The words of the box that stops a window replay where the game went differently from the
// recording: where the player was, as a player names it, and what differs.
#pragma once

#include <cstdint>
#include <string>

#include "engine/screen.h"

namespace bellfire {

// "the title", "stage N" or "the ending" (the last stage once its ending runs), and the time the
// game had spent there: "stage 1, 0:02 into it".
std::string PlaceInGame(ScreenId screen, bool ending, std::int64_t nanosIntoScreen);

// The box's text from the replay's report ("desync at Form2 frame 120: what differs"): the place
// first, then what differs, a line each.
std::string DesyncMessage(const std::string& report, const std::string& place);

}  // namespace bellfire
