#include "host/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/sdl/audio.h"
#include "host/sdl/controllers.h"
#include "host/sdl/event_pump.h"
#include "host/sdl/frame_log.h"
#include "host/sdl/message_box.h"
#include "host/sdl/option_pages.h"
#include "host/sdl/overlay.h"
#include "host/sdl/quit_signals.h"
#include "host/sdl/real_clock.h"
#include "host/sdl/score_pages.h"
#include "host/sdl/screen.h"
#include "host/sdl/settings_save.h"
#include "host/sdl/texts.h"
#include "host/sdl/video_driver.h"

namespace host::sdl {

namespace {

constexpr std::int64_t kMs = 1'000'000;
// Presents from the event pump at most 100 times a second...
constexpr std::int64_t kPumpPresentInterval = 10 * kMs;
// ...and from the clock when nothing has pumped for a while (the title's calibration)...
constexpr std::int64_t kClockPresentInterval = 20 * kMs;
// ...or at every long wait of a loop that pumps no events (the stage 1 fly-in: each of its steps
// is a frame pause). A stage frame has one such wait between two pumps.
constexpr std::int64_t kLongWait = 5 * kMs;

// After a quit signal the program has this much of the reference clock to reach an event pump,
// which hands it to the shown screen (the title pumps every millisecond, a stage every frame); the
// speed measurement and the fly-in pump none and end after it. Counted on the reference clock, so
// that a busy machine that holds the program back cannot turn a quit into an end mid-frame.
constexpr std::int64_t kQuitGrace = 200 * kMs;
// ...and a screen that took the quit has this much to end.
constexpr std::int64_t kQuitEnding = 800 * kMs;

class SdlBackend : public Backend, private PumpHost, private SettingsHost {
 public:
  explicit SdlBackend(SettingsStore store) : store_(std::move(store)) {}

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
    if (!settings.pauseOnFocusLoss) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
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
    screen_->SetKeyHelp(KeyHelpOf(settings.bindings, settings.language));
    screen_->SetScaling(settings.scale);
    const char* driver = SDL_GetCurrentVideoDriver();
    windowless_ = driver != nullptr &&
                  (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
    SDL_StopTextInput();  // plain key events, no input method in the way
    controllers_ = std::make_unique<Controllers>(settings.bindings);
    pump_ = std::make_unique<EventPump>(*screen_, *controllers_, settings_.bindings,
                                        settings.pauseOnFocusLoss,
                                        static_cast<PumpHost&>(*this));
    menu_ = std::make_unique<PauseMenu>(static_cast<SettingsHost&>(*this));
    pump_->UseOverlay(overlay_, *menu_);
    return true;
  }

  ~SdlBackend() override {
    ownBox_.reset();
    pump_.reset();
    menu_.reset();
    scoresPage_.reset();
    namePage_.reset();
    controllers_.reset();
    audio_.reset();
    screen_.reset();
    ShowPicturesIn(Language::Japanese);
    if (sdlStarted_) SDL_Quit();
  }

