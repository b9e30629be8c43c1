// The simulator's --set on any text, and the game with whatever it accepts.
// The input is text: a first line "STAGE FRAMES" (stage 1..7, frames 1..300), then one NAME=VALUE
// a line as --set takes it. Every assignment the simulator would accept is made (game values
// first, stage values after the stage's set-up and entry sequence, as the simulator does), then
// the stage runs its frames with keys drawn from the input. The sanitizers watch the game.
// The speed setting is kept to 1000 or less: larger ones only make the frame pause (a real busy
// count) longer, in 64-bit arithmetic, and the fuzzer cannot wait for them.
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_state.h"
#include "engine/random.h"
#include "engine/stage_screen.h"
#include "host/headless/headless.h"
#include "platform/input.h"
#include "platform/program_failure.h"
#include "shell/screens.h"
#include "tools/sim_args.h"
#include "tools/sim_state.h"

namespace {

host::headless::HeadlessBackend* g_backend = nullptr;

// The game's files: next to the program, or in the build's program folder beside the fuzz
// targets' own folder.
std::string ProgramFolder() {
#ifdef BELLFIRE_BIN_DIR
  return BELLFIRE_BIN_DIR;
#else
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  std::string folder(path);
  folder.resize(folder.rfind('/'));
  if (::access((folder + "/Get.wav").c_str(), R_OK) == 0) return folder;
  return folder.substr(0, folder.rfind('/')) + "/bin";
#endif
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::SetProgramFolder(ProgramFolder());
  g_backend = new host::headless::HeadlessBackend();
  g_backend->SetRecording(false);
  host::Install(g_backend);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t firstEnd = std::min(text.find('\n'), text.size());
  int stage = 0;
  int frames = 0;
  if (std::sscanf(std::string(text.substr(0, firstEnd)).c_str(), "%d %d", &stage, &frames) != 2 ||
      stage < 1 || stage > 7 || frames < 1 || frames > 300) {
    return -1;  // not an input of this target: not kept in the corpus
  }
  std::vector<bellfire::sim::Assignment> sets;
  for (std::size_t start = firstEnd + 1; start < text.size();) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    bellfire::sim::Assignment a;
    if (bellfire::sim::ParseAssignment(text.substr(start, end - start), a)) sets.push_back(a);
    start = end + 1;
  }

  host::ResetHostState();
  bellfire::ClearProgramFailure();
  bellfire::SetScriptedDraws(nullptr, 0);
  g_backend->SetSeed(static_cast<std::uint32_t>(size));
  bellfire::GameState game;
  game.SoundSwitch = "ON";
  bellfire::ResetForNewGame(game);
  std::vector<bool> forStage(sets.size(), true);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const bellfire::sim::Assignment& a = sets[i];
    if (a.name == "WaitSetting") {
      long wait = 0;
      const auto r = std::from_chars(a.value.data(), a.value.data() + a.value.size(), wait);
      if (r.ec != std::errc() || wait > 1000) continue;
    }
    bellfire::sim::Setter setter(a);
    bellfire::VisitGameState(game, setter);
    if (setter.Found()) forStage[i] = false;
  }
  auto screens = std::make_unique<bellfire::Screens>(game);
  auto& screen = static_cast<bellfire::engine::StageScreen&>(
      screens->Create(bellfire::StageScreen(stage)));
  if (!screen.SetUpScreen()) {
    std::fprintf(stderr, "fuzz_sim_set: %s\n", bellfire::ProgramFailureMessage().c_str());
    std::abort();  // the game's own files must be there
  }
  screen.StartStage();
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (!forStage[i]) continue;
    bellfire::sim::Setter setter(sets[i]);
    screen.VisitState(setter);
  }
  // The keys: a byte of the input a frame, taken round.
  for (int frame = 0; frame < frames; ++frame) {
    const std::uint8_t keys = data[static_cast<std::size_t>(frame) % size];
    screen.Input.MoveX = (keys & 3) == 1 ? 1 : ((keys & 3) == 2 ? -1 : 0);
    screen.Input.MoveY = ((keys >> 2) & 3) == 1 ? 1 : (((keys >> 2) & 3) == 2 ? -1 : 0);
    static const int kActions[8] = {bellfire::ActionSpace, bellfire::ActionSpace,
                                    bellfire::ActionSpace, bellfire::ActionNone,
                                    bellfire::ActionEnter, bellfire::ActionX,
                                    bellfire::ActionZ,     bellfire::ActionSpace};
    screen.Input.ActionKey = kActions[(keys >> 4) & 7];
    if (!screen.RunFrame()) break;
  }
  return 0;
}
