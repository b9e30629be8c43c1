// Stage 7: its two kinds on their paths, the faster wave rhythm and the release rule, the barrier,
// the scenery after the core's fall, the ending and the end of the program.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/random.h"
#include "platform/input.h"
#include "stages/stage7.h"
#include "tests/engine/stage_fixture.h"

namespace bellfire::testing {
namespace {

using engine::Alive;
using engine::BossKind;
using engine::Free;
using stages::Form8;

class Stage7 : public StageFixture {
 protected:
  Form8& Load7(std::uint32_t seed = 7) { return static_cast<Form8&>(Load(ScreenId::Form8, seed)); }
  // No waves, no landmarks, no boss parts (and so no lasers), the barrier gone, the ship safe.
  Form8& Calm() {
    Form8& s = static_cast<Form8&>(StageFixture::Calm(ScreenId::Form8));
    for (auto& part : s.Boss.Parts) part.PartState = 0;
    s.BarrierState = 2;
    s.BarrierY = 500;
    return s;
  }
  // Launches member (0, m) as kind k through the stage's own spawner.
  void Launch(int m, int k, double groupX, double groupY, int side) {
    LaunchKind(0, m, k, groupX, groupY, side, {});
    EXPECT_EQ(stage->Group[0].GroupSpawnReady, 0);
    EXPECT_EQ(stage->Enemy[0][m].EnemyUsedInWave, 1);
  }
  // Runs frames while member (0, m) is Alive (at most `limit`); the frames run.
  int UntilGone(int m, int limit = 500) { return StageFixture::UntilGone(0, m, limit); }
  // Fires missile slot k from (x, y).
  void Missile(int k, int x, int y) {
    game.MissileActive[k] = 1;
    game.MissileX[k] = x;
    game.MissileY[k] = y;
  }
};

TEST_F(Stage7, ScoreTableAndItsOwnPictures) {
  Form8& s = Load7();
  EXPECT_EQ(s.ScoreByKind[0], 80);
  EXPECT_EQ(s.ScoreByKind[1], 150);
  // The barrier tile, the all-clear picture and the core at the sizes they are drawn with.
  EXPECT_EQ(s.Picture16.Width(), 60);
  EXPECT_EQ(s.Picture16.Height(), 60);
  EXPECT_EQ(s.Picture19.Width(), 440);
  EXPECT_EQ(s.Picture19.Height(), 78);
  EXPECT_EQ(s.Picture12[0].Width(), 120);
  EXPECT_FALSE(s.PictureKind[1][3].Empty());
  // Kinds 2..5 do not exist on this screen.
  for (int k = 2; k < engine::kKindSlots; k++) EXPECT_EQ(s.Data.kindHandler[k], nullptr);
}

// Kind 0 crosses at 20 a frame and drops from the frame after it has passed the ship's column.
TEST_F(Stage7, Kind0SideDiver) {
  struct Case {
    int side, playerX;
  } cases[] = {{0, 300}, {1, 300}, {0, 95}, {1, 505}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    SCOPED_TRACE(c.playerX);
    Form8& s = Calm();
    game.PlayerX = c.playerX;
    game.PlayerY = 460;
    Launch(0, 0, 300, 210, c.side);
    const engine::EnemySlot& e = s.Enemy[0][0];
    const double startX = c.side != 0 ? 630 : -30;
    const double step = c.side != 0 ? -20 : 20;
    EXPECT_EQ(e.EnemyX, startX);
    EXPECT_EQ(e.EnemyY, 210);
    EXPECT_EQ(e.EnemyParamA, step);
    EXPECT_EQ(e.EnemyHP, 2);
    EXPECT_EQ(e.EnemyParamB, 0);
    // Frames until it is past the ship's column.
    int cross = 1;
    while (c.side == 0 ? startX + step * cross <= c.playerX : startX + step * cross >= c.playerX) {
      cross++;
    }
    Frames(cross);
    EXPECT_EQ(e.EnemyX, startX + step * cross);
    EXPECT_EQ(e.EnemyY, 210);
    EXPECT_EQ(e.EnemyParamB, 1);
    Frame();
    EXPECT_EQ(e.EnemyX, startX + step * cross);
    EXPECT_EQ(e.EnemyY, 230);
    // Straight down to y > 510: (510 − 210) / 20 + 1 = 16 drops.
    EXPECT_EQ(UntilGone(0) + 1, 16);
    EXPECT_EQ(e.EnemyState, Free);
    EXPECT_EQ(e.EnemyY, 530);
  }
}

// Each of kind 0's four pictures is shown for 3 frames.
TEST_F(Stage7, Kind0Animation) {
  Form8& s = Calm();
  game.PlayerX = 580;
  Launch(0, 0, 300, 210, 0);
  std::vector<int> frames;
  for (int f = 0; f < 13; f++) {
    Frame();
    frames.push_back(s.Enemy[0][0].EnemyFrame);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0}));
}

