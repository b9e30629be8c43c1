#include "host/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/keys.h"
#include "host/sdl/audio.h"
#include "host/sdl/controllers.h"
#include "host/sdl/message_box.h"
#include "host/sdl/pause.h"
#include "host/sdl/quit_signals.h"
#include "host/sdl/screen.h"
#include "host/sdl/texts.h"
#include "host/sdl/video_driver.h"

namespace host::sdl {

namespace {

constexpr std::int64_t kMs = 1'000'000;
// Real time may run this far behind the reference clock before the clock waits for it.
constexpr std::int64_t kAheadBeforeSleep = 1 * kMs;
// Lateness never banked beyond this: a slow frame is not made up by a burst of fast ones.
constexpr std::int64_t kMaxLateness = 50 * kMs;
// Presents from the event pump at most 100 times a second...
constexpr std::int64_t kPumpPresentInterval = 10 * kMs;
// ...and from the clock when nothing has pumped for a while (the title's calibration)...
constexpr std::int64_t kClockPresentInterval = 20 * kMs;
// ...or at every long wait of a loop that pumps no events (the stage 1 fly-in: each of its steps
// is a frame pause). A stage frame has one such wait between two pumps.
constexpr std::int64_t kLongWait = 5 * kMs;
// A paused game waits for events; it looks up this often all the same.
constexpr int kPausedWaitMs = 500;
const char* const kPausedNotice = "PAUSED";
// The desktop's events are fetched at most this often: every stage frame, every few title passes.
constexpr std::int64_t kFetchInterval = 4 * kMs;

// BELLFIRE_FRAME_LOG=FILE: one line per shown frame, "REALTIME_NS FORM SOURCE" (the wall clock in
// nanoseconds, the shown form's name or "-", and "pump", "clock", "show" or "pause": what presented
// it; "pause" is the paused picture, with its notice).
// For measuring the pace of the shown frames; a plain run writes nothing.
class FrameLog {
 public:
  FrameLog() {
    const char* path = std::getenv("BELLFIRE_FRAME_LOG");
    if (path == nullptr || *path == '\0') return;
    file_ = std::fopen(path, "w");
    if (file_ != nullptr) setvbuf(file_, nullptr, _IOLBF, 0);
  }
  ~FrameLog() {
    if (file_ != nullptr) std::fclose(file_);
  }
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  void Shown(const Form* form, const char* source) {
    if (file_ == nullptr) return;
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    std::fprintf(file_, "%lld%09ld %s %s\n", static_cast<long long>(wall.tv_sec), wall.tv_nsec,
                 form != nullptr ? form->Name() : "-", source);
  }

