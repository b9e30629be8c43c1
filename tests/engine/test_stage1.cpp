// Stage 1: the fly-in, its six kinds on their paths, and the boss from its entry to the hand-over.
#include <algorithm>
#include <vector>

#include "engine/random.h"
#include "tests/engine/stage_fixture.h"

namespace bellfire::testing {
namespace {

using engine::Alive;
using engine::BossKind;
using engine::Free;
using engine::RemovedKind;

class Stage1 : public StageFixture {
 protected:
  // Launches member (0, m) as kind k through the stage's own spawner, with the group's values.
  void Launch(int m, int k, double groupX, double groupY, int side,
              std::vector<double> draws = {}) {
    LaunchKind(0, m, k, groupX, groupY, side, draws);
    EXPECT_EQ(stage->Group[0].GroupSpawnReady, 0);
  }
  // Frames until member (0, m) is no longer Alive (at most `limit`); the frames run.
  int UntilGone(int m, int limit = 2000) { return StageFixture::UntilGone(0, m, limit); }
  // The boss of group g entered and standing at (x, y).
  void Boss(int g, double x, double y, int hp = 200) {
    engine::EnemySlot& e = stage->Enemy[g][0];
    e = {};
    e.EnemyState = Alive;
    e.EnemyKind = BossKind;
    e.EnemyX = x;
    e.EnemyY = y;
    e.EnemyHP = hp;
    e.EnemyParamA = 1;
    e.EnemyParamB = 1;
    e.EnemyParamD = -60;
  }
};

TEST_F(Stage1, FlyInEndsAt300x399WithoutPumping) {
  game.WaitSetting = 2;
  game.SoundSwitch = "OFF";
  auto& s = static_cast<engine::StageScreen&>(screens->Create(ScreenId::Form2));
  ASSERT_TRUE(s.SetUpScreen());
  const long pumpsBefore = backend.nextFrame;
  const std::int64_t before = host::ReferenceNanos();
  s.StartStage();
  EXPECT_EQ(host::ReferenceNanos() - before, 241LL * 2001 * host::kBusyCountCostNs);
  EXPECT_EQ(backend.nextFrame, pumpsBefore);
  EXPECT_EQ(game.PlayerX, 300);
  EXPECT_EQ(game.PlayerY, 399);
  const host::ImageControl* image = nullptr;
  for (int i = 0; i < s.ControlCount(); i++) {
    if (s.ControlAt(i).kind == host::Form::Kind::Image) {
      image = static_cast<const host::ImageControl*>(s.ControlAt(i).control);
    }
  }
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->Visible);
  EXPECT_EQ(image->Width, 60);
  EXPECT_EQ(image->Height, 60);
  ASSERT_NE(image->Source, nullptr);
  EXPECT_FALSE(image->Source->Empty());
}

// Kind 0 from the left with GroupX 549: right for 64 frames, up 20, left 20, then down and out.
TEST_F(Stage1, Kind0TurningFlier) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  Launch(0, 0, 549, 200, 0);
  const engine::EnemySlot& e = s.Enemy[0][0];
  EXPECT_EQ(e.EnemyTimer, 64);
  struct Leg {
    int frames, frame;
    double x, y;
  } legs[] = {{64, 0, 610, 200}, {20, 2, 610, 0}, {20, 1, 410, 0}};
  for (const Leg& leg : legs) {
    Frames(leg.frames);
    EXPECT_EQ(e.EnemyFrame, leg.frame);
    EXPECT_EQ(e.EnemyX, leg.x);
    EXPECT_EQ(e.EnemyY, leg.y);
  }
  EXPECT_EQ(UntilGone(0), 52);  // 0 → 520
  EXPECT_EQ(e.EnemyState, Free);
}

// Kind 1: falls 10 a frame; once below GroupY / 2 it slows one step every 3 frames and curves
// off (left for odd members) until it leaves sideways.
TEST_F(Stage1, Kind1CurvingDiver) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  Launch(1, 1, 300, 200, 0);
  const engine::EnemySlot& e = s.Enemy[0][1];
  Frames(14);
  EXPECT_EQ(e.EnemyY, 110);
  EXPECT_EQ(e.EnemyParamA, 1);
  Frames(3);
  EXPECT_EQ(e.EnemyParamB, 9);
  EXPECT_EQ(e.EnemyY, 139);
  EXPECT_EQ(e.EnemyX, 299);
  UntilGone(1);
  EXPECT_LT(e.EnemyX, -30);
  EXPECT_EQ(e.EnemyParamB, 0);
}

