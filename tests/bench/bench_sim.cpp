// Frames per second of the simulator's stage frames in busy moments, against a floor.
//
// Each scenario starts a stage on the headless back end as the simulator does (recording every
// frame's commands and effects and clearing them after each frame), with WaitSetting 0, every
// effect heard once, and a steady hand on the keys: fire all the time, sweep left and right, now
// and then up and down, never out of ships. After its warm-up frames the next frames are timed;
// every run of a scenario plays the very same frames (the same seed). Each scenario is run again
// with clean drawing (its name with "-clean"): the same frames, painted afresh.
//
// The floor is the drawing of those same frames at memory speed: every box filled and every
// block copied in the timed frames, noted once, then done again with memset and memcpy on
// pictures of the same sizes (row by row; a box as wide as its picture with one memset; a copy
// that leaves the black around a sprite out is counted as a plain copy of its box). The
// ratio is the median frame time over the median floor time, both measured in this process, runs
// of the two taking turns.
//
// It also counts the allocations (malloc, and operator new through it) made in timed frames.
//
// Usage: bench_sim [--runs N] [--frames N] [--folder DIR] [--no-floor] [SCENARIO...]
// (--no-floor: the game's runs only, for a profiler)
// Scenarios: 1 .. 6 (the waves of stages 1 to 6), boss1 .. boss6 (their boss fights), barrier
// (stage 7 before the barrier breaks), final (the final boss), and each of them with "-clean"
// (1-clean, boss3-clean, final-clean). Default: all of them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/game_state.h"
#include "engine/clean_drawing.h"
#include "engine/stage_screen.h"
#include "host/headless/headless.h"
#include "platform/input.h"
#include "platform/program_failure.h"
#include "platform/sound.h"
#include "shell/screens.h"
#include "stages/stage7.h"
#include "tests/support/allocation_counter.h"

namespace {

using bellfire::engine::StageScreen;

struct Scenario {
  std::string name;
  int stage;
  // Set once after the stage has started, and again before every frame.
  void (*start)(StageScreen& s);
  void (*keep)(StageScreen& s);
  long warmUp;
  bool clean = false;
};

void Nothing(StageScreen&) {}

void NearTheBosses(StageScreen& s) { s.StageClock = 2950; }

// The barrier stands: its hit count never reaches the break.
void BarrierStands(StageScreen& s) {
  auto& seven = static_cast<bellfire::stages::Form8&>(s);
  if (seven.BarrierState == 0 && seven.BarrierCount > 400) seven.BarrierCount = 0;
}

void BarrierGone(StageScreen& s) {
  auto& seven = static_cast<bellfire::stages::Form8&>(s);
  seven.BarrierState = 2;
  seven.BarrierY = 500;
}

// The core takes its hits but is never destroyed (its parts fall as they do).
void CoreHolds(StageScreen& s) {
  auto& seven = static_cast<bellfire::stages::Form8&>(s);
  if (seven.Boss.CoreHP < 20) seven.Boss.CoreHP = 100;
}

std::vector<Scenario> AllScenarios() {
  std::vector<Scenario> all;
  for (int stage = 1; stage <= 6; ++stage) {
    all.push_back({std::to_string(stage), stage, Nothing, Nothing, 600});
  }
  for (int stage = 1; stage <= 6; ++stage) {
    all.push_back({"boss" + std::to_string(stage), stage, NearTheBosses, Nothing, 300});
  }
  all.push_back({"barrier", 7, Nothing, BarrierStands, 300});
  all.push_back({"final", 7, BarrierGone, CoreHolds, 300});
  const std::size_t plain = all.size();
  for (std::size_t k = 0; k < plain; ++k) {
    Scenario clean = all[k];
    clean.name += "-clean";
    clean.clean = true;
    all.push_back(clean);
  }
  return all;
}

std::string Title(const Scenario& s) {
  const std::string name = s.clean ? s.name.substr(0, s.name.size() - 6) : s.name;
  const std::string look = s.clean ? ", clean" : "";
  if (name == "barrier") return "stage 7, barrier" + look;
  if (name == "final") return "stage 7, final boss" + look;
  if (name.rfind("boss", 0) == 0) return "stage " + name.substr(4) + ", boss fight" + look;
  return "stage " + name + ", waves" + look;
}

// The boxes and blocks of the timed frames, and pictures of the same sizes to do them again on.
class DrawingLog : public host::DrawingObserver {
 public:
  struct Step {
    int target;
    int source;  // -1: a filled box
    int left, top, width, height;
    int sourceLeft, sourceTop;
    host::Colour colour;
  };

