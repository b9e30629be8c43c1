// The ship, its missiles and what they hit; enemy bullets and lasers; bells; landmarks.
#include <cmath>
#include <vector>

#include "engine/random.h"
#include "tests/engine/stage_fixture.h"

namespace bellfire::testing {
namespace {

using engine::Alive;
using engine::Exploding;
using engine::Free;

class Combat : public StageFixture {
 protected:
  // An ordinary member standing still (kind 2 of stage 1 with a zero step) at (x, y).
  void Standing(int g, int m, double x, double y, int hp) {
    engine::EnemySlot& e = stage->Enemy[g][m];
    e = {};
    e.EnemyState = Alive;
    e.EnemyKind = 2;
    e.EnemyX = x;
    e.EnemyY = y;
    e.EnemyHP = hp;
  }
  void Missile(int k, int x, int y) {
    game.MissileActive[k] = 1;
    game.MissileX[k] = x;
    game.MissileY[k] = y;
  }
  void Bell(int i, double x, double y, int dx, double dy, int counter = 0) {
    game.BellState[i] = 1;
    game.BellX[i] = x;
    game.BellY[i] = y;
    game.BellDX[i] = dx;
    game.BellDY[i] = dy;
    game.BellCounter[i] = counter;
  }
};

TEST_F(Combat, ShipReachAfterTheFlyIn) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  EXPECT_EQ(game.PlayerX, 300);
  EXPECT_EQ(game.PlayerY, 399);
  Quiet();
  s.Invulnerability = -100000;
  struct Case {
    int moveX, moveY, x, y;
  } cases[] = {{0, -1, 300, 99}, {0, 1, 300, 465}, {-1, 0, 18, 465}, {1, 0, 582, 465}};
  for (const Case& c : cases) {
    s.Input.MoveX = c.moveX;
    s.Input.MoveY = c.moveY;
    Frames(120);
    EXPECT_EQ(game.PlayerX, c.x);
    EXPECT_EQ(game.PlayerY, c.y);
  }
  // Pressed against a side the world does not drift.
  s.Input.MoveX = 1;
  Frame();
  EXPECT_EQ(s.ParallaxShift, 0);
  s.Input.MoveX = -1;
  Frame();
  EXPECT_EQ(s.ParallaxShift, 1);
}

TEST_F(Combat, FourMissilesInFourFrames) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  Quiet();
  s.Input.ActionKey = ActionSpace;
  for (int f = 0; f < 4; f++) {
    Frame();
    for (int k = 0; k < 4; k++) EXPECT_EQ(game.MissileActive[k], k <= f ? 1 : 0) << f;
    EXPECT_EQ(game.MissileY[f], game.PlayerY - 30);  // first moved in the next frame
  }
  Frame();
  EXPECT_EQ(Played("Missile"), 4);
  // Freed below −60 and reused: a missile launched at y 430 lives 28 moves.
  s.Input.ActionKey = 0;
  for (int k = 0; k < 4; k++) game.MissileActive[k] = 0;
  Missile(0, 300, 430);
  int moves = 0;
  while (game.MissileActive[0] == 1 && moves < 100) {
    Frame();
    moves++;
  }
  EXPECT_EQ(moves, 28);
}

TEST_F(Combat, FirstWavesLaunchInTheEighthFrame) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  s.Invulnerability = -100000;
  for (int f = 1; f <= 8; f++) {
    Frame();
    for (int g = 0; g < 2; g++) {
      EXPECT_EQ(s.Enemy[g][0].EnemyState == Alive, f == 8) << "group " << g << " frame " << f;
      EXPECT_EQ(s.Enemy[g][1].EnemyState, Free);
      EXPECT_EQ(s.Enemy[g][0].EnemyKind, 0);
    }
  }
  // The plain contract: the next members follow 8 frames apart.
  Frames(8);
  EXPECT_EQ(s.Enemy[0][1].EnemyState, Alive);
  EXPECT_EQ(s.Enemy[0][2].EnemyState, Free);
}

// A member that leaves is still missile-tested at its last position, and its destruction there
// counts in full: points, explosion and the bell request. It has been released already, so the
// points are those of the kind it was given for its next launch.
TEST_F(Combat, LeavingMemberIsTestedAtItsLastPosition) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  Standing(0, 0, 300, 505, 1);
  s.Group[0].GroupNextKind = 5;
  s.Enemy[0][0].EnemyParamB = 10;  // leaves downwards this frame, at y 515
  Missile(0, 320, 540);            // at 522 after its move
  Frame();
  EXPECT_EQ(s.Enemy[0][0].EnemyState, Exploding);
  EXPECT_EQ(game.Score, 50);
  EXPECT_EQ(s.Enemy[0][0].EnemyKind, 5);
  EXPECT_EQ(game.MissileActive[0], 0);
  EXPECT_EQ(game.BellState[0], 1);
  EXPECT_EQ(game.BellX[0], 300);
  EXPECT_EQ(game.BellY[0], 515);
}