// Kind 1's turning columns: GroupX ± 90 and ± 30, the first member turning furthest inside.
TEST_F(Stage7, Kind1TurningColumns) {
  struct Case {
    int side, m;
    double column;
  } cases[] = {{0, 0, 390}, {0, 1, 330}, {0, 2, 270}, {0, 3, 210},
               {1, 0, 210}, {1, 1, 270}, {1, 2, 330}, {1, 3, 390}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m);
    Form8& s = Calm();
    Launch(c.m, 1, 300, 210, c.side);
    const engine::EnemySlot& e = s.Enemy[0][c.m];
    EXPECT_EQ(e.EnemyParamE, c.column);
    EXPECT_EQ(e.EnemyX, c.side != 0 ? 630 : -30);
    EXPECT_EQ(e.EnemyParamB, c.side != 0 ? -20 : 20);
    EXPECT_EQ(e.EnemyHP, 2);
  }
}

// Kind 1 flies in at 20 a frame, bends down in a quarter turn of 10 frames once past its column,
// then falls at 20 a frame in a straight line.
TEST_F(Stage7, Kind1HookPath) {
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    Form8& s = Calm();
    Launch(0, 1, 300, 210, side);
    const engine::EnemySlot& e = s.Enemy[0][0];
    const double column = e.EnemyParamE;
    int f = 0;
    while (e.EnemyParamD == 0 && f < 100) {
      Frame();
      f++;
      if (e.EnemyParamD == 0) {
        EXPECT_EQ(e.EnemyY, 210);
      }
    }
    // The turn begins in the frame it passes the column.
    EXPECT_TRUE(side == 0 ? e.EnemyX > column : e.EnemyX < column);
    EXPECT_TRUE(side == 0 ? e.EnemyX - 20 <= column : e.EnemyX + 20 >= column);
    const double turnX = e.EnemyX;
    Frames(9);
    EXPECT_EQ(e.EnemyParamC, 20);
    EXPECT_EQ(e.EnemyParamB, 0);
    // Sideways 18 + 16 + ... + 2 = 90 more during the bend, down 2 + 4 + ... + 18 = 90.
    EXPECT_EQ(e.EnemyX, turnX + (side == 0 ? 90 : -90));
    EXPECT_EQ(e.EnemyY, 210 + 90);
    const double x = e.EnemyX;
    Frame();
    EXPECT_EQ(e.EnemyX, x);
    EXPECT_EQ(e.EnemyY, 320);
    UntilGone(0);
    EXPECT_EQ(e.EnemyY, 520);
  }
}

// Its pictures run up 0..3 three frames each, and back down five frames each.
TEST_F(Stage7, Kind1AnimatesBackAndForth) {
  Form8& s = Calm();
  Launch(0, 1, 300, 210, 0);
  std::vector<int> frames;
  for (int f = 0; f < 27; f++) {
    Frame();
    frames.push_back(s.Enemy[0][0].EnemyFrame);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2,
                                      1, 1, 1, 1, 1, 0, 0, 0, 1}));
}

