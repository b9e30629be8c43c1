// Stage 2: the torch-bearing statues. Its enemies fight back with lasers: divers drop one where
// they turn, shells drop one where they stop, and a line-abreast flier that has been hit once
// keeps dropping them until its next hit. A spray boss ends the stage.
#include "stages/stages.h"

#include <cmath>

#include "engine/random.h"
#include "engine/stage_screen.h"

namespace bellfire::stages {

namespace {

using engine::Alive;
using engine::BossAttack;
using engine::EnemySlot;
using engine::LaserDown;
using engine::StageData;
using engine::StageScreen;

// ---------------------------------------------------------------------------------------------
// Kind 0, fanned diver: dives, drops a laser where it turns, hovers, climbs back out.
// A: phase (0 diving, 1 hovering, 2 climbing); B: hover count; C: sideways step.

void SpawnFannedDiver(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 0)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 2;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamB = 0;
  e.EnemyParamC = (m - 1.5) * 3;
}

void MoveFannedDiver(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m);
  if (e.EnemyParamA == 0) {
    e.EnemyX = e.EnemyX + e.EnemyParamC;
    e.EnemyY = e.EnemyY + 10;
    if (e.EnemyY > s.Group[g].GroupY) {
      e.EnemyParamA = 1;
      s.LaunchLaser(g, m, LaserDown);
    }
  }
  if (e.EnemyParamA == 1) {
    e.EnemyParamB = e.EnemyParamB + 1;
    if (e.EnemyParamB == 30) e.EnemyParamA = 2;
  }
  if (e.EnemyParamA == 2) {
    e.EnemyX = e.EnemyX + e.EnemyParamC;
    e.EnemyY = e.EnemyY - 10;
  }
  if (e.EnemyX < -30 || e.EnemyX > 630 || e.EnemyY < -30) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 1, zigzag pair: two mirrored fliers sinking 5 a frame while swinging ±100 pixels.
// EnemyFrame: 0 moving left, 2 moving right; A: animation toggle; B: frames to the next
// reversal; C: direction (0 right, 1 left). The picture shown is EnemyFrame + A.

void SpawnZigzagPair(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 1)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX;
  e.EnemyY = -30;
  e.EnemyHP = 2;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamB = 20;
  if (m % 2 == 0) {
    e.EnemyFrame = 2;
    e.EnemyParamC = 0;
    s.Group[g].GroupSpawnReady = 1;  // its partner follows in this same frame
  } else {
    e.EnemyFrame = 0;
    e.EnemyParamC = 1;
    s.Group[g].GroupTick = -10;  // the next pair 18 frames later
  }
}

void MoveZigzagPair(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  e.EnemyY = e.EnemyY + 5;
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer == 5) {
    e.EnemyTimer = 0;
    e.EnemyParamA = e.EnemyParamA == 0 ? 1 : 0;
  }
  e.EnemyParamB = e.EnemyParamB + 1;
  if (e.EnemyParamB == 40) {
    e.EnemyParamB = 0;
    if (e.EnemyParamC == 0) {
      e.EnemyParamC = 1;
      e.EnemyFrame = 0;
    } else {
      e.EnemyParamC = 0;
      e.EnemyFrame = 2;
    }
  }
  if (e.EnemyParamC == 0) {
    e.EnemyX = e.EnemyX + 5;
  } else {
    e.EnemyX = e.EnemyX - 5;
  }
  if (e.EnemyY > 510) s.LeavePlayfield(g, m);
  if (e.EnemyState == Alive) {
    const int picture = e.EnemyFrame + static_cast<int>(e.EnemyParamA);
    if (picture >= 0 && picture <= 3) s.DrawSprite(s.PictureKind[1][picture], e.EnemyX, e.EnemyY, 30);
  }
  s.CheckMemberHits(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 2, dasher: diagonal drifts and horizontal dashes, 20 frames a leg.
// EnemyFrame is its direction and picture: 0 down-right, 1 down-left, 2 dash right, 3 dash left.

void SpawnDasher(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 2)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyHP = 1;
  e.EnemyTimer = 0;
  const int r = RandomBelow(3);
  if (r == 0) {
    e.EnemyFrame = 2;
    e.EnemyX = -30;
    e.EnemyY = 40 + RandomBelow(400);
  } else if (r == 1) {
    e.EnemyFrame = 3;
    e.EnemyX = 630;
    e.EnemyY = 40 + RandomBelow(400);
  } else {
    e.EnemyFrame = RandomBelow(2);
    e.EnemyX = 50 + RandomBelow(500);
    e.EnemyY = -30;
  }
}