TEST_F(Combat, OneMissilePerTargetAndTheOrderOfTargets) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  s.Invulnerability = -100000;
  // Two missiles on one member: only the lower slot hits this frame.
  Standing(0, 2, 300, 200, 3);
  Missile(1, 300, 228);
  Missile(3, 310, 228);
  Frame();
  EXPECT_EQ(s.Enemy[0][2].EnemyHP, 2);
  EXPECT_EQ(game.MissileActive[1], 0);
  EXPECT_EQ(game.MissileActive[3], 1);
  EXPECT_EQ(Played("Crash3"), 1);
  Frame();  // the other one next frame
  EXPECT_EQ(s.Enemy[0][2].EnemyHP, 1);
  EXPECT_EQ(game.MissileActive[3], 0);

  // One missile overlapping a member of group 0, one of group 1, a landmark and a bell: the
  // targets are tried in that order.
  Standing(0, 2, 100, 100, 9);
  Standing(1, 0, 100, 100, 9);
  s.Landmarks[3] = {100, 99, 5, 0, 0};
  Bell(2, 100, 120, 0, 0);
  Missile(0, 100, 118);
  Frame();
  EXPECT_EQ(s.Enemy[0][2].EnemyHP, 8);
  EXPECT_EQ(s.Enemy[1][0].EnemyHP, 9);
  s.Enemy[0][2].EnemyState = Free;
  Missile(0, 100, 118);
  Frame();
  EXPECT_EQ(s.Enemy[1][0].EnemyHP, 8);
  EXPECT_EQ(s.Landmarks[3].LandmarkHP, 5);
  s.Enemy[1][0].EnemyState = Free;
  Missile(0, 100, 118);
  Frame();
  EXPECT_EQ(s.Landmarks[3].LandmarkHP, 4);
  EXPECT_EQ(game.BellCounter[2], 0);
  s.Landmarks[3].LandmarkY = -100000;
  game.BellY[2] = 120;
  game.BellDY[2] = 0;
  Missile(0, 100, 118);
  Frame();
  EXPECT_EQ(game.BellCounter[2], 1);
}

// Ramming costs 10 × the rammer's hit points; a ram on an empty bar is harmless until the next
// damage, which starts the death sequence. Near the edges a member cannot ram.
TEST_F(Combat, RamDamageAndTheEmptyBar) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  Standing(0, 1, game.PlayerX + 20, game.PlayerY - 20, 3);
  Frame();
  EXPECT_EQ(game.Energy, 70);
  EXPECT_EQ(s.Enemy[0][1].EnemyState, Exploding);
  EXPECT_EQ(game.Score, 0);
  EXPECT_EQ(game.BellState[0] + game.BellState[1] + game.BellState[2], 0);
  EXPECT_EQ(Played("Crash1"), 1);

  game.Energy = 20;
  Standing(1, 3, game.PlayerX, game.PlayerY, 2);
  Frame();
  EXPECT_EQ(game.Energy, 0);
  EXPECT_EQ(s.PlayerHit, 0);
  s.Bullet[0] = {1, double(game.PlayerX), double(game.PlayerY), 0, 0};
  Frame();
  EXPECT_EQ(s.PlayerHit, 1);

  // A member within 30 pixels of a side overlaps the ship but cannot ram.
  engine::StageScreen& t = Load(ScreenId::Form2);
  Quiet();
  game.PlayerX = 40;
  game.PlayerY = 300;
  game.Energy = 100;
  Standing(0, 0, 25, 300, 1);
  Frame();
  EXPECT_EQ(game.Energy, 100);
  EXPECT_EQ(t.Enemy[0][0].EnemyState, Alive);
}

