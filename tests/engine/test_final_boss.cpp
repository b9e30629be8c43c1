// The final boss: its start values, the parts' boxes in both poses, their hits, explosions,
// contact and lasers; the core's drift, its fight, its lasers and its long explosion.
#include <algorithm>
#include <vector>

#include "engine/random.h"
#include "stages/stage7.h"
#include "tests/engine/stage_fixture.h"

namespace bellfire::testing {
namespace {

using stages::FinalBoss;
using stages::FinalBossPart;
using stages::Form8;

class FinalBossTest : public StageFixture {
 protected:
  // The barrier gone, no waves or landmarks in sight, the ship out of reach at (300, 460); the
  // core standing at (x, y) with its drift codes "still", and no part changing its pose.
  Form8& Still(double x = 300, double y = 200) {
    Form8& s = static_cast<Form8&>(Load(ScreenId::Form8));
    Quiet();
    s.BarrierState = 2;
    s.BarrierY = 500;
    s.Invulnerability = -1000000;
    game.PlayerX = 300;
    game.PlayerY = 460;
    FinalBoss& b = s.Boss;
    b.CoreX = x;
    b.CoreY = y;
    b.CoreMoveX = 1;
    b.CoreMoveY = 1;
    b.CoreTurnX = 1000000;
    b.CoreTurnY = 1000000;
    for (FinalBossPart& p : b.Parts) p.PartPoseTimer = 1000000;
    return s;
  }
  void OnlyPart(int i) {
    FinalBossPart* parts = static_cast<Form8&>(*stage).Boss.Parts;
    for (int j = 0; j < stages::kParts; j++) {
      if (j != i) parts[j].PartState = 0;
    }
  }
  void NoParts() { OnlyPart(-1); }
  // Every laser slot busy far off the playfield: new lasers are lost and none is drawn in view.
  void OccupyLasers() {
    for (auto& laser : stage->Laser) {
      laser = {};
      laser.LaserActive = 1;
      laser.LaserX = -1000000;
      laser.LaserY = -1000000;
      laser.LaserDirection = 0;
    }
  }
  Form8& Boss() { return static_cast<Form8&>(*stage); }
};

// At load: the core above everything, 100 hit points, its two drift codes drawn before the stage
// generator is seeded; ten parts alive with 50 hit points each.
TEST_F(FinalBossTest, StartValues) {
  const double draws[] = {0.5, 0.9};
  SetScriptedDraws(draws, 2);
  Form8& s = static_cast<Form8&>(Load(ScreenId::Form8));
  const FinalBoss& b = s.Boss;
  EXPECT_EQ(b.CoreX, 300);
  EXPECT_EQ(b.CoreY, -300);
  EXPECT_EQ(b.CorePhase, 0);
  EXPECT_EQ(b.CoreHP, 100);
  EXPECT_EQ(b.CoreMoveX, 1);
  EXPECT_EQ(b.CoreMoveY, 2);
  EXPECT_EQ(b.CoreTurnX, 1);
  EXPECT_EQ(b.CoreTurnY, 1);
  EXPECT_FALSE(s.CoreDestroyed());
  for (const FinalBossPart& p : b.Parts) {
    EXPECT_EQ(p.PartState, 1);
    EXPECT_EQ(p.PartHP, 50);
    EXPECT_EQ(p.PartPose, 0);
    EXPECT_EQ(p.PartPoseTimer, 0);
  }
  for (const auto& d : b.Debris) EXPECT_EQ(d.DebrisStep, 0);
}

// The boxes of every part in both poses, about a core at (300, 200).
TEST_F(FinalBossTest, PartGeometry) {
  struct Case {
    int part, pose;
    double x, y;
    int halfW, halfH;
    double gunX, gunY;
  } cases[] = {
      {0, 0, 210, 140, 60, 15, 90, 160},  {0, 1, 210, 130, 60, 15, 90, 130},
      {1, 0, 390, 140, 60, 15, 510, 160}, {1, 1, 390, 130, 60, 15, 510, 130},
      {2, 0, 180, 170, 60, 15, 60, 190},  {2, 1, 180, 160, 60, 15, 60, 160},
      {3, 0, 420, 170, 60, 15, 540, 190}, {3, 1, 420, 160, 60, 15, 540, 160},
      {4, 0, 175, 200, 60, 20, 55, 220},  {4, 1, 175, 195, 60, 15, 55, 210},
      {5, 0, 425, 200, 60, 20, 545, 220}, {5, 1, 425, 195, 60, 15, 545, 210},
      {6, 0, 181, 230, 60, 20, 61, 250},  {6, 1, 181, 225, 60, 15, 61, 240},
      {7, 0, 419, 230, 60, 20, 539, 250}, {7, 1, 419, 225, 60, 15, 539, 240},
      {8, 0, 215, 270, 50, 40, 130, 360}, {8, 1, 215, 280, 40, 50, 145, 390},
      {9, 0, 385, 270, 50, 40, 470, 360}, {9, 1, 385, 280, 40, 50, 455, 390},
  };
  for (int pose : {0, 1}) {
    Form8& s = Still();
    OccupyLasers();
    for (FinalBossPart& p : s.Boss.Parts) p.PartPose = pose;
    Frame();
    for (const Case& c : cases) {
      if (c.pose != pose) continue;
      SCOPED_TRACE(c.part);
      SCOPED_TRACE(pose);
      const FinalBossPart& p = s.Boss.Parts[c.part];
      EXPECT_EQ(p.PartX, c.x);
      EXPECT_EQ(p.PartY, c.y);
      EXPECT_EQ(p.PartHalfW, c.halfW);
      EXPECT_EQ(p.PartHalfH, c.halfH);
      EXPECT_EQ(p.GunX, c.gunX);
      EXPECT_EQ(p.GunY, c.gunY);
    }
    // The last of the ten is drawn last: its hanging gun lies in its box, its body about its centre.
    const FinalBossPart& p9 = s.Boss.Parts[9];
    EXPECT_TRUE(
        Shows(s.Picture13[5], static_cast<int>(p9.GunX - 40), static_cast<int>(p9.GunY - 60)));
    const host::Picture& body = s.Picture13[2 + pose];
    EXPECT_EQ(body.Width(), 2 * p9.PartHalfW);
    EXPECT_EQ(body.Height(), 2 * p9.PartHalfH);
    EXPECT_EQ(s.Picture1.Image.At(static_cast<int>(p9.PartX), static_cast<int>(p9.PartY)),
              body.At(p9.PartHalfW, p9.PartHalfH));
  }
}

// A part takes at most one missile a frame, also from a missile that crosses its body and gun at
// once; hits that do not destroy it are silent.
TEST_F(FinalBossTest, OneMissileAPartAFrame) {
  Still();
  OccupyLasers();
  OnlyPart(8);
  const FinalBossPart& p = Boss().Boss.Parts[8];
  MissileAt(0, 215, 300);  // in its body only
  MissileAt(1, 215, 305);
  Frame();
  EXPECT_EQ(p.PartHP, 49);
  EXPECT_EQ(game.MissileActive[0] + game.MissileActive[1], 1);
  Frame();
  EXPECT_EQ(p.PartHP, 48);
  EXPECT_EQ(game.MissileActive[0] + game.MissileActive[1], 0);

  MissileAt(2, 168, 305);  // across the body and the gun
  Frame();
  EXPECT_EQ(p.PartHP, 47);
  EXPECT_EQ(game.MissileActive[2], 0);
  EXPECT_EQ(Played("Crash1") + Played("Crash2") + Played("Crash3"), 0);
}

// The pose changes the boxes: a missile that hits part 8 in pose 0 flies past it in pose 1.
TEST_F(FinalBossTest, PoseChangesTheBoxes) {
  for (int pose : {0, 1}) {
    SCOPED_TRACE(pose);
    Form8& s = Still();
    OccupyLasers();
    OnlyPart(8);
    s.Boss.Parts[8].PartPose = pose;
    MissileAt(0, 140, 290);
    Frame();
    EXPECT_EQ(s.Boss.Parts[8].PartHP, pose == 0 ? 49 : 50);
    EXPECT_EQ(game.MissileActive[0], pose == 0 ? 0 : 1);
  }
}

// The 50th hit destroys a part for 1000 points; it explodes at both of its boxes for 100 frames,
// large pictures 1..5, 20 frames each, with a bang every 5 frames, drifting with the world only.
TEST_F(FinalBossTest, PartExplosion) {
  Form8& s = Still();
  OccupyLasers();
  s.Boss.Parts[8].PartHP = 1;
  game.Score = 700;
  MissileAt(0, 215, 300);
  Frame();
  const FinalBossPart& p = s.Boss.Parts[8];
  EXPECT_EQ(p.PartState, 2);
  EXPECT_EQ(p.PartHP, 0);
  EXPECT_EQ(game.Score, 1700);
  EXPECT_EQ(s.Label1.Caption, "1700");
  EXPECT_EQ(Played("Crash1"), 1);
  EXPECT_EQ(s.Boss.CorePhase, 0);  // nine parts are left
  const double x = p.PartX;
  const double gunX = p.GunX;
  // The core moves on; the wreck does not follow it.
  s.Boss.CoreMoveX = 0;
  backend.ClearRecords();
  std::vector<int> states;
  for (int f = 1; f <= 100; f++) {
    Frame();
    states.push_back(p.PartState);
    if (f == 1) {
      EXPECT_TRUE(Shows(s.Picture7[1], static_cast<int>(gunX - 60), static_cast<int>(p.GunY - 60)));
    }
  }
  for (int f = 1; f <= 100; f++) {
    const int expected = f < 100 ? 2 + f / 20 : 0;
    ASSERT_EQ(states[static_cast<std::size_t>(f - 1)], expected) << f;
  }
  EXPECT_EQ(Played("Crash2"), 20);
  EXPECT_EQ(p.PartX, x);
  EXPECT_EQ(p.GunX, gunX);
}

// The tenth part brings the core out: phase 1, and a direction ±1 drawn for each axis.
TEST_F(FinalBossTest, TheLastPartReleasesTheCore) {
  Form8& s = Still();
  OccupyLasers();
  OnlyPart(8);
  s.Boss.Parts[8].PartHP = 1;
  MissileAt(0, 215, 300);
  // Nothing else draws before the part's hit in this frame.
  const double draws[] = {0.7, 0.2};
  SetScriptedDraws(draws, 2);
  Frame();
  SetScriptedDraws(nullptr, 0);
  EXPECT_EQ(s.Boss.CorePhase, 1);
  EXPECT_EQ(s.Boss.CoreMoveX, 1);
  EXPECT_EQ(s.Boss.CoreMoveY, -1);
  Frame();
  EXPECT_EQ(s.Boss.CoreX, 310);
  EXPECT_EQ(s.Boss.CoreY, 190);
}

// Touching a part's body or gun costs the life at full energy; the ship's box reaches 10 pixels.
TEST_F(FinalBossTest, PartContact) {
  struct Case {
    int x, y, invulnerability;
    bool dies;
  } cases[] = {{215, 270, 0, true}, {130, 360, 0, true}, {81, 360, 0, true},
               {80, 360, 0, false}, {215, 270, -50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Form8& s = Still();
    OccupyLasers();
    OnlyPart(8);
    s.Invulnerability = c.invulnerability;
    game.PlayerX = c.x;
    game.PlayerY = c.y;
    game.Energy = 200;
    Frame();
    EXPECT_EQ(s.PlayerHit, c.dies ? 1 : 0);
    EXPECT_EQ(game.Energy, c.dies ? 0 : 200);
  }
}

// A part drops a laser from its gun's centre (whole part of it) with one chance in ten a frame.
TEST_F(FinalBossTest, PartLaser) {
  for (double draw : {0.05, 0.1}) {
    SCOPED_TRACE(draw);
    Form8& s = Still(300.5, 200.5);
    OnlyPart(8);
    SetScriptedDraws(&draw, 1);
    Frame();
    SetScriptedDraws(nullptr, 0);
    const auto& laser = s.Laser[0];
    if (draw < 0.1) {
      ASSERT_EQ(laser.LaserActive, 1);
      EXPECT_EQ(laser.LaserDirection, 2);
      EXPECT_EQ(laser.LaserX, 130);       // floor(300.5 − 85 − 85)
      EXPECT_EQ(laser.LaserY, 360 + 10);  // floor(200.5 + 70 + 90), then its first move
    } else {
      EXPECT_EQ(laser.LaserActive, 0);
    }
  }
}

// In phase 0 the core cannot be hurt: a missile passes through it and is not used up, and may
// still hit a part behind; touching the core kills the ship all the same.
TEST_F(FinalBossTest, CoreInPhase0) {
  Form8& s = Still();
  OccupyLasers();
  MissileAt(0, 300, 200);
  MissileAt(1, 390, 160);  // through the core's box onto part 1
  Frame();
  EXPECT_EQ(game.MissileActive[0], 1);
  EXPECT_EQ(game.MissileActive[1], 0);
  EXPECT_EQ(s.Boss.CoreHP, 100);
  EXPECT_EQ(s.Boss.Parts[1].PartHP, 49);

  Form8& t = Still();
  OccupyLasers();
  NoParts();
  t.Invulnerability = 0;
  game.PlayerX = 300 + 69;
  game.PlayerY = 200 - 69;
  Frame();
  EXPECT_EQ(t.PlayerHit, 1);
  EXPECT_EQ(game.Energy, 0);
}

// The core drifts with random codes: while the barrier stands its centre stays out of view at
// y −95 or above; once the barrier is gone it wanders in about x 100..500 and y 50..250. A code
// drawn while it is past a limit does not carry it further out.
TEST_F(FinalBossTest, CoreDriftLimits) {
  for (int gone : {0, 1}) {
    SCOPED_TRACE(gone);
    Form8& s = static_cast<Form8&>(Load(ScreenId::Form8, 21 + gone));
    Quiet();
    OccupyLasers();
    NoParts();
    s.BarrierY = 150;
    if (gone == 1) {
      s.BarrierState = 2;
      s.BarrierY = 500;
    }
    s.Invulnerability = -1000000;
    game.PlayerY = 460;
    const int barrierY = s.BarrierY;
    double lowest = -1000, highest = 1000, left = 1000, right = -1000;
    bool inView = false;
    for (int f = 0; f < 3000; f++) {
      Frame();
      s.BarrierY = barrierY;
      const FinalBoss& b = s.Boss;
      if (b.CoreY >= barrierY - 455) inView = true;
      if (!inView) continue;
      lowest = std::max(lowest, b.CoreY);
      highest = std::min(highest, b.CoreY);
      left = std::min(left, b.CoreX);
      right = std::max(right, b.CoreX);
    }
    ASSERT_TRUE(inView);
    EXPECT_LE(lowest, barrierY - 245);
    EXPECT_GE(highest, barrierY - 455);
    EXPECT_GE(left, 95);
    EXPECT_LE(right, 505);
    // It does get about.
    EXPECT_LT(left, 150);
    EXPECT_GT(right, 450);
  }
}

// Phase 1: the core bounces at 10 a frame in the box 0..600 × 0..480, turning after the move.
TEST_F(FinalBossTest, CoreBounces) {
  Form8& s = Still(590, 5);
  OccupyLasers();
  NoParts();
  s.Boss.CorePhase = 1;
  s.Boss.CoreMoveX = 1;
  s.Boss.CoreMoveY = -1;
  struct Step {
    double x, y;
    int moveX, moveY;
  } steps[] = {{600, -5, 1, 1}, {610, 5, -1, 1}, {600, 15, -1, 1}};
  for (const Step& step : steps) {
    Frame();
    EXPECT_EQ(s.Boss.CoreX, step.x);
    EXPECT_EQ(s.Boss.CoreY, step.y);
    EXPECT_EQ(s.Boss.CoreMoveX, step.moveX);
    EXPECT_EQ(s.Boss.CoreMoveY, step.moveY);
  }
}

// A core that the sideways shift has carried beyond a side heads back in and stays in its box,
// whichever way it was going; up and down nothing shifts it, so its plain bounce holds.
TEST_F(FinalBossTest, CoreCarriedOutsideComesBack) {
  struct Case {
    double x;
    int moveX;
  } cases[] = {{640, 1}, {640, -1}, {-40, -1}, {-40, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from x " << c.x << " heading " << c.moveX);
    Form8& s = Still(c.x, 200);
    OccupyLasers();
    NoParts();
    s.Boss.CorePhase = 1;
    s.Boss.CoreMoveX = c.moveX;
    s.Boss.CoreMoveY = 1;
    int back = -1;
    for (int f = 1; f <= 30 && back < 0; f++) {
      Frame();
      if (s.Boss.CoreX >= -10 && s.Boss.CoreX <= 610) back = f;
    }
    ASSERT_GE(back, 1) << "still at x " << s.Boss.CoreX;
    for (int f = 0; f < 300; f++) {
      Frame();
      ASSERT_TRUE(s.Boss.CoreX >= -10 && s.Boss.CoreX <= 610) << "left again at " << s.Boss.CoreX;
      ASSERT_TRUE(s.Boss.CoreY >= -10 && s.Boss.CoreY <= 490) << "y " << s.Boss.CoreY;
    }
    TearDown();
    SetUp();
  }
}

// Four missiles arriving together take four hits; a hit shows the flash picture in the two
// following frames.
TEST_F(FinalBossTest, CoreTakesEveryMissile) {
  Form8& s = Still(300, 190);
  OccupyLasers();
  NoParts();
  s.Boss.CorePhase = 1;  // moving +1, +1: it stands at (310, 200) when tested
  for (int k = 0; k < 4; k++) MissileAt(k, 250 + 30 * k, 200 + 20 * k);
  Frame();
  EXPECT_EQ(s.Boss.CoreHP, 96);
  for (int k = 0; k < 4; k++) EXPECT_EQ(game.MissileActive[k], 0);
  EXPECT_EQ(Played("Crash3"), 4);
  EXPECT_EQ(s.Boss.CoreTimer, 3);
  EXPECT_EQ(s.Boss.CorePicture, 0);
  std::vector<int> pictures;
  for (int f = 0; f < 3; f++) {
    Frame();
    pictures.push_back(s.Boss.CorePicture);
  }
  EXPECT_EQ(pictures, (std::vector<int>{1, 1, 0}));
  EXPECT_TRUE(Shows(s.Picture12[0], static_cast<int>(s.Boss.CoreX - 60),
                    static_cast<int>(s.Boss.CoreY - 60)));
}

// The 100th hit: 50000 points at once, the explosion phase, the intact landmarks explode, the
// remaining missiles are not tried, and the core is not drawn again.
TEST_F(FinalBossTest, TheHundredthHit) {
  Form8& s = Still(300, 190);
  OccupyLasers();
  NoParts();
  s.Boss.CorePhase = 1;
  s.Boss.CoreHP = 1;
  game.Score = 1234;
  s.Landmarks[2].LandmarkX = 100;
  s.Landmarks[2].LandmarkY = 400;
  s.Landmarks[3].LandmarkState = 8;
  s.Landmarks[3].LandmarkX = 500;
  s.Landmarks[3].LandmarkY = 400;
  MissileAt(0, 310, 200);
  MissileAt(1, 320, 200);
  Frame();
  EXPECT_EQ(s.Boss.CorePhase, 2);
  EXPECT_EQ(s.Boss.CoreTimer, 0);
  EXPECT_TRUE(s.CoreDestroyed());
  EXPECT_EQ(game.Score, 51234);
  EXPECT_EQ(s.Label1.Caption, "51234");
  EXPECT_EQ(game.MissileActive[0], 0);
  EXPECT_EQ(game.MissileActive[1], 1);
  EXPECT_EQ(s.Landmarks[2].LandmarkState, 6);
  EXPECT_EQ(s.Landmarks[3].LandmarkState, 8);
  EXPECT_EQ(Played("Crash3"), 0);
  EXPECT_EQ(s.Picture1.Image.At(310, 200), host::QBColor(0));
}

// The core's laser in phase 1: one chance in ten a frame, in a random direction.
TEST_F(FinalBossTest, CoreLaser) {
  Form8& s = Still(300.5, 200.5);
  NoParts();
  s.Boss.CorePhase = 1;
  const double draws[] = {0.05, 0.6};
  SetScriptedDraws(draws, 2);
  Frame();
  SetScriptedDraws(nullptr, 0);
  ASSERT_EQ(s.Laser[0].LaserActive, 1);
  EXPECT_EQ(s.Laser[0].LaserDirection, 2);
  EXPECT_EQ(s.LastLaserType, 2);
  EXPECT_EQ(s.Laser[0].LaserX, 310);
  EXPECT_EQ(s.Laser[0].LaserY, 210 + 10);
  // Not in phase 0.
  Form8& t = Still();
  NoParts();
  const double always = 0.0;
  SetScriptedDraws(&always, 1);
  Frame();
  SetScriptedDraws(nullptr, 0);
  EXPECT_EQ(t.Laser[0].LaserActive, 0);
}

// From the defeat: six large pictures of 20 frames each; from 12 frames into the sixth step a
// secondary explosion every 12 frames in slot order about the core, each six pictures of 10
// frames; the ending begins 360 frames after the defeat.
TEST_F(FinalBossTest, CoreExplosionAndDebris) {
  Form8& s = Still(300, 190);
  OccupyLasers();
  NoParts();
  s.Boss.CorePhase = 1;
  s.Boss.CoreHP = 1;
  MissileAt(0, 310, 200);
  Frame();
  ASSERT_EQ(s.Boss.CorePhase, 2);
  const double x = s.Boss.CoreX;
  const double y = s.Boss.CoreY;
  backend.ClearRecords();
  std::vector<int> started(stages::kDebris, 0);
  std::vector<int> finished(stages::kDebris, 0);
  int ending = 0;
  for (int f = 1; f <= 400; f++) {
    Frame();
    const FinalBoss& b = s.Boss;
    if (f == 30) {
      EXPECT_TRUE(Shows(s.Picture7[1], static_cast<int>(x - 60), static_cast<int>(y - 60)));
    }
    for (int i = 0; i < stages::kDebris; i++) {
      if (started[i] == 0 && b.Debris[i].DebrisStep != 0) started[i] = f;
      if (finished[i] == 0 && b.Debris[i].DebrisStep >= 7) finished[i] = f;
    }
    if (ending == 0 && s.EndingStage != 0) ending = f;
  }
  // Step 6 begins at frame 4 × 20 = 80; its 12th frame is 91.
  for (int i = 0; i < stages::kDebris; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(started[i], 91 + 12 * i);
    EXPECT_EQ(finished[i], started[i] + 60);
    const auto& d = s.Boss.Debris[i];
    EXPECT_GE(d.DebrisX, x - 60);
    EXPECT_LT(d.DebrisX, x + 60);
    EXPECT_GE(d.DebrisY, y - 60);
    EXPECT_LT(d.DebrisY, y + 60);
  }
  EXPECT_EQ(ending, 360);
  // A bang every 5 frames for the six pictures (phases 2..7), and one for each secondary explosion.
  // (The first picture started with the defeat frame, so it bangs three times.)
  EXPECT_EQ(Played("Crash1"), 3 + 5 * 4 + stages::kDebris);
}

}  // namespace
}  // namespace bellfire::testing
