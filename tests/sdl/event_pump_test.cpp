// The event pump on its own, on SDL's dummy video driver: what it asks of the back end around it
// (presents, redraws, the pause's start and end) and which form the events reach.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/keys.h"
#include "host/sdl/event_pump.h"
#include "tests/sdl/sdl_events.h"

namespace {

using sdl_test::Key;

class LogForm : public host::Form {
 public:
  explicit LogForm(const char* name) : Form(name) {
    picture.Image.Resize(600, 480);
    picture.SizeToPicture();
    sdl_test::PlaceQuitButton(quit);
    AddPictureBox(picture);
    AddButton(quit, &picture);
  }
  void picture1_keydown(int keycode, int) override {
    log.push_back("down " + std::to_string(keycode));
    if (onKey) onKey();
  }
  void picture1_keyup(int keycode, int) override { log.push_back("up " + std::to_string(keycode)); }
  void Command1_Click() override { log.push_back("click"); }

  host::PictureBox picture;
  host::CommandButton quit;
  std::vector<std::string> log;
  std::function<void()> onKey;
};

class FakeHost : public host::sdl::PumpHost {
 public:
  host::Form* ShownForm() override { return shown; }
  void PresentNow(const char* source) override { calls.push_back(std::string("present ") + source); }
  void Redraw() override { calls.push_back("redraw"); }
  void PauseBegan() override { calls.push_back("pause"); }
  void PauseEnded(std::int64_t nanos) override {
    calls.push_back("go on");
    EXPECT_GE(nanos, 0);
  }
  host::Form* shown = nullptr;
  std::vector<std::string> calls;
};

class EventPump : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    std::string error;
    screen_ = new host::sdl::Screen;
    ASSERT_TRUE(screen_->Open(host::sdl::Settings{}, error)) << error;
    controllers_ = new host::sdl::Controllers;
  }
  static void TearDownTestSuite() {
    delete controllers_;
    delete screen_;
    SDL_Quit();
  }
  void SetUp() override {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  static void Push(SDL_Event e) { SDL_PushEvent(&e); }

  static inline host::sdl::Screen* screen_ = nullptr;
  static inline host::sdl::Controllers* controllers_ = nullptr;
  host::sdl::Bindings bindings_ = host::sdl::DefaultBindings();
  FakeHost host_;
};

TEST_F(EventPump, APauseHoldsThePumpAndAsksTheBackEndToHoldTheGame) {
  LogForm form("Form2");
  host_.shown = &form;
  host::sdl::EventPump pump(*screen_, *controllers_, bindings_, true, host_);
  // Space held, P, Space let go in the pause, P again: all queued before the pump.
  Push(Key(SDL_KEYDOWN, SDLK_SPACE));
  Push(Key(SDL_KEYDOWN, SDLK_p));
  Push(Key(SDL_KEYUP, SDLK_p));
  Push(Key(SDL_KEYUP, SDLK_SPACE));
  Push(Key(SDL_KEYDOWN, SDLK_a));  // the player's answer to the pause: never the screen's
  Push(Key(SDL_KEYDOWN, SDLK_p));
  Push(Key(SDL_KEYUP, SDLK_p));
  pump.Pump(&form);
  const std::string space = std::to_string(host::keys::kSpace);
  EXPECT_EQ(form.log, (std::vector<std::string>{"down " + space, "up " + space}));
  ASSERT_GE(host_.calls.size(), 3u);
  EXPECT_EQ(host_.calls.front(), "pause");
  EXPECT_EQ(host_.calls[1], "present pause");
  EXPECT_EQ(host_.calls.back(), "go on");
}

TEST_F(EventPump, EventsAfterAScreenChangedGoToTheNewScreen) {
  LogForm first("Form1"), second("Form2");
  host_.shown = &first;
  first.onKey = [&] { host_.shown = &second; };
  host::sdl::EventPump pump(*screen_, *controllers_, bindings_, true, host_);
  Push(Key(SDL_KEYDOWN, SDLK_RETURN));
  Push(Key(SDL_KEYUP, SDLK_RETURN));
  pump.Pump(&first);
  const std::string enter = std::to_string(host::keys::kEnter);
  EXPECT_EQ(first.log, std::vector<std::string>{"down " + enter});
  EXPECT_EQ(second.log, std::vector<std::string>{"up " + enter});
}

TEST_F(EventPump, TheWindowsOwnEventsAreNotTheScreens) {
  LogForm form("Form2");
  host_.shown = &form;
  host::sdl::EventPump pump(*screen_, *controllers_, bindings_, true, host_);
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(screen_->Window());
  Push(exposed);
  Push(Key(SDL_KEYDOWN, SDLK_F11));
  Push(Key(SDL_KEYUP, SDLK_F11));
  Push(Key(SDL_KEYDOWN, SDLK_RETURN, 0, KMOD_LALT));
  Push(Key(SDL_KEYUP, SDLK_RETURN));  // Alt let go first: still the window's
  pump.Pump(&form);
  EXPECT_TRUE(form.log.empty()) << form.log.front();
  // The exposed window, and whatever the fullscreen switches made the window do: redraws only.
  ASSERT_FALSE(host_.calls.empty());
  for (const std::string& call : host_.calls) EXPECT_EQ(call, "redraw");
  // The desktop's close is the quit button.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  pump.Pump(&form);
  EXPECT_EQ(form.log, std::vector<std::string>{"click"});
}

}  // namespace

namespace {

// After a box of the game's own has been shown, its hidden window keeps SDL from sending SDL_QUIT
// when the desktop closes the game's window: the window's own close event quits, once.
TEST_F(EventPump, ClosingTheWindowQuitsOnceWhateverBoxesWereShown) {
  LogForm form("Form2");
  host_.shown = &form;
  host::sdl::EventPump pump(*screen_, *controllers_, bindings_, true, host_);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(screen_->Window());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
  };
  const Case cases[] = {{"a box was shown: the window's close only", {close}},
                        {"no box: the close and SDL_QUIT", {close, quit}},
                        {"SDL_QUIT alone", {quit}}};
  for (const Case& c : cases) {
    form.log.clear();
    for (SDL_Event e : c.events) SDL_PushEvent(&e);
    pump.Pump(&form);
    EXPECT_EQ(form.log, std::vector<std::string>{"click"}) << c.what;
  }
}

}  // namespace
