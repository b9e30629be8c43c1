// The ship: its energy, its missiles, being hit, the death sequence, game over and continue
// (phases 1 to 7 of a frame).
#include "engine/stage_screen.h"

#include "platform/sound.h"

namespace bellfire::engine {

void StageScreen::DrawEnergyBar() {
  Picture18.Image.FillBox(0, 5, 200, 25, host::QBColor(0));
  // One energy point is one pixel of the bar, which is why the range 0 to 200 matches its width.
  Picture18.Image.FillBox(0, 5, Game.Energy, 25, host::QBColor(12));
}

void StageScreen::ChangeEnergy(int amount) {
  // Looks at the energy before the loss, so a hit that empties the bar is survived and the next
  // one is fatal: 10 energy and a 15 point laser leave 0, then any further damage sets PlayerHit.
  // A negative amount gives energy, up to 200.
  if (amount > 0 && Game.Energy == 0) PlayerHit = 1;
  Game.Energy = Game.Energy - amount;
  if (Game.Energy < 0) {
    Game.Energy = 0;
  } else if (Game.Energy > 200) {
    Game.Energy = 200;
  }
  DrawEnergyBar();
}

// Phases 1 to 5: game over, continue, the death sequence

void StageScreen::GameOverPicture() {
  if (GameOver == 1) DrawAt(Picture17, 150, 200);
  if (GameOver == 1) {
    // The old value is tested, so a countdown of 200 keeps the picture up for 200 frames before
    // the title screen follows.
    const int before = GameOverCountdown;
    GameOverCountdown = GameOverCountdown - 1;
    if (before == 1) LeaveStage(ScreenId::Form1);
  }
}

void StageScreen::ContinueGame() {
  if (GameOver == 1 && Input.ActionKey == ActionEnter) {
    GameOver = 0;
    Game.Lives = 5;
    Game.PlayerX = 300;
    Game.PlayerY = 400;
    Game.Energy = 100;
    DrawEnergyBar();
    // GameOverPicture has already drawn in this frame, so its picture must be taken off again.
    TakeBack(Picture17, 150, 200);
    FillPlayfield(150, 200, 450, 250, 0);
    Game.Score = 0;
    ShowScore();
    ShowLives();
  }
}

void StageScreen::ConsumeHit() {
  // Cleared in each frame before UpdateShip sets it; otherwise the scenery would keep drifting
  // after the ship stops.
  ParallaxShift = 0;
  if (PlayerHit == 1) {
    // The count rises towards 0 only in UpdateShip, which rests during the death sequence, so the
    // 100 protected frames start once the ship is back.
    Invulnerability = -100;
    PlayerHit = 0;
    DeathStep = 1;
    DeathStepFrames = 0;
  }
}

void StageScreen::DeathSequenceStep() {
  if (DeathStep == 0) return;
  DeathStepFrames = DeathStepFrames + 1;
  if (DeathStepFrames == 10) {
    DeathStepFrames = 0;
    DeathStep = DeathStep + 1;
    PlayEffect(Game, Effect::Crash1);
  }
  // Steps 1 to 6 last ten frames each. Step 7 ends the sequence at once, so DeathExplosion, which
  // runs afterwards, sees steps 1 to 6 and uses pictures 0 to 5.
  if (DeathStep == 7) {
    EraseBox(Game.PlayerX, Game.PlayerY, 30);
    Game.Lives = Game.Lives - 1;
    ShowLives();
    if (Game.Lives == 0) {
      GameOverCountdown = 200;
      GameOver = 1;
    }
    Game.PlayerX = 300;
    Game.PlayerY = 400;
    DeathStep = 0;
    Game.Energy = 100;
    DrawEnergyBar();
  }
}

void StageScreen::DeathExplosion() {
  if (DeathStep == 0) return;
  if (const host::Picture* picture = Frame(Picture4, DeathStep - 1)) {
    DrawSprite(*picture, Game.PlayerX, Game.PlayerY, 30);
  }
}

// Phase 6 and 7: the ship and its missiles

void StageScreen::UpdateShip() {
  if (GameOver != 0 || DeathStep != 0) return;
  if (Invulnerability < 0) Invulnerability = Invulnerability + 1;
  EraseBox(Game.PlayerX, Game.PlayerY, 30);
  if (Input.MoveX == 1 && Game.PlayerX < 580) {
    Game.PlayerX = Game.PlayerX + 6;
    // The scenery shifts one pixel against the ship's movement; enemies, landmarks and shots add
    // this value later in the frame.
    ParallaxShift = -1;
  }
  if (Input.MoveX == -1 && Game.PlayerX > 20) {
    Game.PlayerX = Game.PlayerX - 6;
    ParallaxShift = 1;
  }
  if (Input.MoveY == 1 && Game.PlayerY < 460) Game.PlayerY = Game.PlayerY + 6;
  if (Input.MoveY == -1 && Game.PlayerY > 100) Game.PlayerY = Game.PlayerY - 6;
  DrawSprite(Picture2, Game.PlayerX, Game.PlayerY, 30);
}

void StageScreen::UpdateMissiles(bool mayLaunch) {
  MissileLaunched = 0;
  for (int i = 0; i <= 3; i++) {
    if (Game.MissileActive[i] == 1) {
      EraseBox(Game.MissileX[i], Game.MissileY[i], 30);
      Game.MissileY[i] = Game.MissileY[i] - 18;
      if (Game.MissileY[i] < -60) Game.MissileActive[i] = 0;
      DrawSprite(Picture3, Game.MissileX[i], Game.MissileY[i], 30);
    }
    // One launch per frame, into the first free slot. A slot whose missile has just left the top
    // can be used at once, and the new missile first moves and shows in the next frame.
    if (mayLaunch && MissileLaunched == 0 && Input.ActionKey == ActionSpace && DeathStep == 0 &&
        GameOver == 0 && Game.MissileActive[i] == 0) {
      Game.MissileX[i] = Game.PlayerX;
      Game.MissileY[i] = Game.PlayerY - 30;
      Game.MissileActive[i] = 1;
      MissileLaunched = 1;
      PlayEffect(Game, Effect::Missile);
    }
  }
}

void StageScreen::RemoveMissile(int k) {
  Game.MissileActive[k] = 0;
  // The corner must equal the one DrawSprite used with a half size of 30, or the table entry is
  // not found.
  TakeBack(Picture3, Game.MissileX[k] - 30, Game.MissileY[k] - 30);
  EraseBox(Game.MissileX[k], Game.MissileY[k], 30);
}

}  // namespace bellfire::engine
