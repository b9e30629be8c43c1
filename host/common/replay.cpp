// Recording and replaying games: the file format, the recorder and the replayer.
#include "host/replay.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string_view>

#include <sys/stat.h>

#include "host/checksum.h"
#include "host/common/replay_hooks.h"
#include "host/host.h"
#include "host/read_file.h"

namespace host::replay {

namespace {

constexpr const char* kMagic = "bellfire-recording 1";

using host::Fnv1a;
constexpr std::uint64_t kFnvStart = host::kFnv1aStart;

// A text of the file as it appears in a message: at most this many characters of it.
constexpr std::size_t kShownCharacters = 40;

// `text` as a message shows it: a long one is cut, and says how long it was.
std::string Shown(std::string_view text) {
  // The 16 extra characters keep a text only slightly too long from being cut: 56 characters
  // appear whole, 57 become the first 40 and "... (57 characters)".
  if (text.size() <= kShownCharacters + 16) return std::string(text);
  return std::string(text.substr(0, kShownCharacters)) + "... (" + std::to_string(text.size()) +
         " characters)";
}

// Reply texts keep to one line and one word: '%', blanks and control characters as %XX.
void AppendEscaped(std::string& out, const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const char* p = text; *p != '\0'; ++p) {
    // Taken as unsigned, so bytes from 0x80 up pass through unchanged instead of comparing below
    // 0x20, and the shift gives an index from 0 to 15. "a b%" becomes "a%20b%25".
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c == '%' || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

// Undoes AppendEscaped. False when a '%' is not followed by two hexadecimal digits; `out` then
// holds the part decoded so far.
bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    unsigned value = 0;
    const auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    // from_chars stops at the first character that is no digit, so the end pointer must be checked
    // as well: "%4G" converts the 4 without an error and is refused by the pointer.
    if (r.ec != std::errc() || r.ptr != text.data() + i + 3) return false;
    out += static_cast<char>(value);
    i += 2;
  }
  return true;
}

enum class Mode { Off, Recording, Replaying };

// Everything about the one recording or replay in progress. StartRecording and StartReplay replace
// it whole, so no counter or flag survives from an earlier run; FormShown resets only the part
// that belongs to a screen.
struct Session {
  Mode mode = Mode::Off;
  StateSummary summary;
  // Where the game is: the screen's pumps so far, its MCI replies so far, the last reply text.
  long frame = 0;
  // Counts also the replies that were not written down, because recorder and replayer must number
  // them alike.
  long replies = 0;
  std::string reply;
  std::string scratch;  // summaries, reserved once
  std::string screen;   // the shown screen's name
  bool eventsSinceSummary = false;  // keys or clicks since the screen's last summary
  // Recording.
  std::FILE* file = nullptr;
  std::uint64_t hash = kFnvStart;
  long lines = 0;
  bool writeFailed = false;
  std::string line;
  // Replay.
  Recording recording;
  // Index in recording.records of the next record to use; during a replay it only moves forward.
  std::size_t at = 0;
  ReplayHandlers handlers;
  bool desynced = false;
  // Set when a recording that was stopped midway has been replayed up to its final record; Finish
  // then has nothing left to check.
  bool complete = false;
  bool quitByPlayer = false;  // the quit button or the window closed during a replay
  long checked = 0;
  long pumps = 0;
};

Session& TheSession() {
  static Session session;
  return session;
}

// ---- writing ----

void WriteLine(Session& s) {
  s.line += '\n';
  if (std::fwrite(s.line.data(), 1, s.line.size(), s.file) != s.line.size()) s.writeFailed = true;
  s.hash = Fnv1a(s.hash, s.line.data(), s.line.size());
  ++s.lines;
  s.line.clear();
}

void Append(std::string& out, long value) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, r.ptr);
}

void Begin(Session& s, const char* kind) {
  s.line.clear();
  s.line += kind;
}

void Number(Session& s, long value) {
  s.line += ' ';
  Append(s.line, value);
}

