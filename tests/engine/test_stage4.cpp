// Stage 4: its six kinds on their paths, the leader's damage pictures, the quadrant lasers, the
// column's turns, the fan boss and the hand-over to stage 5.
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

class Stage4 : public StageFixture {
 protected:
  void SetUp() override {
    StageFixture::SetUp();
    Calm(ScreenId::Form5);
  }
  // One frame whose first draws are `draws` (the enemies draw first in a quiet frame).
  void FrameWith(std::vector<double> draws) {
    SetScriptedDraws(draws.data(), static_cast<int>(draws.size()));
    Frame();
    SetScriptedDraws(nullptr, 0);
  }
  int UntilGone(int g, int m, int limit = 3000) {
    return StageFixture::UntilGone(g, m, limit);
  }
};

// Kind 0 starts opposite the ship: 300 + Int((300 − PlayerX) / 6), rounded down.
TEST_F(Stage4, Kind0LaunchColumnFollowsTheShip) {
  struct Case {
    int playerX;
    double x;
  } cases[] = {{300, 300}, {20, 346}, {580, 253}, {299, 300}, {301, 299}};
  for (const Case& c : cases) {
    game.PlayerX = c.playerX;
    LaunchKind(0, 0, 0, 100, 200, 1);
    EXPECT_EQ(stage->Enemy[0][0].EnemyX, c.x) << c.playerX;
    EXPECT_EQ(stage->Group[0].GroupTick, -16);
  }
}

// Kind 0 sinks 2 a frame; it dashes 10 a frame for 24 frames, pauses for 50 frames (leg −2),
// dashes the other way for 50, pauses 50 (leg 0), and so on; it leaves below 510.
TEST_F(Stage4, Kind0ZigZag) {
  LaunchKind(0, 0, 0, 100, 200, 1);  // GroupSide 1: the first dash is to the right
  const EnemySlot& e = stage->Enemy[0][0];
  struct Mark {
    int frame;
    double x;
    int leg;
  } marks[] = {{24, 540, 1}, {25, 540, -2}, {74, 540, -2}, {75, 530, -1},
               {124, 40, -1}, {125, 40, 0}, {175, 50, 1}};
  int done = 0;
  for (const Mark& mark : marks) {
    Frames(mark.frame - done);
    done = mark.frame;
    EXPECT_EQ(e.EnemyX, mark.x) << mark.frame;
    EXPECT_EQ(e.EnemyParamB, mark.leg) << mark.frame;
    EXPECT_EQ(e.EnemyY, -30 + 2 * mark.frame);
  }
  EXPECT_EQ(done + UntilGone(0, 0), 271);  // −30 + 2 × 271 = 512
}

