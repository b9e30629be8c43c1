// What the simulator prints: one frame as a JSON line on standard output, and the playfield as a
// PPM picture.
#pragma once

#include <string>

#include "host/headless/headless.h"
#include "platform/game_state.h"
#include "shell/screens.h"

namespace bellfire::sim {

// Prints frame `frame` of `screen` (null: no screen) as one JSON line: the game state, the
// screen's values, what the back end recorded since its last clear, the random draws so far and
// the playfield's hash.
void PrintFrame(long frame, Screen* screen, GameState& game,
                const host::headless::HeadlessBackend& backend);

// Writes the back end's playfield to `path` as a binary PPM picture (nothing without a
// playfield). False, with the reason on standard error, when the file cannot be written.
bool WriteSnapshot(const std::string& path, const host::headless::HeadlessBackend& backend);

}  // namespace bellfire::sim
