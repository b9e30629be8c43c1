// Pausing in the SDL back end, under SDL's dummy drivers: the pause keys and a pad's Back button
// hold the game inside its event pump, nothing the player does meanwhile reaches the screen but
// the quit button, keys let go during the pause are let go when the game goes on, and the window
// shows a notice over the picture that never gets into the screen's own pictures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl/sdl_backend.h"
#include "tests/sdl/sdl_events.h"

namespace {

using host::Rgb;
using sdl_test::GameWindow;
using sdl_test::Key;
using sdl_test::Mouse;

// A playfield with the quit button in it; what reaches the screen goes to `log`.
class PauseForm : public host::Form {
 public:
  PauseForm() : Form("Form2") {
    playfield.Image.Resize(600, 480, Rgb(0, 0, 0));
    playfield.Image.FillBox(200, 200, 399, 299, Rgb(0, 0, 255));
    playfield.SizeToPicture();
    sdl_test::PlaceQuitButton(quit);
    AddPictureBox(playfield);
    AddButton(quit, &playfield);
    Width = 9000;
    Height = 7700;
  }
  void picture1_keydown(int keycode, int) override {
    log.push_back("down " + std::to_string(keycode));
  }
  void picture1_keyup(int keycode, int) override { log.push_back("up " + std::to_string(keycode)); }
  void Command1_Click() override { log.push_back("click"); }

  host::PictureBox playfield;
  host::CommandButton quit;
  std::vector<std::string> log;
};

std::string FrameLogPath() { return testing::TempDir() + "sdl_pause_frames.log"; }

// The sources of the frames logged so far ("pump", "clock", "show", "pause").
std::vector<std::string> FrameSources() {
  std::vector<std::string> sources;
  std::FILE* f = std::fopen(FrameLogPath().c_str(), "r");
  if (f == nullptr) return sources;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    long long at = 0;
    char form[64] = {}, source[64] = {};
    if (std::sscanf(line, "%lld %63s %63s", &at, form, source) == 3) sources.push_back(source);
  }
  std::fclose(f);
  return sources;
}

// A player who waits until the paused picture is on the screen (a "pause" frame after the first
// `seen` frames), looks at the pixel at (300, 240) and then gives `events`. The pump meanwhile
// waits in the pause.
std::thread AnswerThePause(std::size_t seen, std::vector<SDL_Event> events, Uint32* pixel);

// A pixel of the window as shown, as 0xRRGGBB.
Uint32 ShownPixel(int x, int y) {
  SDL_Surface* surface = SDL_GetWindowSurface(GameWindow());
  if (surface == nullptr || x >= surface->w || y >= surface->h) return 0xFFFFFFFF;
  Uint32 pixel = 0;
  SDL_ConvertPixels(1, 1, surface->format->format,
                    static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                        x * surface->format->BytesPerPixel,
                    surface->pitch, SDL_PIXELFORMAT_RGB888, &pixel, 4);
  return pixel & 0xFFFFFF;
}

std::thread AnswerThePause(std::size_t seen, std::vector<SDL_Event> events, Uint32* pixel) {
  return std::thread([seen, events, pixel] {
    for (;;) {
      const std::vector<std::string> sources = FrameSources();
      if (sources.size() > seen && sources.back() == "pause") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (pixel != nullptr) *pixel = ShownPixel(300, 240);
    for (SDL_Event e : events) SDL_PushEvent(&e);
  });
}

// An event of the game's window, or of another window of the program (a message box).
SDL_Event WindowEvent(Uint8 what, bool gameWindow = true) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.windowID = SDL_GetWindowID(GameWindow()) + (gameWindow ? 0 : 100);
  return e;
}

SDL_Event Quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

