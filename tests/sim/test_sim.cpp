// The simulator end to end: the title screen, hand-overs, set values, bad arguments, replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/sim/sim_run.h"

namespace bellfire::testing {
namespace {

// With no calibration done before, the title plays a sound, asks for its status until it ends, and
// derives the speed setting from the number of polls.
TEST(SimTitle, FirstPassShowsTheCalibrationAndItsResult) {
  const SimResult run = RunSim({"--frames", "2", "--dump", "1,2"});
  ASSERT_EQ(run.status, 0) << run.errors;
  // An assertion that ends the test, since the frames are indexed below.
  ASSERT_EQ(run.frames.size(), 2u);
  const Json& first = run.frames[0];
  EXPECT_EQ(first["frame"].Int(), 1);
  EXPECT_EQ(first["screen"].text, "Form1");
  const std::vector<std::string> mci = first["mci"].Strings();
  // More than the four commands around the polls, so at least one poll was made.
  ASSERT_GT(mci.size(), 4u);
  EXPECT_EQ(mci[0], "close media");
  EXPECT_EQ(mci[1], "Open Get.wav alias Media");
  EXPECT_EQ(mci[2], "play Media");
  EXPECT_EQ(mci.back(), "close Media");
  // Everything but the two closes, the open and the play is a poll: 2005 commands mean a PollCount
  // of 2001.
  EXPECT_EQ(first["stage"]["PollCount"].Int(), static_cast<long>(mci.size()) - 4);
  // Whole-number division: 2001 polls give 2000 / 20 - 50 = 50, and so do 2020, while 2021 give
  // 51.
  EXPECT_EQ(first["game"]["WaitSetting"].Int(), (first["stage"]["PollCount"].Int() - 1) / 20 - 50);
  EXPECT_EQ(first["game"]["SoundSwitch"].text, "ON");
  EXPECT_TRUE(run.frames[1]["mci"].items.empty());  // no music on the title
}

TEST(SimTitle, SpaceHandsOverToTheFirstStage) {
  // Each line is a frame number, then down or up with a key; a line starting with # is a remark.
  // The screen changes in the frame of the release, not of the press.
  const std::string keys = WriteScratchFile("keys.txt", "# start\n3 down Space\n4 up Space\n");
  const SimResult stop = RunSim({"--keys", keys, "--frames", "50"});
  ASSERT_EQ(stop.status, 0) << stop.errors;
  EXPECT_NE(stop.errors.find("hand-over to Form2 at frame 4"), std::string::npos) << stop.errors;
  // Without --follow the run ends at the hand-over, long before frame 50, and without --dump only
  // its last frame is printed.
  ASSERT_EQ(stop.frames.size(), 1u);
  EXPECT_EQ(stop.frames[0]["frame"].Int(), 4);
  EXPECT_EQ(stop.frames[0]["screen"].text, "Form1");
  EXPECT_EQ(stop.frames[0]["game"]["Lives"].Int(), 5);

  // With --follow the frame count runs on across screens: frame 4 is still the title's and frame 5
  // is the first of Form2.
  const SimResult follow = RunSim({"--keys", keys, "--frames", "6", "--follow", "--dump", "3,5,6"});
  ASSERT_EQ(follow.status, 0) << follow.errors;
  ASSERT_EQ(follow.frames.size(), 3u);
  EXPECT_EQ(follow.frames[0]["screen"].text, "Form1");
  EXPECT_EQ(follow.frames[1]["frame"].Int(), 5);
  EXPECT_EQ(follow.frames[1]["screen"].text, "Form2");
  const std::vector<std::string> firstStageFrame = follow.frames[1]["mci"].Strings();
  ASSERT_GE(firstStageFrame.size(), 3u);
  EXPECT_EQ(firstStageFrame[0], "close media");
  EXPECT_EQ(firstStageFrame[1], "Open Music1.mid alias Media");
  EXPECT_EQ(firstStageFrame[2], "play Media");
  // One status query and nothing after it means the music is playing; a silent device would be
  // told to seek to the start and play again.
  EXPECT_EQ(follow.frames[2]["mci"].Strings(), std::vector<std::string>{"status Media mode"});
}

TEST(SimTitle, TheQuitButtonEndsTheProgram) {
  // Click stands alone in the script, with no down or up: it presses the screen's quit button, and
  // the program ends in that same frame with status 0.
  const std::string keys = WriteScratchFile("keys.txt", "2 Click\n");
  const SimResult run = RunSim({"--keys", keys, "--frames", "10"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("end of program at frame 2"), std::string::npos) << run.errors;
  ASSERT_EQ(run.frames.size(), 1u);
  EXPECT_EQ(run.frames[0]["frame"].Int(), 2);
}

// CalibrationDone=ON is what lets WaitSetting=7 survive; otherwise the title would measure and
// overwrite it.
TEST(SimSet, GameValuesBeforeTheFirstScreen) {
  const SimResult run = RunSim({"--frames", "1", "--set", "SoundSwitch=OFF", "--set",
                                "BellX(2)=12.5", "--set", "CalibrationDone=ON", "--set",
                                "WaitSetting=7"});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run.frames.size(), 1u);
  const Json& game = run.frames[0]["game"];
  EXPECT_EQ(game["SoundSwitch"].text, "OFF");
  // An element set as BellX(2) is item 2 of the printed list. 12.5 has an exact binary form, so
  // comparing for equality holds.
  EXPECT_EQ(game["BellX"][2].number, 12.5);
  EXPECT_EQ(game["WaitSetting"].Int(), 7);  // measured before: kept
  // MoveY is the title's selector, and 1 is its place for OFF: it follows the SoundSwitch set
  // above.
  EXPECT_EQ(run.frames[0]["stage"]["MoveY"].Int(), 1);
}

// One command line can hold values for different screens: MoveY belongs to the title and takes
// effect there, while StageClock is held back until a screen that has it.
TEST(SimSet, StageValuesWaitForTheFirstStageScreen) {
  // The release in frame 3 hands over, which makes frame 4 the first of Form2.
  const std::string keys = WriteScratchFile("keys.txt", "2 down Space\n3 up Space\n");
  const SimResult run = RunSim({"--keys", keys, "--follow", "--set", "StageClock=2999", "--set",
                                "MoveY=1", "--frames", "10", "--dump", "1,10"});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run.frames.size(), 2u);
  // The title's own value is set on the title: its selector starts on OFF.
  EXPECT_EQ(run.frames[0]["game"]["SoundSwitch"].text, "OFF");
  EXPECT_EQ(run.frames[1]["screen"].text, "Form2");
  // Set just before Form2's first frame (frame 4), then counted in frames 4 to 10.
  EXPECT_EQ(run.frames[1]["stage"]["StageClock"].Int(), 2999 + 7);
}

// Each case must be refused before any frame is printed, with status 2 and a single line of errors
// containing the text in `named`.
TEST(SimArguments, BadOnesAreRefusedWithOneLineNamingThem) {
  const std::string badKeys = WriteScratchFile("bad-keys.txt", "3 down Shift\n");
  const std::string badFrame = WriteScratchFile("bad-frame.txt", "three down Space\n");
  // The first number is acceptable and the second is not, so the message has to name 1.5 and not
  // merely the file.
  const std::string badRnd = WriteScratchFile("bad.rnd", "0.5 1.5\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string named;
  };
  // `named` is the whole assignment where the message must repeat the value too, and only the name
  // or option where that is enough.
  const Case cases[] = {
      {{"--set", "NoSuchValue=1", "--frames", "1"}, "NoSuchValue"},
      {{"--set", "WaitSetting=fast", "--frames", "1"}, "WaitSetting"},
      {{"--set", "BellX(7)=1", "--frames", "1"}, "BellX(7)"},
      {{"--keys", badKeys}, "Shift"},
      {{"--keys", badFrame}, "three"},
      {{"--rnd", badRnd}, "1.5"},
      {{"--screen", "8"}, "--screen"},
      {{"--frames", "0"}, "--frames"},
      {{"--wobble"}, "--wobble"},
      {{"--keys", "/no/such/file"}, "/no/such/file"},
      {{"--keys", "/tmp"}, "--keys"},
      {{"--rnd", "/tmp"}, "--rnd"},
      {{"--folder", "/no/such/folder"}, "--folder"},
      {{"--folder", ""}, "--folder"},
      {{"--dump", "0"}, "--dump"},
      // Table sizes other than the game's.
      {{"--screen", "1", "--set", "GroupMax=2"}, "GroupMax=2"},
      {{"--screen", "1", "--set", "GroupMax=1000000"}, "GroupMax=1000000"},
      {{"--screen", "1", "--set", "MemberMax=4"}, "MemberMax=4"},
      {{"--screen", "1", "--set", "MemberMax=0"}, "MemberMax=0"},
      // Whole numbers the game's arithmetic would not survive.
      {{"--screen", "1", "--set", "Score=2147483647"}, "Score=2147483647"},
      {{"--screen", "1", "--set", "Score=-1"}, "Score=-1"},
      {{"--screen", "1", "--set", "Lives=2147483647"}, "Lives=2147483647"},
      {{"--screen", "1", "--set", "Energy=-2147483648"}, "Energy=-2147483648"},
      {{"--screen", "1", "--set", "StageClock=2147483647"}, "StageClock=2147483647"},
      {{"--screen", "1", "--set", "DeathStep=2147483647"}, "DeathStep=2147483647"},
      {{"--screen", "1", "--set", "LandmarkState(2)=2147483647"}, "LandmarkState(2)"},
      {{"--screen", "1", "--set", "BellState(0)=2147483647"}, "BellState(0)"},
      {{"--screen", "1", "--set", "GroupTick(1)=2147483647"}, "GroupTick(1)"},
      {{"--screen", "1", "--set", "ScoreByKind(3)=2147483647"}, "ScoreByKind(3)"},
      {{"--screen", "1", "--set", "Score=99999999999999999999"}, "Score=99999999999999999999"},
      {{"--set", "CalibrationDone=ON", "--set", "WaitSetting=2147483647"}, "WaitSetting"},
      {{"--set", "WaitSetting=-1"}, "WaitSetting=-1"},
      // A frame counts 1000 times the speed setting: more would take seconds a frame.
      {{"--set", "WaitSetting=100001"}, "WaitSetting=100001"},
      {{"--screen", "2", "--set", "WaitSetting=2000000000"}, "WaitSetting=2000000000"},
      // Empty file names.
      {{"--replay", ""}, "--replay"},
      {{"--record", ""}, "--record"},
      {{"--snapshot", ""}, "--snapshot"},
      {{"--keys", ""}, "--keys"},
      {{"--rnd", ""}, "--rnd"},
      // Reals that are not finite or lie far beyond the playfield.
      {{"--screen", "1", "--set", "BellX(0)=nan"}, "BellX(0)=nan"},
      {{"--screen", "1", "--set", "BellY(1)=inf"}, "BellY(1)=inf"},
      {{"--screen", "1", "--set", "BulletX(3)=-inf"}, "BulletX(3)=-inf"},
      {{"--screen", "1", "--set", "EnemyX(1,2)=1e308"}, "EnemyX(1,2)=1e308"},
      {{"--screen", "1", "--set", "EnemyY(0,0)=-1e308"}, "EnemyY(0,0)=-1e308"},
      {{"--screen", "1", "--set", "GroupX(0)=3e9"}, "GroupX(0)=3e9"},
      {{"--screen", "1", "--set", "BellDY(0)=1e400"}, "BellDY(0)=1e400"},
      {{"--screen", "7", "--set", "CoreX=3e9"}, "CoreX=3e9"},
  };
  for (const Case& c : cases) {
    // A run needs an end: the argument named is the one at fault, not a missing --frames.
    std::vector<std::string> arguments = c.arguments;
    if (std::find(arguments.begin(), arguments.end(), "--frames") == arguments.end()) {
      // Cases that bring their own --frames keep it, above all "--frames 0", which is itself the
      // argument under test.
      arguments.insert(arguments.end(), {"--frames", "1"});
    }
    const SimResult run = RunSim(arguments);
    EXPECT_EQ(run.status, 2) << c.named;
    EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
    // The first line break is also the last character, so there is exactly one line. Empty errors
    // would pass here, because size() - 1 wraps round to npos, but the check above has already
    // failed them.
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    EXPECT_TRUE(run.frames.empty()) << c.named;
  }
}

// Options that are fine in themselves do not make a run finite; even --record to a writable file
// is refused without --frames.
TEST(SimArguments, ARunWithoutAnEndPrintsTheUsage) {
  // Without --frames the title would run for as long as nobody presses a key.
  const std::vector<std::vector<std::string>> endless = {
      {}, {"--screen", "1"}, {"--seed", "3", "--follow"},
      {"--record", WriteScratchFile("endless.txt", "")}};
  for (const std::vector<std::string>& arguments : endless) {
    const SimResult run = RunSim(arguments);
    const std::string what = arguments.empty() ? "no arguments" : arguments[0];
    EXPECT_EQ(run.status, 2) << what;
    EXPECT_NE(run.errors.find("--frames"), std::string::npos) << what << ": " << run.errors;
    EXPECT_NE(run.errors.find("usage: bellfire-sim"), std::string::npos) << what;
    // The usage goes to standard error here, leaving standard output empty for whoever reads
    // frames from it.
    EXPECT_TRUE(run.lines.empty()) << what;
  }
  // Asked for with --help, the usage is a result: it comes on standard output with status 0, and
  // the missing --frames does not matter.
  const SimResult help = RunSim({"--screen", "1", "--help"});
  EXPECT_EQ(help.status, 0);
  std::string text;
  for (const std::string& line : help.lines) text += line + "\n";
  for (const char* option : {"usage: bellfire-sim", "--frames N", "--replay FILE", "--help",
                             "--version", "--set NAME=VALUE"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option << " missing from:\n" << text;
  }
  const SimResult version = RunSim({"--version"});
  EXPECT_EQ(version.status, 0);
  ASSERT_EQ(version.lines.size(), 1u);
  // rfind from position 0 can match only at the start, so this tests for a prefix; the version
  // itself is left open.
  EXPECT_EQ(version.lines[0].rfind("bellfire-sim ", 0), 0u) << version.lines[0];
}

// The counterpart of the refusals above: values at the edge of their ranges, such as WaitSetting=0
// where -1 is refused, or MemberMax=3 where 4 is. They are set together, and the stage then has to
// run 30 frames with them.
TEST(SimArguments, TheLimitsOfEachRangeAreAccepted) {
  const SimResult run = RunSim(
      {"--screen", "1", "--seed", "5", "--frames", "30", "--set", "Score=999999999", "--set",
       "StageClock=1000000000", "--set", "ScoreByKind(5)=100000", "--set", "GroupMax=1", "--set",
       "MemberMax=3", "--set", "Lives=-1000000", "--set", "BellX(0)=-1000000", "--set",
       "EnemyY(1,3)=1000000", "--set", "WaitSetting=0"});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run.frames.size(), 1u);
  EXPECT_EQ(run.frames[0]["game"]["Score"].Int(), 999999999);
  // The clock gains one a frame, and 1000000030 still fits a 32-bit int.
  EXPECT_EQ(run.frames[0]["stage"]["StageClock"].Int(), 1000000000 + 30);
}

TEST(SimArguments, AnUnwritableSnapshotFailsTheRun) {
  const SimResult run =
      RunSim({"--screen", "1", "--seed", "1", "--frames", "2", "--snapshot", "/no/such/x.ppm"});
  // Status 1 is a run that failed in its work, as against 2 for arguments refused beforehand.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("/no/such/x.ppm"), std::string::npos) << run.errors;
}

// Asking for frames the run never reaches is no failure: frame 2 is printed, the status stays 0,
// and 5 and 9 are listed in a message.
TEST(SimArguments, DumpFramesPastTheEndAreNamed) {
  const SimResult run =
      RunSim({"--screen", "1", "--seed", "1", "--frames", "3", "--dump", "2,5,9"});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run.frames.size(), 1u);
  EXPECT_NE(run.errors.find("past the end of the run (frame 3): 5,9"), std::string::npos)
      << run.errors;
}

TEST(SimReplay, TheSameInputGivesTheSameFrames) {
  // The script crosses the hand-over in frame 3 and then steers and fires in the stage, so both
  // screens and the change between them are repeated.
  const std::string keys =
      WriteScratchFile("keys.txt", "2 down Space\n3 up Space\n20 down Left\n40 down Space\n");
  const std::vector<std::string> arguments = {"--keys", keys, "--seed", "42", "--frames", "120",
                                              "--follow", "--dump", "all"};
  const SimResult first = RunSim(arguments);
  const SimResult second = RunSim(arguments);
  ASSERT_EQ(first.status, 0) << first.errors;
  // One line for each of the 120 frames, so that two runs cut short alike would not count as
  // equal.
  ASSERT_EQ(first.lines.size(), 120u);
  // The raw lines are compared, not the parsed values, so a difference in any printed field or in
  // its formatting shows.
  EXPECT_EQ(first.lines, second.lines);
}

}  // namespace
}  // namespace bellfire::testing
