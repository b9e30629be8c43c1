// The bells (phase 14): released where a group was wiped out, caught by the ship, turned by
// missiles and burst by the thirtieth.
#include "engine/stage_screen.h"

#include "platform/sound.h"

namespace bellfire::engine {

// Phase 14: bells

void StageScreen::UpdateBells() {
  GameState& s = Game;
  // At most one bell is released per call, even when several slots are free.
  BellPlaced = 0;
  for (int i = 0; i <= 2; i++) {
    // Bursting.
    if (s.BellState[i] > 1) {
      EraseBox(s.BellX[i], s.BellY[i], 30);
      s.BellX[i] = s.BellX[i] + ParallaxShift;
      s.BellCounter[i] = s.BellCounter[i] + 1;
      // While bursting, the counter counts calls: states 2 to 7 last ten calls each and show
      // pictures 0 to 5, then state 8 becomes 0 and frees the slot.
      if (s.BellCounter[i] == 10) {
        s.BellCounter[i] = 0;
        s.BellState[i] = s.BellState[i] + 1;
        if (s.BellState[i] == 8) s.BellState[i] = 0;
      }
      if (s.BellState[i] != 0) {
        if (const host::Picture* picture = Frame(Picture4, s.BellState[i] - 2)) {
          DrawSprite(*picture, s.BellX[i], s.BellY[i], 30);
        }
      }
    } else if (s.BellState[i] == 1) {
      // Floating.
      EraseBox(s.BellX[i], s.BellY[i], 31);
      s.BellX[i] = s.BellX[i] + s.BellDX[i] + ParallaxShift;
      s.BellY[i] = s.BellY[i] + s.BellDY[i];
      // Gravity: a bell knocked up at -5 slows by half a unit per call, hangs after ten calls,
      // then falls at up to 5.
      if (s.BellDY[i] < 5) s.BellDY[i] = s.BellDY[i] + 0.5;
      if (s.PlayerX - 60 < s.BellX[i] && s.BellX[i] < s.PlayerX + 60 &&
          s.PlayerY - 60 < s.BellY[i] && s.BellY[i] < s.PlayerY + 60) {
        s.BellState[i] = 0;
        s.Score = s.Score + 500;
        ShowScore();
        ChangeEnergy(-3);
        PlayEffect(s, Effect::Get);
      }
      // There is no limit at the top, because a bell knocked above the screen falls back.
      if (s.BellX[i] < -30 || s.BellX[i] > 630 || s.BellY[i] > 510) s.BellState[i] = 0;
      MissileTaken = 0;
      for (int k = 0; k <= 3; k++) {
        if (s.MissileActive[k] == 1 && MissileTaken == 0 && s.MissileX[k] - 60 < s.BellX[i] &&
            s.BellX[i] < s.MissileX[k] + 60 && s.MissileY[k] < s.BellY[i] &&
            s.BellY[i] < s.MissileY[k] + 60) {
          MissileTaken = 1;
          s.BellDX[i] = 0;
          s.BellDY[i] = -5;
          // While floating, the same counter counts missile hits, so it is cleared before the
          // burst starts using it for timing.
          s.BellCounter[i] = s.BellCounter[i] + 1;
          RemoveMissile(k);
          if (s.BellCounter[i] == 30) {
            s.BellState[i] = 2;
            s.BellCounter[i] = 0;
            s.Score = s.Score + 5000;
            ShowScore();
            ChangeEnergy(-5);
            PlayEffect(s, Effect::Get);
          }
          // A hit well off centre pushes the bell away: with the missile at 200 and the bell at
          // 250, it drifts right at 3. This relies on RemoveMissile leaving MissileX as it was.
          if (s.MissileX[k] + 40 < s.BellX[i] && s.BellX[i] < s.MissileX[k] + 60) s.BellDX[i] = 3;
          if (s.MissileX[k] - 60 < s.BellX[i] && s.BellX[i] < s.MissileX[k] - 40) s.BellDX[i] = -3;
        }
      }
      // The state is tested again because a catch, leaving the screen or the last hit may have
      // ended the floating above.
      if (s.BellState[i] == 1) DrawSprite(Picture9, s.BellX[i], s.BellY[i], 30);
    }
    // Release.
    if (s.BellState[i] == 0 && BellRequest == 1 && BellPlaced == 0) {
      // A slot freed earlier in this same pass can already take the new bell.
      BellPlaced = 1;
      s.BellState[i] = 1;
      s.BellX[i] = BellSpawnX;
      s.BellY[i] = BellSpawnY;
      s.BellDX[i] = 0;
      s.BellDY[i] = 5;
      s.BellCounter[i] = 0;
    }
  }
}

}  // namespace bellfire::engine
