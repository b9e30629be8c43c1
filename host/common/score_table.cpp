/*
 * Keeps a ranked score table as a text file in a folder, with game recordings as files of their
 * own beside it. Changes to the table go through Change, which locks, reads, lets a passed
 * function edit the table in memory, and writes the whole of it back. ReadTable takes the same
 * lock, because reading may move a damaged file aside. A recording is written before the table
 * names it and deleted after the table has dropped it, so an interrupted run leaves a stray file
 * rather than an entry without one. Problems are collected as messages for the caller.
 */
#include "host/score_table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "host/read_file.h"
#include "host/write_file.h"

namespace host::scores {

namespace {

// The longest time a table entry can name: ten years (a long is 32 bits in the browser's build,
// where a century would not fit).
constexpr long kLongestGame = 10L * 365 * 24 * 3600;

constexpr const char kMagic[] = "bellfire-scores";
constexpr int kVersion = 1;

// Splits at each single blank and keeps empty words: "a  b" gives three words, and a trailing
// blank gives an empty last one. ParseTable's word count therefore rejects a line with stray
// blanks.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i <= line.size()) {
    const std::size_t space = line.find(' ', i);
    const std::size_t end = space == std::string_view::npos ? line.size() : space;
    words.emplace_back(line.substr(i, end - i));
    if (space == std::string_view::npos) break;
    i = end + 1;
  }
  return words;
}

// The number must fill the whole text: "12x" stops at the x and fails, as do a leading blank or
// plus sign. `value` may already hold an out-of-range number when this returns false, so callers
// go by the result.
bool Whole(const std::string& text, long& value, long low, long high) {
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && value >= low &&
         value <= high;
}

// Checks the shape only, a digit wherever the pattern has 0, so month 13 passes. The fixed width
// is what lets RanksAbove compare dates as text.
bool ValidDate(const std::string& d) {
  if (d.size() != 20) return false;
  for (std::size_t i = 0; i < d.size(); ++i) {
    const char want = "0000-00-00T00:00:00Z"[i];
    if (want == '0' ? (d[i] < '0' || d[i] > '9') : d[i] != want) return false;
  }
  return true;
}

// The name becomes a path and one word of a table line. Without slashes or a leading dot it stays
// directly inside the recordings folder, and without blanks it cannot shift the words after it.
bool ValidRecordingName(const std::string& name) {
  if (name.empty() || name.size() > 80 || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_';
  });
}

std::string TablePath(const std::string& folder) { return folder + "/scores"; }
std::string RecordingPath(const std::string& folder, const std::string& name) {
  return folder + "/recordings/" + name;
}

