// Stage 1: the moai statues. Six kinds of fliers, a spray boss, and the ship's fly-in.
#include "stages/stages.h"

#include <cmath>

#include "engine/random.h"
#include "engine/stage_screen.h"

namespace bellfire::stages {

namespace {

using engine::Alive;
using engine::BossAttack;
using engine::CInt;
using engine::EnemySlot;
using engine::StageData;
using engine::OutsidePlayfield;
using engine::StageScreen;

// ---------------------------------------------------------------------------------------------
// Kind 0, turning flier: straight legs of 10 pixels a frame, three turns, then down.
// EnemyFrame is its direction and picture: 0 up, 1 down, 2 left, 3 right.

void SpawnTurningFlier(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 0)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  const int side = s.Group[g].GroupSide;
  e.EnemyX = side == 1 ? 630 : -30;
  e.EnemyY = s.Group[g].GroupY;
  e.EnemyFrame = side == 1 ? 2 : 3;
  e.EnemyHP = 1;
  e.EnemyTimer = std::floor(s.Group[g].GroupX / 10) + 10;
}

void MoveTurningFlier(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m, 30);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  switch (e.EnemyFrame) {
    case 0: e.EnemyY = e.EnemyY - 10; break;
    case 1: e.EnemyY = e.EnemyY + 10; break;
    case 2: e.EnemyX = e.EnemyX - 10; break;
    case 3: e.EnemyX = e.EnemyX + 10; break;
    default: break;
  }
  e.EnemyTimer = e.EnemyTimer - 1;
  if (e.EnemyTimer == 0) {
    e.EnemyTimer = 20;
    const int side = s.Group[g].GroupSide;
    if (e.EnemyFrame == 0) {
      e.EnemyFrame = side == 1 ? 3 : 2;
    } else if (e.EnemyFrame == 2) {
      e.EnemyFrame = side == 1 ? 0 : 1;
    } else if (e.EnemyFrame == 3) {
      e.EnemyFrame = side == 1 ? 1 : 0;
    }
  }
  if (e.EnemyY > 510) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 1, curving diver: falls at 10 pixels a frame, then curves off to one side.
// A: turning; B: vertical speed; C: side (0 right, 1 left); D: frames to the next slow-down.

void SpawnCurvingDiver(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 1)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 1;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamB = 10;
  e.EnemyParamD = 0;
  e.EnemyParamC = (m == 0 || m == 2) ? 0 : 1;
}

void MoveCurvingDiver(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m);
  if (e.EnemyParamA == 1) {
    e.EnemyParamD = e.EnemyParamD + 1;
    if (e.EnemyParamD == 3) {
      e.EnemyParamD = 0;
      if (e.EnemyParamB != 0) e.EnemyParamB = e.EnemyParamB - 1;
    }
  }
  e.EnemyY = e.EnemyY + e.EnemyParamB;
  if (e.EnemyParamC == 0) {
    e.EnemyX = e.EnemyX + (10 - e.EnemyParamB);
  } else {
    e.EnemyX = e.EnemyX - (10 - e.EnemyParamB);
  }
  if (e.EnemyY > s.Group[g].GroupY / 2) e.EnemyParamA = 1;
  if (e.EnemyX < -30 || e.EnemyX > 630) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 2, aimed diver: flies straight at where the ship was when it appeared. A, B: its step.

void SpawnAimedDiver(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 2)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = RandomBelow(500) + 50;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 1;
  e.EnemyTimer = 0;
  double dx = 0;
  double dy = 0;
  s.AimVelocity(e.EnemyX, e.EnemyY, 60, dx, dy);
  e.EnemyParamA = dx;
  e.EnemyParamB = CInt(dy);
}

void MoveAimedDiver(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m);
  e.EnemyX = e.EnemyX + e.EnemyParamA;
  e.EnemyY = e.EnemyY + e.EnemyParamB;
  if (OutsidePlayfield(e)) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 3, bouncer: falls faster and faster, hops up and zig-zags.
