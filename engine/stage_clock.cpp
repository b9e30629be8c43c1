// The stage clock (phase 8) and leaving the stage.
#include "engine/stage_screen.h"

namespace bellfire::engine {

void StageScreen::LeaveStage(ScreenId destination) {
  StopMusic(Game);
  leavingTo_ = destination;
  leaving_ = true;
}

// Phase 8: the stage clock

void StageScreen::AdvanceStageClock() {
  StageClock = StageClock + 1;
  if (StageClock == -100) {
    // A stage that ends while the game-over picture is up waits for the player's answer: Enter
    // continues and the next stage follows in that frame, the countdown returns to the title.
    // The next stage never starts without ships.
    if (GameOver == 1) {
      StageClock = -101;
      return;
    }
    LeaveStage(Data.next);
  }
}

}  // namespace bellfire::engine
