// Keyboard state, sound effects and the music commands.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/music.h"
#include "platform/sound.h"
#include "tests/foundation/harness.h"

namespace bellfire::testing {
namespace {

// Checks how key events become movement and action state, how sound effects load and play, and
// which MCI command strings the music functions send. The input tests feed key events straight
// into an InputState. The effect and music tests act on the GameState of a test World and then
// read its backend's records of effect calls, names played, message boxes and MCI strings. Those
// records pile up from call to call, so a test that judges a later step clears them first. Effects
// need InitSound to run beforehand, and music needs SoundSwitch to be "ON".
TEST(Input, TheLastEventWins) {
  struct Step {
    bool down;
    int key;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    InputState expected;
  };
  // A release clears its axis or the action, whatever else is still held. Space down, X down, X up
  // ends with no action although Space is held; one more Space down, as key repeat sends it,
  // brings ActionSpace back. Left and right share MoveX, so right then left gives -1, not 0.
  const Case cases[] = {
      {"space held, X tapped: no fire until Space comes again",
       {{true, vbKeySpace}, {true, vbKeyX}, {false, vbKeyX}},
       {0, 0, ActionNone}},
      {"space repeat after X", {{true, vbKeySpace}, {true, vbKeyX}, {false, vbKeyX}, {true, vbKeySpace}},
       {0, 0, ActionSpace}},
      {"left held, right pressed and released: standing still",
       {{true, vbKeyLeft}, {true, vbKeyRight}, {false, vbKeyRight}},
       {0, 0, ActionNone}},
      {"right then left", {{true, vbKeyRight}, {true, vbKeyLeft}}, {-1, 0, ActionNone}},
      {"up released while down held", {{true, vbKeyDown}, {true, vbKeyUp}, {false, vbKeyUp}},
       {0, 0, ActionNone}},
      {"enter and Z", {{true, vbKeyReturn}, {true, vbKeyZ}}, {0, 0, ActionZ}},
      {"repeats", {{true, vbKeyDown}, {true, vbKeyDown}, {true, vbKeyDown}}, {0, 1, ActionNone}},
      {"other keys change nothing", {{true, vbKeyRight}, {true, 65}, {false, 65}, {true, 27}},
       {1, 0, ActionNone}},
  };
  for (const Case& c : cases) {
    InputState input;
    for (const Step& step : c.steps) {
      if (step.down) StageKeyDown(input, step.key);
      else StageKeyUp(input, step.key);
    }
    EXPECT_EQ(input.MoveX, c.expected.MoveX) << c.what;
    EXPECT_EQ(input.MoveY, c.expected.MoveY) << c.what;
    EXPECT_EQ(input.ActionKey, c.expected.ActionKey) << c.what;
  }
}

TEST(Input, TheTitleKnowsOnlySpaceUpDownXAndZ) {
  InputState input;
  // The ignored keys go first, while the state is untouched, so 0 and ActionNone below show that
  // they wrote nothing.
  for (int key : {vbKeyReturn, vbKeyLeft, vbKeyRight}) TitleKeyDown(input, key);
  EXPECT_EQ(input.ActionKey, ActionNone);
  EXPECT_EQ(input.MoveX, 0);
  TitleKeyDown(input, vbKeySpace);
  TitleKeyUp(input, vbKeyReturn);  // Enter's release is not the title's either
  EXPECT_EQ(input.ActionKey, ActionSpace);
  TitleKeyDown(input, vbKeyDown);
  EXPECT_EQ(input.MoveY, 1);
}

struct SoundWorld : World {
  SoundWorld() {
    game.CrashSound1File = "Crash1.wav";
    game.MissileSoundFile = "Missile.wav";
    game.GetSoundFile = "Get.wav";
    game.CrashSound2File = "Crash2.wav";
    game.CrashSound3File = "Crash3.wav";
  }
  // Flattens each recorded effect call to "routine argument result", so a whole sequence compares
  // as a list: "dsCreateDSB 1 2" had argument 1 and returned 2.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const auto& e : backend.effects) {
      calls.push_back(e.routine + " " + std::to_string(e.argument) + " " + std::to_string(e.result));
    }
    return calls;
  }
};

