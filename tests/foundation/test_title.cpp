// The title screen: speed measurement, speed keys with their repeat delay, the speed bar, the
// music selector and the start of a game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "shell/title.h"
#include "tests/foundation/harness.h"

namespace bellfire::testing {
namespace {

// Runs the title screen frame by frame in a test World, with key events booked for given frames,
// and checks the game state, the MCI commands and the painted pixels. A key booked for frame N
// arrives in that pass's event pump and is acted on in pass N + 1, which explains most of the
// frame numbers. The title measures the machine's speed in its first pass, so tests that need a
// fixed WaitSetting set CalibrationDone to "ON" beforehand. The cast here is unchecked: the screen
// passed in must really be Form1.
Form1& Title(Screen& screen) { return static_cast<Form1&>(screen); }

TEST(TitleCalibration, SendsItsCommandsAndSetsTheSpeedOnce) {
  struct Case {
    const char* what;
    double getSeconds;  // < 0: no Get.wav
    const char* calibrationDone;
    int waitBefore;
    int expectedPolls;
    int expectedWait;
  };
  // Polls come at 4000 for each second of sound, and the wait is Int((polls - 1) / 20) - 50, not
  // below 0. For 2.5 seconds that is Int(9999 / 20) - 50 = 499 - 50 = 449. With "ON" stored, the
  // polling still runs but the old wait stays.
  const Case cases[] = {
      {"one second", 1.0, "", 0, 4000, 149},        // Int(3999 / 20) - 50
      {"missing file", -1, "", 77, 1, 0},
      {"short sound", 0.1, "", 5, 400, 0},          // Int(399 / 20) - 50 < 0
      {"already measured", 1.0, "ON", 123, 4000, 123},
      {"very fast machine", 2.5, "", 0, 10000, 449},  // above 400 and kept
  };
  for (const Case& c : cases) {
    World world;
    if (c.getSeconds >= 0) world.WriteWav("Get.wav", c.getSeconds);
    world.game.CalibrationDone = c.calibrationDone;
    world.game.WaitSetting = c.waitBefore;
    std::vector<std::string> firstFrame;
    world.Run(ScreenId::Form1, 1, [&](long frame, Screen&) {
      if (frame == 1) firstFrame = world.backend.mci;
    });
    ASSERT_GE(firstFrame.size(), 5u) << c.what;
    EXPECT_EQ(firstFrame[0], "close media") << c.what;
    EXPECT_EQ(firstFrame[1], "Open Get.wav alias Media") << c.what;
    EXPECT_EQ(firstFrame[2], "play Media") << c.what;
    EXPECT_EQ(firstFrame.back(), "close Media") << c.what;
    // Four entries are not polls: the close, open and play in front and the close at the end.
    EXPECT_EQ(static_cast<int>(firstFrame.size()) - 4, c.expectedPolls) << c.what;
    for (std::size_t i = 3; i + 1 < firstFrame.size(); ++i) {
      ASSERT_EQ(firstFrame[i], "status Media mode") << c.what;
    }
    EXPECT_EQ(world.game.WaitSetting, c.expectedWait) << c.what;
    EXPECT_EQ(world.game.CalibrationDone, "ON") << c.what;
  }
}

// Holds a key from frame 2 and records WaitSetting after every pass.
std::vector<int> WaitSettingsWhileHolding(int keycode, int start, long frames,
                                          long releaseAt = 0) {
  World world;
  // Keeps the measurement in pass 1 from overwriting the start value.
  world.game.CalibrationDone = "ON";
  world.game.WaitSetting = start;
  world.KeyDown(2, keycode);
  if (releaseAt > 0) world.KeyUp(releaseAt, keycode);
  std::vector<int> values;
  world.Run(ScreenId::Form1, frames,
            [&](long, Screen&) { values.push_back(world.game.WaitSetting); });
  return values;
}

TEST(TitleSpeedKeys, OneStepAtOnceThenNoneFor1998PassesThenOneAPass) {
  // The key arrives in the pump of pass 2 and is first seen by pass 3.
  const std::vector<int> up = WaitSettingsWhileHolding(vbKeyX, 100, 2010);
  // Index n holds the value after pass n + 1. The step in pass 3 is followed by quiet passes 4 to
  // 2001, which are 1998; from pass 2002 each pass adds one, so pass 2010 gives 102 + 8 = 110.
  EXPECT_EQ(up[1], 100);          // pass 2
  EXPECT_EQ(up[2], 101);          // pass 3: at once
  EXPECT_EQ(up[2000], 101);       // pass 2001: the 1998th quiet pass
  EXPECT_EQ(up[2001], 102);       // pass 2002: the counter reached 0
  EXPECT_EQ(up[2002], 103);
  EXPECT_EQ(up[2009], 110);

  const std::vector<int> down = WaitSettingsWhileHolding(vbKeyZ, 100, 10);
  EXPECT_EQ(down[2], 99);
  EXPECT_EQ(down[9], 99);

  // Released and pressed again: a step at once again.
  World world;
  world.game.CalibrationDone = "ON";
  world.game.WaitSetting = 10;
  world.KeyDown(2, vbKeyX);
  world.KeyUp(5, vbKeyX);
  world.KeyDown(6, vbKeyX);
  world.Run(ScreenId::Form1, 8);
  // Pass 3 gives 11. The release is seen in pass 6 and the new press in pass 7, which gives 12
  // without waiting out the delay.
  EXPECT_EQ(world.game.WaitSetting, 12);
}

TEST(TitleSpeedKeys, LimitsAndAMeasurementAbove400) {
  EXPECT_EQ(WaitSettingsWhileHolding(vbKeyX, 400, 5).back(), 400);
  EXPECT_EQ(WaitSettingsWhileHolding(vbKeyZ, 0, 5).back(), 0);
  // The limit of 400 stops steps upward but does not pull a higher measurement down: X leaves 449
  // as it is, and Z takes one off.
  EXPECT_EQ(WaitSettingsWhileHolding(vbKeyX, 449, 5).back(), 449);
  EXPECT_EQ(WaitSettingsWhileHolding(vbKeyZ, 449, 5).back(), 448);
}

TEST(TitleSpeedBar, RedUpToTheSettingThenBlackedOutWhenItsTimerEnds) {
  World world;
  world.game.CalibrationDone = "ON";
  world.game.WaitSetting = 449;
  world.KeyDown(2, vbKeyZ);
  world.KeyUp(3, vbKeyZ);
  std::vector<bool> labelShown;
  host::Colour at300 = 0, at540 = 0, at550 = 0;
  int timerAt1001 = -1;
  world.Run(ScreenId::Form1, 1010, [&](long frame, Screen& screen) {
    Form1& title = Title(screen);
    labelShown.push_back(title.Label1.Visible);
    // The bar was painted in pass 3, when Z took 449 to 448.
    if (frame == 5) {
      EXPECT_EQ(title.Label1.Caption, "448");
      at300 = title.Picture1.Image.At(300, 420);
      at540 = title.Picture1.Image.At(540, 400);
      at550 = title.Picture1.Image.At(550, 450);
    }
    if (frame == 1001) timerAt1001 = world.game.WaitBarTimer;
  });
  const host::Colour red = host::Rgb(255, 0, 0);
  EXPECT_EQ(at300, red);
  EXPECT_EQ(at540, red);  // above 400 the bar runs past 500
  EXPECT_NE(at550, red);  // 100 + 448 is its end
  // Set to 1000 in pass 3 and counted down once in the same pass: it reaches 1 in pass 1001.
  EXPECT_EQ(timerAt1001, 1);
  // Index 1 is pass 2, before the step; index 1000 is pass 1001, where the timer is down to 1 and
  // the label goes.
  EXPECT_FALSE(labelShown[1]);
  EXPECT_TRUE(labelShown[2]);
  EXPECT_TRUE(labelShown[999]);
  EXPECT_FALSE(labelShown[1000]);
  Form1& title = Title(*world.screens().Find(ScreenId::Form1));
  EXPECT_EQ(title.Picture1.Image.At(300, 420), 0u);
  // The blackout covers the bar's box only; what ran past 500 stays.
  EXPECT_EQ(title.Picture1.Image.At(540, 420), red);
}

TEST(TitleSelector, PaintedFromTheStoredSwitchAndMovedByUpAndDown) {
  struct Case {
    const char* stored;
    int key;  // 0: none
    const char* expected;
    int upperColour;
  };
  const Case cases[] = {
      {"", 0, "ON", 4},
      {"ON", 0, "ON", 4},
      {"OFF", 0, "OFF", 7},
      {"ON", vbKeyDown, "OFF", 7},
      {"OFF", vbKeyUp, "ON", 4},
  };
  for (const Case& c : cases) {
    World world;
    world.game.SoundSwitch = c.stored;
    if (c.key != 0) {
      world.KeyDown(1, c.key);
      world.KeyUp(2, c.key);
    }
    world.Run(ScreenId::Form1, 3);
    EXPECT_EQ(world.game.SoundSwitch, c.expected) << c.stored << " " << c.key;
    Form1& title = Title(*world.screens().Find(ScreenId::Form1));
    const int lowerColour = c.upperColour == 4 ? 7 : 4;
    // The upper field has colour 4 while the music is on and the lower one while it is off; the
    // other field has 7.
    EXPECT_EQ(title.Picture2.Image.At(20, 6), host::QBColor(c.upperColour));
    EXPECT_EQ(title.Picture2.Image.At(15, 1), host::QBColor(c.upperColour));
    EXPECT_EQ(title.Picture2.Image.At(25, 27), host::QBColor(lowerColour));
  }
}

TEST(TitleStart, EnterStartsNothingAndSpaceStartsANewGame) {
  World world(true);
  // Leftovers of an earlier game, which the start must reset.
  world.game.BellState[1] = 1;
  world.game.MissileActive[2] = 1;
  world.game.Score = 999;
  world.game.PlayerX = 5;
  world.KeyDown(2, vbKeyReturn);
  world.KeyUp(3, vbKeyReturn);
  world.KeyDown(5, vbKeySpace);
  std::vector<std::string> screensSeen;
  world.Run(ScreenId::Form1, 8, [&](long, Screen& screen) { screensSeen.push_back(screen.Name()); });
  // Pass 6 sees Space and hands over before its pump; Form2 pumps frames 6 to 8.
  ASSERT_EQ(screensSeen.size(), 8u);
  EXPECT_EQ(screensSeen[4], "Form1");
  EXPECT_EQ(screensSeen[5], "Form2");
  EXPECT_FALSE(world.screens().IsOpen(ScreenId::Form1));
  EXPECT_EQ(world.game.BellState[1], 0);
  EXPECT_EQ(world.game.MissileActive[2], 0);
  EXPECT_EQ(world.game.Score, 0);
  EXPECT_EQ(world.game.Lives, 5);
  EXPECT_EQ(world.game.Energy, 100);
  EXPECT_EQ(world.game.PlayerX, 300);
  EXPECT_EQ(world.game.WaitSetting, 149);
}

TEST(TitleQuit, EndsTheProgramWithoutAnyMusicCommand) {
  World world;
  world.WriteWav("Get.wav", 0.01);
  std::vector<std::string> mci;
  world.Run(ScreenId::Form1, 3, [&](long frame, Screen&) {
    // Drops the commands of the speed measurement in pass 1, so the copy holds what was sent after
    // it.
    if (frame == 1) world.backend.ClearRecords();
    if (frame == 3) mci = world.backend.mci;
  });
  EXPECT_TRUE(mci.empty());
}

TEST(TitleWindow, CentredOrAtTheTopOfA640PixelScreen) {
  struct Case {
    int width, height, left, top;
  };
  // Positions are in twips, 15 to a pixel. For 1920 by 1080, left is (28800 - 9000) / 2 = 9900 and
  // top is (16200 - 7700) / 2 = 4250. At 480 pixels high, top would be (7200 - 7700) / 2 = -250
  // and is held at 0.
  for (const Case& c : {Case{1920, 1080, 9900, 4250}, Case{640, 480, 300, 0},
                        Case{800, 600, 1500, 650}}) {
    World world;
    world.backend.SetScreenPixels(c.width, c.height);
    world.Run(ScreenId::Form1, 1);
    Screen& title = *world.screens().Find(ScreenId::Form1);
    EXPECT_EQ(title.Left, c.left);
    EXPECT_EQ(title.Top, c.top);
    EXPECT_EQ(title.Width, 9000);
    EXPECT_EQ(title.Height, 7700);
  }
}

}  // namespace
}  // namespace bellfire::testing
