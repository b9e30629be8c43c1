/*
 * Turns key events into the three numbers of InputState: a press stores a direction or an action,
 * a release stores zero. Which keys are held is not remembered, so the order of events decides the
 * result.
 */
#include "platform/input.h"

namespace bellfire {

void StageKeyDown(InputState& input, int keycode) {
  switch (keycode) {
    case vbKeyReturn: input.ActionKey = ActionEnter; break;
    case vbKeySpace: input.ActionKey = ActionSpace; break;
    case vbKeyLeft: input.MoveX = -1; break;
    case vbKeyUp: input.MoveY = -1; break;
    case vbKeyRight: input.MoveX = 1; break;
    case vbKeyDown: input.MoveY = 1; break;
    case vbKeyX: input.ActionKey = ActionX; break;
    case vbKeyZ: input.ActionKey = ActionZ; break;
    default: break;
  }
}

void StageKeyUp(InputState& input, int keycode) {
  switch (keycode) {
    case vbKeyReturn:
    case vbKeySpace:
    case vbKeyX:
    case vbKeyZ: input.ActionKey = ActionNone; break;
    // Either key of the pair clears the axis: Left down, Right down, Left up gives -1, 1, 0, even
    // with Right still held.
    case vbKeyLeft:
    case vbKeyRight: input.MoveX = 0; break;
    case vbKeyUp:
    case vbKeyDown: input.MoveY = 0; break;
    default: break;
  }
}

// Neither title table writes MoveX, so it keeps the value it had.
void TitleKeyDown(InputState& input, int keycode) {
  switch (keycode) {
    case vbKeySpace: input.ActionKey = ActionSpace; break;
    case vbKeyUp: input.MoveY = -1; break;
    case vbKeyDown: input.MoveY = 1; break;
    case vbKeyX: input.ActionKey = ActionX; break;
    case vbKeyZ: input.ActionKey = ActionZ; break;
    default: break;
  }
}

void TitleKeyUp(InputState& input, int keycode) {
  switch (keycode) {
    case vbKeySpace:
    case vbKeyX:
    case vbKeyZ: input.ActionKey = ActionNone; break;
    case vbKeyUp:
    case vbKeyDown: input.MoveY = 0; break;
    default: break;
  }
}

}  // namespace bellfire
