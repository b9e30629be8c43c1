// Stage 5: the great buddhas. Divers that drop a laser and climb away, bouncing crossers, a
// wanderer that shrugs off most hits and speeds up with the ones it takes, a squad that cannot
// be hurt while it descends and then circles, a splitter whose first body cannot be destroyed,
// a charger that dashes at the ship and backs away, and a spraying boss that fires lasers.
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
using engine::Exploding;
using engine::Free;
using engine::StageData;
using engine::OutsidePlayfield;
using engine::StageScreen;

// ---------------------------------------------------------------------------------------------
// Kind 0, laser diver: drops to the wave's height, slants down 100 more pixels, fires a laser
// straight down and climbs away. A: animation picture; B: slant side (0 right, 1 left);
// C: phase (0 dropping, 1 slanting, 2 climbing).

void SpawnLaserDiver(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 0)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 3;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamC = 0;
  e.EnemyParamB = m % 2 == 0 ? 0 : 1;
}

void MoveLaserDiver(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  const double groupY = s.Group[g].GroupY;
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer == 5) {
    e.EnemyTimer = 0;
    e.EnemyParamA = e.EnemyParamA == 0 ? 1 : 0;
  }
  e.EnemyFrame = static_cast<int>(e.EnemyParamA) + (e.EnemyParamC == 2 ? 2 : 0);
  if (e.EnemyParamC == 0) {
    e.EnemyY = e.EnemyY + 10;
    if (e.EnemyY > groupY) e.EnemyParamC = 1;
  }
  if (e.EnemyParamC == 1) {
    e.EnemyY = e.EnemyY + 5;
    e.EnemyX = e.EnemyParamB == 0 ? e.EnemyX + 5 : e.EnemyX - 5;
    if (e.EnemyY > groupY + 100) {
      e.EnemyParamC = 2;
      s.LaunchLaser(g, m, 2);
    }
  }
  if (e.EnemyParamC == 2) e.EnemyY = e.EnemyY - 10;
  if (e.EnemyY < -30) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 1, bouncing crosser: crosses the field sideways 5 a frame, bobbing down and up.
// A: animation direction; B: 1 while the vertical step C falls (to −5), 0 while it rises
// (to 15).

void SpawnCrosser(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 1)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyY = -30;
  e.EnemyX = (s.Group[g].GroupSide != 0 ? 570 : 30) + std::floor((300 - s.Game.PlayerX) / 6.0);
  e.EnemyFrame = 0;
  e.EnemyHP = 2;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamB = 1;
  e.EnemyParamC = 10;
}

void MoveCrosser(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer == 5) {
    e.EnemyTimer = 0;
    if (e.EnemyParamA == 0) {
      e.EnemyFrame = e.EnemyFrame + 1;
      if (e.EnemyFrame == 3) e.EnemyParamA = 1;
    } else {
      e.EnemyFrame = e.EnemyFrame - 1;
      if (e.EnemyFrame == 0) e.EnemyParamA = 0;
    }
  }
  e.EnemyX = s.Group[g].GroupSide != 0 ? e.EnemyX - 5 : e.EnemyX + 5;
  if (e.EnemyParamB == 0) {
    e.EnemyParamC = e.EnemyParamC + 1;
    if (e.EnemyParamC == 15) e.EnemyParamB = 1;
  } else {
    e.EnemyParamC = e.EnemyParamC - 1;
    if (e.EnemyParamC == -5) e.EnemyParamB = 0;
  }
  e.EnemyY = e.EnemyY + e.EnemyParamC;
  if (e.EnemyY > 510) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 2, armoured wanderer: wanders in straight legs, firing lasers at the ship's side; only
// every fourth hit counts, and each one that does makes it faster and its animation quicker.
// A: frames per picture; B: frames left of the leg; C: direction (0 down, 1 up, 2 right,
// 3 left); D: hits absorbed since the last one that counted.

