// Stage 4: the antlion pits. A zig-zagging sinker, a leader with its circling escorts, a
// laser-firing wobbler, a squad that closes in from four sides and spirals, a column that turns
// as one body, a dasher that stops to aim, and a fan-firing boss.
#include "stages/stages.h"

#include <cmath>

#include "engine/random.h"
#include "engine/stage_screen.h"

namespace bellfire::stages {

namespace {

using engine::Alive;
using engine::BossAttack;
using engine::EnemySlot;
using engine::Free;
using engine::StageData;
using engine::OutsidePlayfield;
using engine::StageScreen;

// A value swinging by 1 between −limit and limit: up while its flag is 0, down while it is 1.
template <typename Value>
void Swing(Value& value, double& flag, int limit) {
  if (flag == 0) {
    value = value + 1;
    if (value == limit) flag = 1;
  } else {
    value = value - 1;
    if (value == -limit) flag = 0;
  }
}

// Member 0 of the group, while it still leads a wave of this kind.
bool LeaderAlive(const StageScreen& s, int g, int kind) {
  const EnemySlot& leader = s.Enemy[g][0];
  return leader.EnemyState == Alive && leader.EnemyKind == kind;
}

// ---------------------------------------------------------------------------------------------
// Kind 0, zig-zag sinker: sinks 2 a frame, dashing 10 a frame sideways in turn with pauses.
// A: frames of the current leg (−25..24); B: leg (−2, −1, 0, 1: dashing on −1 and 1).

void SpawnZigZag(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 0)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = 300 + std::floor((300 - s.Game.PlayerX) / 6.0);
  e.EnemyY = -30;
  s.Group[g].GroupTick = -16;
  e.EnemyFrame = 0;
  e.EnemyHP = 2;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamB = s.Group[g].GroupSide != 0 ? 1 : -1;
}

void MoveZigZag(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m, 10);
  e.EnemyParamA = e.EnemyParamA + 1;
  if (e.EnemyParamA == 25) {
    e.EnemyParamA = -25;
    e.EnemyParamB = e.EnemyParamB + 1;
    if (e.EnemyParamB == 2) e.EnemyParamB = -2;
  }
  e.EnemyY = e.EnemyY + 2;
  if (e.EnemyParamB == -1 || e.EnemyParamB == 1) e.EnemyX = e.EnemyX + 10 * e.EnemyParamB;
  if (e.EnemyY > 510) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 1, leader and escorts. The leader (member 0) sinks 2 a frame and edges towards the ship;
// it shows its damage. Each escort circles 110 pixels above it and flies off in its last
// direction when the leader is gone.
// Leader: A sideways step; B survived hits towards the next damage picture; timer 1.
// Escort: B, D its sideways and vertical swing (flags A, C); timer 1 once the leader is gone.

void SpawnLeader(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 1)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  s.Group[g].GroupTick = -11;
  if (m == 0) {
    e.EnemyX = s.Group[g].GroupX;
    e.EnemyY = -30;
    e.EnemyFrame = 0;
    e.EnemyHP = 5;
    e.EnemyTimer = 1;
    e.EnemyParamA = 0;
    e.EnemyParamB = 0;
  } else {
    const EnemySlot& leader = s.Enemy[g][0];
    e.EnemyX = leader.EnemyX;
    e.EnemyY = leader.EnemyY - 110;
    e.EnemyFrame = 3;
    e.EnemyHP = 6;
    e.EnemyTimer = 0;
    e.EnemyParamA = 0;
    e.EnemyParamB = -15;
    e.EnemyParamC = 0;
    e.EnemyParamD = 0;
  }
}