  void ShowForm(Form& form) override {
    if (shown_ != &form) {
      screen_->Forget();
      pump_->Forget();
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
    pump_->Forget();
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
    // A practice start chosen in the score table: Space on the title, let go at the next pump.
    if (practiceSpace_ == 2 && shown != nullptr) {
      DeliverKeyDown(*shown, 32, 0);
      practiceSpace_ = 1;
    } else if (practiceSpace_ == 1 && shown != nullptr) {
      DeliverKeyUp(*shown, 32, 0);
      practiceSpace_ = 0;
    }
    pump_->Pump(shown);
    if (audio_ != nullptr) audio_->HoldRestingDevice();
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
      SDL_Window* parent = screen_->Window();
      if ((SDL_GetWindowFlags(parent) & SDL_WINDOW_SHOWN) == 0) parent = nullptr;
      // SDL's box where the desktop can show it, transient for the game's window where a window
      // manager could otherwise raise the game over it (a click on the game would hide the box
      // behind, and the game, waiting for it, would take no key).
      if (!OwnMessageBoxForced() &&
          SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), message.c_str(),
                                   SdlBoxOwner(parent)) == 0) {
        return;
      }
      if (QuitSignal() != 0) return;  // the signal ended the box
      // Otherwise the game's own, over its window once that is up, also between two screens.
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
    // A loop that pumps no events (the fly-in): the window answers the quit and the pause all the
    // same, at each of its frames, and the screen's keys wait for its next pump.
    if (longWait && waitsSincePump_ >= 2 && shown_ != nullptr && !windowless_) {
      if (pump_->BetweenPumps(shown_)) EndNow(0);
      now = RealNanos();
    }
    if (shown_ != nullptr &&
        (pending_ || (longWait && waitsSincePump_ >= 2) ||
         (now - lastPresent_ >= kClockPresentInterval && now - lastPump_ >= kClockPresentInterval))) {
      PresentNow("clock");
      now = RealNanos();
    }
    if (std::int64_t until = 0; pacer_.MustWait(referenceNanos, now, until)) {
      SleepUntil(until);
    } else {
      LetBrowserRunWhenLate(now);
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
  void CloseEffects() override {
    lastEffect_ = -1;
    Sound().FreeAllEffects();
  }
  long CreateEffect(const WavSound& sound) override { return Sound().CreateEffect(sound); }
  void FreeEffect(long buffer) override {
    if (buffer == lastEffect_) lastEffect_ = -1;
    Sound().FreeEffect(buffer);
  }
  void PlayEffect(long buffer) override {
    lastEffect_ = buffer;
    Sound().PlayEffect(buffer);
  }

  // The score table's pages, with what they ask of the program.
  void UseScoreTable(ScoreActions actions) {
    scoreActions_ = std::move(actions);
    if (scoreActions_.watch) {
      const auto watch = scoreActions_.watch;
      scoreActions_.watch = [this, watch](int place) {
        watch(place);
        overlay_.Request(OverlayRequest::Quit);
      };
    }
    if (scoreActions_.practice) {
      const auto practice = scoreActions_.practice;
      scoreActions_.practice = [this, practice](int stage) {
        practice(stage);
        overlay_.Request(OverlayRequest::Resume);
        if (shown_ != nullptr && std::strcmp(shown_->Name(), "Form1") == 0) practiceSpace_ = 2;
      };
    }
    scoresPage_ = std::make_unique<ScoresPage>(static_cast<SettingsHost&>(*this), scoreActions_);
    namePage_ = std::make_unique<NameEntryPage>(static_cast<SettingsHost&>(*this), scoreActions_);
    scoresPage_->Refresh();
    menu_->AddEntry("スコア", "Scores", *scoresPage_);
    pump_->SetTitleKey(SDLK_h, *scoresPage_);
  }

  void AskName(int place, long score, const std::string& lastName) {
    if (namePage_ == nullptr || windowless_) return;
    namePage_->Start(place, score, lastName);
    scoresPage_->Refresh();
    pump_->PauseWith(shown_, *namePage_);
  }

  void PauseBeganWithTable() {
    if (scoresPage_ != nullptr) scoresPage_->Refresh();
  }

 private:
  // The options screen's questions.
  const Settings& InForce() override {
    settings_.fullscreen = screen_->Fullscreen();  // F11 may have switched it
    return settings_;
  }
  const std::string& SaveProblem() const override {
    if (!saveProblem_.empty() || store_.unkept.empty()) return saveProblem_;
    unkeptLine_ = std::string(InLanguageOf(settings_, "設定はこの回かぎりです: ",
                                           "The settings last for this visit only: ")) +
                  store_.unkept;
    return unkeptLine_;
  }
  void HearSound(bool on) override {
    if (audio_ == nullptr) return;
    if (on) {
      audio_->Resume();
    } else {
      audio_->Pause();
    }
  }
  void Change(const Settings& wanted) override {
    const Settings was = InForce();
    settings_ = wanted;
    if (wanted.fullscreen != was.fullscreen) screen_->SetFullscreen(wanted.fullscreen);
    if (wanted.scale != was.scale) screen_->SetScaling(wanted.scale);
    if (wanted.borderless != was.borderless) screen_->SetBordered(!wanted.borderless);
    if (wanted.musicVolume != was.musicVolume || wanted.effectsVolume != was.effectsVolume) {
      if (audio_ != nullptr) audio_->SetVolumes(wanted.musicVolume, wanted.effectsVolume);
      // The effect last played, at its new loudness.
      if (wanted.effectsVolume != was.effectsVolume && audio_ != nullptr && lastEffect_ >= 0) {
        audio_->PlayEffect(lastEffect_);
      }
    }
    if (wanted.language != was.language) {
      screen_->SetLanguage(wanted.language);
      ShowPicturesIn(wanted.language);
    }
    if (wanted.pauseOnFocusLoss != was.pauseOnFocusLoss) {
      pump_->SetPauseOnFocusLoss(wanted.pauseOnFocusLoss);
      SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, wanted.pauseOnFocusLoss ? "0" : "1");
    }
    if (!(wanted.bindings == was.bindings)) pump_->Rebound();
    screen_->SetKeyHelp(KeyHelpOf(wanted.bindings, wanted.language));
    if (store_.changed) store_.changed(wanted);
    // What the player changed is saved; what the command line set and the player left is not.
    Settings& saved = store_.saved;
    const auto take = [](auto& into, const auto& now, const auto& before) {
      if (!(now == before)) into = now;
    };
    take(saved.fullscreen, wanted.fullscreen, was.fullscreen);
    take(saved.scale, wanted.scale, was.scale);
    take(saved.pauseOnFocusLoss, wanted.pauseOnFocusLoss, was.pauseOnFocusLoss);
    take(saved.taskbar, wanted.taskbar, was.taskbar);
    take(saved.borderless, wanted.borderless, was.borderless);
    take(saved.musicVolume, wanted.musicVolume, was.musicVolume);
    take(saved.effectsVolume, wanted.effectsVolume, was.effectsVolume);
    take(saved.language, wanted.language, was.language);
    take(saved.cleanDrawing, wanted.cleanDrawing, was.cleanDrawing);
    for (int action = 0; action < kActions; ++action) {
      take(saved.bindings.keys[action], wanted.bindings.keys[action], was.bindings.keys[action]);
      take(saved.bindings.buttons[action], wanted.bindings.buttons[action],
           was.bindings.buttons[action]);
    }
    Save();
    screen_->Damaged();
    pending_ = true;
    overlay_.Changed();
  }

