// The SDL back end under SDL's dummy drivers: the window's placement and content, keys, game
// controllers and the quit button reaching the shown form, the clock keeping the reference
// machine's pace, the sounds behind the MCI service and the effect wrapper, the game's own message
// box, and the one-line refusal to start without a display.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl/message_box.h"
#include "host/sdl/real_clock.h"
#include "host/sdl/sdl_backend.h"
#include "tests/sdl/sdl_events.h"

namespace {

using host::Rgb;
using sdl_test::GameWindow;
using sdl_test::Key;
using sdl_test::Mouse;
using sdl_test::VirtualPad;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kMs = 1'000'000;

// A stage-like screen: the playfield with the quit button and a stretched image inside it, a
// hidden sprite, and a label in the status line.
class TestForm : public host::Form {
 public:
  TestForm() : Form("Form2") {
    playfield.Image.Resize(600, 480, Rgb(0, 0, 0));
    playfield.Image.FillBox(10, 10, 49, 49, Rgb(255, 0, 0));
    playfield.SizeToPicture();
    sprite.Image.Resize(60, 60, Rgb(0, 255, 0));
    sprite.SizeToPicture();
    sprite.Left = 200;
    sprite.Top = 200;
    sprite.Visible = false;
    ship.Resize(4, 4, Rgb(255, 255, 0));
    image.Source = &ship;
    image.Left = 400;
    image.Top = 100;
    image.Width = 40;
    image.Height = 40;
    score.Left = 100;
    score.Top = 480;
    score.Width = 177;
    score.Height = 33;
    score.Caption = "12345";
    sdl_test::PlaceQuitButton(quit);
    AddPictureBox(playfield);
    AddPictureBox(sprite);
    AddButton(quit, &playfield);
    AddImage(image, &playfield);
    AddLabel(score);
  }

  void picture1_keydown(int keycode, int) override {
    log.push_back("down " + std::to_string(keycode));
  }
  void picture1_keyup(int keycode, int) override {
    log.push_back("up " + std::to_string(keycode));
  }
  void Command1_Click() override { log.push_back("click"); }

  host::PictureBox playfield, sprite;
  host::Picture ship;
  host::ImageControl image;
  host::Label score;
  host::CommandButton quit;
  std::vector<std::string> log;
};

// The frame log the back end writes when BELLFIRE_FRAME_LOG names a file.
std::string FrameLogPath() { return testing::TempDir() + "sdl_smoke_frames.log"; }

// The frames shown since the last call, as the source of each ("pump", "clock").
std::vector<std::string> NewFrames() {
  static long seen = 0;
  std::vector<std::string> sources;
  std::FILE* f = std::fopen(FrameLogPath().c_str(), "r");
  if (f == nullptr) return sources;
  char line[256];
  long n = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (n++ < seen) continue;
    char form[64] = {}, source[64] = {};
    long long at = 0;
    if (std::sscanf(line, "%lld %63s %63s", &at, form, source) == 3) sources.push_back(source);
  }
  std::fclose(f);
  seen = n;
  return sources;
}

