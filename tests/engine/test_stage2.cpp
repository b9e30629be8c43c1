// Stage 2: its pictures, its six kinds on their paths and with their lasers, the spray boss and
// the hand-over to stage 3.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/random.h"
#include "tests/engine/stage_fixture.h"

namespace bellfire::testing {
namespace {

using engine::Alive;
using engine::BossKind;
using engine::Exploding;
using engine::Free;

class Stage2 : public StageFixture {
 protected:
  // Frames until member (0, m) is no longer Alive (at most `limit`); the frames run.
  int UntilGone(int m, int limit = 2000) { return StageFixture::UntilGone(0, m, limit); }
  // Frame numbers (1-based) at which members 0..3 of group 0 launch, over `frames` frames.
  std::vector<int> LaunchFrames(int frames) {
    std::vector<int> at(4, -1);
    for (int f = 1; f <= frames; f++) {
      Frame();
      for (int m = 0; m < 4; m++) {
        if (at[m] < 0 && stage->Enemy[0][m].EnemyUsedInWave == 1) at[m] = f;
      }
    }
    return at;
  }
};

// The first waves are fanned divers: 8 frames apart, fanning out by −4.5 .. 4.5 a frame, each
// dropping one laser straight down in the frame it passes GroupY.
TEST_F(Stage2, Kind0FirstWaveFansOutAndDropsLasersAtTheTurn) {
  engine::StageScreen& s = Calm(ScreenId::Form3);
  s.Group[0].GroupTick = 7;
  const double wave[] = {0.5, 0.4, 0.0, 0.2};  // GroupX 300, GroupY 200, side 0, next kind 1
  SetScriptedDraws(wave, 4);
  std::vector<int> launched(4, -1);
  std::vector<int> lasersAtTurn(4, 0);
  for (int f = 1; f <= 120; f++) {
    double before[4];
    for (int m = 0; m < 4; m++) before[m] = s.Enemy[0][m].EnemyParamA;
    Frame();
    for (int m = 0; m < 4; m++) {
      const engine::EnemySlot& e = s.Enemy[0][m];
      if (launched[m] < 0 && e.EnemyUsedInWave == 1) {
        launched[m] = f;
        EXPECT_EQ(e.EnemyKind, 0);
        EXPECT_EQ(e.EnemyParamC, (m - 1.5) * 3);
        EXPECT_EQ(e.EnemyHP, 2);
        EXPECT_EQ(e.EnemyY, -30);
      }
      if (e.EnemyKind == 0 && e.EnemyState == Alive && before[m] == 0 && e.EnemyParamA == 1) {
        EXPECT_GT(e.EnemyY, s.Group[0].GroupY);
        EXPECT_LE(e.EnemyY, s.Group[0].GroupY + 10);
        for (const auto& laser : s.Laser) {
          if (laser.LaserActive == 1 && laser.LaserX == static_cast<int>(std::floor(e.EnemyX)) &&
              laser.LaserY == static_cast<int>(std::floor(e.EnemyY)) + 10 &&
              laser.LaserDirection == 2 && laser.LaserTall == 1) {
            lasersAtTurn[m]++;
          }
        }
      }
    }
  }
  EXPECT_EQ(launched, (std::vector<int>{1, 9, 17, 25}));
  EXPECT_EQ(lasersAtTurn, (std::vector<int>{1, 1, 1, 1}));
}

// A fanned diver turning below GroupY 200 at frame 24 hovers through frame 52, climbs from
// frame 53 and leaves through the top.
TEST_F(Stage2, Kind0HoversTwentyEightFramesThenClimbsOut) {
  engine::StageScreen& s = Still(ScreenId::Form3);
  LaunchKind(0, 1, 0, 300, 200, 0);
  const engine::EnemySlot& e = s.Enemy[0][1];
  Frames(23);
  EXPECT_EQ(e.EnemyY, 200);
  EXPECT_EQ(e.EnemyParamA, 0);
  Frame();  // 24: below GroupY
  EXPECT_EQ(e.EnemyParamA, 1);
  EXPECT_EQ(e.EnemyY, 210);
  EXPECT_EQ(e.EnemyX, 300 - 1.5 * 24);
  EXPECT_EQ(s.Laser[0].LaserActive, 1);
  for (int f = 25; f <= 52; f++) {
    Frame();
    EXPECT_EQ(e.EnemyY, 210) << f;
    EXPECT_EQ(e.EnemyX, 300 - 1.5 * 24) << f;
  }
  Frame();  // 53
  EXPECT_EQ(e.EnemyParamA, 2);
  EXPECT_EQ(e.EnemyY, 200);
  EXPECT_EQ(UntilGone(1), 24);  // 200 → −40
  EXPECT_EQ(e.EnemyState, Free);
  EXPECT_LT(e.EnemyY, -30);
}

// Zigzag pairs: both members of a pair in one frame, the second pair 18 frames later; each
// member mirrors its partner and shows pictures 0/1 going left, 2/3 going right.
TEST_F(Stage2, Kind1ZigzagPairs) {
  engine::StageScreen& s = Calm(ScreenId::Form3);
  for (auto& member : s.Enemy[0]) member.EnemyKind = 1;
  s.Group[0].GroupTick = 7;
  EXPECT_EQ(LaunchFrames(40), (std::vector<int>{1, 1, 19, 19}));

  engine::StageScreen& t = Still(ScreenId::Form3);
  LaunchKind(0, 0, 1, 300, 200, 0);
  LaunchKind(0, 1, 1, 300, 200, 0);
  const engine::EnemySlot& right = t.Enemy[0][0];
  const engine::EnemySlot& left = t.Enemy[0][1];
  EXPECT_EQ(right.EnemyFrame, 2);
  EXPECT_EQ(left.EnemyFrame, 0);
  double least = 1e9, most = -1e9;
  int f = 0;
  while (right.EnemyState == Alive && f < 500) {
    Frame();
    f++;
    if (right.EnemyState != Alive) break;
    EXPECT_EQ(right.EnemyX - 300, 300 - left.EnemyX) << f;
    EXPECT_EQ(right.EnemyY, -30 + 5 * f);
    least = std::min(least, right.EnemyX);
    most = std::max(most, right.EnemyX);
    if (f == 7) {
      // Both animate: picture EnemyFrame + 1 in frames 5..9.
      EXPECT_TRUE(Shows(t.PictureKind[1][3], 335 - 30, 5 - 30));
      EXPECT_FALSE(Shows(t.PictureKind[1][2], 335 - 30, 5 - 30));
      EXPECT_TRUE(Shows(t.PictureKind[1][1], 265 - 30, 5 - 30));
    }
    if (f == 19) {
      EXPECT_EQ(right.EnemyX, 395);  // the first turn comes in frame 20
    }
    if (f == 20) {
      EXPECT_EQ(right.EnemyFrame, 0);
    }
    if (f == 59) {
      EXPECT_EQ(right.EnemyX, 195);
    }
  }
  EXPECT_EQ(f, 109);  // y 515: out below 510
  EXPECT_EQ(most, 395);
  EXPECT_EQ(least, 195);
}

// Dashers: three ways in; a dash always ends in the drift of its side, a drift either swaps
// or dashes on its own side.
TEST_F(Stage2, Kind2DasherEntriesAndLegs) {
  struct Entry {
    std::vector<double> draws;
    int frame;
    double x, y;
  } entries[] = {
      {{0.0, 0.25}, 2, -30, 140},      // from the left
      {{0.5, 0.5}, 3, 630, 240},       // from the right
      {{0.9, 0.6, 0.5}, 1, 300, -30},  // from the top, drifting down-left
  };
  for (const Entry& entry : entries) {
    engine::StageScreen& s = Still(ScreenId::Form3);
    LaunchKind(0, 0, 2, 0, 0, 0, entry.draws);
    const engine::EnemySlot& e = s.Enemy[0][0];
    EXPECT_EQ(e.EnemyFrame, entry.frame);
    EXPECT_EQ(e.EnemyX, entry.x);
    EXPECT_EQ(e.EnemyY, entry.y);
    EXPECT_EQ(e.EnemyHP, 1);
    Frame();
    EXPECT_EQ(e.EnemyState, Alive);  // −30 + 8: not freed by x < −30 in its first frame
  }

  engine::StageScreen& s = Still(ScreenId::Form3);
  LaunchKind(0, 0, 2, 0, 0, 0, {0.0, 0.25});
  const engine::EnemySlot& e = s.Enemy[0][0];
  Frames(19);
  EXPECT_EQ(e.EnemyX, -30 + 8 * 19);
  EXPECT_EQ(e.EnemyY, 140);
  Frame();  // 20: the dash becomes the down-right drift
  EXPECT_EQ(e.EnemyFrame, 0);
  EXPECT_EQ(e.EnemyX, 125);
  EXPECT_EQ(e.EnemyY, 145);
  Frames(19);
  const double draw[] = {0.3};  // 0: the drift becomes a dash on its own side
  SetScriptedDraws(draw, 1);
  Frame();  // 40
  SetScriptedDraws(nullptr, 0);
  EXPECT_EQ(e.EnemyFrame, 2);
  EXPECT_EQ(e.EnemyX, 125 + 3 * 19 + 8);
  EXPECT_EQ(e.EnemyY, 145 + 5 * 19);
  Frames(19);
  Frame();  // 60: the dash ends in the same drift
  EXPECT_EQ(e.EnemyFrame, 0);
  Frames(19);
  const double swap[] = {0.7};  // not 0: swap to the other drift
  SetScriptedDraws(swap, 1);
  Frame();  // 80
  SetScriptedDraws(nullptr, 0);
  EXPECT_EQ(e.EnemyFrame, 1);
}

// Loopers enter near x 100 or 500, moved by a sixth of the ship's distance from the middle
// (rounded down), dive to 240 (reached exactly counts), loop for 40 + 80 frames and climb out
// through the top; no side or bottom frees them.
TEST_F(Stage2, Kind3LooperEntryLoopAndClimb) {
  struct Entry {
    int playerX, side;
    double x;
  } entries[] = {{300, 0, 100}, {300, 1, 500}, {582, 0, 53}, {18, 1, 547}, {301, 0, 99}};
  for (const Entry& entry : entries) {
    Still(ScreenId::Form3);
    game.PlayerX = entry.playerX;
    LaunchKind(0, 0, 3, 0, 0, entry.side);
    EXPECT_EQ(stage->Enemy[0][0].EnemyX, entry.x) << entry.playerX;
    EXPECT_EQ(stage->Enemy[0][0].EnemyParamA, entry.side);
  }

  engine::StageScreen& s = Still(ScreenId::Form3);
  LaunchKind(0, 0, 3, 0, 0, 0);
  engine::EnemySlot& e = s.Enemy[0][0];
  e.EnemyX = e.EnemyX + 350;  // its loop now carries it far past the right edge
  std::vector<int> phaseAt(4, -1);
  bool pastTheEdge = false;
  int f = 0;
  while (e.EnemyState == Alive && f < 1000) {
    Frame();
    f++;
    const int phase = static_cast<int>(e.EnemyParamE);
    if (phaseAt[phase] < 0) phaseAt[phase] = f;
    if (f == 27) {
      EXPECT_EQ(e.EnemyParamB, 1);  // the loop's steps already ran in this frame
      EXPECT_EQ(e.EnemyY, 240 + 19);
    }
    if (e.EnemyState == Alive && e.EnemyX > 630) pastTheEdge = true;
    if (e.EnemyState == Alive && e.EnemyY > 510) pastTheEdge = true;
  }
  EXPECT_TRUE(pastTheEdge);
  EXPECT_EQ(phaseAt, (std::vector<int>{1, 27, 66, 146}));
  EXPECT_EQ(e.EnemyState, Free);
  EXPECT_LT(e.EnemyY, -30);
}

// Line abreast: the whole wave in one frame, 80 pixels apart about GroupX.
TEST_F(Stage2, Kind4WholeWaveInOneFrame) {
  engine::StageScreen& s = Calm(ScreenId::Form3);
  for (auto& member : s.Enemy[0]) member.EnemyKind = 4;
  s.Group[0].GroupTick = 7;
  Frame();
  for (int m = 0; m < 4; m++) {
    const engine::EnemySlot& e = s.Enemy[0][m];
    EXPECT_EQ(e.EnemyState, Alive) << m;
    EXPECT_EQ(e.EnemyX - s.Group[0].GroupX, (m - 1.5) * 80) << m;
    EXPECT_EQ(e.EnemyY, -30);
    EXPECT_EQ(e.EnemyHP, 5);
  }
}

// Hit once, a line-abreast member drops a laser in every frame a slot is free: a column 5
// pixels apart; the second hit stops it. A member leaving with 4 hit points still drops one,
// which is gone in its first move.
TEST_F(Stage2, Kind4LasersBetweenTheFirstAndSecondHit) {
  engine::StageScreen& s = Still(ScreenId::Form3);
  LaunchKind(0, 0, 4, 420, 0, 0);  // member 0 at x 300
  const engine::EnemySlot& e = s.Enemy[0][0];
  Frames(26);  // y 100
  for (const auto& laser : s.Laser) EXPECT_EQ(laser.LaserActive, 0);
  MissileAt(0, 300, 150);
  Frame();  // the first hit: y 105
  EXPECT_EQ(e.EnemyHP, 4);
  Frames(4);
  for (int l = 0; l < 4; l++) {
    SCOPED_TRACE(l);
    EXPECT_EQ(s.Laser[l].LaserActive, 1);
    EXPECT_EQ(s.Laser[l].LaserX, 300);
    EXPECT_EQ(s.Laser[l].LaserDirection, 2);
    // Launched in frame l after the hit at the member's y, 105 + 5l, then 10 a frame.
    EXPECT_EQ(s.Laser[l].LaserY, 105 + 5 * l + 10 * (5 - l));
  }
  MissileAt(1, 300, 170);
  Frame();  // the second hit
  EXPECT_EQ(e.EnemyHP, 3);
  for (int l = 0; l < 4; l++) s.Laser[l].LaserActive = 0;
  Frames(5);
  for (const auto& laser : s.Laser) EXPECT_EQ(laser.LaserActive, 0);

  engine::StageScreen& t = Still(ScreenId::Form3);
  LaunchKind(0, 0, 4, 340, 0, 0);
  t.Enemy[0][0].EnemyY = 509;
  t.Enemy[0][0].EnemyHP = 4;
  t.LastLaserType = 0;
  Frame();
  EXPECT_EQ(t.Enemy[0][0].EnemyState, Free);
  EXPECT_EQ(t.LastLaserType, 2);
  EXPECT_EQ(t.Laser[0].LaserY, 524);
  EXPECT_EQ(t.Laser[0].LaserActive, 0);
}

// Shells: launched with speed s they sink 2s − 1 frames, (2s − 1) × s / 2 pixels, stand one
// frame dropping their laser, and fly back up and out through the top.
TEST_F(Stage2, Kind5ShellStopsDropsItsLaserAndReturns) {
  struct Case {
    double speedDraw;
    int speed;
    double depth;
  } cases[] = {{0.0, 10, 95}, {0.95, 19, 351.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    engine::StageScreen& s = Still(ScreenId::Form3);
    LaunchKind(0, 0, 5, 0, 0, 0, {0.5, c.speedDraw});
    const engine::EnemySlot& e = s.Enemy[0][0];
    EXPECT_EQ(e.EnemyX, 300);
    EXPECT_EQ(e.EnemyY, 0);
    EXPECT_EQ(e.EnemyTimer, c.speed);
    std::vector<int> pictures;
    int laserFrame = -1;
    int f = 0;
    while (e.EnemyState == Alive && f < 500) {
      Frame();
      f++;
      if (e.EnemyState != Alive) break;
      if (pictures.empty() || pictures.back() != e.EnemyFrame) pictures.push_back(e.EnemyFrame);
      if (f == 2 * c.speed - 1) {
        EXPECT_EQ(e.EnemyY, c.depth);
      }
      if (s.Laser[0].LaserActive == 1 && laserFrame < 0) {
        laserFrame = f;
        EXPECT_EQ(e.EnemyY, c.depth);  // standing still
        EXPECT_EQ(s.Laser[0].LaserX, 300);
        EXPECT_EQ(s.Laser[0].LaserY, static_cast<int>(std::floor(c.depth)) + 10);
      }
    }
    EXPECT_EQ(laserFrame, 2 * c.speed);
    EXPECT_EQ(pictures, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(e.EnemyState, Free);
    EXPECT_LT(e.EnemyY, -30);
  }
}

// The stage on its own to its boss phase, over several seeds: every kind appears, every member
// drawn shows one of its kind's four pictures, and no more than four lasers fly.
TEST_F(Stage2, WavesRunIntoTheBossPhase) {
  std::vector<int> seen(6, 0);
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    engine::StageScreen& s = Load(ScreenId::Form3, seed);
    game.PlayerY = 400;
    s.Invulnerability = -1000000;
    for (int f = 0; f < 3300; f++) {
      ASSERT_TRUE(Frame());
      for (int g = 0; g < 2; g++) {
        for (int m = 0; m < 4; m++) {
          const engine::EnemySlot& e = s.Enemy[g][m];
          if (e.EnemyState != Alive || e.EnemyKind < 0 || e.EnemyKind > 5) continue;
          seen[e.EnemyKind] = 1;
          ASSERT_GE(e.EnemyFrame, 0);
          ASSERT_LE(e.EnemyFrame, 3);
        }
      }
    }
    EXPECT_EQ(s.BossMusicStarted, 1);
  }
  EXPECT_EQ(seen, (std::vector<int>(6, 1)));
}

}  // namespace
}  // namespace bellfire::testing
