// Stage 6: its six kinds on their paths with their lasers and reactions, the fan boss with its
// lasers, a whole stage played through to the hand-over, and the hand-over to Form8.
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
using engine::EnemySlot;
using engine::Exploding;
using engine::Free;

class Stage6 : public StageFixture {
 protected:
  engine::StageScreen& Start() {
    engine::StageScreen& s = Load(ScreenId::Form7);
    Quiet();
    game.PlayerX = 300;
    game.PlayerY = 400;
    return s;
  }
  // Missile 0 placed so that after its move of this frame it stands at (x, y).
  void MissileAt(double x, double y) {
    StageFixture::MissileAt(0, static_cast<int>(x), static_cast<int>(y));
  }
  int ActiveLasers() const {
    int n = 0;
    for (const auto& laser : stage->Laser) n += laser.LaserActive;
    return n;
  }
  void ClearLasers() {
    for (auto& laser : stage->Laser) laser = {};
  }
  int UntilNotAlive(const EnemySlot& e, int limit = 3000) {
    int f = 0;
    while (e.EnemyState == Alive && f < limit) {
      Frame();
      f++;
    }
    return f;
  }
  // Scripted draws for a new wave of group 0 on its next tick: GroupX 300, GroupY 240, side 0,
  // next kind 0.
  void NextWaveAt300() {
    static const double draws[] = {0.5, 0.5, 0.0, 0.0};
    SetScriptedDraws(draws, 4);
    stage->Group[0].GroupTick = 7;
  }
};

// Kind 0 slants towards the middle; every hit throws it up and reverses the slant, and its
// picture counts the hits; the fourth destroys it for 180 points.
TEST_F(Stage6, Kind0ArmouredDiverKnockedBackByEveryHit) {
  struct Case {
    double groupX, slant;
  } cases[] = {{200, 5}, {299, 5}, {300, -5}, {549, -5}};
  for (const Case& c : cases) {
    Start();
    LaunchParked(0, 0, 0, c.groupX, 200, 0);
    const EnemySlot& e = stage->Enemy[0][0];
    EXPECT_EQ(e.EnemyX, c.groupX);
    EXPECT_EQ(e.EnemyY, -30);
    EXPECT_EQ(e.EnemyHP, 4);
    EXPECT_EQ(e.EnemyTimer, 10);
    EXPECT_EQ(e.EnemyParamA, c.slant) << c.groupX;
  }

  engine::StageScreen& s = Start();
  s.Invulnerability = -100000;
  game.Score = 0;
  LaunchParked(0, 0, 0, 200, 200, 0);
  const EnemySlot& e = s.Enemy[0][0];
  Frames(10);
  EXPECT_EQ(e.EnemyX, 250);
  EXPECT_EQ(e.EnemyY, 70);
  MissileAt(255, 80);
  Frame();
  EXPECT_EQ(e.EnemyHP, 3);
  EXPECT_EQ(e.EnemyFrame, 1);
  EXPECT_EQ(e.EnemyTimer, -10);
  EXPECT_EQ(e.EnemyParamA, -5);
  EXPECT_EQ(Played("Crash3"), 1);
  // Up at 10, slowing by 1 a frame: highest 55 above after 10 frames, back down in 20.
  double highest = e.EnemyY;
  for (int f = 0; f < 20; f++) {
    Frame();
    highest = std::min(highest, e.EnemyY);
  }
  EXPECT_EQ(highest, 80 - 55);
  EXPECT_EQ(e.EnemyY, 80 - 10);
  EXPECT_EQ(e.EnemyX, 255 - 100);
  EXPECT_EQ(e.EnemyTimer, 10);
  // Hits 2 and 3 in the next two frames, the fourth destroys it.
  for (int hit = 2; hit <= 4; hit++) {
    MissileAt(e.EnemyX + e.EnemyParamA, e.EnemyY + e.EnemyTimer);
    Frame();
    if (hit < 4) {
      EXPECT_EQ(e.EnemyFrame, hit);
      EXPECT_EQ(e.EnemyHP, 4 - hit);
    }
  }
  EXPECT_EQ(e.EnemyState, Exploding);
  EXPECT_EQ(game.Score, 180);
}

