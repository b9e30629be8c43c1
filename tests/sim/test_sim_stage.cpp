// Stage screens through the simulator: music commands and the switch, the quit button (hidden in
// the ending), the sound-device warning on every stage load, a missing picture, carrying on across
// hand-overs, and clean drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/sim/sim_run.h"

namespace bellfire::testing {
namespace {

std::vector<std::string> AllMci(const SimResult& run) {
  std::vector<std::string> all;
  for (const Json& frame : run.frames) {
    for (const std::string& command : frame["mci"].Strings()) all.push_back(command);
  }
  return all;
}

TEST(SimStage, NoMusicCommandAtAllWhileTheSwitchIsOff) {
  const std::string keys = WriteScratchFile("keys.txt", "5 down Space\n300 Click\n");
  for (const char* sound : {"OFF", ""}) {
    const SimResult run = RunSim({"--screen", "1", "--seed", "3", "--keys", keys, "--frames",
                                  "400", "--dump", "all", "--set",
                                  std::string("SoundSwitch=") + sound});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.frames.size(), 300u);
    EXPECT_TRUE(AllMci(run).empty()) << "SoundSwitch \"" << sound << "\"";
  }
}

TEST(SimStage, TheQuitButtonStopsTheMusicFirst) {
  const std::string keys = WriteScratchFile("keys.txt", "20 Click\n");
  const SimResult run = RunSim({"--screen", "1", "--seed", "3", "--keys", keys, "--frames", "40"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("end of program at frame 20"), std::string::npos) << run.errors;
  ASSERT_EQ(run.frames.size(), 1u);
  const std::vector<std::string> mci = run.frames[0]["mci"].Strings();
  ASSERT_GE(mci.size(), 2u);
  EXPECT_EQ(mci[mci.size() - 2], "stop Media");
  EXPECT_EQ(mci.back(), "close Media");
}

TEST(SimStage, TheEndingsHiddenQuitButtonTakesNoClick) {
  // The core's explosion is one frame from its last step: the ending starts in frame 2 and hides
  // the quit button. A click before that ends the program; after it, nothing happens.
  const std::vector<std::string> ending = {"--screen", "7", "--seed", "1", "--set",
                                           "CorePhase=19", "--set", "CoreTimer=18",
                                           "--frames", "20"};
  std::vector<std::string> early = ending;
  early.insert(early.end(), {"--keys", WriteScratchFile("keys.txt", "1 Click\n")});
  const SimResult before = RunSim(early);
  ASSERT_EQ(before.status, 0) << before.errors;
  EXPECT_NE(before.errors.find("end of program at frame 1"), std::string::npos) << before.errors;

  std::vector<std::string> late = ending;
  late.insert(late.end(), {"--keys", WriteScratchFile("keys.txt", "8 Click\n8 down Left\n")});
  const SimResult after = RunSim(late);
  ASSERT_EQ(after.status, 0) << after.errors;
  EXPECT_EQ(after.errors.find("end of program"), std::string::npos) << after.errors;
  ASSERT_EQ(after.frames.size(), 1u);
  EXPECT_EQ(after.frames[0]["frame"].Int(), 20);
  EXPECT_EQ(after.frames[0]["stage"]["ending"]["EndingStage"].Int(), 1);
  EXPECT_EQ(after.frames[0]["stage"]["MoveX"].Int(), -1);  // the pump went on after the click
}

TEST(SimStage, EveryStageLoadWarnsWhenThereIsNoSoundDevice) {
  const SimResult run = RunSim({"--screen", "1", "--no-sound-device", "--set", "StageClock=-105",
                                "--follow", "--frames", "8", "--dump", "all"});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run.frames.size(), 8u);
  int boxes = 0;
  for (const Json& frame : run.frames) {
    for (const std::string& box : frame["boxes"].Strings()) {
      EXPECT_EQ(box, "VbDSnd.Dll: Direct Soundインターフェースが作成できません。");
      ++boxes;
    }
    EXPECT_TRUE(frame["effects"].items.empty());
  }
  EXPECT_EQ(boxes, 2);  // Form2's load and Form3's
  EXPECT_EQ(run.frames.back()["screen"].text, "Form3");
  EXPECT_EQ(run.frames.back()["game"]["SoundDevice"].Int(), 0);
}

TEST(SimStage, AMissingPictureStopsTheProgramNamingTheFile) {
  const std::filesystem::path folder = std::filesystem::path(WriteScratchFile("folder", "")).
                                       replace_extension(".dir");
  std::filesystem::create_directories(folder);
  std::filesystem::copy(BELLFIRE_BIN_DIR, folder,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::skip_symlinks);
  std::filesystem::remove(folder / "stage1" / "敵3-2.JPG");
  const SimResult run = RunSim({"--screen", "1", "--folder", folder.string(), "--frames", "5"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("敵3-2.JPG"), std::string::npos) << run.errors;
  ASSERT_EQ(run.frames.size(), 0u);
  std::filesystem::remove_all(folder);
}

// Clean drawing changes the picture and nothing else: from the title into stage 1, a boss fight,
// the final boss's parts, and a game over that returns to the title, every printed value is the
// same as without it, and only the playfield's hash differs.
std::string WithoutPlayfield(std::string line) {
  const std::string key = "\"playfield\":\"";
  const std::size_t at = line.find(key);
  if (at != std::string::npos) line.erase(at, key.size() + 17);
  return line;
}

TEST(SimStage, CleanDrawingChangesOnlyThePlayfield) {
  std::string hands = "2 down Space\n";  // fire all the time, sweep left and right
  for (int f = 10; f < 1000; f += 80) {
    hands += std::to_string(f) + " down Left\n" + std::to_string(f + 30) + " up Left\n";
    hands += std::to_string(f + 40) + " down Right\n" + std::to_string(f + 70) + " up Right\n";
  }
  const std::string keys = WriteScratchFile("keys.txt", hands);
  const std::vector<std::vector<std::string>> runs = {
      {"--keys", keys, "--follow", "--frames", "300"},
      {"--screen", "3", "--keys", keys, "--set", "StageClock=2950", "--frames", "500"},
      {"--screen", "7", "--keys", keys, "--set", "BarrierState=2", "--set", "BarrierY=500",
       "--frames", "400"},
      {"--screen", "5", "--keys", keys, "--set", "Lives=1", "--set", "PlayerHit=1", "--follow",
       "--frames", "300"},
  };
  for (std::vector<std::string> arguments : runs) {
    const std::string what = arguments[0] + " " + arguments[1];
    arguments.insert(arguments.end(), {"--seed", "21", "--dump", "all"});
    const SimResult plain = RunSim(arguments);
    arguments.push_back("--clean-drawing");
    const SimResult clean = RunSim(arguments);
    ASSERT_EQ(plain.status, 0) << plain.errors;
    ASSERT_EQ(clean.status, 0) << clean.errors;
    EXPECT_EQ(clean.errors, plain.errors);
    ASSERT_EQ(clean.lines.size(), plain.lines.size()) << what;
    int stageFrames = 0;
    int repainted = 0;
    for (std::size_t i = 0; i < plain.lines.size(); i++) {
      ASSERT_EQ(WithoutPlayfield(clean.lines[i]), WithoutPlayfield(plain.lines[i]))
          << what << ", line " << i + 1;
      if (plain.frames[i]["screen"].text == "Form1") {
        EXPECT_EQ(clean.frames[i]["playfield"].text, plain.frames[i]["playfield"].text);
      } else {
        stageFrames++;
        if (clean.frames[i]["playfield"].text != plain.frames[i]["playfield"].text) repainted++;
      }
    }
    EXPECT_GT(stageFrames, 100) << what;
    EXPECT_GT(repainted, stageFrames / 2) << what;
  }
}

}  // namespace
}  // namespace bellfire::testing
