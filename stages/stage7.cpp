// Stage 7: the airliners. Two kinds that fly in from the sides four frames apart, a barrier that
// swallows every missile until it has taken 500 of them, the final boss behind it, and the
// all-clear ending after which the program ends.
#include "stages/stage7.h"
#include "stages/stages.h"

#include "engine/random.h"
#include "platform/state_visitor.h"
#include "platform/music.h"

namespace bellfire::stages {

namespace {

using engine::Alive;
using engine::BossKind;
using engine::CInt;
using engine::EnemyGroup;
using engine::EnemySlot;
using engine::StageData;
using engine::StageScreen;

// ---------------------------------------------------------------------------------------------
// Kind 0, side diver: crosses the playfield at 20 pixels a frame and, once past the ship's column,
// drops straight down at 20 a frame. Timer: animation steps; A: sideways step; B: diving.

void SpawnSideDiver(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 0)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  const EnemyGroup& group = s.Group[g];
  e.EnemyY = group.GroupY;
  e.EnemyX = group.GroupSide != 0 ? 630 : -30;
  e.EnemyParamA = group.GroupSide != 0 ? -20 : 20;
  e.EnemyFrame = 0;
  e.EnemyHP = 2;
  e.EnemyTimer = 0;
  e.EnemyParamB = 0;
}

void MoveSideDiver(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer == 3) {
    e.EnemyTimer = 0;
    e.EnemyFrame = e.EnemyFrame + 1;
    if (e.EnemyFrame == 4) e.EnemyFrame = 0;
  }
  if (e.EnemyParamB == 1) e.EnemyY = e.EnemyY + 20;
  if (e.EnemyParamB == 0) {
    e.EnemyX = e.EnemyX + e.EnemyParamA;
    const int px = s.Game.PlayerX;
    if ((e.EnemyParamA == 20 && e.EnemyX > px) || (e.EnemyParamA == -20 && e.EnemyX < px)) {
      e.EnemyParamB = 1;
    }
  }
  if (e.EnemyX < -30 || e.EnemyX > 630 || e.EnemyY > 510) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 1, hook: flies in sideways at 20 a frame and, past its turning column, bends down in a
// quarter turn of 10 frames. A: animation direction; Timer: animation steps; B: sideways step;
// C: vertical step; D: turning; E: the turning column.

void SpawnHook(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 1)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  const EnemyGroup& group = s.Group[g];
  e.EnemyY = group.GroupY;
  e.EnemyX = group.GroupSide != 0 ? 630 : -30;
  e.EnemyParamB = group.GroupSide != 0 ? -20 : 20;
  e.EnemyFrame = 0;
  e.EnemyHP = 2;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamC = 0;
  e.EnemyParamD = 0;
  // The first member of the wave turns furthest into the playfield.
  e.EnemyParamE = group.GroupSide != 0 ? group.GroupX + (m - 1.5) * 60
                                       : group.GroupX - (m - 1.5) * 60;
}

void MoveHook(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  // Pictures 0, 1, 2, 3 three frames each, then back 2, 1, 0 five frames each.
  if (e.EnemyParamA == 0) {
    e.EnemyTimer = e.EnemyTimer + 1;
    if (e.EnemyTimer == 3) {
      e.EnemyTimer = 0;
      e.EnemyFrame = e.EnemyFrame + 1;
      if (e.EnemyFrame == 3) e.EnemyParamA = 1;
    }
  } else if (e.EnemyParamA == 1) {
    e.EnemyTimer = e.EnemyTimer + 1;
    if (e.EnemyTimer == 5) {
      e.EnemyTimer = 0;
      e.EnemyFrame = e.EnemyFrame - 1;
      if (e.EnemyFrame == 0) e.EnemyParamA = 0;
    }
  }
  e.EnemyX = e.EnemyX + e.EnemyParamB;
  e.EnemyY = e.EnemyY + e.EnemyParamC;
  if ((e.EnemyParamB == 20 && e.EnemyX > e.EnemyParamE) ||
      (e.EnemyParamB == -20 && e.EnemyX < e.EnemyParamE)) {
    e.EnemyParamD = 1;
  }
  if (e.EnemyParamD == 1 && e.EnemyParamC < 20) {
    e.EnemyParamC = e.EnemyParamC + 2;
    e.EnemyParamB = e.EnemyParamB < 0 ? e.EnemyParamB + 2 : e.EnemyParamB - 2;
  }
  if (e.EnemyX < -30 || e.EnemyX > 630 || e.EnemyY > 510) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

}  // namespace