// Thrown up above the top, it does not leave there; it comes back down.
TEST_F(Stage6, Kind0DoesNotLeaveAtTheTop) {
  engine::StageScreen& s = Start();
  s.Invulnerability = -100000;
  LaunchParked(0, 0, 0, 200, 200, 0);
  const EnemySlot& e = s.Enemy[0][0];
  Frame();  // (205, −20)
  MissileAt(210, -10);
  Frame();
  ASSERT_EQ(e.EnemyHP, 3);
  Frames(10);
  EXPECT_EQ(e.EnemyY, -10 - 55);
  EXPECT_EQ(e.EnemyState, Alive);
  Frames(10);
  EXPECT_EQ(e.EnemyState, Alive);
  EXPECT_EQ(e.EnemyY, -20);
}

// Destroyed by a missile or by ramming, a kind-0 member takes its knock-back too: its explosion
// starts at picture 1 and lasts 50 frames.
TEST_F(Stage6, Kind0ExplosionStartsOnePictureOn) {
  for (bool ram : {false, true}) {
    SCOPED_TRACE(ram ? "ramming" : "missile");
    engine::StageScreen& s = Start();
    game.Energy = 100;
    LaunchParked(0, 0, 0, 200, 200, 0);
    EnemySlot& e = s.Enemy[0][0];
    if (ram) {
      e.EnemyX = 295;
      e.EnemyY = 380;  // next: (300, 390), on the ship
    } else {
      s.Invulnerability = -100000;
      e.EnemyX = 100;
      e.EnemyY = 100;
      e.EnemyHP = 1;
      MissileAt(105, 110);
    }
    Frame();
    EXPECT_EQ(e.EnemyState, Exploding);
    EXPECT_EQ(e.EnemyFrame, 1);
    EXPECT_EQ(game.Energy, ram ? 100 - 40 : 100);
    int frames = 0;
    while (e.EnemyState == Exploding && frames < 100) {
      Frame();
      frames++;
    }
    EXPECT_EQ(frames, 50);
  }
}

// Kind 1: the whole wave launches in one frame, 60 apart about GroupX, and sways 190 pixels to
// the side it first moves to and 210 to the other, once every 80 frames, sinking 5 a frame.
TEST_F(Stage6, Kind1SwingingLine) {
  engine::StageScreen& s = Start();
  s.Invulnerability = -100000;
  for (auto& member : s.Enemy[0]) member.EnemyKind = 1;
  NextWaveAt300();
  Frame();
  SetScriptedDraws(nullptr, 0);
  const double start[] = {210, 270, 330, 390};
  for (int m = 0; m < 4; m++) {
    const EnemySlot& e = s.Enemy[0][m];
    ASSERT_EQ(e.EnemyState, Alive) << m;
    EXPECT_EQ(e.EnemyX, start[m]);
    EXPECT_EQ(e.EnemyY, -30);
    EXPECT_EQ(e.EnemyHP, 3);
    EXPECT_EQ(e.EnemyParamC, -20);  // side 0: first to the left
    EXPECT_EQ(e.EnemyParamB, 0);
  }
  const EnemySlot& e = s.Enemy[0][0];
  double least = e.EnemyX, most = e.EnemyX;
  std::vector<int> pictures;
  for (int f = 1; f <= 80; f++) {
    Frame();
    least = std::min(least, e.EnemyX);
    most = std::max(most, e.EnemyX);
    if (f % 5 == 0) pictures.push_back(e.EnemyFrame);
  }
  EXPECT_EQ(least, 210 - 190);
  EXPECT_EQ(most, 210 + 210);
  EXPECT_EQ(e.EnemyX, 210);
  EXPECT_EQ(e.EnemyY, -30 + 400);
  EXPECT_EQ(std::vector<int>(pictures.begin(), pictures.begin() + 7),
            (std::vector<int>{1, 2, 3, 2, 1, 0, 1}));
  // Out only below 510: at y 515, 109 frames after the launch.
  EXPECT_EQ(UntilNotAlive(e), 29);
  EXPECT_EQ(e.EnemyY, 515);
}

// A member swung out beyond the side is not freed; it comes back.
TEST_F(Stage6, Kind1LeavesOnlyAtTheBottom) {
  engine::StageScreen& s = Start();
  s.Invulnerability = -100000;
  LaunchParked(0, 0, 1, 60, 200, 0);  // member 0 at −30, swinging left first
  const EnemySlot& e = s.Enemy[0][0];
  Frames(19);
  EXPECT_EQ(e.EnemyX, -30 - 190);
  EXPECT_EQ(e.EnemyState, Alive);
  Frames(61);
  EXPECT_EQ(e.EnemyX, -30);
  EXPECT_EQ(e.EnemyState, Alive);
}