void MoveLeader(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  if (m == 0) {
    e.EnemyParamA = 0;
    if (e.EnemyX < s.Game.PlayerX - 30) {
      e.EnemyParamA = 1;
    } else if (e.EnemyX > s.Game.PlayerX + 30) {
      e.EnemyParamA = -1;
    }
    e.EnemyX = e.EnemyX + e.EnemyParamA;
    e.EnemyY = e.EnemyY + 2;
  } else {
    if (e.EnemyTimer == 0) {
      Swing(e.EnemyParamB, e.EnemyParamA, 15);
      Swing(e.EnemyParamD, e.EnemyParamC, 15);
    }
    const double dx = s.Enemy[g][0].EnemyParamA + e.EnemyParamB;
    double dy = e.EnemyParamD + 2;
    // An escort left behind with no step at all would hang where it is for ever and hold up
    // its group's waves: it sinks with the formation's speed instead.
    if (e.EnemyTimer != 0 && dx == 0 && dy == 0) dy = 2;
    e.EnemyX = e.EnemyX + dx;
    e.EnemyY = e.EnemyY + dy;
    if (!LeaderAlive(s, g, 1)) e.EnemyTimer = 1;
  }
  if (e.EnemyTimer != 0 && OutsidePlayfield(e)) s.LeavePlayfield(g, m);
  if (e.EnemyState == Alive) s.DrawMember(g, m);
  const int hpBefore = e.EnemyHP;
  s.CheckMemberHits(g, m);
  // The leader's picture shows its damage: one step for every second hit it survives.
  if (m == 0 && e.EnemyState == Alive && e.EnemyHP < hpBefore) {
    e.EnemyParamB = e.EnemyParamB + 1;
    if (e.EnemyParamB == 2) {
      e.EnemyParamB = 0;
      if (e.EnemyFrame < 3) e.EnemyFrame = e.EnemyFrame + 1;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Kind 2, wobbler: drifts down on two swings with a little jitter and fires lasers at the
// ship's side. B, D: sideways and vertical swing (flags A, C).

void SpawnWobbler(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 2)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = 50 + RandomBelow(500);
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 2;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamB = -10;
  e.EnemyParamC = 0;
  e.EnemyParamD = 0;
}

void MoveWobbler(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m, 2);
  Swing(e.EnemyParamB, e.EnemyParamA, 10);
  Swing(e.EnemyParamD, e.EnemyParamC, 10);
  e.EnemyX = e.EnemyX + e.EnemyParamB + RandomBelow(5) - 2;
  e.EnemyY = e.EnemyY + e.EnemyParamD + RandomBelow(2) + 1;
  if (RandomBelow(10) == 0) s.LaunchLaser(g, m, s.LaserTowardsShip(e));
  if (OutsidePlayfield(e)) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 3, spiral squad: the four members close in from the four sides at once, then spiral
// about the middle with a shrinking swing until they fly off.
// A: entry direction (= member number) while below 4, then 4 (5 for the frame of a turn);
// B: entry frames; BossDestroyed: the swing amplitude; D, F: sideways and vertical step
// (flags C, E).

struct SquadStart {
  double x, y, c, d, e, f;
};
constexpr SquadStart kSquad[4] = {
    {90, -90, 0, 0, 1, 14.5},
    {-30, 450, 1, 14.5, 1, 0},
    {510, 570, 1, 0, 0, -14.5},
    {630, 30, 0, -14.5, 0, 0},
};

void SpawnSpiralSquad(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 3)) return;
  s.LaunchMember(g, m);
  s.Group[g].GroupSpawnReady = 1;  // the whole squad in this frame
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyFrame = 0;
  e.EnemyHP = 3;
  e.EnemyTimer = 0;
  e.EnemyParamA = m;
  e.EnemyParamB = 0;
  e.BossDestroyed = 14.5;
  const SquadStart& start = kSquad[m];
  e.EnemyX = start.x;
  e.EnemyY = start.y;
  e.EnemyParamC = start.c;
  e.EnemyParamD = start.d;
  e.EnemyParamE = start.e;
  e.EnemyParamF = start.f;
}