const engine::StageData kStage7 = {
    ScreenId::Form8,
    ScreenId::Form7,
    ScreenId::End,
    "stage7",
    "飛行機.JPG",
    "barrier.JPG",
    {80, 150, 0, 0, 0, 0},
    {MoveSideDiver, MoveHook, nullptr, nullptr, nullptr, nullptr},
    {SpawnSideDiver, SpawnHook, nullptr, nullptr, nullptr, nullptr},
    2,  // kindsDrawn: waves draw kinds 0 and 1 only
    false,
    engine::BossAttack::Spray,
    false,
    engine::MakeStageScreenOf<Form8>,
};

Form8::Form8(const engine::StageData& data, ScreenSet& screens) : StageScreen(data, screens) {}

// ---------------------------------------------------------------------------------------------
// Set-up

// Picture16 holds the barrier tile; the final boss's pictures come before it.
bool Form8::LoadBossSprites() {
  // The final boss: core, lower parts, middle parts and side guns, upper parts.
  struct BossFile {
    const char* file;
    host::Picture* slot;
  };
  const BossFile files[] = {
      {"stage7/bos1-1.JPG", &Picture12[0]},   {"stage7/bos1-2.JPG", &Picture12[1]},
      {"stage7/bos2-1-1.JPG", &Picture13[0]}, {"stage7/bos2-2-1.JPG", &Picture13[1]},
      {"stage7/bos2-1-2.JPG", &Picture13[2]}, {"stage7/bos2-2-2.JPG", &Picture13[3]},
      {"stage7/bos3-1.JPG", &Picture13[4]},   {"stage7/bos3-2.JPG", &Picture13[5]},
      {"stage7/bos4-1-1.JPG", &Picture14[0]}, {"stage7/bos4-2-1.JPG", &Picture14[1]},
      {"stage7/bos4-1-2.JPG", &Picture14[2]}, {"stage7/bos4-2-2.JPG", &Picture14[3]},
      {"stage7/bos6-1.JPG", &Picture14[4]},   {"stage7/bos6-2.JPG", &Picture14[5]},
      {"stage7/bos5-1-1.JPG", &Picture15[0]}, {"stage7/bos5-2-1.JPG", &Picture15[1]},
      {"stage7/bos5-1-2.JPG", &Picture15[2]}, {"stage7/bos5-2-2.JPG", &Picture15[3]},
  };
  for (const BossFile& f : files) {
    if (!LoadSprite(f.file, *f.slot)) return false;
  }
  if (!StageScreen::LoadBossSprites()) return false;
  return LoadSprite("stage7/all Clear.JPG", Picture19);
}

// The final boss as it waits above the barrier: its drift codes are drawn at load.
void Form8::SetUpStageValues() {
  Boss = FinalBoss{};
  Boss.CoreMoveX = RandomBelow(3);
  Boss.CoreMoveY = RandomBelow(3);
}

// ---------------------------------------------------------------------------------------------
// Phases 6, 7, 8 and 11 as this screen has them

void Form8::ShipPhase() {
  if (EndingStage != 0) {
    EndingStep();
  } else {
    UpdateShip();
  }
}

void Form8::MissilePhase() { UpdateMissiles(EndingStage == 0); }

// The clock only counts here: it never turns negative, so it never ends the stage.
void Form8::AdvanceStageClock() { StageClock = StageClock + 1; }