  // Writes the player's settings; a file that cannot be written is said once, on the screen
  // and on standard error, and the game goes on.
  void Save() {
    std::string error;
    if (store_.path.empty() || SaveSettingsFile(store_.path, store_.saved, error)) {
      saveProblem_.clear();
      return;
    }
    if (error != lastSaveError_) std::fprintf(stderr, "bellfire: the settings cannot be saved: %s\n", error.c_str());
    lastSaveError_ = error;
    const std::size_t colon = error.rfind(": ");
    const std::string reason = colon != std::string::npos ? error.substr(colon + 2) : error;
    saveProblem_ = std::string(InLanguageOf(settings_, "設定を保存できません: ",
                                            "The settings cannot be saved: ")) + reason;
  }

  // The event pump's questions.
  Form* ShownForm() override { return shown_; }
  void Redraw() override { pending_ = true; }
  void PauseBegan() override {
    PauseBeganWithTable();
    if (audio_ != nullptr) audio_->Pause();
  }
  void PauseWaits() override {
    if (audio_ != nullptr) audio_->HoldRestingDevice();
  }
  void PauseEnded(std::int64_t nanos) override {
    if (audio_ != nullptr) audio_->Resume();
    pacer_.Held(nanos);
    pending_ = true;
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

  void PresentNow(const char* source) override {
    if (screen_->Present(shown_)) {
      frameLog_.Shown(shown_ != nullptr ? shown_->Name() : nullptr, source);
    }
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
  std::unique_ptr<EventPump> pump_;
  Overlay overlay_;
  std::unique_ptr<PauseMenu> menu_;
  ScoreActions scoreActions_;
  std::unique_ptr<ScoresPage> scoresPage_;
  std::unique_ptr<NameEntryPage> namePage_;
  int practiceSpace_ = 0;  // 2: Space to press on the title, 1: to let go
  SettingsStore store_;
  std::string saveProblem_;    // shown on the options screen
  std::string lastSaveError_;  // said on standard error
  mutable std::string unkeptLine_;  // the store's `unkept`, as the options screen says it
  long lastEffect_ = -1;       // the effect last played, heard when its volume changes
  Form* shown_ = nullptr;
  bool quitDelivered_ = false;  // a quit signal was handed to the shown screen
  std::int64_t quitSeenAt_ = -1;  // the reference time the clock first saw it (-1: not yet)
  Pacer pacer_;
  std::int64_t lastPresent_ = 0;
  std::int64_t lastPump_ = 0;
  std::int64_t lastReference_ = 0;
  int waitsSincePump_ = 0;
  bool pending_ = false;  // a form was shown or moved and not presented since
  FrameLog frameLog_;
};

}  // namespace

std::unique_ptr<Backend> CreateBackend(std::string& error, const Settings& settings,
                                       SettingsStore store) {
  NameTheWindows();
  if (!ChooseVideoDriver(error)) return nullptr;
  auto backend = std::make_unique<SdlBackend>(std::move(store));
  if (!backend->Start(settings, error)) return nullptr;
  return backend;
}

}  // namespace host::sdl

namespace host::sdl {

void UseScoreTable(host::Backend& backend, ScoreActions actions) {
  static_cast<SdlBackend&>(backend).UseScoreTable(std::move(actions));
}

namespace {

void SayAll(const scores::Messages& messages) {
  for (const std::string& m : messages) std::fprintf(stderr, "bellfire: %s\n", m.c_str());
}

}  // namespace

ScoreActions TableActions(const std::string& folder, const std::string& lastEntry) {
  ScoreActions actions;
  actions.read = [&folder](scores::Table& table) {
    scores::Messages messages;
    scores::ReadTable(folder, table, messages);
    SayAll(messages);
  };
  actions.named = [&folder, &lastEntry](const std::string& name) {
    scores::Messages messages;
    scores::RenameEntry(folder, lastEntry, name, messages);
    SayAll(messages);
  };
  return actions;
}

void AskName(host::Backend& backend, const std::string& folder, int place, long score,
             scores::Messages& messages) {
  if (place <= 0) return;
  scores::Table table;
  scores::ReadTable(folder, table, messages);
  static_cast<SdlBackend&>(backend).AskName(place, score, table.name);
}

}  // namespace host::sdl