// The window as shown: its surface's pixels as 0xRRGGBB.
std::vector<Uint32> ShownPixels(SDL_Window* window, int& w, int& h) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  std::vector<Uint32> pixels;
  if (surface == nullptr) return pixels;
  w = surface->w;
  h = surface->h;
  pixels.resize(static_cast<std::size_t>(w) * h);
  SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                    SDL_PIXELFORMAT_RGB888, pixels.data(), w * 4);
  for (Uint32& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

class SdlBackend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("BELLFIRE_FRAME_LOG", FrameLogPath().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // No X server is used; without one, nothing starts a session bus on its behalf either.
    if (const char* display = std::getenv("DISPLAY")) savedDisplay_ = display;
    unsetenv("DISPLAY");
    std::string error;
    backend_ = host::sdl::CreateBackend(error).release();
    unsetenv("BELLFIRE_FRAME_LOG");
    ASSERT_NE(backend_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete backend_;
    backend_ = nullptr;
    if (!savedDisplay_.empty()) setenv("DISPLAY", savedDisplay_.c_str(), 1);
  }
  void SetUp() override {
    ASSERT_NE(backend_, nullptr);
    backend_->ShowForm(form_);
    form_.Left = backend_->ScreenWidthTwips() / 2 - 4500;
    form_.Top = backend_->ScreenHeightTwips() / 2 - 3850;
    form_.Width = 9000;
    form_.Height = 7700;
    backend_->FormMoved(form_);
  }
  void TearDown() override { backend_->UnloadForm(form_); }

  // The reference clock runs on from test to test, as it does in the game.
  static void Advance(std::int64_t nanos) { backend_->ClockAdvanced(ref_ += nanos); }
  // Real time level with the reference clock: whatever lateness was banked is spent (what is
  // left is how late the machine wakes the thread from the clock's sleep).
  static void CatchUp() {
    Advance(0);
    Advance(60 * kMs);
  }

  static host::Backend* backend_;
  static std::int64_t ref_;
  static std::string savedDisplay_;
  TestForm form_;
};
host::Backend* SdlBackend::backend_ = nullptr;
std::int64_t SdlBackend::ref_ = 0;
std::string SdlBackend::savedDisplay_;

TEST_F(SdlBackend, PlacesTheWindowInTwipsAndDrawsTheVisibleControls) {
  // SDL's dummy display has no density: the standard 15 twips per pixel.
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  EXPECT_EQ(backend_->ScreenWidthTwips(), mode.w * 15);
  EXPECT_EQ(backend_->ScreenHeightTwips(), mode.h * 15);

  SDL_Window* window = GameWindow();
  ASSERT_NE(window, nullptr);
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowPosition(window, &x, &y);
  EXPECT_EQ(w, 9000 / 15);
  EXPECT_EQ(h, 7700 / 15);
  EXPECT_EQ(x, form_.Left / 15);
  EXPECT_EQ(y, form_.Top / 15);

  // Shown at the first pump after the set-up.
  backend_->PumpEvents(&form_);
  std::vector<Uint32> pixels = ShownPixels(window, w, h);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(600 * 513));
  auto at = [&](int px, int py) { return pixels[static_cast<std::size_t>(py) * w + px]; };
  EXPECT_EQ(at(30, 30), form_.playfield.Image.At(30, 30)) << "the playfield's picture";
  EXPECT_EQ(at(230, 230), form_.playfield.Image.At(230, 230)) << "no hidden sprite over it";
  EXPECT_EQ(at(420, 120), form_.ship.At(0, 0)) << "the stretched image inside the playfield";
  EXPECT_EQ(at(50, 500), host::kWindowFill) << "the window's fill beside the status line";
  EXPECT_NE(at(101 + 176 / 2, 482), host::kWindowFill) << "the label";
  EXPECT_EQ(at(100, 481), Rgb(0, 0, 0)) << "the label's border";
  EXPECT_EQ(at(573, 3), Rgb(240, 240, 240)) << "the quit button's face";
}

TEST_F(SdlBackend, ShowsTheFirstPictureOnceTheFormIsSetUp) {
  // A screen shows its window, places it, and only then places its controls: the first picture
  // the player sees has them in place.
  TestForm next;
  next.quit.Left = 0;
  NewFrames();
  backend_->ShowForm(next);
  next.Width = 9000;
  next.Height = 7700;
  backend_->FormMoved(next);
  next.quit.Left = 570;
  next.playfield.Image.FillBox(0, 0, 40, 40, Rgb(0, 0, 255));
  EXPECT_TRUE(NewFrames().empty()) << "shown before its controls were placed";
  Advance(250'000);  // the screen's first wait (its music starting, its first frame)
  EXPECT_EQ(NewFrames(), std::vector<std::string>{"clock"});
  int w = 0, h = 0;
  std::vector<Uint32> pixels = ShownPixels(GameWindow(), w, h);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(600 * 513));
  EXPECT_EQ(pixels[20 * 600 + 20], Rgb(0, 0, 255));
  EXPECT_EQ(pixels[3 * 600 + 573], Rgb(240, 240, 240)) << "the quit button in its place";
  backend_->UnloadForm(next);
}