// Once the core is destroyed the scenery stands still; exploding landmarks sink on.
bool Form8::IntactLandmarksScroll() const { return !CoreDestroyed(); }

// ---------------------------------------------------------------------------------------------
// Phase 9: the enemies (9a), the barrier (9b), the final boss (9c)

void Form8::UpdateEnemies() {
  StageScreen::UpdateEnemies();
  UpdateBarrier();
  FinalBossStep();
}

// Members of a wave enter four frames apart: just below the standing barrier, or from above
// the playfield once it has broken.
void Form8::GroupTickStep(int g) {
  EnemyGroup& group = Group[g];
  group.GroupTick = group.GroupTick + 1;
  group.GroupX = group.GroupX + ParallaxShift;
  if (group.GroupTick >= 4) {
    group.GroupTick = 0;
    group.GroupSpawnReady = 1;
    bool allFree = true;
    for (int m = 0; m <= MemberMax; m++) {
      if (Enemy[g][m].EnemyState != engine::Free) allFree = false;
    }
    if (allFree) {
      for (int m = 0; m <= MemberMax; m++) Enemy[g][m].EnemyUsedInWave = 0;
      group.GroupX = 50 + RandomBelow(500);
      group.GroupSide = RandomBelow(2);
      group.GroupY = BarrierState == 0 ? BarrierY + 60 : -30;
      group.GroupNextKind = RandomBelow(Data.kindsDrawn);
    }
  }
}

// After the core's destruction a released member is never launched again.
void Form8::ReleaseMember(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  e.EnemyKind = Group[g].GroupNextKind;
  if (CoreDestroyed()) e.EnemyKind = BossKind;
}

void Form8::UpdateBarrier() {
  if (BarrierState >= 2) return;
  FillPlayfield(0, BarrierY - 30, 600, BarrierY + 30, 0);
  BarrierScroll = BarrierScroll + (BarrierState == 0 ? 5 : 15);
  if (BarrierScroll >= 60) BarrierScroll = BarrierScroll - 60;
  if (BarrierY < 150) BarrierY = BarrierY + 1;
  if (BarrierState == 1) {
    BarrierCount = BarrierCount + 1;
    if (BarrierCount >= 100) {
      BarrierState = 2;
      BarrierY = 500;
    }
  } else if (BarrierState == 0) {
    // Every missile that reaches the band is swallowed, one a frame, wherever it is sideways.
    MissileTaken = 0;
    for (int k = 0; k <= 3; k++) {
      if (Game.MissileActive[k] == 1 && MissileTaken == 0 && BarrierY - 70 < Game.MissileY[k] &&
          Game.MissileY[k] < BarrierY + 70) {
        MissileTaken = 1;
        RemoveMissile(k);
        BarrierCount = BarrierCount + 1;
        if (BarrierCount >= 500) {
          BarrierState = 1;
          BarrierCount = 0;
          BossMusicStarted = 1;
          SwitchMusic(Game, BossMusicFile);
        }
      }
    }
    // Touching the band costs the life, invulnerable or not.
    if (Game.PlayerY - 50 < BarrierY && BarrierY < Game.PlayerY + 50 && PlayerHit == 0 &&
        DeathStep == 0) {
      KillShip();
    }
  }
  if (BarrierState < 2) {
    for (int i = 0; i <= 10; i++) DrawAt(Picture16, 60 * i - BarrierScroll, BarrierY - 30);
  }
}

void Form8::KillShip() {
  PlayerHit = 1;
  Game.Energy = 0;
  DrawEnergyBar();
}

// ---------------------------------------------------------------------------------------------
// The ending

void Form8::StartEnding() {
  StopMusic(Game);
  EndingStepX = (300 - Game.PlayerX) / 100.0;
  EndingStepY = (240 - Game.PlayerY) / 100.0;
  EndingShipX = Game.PlayerX;
  EndingShipY = Game.PlayerY;
  EndingStage = 1;
  Command1.Visible = false;
}