// The lock around a read, change and write of the table: held while it lives.
class TableLock {
 public:
  explicit TableLock(const std::string& folder) {
    // The lock has a file of its own because the table's file can be renamed away, and a lock on
    // it would go along. Close-on-exec keeps a started program from inheriting the descriptor and
    // holding the lock on.
    fd_ = ::open((folder + "/scores.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;  // a folder that cannot be written: the writes will say so
    // The call waits while another holder has the lock; a signal can interrupt that wait, which is
    // then taken up again.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~TableLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  // A copy would close the same descriptor a second time and release the lock while the other
  // object still counts on it.
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

 private:
  int fd_ = -1;
};

// The table's file read, without the lock; a damaged one is renamed out of the way.
void ReadUnlocked(const std::string& folder, Table& table, Messages& messages) {
  table = Table{};
  const std::string path = TablePath(folder);
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return;  // no table yet
  std::string reason;
  std::string text;
  if (!S_ISREG(info.st_mode)) {
    reason = "not a regular file";
  } else if (info.st_size > kLargestTable) {
    // The size is tested before the read, so an oversized file is not loaded into memory.
    reason = "larger than " + std::to_string(kLargestTable >> 10) + " KB";
  } else if (!host::ReadFileAt(path, text, reason)) {
    if (reason.empty()) reason = "cannot be read";
  } else if (ParseTable(text, table, reason)) {
    return;
  }
  table = Table{};
  // Set aside under a name of its own, never overwritten.
  std::string date = DateNow();
  // 2024-05-06T07:08:09Z becomes 20240506T070809Z. A second damaged table within the same second
  // gets the ending -2.
  date.erase(std::remove_if(date.begin(), date.end(), [](char c) { return c == '-' || c == ':'; }),
             date.end());
  std::string aside = path + ".damaged-" + date;
  for (int n = 2; ::access(aside.c_str(), F_OK) == 0 && n < 1000; ++n) {
    aside = path + ".damaged-" + date + "-" + std::to_string(n);
  }
  if (::rename(path.c_str(), aside.c_str()) == 0) {
    messages.push_back("warning: " + path + ": " + reason + "; it is set aside as " + aside +
                       " and a new score table is started");
  } else {
    messages.push_back("warning: " + path + ": " + reason + "; it cannot be set aside (" +
                       std::strerror(errno) + "), so no score is kept");
    table.name.clear();  // marks a table that must not be written over
  }
}

bool WriteTable(const std::string& folder, const Table& table, std::string& error) {
  return host::WriteFileAtomically(TablePath(folder), FormatTable(table), error);
}

// Read, change, write under the lock. `change` returns false when nothing is to be written.
bool Change(const std::string& folder, Messages& messages,
            const std::function<bool(Table&)>& change) {
  std::string error;
  // The folder must exist before the lock, whose file lies in it.
  if (!host::MakeFolders(folder, error)) {
    messages.push_back("the score is not kept: " + error);
    return false;
  }
  // Held until the return, so the write is covered too. `change` must not call Change or ReadTable
  // for the same folder: each opens the lock file anew and would wait for this lock without end.
  TableLock lock(folder);
  Table table;
  ReadUnlocked(folder, table, messages);
  // An empty name means the damaged file is still in place; writing now would destroy it.
  if (table.name.empty()) return false;
  if (!change(table)) return false;
  if (!WriteTable(folder, table, error)) {
    messages.push_back("the score table is not written: " + error);
    return false;
  }
  return true;
}

}  // namespace

std::string DataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is passed over for HOME, since a path that depends on the working
  // directory would lead to a different table from run to run.
  if (data != nullptr && data[0] == '/') return std::string(data) + "/bellfire";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/bellfire";
  return "";
}

std::string FormatTable(const Table& table) {
  std::string out = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
  out += "name " + table.name + "\n";
  for (const Entry& e : table.entries) {
    // Ten words in the order ParseTable reads them, such as "entry 12500 3 2024-05-06T07:08:09Z
    // 340 100 plain AAA x.rec ok". Values must lie within the ranges accepted there, because one
    // bad line makes the next read reject the whole table.
    out += "entry " + std::to_string(e.score) + " " +
           (e.stage == kAllClear ? std::string("clear") : std::to_string(e.stage)) + " " + e.date +
           " " + std::to_string(e.seconds) + " " + std::to_string(e.speed) + " " +
           (e.clean ? "clean" : "plain") + " " + e.name + " " + e.recording + " " + e.status +
           "\n";
  }
  return out;
}

bool ParseTable(std::string_view text, Table& table, std::string& error) {
  table = Table{};
  if (static_cast<long>(text.size()) > kLargestTable) {
    error = "larger than " + std::to_string(kLargestTable >> 10) + " KB";
    return false;
  }
  std::vector<std::string_view> lines;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t newline = text.find('\n', i);
    // FormatTable ends each line with a newline, so a last line without one shows that the file
    // was cut off, even if its words look complete.
    if (newline == std::string_view::npos) {
      error = "cut short: its last line is incomplete";
      return false;
    }
    lines.push_back(text.substr(i, newline - i));
    i = newline + 1;
  }
  // The blank belongs to the comparison: a longer first word that merely begins with the magic
  // does not match.
  const std::string magic = std::string(kMagic) + " ";
  if (lines.empty() || lines[0].substr(0, magic.size()) != magic) {
    error = "not a Bellfire score table";
    return false;
  }
  long version = 0;
  if (!Whole(std::string(lines[0].substr(magic.size())), version, 1, 1000000)) {
    error = "damaged: line 1 has no version";
    return false;
  }
  // Whole has already refused versions below 1, so with kVersion at 1 a different one can only be
  // higher.
  if (version != kVersion) {
    error = "made by a newer version of the game (table version " + std::to_string(version) + ")";
    return false;
  }
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::vector<std::string> w = Words(lines[n]);
    const std::string where = "damaged: line " + std::to_string(n + 1);
    // A name line may stand anywhere after the first line, and the last one counts. One with an
    // invalid name falls through and is refused as an entry.
    if (w.size() == 2 && w[0] == "name" && ValidName(w[1])) {
      table.name = w[1];
      continue;
    }
    Entry e;
    long number = 0;
    if (w.size() != 10 || w[0] != "entry") {
      error = where + " is not an entry";
      return false;
    }
    // `good` gathers the checks, and once it is false the later conversions are skipped. `number`
    // may then be stale, which does no harm because the entry is refused before it is added.
    bool good = Whole(w[1], e.score, 0, 999999999);
    if (w[2] == "clear") {
      e.stage = kAllClear;
    } else {
      good = good && Whole(w[2], number, 1, 7);
      e.stage = static_cast<int>(number);
    }
    e.date = w[3];
    good = good && ValidDate(e.date) && Whole(w[4], e.seconds, 0, kLongestGame) &&
           Whole(w[5], number, 0, 100000);
    e.speed = static_cast<int>(number);
    good = good && (w[6] == "plain" || w[6] == "clean") && ValidName(w[7]) &&
           ValidRecordingName(w[8]) &&
           (w[9] == "ok" || w[9] == "missing" || w[9] == "unplayable");
    if (!good) {
      error = where + " is not an entry";
      return false;
    }
    e.clean = w[6] == "clean";
    e.name = w[7];
    e.recording = w[8];
    e.status = w[9];
    // Entries must already be in rank order, as KeepEntry finds its place by walking down them.
    // Two that rank equal are accepted.
    if (!table.entries.empty() && RanksAbove(e, table.entries.back())) {
      error = where + " is out of order";
      return false;
    }
    table.entries.push_back(e);
    if (static_cast<int>(table.entries.size()) > kEntries) {
      error = "more than " + std::to_string(kEntries) + " entries";
      return false;
    }
  }
  return true;
}