  DrawingLog() { steps_.reserve(1 << 19); }

  void Filled(const host::Picture& target, int left, int top, int width, int height,
              host::Colour colour) override {
    steps_.push_back({Index(target), -1, left, top, width, height, 0, 0, colour});
  }
  void Copied(const host::Picture& target, int left, int top, int width, int height,
              const host::Picture& source, int sourceLeft, int sourceTop) override {
    steps_.push_back(
        {Index(target), Index(source), left, top, width, height, sourceLeft, sourceTop, 0});
  }

  // Copies of the pictures met, with their pixels (memory that is really there, not pages of
  // zeros the system has yet to give).
  void TakePictures() {
    for (const host::Picture* picture : seen_) {
      pictures_.push_back({picture->Width(), picture->Pixels()});
    }
    seen_.clear();
    index_.clear();
  }

  std::size_t Steps() const { return steps_.size(); }

  // Every step again, with memset and memcpy.
  void Replay() {
    for (const Step& step : steps_) {
      Copy& target = pictures_[static_cast<std::size_t>(step.target)];
      const std::size_t bytes = static_cast<std::size_t>(step.width) * sizeof(host::Colour);
      host::Colour* to = target.pixels.data() + static_cast<std::size_t>(step.top) * target.width +
                         step.left;
      if (step.source < 0 && step.width == target.width) {
        std::memset(to, static_cast<int>(step.colour & 0xFF), bytes * step.height);
      } else if (step.source < 0) {
        for (int row = 0; row < step.height; ++row, to += target.width) {
          std::memset(to, static_cast<int>(step.colour & 0xFF), bytes);
        }
      } else {
        const Copy& source = pictures_[static_cast<std::size_t>(step.source)];
        const host::Colour* from = source.pixels.data() +
                                   static_cast<std::size_t>(step.sourceTop) * source.width +
                                   step.sourceLeft;
        for (int row = 0; row < step.height; ++row, to += target.width, from += source.width) {
          std::memcpy(to, from, bytes);
        }
      }
    }
  }

  // Something of every picture, so that no replayed store can be left out.
  host::Colour Sum() const {
    host::Colour sum = 0;
    for (const Copy& c : pictures_) {
      for (std::size_t i = 0; i < c.pixels.size(); i += 97) sum += c.pixels[i];
    }
    return sum;
  }