// Kind 2 launched within 200 × 160 of the ship: aimed to reach it in 20 frames, the vertical
// step rounded half to even (6.5 → 6).
TEST_F(Stage1, Kind2AimedDiver) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  s.Invulnerability = -100000;
  game.PlayerY = 100;
  Launch(2, 2, 0, 0, 0, {0.2});  // x = Int(0.2 × 500) + 50 = 150
  const engine::EnemySlot& e = s.Enemy[0][2];
  EXPECT_EQ(e.EnemyX, 150);
  EXPECT_EQ(e.EnemyParamA, 7.5);
  EXPECT_EQ(e.EnemyParamB, 6);
  Frames(20);
  EXPECT_EQ(e.EnemyX, 300);
  EXPECT_EQ(e.EnemyY, 90);
  EXPECT_EQ(UntilGone(2), 45);  // on to x > 630
  EXPECT_GT(e.EnemyX, 630);
}

// Kind 3 is freed only at the top of a hop below 510, and its wave comes 13 frames apart.
TEST_F(Stage1, Kind3Bouncer) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  Launch(3, 3, 300, 200, 0);
  EXPECT_EQ(s.Group[0].GroupTick, -5);
  const engine::EnemySlot& e = s.Enemy[0][3];
  bool belowWhileHopping = false;
  std::vector<int> frames;
  int f = 0;
  while (e.EnemyState == Alive && f < 3000) {
    Frame();
    f++;
    frames.push_back(e.EnemyFrame);
    if (e.EnemyState == Alive && e.EnemyY > 510) belowWhileHopping = true;
  }
  EXPECT_EQ(e.EnemyState, Free);
  EXPECT_EQ(e.EnemyParamC, 0);
  EXPECT_GT(e.EnemyY, 510);
  EXPECT_TRUE(belowWhileHopping);
  EXPECT_EQ(std::vector<int>(frames.begin() + 2, frames.begin() + 21),
            (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0, 1}));

  // A kind-3 wave: members 13 frames apart.
  engine::StageScreen& t = Load(ScreenId::Form2);
  Quiet();
  for (auto& member : t.Enemy[0]) member.EnemyKind = 3;
  t.Group[0].GroupTick = 7;
  std::vector<int> launched;
  for (int frame = 1; frame <= 30; frame++) {
    Frame();
    for (int m = 0; m < 4; m++) {
      if (t.Enemy[0][m].EnemyState == Alive && launched.size() == static_cast<std::size_t>(m)) {
        launched.push_back(frame);
      }
    }
  }
  EXPECT_EQ(launched, (std::vector<int>{1, 14, 27}));
}

// Kind 4: swings ±13 in steps every 3 frames while sinking 3 a frame, out below 510.
TEST_F(Stage1, Kind4Swinger) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  s.Invulnerability = -100000;
  Launch(0, 4, 0, 0, 0);
  const engine::EnemySlot& e = s.Enemy[0][0];
  Frames(3);
  EXPECT_EQ(e.EnemyX, 300 + 13 + 13 + 12);
  EXPECT_EQ(e.EnemyY, -21);
  double least = e.EnemyX, most = e.EnemyX;
  int f = 3;
  while (e.EnemyState == Alive && f < 1000) {
    Frame();
    f++;
    if (e.EnemyState == Alive) {
      least = std::min(least, e.EnemyX);
      most = std::max(most, e.EnemyX);
      EXPECT_GE(e.EnemyParamB, -13);
      EXPECT_LE(e.EnemyParamB, 13);
    }
  }
  EXPECT_EQ(f, 181);
  EXPECT_LT(least, 300);
  EXPECT_GT(most, 400);
}

// Kind 5 from the right: straight left, then re-aimed at the ship 5 a frame on each axis.
TEST_F(Stage1, Kind5Hunter) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  s.Invulnerability = -100000;
  Launch(0, 5, 0, 0, 0, {0.0, 0.9, 0.5});  // re-aim in 10, from the right, y 240
  const engine::EnemySlot& e = s.Enemy[0][0];
  EXPECT_EQ(e.EnemyX, 630);
  EXPECT_EQ(e.EnemyY, 240);
  EXPECT_EQ(e.EnemyHP, 3);
  Frames(9);
  EXPECT_EQ(e.EnemyX, 585);
  EXPECT_EQ(e.EnemyY, 240);
  const double draw[] = {0.0};  // next re-aim in 50
  SetScriptedDraws(draw, 1);
  Frame();
  SetScriptedDraws(nullptr, 0);
  EXPECT_EQ(e.EnemyParamA, 50);
  EXPECT_EQ(e.EnemyX, 580);
  EXPECT_EQ(e.EnemyY, 245);
}