// A: animation direction; B: sideways direction; C: vertical speed; D: frames to the next speed.

void SpawnBouncer(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 3)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = s.Group[g].GroupX;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 2;
  e.EnemyTimer = 0;
  e.EnemyParamA = 0;
  e.EnemyParamB = s.Group[g].GroupSide;
  e.EnemyParamC = 0;
  e.EnemyParamD = 0;
  s.Group[g].GroupTick = -5;
}

void MoveBouncer(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer == 3) {
    e.EnemyTimer = 0;
    if (e.EnemyParamA == 0) {
      e.EnemyFrame = e.EnemyFrame + 1;
      if (e.EnemyFrame == 3) e.EnemyParamA = 1;
    } else {
      e.EnemyFrame = e.EnemyFrame - 1;
      if (e.EnemyFrame == 0) e.EnemyParamA = 0;
    }
  }
  e.EnemyParamD = e.EnemyParamD + 1;
  if (e.EnemyParamD == 5) {
    e.EnemyParamD = 0;
    e.EnemyParamC = e.EnemyParamC + 1;
    if (e.EnemyParamC == 10) {
      e.EnemyParamC = -5;
      e.EnemyParamB = e.EnemyParamB == 0 ? 1 : 0;
    }
  }
  e.EnemyY = e.EnemyY + e.EnemyParamC;
  if (e.EnemyParamB != 0) {
    e.EnemyX = e.EnemyX - 4;
  } else {
    e.EnemyX = e.EnemyX + 4;
  }
  if (e.EnemyParamC == 0 && e.EnemyY > 510) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 4, swinger: sways from side to side while sinking 3 pixels a frame.
// A: swing direction (0 slowing towards −13, 1 towards 13); B: sideways speed; D: frame count.

void SpawnSwinger(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 4)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyX = 300;
  e.EnemyY = -30;
  e.EnemyFrame = 0;
  e.EnemyHP = 1;
  e.EnemyTimer = 0;
  e.EnemyParamD = 0;
  if (s.Group[g].GroupSide == 1) {
    e.EnemyParamA = 1;
    e.EnemyParamB = -13;
  } else {
    e.EnemyParamA = 0;
    e.EnemyParamB = 13;
  }
}

void MoveSwinger(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m);
  e.EnemyParamD = e.EnemyParamD + 1;
  if (e.EnemyParamD == 3) {
    if (e.EnemyParamA == 0) {
      e.EnemyParamB = e.EnemyParamB - 1;
      if (e.EnemyParamB == -13) e.EnemyParamA = 1;
    } else {
      e.EnemyParamB = e.EnemyParamB + 1;
      if (e.EnemyParamB == 13) e.EnemyParamA = 0;
    }
    e.EnemyParamD = 0;
  }
  e.EnemyX = e.EnemyX + e.EnemyParamB;
  e.EnemyY = e.EnemyY + 3;
  if (e.EnemyY > 510) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// ---------------------------------------------------------------------------------------------
// Kind 5, hunter: 5 pixels a frame on each axis towards the ship, re-aiming now and then.
// A: frames to the next re-aim; B, C: sideways and vertical direction.

void SpawnHunter(StageScreen& s, int g, int m) {
  if (!s.MayLaunch(g, m, 5)) return;
  s.LaunchMember(g, m);
  EnemySlot& e = s.Enemy[g][m];
  e.EnemyFrame = 0;
  e.EnemyHP = 3;
  e.EnemyTimer = 0;
  e.EnemyParamA = RandomBelow(10) + 10;
  const int r = RandomBelow(3);
  if (r == 0) {
    e.EnemyParamB = 0;
    e.EnemyParamC = 1;
    e.EnemyX = RandomBelow(500) + 50;
    e.EnemyY = -30;
  } else if (r == 1) {
    e.EnemyParamB = 1;
    e.EnemyParamC = 0;
    e.EnemyX = -30;
    e.EnemyY = RandomBelow(400) + 40;
  } else {
    e.EnemyParamB = -1;
    e.EnemyParamC = 0;
    e.EnemyX = 630;
    e.EnemyY = RandomBelow(400) + 40;
  }
}