// Every change of its hit points drops a laser from a kind-1 member: a hit, the destroying hit,
// and ramming the ship (whose laser hits the ship at once).
TEST_F(Stage6, Kind1DropsALaserWhenHit) {
  struct Case {
    const char* name;
    int hp;
    bool ram;
    int laserStillFlying;
    int energyLost;
    int stateAfter;
  } cases[] = {{"hit", 3, false, 1, 0, Alive},
               {"destroyed", 1, false, 1, 0, Exploding},
               {"rams the ship", 3, true, 0, 30 + 15, Exploding}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::StageScreen& s = Start();
    game.Energy = 100;
    LaunchParked(0, 0, 1, 300, 200, 0);  // member 0 at 210, step −19 in its first frame
    EnemySlot& e = s.Enemy[0][0];
    e.EnemyHP = c.hp;
    if (c.ram) {
      e.EnemyX = 319.5;
      e.EnemyY = 385;  // next: (300.5, 390)
    } else {
      e.EnemyY = 95;  // next: (191, 100)
      MissileAt(191, 100);
    }
    Frame();
    EXPECT_EQ(e.EnemyState, c.stateAfter);
    EXPECT_EQ(s.LastLaserType, 2);
    EXPECT_EQ(ActiveLasers(), c.laserStillFlying);
    EXPECT_EQ(100 - game.Energy, c.energyLost);
    if (c.laserStillFlying) {
      EXPECT_EQ(s.Laser[0].LaserDirection, 2);
      EXPECT_EQ(s.Laser[0].LaserX, 191);
      EXPECT_EQ(s.Laser[0].LaserY, 100 + 10);  // first move in this frame
    }
  }
  // Nothing changes, no laser.
  Start();
  LaunchParked(0, 0, 1, 300, 200, 0);
  Frames(5);
  EXPECT_EQ(ActiveLasers(), 0);
}

// Kind 2 dives towards the ship's column dropping a laser every frame, including the frame in
// which it crosses it; then it swings back spinning and stops firing.
TEST_F(Stage6, Kind2LaserDiver) {
  struct Case {
    double draw, x;
    int step;
  } spawns[] = {{0.1, 100, 8}, {0.5, 300, -8}, {0.9, 500, -8}};
  for (const Case& c : spawns) {
    Start();
    LaunchParked(0, 0, 2, 0, 0, 0, {c.draw});
    const EnemySlot& e = stage->Enemy[0][0];
    EXPECT_EQ(e.EnemyX, c.x);
    EXPECT_EQ(e.EnemyY, -30);
    EXPECT_EQ(e.EnemyHP, 1);
    EXPECT_EQ(e.EnemyParamB, c.step);
  }

  engine::StageScreen& s = Start();
  s.Invulnerability = -100000;
  LaunchParked(0, 0, 2, 0, 0, 0, {0.1});  // x 100, towards the ship at 300
  const EnemySlot& e = s.Enemy[0][0];
  std::vector<int> firing;
  int f = 0;
  while (e.EnemyState == Alive && f < 200) {
    Frame();
    f++;
    if (ActiveLasers() > 0) firing.push_back(f);
    ClearLasers();
    if (f == 27) {
      // In frame 27 it stood at 308, beyond the column: it turned back.
      EXPECT_EQ(e.EnemyParamA, 2);
      EXPECT_EQ(e.EnemyParamB, -8);
      EXPECT_EQ(e.EnemyX, 300);
      EXPECT_EQ(e.EnemyFrame, 0);
    }
    if (f == 32) { EXPECT_EQ(e.EnemyFrame, 3); }  // spinning backwards: 0 → 3
    if (f == 37) { EXPECT_EQ(e.EnemyFrame, 2); }
  }
  std::vector<int> expected(27);
  for (int i = 0; i < 27; i++) expected[i] = i + 1;
  EXPECT_EQ(firing, expected);
  EXPECT_EQ(f, 55);  // y 520
}

