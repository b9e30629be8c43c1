#include "host/sdl/event_pump.h"

#include <cstring>

#include "host/sdl/quit_signals.h"
#include "host/sdl/real_clock.h"

namespace host::sdl {

namespace {

const char* const kPausedNotice = "PAUSED";

// A key bound to the pause and to none of the game's keys.
bool OnlyPauses(const Bindings& bindings, SDL_Keycode key) {
  if (!bindings.keys[kPauseAction].Contains(key)) return false;
  for (int action = 0; action < kPauseAction; ++action) {
    if (bindings.keys[action].Contains(key)) return false;
  }
  return true;
}

}  // namespace

void EventPump::Pump(Form* shown) {
  // The title pumps a thousand times a second: asking the desktop for its events each time
  // would cost more than all the rest of it. They are fetched every few milliseconds (every
  // stage frame); the game controllers and what is already queued are seen at every pump.
  if (const std::int64_t now = RealNanos(); now - lastFetch_ >= kFetchInterval) {
    SDL_PumpEvents();
    lastFetch_ = now;
  } else if (SDL_NumJoysticks() > 0) {
    SDL_JoystickUpdate();
  }
  SDL_Event event;
  quitAsked_ = false;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Deliver(event, shown);
    // An event procedure that changed the screen: the rest goes to the new one.
    if (shown != nullptr && shown != host_.ShownForm()) shown = host_.ShownForm();
    // The events after a pause key are the pause's.
    if (pause_.Paused()) WhilePaused(shown);
  }
  // Still without the focus once the queue is empty (not only a box that came and went).
  if (focusLost_ && pauseOnFocusLoss_ && shown != nullptr && !quitAsked_) {
    pause_.Start(Pause::Reason::Focus);
    WhilePaused(shown);
  }
  screen_.ShowOrHideCursor();
}

bool EventPump::BetweenPumps(Form* shown) {
  SDL_PumpEvents();
  lastFetch_ = RealNanos();
  betweenPumps_ = true;
  quitAsked_ = false;
  // The whole queue out; what is the screen's goes back in its order.
  taken_.clear();
  kept_.clear();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    taken_.push_back(event);
  }
  std::size_t next = 0;
  while (next < taken_.size() && !quitAsked_ && !pause_.Paused()) {
    const SDL_Event& one = taken_[next++];
    if (WindowsOwn(one)) {
      Deliver(one, shown);
    } else {
      kept_.push_back(one);
    }
  }
  // The focus lost is left to the next pump: SDL tells of the focus coming back only a moment
  // after it came (a box just closed), and a fly-in is no time to stop for that.
  if (pause_.Paused() && !quitAsked_) {
    // What came after the pause key is the pause's; what came before waits for the screen, and
    // so does what the pause leaves.
    Requeue(taken_, next);
    WhilePaused(shown);
    taken_.clear();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      taken_.push_back(event);
    }
    next = 0;
  }
  Requeue(kept_, 0);
  if (!quitAsked_) Requeue(taken_, next);
  betweenPumps_ = false;
  screen_.ShowOrHideCursor();
  return quitAsked_;
}

bool EventPump::WindowsOwn(const SDL_Event& event) const {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_WINDOWEVENT:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
      return true;
    case SDL_KEYDOWN: {
      const SDL_Keysym& keysym = event.key.keysym;
      if (IsFullscreenKey(keysym)) return true;
      if (keysym.sym == SDLK_F4 && (keysym.mod & KMOD_ALT) != 0) return true;
      // A key that only pauses (held keys and what the screen knows of them stay as they are).
      return event.key.repeat == 0 && OnlyPauses(bindings_, KeyOfEvent(keysym));
    }
    case SDL_KEYUP:
      return event.key.keysym.sym == SDLK_F11 || windowKeys_.test(event.key.keysym.scancode);
    default:
      return false;
  }
}

