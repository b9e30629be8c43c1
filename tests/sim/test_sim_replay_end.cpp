// Recordings that end where the game takes no quit, as a quit signal ends the real program: in
// the title's speed measurement, at a stage's start whose box has just closed, in the first
// stage's fly-in, in the middle of a stage frame. Each is made by the game itself, on the headless
// back end in a child process that stops at a tick of the clock as the signal's end does; the
// simulator replays it. A replay ends where its recording does: complete (status 0) when the game
// got there as recorded, with a desync (status 1) when it did not, never running on for ever.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "engine/state_summary.h"
#include "host/checksum.h"
#include "host/headless/headless.h"
#include "host/read_file.h"
#include "host/replay.h"
#include "shell/screens.h"
#include "tests/sim/sim_run.h"

namespace bellfire::testing {
namespace {

// Where the child stops, counted on its back end.
struct Counts {
  long statusQueries = 0;  // "status Media mode" of the shown screen
  long ticks = 0;          // of the clock, on the shown screen
  long boxes = 0;
  std::string screen;      // the shown screen's name
  long frame = 0;          // its pumps
  long ticksInFrame = 0;   // since its last pump
};

class StoppingBackend : public host::headless::HeadlessBackend {
 public:
  std::function<bool(const Counts&)> stopHere;
  Counts counts;