void Push(const std::vector<SDL_Event>& events) {
  for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void Flush() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// One back end for the suite, as in the game; `settings` as the player set them.
class Pausing : public ::testing::Test {
 protected:
  static void Start(const host::sdl::Settings& settings) {
    std::remove(FrameLogPath().c_str());
    setenv("BELLFIRE_FRAME_LOG", FrameLogPath().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    std::string error;
    backend_ = host::sdl::CreateBackend(error, settings).release();
    unsetenv("BELLFIRE_FRAME_LOG");
    ASSERT_NE(backend_, nullptr) << error;
  }
  static void SetUpTestSuite() { Start({}); }
  static void TearDownTestSuite() {
    delete backend_;
    backend_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(backend_, nullptr);
    backend_->ShowForm(form_);
    backend_->FormMoved(form_);
    backend_->PumpEvents(&form_);
    Flush();
    form_.log.clear();
  }
  void TearDown() override { backend_->UnloadForm(form_); }

  static host::Backend* backend_;
  PauseForm form_;
};
host::Backend* Pausing::backend_ = nullptr;

struct PauseCase {
  const char* what;
  std::vector<SDL_Event> events;  // one pump's worth
  std::vector<std::string> expected;
};

TEST_F(Pausing, ThePauseKeysHoldTheGameAndOnlyTheQuitButtonGetsThrough) {
  // Every case ends its pause (or quits) within its own events (the pump returns only then), and
  // leaves no key held.
  const SDL_Keycode P = SDLK_p, Pause = SDLK_PAUSE, Escape = SDLK_ESCAPE;
  const std::vector<PauseCase> cases = {
      // (Enter in the pause is the pause menu's: it chooses.)
      {"P pauses and P goes on; nothing in between reaches the screen",
       {Key(SDL_KEYDOWN, P), Key(SDL_KEYUP, P), Key(SDL_KEYDOWN, SDLK_SPACE),
        Key(SDL_KEYUP, SDLK_SPACE), Key(SDL_KEYDOWN, SDLK_z), Key(SDL_KEYDOWN, P),
        Key(SDL_KEYUP, P), Key(SDL_KEYUP, SDLK_z)},
       {}},
      {"Pause and Escape do the same, and a held pause key's repeats do nothing",
       {Key(SDL_KEYDOWN, Pause), Key(SDL_KEYDOWN, Pause, 1), Key(SDL_KEYUP, Pause),
        Key(SDL_KEYDOWN, Escape), Key(SDL_KEYUP, Escape), Key(SDL_KEYDOWN, SDLK_z),
        Key(SDL_KEYUP, SDLK_z)},
       {"down 90", "up 90"}},
      {"keys before and after the pause arrive as they came",
       {Key(SDL_KEYDOWN, SDLK_x), Key(SDL_KEYDOWN, P), Key(SDL_KEYDOWN, P), Key(SDL_KEYUP, SDLK_x)},
       {"down 88", "up 88"}},
      {"held into the pause and let go in it: let go when the game goes on",
       {Key(SDL_KEYDOWN, SDLK_LEFT), Key(SDL_KEYDOWN, P), Key(SDL_KEYUP, SDLK_LEFT),
        Key(SDL_KEYDOWN, P), Key(SDL_KEYDOWN, SDLK_SPACE), Key(SDL_KEYUP, SDLK_SPACE)},
       {"down 37", "up 37", "down 32", "up 32"}},
      {"let go and pressed again in the pause: still held",
       {Key(SDL_KEYDOWN, SDLK_RIGHT), Key(SDL_KEYDOWN, P), Key(SDL_KEYUP, SDLK_RIGHT),
        Key(SDL_KEYDOWN, SDLK_RIGHT), Key(SDL_KEYDOWN, P), Key(SDL_KEYUP, SDLK_RIGHT)},
       {"down 39", "up 39"}},
      {"pressed in the pause and let go after it: neither",
       {Key(SDL_KEYDOWN, P), Key(SDL_KEYDOWN, SDLK_UP), Key(SDL_KEYDOWN, P),
        Key(SDL_KEYUP, SDLK_UP), Key(SDL_KEYDOWN, SDLK_UP), Key(SDL_KEYUP, SDLK_UP)},
       {"down 38", "up 38"}},
      {"the quit button quits a paused game",
       {Key(SDL_KEYDOWN, P), Mouse(SDL_MOUSEBUTTONDOWN, 582, 20), Mouse(SDL_MOUSEBUTTONUP, 582, 20)},
       {"click"}},
      {"closing the window quits a paused game", {Key(SDL_KEYDOWN, Escape), Quit()}, {"click"}},
      {"a click beside the quit button does not go on",
       {Key(SDL_KEYDOWN, P), Mouse(SDL_MOUSEBUTTONDOWN, 300, 200),
        Mouse(SDL_MOUSEBUTTONUP, 300, 200), Key(SDL_KEYDOWN, SDLK_SPACE), Key(SDL_KEYDOWN, P),
        Key(SDL_KEYUP, SDLK_SPACE)},
       {}},
      {"the focus lost and back before the next pump: no pause",
       {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
        Key(SDL_KEYDOWN, SDLK_SPACE), Key(SDL_KEYUP, SDLK_SPACE)},
       {"down 32", "up 32"}},
      {"a message box losing the focus: no pause",
       {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, false), Key(SDL_KEYDOWN, SDLK_SPACE),
        Key(SDL_KEYUP, SDLK_SPACE)},
       {"down 32", "up 32"}},
  };
  for (const PauseCase& c : cases) {
    Flush();
    form_.log.clear();
    Push(c.events);
    backend_->PumpEvents(&form_);
    EXPECT_EQ(form_.log, c.expected) << c.what;
  }
}

TEST_F(Pausing, APadsBackButtonPausesAndGoesOn) {
  // The dummy display gives no window the focus; pads are read all the same.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  sdl_test::VirtualPad pad;
  pad.Plug();
  ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
  backend_->PumpEvents(&form_);
  form_.log.clear();
  // Back, then A in the pause, then P: the game goes on and A never reached it.
  pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
  SDL_PumpEvents();
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  SDL_PumpEvents();
  Push({Key(SDL_KEYDOWN, SDLK_p)});
  backend_->PumpEvents(&form_);
  EXPECT_TRUE(form_.log.empty()) << form_.log.front();
  // P, then Back goes on; the A let go afterwards is the one pressed in the pause: nothing.
  pad.Button(SDL_CONTROLLER_BUTTON_BACK, false);
  Push({Key(SDL_KEYDOWN, SDLK_p)});
  SDL_PumpEvents();
  pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
  SDL_PumpEvents();
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  backend_->PumpEvents(&form_);
  EXPECT_TRUE(form_.log.empty()) << form_.log.front();
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  backend_->PumpEvents(&form_);
  EXPECT_EQ(form_.log, std::vector<std::string>{"down 32"});
}

TEST_F(Pausing, ThePausedWindowShowsANoticeThatNeverGetsIntoTheScreensPictures) {
  const std::uint64_t stamp = form_.playfield.Image.Stamp();
  const std::size_t before = FrameSources().size();
  ASSERT_EQ(ShownPixel(300, 240), Rgb(0, 0, 255));
  Uint32 paused = 0;
  std::thread player = AnswerThePause(before, {Key(SDL_KEYDOWN, SDLK_p)}, &paused);
  Push({Key(SDL_KEYDOWN, SDLK_PAUSE)});
  backend_->PumpEvents(&form_);
  player.join();
  EXPECT_NE(paused, Rgb(0, 0, 255)) << "no notice over the middle of the picture";
  EXPECT_EQ(form_.playfield.Image.At(300, 240), Rgb(0, 0, 255));
  EXPECT_EQ(form_.playfield.Image.Stamp(), stamp) << "the notice was drawn into the playfield";
  // Going on shows the picture without it again.
  backend_->PumpEvents(&form_);
  EXPECT_EQ(ShownPixel(300, 240), Rgb(0, 0, 255));
  const std::vector<std::string> sources = FrameSources();
  ASSERT_GT(sources.size(), before);
  EXPECT_EQ(std::vector<std::string>(sources.begin() + static_cast<long>(before), sources.end()),
            (std::vector<std::string>{"pause", "pump"}));
}

TEST_F(Pausing, LosingTheFocusPausesUntilAKeyThatIsOnlyThat) {
  // The key may come before the window hears that it has the focus back: it has.
  std::thread player = AnswerThePause(
      FrameSources().size(),
      {Key(SDL_KEYDOWN, SDLK_LALT), Key(SDL_KEYDOWN, SDLK_TAB, 0, KMOD_LALT),
       Key(SDL_KEYUP, SDLK_LALT), Key(SDL_KEYDOWN, SDLK_SPACE), Key(SDL_KEYUP, SDLK_SPACE)},
      nullptr);
  Push({Key(SDL_KEYDOWN, SDLK_x), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
        Key(SDL_KEYUP, SDLK_x)});
  backend_->PumpEvents(&form_);
  player.join();
  // The pause comes once the pump has seen everything: X was let go before it. Alt (and Alt+Tab)
  // did not go on, Space did and was only that.
  EXPECT_EQ(form_.log, (std::vector<std::string>{"down 88", "up 88"}));
  form_.log.clear();
  // The game goes on without waiting for another key. (SDL hands out what came while the pause
  // waited and what comes after it in two goes: one more pump.)
  Push({Key(SDL_KEYDOWN, SDLK_z), Key(SDL_KEYUP, SDLK_z)});
  backend_->PumpEvents(&form_);
  backend_->PumpEvents(&form_);
  EXPECT_EQ(form_.log, (std::vector<std::string>{"down 90", "up 90"}));
}

// With pausing on focus loss turned off, the game goes on in the background, its pads too.
class PausingOffFocus : public Pausing {
 protected:
  static void SetUpTestSuite() {
    host::sdl::Settings settings;
    settings.pauseOnFocusLoss = false;
    Start(settings);
  }
};

TEST_F(PausingOffFocus, LosingTheFocusDoesNotPauseAndPadsKeepWorking) {
  EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, SDL_FALSE));
  Push({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), Key(SDL_KEYDOWN, SDLK_SPACE)});
  backend_->PumpEvents(&form_);
  EXPECT_EQ(form_.log, std::vector<std::string>{"down 32"});
  // The dummy display gives no window the focus: a pad read here is read in the background.
  sdl_test::VirtualPad pad;
  pad.Plug();
  ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
  backend_->PumpEvents(&form_);
  form_.log.clear();
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);
  backend_->PumpEvents(&form_);
  EXPECT_EQ(form_.log, std::vector<std::string>{"down 13"});
}

}  // namespace