// Kind 1: a leader that edges towards the ship and escorts launched 19 frames apart 110 pixels
// above it; the leader shows a new picture at every second hit it survives, and its fifth hit
// destroys it.
TEST_F(Stage4, Kind1LeaderAndEscorts) {
  engine::StageScreen& s = *stage;
  for (auto& member : s.Enemy[0]) member.EnemyKind = 1;
  s.Group[0].GroupTick = 7;
  game.PlayerX = 300;
  FrameWith({0.3001, 0.5, 0.0, 0.0});  // the tick begins a wave at GroupX 200 and launches
  const EnemySlot& leader = s.Enemy[0][0];
  ASSERT_EQ(leader.EnemyState, Alive);
  EXPECT_EQ(leader.EnemyX, 200);
  EXPECT_EQ(leader.EnemyHP, 5);
  EXPECT_EQ(s.Group[0].GroupTick, -11);
  Frames(18);
  EXPECT_EQ(s.Enemy[0][1].EnemyState, Free);
  Frame();  // 19 frames later: the first escort
  const EnemySlot& escort = s.Enemy[0][1];
  ASSERT_EQ(escort.EnemyState, Alive);
  EXPECT_EQ(leader.EnemyX, 219);  // one pixel a frame towards the ship
  EXPECT_EQ(escort.EnemyX, leader.EnemyX);
  EXPECT_EQ(escort.EnemyY, leader.EnemyY - 110);
  EXPECT_EQ(escort.EnemyFrame, 3);
  EXPECT_EQ(escort.EnemyHP, 6);

  Frames(60);  // on the field
  const int frames[] = {0, 1, 1, 2};
  for (int hit = 0; hit < 4; hit++) {
    Aim(0, 0);
    Frame();
    EXPECT_EQ(leader.EnemyHP, 4 - hit);
    EXPECT_EQ(leader.EnemyFrame, frames[hit]) << "after hit " << hit + 1;
  }
  EXPECT_EQ(escort.EnemyTimer, 0);
  Aim(0, 0);
  Frame();
  EXPECT_EQ(leader.EnemyState, Exploding);
  EXPECT_EQ(game.Score, 250);
  // The escorts keep their last steps and leave once off the field.
  EXPECT_EQ(escort.EnemyTimer, 1);
  const double dx = escort.EnemyParamB, dy = escort.EnemyParamD + 2;
  const double x = escort.EnemyX, y = escort.EnemyY;
  Frame();
  EXPECT_EQ(escort.EnemyX, x + leader.EnemyParamA + dx);
  EXPECT_EQ(escort.EnemyY, y + dy);
  UntilGone(0, 1, 2000);
  EXPECT_EQ(escort.EnemyState, Free);
}

// An escort left with no step at all would hang for ever: it sinks 2 a frame instead, and goes.
TEST_F(Stage4, Kind1EscortWithoutAStepStillLeaves) {
  engine::StageScreen& s = *stage;
  LaunchKind(0, 1, 1);
  s.Group[0].GroupTick = -1000000;
  EnemySlot& escort = s.Enemy[0][1];
  escort.EnemyX = 300;
  escort.EnemyY = 200;
  escort.EnemyTimer = 1;  // its leader is gone
  escort.EnemyParamB = 0;
  escort.EnemyParamD = -2;
  s.Enemy[0][0].EnemyParamA = 0;
  Frame();
  EXPECT_EQ(escort.EnemyX, 300);
  EXPECT_EQ(escort.EnemyY, 202);
  EXPECT_EQ(UntilGone(0, 1), 155);  // 202 + 2 × 155 = 512
}

// Kind 2 fires lasers at the ship's side: one draw picks vertical or horizontal; exactly level
// with the ship on an axis it repeats the screen's last laser type without a draw.
TEST_F(Stage4, Kind2LaserByTheShipsQuarter) {
  engine::StageScreen& s = *stage;
  game.PlayerX = 300;
  game.PlayerY = 300;
  struct Case {
    double x, y;   // where the wobbler stands after its move
    double draw;   // the vertical-or-horizontal draw (< 0: none is made)
    int type;
  } cases[] = {
      {100, 100, 0.9, 2}, {100, 100, 0.1, 0}, {500, 100, 0.9, 2}, {500, 100, 0.1, 1},
      {100, 450, 0.9, 3}, {100, 450, 0.1, 0}, {500, 450, 0.9, 3}, {500, 450, 0.1, 1},
      {300, 100, -1, 1},  {100, 300, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " draw " << c.draw);
    for (auto& laser : s.Laser) laser.LaserActive = 0;
    s.LastLaserType = 1;
    LaunchKind(0, 2, 2, 300, 200, 0, {0.5});
    EnemySlot& e = s.Enemy[0][2];
    // Swings that land on 0 this frame; jitter 0 sideways and +1 down.
    e.EnemyParamB = -1;
    e.EnemyParamA = 0;
    e.EnemyParamD = -1;
    e.EnemyParamC = 0;
    e.EnemyX = c.x;
    e.EnemyY = c.y - 1;
    std::vector<double> draws = {0.4, 0.0, 0.0};
    if (c.draw >= 0) draws.push_back(c.draw);
    SetScriptedDraws(draws.data(), static_cast<int>(draws.size()));
    const long before = RndDrawCount();
    s.Data.kindHandler[2](s, 0, 2);
    EXPECT_EQ(RndDrawCount() - before, static_cast<long>(draws.size()));
    SetScriptedDraws(nullptr, 0);
    EXPECT_EQ(e.EnemyX, c.x);
    EXPECT_EQ(e.EnemyY, c.y);
    ASSERT_EQ(s.Laser[0].LaserActive, 1);
    EXPECT_EQ(s.Laser[0].LaserDirection, c.type);
    EXPECT_EQ(s.Laser[0].LaserX, static_cast<int>(c.x));
    EXPECT_EQ(s.LastLaserType, c.type);
  }
}

