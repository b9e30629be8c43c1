// Stage 3: the roses. Chargers and sleepers that go for the ship, wanderers and sweepers that fire
// lasers, and a large splitter that breaks into smaller pieces each time it is worn down. A fan
// boss ends the stage.
#include "stages/stages.h"

#include <cmath>

#include "engine/random.h"
#include "engine/stage_screen.h"

namespace bellfire::stages {

namespace {

using engine::Alive;
using engine::BossAttack;
using engine::CInt;
using engine::EnemySlot;
using engine::LaserDown;
using engine::Free;
using engine::RemovedKind;
using engine::StageData;
using engine::OutsidePlayfield;
using engine::StageScreen;

// ---------------------------------------------------------------------------------------------
// Kind 0, charger: brakes to a stop, shows its four pictures 20 frames each, then charges at
// where the ship was. C: phase (0 braking, 1 counting down, 2 charging); A: falling speed, then
// sideways step; B: vertical step of the charge.

void SpawnCharger(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 0)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX + (m - 1.5) * 80;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 2;
  e.EnemyTimer = 0;
  e.EnemyParamA = 10 + std::floor(s.Group[g].GroupY / 20);
  e.EnemyParamC = 0;
}

void MoveCharger(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  if (e.EnemyParamC == 0) {
    e.EnemyY = e.EnemyY + e.EnemyParamA;
    e.EnemyParamA = e.EnemyParamA - 2;
    if (e.EnemyParamA <= 0) e.EnemyParamC = 1;
  }
  if (e.EnemyParamC == 1) {
    e.EnemyTimer = e.EnemyTimer + 1;
    if (e.EnemyTimer == 20) {
      e.EnemyTimer = 0;
      e.EnemyFrame = e.EnemyFrame + 1;
      if (e.EnemyFrame == 4) {
        e.EnemyFrame = 3;
        e.EnemyParamC = 2;
        double dx = 0;
        double dy = 0;
        s.AimVelocity(e.EnemyX, e.EnemyY, 30, dx, dy);
        e.EnemyParamA = dx;
        e.EnemyParamB = CInt(dy);
      }
    }
  }
  if (e.EnemyParamC == 2) {
    e.EnemyX = e.EnemyX + e.EnemyParamA;
    e.EnemyY = e.EnemyY + e.EnemyParamB;
  }
  if (OutsidePlayfield(e)) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 1, arc: thrown in from a side at GroupY, rises and falls across the playfield.
// A: sideways step; B: vertical step.

void SpawnArc(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 1)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  const int side = s.Group[g].GroupSide;
  e.EnemyY = s.Group[g].GroupY;
  e.EnemyX = side == 1 ? 630 : -30;
  e.EnemyParamA = side == 1 ? -10 : 10;
  e.EnemyFrame = 0;
  e.EnemyHP = 1;
  e.EnemyTimer = 0;
  e.EnemyParamB = -20 + 4 * m;
}

void MoveArc(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift + e.EnemyParamA;
  s.StepAnimation(g, m);
  if (e.EnemyParamB < 9) e.EnemyParamB = e.EnemyParamB + 1;
  e.EnemyY = e.EnemyY + e.EnemyParamB;
  if (e.EnemyY > 510 || e.EnemyX < -30 || e.EnemyX > 630) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 2, wanderer: walks in one of nine directions, a new one every 20 frames, and now and
// then fires a laser towards the ship's side. A: frame count; B, C: sideways and vertical way.

void SpawnWanderer(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 2)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyFrame = 0;
  e.EnemyHP = 2;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  const int r = RandomBelow(3);
  if (r == 0) {
    e.EnemyParamB = 0;
    e.EnemyParamC = 1;
    e.EnemyX = 50 + RandomBelow(500);
    e.EnemyY = -30;
  } else if (r == 1) {
    e.EnemyParamB = 1;
    e.EnemyParamC = 0;
    e.EnemyX = -30;
    e.EnemyY = 40 + RandomBelow(400);
  } else {
    e.EnemyParamB = -1;
    e.EnemyParamC = 0;
    e.EnemyX = 630;
    e.EnemyY = 40 + RandomBelow(400);
  }
}

void MoveWanderer(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m);
  e.EnemyParamA = e.EnemyParamA + 1;
  if (e.EnemyParamA == 20) {
    e.EnemyParamA = 0;
    e.EnemyParamB = RandomBelow(3) - 1;
    e.EnemyParamC = RandomBelow(3) - 1;
  }
  e.EnemyX = e.EnemyX + 3 * e.EnemyParamB;
  e.EnemyY = e.EnemyY + 3 * e.EnemyParamC;
  if (RandomBelow(10) == 0) s.LaunchLaser(g, m, s.LaserTowardsShip(e));
  if (OutsidePlayfield(e)) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 3, sweeper: drops to GroupY, then sweeps sideways; lasers straight down at random.
// A: phase (0 dropping, 1 sweeping); B: sweep step.

void SpawnSweeper(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 3)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 3;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamB = (m == 0 || m == 2) ? -8 : 8;
}