// The boss enters at (300, −90), moves 5 a frame and cannot flip to firing before its centre is
// below y 0; then it stands and sprays for 101 frames.
TEST_F(Stage1, BossEntryAndModeFlips) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  s.Enemy[0][0].EnemyKind = BossKind;
  s.Enemy[1][0].EnemyKind = BossKind;
  Frame();
  const engine::EnemySlot& boss = s.Enemy[0][0];
  ASSERT_EQ(boss.EnemyState, Alive);
  EXPECT_EQ(s.Enemy[1][0].EnemyState, Free);  // one boss at a time
  EXPECT_EQ(boss.EnemyX, 300);
  EXPECT_EQ(boss.EnemyY, -90);
  EXPECT_EQ(boss.EnemyHP, 200);
  EXPECT_EQ(boss.EnemyParamD, -60);
  s.Enemy[0][0].EnemyTimer = 150;  // long past 100
  for (int f = 1; f <= 20; f++) {
    Frame();
    EXPECT_EQ(boss.EnemyFrame, f == 20 ? 1 : 0) << f;
  }
  EXPECT_EQ(boss.EnemyTimer, 0);
  const double x = boss.EnemyX, y = boss.EnemyY;
  int shots = 0;
  for (int f = 1; f <= 101; f++) {
    Frame();
    if (f < 101) {
      EXPECT_EQ(boss.EnemyX, x);
      EXPECT_EQ(boss.EnemyY, y);
    }
    if (f == 3) {
      EXPECT_EQ(s.Bullet[0].BulletDX, -51 / 6.0);
      EXPECT_EQ(s.Bullet[0].BulletDY, 9 / 6.0);
    }
    for (const auto& bullet : s.Bullet) shots += bullet.BulletActive;
    EXPECT_EQ(boss.EnemyFrame, f == 101 ? 0 : 1) << f;
  }
  EXPECT_GT(shots, 0);
}

TEST_F(Stage1, BossHitsContactAndDefeat) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  // Two missiles on it: one hit a frame.
  Boss(0, 300, 100);
  s.Enemy[0][0].EnemyParamA = 0;
  s.Enemy[0][0].EnemyParamB = 0;
  game.MissileActive[0] = game.MissileActive[1] = 1;
  game.MissileX[0] = game.MissileX[1] = 300;
  game.MissileY[0] = game.MissileY[1] = 200;
  Frame();
  EXPECT_EQ(s.Enemy[0][0].EnemyHP, 199);
  EXPECT_EQ(game.MissileActive[1], 1);
  EXPECT_EQ(Played("Crash3"), 1);

  // Touching it costs the life even with a full bar, also in the frame of its defeat.
  game.Energy = 200;
  game.MissileActive[1] = 0;
  Boss(0, game.PlayerX + 70, game.PlayerY - 70, 1);
  game.MissileActive[0] = 1;
  game.MissileX[0] = game.PlayerX + 70;
  game.MissileY[0] = game.PlayerY - 40;
  Frame();
  const engine::EnemySlot& boss = s.Enemy[0][0];
  EXPECT_EQ(boss.BossDestroyed, 1);
  EXPECT_EQ(boss.EnemyFrame, 6);
  EXPECT_EQ(game.Score, 10000);
  EXPECT_EQ(s.Label1.Caption, "10000");
  EXPECT_EQ(s.PlayerHit, 1);
  EXPECT_EQ(game.Energy, 0);
  EXPECT_EQ(Played("Crash3"), 1);  // the 200th hit is silent
  EXPECT_NEAR(boss.EnemyParamA, boss.EnemyX, 50);
  EXPECT_NEAR(boss.EnemyParamB, boss.EnemyY, 50.5);

  // A protected ship is not killed by it.
  engine::StageScreen& t = Load(ScreenId::Form2);
  Quiet();
  t.Invulnerability = -10;
  Boss(0, game.PlayerX, game.PlayerY);
  Frame();
  EXPECT_EQ(t.PlayerHit, 0);
}

