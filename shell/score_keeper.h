// The score table as the program uses it: a game that ended is entered with its recording, the
// table is printed, and an entry's recording is found to be watched again. Practice games never
// enter the table.
#pragma once

#include <cstdio>
#include <string>

#include "host/score_table.h"
#include "shell/game_ends.h"

namespace bellfire {

// Enters a game that ended into the table of `folder` under the last name given, `clean` saying
// the look it was played with. Returns its place (1..10), or 0 when it does not rank, is a
// practice game or could not be kept; `messages` says what went wrong, a line each.
int KeepGame(const std::string& folder, const GameEnd& end, bool clean,
             host::scores::Messages& messages, std::string* recordingName = nullptr);

// The table of `folder` as text for a terminal, one line an entry, best first.
std::string ScoreTableText(const host::scores::Table& table, const std::string& folder);

// Entry `place` (1..10) of the table of `folder`: the path of its recording. False with a message
// for a place the table does not have, or an entry whose recording was not kept.
bool WatchedEntry(const std::string& folder, int place, std::string& path, std::string& recording,
                  host::scores::Messages& messages, std::string& error);

}  // namespace bellfire
