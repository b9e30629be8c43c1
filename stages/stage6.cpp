// Stage 6: the daruma dolls, a laser stage. An armoured diver that shows its damage, a swinging
// line that answers every hit with a laser, a laser diver, a circling formation that breaks up
// when one of it is hit, a carrier that sends aimed fighters out of its own group, and phantoms
// that materialise inside the playfield. Its boss fans its shots and fires a laser every 10 frames.
#include "stages/stages.h"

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
using engine::StageData;
using engine::OutsidePlayfield;
using engine::StageScreen;

// ---------------------------------------------------------------------------------------------
// Kind 0, armoured diver: slants down; every hit throws it back up and reverses its slant, and
// its picture shows the damage taken.
// EnemyTimer: vertical step; A: sideways step; EnemyFrame: damage picture.

void SpawnArmouredDiver(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 0)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 4;
  e.EnemyTimer = 10;
  e.EnemyParamA = e.EnemyX < 300 ? 5 : -5;
}

void MoveArmouredDiver(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  e.EnemyX = e.EnemyX + e.EnemyParamA;
  e.EnemyY = e.EnemyY + e.EnemyTimer;
  if (e.EnemyTimer != 10) e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyX < -30 || e.EnemyX > 630 || e.EnemyY > 510) s.LeavePlayfield(g, m);
  if (e.EnemyState == Alive) s.DrawMember(g, m);
  const int hp = e.EnemyHP;
  s.CheckMemberHits(g, m);
  if (e.EnemyHP != hp) {
    // Knocked back: up at 10 a frame, slowing until it dives at 10 again, the slant reversed.
    // A destroying hit or a ramming comes here too, so its explosion starts one picture on.
    e.EnemyTimer = -10;
    e.EnemyParamA = -e.EnemyParamA;
    if (e.EnemyFrame < 4) e.EnemyFrame = e.EnemyFrame + 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Kind 1, swinging line: the four members launch together side by side and sink 5 a frame while
// the line swings from side to side. A laser drops from a member whenever it is hit.
// EnemyFrame back and forth with A as its direction and EnemyTimer as its count; C: sideways
// step; B: the direction of its change (0 growing, 1 shrinking).

void SpawnSwingingLine(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 1)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX + (m - 1.5) * 60;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 3;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  if (s.Group[g].GroupSide != 0) {
    e.EnemyParamB = 1;
    e.EnemyParamC = 20;
  } else {
    e.EnemyParamB = 0;
    e.EnemyParamC = -20;
  }
  // The next member of the line launches in this same frame.
  s.Group[g].GroupSpawnReady = 1;
}

void MoveSwingingLine(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  if (e.EnemyParamA == 0) {
    e.EnemyTimer = e.EnemyTimer + 1;
    if (e.EnemyTimer == 5) {
      e.EnemyTimer = 0;
      e.EnemyFrame = e.EnemyFrame + 1;
      if (e.EnemyFrame == 3) e.EnemyParamA = 1;
    }
  } else {
    e.EnemyTimer = e.EnemyTimer + 1;
    if (e.EnemyTimer == 5) {
      e.EnemyTimer = 0;
      e.EnemyFrame = e.EnemyFrame - 1;
      if (e.EnemyFrame == 0) e.EnemyParamA = 0;
    }
  }
  if (e.EnemyParamB == 0) {
    e.EnemyParamC = e.EnemyParamC + 1;
    if (e.EnemyParamC == 20) e.EnemyParamB = 1;
  } else {
    e.EnemyParamC = e.EnemyParamC - 1;
    if (e.EnemyParamC == -20) e.EnemyParamB = 0;
  }
  e.EnemyX = e.EnemyX + e.EnemyParamC;
  e.EnemyY = e.EnemyY + 5;
  if (e.EnemyY > 510) s.LeavePlayfield(g, m);
  if (e.EnemyState == Alive) s.DrawMember(g, m);
  const int hp = e.EnemyHP;
  s.CheckMemberHits(g, m);
  if (e.EnemyHP != hp) s.LaunchLaser(g, m, LaserDown);
}

// ---------------------------------------------------------------------------------------------
// Kind 2, laser diver: dives at 10 a frame, 8 sideways towards the ship's column, dropping a
// laser every frame until it crosses that column; then it swings back, spinning, and stops firing.
// A: 0 approaching, 1 and 2 passed the column (spinning forwards or backwards); B: sideways step.

void SpawnLaserDiver(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 2)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = 50 + RandomBelow(500);
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 1;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamB = e.EnemyX < s.Game.PlayerX ? 8 : -8;
}

