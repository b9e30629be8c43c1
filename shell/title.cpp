/*
 * Runs the title screen as a polling loop. Form_Load closes the stage screens, places the
 * controls, measures the polling speed and then repeats TitlePass until it names a screen other
 * than Form1. The key handlers only update input_, and the quit button only sets a flag; TitlePass
 * acts on both. The wait setting and the music switch live in the shared GameState, so they
 * outlast this screen.
 */
#include "shell/title.h"

#include <cmath>
#include <string>

#include "assets/builtin_pictures.h"
#include "platform/state_visitor.h"
#include "platform/music.h"

namespace bellfire {

namespace {

// A built-in picture of the program's own resources.
void LoadBuiltIn(const unsigned char* data, unsigned long size, host::PictureBox& box) {
  std::string error;
  // A picture that fails to load becomes a single pixel, so the box still has a size to take; the
  // error text is dropped.
  if (!host::LoadPictureFromMemory(data, size, box.Image, error)) box.Image.Resize(1, 1);
  box.SizeToPicture();
}


}  // namespace

Form1::Form1(ScreenSet& screens) : Screen(ScreenId::Form1, screens) {
  LoadBuiltIn(assets::kTitlePictureJpeg, assets::kTitlePictureJpegSize, Picture1);
  LoadBuiltIn(assets::kSoundSelectorJpeg, assets::kSoundSelectorJpegSize, Picture2);
  Command1.Caption = "終了";
  Command1.Width = 25;
  Command1.Height = 41;
  Label1.Width = 73;
  Label1.Height = 33;
  Label1.Font = host::FontFace::MsGothic;
  Label1.Visible = false;
  AddPictureBox(Picture1);
  AddButton(Command1, &Picture1);
  AddPictureBox(Picture2);
  AddLabel(Label1);
}

ScreenId Form1::Form_Load() {
  GameState& game = screens_.Game();
  // 1. Close every stage screen that is still open.
  for (int stage = 1; stage <= 7; ++stage) screens_.Unload(StageScreen(stage));
  // 2.
  input_.ActionKey = 0;
  // 3. Show and place the window.
  host::Show(*this);
  PlaceWindow(*this);
  // 4. Place the controls.
  Picture1.Left = 0;
  Picture1.Top = 0;
  Label1.Left = 100;
  Label1.Top = 480;
  Picture2.Left = 300;
  Picture2.Top = 480;
  Command1.Left = 570;
  Command1.Top = 0;
  // 5. The selector starts from the stored switch.
  input_.MoveY = (game.SoundSwitch.empty() || game.SoundSwitch == "ON") ? -1 : 1;
  // 6. Speed measurement.
  PollCount = CountCalibrationPolls();
  // 7. Only the first measurement of a run sets the speed.
  if (game.CalibrationDone != "ON") {
    // A count of 3001 gives 3000 / 20 = 150, less 50, so a setting of 100. Counts below 1021 come
    // out negative and are raised to 0.
    game.WaitSetting = static_cast<int>(std::floor((PollCount - 1) / 20.0)) - 50;
    if (game.WaitSetting < 0) game.WaitSetting = 0;
  }
  // Later visits to the title still measure, but keep the setting the player may have changed with
  // X and Z.
  game.CalibrationDone = "ON";

  host::LoopStarting(*this);
  for (;;) {
    const ScreenId next = TitlePass();
    if (next != ScreenId::Form1) return next;
  }
}

ScreenId Form1::TitlePass() {
  GameState& game = screens_.Game();
  // 1. Space: a new game.
  if (input_.ActionKey == ActionSpace) {
    ResetForNewGame(game);
    return ScreenId::Form2;
  }
  // 2.-5. X and Z with their repeat delay.
  if (KeyRepeatTimer > 0) KeyRepeatTimer = KeyRepeatTimer - 1;
  // Runs after the countdown, so the first pass with a key down sees 1999 and steps at once. The
  // next step waits until the timer reaches 0, where it stays, and from then on each pass steps
  // until the key is released.
  if (input_.ActionKey == ActionNone) KeyRepeatTimer = 2000;
  if (input_.ActionKey == ActionX && game.WaitSetting < 400 &&
      (KeyRepeatTimer == 0 || KeyRepeatTimer == 1999)) {
    game.WaitSetting = game.WaitSetting + 1;
    ShowWaitValue();
  }
  if (input_.ActionKey == ActionZ && game.WaitSetting > 0 &&
      (KeyRepeatTimer == 0 || KeyRepeatTimer == 1999)) {
    game.WaitSetting = game.WaitSetting - 1;
    ShowWaitValue();
  }
  // 6.-7.
  if (game.WaitBarTimer > 0) game.WaitBarTimer = game.WaitBarTimer - 1;
  // Called after the countdown so that the value 1, which clears the bar, is seen for exactly one
  // pass.
  WaitBar();
  // 8. The music selector.
  if (input_.MoveY == -1) DrawSoundSelector(4, 7, "ON");
  if (input_.MoveY == 1) DrawSoundSelector(7, 4, "OFF");
  // 9.
  host::DoEvents();
  if (endProgram_) return ScreenId::End;
  return ScreenId::Form1;
}

void Form1::ShowWaitValue() {
  GameState& game = screens_.Game();
  game.WaitBarTimer = 1000;
  Label1.Visible = true;
  Label1.Caption = std::to_string(game.WaitSetting);
}

void Form1::DrawSoundSelector(int upperColour, int lowerColour, const char* text) {
  // Colour 4 marks the chosen box and 7 the other: ON passes 4 for the upper box, OFF for the
  // lower.
  Picture2.Image.FillBox(15, 1, 25, 11, host::QBColor(upperColour));
  Picture2.Image.FillBox(15, 17, 25, 27, host::QBColor(lowerColour));
  screens_.Game().SoundSwitch = text;
}

void Form1::WaitBar() {
  const GameState& game = screens_.Game();
  if (game.WaitBarTimer == 1) {
    Picture1.Image.FillBox(100, 400, 500, 450, host::QBColor(0));
    Label1.Visible = false;
  } else if (game.WaitBarTimer > 1) {
    // A setting of 150 fills x 100 to 250 and blacks out 251 to 500, which removes the end of a
    // longer bar.
    Picture1.Image.FillBox(100, 400, 100 + game.WaitSetting, 450, host::QBColor(12));
    Picture1.Image.FillBox(101 + game.WaitSetting, 400, 500, 450, host::QBColor(0));
  }
}

void Form1::picture1_keydown(int keycode, int) { TitleKeyDown(input_, keycode); }
void Form1::picture1_keyup(int keycode, int) { TitleKeyUp(input_, keycode); }

// Quitting from the title: no music plays here, so nothing is sent to the music device.
void Form1::Command1_Click() { endProgram_ = true; }

void Form1::VisitState(StateVisitor& v) {
  v.Int("MoveY", input_.MoveY);
  v.Int("ActionKey", input_.ActionKey);
  v.Int("KeyRepeatTimer", KeyRepeatTimer);
  v.Int("PollCount", PollCount);
}

}  // namespace bellfire