// Waves begin on every fourth tick and launch their members four frames apart; they enter just
// below the standing barrier (its height when the wave began, plus 60), above the playfield once
// it has broken.
TEST_F(Stage7, WaveRhythmAndEntryHeight) {
  for (int broken : {0, 1}) {
    SCOPED_TRACE(broken);
    Form8& s = Load7();
    for (auto& part : s.Boss.Parts) part.PartState = 0;
    s.Invulnerability = -1000000;
    if (broken == 1) s.BarrierState = 1;
    const int barrierAtStart = s.BarrierY + 3;  // the barrier sinks in phase 9b, after the waves
    // Group 0's new wave takes the first three draws of frame 4: x, side, kind.
    const double draws[] = {0.5, 0.0, 0.9};
    Frames(3);
    EXPECT_EQ(s.Enemy[0][0].EnemyState, Free);
    const long before = RndDrawCount();
    SetScriptedDraws(draws, 3);
    Frame();
    SetScriptedDraws(nullptr, 0);
    EXPECT_GT(RndDrawCount() - before, 3);
    EXPECT_EQ(s.Group[0].GroupX, 300);
    EXPECT_EQ(s.Group[0].GroupSide, 0);
    EXPECT_EQ(s.Group[0].GroupNextKind, s.Data.kindsDrawn - 1);  // 0.9: the last kind drawn
    EXPECT_EQ(s.Group[0].GroupY, broken == 0 ? barrierAtStart + 60 : -30);
    // The first wave of each group is kind 0.
    EXPECT_EQ(s.Enemy[0][0].EnemyState, Alive);
    EXPECT_EQ(s.Enemy[0][0].EnemyKind, 0);
    EXPECT_EQ(s.Enemy[0][0].EnemyY, s.Group[0].GroupY);
    // The frame each member left in, in member order.
    std::array<int, 4> launched = {4, 0, 0, 0};
    int count = 1;
    for (int frame = 5; frame <= 16; frame++) {
      Frame();
      for (int m = 1; m < 4; m++) {
        if (s.Enemy[0][m].EnemyUsedInWave == 1 && count == m) launched[count++] = frame;
      }
    }
    EXPECT_EQ(launched, (std::array<int, 4>{4, 8, 12, 16}));
  }
}

// A released member takes the group's next kind; once the core is destroyed it becomes kind 9 and
// is never launched again, and releasing never switches the music on this screen.
TEST_F(Stage7, ReleaseRule) {
  Form8& s = Calm();
  s.Group[0].GroupNextKind = 1;
  s.ReleaseMember(0, 2);
  EXPECT_EQ(s.Enemy[0][2].EnemyKind, 1);
  s.StageClock = 5000;
  s.ReleaseMember(0, 2);
  EXPECT_EQ(s.Enemy[0][2].EnemyKind, 1);
  EXPECT_EQ(s.BossMusicStarted, 0);
  s.Boss.CorePhase = 2;
  s.ReleaseMember(0, 2);
  EXPECT_EQ(s.Enemy[0][2].EnemyKind, BossKind);
  EXPECT_TRUE(backend.mci.empty() ||
              std::find(backend.mci.begin(), backend.mci.end(), "play Media") == backend.mci.end());

  // A member still flying finishes its path and is released as kind 9; no wave follows.
  Launch(0, 0, 300, 210, 0);
  for (auto& group : s.Group) group.GroupTick = 0;
  for (int g = 0; g < 2; g++) {
    for (int m = 0; m < 4; m++) {
      if (g != 0 || m != 0) s.Enemy[g][m].EnemyKind = BossKind;
    }
  }
  s.Boss.CorePhase = 25;  // long after the explosion; the ending itself is not under test here
  UntilGone(0);
  EXPECT_EQ(s.Enemy[0][0].EnemyKind, BossKind);
  for (int f = 0; f < 100; f++) {
    Frame();
    for (const auto& row : s.Enemy) {
      for (const auto& e : row) ASSERT_NE(e.EnemyState, Alive);
    }
  }
}

