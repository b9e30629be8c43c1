// A whole game on the real back end (SDL's dummy drivers), played with SDL's virtual game
// controllers only: one pad plugged in before the start works the title screen and starts a game,
// a second one plugged in during the first stage flies the ship and fires, and unplugging it lets go
// of what it held.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/stage_screen.h"
#include "host/backend.h"
#include "host/sdl/sdl_backend.h"
#include "shell/screens.h"
#include "tests/sdl/sdl_events.h"

namespace {

using bellfire::ScreenId;
using sdl_test::VirtualPad;

// What the run saw, checked once the program has ended.
struct Seen {
  std::string titleSoundSwitch;  // after the D-pad pressed down on the title
  int waitBefore = -1, waitAfter = -1;  // around the right shoulder (X) on the title
  bool stageReached = false;
  int heldMoveX = 0, heldActionKey = 0;
  bool missileFlying = false;
  int shipXBefore = 0, shipXAfter = 0;
  int releasedMoveX = -9, releasedActionKey = -9;
  bool timedOut = false;
};

// The SDL back end with a script around its event pump: the pads are worked between pumps, as a
// player's hands would between frames, and the screens are looked at after each pump.
class PlayedWithPads : public host::Backend {
 public:
  PlayedWithPads(host::Backend& real, bellfire::Screens& screens, VirtualPad& first,
                 VirtualPad& second, Seen& seen)
      : real_(real), screens_(screens), first_(first), second_(second), seen_(seen) {}

  void PumpEvents(host::Form* shown) override {
    Script(shown);
    real_.PumpEvents(shown);
    Look();
  }

  void ShowForm(host::Form& form) override { real_.ShowForm(form); }
  void FormMoved(host::Form& form) override { real_.FormMoved(form); }
  void UnloadForm(host::Form& form) override { real_.UnloadForm(form); }
  int ScreenWidthTwips() override { return real_.ScreenWidthTwips(); }
  int ScreenHeightTwips() override { return real_.ScreenHeightTwips(); }
  void MessageBox(const std::string& message, const std::string& title) override {
    real_.MessageBox(message, title);
  }
  void ClockAdvanced(std::int64_t referenceNanos) override { real_.ClockAdvanced(referenceNanos); }
  host::MusicOutput& Music() override { return real_.Music(); }
  bool OpenEffects() override { return real_.OpenEffects(); }
  void CloseEffects() override { real_.CloseEffects(); }
  long CreateEffect(const host::WavSound& sound) override { return real_.CreateEffect(sound); }
  void FreeEffect(long buffer) override { real_.FreeEffect(buffer); }
  void PlayEffect(long buffer) override { real_.PlayEffect(buffer); }
  std::uint32_t TimeOfDaySeed() override { return 1; }

 private:
  enum class Step {
    MusicOff, MusicOffHeld, FasterHeld, StartGame, InStage, PlugSecond, FlyAndFire, Flying,
    Unplug, Released, Done
  };

  bellfire::engine::StageScreen* Stage() {
    bellfire::Screen* current = screens_.Current();
    if (current == nullptr || current->Id() != ScreenId::Form2) return nullptr;
    return static_cast<bellfire::engine::StageScreen*>(current);
  }

  // Moves the pads on; the steps that wait for something move on in Look().
  void Script(host::Form* shown) {
    if (++stepPumps_ > 20000 && step_ != Step::Done) {
      seen_.timedOut = true;
      step_ = Step::Done;
    }
    if (step_ == Step::Done) {
      if (shown != nullptr) shown->Command1_Click();
      return;
    }
    switch (step_) {
      case Step::MusicOff:
        first_.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
        Next(Step::MusicOffHeld);
        break;
      case Step::FasterHeld:
        if (stepPumps_ == 1) {
          seen_.waitBefore = screens_.Game().WaitSetting;
          first_.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
        } else if (stepPumps_ == 100) {
          first_.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
        } else if (stepPumps_ == 200) {
          seen_.waitAfter = screens_.Game().WaitSetting;
          first_.Button(SDL_CONTROLLER_BUTTON_A, true);
          Next(Step::StartGame);
        }
        break;
      case Step::PlugSecond:
        first_.Button(SDL_CONTROLLER_BUTTON_A, false);
        second_.Plug();
        Next(Step::FlyAndFire);
        break;
      case Step::FlyAndFire:
        if (stepPumps_ == 5) {
          seen_.shipXBefore = screens_.Game().PlayerX;
          second_.Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
          second_.Button(SDL_CONTROLLER_BUTTON_A, true);
          Next(Step::Flying);
        }
        break;
      case Step::Unplug:
        second_.Unplug();
        Next(Step::Released);
        break;
      default:
        break;
    }
  }

