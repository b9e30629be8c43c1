// Key and controller bindings on the real back end (SDL's dummy drivers): the keys and buttons a
// player bound reach the shown screen as the game's keys they stand for, the keys bound away
// from a game key no longer give it, and a game key held by two keys goes up with the last.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/sdl/sdl_backend.h"
#include "host/sdl/settings_file.h"
#include "tests/sdl/sdl_events.h"

namespace {

using sdl_test::Key;
using sdl_test::VirtualPad;

// The screen on show in both tests. Its log takes one entry for each key it is given, "down" or
// "up" with the game key's code, so "down 38" is Up pressed and "up 32" is Space let go.
class KeyForm : public sdl_test::KeyLogForm {
 public:
  KeyForm() : KeyLogForm("Form1") {}
};

// The bindings as a player would write them.
constexpr const char* kSettings =
    "[keys]\n"
    "Up = W, I\n"             // the arrow is bound away
    "Space = Space, Left Ctrl\n"
    "Z = Z, X\n"              // X is faster as well as...
    "X = X\n"                 // ...slower: one key, two game keys
    "Pause = P\n"
    "[controller]\n"
    "Space = b\n"             // A is bound away
    "Z = +lefttrigger\n"
    "Enter = start, a\n";

// One pump's worth of keyboard events and the log they must leave. The events are all queued
// before the back end runs, so a press and its release can share a step.
struct Step {
  const char* what;
  std::vector<SDL_Event> events;
  std::vector<std::string> expected;
};

// One act of the pad, followed by one pump. Buttons and axes are numbered separately, so the
// action decides how the index is read: 0 is the A button for Button but the left stick's
// horizontal axis for Axis.
struct PadStep {
  const char* what;
  enum { Plug, Button, Axis, Unplug } action;
  int index;
  // For Button, anything but 0 is pressed; for Axis, the raw position from -32768 to 32767. Plug
  // and Unplug ignore it.
  int value;
  std::vector<std::string> expected;
};

// One back end serves the whole suite, while each test has its own form. The back end outlives the
// form, so TearDown unloads the form before it is destroyed.
class Bindings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SDL picks its drivers by these names when it initialises, so they must be set before the
    // back end is created.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    std::vector<std::string> warnings;
    host::sdl::ReadSettings(kSettings, "test", settings_, warnings);
    // A warning would mean that some line of kSettings did not take effect as written. The message
    // is evaluated only on failure, so front() is not called on an empty list.
    ASSERT_TRUE(warnings.empty()) << warnings.front();
    std::string error;
    // The suite takes ownership from the smart pointer here; TearDownTestSuite deletes the back
    // end.
    backend_ = host::sdl::CreateBackend(error, settings_).release();
    ASSERT_NE(backend_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete backend_;
    backend_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(backend_, nullptr);
    backend_->ShowForm(form_);
  }
  void TearDown() override { backend_->UnloadForm(form_); }

  // The events of one pump, and what the screen received.
  std::vector<std::string> Pump(const std::vector<SDL_Event>& events) {
    // Pumping first brings in whatever the drivers still have waiting, so that the flush drops it
    // too and only this step's events can reach the log.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    form_.log.clear();
    for (SDL_Event e : events) EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    backend_->PumpEvents(&form_);
    return form_.log;
  }

  static host::sdl::Settings settings_;
  static host::Backend* backend_;
  KeyForm form_;
};
host::sdl::Settings Bindings::settings_;
host::Backend* Bindings::backend_ = nullptr;

