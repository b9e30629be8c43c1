// Recording a game and playing it back.
//
// Everything the game's logic takes from the outside passes through the host layer: the seed each
// stage takes from the time of day, the replies of the music service (the title's speed
// measurement counts them), and the key events and button clicks of each event pump. A recording
// writes all of them down, stamped with the screen and the pump (frame) they came in, together
// with a summary of the whole game state every 60 pumps; a replay hands the same values back to
// the game in place of the live ones and compares the summaries. Back-end independent: a game
// recorded in the real window replays on the headless back end and the other way round.
//
// The file is plain text, one record a line (README.md, "Recordings"). It is read whole and checked
// (version, every line, the end record's line count and checksum) before a replay starts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host::replay {

// Appends the summary of the game state as it is now: space-separated NAME=VALUE words, the first
// one "state=" with a checksum of the whole state (see bellfire::SummariseState).
using StateSummary = std::function<void(std::string& out)>;

// Where the recording starts, as the program started: the first screen's name and the values a
// tool set by name before it ran (the simulator's --set). A game kept from a later title starts
// with the values the game state had then (`set`), and with the count of random draws made
// before it (`draws`). A practice game (`practice N`) starts at stage N from the title.
struct Start {
  std::string screen = "Form1";
  std::vector<std::string> sets;
  long draws = 0;
  int practice = 0;
};

// ---- recording ----
// Starts recording the run for `path`. The recording is kept in memory and written to `path`
// (through a temporary file beside it, renamed over it) when it ends, so that a second game
// recording to the same name never damages the first. False with one line naming the file and the
// reason when `path` cannot be written at all (its folder is missing or read-only, or it is not
// a regular file). `lost` is told, once, when the recording is given up while the game goes on (it
// grew past kLargestRecording).
bool StartRecording(const std::string& path, const std::string& version, const Start& start,
                    StateSummary summary, std::string& error,
                    std::function<void(const std::string& message)> lost = {});
// The file of the recording is written over one that stood there: Finish's message says so.

// ---- every game in memory ----
// Keeps each game in memory, from the title that starts it on, so that a game that earns a place
// in the score table can be kept with its recording. `titleStart` is asked, each time the title
// is shown, where a recording made from there starts (the game state's values then). Runs beside
// a recording and beside a replay.
void StartKeepingGames(const std::string& version, StateSummary summary,
                       std::function<void(Start& start)> titleStart);
void StopKeepingGames();
// The game kept since the last title, as a complete recording that ends here: in the pump just
// done (`programEnded` false; the replay stops there) or at the end of the program. False when
// no game is kept or it grew past kLargestRecording. `practice` marks the recording's start.
bool TakeKeptGame(bool programEnded, int practice, std::string& recording);
// Told after every event pump, before its summary is written (the moment a game ends is found
// there, see TakeKeptGame).
void SetPumpWatcher(std::function<void()> watcher);

// ---- replay ----
struct Record {
  enum class Kind { Screen, Seed, Reply, KeyDown, KeyUp, Click, Sum, Final };
  Kind kind = Kind::Screen;
  int line = 0;     // in the file
  long frame = 0;   // the pump within the screen (0: before its first pump)
  long number = 0;  // Seed: the seed; Reply: the reply's ordinal in the screen; keys: the key code
  std::string text;  // Screen: its name; Reply: the reply; Sum, Final: the summary
  bool programEnded = false;  // Final: the program ended (else the recording stopped in a pump)
};
struct Recording {
  std::string version;
  Start start;
  std::vector<Record> records;
};
// Reads and checks a whole recording. False, with a message naming the file and what is wrong,
// for a file that cannot be read, is larger than kLargestRecording, is not a recording, comes
// from a later version of the program or one of another first number, is damaged or is cut short.
bool LoadRecording(const std::string& path, const std::string& version, Recording& out,
                   std::string& error);
// The same for the text of a recording (without the file's name in the message).
bool ParseRecordingText(std::string_view text, const std::string& version, Recording& out,
                        std::string& error);

// What a replay does when it is over or has gone wrong.
struct ReplayHandlers {
  // The first difference between the recording and the game (the report names the screen, the
  // frame and the values). After it the replay hands nothing more to the game.
  std::function<void(const std::string& report)> desync;
  // The recording stopped in the pump just finished (a simulator run cut at a frame count): the
  // replay is complete although the program goes on.
  std::function<void()> stopped;
  // The replay is over (after `desync` or `stopped` has run) where the running screen cannot take
  // the quit, since it pumps no events there: in the title's speed measurement, a stage's set-up
  // or its fly-in. The program ends here, with `status` 1 after a desync and 0 otherwise. Without
  // this handler the game runs on until it next pumps events.
  std::function<void(int status)> endProgram;
};
void StartReplay(Recording recording, StateSummary summary, ReplayHandlers handlers);

// True while a replay runs; while a recording is written.
bool IsReplaying();
bool IsRecording();

// Stops a recording without finishing it (the program fails in a way that leaves no state to
// summarise, such as running out of memory). Otherwise a recording still running when the
// program exits (a lost display ends it from inside the window system's library) is finished
// then, as stopped in the frame it had reached.
void Abandon();

// Ends a recording or a replay when the program ends (`programEnded`) or is stopped by a tool.
// Recording: writes the final summary and the end record and closes the file; false with a message
// on a write error. Replay: checks that the game ended where the recorded one did, with the same
// state; false with the desync report otherwise. True when nothing runs.
bool Finish(bool programEnded, std::string& message);

// Counts of a finished or running replay: checked summaries, pumps replayed.
long CheckedSummaries();
long ReplayedPumps();

// The largest recording read: about ten hours of the busiest play (a game of ten minutes with
// busy keys takes about 230 KB).
constexpr long kLargestRecording = 16L << 20;

// Summaries are taken after every kSummaryEvery pumps of a screen. The title, whose loop pumps a
// thousand times a second, takes one only every kTitleSummaryEvery pumps (about a second, as a
// stage's 60 frames) unless a key or a click came since its last one.
constexpr long kSummaryEvery = 60;
constexpr long kTitleSummaryEvery = 16 * kSummaryEvery;

}  // namespace host::replay