  void Look() {
    bellfire::engine::StageScreen* stage = Stage();
    switch (step_) {
      case Step::MusicOffHeld:
        if (stepPumps_ == 50) {
          seen_.titleSoundSwitch = screens_.Game().SoundSwitch;
          first_.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
          Next(Step::FasterHeld);
        }
        break;
      case Step::StartGame:
        if (stage != nullptr) {
          seen_.stageReached = true;
          Next(Step::InStage);
        }
        break;
      case Step::InStage:
        // The stage's own loop pumps after its entry sequence.
        if (stage != nullptr && stage->StageClock > 0) Next(Step::PlugSecond);
        break;
      case Step::Flying:
        if (stage == nullptr) break;
        for (int k = 0; k < 4; ++k) {
          if (screens_.Game().MissileActive[k] == 1) seen_.missileFlying = true;
        }
        if (stepPumps_ == 30) {
          seen_.heldMoveX = stage->Input.MoveX;
          seen_.heldActionKey = stage->Input.ActionKey;
          seen_.shipXAfter = screens_.Game().PlayerX;
          Next(Step::Unplug);
        }
        break;
      case Step::Released:
        if (stage != nullptr) {
          seen_.releasedMoveX = stage->Input.MoveX;
          seen_.releasedActionKey = stage->Input.ActionKey;
        }
        Next(Step::Done);
        break;
      default:
        break;
    }
  }

  void Next(Step step) {
    step_ = step;
    stepPumps_ = 0;
  }

  host::Backend& real_;
  bellfire::Screens& screens_;
  VirtualPad& first_;  // plugged in before the program starts
  VirtualPad& second_;  // plugged in during the first stage
  Seen& seen_;
  Step step_ = Step::MusicOff;
  long stepPumps_ = 0;
};

TEST(ControllerGame, APadWorksTheTitleStartsAGameFliesFiresAndLetsGoWhenUnplugged) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("DISPLAY");
  // The dummy display gives no window the focus; pads are read all the same.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  host::SetProgramFolder(BELLFIRE_BIN_DIR);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();

  Seen seen;
  {
    std::unique_ptr<host::Backend> real;
    // Unplugged before the back end ends SDL.
    VirtualPad first, second;
    // Plugged in before the back end starts: it is found among the devices already there.
    first.Plug();
    ASSERT_TRUE(first.Plugged()) << SDL_GetError();
    std::string error;
    real = host::sdl::CreateBackend(error);
    ASSERT_NE(real, nullptr) << error;
    bellfire::GameState game;
    auto screens = std::make_unique<bellfire::Screens>(game);
    PlayedWithPads played(*real, *screens, first, second, seen);
    host::Install(&played);
    bellfire::RunProgram(*screens, ScreenId::Form1, nullptr);
    screens.reset();
    host::Install(nullptr);
  }
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);

  EXPECT_FALSE(seen.timedOut);
  EXPECT_EQ(seen.titleSoundSwitch, "OFF") << "D-pad down is the down arrow on the title";
  EXPECT_EQ(seen.waitAfter, seen.waitBefore + 1) << "the right shoulder is X, with its delay";
  EXPECT_TRUE(seen.stageReached) << "A is Space: a new game";
  EXPECT_EQ(seen.heldMoveX, 1) << "the stick pushed right is the right arrow";
  EXPECT_GT(seen.shipXAfter, seen.shipXBefore);
  EXPECT_EQ(seen.heldActionKey, 1) << "A is Space: fire";
  EXPECT_TRUE(seen.missileFlying);
  EXPECT_EQ(seen.releasedMoveX, 0) << "unplugging lets go of the stick";
  EXPECT_EQ(seen.releasedActionKey, 0) << "unplugging lets go of A";
}

}  // namespace