void SpawnWanderer(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 2)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyFrame = 0;
  e.EnemyHP = 4;
  e.EnemyTimer = 0;
  e.EnemyParamA = 10;
  e.EnemyParamB = 10 + RandomBelow(10);
  e.EnemyParamD = 0;
  const int r = RandomBelow(3);
  if (r == 0) {
    e.EnemyParamC = 0;
    e.EnemyX = 50 + RandomBelow(500);
    e.EnemyY = -30;
  } else if (r == 1) {
    e.EnemyParamC = 2;
    e.EnemyX = -30;
    e.EnemyY = 40 + RandomBelow(400);
  } else {
    e.EnemyParamC = 3;
    e.EnemyX = 630;
    e.EnemyY = 40 + RandomBelow(400);
  }
}

void MoveWanderer(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer >= e.EnemyParamA) {
    e.EnemyTimer = 0;
    e.EnemyFrame = e.EnemyFrame + 1;
    if (e.EnemyFrame == 4) e.EnemyFrame = 0;
  }
  const double step = (5 - e.EnemyHP) * 3;
  if (e.EnemyParamC == 0) e.EnemyY = e.EnemyY + step;
  if (e.EnemyParamC == 1) e.EnemyY = e.EnemyY - step;
  if (e.EnemyParamC == 2) e.EnemyX = e.EnemyX + step;
  if (e.EnemyParamC == 3) e.EnemyX = e.EnemyX - step;
  e.EnemyParamB = e.EnemyParamB - 1;
  if (e.EnemyParamB == 0) {
    e.EnemyParamC = RandomBelow(4);
    e.EnemyParamB = 10 + RandomBelow(10);
  }
  if (RandomBelow(10) == 0) s.LaunchLaser(g, m, s.LaserTowardsShip(e));
  if (OutsidePlayfield(e)) s.LeavePlayfield(g, m);
  if (e.EnemyState == Alive) s.DrawMember(g, m);
  const int hpBefore = e.EnemyHP;
  s.CheckMemberHits(g, m);
  if (e.EnemyState == Alive && e.EnemyHP < hpBefore) {
    if (e.EnemyParamD != 3) {
      e.EnemyHP = e.EnemyHP + 1;
      e.EnemyParamD = e.EnemyParamD + 1;
    } else {
      e.EnemyParamD = 0;
      e.EnemyParamA = e.EnemyParamA - 3;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Kind 3, circling squad: the whole group drops in a file, unhurt while it descends, then each
// member circles (the later ones wider) and the squad climbs away after five turns.
// B: phase (0 descent, 1 circling, 2 climbing); BossDestroyed: descent frames, then turns at
// the positive end; D, F: sideways and vertical step (flags C, E).

void SpawnCirclingSquad(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 3)) return;
  s.LaunchMember(g, m);
  s.Group[g].GroupSpawnReady = 1;  // the whole squad in this frame
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = 300 + std::floor(300.0 - s.Game.PlayerX) / 6;
  e.EnemyY = -(m * 60) - 30;
  e.EnemyFrame = 0;
  e.EnemyHP = 3;
  e.EnemyTimer = 0;
  e.EnemyParamB = 0;
  e.EnemyParamE = 0;
  e.EnemyParamF = 0;
  e.BossDestroyed = 0;
  if (s.Group[g].GroupSide != 0) {
    e.EnemyParamC = 1;
    e.EnemyParamD = (m + 1) * 5.5;
  } else {
    e.EnemyParamC = 0;
    e.EnemyParamD = -(m + 1) * 5.5;
  }
}

