// The frame's pace: the frame pause, the free-slot delay, and the speed keys with their
// WaitBar (phase 16).
#include "engine/stage_screen.h"

#include "host/host.h"

namespace bellfire::engine {

void StageScreen::FramePause() { host::BusyCount(1000L * Game.WaitSetting + 1); }

void StageScreen::FreeSlotDelay() {
  for (int g = 0; g <= GroupMax; g++) {
    for (int m = 0; m <= MemberMax; m++) {
      if (Enemy[g][m].EnemyState == Free) host::BusyCount(501);
    }
  }
  for (int b = 0; b <= 4; b++) {
    if (Bullet[b].BulletActive == 0) host::BusyCount(501);
  }
}

// Phase 16: the speed keys and WaitBar

void StageScreen::SpeedKeys() {
  if (Input.ActionKey == ActionX && Game.WaitSetting < 400) {
    Game.WaitSetting = Game.WaitSetting + 1;
    Game.WaitBarTimer = 50;
  }
  if (Input.ActionKey == ActionZ && Game.WaitSetting > 0) {
    Game.WaitSetting = Game.WaitSetting - 1;
    Game.WaitBarTimer = 50;
  }
  if (Game.WaitBarTimer > 0) Game.WaitBarTimer = Game.WaitBarTimer - 1;
  if (Game.WaitBarTimer == 1) {
    FillPlayfield(100, 400, 500, 450, 0);
  } else if (Game.WaitBarTimer > 1) {
    FillPlayfield(100, 400, 100 + Game.WaitSetting, 450, 12);
    FillPlayfield(101 + Game.WaitSetting, 400, 500, 450, 0);
  }
}

}  // namespace bellfire::engine