void MoveSweeper(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m);
  if (e.EnemyParamA == 0) {
    e.EnemyY = e.EnemyY + 8;
    if (e.EnemyY > s.Group[g].GroupY) e.EnemyParamA = 1;
  }
  if (e.EnemyParamA == 1) e.EnemyX = e.EnemyX + e.EnemyParamB;
  if (RandomBelow(10) == 0) s.LaunchLaser(g, m, LaserDown);
  if (e.EnemyX < -30 || e.EnemyX > 630) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 4, splitter: bobs down; each time it is worn down it splits in two smaller pieces, which
// share the group's four members. Its size follows EnemyFrame (pictures 120, 100, 80 and 60
// pixels square). Timer: bobbing; A: bob way (0 sinking, 1 rising); B: sideways drift.

int SplitterHalf(int frame) {
  switch (frame) {
    case 0: return 60;
    case 1: return 50;
    case 2: return 40;
    default: return 30;
  }
}

void SpawnSplitter(StageScreen& s, int g, int m) {
  if (m != 0 || !s.MayLaunch(g, m, 4)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 10;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamB = 0;
}

// The larger sizes take missiles by their own, wider box: one a frame, no sound.
void SplitterMissileTest(StageScreen& s, EnemySlot& e, int h) {
  s.MissileTaken = 0;
  for (int k = 0; k <= 3; k++) {
    if (s.Game.MissileActive[k] == 1 && s.MissileTaken == 0 &&
        s.Game.MissileX[k] - 30 - h < e.EnemyX && e.EnemyX < s.Game.MissileX[k] + 30 + h &&
        s.Game.MissileY[k] - 60 - h < e.EnemyY && e.EnemyY < s.Game.MissileY[k] + 30 + h) {
      s.MissileTaken = 1;
      e.EnemyHP = e.EnemyHP - 1;
      s.RemoveMissile(k);
    }
  }
}

// Worn down: points, a smaller size, and the first Free member of the group becomes the other
// piece at the old centre while this one moves h to the right. A member whose boss explosion
// has ended stays out of play for good.
void Split(StageScreen& s, int g, int m, int h) {
  EnemySlot& e = s.Enemy[g][m];
  s.Game.Score = s.Game.Score + s.ScoreByKind[4];
  s.ShowScore();
  e.EnemyHP = 10;
  if (e.EnemyFrame != 3) e.EnemyFrame = e.EnemyFrame + 1;
  for (int i = 0; i <= s.MemberMax; i++) {
    EnemySlot& piece = s.Enemy[g][i];
    if (piece.EnemyState != Free || piece.EnemyKind == RemovedKind) continue;
    e.EnemyX = e.EnemyX + h;
    piece.EnemyKind = 4;
    piece.EnemyState = Alive;
    piece.EnemyUsedInWave = 1;
    piece.EnemyX = e.EnemyX - h;
    piece.EnemyY = e.EnemyY;
    piece.EnemyFrame = e.EnemyFrame;
    piece.EnemyHP = 10;
    piece.EnemyTimer = 0;
    piece.EnemyParamA = 0;
    piece.EnemyParamB = 0;
    s.Group[g].GroupSpawnReady = 0;
    return;
  }
}

// A piece that has gone takes the group's unused splitter members with it: each is put into
// play far below the playfield, so that it leaves in its next step and gets a new kind. They
// come with a whole piece's hit points, so a member left at 0 by its last life never counts
// as worn down there.
void SendUnusedSplittersOff(StageScreen& s, int g, int m) {
  for (int i = 0; i <= s.MemberMax; i++) {
    EnemySlot& other = s.Enemy[g][i];
    if (i == m || other.EnemyKind != 4 || other.EnemyState != Free || other.EnemyUsedInWave != 0) {
      continue;
    }
    s.Group[g].GroupSpawnReady = 0;
    other.EnemyUsedInWave = 1;
    other.EnemyState = Alive;
    other.EnemyY = 600;
    other.EnemyHP = 10;
  }
}

void MoveSplitter(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  const int h = SplitterHalf(e.EnemyFrame);
  s.EraseBox(e.EnemyX, e.EnemyY, h);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer == 10) {
    e.EnemyParamB = RandomBelow(5) - 2;
    if (e.EnemyParamA == 0) {
      e.EnemyTimer = 0;
      e.EnemyParamA = 1;
    } else {
      e.EnemyTimer = -10;
      e.EnemyParamA = 0;
    }
  }
  e.EnemyX = e.EnemyX + e.EnemyParamB;
  if (e.EnemyParamA == 0) {
    e.EnemyY = e.EnemyY + 3;
  } else {
    e.EnemyY = e.EnemyY - 2;
  }
  if (e.EnemyFrame != 3) SplitterMissileTest(s, e, h);
  if (e.EnemyHP == 0) Split(s, g, m, h);
  if (e.EnemyX < -h || e.EnemyX > 600 + h || e.EnemyY > 480 + h) {
    s.LeavePlayfield(g, m);
    SendUnusedSplittersOff(s, g, m);
  }
  if (e.EnemyFrame == 3) s.CheckMemberHits(g, m);
  if (e.EnemyState == Alive) {
    const int frame = e.EnemyFrame < 3 ? e.EnemyFrame : 3;
    s.DrawSprite(s.PictureKind[4][frame], e.EnemyX, e.EnemyY, SplitterHalf(e.EnemyFrame));
  }
}

