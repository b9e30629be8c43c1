// The enemy table (phase 9): the groups' rhythm, the members' steps and explosions, the
// routines the stages' kind handlers and spawners share, and the members' two hit tests.
#include "engine/stage_screen.h"

#include <cmath>

#include "engine/random.h"
#include "platform/sound.h"

namespace bellfire::engine {

// The comparisons are strict, so a centre at exactly -30 or 630 still counts as inside.
bool OutsidePlayfield(const EnemySlot& e) {
  return e.EnemyX < -30 || e.EnemyX > 630 || e.EnemyY < -30 || e.EnemyY > 510;
}

// Phase 9: enemies

void StageScreen::UpdateEnemies() {
  for (int g = 0; g <= GroupMax; g++) {
    // The group goes first, so a launch permission granted on this tick is already there for its
    // members in the same frame.
    GroupTickStep(g);
    for (int m = 0; m <= MemberMax; m++) MemberStep(g, m);
  }
}

void StageScreen::GroupTickStep(int g) {
  EnemyGroup& group = Group[g];
  group.GroupTick = group.GroupTick + 1;
  group.GroupX = group.GroupX + ParallaxShift;
  if (group.GroupTick == 8) {
    group.GroupTick = 0;
    group.GroupSpawnReady = 1;
    bool allFree = true;
    for (int m = 0; m <= MemberMax; m++) {
      if (Enemy[g][m].EnemyState != Free) allFree = false;
    }
    // A new wave waits until every slot is Free, so a member still exploding holds it back. The
    // kind drawn here reaches a member through ReleaseMember, when that member next leaves or
    // dies, not at this point.
    if (allFree) {
      for (int m = 0; m <= MemberMax; m++) Enemy[g][m].EnemyUsedInWave = 0;
      group.GroupX = 50 + RandomBelow(500);
      group.GroupY = 40 + RandomBelow(400);
      group.GroupSide = RandomBelow(2);
      group.GroupNextKind = RandomBelow(Data.kindsDrawn);
    }
  }
}

// Handlers run before spawners, so a member launched here is first moved by its handler in the
// next frame. An explosion that ends in this step leaves the slot Free in time for the spawners
// below. They are called for each member whatever its kind or state, so they have to do their own
// filtering, as MayLaunch does.
void StageScreen::MemberStep(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  if (e.EnemyState > 1) MemberExplosionStep(g, m);
  for (int k = 0; k < kKindSlots; k++) {
    if (e.EnemyKind == k && e.EnemyState == Alive && Data.kindHandler[k] != nullptr) {
      Data.kindHandler[k](*this, g, m);
    }
  }
  if (Data.hasBoss && e.EnemyKind == BossKind && e.EnemyState == Alive) BossHandler(g, m);
  for (int k = 0; k < kKindSlots; k++) {
    if (Data.spawner[k] != nullptr) Data.spawner[k](*this, g, m);
  }
  if (Data.hasBoss) BossSpawner(g, m);
}

// While a member explodes, EnemyHP serves as a frame counter and must start at 0, as
// CheckMemberHits leaves it. Ten steps show one picture: frame 0 lasts until the tenth step, and
// the sixtieth brings EnemyFrame to 6, which frees the slot.
void StageScreen::MemberExplosionStep(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  e.EnemyX = e.EnemyX + ParallaxShift;
  FillPlayfield(CInt(e.EnemyX - 31), CInt(e.EnemyY - 31), CInt(e.EnemyX + 30),
                CInt(e.EnemyY + 30), 0);
  e.EnemyHP = e.EnemyHP + 1;
  if (e.EnemyHP == 10) {
    e.EnemyHP = 0;
    e.EnemyFrame = e.EnemyFrame + 1;
  }
  if (e.EnemyFrame == 6) {
    e.EnemyState = Free;
    EraseBox(e.EnemyX, e.EnemyY, 30);
  } else if (const host::Picture* picture = Frame(Picture4, e.EnemyFrame)) {
    DrawSprite(*picture, e.EnemyX, e.EnemyY, 30);
  }
}

// Gives the slot its next kind but leaves its state alone, so it can be called while the member
// still explodes. Past clock 3000 the boss kind replaces whatever the group drew, and the flag
// lets the music switch happen once.
void StageScreen::ReleaseMember(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  e.EnemyKind = Group[g].GroupNextKind;
  if (StageClock > 3000) {
    e.EnemyKind = BossKind;
    if (BossMusicStarted == 0) {
      BossMusicStarted = 1;
      SwitchMusic(Game, BossMusicFile);
    }
  }
}

bool StageScreen::MayLaunch(int g, int m, int k) const {
  const EnemySlot& e = Enemy[g][m];
  return e.EnemyKind == k && e.EnemyState == Free && Group[g].GroupSpawnReady == 1 &&
         e.EnemyUsedInWave == 0;
}

void StageScreen::LaunchMember(int g, int m) {
  Enemy[g][m].EnemyState = Alive;
  Group[g].GroupSpawnReady = 0;
  Enemy[g][m].EnemyUsedInWave = 1;
}

void StageScreen::LeavePlayfield(int g, int m) {
  Enemy[g][m].EnemyState = Free;
  ReleaseMember(g, m);
}

void StageScreen::StepAnimation(int g, int m, int every) {
  EnemySlot& e = Enemy[g][m];
  e.EnemyTimer = e.EnemyTimer + 1;
  // The test is for equality, so the timer must start below `every`. With `every` at 5, the four
  // frames take 20 calls to come round.
  if (e.EnemyTimer == every) {
    e.EnemyTimer = 0;
    e.EnemyFrame = e.EnemyFrame + 1;
    if (e.EnemyFrame == 4) e.EnemyFrame = 0;
  }
}

int StageScreen::LaserTowardsShip(const EnemySlot& e) const {
  const int px = Game.PlayerX;
  const int py = Game.PlayerY;
  // Level with the ship on either axis, one of the two directions would be undefined, so the last
  // type is kept.
  if (e.EnemyX == px || e.EnemyY == py) return LastLaserType;
  const bool vertical = RandomBelow(2) != 0;
  if (vertical) return e.EnemyY < py ? LaserDown : LaserUp;
  return e.EnemyX < px ? LaserRight : LaserLeft;
}

void StageScreen::EraseMember(int g, int m, int reach) {
  EraseBox(Enemy[g][m].EnemyX, Enemy[g][m].EnemyY, reach);
}

void StageScreen::DrawMember(int g, int m) {
  const EnemySlot& e = Enemy[g][m];
  if (e.EnemyKind < 0 || e.EnemyKind > 5) return;
  if (const host::Picture* picture = Frame(PictureKind[e.EnemyKind], e.EnemyFrame)) {
    DrawSprite(*picture, e.EnemyX, e.EnemyY, 30);
  }
}

void StageScreen::AimVelocity(double x, double y, double base, double& dx, double& dy) const {
  const int px = Game.PlayerX;
  const int py = Game.PlayerY;
  // A smaller divisor near the ship makes up for the shorter distance. With base 60 and the ship
  // 300 to the right, d is 40 and dx 7.5; at 150, d is 20 and dx again 7.5. The inner box is
  // tested last so that it overrides the outer one.
  double d = base;
  if (px - 400 < x && x < px + 400 && py - 320 < y && y < py + 320) d = base / 1.5;
  if (px - 200 < x && x < px + 200 && py - 160 < y && y < py + 160) d = base / 3;
  dx = (px - x) / d;
  dy = (py - y) / d;
}

bool StageScreen::AnyMemberAlive(int g) const {
  for (int m = 0; m <= MemberMax; m++) {
    if (Enemy[g][m].EnemyState == Alive) return true;
  }
  return false;
}

void StageScreen::CheckMemberHits(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  // Test 1: the missiles, in slot order, at most one per frame.
  MissileTaken = 0;
  for (int k = 0; k <= 3; k++) {
    if (Game.MissileActive[k] == 1 && MissileTaken == 0 && Game.MissileX[k] - 60 < e.EnemyX &&
        e.EnemyX < Game.MissileX[k] + 60 && Game.MissileY[k] - 60 < e.EnemyY &&
        e.EnemyY < Game.MissileY[k] + 60) {
      MissileTaken = 1;
      RemoveMissile(k);
      e.EnemyHP = e.EnemyHP - 1;
      if (e.EnemyHP == 0) {
        e.EnemyState = Exploding;
        e.EnemyFrame = 0;
        e.EnemyHP = 0;
        // The score must be added before ReleaseMember, which overwrites the kind it is looked up
        // by.
        if (e.EnemyKind >= 0 && e.EnemyKind <= 5) Game.Score = Game.Score + ScoreByKind[e.EnemyKind];
        ReleaseMember(g, m);
        // This member is already Exploding and not counted, so the bell comes when no other member
        // of the group is flying, even if some have yet to launch.
        if (!AnyMemberAlive(g)) {
          BellRequest = 1;
          BellSpawnX = e.EnemyX;
          BellSpawnY = e.EnemyY;
        }
        ShowScore();
        PlayEffect(Game, Effect::Crash1);
      } else {
        PlayEffect(Game, Effect::Crash3);
      }
    }
  }
  // Test 2: the member rams the ship.
  const int px = Game.PlayerX;
  const int py = Game.PlayerY;
  if (px - 50 < e.EnemyX && e.EnemyX < px + 50 && py - 50 < e.EnemyY && e.EnemyY < py + 50 &&
      30 < e.EnemyX && e.EnemyX < 570 && 30 < e.EnemyY && e.EnemyY < 450 &&
      e.EnemyState == Alive && Invulnerability == 0 && PlayerHit == 0 && DeathStep == 0) {
    // Uses the hit points left, so it must precede their reset: a member with 3 left passes 30.
    // Ramming adds no score and requests no bell.
    ChangeEnergy(10 * e.EnemyHP);
    e.EnemyState = Exploding;
    e.EnemyFrame = 0;
    e.EnemyHP = 0;
    ReleaseMember(g, m);
    PlayEffect(Game, Effect::Crash1);
  }
}

void StageScreen::DrawAndCheckMember(int g, int m) {
  // Drawn before the tests, so a member destroyed in this frame is still painted whole once.
  if (Enemy[g][m].EnemyState == Alive) DrawMember(g, m);
  CheckMemberHits(g, m);
}

}  // namespace bellfire::engine