  void ShowForm(host::Form& form) override {
    HeadlessBackend::ShowForm(form);
    counts.screen = form.Name();
    counts.statusQueries = 0;
    counts.ticks = 0;
    counts.frame = 0;
    counts.ticksInFrame = 0;
  }
  void PumpEvents(host::Form* shown) override {
    HeadlessBackend::PumpEvents(shown);
    ++counts.frame;
    counts.ticksInFrame = 0;
  }
  void MciCommandSent(const char* command, unsigned long result) override {
    HeadlessBackend::MciCommandSent(command, result);
    if (std::strncmp(command, "status", 6) == 0) ++counts.statusQueries;
  }
  void MessageBox(const std::string& message, const std::string& title) override {
    HeadlessBackend::MessageBox(message, title);
    ++counts.boxes;
  }
  // As the end by a signal: the recording is finished as stopped where the game is, and the
  // program ends at once.
  void ClockAdvanced(std::int64_t) override {
    ++counts.ticks;
    ++counts.ticksInFrame;
    if (!stopHere || !stopHere(counts)) return;
    std::string message;
    const bool written = host::replay::Finish(false, message);
    std::fflush(nullptr);
    ::_exit(written ? 0 : 3);
  }
};

// Plays from the title (Space at frame 3, so that the first stage starts) recording to `path`,
// and stops where `stopHere` says. False when the game did not stop there.
bool RecordUntil(const std::string& path, bool soundDevice,
                 std::function<bool(const Counts&)> stopHere) {
  const pid_t child = ::fork();
  if (child == 0) {
    host::SetProgramFolder(BELLFIRE_BIN_DIR);
    StoppingBackend backend;
    backend.stopHere = std::move(stopHere);
    backend.SetSeed(21);
    backend.SetEffectsAvailable(soundDevice);
    using Event = host::headless::ScriptedEvent;
    backend.SetScript({{3, Event::Type::KeyDown, 32}, {5, Event::Type::KeyUp, 32}});
    host::Install(&backend);
    GameState game;
    Screens screens(game);
    std::string error;
    if (!host::replay::StartRecording(
            path, BELLFIRE_VERSION, {},
            [&screens](std::string& out) { SummariseState(screens.Game(), screens.Current(), out); },
            error)) {
      ::_exit(2);
    }
    RunProgram(screens, ScreenId::Form1, nullptr);
    ::_exit(4);  // never stopped
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadText(const std::string& path) {
  std::string text;
  if (host::ReadFileAt(path.c_str(), text) != host::ReadResult::Read) text.clear();
  return text;
}

// The recording with its last state changed (its score), resealed so that it reads as sound.
std::string WithAnotherLastState(const std::string& text) {
  const std::size_t final = text.rfind("\nfinal ");
  const std::size_t score = text.find(" Score=", final);
  if (final == std::string::npos || score == std::string::npos) return "";
  std::string changed = text;
  changed.insert(score + 7, "9");
  const std::size_t endAt = changed.rfind("\nend ") + 1;
  const std::string body = changed.substr(0, endAt);
  long lines = 0;
  for (char c : body) lines += c == '\n';
  char end[64];
  std::snprintf(end, sizeof end, "end %ld %016llx\n", lines,
                static_cast<unsigned long long>(host::Fnv1a(host::kFnv1aStart, body.data(),
                                                            body.size())));
  return body + end;
}

TEST(ReplayEnd, ARecordingStoppedWhereTheGameTakesNoQuitReplaysToItsEnd) {
  struct Case {
    const char* name;
    bool soundDevice;
    std::function<bool(const Counts&)> stopHere;
    const char* finalRecord;  // how the recording ends
  } cases[] = {
      {"in the speed measurement", true,
       [](const Counts& c) { return c.screen == "Form1" && c.statusQueries == 40; },
       "\nfinal 0 stop "},
      {"at the first stage's start, its box just closed", false,
       [](const Counts& c) { return c.boxes == 1 && c.screen == "Form2"; }, "\nfinal 0 stop "},
      {"in the fly-in", true,
       [](const Counts& c) { return c.screen == "Form2" && c.ticks == 120; }, "\nfinal 0 stop "},
      {"in a stage frame, after its pause", true,
       [](const Counts& c) { return c.screen == "Form2" && c.frame == 30 && c.ticksInFrame == 2; },
       "\nfinal 30 stop "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteScratchFile("stopped.txt", "");
    ASSERT_TRUE(RecordUntil(path, c.soundDevice, c.stopHere));
    const std::string text = ReadText(path);
    ASSERT_NE(text.find(c.finalRecord), std::string::npos) << text.substr(text.rfind("\nfinal"));

    const SimResult replay = RunSim({"--replay", path});
    EXPECT_EQ(replay.status, 0) << replay.errors;
    ASSERT_EQ(replay.lines.size(), 1u) << replay.errors;
    EXPECT_NE(replay.lines[0].find("all match"), std::string::npos) << replay.lines[0];

    // The same end with another state: the game never gets there.
    const std::string changed = WriteScratchFile("changed.txt", WithAnotherLastState(text));
    const SimResult desync = RunSim({"--replay", changed});
    EXPECT_EQ(desync.status, 1) << desync.errors;
    EXPECT_NE(desync.errors.find("desync at "), std::string::npos) << desync.errors;
    EXPECT_NE(desync.errors.find("Score recorded 9"), std::string::npos) << desync.errors;

    // Cut before its end record: refused before it runs.
    const SimResult cut = RunSim(
        {"--replay", WriteScratchFile("cut.txt", text.substr(0, text.rfind("\nend ") + 1))});
    EXPECT_EQ(cut.status, 2) << cut.errors;
    EXPECT_NE(cut.errors.find("cut short"), std::string::npos) << cut.errors;
  }
}

TEST(ReplayEnd, ARecordingThatLosesTheEndOfTheMeasurementEnds) {
  // The music service's first reply ("playing") is the last the recording holds for the title's
  // first frame: the measurement would wait for ever for a sound to end that the recording never
  // heard end. Each is a desync where the game waits.
  for (const char* rest : {"final 0 stop state=0\n", "final 0 end state=0\n",
                           "final 700 stop state=0\n", "down 3 32\nfinal 90 end state=0\n",
                           "screen Form2\nseed 1\nfinal 0 stop state=0\n"}) {
    SCOPED_TRACE(rest);
    std::string body = std::string("bellfire-recording 1\nversion ") + BELLFIRE_VERSION +
                       "\nstart Form1\nscreen Form1\nreply 0 0 playing\n" + rest;
    long lines = 0;
    for (char c : body) lines += c == '\n';
    char record[64];
    std::snprintf(record, sizeof record, "end %ld %016llx\n", lines,
                  static_cast<unsigned long long>(
                      host::Fnv1a(host::kFnv1aStart, body.data(), body.size())));
    const SimResult run = RunSim({"--replay", WriteScratchFile("short.txt", body + record)});
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(run.errors.rfind("bellfire-sim: desync at Form1 frame 0: ", 0), 0u) << run.errors;
  }
}

}  // namespace
}  // namespace bellfire::testing
