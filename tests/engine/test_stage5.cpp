// Stage 5: its six kinds on their paths, the kinds that react to hits (absorbing, immune,
// splitting), the quadrant lasers, the spray boss with lasers and the hand-over to stage 6.
#include <cmath>
#include <vector>

#include "engine/random.h"
#include "tests/engine/stage_fixture.h"

namespace bellfire::testing {
namespace {

using engine::Alive;
using engine::BossKind;
using engine::EnemySlot;
using engine::Exploding;
using engine::Free;

class Stage5 : public StageFixture {
 protected:
  void SetUp() override {
    StageFixture::SetUp();
    Calm(ScreenId::Form6);
  }
  int UntilGone(int g, int m, int limit = 3000) {
    return StageFixture::UntilGone(g, m, limit);
  }
};

// Kind 0 drops 10 a frame to below GroupY, slants 5 and 5 (odd members to the left) to below
// GroupY + 100, drops a laser straight down there and climbs 10 a frame until it is gone;
// each phase takes effect in the frame it begins.
TEST_F(Stage5, Kind0LaserDiver) {
  engine::StageScreen& s = *stage;
  LaunchParked(0, 1, 0, 300, 100);
  const EnemySlot& e = s.Enemy[0][1];
  EXPECT_EQ(e.EnemyParamB, 1);
  Frames(14);  // −30 + 140 = 110 > 100, and the first slanting step at once
  EXPECT_EQ(e.EnemyParamC, 1);
  EXPECT_EQ(e.EnemyY, 115);
  EXPECT_EQ(e.EnemyX, 295);
  Frames(17);
  EXPECT_EQ(e.EnemyY, 200);
  EXPECT_EQ(s.Laser[0].LaserActive, 0);
  Frame();  // 205 > 200: the laser, and the first climb
  EXPECT_EQ(e.EnemyParamC, 2);
  EXPECT_EQ(e.EnemyY, 195);
  EXPECT_EQ(e.EnemyX, 205);
  ASSERT_EQ(s.Laser[0].LaserActive, 1);
  EXPECT_EQ(s.Laser[0].LaserDirection, 2);
  EXPECT_EQ(s.Laser[0].LaserX, 205);
  EXPECT_EQ(s.Laser[0].LaserY, 215);  // launched at 205, first move in the same frame
  EXPECT_EQ(s.LastLaserType, 2);
  Frame();
  EXPECT_GE(e.EnemyFrame, 2);  // the climbing pictures
  EXPECT_EQ(UntilGone(0, 1), 22);  // 185 − 10 × 22 = −35
}

// Kind 1 starts at a side, shifted by the ship, crosses 5 a frame and bobs: its vertical step
// falls from 10 to −5 and rises to 15 in turn; it leaves below 510.
TEST_F(Stage5, Kind1Crosser) {
  engine::StageScreen& s = *stage;
  struct Case {
    int side, playerX;
    double x;
  } cases[] = {{0, 300, 30}, {1, 300, 570}, {1, 20, 616}, {0, 580, -17}};
  for (const Case& c : cases) {
    game.PlayerX = c.playerX;
    LaunchParked(0, 0, 1, 100, 200, c.side);
    EXPECT_EQ(s.Enemy[0][0].EnemyX, c.x) << c.side << " " << c.playerX;
  }
  game.PlayerX = 300;
  LaunchParked(0, 0, 1, 100, 200, 1);
  const EnemySlot& e = s.Enemy[0][0];
  std::vector<double> steps;
  for (int f = 0; f < 37; f++) {
    const double y = e.EnemyY;
    Frame();
    steps.push_back(e.EnemyY - y);
  }
  std::vector<double> expected;
  for (int c = 9; c >= -5; c--) expected.push_back(c);
  for (int c = -4; c <= 15; c++) expected.push_back(c);
  for (int c = 14; c >= 13; c--) expected.push_back(c);
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(e.EnemyX, 570 - 5 * 37);
  UntilGone(0, 0);
  EXPECT_GT(e.EnemyY, 510);
}

// Kind 2 with 4 hit points needs 13 hits: hits 4, 8 and 12 count, the 13th destroys it; it moves
// 3, 6, 9 and then 12 pixels a frame.
TEST_F(Stage5, Kind2AbsorbsThreeHitsInFour) {
  engine::StageScreen& s = *stage;
  LaunchParked(0, 0, 2, 300, 200, 0, {0.0, 0.0, 0.5});  // a leg of 10, from the top, at x 300
  EnemySlot& e = s.Enemy[0][0];
  EXPECT_EQ(e.EnemyX, 300);
  EXPECT_EQ(e.EnemyY, -30);
  EXPECT_EQ(e.EnemyHP, 4);
  e.EnemyY = 100;
  e.EnemyParamB = 100000;  // one long leg down
  const int hpAfter[] = {4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1};
  const double frames[] = {10, 10, 10, 7, 7, 7, 7, 4, 4, 4, 4, 1};
  for (int hit = 0; hit < 13; hit++) {
    SCOPED_TRACE(hit + 1);
    const double y = e.EnemyY;
    const int speed = (5 - e.EnemyHP) * 3;
    Aim(0, 0);
    Frame();
    EXPECT_EQ(e.EnemyY - y, speed);
    EXPECT_EQ(game.MissileActive[0], 0);
    if (hit < 12) {
      EXPECT_EQ(e.EnemyState, Alive);
      EXPECT_EQ(e.EnemyHP, hpAfter[hit]);
      EXPECT_EQ(e.EnemyParamA, frames[hit]);
    }
  }
  EXPECT_EQ(e.EnemyState, Exploding);
  EXPECT_EQ(game.Score, 400);
}

// Kind 2's lasers by the ship's quarter; level with the ship on an axis, the last type launched
// on the screen by any launcher, without a draw.
TEST_F(Stage5, Kind2LaserByTheShipsQuarter) {
  engine::StageScreen& s = *stage;
  game.PlayerX = 300;
  game.PlayerY = 300;
  struct Case {
    double x, y;
    double draw;  // < 0: no draw is made
    int last, type;
  } cases[] = {
      {100, 100, 0.9, 1, 2}, {100, 100, 0.1, 1, 0}, {500, 100, 0.9, 1, 2}, {500, 100, 0.1, 1, 1},
      {100, 450, 0.9, 1, 3}, {100, 450, 0.1, 1, 0}, {500, 450, 0.9, 1, 3}, {500, 450, 0.1, 1, 1},
      {300, 100, -1, 3, 3},  {100, 300, -1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " draw " << c.draw);
    LaunchParked(0, 2, 2, 300, 200, 0, {0.0, 0.0, 0.5});
    LaunchParked(1, 0, 0);
    s.LaunchLaser(1, 0, c.last);  // another launcher's laser sets the last type
    for (auto& laser : s.Laser) laser.LaserActive = 0;
    EnemySlot& e = s.Enemy[0][2];
    e.EnemyHP = 5;  // (5 − 5) × 3: it stands still
    e.EnemyX = c.x;
    e.EnemyY = c.y;
    std::vector<double> draws = {0.0};
    if (c.draw >= 0) draws.push_back(c.draw);
    SetScriptedDraws(draws.data(), static_cast<int>(draws.size()));
    const long before = RndDrawCount();
    s.Data.kindHandler[2](s, 0, 2);
    EXPECT_EQ(RndDrawCount() - before, static_cast<long>(draws.size()));
    SetScriptedDraws(nullptr, 0);
    ASSERT_EQ(s.Laser[0].LaserActive, 1);
    EXPECT_EQ(s.Laser[0].LaserDirection, c.type);
    EXPECT_EQ(s.LastLaserType, c.type);
  }
}

// Kind 3: the whole squad in one frame, in a file above the field; unhurt in its 20-frame
// descent; then each member circles with its own radius and after five turns at the positive
// end of its sideways swing it climbs away.
TEST_F(Stage5, Kind3CirclingSquad) {
  engine::StageScreen& s = *stage;
  for (auto& member : s.Enemy[0]) member.EnemyKind = 3;
  s.Group[0].GroupTick = 7;
  game.PlayerX = 240;  // x 300 + 60 / 6
  Frame();
  for (int m = 0; m < 4; m++) {
    const EnemySlot& e = s.Enemy[0][m];
    ASSERT_EQ(e.EnemyState, Alive) << m;
    EXPECT_EQ(e.EnemyX, 310);
    EXPECT_EQ(e.EnemyY, -(m * 60) - 30);
    EXPECT_EQ(std::fabs(e.EnemyParamD), (m + 1) * 5.5);
  }
  s.Group[0].GroupTick = -1000000;
  const EnemySlot& first = s.Enemy[0][0];
  Frames(5);
  Aim(0, 0);
  Frame();
  EXPECT_EQ(game.MissileActive[0], 0);  // taken by it
  EXPECT_EQ(first.EnemyHP, 3);          // and shrugged off
  Frames(14);
  EXPECT_EQ(first.EnemyParamB, 1);  // the 20th frame: circling
  EXPECT_EQ(first.BossDestroyed, 20);

  double widest[4] = {};
  int climbing[4] = {-1, -1, -1, -1};
  for (int f = 0; f < 1000 && s.AnyMemberAlive(0); f++) {
    Frame();
    for (int m = 0; m < 4; m++) {
      const EnemySlot& e = s.Enemy[0][m];
      if (e.EnemyState != Alive) continue;
      if (e.EnemyParamB == 1) widest[m] = std::max(widest[m], std::fabs(e.EnemyParamD));
      if (climbing[m] < 0 && e.EnemyParamB == 2) {
        climbing[m] = f;
        EXPECT_EQ(e.BossDestroyed, 25);
      }
    }
  }
  for (int m = 0; m < 4; m++) {
    EXPECT_GE(widest[m], (m + 1) * 5.5) << m;
    EXPECT_LT(widest[m], (m + 1) * 5.5 + (m + 1) / 4.0) << m;
    EXPECT_GT(climbing[m], 300) << m;  // five turns of about 88 frames
    EXPECT_EQ(s.Enemy[0][m].EnemyState, Free) << m;
  }

  // Once circling it can be hurt.
  for (auto& member : s.Enemy[0]) member.EnemyKind = 3;
  s.Group[0].GroupTick = 7;
  Frames(21);
  ASSERT_EQ(first.EnemyParamB, 1);
  Aim(0, 0);
  Frame();
  EXPECT_EQ(first.EnemyHP, 2);
}

// Kind 4: every hit the first body survives splits off a copy into the group's first free
// member, at its own place; three hits fill the group; it never loses a hit point. Its copies
// take three hits, and a copy destroyed while the first body flies releases no bell.
TEST_F(Stage5, Kind4Splitter) {
  engine::StageScreen& s = *stage;
  LaunchParked(0, 0, 4, 300, 200, 0, {0.0, 0.9});
  EnemySlot& first = s.Enemy[0][0];
  EXPECT_EQ(first.EnemyParamB, 5);
  EXPECT_EQ(first.EnemyParamC, 1);
  first.EnemyY = 200;
  for (int hit = 1; hit <= 4; hit++) {
    SCOPED_TRACE(hit);
    Aim(0, 0);
    Frame();
    EXPECT_EQ(game.MissileActive[0], 0);
    EXPECT_EQ(first.EnemyState, Alive);
    EXPECT_EQ(first.EnemyHP, 3);
    for (int m = 1; m < 4; m++) {
      const EnemySlot& copy = s.Enemy[0][m];
      EXPECT_EQ(copy.EnemyState, m <= hit ? Alive : Free) << m;
      if (m == hit) {
        EXPECT_EQ(copy.EnemyKind, 4);
        EXPECT_EQ(copy.EnemyHP, 3);
        EXPECT_EQ(copy.EnemyUsedInWave, 1);
        // Made at the first body's centre and moved once in the same frame.
        EXPECT_EQ(std::fabs(copy.EnemyX - first.EnemyX), 2);
        EXPECT_TRUE(copy.EnemyY - first.EnemyY == 3 || copy.EnemyY - first.EnemyY == -1);
      }
    }
  }
  EnemySlot& copy = s.Enemy[0][2];
  copy.EnemyX = 100;  // away from the others, which would take the missile first
  copy.EnemyY = 300;
  for (int hit = 1; hit <= 3; hit++) {
    Aim(0, 2);
    Frame();
    EXPECT_EQ(s.Enemy[0][0].EnemyState, Alive);  // no room left: no copy
  }
  EXPECT_EQ(copy.EnemyState, Exploding);
  EXPECT_EQ(game.Score, 300);
  EXPECT_EQ(game.BellState[0], 0);

  // With the first body gone, destroying the last copy releases a bell.
  s.Enemy[0][0].EnemyState = Free;
  s.Enemy[0][1].EnemyState = Free;
  s.Enemy[0][3].EnemyHP = 1;
  Aim(0, 3);
  Frame();
  EXPECT_EQ(s.Enemy[0][3].EnemyState, Exploding);
  EXPECT_EQ(game.BellState[0], 1);
}

// When the first body leaves before it has split, the members no split has used are sent off
// below the field and leave at once with the group's next kind; the first body cannot be worn
// down even by a ram (it explodes, its hit points put back to 3 in that frame as in any other,
// so its explosion runs 3 frames short of the full six pictures).
TEST_F(Stage5, Kind4WaveEnd) {
  engine::StageScreen& s = *stage;
  for (auto& member : s.Enemy[0]) member = {};
  for (auto& member : s.Enemy[0]) member.EnemyKind = 4;
  LaunchParked(0, 0, 4, 300, 200, 0, {0.0, 0.9});
  s.Group[0].GroupNextKind = 5;
  EnemySlot& first = s.Enemy[0][0];
  first.EnemyX = 629;
  first.EnemyY = 200;  // steps 2 a frame to the right: out
  Frame();
  EXPECT_EQ(first.EnemyState, Free);
  for (int m = 0; m < 4; m++) {
    EXPECT_EQ(s.Enemy[0][m].EnemyState, Free) << m;
    EXPECT_EQ(s.Enemy[0][m].EnemyKind, 5) << m;
    EXPECT_EQ(s.Enemy[0][m].EnemyUsedInWave, 1) << m;
  }

  // A ram: exploding, the explosion's count starting at 3.
  s.Invulnerability = 0;
  game.Energy = 100;
  LaunchParked(0, 0, 4, 300, 200, 0, {0.0, 0.9});
  first.EnemyX = game.PlayerX = 300;
  first.EnemyY = 200;
  game.PlayerY = 230;
  Frame();
  ASSERT_EQ(first.EnemyState, Exploding);
  EXPECT_EQ(game.Energy, 70);
  EXPECT_EQ(first.EnemyHP, 3);
  s.Invulnerability = -100000;
  int frames = 0;
  while (first.EnemyState == Exploding && frames < 100) {
    Frame();
    frames++;
  }
  EXPECT_EQ(frames, 57);
}

// Kind 5 aims at the ship's place of its launch in 30 frames (20 within 400 × 320, 10 within
// 200 × 160), slows down twice, backs off the same way and is at its launch point again after
// 120 frames; then it climbs out.
TEST_F(Stage5, Kind5Charger) {
  engine::StageScreen& s = *stage;
  struct Case {
    int playerX, playerY;
    double draw;
    double x, dx;
    int dy;
  } cases[] = {
      {300, 100, 0.5, 300, 0, 13},            // within 200 × 160: a tenth
      {300, 250, 0.5, 300, 0, 14},            // within 400 × 320: a twentieth
      {300, 400, 0.0, 50, 250.0 / 30, 14},    // far: a thirtieth, 430 / 30 rounded
      {500, 125, 0.6, 350, 150.0 / 10, 16},   // 155 / 10 = 15.5 rounds to even 16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.playerX << "," << c.playerY);
    game.PlayerX = c.playerX;
    game.PlayerY = c.playerY;
    LaunchParked(0, 0, 5, 300, 200, 0, {c.draw});
    const EnemySlot& e = s.Enemy[0][0];
    EXPECT_EQ(e.EnemyX, c.x);
    EXPECT_EQ(e.EnemyParamA, c.dx);
    EXPECT_EQ(e.EnemyParamB, c.dy);
    Frames(20);
    EXPECT_NEAR(e.EnemyX, c.x + 20 * c.dx, 1e-9);
    EXPECT_EQ(e.EnemyY, -30 + 20 * c.dy);
    Frames(100);
    ASSERT_EQ(e.EnemyState, Alive);
    EXPECT_NEAR(e.EnemyX, c.x, 1e-9);
    EXPECT_EQ(e.EnemyY, -30);
    Frame();
    EXPECT_EQ(e.EnemyState, Free);
  }
}

}  // namespace
}  // namespace bellfire::testing
