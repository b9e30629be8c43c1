// Stage 7, the screen Form8: the final stage. Two kinds that fly in from the sides, a barrier
// across the playfield that takes 500 hits, the final boss behind it, and the all-clear ending
// after which the program ends.
#pragma once

#include "engine/stage_screen.h"
#include "stages/final_boss.h"

namespace bellfire::stages {

class Form8 : public engine::StageScreen {
 public:
  Form8(const engine::StageData& data, ScreenSet& screens);

  void VisitState(StateVisitor& visitor) override;

  // ---- the screen's own sprite bank (besides the common slots) ----
  host::Picture Picture12[2];  // core, core flashing
  host::Picture Picture13[6];  // lower parts 8, 9: bodies in both poses, then their guns
  host::Picture Picture14[6];  // middle parts 4..7: bodies in both poses, then the side guns
  host::Picture Picture15[4];  // upper parts 0..3: bodies in both poses
  host::Picture Picture19;     // all clear
  // Picture16 holds the barrier tile.

  // ---- the barrier ----
  int BarrierState = 0;  // 0 intact, 1 broken (still shown, scrolling fast), 2 gone
  int BarrierY = -40;    // centre line; 500 once gone
  int BarrierScroll = 0;
  int BarrierCount = 0;  // hits taken while intact; frames since breaking while broken

  // ---- the ending ----
  int EndingStage = 0;  // 0 playing, 1 the ship glides to the centre, 2 all clear rises
  double EndingStepX = 0;
  double EndingStepY = 0;
  // Where the gliding ship really is: the ship's own position is whole, its steps are not.
  double EndingShipX = 0;
  double EndingShipY = 0;
  int EndingCounter = 0;
  int AllClearY = 0;

  // ---- the final boss ----
  FinalBoss Boss;

  bool CoreDestroyed() const { return Boss.CoreDestroyed(); }

  // Phase 9b and 9c.
  void UpdateBarrier();
  void FinalBossStep();
  // The core's explosion has run out: the ship glides to the centre, then the all clear.
  void StartEnding();
  void EndingStep();

  // ---- the enemy rhythm and release rule of this screen ----
  void UpdateEnemies() override;
  void GroupTickStep(int g) override;
  void ReleaseMember(int g, int m) override;

 protected:
  bool LoadBossSprites() override;
  void SetUpStageValues() override;
  void ShipPhase() override;
  void MissilePhase() override;
  void AdvanceStageClock() override;
  bool IntactLandmarksScroll() const override;

 private:
  void CoreStep();
  void CoreExplosion();
  void DebrisStep();
  void CoreFight();
  void CoreLaser();
  void PartStep(int i);
  void PlacePart(int i);
  bool PartTakesMissile(int i, int k) const;
  bool PartTouchesShip(int i) const;
  void DrawPart(int i);
  void KillShip();
};

}  // namespace bellfire::stages
