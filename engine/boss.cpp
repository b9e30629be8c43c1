// The boss of stages 1 to 6: its spawner, its roaming, its two attacks and its wreck.
#include "engine/stage_screen.h"

#include <cmath>

#include "engine/random.h"
#include "platform/sound.h"

namespace bellfire::engine {

// The boss

void StageScreen::BossSpawner(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  // Only member 0 can become the boss; the other members serve later as extra explosions of its
  // wreck.
  if (m != 0 || e.EnemyKind != BossKind || e.EnemyState != Free) return;
  for (int h = 0; h <= GroupMax; h++) {
    // The boss waits until no group has a living leader.
    if (Enemy[h][0].EnemyState == Alive) return;
  }
  e.EnemyState = Alive;
  e.EnemyX = 300;
  e.EnemyY = -90;
  e.EnemyFrame = 0;
  e.EnemyHP = 200;
  e.EnemyTimer = 0;
  // Turns 0 or 1 into -1 or 1, the first sideways direction.
  e.EnemyParamA = RandomBelow(2) * 2 - 1;
  e.EnemyParamB = 1;
  if (Data.bossAttack == BossAttack::Spray) {
    e.EnemyParamC = 0;
    // The sweeps in SprayAttack move by 3 and turn on exact equality with 60 or -60, so starting
    // values must be multiples of 3 within that range.
    e.EnemyParamD = -60;
    e.EnemyParamE = 0;
    e.EnemyParamF = 0;
  } else {
    e.EnemyParamC = 0;
    e.EnemyParamD = 0;
  }
  e.BossDestroyed = 0;
  e.EnemyFireCount = 0;
}

void StageScreen::BossHandler(int g, int m) {
  if (Enemy[g][m].BossDestroyed == 0) {
    BossFight(g, m);
  } else {
    BossWreck(g, m);
  }
}

// One frame of the living boss. EnemyFrame selects the mode, 0 for roaming and 1 for attacking,
// and the boss moves by its own speed only while roaming.
void StageScreen::BossFight(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  EraseBox(e.EnemyX, e.EnemyY, 90);
  e.EnemyX = e.EnemyX + ParallaxShift;
  e.EnemyTimer = e.EnemyTimer + 1;
  // The mode flips once the timer passes 100, but not while the boss is at or above the top edge.
  // Entering from -90, it therefore comes into view before its first attack.
  if (e.EnemyTimer > 100 && e.EnemyY > 0) {
    e.EnemyTimer = 0;
    e.EnemyFrame = e.EnemyFrame == 0 ? 1 : 0;
  }
  if (e.EnemyFrame == 0) {
    // Beyond a limit the boss heads back inside its box. Turning back by a flip alone would
    // trap a boss that the sideways shift has carried further out than one step: it would
    // flip every frame and jitter there for good, out of the missiles' reach.
    e.EnemyX = e.EnemyX + 5 * e.EnemyParamA;
    if (e.EnemyX > 510) {
      e.EnemyParamA = -1;
    } else if (e.EnemyX < 90) {
      e.EnemyParamA = 1;
    }
    e.EnemyY = e.EnemyY + 5 * e.EnemyParamB;
    if (e.EnemyY > 290) {
      e.EnemyParamB = -1;
    } else if (e.EnemyY < -90) {
      e.EnemyParamB = 1;
    }
  } else if (Data.bossAttack == BossAttack::Spray) {
    SprayAttack(g, m);
  } else {
    FanAttack(g, m);
  }
  if (Data.bossLasers) {
    e.BossLaserTimer = e.BossLaserTimer + 1;
    // One laser launch every ten frames, in both modes.
    if (e.BossLaserTimer == 10) {
      e.BossLaserTimer = 0;
      LaunchLaser(g, m, RandomBelow(4));
    }
  }
  // Test 3: one missile a frame.
  MissileTaken = 0;
  for (int k = 0; k <= 3; k++) {
    if (Game.MissileActive[k] == 1 && MissileTaken == 0 && Game.MissileX[k] - 90 < e.EnemyX &&
        e.EnemyX < Game.MissileX[k] + 90 && Game.MissileY[k] - 90 < e.EnemyY &&
        e.EnemyY < Game.MissileY[k] + 90) {
      MissileTaken = 1;
      RemoveMissile(k);
      e.EnemyHP = e.EnemyHP - 1;
      if (e.EnemyHP == 0) {
        e.BossDestroyed = 1;
        // From here the fields change meaning for BossWreck: frames 6 to 11 are explosion
        // pictures, EnemyHP counts calls and so must start at 0, and ExplosionCentre replaces the
        // directions in EnemyParamA and EnemyParamB with a position.
        e.EnemyFrame = 6;
        e.EnemyHP = 0;
        Game.Score = Game.Score + 10000;
        ExplosionCentre(g, m);
        ShowScore();
      } else {
        PlayEffect(Game, Effect::Crash3);
      }
    }
  }
  // Test 4: touching the boss costs the life, whatever the energy.
  const int px = Game.PlayerX;
  const int py = Game.PlayerY;
  if (px - 80 < e.EnemyX && e.EnemyX < px + 80 && py - 80 < e.EnemyY && e.EnemyY < py + 80 &&
      -80 < e.EnemyX && e.EnemyX < 680 && -80 < e.EnemyY && e.EnemyY < 530 &&
      e.EnemyState == Alive && Invulnerability == 0 && PlayerHit == 0 && DeathStep == 0) {
    PlayerHit = 1;
    Game.Energy = 0;
    DrawEnergyBar();
  }
  if (e.BossDestroyed == 0) DrawSprite(Picture16, e.EnemyX, e.EnemyY, 90);
}

// D and F each swing between -60 and 60 in steps of 3, with F a quarter cycle ahead. Together they
// trace a diamond, so the shots turn around the boss. On the twelfth call of a fresh boss D is -24
// and F is 36, giving a shot with -4 and 6.
void StageScreen::SprayAttack(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  if (e.EnemyParamC == 0) {
    e.EnemyParamD = e.EnemyParamD + 3;
    if (e.EnemyParamD == 60) e.EnemyParamC = 1;
  } else {
    e.EnemyParamD = e.EnemyParamD - 3;
    if (e.EnemyParamD == -60) e.EnemyParamC = 0;
  }
  if (e.EnemyParamE == 0) {
    e.EnemyParamF = e.EnemyParamF + 3;
    if (e.EnemyParamF == 60) e.EnemyParamE = 1;
  } else {
    e.EnemyParamF = e.EnemyParamF - 3;
    if (e.EnemyParamF == -60) e.EnemyParamE = 0;
  }
  e.EnemyFireCount = e.EnemyFireCount + 1;
  // One bullet on every third call.
  if (e.EnemyFireCount >= 3) {
    e.EnemyFireCount = 0;
    FireBossBullet(e.EnemyX, e.EnemyY, e.EnemyParamD / 6, e.EnemyParamF / 6);
  }
}

// D swings between -20 and 20, and the vertical value shrinks as the sideways one grows. D at 12
// gives 6 and 4, D at 0 gives 0 and 10, and D at 20 gives 10 and 0, so the shots never go upwards.
void StageScreen::FanAttack(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  if (e.EnemyParamC == 0) {
    e.EnemyParamD = e.EnemyParamD + 1;
    if (e.EnemyParamD == 20) e.EnemyParamC = 1;
  } else {
    e.EnemyParamD = e.EnemyParamD - 1;
    if (e.EnemyParamD == -20) e.EnemyParamC = 0;
  }
  // Recomputed on each call, which is why the spawner sets no starting value for it in this mode.
  e.EnemyParamE = std::fabs(e.EnemyParamD);
  e.EnemyFireCount = e.EnemyFireCount + 1;
  if (e.EnemyFireCount >= 3) {
    e.EnemyFireCount = 0;
    FireBossBullet(e.EnemyX, e.EnemyY, e.EnemyParamD / 2, 10 - e.EnemyParamE / 2);
  }
}

// Picks a point up to 50 pixels from member 0 on each axis, whichever member explodes, so the
// chain stays around the place where the boss died.
void StageScreen::ExplosionCentre(int g, int m) {
  const int r1 = RandomBelow(100);
  const int r2 = RandomBelow(100);
  Enemy[g][m].EnemyParamA = Enemy[g][0].EnemyX + r1 - 50;
  Enemy[g][m].EnemyParamB = CInt(Enemy[g][0].EnemyY + r2 - 50);
}

// Runs one explosion of the wreck. Each member plays its own and starts the next one partway
// through, so the explosions overlap.
void StageScreen::BossWreck(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  EraseBox(e.EnemyParamA, e.EnemyParamB, 60);
  e.EnemyParamA = e.EnemyParamA + ParallaxShift;
  e.EnemyHP = e.EnemyHP + 1;
  // Each picture lasts ten calls, so frames 6 to 11 take sixty calls in all.
  if (e.EnemyHP == 10) {
    e.EnemyHP = 0;
    e.EnemyFrame = e.EnemyFrame + 1;
    PlayEffect(Game, Effect::Crash1);
  }
  if (e.EnemyFrame == 12) {
    e.EnemyState = Free;
    e.EnemyKind = RemovedKind;
    bool allRemoved = true;
    // The stage may end only when the leaders of all groups are gone; another group still to come
    // keeps it running.
    for (int h = 0; h <= GroupMax; h++) {
      if (Enemy[h][0].EnemyKind != RemovedKind) allRemoved = false;
    }
    if (allRemoved) {
      ExplodeIntactLandmarks();
      // The chain ends with member 3, or earlier where it could not take the next member (a
      // member still busy with an ordinary enemy when its turn came): that last explosion ends it.
      bool chainGoesOn = false;
      if (m < MemberMax) {
        const EnemySlot& next = Enemy[g][m + 1];
        // The next member counts whether it is still exploding or has already finished. In both
        // cases a later explosion is responsible for ending the stage.
        chainGoesOn = (next.EnemyKind == BossKind && next.BossDestroyed == 1 &&
                       next.EnemyState == Alive) ||
                      next.EnemyKind == RemovedKind;
      }
      if (m == MemberMax || !chainGoesOn) StageClock = -300;
    }
  } else if (e.EnemyFrame == 8 && m < MemberMax && Enemy[g][m + 1].EnemyState == Free) {
    EnemySlot& next = Enemy[g][m + 1];
    next.EnemyKind = BossKind;
    next.EnemyState = Alive;
    next.BossDestroyed = 1;
    next.EnemyFrame = 6;
    next.EnemyHP = 0;
    ExplosionCentre(g, m + 1);
  }
  // At frame 12 the slot has been given up and the old picture already erased at the top, so
  // nothing is drawn.
  if (e.EnemyFrame != 12) {
    if (const host::Picture* picture = Frame(Picture7, e.EnemyFrame - 6)) {
      DrawSprite(*picture, e.EnemyParamA, e.EnemyParamB, 60);
    }
  }
}

}  // namespace bellfire::engine
