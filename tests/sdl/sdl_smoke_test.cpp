// The SDL back end under SDL's dummy drivers: the window's placement and content, keys and the
// quit button reaching the shown form, the clock keeping the reference machine's pace, and the
// sounds behind the MCI service and the effect wrapper.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl/sdl_backend.h"

namespace {

using host::Rgb;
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
    quit.Left = 570;
    quit.Top = 0;
    quit.Width = 25;
    quit.Height = 41;
    quit.Caption = "終了";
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

SDL_Window* GameWindow() {
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS) != 0) {
      return window;
    }
  }
  return nullptr;
}

class SdlBackend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // No X server is used; without one, nothing starts a session bus on its behalf either.
    if (const char* display = std::getenv("DISPLAY")) savedDisplay_ = display;
    unsetenv("DISPLAY");
    std::string error;
    backend_ = host::sdl::CreateBackend(error).release();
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

  static host::Backend* backend_;
  static std::string savedDisplay_;
  TestForm form_;
};
host::Backend* SdlBackend::backend_ = nullptr;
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

  // What was presented last (on showing and placing the form).
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  ASSERT_NE(renderer, nullptr);
  std::vector<Uint32> pixels(static_cast<std::size_t>(w) * h);
  ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), w * 4),
            0)
      << SDL_GetError();
  auto at = [&](int px, int py) {
    return pixels[static_cast<std::size_t>(py) * w + px] & 0xFFFFFF;
  };
  EXPECT_EQ(at(30, 30), form_.playfield.Image.At(30, 30)) << "the playfield's picture";
  EXPECT_EQ(at(230, 230), form_.playfield.Image.At(230, 230)) << "no hidden sprite over it";
  EXPECT_EQ(at(420, 120), form_.ship.At(0, 0)) << "the stretched image inside the playfield";
  EXPECT_EQ(at(50, 500), host::kWindowFill) << "the window's fill beside the status line";
  EXPECT_NE(at(101 + 176 / 2, 482), host::kWindowFill) << "the label";
}

// Pushes events, pumps once, and says what reached the form.
struct EventCase {
  const char* what;
  std::vector<SDL_Event> events;
  std::vector<std::string> expected;
};

SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  return e;
}

SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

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
       {Key(SDL_KEYDOWN, SDLK_a), Key(SDL_KEYDOWN, SDLK_5), Key(SDL_KEYDOWN, SDLK_ESCAPE)},
       {"down 65", "down 53", "down 27"}},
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

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST_F(SdlBackend, RealTimeKeepsUpWithTheReferenceClockWithoutBankingLateness) {
  std::int64_t ref = 0;
  auto advance = [&](std::int64_t nanos) { backend_->ClockAdvanced(ref += nanos); };
  // Catch up with whatever came before, so that no lateness is left over.
  advance(0);
  advance(60 * kMs);

  auto start = Clock::now();
  for (int i = 0; i < 30; ++i) advance(1 * kMs);
  EXPECT_GE(MillisecondsSince(start), 25.0) << "30 ms of reference time took less real time";

  // A long stall (a message box, a slow disk) is not made up by running fast afterwards.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  advance(0);
  start = Clock::now();
  advance(100 * kMs);
  EXPECT_GE(MillisecondsSince(start), 40.0) << "the stall's lateness was banked";
}

// A WAV image's samples: `seconds` of a square wave, 8-bit mono at 11025 Hz.
std::vector<unsigned char> SquareWave(double seconds) {
  std::vector<unsigned char> samples(static_cast<std::size_t>(11025 * seconds));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 20) % 2 ? 200 : 56;
  return samples;
}

int PlayingChannels() { return Mix_Playing(-1); }

TEST_F(SdlBackend, EffectsPlayConvertedCopiesAndStopWhenFreed) {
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

  backend_->FreeEffect(first);
  EXPECT_EQ(PlayingChannels(), 1) << "freeing a playing buffer stops it";
  backend_->PlayEffect(first);  // freed: nothing
  backend_->PlayEffect(0);
  backend_->FreeEffect(0);
  EXPECT_EQ(PlayingChannels(), 1);
  backend_->FreeEffect(second);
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
    EXPECT_EQ(Mix_PlayingMusic(), 1) << file.name;
    music.Stop();
    EXPECT_EQ(Mix_PlayingMusic(), 0) << file.name;
    music.PlayFromStart();
    EXPECT_EQ(Mix_PlayingMusic(), 1) << file.name << " played again";
    music.Close();
    EXPECT_EQ(Mix_PlayingMusic(), 0) << file.name << " closed";
    std::remove(path.c_str());
  }
  // A file that is not there: silence, and the calls still work.
  music.Open(folder + "no such music.mid");
  music.PlayFromStart();
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  music.Close();
}

TEST(SdlBackendWithoutDisplay, SaysWhyItCannotStart) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display != nullptr ? display : "";
  unsetenv("DISPLAY");
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::string error;
  auto backend = host::sdl::CreateBackend(error);
  EXPECT_EQ(backend, nullptr);
  EXPECT_EQ(error.rfind("cannot open a display: ", 0), 0u) << error;
  backend.reset();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
