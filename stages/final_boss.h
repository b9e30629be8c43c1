// The final boss: a core guarded by ten parts in five mirrored pairs, and the secondary
// explosions that follow the core's own. The values live on the stage 7 screen (Form8); its
// routines are Form8's (stages/final_boss.cpp).
#pragma once

namespace bellfire::stages {

constexpr int kParts = 10;
constexpr int kDebris = 11;

// One part: a body box with a gun box attached, both placed about the core every frame.
struct FinalBossPart {
  int PartState = 1;  // 1 alive; 2..6 exploding (large explosion picture state − 1); 0 gone
  int PartHP = 50;    // hit points; while exploding the frames within the picture (0..19)
  double PartX = 0;
  double PartY = 0;
  int PartHalfW = 0;
  int PartHalfH = 0;
  double GunX = 0;
  double GunY = 0;
  int PartPose = 0;  // which of its two pictures it shows; the boxes depend on it
  int PartPoseTimer = 0;
};

// One secondary explosion of the core.
struct CoreDebris {
  double DebrisX = 0;
  double DebrisY = 0;
  int DebrisStep = 0;    // 0 waiting, 1..6 showing large picture step − 1, 7 and above done
  int DebrisFrames = 0;  // frames within the step
};

struct FinalBoss {
  double CoreX = 300;
  double CoreY = -300;
  int CorePhase = 0;  // 0 parts, 1 core alone, 2..19 explosion steps, 20 and above done
  int CoreTimer = 0;  // phases 0, 1: frames of hit flash left; then frames within the step
  int CoreHP = 100;
  int CoreMoveX = 0;  // phase 0: code 0 right, 1 still, 2 left; phase 1: direction ±1
  int CoreMoveY = 0;  // phase 0: code 0 down, 1 still, 2 up; phase 1: direction ±1
  int CoreTurnX = 1;  // phase 0: frames until a new random code
  int CoreTurnY = 1;
  int CorePicture = 0;  // 1 while the hit flash runs
  CoreDebris Debris[kDebris];
  int DebrisTimer = 0;  // frames since the last secondary explosion started
  FinalBossPart Parts[kParts];

  bool CoreDestroyed() const { return CorePhase >= 2; }
};

// Half-size of a part's gun box: the side guns of parts 0..7 lie flat, the lower two stand.
inline int GunHalfW(int part) { return part < 8 ? 60 : 40; }
inline int GunHalfH(int part) { return part < 8 ? 20 : 60; }

}  // namespace bellfire::stages
