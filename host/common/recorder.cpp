// The recorder: writes down, one line at a time, everything the game takes from the outside, with
// a summary of the game state every so many pumps, and ends the file with a line count and a
// checksum of all that came before.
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
#include "host/replay.h"

namespace host::replay {

namespace {

// Ends the line held in s.line, writes it, and adds it, newline included, to the checksum and the
// line count that the end record states. A short write is only remembered in writeFailed;
// FinishRecording reports it.
void WriteLine(Session& s) {
  s.line += '\n';
  if (std::fwrite(s.line.data(), 1, s.line.size(), s.file) != s.line.size()) s.writeFailed = true;
  s.hash = host::Fnv1a(s.hash, s.line.data(), s.line.size());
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

// A recording still running at exit is finished as stopped where it was.
void FinishAtExit() {
  std::string message;
  if (TheSession().mode == Mode::Recording) Finish(false, message);
}

}  // namespace

bool StartRecording(const std::string& path, const std::string& version, const Start& start,
                    StateSummary summary, std::string& error) {
  Session& s = TheSession();
  // Opened before the session is touched, so a path that cannot be written leaves the current
  // session as it was.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": cannot be written: " + std::strerror(errno);
    return false;
  }
  static const bool finishedAtExit = std::atexit(FinishAtExit) == 0;
  (void)finishedAtExit;
  s = Session{};
  s.mode = Mode::Recording;
  s.file = file;
  s.summary = std::move(summary);
  s.line.reserve(4096);
  s.scratch.reserve(4096);
  s.reply.reserve(256);
  // A stream's buffer must be set before the first read or write on it, hence before the magic
  // line.
  std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
  Begin(s, kRecordingMagic);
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

// Closes the file without a final record or an end record, so what is left on disk is not a
// finished recording.
void Abandon() {
  Session& s = TheSession();
  if (s.mode == Mode::Recording) std::fclose(s.file);
  s.file = nullptr;
  s.mode = Mode::Off;
}

bool FinishRecording(Session& s, bool programEnded, std::string& message) {
  Summarise(s);
  Begin(s, "final");
  Number(s, s.frame);
  s.line += programEnded ? " end " : " stop ";
  s.line += s.scratch;
  WriteLine(s);
  char end[64];
  // The count and the checksum are taken before this line itself is written, so they cover
  // everything up to and including the final record. After 9 lines the text starts with "end 9".
  std::snprintf(end, sizeof end, "end %ld %016llx", s.lines,
                static_cast<unsigned long long>(s.hash));
  Begin(s, end);
  WriteLine(s);
  // Buffered lines may reach the disk only here, so a full disk can show up in fclose alone; both
  // this result and writeFailed decide the answer.
  const bool closed = std::fclose(s.file) == 0;
  s.file = nullptr;
  s.mode = Mode::Off;
  if (s.writeFailed || !closed) {
    message = "the recording could not be written completely";
    return false;
  }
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

// Only a reply that differs from the screen's last one is written down.
void RecordReply(Session& s, long ordinal, const char* reply, unsigned int replyLength) {
  // The text ends at the first NUL or after replyLength bytes. A reply repeated unchanged leaves
  // no line, so the ordinals in the file may have gaps.
  const std::string_view text(reply, ::strnlen(reply, replyLength));
  if (s.reply == text) return;
  s.reply = text;
  Begin(s, "reply");
  Number(s, s.frame);
  Number(s, ordinal);
  s.line += ' ';
  AppendEscaped(s.line, reply);
  WriteLine(s);
}

void RecordKey(Session& s, bool down, int keycode) {
  s.eventsSinceSummary = true;
  Begin(s, down ? "down" : "up");
  Number(s, s.frame);
  Number(s, keycode);
  WriteLine(s);
}

void RecordClick(Session& s) {
  s.eventsSinceSummary = true;
  Begin(s, "click");
  Number(s, s.frame);
  WriteLine(s);
}

void RecordPump(Session& s) {
  // SummaryDue has to see eventsSinceSummary as the pump left it, so the flag may be cleared only
  // after it has answered.
  if (!SummaryDue(s)) return;
  s.eventsSinceSummary = false;
  Summarise(s);
  Begin(s, "sum");
  Number(s, s.frame);
  s.line += ' ';
  s.line += s.scratch;
  WriteLine(s);
}

}  // namespace host::replay
