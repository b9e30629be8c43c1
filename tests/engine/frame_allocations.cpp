// No frame allocates: every stage and the title screen, from their 100th frame on, with every
// sound effect playing (each play reads its file again), the music looping, and the headless
// back end recording each frame's commands the way the simulator does. The one exception is the
// frame that opens the boss theme, once a stage: opening a music file reads and parses all of it
// (and the real back end loads it into its synthesiser). Allocations are counted at malloc
// (tests/support/allocation_counter.h).
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/game_state.h"
#include "engine/stage_screen.h"
#include "host/headless/headless.h"
#include "platform/input.h"
#include "platform/program_failure.h"
#include "platform/sound.h"
#include "shell/screens.h"
#include "tests/support/allocation_counter.h"


namespace bellfire::testing {
namespace {

constexpr long kFirstCountedFrame = 100;

class FrameAllocations : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AllocationCounterWorks());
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
    const long before = AllocationCount();
    const bool running = stage.RunFrame();
    const long made = AllocationCount() - before;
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
    if (pass == kFirstCountedFrame) atFirst = AllocationCount();
    last = pass;
    backend.ClearRecords();
  };
  const ScreenId next = screens->Create(ScreenId::Form1).Form_Load();
  const long counted = AllocationCount() - atFirst;
  backend.afterPump = nullptr;
  EXPECT_EQ(next, ScreenId::End);
  EXPECT_EQ(last, 6000);
  EXPECT_EQ(counted, 0);
}

}  // namespace
}  // namespace bellfire::testing
