/*
 * Enters a finished game in the score table, lays the table out as text and finds an entry's
 * recording again. KeepGame and WatchedEntry read the table afresh from the folder, while
 * ScoreTableText formats one its caller has read. Places count from 1 in the order of the entries,
 * so a number printed is the one WatchedEntry takes.
 */
#include "shell/score_keeper.h"

#include <cstdio>

namespace bellfire {

int KeepGame(const std::string& folder, const GameEnd& end, bool clean,
             host::scores::Messages& messages, std::string* recordingName) {
  if (end.practice != 0) return 0;
  host::scores::Entry entry;
  entry.score = end.score;
  entry.stage = end.stage;
  entry.date = host::scores::DateNow();
  // Whole seconds, the rest dropped: 125.9 s is kept as 125, which the table shows as 2:05.
  entry.seconds = static_cast<long>(end.playedNanos / 1000000000);
  entry.speed = end.speed;
  entry.clean = clean;
  host::scores::Table table;
  host::scores::ReadTable(folder, table, messages);
  entry.name = table.name;
  entry.recording = host::scores::NewRecordingName(entry.date, entry.score);
  // Set before the entry is tried, so the caller has the name even when the result is 0; a
  // practice game leaves it untouched.
  if (recordingName != nullptr) *recordingName = entry.recording;
  return host::scores::KeepEntry(folder, entry, end.recording, messages);
}

std::string ScoreTableText(const host::scores::Table& table, const std::string& folder) {
  if (table.entries.empty()) {
    return "No game in the score table yet (" + folder + "/scores).\n";
  }
  std::string out = " #      SCORE  STAGE  DATE (UTC)        TIME   SPEED  LOOK   NAME\n";
  int place = 0;
  for (const host::scores::Entry& e : table.entries) {
    char line[256];
    const std::string stage =
        e.stage == host::scores::kAllClear ? std::string("clear") : std::to_string(e.stage);
    const std::string date = e.date.substr(0, 10) + " " + e.date.substr(11, 5);
    char time[32];
    std::snprintf(time, sizeof time, "%ld:%02ld", e.seconds / 60, e.seconds % 60);
    std::snprintf(line, sizeof line, "%2d %10ld  %-5s  %s  %6s  %5d  %-5s  %s%s\n", ++place,
                  e.score, stage.c_str(), date.c_str(), time, e.speed, e.clean ? "clean" : "plain",
                  e.name.c_str(),
                  e.status == "missing"      ? "  (no recording)"
                  : e.status == "unplayable" ? "  (its recording does not replay)"
                                             : "");
    out += line;
  }
  return out;
}

bool WatchedEntry(const std::string& folder, int place, std::string& path, std::string& recording,
                  host::scores::Messages& messages, std::string& error) {
  host::scores::Table table;
  host::scores::ReadTable(folder, table, messages);
  // The program passes 0 for text too long to be a place, so that ends here too, before the index
  // is formed.
  if (place < 1 || place > static_cast<int>(table.entries.size())) {
    error = "--watch " + std::to_string(place) + ": the score table has " +
            std::to_string(table.entries.size()) + (table.entries.size() == 1 ? " entry" : " entries");
    return false;
  }
  const host::scores::Entry& e = table.entries[static_cast<std::size_t>(place - 1)];
  recording = e.recording;
  path = folder + "/recordings/" + e.recording;
  // Only a missing recording is refused: an entry marked unplayable can still be tried.
  if (e.status == "missing") {
    error = "--watch " + std::to_string(place) + ": the recording of that game was not kept";
    return false;
  }
  return true;
}

}  // namespace bellfire