// The barrier sinks one pixel a frame from −40 to 150 and stays there; its tiles scroll 5 to the
// left each frame and are drawn 60 apart across the whole width.
TEST_F(Stage7, BarrierSinksAndScrolls) {
  Form8& s = Load7();
  Quiet();
  s.Invulnerability = -1000000;
  game.PlayerY = 460;
  EXPECT_EQ(s.BarrierY, -40);
  Frame();
  EXPECT_EQ(s.BarrierY, -39);
  EXPECT_EQ(s.BarrierScroll, 5);
  Frames(188);
  EXPECT_EQ(s.BarrierY, 149);
  Frames(50);
  EXPECT_EQ(s.BarrierY, 150);
  EXPECT_EQ(s.BarrierScroll, (239 * 5) % 60);
  // The bottom row of the band, below the boss: every tile in place.
  const host::Picture& field = s.Picture1.Image;
  for (int x = 0; x < 600; x += 7) {
    const int tileX = (x + s.BarrierScroll) % 60;
    EXPECT_EQ(field.At(x, s.BarrierY + 29), s.Picture16.At(tileX, 59)) << x;
  }
}

// Every missile that reaches the band is swallowed, one a frame, wherever it is sideways; the
// 500th hit breaks the barrier and starts the boss music at once; 100 frames of fast scrolling
// later it is gone and its band black.
TEST_F(Stage7, BarrierTakes500Hits) {
  Form8& s = Load7();
  Quiet();
  for (auto& part : s.Boss.Parts) part.PartState = 0;
  s.Invulnerability = -1000000;
  game.PlayerY = 460;
  Frames(200);
  ASSERT_EQ(s.BarrierY, 150);
  // Two missiles in the band at the edges: one is taken this frame, the other the next.
  Missile(0, 10, 150 + 18 + 69);
  Missile(1, 590, 150 + 18 - 50);
  Frame();
  EXPECT_EQ(s.BarrierCount, 1);
  EXPECT_EQ(game.MissileActive[0], 0);
  EXPECT_EQ(game.MissileActive[1], 1);
  Frame();
  EXPECT_EQ(s.BarrierCount, 2);
  EXPECT_EQ(game.MissileActive[1], 0);
  EXPECT_EQ(Played("Crash3") + Played("Crash1") + Played("Crash2"), 0);  // hits are silent

  // A missile launched with the ship just below the barrier is swallowed in its first frame.
  game.PlayerY = 200;
  s.Input.ActionKey = ActionSpace;
  Frame();
  s.Input.ActionKey = ActionNone;
  EXPECT_EQ(s.BarrierCount, 3);
  EXPECT_EQ(game.MissileActive[0], 0);
  game.PlayerY = 460;

  s.BarrierCount = 499;
  backend.ClearRecords();
  Missile(2, 300, 150 + 18);
  Frame();
  EXPECT_EQ(s.BarrierState, 1);
  EXPECT_EQ(s.BarrierCount, 0);
  EXPECT_NE(std::find(backend.mci.begin(), backend.mci.end(), "Open Music2.mid alias Media"),
            backend.mci.end());
  // While broken, missiles fly through and the tiles scroll 15 a frame.
  const int scroll = s.BarrierScroll;
  Missile(0, 300, 150 + 18);
  Frame();
  EXPECT_EQ(game.MissileActive[0], 1);
  EXPECT_EQ(s.BarrierScroll, (scroll + 15) % 60);
  Frames(98);
  EXPECT_EQ(s.BarrierState, 1);
  Frame();
  EXPECT_EQ(s.BarrierState, 2);
  EXPECT_EQ(s.BarrierY, 500);
  const host::Picture& field = s.Picture1.Image;
  for (int x = 0; x < 600; x += 13) {
    for (int y = 150 - 30; y <= 150 + 30; y += 5) EXPECT_EQ(field.At(x, y), host::QBColor(0));
  }
  Frame();
  EXPECT_EQ(s.BarrierY, 500);
}

