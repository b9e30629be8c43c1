// bellfire-sim: runs the game's screens on the headless back end and prints what happened, frame
// by frame, as JSON lines.
//
// The run is steered from the back end's callbacks (after each pump, when a screen starts its
// loop, at each hand-over). A callback that ends the run finishes it there (prints, closes the
// recording or checks the replay), then asks the running screen to quit; the program unwinds
// through its loops and main returns the status.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <set>
#include <string>

#include "engine/clean_drawing.h"
#include "engine/random.h"
#include "host/headless/headless.h"
#include "host/replay.h"
#include "platform/program_failure.h"
#include "platform/state_visitor.h"
#include "shell/screens.h"
#include "tools/sim_args.h"
#include "tools/sim_options.h"
#include "tools/sim_output.h"
#include "tools/sim_replay.h"
#include "tools/sim_state.h"

namespace {

using bellfire::ScreenId;
using bellfire::sim::BadArgument;
using bellfire::sim::Options;

bool IsGameStateName(bellfire::GameState& game, const bellfire::sim::Assignment& a) {
  bellfire::sim::Setter probe(a);
  bellfire::GameState copy = game;
  bellfire::VisitGameState(copy, probe);
  return probe.Found();
}

int BadValue(const bellfire::sim::Assignment& a, const bellfire::sim::Setter& setter) {
  return BadArgument("bad value in --set: " + a.text + " (" + setter.Problem() + ")");
}

class Simulator : public bellfire::ScreenObserver {
 public:
  Simulator(const Options& options, host::headless::HeadlessBackend& backend,
            bellfire::Screens& screens)
      : o_(options), backend_(backend), screens_(screens) {}

  // The run is over: nothing more is printed, and the program is on its way out.
  bool Finished() const { return finished_; }
  int Status() const { return status_; }

  // After the pump of `frame`.
  void FrameDone(long frame) {
    if (finished_) return;
    lastFrame_ = frame;
    // The quit button ends the program right after this pump: the end prints the frame.
    if (backend_.clickedInLastPump) return;
    const bool last = o_.frames > 0 && frame >= o_.frames;
    if (o_.print &&
        (o_.dumpAll || o_.dumpFrames.count(frame) != 0 || (last && o_.dumpFrames.empty()))) {
      Print(frame);
    }
    if (finished_) return QuitScreen();
    backend_.ClearRecords();
    if (last) Stop(0, frame);
  }

  // The program ended by itself (the quit button, the last screen's ending, a failure).
  bool ended = false;
  bool reported = false;

  // Screen values are set when the screen that has them starts its loop: the title's on the title,
  // a stage's on the first stage screen. A name that the first stage screen does not know either is
  // a bad argument.
  void LoopStarting(host::Form& form) {
    if (setsApplied_ || finished_) return;
    auto* screen = static_cast<bellfire::Screen*>(&form);
    const bool stage = screen->Id() != ScreenId::Form1;
    if (stage) setsApplied_ = true;
    for (std::size_t i = 0; i < o_.sets.size(); ++i) {
      const bellfire::sim::Assignment& a = o_.sets[i];
      if (applied_.count(i) != 0 || IsGameStateName(screens_.Game(), a)) continue;
      bellfire::sim::Setter setter(a);
      screen->VisitState(setter);
      if (setter.BadValue()) return StopOnBadArgument(BadValue(a, setter));
      if (setter.Found()) {
        applied_.insert(i);
      } else if (stage || !o_.follow) {
        return StopOnBadArgument(BadArgument("unknown name in --set: " + a.text));
      }
    }
  }

  // The values of the game state given by --set. False, with the message printed, for a bad one.
  bool ApplyGameSets() {
    for (const auto& a : o_.sets) {
      if (!IsGameStateName(screens_.Game(), a)) continue;
      bellfire::sim::Setter setter(a);
      bellfire::VisitGameState(screens_.Game(), setter);
      if (setter.BadValue()) {
        status_ = BadValue(a, setter);
        LeaveRecordingOrReplay();
        return false;
      }
    }
    return true;
  }