// One step of a spiral swing by 0.5 towards ±amplitude; true when it reaches it and turns.
bool SpiralStep(double& value, double& flag, double amplitude) {
  if (flag == 0) {
    value = value + 0.5;
    if (value == amplitude) {
      flag = 1;
      return true;
    }
  } else {
    value = value - 0.5;
    if (value == -amplitude) {
      flag = 0;
      return true;
    }
  }
  return false;
}

void MoveSpiralSquad(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m, 3);
  if (e.EnemyParamA < 4) {
    if (e.EnemyParamA == 0) e.EnemyY = e.EnemyY + 10;
    if (e.EnemyParamA == 1) e.EnemyX = e.EnemyX + 10;
    if (e.EnemyParamA == 2) e.EnemyY = e.EnemyY - 10;
    if (e.EnemyParamA == 3) e.EnemyX = e.EnemyX - 10;
    e.EnemyParamB = e.EnemyParamB + 1;
    if (e.EnemyParamB == 33) e.EnemyParamA = 4;
  }
  if (e.EnemyParamA > 3) {
    if (SpiralStep(e.EnemyParamD, e.EnemyParamC, e.BossDestroyed)) {
      e.EnemyParamA = e.EnemyParamA + 1;
    }
    if (SpiralStep(e.EnemyParamF, e.EnemyParamE, e.BossDestroyed)) {
      e.EnemyParamA = e.EnemyParamA + 1;
    }
    e.EnemyX = e.EnemyX + e.EnemyParamD;
    e.EnemyY = e.EnemyY + e.EnemyParamF;
    if (e.EnemyParamA == 5) {
      e.EnemyParamA = 4;
      e.BossDestroyed = e.BossDestroyed - 1;
    }
  }
  if (e.EnemyParamA > 3 &&
      (e.EnemyX < -30 || e.EnemyX > 630 || e.EnemyY < 30 || e.EnemyY > 510)) {
    s.LeavePlayfield(g, m);
  }
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 4, column: four members 120 pixels apart behind a leader that picks a new direction
// whenever it passes its target; the others copy its direction in the same frame.
// EnemyFrame: direction and picture (0 down, 1 up, 2 right, 3 left); timer: the leader's picks.

void SpawnColumn(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 4)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX;
  e.EnemyY = -(3 - m) * 120;
  if (m == 3) s.Group[g].GroupY = 20 + RandomBelow(20);
  e.EnemyFrame = 0;
  e.EnemyHP = 3;
  e.EnemyTimer = 0;
}

// A pick of the leader: a random direction, kept off the edges, and the target beyond it.
void PickDirection(StageScreen& s, int g, EnemySlot& e) {
  engine::EnemyGroup& group = s.Group[g];
  e.EnemyTimer = e.EnemyTimer + 1;
  e.EnemyFrame = RandomBelow(4);
  if (e.EnemyY < 50) {
    e.EnemyFrame = 0;
  } else if (e.EnemyY > 430) {
    e.EnemyFrame = 1;
  }
  if (e.EnemyX < 50) {
    e.EnemyFrame = 2;
  } else if (e.EnemyX > 550) {
    e.EnemyFrame = 3;
  }
  switch (e.EnemyFrame) {
    case 0: group.GroupY = e.EnemyY + RandomBelow(50) + 50; break;
    case 1: group.GroupY = e.EnemyY - RandomBelow(50) - 50; break;
    case 2: group.GroupX = e.EnemyX + RandomBelow(50) + 50; break;
    case 3: group.GroupX = e.EnemyX - RandomBelow(50) - 50; break;
    default: break;
  }
}