void MoveCirclingSquad(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m);
  if (e.EnemyParamB == 0) {
    e.EnemyY = e.EnemyY + 10;
    e.BossDestroyed = e.BossDestroyed + 1;
    if (e.BossDestroyed == 20) e.EnemyParamB = 1;
  }
  if (e.EnemyParamB == 1) {
    const double step = (m + 1) / 4.0;
    const double radius = (m + 1) * 5.5;
    if (e.EnemyParamC == 0) {
      e.EnemyParamD = e.EnemyParamD + step;
      if (e.EnemyParamD >= radius) {
        e.EnemyParamC = 1;
        e.BossDestroyed = e.BossDestroyed + 1;
      }
    } else {
      e.EnemyParamD = e.EnemyParamD - step;
      if (e.EnemyParamD <= -radius) e.EnemyParamC = 0;
    }
    if (e.EnemyParamE == 0) {
      e.EnemyParamF = e.EnemyParamF + step;
      if (e.EnemyParamF >= radius) e.EnemyParamE = 1;
    } else {
      e.EnemyParamF = e.EnemyParamF - step;
      if (e.EnemyParamF <= -radius) e.EnemyParamE = 0;
    }
    e.EnemyX = e.EnemyX + e.EnemyParamD;
    e.EnemyY = e.EnemyY + e.EnemyParamF;
    if (e.BossDestroyed == 25) e.EnemyParamB = 2;
  }
  if (e.EnemyParamB == 2) e.EnemyY = e.EnemyY - 10;
  if (e.EnemyParamB == 2 && e.EnemyY < -30) s.LeavePlayfield(g, m);
  if (e.EnemyState == Alive) s.DrawMember(g, m);
  const int hpBefore = e.EnemyHP;
  s.CheckMemberHits(g, m);
  // Unhurt while it descends.
  if (e.EnemyState == Alive && e.EnemyHP < hpBefore && e.EnemyParamB == 0) {
    e.EnemyHP = e.EnemyHP + 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Kind 4, splitter: wobbles down and sideways; every hit it survives splits off a copy into a
// free member of its group. The first body (member 0) cannot be destroyed; its copies can.
// A: 1 while it rises; B: frames left of the leg; C: sideways direction (−1 or 1).

void StartSplitterLeg(EnemySlot& e) {
  e.EnemyParamB = 5 + RandomBelow(10);
  e.EnemyParamC = RandomBelow(2) * 2 - 1;
}

void SpawnSplitter(StageScreen& s, int g, int m) {
  if (m != 0 || !s.MayLaunch(g, m, 4)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 3;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  StartSplitterLeg(e);
}

void MoveSplitter(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m, 3);
  if (e.EnemyParamA == 0) {
    e.EnemyY = e.EnemyY + 3;
  } else {
    e.EnemyY = e.EnemyY - 1;
  }
  e.EnemyParamB = e.EnemyParamB - 1;
  if (e.EnemyParamB == 0) {
    StartSplitterLeg(e);
    e.EnemyParamA = e.EnemyParamA == 0 ? 1 : 0;
  }
  e.EnemyX = e.EnemyX + 2 * e.EnemyParamC;
  if (e.EnemyX < -30 || e.EnemyX > 630 || e.EnemyY > 510) s.LeavePlayfield(g, m);
  if (e.EnemyState == Alive) s.DrawMember(g, m);
  const int hpBefore = e.EnemyHP;
  s.CheckMemberHits(g, m);

  // Split: a hit it survives puts a copy into the group's first free member.
  if (e.EnemyHP != hpBefore && e.EnemyHP != 0) {
    for (int n = 0; n <= s.MemberMax; n++) {
      EnemySlot& copy = s.Enemy[g][n];
      if (n == m || copy.EnemyState != Free) continue;
      s.Group[g].GroupSpawnReady = 0;
      copy.EnemyUsedInWave = 1;
      copy.EnemyKind = 4;
      copy.EnemyState = Alive;
      copy.EnemyX = e.EnemyX;
      copy.EnemyY = e.EnemyY;
      copy.EnemyFrame = 0;
      copy.EnemyHP = 3;
      copy.EnemyTimer = 0;
      copy.EnemyParamA = 0;
      StartSplitterLeg(copy);
      break;
    }
  }
  // Wave end: the members that no split has used yet are sent off below the field, so that
  // they take the group's next kind when they leave.
  if (e.EnemyState == Exploding || e.EnemyState == Free) {
    for (int n = 0; n <= s.MemberMax; n++) {
      EnemySlot& other = s.Enemy[g][n];
      if (n == m || other.EnemyKind != 4 || other.EnemyState != Free ||
          other.EnemyUsedInWave != 0) {
        continue;
      }
      other.EnemyUsedInWave = 1;
      other.EnemyState = Alive;
      other.EnemyY = 600;
      s.Group[g].GroupSpawnReady = 0;
    }
  }
  // The first body cannot be worn down, whatever happened to it this frame: rammed into an
  // explosion, it starts its explosion's frame count at 3 and so explodes 3 frames sooner.
  if (m == 0) e.EnemyHP = 3;
}

// ---------------------------------------------------------------------------------------------
// Kind 5, charger: dashes at where the ship was at its launch, slowing in two steps, then backs
// away along the same line and climbs out. A, B: its step (B whole); C: phase (2, 4, 6, …;
// slowing forwards up to 6, backing away from 8); D: frames of the phase.

void SpawnCharger(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 5)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = 50 + RandomBelow(500);
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 2;
  e.EnemyTimer = 0;
  e.EnemyParamC = 2;
  e.EnemyParamD = 0;
  double dx = 0;
  double dy = 0;
  s.AimVelocity(e.EnemyX, e.EnemyY, 30, dx, dy);
  e.EnemyParamA = dx;
  e.EnemyParamB = CInt(dy);
}

