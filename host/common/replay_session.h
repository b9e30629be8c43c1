// What the recording format, the recorder and the replayer share: the one session that runs (a
// recording being written or a replay being checked) and the routines each of them lends the
// others. Inside the host layer only; callers use host/replay.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "host/checksum.h"
#include "host/replay.h"

namespace host {
class Form;
}

namespace host::replay {

// The first line of every recording.
inline constexpr const char kRecordingMagic[] = "bellfire-recording 1";

enum class Mode { Off, Recording, Replaying };

struct Session {
  Mode mode = Mode::Off;
  StateSummary summary;
  // Where the game is: the screen's pumps so far, its MCI replies so far, the last reply text.
  long frame = 0;
  long replies = 0;
  std::string reply;
  std::string scratch;  // summaries, reserved once
  std::string screen;   // the shown screen's name
  bool eventsSinceSummary = false;  // keys or clicks since the screen's last summary
  // Writing: the run's recording (mode Recording, written to `path` at the end) and the game
  // kept in memory since the last title. Each is bounded by kLargestRecording.
  struct Text {
    std::string text;
    long lines = 0;
    bool tooLong = false;
  };
  Text run;
  std::string path;
  std::function<void(const std::string&)> lost;
  bool keepingGames = false;
  Text game;
  std::string version;
  std::function<void(Start&)> titleStart;
  std::string written;          // the screen's last reply written
  bool writtenEvents = false;  // keys or clicks written since the screen's last written summary
  std::string line;
  std::function<void()> pumpWatcher;
  // Replay.
  Recording recording;
  std::size_t at = 0;
  ReplayHandlers handlers;
  bool desynced = false;
  bool complete = false;
  bool quitByPlayer = false;  // the quit button or the window closed during a replay
  // A recording stopped inside a frame: what differed the first time the game's state was
  // compared with its last state in that frame (reported if the game goes past the frame).
  std::string endReport;
  // The frame in which the game last asked the music service with nothing more of that frame in
  // the recording, and how many times it did so there.
  long pastRecordsFrame = -1;
  long repliesPastRecords = 0;
  long checked = 0;
  long pumps = 0;
};

// ---- the session (replay_session.cpp) ----
Session& TheSession();
// Whether the pump just done takes a summary, after `events` (keys or clicks since the screen's
// last summary). The title's idle pumps take few.
bool SummaryDue(const Session& s, bool events);
inline bool SummaryDue(const Session& s) { return SummaryDue(s, s.eventsSinceSummary); }
// Whether anything is written: a recording, or games kept in memory.
inline bool Writing(const Session& s) { return s.mode == Mode::Recording || s.keepingGames; }
// The game's summary as it is now, into s.scratch.
void Summarise(Session& s);

// ---- the format (replay_format.cpp) ----
// `text` as a message shows it: a long one is cut, and says how long it was.
std::string Shown(std::string_view text);
// Reply texts keep to one line and one word: '%', blanks and control characters as %XX.
void AppendEscaped(std::string& out, const char* text);
// The word a record's line starts with.
const char* KindName(Record::Kind kind);

// ---- the recorder (recorder.cpp): what each hook writes down ----
void RecordScreen(Session& s, const char* name);
void RecordSeed(Session& s, std::uint32_t seed);
void RecordReply(Session& s, long ordinal, const char* reply, unsigned int replyLength);
void RecordKey(Session& s, bool down, int keycode);
void RecordClick(Session& s);
void RecordPump(Session& s);
// A game kept in memory starts again from this title.
void StartKeptGame(Session& s);
bool FinishRecording(Session& s, bool programEnded, std::string& message);

// ---- the replayer (replayer.cpp): what each hook checks and hands back ----
void ReplayScreen(Session& s, const char* name);
bool ReplaySeed(Session& s, std::uint32_t& seed);
void ReplayReply(Session& s, long ordinal, char* reply, unsigned int replyLength);
void ReplayPump(Session& s, Form* shown);
// An event the replay hands the game is written down where games are kept (replay_session.cpp).
void ReplayedEvent(Session& s, const Record& r);
void ReplayClock(Session& s);
bool FinishReplay(Session& s, bool programEnded, std::string& message);

}  // namespace host::replay