void EventPump::Requeue(std::vector<SDL_Event>& events, std::size_t from) {
  for (std::size_t i = from; i < events.size(); ++i) {
    SDL_PeepEvents(&events[i], 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

void EventPump::AskQuit(Form* form) {
  if (!betweenPumps_ && form != nullptr) DeliverClick(*form);
  quitAsked_ = true;
}

// Hands one event to the shown form (or to the window, or to the pause). In a pause only the
// quit button, the desktop's close and the window's own keys do anything.
void EventPump::Deliver(const SDL_Event& event, Form* form) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_MOVED) {
        if (event.window.windowID == SDL_GetWindowID(screen_.Window())) screen_.WindowPlaced();
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        screen_.Damaged();
        host_.Redraw();
      } else if (event.window.windowID == SDL_GetWindowID(screen_.Window())) {
        // The game's window, not a box of its own that came and went.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focusLost_ = true;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focusLost_ = false;
#ifdef __EMSCRIPTEN__
        // A page's tab put behind another, or its browser window minimised: the page keeps
        // the focus, but the player has looked away all the same (and the browser slows it).
        if (event.window.event == SDL_WINDOWEVENT_HIDDEN) focusLost_ = true;
#endif
        // Closed by the desktop while a box of the game's own is kept: SDL then sends no
        // SDL_QUIT (another window of the program is left), but it is the same.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE && form != nullptr && !quitAsked_) {
          AskQuit(form);
        }
      }
      break;
    case SDL_QUIT:
      // Closed by the desktop: the same as the screen's quit button (once, after the window's
      // own close in the same pump).
      if (form != nullptr && !quitAsked_) AskQuit(form);
      break;
    case SDL_KEYDOWN:
      if (IsFullscreenKey(event.key.keysym)) {
        // The window's key, not the screen's: its release is kept back as well.
        windowKeys_.set(event.key.keysym.scancode);
        if (event.key.repeat == 0) screen_.SetFullscreen(!screen_.Fullscreen());
        break;
      }
      if (form == nullptr) break;
      if (event.key.keysym.sym == SDLK_F4 && (event.key.keysym.mod & KMOD_ALT) != 0) {
        AskQuit(form);
      } else if (OverlayTakes()) {
        // The key is the pause's as any key pressed in it; what it means is the overlay's.
        KeyPressed(form, event.key.keysym, event.key.repeat != 0, false);
        const SDL_Keycode key = KeyOfEvent(event.key.keysym);
        if (overlay_->Page()->Capturing()) {
          if (event.key.repeat == 0) overlay_->Page()->CaptureKey(key, *overlay_);
        } else {
          MenuInput(MenuKeyOf(bindings_, key), event.key.repeat != 0);
        }
        OverlayRequests(form);
      } else {
        // After a pause for the focus, the first key pressed goes on (and is only that). Not a
        // modifier: Alt is still held when Alt+Tab brings the window back.
        constexpr Uint16 kHeldModifiers = KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_GUI;
        if (event.key.repeat == 0 && (event.key.keysym.mod & kHeldModifiers) == 0 &&
            !IsModifier(event.key.keysym.sym)) {
          ResumeAfterFocus();
        }
        KeyPressed(form, event.key.keysym, event.key.repeat != 0);
      }
      break;
    case SDL_KEYUP:
      if (event.key.keysym.sym == SDLK_F11 || windowKeys_.test(event.key.keysym.scancode)) {
        windowKeys_.reset(event.key.keysym.scancode);
        break;
      }
      KeyReleased(form, event.key.keysym);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      ResumeAfterFocus();
      [[fallthrough]];
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      // A pad plays the keys it stands for; its state is kept even while no screen is shown.
      {
        const bool overlay = OverlayTakes();
        const Controllers::Changes changes = controllers_.Handle(event);
        if (overlay && overlay_->Page()->Capturing()) {
          if (changes.pressed >= 0) overlay_->Page()->CapturePadInput(changes.pressed, *overlay_);
        }
        for (const Controllers::Change& change : changes) {
          if (overlay && change.down && !overlay_->Page()->Capturing()) {
            MenuInput(MenuKeyOfAction(change.action), false);
          }
          if (change.action == kPauseAction) {
            if (!overlay) PauseKey(form, change.down, false);
          } else {
            SendKey(form, ActionKeyCode(change.action), change.down);
          }
        }
        if (overlay) OverlayRequests(form);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (OverlayTakes() && event.button.button == SDL_BUTTON_LEFT) {
        int x = 0, y = 0;
        if (screen_.PictureAt(event.button.x, event.button.y, x, y) && overlay_->Over(x, y)) {
          overlay_->Click(x, y);
          OverlayRequests(form);
          break;
        }
      }
      if (form != nullptr && event.button.button == SDL_BUTTON_LEFT) {
        pushed_ = screen_.ButtonAt(*form, event.button.x, event.button.y);
        screen_.SetPushed(pushed_);
      }
      break;
    case SDL_MOUSEMOTION:
      screen_.MouseMoved();
      if (int x = 0, y = 0; OverlayTakes() && screen_.PictureAt(event.motion.x, event.motion.y, x, y)) {
        overlay_->Point(x, y);
      }
      if (form != nullptr && pushed_ != nullptr) {
        const bool inside = screen_.ButtonAt(*form, event.motion.x, event.motion.y) == pushed_;
        screen_.SetPushed(inside ? pushed_ : nullptr);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT || pushed_ == nullptr) break;
      {
        // A click is a press and a release on the same button.
        const bool click = form != nullptr &&
                           screen_.ButtonAt(*form, event.button.x, event.button.y) == pushed_;
        pushed_ = nullptr;
        screen_.SetPushed(nullptr);
        if (click && QuitButtonTakesClick(*form)) AskQuit(form);
      }
      break;
    default:
      break;
  }
}