void MoveHunter(StageScreen& s, int g, int m) {
  EnemySlot& e = s.Enemy[g][m];
  s.EraseMember(g, m);
  e.EnemyX = e.EnemyX + s.ParallaxShift;
  s.StepAnimation(g, m);
  e.EnemyParamA = e.EnemyParamA - 1;
  if (e.EnemyParamA == 0) {
    const int px = s.Game.PlayerX;
    const int py = s.Game.PlayerY;
    e.EnemyParamA = RandomBelow(50) + 50;
    e.EnemyParamB = 0;
    e.EnemyParamC = 0;
    if (e.EnemyX < px - 80) {
      e.EnemyParamB = 1;
    } else if (e.EnemyX > px + 80) {
      e.EnemyParamB = -1;
    }
    if (e.EnemyY < py - 80) {
      e.EnemyParamC = 1;
    } else if (e.EnemyY > py + 80) {
      e.EnemyParamC = -1;
    }
    if (e.EnemyParamB == 0 && e.EnemyParamC == 0) {
      e.EnemyParamB = e.EnemyX < px ? 1 : -1;
      e.EnemyParamC = e.EnemyY < py ? 1 : -1;
    }
  }
  e.EnemyX = e.EnemyX + 5 * e.EnemyParamB;
  e.EnemyY = e.EnemyY + 5 * e.EnemyParamC;
  if (OutsidePlayfield(e)) s.LeavePlayfield(g, m);
  s.DrawAndCheckMember(g, m);
}

// Form2: the common stage screen with the fly-in image.
class Form2 : public StageScreen {
 public:
  Form2(const StageData& data, ScreenSet& screens) : StageScreen(data, screens) {
    Image1.Visible = false;
    Image1.Source = &FlyInPicture;
    AddImage(Image1, &Picture1);
  }

  host::ImageControl Image1;
  host::Picture FlyInPicture;

 protected:
  bool LoadOwnSprites() override { return LoadSprite("自分の飛行機.jpg", FlyInPicture); }

  // The ship flies in from below the playfield, seen from close by, shrinking to its size.
  // Nothing else moves and no events are pumped meanwhile.
  void EntrySequence() override {
    int sinking = 0;
    int shrink = 0;
    Image1.Width = 240;
    Image1.Height = 240;
    Image1.Left = CInt(Game.PlayerX - Image1.Width / 2.0);
    Image1.Top = Game.PlayerY - 60;
    Image1.Visible = true;
    for (int step = 0; step <= 240; step++) {
      if (sinking == 0) {
        Game.PlayerY = Game.PlayerY - 3;
      } else {
        Game.PlayerY = Game.PlayerY + 3;
      }
      if (Game.PlayerY < 110) sinking = 1;
      shrink = shrink + 1;
      if (shrink == 4) {
        shrink = 0;
        Image1.Width = Image1.Width - 3;
        Image1.Height = Image1.Height - 3;
      }
      FramePause();
      Image1.Left = CInt(Game.PlayerX - Image1.Width / 2.0);
      Image1.Top = CInt(Game.PlayerY - Image1.Height / 2.0);
    }
    Image1.Visible = false;
  }
};

}  // namespace

const engine::StageData kStage1 = {
    ScreenId::Form2,
    ScreenId::Form1,
    ScreenId::Form3,
    "stage1",
    "モアイ像.JPG",
    "ボス1.JPG",
    {30, 30, 40, 40, 30, 50},
    {MoveTurningFlier, MoveCurvingDiver, MoveAimedDiver, MoveBouncer, MoveSwinger, MoveHunter},
    {SpawnTurningFlier, SpawnCurvingDiver, SpawnAimedDiver, SpawnBouncer, SpawnSwinger,
     SpawnHunter},
    6,  // kindsDrawn
    true,
    BossAttack::Spray,
    false,
    engine::MakeStageScreenOf<Form2>,
};

}  // namespace bellfire::stages
