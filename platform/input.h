// Keyboard input state of a screen. Key events only write small numbers into these variables;
// the screen's loop reads them once per pass. The last event wins.
#pragma once

#include "host/keys.h"

namespace bellfire {

// Windows virtual key codes carried by the key events.
enum KeyCode : int {
  vbKeyReturn = host::keys::kEnter,
  vbKeySpace = host::keys::kSpace,
  vbKeyLeft = host::keys::kLeft,
  vbKeyUp = host::keys::kUp,
  vbKeyRight = host::keys::kRight,
  vbKeyDown = host::keys::kDown,
  vbKeyX = host::keys::kX,
  vbKeyZ = host::keys::kZ,
};

// ActionKey values.
enum Action : int { ActionNone = 0, ActionSpace = 1, ActionX = 3, ActionZ = 4, ActionEnter = 5 };

struct InputState {
  int MoveX = 0;
  int MoveY = 0;
  int ActionKey = 0;
};

// The two key tables of the stage screens (Form2 ... Form8).
void StageKeyDown(InputState& input, int keycode);
void StageKeyUp(InputState& input, int keycode);
// The two key tables of the title screen (Form1): Space, Up, Down, X and Z only.
void TitleKeyDown(InputState& input, int keycode);
void TitleKeyUp(InputState& input, int keycode);

}  // namespace bellfire