  bool HandedOver(bellfire::Screen& from, ScreenId next) override {
    if (finished_) return false;
    if (next == ScreenId::End && bellfire::ProgramFailed()) {
      std::fprintf(stderr, "bellfire-sim: %s\n", bellfire::ProgramFailureMessage().c_str());
      ended = true;
      Finish(1);
      return false;
    }
    if (next == ScreenId::End) {
      // The program ended: in a pump (the quit button) or after the last screen's own ending.
      const long frame = backend_.clickedInLastPump ? lastFrame_ : backend_.nextFrame;
      ended = true;
      const bool asked =
          o_.dumpFrames.empty() || o_.dumpFrames.count(frame) != 0 || o_.dumpAll;
      if (o_.print && frame != lastPrinted_ && asked) {
        Print(frame, &from);
        if (finished_) return false;
      }
      std::fprintf(stderr, "end of program at frame %ld\n", frame);
      Finish(0, frame);
      return false;
    }
    const long frame = backend_.nextFrame;
    if (!o_.follow) {
      if (o_.dumpAll || o_.dumpFrames.empty() || o_.dumpFrames.count(frame) != 0) {
        Print(frame, &from);
        if (finished_) return false;
      }
      std::fprintf(stderr, "hand-over to %s at frame %ld\n", bellfire::ScreenName(next), frame);
      Finish(0, frame);
      return false;
    }
    if (o_.print && (o_.dumpAll || o_.dumpFrames.count(frame) != 0)) {
      Print(frame, &from);
      if (finished_) return false;
    }
    backend_.ClearRecords();
    backend_.nextFrame = frame + 1;
    return true;
  }

  // Ends the run from inside a screen's loop (a pump or the replay): finishes it, then asks the
  // running screen to quit.
  void Stop(int status, long end = -1) {
    Finish(status, end);
    QuitScreen();
  }

  // The run has ended at frame `end` (-1: unknown). Frames asked for by --dump that the run never
  // reached are named on standard error; a recording is closed, a replay checked against the
  // recording's end. Only the first end counts (the replay's check may report a desync while the
  // run finishes).
  void Finish(int status, long end = -1) {
    if (finished_) return;
    finished_ = true;
    if (status == 0 && end >= 0 && !o_.dumpFrames.empty() && *o_.dumpFrames.rbegin() > end) {
      std::string past;
      for (auto frame = o_.dumpFrames.upper_bound(end); frame != o_.dumpFrames.end(); ++frame) {
        if (!past.empty()) past += ',';
        past += std::to_string(*frame);
      }
      std::fprintf(stderr, "--dump frames past the end of the run (frame %ld): %s\n", end,
                   past.c_str());
    }
    status_ = bellfire::sim::FinishRecordingOrReplay(status, ended, reported, o_.replay);
    std::fflush(stdout);
    std::fflush(stderr);
  }

 private:
  void Print(long frame, bellfire::Screen* screen = nullptr) {
    if (screen == nullptr) screen = screens_.Current();
    lastPrinted_ = frame;
    bellfire::sim::PrintFrame(frame, screen, screens_.Game(), backend_);
    if (!o_.snapshot.empty() && !bellfire::sim::WriteSnapshot(o_.snapshot, backend_)) Finish(1);
  }

  // A bad argument met while the program runs: the recording so far is closed as stopped where
  // it is, the run ends with the bad argument's status.
  void StopOnBadArgument(int status) {
    finished_ = true;
    status_ = status;
    LeaveRecordingOrReplay();
    std::fflush(stdout);
    std::fflush(stderr);
    QuitScreen();
  }