void MoveColumn(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  const engine::EnemyGroup& group = s.Group[g];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  const bool leaderAlive = LeaderAlive(s, g, 4);
  if (m == 0) {
    const bool passed = (e.EnemyFrame == 0 && e.EnemyY > group.GroupY) ||
                        (e.EnemyFrame == 1 && e.EnemyY < group.GroupY) ||
                        (e.EnemyFrame == 2 && e.EnemyX > group.GroupX) ||
                        (e.EnemyFrame == 3 && e.EnemyX < group.GroupX);
    if (passed && e.EnemyTimer < 10) {
      const int before = e.EnemyFrame;
      PickDirection(s, g, e);
      for (int again = 0; again < 2 && e.EnemyFrame == before; again++) PickDirection(s, g, e);
    }
  } else if (leaderAlive) {
    e.EnemyFrame = s.Enemy[g][0].EnemyFrame;
    e.EnemyTimer = s.Enemy[g][0].EnemyTimer;
  }
  switch (e.EnemyFrame) {
    case 0: e.EnemyY = e.EnemyY + 5; break;
    case 1: e.EnemyY = e.EnemyY - 5; break;
    case 2: e.EnemyX = e.EnemyX + 5; break;
    case 3: e.EnemyX = e.EnemyX - 5; break;
    default: break;
  }
  // A column that has lost its leader turns no more: its members leave once out of sight.
  if ((e.EnemyTimer > 9 || !leaderAlive) && OutsidePlayfield(e)) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 5, dasher: dashes 10 a frame diagonally, stops and aims at the ship's quarter, ten times.
// EnemyFrame: diagonal (0 down-right, 1 down-left, 2 up-right, 3 up-left); timer: frames of the
// current dash or stop; A: 1 while stopped; B: changes so far.

void SpawnDasher(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 5)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = 50 + RandomBelow(500);
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 1;
  e.EnemyTimer = 20 + RandomBelow(20);
  e.EnemyParamA = 0;
  e.EnemyParamB = 0;
}

void MoveDasher(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  if (e.EnemyParamA == 0) {
    constexpr double kStep[4][2] = {{10, 10}, {-10, 10}, {10, -10}, {-10, -10}};
    if (e.EnemyFrame >= 0 && e.EnemyFrame <= 3) {
      e.EnemyX = e.EnemyX + kStep[e.EnemyFrame][0];
      e.EnemyY = e.EnemyY + kStep[e.EnemyFrame][1];
    }
  }
  e.EnemyTimer = e.EnemyTimer - 1;
  if (e.EnemyTimer == 0 && e.EnemyParamB < 10) {
    e.EnemyTimer = 20 + RandomBelow(20);
    e.EnemyParamB = e.EnemyParamB + 1;
    e.EnemyParamA = e.EnemyParamA == 0 ? 1 : 0;
    if (e.EnemyParamA == 1) {
      const int px = s.Game.PlayerX;
      const int py = s.Game.PlayerY;
      if (e.EnemyX < px && e.EnemyY < py) {
        e.EnemyFrame = 0;
      } else if (e.EnemyX > px && e.EnemyY < py) {
        e.EnemyFrame = 1;
      } else if (e.EnemyX < px && e.EnemyY > py) {
        e.EnemyFrame = 2;
      } else if (e.EnemyX > px && e.EnemyY > py) {
        e.EnemyFrame = 3;
      }
    }
  }
  if (e.EnemyParamB > 9 && OutsidePlayfield(e)) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

}  // namespace

const engine::StageData kStage4 = {
    ScreenId::Form5,
    ScreenId::Form4,
    ScreenId::Form6,
    "stage4",
    "アリジゴク.JPG",
    "ボス４.JPG",
    {60, 250, 180, 150, 200, 40},
    {MoveZigZag, MoveLeader, MoveWobbler, MoveSpiralSquad, MoveColumn, MoveDasher},
    {SpawnZigZag, SpawnLeader, SpawnWobbler, SpawnSpiralSquad, SpawnColumn, SpawnDasher},
    6,  // kindsDrawn
    true,
    BossAttack::Fan,
    false,
    engine::MakeStageScreenOf<engine::StageScreen>,
};

}  // namespace bellfire::stages