// Touching the band costs the life whatever the energy, and invulnerability does not protect;
// the band reaches 49 pixels either side of the barrier's line.
TEST_F(Stage7, BarrierContact) {
  struct Case {
    int playerY;
    bool dies;
  } cases[] = {{200, false}, {199, true}, {150, true}, {101, true}, {100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playerY);
    Form8& s = Load7();
    Quiet();
    for (auto& part : s.Boss.Parts) part.PartState = 0;
    s.BarrierY = 150;
    s.Invulnerability = -50;
    game.PlayerY = c.playerY;
    game.Energy = 200;
    Frame();
    EXPECT_EQ(s.PlayerHit, c.dies ? 1 : 0);
    EXPECT_EQ(game.Energy, c.dies ? 0 : 200);
  }
  // Not while the ship is already exploding.
  Form8& s = Load7();
  Quiet();
  s.BarrierY = 150;
  s.DeathStep = 2;
  game.PlayerY = 150;
  Frame();
  EXPECT_EQ(s.PlayerHit, 0);
}

// While the barrier stands no missile gets through to the boss, but the parts' lasers fall from
// above the playfield from the first frames on.
TEST_F(Stage7, NothingGetsPastTheStandingBarrier) {
  Form8& s = Load7(11);
  Quiet();
  s.Invulnerability = -1000000;
  game.PlayerY = 460;
  s.Input.ActionKey = ActionSpace;
  bool laser = false;
  for (int f = 0; f < 600; f++) {
    Frame();
    for (const auto& l : s.Laser) laser = laser || l.LaserActive == 1;
    s.Invulnerability = -1000000;
  }
  EXPECT_TRUE(laser);
  EXPECT_GT(s.BarrierCount, 100);
  for (const auto& part : s.Boss.Parts) EXPECT_EQ(part.PartHP, 50);
  EXPECT_EQ(s.Boss.CoreHP, 100);
}

// The clock only counts on this screen: whatever its value, it never ends the stage.
TEST_F(Stage7, StageClockNeverEndsTheStage) {
  Form8& s = Calm();
  s.StageClock = -105;
  EXPECT_EQ(Frames(20), 20);
  EXPECT_FALSE(s.Leaving());
  EXPECT_EQ(s.StageClock, -85);
}

// Once the core is destroyed intact landmarks stand still; exploding ones sink on.
TEST_F(Stage7, LandmarksStopAfterTheCore) {
  Form8& s = Calm();
  s.Landmarks[0].LandmarkY = 100;
  s.Landmarks[0].LandmarkX = 100;
  s.Landmarks[1].LandmarkY = 100;
  s.Landmarks[1].LandmarkX = 400;
  s.Landmarks[1].LandmarkState = 7;
  Frame();
  EXPECT_EQ(s.Landmarks[0].LandmarkY, 101);
  s.Boss.CorePhase = 8;
  Frames(5);
  EXPECT_EQ(s.Landmarks[0].LandmarkY, 101);
  EXPECT_EQ(s.Landmarks[1].LandmarkY, 106);
}