// Kind 3: all four members launch in one frame from four sides, close in for 33 frames to a
// diamond about (300, 240), then spiral: each turn of a swing takes 1 off the amplitude, until
// the members fly off; one rising above y 30 is gone at once.
TEST_F(Stage4, Kind3SpiralSquad) {
  engine::StageScreen& s = *stage;
  for (auto& member : s.Enemy[0]) member.EnemyKind = 3;
  s.Group[0].GroupTick = 7;
  Frame();
  for (int m = 0; m < 4; m++) {
    ASSERT_EQ(s.Enemy[0][m].EnemyState, Alive) << m;
    EXPECT_EQ(s.Enemy[0][m].BossDestroyed, 14.5);
  }
  Frames(32);
  const double corner[4][2] = {{90, 230}, {290, 450}, {510, 250}, {310, 30}};
  for (int m = 0; m < 4; m++) {
    EXPECT_EQ(s.Enemy[0][m].EnemyX, corner[m][0]) << m;
    EXPECT_EQ(s.Enemy[0][m].EnemyY, corner[m][1]) << m;
  }
  Frame();  // the 33rd entry step, and the first step of the spiral in the same frame
  const EnemySlot& first = s.Enemy[0][0];
  EXPECT_EQ(first.EnemyParamA, 4);
  EXPECT_EQ(first.EnemyX, 90.5);
  EXPECT_EQ(first.EnemyY, 240 + 14);
  Frames(27);
  EXPECT_EQ(first.EnemyParamD, 14);
  EXPECT_EQ(first.BossDestroyed, 14.5);
  Frame();  // its sideways step reaches 14.5: it turns and the amplitude shrinks
  EXPECT_EQ(first.EnemyParamD, 14.5);
  EXPECT_EQ(first.EnemyParamC, 1);
  EXPECT_EQ(first.BossDestroyed, 13.5);

  int leftAt[4] = {-1, -1, -1, -1};
  bool leftAbove30 = false;
  for (int f = 0; f < 1000; f++) {
    double before[4];
    for (int m = 0; m < 4; m++) before[m] = s.Enemy[0][m].BossDestroyed;
    Frame();
    for (int m = 0; m < 4; m++) {
      const EnemySlot& e = s.Enemy[0][m];
      if (leftAt[m] < 0 && e.EnemyState == Alive) {
        EXPECT_TRUE(e.BossDestroyed == before[m] || e.BossDestroyed == before[m] - 1);
      }
      if (leftAt[m] < 0 && e.EnemyState != Alive) {
        leftAt[m] = f;
        EXPECT_TRUE(e.EnemyX < -30 || e.EnemyX > 630 || e.EnemyY < 30 || e.EnemyY > 510);
        if (e.EnemyY >= -30 && e.EnemyY < 30 && e.EnemyX >= -30 && e.EnemyX <= 630) {
          leftAbove30 = true;  // still on the field by the usual bounds
        }
      }
    }
  }
  for (int m = 0; m < 4; m++) EXPECT_GE(leftAt[m], 0) << m;
  EXPECT_TRUE(leftAbove30);
}