TEST_F(SdlBackend, ShowsEachFrameThatChangedAndEveryStepOfALoopThatDoesNotPump) {
  auto wait = [](std::int64_t nanos) { Advance(nanos); };
  // A stage frame's pause before its pump. On a busy machine the clock may run late and then not
  // sleep at all, which would bring two pumps closer than the shortest present interval; the real
  // sleep keeps them a frame apart as on a player's machine.
  auto framePause = [&] {
    wait(15 * kMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(11));
  };
  CatchUp();
  int colour = 0;
  auto draw = [&] { form_.playfield.Image.FillBox(0, 0, 9, 9, Rgb(0, 0, ++colour)); };
  backend_->PumpEvents(&form_);
  NewFrames();

  // Stage frames: one frame pause between two pumps, a picture shown at each pump.
  for (int frame = 0; frame < 5; ++frame) {
    draw();
    framePause();
    backend_->PumpEvents(&form_);
  }
  EXPECT_EQ(NewFrames(), std::vector<std::string>(5, "pump"));

  // Nothing changed: nothing to show.
  wait(15 * kMs);
  backend_->PumpEvents(&form_);
  EXPECT_TRUE(NewFrames().empty());

  // Whatever changed reaches the window, and only a change does.
  struct Change {
    const char* what;
    std::function<void()> make;
    int x, y;  // a pixel that shows it (x < 0: none to look at)
    host::Colour expected;
  };
  const std::vector<Change> changes = {
      {"a sprite shown", [&] { form_.sprite.Visible = true; }, 230, 230, Rgb(0, 255, 0)},
      {"a sprite's picture", [&] { form_.sprite.Image.FillBox(0, 0, 9, 9, Rgb(9, 9, 9)); }, 205,
       205, Rgb(9, 9, 9)},
      {"a control moved", [&] { form_.sprite.Left = 300; }, 305, 205, Rgb(9, 9, 9)},
      {"the stretched image's picture", [&] { form_.ship.FillBox(0, 0, 3, 3, Rgb(1, 2, 3)); },
       420, 120, Rgb(1, 2, 3)},
      {"a caption", [&] { form_.score.Caption = "1"; }, -1, 0, 0},
  };
  for (const Change& change : changes) {
    change.make();
    framePause();
    backend_->PumpEvents(&form_);
    EXPECT_EQ(NewFrames().size(), 1u) << change.what;
    int w = 0, h = 0;
    const std::vector<Uint32> pixels = ShownPixels(GameWindow(), w, h);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(600 * 513));
    if (change.x >= 0) {
      EXPECT_EQ(pixels[static_cast<std::size_t>(change.y) * w + change.x], change.expected)
          << change.what;
    }
    wait(15 * kMs);
    backend_->PumpEvents(&form_);
    EXPECT_TRUE(NewFrames().empty()) << change.what << ": shown again without a change";
  }

  // The fly-in: steps of one frame pause each and no pump; from the second pause on, each shows
  // the step before it.
  for (int step = 0; step < 6; ++step) {
    draw();
    wait(15 * kMs);
  }
  EXPECT_EQ(NewFrames(), std::vector<std::string>(5, "clock"));
}

// Pushes events, pumps once, and says what reached the form.
struct EventCase {
  const char* what;
  std::vector<SDL_Event> events;
  std::vector<std::string> expected;
};

SDL_Event Quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

TEST_F(SdlBackend, DeliversKeysClicksAndTheDesktopsCloseToTheShownForm) {
  // The quit button sits at (570,0)-(594,40) inside the playfield at (0,0).
  const std::vector<EventCase> cases = {
      {"space", {Key(SDL_KEYDOWN, SDLK_SPACE), Key(SDL_KEYUP, SDLK_SPACE)}, {"down 32", "up 32"}},
      {"held key repeats",
       {Key(SDL_KEYDOWN, SDLK_x), Key(SDL_KEYDOWN, SDLK_x, 1)},
       {"down 88", "down 88"}},
      {"game keys",
       {Key(SDL_KEYDOWN, SDLK_RETURN), Key(SDL_KEYDOWN, SDLK_LEFT), Key(SDL_KEYDOWN, SDLK_UP),
        Key(SDL_KEYDOWN, SDLK_RIGHT), Key(SDL_KEYDOWN, SDLK_DOWN), Key(SDL_KEYUP, SDLK_z)},
       {"down 13", "down 37", "down 38", "down 39", "down 40", "up 90"}},
      {"other keys keep their own codes",
       {Key(SDL_KEYDOWN, SDLK_a), Key(SDL_KEYDOWN, SDLK_5), Key(SDL_KEYDOWN, SDLK_TAB)},
       {"down 65", "down 53", "down 9"}},
      {"quit button",
       {Mouse(SDL_MOUSEBUTTONDOWN, 582, 20), Mouse(SDL_MOUSEBUTTONUP, 582, 20)},
       {"click"}},
      {"released off the button",
       {Mouse(SDL_MOUSEBUTTONDOWN, 582, 20), Mouse(SDL_MOUSEBUTTONUP, 300, 20)},
       {}},
      {"pressed off the button",
       {Mouse(SDL_MOUSEBUTTONDOWN, 560, 20), Mouse(SDL_MOUSEBUTTONUP, 582, 20)},
       {}},
      {"window closed by the desktop", {Quit()}, {"click"}},
  };
  for (const EventCase& c : cases) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    form_.log.clear();
    for (SDL_Event e : c.events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    backend_->PumpEvents(&form_);
    EXPECT_EQ(form_.log, c.expected) << c.what;
  }
  // A hidden or disabled button, or one in a hidden box, takes no click (the stage 7 ending).
  for (bool host::Control::*property : {&host::Control::Visible, &host::Control::Enabled}) {
    for (host::Control* control : {static_cast<host::Control*>(&form_.quit),
                                   static_cast<host::Control*>(&form_.playfield)}) {
      control->*property = false;
      form_.log.clear();
      for (SDL_Event e : {Mouse(SDL_MOUSEBUTTONDOWN, 582, 20), Mouse(SDL_MOUSEBUTTONUP, 582, 20)}) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
      }
      backend_->PumpEvents(&form_);
      EXPECT_TRUE(form_.log.empty());
      control->*property = true;
    }
  }
}