// The core's explosion runs out: the music stops, the quit button goes, the ship glides to the
// centre in 100 frames from wherever it was, then the all-clear picture rises for 600 frames and
// the program ends, without a further music command.
TEST_F(Stage7, EndingGlidesRisesAndEndsTheProgram) {
  struct Case {
    int x, y;
  } cases[] = {{100, 440}, {301, 399}, {582, 100}, {300, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Form8& s = Calm();
    s.Boss.CorePhase = 19;
    s.Boss.CoreTimer = 19;
    game.PlayerX = c.x;
    game.PlayerY = c.y;
    Frame();
    EXPECT_EQ(s.EndingStage, 1);
    EXPECT_FALSE(s.Command1.Visible);
    ASSERT_GE(backend.mci.size(), 2u);
    EXPECT_EQ(backend.mci[0], "stop Media");
    EXPECT_EQ(backend.mci[1], "close Media");
    // Steering and firing do nothing now.
    s.Input.MoveX = 1;
    s.Input.MoveY = 1;
    s.Input.ActionKey = ActionSpace;
    Frames(50);
    EXPECT_NEAR(game.PlayerX, c.x + (300 - c.x) * 0.5, 0.5);
    EXPECT_NEAR(game.PlayerY, c.y + (240 - c.y) * 0.5, 0.5);
    for (int k = 0; k < 4; k++) EXPECT_EQ(game.MissileActive[k], 0);
    Frames(50);
    EXPECT_EQ(game.PlayerX, 300);
    EXPECT_EQ(game.PlayerY, 240);
    EXPECT_EQ(s.EndingStage, 2);
    EXPECT_EQ(s.AllClearY, 500);
    Frame();
    EXPECT_EQ(s.AllClearY, 499);
    EXPECT_TRUE(Shows(s.Picture19, 80, 499));
    Frames(300);
    EXPECT_EQ(s.AllClearY, 199);
    EXPECT_TRUE(Shows(s.Picture19, 80, 199));
    // The row the picture left behind is black.
    EXPECT_EQ(s.Picture1.Image.At(300, 199 + 78), host::QBColor(0));
    EXPECT_EQ(Frames(298), 298);
    backend.ClearRecords();
    EXPECT_FALSE(Frame());
    EXPECT_EQ(s.AllClearY, -100);
    EXPECT_TRUE(s.Leaving());
    EXPECT_EQ(s.LeavingTo(), ScreenId::End);
    EXPECT_TRUE(backend.mci.empty());
  }
}

// A missile in flight when the ending begins flies on and can still score.
TEST_F(Stage7, MissilesInFlightFlyOnDuringTheEnding) {
  Form8& s = Calm();
  s.EndingStage = 1;
  Missile(3, 300, 400);
  Frame();
  EXPECT_EQ(game.MissileActive[3], 1);
  EXPECT_EQ(game.MissileY[3], 400 - 18);
}

// A shot that ends the last life during the ending: game over, and its countdown returns to the
// title before the ending has run out.
TEST_F(Stage7, GameOverDuringTheEndingReturnsToTheTitle) {
  Form8& s = Calm();
  s.EndingStage = 1;
  s.Invulnerability = 0;
  game.Lives = 1;
  s.PlayerHit = 1;
  const int ran = Frames(700);
  EXPECT_LT(ran, 700);
  EXPECT_EQ(s.GameOver, 1);
  EXPECT_TRUE(s.Leaving());
  EXPECT_EQ(s.LeavingTo(), ScreenId::Form1);
}

// Stage 6 hands over to this screen, whose set-up closes stage 6's; a missile in flight carries
// on; the all-clear ending ends the program: no screen follows, not even the title.
TEST_F(Stage7, HandOverFromStage6ToTheEndOfTheProgram) {
  struct Observer : ScreenObserver {
    std::vector<std::string> next;
    bool HandedOver(Screen&, ScreenId id) override {
      next.push_back(ScreenName(id));
      return true;
    }
  } observer;
  bool stage6OpenAtStage7 = true;
  int missileYAtStart = 0;
  backend.loopStarting = [&](host::Form& form) {
    if (static_cast<Screen&>(form).Id() == ScreenId::Form7) {
      auto& six = static_cast<engine::StageScreen&>(form);
      six.StageClock = -102;
      six.Invulnerability = -1000000;
      game.MissileActive[1] = 1;
      game.MissileX[1] = 200;
      game.MissileY[1] = 470;
      return;
    }
    auto& s = static_cast<Form8&>(form);
    stage6OpenAtStage7 = screens->IsOpen(ScreenId::Form7);
    missileYAtStart = game.MissileY[1];
    s.Boss.CorePhase = 19;
    s.Boss.CoreTimer = 19;
    for (auto& part : s.Boss.Parts) part.PartState = 0;
    s.BarrierState = 2;
    s.BarrierY = 500;
    s.Invulnerability = -1000000;
  };
  std::size_t mciAtLastPump = 0;
  backend.afterPump = [&](long) { mciAtLastPump = backend.mci.size(); };
  RunProgram(*screens, ScreenId::Form7, &observer);
  backend.loopStarting = nullptr;
  backend.afterPump = nullptr;
  EXPECT_EQ(observer.next, (std::vector<std::string>{"Form8", "End"}));
  EXPECT_FALSE(stage6OpenAtStage7);
  EXPECT_EQ(missileYAtStart, 470 - 2 * 18);
  // The last frame ends in the ending step: no music command after the last event pump.
  EXPECT_EQ(backend.mci.size(), mciAtLastPump);
}

}  // namespace
}  // namespace bellfire::testing