// ---------------------------------------------------------------------------------------------
// Kind 5, sleeper: sinks slowly and unanimated; its first hit wakes it and it charges at the
// ship. A, B: sideways and vertical step; C: 1 once awake.

void SpawnSleeper(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 5)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = 50 + RandomBelow(500);
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 5;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamB = 5;
  e.EnemyParamC = 0;
}

void MoveSleeper(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  if (e.EnemyParamC == 1) s.StepAnimation(g, m);
  e.EnemyX = e.EnemyX + e.EnemyParamA;
  e.EnemyY = e.EnemyY + e.EnemyParamB;
  if ((e.EnemyParamC == 1 && e.EnemyX < -30) || e.EnemyX > 630 || e.EnemyY < -30 ||
      e.EnemyY > 510) {
    s.LeavePlayfield(g, m);
  }
  s.DrawAndCheckMember(g, m);
  if (e.EnemyParamC == 0 && e.EnemyHP == 4) {
    e.EnemyParamC = 1;
    double dx = 0;
    double dy = 0;
    s.AimVelocity(e.EnemyX, e.EnemyY, 30, dx, dy);
    e.EnemyParamA = dx;
    e.EnemyParamB = CInt(dy);
  }
}

}  // namespace

const engine::StageData kStage3 = {
    ScreenId::Form4,
    ScreenId::Form3,
    ScreenId::Form5,
    "stage3",
    "バラの花.JPG",
    "ボス３.JPG",
    {50, 40, 120, 150, 300, 180},
    {MoveCharger, MoveArc, MoveWanderer, MoveSweeper, MoveSplitter, MoveSleeper},
    {SpawnCharger, SpawnArc, SpawnWanderer, SpawnSweeper, SpawnSplitter, SpawnSleeper},
    6,  // kindsDrawn
    true,
    BossAttack::Fan,
    false,
    engine::MakeStageScreenOf<engine::StageScreen>,
};

}  // namespace bellfire::stages