  // A run cut short by a bad argument: a recording is closed as stopped where it is, a replay is
  // left unchecked.
  static void LeaveRecordingOrReplay() {
    std::string message;
    if (host::replay::IsRecording()) {
      host::replay::Finish(false, message);
    } else {
      host::replay::Abandon();
    }
  }

  // The screen running its loop quits as after the quit button; its loop ends with the pump.
  void QuitScreen() {
    if (bellfire::Screen* screen = screens_.Current()) screen->Command1_Click();
  }

  const Options& o_;
  host::headless::HeadlessBackend& backend_;
  bellfire::Screens& screens_;
  bool setsApplied_ = false;
  std::set<std::size_t> applied_;
  long lastFrame_ = 0;
  long lastPrinted_ = -1;
  bool finished_ = false;
  int status_ = 0;
};

int Simulate(int argc, char** argv) {
  Options options;
  int status = 0;
  if (!bellfire::sim::ParseOptions(argc, argv, options, status)) return status;
  host::replay::Recording recording;
  if (!options.replay.empty() && !bellfire::sim::LoadReplay(options, recording)) {
    return bellfire::sim::kBadArgumentStatus;
  }
  if (options.folder.empty()) {
    host::SetInstalledProgramFolder(host::RunningProgramFolder());
  } else {
    host::SetProgramFolder(options.folder);
  }

  host::headless::HeadlessBackend backend;
  backend.SetScript(options.keys);
  backend.SetSeed(options.seeded ? options.seed : static_cast<std::uint32_t>(::time(nullptr)));
  backend.SetEffectsAvailable(!options.noSoundDevice);
  bellfire::engine::SetCleanDrawing(options.cleanDrawing);
  host::Install(&backend);
  if (!options.rnd.empty()) {
    bellfire::SetScriptedDraws(options.rnd.data(), static_cast<int>(options.rnd.size()));
  }

  bellfire::GameState game;
  bellfire::Screens screens(game);
  Simulator simulator(options, backend, screens);
  backend.afterPump = [&](long frame) { simulator.FrameDone(frame); };
  backend.loopStarting = [&](host::Form& form) { simulator.LoopStarting(form); };

  if (options.screen != ScreenId::Form1) {
    // A stage entered as after the title's new game.
    game.SoundSwitch = "ON";
    bellfire::ResetForNewGame(game);
  }
  if (!options.record.empty() &&
      !bellfire::sim::StartRecording(options, bellfire::sim::SummaryOf(screens))) {
    return bellfire::sim::kBadArgumentStatus;
  }
  if (!options.replay.empty()) {
    host::replay::ReplayHandlers handlers;
    handlers.desync = [&simulator](const std::string& report) {
      std::fprintf(stderr, "bellfire-sim: %s\n", report.c_str());
      simulator.reported = true;
      // A desync found by the check at the end of the run is that end's failure.
      if (!simulator.Finished()) simulator.Stop(1);
    };
    handlers.stopped = [&simulator]() { simulator.Stop(0); };
    // Over where the screen takes no quit (the speed measurement, a stage's set-up or fly-in):
    // the run has been finished by the handler before, the program ends here.
    handlers.endProgram = [&simulator](int) {
      std::fflush(nullptr);
      std::_Exit(simulator.Status());
    };
    host::replay::StartReplay(std::move(recording), bellfire::sim::SummaryOf(screens),
                              std::move(handlers));
  }
  if (!simulator.ApplyGameSets()) return simulator.Status();
  bellfire::SetPracticeStage(options.warp);
  if (options.draws != 0) bellfire::SetDrawCount(options.draws);
  bellfire::RunProgram(screens, options.screen, &simulator);
  simulator.Finish(0);
  return simulator.Status();
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever the inputs, running out of memory is one line and a failure, never an abort.
  try {
    return Simulate(argc, argv);
  } catch (const std::bad_alloc&) {
    host::replay::Abandon();
    std::fprintf(stderr, "bellfire-sim: out of memory\n");
    return 1;
  }
}