void MoveCharger(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  const double phase = e.EnemyParamC;
  e.EnemyTimer = e.EnemyTimer + 1;
  if (phase < 7) {
    if (e.EnemyTimer >= phase) {
      e.EnemyTimer = 0;
      e.EnemyFrame = e.EnemyFrame + 1;
      if (e.EnemyFrame == 4) e.EnemyFrame = 0;
    }
  } else if (e.EnemyTimer >= 14 - phase) {
    e.EnemyTimer = 0;
    e.EnemyFrame = e.EnemyFrame - 1;
    if (e.EnemyFrame == -1) e.EnemyFrame = 3;
  }
  const double a = e.EnemyParamA;
  const double b = e.EnemyParamB;
  if (phase == 2) {
    e.EnemyX = e.EnemyX + a;
    e.EnemyY = e.EnemyY + b;
  } else if (phase == 4) {
    e.EnemyX = e.EnemyX + a / 2;
    e.EnemyY = e.EnemyY + b / 2;
  } else if (phase == 6) {
    e.EnemyX = e.EnemyX + a / 4;
    e.EnemyY = e.EnemyY + b / 4;
  } else if (phase == 8) {
    e.EnemyX = e.EnemyX - a / 4;
    e.EnemyY = e.EnemyY - b / 4;
  } else if (phase == 10) {
    e.EnemyX = e.EnemyX - a / 2;
    e.EnemyY = e.EnemyY - b / 2;
  } else if (phase > 11) {
    e.EnemyX = e.EnemyX - a;
    e.EnemyY = e.EnemyY - b;
  }
  e.EnemyParamD = e.EnemyParamD + 1;
  if (e.EnemyParamD == 20) {
    e.EnemyParamD = 0;
    e.EnemyParamC = e.EnemyParamC + 2;
  }
  if (e.EnemyY < -30) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

}  // namespace

const engine::StageData kStage5 = {
    ScreenId::Form6,
    ScreenId::Form5,
    ScreenId::Form7,
    "stage5",
    "大仏.JPG",
    "ボス５.JPG",
    {80, 120, 400, 250, 300, 180},
    {MoveLaserDiver, MoveCrosser, MoveWanderer, MoveCirclingSquad, MoveSplitter, MoveCharger},
    {SpawnLaserDiver, SpawnCrosser, SpawnWanderer, SpawnCirclingSquad, SpawnSplitter,
     SpawnCharger},
    6,  // kindsDrawn
    true,
    BossAttack::Spray,
    true,
    engine::MakeStageScreenOf<engine::StageScreen>,
};

}  // namespace bellfire::stages