void MoveDasher(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer == 20) {
    e.EnemyTimer = 0;
    if (e.EnemyFrame == 2) {
      e.EnemyFrame = 0;
    } else if (e.EnemyFrame == 3) {
      e.EnemyFrame = 1;
    } else if (e.EnemyFrame == 0) {
      e.EnemyFrame = RandomBelow(2) != 0 ? 1 : 2;
    } else if (e.EnemyFrame == 1) {
      e.EnemyFrame = RandomBelow(2) != 0 ? 0 : 3;
    }
  }
  switch (e.EnemyFrame) {
    case 2: e.EnemyX = e.EnemyX + 8; break;
    case 3: e.EnemyX = e.EnemyX - 8; break;
    case 0:
      e.EnemyX = e.EnemyX + 3;
      e.EnemyY = e.EnemyY + 5;
      break;
    case 1:
      e.EnemyX = e.EnemyX - 3;
      e.EnemyY = e.EnemyY + 5;
      break;
    default: break;
  }
  if (e.EnemyX < -30 || e.EnemyX > 630 || e.EnemyY > 510) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 3, looper: dives to 240, flies one and a half loops, climbs out through the top.
// E: phase (0 diving, 1 and 2 looping, 3 climbing); B: sideways step, A: its way (0 growing,
// 1 shrinking); D: vertical step, C: its way.

void SpawnLooper(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 3)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  const int side = s.Group[g].GroupSide;
  e.EnemyY = -30;
  e.EnemyX = (side == 1 ? 500 : 100) + std::floor((300 - s.Game.PlayerX) / 6.0);
  e.EnemyParamA = side;
  e.EnemyFrame = 0;
  e.EnemyHP = 3;
  e.EnemyTimer = 0;
  e.EnemyParamB = 0;
  e.EnemyParamC = 1;
  e.EnemyParamD = 20;
  e.EnemyParamE = 0;
}

void MoveLooper(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m);
  if (e.EnemyParamE == 0) {
    e.EnemyY = e.EnemyY + 10;
    if (e.EnemyY >= 240) e.EnemyParamE = 1;
  }
  if (e.EnemyParamE == 1 || e.EnemyParamE == 2) {
    if (e.EnemyParamA == 0) {
      e.EnemyParamB = e.EnemyParamB + 1;
      if (e.EnemyParamB == 20) e.EnemyParamA = 1;
    } else {
      e.EnemyParamB = e.EnemyParamB - 1;
      if (e.EnemyParamB == -20) e.EnemyParamA = 0;
    }
    if (e.EnemyParamC == 0) {
      e.EnemyParamD = e.EnemyParamD + 1;
      if (e.EnemyParamD == 20) e.EnemyParamC = 1;
    } else {
      e.EnemyParamD = e.EnemyParamD - 1;
      if (e.EnemyParamD == -20) {
        e.EnemyParamC = 0;
        e.EnemyParamE = e.EnemyParamE + 1;
      }
    }
    e.EnemyX = e.EnemyX + e.EnemyParamB;
    e.EnemyY = e.EnemyY + e.EnemyParamD;
  }
  if (e.EnemyParamE == 3) e.EnemyY = e.EnemyY - 10;
  if (e.EnemyParamE == 3 && e.EnemyY < -30) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 4, line abreast: the whole wave sinks side by side, 80 pixels apart. Hit once, a member
// drops a laser in every frame until its second hit.

void SpawnLineAbreast(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 4)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX + (m - 1.5) * 80;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 5;
  e.EnemyTimer = 0;
  s.Group[g].GroupSpawnReady = 1;  // the rest of the wave in this same frame
}

void MoveLineAbreast(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m);
  e.EnemyY = e.EnemyY + 5;
  if (e.EnemyY > 510) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
  if (e.EnemyHP == 4) s.LaunchLaser(g, m, LaserDown);
}

// ---------------------------------------------------------------------------------------------
// Kind 5, shell: thrown down, slows, stops for a frame to drop its laser, flies back up.
// EnemyTimer is its vertical speed, changing by halves.

void SpawnShell(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 5)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = 50 + RandomBelow(500);
  e.EnemyY = 0;
  e.EnemyFrame = 0;
  e.EnemyHP = 1;
  e.EnemyTimer = 10 + RandomBelow(10);
}

void MoveShell(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  e.EnemyTimer = e.EnemyTimer - 0.5;
  if (e.EnemyTimer == 5) e.EnemyFrame = 1;
  if (e.EnemyTimer == 0) {
    e.EnemyFrame = 2;
    s.LaunchLaser(g, m, LaserDown);
  }
  if (e.EnemyTimer == -5) e.EnemyFrame = 3;
  e.EnemyY = e.EnemyY + e.EnemyTimer;
  if (e.EnemyY < -30) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

}  // namespace

const engine::StageData kStage2 = {
    ScreenId::Form3,
    ScreenId::Form2,
    ScreenId::Form4,
    "stage2",
    "自由の女神.JPG",
    "ボス２.JPG",
    {120, 100, 150, 180, 220, 80},
    {MoveFannedDiver, MoveZigzagPair, MoveDasher, MoveLooper, MoveLineAbreast, MoveShell},
    {SpawnFannedDiver, SpawnZigzagPair, SpawnDasher, SpawnLooper, SpawnLineAbreast, SpawnShell},
    6,  // kindsDrawn
    true,
    BossAttack::Spray,
    false,
    engine::MakeStageScreenOf<engine::StageScreen>,
};

}  // namespace bellfire::stages