// Whether the pump just done takes a summary. The title's idle pumps take few.
bool SummaryDue(const Session& s) {
  // Nothing is due between multiples of kSummaryEvery, so a key or click on the title does not
  // bring a summary at once: it makes the next multiple count.
  if (s.frame % kSummaryEvery != 0) return false;
  if (s.screen != "Form1" || s.eventsSinceSummary) return true;
  return s.frame % kTitleSummaryEvery == 0;
}

void Summarise(Session& s) {
  s.scratch.clear();
  if (s.summary) s.summary(s.scratch);
}

// ---- reading ----

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t space = line.find(' ', i);
    const std::size_t end = space == std::string_view::npos ? line.size() : space;
    words.emplace_back(line.substr(i, end - i));
    i = end + 1;
  }
  // The loop ends before the empty word after a trailing blank, so it is added here. An empty
  // reply is written as "reply 12 0 ", whose words after the kind are "12", "0" and an empty one.
  if (!line.empty() && line.back() == ' ') words.emplace_back();
  return words;
}

// True only if the whole text is a number of at least `minimum`: "12x", "+5" and an empty text are
// refused. `value` may have changed even when the answer is false, as for a number below the
// minimum.
bool WholeNumber(const std::string& text, long& value, long minimum) {
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && value >= minimum;
}

const char* KindName(Record::Kind kind) {
  switch (kind) {
    case Record::Kind::Screen: return "screen";
    case Record::Kind::Seed: return "seed";
    case Record::Kind::Reply: return "reply";
    case Record::Kind::KeyDown: return "down";
    case Record::Kind::KeyUp: return "up";
    case Record::Kind::Click: return "click";
    case Record::Kind::Sum: return "sum";
    case Record::Kind::Final: return "final";
  }
  return "?";
}

// One body line into a record; false for anything malformed.
bool ParseRecord(std::string_view line, Record& r) {
  const std::size_t space = line.find(' ');
  const std::string_view kind = line.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
  std::vector<std::string> w = Words(rest);
  if (kind == "screen") {
    r.kind = Record::Kind::Screen;
    if (w.size() != 1 || w[0].empty()) return false;
    r.text = w[0];
    return true;
  }
  if (kind == "seed") {
    r.kind = Record::Kind::Seed;
    // A seed is held in a long but has to fit the 32 bits that ReplayedSeed casts it to.
    return w.size() == 1 && WholeNumber(w[0], r.number, 0) && r.number <= 0xFFFFFFFFL;
  }
  if (kind == "reply") {
    r.kind = Record::Kind::Reply;
    if (w.size() < 2 || w.size() > 3) return false;
    if (!WholeNumber(w[0], r.frame, 0) || !WholeNumber(w[1], r.number, 0)) return false;
    return Unescape(w.size() == 3 ? w[2] : "", r.text);
  }
  if (kind == "down" || kind == "up") {
    r.kind = kind == "down" ? Record::Kind::KeyDown : Record::Kind::KeyUp;
    // Deliver hands keys and clicks out by pump, and the first pump of a screen is frame 1, so
    // frame 0 is refused for them. A reply may carry frame 0.
    return w.size() == 2 && WholeNumber(w[0], r.frame, 1) && WholeNumber(w[1], r.number, 0) &&
           r.number <= 255;
  }
  if (kind == "click") {
    r.kind = Record::Kind::Click;
    return w.size() == 1 && WholeNumber(w[0], r.frame, 1);
  }
  if (kind == "sum") {
    r.kind = Record::Kind::Sum;
    if (rest.empty()) return false;
    const std::size_t at = rest.find(' ');
    if (at == std::string_view::npos || !WholeNumber(std::string(rest.substr(0, at)), r.frame, 1)) {
      return false;
    }
    r.text = rest.substr(at + 1);
    return r.text.rfind("state=", 0) == 0;
  }
  if (kind == "final") {
    r.kind = Record::Kind::Final;
    if (w.size() < 3 || !WholeNumber(w[0], r.frame, 0)) return false;
    if (w[1] != "end" && w[1] != "stop") return false;
    r.programEnded = w[1] == "end";
    // Skips the frame, the end or stop word and their two blanks. The summary may hold blanks
    // itself, so it is cut from `rest` and not taken from `w`. For "120 stop state=..." that is 3
    // + 4 + 2 = 9 characters.
    r.text = rest.substr(w[0].size() + w[1].size() + 2);
    return r.text.rfind("state=", 0) == 0;
  }
  return false;
}

