// Frames per second of stage 1's own work on the headless back end, with WaitSetting 0: the
// frame pause is a single count, the free-slot delay and all sprite drawing are included.
// Usage: bench_stage1 [frames] [program folder] [nosound] [clean]
// It also counts the allocations made while frames run. With "nosound" there is no sound device,
// so the effects (which read their file again on every play) are skipped; with "clean" the stage
// draws with the clean-drawing option.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/clean_drawing.h"
#include "platform/game_state.h"
#include "engine/stage_screen.h"
#include "host/headless/headless.h"
#include "platform/input.h"
#include "platform/program_failure.h"
#include "shell/screens.h"

// Every allocation of the program is counted, so that the frames can show they make none.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// All out of line: GCC 12 pairs an inlined malloc or free with the other side and warns of a
// mismatch that is none (at -O2 or -Os).
[[gnu::noinline]] void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    stages++;
    // The first frames of a stage play each effect for the first time (its file buffer grows
    // once); from then on a frame allocates nothing. Count the frames after the first 100.
    const auto start = std::chrono::steady_clock::now();
    bool running = true;
    long stageFrames = 0;
    long allocationsAt100 = 0;
    while (running && done < frames) {
      Play(*stage, done);
      running = stage->RunFrame();
      done++;
      if (++stageFrames == 100) allocationsAt100 = g_allocations.load();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (stageFrames > 100) frameAllocations += g_allocations.load() - allocationsAt100;
  }
  std::printf("stage 1: %ld frames in %.3f s (%ld stage starts): %.0f frames per second\n", done,
              seconds, stages, done / seconds);
  std::printf("allocations in frames after the 100th of each stage: %ld\n", frameAllocations);
  screens_owner.reset();
  host::Install(nullptr);
  return 0;
}