// The higher score wins, and between equal scores the earlier date. With both equal neither ranks
// above the other, so a new entry goes below the one already there.
bool RanksAbove(const Entry& a, const Entry& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.date < b.date;
}

bool ValidName(const std::string& name) {
  return name.size() == 3 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
         });
}

// UTC keeps the text order of dates the same as their order in time, whatever the local time zone.
// The result has the 20 characters ValidDate asks for.
std::string DateNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// For 2024-05-06T07:08:09Z and score 12500 the name begins 20240506-070809-12500. The process id
// tells apart programs running at once, and the counter calls within one program, even for the
// same second and score.
std::string NewRecordingName(const std::string& date, long score) {
  static std::atomic<int> count{0};
  std::string stamp;
  for (char c : date) {
    if (c >= '0' && c <= '9') stamp += c;
  }
  if (stamp.size() > 8) stamp.insert(8, "-");
  return stamp + "-" + std::to_string(score) + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(++count) + ".rec";
}

void ReadTable(const std::string& folder, Table& table, Messages& messages) {
  table = Table{};
  if (folder.empty()) return;
  struct stat info;
  // A missing folder is not an error and is not created just for reading; the table stays as it
  // was reset.
  if (::stat(folder.c_str(), &info) != 0) return;
  TableLock lock(folder);
  ReadUnlocked(folder, table, messages);
  if (table.name.empty()) table.name = "AAA";
}

// Returns the place in the table counted from 1, or 0 if the entry was not kept.
int KeepEntry(const std::string& folder, Entry entry, const std::string& recording,
              Messages& messages) {
  if (folder.empty()) {
    messages.push_back("the score is not kept: neither XDG_DATA_HOME nor HOME is set");
    return 0;
  }
  if (!ValidName(entry.name)) entry.name = "AAA";
  if (!ValidRecordingName(entry.recording)) entry.recording = NewRecordingName(entry.date, entry.score);
  if (entry.status.empty()) entry.status = "ok";
  int place = 0;
  std::vector<std::string> dropped;
  std::string written;
  const bool kept = Change(folder, messages, [&](Table& table) {
    // The first entry the new one beats marks its place. With 900, 700 and 500 in the table, a
    // later 700 stops at 500 and takes place 3.
    auto at = std::find_if(table.entries.begin(), table.entries.end(),
                           [&](const Entry& e) { return RanksAbove(entry, e); });
    // Below a full table nothing is written, neither recording nor table, and no message is added.
    if (at - table.entries.begin() >= kEntries) return false;
    // The recording first: a table never names a recording that was not written.
    std::string error;
    if (recording.empty()) {
      entry.status = "missing";
    } else if (!host::MakeFolders(folder + "/recordings", error) ||
               !host::WriteFileAtomically(RecordingPath(folder, entry.recording), recording,
                                          error)) {
      messages.push_back("the game's recording is not kept: " + error);
      entry.status = "missing";
    } else {
      // Remembered so that the file can be removed again if writing the table fails afterwards.
      written = entry.recording;
    }
    at = table.entries.insert(at, entry);
    place = static_cast<int>(at - table.entries.begin()) + 1;
    while (static_cast<int>(table.entries.size()) > kEntries) {
      // Only noted here: the table on disk still names these recordings until the write succeeds.
      dropped.push_back(table.entries.back().recording);
      table.entries.pop_back();
    }
    return true;
  });
  if (!kept) {
    if (!written.empty()) ::unlink(RecordingPath(folder, written).c_str());
    // One line: the table's failure says all when the recording failed as well.
    if (messages.size() >= 2 &&
        messages[messages.size() - 2].rfind("the game's recording is not kept", 0) == 0) {
      messages.erase(messages.end() - 2);
    }
    return 0;
  }
  for (const std::string& name : dropped) ::unlink(RecordingPath(folder, name).c_str());
  return place;
}

bool RenameEntry(const std::string& folder, const std::string& recording, const std::string& name,
                 Messages& messages) {
  if (!ValidName(name) || folder.empty()) return false;
  return Change(folder, messages, [&](Table& table) {
    // The table's own name changes even if no entry has this recording, so the table is written
    // either way.
    table.name = name;
    for (Entry& e : table.entries) {
      if (e.recording == recording) e.name = name;
    }
    return true;
  });
}

bool MarkUnplayable(const std::string& folder, const std::string& recording,
                    Messages& messages) {
  if (folder.empty()) return false;
  return Change(folder, messages, [&](Table& table) {
    bool found = false;
    for (Entry& e : table.entries) {
      if (e.recording == recording) {
        e.status = "unplayable";
        found = true;
      }
    }
    // Without a matching entry the table is not rewritten and the caller gets false. The
    // recording's file is left alone in both cases.
    return found;
  });
}

}  // namespace host::scores
