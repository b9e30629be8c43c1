// Pausing the game: which keys and buttons pause it, and what becomes of the player's keys around
// a pause.
//
// A pause stops the game where it is, inside an event pump: the screens get no key while it lasts,
// so the game (and a recording of it) goes on afterwards as if it had never been. A key the screen
// holds when the pause starts and that is let go during it is let go for the screen when the game
// goes on; a key pressed during the pause is the player's answer to the pause and never reaches the
// screen, nor does its release.
#pragma once

#include <SDL.h>

#include <bitset>

namespace host::sdl {

// The keys and buttons that pause are the bindings of the Pause action (host/sdl/bindings.h): by
// default P, Pause and Escape, and a controller's Back (Select) button. They are the window's own
// and never reach the screens.

class Pause {
 public:
  enum class Reason {
    None,
    Key,    // a pause key: the next pause key goes on
    Focus,  // the window lost the focus: once it is back, any key goes on
  };
  static constexpr int kKeys = 256;  // the Windows key codes

  bool Paused() const { return reason_ != Reason::None; }
  Reason Why() const { return reason_; }
  void Start(Reason reason) { reason_ = reason; }

  // Whether a key change for the screen reaches it now. Outside a pause every change does, but
  // the release of a key pressed during a pause.
  bool KeyDown(int virtualKey);
  bool KeyUp(int virtualKey);

  // Ends the pause; `release(virtualKey)` lets go, in order of their codes, of the keys the screen
  // held and the player let go of meanwhile.
  template <typename Release>
  void End(Release&& release) {
    reason_ = Reason::None;
    for (int vk = 0; vk < kKeys; ++vk) {
      if (!releasedWhilePaused_.test(vk)) continue;
      releasedWhilePaused_.reset(vk);
      held_.reset(vk);
      release(vk);
    }
  }

 private:
  static bool Valid(int virtualKey) { return virtualKey > 0 && virtualKey < kKeys; }

  Reason reason_ = Reason::None;
  std::bitset<kKeys> held_;                // down for the screen
  std::bitset<kKeys> swallowed_;           // pressed in a pause, unseen by the screen
  std::bitset<kKeys> releasedWhilePaused_;  // held by the screen, let go in a pause
};

}  // namespace host::sdl