TEST(Effects, FreeThenLoadThenPlayAndTheSecondRequestFreesTheFirst) {
  SoundWorld world;
  world.WriteWav("Missile.wav", 0.05);
  world.WriteWav("Crash1.wav", 0.05);
  Module1::InitSound(world.game, 7);
  ASSERT_NE(world.game.SoundDevice, 0);
  EXPECT_TRUE(world.backend.boxes.empty());
  world.backend.ClearRecords();
  PlayEffect(world.game, Effect::Missile);
  PlayEffect(world.game, Effect::Missile);
  PlayEffect(world.game, Effect::Crash1);
  // Three calls a play. The first Missile play frees 0 because nothing is loaded yet, then creates
  // and plays buffer 1; the second frees 1 and creates 2. Crash1 has its own buffer field, still
  // 0, so it frees 0 and leaves Missile's buffer 2 alone.
  EXPECT_EQ(world.Calls(), (std::vector<std::string>{
                               "dsFree 0 0", "dsCreateDSB 1 1", "dsPlay 1 0",
                               "dsFree 1 0", "dsCreateDSB 1 2", "dsPlay 2 0",
                               "dsFree 0 0", "dsCreateDSB 1 3", "dsPlay 3 0"}));
  EXPECT_EQ(world.backend.played, (std::vector<std::string>{"Missile", "Missile", "Crash1"}));
  EXPECT_EQ(world.game.MissileBuffer, 2);
  EXPECT_EQ(world.game.CrashBuffer1, 3);
}

// A play that cannot load still runs through: it frees the old buffer, leaves the buffer field at
// 0 and calls dsPlay with that 0, which plays nothing. Of the four causes, only the empty file
// raises a message box during the play.
TEST(Effects, FailuresSilenceThePlayOnly) {
  struct Case {
    const char* what;
    bool device;
    std::vector<unsigned char> file;  // empty vector with `write` false: no file
    bool write;
    bool expectBox;
  };
  std::vector<unsigned char> malformed = MakeWav(0.05);
  // A plain WAV has 44 bytes of headers before its first sample, so 40 bytes cannot hold any
  // sound.
  malformed.resize(40);
  const Case cases[] = {
      {"no device", false, MakeWav(0.05), true, false},
      {"missing file", true, {}, false, false},
      {"empty file", true, {}, true, true},
      {"malformed WAV", true, malformed, true, false},
  };
  for (const Case& c : cases) {
    SoundWorld world;
    world.backend.SetEffectsAvailable(c.device);
    if (c.write) world.WriteFile("Get.wav", c.file);
    Module1::InitSound(world.game, 7);
    if (!c.device) {
      ASSERT_EQ(world.backend.boxes.size(), 1u) << c.what;
      EXPECT_EQ(world.backend.boxes[0].title, "VbDSnd.Dll");
      EXPECT_EQ(world.backend.boxes[0].message, "Direct Soundインターフェースが作成できません。");
    }
    // Without this, the box InitSound raises for a missing device would count as the play's, and
    // that case expects none.
    world.backend.ClearRecords();
    PlayEffect(world.game, Effect::Get);
    EXPECT_EQ(world.game.GetBuffer, 0) << c.what;
    EXPECT_TRUE(world.backend.played.empty()) << c.what;
    EXPECT_EQ(world.backend.boxes.size(), c.expectBox ? 1u : 0u) << c.what;
    if (c.expectBox) {
      EXPECT_EQ(world.backend.boxes[0].title, "VbDSnd.Dll");
      EXPECT_NE(world.backend.boxes[0].message.find("Get.wav"), std::string::npos);
    }
    const std::vector<std::string> calls = world.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "dsFree 0 0") << c.what;
    EXPECT_EQ(calls.back(), "dsPlay 0 0") << c.what;
  }
}