void MoveLaserDiver(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  if (e.EnemyParamA == 1) {
    e.EnemyTimer = e.EnemyTimer + 1;
    if (e.EnemyTimer == 5) {
      e.EnemyTimer = 0;
      e.EnemyFrame = e.EnemyFrame + 1;
      if (e.EnemyFrame == 4) e.EnemyFrame = 0;
    }
  }
  if (e.EnemyParamA == 2) {
    e.EnemyTimer = e.EnemyTimer + 1;
    if (e.EnemyTimer == 5) {
      e.EnemyTimer = 0;
      e.EnemyFrame = e.EnemyFrame - 1;
      if (e.EnemyFrame == -1) e.EnemyFrame = 3;
    }
  }
  if (e.EnemyParamA == 0) {
    if (e.EnemyParamB > 0 && e.EnemyX > s.Game.PlayerX) {
      e.EnemyParamA = 2;
      e.EnemyParamB = -e.EnemyParamB;
    }
    if (e.EnemyParamB < 0 && e.EnemyX < s.Game.PlayerX) {
      e.EnemyParamA = 1;
      e.EnemyParamB = -e.EnemyParamB;
    }
    s.LaunchLaser(g, m, LaserDown);
  }
  e.EnemyX = e.EnemyX + e.EnemyParamB;
  e.EnemyY = e.EnemyY + 10;
  if (e.EnemyX < -30 || e.EnemyX > 630 || e.EnemyY > 510) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 3, circler: the formation descends in loops; the first hit on any of it makes the whole
// formation break away in straight lines.
// A: break-away flag; C: sideways step, B its direction of change; E: vertical step, D its
// direction of change (0 growing, 1 shrinking).

void SpawnCircler(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 3)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX;
  e.EnemyY = -80 + 12 * m;
  s.Group[g].GroupTick = 1;  // the next member 7 frames later
  e.EnemyFrame = 0;
  e.EnemyHP = 3;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamB = 1;
  e.EnemyParamC = 14;
  e.EnemyParamD = 0;
  e.EnemyParamE = 0;
}

