// The final boss of stage 7: the core, its laser, its ten parts and its secondary explosions.
//
// While any part is alive the core drifts above the barrier and cannot be hurt; the parts drop
// lasers and kill the ship on contact. After the tenth part the core bounces across the whole
// playfield, fires lasers in all four directions and takes 100 hits. Its long explosion ends in
// the all-clear ending of the stage.
#include "engine/random.h"
#include "platform/sound.h"
#include "stages/stage7.h"

namespace bellfire::stages {

using engine::CInt;

void Form8::FinalBossStep() {
  CoreStep();
  CoreLaser();
  for (int i = 0; i < kParts; i++) PartStep(i);
}

// ---------------------------------------------------------------------------------------------
// The core

void Form8::CoreStep() {
  FinalBoss& b = Boss;
  if (b.CorePhase < 8) EraseBox(b.CoreX, b.CoreY, 61);
  if (b.CorePhase >= 2) CoreExplosion();
  b.CoreX = b.CoreX + ParallaxShift;
  if (b.CoreTimer > 0 && b.CorePhase < 2) b.CoreTimer = b.CoreTimer - 1;
  b.CorePicture = (b.CoreTimer == 0 && b.CorePhase < 2) ? 0 : 1;
  if (b.CorePhase == 0) {
    // Drifting above the barrier, or about the upper playfield once it has gone.
    if (b.CoreMoveX == 0) {
      b.CoreX = b.CoreX + 5;
      if (b.CoreX > 500) b.CoreMoveX = 2;
    }
    if (b.CoreMoveX == 2) {
      b.CoreX = b.CoreX - 5;
      if (b.CoreX < 100) b.CoreMoveX = 0;
    }
    if (b.CoreMoveY == 0) {
      b.CoreY = b.CoreY + 5;
      if (b.CoreY > BarrierY - 250) b.CoreMoveY = 1;
    }
    if (b.CoreMoveY == 2) {
      b.CoreY = b.CoreY - 5;
      if (b.CoreY < BarrierY - 450) b.CoreMoveY = 1;
    }
    // A new code never carries the core further past a limit it has just crossed: one step
    // beyond it each time would let it creep out of its box, into view above the barrier.
    b.CoreTurnX = b.CoreTurnX - 1;
    if (b.CoreTurnX <= 0) {
      b.CoreTurnX = 10 + RandomBelow(10);
      b.CoreMoveX = RandomBelow(3);
      if ((b.CoreMoveX == 0 && b.CoreX > 500) || (b.CoreMoveX == 2 && b.CoreX < 100)) {
        b.CoreMoveX = 1;
      }
    }
    b.CoreTurnY = b.CoreTurnY - 1;
    if (b.CoreTurnY <= 0) {
      b.CoreTurnY = 10 + RandomBelow(10);
      b.CoreMoveY = RandomBelow(3);
      if ((b.CoreMoveY == 0 && b.CoreY > BarrierY - 250) ||
          (b.CoreMoveY == 2 && b.CoreY < BarrierY - 450)) {
        b.CoreMoveY = 1;
      }
    }
  } else if (b.CorePhase == 1) {
    CoreFight();
  }
  if (b.CorePhase < 2) {
    DrawSprite(Picture12[b.CorePicture == 0 ? 0 : 1], b.CoreX, b.CoreY, 60);
  }
  // Touching the core costs the life, also while only the parts can be hurt.
  const int px = Game.PlayerX;
  const int py = Game.PlayerY;
  if (px - 70 < b.CoreX && b.CoreX < px + 70 && py - 70 < b.CoreY && b.CoreY < py + 70 &&
      b.CorePhase < 2 && Invulnerability == 0 && PlayerHit == 0 && DeathStep == 0) {
    KillShip();
  }
}

// Phase 1: bouncing at 10 a frame in the whole playfield; every missile that reaches it hits.
void Form8::CoreFight() {
  FinalBoss& b = Boss;
  // Sideways the core heads back inside its box rather than flipping: the shift could otherwise
  // hold it beyond a side, flipping every frame. Up and down nothing shifts it, so a flip does.
  b.CoreX = b.CoreX + 10 * b.CoreMoveX;
  if (b.CoreX < 0) {
    b.CoreMoveX = 1;
  } else if (b.CoreX > 600) {
    b.CoreMoveX = -1;
  }
  b.CoreY = b.CoreY + 10 * b.CoreMoveY;
  if (b.CoreY < 0 || b.CoreY > 480) b.CoreMoveY = -b.CoreMoveY;
  for (int k = 0; k <= 3; k++) {
    if (Game.MissileActive[k] == 1 && Game.MissileX[k] - 90 < b.CoreX &&
        b.CoreX < Game.MissileX[k] + 90 && Game.MissileY[k] - 90 < b.CoreY &&
        b.CoreY < Game.MissileY[k] + 90) {
      RemoveMissile(k);
      b.CoreHP = b.CoreHP - 1;
      b.CoreTimer = 3;
      if (b.CoreHP <= 0) {
        b.CorePhase = 2;
        b.CoreTimer = 0;
        Game.Score = Game.Score + 50000;
        ShowScore();
        ExplodeIntactLandmarks();
        DrawEnergyBar();
        return;
      }
      PlayEffect(Game, Effect::Crash3);
    }
  }
}

// Phases 2..19: six large explosion pictures of 20 frames each, the secondary explosions from
// the sixth step on, and after the twentieth step the ending.
void Form8::CoreExplosion() {
  FinalBoss& b = Boss;
  b.CoreTimer = b.CoreTimer + 1;
  if (b.CoreTimer >= 20) {
    b.CoreTimer = 0;
    b.CorePhase = b.CorePhase + 1;
    if (b.CorePhase == 20) StartEnding();
  }
  if (b.CorePhase >= 2 && b.CorePhase < 8) {
    DrawSprite(Picture7[b.CorePhase - 2], b.CoreX, b.CoreY, 60);
    if (b.CoreTimer % 5 == 0) PlayEffect(Game, Effect::Crash1);
  }
  if (b.CorePhase == 5) {
    b.DebrisTimer = 1;
    for (int i = 0; i < kDebris; i++) {
      const int r = RandomBelow(120);
      const int r2 = RandomBelow(120);
      b.Debris[i].DebrisX = b.CoreX + r - 60;
      b.Debris[i].DebrisY = b.CoreY + r2 - 60;
    }
  }
  if (b.DebrisTimer != 0) DebrisStep();
}

// The secondary explosions, one every 12 frames in slot order, each six pictures of 10 frames.
void Form8::DebrisStep() {
  FinalBoss& b = Boss;
  for (int i = 0; i < kDebris; i++) {
    CoreDebris& d = b.Debris[i];
    if (d.DebrisStep != 0) {
      if (d.DebrisStep < 7) EraseBox(d.DebrisX, d.DebrisY, 60);
      d.DebrisX = d.DebrisX + ParallaxShift;
      d.DebrisFrames = d.DebrisFrames + 1;
      if (d.DebrisFrames >= 10) {
        d.DebrisFrames = 0;
        // A finished one stays finished.
        if (d.DebrisStep < 7) d.DebrisStep = d.DebrisStep + 1;
      }
      if (d.DebrisStep >= 1 && d.DebrisStep < 7) {
        DrawSprite(Picture7[d.DebrisStep - 1], d.DebrisX, d.DebrisY, 60);
      }
    }
    if (b.DebrisTimer > 12 && d.DebrisStep == 0) {
      b.DebrisTimer = 1;
      d.DebrisStep = 1;
      PlayEffect(Game, Effect::Crash1);
    }
  }
  b.DebrisTimer = b.DebrisTimer + 1;
}

// Phase 1: a laser in a random direction, one chance in ten each frame.
void Form8::CoreLaser() {
  if (Boss.CorePhase != 1) return;
  if (RandomBelow(10) == 0) LaunchLaserAt(Boss.CoreX, Boss.CoreY, RandomBelow(4));
}

// ---------------------------------------------------------------------------------------------
// The parts

void Form8::PartStep(int i) {
  FinalBossPart& p = Boss.Parts[i];
  if (p.PartState > 1) {
    // Exploding at both of its boxes; it drifts with the world only.
    EraseBox(p.PartX, p.PartY, 60);
    EraseBox(p.GunX, p.GunY, 60);
    p.PartX = p.PartX + ParallaxShift;
    p.GunX = p.GunX + ParallaxShift;
    p.PartHP = p.PartHP + 1;
    if (p.PartHP >= 20) {
      p.PartHP = 0;
      p.PartState = p.PartState + 1;
      if (p.PartState >= 7) p.PartState = 0;
    }
    if (p.PartState >= 2 && p.PartState <= 6) {
      DrawSprite(Picture7[p.PartState - 1], p.PartX, p.PartY, 60);
      DrawSprite(Picture7[p.PartState - 1], p.GunX, p.GunY, 60);
    }
    if (p.PartHP % 5 == 0) PlayEffect(Game, Effect::Crash2);
  }
  if (p.PartState == 1) {
    FillPlayfield(CInt(p.PartX - p.PartHalfW), CInt(p.PartY - p.PartHalfH),
                  CInt(p.PartX + p.PartHalfW), CInt(p.PartY + p.PartHalfH), 0);
    FillPlayfield(CInt(p.GunX - GunHalfW(i)), CInt(p.GunY - GunHalfH(i)),
                  CInt(p.GunX + GunHalfW(i)), CInt(p.GunY + GunHalfH(i)), 0);
  }
  p.PartPoseTimer = p.PartPoseTimer - 1;
  if (p.PartPoseTimer < 0) {
    p.PartPoseTimer = 10 + RandomBelow(10);
    p.PartPose = RandomBelow(2);
  }
  if (p.PartState != 1) return;

  PlacePart(i);
  // One missile a frame, tried against the body and then the gun.
  for (int k = 0; k <= 3; k++) {
    if (!PartTakesMissile(i, k)) continue;
    RemoveMissile(k);
    p.PartHP = p.PartHP - 1;
    if (p.PartHP <= 0) {
      p.PartState = 2;
      p.PartHP = 0;
      bool anyAlive = false;
      for (const FinalBossPart& other : Boss.Parts) {
        if (other.PartState == 1) anyAlive = true;
      }
      if (!anyAlive) {
        // The core comes out.
        Boss.CorePhase = 1;
        Boss.CoreMoveX = RandomBelow(2) * 2 - 1;
        Boss.CoreMoveY = RandomBelow(2) * 2 - 1;
      }
      Game.Score = Game.Score + 1000;
      ShowScore();
      PlayEffect(Game, Effect::Crash1);
    }
    break;
  }
  if (PartTouchesShip(i)) KillShip();
  DrawPart(i);
  if (RandomBelow(10) == 0) LaunchLaserAt(p.GunX, p.GunY, 2);
}

// The part's body and gun about the core's centre, in its present pose.
void Form8::PlacePart(int i) {
  FinalBossPart& p = Boss.Parts[i];
  const double cx = Boss.CoreX;
  const double cy = Boss.CoreY;
  const bool pose0 = p.PartPose == 0;
  const int side = i % 2 == 0 ? -1 : 1;  // even parts on the left of the core
  if (i <= 3) {
    // Upper bars; the second pair sits further out and lower.
    const int k = i <= 1 ? 0 : 2;
    p.PartX = cx + side * (90 + 15 * k);
    p.PartY = cy + (pose0 ? -60 : -70) + 15 * k;
    p.PartHalfW = 60;
    p.PartHalfH = 15;
    p.GunX = p.PartX + side * 120;
    p.GunY = p.PartY + (pose0 ? 20 : 0);
  } else if (i <= 7) {
    // Middle bars.
    const int k = i <= 5 ? 0 : 2;
    p.PartX = cx + side * (125 - 3 * k);
    p.PartY = cy + (pose0 ? 0 : -5) + 15 * k;
    p.PartHalfW = 60;
    p.PartHalfH = pose0 ? 20 : 15;
    p.GunX = p.PartX + side * 120;
    p.GunY = p.PartY + (pose0 ? 20 : 15);
  } else {
    // The two pods below, with their guns hanging down.
    p.PartX = cx + side * 85;
    p.PartY = cy + (pose0 ? 70 : 80);
    p.PartHalfW = pose0 ? 50 : 40;
    p.PartHalfH = pose0 ? 40 : 50;
    p.GunX = p.PartX + side * (pose0 ? 85 : 70);
    p.GunY = p.PartY + (pose0 ? 90 : 110);
  }
}

bool Form8::PartTakesMissile(int i, int k) const {
  if (Game.MissileActive[k] != 1) return false;
  const FinalBossPart& p = Boss.Parts[i];
  const int mx = Game.MissileX[k];
  const int my = Game.MissileY[k];
  const bool body = p.PartX - p.PartHalfW < mx + 30 && p.PartX + p.PartHalfW > mx - 30 &&
                    p.PartY - p.PartHalfH < my + 30 && p.PartY + p.PartHalfH > my - 30;
  const bool gun = p.GunX - GunHalfW(i) < mx + 30 && p.GunX + GunHalfW(i) > mx - 30 &&
                   p.GunY - GunHalfH(i) < my + 30 && p.GunY + GunHalfH(i) > my - 30;
  return body || gun;
}

bool Form8::PartTouchesShip(int i) const {
  if (Invulnerability != 0 || PlayerHit != 0 || DeathStep != 0) return false;
  const FinalBossPart& p = Boss.Parts[i];
  const int px = Game.PlayerX;
  const int py = Game.PlayerY;
  const bool body = p.PartX - p.PartHalfW < px + 10 && p.PartX + p.PartHalfW > px - 10 &&
                    p.PartY - p.PartHalfH < py + 10 && p.PartY + p.PartHalfH > py - 10;
  const bool gun = p.GunX - GunHalfW(i) < px + 10 && p.GunX + GunHalfW(i) > px - 10 &&
                   p.GunY - GunHalfH(i) < py + 10 && p.GunY + GunHalfH(i) > py - 10;
  return body || gun;
}

void Form8::DrawPart(int i) {
  const FinalBossPart& p = Boss.Parts[i];
  const int pose = p.PartPose == 0 ? 0 : 1;
  const int right = i % 2;
  const host::Picture* body = nullptr;
  const host::Picture* gun = nullptr;
  if (i <= 3) {
    body = &Picture15[right * 2 + pose];
    gun = &Picture14[4 + right];
  } else if (i <= 7) {
    body = &Picture14[right * 2 + pose];
    gun = &Picture14[4 + right];
  } else {
    body = &Picture13[right * 2 + pose];
    gun = &Picture13[4 + right];
  }
  DrawAt(*body, p.PartX - p.PartHalfW, p.PartY - p.PartHalfH);
  DrawAt(*gun, p.GunX - GunHalfW(i), p.GunY - GunHalfH(i));
}

}  // namespace bellfire::stages
