// The SDL back end's window of any size under SDL's dummy drivers: a window that the desktop
// resizes shows the window picture at the largest whole scale (or fitted, with --scale fit),
// centred on black, a smaller one shows all of it scaled down, the quit button is clicked at its
// scaled place, and F11 and Alt+Enter switch fullscreen without reaching the screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/sdl/picture_fit.h"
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
  void SetUp() override { Start({}); }

  void Start(const host::sdl::Settings& settings) {
    backend_.reset();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    std::string error;
    backend_ = host::sdl::CreateBackend(error, settings);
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

  // The pixel at (x, y) is within `slack` of each channel of `expected`.
  ::testing::AssertionResult Near(int x, int y, host::Colour expected, int slack = 2) {
    const host::Colour got = At(x, y);
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = static_cast<int>((got >> shift) & 0xFF);
      const int b = static_cast<int>((expected >> shift) & 0xFF);
      if (std::abs(a - b) > slack) {
        return ::testing::AssertionFailure()
               << "at " << x << "," << y << ": " << std::hex << got << " instead of " << expected;
      }
    }
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<host::Backend> backend_;
  SDL_Window* window_ = nullptr;
  TestForm form_;
};

// Game pixel (x, y) of the test form's pattern.
host::Colour Pattern(int x, int y) { return Rgb(x % 256, y % 256, 77); }

TEST_F(WindowFit, ASmallerWindowShowsAllOfThePictureScaledDownAndClicksFollowIt) {
  SDL_SetWindowSize(window_, 500, 400);
  EXPECT_EQ(Pump({}), std::vector<std::string>{});
  // 468 x 400 at (16, 0): each device pixel the average of the 1.28 x 1.28 game pixels under it.
  for (const auto& [x, y] : {std::pair{15, 200}, {484, 200}, {0, 0}, {499, 399}}) {
    EXPECT_EQ(At(x, y), 0u) << "black beside the picture at " << x << "," << y;
  }
  for (const auto& [dx, dy] : {std::pair{100, 100}, {150, 50}, {300, 180}, {360, 350}}) {
    // Game pixels count from the left of the device pixel's reach, so its middle lies a quarter of
    // a game pixel further on, and the pattern's value there is the average.
    const int gx = (dx * 600 + 300) / 468, gy = (dy * 513 + 200) / 400;
    EXPECT_TRUE(Near(16 + dx, dy, Pattern(gx, gy)));
  }
  EXPECT_TRUE(Near(16, 0, Pattern(0, 0), 1)) << "the top-left corner";
  EXPECT_EQ(At(16 + 467, 399) & 0xFF, 77u) << "the bottom-right corner still shows the picture";

  // The quit button (570, 0)-(594, 40) at its scaled-down place, (461, 0)-(480, 31).
  EXPECT_EQ(Pump({Mouse(SDL_MOUSEBUTTONDOWN, 16 + 454, 16), Mouse(SDL_MOUSEBUTTONUP, 16 + 454, 16)}),
            std::vector<std::string>{"click"});
  EXPECT_EQ(Pump({Mouse(SDL_MOUSEBUTTONDOWN, 582, 20), Mouse(SDL_MOUSEBUTTONUP, 582, 20)}),
            std::vector<std::string>{})
      << "where it was at 1x: beside the picture";

  // No smaller than half the picture in each direction.
  SDL_SetWindowSize(window_, 100, 100);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 257);
}

TEST_F(WindowFit, FittedScalingFillsTheWindowAsFarAsTheShapeAllows) {
  host::sdl::Settings fitted;
  fitted.scale = host::sdl::Scale::Fit;
  Start(fitted);
  SDL_SetWindowSize(window_, 1280, 1024);
  EXPECT_EQ(Pump({}), std::vector<std::string>{});
  // 1198 x 1024 at (41, 0), the picture doubled and smoothed down from 1200 x 1026.
  for (const auto& [x, y] : {std::pair{40, 500}, {1239, 500}, {0, 0}, {1279, 1023}}) {
    EXPECT_EQ(At(x, y), 0u) << "black beside the picture at " << x << "," << y;
  }
  EXPECT_TRUE(Near(41, 0, Pattern(0, 0), 0));
  EXPECT_TRUE(Near(41 + 1197, 1023, Pattern(599, 512), 1));
  for (const auto& [x, y] : {std::pair{30, 40}, {255, 255}, {300, 300}, {500, 100}}) {
    // Each game pixel about 2 x 2 device pixels; the second of them is the game pixel's alone.
    const int dx = (2 * x * 1198 + 600) / 1200 + 1, dy = (2 * y * 1024 + 513) / 1026 + 1;
    EXPECT_TRUE(Near(41 + dx - 1, dy - 1, Pattern(x, y), 1)) << x << "," << y;
  }
  EXPECT_EQ(Pump({Mouse(SDL_MOUSEBUTTONDOWN, 41 + 1163, 41), Mouse(SDL_MOUSEBUTTONUP, 41 + 1163, 41)}),
            std::vector<std::string>{"click"});
  // Game pixel 569 covers device pixels 1136.1 .. 1138.1 of the picture.
  EXPECT_EQ(Pump({Mouse(SDL_MOUSEBUTTONDOWN, 41 + 1136, 41), Mouse(SDL_MOUSEBUTTONUP, 41 + 1136, 41)}),
            std::vector<std::string>{})
      << "the game pixel left of it";
}

