// The table of the best games, kept with the recording of each.
//
// It lives in `$XDG_DATA_HOME/bellfire/` (`~/.local/share/bellfire/` without it): the table in
// `scores`, the recordings in `recordings/`. The table is a text file (README.md, "Scores";
// bellfire(6)):
//
//   bellfire-scores 1
//   name ABC
//   entry SCORE STAGE DATE SECONDS SPEED LOOK NAME RECORDING STATUS
//   ...
//
// one `entry` line for each of the best games, best first. Every change is a read, a change and
// a write under a lock (`scores.lock`), so that games that end at once in two programs both get
// their entries; files are written through a temporary file renamed over them. A table that cannot
// be read as one (damaged, or from a newer version of the game) is set aside beside it as
// `scores.damaged-DATE`, with one warning, and a fresh table starts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::scores {

// The table keeps the best kEntries games.
constexpr int kEntries = 10;
// A table file larger than this is not read (it is set aside as damaged).
constexpr long kLargestTable = 64L << 10;
// The stage of a game played to the end.
constexpr int kAllClear = 8;

struct Entry {
  long score = 0;
  int stage = 1;            // 1..7, or kAllClear
  std::string date;         // UTC, "YYYY-MM-DDTHH:MM:SSZ"
  long seconds = 0;         // time played
  int speed = 0;            // the speed setting when the game began
  bool clean = false;       // the look: clean drawing, or plain
  std::string name;         // three letters or digits
  std::string recording;    // its file in recordings/; also what names the entry
  // ok: the recording is there; missing: it could not be written; unplayable: it did not replay.
  std::string status = "ok";
};

struct Table {
  std::string name = "AAA";  // the last name given
  std::vector<Entry> entries;
};

// The folder of the table: "$XDG_DATA_HOME/bellfire", "$HOME/.local/share/bellfire", or empty
// when neither is set.
std::string DataFolder();

// The file's text, and the text read back. False with the reason for anything that is not a table
// of this version.
std::string FormatTable(const Table& table);
bool ParseTable(std::string_view text, Table& table, std::string& error);

// Whether `a` ranks above `b`: the higher score, and of equal scores the earlier date.
bool RanksAbove(const Entry& a, const Entry& b);

// A name as the table keeps it: three of A-Z, 0-9 and '.', upper case.
bool ValidName(const std::string& name);
// The file name a new entry's recording gets (unique to this program and moment).
std::string NewRecordingName(const std::string& date, long score);
// The date now, as the table keeps it.
std::string DateNow();

// What happened, a line each: warnings (a table set aside) and failures (a file not written).
using Messages = std::vector<std::string>;

// Reads the table of `folder` (an empty table when there is none). A damaged one is set aside.
void ReadTable(const std::string& folder, Table& table, Messages& messages);

// Enters a game: under the lock, reads the table, puts the entry in its place, writes its
// recording (when it ranks) to recordings/, writes the table and removes the recordings of the
// entries that fell off. Returns the entry's place 1..kEntries, or 0 when it does not rank or could
// not be kept (then `messages` says why, in one line). An entry whose recording cannot be written
// is kept with the status "missing".
int KeepEntry(const std::string& folder, Entry entry, const std::string& recording,
              Messages& messages);

// Gives the entry with recording `recording` the name `name`, which is also kept as the last name.
bool RenameEntry(const std::string& folder, const std::string& recording, const std::string& name,
                 Messages& messages);

// Marks the entry with recording `recording` as one whose recording does not replay.
bool MarkUnplayable(const std::string& folder, const std::string& recording, Messages& messages);

}  // namespace host::scores
