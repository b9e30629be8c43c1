// The landmarks (phase 11): five ground objects that scroll, take missiles and explode.
#include "engine/stage_screen.h"

#include <cstdlib>

#include "engine/random.h"
#include "platform/sound.h"

namespace bellfire::engine {

// Phase 11: landmarks

void StageScreen::PlaceLandmarks() {
  for (int i = 0; i <= 4; i++) {
    LandmarkTries = 0;
    LandmarkBand = 0;
    PlaceLandmark(i);
  }
}

void StageScreen::PlaceLandmark(int i) {
  Landmark& mark = Landmarks[i];
  // Draws places above the playfield until one is free: X 0 to 599 and, with band 0, Y -220 to
  // -121. Two landmarks overlap when they are less than 120 apart on both axes.
  for (;;) {
    mark.LandmarkHP = 5;
    mark.LandmarkX = RandomBelow(600);
    mark.LandmarkY = RandomBelow(100) - 220 + LandmarkBand;
    bool overlaps = false;
    for (int j = 0; j <= 4; j++) {
      if (j == i) continue;
      if (std::abs(mark.LandmarkX - Landmarks[j].LandmarkX) < 120 &&
          std::abs(mark.LandmarkY - Landmarks[j].LandmarkY) < 120) {
        overlaps = true;
      }
    }
    LandmarkTries = LandmarkTries + 1;
    if (overlaps && LandmarkTries < 10) continue;
    // Ten tries use up a band. The next one lies 200 higher, so Y then runs from -420 to -321, and
    // the count starts again.
    if (LandmarkTries > 9) {
      LandmarkBand = LandmarkBand - 200;
      LandmarkTries = 0;
      continue;
    }
    return;
  }
}

bool StageScreen::IntactLandmarksScroll() const { return StageClock < -400 || StageClock > -1; }

void StageScreen::UpdateLandmarks() {
  for (int i = 0; i <= 4; i++) {
    Landmark& mark = Landmarks[i];
    EraseBox(mark.LandmarkX, mark.LandmarkY, 61);
    if (mark.LandmarkState == 0) {
      mark.LandmarkX = mark.LandmarkX + ParallaxShift;
      // While the clock is between -400 and -1 intact landmarks stop moving down; exploding ones
      // go on.
      if (IntactLandmarksScroll()) mark.LandmarkY = mark.LandmarkY + 1;
      if (mark.LandmarkY > 540) PlaceLandmark(i);
      DrawSprite(Picture6, mark.LandmarkX, mark.LandmarkY, 60);
      MissileTaken = 0;
      for (int k = 0; k <= 3; k++) {
        if (Game.MissileActive[k] == 1 && MissileTaken == 0 &&
            std::abs(mark.LandmarkX - Game.MissileX[k]) < 60 &&
            std::abs(mark.LandmarkY - Game.MissileY[k]) < 60) {
          MissileTaken = 1;
          RemoveMissile(k);
          mark.LandmarkHP = mark.LandmarkHP - 1;
          if (mark.LandmarkHP == 0) {
            // States 6 to 11 are the explosion pictures; any state but 0 takes the landmark out of
            // the missile test.
            mark.LandmarkState = 6;
            Game.Score = Game.Score + 100;
            ShowScore();
            PlayEffect(Game, Effect::Crash2);
          }
        }
      }
    } else {
      mark.LandmarkX = mark.LandmarkX + ParallaxShift;
      mark.LandmarkY = mark.LandmarkY + 1;
      mark.LandmarkTimer = mark.LandmarkTimer + 1;
      // Each picture stays for 15 frames, 90 in all. At 12 the landmark is intact again and
      // PlaceLandmark restores its 5 hit points and moves it back above the playfield.
      if (mark.LandmarkTimer == 15) {
        mark.LandmarkTimer = 0;
        mark.LandmarkState = mark.LandmarkState + 1;
        if (mark.LandmarkState == 12) {
          mark.LandmarkState = 0;
          LandmarkTries = 0;
          LandmarkBand = 0;
          PlaceLandmark(i);
        }
      }
      // State 0 here means it was just placed anew, and drawing waits for the next frame.
      if (mark.LandmarkState != 0) {
        if (const host::Picture* picture = Frame(Picture7, mark.LandmarkState - 6)) {
          DrawSprite(*picture, mark.LandmarkX, mark.LandmarkY, 60);
        }
      }
    }
  }
}

void StageScreen::ExplodeIntactLandmarks() {
  for (int i = 0; i <= 4; i++) {
    // Landmarks already exploding keep their progress.
    if (Landmarks[i].LandmarkState == 0) Landmarks[i].LandmarkState = 6;
  }
}

}  // namespace bellfire::engine
