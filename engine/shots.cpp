// Enemy bullets and lasers (phases 12 and 13).
#include "engine/stage_screen.h"

#include <cmath>

#include "engine/random.h"

namespace bellfire::engine {

// Phase 12 and 13: enemy bullets and lasers

void StageScreen::UpdateBullets() {
  // Slots 0 to 4 are open to ordinary members through FireAtPlayer; FireBossBullet may take any of
  // the 21.
  for (int b = 0; b <= 20; b++) {
    EnemyBullet& bullet = Bullet[b];
    if (bullet.BulletActive == 1) {
      EraseBox(bullet.BulletX, bullet.BulletY, 16);
      bullet.BulletX = bullet.BulletX + ParallaxShift;
      bullet.BulletX = bullet.BulletX + bullet.BulletDX;
      bullet.BulletY = bullet.BulletY + bullet.BulletDY;
      if (bullet.BulletX < -15 || bullet.BulletX > 615 || bullet.BulletY < -15 ||
          bullet.BulletY > 495) {
        bullet.BulletActive = 0;
      }
      if (bullet.BulletActive == 1) DrawSprite(Picture5, bullet.BulletX, bullet.BulletY, 15);
    }
    // Firing comes after the move, so a new bullet stays at its member's centre and is first drawn
    // in the next frame, yet the ship test below already applies to it.
    FireAtPlayer(b);
    const int px = Game.PlayerX;
    const int py = Game.PlayerY;
    if (bullet.BulletActive == 1 && px - 30 < bullet.BulletX && bullet.BulletX < px + 30 &&
        py - 30 < bullet.BulletY && bullet.BulletY < py + 30 && Invulnerability == 0 &&
        DeathStep == 0) {
      ChangeEnergy(10);
      bullet.BulletActive = 0;
      // The bullet was drawn before the test, so a hit has to remove it from the frame again.
      TakeBack(Picture5, bullet.BulletX - 15, bullet.BulletY - 15);
      EraseBox(bullet.BulletX, bullet.BulletY, 16);
    }
  }
}

void StageScreen::FireAtPlayer(int b) {
  // Drawn for each slot even when it cannot fire. Moving the draw behind the other tests would
  // change the sequence of random numbers for everything after it.
  const int chance = RandomBelow(2);
  if (chance != 0 || Bullet[b].BulletActive != 0 || b >= 5) return;
  const int g = RandomBelow(GroupMax + 1);
  const int m = RandomBelow(MemberMax + 1);
  const EnemySlot& e = Enemy[g][m];
  // One member is picked at random and there is no second pick: if it is not alive, is too near an
  // edge or is the boss, the slot stays empty for this frame.
  if (!(e.EnemyState == Alive && 30 < e.EnemyX && e.EnemyX < 570 && 30 < e.EnemyY &&
        e.EnemyY < 450 && e.EnemyKind != BossKind)) {
    return;
  }
  EnemyBullet& bullet = Bullet[b];
  bullet.BulletActive = 1;
  bullet.BulletX = e.EnemyX;
  bullet.BulletY = e.EnemyY;
  // With the member at (300, 100) and the ship at (300, 400) the divisor is 60 / 1.5 = 40, so the
  // bullet falls 7.5 pixels a frame. The velocity is fixed at launch; the bullet does not follow
  // the ship.
  AimVelocity(bullet.BulletX, bullet.BulletY, 60, bullet.BulletDX, bullet.BulletDY);
}

void StageScreen::UpdateLasers() {
  for (int l = 0; l <= 3; l++) {
    EnemyLaser& laser = Laser[l];
    if (laser.LaserActive != 1) continue;
    EraseBox(laser.LaserX, laser.LaserY, 30);
    laser.LaserX = laser.LaserX + ParallaxShift;
    switch (laser.LaserDirection) {
      case LaserRight:
        laser.LaserX = laser.LaserX + 10;
        laser.LaserWide = 1;
        laser.LaserTall = 0;
        // The limits lie 30 pixels beyond the 600 by 480 playfield, so the laser's picture is out
        // of view before its slot is freed.
        if (laser.LaserX > 630) laser.LaserActive = 0;
        break;
      case LaserLeft:
        laser.LaserX = laser.LaserX - 10;
        laser.LaserWide = 1;
        laser.LaserTall = 0;
        if (laser.LaserX < -30) laser.LaserActive = 0;
        break;
      case LaserDown:
        laser.LaserY = laser.LaserY + 10;
        laser.LaserWide = 0;
        laser.LaserTall = 1;
        if (laser.LaserY > 510) laser.LaserActive = 0;
        break;
      case LaserUp:
        laser.LaserY = laser.LaserY - 10;
        laser.LaserWide = 0;
        laser.LaserTall = 1;
        if (laser.LaserY < -30) laser.LaserActive = 0;
        break;
      default:
        break;
    }
    // The hit box is longer along the flight: 50 by 35 each way for a sideways laser, 35 by 50 for
    // an upright one.
    const int h = 35 + 15 * laser.LaserWide;
    const int v = 35 + 15 * laser.LaserTall;
    const int px = Game.PlayerX;
    const int py = Game.PlayerY;
    // The ship test runs also for a laser that has just passed its limit.
    if (px - h < laser.LaserX && laser.LaserX < px + h && py - v < laser.LaserY &&
        laser.LaserY < py + v && Invulnerability == 0 && DeathStep == 0) {
      ChangeEnergy(15);
      // Clearing the slot before the drawing below keeps a laser that hit from showing.
      laser.LaserActive = 0;
    }
    if (laser.LaserActive == 1) {
      // LaserWide doubles as the picture index: 1 for sideways, 0 for upright.
      if (const host::Picture* picture = Frame(Picture8, laser.LaserWide)) {
        DrawSprite(*picture, laser.LaserX, laser.LaserY, 30);
      }
    }
  }
}

void StageScreen::LaunchLaser(int g, int m, int type) {
  LaunchLaserAt(Enemy[g][m].EnemyX, Enemy[g][m].EnemyY, type);
}

void StageScreen::LaunchLaserAt(double x, double y, int type) {
  for (int l = 0; l <= 3; l++) {
    EnemyLaser& laser = Laser[l];
    if (laser.LaserActive != 0) continue;
    laser.LaserActive = 1;
    // Laser positions are whole numbers, rounded down even below zero: -0.5 becomes -1.
    laser.LaserX = static_cast<int>(std::floor(x));
    laser.LaserY = static_cast<int>(std::floor(y));
    laser.LaserDirection = type;
    laser.LaserWide = (type == LaserRight || type == LaserLeft) ? 1 : 0;
    laser.LaserTall = (type == LaserDown || type == LaserUp) ? 1 : 0;
    break;
  }
  // Set even when all four slots were busy and nothing was launched; LaserTowardsShip falls back
  // on it.
  LastLaserType = type;
}

void StageScreen::FireBossBullet(double x, double y, double dx, double dy) {
  // Takes the first free slot, so boss bullets can fill slots 0 to 4 and keep members from firing.
  // With all 21 busy the shot is dropped.
  for (int b = 0; b <= 20; b++) {
    EnemyBullet& bullet = Bullet[b];
    if (bullet.BulletActive != 0) continue;
    bullet.BulletActive = 1;
    bullet.BulletX = x;
    bullet.BulletY = y;
    bullet.BulletDX = dx;
    bullet.BulletDY = dy;
    return;
  }
}

}  // namespace bellfire::engine
