// A long game with random keys: bellfire_soak SCREEN FRAMES [SEED]
// SCREEN is "title" or a stage 1..7. The keys come from a generator with a fixed seed, so a run
// can be repeated: the arrows are pressed and let go at random, Space is held most of the time,
// Enter comes now and then (to continue after a game over), the speed keys rarely. A stage is
// played again from its start, with a new game, whenever it hands over (to the next stage or
// back to the title), so that all FRAMES frames are that stage's; from the title the program is
// followed across every hand-over and started again when it ends (title passes count as frames).
// Built with the sanitizers, any report ends the run with a failure.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/game_state.h"
#include "engine/random.h"
#include "engine/stage_screen.h"
#include "host/headless/headless.h"
#include "platform/program_failure.h"
#include "shell/screens.h"

namespace {

using host::headless::ScriptedEvent;

enum Key { Left = 37, Up = 38, Right = 39, Down = 40, Space = 32, Enter = 13, X = 88, Z = 90 };

// The events of frames first..last, and the quit button's click in the last one that ends the run.
std::vector<ScriptedEvent> RandomKeys(std::mt19937& random, long first, long last) {
  std::vector<ScriptedEvent> events;
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
  auto event = [&](long frame, bool down, int key) {
    events.push_back({frame, down ? ScriptedEvent::Type::KeyDown : ScriptedEvent::Type::KeyUp, key});
  };
  bool held[4] = {};
  const int arrows[4] = {Left, Up, Right, Down};
  bool space = false;
  long speedKeyUntil = -1;
  int speedKey = X;
  for (long frame = first; frame <= last; ++frame) {
    for (int a = 0; a < 4; ++a) {
      if (chance(0.04)) {
        held[a] = !held[a];
        event(frame, held[a], arrows[a]);
      }
    }
    if (chance(space ? 0.02 : 0.1)) {
      space = !space;
      event(frame, space, Space);
    }
    if (chance(0.02)) {
      event(frame, true, Enter);
      event(frame + 1, false, Enter);
    }
    if (frame == speedKeyUntil) event(frame, false, speedKey);
    if (frame > speedKeyUntil && chance(0.001)) {
      speedKey = chance(0.5) ? X : Z;
      speedKeyUntil = frame + 1 + static_cast<long>(random() % 30);
      event(frame, true, speedKey);
    }
  }
  events.push_back({last, ScriptedEvent::Type::Click, 0});
  return events;
}

// Which screens ran, and for how many frames.
struct Counter : bellfire::ScreenObserver {
  Counter(const host::headless::HeadlessBackend& b, bool follow) : backend(b), follow(follow) {}
  const host::headless::HeadlessBackend& backend;
  const bool follow;
  long screensLoaded = 0;
  long framesOn[9] = {};
  int current = -1;
  long since = 0;
  void Loading(bellfire::Screen& screen) override {
    screensLoaded++;
    current = static_cast<int>(screen.Id());
    since = backend.nextFrame;
  }
  bool HandedOver(bellfire::Screen&, bellfire::ScreenId) override {
    if (current >= 0 && current < 9) framesOn[current] += backend.nextFrame - since;
    return follow;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bellfire_soak title|1..7 FRAMES [SEED]\n");
    return 2;
  }
  const bool title = std::strcmp(argv[1], "title") == 0;
  const int stage = title ? 0 : std::atoi(argv[1]);
  const long frames = std::atol(argv[2]);
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atol(argv[3])) : 1;
  if ((!title && (stage < 1 || stage > 7)) || frames < 1) {
    std::fprintf(stderr, "bellfire_soak: bad arguments\n");
    return 2;
  }
  const bellfire::ScreenId start = title ? bellfire::ScreenId::Form1 : bellfire::StageScreen(stage);
  host::SetProgramFolder(BELLFIRE_BIN_DIR);
  std::mt19937 random(seed * 7919u + static_cast<unsigned>(stage));

  host::headless::HeadlessBackend backend;
  backend.SetRecording(false);
  backend.SetSeed(seed);
  host::Install(&backend);
  Counter counter(backend, title);
  long runs = 0;
  const auto began = std::chrono::steady_clock::now();
  // Each run goes on until the click in the last frame, or until the program ends by itself.
  while (backend.nextFrame <= frames) {
    runs++;
    host::ResetHostState();
    backend.SetScript(RandomKeys(random, backend.nextFrame, frames));
    bellfire::GameState game;
    if (!title) {
      game.SoundSwitch = "ON";
      bellfire::ResetForNewGame(game);
    }
    bellfire::Screens screens(game);
    bellfire::RunProgram(screens, start, &counter);
    if (bellfire::ProgramFailed()) {
      std::fprintf(stderr, "bellfire_soak: %s\n", bellfire::ProgramFailureMessage().c_str());
      return 1;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("soak from %s: %ld frames, %ld screens loaded, %ld runs, %.1f s; frames on", argv[1],
              backend.nextFrame - 1, counter.screensLoaded, runs, seconds);
  for (int id = 0; id < 9; ++id) {
    if (counter.framesOn[id] > 0) {
      std::printf(" %s %ld", bellfire::ScreenName(static_cast<bellfire::ScreenId>(id)),
                  counter.framesOn[id]);
    }
  }
  std::printf("\n");
  host::Install(nullptr);
  return 0;
}