// One step of a player's hands on up to two pads, then one event pump.
struct PadStep {
  const char* what;
  int pad;
  enum { Plug, Unplug, Button, Axis } action;
  int index;  // button or axis (Plug: a button held while plugging in, when value is 1)
  int value;
  std::vector<std::string> expected;
};

TEST_F(SdlBackend, GameControllersPressAndReleaseTheKeysTheyStandFor) {
  // The dummy display gives no window the focus; pads are read all the same.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  constexpr int A = SDL_CONTROLLER_BUTTON_A, Start = SDL_CONTROLLER_BUTTON_START,
                LB = SDL_CONTROLLER_BUTTON_LEFTSHOULDER, RB = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                B = SDL_CONTROLLER_BUTTON_B, PadLeft = SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                PadRight = SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadUp = SDL_CONTROLLER_BUTTON_DPAD_UP,
                PadDown = SDL_CONTROLLER_BUTTON_DPAD_DOWN, X = SDL_CONTROLLER_AXIS_LEFTX,
                Y = SDL_CONTROLLER_AXIS_LEFTY, RightX = SDL_CONTROLLER_AXIS_RIGHTX;
  const std::vector<PadStep> steps = {
      {"plugged in", 0, PadStep::Plug, 0, 0, {}},
      {"A is Space", 0, PadStep::Button, A, 1, {"down 32"}},
      {"A let go", 0, PadStep::Button, A, 0, {"up 32"}},
      {"Start is Enter", 0, PadStep::Button, Start, 1, {"down 13"}},
      {"Start let go", 0, PadStep::Button, Start, 0, {"up 13"}},
      {"left shoulder is Z", 0, PadStep::Button, LB, 1, {"down 90"}},
      {"right shoulder is X", 0, PadStep::Button, RB, 1, {"down 88"}},
      {"left shoulder let go", 0, PadStep::Button, LB, 0, {"up 90"}},
      {"right shoulder let go", 0, PadStep::Button, RB, 0, {"up 88"}},
      {"other buttons are nothing", 0, PadStep::Button, B, 1, {}},
      {"the right stick is nothing", 0, PadStep::Axis, RightX, 30000, {}},
      {"D-pad up", 0, PadStep::Button, PadUp, 1, {"down 38"}},
      {"D-pad up let go", 0, PadStep::Button, PadUp, 0, {"up 38"}},
      {"D-pad down", 0, PadStep::Button, PadDown, 1, {"down 40"}},
      {"D-pad down let go", 0, PadStep::Button, PadDown, 0, {"up 40"}},
      {"D-pad left", 0, PadStep::Button, PadLeft, 1, {"down 37"}},
      {"the stick left as well: one key", 0, PadStep::Axis, X, -30000, {}},
      {"D-pad let go, stick still left", 0, PadStep::Button, PadLeft, 0, {}},
      {"stick back in the middle", 0, PadStep::Axis, X, 0, {"up 37"}},
      {"inside the dead zone", 0, PadStep::Axis, X, 10000, {}},
      {"half-way right", 0, PadStep::Axis, X, 20000, {"down 39"}},
      {"eased back a little: still right", 0, PadStep::Axis, X, 14000, {}},
      {"back inside: let go", 0, PadStep::Axis, X, 11000, {"up 39"}},
      {"right", 0, PadStep::Axis, X, 32767, {"down 39"}},
      {"straight over to the left", 0, PadStep::Axis, X, -32768, {"up 39", "down 37"}},
      {"stick up is the up arrow", 0, PadStep::Axis, Y, -25000, {"down 38"}},
      {"D-pad right while the stick holds left: the last event wins", 0, PadStep::Button,
       PadRight, 1, {"down 39"}},
      {"a second pad, plugged in with its A held", 1, PadStep::Plug, A, 1, {"down 32"}},
      {"the first pad's A as well: one key", 0, PadStep::Button, A, 1, {}},
      {"unplugged: lets go of what only it held", 0, PadStep::Unplug, 0, 0,
       {"up 37", "up 38", "up 39"}},
      {"the second pad unplugged", 1, PadStep::Unplug, 0, 0, {"up 32"}},
  };
  VirtualPad pads[2];
  for (const PadStep& step : steps) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    form_.log.clear();
    VirtualPad& pad = pads[step.pad];
    switch (step.action) {
      case PadStep::Plug:
        pad.Plug();
        ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
        if (step.value != 0) pad.Button(step.index, true);
        break;
      case PadStep::Unplug: pad.Unplug(); break;
      case PadStep::Button: pad.Button(step.index, step.value != 0); break;
      case PadStep::Axis: pad.Axis(step.index, step.value); break;
    }
    backend_->PumpEvents(&form_);
    std::vector<std::string> seen = form_.log;
    std::vector<std::string> expected = step.expected;
    // Unplugging lets go of everything at once, in no particular order.
    if (step.action == PadStep::Unplug) {
      std::sort(seen.begin(), seen.end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(seen, expected) << step.what;
  }
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST_F(SdlBackend, RealTimeKeepsUpWithTheReferenceClockWithoutBankingLateness) {
  // How late real time runs after a sleep depends on how soon the machine wakes the thread, so
  // each part starts from the one state the clock defines exactly: after a stall longer than the
  // most lateness it banks, the clock counts itself exactly that much late as of the call that
  // follows the stall. The times are taken before that call, so a thread that loses the processor
  // anywhere can only make them longer.
  auto stall = [] {
    Advance(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };

  // A long stall (a message box, a slow disk) is not made up by running fast afterwards: of
  // 100 ms of reference time only the 50 ms banked may pass without real time.
  stall();
  Clock::time_point start = Clock::now();
  Advance(0);
  Advance(100 * kMs);
  EXPECT_GE(MillisecondsSince(start), 49.0) << "the stall's lateness was banked";

  // Once the bank is spent, real time keeps up with the reference clock to within the millisecond
  // the clock lets it run behind.
  stall();
  start = Clock::now();
  Advance(0);
  Advance(50 * kMs);
  for (int i = 0; i < 30; ++i) Advance(1 * kMs);
  EXPECT_GE(MillisecondsSince(start), 29.0) << "30 ms of reference time took less real time";
}

// Clocks whose sleep fails: until a time only, or every way of it.
int FailsUntilATime(clockid_t clock, int flags, const timespec* time, timespec* left) {
  return (flags & TIMER_ABSTIME) != 0 ? EINVAL : clock_nanosleep(clock, flags, time, left);
}
int AlwaysFails(clockid_t, int, const timespec*, timespec*) { return EPERM; }

TEST_F(SdlBackend, AClockWhoseSleepFailsStillKeepsTheGameAtItsSpeed) {
  struct Case {
    const char* what;
    host::sdl::ClockSleep sleep;
  };
  const Case cases[] = {{"the sleep until a time fails", FailsUntilATime},
                        {"every clock sleep fails", AlwaysFails}};
  for (const Case& c : cases) {
    host::sdl::UseClockSleep(c.sleep);
    // As in the test above: from a stall, the bank spent, then 30 ms of reference time.
    Advance(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Clock::time_point start = Clock::now();
    Advance(0);
    Advance(50 * kMs);
    for (int i = 0; i < 30; ++i) Advance(1 * kMs);
    EXPECT_GE(MillisecondsSince(start), 29.0) << c.what << ": the game ran unthrottled";
  }
  host::sdl::UseClockSleep(nullptr);
}

// A WAV image's samples: `seconds` of a square wave, 8-bit mono at 11025 Hz.
std::vector<unsigned char> SquareWave(double seconds) {
  std::vector<unsigned char> samples(static_cast<std::size_t>(11025 * seconds));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 20) % 2 ? 200 : 56;
  return samples;
}

int PlayingChannels() { return Mix_Playing(-1); }

// WAV music plays as the mixer's music, MIDI through the synthesiser on the mixer's music hook.
bool MusicPlaying() { return Mix_PlayingMusic() != 0 || Mix_GetMusicHookData() != nullptr; }

TEST_F(SdlBackend, EffectsPlayConvertedCopiesAndStopOnceFreed) {
  // The dummy driver is no sound device: the wrapper must say so.
  EXPECT_FALSE(backend_->OpenEffects());

  std::vector<unsigned char> samples = SquareWave(0.5);
  host::WavSound sound;
  sound.channels = 1;
  sound.sampleRate = 11025;
  sound.bitsPerSample = 8;
  sound.samples = samples.data();
  sound.sampleBytes = samples.size();
  const long first = backend_->CreateEffect(sound);
  const long second = backend_->CreateEffect(sound);
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
  EXPECT_NE(first, second);
  samples.assign(samples.size(), 0);  // the buffers keep their own copies

  backend_->PlayEffect(first);
  backend_->PlayEffect(second);
  EXPECT_EQ(PlayingChannels(), 2);
  // Played in the mixer's own format: half a second of it.
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
  const double expectedBytes = 0.5 * frequency * channels * SDL_AUDIO_BITSIZE(format) / 8;
  for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
    if (Mix_Playing(channel) == 0) continue;
    EXPECT_NEAR(Mix_GetChunk(channel)->alen, expectedBytes, expectedBytes * 0.01);
    EXPECT_NE(Mix_GetChunk(channel)->abuf[100], 0);
  }

  // Freeing a playing buffer stops it at the next play (which takes its channel over when it
  // plays the effect again).
  backend_->FreeEffect(first);
  backend_->PlayEffect(first);  // freed: nothing
  EXPECT_EQ(PlayingChannels(), 1) << "freeing a playing buffer stops it";
  backend_->PlayEffect(0);
  backend_->FreeEffect(0);
  EXPECT_EQ(PlayingChannels(), 1);
  backend_->FreeEffect(second);
  backend_->PlayEffect(0);
  EXPECT_EQ(PlayingChannels(), 0);
}

// A one-second file of each kind the MCI service opens.
void WriteWav(const std::string& path) {
  const std::vector<unsigned char> samples = SquareWave(1.0);
  const auto size = static_cast<std::uint32_t>(samples.size());
  auto u32 = [](std::uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  std::string image = "RIFF" + u32(36 + size) + "WAVEfmt " + u32(16) +
                      std::string("\x01\x00\x01\x00", 4) + u32(11025) + u32(11025) +
                      std::string("\x01\x00\x08\x00", 4) + "data" + u32(size);
  image.append(samples.begin(), samples.end());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(image.data(), 1, image.size(), f);
  std::fclose(f);
}

void WriteMidi(const std::string& path) {
  // Format 0, 96 ticks a beat at the default tempo: one note of four beats, then end of track.
  const unsigned char track[] = {0x00, 0x90, 60, 100, 0x83, 0x00, 0x80, 60, 0,
                                 0x00, 0xFF, 0x2F, 0x00};
  std::string image("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0", 21);
  image.push_back(static_cast<char>(sizeof(track)));
  image.append(reinterpret_cast<const char*>(track), sizeof(track));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(image.data(), 1, image.size(), f);
  std::fclose(f);
}

TEST_F(SdlBackend, MusicPlaysWaveAndMidiFilesAndStops) {
  const std::string folder = testing::TempDir();
  struct { const char* name; void (*write)(const std::string&); } files[] = {
      {"sdl_smoke.wav", WriteWav}, {"sdl_smoke.mid", WriteMidi}};
  host::MusicOutput& music = backend_->Music();
  for (const auto& file : files) {
    const std::string path = folder + file.name;
    file.write(path);
    music.Open(path);
    music.PlayFromStart();
    EXPECT_TRUE(MusicPlaying()) << file.name;
    music.Stop();
    EXPECT_FALSE(MusicPlaying()) << file.name;
    music.PlayFromStart();
    EXPECT_TRUE(MusicPlaying()) << file.name << " played again";
    music.Close();
    EXPECT_FALSE(MusicPlaying()) << file.name << " closed";
    std::remove(path.c_str());
  }
  // A file that is not there: silence, and the calls still work.
  music.Open(folder + "no such music.mid");
  music.PlayFromStart();
  EXPECT_FALSE(MusicPlaying());
  music.Close();
}

const char kNoSound[] = "Direct Soundインターフェースが作成できません。";

std::vector<Uint32> ReadWindow(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  std::vector<Uint32> pixels(static_cast<std::size_t>(w) * h);
  SDL_RenderReadPixels(SDL_GetRenderer(window), nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(),
                       w * 4);
  for (Uint32& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// Pixels of `rect` darker than mid-grey: text drawn there.
int DarkPixels(const std::vector<Uint32>& pixels, int width, const SDL_Rect& rect) {
  int dark = 0;
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    for (int x = rect.x; x < rect.x + rect.w; ++x) {
      const Uint32 p = pixels[static_cast<std::size_t>(y) * width + x];
      if (((p >> 16) & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128) ++dark;
    }
  }
  return dark;
}

TEST_F(SdlBackend, OwnMessageBoxShowsTheTitleASignTheMessageAndOkOverTheGame) {
  SDL_Window* game = GameWindow();
  ASSERT_NE(game, nullptr);
  host::sdl::OwnMessageBox box;
  std::string error;
  ASSERT_TRUE(box.Open(kNoSound, "VbDSnd.Dll", game, 1, error)) << error;
  EXPECT_STREQ(SDL_GetWindowTitle(box.Window()), "VbDSnd.Dll");
  int w = 0, h = 0, x = 0, y = 0, gx = 0, gy = 0;
  SDL_GetWindowSize(box.Window(), &w, &h);
  SDL_GetWindowPosition(box.Window(), &x, &y);
  SDL_GetWindowPosition(game, &gx, &gy);
  EXPECT_EQ(x + w / 2, gx + 300) << "centred over the game's window";
  EXPECT_NEAR(y + h / 2, gy + 256, 1);

  box.Draw();
  const std::vector<Uint32> pixels = ReadWindow(box.Window());
  auto at = [&](int px, int py) { return pixels[static_cast<std::size_t>(py) * w + px]; };
  const SDL_Rect sign = box.Sign(), text = box.Text(), ok = box.OkButton();
  EXPECT_EQ(at(sign.x + sign.w / 4, sign.y + sign.h * 3 / 4), Rgb(255, 204, 0)) << "yellow sign";
  EXPECT_EQ(at(sign.x + sign.w / 2, sign.y + sign.h / 2), Rgb(0, 0, 0)) << "its mark";
  EXPECT_EQ(at(sign.x + 1, sign.y + 1), Rgb(240, 240, 240)) << "on the box's face";
  // The whole message on one line in the game's 9 pt font, beside the sign, inside the box.
  EXPECT_GT(text.w, 200);
  EXPECT_LT(text.h, 24);
  EXPECT_GE(text.x, sign.x + sign.w);
  EXPECT_LE(text.x + text.w, w);
  EXPECT_GT(DarkPixels(pixels, w, text), 200) << "the message is drawn";
  // OK below, centred, with its caption.
  EXPECT_GT(ok.y, text.y + text.h);
  EXPECT_NEAR(ok.x + ok.w / 2, w / 2, 1);
  EXPECT_LE(ok.y + ok.h, h);
  const SDL_Rect caption{ok.x + 4, ok.y + 4, ok.w - 8, ok.h - 8};
  EXPECT_GT(DarkPixels(pixels, w, caption), 20) << "OK";
}

SDL_Event MouseIn(Uint32 type, SDL_Window* window, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = SDL_GetWindowID(window);
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e = Mouse(type, x, y);
    e.button.windowID = SDL_GetWindowID(window);
  }
  return e;
}

TEST_F(SdlBackend, OwnMessageBoxClosesOnEnterSpaceEscapeOrAClickOnOk) {
  struct Case {
    const char* what;
    bool closes;
  };
  const Case cases[] = {
      {"Enter", true},
      {"keypad Enter", true},
      {"Space", true},
      {"Escape", true},
      {"Space still held from the game (a repeat)", false},
      {"another key", false},
      {"Enter released (pressed before the box)", false},
      {"click on OK", true},
      {"pressed on OK, dragged off and released", false},
      {"pressed beside OK, released on it", false},
      {"closed by the desktop", true},
      // Space still down from the game as the box opens: SDL lets go of it as the game's window
      // loses the focus and presses it again as the box gains it.
      {"held Space pressed again by SDL", false},
      {"held Space released in the box and pressed", true},
      {"held Space released in the game's window, which kept the focus, and pressed", true},
      {"held Space, Enter pressed", true},
  };
  for (const Case& c : cases) {
    const std::string what = c.what;
    Uint8 keys[SDL_NUM_SCANCODES] = {};
    if (what.rfind("held Space", 0) == 0) keys[SDL_SCANCODE_SPACE] = 1;
    host::sdl::OwnMessageBox box;
    std::string error;
    ASSERT_TRUE(box.Open(kNoSound, "VbDSnd.Dll", nullptr, 1, error, keys)) << error;
    SDL_Window* window = box.Window();
    const SDL_Rect ok = box.OkButton();
    const int okX = ok.x + ok.w / 2, okY = ok.y + ok.h / 2;
    std::vector<SDL_Event> events;
    if (what == "Enter") events = {Key(SDL_KEYDOWN, SDLK_RETURN)};
    if (what == "keypad Enter") events = {Key(SDL_KEYDOWN, SDLK_KP_ENTER)};
    if (what == "Space") events = {Key(SDL_KEYDOWN, SDLK_SPACE)};
    if (what == "Escape") events = {Key(SDL_KEYDOWN, SDLK_ESCAPE)};
    if (what.rfind("Space still", 0) == 0) events = {Key(SDL_KEYDOWN, SDLK_SPACE, 1)};
    if (what == "another key") events = {Key(SDL_KEYDOWN, SDLK_a), Key(SDL_KEYUP, SDLK_a)};
    if (what.rfind("Enter released", 0) == 0) events = {Key(SDL_KEYUP, SDLK_RETURN)};
    if (what == "click on OK") {
      events = {MouseIn(SDL_MOUSEBUTTONDOWN, window, okX, okY),
                MouseIn(SDL_MOUSEBUTTONUP, window, okX, okY)};
    }
    if (what.rfind("pressed on OK", 0) == 0) {
      events = {MouseIn(SDL_MOUSEBUTTONDOWN, window, okX, okY),
                MouseIn(SDL_MOUSEMOTION, window, okX, ok.y - 5),
                MouseIn(SDL_MOUSEBUTTONUP, window, okX, ok.y - 5)};
    }
    if (what.rfind("pressed beside", 0) == 0) {
      events = {MouseIn(SDL_MOUSEBUTTONDOWN, window, ok.x - 5, okY),
                MouseIn(SDL_MOUSEBUTTONUP, window, okX, okY)};
    }
    if (what == "closed by the desktop") {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = SDL_GetWindowID(window);
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      events = {e};
    }
    // Each event with the window that has the keyboard focus as it is handled.
    std::vector<SDL_Window*> focus(events.size(), window);
    if (keys[SDL_SCANCODE_SPACE] != 0) {
      SDL_Window* game = GameWindow();
      auto in = [](SDL_Event e, SDL_Window* w) {
        e.key.windowID = SDL_GetWindowID(w);
        return e;
      };
      const SDL_Event up = Key(SDL_KEYUP, SDLK_SPACE), down = Key(SDL_KEYDOWN, SDLK_SPACE);
      events = {in(up, game), in(down, window)};
      focus = {window, window};
      if (what.find("released in the box") != std::string::npos) {
        events.insert(events.end(), {in(up, window), in(down, window)});
        focus.insert(focus.end(), {window, window});
      }
      if (what.find("kept the focus") != std::string::npos) {
        events = {in(up, game), in(down, game)};
        focus = {game, game};
      }
      if (what.find("Enter") != std::string::npos) {
        events.push_back(in(Key(SDL_KEYDOWN, SDLK_RETURN), window));
        focus.push_back(window);
      }
    }
    ASSERT_FALSE(events.empty()) << c.what;
    bool closed = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
      const auto reaction = box.Handle(events[i], focus[i]);
      closed = closed || reaction == host::sdl::OwnMessageBox::Reaction::Close;
    }
    EXPECT_EQ(closed, c.closes) << c.what;
  }
}

bool Shown(const host::sdl::OwnMessageBox& box) {
  return (SDL_GetWindowFlags(box.Window()) & SDL_WINDOW_SHOWN) != 0;
}

// Everything queued for the shown form (one pump may stop short of events queued during it).
void PumpAll(host::Backend& backend, host::Form& form) {
  for (int i = 0; i < 4; ++i) backend.PumpEvents(&form);
}

TEST_F(SdlBackend, OwnMessageBoxIsModalUntilClosed) {
  // What the player does while the box is up goes to the box: the game sees none of it.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (SDL_Event e : {Key(SDL_KEYDOWN, SDLK_LEFT), Key(SDL_KEYDOWN, SDLK_ESCAPE)}) {
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  {
    host::sdl::OwnMessageBox box;
    EXPECT_TRUE(
        host::sdl::ShowOwnMessageBox(box, kNoSound, "VbDSnd.Dll", GameWindow(), 1, nullptr));
    EXPECT_FALSE(Shown(box));
  }
  form_.log.clear();
  PumpAll(*backend_, form_);
  EXPECT_EQ(form_.log, std::vector<std::string>{});

  // A request to end the program (a signal) closes the box and is left for the game.
  SDL_Event quit = Quit();
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  {
    host::sdl::OwnMessageBox box;
    EXPECT_TRUE(
        host::sdl::ShowOwnMessageBox(box, kNoSound, "VbDSnd.Dll", GameWindow(), 1, nullptr));
    EXPECT_FALSE(Shown(box));
  }
  PumpAll(*backend_, form_);
  EXPECT_EQ(form_.log, std::vector<std::string>{"click"});
}

// Starting without a display: one line that names what is missing, and no back end.
TEST(SdlBackendWithoutDisplay, SaysWhyItCannotStart) {
  const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* value = std::getenv(names[i]);
    had[i] = value != nullptr;
    saved[i] = had[i] ? value : "";
  }
  // A display number with no server behind it.
  int silent = 77;
  while (std::FILE* f = std::fopen(("/tmp/.X11-unix/X" + std::to_string(silent)).c_str(), "r")) {
    std::fclose(f);
    ++silent;
  }
  const std::string silentDisplay = ":" + std::to_string(silent);
  struct Case {
    const char* driver;   // SDL_VIDEODRIVER, or null
    const char* display;  // DISPLAY, or null
    const char* wayland;  // WAYLAND_DISPLAY, or null
    std::string says;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {nullptr, silentDisplay.c_str(), nullptr,
       "the X display " + silentDisplay + " does not answer"},
      {"x11", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    const char* values[] = {c.driver, c.display, c.wayland};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr) setenv(names[i], values[i], 1);
      else unsetenv(names[i]);
    }
    std::string error;
    auto backend = host::sdl::CreateBackend(error);
    EXPECT_EQ(backend, nullptr) << error;
    EXPECT_EQ(error.rfind("cannot open a display: " + c.says, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) setenv(names[i], saved[i].c_str(), 1);
    else unsetenv(names[i]);
  }
}

}  // namespace