// A pause key or button: pauses a shown screen, or goes on.
void EventPump::TogglePause(const Form* form) {
  if (pause_.Paused()) {
    resumeAsked_ = true;
  } else if (form != nullptr) {
    pause_.Start(Pause::Reason::Key);
  }
}

// A pause for the focus goes on with any key or button, which come only once the focus is back
// (pads too: they are not read in the background while losing the focus pauses), maybe ahead
// of the window's own word that it has the focus again.
void EventPump::ResumeAfterFocus() {
  if (pause_.Why() != Pause::Reason::Focus) return;
  resumeAsked_ = true;
  focusLost_ = false;
}

// The paused game: no pump returns, no frame runs and the game's clock stands still, until the
// player goes on (or quits). The sounds hold where they are, and the window shows the picture
// as it was with the pause notice over it. Events are waited for, not polled.
void EventPump::WhilePaused(Form*& shown) {
  const std::int64_t pausedAt = RealNanos();
  host_.PauseBegan();
  // A pause key opens the pause menu; losing the focus shows the notice only (any key goes on).
  if (overlay_ != nullptr && pause_.Why() == Pause::Reason::Key) {
    overlay_->SetPictureSize(screen_.Shown().Width(), screen_.Shown().Height());
    overlay_->Open(firstPage_ != nullptr ? *firstPage_ : *root_);
    firstPage_ = nullptr;
    overlay_->TakeRequest();
    screen_.SetOverlay(overlay_);
  } else {
    screen_.SetNotice(kPausedNotice);
  }
  host_.PresentNow("pause");
  resumeAsked_ = false;
  // A quit signal ends the pause too: the next pump hands it to the screen.
  while (!resumeAsked_ && !quitAsked_ && QuitSignal() == 0) {
    host_.PauseWaits();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kPausedWaitMs) == 0) continue;
    Deliver(event, shown);
    if (shown != nullptr && shown != host_.ShownForm()) shown = host_.ShownForm();
    // Whatever the window shows anew (exposed, resized, the quit button pushed in).
    host_.PresentNow("pause");
  }
  screen_.SetNotice(nullptr);
  if (overlay_ != nullptr) {
    overlay_->CloseAll();
    overlay_->TakeRequest();
    screen_.SetOverlay(nullptr);
  }
  pause_.End([&shown](int virtualKey) {
    if (shown != nullptr) DeliverKeyUp(*shown, virtualKey, 0);
  });
  host_.PauseEnded(RealNanos() - pausedAt);
}