void MoveCircler(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer == 2) {
    e.EnemyTimer = 0;
    e.EnemyFrame = e.EnemyFrame + 1;
    if (e.EnemyFrame == 4) e.EnemyFrame = 0;
  }
  if (e.EnemyParamA == 0) {
    if (e.EnemyParamB == 0) {
      e.EnemyParamC = e.EnemyParamC + 2;
      if (e.EnemyParamC == 14) e.EnemyParamB = 1;
    } else {
      e.EnemyParamC = e.EnemyParamC - 2;
      if (e.EnemyParamC == -14) e.EnemyParamB = 0;
    }
    if (e.EnemyParamD == 0) {
      e.EnemyParamE = e.EnemyParamE + 2;
      if (e.EnemyParamE == 14) e.EnemyParamD = 1;
    } else {
      e.EnemyParamE = e.EnemyParamE - 2;
      if (e.EnemyParamE == -14) e.EnemyParamD = 0;
    }
  }
  e.EnemyX = e.EnemyX + e.EnemyParamC;
  e.EnemyY = e.EnemyY + e.EnemyParamE + 2;
  if (e.EnemyParamA == 1 && OutsidePlayfield(e)) s.LeavePlayfield(g, m);
  // Released once only, even when it is out on both counts.
  if (e.EnemyState == Alive && e.EnemyY > 550) s.LeavePlayfield(g, m);
  if (e.EnemyState == Alive) s.DrawMember(g, m);
  const int hp = e.EnemyHP;
  s.CheckMemberHits(g, m);
  if (e.EnemyHP != hp) {
    for (int i = 0; i <= s.MemberMax; i++) {
      if (s.Enemy[g][i].EnemyKind == 3) s.Enemy[g][i].EnemyParamA = 1;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Kind 4, carrier: only member 0 is launched; it crawls in, pauses, and sends an aimed fighter
// out of a free member of its own group once per cycle.
// Carrier: EnemyTimer its cycle count, EnemyFrame its phase and picture (0 crawling, 1 and 2
// pausing), A its sideways step, B its climbing flag. Fighter: (A, B) its step, picture 3.

void SpawnCarrier(StageScreen& s, int g, int m) {
  if (m != 0 || !s.MayLaunch(g, m, 4)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 20;
  e.EnemyTimer = -10;
  e.EnemyParamB = 0;
  e.EnemyParamA = e.EnemyX < s.Game.PlayerX ? 3 : -3;
}

// A fighter leaves the carrier into the first free member of the group, whatever that member
// last was; none when every member is busy.
void LaunchFighter(StageScreen& s, int g, int m) {
  const EnemySlot& carrier = s.Enemy[g][m];
  for (int i = 0; i <= s.MemberMax; i++) {
    EnemySlot& f = s.Enemy[g][i];
    if (i == m || f.EnemyState != Free) continue;
    s.Group[g].GroupSpawnReady = 0;
    f.EnemyUsedInWave = 1;
    f.EnemyKind = 4;
    f.EnemyState = Alive;
    f.EnemyX = carrier.EnemyX;
    f.EnemyY = carrier.EnemyY + 30;
    f.EnemyFrame = 3;
    f.EnemyHP = 3;
    double dx = 0;
    double dy = 0;
    s.AimVelocity(f.EnemyX, f.EnemyY, 120, dx, dy);
    f.EnemyParamA = dx;
    f.EnemyParamB = CInt(dy);
    return;
  }
}

void CarrierSteps(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer == 10) {
    e.EnemyTimer = 0;
    e.EnemyFrame = e.EnemyFrame + 1;
    if (e.EnemyFrame == 3) {
      e.EnemyFrame = 0;
      e.EnemyTimer = -10;
      e.EnemyParamA = e.EnemyX < s.Game.PlayerX ? 3 : -3;
    }
  }
  if (e.EnemyFrame == 0) {
    e.EnemyX = e.EnemyX + e.EnemyParamA;
    if (e.EnemyParamB != 0) {
      e.EnemyY = e.EnemyY - 2;
    } else {
      e.EnemyY = e.EnemyY + 2;
    }
  }
  if (e.EnemyFrame == 0 && e.EnemyParamB == 0 && e.EnemyY > s.Group[g].GroupY / 2 + 200) {
    e.EnemyParamB = 1;
  }
  if (e.EnemyFrame == 2 && e.EnemyTimer == 0) LaunchFighter(s, g, m);
}

// Members of kind 4 that were never launched in this wave would wait for ever (only member 0
// launches as a carrier): they are taken out of the wave far below the playfield, where their own
// leaving test frees them, unseen, and releases them with the group's next kind.
void TakeOutUnlaunchedCarriers(StageScreen& s, int g, int m) {
  for (int i = 0; i <= s.MemberMax; i++) {
    EnemySlot& other = s.Enemy[g][i];
    if (i == m || other.EnemyKind != 4 || other.EnemyState != Free ||
        other.EnemyUsedInWave != 0) {
      continue;
    }
    s.Group[g].GroupSpawnReady = 0;
    other.EnemyUsedInWave = 1;
    other.EnemyState = Alive;
    other.EnemyY = 600;
  }
}

void MoveCarrier(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  if (m == 0) {
    CarrierSteps(s, g, m);
  } else {
    e.EnemyX = e.EnemyX + e.EnemyParamA;
    e.EnemyY = e.EnemyY + e.EnemyParamB;
  }
  if (OutsidePlayfield(e)) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
  // Left, destroyed or rammed the ship.
  if (e.EnemyState != Alive) TakeOutUnlaunchedCarriers(s, g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 5, phantom: materialises inside the playfield and drifts towards where the ship was at
// its appearance, faster every 20 frames.
// (A, B): its full step; EnemyFrame: picture and speed grade (a quarter, a third, a half, full).

void SpawnPhantom(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 5)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = 50 + RandomBelow(500);
  e.EnemyY = 40 + RandomBelow(400);
  e.EnemyFrame = 0;
  e.EnemyHP = 2;
  e.EnemyTimer = 0;
  double dx = 0;
  double dy = 0;
  s.AimVelocity(e.EnemyX, e.EnemyY, 40, dx, dy);
  e.EnemyParamA = dx;
  e.EnemyParamB = CInt(dy);
}

void MovePhantom(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer == 20 && e.EnemyFrame < 3) {
    e.EnemyTimer = 0;
    e.EnemyFrame = e.EnemyFrame + 1;
  }
  static constexpr double kDivisor[4] = {4, 3, 2, 1};
  const double divisor = kDivisor[e.EnemyFrame >= 0 && e.EnemyFrame <= 3 ? e.EnemyFrame : 3];
  e.EnemyX = e.EnemyX + e.EnemyParamA / divisor;
  e.EnemyY = e.EnemyY + e.EnemyParamB / divisor;
  if (OutsidePlayfield(e)) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

}  // namespace

const engine::StageData kStage6 = {
    ScreenId::Form7,
    ScreenId::Form6,
    ScreenId::Form8,
    "stage6",
    "ダルマ.JPG",
    "ボス６.JPG",
    {180, 220, 60, 150, 300, 120},
    {MoveArmouredDiver, MoveSwingingLine, MoveLaserDiver, MoveCircler, MoveCarrier, MovePhantom},
    {SpawnArmouredDiver, SpawnSwingingLine, SpawnLaserDiver, SpawnCircler, SpawnCarrier,
     SpawnPhantom},
    6,  // kindsDrawn
    true,
    BossAttack::Fan,
    true,
    engine::MakeStageScreenOf<engine::StageScreen>,
};

}  // namespace bellfire::stages
