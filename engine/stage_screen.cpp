/*
 * Builds the stage screen, loads its pictures and runs it. Form_Load sets the screen up, starts
 * the stage and repeats RunFrame until a phase leaves the stage or the quit button ends the
 * program. The phases share the screen's tables and Game, and the flags leaving_ and endProgram_
 * carry the decision to stop. DrawSprite and EraseBox lead into DrawAt and FillPlayfield, which
 * paint Picture1 at once or, with clean drawing on, collect the frame's pictures for ShowFrame to
 * paint in one go.
 */
#include "engine/stage_screen.h"

#include <cmath>
#include <string>

#include "engine/random.h"
#include "platform/program_failure.h"
#include "platform/sound.h"

namespace bellfire::engine {

// Relies on the default rounding mode, in which nearbyint takes 2.5 to 2 and 3.5 to 4; std::round
// would turn 2.5 into 3.
int CInt(double value) { return static_cast<int>(std::nearbyint(value)); }

// =============================================================================================
// Screen and controls

StageScreen::StageScreen(const StageData& data, ScreenSet& screens)
    : Screen(data.screen, screens), Data(data), Game(screens.Game()),
      cleanDrawing_(CleanDrawing()) {
  Picture1.Image.Resize(600, 480, host::QBColor(0));
  Picture1.SizeToPicture();
  Command1.Caption = "終了";
  Command1.Left = 570;
  Command1.Top = 0;
  Command1.Width = 25;
  Command1.Height = 41;
  Label1.Width = 177;
  Label1.Height = 33;
  Label1.Font = host::FontFace::MsGothic;
  Label2.Width = 57;
  Label2.Height = 33;
  Label2.Font = host::FontFace::MsPGothic;
  Picture18.Image.Resize(217, 33, host::QBColor(0));
  Picture18.SizeToPicture();
  AddPictureBox(Picture1);
  AddButton(Command1, &Picture1);
  AddLabel(Label1);
  AddLabel(Label2);
  AddPictureBox(Picture18);
}

void StageScreen::picture1_keydown(int keycode, int /*shift*/) { StageKeyDown(Input, keycode); }
void StageScreen::picture1_keyup(int keycode, int /*shift*/) { StageKeyUp(Input, keycode); }

// Only raises a flag, so the running frame is not cut short. RunFrame tests it at its end, and
// Form_Load then returns End unless the stage has been left as well, because leaving_ is looked at
// first.
void StageScreen::Command1_Click() {
  StopMusic(Game);
  endProgram_ = true;
}

// When LoadPicture gives no error text, the file name serves as the message. Callers must stop at
// the first false, so that one bad picture leads to one report.
bool StageScreen::LoadSprite(const std::string& file, host::Picture& slot) {
  std::string error;
  if (host::LoadPicture(file, slot, error)) return true;
  FailProgram(error.empty() ? file : error);
  return false;
}

bool StageScreen::LoadSpriteBank() {
  const std::string folder = std::string(Data.folder) + "/";
  if (!LoadSprite("自分の飛行機.JPG", Picture2)) return false;
  if (!LoadSprite("自分のミサイル.JPG", Picture3)) return false;
  for (int i = 0; i < 6; i++) {
    if (!LoadSprite("爆発" + std::to_string(i) + ".JPG", Picture4[i])) return false;
  }
  for (int i = 0; i < 6; i++) {
    // The file numbers go on where the loop above stopped: i = 2 loads picture 8 into Picture7[2].
    if (!LoadSprite("爆発" + std::to_string(i + 6) + ".JPG", Picture7[i])) return false;
  }
  if (!LoadSprite("敵弾.JPG", Picture5)) return false;
  if (!LoadSprite("敵レーザー1.JPG", Picture8[0])) return false;
  if (!LoadSprite("敵レーザー2.JPG", Picture8[1])) return false;
  if (!LoadSprite(folder + Data.landmarkFile, Picture6)) return false;
  if (!LoadSprite("ベル.JPG", Picture9)) return false;
  // The pictures of the kinds the stage has.
  for (int k = 0; k < kKindSlots; k++) {
    // A kind without a handler needs no picture files, and its four slots stay as they were
    // constructed.
    if (Data.kindHandler[k] == nullptr) continue;
    for (int f = 0; f < 4; f++) {
      // Kinds count from 1 in the file names but frames from 0: k = 2, f = 3 loads 敵3-3.JPG from
      // the stage's folder.
      const std::string file =
          folder + "敵" + std::to_string(k + 1) + "-" + std::to_string(f) + ".JPG";
      if (!LoadSprite(file, PictureKind[k][f])) return false;
    }
  }
  if (!LoadBossSprites()) return false;
  if (!LoadSprite("game over.JPG", Picture17)) return false;
  return LoadOwnSprites();
}

bool StageScreen::LoadBossSprites() {
  return LoadSprite(std::string(Data.folder) + "/" + Data.bossFile, Picture16);
}

// =============================================================================================
// Set-up, start of the stage and the frame loop

ScreenId StageScreen::Form_Load() {
  // The pictures load before the window is shown, so a bad file ends the screen here without its
  // window having appeared.
  if (!SetUpScreen()) return ScreenId::End;
  StartStage();
  host::LoopStarting(*this);
  while (RunFrame()) {
  }
  if (leaving_) return leavingTo_;
  return ScreenId::End;
}

bool StageScreen::SetUpScreen() {
  // 1. Close the screen before this one.
  screens_.Unload(Data.previous);
  // 2. The sprite bank.
  if (!LoadSpriteBank()) return false;
  // 3. Sound names.
  Game.CrashSound1File = "Crash1.wav";
  Game.CrashSound2File = "Crash2.wav";
  Game.MissileSoundFile = "Missile.wav";
  Game.CrashSound3File = "Crash3.wav";
  Game.GetSoundFile = "Get.wav";
  // 4. Music files.
  StageMusicFile = "Music1.mid";
  BossMusicFile = "Music2.mid";
  // 5. Sound effects.
  Module1::InitSound(Game, host::WindowHandle(*this));
  // 6. Table sizes and the score table.
  GroupMax = kGroups - 1;
  // These are the highest valid indices, not counts: loops such as FreeSlotDelay run up to and
  // including them.
  MemberMax = kMembers - 1;
  // An override may still change the limits set above, but a ScoreByKind entry written there is
  // lost, since the next loop copies the whole score table over it.
  SetUpStageValues();
  for (int k = 0; k < kKindSlots; k++) ScoreByKind[k] = Data.scoreByKind[k];
  // 7. The window, placed as the title screen places it.
  host::Show(*this);
  PlaceWindow(*this);
  // 8. The playfield and the status line.
  Picture1.Left = 0;
  Picture1.Top = 0;
  Label1.Left = 100;
  Label1.Top = 480;
  Label2.Left = 300;
  Label2.Top = 480;
  Picture18.Left = 380;
  Picture18.Top = 480;
  // 9. Score and lives.
  ShowScore();
  ShowLives();
  return true;
}

void StageScreen::StartStage() {
  DrawEnergyBar();
  // Seeding comes before PlaceLandmarks, so generated draws from there on follow the new seed.
  // Lined-up draws are still used first.
  Randomize(host::TimeOfDaySeed());
  PlaceLandmarks();
  StartMusic(Game, StageMusicFile);
  EntrySequence();
}

bool StageScreen::RunFrame() {
  GameOverPicture();  // 1
  // Leaving the stage in an early phase skips the rest of the frame, ShowFrame and DoEvents
  // included. A later phase that leaves is caught by the return at the end.
  if (leaving_) return false;
  ContinueGame();       // 2
  ConsumeHit();         // 3
  DeathSequenceStep();  // 4
  DeathExplosion();     // 5
  ShipPhase();          // 6
  if (leaving_) return false;
  MissilePhase();       // 7
  AdvanceStageClock();  // 8
  if (leaving_) return false;
  UpdateEnemies();      // 9
  FramePause();         // 10
  UpdateLandmarks();    // 11
  UpdateBullets();      // 12
  UpdateLasers();       // 13
  UpdateBells();        // 14
  // Cleared only after UpdateBells, so a request raised earlier in the frame is still there for
  // the bells and does not reach the next frame.
  BellRequest = 0;      // 15
  FreeSlotDelay();
  SpeedKeys();          // 16
  LoopMusic(Game, MusicReply);  // 17
  ShowFrame();          // the clean look, when it is on
  host::DoEvents();     // 18
  // Read after DoEvents, so a quit click handled there ends the loop without another frame.
  return !endProgram_ && !leaving_;
}

// =============================================================================================
// Drawing

void StageScreen::DrawSprite(const host::Picture& picture, double x, double y, int half) {
  // half is the distance from the centre to the edge: centre (300, 200) with half 16 puts the
  // corner at (284, 184).
  DrawAt(picture, x - half, y - half);
}

void StageScreen::DrawAt(const host::Picture& picture, double left, double top) {
  if (cleanDrawing_) {
    framePictures_.Sprite(picture, CInt(left), CInt(top));
    return;
  }
  Picture1.Image.BitBlt(picture, CInt(left), CInt(top));
}

void StageScreen::EraseBox(double x, double y, int reach) {
  // Both corners belong to the box, so x = 100 with reach 31 clears columns 69 to 131, 63 pixels
  // wide.
  FillPlayfield(CInt(x - reach), CInt(y - reach), CInt(x + reach), CInt(y + reach), 0);
}

void StageScreen::FillPlayfield(int x1, int y1, int x2, int y2, int colour) {
  if (cleanDrawing_) {
    // Colour 0 is how old places are erased. The clean look collects just the running frame's
    // pictures, so it has nothing to black out and drops the call.
    if (colour != 0) framePictures_.Box(x1, y1, x2, y2, host::QBColor(colour));
    return;
  }
  Picture1.Image.FillBox(x1, y1, x2, y2, host::QBColor(colour));
}

void StageScreen::TakeBack(const host::Picture& picture, double left, double top) {
  // Rounds exactly as DrawAt does, so passing the same left and top names the same pixel position
  // as the earlier draw.
  if (cleanDrawing_) framePictures_.TakeBack(picture, CInt(left), CInt(top));
}

void StageScreen::ShowFrame() {
  if (cleanDrawing_) framePictures_.Show(Picture1.Image);
}

// =============================================================================================
// Status line, energy, pacing and leaving

void StageScreen::ShowScore() { Label1.Caption = std::to_string(Game.Score); }
// The label takes a copy of the number, so a change to Game.Lives shows only after another call.
void StageScreen::ShowLives() { Label2.Caption = std::to_string(Game.Lives); }

}  // namespace bellfire::engine
