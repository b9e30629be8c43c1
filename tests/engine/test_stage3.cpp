// Stage 3: its pictures, its six kinds on their paths (chargers and sleepers aiming at the ship,
// lasers towards the ship's side, the splitter and its pieces), the fan boss and the hand-over
// to stage 4.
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
using engine::RemovedKind;

class Stage3 : public StageFixture {
 protected:
  // Runs the kind handler of member (0, m) once, outside a frame, with the given draws (all
  // of them used).
  void Step(int m, std::vector<double> draws = {}) {
    engine::StageScreen& s = *stage;
    SetScriptedDraws(draws.data(), static_cast<int>(draws.size()));
    const long before = RndDrawCount();
    s.Data.kindHandler[s.Enemy[0][m].EnemyKind](s, 0, m);
    EXPECT_EQ(RndDrawCount() - before, static_cast<long>(draws.size()));
    SetScriptedDraws(nullptr, 0);
  }
  int UntilGone(int m, int limit = 2000) { return StageFixture::UntilGone(0, m, limit); }
  // A missile standing at (x, y) now, for a handler run outside a frame.
  void MissileNow(int k, int x, int y) {
    game.MissileActive[k] = 1;
    game.MissileX[k] = x;
    game.MissileY[k] = y;
  }
  // A splitter piece in member (0, m), standing still apart from its bobbing.
  engine::EnemySlot& Piece(int m, double x, double y, int frame, int hp = 10) {
    engine::EnemySlot& e = stage->Enemy[0][m];
    e = {};
    e.EnemyState = Alive;
    e.EnemyKind = 4;
    e.EnemyUsedInWave = 1;
    e.EnemyX = x;
    e.EnemyY = y;
    e.EnemyFrame = frame;
    e.EnemyHP = hp;
    return e;
  }
};