TEST_F(Combat, BulletsAimAndHit) {
  engine::StageScreen& s = Load(ScreenId::Form2);
  Quiet();
  s.Invulnerability = -100000;
  // Every low slot tries with its own draw; slot 0 is made to fire at member (1, 2).
  Standing(1, 2, 100, 100, 1);
  for (int b = 1; b <= 4; b++) s.Bullet[b] = {1, 500, 50, 0, 0};  // busy: no member is chosen
  const double draws[] = {0.0, 0.9, 0.6};  // fire, group 1, member 2
  const long before = RndDrawCount();
  SetScriptedDraws(draws, 3);
  // FireAtPlayer is the only user of draws in this frame after the enemies.
  Frame();
  SetScriptedDraws(nullptr, 0);
  EXPECT_EQ(s.Bullet[0].BulletActive, 1);
  double dx = 0, dy = 0;
  s.AimVelocity(100, 100, 60, dx, dy);
  EXPECT_DOUBLE_EQ(s.Bullet[0].BulletDX, dx);
  EXPECT_DOUBLE_EQ(s.Bullet[0].BulletDY, dy);
  EXPECT_DOUBLE_EQ(dx, (game.PlayerX - 100) / 40.0);  // within 400 × 320: 40 frames
  // 21 slots, one draw each, plus the member choice of slot 0.
  EXPECT_EQ(RndDrawCount() - before, 21 + 2);

  // Several bullets on the ship each cost 10; exactly 615 stays, 615.5 is gone.
  s.Invulnerability = 0;
  game.Energy = 100;
  s.Bullet[0].BulletActive = 0;
  for (int b = 10; b < 13; b++) s.Bullet[b] = {1, double(game.PlayerX), double(game.PlayerY), 0, 0};
  s.Bullet[13] = {1, 615, 100, 0, 0};
  s.Bullet[14] = {1, 615.5, 100, 0, 0};
  Frame();
  EXPECT_EQ(game.Energy, 70);
  EXPECT_EQ(s.Bullet[13].BulletActive, 1);
  EXPECT_EQ(s.Bullet[14].BulletActive, 0);
}

TEST_F(Combat, LasersFlyAndHit) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  Quiet();
  Standing(0, 0, -12.5, 200.7, 1);
  s.LaunchLaser(0, 0, 0);
  EXPECT_EQ(s.Laser[0].LaserX, -13);
  EXPECT_EQ(s.Laser[0].LaserY, 200);
  EXPECT_EQ(s.Laser[0].LaserWide, 1);
  s.Enemy[0][0].EnemyState = Free;
  for (int type : {1, 2, 3}) s.LaunchLaser(0, 0, type);
  s.LaunchLaser(0, 0, 2);  // a fifth is lost, but remembered as the last type
  EXPECT_EQ(s.LastLaserType, 2);
  EXPECT_EQ(s.Laser[3].LaserDirection, 3);
  // A vertical laser hits within 35 × 50 of the ship.
  for (auto& laser : s.Laser) laser.LaserActive = 0;
  s.Laser[1] = {1, game.PlayerX + 34, game.PlayerY - 59, 2, 0, 1};
  Frame();
  EXPECT_EQ(game.Energy, 85);
  EXPECT_EQ(s.Laser[1].LaserActive, 0);
  // A laser that passes its limit in this very move still meets the ship there.
  game.PlayerX = 582;
  s.Laser[2] = {1, 621, game.PlayerY, 0, 1, 0};
  Frame();
  EXPECT_EQ(s.Laser[2].LaserActive, 0);
  EXPECT_EQ(game.Energy, 70);
}

TEST_F(Combat, BellFlightCatchBurstAndLostRequest) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  Quiet();
  // Released falling 5 a frame; a hit knocks it up at 5 and it slows by 0.5 each frame.
  s.BellRequest = 1;
  s.BellSpawnX = 200;
  s.BellSpawnY = 100;
  Frame();
  ASSERT_EQ(game.BellState[0], 1);
  EXPECT_EQ(game.BellY[0], 100);
  Frame();
  EXPECT_EQ(game.BellY[0], 105);
  Missile(0, 245, 122);  // at 104 after its move, 45 to the left of the bell
  Frame();
  EXPECT_EQ(game.BellY[0], 110);
  EXPECT_EQ(game.BellDY[0], -5);
  EXPECT_EQ(game.BellDX[0], -3);
  EXPECT_EQ(game.BellCounter[0], 1);
  std::vector<double> ys;
  for (int f = 0; f < 4; f++) {
    Frame();
    ys.push_back(game.BellY[0]);
  }
  EXPECT_EQ(ys, (std::vector<double>{105, 100.5, 96.5, 93}));
  EXPECT_EQ(game.BellX[0], 200 - 3 * 4);

  // The 30th hit bursts it: 5000 points and 5 energy.
  game.Energy = 100;
  Bell(1, 400, 200, 0, 0, 29);
  Missile(1, 400, 208);  // at 190 after its move: the bell's centre lies just below it
  Frame();
  EXPECT_EQ(game.BellState[1], 2);
  EXPECT_EQ(game.Score, 5000);
  EXPECT_EQ(game.Energy, 105);
  EXPECT_EQ(Played("Get"), 1);

  // Caught by the ship, with no guard at all.
  s.Invulnerability = -50;
  Bell(2, game.PlayerX + 59, game.PlayerY, 0, 0);
  Frame();
  EXPECT_EQ(game.BellState[2], 0);
  EXPECT_EQ(game.Score, 5500);
  EXPECT_EQ(game.Energy, 108);

  // All three slots busy: the request is dropped, not kept.
  Bell(0, 100, 100, 0, 0);
  Bell(2, 500, 100, 0, 0);
  game.BellState[1] = 3;
  s.BellRequest = 1;
  s.BellSpawnX = 300;
  s.BellSpawnY = 50;
  Frame();
  EXPECT_EQ(s.BellRequest, 0);
  game.BellState[2] = 0;
  Frame();
  EXPECT_EQ(game.BellState[2], 0);
}

