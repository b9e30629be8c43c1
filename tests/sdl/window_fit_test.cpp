// The SDL back end's window of any size under SDL's dummy drivers: a window that the desktop
// resizes shows the window picture at the largest whole scale, centred on black, the quit button is
// clicked at its scaled place, and F11 and Alt+Enter switch fullscreen without reaching the screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/sdl/sdl_backend.h"
#include "tests/sdl/sdl_events.h"

namespace {

using host::Rgb;
using sdl_test::Key;
using sdl_test::Mouse;

// A stage-like screen: a patterned playfield with the quit button in it.
class TestForm : public host::Form {
 public:
  TestForm() : Form("Form2") {
    playfield.Image.Resize(600, 513, Rgb(0, 0, 0));
    for (int y = 0; y < 513; ++y) {
      for (int x = 0; x < 600; ++x) playfield.Image.Row(y)[x] = Rgb(x % 256, y % 256, 77);
    }
    playfield.SizeToPicture();
    sdl_test::PlaceQuitButton(quit);
    AddPictureBox(playfield);
    AddButton(quit, &playfield);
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

SDL_Window* GameWindow() {
  for (Uint32 id = 1; id < 64; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  }
  return nullptr;
}

class WindowFit : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    std::string error;
    backend_ = host::sdl::CreateBackend(error);
    ASSERT_NE(backend_, nullptr) << error;
    backend_->ShowForm(form_);
    form_.Left = 0;
    form_.Top = 0;
    form_.Width = 9000;
    form_.Height = 7695;
    backend_->FormMoved(form_);
    window_ = GameWindow();
    ASSERT_NE(window_, nullptr);
  }

  // Delivers the events in one pump (which also presents) and says what reached the form.
  std::vector<std::string> Pump(std::vector<SDL_Event> events) {
    form_.log.clear();
    for (SDL_Event& e : events) SDL_PushEvent(&e);
    backend_->PumpEvents(&form_);
    SDL_Delay(15);  // the pump presents at most 100 times a second
    backend_->PumpEvents(&form_);
    return form_.log;
  }

  host::Colour At(int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    Uint32 pixel = 0;
    SDL_ConvertPixels(1, 1, surface->format->format,
                      static_cast<Uint8*>(surface->pixels) + y * surface->pitch +
                          x * surface->format->BytesPerPixel,
                      surface->pitch, SDL_PIXELFORMAT_RGB888, &pixel, 4);
    return pixel & 0xFFFFFF;
  }

  std::unique_ptr<host::Backend> backend_;
  SDL_Window* window_ = nullptr;
  TestForm form_;
};

TEST_F(WindowFit, AResizedWindowShowsThePictureAtTheLargestWholeScaleAndClicksFollowIt) {
  SDL_SetWindowSize(window_, 1920, 1080);  // as a desktop would
  EXPECT_EQ(Pump({}), std::vector<std::string>{});
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  ASSERT_EQ(surface->w, 1920);
  // Doubled at (360, 27), every game pixel a 2 x 2 block.
  for (const auto& [x, y] : {std::pair{0, 0}, {30, 40}, {299, 256}, {599, 512}}) {
    const host::Colour expected = form_.playfield.Image.At(x, y);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(At(360 + 2 * x + k % 2, 27 + 2 * y + k / 2), expected) << x << "," << y;
    }
  }
  for (const auto& [x, y] : {std::pair{359, 500}, {1560, 500}, {900, 26}, {900, 1053}, {0, 0}}) {
    EXPECT_EQ(At(x, y), 0u) << "black beside the picture at " << x << "," << y;
  }

  // The quit button at (570, 0)-(594, 40) of the picture.
  EXPECT_EQ(Pump({Mouse(SDL_MOUSEBUTTONDOWN, 360 + 2 * 582, 27 + 2 * 20),
                  Mouse(SDL_MOUSEBUTTONUP, 360 + 2 * 582, 27 + 2 * 20)}),
            std::vector<std::string>{"click"});
  EXPECT_EQ(Pump({Mouse(SDL_MOUSEBUTTONDOWN, 360 + 2 * 570, 27),
                  Mouse(SDL_MOUSEBUTTONUP, 360 + 2 * 570 + 1, 27 + 1)}),
            std::vector<std::string>{"click"})
      << "its top-left game pixel";
  EXPECT_EQ(Pump({Mouse(SDL_MOUSEBUTTONDOWN, 360 + 2 * 569 + 1, 27),
                  Mouse(SDL_MOUSEBUTTONUP, 360 + 2 * 569 + 1, 27)}),
            std::vector<std::string>{})
      << "the game pixel left of it";
  EXPECT_EQ(Pump({Mouse(SDL_MOUSEBUTTONDOWN, 582, 20), Mouse(SDL_MOUSEBUTTONUP, 582, 20)}),
            std::vector<std::string>{})
      << "where it was at scale 1: the black band above the picture";

  // A screen placing its window again (the next stage) leaves the desktop's size alone.
  backend_->ShowForm(form_);
  backend_->FormMoved(form_);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
}

TEST_F(WindowFit, F11AndAltEnterSwitchFullscreenAndNeverReachTheScreen) {
  auto fullscreen = [&] { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; };
  using Log = std::vector<std::string>;
  EXPECT_EQ(Pump({Key(SDL_KEYDOWN, SDLK_F11), Key(SDL_KEYUP, SDLK_F11)}), Log{});
  EXPECT_TRUE(fullscreen());
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  EXPECT_EQ(w, mode.w);
  EXPECT_EQ(h, mode.h);

  EXPECT_EQ(Pump({Key(SDL_KEYDOWN, SDLK_F11, 1)}), Log{}) << "a held F11 repeating";
  EXPECT_TRUE(fullscreen()) << "a held F11 switches once";
  EXPECT_EQ(Pump({Key(SDL_KEYDOWN, SDLK_F11), Key(SDL_KEYUP, SDLK_F11)}), Log{});
  EXPECT_FALSE(fullscreen());
  SDL_GetWindowSize(window_, &w, &h);
  EXPECT_EQ(w, 600) << "back to the window's own size";
  EXPECT_EQ(h, 513);

  // Alt+Enter; the Enter let go after Alt still belongs to the window.
  EXPECT_EQ(Pump({Key(SDL_KEYDOWN, SDLK_RETURN, 0, KMOD_LALT), Key(SDL_KEYUP, SDLK_RETURN)}), Log{});
  EXPECT_TRUE(fullscreen());
  EXPECT_EQ(Pump({Key(SDL_KEYDOWN, SDLK_KP_ENTER, 0, KMOD_RALT), Key(SDL_KEYUP, SDLK_KP_ENTER)}),
            Log{});
  EXPECT_FALSE(fullscreen());
  EXPECT_EQ(Pump({Key(SDL_KEYDOWN, SDLK_RETURN), Key(SDL_KEYUP, SDLK_RETURN)}),
            (Log{"down 13", "up 13"}))
      << "Enter alone is the game's";
  EXPECT_EQ(Pump({Key(SDL_KEYUP, SDLK_F11)}), Log{}) << "an F11 let go that was pressed elsewhere";
}

}  // namespace