// A key of the keyboard pressed (`repeating`: the keyboard's own repeat, which is all the pause
// goes by). A key bound to some of the game's keys plays them, a key bound to the pause works the
// pause, and a key in no binding keeps its own code, except that the codes of the game's keys
// come only from their bindings.
void EventPump::KeyPressed(Form* form, const SDL_Keysym& keysym, bool repeating, bool pauseWorks) {
  const SDL_Keycode key = KeyOfEvent(keysym);
  const unsigned actions = held_.Press(bindings_, keysym.scancode, key);
  if (actions == 0) {
    // The title's own key of the host: its page, and nothing reaches the screen.
    if (key == titleKey_ && titlePage_ != nullptr && overlay_ != nullptr && form != nullptr &&
        pauseWorks && !repeating && !pause_.Paused() && std::strcmp(form->Name(), "Form1") == 0) {
      firstPage_ = titlePage_;
      pause_.Start(Pause::Reason::Key);
      return;
    }
    SendOwnCode(form, key, true);
    return;
  }
  for (int action = 0; action < kActions; ++action) {
    if ((actions & (1u << action)) == 0) continue;
    if (action != kPauseAction) {
      SendKey(form, ActionKeyCode(action), true);
    } else if (!PauseKey(form, true, repeating || !pauseWorks)) {
      // No pause to take it: the key is what it always was.
      SendOwnCode(form, key, true);
    }
  }
}

void EventPump::KeyReleased(Form* form, const SDL_Keysym& keysym) {
  const SDL_Keycode key = KeyOfEvent(keysym);
  const HeldKeys::Release release = held_.Let(bindings_, keysym.scancode, key);
  if (!release.bound) {
    SendOwnCode(form, key, false);
    return;
  }
  for (int action = 0; action < kActions; ++action) {
    if ((release.actions & (1u << action)) == 0) continue;
    if (action != kPauseAction) {
      SendKey(form, ActionKeyCode(action), false);
    } else if (!PauseKey(form, false, false)) {
      SendOwnCode(form, key, false);
    }
  }
}

void EventPump::SendOwnCode(Form* form, SDL_Keycode key, bool down) {
  if (const int vk = VirtualKeyOf(key); vk != 0 && !IsGameKeyCode(vk)) SendKey(form, vk, down);
}

void EventPump::MenuInput(MenuKey key, bool repeat) {
  switch (key) {
    case MenuKey::Up: overlay_->Move(-1); break;
    case MenuKey::Down: overlay_->Move(1); break;
    case MenuKey::Left: overlay_->Adjust(-1); break;
    case MenuKey::Right: overlay_->Adjust(1); break;
    case MenuKey::Activate:
      if (!repeat) overlay_->Activate();
      break;
    case MenuKey::Back:
      if (!repeat) overlay_->Back();
      break;
    case MenuKey::Resume:
      if (!repeat) overlay_->Request(OverlayRequest::Resume);
      break;
    case MenuKey::None: break;
  }
}

void EventPump::OverlayRequests(Form* form) {
  switch (overlay_->TakeRequest()) {
    case OverlayRequest::Resume: resumeAsked_ = true; break;
    case OverlayRequest::Quit:
      // The same as the screen's quit button.
      AskQuit(form);
      break;
    case OverlayRequest::None: break;
  }
}

void EventPump::PauseWith(Form* shown, OverlayPage& page) {
  if (overlay_ == nullptr || pause_.Paused() || shown == nullptr || QuitSignal() != 0) return;
  firstPage_ = &page;
  pause_.Start(Pause::Reason::Key);
  WhilePaused(shown);
}

void EventPump::Rebound() {
  Form* form = host_.ShownForm();
  for (const Controllers::Change& change : controllers_.Rebind(bindings_)) {
    if (change.action != kPauseAction) SendKey(form, ActionKeyCode(change.action), change.down);
  }
}

// A key or button bound to the pause pressed (`repeat`: held, repeating) or let go: a press
// pauses or goes on. The pause takes them all, so neither the press nor the release reaches a
// screen.
bool EventPump::PauseKey(const Form* form, bool down, bool repeat) {
  if (down && !repeat) TogglePause(form);
  return true;
}

// The one way a key reaches the shown screen, from the keyboard and from a game controller;
// not in a pause.
void EventPump::SendKey(Form* form, int virtualKey, bool down) {
  if (form == nullptr) return;
  if (down) {
    if (pause_.KeyDown(virtualKey)) DeliverKeyDown(*form, virtualKey, 0);
  } else {
    if (pause_.KeyUp(virtualKey)) DeliverKeyUp(*form, virtualKey, 0);
  }
}

}  // namespace host::sdl
