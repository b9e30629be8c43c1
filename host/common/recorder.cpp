// The recorder: writes down, one line at a time, everything the game takes from the outside, with
// a summary of the game state every so many pumps, and ends the text with a line count and a
// checksum of all that came before.
//
// Two texts may be written at once: the run's recording for --record, and the game kept in memory
// since the last title (for the score table). Both are kept in memory; the run's recording reaches
// its file, through a temporary file renamed over it, only when it is complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "host/checksum.h"
#include "host/common/replay_session.h"
#include "host/read_file.h"
#include "host/replay.h"
#include "host/write_file.h"

namespace host::replay {

namespace {

using Text = Session::Text;

void Append(std::string& out, long value) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, r.ptr);
}

// One line into a text, unless the text has grown past the largest recording.
void Add(Text& t, const std::string& line) {
  if (t.tooLong) return;
  if (static_cast<long>(t.text.size() + line.size()) > kLargestRecording - 4096) {
    t.tooLong = true;
    t.text.clear();
    t.text.shrink_to_fit();
    return;
  }
  t.text += line;
  ++t.lines;
}

void AddLine(Text& t, const std::string& text) { Add(t, text + '\n'); }

void WriteLine(Session& s) {
  s.line += '\n';
  if (s.mode == Mode::Recording) {
    Add(s.run, s.line);
    if (s.run.tooLong) {
      // Given up at once, with a word; the game goes on.
      s.mode = Mode::Off;
      if (s.lost) {
        s.lost(s.path + ": the recording is longer than " +
               std::to_string(kLargestRecording >> 20) + " MB; it is given up and not written");
      }
    }
  }
  if (s.keepingGames) Add(s.game, s.line);
  s.line.clear();
}

void Begin(Session& s, const char* kind) {
  s.line.clear();
  s.line += kind;
}

void Number(Session& s, long value) {
  s.line += ' ';
  Append(s.line, value);
}

// The lines a recording starts with.
void AddHeader(Text& t, const std::string& version, const Start& start) {
  AddLine(t, kRecordingMagic);
  AddLine(t, "version " + version);
  AddLine(t, "start " + start.screen);
  for (const std::string& set : start.sets) AddLine(t, "set " + set);
  if (start.draws != 0) AddLine(t, "draws " + std::to_string(start.draws));
  if (start.practice != 0) AddLine(t, "practice " + std::to_string(start.practice));
}

// The final record of the state now, and the end record: `body` made a complete recording.
std::string Completed(Session& s, const std::string& body, long lines, bool programEnded) {
  Summarise(s);
  std::string text = body;
  text += "final ";
  Append(text, s.frame);
  text += programEnded ? " end " : " stop ";
  text += s.scratch;
  text += '\n';
  char end[64];
  std::snprintf(end, sizeof end, "end %ld %016llx\n", lines + 1,
                static_cast<unsigned long long>(
                    host::Fnv1a(host::kFnv1aStart, text.data(), text.size())));
  text += end;
  return text;
}

// A recording still running at exit is finished as stopped where it was.
void FinishAtExit() {
  std::string message;
  if (TheSession().mode == Mode::Recording && !Finish(false, message)) {
    std::fprintf(stderr, "bellfire: %s\n", message.c_str());
  }
}

// Whether `path` can be written: a regular file or none, in a folder that exists and takes files.
bool Writable(const std::string& path, std::string& error) {
  if (!host::CheckOutputPath(path, error)) return false;
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = path + ": cannot be written: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool StartRecording(const std::string& path, const std::string& version, const Start& start,
                    StateSummary summary, std::string& error,
                    std::function<void(const std::string& message)> lost) {
  if (!Writable(path, error)) return false;
  Session& s = TheSession();
  static const bool finishedAtExit = std::atexit(FinishAtExit) == 0;
  (void)finishedAtExit;
  // Games kept in memory go on beside the recording.
  const bool keeping = s.keepingGames;
  Session kept;
  if (keeping) {
    kept.game = std::move(s.game);
    kept.version = s.version;
    kept.titleStart = std::move(s.titleStart);
  }
  std::function<void()> watcher = std::move(s.pumpWatcher);
  s = Session{};
  s.keepingGames = keeping;
  s.game = std::move(kept.game);
  s.version = kept.version;
  s.titleStart = std::move(kept.titleStart);
  s.pumpWatcher = std::move(watcher);
  s.mode = Mode::Recording;
  s.path = path;
  s.lost = std::move(lost);
  s.summary = std::move(summary);
  s.line.reserve(4096);
  s.scratch.reserve(4096);
  s.reply.reserve(256);
  s.run.text.reserve(1 << 18);
  AddHeader(s.run, version, start);
  return true;
}

