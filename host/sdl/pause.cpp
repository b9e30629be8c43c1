#include "host/sdl/pause.h"

namespace host::sdl {

bool Pause::KeyDown(int virtualKey) {
  if (!Valid(virtualKey)) return !Paused();
  if (Paused()) {
    if (held_.test(virtualKey)) {
      // Let go and pressed again: held on as far as the screen knows.
      releasedWhilePaused_.reset(virtualKey);
    } else {
      swallowed_.set(virtualKey);
    }
    return false;
  }
  // Pressed in a pause and still held: its repeats after it count as presses.
  swallowed_.reset(virtualKey);
  held_.set(virtualKey);
  return true;
}

bool Pause::KeyUp(int virtualKey) {
  if (!Valid(virtualKey)) return !Paused();
  if (swallowed_.test(virtualKey)) {
    swallowed_.reset(virtualKey);
    return false;
  }
  if (Paused()) {
    if (held_.test(virtualKey)) releasedWhilePaused_.set(virtualKey);
    return false;
  }
  held_.reset(virtualKey);
  return true;
}

}  // namespace host::sdl