// With the four laser slots busy, the diver flies on without firing.
TEST_F(Stage6, Kind2WithAllLasersBusy) {
  engine::StageScreen& s = Start();
  s.Invulnerability = -100000;
  LaunchParked(0, 0, 2, 0, 0, 0, {0.1});
  for (auto& laser : s.Laser) {
    laser.LaserActive = 1;
    laser.LaserX = 550;
    laser.LaserY = 0;
    laser.LaserDirection = 2;
  }
  Frames(3);
  EXPECT_EQ(ActiveLasers(), 4);
  for (const auto& laser : s.Laser) EXPECT_EQ(laser.LaserX, 550);
  EXPECT_EQ(s.Enemy[0][0].EnemyState, Alive);
  EXPECT_EQ(s.Enemy[0][0].EnemyY, 0);
}

// Kind 3: members launch 7 frames apart, stacked above the top, and fly circles of 28 frames
// that drift down 2 a frame; unbroken, they leave only below 550.
TEST_F(Stage6, Kind3CirclerFormation) {
  engine::StageScreen& s = Start();
  s.Invulnerability = -100000;
  for (auto& member : s.Enemy[0]) member.EnemyKind = 3;
  NextWaveAt300();
  std::vector<int> launched;
  std::vector<double> launchY;
  for (int frame = 1; frame <= 30; frame++) {
    Frame();
    if (frame == 1) SetScriptedDraws(nullptr, 0);
    for (int m = 0; m < 4; m++) {
      const EnemySlot& e = s.Enemy[0][m];
      if (e.EnemyState == Alive && launched.size() == static_cast<std::size_t>(m)) {
        launched.push_back(frame);
        launchY.push_back(e.EnemyY);
      }
    }
  }
  EXPECT_EQ(launched, (std::vector<int>{1, 8, 15, 22}));
  EXPECT_EQ(launchY, (std::vector<double>{-80, -68, -56, -44}));

  engine::StageScreen& t = Start();
  t.Invulnerability = -100000;
  LaunchParked(0, 0, 3, 300, 200, 0);
  const EnemySlot& e = t.Enemy[0][0];
  double left = e.EnemyX, right = e.EnemyX;
  for (int f = 1; f <= 28; f++) {
    Frame();
    left = std::min(left, e.EnemyX);
    right = std::max(right, e.EnemyX);
    if (f == 1) { EXPECT_EQ(e.EnemyFrame, 0); }
    if (f == 2) { EXPECT_EQ(e.EnemyFrame, 1); }  // a picture every 2 frames
  }
  EXPECT_EQ(e.EnemyX, 300);
  EXPECT_EQ(e.EnemyY, -80 + 56);
  EXPECT_GT(right - left, 90);
  EXPECT_LT(right - left, 110);
  // Round and round, down to y > 550.
  const int gone = UntilNotAlive(e);
  EXPECT_GT(e.EnemyY, 550);
  EXPECT_EQ(e.EnemyState, Free);
  // After 9 circles it stands at 424 and its loop tops out at exactly 550; after 10 at 480,
  // and 8 frames into the next loop it is at 564.
  EXPECT_EQ(gone, 28 * 9 + 8);
}

