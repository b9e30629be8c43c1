// The event pump: the desktop's events handed to the shown screen as the old program's event
// procedures (keys by their bindings, pads as the keys they stand for, the quit button's click,
// the desktop's close), the window's own keys, and the pause that holds the game inside a pump.
#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <vector>

#include "host/host.h"
#include "host/sdl/bindings.h"
#include "host/sdl/controllers.h"
#include "host/sdl/key_translation.h"
#include "host/sdl/overlay.h"
#include "host/sdl/pause.h"
#include "host/sdl/screen.h"

namespace host::sdl {

// What the pump needs of the back end around it.
class PumpHost {
 public:
  // The form shown now (an event procedure may have shown another), or null.
  virtual Form* ShownForm() = 0;
  // Presents the window now; `source` names what presented it for the frame log.
  virtual void PresentNow(const char* source) = 0;
  // The window must be shown again in full at the next present.
  virtual void Redraw() = 0;
  // A pause began (the sounds hold) or ended after `nanos` of real time (the sounds go on, and
  // the game's clock does not catch up with the time).
  virtual void PauseBegan() = 0;
  virtual void PauseEnded(std::int64_t nanos) = 0;
  // The pause is waiting for the player: the held sounds may let the device rest.
  virtual void PauseWaits() {}

 protected:
  ~PumpHost() = default;
};

class EventPump {
 public:
  EventPump(Screen& screen, Controllers& controllers, const Bindings& bindings,
            bool pauseOnFocusLoss, PumpHost& host)
      : screen_(screen), controllers_(controllers), bindings_(bindings),
        pauseOnFocusLoss_(pauseOnFocusLoss), host_(host) {}

  // Hands the queued events to `shown` (or to the window, or to the pause), fetching the
  // desktop's events at most every few milliseconds. A pause key, or the focus lost, holds the
  // game here until the player goes on or quits.
  void Pump(Form* shown);

  // Between two pumps of a screen that pumps none for a while (the first stage's fly-in): the
  // window's own events are answered at once, and the screen's (its keys, the pads) stay queued
  // for its next pump. A pause key holds the game here as in a pump. True
  // when the player asked to quit (the quit button, the desktop's close, Alt+F4, the pause menu):
  // the screen has not been told, since it would only see it at its next pump.
  bool BetweenPumps(Form* shown);

  // Another form is shown (or none): a button held down by the mouse is let go unclicked.
  void Forget() { pushed_ = nullptr; }

  // A pause by a pause key opens `root` in `overlay` (the pause menu), which then takes the keys,
  // the pads and the mouse until the game goes on. Without one the pause shows its notice only.
  void UseOverlay(Overlay& overlay, OverlayPage& root) {
    overlay_ = &overlay;
    root_ = &root;
  }
  void SetPauseOnFocusLoss(bool on) { pauseOnFocusLoss_ = on; }
  // Pauses now, with `page` as the overlay's first page, until the player goes on (the name entry
  // after a game). Called outside of a pump, between two of them.
  void PauseWith(Form* shown, OverlayPage& page);
  // On the title, `key` (a key no binding has) pauses with `page` (the score table).
  void SetTitleKey(SDL_Keycode key, OverlayPage& page) {
    titleKey_ = key;
    titlePage_ = &page;
  }
  // The bindings changed: the pads' held buttons stand for their new actions.
  void Rebound();

  // The desktop's events are fetched at most this often: every stage frame, every few title passes.
  static constexpr std::int64_t kFetchInterval = 4'000'000;
  // A paused game waits for events; it looks up this often all the same.
  static constexpr int kPausedWaitMs = 500;

 private:
  void Deliver(const SDL_Event& event, Form* form);
  // The player asked to quit: the screen's quit, or between pumps only noted.
  void AskQuit(Form* form);
  // Between pumps: the event is the window's, not the screen's.
  bool WindowsOwn(const SDL_Event& event) const;
  // Puts events back at the end of the queue, in order.
  static void Requeue(std::vector<SDL_Event>& events, std::size_t from);
  void TogglePause(const Form* form);
  void ResumeAfterFocus();
  void WhilePaused(Form*& shown);
  // `pauseWorks`: a pause key pauses or goes on (not while the overlay takes the keys).
  void KeyPressed(Form* form, const SDL_Keysym& keysym, bool repeating, bool pauseWorks = true);
  bool OverlayTakes() const { return overlay_ != nullptr && overlay_->Shown(); }
  void MenuInput(MenuKey key, bool repeat);
  // What the overlay's pages asked for (go on, quit), done.
  void OverlayRequests(Form* form);
  void KeyReleased(Form* form, const SDL_Keysym& keysym);
  bool PauseKey(const Form* form, bool down, bool repeat);
  void SendKey(Form* form, int virtualKey, bool down);
  // A key in no binding keeps its own code, except the codes of the game's keys.
  void SendOwnCode(Form* form, SDL_Keycode key, bool down);

  Screen& screen_;
  Controllers& controllers_;
  const Bindings& bindings_;
  bool pauseOnFocusLoss_;
  PumpHost& host_;
  Pause pause_;
  HeldKeys held_;
  std::bitset<SDL_NUM_SCANCODES> windowKeys_;  // held keys that went to the window, not the screen
  const CommandButton* pushed_ = nullptr;
  Overlay* overlay_ = nullptr;
  OverlayPage* root_ = nullptr;
  OverlayPage* firstPage_ = nullptr;  // the next pause opens it in place of the pause menu
  SDL_Keycode titleKey_ = SDLK_UNKNOWN;
  OverlayPage* titlePage_ = nullptr;
  std::int64_t lastFetch_ = 0;  // when the desktop's events were last fetched
  bool focusLost_ = false;     // the window had the focus and lost it
  bool quitAsked_ = false;     // in this pump, by the quit button or the desktop
  bool betweenPumps_ = false;  // answering the window's events between two pumps
  std::vector<SDL_Event> taken_, kept_;  // the queue, taken out between pumps
  bool resumeAsked_ = false;
};

}  // namespace host::sdl