 private:
  struct Copy {
    int width;
    std::vector<host::Colour> pixels;
  };
  int Index(const host::Picture& picture) {
    const auto [at, added] = index_.emplace(&picture, static_cast<int>(seen_.size()));
    if (added) seen_.push_back(&picture);
    return at->second;
  }
  std::vector<Step> steps_;
  std::unordered_map<const host::Picture*, int> index_;
  std::vector<const host::Picture*> seen_;
  std::vector<Copy> pictures_;
};

// The player's hands, as the allocation test has them.
void Play(StageScreen& stage, long frame) {
  stage.Input.ActionKey = bellfire::ActionSpace;
  stage.Input.MoveX = (frame / 40) % 2 == 0 ? 1 : -1;
  stage.Input.MoveY = (frame / 150) % 3 == 0 ? -1 : ((frame / 150) % 3 == 1 ? 1 : 0);
}

struct Run {
  double seconds = 0;
  long frames = 0;
  long allocations = 0;
  bool failed = false;
};

// One run of the scenario; with a log, the timed frames' drawing is noted in it.
Run RunScenario(const Scenario& scenario, long frames, DrawingLog* log) {
  Run run;
  host::headless::HeadlessBackend backend;
  backend.SetSeed(static_cast<std::uint32_t>(1000 + 17 * scenario.stage));
  host::Install(&backend);
  host::ResetHostState();
  bellfire::ClearProgramFailure();
  bellfire::GameState game;
  bellfire::ResetForNewGame(game);
  game.SoundSwitch = "ON";
  game.CalibrationDone = "ON";
  game.WaitSetting = 0;
  bellfire::engine::SetCleanDrawing(scenario.clean);
  {
    bellfire::Screens screens(game);
    auto& stage =
        static_cast<StageScreen&>(screens.Create(bellfire::StageScreen(scenario.stage)));
    if (!stage.SetUpScreen()) {
      std::fprintf(stderr, "bench_sim: %s\n", bellfire::ProgramFailureMessage().c_str());
      run.failed = true;
      bellfire::engine::SetCleanDrawing(false);
      host::Install(nullptr);
      return run;
    }
    stage.StartStage();
    for (bellfire::Effect effect : {bellfire::Effect::Missile, bellfire::Effect::Crash1,
                                    bellfire::Effect::Crash2, bellfire::Effect::Crash3,
                                    bellfire::Effect::Get}) {
      bellfire::PlayEffect(game, effect);
    }
    scenario.start(stage);
    backend.ClearRecords();
    const auto frame = [&](long n) {
      Play(stage, n);
      if (game.Lives < 3) game.Lives = 5;
      scenario.keep(stage);
      const bool running = stage.RunFrame();
      backend.ClearRecords();
      return running;
    };
    long n = 0;
    bool running = true;
    while (running && n < scenario.warmUp) running = frame(n++);
    if (log != nullptr) host::ObserveDrawing(log);
    const long allocationsBefore = bellfire::testing::AllocationCount();
    const auto started = std::chrono::steady_clock::now();
    while (running && run.frames < frames) {
      running = frame(n++);
      run.frames++;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.allocations = bellfire::testing::AllocationCount() - allocationsBefore;
    host::ObserveDrawing(nullptr);
    if (log != nullptr) log->TakePictures();
  }
  bellfire::engine::SetCleanDrawing(false);
  host::Install(nullptr);
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  long frames = 2000;
  std::string folder = BELLFIRE_BIN_DIR;
  std::vector<std::string> chosen;
  bool withFloor = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--frames" && i + 1 < argc) {
      frames = std::max(1L, std::atol(argv[++i]));
    } else if (arg == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (arg == "--no-floor") {
      withFloor = false;
    } else {
      chosen.push_back(arg);
    }
  }
  if (!bellfire::testing::AllocationCounterWorks()) {
    std::fprintf(stderr, "bench_sim: the allocation counter does not work in this build\n");
    return 1;
  }
  host::SetProgramFolder(folder);
  std::vector<Scenario> scenarios;
  for (const Scenario& s : AllScenarios()) {
    if (chosen.empty() || std::find(chosen.begin(), chosen.end(), s.name) != chosen.end()) {
      scenarios.push_back(s);
    }
  }
  if (scenarios.empty()) {
    std::fprintf(stderr, "bench_sim: no such scenario (1..6, boss1..boss6, barrier, final, "
                 "each with -clean)\n");
    return 2;
  }
  std::printf("%d runs of %ld frames each; medians\n", runs, frames);
  std::printf("%-29s %12s %12s %7s %12s\n", "scenario", "frames/s", "floor/s", "ratio",
              "allocations");
  bool allocated = false;
  for (const Scenario& scenario : scenarios) {
    DrawingLog log;
    const Run noted = RunScenario(scenario, frames, &log);
    if (noted.failed) return 1;
    std::vector<double> game;
    std::vector<double> floor;
    long allocations = 0;
    long played = noted.frames;
    volatile host::Colour sink = 0;
    for (int r = 0; r < runs; ++r) {
      const Run run = RunScenario(scenario, frames, nullptr);
      if (run.failed) return 1;
      game.push_back(run.seconds / static_cast<double>(run.frames));
      allocations += run.allocations;
      played = std::min(played, run.frames);
      if (!withFloor) continue;
      const auto started = std::chrono::steady_clock::now();
      log.Replay();
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      floor.push_back(seconds / static_cast<double>(noted.frames));
      sink = sink + log.Sum();
    }
    const double frameTime = Median(game);
    const double floorTime = withFloor ? Median(floor) : 0;
    if (withFloor) {
      std::printf("%-29s %12.0f %12.0f %7.3f %12ld%s\n", Title(scenario).c_str(), 1 / frameTime,
                  1 / floorTime, frameTime / floorTime, allocations,
                  played < frames ? "  (the stage ended early)" : "");
    } else {
      std::printf("%-29s %12.0f %12s %7s %12ld%s\n", Title(scenario).c_str(), 1 / frameTime, "-",
                  "-", allocations, played < frames ? "  (the stage ended early)" : "");
    }
    std::fflush(stdout);
    allocated |= allocations != 0;
  }
  return allocated ? 3 : 0;
}