 private:
  std::FILE* file_ = nullptr;
};

std::int64_t RealNanos() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// After a quit signal the program has this much of the reference clock to reach an event pump,
// which hands it to the shown screen (the title pumps every millisecond, a stage every frame); the
// speed measurement and the fly-in pump none and end after it. Counted on the reference clock, so
// that a busy machine that holds the program back cannot turn a quit into an end mid-frame.
constexpr std::int64_t kQuitGrace = 200 * kMs;
// ...and a screen that took the quit has this much to end.
constexpr std::int64_t kQuitEnding = 800 * kMs;

ClockSleep g_clockSleep = clock_nanosleep;

timespec Timespec(std::int64_t nanos) {
  timespec t;
  t.tv_sec = static_cast<time_t>(nanos / 1'000'000'000);
  t.tv_nsec = static_cast<long>(nanos % 1'000'000'000);
  return t;
}

// Sleeps until the monotonic clock reads `realNanos`, or until a quit signal comes. Should the
// clock's sleep fail (it does not on Linux, but a sandbox may refuse it), the game is never let
// run unthrottled: it sleeps for the time left instead, and as the last resort waits awake.
void SleepUntil(std::int64_t realNanos) {
  static bool absoluteFailed = false;
  if (!absoluteFailed) {
    const timespec until = Timespec(realNanos);
    for (;;) {
      const int result = g_clockSleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
      if (result == 0) return;
      if (result != EINTR) break;
      if (QuitSignal() != 0) return;
    }
    absoluteFailed = true;
    std::fprintf(stderr, "bellfire: the clock cannot sleep until a time; it sleeps for a time\n");
  }
  for (std::int64_t left = realNanos - RealNanos(); left > 0 && QuitSignal() == 0;
       left = realNanos - RealNanos()) {
    const timespec time = Timespec(left);
    if (g_clockSleep(CLOCK_MONOTONIC, 0, &time, nullptr) != 0 && errno != EINTR &&
        ::nanosleep(&time, nullptr) != 0 && errno != EINTR) {
      while (RealNanos() < realNanos && QuitSignal() == 0) {
      }
      return;
    }
  }
}

// F11 and Alt+Enter switch between the window and the whole screen.
bool IsFullscreenKey(const SDL_Keysym& key) {
  if (key.sym == SDLK_F11) return true;
  return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
}

bool IsModifier(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT:
    case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

// The Windows virtual key code of a key, 0 for a key that has none.
int VirtualKeyOf(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return 112 + (sym - SDLK_F1);
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return 97 + (sym - SDLK_KP_1);
  switch (sym) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: case SDLK_KP_ENTER: return keys::kEnter;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return keys::kSpace;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return keys::kLeft;
    case SDLK_UP: return keys::kUp;
    case SDLK_RIGHT: return keys::kRight;
    case SDLK_DOWN: return keys::kDown;
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_KP_0: return 96;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_NUMLOCKCLEAR: return 144;
    case SDLK_SCROLLLOCK: return 145;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: break;
  }
  return 0;
}

// The key a key event is taken as: its own key, or on a layout without Latin letters, the letter
// or digit of its place on the keyboard.
SDL_Keycode KeyOfEvent(const SDL_Keysym& key) {
  if (VirtualKeyOf(key.sym) != 0) return key.sym;
  const SDL_Scancode code = key.scancode;
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return SDLK_a + (code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return SDLK_1 + (code - SDL_SCANCODE_1);
  if (code == SDL_SCANCODE_0) return SDLK_0;
  return key.sym;
}

// The code of one of the game's eight keys: only their bindings give it.
bool IsGameKeyCode(int virtualKey) {
  for (int action = 0; action < kGameKeyActions; ++action) {
    if (ActionKeyCode(action) == virtualKey) return true;
  }
  return false;
}

// The actions a key is bound to, a bit for each.
unsigned ActionsOfKey(const Bindings& bindings, SDL_Keycode key) {
  unsigned actions = 0;
  for (int action = 0; action < kActions; ++action) {
    if (bindings.keys[action].Contains(key)) actions |= 1u << action;
  }
  return actions;
}

class SdlBackend : public Backend {
 public:
  bool Start(const Settings& settings, std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A small window: the desktop's compositor carries on as usual.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The window's surface straight to the display (X11 shared memory), not through a GL texture:
    // on a desktop without a GPU that would be a software rasteriser with a thread per core.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click that gives the window the focus still counts. Otherwise SDL drops a click that comes
    // within a few milliseconds of the window's focus event, and where the game has not pumped
    // events for a while (the stage 1 fly-in after the no-sound warning box gave the focus back),
    // both come out of the queue together: the quit button lost its first click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A game that goes on while another window has the focus goes on with its pads as well (SDL
    // reads them only for the focused window otherwise).
    pauseOnFocusLoss_ = settings.pauseOnFocusLoss;
    if (!pauseOnFocusLoss_) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    WatchQuitSignals();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("cannot open a display: ") + SDL_GetError();
      return false;
    }
    sdlStarted_ = true;
    settings_ = settings;
    screen_->SetLanguage(settings.language);
    ShowPicturesIn(settings.language);
    if (!screen_->Open(settings, error)) return false;
    screen_->SetScaling(settings.scale);
    const char* driver = SDL_GetCurrentVideoDriver();
    windowless_ = driver != nullptr &&
                  (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
    SDL_StopTextInput();  // plain key events, no input method in the way
    controllers_ = std::make_unique<Controllers>(settings.bindings);
    return true;
  }

  ~SdlBackend() override {
    ownBox_.reset();
    controllers_.reset();
    audio_.reset();
    screen_.reset();
    ShowPicturesIn(Language::Japanese);
    if (sdlStarted_) SDL_Quit();
  }

  void ShowForm(Form& form) override {
    if (shown_ != &form) {
      screen_->Forget();
      pushed_ = nullptr;
    }
    shown_ = &form;
    screen_->Place(form);
    // Shown at the next pump or wait, once its set-up has placed the controls.
    pending_ = true;
  }

  void FormMoved(Form& form) override {
    if (shown_ != &form) return;
    screen_->Place(form);
    pending_ = true;
  }

  void UnloadForm(Form& form) override {
    if (shown_ != &form) return;
    shown_ = nullptr;
    pushed_ = nullptr;
    screen_->Forget();
    PresentNow("show");
  }

  int ScreenWidthTwips() override { return screen_->ScreenWidthTwips(); }
  int ScreenHeightTwips() override { return screen_->ScreenHeightTwips(); }

  void PumpEvents(Form* shown) override {
    if (const int signal = QuitSignal(); signal != 0) {
      // The quit goes to the screen as the window's closing; a screen that pumps again after it
      // did not end.
      if (quitDelivered_) EndBySignal(signal);
      if (shown != nullptr) {
        quitDelivered_ = true;
        quitSeenAt_ = -1;  // counted again from the next wait
        DeliverClick(*shown);
        return;
      }
    }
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
      if (shown != nullptr && shown != shown_) shown = shown_;
      // The events after a pause key are the pause's.
      if (pause_.Paused()) WhilePaused(shown);
    }
    // Still without the focus once the queue is empty (not only a box that came and went).
    if (focusLost_ && pauseOnFocusLoss_ && shown != nullptr && !quitAsked_) {
      pause_.Start(Pause::Reason::Focus);
      WhilePaused(shown);
    }
    screen_->ShowOrHideCursor();
    const std::int64_t now = RealNanos();
    lastPump_ = now;
    waitsSincePump_ = 0;
    if (pending_ || now - lastPresent_ >= kPumpPresentInterval) PresentNow("pump");
  }

  void MessageBox(const std::string& gameMessage, const std::string& gameTitle) override {
    const std::string& message = InLanguage(gameMessage, settings_.language);
    const std::string& title = InLanguage(gameTitle, settings_.language);
    screen_->MouseMoved();  // a box is answered with the mouse too: the cursor shows over it
    if (QuitSignal() != 0) return;  // the game is ending: no box to hold it up
    if (!windowless_) {
      const BoxHelperWatch helper;
      // SDL's box where the desktop can show it, centred on the screen as the game's window is
      // (given that window, SDL's X11 box lands off to the side by the window's position).
      if (!OwnMessageBoxForced() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(),
                                                             message.c_str(), nullptr) == 0) {
        return;
      }
      if (QuitSignal() != 0) return;  // the signal ended the box
      // Otherwise the game's own, over its window once that is up, also between two screens.
      SDL_Window* parent = screen_->Window();
      if ((SDL_GetWindowFlags(parent) & SDL_WINDOW_SHOWN) == 0) parent = nullptr;
      const auto repaint = [this] {
        screen_->Damaged();
        screen_->Present(shown_);
      };
      ownBox_ = std::make_unique<OwnMessageBox>();  // the window of the one before goes now
      if (ShowOwnMessageBox(*ownBox_, message, title, parent, screen_->Scale(), repaint)) return;
      if (QuitSignal() != 0) return;
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
  }

  void ClockAdvanced(std::int64_t referenceNanos) override {
    std::int64_t now = RealNanos();
    if (const int signal = QuitSignal(); signal != 0) {
      if (quitSeenAt_ < 0) quitSeenAt_ = referenceNanos;
      if (referenceNanos - quitSeenAt_ >= (quitDelivered_ ? kQuitEnding : kQuitGrace)) {
        EndBySignal(signal);
      }
    }
    // What is drawn before a wait is what the player sees during it.
    const bool longWait = referenceNanos - lastReference_ >= kLongWait;
    lastReference_ = referenceNanos;
    if (longWait) ++waitsSincePump_;
    if (shown_ != nullptr &&
        (pending_ || (longWait && waitsSincePump_ >= 2) ||
         (now - lastPresent_ >= kClockPresentInterval && now - lastPump_ >= kClockPresentInterval))) {
      PresentNow("clock");
      now = RealNanos();
    }
    if (!clockStarted_) {
      clockStarted_ = true;
      offset_ = now - referenceNanos;
    }
    const std::int64_t due = referenceNanos + offset_;
    if (due - now > kAheadBeforeSleep) {
      SleepUntil(due);
      now = due;
    } else if (now - due > kMaxLateness) {
      offset_ = now - kMaxLateness - referenceNanos;
    }
  }

  // Milliseconds since local midnight: each stage start draws a different game.
  std::uint32_t TimeOfDaySeed() override {
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    tm local;
    localtime_r(&wall.tv_sec, &local);
    const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    return static_cast<std::uint32_t>(seconds * 1000L + wall.tv_nsec / 1'000'000);
  }

  MusicOutput& Music() override { return Sound(); }

  bool OpenEffects() override { return Sound().HasDevice(); }
  void CloseEffects() override { Sound().FreeAllEffects(); }
  long CreateEffect(const WavSound& sound) override { return Sound().CreateEffect(sound); }
  void FreeEffect(long buffer) override { Sound().FreeEffect(buffer); }
  void PlayEffect(long buffer) override { Sound().PlayEffect(buffer); }

 private:
  // Hands one event to the shown form (or to the window, or to the pause). In a pause only the
  // quit button, the desktop's close and the window's own keys do anything.
  void Deliver(const SDL_Event& event, Form* form) {
    switch (event.type) {
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          screen_->Damaged();
          pending_ = true;
        } else if (event.window.windowID == SDL_GetWindowID(screen_->Window())) {
          // The game's window, not a box of its own that came and went.
          if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focusLost_ = true;
          if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focusLost_ = false;
        }
        break;
      case SDL_QUIT:
        // Closed by the desktop: the same as the screen's quit button.
        if (form != nullptr) {
          DeliverClick(*form);
          quitAsked_ = true;
        }
        break;
      case SDL_KEYDOWN:
        if (IsFullscreenKey(event.key.keysym)) {
          // The window's key, not the screen's: its release is kept back as well.
          windowKeys_.set(event.key.keysym.scancode);
          if (event.key.repeat == 0) screen_->SetFullscreen(!screen_->Fullscreen());
          break;
        }
        if (form == nullptr) break;
        if (event.key.keysym.sym == SDLK_F4 && (event.key.keysym.mod & KMOD_ALT) != 0) {
          DeliverClick(*form);
          quitAsked_ = true;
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
        for (const Controllers::Change& change : controllers_->Handle(event)) {
          if (change.action == kPauseAction) {
            PauseKey(form, change.down, false);
          } else {
            SendKey(form, ActionKeyCode(change.action), change.down);
          }
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (form != nullptr && event.button.button == SDL_BUTTON_LEFT) {
          pushed_ = screen_->ButtonAt(*form, event.button.x, event.button.y);
          screen_->SetPushed(pushed_);
        }
        break;
      case SDL_MOUSEMOTION:
        screen_->MouseMoved();
        if (form != nullptr && pushed_ != nullptr) {
          const bool inside = screen_->ButtonAt(*form, event.motion.x, event.motion.y) == pushed_;
          screen_->SetPushed(inside ? pushed_ : nullptr);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || pushed_ == nullptr) break;
        {
          // A click is a press and a release on the same button.
          const bool click = form != nullptr &&
                             screen_->ButtonAt(*form, event.button.x, event.button.y) == pushed_;
          pushed_ = nullptr;
          screen_->SetPushed(nullptr);
          if (click && ClickQuitButton(*form)) quitAsked_ = true;
        }
        break;
      default:
        break;
    }
  }

  // A pause key or button: pauses a shown screen, or goes on.
  void TogglePause(const Form* form) {
    if (pause_.Paused()) {
      resumeAsked_ = true;
    } else if (form != nullptr) {
      pause_.Start(Pause::Reason::Key);
    }
  }

  // A pause for the focus goes on with any key or button, which come only once the focus is back
  // (pads too: they are not read in the background while losing the focus pauses), maybe ahead
  // of the window's own word that it has the focus again.
  void ResumeAfterFocus() {
    if (pause_.Why() != Pause::Reason::Focus) return;
    resumeAsked_ = true;
    focusLost_ = false;
  }

  // The paused game: no pump returns, no frame runs and the game's clock stands still, until the
  // player goes on (or quits). The sounds hold where they are, and the window shows the picture
  // as it was with the pause notice over it. Events are waited for, not polled.
  void WhilePaused(Form*& shown) {
    const std::int64_t pausedAt = RealNanos();
    if (audio_ != nullptr) audio_->Pause();
    screen_->SetNotice(kPausedNotice);
    PresentNow("pause");
    resumeAsked_ = false;
    // A quit signal ends the pause too: the next pump hands it to the screen.
    while (!resumeAsked_ && !quitAsked_ && QuitSignal() == 0) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, kPausedWaitMs) == 0) continue;
      Deliver(event, shown);
      if (shown != nullptr && shown != shown_) shown = shown_;
      // Whatever the window shows anew (exposed, resized, the quit button pushed in).
      PresentNow("pause");
    }
    screen_->SetNotice(nullptr);
    pause_.End([&shown](int virtualKey) {
      if (shown != nullptr) DeliverKeyUp(*shown, virtualKey, 0);
    });
    if (audio_ != nullptr) audio_->Resume();
    // The pause is not time the game has to catch up with.
    const std::int64_t paused = RealNanos() - pausedAt;
    offset_ += paused;
    pending_ = true;
  }

  // A key of the keyboard pressed (`repeating`: the keyboard's own repeat, which is all the pause
  // goes by). A key bound to some of the game's keys plays
  // them, a key bound to the pause works the pause, and a key in no binding keeps its own code,
  // except that the codes of the game's keys come only from their bindings. A game key held by
  // two keys at once goes up when the last of them is let go.
  void KeyPressed(Form* form, const SDL_Keysym& keysym, bool repeating) {
    const SDL_Keycode key = KeyOfEvent(keysym);
    const unsigned actions = ActionsOfKey(settings_.bindings, key);
    if (actions == 0) {
      if (const int vk = VirtualKeyOf(key); vk != 0 && !IsGameKeyCode(vk)) SendKey(form, vk, true);
      return;
    }
    std::uint16_t& held = HeldBy(keysym.scancode);
    for (int action = 0; action < kActions; ++action) {
      const unsigned bit = 1u << action;
      if ((actions & bit) == 0) continue;
      const bool repeat = (held & bit) != 0;
      if (!repeat) {
        held |= bit;
        ++keyHolders_[action];
      }
      if (action != kPauseAction) {
        SendKey(form, ActionKeyCode(action), true);
      } else if (!PauseKey(form, true, repeating)) {
        // No pause to take it: the key is what it always was.
        if (const int vk = VirtualKeyOf(key); vk != 0 && !IsGameKeyCode(vk)) SendKey(form, vk, true);
      }
    }
  }

  void KeyReleased(Form* form, const SDL_Keysym& keysym) {
    const SDL_Keycode key = KeyOfEvent(keysym);
    std::uint16_t& held = HeldBy(keysym.scancode);
    // A key let go that was never seen going down (pressed before the window had the focus)
    // lets go of what it stands for all the same, unless another key still holds that.
    const unsigned wasHeld = held;
    const unsigned actions = wasHeld != 0 ? wasHeld : ActionsOfKey(settings_.bindings, key);
    held = 0;
    if (actions == 0) {
      if (const int vk = VirtualKeyOf(key); vk != 0 && !IsGameKeyCode(vk)) SendKey(form, vk, false);
      return;
    }
    for (int action = 0; action < kActions; ++action) {
      if ((actions & (1u << action)) == 0) continue;
      if ((wasHeld & (1u << action)) != 0) --keyHolders_[action];
      if (keyHolders_[action] != 0) continue;
      if (action != kPauseAction) {
        SendKey(form, ActionKeyCode(action), false);
      } else if (!PauseKey(form, false, false)) {
        if (const int vk = VirtualKeyOf(key); vk != 0 && !IsGameKeyCode(vk)) SendKey(form, vk, false);
      }
    }
  }

  // What a key holds, by its place on the keyboard.
  std::uint16_t& HeldBy(SDL_Scancode scancode) {
    return heldActions_[std::min<std::size_t>(scancode, heldActions_.size() - 1)];
  }

  // A key or button bound to the pause pressed (`repeat`: held, repeating) or let go: a press
  // pauses or goes on. The pause takes them all, so neither the press nor the release reaches a
  // screen.
  bool PauseKey(const Form* form, bool down, bool repeat) {
    if (down && !repeat) TogglePause(form);
    return true;
  }

  // The one way a key reaches the shown screen, from the keyboard and from a game controller;
  // not in a pause.
  void SendKey(Form* form, int virtualKey, bool down) {
    if (form == nullptr) return;
    if (down) {
      if (pause_.KeyDown(virtualKey)) DeliverKeyDown(*form, virtualKey, 0);
    } else {
      if (pause_.KeyUp(virtualKey)) DeliverKeyUp(*form, virtualKey, 0);
    }
  }

  // The sound output, opened when first used: looking for a sound device can take a tenth of a
  // second, and by then the title is already on the screen.
  Audio& Sound() {
    if (audio_ == nullptr) {
      audio_ = std::make_unique<Audio>();
      audio_->SetVolumes(settings_.musicVolume, settings_.effectsVolume);
    }
    return *audio_;
  }

  void PresentNow(const char* source) {
    if (screen_->Present(shown_)) frameLog_.Shown(shown_, source);
    pending_ = false;
    lastPresent_ = RealNanos();
  }

  bool sdlStarted_ = false;
  Settings settings_;  // what the player asked for
  bool windowless_ = false;
  std::unique_ptr<Screen> screen_ = std::make_unique<Screen>();
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<OwnMessageBox> ownBox_;  // the last one shown, closed
  std::unique_ptr<Controllers> controllers_;
  std::bitset<SDL_NUM_SCANCODES> windowKeys_;  // held keys that went to the window, not the screen
  std::array<std::uint16_t, SDL_NUM_SCANCODES> heldActions_{};  // by key: the actions it holds
  std::array<int, kActions> keyHolders_{};  // keys holding each action
  Form* shown_ = nullptr;
  const CommandButton* pushed_ = nullptr;
  bool quitDelivered_ = false;  // a quit signal was handed to the shown screen
  std::int64_t quitSeenAt_ = -1;  // the reference time the clock first saw it (-1: not yet)
  bool clockStarted_ = false;
  std::int64_t offset_ = 0;
  std::int64_t lastPresent_ = 0;
  std::int64_t lastPump_ = 0;
  std::int64_t lastFetch_ = 0;  // when the desktop's events were last fetched
  std::int64_t lastReference_ = 0;
  int waitsSincePump_ = 0;
  bool pending_ = false;  // a form was shown or moved and not presented since
  bool pauseOnFocusLoss_ = true;
  bool focusLost_ = false;     // the window had the focus and lost it
  bool quitAsked_ = false;     // in this pump, by the quit button or the desktop
  bool resumeAsked_ = false;
  Pause pause_;
  FrameLog frameLog_;
};

}  // namespace

void UseClockSleep(ClockSleep sleep) { g_clockSleep = sleep != nullptr ? sleep : clock_nanosleep; }

std::unique_ptr<Backend> CreateBackend(std::string& error, const Settings& settings) {
  NameTheWindows();
  if (!ChooseVideoDriver(error)) return nullptr;
  auto backend = std::make_unique<SdlBackend>();
  if (!backend->Start(settings, error)) return nullptr;
  return backend;
}

}  // namespace host::sdl