// The first hit on one circler breaks the whole formation, those not yet hit and those not yet
// launched included; they fly straight on and leave at the edges. A later launch circles again.
TEST_F(Stage6, Kind3BreakAway) {
  engine::StageScreen& s = Start();
  s.Invulnerability = -100000;
  LaunchParked(0, 0, 3, 300, 200, 0);
  s.Enemy[0][0].EnemyX = 150;  // its own circles, clear of member 1's
  LaunchParked(0, 1, 3, 300, 200, 0);
  s.Enemy[0][2].EnemyKind = 3;  // waiting, not launched
  s.Enemy[0][3].EnemyKind = 3;
  s.Enemy[0][3].EnemyUsedInWave = 1;
  Frames(40);
  EnemySlot& hit = s.Enemy[0][1];
  const EnemySlot& other = s.Enemy[0][0];
  // Its next position: the steps change by 2 before the move.
  const double nextC = hit.EnemyParamC + (hit.EnemyParamB == 0 ? 2 : -2);
  const double nextE = hit.EnemyParamE + (hit.EnemyParamD == 0 ? 2 : -2);
  MissileAt(hit.EnemyX + nextC, hit.EnemyY + nextE + 2);
  Frame();
  ASSERT_EQ(hit.EnemyHP, 2);
  for (int m = 0; m < 4; m++) EXPECT_EQ(s.Enemy[0][m].EnemyParamA, 1) << m;
  const double c = other.EnemyParamC, e = other.EnemyParamE;
  const double x = other.EnemyX, y = other.EnemyY;
  Frames(3);
  EXPECT_EQ(other.EnemyParamC, c);
  EXPECT_EQ(other.EnemyParamE, e);
  EXPECT_EQ(other.EnemyX, x + 3 * c);
  EXPECT_EQ(other.EnemyY, y + 3 * (e + 2));
  UntilNotAlive(other);
  EXPECT_TRUE(other.EnemyX < -30 || other.EnemyX > 630 || other.EnemyY < -30 ||
              other.EnemyY > 510);
  EXPECT_LE(other.EnemyY, 550);

  // Launched after the break: circles, and a broken member above the top leaves at once.
  s.Group[0].GroupSpawnReady = 1;
  s.Data.spawner[3](s, 0, 2);
  ASSERT_EQ(s.Enemy[0][2].EnemyState, Alive);
  EXPECT_EQ(s.Enemy[0][2].EnemyParamA, 0);
  s.Enemy[0][2].EnemyParamA = 1;  // broken while still above the top
  Frame();
  EXPECT_EQ(s.Enemy[0][2].EnemyState, Free);
}

// Kind 4: only member 0 launches, as the carrier. It crawls towards the ship's side and pauses,
// and 10 frames into each pause sends an aimed fighter out of the first free member.
TEST_F(Stage6, Kind4CarrierAndFighters) {
  engine::StageScreen& s = Start();
  s.Invulnerability = -100000;
  // Not as member 1.
  s.Group[0].GroupSpawnReady = 1;
  s.Enemy[0][1].EnemyKind = 4;
  s.Data.spawner[4](s, 0, 1);
  EXPECT_EQ(s.Enemy[0][1].EnemyState, Free);
  EXPECT_EQ(s.Group[0].GroupSpawnReady, 1);

  LaunchParked(0, 0, 4, 300, 40, 0);
  for (int m = 1; m < 4; m++) s.Enemy[0][m] = {};
  s.Enemy[0][1].EnemyKind = 2;  // whatever it holds
  s.Enemy[0][1].EnemyUsedInWave = 1;
  const EnemySlot& carrier = s.Enemy[0][0];
  EXPECT_EQ(carrier.EnemyHP, 20);
  EXPECT_EQ(carrier.EnemyTimer, -10);
  EXPECT_EQ(carrier.EnemyParamA, -3);  // 300 is not left of the ship's 300
  Frames(19);
  EXPECT_EQ(carrier.EnemyX, 300 - 57);
  EXPECT_EQ(carrier.EnemyY, -30 + 38);
  Frame();
  EXPECT_EQ(carrier.EnemyFrame, 1);
  Frames(9);
  EXPECT_EQ(s.Enemy[0][1].EnemyState, Free);
  Frame();  // 10 frames into the pause
  EXPECT_EQ(carrier.EnemyFrame, 2);
  const EnemySlot& fighter = s.Enemy[0][1];
  ASSERT_EQ(fighter.EnemyState, Alive);
  EXPECT_EQ(fighter.EnemyKind, 4);
  EXPECT_EQ(fighter.EnemyFrame, 3);
  EXPECT_EQ(fighter.EnemyHP, 3);
  // From (243, 38) to the ship at (300, 400): far on y, so 120 frames.
  EXPECT_DOUBLE_EQ(fighter.EnemyParamA, 57.0 / 120);
  EXPECT_EQ(fighter.EnemyParamB, 3);  // 362 / 120 = 3.02
  EXPECT_DOUBLE_EQ(fighter.EnemyY, 8 + 30 + 3);  // already moved in this frame
  EXPECT_EQ(carrier.EnemyX, 243);

  // Crawling again, towards the ship's side of the moment.
  game.PlayerX = 500;
  Frames(20);
  EXPECT_EQ(carrier.EnemyFrame, 0);
  EXPECT_EQ(carrier.EnemyParamA, 3);
  EXPECT_EQ(carrier.EnemyX, 243 + 3 * 11);  // frames 40 to 50

  // Below GroupY / 2 + 200 = 220 it climbs and leaves at the top; a fighter every 40 frames
  // while a member is free.
  int fighters = 0;
  bool outOfStep = false;
  bool climbed = false;
  int f = 0;
  while (carrier.EnemyState == Alive && f < 2000) {
    int wasAlive[4];
    for (int m = 0; m < 4; m++) wasAlive[m] = s.Enemy[0][m].EnemyState == Alive;
    Frame();
    f++;
    if (carrier.EnemyParamB == 1) climbed = true;
    EXPECT_FALSE(climbed && carrier.EnemyParamB == 0);
    for (int m = 1; m < 4; m++) {
      if (!wasAlive[m] && s.Enemy[0][m].EnemyState == Alive) {
        fighters++;
        if (carrier.EnemyFrame != 2 || carrier.EnemyTimer != 0) outOfStep = true;
      }
    }
  }
  EXPECT_TRUE(climbed);
  EXPECT_LT(carrier.EnemyY, -30);
  EXPECT_EQ(carrier.EnemyState, Free);
  EXPECT_FALSE(outOfStep);
  EXPECT_GT(fighters, 5);
}