// Each play reads the file as it is at that moment: removed, damaged, emptied or replaced while
// the game runs (also by a name of other letter case), the next play shows it. The host may keep
// a file's bytes between plays, so the steps include the changes a kept copy could miss: the
// same size within the same second, in place or by another file moved over it, the times set
// back, the file renamed away and back, removed and made again.
TEST(Effects, EveryPlayReadsTheFileAsItIsNow) {
  // One world serves the whole list, so a step starts from the file and the buffer the step before
  // it left.
  SoundWorld world;
  Module1::InitSound(world.game, 7);
  std::vector<unsigned char> malformed = MakeWav(0.05);
  malformed.resize(40);
  const std::vector<unsigned char> good = MakeWav(0.05);
  std::vector<unsigned char> sameSizeBad = good;  // not a WAVE image, and just as long
  // Bytes 8 to 11 of a RIFF file name its form type. Changing "WAVE" there spoils the file without
  // changing its length, so a comparison of sizes cannot notice.
  std::memcpy(sameSizeBad.data() + 8, "AVI ", 4);
  const std::filesystem::path folder = world.Folder();
  const auto moveOver = [&](const std::vector<unsigned char>& bytes) {
    world.WriteFile("incoming.wav", bytes);
    std::filesystem::rename(folder / "incoming.wav", folder / "Missile.wav");
  };
  // Rewrites the file, then puts back its access and modification times, so that neither size nor
  // modification time gives the change away. The file must already exist. A failed ASSERT in here
  // leaves the lambda, not the test.
  const auto writeKeepingTimes = [&](const std::vector<unsigned char>& bytes) {
    struct stat before;
    ASSERT_EQ(::stat((folder / "Missile.wav").c_str(), &before), 0);
    world.WriteFile("Missile.wav", bytes);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "Missile.wav").c_str(), times, 0), 0);
  };
  struct Step {
    const char* what;
    // Runs in the loop below, not when the table is built, so the locals it refers to must outlive
    // the table.
    std::function<void()> change;
    bool plays;
    bool box;
  };
  // The rows depend on their order. "unchanged while damaged" needs a damaged file before it, and
  // "renamed back" needs the Away.wav of the row above. "other case" removes Missile.wav first, so
  // that only MISSILE.WAV is left to be found.
  const Step steps[] = {
      {"written", [&] { world.WriteWav("Missile.wav", 0.05); }, true, false},
      {"damaged", [&] { world.WriteFile("Missile.wav", malformed); }, false, false},
      {"mended", [&] { world.WriteWav("Missile.wav", 0.2); }, true, false},
      {"removed", [&] { world.RemoveFile("Missile.wav"); }, false, false},
      {"emptied", [&] { world.WriteFile("Missile.wav", {}); }, false, true},
      {"other case", [&] { world.RemoveFile("Missile.wav"); world.WriteWav("MISSILE.WAV", 0.1); },
       true, false},
      {"its own name again", [&] { world.RemoveFile("MISSILE.WAV"); world.WriteFile("Missile.wav", good); },
       true, false},
      {"unchanged", [] {}, true, false},
      {"damaged in place, same size", [&] { world.WriteFile("Missile.wav", sameSizeBad); }, false,
       false},
      {"unchanged while damaged", [] {}, false, false},
      {"mended in place, same size", [&] { world.WriteFile("Missile.wav", good); }, true, false},
      {"a damaged one moved over it", [&] { moveOver(sameSizeBad); }, false, false},
      {"a good one moved over it", [&] { moveOver(good); }, true, false},
      {"damaged with its times set back", [&] { writeKeepingTimes(sameSizeBad); }, false, false},
      {"mended with its times set back", [&] { writeKeepingTimes(good); }, true, false},
      {"renamed away",
       [&] { std::filesystem::rename(folder / "Missile.wav", folder / "Away.wav"); }, false, false},
      {"renamed back",
       [&] { std::filesystem::rename(folder / "Away.wav", folder / "Missile.wav"); }, true, false},
      {"removed and made again damaged, same size",
       [&] { world.RemoveFile("Missile.wav"); world.WriteFile("Missile.wav", sameSizeBad); }, false,
       false},
      {"removed and made again good, same size",
       [&] { world.RemoveFile("Missile.wav"); world.WriteFile("Missile.wav", good); }, true, false},
      {"a folder in its place",
       [&] { world.RemoveFile("Missile.wav"); std::filesystem::create_directory(folder / "Missile.wav"); },
       false, false},
  };
  for (const Step& step : steps) {
    step.change();
    world.backend.ClearRecords();
    PlayEffect(world.game, Effect::Missile);
    // A failed play sets MissileBuffer to 0, so a nonzero value comes from this step's load and is
    // no leftover of an earlier one.
    EXPECT_EQ(world.game.MissileBuffer != 0, step.plays) << step.what;
    EXPECT_EQ(world.backend.played.size(), step.plays ? 1u : 0u) << step.what;
    EXPECT_EQ(world.backend.boxes.size(), step.box ? 1u : 0u) << step.what;
  }
}