TEST_F(Bindings, BoundKeysPlayTheGameKeysTheyStandFor) {
  // The steps build on each other: a key left down in one is still held in the next. Space and
  // Left Ctrl both press 32 and log it twice; letting Space go logs nothing, as Ctrl still holds
  // it, and letting Ctrl go logs the single "up 32".
  const std::vector<Step> steps = {
      {"W is Up", {Key(SDL_KEYDOWN, SDLK_w), Key(SDL_KEYUP, SDLK_w)}, {"down 38", "up 38"}},
      {"held, it repeats as Up", {Key(SDL_KEYDOWN, SDLK_i), Key(SDL_KEYDOWN, SDLK_i, 1)},
       {"down 38", "down 38"}},
      {"let go", {Key(SDL_KEYUP, SDLK_i)}, {"up 38"}},
      {"the up arrow, bound away, is nothing",
       {Key(SDL_KEYDOWN, SDLK_UP), Key(SDL_KEYUP, SDLK_UP)}, {}},
      {"keys left as they were", {Key(SDL_KEYDOWN, SDLK_DOWN), Key(SDL_KEYUP, SDLK_RETURN)},
       {"down 40", "up 13"}},
      {"a key in no binding keeps its own code",
       {Key(SDL_KEYDOWN, SDLK_a), Key(SDL_KEYUP, SDLK_a), Key(SDL_KEYDOWN, SDLK_ESCAPE)},
       {"down 65", "up 65", "down 27"}},
      {"one key bound to two game keys plays both", {Key(SDL_KEYDOWN, SDLK_x)},
       {"down 90", "down 88"}},
      {"and lets go of both", {Key(SDL_KEYUP, SDLK_x)}, {"up 90", "up 88"}},
      {"two keys for Space: the second adds a press",
       {Key(SDL_KEYDOWN, SDLK_SPACE), Key(SDL_KEYDOWN, SDLK_LCTRL)}, {"down 32", "down 32"}},
      {"Space stays down while the other key holds it", {Key(SDL_KEYUP, SDLK_SPACE)}, {}},
      {"and goes up with the last one", {Key(SDL_KEYUP, SDLK_LCTRL)}, {"up 32"}},
      {"a key let go that was never seen going down lets go all the same",
       {Key(SDL_KEYUP, SDLK_w)}, {"up 38"}},
      {"Space held by one of its keys", {Key(SDL_KEYDOWN, SDLK_LCTRL)}, {"down 32"}},
      {"...is not let go by the other, never pressed", {Key(SDL_KEYUP, SDLK_SPACE)}, {}},
      {"...but by the one that holds it", {Key(SDL_KEYUP, SDLK_LCTRL)}, {"up 32"}},
      {"the key bound to the pause pauses and goes on; nothing between reaches the screen",
       {Key(SDL_KEYDOWN, SDLK_p), Key(SDL_KEYUP, SDLK_p), Key(SDL_KEYDOWN, SDLK_w),
        Key(SDL_KEYDOWN, SDLK_p), Key(SDL_KEYUP, SDLK_p), Key(SDL_KEYUP, SDLK_w)},
       {}},
  };
  // The log is compared in order, so X must give 90 before 88. A failed step does not end the run.
  for (const Step& step : steps) EXPECT_EQ(Pump(step.events), step.expected) << step.what;
}

TEST_F(Bindings, BoundButtonsPlayTheGameKeysTheyStandFor) {
  // Without this hint SDL holds back controller presses while no window of the program has the
  // keyboard focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  constexpr int A = SDL_CONTROLLER_BUTTON_A, B = SDL_CONTROLLER_BUTTON_B,
                Start = SDL_CONTROLLER_BUTTON_START,
                PadLeft = SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                LeftTrigger = SDL_CONTROLLER_AXIS_TRIGGERLEFT, X = SDL_CONTROLLER_AXIS_LEFTX;
  // Here too the state carries over. A and Start both hold Enter: A logs "down 13", Start adds
  // nothing, unlike a second key on the keyboard, and "up 13" comes only when both are up. The
  // last step finds the D-pad's left and the stick still held, hence its two releases.
  const std::vector<PadStep> steps = {
      {"plugged in", PadStep::Plug, 0, 0, {}},
      {"B is Space", PadStep::Button, B, 1, {"down 32"}},
      {"B let go", PadStep::Button, B, 0, {"up 32"}},
      {"A, bound to Enter, is Space no longer", PadStep::Button, A, 1, {"down 13"}},
      {"Start is Enter too: no second press", PadStep::Button, Start, 1, {}},
      {"A let go, Start still holds Enter", PadStep::Button, A, 0, {}},
      {"Start let go", PadStep::Button, Start, 0, {"up 13"}},
      // A virtual pad's trigger runs over the whole axis: -32768 is at rest, 0 half-way.
      {"the left trigger pulled is Z", PadStep::Axis, LeftTrigger, 32767, {"down 90"}},
      {"eased back to half-way: still Z", PadStep::Axis, LeftTrigger, 0, {}},
      {"let go", PadStep::Axis, LeftTrigger, -32768, {"up 90"}},
      {"unbound things keep their default", PadStep::Button, PadLeft, 1, {"down 37"}},
      {"the stick too", PadStep::Axis, X, 30000, {"down 39"}},
      {"unplugged: lets go of what it held", PadStep::Unplug, 0, 0, {"up 37", "up 39"}},
  };
  VirtualPad pad;
  for (const PadStep& step : steps) {
    // The queue is emptied before the pad acts, not after, or the events of the act itself would
    // be lost before the back end saw them.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    form_.log.clear();
    switch (step.action) {
      case PadStep::Plug:
        pad.Plug();
        ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
        break;
      case PadStep::Button: pad.Button(step.index, step.value != 0); break;
      case PadStep::Axis: pad.Axis(step.index, step.value); break;
      case PadStep::Unplug: pad.Unplug(); break;
    }
    backend_->PumpEvents(&form_);
    std::vector<std::string> seen = form_.log;
    std::vector<std::string> expected = step.expected;
    // Sorting both sides leaves the order of events within a step open, such as which of 37 and 39
    // is let go first on unplugging. A missing or repeated entry still fails.
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected) << step.what;
  }
}

}  // namespace