// ---- replay ----

std::string Where(const Session& s) {
  return (s.screen.empty() ? std::string("start") : s.screen) + " frame " +
         std::to_string(s.frame);
}

std::string Describe(const Record& r) {
  std::string text = std::string(KindName(r.kind)) + " record of line " + std::to_string(r.line);
  if (r.kind == Record::Kind::Screen) text += " (" + Shown(r.text) + ")";
  if (r.kind != Record::Kind::Screen && r.kind != Record::Kind::Seed) {
    text += " (frame " + std::to_string(r.frame) + ")";
  }
  return text;
}

// Null once all records are used. The pointer leads into recording.records and still holds after
// s.at moves on, which PumpDone relies on when it consumes a record before checking it.
const Record* Next(const Session& s) {
  return s.at < s.recording.records.size() ? &s.recording.records[s.at] : nullptr;
}

void Desync(Session& s, const std::string& what) {
  // Only the first mismatch is reported. The flag is set before the handler runs, so hooks reached
  // from the handler already see a replay gone wrong.
  if (s.desynced) return;
  s.desynced = true;
  const std::string report = "desync at " + Where(s) + ": " + what;
  if (s.handlers.desync) s.handlers.desync(report);
}

void Expected(Session& s, const char* what) {
  const Record* next = Next(s);
  Desync(s, std::string("the game ") + what + " where the recording has " +
                (next != nullptr ? Describe(*next) : std::string("nothing more")));
}

// NAME=VALUE words of a summary, in order.
std::vector<std::pair<std::string, std::string>> Values(const std::string& summary) {
  std::vector<std::pair<std::string, std::string>> values;
  std::istringstream words(summary);
  for (std::string word; words >> word;) {
    // Splits at the first '=', so a value may contain further ones; words without any are skipped.
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) continue;
    values.emplace_back(word.substr(0, equals), word.substr(equals + 1));
  }
  return values;
}

// Compares the game's summary with the recorded one: false with the differing values named.
bool SameState(const std::string& recorded, const std::string& replayed, std::string& report) {
  if (recorded == replayed) return true;
  const auto a = Values(recorded);
  const auto b = Values(replayed);
  std::string values;
  std::string parts;
  for (const auto& [name, value] : a) {
    std::string now = "(none)";
    for (const auto& [otherName, otherValue] : b) {
      if (otherName == name) now = otherValue;
    }
    // "state" is passed over: if it is the only value that differs, the report stays at its
    // general first sentence.
    if (now == value || name == "state") continue;
    // Lower-case names are checksums of a part of the state; the others are the values themselves.
    if (name[0] >= 'a' && name[0] <= 'z' && name != "rnd_draws") {
      parts += (parts.empty() ? "" : ", ") + Shown(name);
    } else {
      values += (values.empty() ? "" : "; ") + Shown(name) + " recorded " + Shown(value) +
                ", replayed " + Shown(now);
    }
  }
  // This second pass names the values that only the game's summary has; the first one goes through
  // the recorded names and cannot find them.
  for (const auto& [name, value] : b) {
    bool known = false;
    for (const auto& [otherName, otherValue] : a) known = known || otherName == name;
    if (!known) parts += (parts.empty() ? "" : ", ") + Shown(name) + " (not recorded)";
  }
  report = "the game state differs from the recording";
  if (!values.empty()) report += ": " + values;
  if (!parts.empty()) {
    report += (values.empty() ? ": " : "; ") + std::string("differing parts: ") + parts;
  }
  return false;
}