void Form8::EndingStep() {
  if (EndingStage == 1) {
    // The ship glides to the centre in 100 frames.
    EraseBox(Game.PlayerX, Game.PlayerY, 30);
    EndingShipX = EndingShipX + EndingStepX;
    EndingShipY = EndingShipY + EndingStepY;
    Game.PlayerX = CInt(EndingShipX);
    Game.PlayerY = CInt(EndingShipY);
    DrawSprite(Picture2, Game.PlayerX, Game.PlayerY, 30);
    EndingCounter = EndingCounter + 1;
    if (EndingCounter >= 100) {
      EndingStage = 2;
      AllClearY = 500;
    }
  } else if (EndingStage == 2) {
    // The all-clear picture rises from y 500 to y −100; then the game is over for good.
    FillPlayfield(80, AllClearY + 77, 520, AllClearY + 77, 0);
    AllClearY = AllClearY - 1;
    DrawSprite(Picture2, 300, 240, 30);
    DrawAt(Picture19, 80, AllClearY);
    EndingCounter = EndingCounter + 1;
    if (EndingCounter >= 700) {
      leavingTo_ = ScreenId::End;
      leaving_ = true;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Values by name

void Form8::VisitState(StateVisitor& v) {
  StageScreen::VisitState(v);

  v.BeginObject("barrier");
  v.Int("BarrierState", BarrierState);
  v.Int("BarrierY", BarrierY);
  v.Int("BarrierScroll", BarrierScroll);
  v.Int("BarrierCount", BarrierCount);
  v.EndObject();

  v.BeginObject("ending");
  v.Int("EndingStage", EndingStage);
  v.Real("EndingStepX", EndingStepX);
  v.Real("EndingStepY", EndingStepY);
  v.Real("EndingShipX", EndingShipX);
  v.Real("EndingShipY", EndingShipY);
  v.Int("EndingCounter", EndingCounter);
  v.Int("AllClearY", AllClearY);
  v.EndObject();

  v.BeginObject("core");
  v.Real("CoreX", Boss.CoreX);
  v.Real("CoreY", Boss.CoreY);
  v.Int("CorePhase", Boss.CorePhase);
  v.Int("CoreTimer", Boss.CoreTimer);
  v.Int("CoreHP", Boss.CoreHP);
  v.Int("CoreMoveX", Boss.CoreMoveX);
  v.Int("CoreMoveY", Boss.CoreMoveY);
  v.Int("CoreTurnX", Boss.CoreTurnX);
  v.Int("CoreTurnY", Boss.CoreTurnY);
  v.Int("CorePicture", Boss.CorePicture);
  v.Int("DebrisTimer", Boss.DebrisTimer);
  v.EndObject();

  v.BeginTable("parts", kParts, 0);
  for (int i = 0; i < kParts; i++) {
    FinalBossPart& p = Boss.Parts[i];
    v.BeginRecord(i, -1);
    v.Int("PartState", p.PartState);
    v.Int("PartHP", p.PartHP);
    v.Real("PartX", p.PartX);
    v.Real("PartY", p.PartY);
    v.Int("PartHalfW", p.PartHalfW);
    v.Int("PartHalfH", p.PartHalfH);
    v.Real("GunX", p.GunX);
    v.Real("GunY", p.GunY);
    v.Int("PartPose", p.PartPose);
    v.Int("PartPoseTimer", p.PartPoseTimer);
    v.EndRecord();
  }
  v.EndTable();

  v.BeginTable("debris", kDebris, 0);
  for (int i = 0; i < kDebris; i++) {
    CoreDebris& d = Boss.Debris[i];
    v.BeginRecord(i, -1);
    v.Real("DebrisX", d.DebrisX);
    v.Real("DebrisY", d.DebrisY);
    v.Int("DebrisStep", d.DebrisStep);
    v.Int("DebrisFrames", d.DebrisFrames);
    v.EndRecord();
  }
  v.EndTable();
}

}  // namespace bellfire::stages