// Destroying the carrier takes its group's never-launched kind-4 members out of the wave without
// points: the higher ones in the same frame, the lower ones in the next; none is drawn.
TEST_F(Stage6, Kind4CleanUpReturnsUnlaunchedMembers) {
  engine::StageScreen& s = Start();
  s.Invulnerability = -100000;
  game.Score = 0;
  LaunchParked(0, 0, 4, 300, 40, 0);
  s.Group[0].GroupNextKind = 5;
  for (int m = 1; m < 4; m++) {
    s.Enemy[0][m] = {};
    s.Enemy[0][m].EnemyKind = 4;
  }
  EnemySlot& carrier = s.Enemy[0][0];
  Frames(5);
  carrier.EnemyHP = 1;
  MissileAt(carrier.EnemyX - 3, carrier.EnemyY + 2);
  Frame();
  ASSERT_EQ(carrier.EnemyState, Exploding);
  EXPECT_EQ(game.Score, 300);
  for (int m = 1; m < 4; m++) {
    const EnemySlot& e = s.Enemy[0][m];
    EXPECT_EQ(e.EnemyState, Free) << m;
    EXPECT_EQ(e.EnemyKind, 5) << m;
    EXPECT_EQ(e.EnemyUsedInWave, 1) << m;
    EXPECT_GT(e.EnemyY, 510) << m;
  }
  EXPECT_EQ(game.Score, 300);

  // A fighter in member 2 leaving: member 1 (lower) goes in the next frame.
  engine::StageScreen& t = Start();
  t.Invulnerability = -100000;
  t.Group[0].GroupNextKind = 1;
  t.Enemy[0][1].EnemyKind = 4;
  EnemySlot& fighter = t.Enemy[0][2];
  fighter.EnemyState = Alive;
  fighter.EnemyKind = 4;
  fighter.EnemyUsedInWave = 1;
  fighter.EnemyX = 625;
  fighter.EnemyY = 200;
  fighter.EnemyParamA = 10;
  fighter.EnemyParamB = 0;
  Frame();
  EXPECT_EQ(fighter.EnemyState, Free);
  EXPECT_EQ(t.Enemy[0][1].EnemyState, Alive);
  EXPECT_EQ(t.Enemy[0][1].EnemyY, 600);
  Frame();
  EXPECT_EQ(t.Enemy[0][1].EnemyState, Free);
  EXPECT_EQ(t.Enemy[0][1].EnemyKind, 1);
}

// In the boss phase a carrier still sends fighters, into members that already hold the boss kind;
// a fighter shot down does not stop the carrier and goes back to the boss kind.
TEST_F(Stage6, Kind4FightersInTheBossPhase) {
  engine::StageScreen& s = Start();
  s.Invulnerability = -100000;
  s.StageClock = 3500;
  game.Score = 0;
  LaunchParked(0, 0, 4, 300, 40, 0);
  for (int m = 1; m < 4; m++) {
    s.Enemy[0][m] = {};
    s.Enemy[0][m].EnemyKind = BossKind;
  }
  Frames(30);
  EnemySlot& fighter = s.Enemy[0][1];
  ASSERT_EQ(fighter.EnemyState, Alive);
  EXPECT_EQ(fighter.EnemyKind, 4);
  EXPECT_EQ(s.Enemy[0][2].EnemyState, Free);  // one fighter a cycle
  fighter.EnemyHP = 1;
  fighter.EnemyX = 450;  // clear of the carrier, which the missile would meet first
  fighter.EnemyY = 300;
  MissileAt(fighter.EnemyX + fighter.EnemyParamA, fighter.EnemyY + fighter.EnemyParamB);
  Frame();
  EXPECT_EQ(fighter.EnemyState, Exploding);
  EXPECT_EQ(fighter.EnemyKind, BossKind);
  EXPECT_EQ(game.Score, 300);
  EXPECT_EQ(s.Enemy[0][0].EnemyState, Alive);
  EXPECT_EQ(s.Enemy[0][0].EnemyKind, 4);
  EXPECT_EQ(s.Enemy[1][0].EnemyState, Free);  // no boss while the carrier is member 0
}

