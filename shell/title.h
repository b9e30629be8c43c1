// Form1, the title screen: music switch, speed setting, new game.
#pragma once

#include "host/host.h"
#include "platform/input.h"
#include "engine/screen.h"

namespace bellfire {

class Form1 : public Screen {
 public:
  explicit Form1(ScreenSet& screens);

  ScreenId Form_Load() override;
  void picture1_keydown(int keycode, int shift) override;
  void picture1_keyup(int keycode, int shift) override;
  void Command1_Click() override;
  void VisitState(StateVisitor& visitor) override;

  // Controls.
  host::PictureBox Picture1;  // the title picture
  host::CommandButton Command1;
  host::PictureBox Picture2;  // the music selector
  host::Label Label1;         // the speed value

 private:
  // One pass of the title loop; returns the screen to show next, or Form1 to stay.
  ScreenId TitlePass();
  void ShowWaitValue();
  void DrawSoundSelector(int upperColour, int lowerColour, const char* text);
  void WaitBar();

  InputState input_;
  int KeyRepeatTimer = 0;
  int PollCount = 0;
};

}  // namespace bellfire