// A fitted picture redraws only the device pixels that the changed game pixels reach: after
// changes of every shape (two far apart in the same rows, one pixel, the first and last rows and
// columns, rows that change back, more changes in a row than it keeps apart) the window shows
// exactly what a window drawing all of the final picture at once shows.
TEST_F(WindowFit, AFittedPictureChangedInPartsShowsWhatItShowsDrawnWhole) {
  host::sdl::Settings fitted;
  fitted.scale = host::sdl::Scale::Fit;
  struct Change {
    int x1, y1, x2, y2;
    host::Colour colour;
  };
  const std::vector<std::vector<Change>> presents = {
      {{10, 100, 40, 130, Rgb(255, 0, 0)}, {500, 110, 530, 140, Rgb(0, 255, 0)}},
      {{300, 300, 300, 300, Rgb(255, 255, 255)}},
      {{0, 0, 599, 0, Rgb(1, 2, 3)}, {599, 0, 599, 512, Rgb(200, 100, 50)}},
      {{0, 512, 599, 512, Rgb(9, 9, 200)}, {0, 0, 0, 512, Rgb(90, 80, 70)}},
      {{10, 100, 40, 130, Rgb(0, 0, 0)}, {250, 200, 420, 201, Rgb(0, 0, 255)}},
      // More separate changes in a row than a row keeps apart.
      {{5, 50, 5, 52, Rgb(255, 255, 0)}, {70, 51, 71, 51, Rgb(255, 0, 255)},
       {150, 50, 152, 50, Rgb(0, 255, 255)}, {240, 52, 240, 52, Rgb(10, 20, 30)},
       {330, 50, 333, 51, Rgb(40, 50, 60)}, {420, 51, 420, 51, Rgb(70, 80, 90)},
       {599, 50, 599, 50, Rgb(100, 110, 120)}},
  };
  // Fitted doubled, fitted tripled, a whole factor, and shrunk (several game rows a device row).
  for (const auto& [w, h] : {std::pair{1280, 1024}, std::pair{1920, 1080}, std::pair{1200, 1026},
                             std::pair{500, 400}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    form_.playfield.Image.FillBox(0, 0, 599, 512, Rgb(0, 0, 0));
    for (int y = 0; y < 513; y += 7) form_.playfield.Image.FillBox(0, y, 599, y, Pattern(y, y));
    Start(fitted);
    SDL_SetWindowSize(window_, w, h);
    Pump({});
    for (const std::vector<Change>& present : presents) {
      for (const Change& c : present) {
        form_.playfield.Image.FillBox(c.x1, c.y1, c.x2, c.y2, c.colour);
      }
      Pump({});
    }
    std::vector<host::Colour> inParts;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) inParts.push_back(At(x, y));
    }
    Start(fitted);
    SDL_SetWindowSize(window_, w, h);
    Pump({});
    int differ = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (At(x, y) != inParts[static_cast<std::size_t>(y) * w + x] && differ++ < 5) {
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << At(x, y)
                        << " drawn whole, " << inParts[static_cast<std::size_t>(y) * w + x]
                        << " changed in parts";
        }
      }
    }
    EXPECT_EQ(differ, 0);
  }
}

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

// The dummy display is 1024 x 768, lower than twice the picture: fullscreen shows the picture
// fitted (898 x 768 at (63, 0)) rather than at 1x, clicks follow it, and the window it came from
// goes back to 1x.
TEST_F(WindowFit, FullscreenOnALowScreenFitsThePicture) {
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  ASSERT_LT(mode.h, 2 * 513) << "the dummy display is expected lower than twice the picture";
  EXPECT_EQ(Pump({Key(SDL_KEYDOWN, SDLK_F11), Key(SDL_KEYUP, SDLK_F11)}),
            std::vector<std::string>{});
  const host::sdl::PictureFit fit = host::sdl::FitPicture(mode.w, mode.h, 600, 513,
                                                          host::sdl::Scale::Fit);
  EXPECT_EQ(fit.h, mode.h);
  EXPECT_EQ(At(fit.x - 1, mode.h / 2), 0u) << "black beside the picture";
  EXPECT_TRUE(Near(fit.x, 0, Pattern(0, 0), 0)) << "the top-left corner at the screen's top";
  EXPECT_EQ(At(fit.x + fit.w - 1, mode.h - 1) & 0xFF, 77u) << "the bottom-right corner shows";
  // The quit button's middle, (582, 20), at its fitted place.
  const int qx = fit.x + 582 * fit.w / 600, qy = 20 * fit.h / 513;
  EXPECT_EQ(Pump({Mouse(SDL_MOUSEBUTTONDOWN, qx, qy), Mouse(SDL_MOUSEBUTTONUP, qx, qy)}),
            std::vector<std::string>{"click"});
  Pump({Key(SDL_KEYDOWN, SDLK_F11), Key(SDL_KEYUP, SDLK_F11)});
  EXPECT_TRUE(Near(0, 0, Pattern(0, 0), 0)) << "the window at 1x again";
  EXPECT_TRUE(Near(599, 512, Pattern(599, 512), 0));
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