void CheckSummary(Session& s, const Record& r) {
  Summarise(s);
  ++s.checked;
  std::string report;
  if (!SameState(r.text, s.scratch, report)) {
    Desync(s, report + " (line " + std::to_string(r.line) + ")");
  }
}

void Deliver(Session& s, Form* shown) {
  // Hands over the keys and clicks of the current frame in recorded order, and stops at the first
  // record of another kind or frame.
  for (const Record* r = Next(s); r != nullptr; r = Next(s)) {
    const bool event = r->kind == Record::Kind::KeyDown || r->kind == Record::Kind::KeyUp ||
                       r->kind == Record::Kind::Click;
    if (!event || r->frame != s.frame) break;
    // Consumed and noted before the handler is called, and also when no form is shown. The flag
    // has to be set here because KeyEvent and ClickEvent set it only while recording, and
    // SummaryDue must answer in a replay as it did in the recording.
    ++s.at;
    s.eventsSinceSummary = true;
    if (shown == nullptr) continue;
    switch (r->kind) {
      case Record::Kind::KeyDown: shown->picture1_keydown(static_cast<int>(r->number), 0); break;
      case Record::Kind::KeyUp: shown->picture1_keyup(static_cast<int>(r->number), 0); break;
      default: shown->Command1_Click(); break;
    }
  }
}

// ---- format ----

bool ParseRecording(std::string_view text, const std::string& version, Recording& out,
                    std::string& error) {
  out = Recording{};
  const std::size_t magic = std::strlen(kMagic);
  // The next character must end the line, so a longer first line that merely starts with the
  // magic, such as one ending in "10", is refused.
  if (text.substr(0, magic) != kMagic || (text.size() > magic && text[magic] != '\n')) {
    error = "not a Bellfire recording";
    return false;
  }
  // The lines without their newlines, as views of the text (a recording may have millions).
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t newline = text.find('\n', i);
    // WriteLine ends each line with a newline, the last one included, so text after the last
    // newline means a file cut off in mid-line.
    if (newline == std::string_view::npos) {
      error = "cut short: its last line is incomplete";
      return false;
    }
    lines.push_back(text.substr(i, newline - i));
    i = newline + 1;
  }
  if (lines.size() < 2 || lines[1].substr(0, 8) != "version ") {
    error = "damaged: line 2 is not the version";
    return false;
  }
  out.version = lines[1].substr(8);
  if (out.version != version) {
    error = "recorded by version " + Shown(out.version) + " of the game; this is version " +
            version;
    return false;
  }
  // The end record: how many lines came before it and their checksum.
  const std::vector<std::string> end = Words(lines.back());
  long count = 0;
  if (end.size() != 3 || end[0] != "end" || !WholeNumber(end[1], count, 0)) {
    error = "cut short: it has no end record";
    return false;
  }
  // The end record does not count itself: a file of 9 lines must say 8.
  if (count != static_cast<long>(lines.size()) - 1) {
    error = "damaged: the end record counts " + Shown(end[1]) + " lines before it, the file has " +
            std::to_string(lines.size() - 1);
    return false;
  }
  // Takes off the end line and its newline, leaving the bytes that had gone into the checksum when
  // the end record was formed.
  const std::size_t body = text.size() - lines.back().size() - 1;
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(Fnv1a(kFnvStart, text.data(), body)));
  if (end[2] != hash) {
    error = "damaged: its checksum does not match its contents";
    return false;
  }
  // Index 2 is the third line, after the magic and the version. The bound lines.size() - 1 keeps
  // the end record out of this check and the loops below.
  std::size_t n = 2;
  if (n < lines.size() - 1 && lines[n].substr(0, 6) == "start ") {
    out.start.screen = lines[n].substr(6);
    ++n;
  } else {
    error = "damaged: line 3 is not the start record";
    return false;
  }
  for (; n < lines.size() - 1 && lines[n].substr(0, 4) == "set "; ++n) {
    out.start.sets.emplace_back(lines[n].substr(4));
  }
  out.records.reserve(lines.size() - n);
  bool final = false;
  for (; n < lines.size() - 1; ++n) {
    Record& r = out.records.emplace_back();
    r.line = static_cast<int>(n + 1);
    // Anything after the final record is refused, even a well-formed record. On failure `out`
    // keeps what was read so far, so callers must go by the result.
    if (final || !ParseRecord(lines[n], r)) {
      error = "damaged: line " + std::to_string(n + 1) + " is not a record: " + Shown(lines[n]);
      return false;
    }
    final = r.kind == Record::Kind::Final;
  }
  if (!final) {
    error = "damaged: it has no final record";
    return false;
  }
  return true;
}

