// The mouse cursor over the fullscreen game: it goes after a moment without mouse movement and
// comes back with the next movement. In a window it always shows. Real time only (the game's clock
// is not involved): a paused or slowed game hides it all the same.
#pragma once

#include <cstdint>

namespace host::sdl {

class IdleCursor {
 public:
  // How long the mouse stays still in fullscreen before the cursor goes.
  static constexpr std::int64_t kIdleNanos = 2'000'000'000;

  // The mouse moved at `now` (nanoseconds of a monotonic clock); also when the window went into
  // or out of fullscreen, which starts the moment afresh.
  void Moved(std::int64_t now) { lastMoved_ = now; }
  // Whether the cursor is to be seen at `now`.
  bool Visible(std::int64_t now, bool fullscreen) const {
    return !fullscreen || now - lastMoved_ < kIdleNanos;
  }

 private:
  std::int64_t lastMoved_ = 0;
};

}  // namespace host::sdl