TEST_F(Combat, LandmarkPlacementRule) {
  // The start-up placement: no two landmarks within 120 × 120, each 121..220 above its band.
  for (std::uint32_t seed : {1u, 2u, 3u, 99u}) {
    engine::StageScreen& s = Load(ScreenId::Form3, seed);
    for (int i = 0; i < 5; i++) {
      const engine::Landmark& a = s.Landmarks[i];
      EXPECT_EQ(a.LandmarkHP, 5);
      EXPECT_GE(a.LandmarkX, 0);
      EXPECT_LT(a.LandmarkX, 600);
      const int inBand = ((a.LandmarkY + 220) % 200 + 200) % 200;  // Int(Rnd × 100)
      EXPECT_LT(inBand, 100) << a.LandmarkY;
      for (int j = 0; j < i; j++) {
        const engine::Landmark& b = s.Landmarks[j];
        EXPECT_FALSE(std::abs(a.LandmarkX - b.LandmarkX) < 120 &&
                     std::abs(a.LandmarkY - b.LandmarkY) < 120);
      }
    }
  }
  // Ten tries in a band, the tenth rejected even when free; then the next band up.
  engine::StageScreen& s = Load(ScreenId::Form3);
  for (auto& mark : s.Landmarks) mark = {-1000, -1000, 0, 0, 0};
  s.Landmarks[0] = {300, -170, 5, 0, 0};
  std::vector<double> draws;
  for (int t = 0; t < 9; t++) draws.insert(draws.end(), {0.5, 0.5});  // (300, −170): overlaps
  draws.insert(draws.end(), {0.0, 0.0});  // (0, −220): free, but the tenth try
  draws.insert(draws.end(), {0.5, 0.5});  // (300, −370) in band −200
  SetScriptedDraws(draws.data(), static_cast<int>(draws.size()));
  const long before = RndDrawCount();
  s.LandmarkTries = 0;
  s.LandmarkBand = 0;
  s.PlaceLandmark(1);
  SetScriptedDraws(nullptr, 0);
  EXPECT_EQ(RndDrawCount() - before, 22);
  EXPECT_EQ(s.Landmarks[1].LandmarkX, 300);
  EXPECT_EQ(s.Landmarks[1].LandmarkY, -370);
  EXPECT_EQ(s.LandmarkBand, -200);
  EXPECT_EQ(s.LandmarkTries, 1);
}

TEST_F(Combat, LandmarkTakesFiveHits) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  Quiet();
  s.Landmarks[2] = {300, 199, 5, 0, 0};
  for (int hit = 1; hit <= 5; hit++) {
    Missile(0, 300 + 59, 200 + 59 + 18);
    Frame();
    EXPECT_EQ(game.MissileActive[0], 0);
    EXPECT_EQ(s.Landmarks[2].LandmarkHP, 5 - hit);
    EXPECT_EQ(Played("Crash2"), hit == 5 ? 1 : 0);
  }
  EXPECT_EQ(s.Landmarks[2].LandmarkState, 6);
  EXPECT_EQ(game.Score, 100);
  // Six pictures of 15 frames, then placed anew above the playfield.
  Frames(89);
  EXPECT_EQ(s.Landmarks[2].LandmarkState, 11);
  Frame();
  EXPECT_EQ(s.Landmarks[2].LandmarkState, 0);
  EXPECT_LT(s.Landmarks[2].LandmarkY, -120);
}

}  // namespace
}  // namespace bellfire::testing