// A recording still running at exit is finished as stopped where it was.
void FinishAtExit() {
  std::string message;
  if (TheSession().mode == Mode::Recording) Finish(false, message);
}

}  // namespace

bool ParseRecordingText(std::string_view text, const std::string& version, Recording& out,
                        std::string& error) {
  try {
    return ParseRecording(text, version, out, error);
  } catch (const std::bad_alloc&) {
    out = Recording{};
    error = "not enough memory to read it";
    return false;
  }
}

bool LoadRecording(const std::string& path, const std::string& version, Recording& out,
                   std::string& error) {
  // A file larger than any recording is refused before it is read.
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > kLargestRecording) {
    error = path + ": too large for a recording (" + std::to_string(info.st_size) +
            " bytes, at most " + std::to_string(kLargestRecording) + ")";
    return false;
  }
  std::string text;
  std::string readError;
  if (!host::ReadFileAt(path, text, readError)) {
    error = path + ": cannot be read";
    return false;
  }
  if (!ParseRecordingText(text, version, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// ---- recording ----

bool StartRecording(const std::string& path, const std::string& version, const Start& start,
                    StateSummary summary, std::string& error) {
  Session& s = TheSession();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": cannot be written: " + std::strerror(errno);
    return false;
  }
  // The static registers the handler once, however many recordings follow. TheSession() has been
  // called before, so its static session is older than the handler, and at exit the handler runs
  // before the session is destroyed.
  static const bool finishedAtExit = std::atexit(FinishAtExit) == 0;
  (void)finishedAtExit;
  s = Session{};
  s.mode = Mode::Recording;
  s.file = file;
  s.summary = std::move(summary);
  s.line.reserve(4096);
  s.scratch.reserve(4096);
  s.reply.reserve(256);
  std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
  Begin(s, kMagic);
  WriteLine(s);
  Begin(s, "version ");
  s.line += version;
  WriteLine(s);
  Begin(s, "start ");
  s.line += start.screen;
  WriteLine(s);
  for (const std::string& set : start.sets) {
    Begin(s, "set ");
    s.line += set;
    WriteLine(s);
  }
  return true;
}

void StartReplay(Recording recording, StateSummary summary, ReplayHandlers handlers) {
  Session& s = TheSession();
  s = Session{};
  s.mode = Mode::Replaying;
  s.recording = std::move(recording);
  s.summary = std::move(summary);
  s.handlers = std::move(handlers);
  s.scratch.reserve(4096);
  s.reply.reserve(256);
}

bool IsReplaying() { return TheSession().mode == Mode::Replaying; }
bool IsRecording() { return TheSession().mode == Mode::Recording; }

void Abandon() {
  Session& s = TheSession();
  // The file is closed without an end record, and ParseRecording refuses such a file. In a replay
  // there is no file to close: only the mode changes.
  if (s.mode == Mode::Recording) std::fclose(s.file);
  s.file = nullptr;
  s.mode = Mode::Off;
}
long CheckedSummaries() { return TheSession().checked; }
long ReplayedPumps() { return TheSession().pumps; }

// Ends whatever is running and switches the mode to Off, so a further call just clears `message`
// and returns true. `message` is filled only for a failure.
bool Finish(bool programEnded, std::string& message) {
  Session& s = TheSession();
  message.clear();
  if (s.mode == Mode::Recording) {
    Summarise(s);
    Begin(s, "final");
    Number(s, s.frame);
    s.line += programEnded ? " end " : " stop ";
    s.line += s.scratch;
    WriteLine(s);
    char end[64];
    std::snprintf(end, sizeof end, "end %ld %016llx", s.lines,
                  static_cast<unsigned long long>(s.hash));
    Begin(s, end);
    WriteLine(s);
    const bool closed = std::fclose(s.file) == 0;
    s.file = nullptr;
    s.mode = Mode::Off;
    if (s.writeFailed || !closed) {
      message = "the recording could not be written completely";
      return false;
    }
    return true;
  }
  if (s.mode == Mode::Replaying) {
    // A replay that went wrong, reached a recorded stop or was quit by the player has no final
    // record left to match. Otherwise the game must have ended in the very frame of a final record
    // marked "end".
    if (!s.desynced && !s.complete && !s.quitByPlayer) {
      const Record* next = Next(s);
      if (next == nullptr || next->kind != Record::Kind::Final || !next->programEnded ||
          next->frame != s.frame) {
        Expected(s, programEnded ? "ended" : "was stopped");
      } else {
        ++s.at;
        CheckSummary(s, *next);
      }
    }
    s.mode = Mode::Off;
    if (s.desynced) {
      message = "replay went wrong";
      return false;
    }
    return true;
  }
  return true;
}

// ---- hooks ----

void FormShown(const Form& form) {
  Session& s = TheSession();
  if (s.mode == Mode::Off) return;
  // Frames and replies count from zero on each screen, so a record's numbers mean something only
  // after its screen record. The cleared reply also lets an empty first reply go unwritten: a
  // replay starts from the same empty text.
  s.frame = 0;
  s.replies = 0;
  s.reply.clear();
  s.screen = form.Name();
  s.eventsSinceSummary = false;
  if (s.mode == Mode::Recording) {
    Begin(s, "screen ");
    s.line += form.Name();
    WriteLine(s);
    return;
  }
  if (s.desynced || s.complete) return;
  const Record* next = Next(s);
  if (next == nullptr || next->kind != Record::Kind::Screen || next->text != form.Name()) {
    Expected(s, (std::string("showed ") + form.Name()).c_str());
    return;
  }
  ++s.at;
}

bool ReplayedSeed(std::uint32_t& seed) {
  Session& s = TheSession();
  if (s.mode != Mode::Replaying || s.desynced || s.complete) return false;
  const Record* next = Next(s);
  if (next == nullptr || next->kind != Record::Kind::Seed) {
    Expected(s, "took a stage seed");
    return false;
  }
  seed = static_cast<std::uint32_t>(next->number);
  ++s.at;
  return true;
}

void SeedTaken(std::uint32_t seed) {
  Session& s = TheSession();
  if (s.mode != Mode::Recording) return;
  Begin(s, "seed");
  Number(s, static_cast<long>(seed));
  WriteLine(s);
}

void MciReplied(char* reply, unsigned int replyLength) {
  Session& s = TheSession();
  if (s.mode == Mode::Off || reply == nullptr || replyLength == 0) return;
  const long ordinal = s.replies++;
  if (s.mode == Mode::Recording) {
    const std::string_view text(reply, ::strnlen(reply, replyLength));
    if (s.reply == text) return;
    s.reply = text;
    Begin(s, "reply");
    Number(s, s.frame);
    Number(s, ordinal);
    s.line += ' ';
    AppendEscaped(s.line, reply);
    WriteLine(s);
    return;
  }
  if (s.desynced || s.complete) return;
  const Record* next = Next(s);
  // Only changed replies are on record, so a record of a later ordinal is left for its turn and
  // the last text is repeated. With records for ordinals 0 and 3, replies 1 and 2 repeat that of
  // 0.
  if (next != nullptr && next->kind == Record::Kind::Reply && next->number == ordinal) {
    if (next->frame != s.frame) {
      Desync(s, "the music service's reply " + std::to_string(ordinal) +
                    " of the screen comes in frame " + std::to_string(s.frame) +
                    ", recorded in frame " + std::to_string(next->frame));
      return;
    }
    s.reply = next->text;
    ++s.at;
  }
  // Replaces the real reply with the recorded text, cut to replyLength - 1 characters and
  // terminated.
  std::snprintf(reply, replyLength, "%s", s.reply.c_str());
}

bool KeyEvent(bool down, int keycode) {
  Session& s = TheSession();
  // False, and no record, for a key pressed while replaying; Deliver supplies the recorded keys
  // instead.
  if (s.mode == Mode::Replaying) return false;
  if (s.mode == Mode::Recording) {
    s.eventsSinceSummary = true;
    Begin(s, down ? "down" : "up");
    Number(s, s.frame);
    Number(s, keycode);
    WriteLine(s);
  }
  return true;
}

void ClickEvent() {
  Session& s = TheSession();
  // Quitting a replay before its end is no fault of the game's.
  if (s.mode == Mode::Replaying) s.quitByPlayer = true;
  if (s.mode != Mode::Recording) return;
  s.eventsSinceSummary = true;
  Begin(s, "click");
  Number(s, s.frame);
  WriteLine(s);
}

void PumpStarting() {
  Session& s = TheSession();
  if (s.mode == Mode::Off) return;
  // Counted before the pump, so what happens in the first pump of a screen carries frame 1, and
  // what happens before it frame 0.
  ++s.frame;
}

void PumpDone(Form* shown) {
  Session& s = TheSession();
  if (s.mode == Mode::Recording) {
    if (!SummaryDue(s)) return;
    s.eventsSinceSummary = false;
    Summarise(s);
    Begin(s, "sum");
    Number(s, s.frame);
    s.line += ' ';
    s.line += s.scratch;
    WriteLine(s);
    return;
  }
  if (s.mode != Mode::Replaying || s.desynced || s.complete) return;
  ++s.pumps;
  const Record* next = Next(s);
  // A record of an earlier frame still waiting means the game did not do something, such as taking
  // a recorded reply. Screen and seed records keep frame 0 and would look overdue, so they are
  // left to FormShown and ReplayedSeed.
  if (next != nullptr && next->frame < s.frame && next->kind != Record::Kind::Screen &&
      next->kind != Record::Kind::Seed) {
    Expected(s, "pumps events");
    return;
  }
  Deliver(s, shown);
  next = Next(s);
  // A recording stopped in this pump ends here, in place of its summary.
  if (next != nullptr && next->kind == Record::Kind::Final && next->frame == s.frame &&
      !next->programEnded) {
    ++s.at;
    CheckSummary(s, *next);
    if (s.desynced) return;
    // Set only after the summary has matched. From here on the hooks compare nothing more, and
    // MciReplied leaves the real replies alone.
    s.complete = true;
    if (s.handlers.stopped) s.handlers.stopped();
    return;
  }
  // Recordings of older versions have a summary every kSummaryEvery pumps on every screen: one
  // that is there is checked, one that is due must be there.
  const bool recorded = s.frame % kSummaryEvery == 0 && next != nullptr &&
                        next->kind == Record::Kind::Sum && next->frame == s.frame;
  // Asked only after Deliver, since the keys and clicks of this frame can make a summary due.
  if (SummaryDue(s) && !recorded) {
    Expected(s, "reached a summary");
    return;
  }
  if (recorded) {
    // Cleared also for a summary that was there without being due, to stay in step with the
    // recorder, which clears the flag at each one.
    s.eventsSinceSummary = false;
    ++s.at;
    CheckSummary(s, *next);
  }
}

}  // namespace host::replay
