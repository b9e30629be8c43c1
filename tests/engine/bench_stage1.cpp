// Frames per second of stage 1's own work on the headless back end, with WaitSetting 0: the
// frame pause is a single count, the free-slot delay and all sprite drawing are included.
// Usage: bench_stage1 [frames] [program folder] [nosound] [clean]
// It also counts the allocations (malloc, and operator new through it) made while frames run,
// after a warm-up as earlier in a game: every effect heard once and the boss theme opened once.
// With "nosound" there is no sound device, so the effects are skipped; with "clean" the stage
// draws with the clean-drawing option.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/clean_drawing.h"
#include "platform/game_state.h"
#include "engine/stage_screen.h"
#include "host/headless/headless.h"
#include "platform/input.h"
#include "platform/program_failure.h"
#include "platform/sound.h"
#include "shell/screens.h"
#include "tests/support/allocation_counter.h"

namespace {

// The player's hands: fire all the time, sweep left and right, now and then up and down.
void Play(bellfire::engine::StageScreen& stage, long frame) {
  stage.Input.ActionKey = bellfire::ActionSpace;
  stage.Input.MoveX = (frame / 40) % 2 == 0 ? 1 : -1;
  stage.Input.MoveY = (frame / 150) % 3 == 0 ? -1 : ((frame / 150) % 3 == 1 ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::atol(argv[1]) : 20000;
  host::SetProgramFolder(argc > 2 ? argv[2] : BELLFIRE_BIN_DIR);
  host::headless::HeadlessBackend backend;
  backend.SetRecording(false);
  for (int k = 3; k < argc; k++) {
    if (std::string(argv[k]) == "nosound") backend.SetEffectsAvailable(false);
    if (std::string(argv[k]) == "clean") bellfire::engine::SetCleanDrawing(true);
  }
  host::Install(&backend);

  bellfire::GameState game;
  bellfire::ResetForNewGame(game);
  game.SoundSwitch = "ON";
  game.WaitSetting = 0;
  auto screens_owner = std::make_unique<bellfire::Screens>(game);
  bellfire::Screens& screens = *screens_owner;
  // Warm-up: the boss theme once (the service keeps its storage for the next open).
  host::mciSendString("open Music2.mid alias Warm-up", nullptr, 0);
  host::mciSendString("close Warm-up", nullptr, 0);

  double seconds = 0;
  long frameAllocations = 0;
  long done = 0;
  long stages = 0;
  while (done < frames) {
    // A fresh stage 1 whenever the last one has ended (game over or hand-over).
    auto* stage = static_cast<bellfire::engine::StageScreen*>(&screens.Create(bellfire::ScreenId::Form2));
    if (!stage->SetUpScreen()) {
      std::fprintf(stderr, "bench_stage1: %s\n", bellfire::ProgramFailureMessage().c_str());
      return 1;
    }
    game.Lives = 5;
    game.WaitSetting = 0;
    stage->StartStage();
    if (stages == 0) {
      for (bellfire::Effect effect : {bellfire::Effect::Missile, bellfire::Effect::Crash1,
                                      bellfire::Effect::Crash2, bellfire::Effect::Crash3,
                                      bellfire::Effect::Get}) {
        bellfire::PlayEffect(game, effect);
      }
    }
    stages++;
    // A stage's first frames are its own warm-up; count the frames after the first 100.
    const auto start = std::chrono::steady_clock::now();
    bool running = true;
    long stageFrames = 0;
    long allocationsAt100 = 0;
    while (running && done < frames) {
      Play(*stage, done);
      running = stage->RunFrame();
      done++;
      if (++stageFrames == 100) allocationsAt100 = bellfire::testing::AllocationCount();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (stageFrames > 100) frameAllocations += bellfire::testing::AllocationCount() - allocationsAt100;
  }
  std::printf("stage 1: %ld frames in %.3f s (%ld stage starts): %.0f frames per second\n", done,
              seconds, stages, done / seconds);
  std::printf("allocations in frames after the 100th of each stage: %ld\n", frameAllocations);
  screens_owner.reset();
  host::Install(nullptr);
  return 0;
}