// Kind 5 appears inside the playfield, aims at where the ship was then, and moves a quarter,
// a third, a half and then the whole of its step, 20 frames each.
TEST_F(Stage6, Kind5PhantomSpeedsUp) {
  engine::StageScreen& s = Start();
  s.Invulnerability = -100000;
  LaunchParked(0, 0, 5, 0, 0, 0, {0.1, 0.15});  // (100, 100)
  const EnemySlot& e = s.Enemy[0][0];
  EXPECT_EQ(e.EnemyX, 100);
  EXPECT_EQ(e.EnemyY, 100);
  EXPECT_EQ(e.EnemyHP, 2);
  // 200 × 300 from the ship: within 400 × 320, so 40 / 1.5 frames.
  EXPECT_DOUBLE_EQ(e.EnemyParamA, 200 / (40 / 1.5));
  EXPECT_EQ(e.EnemyParamB, 11);  // 11.25
  const double fullX = e.EnemyParamA, fullY = e.EnemyParamB;
  for (int f = 1; f <= 70; f++) {
    const double x = e.EnemyX, y = e.EnemyY;
    if (f == 30) game.PlayerX = 550;  // it does not look again
    Frame();
    const double divisor = f < 20 ? 4 : f < 40 ? 3 : f < 60 ? 2 : 1;
    EXPECT_NEAR(e.EnemyX - x, fullX / divisor, 1e-9) << f;
    EXPECT_NEAR(e.EnemyY - y, fullY / divisor, 1e-9) << f;
    EXPECT_EQ(e.EnemyFrame, std::min(3, f / 20)) << f;
  }
  UntilNotAlive(e);
  EXPECT_GT(e.EnemyY, 510);
}

// A whole stage with the ship firing all the time and never hit: waves, the boss phase, both
// bosses and their chains, and the hand-over to Form8; every live member is drawn with one of
// its kind's four pictures.
TEST_F(Stage6, PlayedThroughToTheHandOver) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    engine::StageScreen& s = Load(ScreenId::Form7, seed);
    game.PlayerX = 300;
    game.PlayerY = 400;
    s.Invulnerability = -1000000;
    s.Input.ActionKey = 1;
    int kindsSeen[6] = {};
    bool badPicture = false;
    bool bossesSeen[2] = {};
    int f = 0;
    while (Frame() && f < 30000) {
      f++;
      // Sweep the ship slowly from side to side to meet the bosses.
      s.Input.MoveX = (f / 150) % 2 == 0 ? 1 : -1;
      for (int g = 0; g < 2; g++) {
        for (int m = 0; m < 4; m++) {
          const EnemySlot& e = s.Enemy[g][m];
          if (e.EnemyState != Alive) continue;
          if (e.EnemyKind >= 0 && e.EnemyKind <= 5) {
            kindsSeen[e.EnemyKind]++;
            if (e.EnemyFrame < 0 || e.EnemyFrame > 3) badPicture = true;
          }
          if (e.EnemyKind == BossKind && e.BossDestroyed == 0 && m == 0) bossesSeen[g] = true;
        }
      }
    }
    EXPECT_TRUE(s.Leaving());
    EXPECT_EQ(s.LeavingTo(), ScreenId::Form8);
    EXPECT_FALSE(badPicture);
    EXPECT_TRUE(bossesSeen[0] && bossesSeen[1]);
    for (int k = 0; k < 6; k++) EXPECT_GT(kindsSeen[k], 0) << k;
  }
}

}  // namespace
}  // namespace bellfire::testing