// A charger brakes to a stop (12 + 10 + … + 2 = 42 pixels from GroupY 40, 256 from 439),
// counts down showing pictures 0..3 for 20 frames each, then charges once at where the ship
// was: in 30 frames from afar, 20 within 400 × 320, 10 within 200 × 160.
TEST_F(Stage3, Kind0ChargerBrakesCountsDownAndCharges) {
  struct Brake {
    double groupY;
    int frames;
    double depth;
  } brakes[] = {{40, 6, 42}, {439, 16, 256}};
  for (const Brake& b : brakes) {
    engine::StageScreen& s = Still(ScreenId::Form4);
    LaunchKind(0, 1, 0, 340, b.groupY, 0);
    const engine::EnemySlot& e = s.Enemy[0][1];
    EXPECT_EQ(e.EnemyX, 300);
    Frames(b.frames - 1);
    EXPECT_EQ(e.EnemyParamC, 0);
    Frame();
    EXPECT_EQ(e.EnemyParamC, 1);
    EXPECT_EQ(e.EnemyY, -30 + b.depth);
  }

  struct Charge {
    int playerX, playerY, frames;
  } charges[] = {{390, 462, 30}, {240, 312, 20}, {360, 162, 10}};
  for (const Charge& c : charges) {
    SCOPED_TRACE(c.frames);
    engine::StageScreen& s = Still(ScreenId::Form4);
    game.PlayerX = c.playerX;
    game.PlayerY = c.playerY;
    LaunchKind(0, 1, 0, 340, 40, 0);  // stops at (300, 12) in frame 6
    const engine::EnemySlot& e = s.Enemy[0][1];
    Frames(6);
    std::vector<int> shown;
    for (int f = 7; f <= 84; f++) {
      Frame();
      if (shown.empty() || shown.back() != e.EnemyFrame) shown.push_back(e.EnemyFrame);
      EXPECT_EQ(e.EnemyY, 12) << f;
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
    Frame();  // 85: the countdown is over, aim and first step
    EXPECT_EQ(e.EnemyParamC, 2);
    EXPECT_EQ(e.EnemyFrame, 3);
    const double dx = e.EnemyParamA;
    const int dy = e.EnemyParamB;
    game.PlayerX = 18;  // it does not follow the ship
    game.PlayerY = 100;
    Frames(c.frames - 1);
    EXPECT_EQ(e.EnemyX, c.playerX);
    EXPECT_EQ(e.EnemyY, c.playerY);
    EXPECT_EQ(e.EnemyParamA, dx);
    EXPECT_EQ(e.EnemyParamB, dy);
  }
}

// Arcs: 8 frames apart, thrown ever flatter (−20, −16, −12, −8), 10 pixels a frame across.
TEST_F(Stage3, Kind1Arcs) {
  engine::StageScreen& s = Load(ScreenId::Form4);
  Quiet();
  s.Invulnerability = -1000000;
  for (auto& member : s.Enemy[0]) member.EnemyKind = 1;
  s.Group[0].GroupTick = 7;
  std::vector<int> launched(4, -1);
  for (int f = 1; f <= 30; f++) {
    Frame();
    for (int m = 0; m < 4; m++) {
      if (launched[m] < 0 && s.Enemy[0][m].EnemyUsedInWave == 1) {
        launched[m] = f;
        EXPECT_EQ(s.Enemy[0][m].EnemyParamB, -20 + 4 * m);
      }
    }
  }
  EXPECT_EQ(launched, (std::vector<int>{1, 9, 17, 25}));

  // From the left at GroupY 300: member 0 crests at 110 and leaves at the right edge in frame
  // 67; member 3 crests at 272 and drops out below 510 in frame 39.
  struct Arc {
    int m;
    double crest;
    int gone;
  } arcs[] = {{0, 110, 67}, {3, 272, 39}};
  for (const Arc& a : arcs) {
    SCOPED_TRACE(a.m);
    engine::StageScreen& t = Still(ScreenId::Form4);
    LaunchKind(0, a.m, 1, 0, 300, 0);
    const engine::EnemySlot& e = t.Enemy[0][a.m];
    EXPECT_EQ(e.EnemyX, -30);
    EXPECT_EQ(e.EnemyParamA, 10);
    double crest = e.EnemyY;
    int f = 0;
    while (e.EnemyState == Alive && f < 200) {
      Frame();
      f++;
      if (e.EnemyState == Alive) crest = std::min(crest, e.EnemyY);
      EXPECT_EQ(e.EnemyX, -30 + 10 * f);
    }
    EXPECT_EQ(crest, a.crest);
    EXPECT_EQ(f, a.gone);
  }
  engine::StageScreen& r = Still(ScreenId::Form4);
  LaunchKind(0, 0, 1, 0, 300, 1);
  EXPECT_EQ(r.Enemy[0][0].EnemyX, 630);
  EXPECT_EQ(r.Enemy[0][0].EnemyParamA, -10);
}

// Wanderers: three ways in; a new direction every 20 frames, standing still among them.
TEST_F(Stage3, Kind2WandererEntriesAndWalk) {
  struct Entry {
    std::vector<double> draws;
    int b;
    double c, x, y;
  } entries[] = {
      {{0.0, 0.5}, 0, 1, 300, -30},
      {{0.5, 0.5}, 1, 0, -30, 240},
      {{0.9, 0.25}, -1, 0, 630, 140},
  };
  for (const Entry& entry : entries) {
    engine::StageScreen& s = Still(ScreenId::Form4);
    LaunchKind(0, 0, 2, 0, 0, 0, entry.draws);
    const engine::EnemySlot& e = s.Enemy[0][0];
    EXPECT_EQ(e.EnemyParamB, entry.b);
    EXPECT_EQ(e.EnemyParamC, entry.c);
    EXPECT_EQ(e.EnemyX, entry.x);
    EXPECT_EQ(e.EnemyY, entry.y);
    EXPECT_EQ(e.EnemyHP, 2);
  }

  Still(ScreenId::Form4);
  LaunchKind(0, 0, 2, 0, 0, 0, {0.5, 0.5});  // from the left at y 240
  engine::EnemySlot& e = stage->Enemy[0][0];
  for (int f = 1; f <= 19; f++) Step(0, {0.5});  // no laser
  EXPECT_EQ(e.EnemyX, -30 + 3 * 19);
  Step(0, {0.5, 0.5, 0.5});  // 20: both new directions 0
  EXPECT_EQ(e.EnemyParamB, 0);
  EXPECT_EQ(e.EnemyParamC, 0);
  const double x = e.EnemyX, y = e.EnemyY;
  for (int f = 21; f <= 39; f++) Step(0, {0.5});
  EXPECT_EQ(e.EnemyX, x);
  EXPECT_EQ(e.EnemyY, y);
  Step(0, {0.0, 0.9, 0.5});  // 40: left and down
  EXPECT_EQ(e.EnemyParamB, -1);
  EXPECT_EQ(e.EnemyParamC, 1);
  EXPECT_EQ(e.EnemyX, x - 3);
  EXPECT_EQ(e.EnemyY, y + 3);
}

// A wanderer's laser, 1 in 10 a frame, goes towards the ship's side; exactly level with the
// ship or exactly above or below it, it repeats the screen's last laser type.
TEST_F(Stage3, Kind2LaserTowardsTheShipsSide) {
  struct Case {
    const char* where;
    double dx, dy;  // the wanderer's place relative to the ship
    std::vector<double> draws;
    int lastType;
    int type;  // −1: no laser
  } cases[] = {
      {"left above", -100, -100, {0.0, 0.7}, 0, 2},
      {"left above", -100, -100, {0.0, 0.2}, 3, 0},
      {"right above", 100, -100, {0.0, 0.7}, 0, 2},
      {"right above", 100, -100, {0.0, 0.2}, 0, 1},
      {"left below", -100, 100, {0.0, 0.7}, 0, 3},
      {"left below", -100, 100, {0.0, 0.2}, 0, 0},
      {"right below", 100, 100, {0.0, 0.7}, 0, 3},
      {"right below", 100, 100, {0.0, 0.2}, 0, 1},
      {"level", 100, 0, {0.0}, 3, 3},
      {"straight above", 0, -100, {0.0}, 1, 1},
      {"no chance", -100, -100, {0.1}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    engine::StageScreen& s = Still(ScreenId::Form4);
    game.PlayerX = 300;
    game.PlayerY = 300;
    LaunchKind(0, 0, 2, 0, 0, 0, {0.0, 0.5});
    engine::EnemySlot& e = s.Enemy[0][0];
    e.EnemyParamB = 0;
    e.EnemyParamC = 0;
    e.EnemyX = 300 + c.dx + 0.5;
    e.EnemyY = 300 + c.dy;
    if (c.dx == 0) e.EnemyX = 300;
    s.LastLaserType = c.lastType;
    Step(0, c.draws);
    if (c.type < 0) {
      EXPECT_EQ(s.Laser[0].LaserActive, 0);
      continue;
    }
    ASSERT_EQ(s.Laser[0].LaserActive, 1);
    EXPECT_EQ(s.Laser[0].LaserDirection, c.type);
    EXPECT_EQ(s.Laser[0].LaserX, static_cast<int>(std::floor(e.EnemyX)));
    EXPECT_EQ(s.Laser[0].LaserY, static_cast<int>(std::floor(e.EnemyY)));
    EXPECT_EQ(s.LastLaserType, c.type);
  }
}

// Sweepers drop 8 a frame to below GroupY, then sweep by member (left for 0 and 2); they fire
// straight down also while dropping above the playfield, and only the sides free them.
TEST_F(Stage3, Kind3SweeperDropsSweepsAndFires) {
  engine::StageScreen& s = Still(ScreenId::Form4);
  LaunchKind(0, 0, 3, 300, 100, 0);
  LaunchKind(0, 1, 3, 300, 100, 0);
  EXPECT_EQ(s.Enemy[0][0].EnemyParamB, -8);
  EXPECT_EQ(s.Enemy[0][1].EnemyParamB, 8);
  engine::EnemySlot& e = s.Enemy[0][1];
  Step(1, {0.0});  // a laser in its first step, at y −22
  ASSERT_EQ(s.Laser[0].LaserActive, 1);
  EXPECT_EQ(s.Laser[0].LaserY, -22);
  EXPECT_EQ(s.Laser[0].LaserDirection, 2);
  for (int f = 2; f <= 16; f++) Step(1, {0.5});
  EXPECT_EQ(e.EnemyY, 98);
  EXPECT_EQ(e.EnemyX, 300);
  Step(1, {0.5});  // 17: y 106 is below GroupY, and it sweeps in this same step
  EXPECT_EQ(e.EnemyParamA, 1);
  EXPECT_EQ(e.EnemyX, 308);
  e.EnemyY = 700;  // no vertical limit
  int steps = 17;
  while (e.EnemyState == Alive && steps < 200) {
    Step(1, {0.5});
    steps++;
  }
  EXPECT_EQ(steps, 58);  // x 636
  EXPECT_GT(e.EnemyX, 630);
}

// A kind-4 wave launches only member 0.
TEST_F(Stage3, Kind4OnlyMemberZeroLaunches) {
  engine::StageScreen& s = Load(ScreenId::Form4);
  Quiet();
  s.Invulnerability = -1000000;
  for (auto& member : s.Enemy[0]) member.EnemyKind = 4;
  s.Group[0].GroupTick = 7;
  Frames(40);
  EXPECT_EQ(s.Enemy[0][0].EnemyState, Alive);
  for (int m = 1; m < 4; m++) EXPECT_EQ(s.Enemy[0][m].EnemyState, Free) << m;
}

// The splitter sinks 9 frames, then rises 10 and sinks 20 in turn, each size drawn centred
// with its own half-size.
TEST_F(Stage3, Kind4BobsAndIsDrawnAtItsSize) {
  engine::StageScreen& s = Still(ScreenId::Form4);
  LaunchKind(0, 0, 4, 300, 0, 0);
  const engine::EnemySlot& e = s.Enemy[0][0];
  EXPECT_EQ(e.EnemyHP, 10);
  const struct {
    int frame;
    double y;
  } marks[] = {{9, -3}, {19, -23}, {39, 37}, {49, 17}, {69, 77}};
  int f = 0;
  for (const auto& mark : marks) {
    while (f < mark.frame) {
      Frame();
      f++;
      EXPECT_GE(e.EnemyParamB, -2);
      EXPECT_LE(e.EnemyParamB, 2);
    }
    EXPECT_EQ(e.EnemyY, mark.y) << mark.frame;
  }
  for (int size = 0; size < 4; size++) {
    SCOPED_TRACE(size);
    engine::StageScreen& t = Still(ScreenId::Form4);
    Piece(0, 300, 200, size);
    Step(0);
    const int h = 60 - 10 * size;
    EXPECT_TRUE(Shows(t.PictureKind[4][size], 300 - h, 203 - h));
  }
}

// The larger sizes take a missile up to 60 + h below their centre but only 30 + h above it,
// and 30 + h to either side; one a frame, without a sound.
TEST_F(Stage3, Kind4MissileBox) {
  struct Case {
    int frame, dx, dy;
    bool hit;
  } cases[] = {
      {0, 0, 119, true},  {0, 0, 120, false}, {0, 0, -89, true}, {0, 0, -90, false},
      {0, 89, 0, true},   {0, 90, 0, false},  {0, -89, 0, true}, {2, 0, 99, true},
      {2, 0, 100, false}, {2, 0, -69, true},  {2, 0, -70, false}, {2, 69, 0, true},
      {2, 70, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frame << " " << c.dx << " " << c.dy);
    Still(ScreenId::Form4);
    engine::EnemySlot& e = Piece(0, 300, 200, c.frame);  // at (300, 203) after its step
    MissileNow(0, 300 + c.dx, 203 + c.dy);
    MissileNow(1, 300, 203);
    Step(0);
    EXPECT_EQ(e.EnemyHP, 9);
    EXPECT_EQ(game.MissileActive[0], c.hit ? 0 : 1);
    EXPECT_EQ(game.MissileActive[1], c.hit ? 1 : 0);
    EXPECT_EQ(Played("Crash3") + Played("Crash1"), 0);
  }
}

// Worn down, the splitter pays 300, shrinks, and the first Free member of the group becomes the
// other piece at the old centre while this one moves h to the right. Without a Free member only
// the size changes; a member whose boss explosion is over is never taken.
TEST_F(Stage3, Kind4Splits) {
  struct Case {
    const char* name;
    int splitter;
    std::vector<int> busy;     // members taken by other pieces
    std::vector<int> removed;  // members of kind RemovedKind
    int piece;                 // −1: no second piece
  } cases[] = {
      {"next member", 0, {}, {}, 1},
      {"lowest free first", 2, {1}, {}, 0},
      {"all busy", 0, {1, 2, 3}, {}, -1},
      {"removed members stay out", 1, {2}, {0, 3}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::StageScreen& s = Still(ScreenId::Form4);
    game.Score = 0;
    for (int m : c.busy) Piece(m, 100 + 100 * m, -200, 1);
    for (int m : c.removed) s.Enemy[0][m].EnemyKind = RemovedKind;
    engine::EnemySlot& e = Piece(c.splitter, 300, 200, 0, 1);
    MissileNow(0, 300, 203);
    Step(c.splitter);
    EXPECT_EQ(game.Score, 300);
    EXPECT_EQ(s.Label1.Caption, "300");
    EXPECT_EQ(e.EnemyFrame, 1);
    EXPECT_EQ(e.EnemyHP, 10);
    EXPECT_EQ(e.EnemyState, Alive);
    if (c.piece < 0) {
      EXPECT_EQ(e.EnemyX, 300);
      for (int m : c.removed) {
        EXPECT_EQ(s.Enemy[0][m].EnemyState, Free);
        EXPECT_EQ(s.Enemy[0][m].EnemyKind, RemovedKind);
      }
      continue;
    }
    EXPECT_EQ(e.EnemyX, 360);
    const engine::EnemySlot& p = s.Enemy[0][c.piece];
    EXPECT_EQ(p.EnemyState, Alive);
    EXPECT_EQ(p.EnemyKind, 4);
    EXPECT_EQ(p.EnemyUsedInWave, 1);
    EXPECT_EQ(p.EnemyX, 300);
    EXPECT_EQ(p.EnemyY, 203);
    EXPECT_EQ(p.EnemyFrame, 1);
    EXPECT_EQ(p.EnemyHP, 10);
    EXPECT_TRUE(Shows(s.PictureKind[4][1], 360 - 50, 203 - 50));
  }
}

// Split to the smallest size, a piece is hit by the ordinary rules in that same step; ten
// hits destroy it for 300 more points, with its explosion.
TEST_F(Stage3, Kind4SmallestPiecesAreShotDown) {
  Still(ScreenId::Form4);
  game.Score = 0;
  for (int m = 1; m < 4; m++) Piece(m, 100 * m, -300, 1);  // no Free member
  engine::EnemySlot& e = Piece(0, 300, 200, 2, 1);
  MissileAt(0, 300, 203);
  MissileAt(1, 300, 203);
  Frame();
  EXPECT_EQ(e.EnemyFrame, 3);
  EXPECT_EQ(e.EnemyHP, 9);  // the second missile, by the ordinary test
  EXPECT_EQ(game.Score, 300);
  for (int hit = 0; hit < 9; hit++) {
    MissileAt(0, static_cast<int>(e.EnemyX), static_cast<int>(e.EnemyY) + 3);
    Frame();
  }
  EXPECT_EQ(e.EnemyState, Exploding);
  EXPECT_EQ(game.Score, 600);
}

// A piece that leaves takes the group's unused splitter members with it: they go into play at
// y 600 and leave in their next step with a new kind. One left at 0 hit points by its last life
// (an explosion) leaves without points and without splitting.
TEST_F(Stage3, Kind4LeavingTakesTheUnusedMembersAlong) {
  engine::StageScreen& s = Still(ScreenId::Form4);
  game.Score = 0;
  s.Group[0].GroupNextKind = 2;
  engine::EnemySlot& e = Piece(0, 658, 200, 0);  // x 661 after its step: past 600 + 60
  e.EnemyParamB = 3;
  for (int m = 1; m < 4; m++) {
    engine::EnemySlot& other = s.Enemy[0][m];
    other = {};
    other.EnemyKind = 4;
    other.EnemyX = 200;
    other.EnemyY = 100;
  }
  s.Enemy[0][2].EnemyHP = 0;
  s.Enemy[0][2].EnemyFrame = 6;
  s.Enemy[0][3].EnemyUsedInWave = 1;  // already used: stays as it is
  Step(0);
  EXPECT_EQ(e.EnemyState, Free);
  EXPECT_EQ(e.EnemyKind, 2);
  for (int m : {1, 2}) {
    EXPECT_EQ(s.Enemy[0][m].EnemyState, Alive) << m;
    EXPECT_EQ(s.Enemy[0][m].EnemyY, 600) << m;
    EXPECT_EQ(s.Enemy[0][m].EnemyUsedInWave, 1) << m;
  }
  EXPECT_EQ(s.Enemy[0][3].EnemyState, Free);
  Frame();
  for (int m = 0; m < 4; m++) {
    EXPECT_EQ(s.Enemy[0][m].EnemyState, Free) << m;
    EXPECT_EQ(s.Enemy[0][m].EnemyKind, m == 3 ? 4 : 2) << m;
  }
  EXPECT_EQ(game.Score, 0);
}

// A sleeper never hit sinks straight through at 5 a frame showing picture 0, not freed by the
// left edge; its first hit wakes it and it charges at once at the ship's place of that moment.
TEST_F(Stage3, Kind5SleeperWakesAndCharges) {
  engine::StageScreen& s = Still(ScreenId::Form4);
  LaunchKind(0, 0, 5, 0, 0, 0, {0.5});
  const engine::EnemySlot& e = s.Enemy[0][0];
  EXPECT_EQ(e.EnemyX, 300);
  EXPECT_EQ(e.EnemyHP, 5);
  int f = 0;
  while (e.EnemyState == Alive && f < 500) {
    Frame();
    f++;
    if (e.EnemyState == Alive) {
      EXPECT_EQ(e.EnemyFrame, 0);
      EXPECT_EQ(e.EnemyX, 300);
    }
  }
  EXPECT_EQ(f, 109);  // y 515

  struct Edge {
    int awake;
    bool freed;
  } edges[] = {{0, false}, {1, true}};
  for (const Edge& edge : edges) {
    engine::StageScreen& t = Still(ScreenId::Form4);
    LaunchKind(0, 0, 5, 0, 0, 0, {0.5});
    t.Enemy[0][0].EnemyX = -40;
    t.Enemy[0][0].EnemyY = 200;
    t.Enemy[0][0].EnemyParamC = edge.awake;
    Frame();
    EXPECT_EQ(t.Enemy[0][0].EnemyState == Free, edge.freed) << edge.awake;
  }

  engine::StageScreen& u = Still(ScreenId::Form4);
  game.PlayerX = 300;
  game.PlayerY = 400;
  LaunchKind(0, 0, 5, 0, 0, 0, {0.5});
  engine::EnemySlot& w = u.Enemy[0][0];
  w.EnemyY = 95;
  MissileAt(0, 300, 100);
  Frame();  // hit at (300, 100): within 400 × 320 of the ship, 20 frames to reach it
  EXPECT_EQ(w.EnemyHP, 4);
  EXPECT_EQ(w.EnemyParamC, 1);
  EXPECT_EQ(w.EnemyParamA, 0);
  EXPECT_EQ(w.EnemyParamB, 15);
  bool animating = false;
  for (int f = 0; f < 20; f++) {
    Frame();
    animating = animating || w.EnemyFrame != 0;
  }
  EXPECT_TRUE(animating);
  EXPECT_EQ(w.EnemyY, 400);
  MissileAt(0, 300, 400);
  Frame();  // a second hit does not aim again
  EXPECT_EQ(w.EnemyHP, 3);
  EXPECT_EQ(w.EnemyParamB, 15);
}

// The stage on its own into its boss phase, over several seeds, with the ship firing: every kind
// appears, splitters break into several pieces, and no member is drawn from outside its kind's
// pictures.
TEST_F(Stage3, WavesRunIntoTheBossPhase) {
  std::vector<int> seen(6, 0);
  int mostPieces = 0;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    engine::StageScreen& s = Load(ScreenId::Form4, seed);
    game.PlayerY = 400;
    s.Invulnerability = -1000000;
    s.Input.ActionKey = ActionSpace;
    for (int f = 0; f < 3300; f++) {
      game.PlayerX = 60 + (f * 7) % 480;  // sweep the field with missiles
      ASSERT_TRUE(Frame());
      for (int g = 0; g < 2; g++) {
        int pieces = 0;
        for (int m = 0; m < 4; m++) {
          pieces += s.Enemy[g][m].EnemyState == Alive && s.Enemy[g][m].EnemyKind == 4;
        }
        mostPieces = std::max(mostPieces, pieces);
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
  EXPECT_GE(mostPieces, 2);
}

}  // namespace
}  // namespace bellfire::testing