TEST(Music, EachOperationSendsItsCommandsOnlyWhenTheSwitchIsOn) {
  struct Case {
    const char* what;
    void (*operation)(const GameState&);
    std::vector<std::string> expected;
  };
  // The strings are compared exactly, letter case included: start closes "media", stop closes
  // "Media". A switch is "stop Media" followed by the three commands of a start.
  const Case cases[] = {
      {"start", [](const GameState& g) { StartMusic(g, "Music1.mid"); },
       {"close media", "Open Music1.mid alias Media", "play Media"}},
      {"switch", [](const GameState& g) { SwitchMusic(g, "Music2.mid"); },
       {"stop Media", "close media", "Open Music2.mid alias Media", "play Media"}},
      {"stop", [](const GameState& g) { StopMusic(g); }, {"stop Media", "close Media"}},
  };
  for (const Case& c : cases) {
    // Three operations with four switch texts make twelve runs, and just the three with "ON" may
    // send anything; "on" and the empty text count as off. A new World for each run keeps commands
    // from carrying over.
    for (const char* switchText : {"ON", "OFF", "", "on"}) {
      World world;
      world.game.SoundSwitch = switchText;
      c.operation(world.game);
      const bool on = std::string(switchText) == "ON";
      EXPECT_EQ(world.backend.mci, on ? c.expected : std::vector<std::string>{})
          << c.what << " with " << switchText;
    }
  }
}

TEST(Music, LoopMusicRestartsAFinishedPieceAtItsNextCheck) {
  World world;
  world.WriteWav("Music1.wav", 0.004);
  world.game.SoundSwitch = "ON";
  MusicReplyText reply;
  StartMusic(world.game, "Music1.wav");
  world.backend.ClearRecords();
  LoopMusic(world.game, reply);
  EXPECT_EQ(world.backend.mci, std::vector<std::string>{"status Media mode"});
  host::BusyCount(40'000);  // 4 ms: the piece has ended
  world.backend.ClearRecords();
  LoopMusic(world.game, reply);
  EXPECT_EQ(world.backend.mci, (std::vector<std::string>{"status Media mode",
                                                         "seek Media to start", "play Media"}));
  world.backend.ClearRecords();
  // The restart set the piece playing again, so this check sends the status query alone; another
  // seek here would throw the music back to its start.
  LoopMusic(world.game, reply);
  EXPECT_EQ(world.backend.mci, std::vector<std::string>{"status Media mode"});
}

TEST(Music, AStatusWithoutReplyLeavesTheLastReply) {
  World world;
  world.game.SoundSwitch = "ON";
  MusicReplyText reply;
  // A known text to start from: had LoopMusic cleared the buffer, the comparison below would fail.
  // With "playing" still there, no seek or play follows either.
  std::snprintf(reply.text, sizeof reply.text, "playing");
  LoopMusic(world.game, reply);  // nothing open: no reply
  EXPECT_STREQ(reply.text, "playing");
  EXPECT_EQ(world.backend.mci, std::vector<std::string>{"status Media mode"});
}

}  // namespace
}  // namespace bellfire::testing