void StartKeepingGames(const std::string& version, StateSummary summary,
                       std::function<void(Start& start)> titleStart) {
  Session& s = TheSession();
  s.keepingGames = true;
  s.version = version;
  s.titleStart = std::move(titleStart);
  if (s.mode == Mode::Off || !s.summary) s.summary = std::move(summary);
  s.game = Text{};
  s.line.reserve(4096);
  s.scratch.reserve(4096);
}

void StopKeepingGames() {
  Session& s = TheSession();
  s.keepingGames = false;
  s.game = Text{};
}

void StartKeptGame(Session& s) {
  Start start;
  if (s.titleStart) s.titleStart(start);
  s.game = Text{};
  s.game.text.reserve(1 << 18);
  AddHeader(s.game, s.version, start);
}

bool TakeKeptGame(bool programEnded, int practice, std::string& recording) {
  Session& s = TheSession();
  if (!s.keepingGames || s.game.tooLong || s.game.lines == 0) return false;
  if (practice == 0) {
    recording = Completed(s, s.game.text, s.game.lines, programEnded);
    return true;
  }
  // The practice mark goes with the start, before the first screen.
  const std::size_t screen = s.game.text.find("\nscreen ");
  if (screen == std::string::npos) return false;
  const std::size_t marked = s.game.text.find("\npractice ");
  if (marked != std::string::npos && marked < screen) {
    recording = Completed(s, s.game.text, s.game.lines, programEnded);
    return true;
  }
  std::string body = s.game.text;
  body.insert(screen + 1, "practice " + std::to_string(practice) + "\n");
  recording = Completed(s, body, s.game.lines + 1, programEnded);
  return true;
}

void Abandon() {
  Session& s = TheSession();
  if (s.mode == Mode::Recording) s.run = Text{};
  s.mode = Mode::Off;
  s.keepingGames = false;
}

bool FinishRecording(Session& s, bool programEnded, std::string& message) {
  const std::string text = Completed(s, s.run.text, s.run.lines, programEnded);
  s.mode = Mode::Off;
  s.run = Text{};
  bool replaced = false;
  if (!host::WriteFileAtomically(s.path, text, message, &replaced)) {
    message += " (the recording is not written)";
    return false;
  }
  if (replaced) message = s.path + ": the recording replaced the file that was there";
  return true;
}

void RecordScreen(Session& s, const char* name) {
  Begin(s, "screen ");
  s.line += name;
  WriteLine(s);
}

void RecordSeed(Session& s, std::uint32_t seed) {
  Begin(s, "seed");
  Number(s, static_cast<long>(seed));
  WriteLine(s);
}

// Only a reply that differs from the screen's last one written is written down.
void RecordReply(Session& s, long ordinal, const char* reply, unsigned int replyLength) {
  const std::string_view text(reply, ::strnlen(reply, replyLength));
  if (s.written == text) return;
  s.written = text;
  Begin(s, "reply");
  Number(s, s.frame);
  Number(s, ordinal);
  s.line += ' ';
  AppendEscaped(s.line, s.written.c_str());
  WriteLine(s);
}

void RecordKey(Session& s, bool down, int keycode) {
  s.writtenEvents = true;
  Begin(s, down ? "down" : "up");
  Number(s, s.frame);
  Number(s, keycode);
  WriteLine(s);
}

void RecordClick(Session& s) {
  s.writtenEvents = true;
  Begin(s, "click");
  Number(s, s.frame);
  WriteLine(s);
}

void RecordPump(Session& s) {
  if (!SummaryDue(s, s.writtenEvents)) return;
  s.writtenEvents = false;
  Summarise(s);
  Begin(s, "sum");
  Number(s, s.frame);
  s.line += ' ';
  s.line += s.scratch;
  WriteLine(s);
}

}  // namespace host::replay
