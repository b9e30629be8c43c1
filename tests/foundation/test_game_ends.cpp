// Where games end and what is kept of them: the whole-game recordings replayed with every game
// kept in memory, games played again from a later title, practice starts at every stage, and a
// kept game watched again from the score table.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/stage_screen.h"
#include "host/keys.h"
#include "host/replay.h"
#include "host/score_table.h"
#include "engine/state_summary.h"
#include "shell/game_ends.h"
#include "shell/score_keeper.h"
#include "tests/foundation/harness.h"

namespace bellfire {
namespace {

namespace fs = std::filesystem;
using testing::World;

const std::string kFixtures = std::string(BELLFIRE_SOURCE_DIR) + "/tests/replays/";

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempFile(const std::string& name, const std::string& text) {
  char pattern[] = "/tmp/bellfire-ends-XXXXXX";
  const std::string path = std::string(::mkdtemp(pattern)) + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The simulator's verdict on a recording: its exit status and what it printed.
int SimReplay(const std::string& path, std::string& output) {
  const std::string command =
      std::string(BELLFIRE_BIN_DIR) + "/bellfire-sim --replay '" + path + "' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  output.clear();
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Replays `recording` on the headless back end with every game kept, as the game keeps them.
struct KeptRun {
  std::vector<GameEnd> ends;
  std::string desync;
};

KeptRun RunKeeping(World& world, const std::string& recording) {
  KeptRun run;
  Screens screens(world.game);
  const auto summary = [&screens](std::string& out) {
    SummariseState(screens.Game(), screens.Current(), out);
  };
  const std::string version = "1.0.0";
  if (!recording.empty()) {
    host::replay::Recording r;
    std::string error;
    EXPECT_TRUE(host::replay::ParseRecordingText(recording, version, r, error)) << error;
    EXPECT_TRUE(ApplyStart(r.start, world.game, error)) << error;
    host::replay::ReplayHandlers handlers;
    handlers.desync = [&](const std::string& report) {
      run.desync = report;
      if (screens.Current() != nullptr) screens.Current()->Command1_Click();
    };
    handlers.stopped = [&]() {
      if (screens.Current() != nullptr) screens.Current()->Command1_Click();
    };
    host::replay::StartReplay(std::move(r), summary, std::move(handlers));
  }
  host::replay::StartKeepingGames(version, summary, [&world](host::replay::Start& start) {
    TitleStartOf(world.game, start);
  });
  GameEnds ends(screens, [&run](GameEnd& end) { run.ends.push_back(end); });
  host::replay::SetPumpWatcher([&ends]() { ends.Pump(); });
  RunProgram(screens, ScreenId::Form1, &ends);
  host::replay::SetPumpWatcher({});
  host::replay::StopKeepingGames();
  std::string message;
  EXPECT_TRUE(host::replay::Finish(true, message)) << message << run.desync;
  return run;
}

// A game without a continue: one entry, at the all-clear, and its recording is the very game.
TEST(GameEnds, AWholeGameEndsOnceAtTheAllClearWithItsRecording) {
  World world(true);
  const std::string fixture = Contents(kFixtures + "whole-game-no-deaths.rec");
  const KeptRun run = RunKeeping(world, fixture);
  EXPECT_TRUE(run.desync.empty()) << run.desync;
  ASSERT_EQ(run.ends.size(), 1u);
  EXPECT_EQ(run.ends[0].stage, kAllClear);
  EXPECT_EQ(run.ends[0].score, 447880);
  EXPECT_EQ(run.ends[0].practice, 0);
  EXPECT_GT(run.ends[0].playedNanos, 600LL * 1000000000);  // 42,000 frames: over ten minutes
  EXPECT_EQ(run.ends[0].recording, fixture);
}

// Each continue ends a game of its own (the score before it), and the all-clear the last one;
// the recording of a game ended by a continue replays to that moment with every summary matching.
TEST(GameEnds, EachContinueEndsAGameOfItsOwn) {
  World world(true);
  const std::string fixture = Contents(kFixtures + "whole-game-continues.rec");
  const KeptRun run = RunKeeping(world, fixture);
  EXPECT_TRUE(run.desync.empty()) << run.desync;
  ASSERT_EQ(run.ends.size(), 6u);
  for (std::size_t i = 0; i + 1 < run.ends.size(); ++i) {
    const GameEnd& e = run.ends[i];
    EXPECT_TRUE(e.stage == 2 || e.stage == 5 || e.stage == 7) << e.stage;
    EXPECT_EQ(e.recording.find("\nfinal "), e.recording.rfind("\nfinal ")) << i;
    EXPECT_NE(e.recording.find(" stop state="), std::string::npos) << i;
    // Every game's score before a continue shows in the summaries of its recording.
    EXPECT_NE(e.recording.find(" Score=" + std::to_string(e.score) + " "), std::string::npos) << i;
  }
  EXPECT_EQ(run.ends.back().stage, kAllClear);
  EXPECT_EQ(run.ends.back().score, 55610);
  EXPECT_EQ(run.ends.back().recording, fixture);
  std::string output;
  const std::string first = TempFile("first.rec", run.ends[0].recording);
  EXPECT_EQ(SimReplay(first, output), 0) << output;
  EXPECT_NE(output.find("all match"), std::string::npos) << output;
}

// Games played one after the other: the game over ends each (when the countdown runs out), and a
// game kept from the second title starts with the state the first left (its values and draws),
// replays headless, and once kept in the table replays from there.
TEST(GameEnds, AGameFromALaterTitleIsKeptAndWatchedAgain) {
  World world(true);
  // Space every 400 frames: a new game on the title, shots in the stages; the ship is lost
  // before long, game after game.
  std::vector<host::headless::ScriptedEvent> script;
  for (long frame = 5; frame < 12000; frame += 400) {
    script.push_back({frame, host::headless::ScriptedEvent::Type::KeyDown, host::keys::kSpace});
    script.push_back({frame + 2, host::headless::ScriptedEvent::Type::KeyUp, host::keys::kSpace});
  }
  script.push_back({12000, host::headless::ScriptedEvent::Type::Click, 0});
  KeptRun run;
  {
    world.backend.SetScript(script);
    Screens screens(world.game);
    const auto summary = [&screens](std::string& out) {
      SummariseState(screens.Game(), screens.Current(), out);
    };
    host::replay::StartKeepingGames("1.0.0", summary, [&world](host::replay::Start& start) {
      TitleStartOf(world.game, start);
    });
    GameEnds ends(screens, [&run](GameEnd& end) { run.ends.push_back(end); });
    host::replay::SetPumpWatcher([&ends]() { ends.Pump(); });
    RunProgram(screens, ScreenId::Form1, &ends);
    host::replay::SetPumpWatcher({});
    host::replay::StopKeepingGames();
  }
  ASSERT_GE(run.ends.size(), 2u);
  const GameEnd& second = run.ends[1];
  EXPECT_EQ(second.stage, 1);
  // The ship where the last loss put it, the speed measured once.
  EXPECT_NE(second.recording.find("\nset PlayerY=400\n"), std::string::npos);
  EXPECT_NE(second.recording.find("\nset CalibrationDone=ON\n"), std::string::npos);
  EXPECT_NE(second.recording.find("\ndraws "), std::string::npos);
  std::string output;
  EXPECT_EQ(SimReplay(TempFile("second.rec", second.recording), output), 0) << output;
  EXPECT_NE(output.find("all match"), std::string::npos) << output;

  // Kept in the table and watched from there.
  char pattern[] = "/tmp/bellfire-ends-XXXXXX";
  const std::string folder = std::string(::mkdtemp(pattern)) + "/bellfire";
  host::scores::Messages messages;
  for (const GameEnd& end : run.ends) KeepGame(folder, end, false, messages);
  EXPECT_TRUE(messages.empty()) << messages.front();
  host::scores::Table table;
  host::scores::ReadTable(folder, table, messages);
  ASSERT_EQ(table.entries.size(), run.ends.size());
  for (int place = 1; place <= static_cast<int>(table.entries.size()); ++place) {
    std::string path;
    std::string name;
    std::string error;
    ASSERT_TRUE(WatchedEntry(folder, place, path, name, messages, error)) << error;
    EXPECT_EQ(SimReplay(path, output), 0) << place << ": " << output;
  }
  std::string path, name, error;
  EXPECT_FALSE(WatchedEntry(folder, static_cast<int>(table.entries.size()) + 1, path, name,
                            messages, error));
  fs::remove_all(fs::path(folder).parent_path());
}

// A practice start at each stage: the new game's values at the stage asked for; it never enters
// the table.
TEST(GameEnds, PracticeStartsEachStageWithANewGamesValuesAndNeverEntersTheTable) {
  for (int stage = 1; stage <= 7; ++stage) {
    World world(true);
    world.game.Score = 1234;  // left from a game before
    world.game.Lives = 0;
    SetPracticeStage(stage);
    world.KeyDown(3, host::keys::kSpace);
    world.KeyUp(4, host::keys::kSpace);
    ScreenId shown = ScreenId::End;
    bool checked = false;
    world.Run(ScreenId::Form1, 40, [&](long, Screen& screen) {
      if (screen.Id() == ScreenId::Form1 || checked) return;
      checked = true;
      shown = screen.Id();
      EXPECT_EQ(world.game.Score, 0) << stage;
      EXPECT_EQ(world.game.Lives, 5) << stage;
      EXPECT_EQ(world.game.Energy, 100) << stage;
      if (stage >= 2) {
        EXPECT_EQ(world.game.PlayerX, 300) << stage;
        EXPECT_EQ(world.game.PlayerY, 400) << stage;
      }
    });
    SetPracticeStage(0);
    EXPECT_EQ(shown, StageScreen(stage)) << stage;
    GameEnd end;
    end.practice = stage;
    end.score = 999999;
    char pattern[] = "/tmp/bellfire-ends-XXXXXX";
    const std::string folder = std::string(::mkdtemp(pattern)) + "/bellfire";
    host::scores::Messages messages;
    EXPECT_EQ(KeepGame(folder, end, false, messages), 0);
    EXPECT_FALSE(fs::exists(folder + "/scores"));
    fs::remove_all(fs::path(folder).parent_path());
  }
}

// A practice game's recording says so, and the simulator replays it at its stage.
TEST(GameEnds, APracticeRecordingReplaysHeadless) {
  const std::string keys = TempFile("space.keys", "3 down Space\n5 up Space\n");
  const std::string rec = fs::path(keys).parent_path() / "practice.rec";
  const std::string sim = std::string(BELLFIRE_BIN_DIR) + "/bellfire-sim";
  for (int stage : {1, 6, 7}) {
    const std::string command = sim + " --warp " + std::to_string(stage) +
                                " --seed 7 --frames 600 --keys '" + keys + "' --record '" + rec +
                                "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string text = Contents(rec);
    EXPECT_NE(text.find("\npractice " + std::to_string(stage) + "\nscreen Form1\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nscreen " + std::string(ScreenName(StageScreen(stage))) + "\n"),
              std::string::npos);
    std::string output;
    EXPECT_EQ(SimReplay(rec, output), 0) << output;
    EXPECT_NE(output.find("all match"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace bellfire