// The wreck chain over members 0..3, the landmarks' explosion and 200 frames to Form3; a chain
// that cannot take its next member ends the stage with its last explosion.
TEST_F(Stage1, ChainToTheHandOver) {
  for (bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "member 2 busy" : "free members");
    engine::StageScreen& s = Load(ScreenId::Form2);
    Quiet();
    game.Score = 0;
    s.Invulnerability = -100000;
    s.StageClock = 4000;
    s.Landmarks[1] = {300, -300, 5, 0, 0};
    s.Enemy[1][0].EnemyKind = RemovedKind;  // the other boss is gone already
    for (int m = 1; m < 4; m++) s.Enemy[0][m].EnemyKind = BossKind;
    if (blocked) {
      engine::EnemySlot& e = s.Enemy[0][2];
      e.EnemyState = Alive;
      e.EnemyKind = 4;
      e.EnemyX = 300;
      e.EnemyY = -10000;  // far above, sinking for ever
      e.EnemyHP = 1;
    }
    Boss(0, 300, 100, 1);
    s.Enemy[0][0].EnemyParamA = 0;
    s.Enemy[0][0].EnemyParamB = 0;
    game.MissileActive[0] = 1;
    game.MissileX[0] = 300;
    game.MissileY[0] = 150;
    Frame();  // the defeat: frame D = 0
    ASSERT_EQ(s.Enemy[0][0].BossDestroyed, 1);
    std::vector<int> linked(4, -1), ended(4, -1);
    int clockSetAt = -1, landmarkAt = -1;
    for (int f = 1; f <= 130; f++) {
      Frame();
      for (int m = 0; m < 4; m++) {
        const engine::EnemySlot& e = s.Enemy[0][m];
        if (linked[m] < 0 && e.EnemyKind == BossKind && e.BossDestroyed == 1 && e.EnemyState == Alive) linked[m] = f;
        if (ended[m] < 0 && e.EnemyKind == RemovedKind) ended[m] = f;
      }
      if (clockSetAt < 0 && s.StageClock < 0) clockSetAt = f;
      if (landmarkAt < 0 && s.Landmarks[1].LandmarkState != 0) landmarkAt = f;
    }
    if (!blocked) {
      EXPECT_EQ(linked, (std::vector<int>{1, 20, 39, 58}));
      EXPECT_EQ(ended, (std::vector<int>{60, 79, 98, 117}));
      EXPECT_EQ(clockSetAt, 117);
      EXPECT_EQ(Played("Crash1"), 24);
    } else {
      EXPECT_EQ(linked, (std::vector<int>{1, 20, -1, -1}));
      EXPECT_EQ(clockSetAt, 79);
    }
    EXPECT_EQ(landmarkAt, 60);  // both bosses' own explosions over
    EXPECT_EQ(game.Score, 10000);  // no points for the landmarks
    const int clock = s.StageClock;
    EXPECT_EQ(Frames(400), -100 - clock);
    EXPECT_EQ(s.LeavingTo(), ScreenId::Form3);
  }
}

// The first boss's chain does not end the stage while the second boss is still to come; the
// second enters as soon as the first boss's own explosion has ended.
TEST_F(Stage1, SecondBossFollowsTheFirst) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  s.StageClock = 4000;
  for (int g = 0; g < 2; g++) {
    for (int m = 0; m < 4; m++) s.Enemy[g][m].EnemyKind = BossKind;
  }
  Boss(0, 300, 100, 1);
  s.Enemy[0][0].EnemyParamA = 0;
  s.Enemy[0][0].EnemyParamB = 0;
  game.MissileActive[0] = 1;
  game.MissileX[0] = 300;
  game.MissileY[0] = 150;
  Frame();
  Frames(59);
  EXPECT_EQ(s.Enemy[1][0].EnemyState, Free);
  Frame();  // frame 60: the first boss's explosion ends, the second enters
  EXPECT_EQ(s.Enemy[0][0].EnemyKind, RemovedKind);
  EXPECT_EQ(s.Enemy[1][0].EnemyState, Alive);
  EXPECT_EQ(s.Enemy[1][0].EnemyY, -90);
  Frames(100);
  EXPECT_GT(s.StageClock, 4000);
}

// After StageClock 3000 a released member becomes the boss kind and the boss music starts once.
TEST_F(Stage1, BossPhaseBeginsWithTheNextRelease) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  s.StageClock = 3001;
  s.ReleaseMember(1, 2);
  s.ReleaseMember(0, 3);
  EXPECT_EQ(s.Enemy[1][2].EnemyKind, BossKind);
  EXPECT_EQ(s.BossMusicStarted, 1);
  int opens = 0;
  for (const auto& command : backend.mci) opens += command == "Open Music2.mid alias Media";
  EXPECT_EQ(opens, 1);
  Frames(20);
  EXPECT_EQ(s.Enemy[1][2].EnemyState, Free);  // kind 9 off member 0 never launches
}

}  // namespace
}  // namespace bellfire::testing
