// The title's key help with the player's own keys: the lines whose keys are bound otherwise than
// by default are written again over the title picture in the window, the others are the
// picture's own, and with the default keys the window shows the picture exactly.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/builtin_pictures.h"
#include "host/host.h"
#include "host/sdl/bindings.h"
#include "host/sdl/key_help.h"
#include "host/sdl/sdl_backend.h"
#include "tests/sdl/sdl_events.h"

namespace {

using sdl_test::GameWindow;

using host::sdl::Bindings;
using host::sdl::KeyHelp;
using host::sdl::KeyHelpOf;
using host::sdl::Language;

// The bindings with some of the game's keys ("Up", "Space", ...) bound as a settings line says.
Bindings Bound(const std::vector<std::pair<const char*, const char*>>& lines) {
  Bindings b = host::sdl::DefaultBindings();
  for (const auto& [action, keys] : lines) {
    std::string why;
    EXPECT_TRUE(host::sdl::ParseKeyList(keys, b.keys[host::sdl::ActionOfName(action)], why)) << why;
  }
  return b;
}

TEST(KeyHelp, OnlyTheLinesOfKeysBoundOtherwiseAreWrittenWithTheirKeys) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> bound;
    Language language;
    KeyHelp help;
  };
  const Case cases[] = {
      {{}, Language::Japanese, {}},
      {{}, Language::English, {}},
      {{{"Up", "W"}}, Language::Japanese, {{"", "", "移動：↑W ↓ ← →", "", "", ""}}},
      {{{"Up", "W"}}, Language::English, {{"", "", "Move: ↑W ↓ ← →", "", "", ""}}},
      {{{"Up", "W"}, {"Down", "S"}, {"Left", "A"}, {"Right", "D, Right"}},
       Language::English,
       {{"", "", "Move: ↑W ↓S ←A →D/→", "", "", ""}}},
      // Space stands for both the start and the missile.
      {{{"Space", "Left Ctrl, Space"}},
       Language::Japanese,
       {{"スタート：Left Ctrl/スペース", "ミサイル：Left Ctrl/スペース", "", "", "", ""}}},
      {{{"Enter", "Return"}, {"Z", "Q"}, {"X", ""}},
       Language::English,
       {{"", "", "", "Continue: Enter", "Speed up: Q", "Speed down: none"}}},
      {{{"X", ""}}, Language::Japanese, {{"", "", "", "", "", "スピードダウン：なし"}}},
  };
  for (const Case& c : cases) {
    const KeyHelp help = KeyHelpOf(Bound(c.bound), c.language);
    for (int line = 0; line < host::sdl::kKeyHelpLines; ++line) {
      EXPECT_EQ(help.lines[line], c.help.lines[line]) << "line " << line;
    }
    EXPECT_EQ(help.Any(), c.help.Any());
  }
}

// The title as the game has it: its picture at the top left of a form named as the title.
class TitleForm : public host::Form {
 public:
  TitleForm() : Form("Form1") {
    std::string error;
    EXPECT_TRUE(host::LoadPictureFromMemory(assets::kTitlePictureJpeg, assets::kTitlePictureJpegSize,
                                            picture.Image, error))
        << error;
    picture.SizeToPicture();
    AddPictureBox(picture);
    Width = 9000;
    Height = 7700;
  }
  void picture1_keydown(int, int) override {}
  void picture1_keyup(int, int) override {}
  void Command1_Click() override {}
  host::PictureBox picture;
};

// The window as shown (at 1x), each pixel 0xRRGGBB.
host::Picture ShownWindow() {
  host::Picture shown;
  SDL_Surface* surface = SDL_GetWindowSurface(GameWindow());
  if (surface == nullptr) return shown;
  shown.Resize(surface->w, surface->h);
  SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                    surface->pitch, SDL_PIXELFORMAT_RGB888, shown.Row(0), surface->w * 4);
  for (int y = 0; y < shown.Height(); ++y) {
    for (int x = 0; x < shown.Width(); ++x) shown.Row(y)[x] &= 0xFFFFFF;
  }
  return shown;
}

// The rows of [top, bottom) where the window differs from the picture, over the picture's width.
int RowsDiffering(const host::Picture& shown, const host::Picture& picture, int top, int bottom) {
  int rows = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      if (shown.Row(y)[x] != picture.Row(y)[x]) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

TEST(KeyHelp, TheTitleShowsItsPictureWithTheDefaultKeysAndTheBoundKeyOnItsLineOtherwise) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (Language language : {Language::Japanese, Language::English}) {
    for (bool rebound : {false, true}) {
      SCOPED_TRACE(std::string(language == Language::English ? "en" : "ja") +
                   (rebound ? ", Up = W" : ", default keys"));
      host::sdl::Settings settings;
      settings.language = language;
      if (rebound) settings.bindings = Bound({{"Up", "W"}});
      std::string error;
      std::unique_ptr<host::Backend> backend = host::sdl::CreateBackend(error, settings);
      ASSERT_NE(backend, nullptr) << error;
      TitleForm title;  // in the language's picture, as the game loads it once the window is up
      backend->ShowForm(title);
      backend->FormMoved(title);
      backend->PumpEvents(&title);
      const host::Picture shown = ShownWindow();
      const host::Picture& picture = title.picture.Image;
      ASSERT_GE(shown.Height(), picture.Height());
      const SDL_Rect move = host::sdl::KeyHelpLine(2);
      // Above and below the move line, the picture's own pixels.
      EXPECT_EQ(RowsDiffering(shown, picture, 0, move.y), 0);
      EXPECT_EQ(RowsDiffering(shown, picture, move.y + move.h, picture.Height()), 0);
      // The move line: the picture's own with the default keys; with W bound to Up, written
      // again, and only inside the box.
      const int written = RowsDiffering(shown, picture, move.y, move.y + move.h);
      if (!rebound) {
        EXPECT_EQ(written, 0);
      } else {
        EXPECT_GT(written, move.h / 2);
        for (int y = move.y; y < move.y + move.h; ++y) {
          for (int x = 0; x < picture.Width(); ++x) {
            if (x >= move.x && x < move.x + move.w) continue;
            ASSERT_EQ(shown.Row(y)[x], picture.Row(y)[x]) << "(" << x << ", " << y << ")";
          }
        }
      }
      backend->UnloadForm(title);
      backend.reset();
    }
  }
}

}  // namespace
