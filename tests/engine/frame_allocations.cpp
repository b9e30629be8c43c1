// No frame allocates: every stage and the title screen, from their 100th frame on, with every
// sound effect playing (each play reads its file again), the music looping, and the headless
// back end recording each frame's commands the way the simulator does. The one exception is the
// frame that opens the boss theme, once a stage: opening a music file reads and parses all of it
// (and the real back end loads it into its synthesiser). Allocations are counted at malloc
// (operator new goes through it): through the sanitizers' allocator hooks in a sanitizer build,
// by taking the place of glibc's malloc family otherwise.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/game_state.h"
#include "engine/stage_screen.h"
#include "host/headless/headless.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "shell/screens.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define BELLFIRE_COUNT_WITH_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BELLFIRE_COUNT_WITH_HOOKS 1
#endif
#endif

#ifdef BELLFIRE_COUNT_WITH_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, std::size_t), void (*free_hook)(const volatile void*));

namespace {
void CountMalloc(const volatile void*, std::size_t) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void IgnoreFree(const volatile void*) {}
const bool g_hooked = __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree) != 0;
}  // namespace
#else
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  *out = __libc_memalign(alignment, size);
  return *out != nullptr ? 0 : 12;  // ENOMEM
}
}
namespace {
const bool g_hooked = true;
}  // namespace
#endif

namespace bellfire::testing {
namespace {

constexpr long kFirstCountedFrame = 100;

class FrameAllocations : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The counter sees malloc and operator new.
    ASSERT_TRUE(g_hooked);
    void* (*volatile allocate)(std::size_t) = std::malloc;
    const long before = g_allocations.load();
    std::free(allocate(24));
    delete new std::string(100, 'x');
    ASSERT_EQ(g_allocations.load() - before, 3);
    host::SetProgramFolder(BELLFIRE_BIN_DIR);
    host::Install(&backend);
    host::ResetHostState();
    ClearProgramFailure();
    ResetForNewGame(game);
    game.SoundSwitch = "ON";
    game.CalibrationDone = "ON";
    game.WaitSetting = 0;
    screens = std::make_unique<Screens>(game);
  }
  void TearDown() override {
    screens.reset();
    host::Install(nullptr);
  }

  host::headless::HeadlessBackend backend;
  GameState game;
  std::unique_ptr<Screens> screens;
};

// A stage played by a steady hand: fire all the time, sweep left and right, now and then up and
// down, never out of ships. The clock starts near the bosses so that the boss music comes too.
TEST_P(FrameAllocations, NoStageFrameAllocates) {
  const int number = GetParam();
  backend.SetSeed(static_cast<std::uint32_t>(11 * number));
  auto& stage = static_cast<engine::StageScreen&>(screens->Create(StageScreen(number)));
  ASSERT_TRUE(stage.SetUpScreen()) << ProgramFailureMessage();
  stage.StartStage();
  // As earlier in a game: every effect has been heard once (the first look-up of a file name
  // remembers where it is found).
  for (Effect effect : {Effect::Missile, Effect::Crash1, Effect::Crash2, Effect::Crash3, Effect::Get}) {
    PlayEffect(game, effect);
  }
  stage.StageClock = 2850;
  long counted = 0;
  long effects = 0;
  int musicOpens = 0;
  long frame = 1;
  for (; frame <= 4000; ++frame) {
    stage.Input.ActionKey = ActionSpace;
    stage.Input.MoveX = (frame / 40) % 2 == 0 ? 1 : -1;
    stage.Input.MoveY = (frame / 150) % 3 == 0 ? -1 : ((frame / 150) % 3 == 1 ? 1 : 0);
    if (game.Lives < 3) game.Lives = 5;
    const long before = g_allocations.load();
    const bool running = stage.RunFrame();
    const long made = g_allocations.load() - before;
    bool opensMusic = false;
    for (const std::string& command : backend.mci) opensMusic |= command.rfind("Open ", 0) == 0;
    if (frame >= kFirstCountedFrame) {
      effects += static_cast<long>(backend.played.size());
      if (opensMusic) {
        musicOpens++;
      } else {
        counted += made;
      }
    }
    // As the simulator does after each frame's pump.
    backend.ClearRecords();
    if (!running) break;
  }
  EXPECT_EQ(counted, 0) << "stage " << number << ", frames " << kFirstCountedFrame << " to "
                        << frame;
  // The frames counted did play effects, and the boss theme came.
  EXPECT_GT(effects, 100);
  EXPECT_EQ(musicOpens, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryStage, FrameAllocations, ::testing::Range(1, 8));

// The title screen's passes, with the speed keys held now and then.
TEST_F(FrameAllocations, NoTitlePassAllocates) {
  using host::headless::ScriptedEvent;
  std::vector<ScriptedEvent> script;
  for (long pass = 200; pass < 6000; pass += 700) {
    script.push_back({pass, ScriptedEvent::Type::KeyDown, 88});
    script.push_back({pass + 300, ScriptedEvent::Type::KeyUp, 88});
    script.push_back({pass + 350, ScriptedEvent::Type::KeyDown, 90});
    script.push_back({pass + 500, ScriptedEvent::Type::KeyUp, 90});
  }
  script.push_back({6000, ScriptedEvent::Type::Click, 0});
  backend.SetScript(script);
  long atFirst = 0;
  long last = 0;
  backend.afterPump = [&](long pass) {
    if (pass == kFirstCountedFrame) atFirst = g_allocations.load();
    last = pass;
    backend.ClearRecords();
  };
  const ScreenId next = screens->Create(ScreenId::Form1).Form_Load();
  const long counted = g_allocations.load() - atFirst;
  backend.afterPump = nullptr;
  EXPECT_EQ(next, ScreenId::End);
  EXPECT_EQ(last, 6000);
  EXPECT_EQ(counted, 0);
}

}  // namespace
}  // namespace bellfire::testing