// Kind 4: the leader turns when it passes its target; a pick draws a direction, the edges
// overrule it, and it sets the next target beyond it. A pick that repeats the old direction is
// made again, at most three picks in all; after ten picks the column turns no more.
TEST_F(Stage4, Kind4LeaderPicks) {
  engine::StageScreen& s = *stage;
  struct Case {
    const char* name;
    double x, y;
    int frameBefore;
    std::vector<double> draws;
    int frame;
    double target;  // GroupX or GroupY after the turn, by the new direction
    int picks;
  } cases[] = {
      {"drawn right", 300, 200, 0, {0.5, 0.1}, 2, 300 + 5 + 50, 1},
      {"drawn up", 300, 200, 0, {0.3, 0.5}, 1, 200 - 25 - 50, 1},
      {"top edge: down", 300, 45, 1, {0.3, 0.0}, 0, 45 + 50, 1},
      {"bottom edge: up", 300, 435, 0, {0.0, 0.0}, 1, 435 - 50, 1},
      {"left edge: right", 45, 45, 1, {0.9, 0.98}, 2, 45 + 49 + 50, 1},
      {"right edge: left", 555, 200, 0, {0.5, 0.0}, 3, 555 - 50, 1},
      {"same again, then new", 300, 200, 0, {0.0, 0.0, 0.9, 0.0}, 3, 300 - 50, 2},
      {"same three times", 300, 200, 0, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, 0, 200 + 50, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchKind(0, 0, 4);
    EnemySlot& leader = s.Enemy[0][0];
    leader.EnemyX = c.x;
    leader.EnemyY = c.y;
    leader.EnemyFrame = c.frameBefore;
    leader.EnemyTimer = 0;
    // The target lies just behind it, so it has passed it.
    s.Group[0].GroupX = c.x;
    s.Group[0].GroupY = c.frameBefore == 0 ? c.y - 1 : c.y + 1;
    FrameWith(c.draws);
    EXPECT_EQ(leader.EnemyFrame, c.frame);
    EXPECT_EQ(leader.EnemyTimer, c.picks);
    const double target = (c.frame == 0 || c.frame == 1) ? s.Group[0].GroupY : s.Group[0].GroupX;
    const double moved = (c.frame == 0 || c.frame == 1) ? c.y : c.x;
    EXPECT_EQ(target, c.target);
    EXPECT_EQ((c.frame == 0 || c.frame == 2) ? 5 : -5,
              ((c.frame <= 1) ? leader.EnemyY : leader.EnemyX) - moved);
  }
  // Ten picks made: no more turns.
  LaunchKind(0, 0, 4);
  EnemySlot& leader = s.Enemy[0][0];
  leader.EnemyX = 300;
  leader.EnemyY = 200;
  leader.EnemyTimer = 10;
  s.Group[0].GroupY = 100;
  const long before = RndDrawCount();
  s.Data.kindHandler[4](s, 0, 0);
  EXPECT_EQ(leader.EnemyFrame, 0);
  EXPECT_EQ(leader.EnemyY, 205);
  EXPECT_EQ(RndDrawCount() - before, 0);
}

// The column turns as one body: the followers copy the leader's direction and pick count in
// the same frame and keep their distances; it leaves after its tenth pick once off the field.
// A column whose leader is shot down leaves once out of sight instead of flying on for ever.
TEST_F(Stage4, Kind4ColumnTurnsAsOneBody) {
  engine::StageScreen& s = *stage;
  for (auto& member : s.Enemy[0]) member.EnemyKind = 4;
  s.Group[0].GroupTick = 7;
  Frames(25);  // members launched in frames 1, 9, 17 and 25
  for (const auto& member : s.Enemy[0]) ASSERT_EQ(member.EnemyState, Alive);
  EXPECT_GE(s.Group[0].GroupY, 20);  // the last member sets the first target: 20..39
  EXPECT_LE(s.Group[0].GroupY, 39);
  // Members 8 frames apart while the column moves 5 a frame: 80 pixels between them.
  for (int m = 1; m < 4; m++) {
    EXPECT_EQ(s.Enemy[0][m].EnemyY - s.Enemy[0][m - 1].EnemyY, 80) << m;
  }
  int turns = 0;
  int frames = 0;
  while (s.Enemy[0][0].EnemyState == Alive && frames < 3000) {
    const int before = s.Enemy[0][0].EnemyFrame;
    Frame();
    frames++;
    const EnemySlot& leader = s.Enemy[0][0];
    if (leader.EnemyFrame != before) turns++;
    for (int m = 1; m < 4; m++) {
      const EnemySlot& e = s.Enemy[0][m];
      if (e.EnemyState != Alive || leader.EnemyState != Alive) continue;
      EXPECT_EQ(e.EnemyFrame, leader.EnemyFrame);
      EXPECT_EQ(e.EnemyTimer, leader.EnemyTimer);
      EXPECT_EQ(e.EnemyX - leader.EnemyX, 0);
      EXPECT_EQ(e.EnemyY - leader.EnemyY, 80 * m);
    }
  }
  EXPECT_GT(turns, 0);
  EXPECT_GT(s.Enemy[0][0].EnemyTimer, 9);

  // The leader shot down: the rest fly on in their last direction and are freed once off-field.
  LaunchKind(0, 0, 4);
  LaunchKind(0, 1, 4);
  s.Enemy[0][0].EnemyX = s.Enemy[0][1].EnemyX = 300;
  s.Enemy[0][0].EnemyY = 200;
  s.Enemy[0][1].EnemyY = 280;
  s.Enemy[0][0].EnemyHP = 1;
  s.Group[0].GroupY = 1000;  // no turn
  Aim(0, 0);
  Frame();
  ASSERT_EQ(s.Enemy[0][0].EnemyState, Exploding);
  EXPECT_EQ(UntilGone(0, 1), (510 - 285) / 5 + 1);
}

// Kind 5 dashes and stops in turn; each stop aims it at the ship's quarter (unchanged when level
// on an axis). After its tenth change it dashes on and leaves.
TEST_F(Stage4, Kind5Dasher) {
  engine::StageScreen& s = *stage;
  game.PlayerX = 300;
  game.PlayerY = 300;
  struct Case {
    double x, y;
    int frame;
  } cases[] = {{100, 100, 0}, {500, 100, 1}, {100, 400, 2}, {500, 400, 3}, {300, 100, 2},
               {100, 300, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    LaunchKind(0, 0, 5, 300, 200, 0, {0.0, 0.0});
    EnemySlot& e = s.Enemy[0][0];
    e.EnemyParamA = 1;  // stopped, about to dash
    e.EnemyTimer = 1;
    e.EnemyFrame = 2;
    e.EnemyX = c.x - 10;
    e.EnemyY = c.y + 10;
    FrameWith({0.0});
    EXPECT_EQ(e.EnemyParamA, 0);
    EXPECT_EQ(e.EnemyX, c.x - 10);  // it starts dashing from the next frame
    e.EnemyTimer = 1;
    FrameWith({0.0});  // one dash step up and right, then it stops and aims from there
    EXPECT_EQ(e.EnemyX, c.x);
    EXPECT_EQ(e.EnemyY, c.y);
    EXPECT_EQ(e.EnemyParamA, 1);
    EXPECT_EQ(e.EnemyFrame, c.frame);
  }

  LaunchKind(0, 0, 5, 300, 200, 0, {0.5, 0.0});  // x 300, the first dash 20 frames
  EnemySlot& e = s.Enemy[0][0];
  EXPECT_EQ(e.EnemyX, 300);
  EXPECT_EQ(e.EnemyTimer, 20);
  std::vector<int> modes;
  int f = 0;
  while (e.EnemyState == Alive && f < 5000) {
    const double a = e.EnemyParamA;
    Frame();
    f++;
    if (e.EnemyParamA != a) modes.push_back(static_cast<int>(e.EnemyParamA));
  }
  EXPECT_EQ(modes, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(e.EnemyParamB, 10);
  EXPECT_EQ(e.EnemyState, Free);
}

}  // namespace
}  // namespace bellfire::testing
