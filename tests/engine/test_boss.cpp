// The boss of stages 1 to 6 is one engine routine with three settings per stage: the screen, its
// attack (spray or fan) and whether it fires lasers. One table of the six stages drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/random.h"
#include "tests/engine/stage_fixture.h"

namespace bellfire::testing {
namespace {

using engine::Alive;
using engine::BossAttack;
using engine::BossKind;
using engine::EnemySlot;

struct BossCase {
  int stage;
  ScreenId screen;
  BossAttack attack;
  bool lasers;
};

std::ostream& operator<<(std::ostream& out, const BossCase& c) {
  return out << "stage " << c.stage << (c.attack == BossAttack::Spray ? " spray" : " fan")
             << (c.lasers ? " with lasers" : " without lasers");
}

const BossCase kBosses[] = {
    {1, ScreenId::Form2, BossAttack::Spray, false}, {2, ScreenId::Form3, BossAttack::Spray, false},
    {3, ScreenId::Form4, BossAttack::Fan, false},   {4, ScreenId::Form5, BossAttack::Fan, false},
    {5, ScreenId::Form6, BossAttack::Spray, true},  {6, ScreenId::Form7, BossAttack::Fan, true},
};

class BossVariants : public StageFixture, public ::testing::WithParamInterface<BossCase> {
 protected:
  // The stage with nothing else about, the ship safe, and the boss due in group 0.
  EnemySlot& BossEnters() {
    engine::StageScreen& s = Calm(GetParam().screen);
    s.Enemy[0][0].EnemyKind = BossKind;
    Frame();
    return s.Enemy[0][0];
  }
  // Launches over `frames` frames (the laser slots emptied before each, so that none is lost),
  // counting the types launched into `types`.
  int LaserLaunches(int frames, int (&types)[4]) {
    int launches = 0;
    for (int f = 0; f < frames; f++) {
      const int before = stage->Enemy[0][0].BossLaserTimer;
      for (auto& laser : stage->Laser) laser = {};
      Frame();
      if (before == 9 && stage->Enemy[0][0].BossLaserTimer == 0) {
        launches++;
        if (stage->LastLaserType >= 0 && stage->LastLaserType < 4) types[stage->LastLaserType]++;
      }
      if (!GetParam().lasers) {
        for (const auto& laser : stage->Laser) EXPECT_EQ(laser.LaserActive, 0);
      }
    }
    return launches;
  }
};

// The stage's data says what the engine plays.
TEST_P(BossVariants, StageDataNamesTheVariant) {
  Load(GetParam().screen);
  EXPECT_TRUE(stage->Data.hasBoss);
  EXPECT_EQ(stage->Data.bossAttack, GetParam().attack);
  EXPECT_EQ(stage->Data.bossLasers, GetParam().lasers);
}

// It enters at (300, −90) with 200 hits and its attack's start values, roams down into the
// playfield showing its picture, and its first shot (third frame of firing) has the attack's
// aim: the spray (−51 / 6, 9 / 6), the fan almost straight down (1.5, 8.5).
TEST_P(BossVariants, EntryRoamAndFirstShot) {
  EnemySlot& boss = BossEnters();
  ASSERT_EQ(boss.EnemyState, Alive);
  EXPECT_EQ(boss.EnemyX, 300);
  EXPECT_EQ(boss.EnemyY, -90);
  EXPECT_EQ(boss.EnemyHP, 200);
  EXPECT_TRUE(boss.EnemyParamA == 1 || boss.EnemyParamA == -1);
  EXPECT_EQ(boss.EnemyParamB, 1);
  EXPECT_EQ(boss.EnemyParamD, GetParam().attack == BossAttack::Spray ? -60 : 0);
  Frames(19);
  EXPECT_GT(boss.EnemyY, 0);
  // (A laser drawn over it would hide it on the stages that have them.)
  if (!GetParam().lasers) {
    EXPECT_TRUE(Shows(stage->Picture16, static_cast<int>(boss.EnemyX) - 90,
                      static_cast<int>(boss.EnemyY) - 90));
  }
  boss.EnemyTimer = 100;
  Frame();  // flips to firing
  ASSERT_EQ(boss.EnemyFrame, 1);
  for (auto& bullet : stage->Bullet) bullet = {};
  Frames(3);
  int shots = 0;
  for (const auto& bullet : stage->Bullet) {
    if (bullet.BulletActive != 1) continue;
    shots++;
    if (GetParam().attack == BossAttack::Spray) {
      EXPECT_EQ(bullet.BulletDX, -51 / 6.0);
      EXPECT_EQ(bullet.BulletDY, 9 / 6.0);
    } else {
      EXPECT_EQ(bullet.BulletDX, 1.5);
      EXPECT_EQ(bullet.BulletDY, 8.5);
    }
  }
  EXPECT_EQ(shots, 1);
}

// A laser every 10 frames, roaming and firing alike, in all four directions, on the stages that
// have them; never a laser on the others.
TEST_P(BossVariants, LasersEveryTenFramesOrNone) {
  EnemySlot& boss = BossEnters();
  boss.EnemyTimer = 90;  // the first flip to firing comes within the run
  bool fired = false;
  int launches = 0;
  int types[4] = {};
  for (int f = 0; f < 300; f += 30) {
    launches += LaserLaunches(30, types);
    fired = fired || boss.EnemyFrame == 1;
  }
  EXPECT_EQ(launches, GetParam().lasers ? 30 : 0);
  EXPECT_TRUE(fired);
  if (GetParam().lasers) {
    for (int type = 0; type < 4; type++) EXPECT_GT(types[type], 0) << type;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStage, BossVariants, ::testing::ValuesIn(kBosses),
                         [](const ::testing::TestParamInfo<BossCase>& info) {
                           return "Stage" + std::to_string(info.param.stage);
                         });

class BossRoutine : public StageFixture {};

// The fan's oscillator keeps its value between firing modes: the next mode goes on from it.
TEST_F(BossRoutine, FanOscillatorGoesOnFromWhereItLeftOff) {
  engine::StageScreen& s = Calm(ScreenId::Form4);
  s.Enemy[0][0].EnemyKind = BossKind;
  s.Enemy[1][0].EnemyKind = BossKind;
  Frame();
  EnemySlot& boss = s.Enemy[0][0];
  ASSERT_EQ(boss.EnemyState, Alive);
  for (int f = 0; f < 300 && boss.EnemyFrame == 0; f++) Frame();
  for (int f = 0; f < 300 && boss.EnemyFrame == 1; f++) Frame();
  const double kept = boss.EnemyParamD;
  const double keptWay = boss.EnemyParamC;
  EXPECT_NE(kept, 0);
  for (int f = 0; f < 300; f++) {
    Frame();
    if (boss.EnemyFrame == 1) break;
    EXPECT_EQ(boss.EnemyParamD, kept);
  }
  ASSERT_EQ(boss.EnemyFrame, 1);
  EXPECT_EQ(std::fabs(boss.EnemyParamD - kept), 1);
  EXPECT_EQ(boss.EnemyParamD - kept, keptWay == 0 ? 1 : -1);
}

// The laser count is never reset: not at the boss's entry, and a later boss in the same member
// goes on from it. A laser leaves from the boss's centre, rounded down.
TEST_F(BossRoutine, LaserCountKeptAndLaserFromTheCentre) {
  engine::StageScreen& s = Calm(ScreenId::Form6);
  s.Enemy[0][0].EnemyKind = BossKind;
  s.Enemy[0][0].BossLaserTimer = 7;
  Frame();  // entry
  const EnemySlot& boss = s.Enemy[0][0];
  ASSERT_EQ(boss.EnemyState, Alive);
  EXPECT_EQ(boss.BossLaserTimer, 7);
  Frames(2);
  EXPECT_EQ(s.Laser[0].LaserActive, 0);
  const double down[] = {0.6};  // type 2
  SetScriptedDraws(down, 1);
  Frame();
  SetScriptedDraws(nullptr, 0);
  ASSERT_EQ(s.Laser[0].LaserActive, 1);
  EXPECT_EQ(s.Laser[0].LaserDirection, 2);
  EXPECT_EQ(s.LastLaserType, 2);

  for (auto& laser : s.Laser) laser = {};
  s.Enemy[0][0].EnemyX = 300.7;
  s.Enemy[0][0].EnemyY = 150.2;
  s.Enemy[0][0].EnemyFrame = 1;
  s.Enemy[0][0].EnemyTimer = 0;
  s.Enemy[0][0].BossLaserTimer = 9;
  SetScriptedDraws(down, 1);
  Frame();
  SetScriptedDraws(nullptr, 0);
  ASSERT_EQ(s.Laser[0].LaserActive, 1);
  EXPECT_EQ(s.Laser[0].LaserX, 300);
  EXPECT_EQ(s.Laser[0].LaserY, 160);  // 150.2 moved down by the laser's first step
}

}  // namespace
}  // namespace bellfire::testing
