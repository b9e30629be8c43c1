// The pause menu and the options screen on the real back end (SDL's dummy drivers): the overlay's
// navigation, settings changed on the screen and read back from the file, the player's own lines
// kept, a file that cannot be written, and keys bound on the screen reaching the game.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/sdl/option_pages.h"
#include "host/sdl/overlay.h"
#include "host/sdl/sdl_backend.h"
#include "host/sdl/settings_file.h"
#include "tests/sdl/sdl_events.h"

namespace {

using namespace host::sdl;
using sdl_test::Key;

// ---- The overlay on its own ----

class ListPage : public OverlayPage {
 public:
  std::string Title() const override { return "List"; }
  int ItemCount() const override { return 5; }
  MenuItem Item(int index) const override {
    // A heading first and in the middle: never selected.
    const bool heading = index == 0 || index == 2;
    return MenuItem{"item " + std::to_string(index), "", !heading, index == 3};
  }
  void Activate(int index, Overlay&) override { activated.push_back(index); }
  void Adjust(int index, int step, Overlay&) override { adjusted += index * step; }
  std::vector<int> activated;
  int adjusted = 0;
};

TEST(Overlay, MovesOverWhatCannotBeChosenAndGoesRound) {
  ListPage page;
  Overlay overlay;
  overlay.Open(page);
  EXPECT_EQ(overlay.Selection(), 1) << "the heading is no choice";
  const int downs[] = {3, 4, 1, 3};
  for (int expected : downs) {
    overlay.Move(1);
    EXPECT_EQ(overlay.Selection(), expected);
  }
  overlay.Move(-1);
  EXPECT_EQ(overlay.Selection(), 1);
  overlay.Move(-1);
  EXPECT_EQ(overlay.Selection(), 4) << "up from the first goes round to the last";
  overlay.Adjust(1);
  EXPECT_EQ(page.adjusted, 0) << "item 4 is not adjustable";
  overlay.Move(-1);
  overlay.Adjust(-1);
  EXPECT_EQ(page.adjusted, -3);
  overlay.Activate();
  EXPECT_EQ(page.activated, std::vector<int>{3});
  // Back from the first page closes the overlay and asks the game to go on, once.
  overlay.Back();
  EXPECT_FALSE(overlay.Shown());
  EXPECT_EQ(overlay.TakeRequest(), OverlayRequest::Resume);
  EXPECT_EQ(overlay.TakeRequest(), OverlayRequest::None);
}

TEST(Overlay, TheMouseChoosesWhatItPointsAt) {
  ListPage page;
  Overlay overlay;
  overlay.SetPictureSize(600, 513);
  overlay.Open(page);
  const Overlay::Layout layout = overlay.Arrange(600, 513);
  ASSERT_EQ(layout.count, 1 + 5 + 1);
  const SDL_Rect item4 = layout.rows[5].rect;
  ASSERT_EQ(layout.rows[5].item, 4);
  overlay.Point(item4.x + 5, item4.y + 5);
  EXPECT_EQ(overlay.Selection(), 4);
  const SDL_Rect heading = layout.rows[3].rect;
  overlay.Click(heading.x + 5, heading.y + 5);
  EXPECT_EQ(overlay.Selection(), 4) << "a heading takes no click";
  EXPECT_TRUE(page.activated.empty());
  overlay.Click(item4.x + 5, item4.y + 5);
  EXPECT_EQ(page.activated, std::vector<int>{4});
  EXPECT_FALSE(overlay.Over(layout.box.x - 1, layout.box.y));
  EXPECT_TRUE(overlay.Over(layout.box.x, layout.box.y));
}

TEST(Overlay, AClashIsResolvedAndSaid) {
  Settings s;
  s.language = Language::English;
  std::string clash;
  // Z bound to Up: it leaves Z's own action, which has no key then.
  const Bindings b = BindKey(s.bindings, ActionOfName("Up"), SDLK_z, s, clash);
  EXPECT_EQ(b.keys[ActionOfName("Up")].count, 1);
  EXPECT_TRUE(b.keys[ActionOfName("Up")].Contains(SDLK_z));
  EXPECT_EQ(b.keys[ActionOfName("Z")].count, 0);
  EXPECT_NE(clash.find("no key"), std::string::npos) << clash;
  // Keypad Enter bound to Space: Enter keeps Return.
  const Bindings c = BindKey(s.bindings, ActionOfName("Space"), SDLK_KP_ENTER, s, clash);
  EXPECT_TRUE(c.keys[ActionOfName("Enter")].Contains(SDLK_RETURN));
  EXPECT_FALSE(c.keys[ActionOfName("Enter")].Contains(SDLK_KP_ENTER));
  EXPECT_EQ(clash.find("no key"), std::string::npos) << clash;
  // A key in no binding: no clash.
  BindKey(s.bindings, ActionOfName("Up"), SDLK_w, s, clash);
  EXPECT_TRUE(clash.empty()) << clash;
}

// ---- The pause menu and the options screen on the back end ----

class KeyForm : public sdl_test::KeyLogForm {
 public:
  KeyForm() : KeyLogForm("Form2") {}
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}

Settings ReadBack(const std::string& path) {
  Settings s;
  std::vector<std::string> warnings;
  LoadSettingsFile(path, s, warnings);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  return s;
}

// The keys of a player working the menu: each a press and a release.
std::vector<SDL_Event> Presses(const std::vector<SDL_Keycode>& keys) {
  std::vector<SDL_Event> events;
  for (SDL_Keycode k : keys) {
    events.push_back(Key(SDL_KEYDOWN, k));
    events.push_back(Key(SDL_KEYUP, k));
  }
  return events;
}

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    folder_ = testing::TempDir() + "options_test_" +
              testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder_);
    path_ = folder_ + "/bellfire/bellfire.conf";
  }
  void TearDown() override {
    if (backend_ != nullptr) backend_->UnloadForm(form_);
    backend_.reset();
    std::filesystem::remove_all(folder_);
  }
  void Start(const Settings& inForce, const Settings& saved) {
    SettingsStore store;
    store.path = path_;
    store.saved = saved;
    store.changed = [this](const Settings& s) { told_ = s; };
    std::string error;
    backend_ = CreateBackend(error, inForce, store);
    ASSERT_NE(backend_, nullptr) << error;
    backend_->ShowForm(form_);
    backend_->FormMoved(form_);
    backend_->PumpEvents(&form_);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // Queues the keys and pumps once: the pump returns when the keys ended the pause.
  void Play(const std::vector<SDL_Keycode>& keys) {
    for (SDL_Event e : Presses(keys)) ASSERT_EQ(SDL_PushEvent(&e), 1);
    backend_->PumpEvents(&form_);
  }

  std::string folder_, path_;
  std::unique_ptr<host::Backend> backend_;
  KeyForm form_;
  Settings told_;
};

// From the pause menu: Down to Options, Enter; the options' rows in order.
constexpr SDL_Keycode kP = SDLK_p, kDown = SDLK_DOWN, kUp = SDLK_UP, kEnter = SDLK_RETURN,
                      kLeft = SDLK_LEFT, kRight = SDLK_RIGHT, kEscape = SDLK_ESCAPE;

TEST_F(Options, ASettingChangedOnTheScreenIsInForceAndReadsBackFromTheFile) {
  // The command line asked for music at 50 for this run; the file has none of it.
  Settings inForce, saved;
  inForce.musicVolume = 50;
  Start(inForce, saved);
  // Language (row 6) to English, the effects volume (row 4) down twice, then out of the menus.
  Play({kP, kDown, kEnter, kDown, kDown, kDown, kDown, kDown, kDown, kRight, kUp, kUp, kLeft,
        kLeft, kEscape, kEscape});
  EXPECT_TRUE(form_.log.empty()) << form_.log.front();
  const Settings file = ReadBack(path_);
  EXPECT_EQ(file.language, Language::English);
  EXPECT_EQ(file.effectsVolume, 80);
  EXPECT_EQ(file.musicVolume, 100) << "the command line's setting was written";
  EXPECT_EQ(told_.language, Language::English);
  EXPECT_EQ(told_.musicVolume, 50) << "the run goes on with the command line's";
  // The file is the printed settings, and nothing else.
  Settings expected;
  expected.language = Language::English;
  expected.effectsVolume = 80;
  EXPECT_EQ(ReadText(path_), SettingsFileText(expected));
  EXPECT_TRUE(ReadText(path_ + ".bak").empty()) << "there was no file of the player's";
}

TEST_F(Options, ThePlayersOwnLinesAreKeptInABackup) {
  const std::string own =
      "# my settings\n[window]\nscale = fit\nwobble = 3\n[sound]\nmusic-volume = 40\n";
  ASSERT_EQ(std::system(("mkdir -p '" + folder_ + "/bellfire'").c_str()), 0);
  { std::ofstream(path_) << own; }
  Settings fromFile;
  fromFile.scale = Scale::Fit;
  fromFile.musicVolume = 40;
  Start(fromFile, fromFile);
  // Clean drawing (row 5) on.
  Play({kP, kDown, kEnter, kDown, kDown, kDown, kDown, kDown, kEnter, kEscape, kEscape});
  EXPECT_EQ(ReadText(path_ + ".bak"), own);
  const Settings file = ReadBack(path_);
  EXPECT_TRUE(file.cleanDrawing);
  EXPECT_EQ(file.scale, Scale::Fit);
  EXPECT_EQ(file.musicVolume, 40);
  EXPECT_TRUE(told_.cleanDrawing);
  // The game's own file is not backed up again over the player's.
  Play({kP, kDown, kEnter, kDown, kDown, kDown, kDown, kDown, kEnter, kEscape, kEscape});
  EXPECT_EQ(ReadText(path_ + ".bak"), own);
  EXPECT_FALSE(ReadBack(path_).cleanDrawing);
}

TEST_F(Options, AFileThatCannotBeWrittenIsSaidOnceAndTheGameGoesOn) {
  // The folder cannot be made: a plain file stands where it would be (root or not).
  ASSERT_EQ(std::system(("mkdir -p '" + folder_ + "' && : > '" + folder_ + "/bellfire'").c_str()), 0);
  Start(Settings{}, Settings{});
  testing::internal::CaptureStderr();
  Play({kP, kDown, kEnter, kDown, kDown, kDown, kLeft, kLeft, kEscape, kEscape});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("the settings cannot be saved"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "more than one line: " << said;
  EXPECT_EQ(told_.musicVolume, 80) << "the change is in force all the same";
  // The game goes on: keys reach the screen again.
  Play({SDLK_z});
  EXPECT_EQ(form_.log, (std::vector<std::string>{"down 90", "up 90"}));
}

TEST_F(Options, AKeyBoundOnTheScreenPlaysTheGameKey) {
  Start(Settings{}, Settings{});
  // Options, Keys... (row 9), Up (row 2): W. Then Escape out of every page.
  Play({kP, kDown, kEnter, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kEnter,
        kDown, kDown, kEnter, SDLK_w, kEscape, kEscape, kEscape});
  EXPECT_TRUE(form_.log.empty()) << form_.log.front();
  Play({SDLK_w, SDLK_UP});
  EXPECT_EQ(form_.log, (std::vector<std::string>{"down 38", "up 38"})) << "the arrow was bound away";
  EXPECT_EQ(KeyListText(ReadBack(path_).bindings.keys[ActionOfName("Up")]), "W");
  // Escape while waiting for a key cancels: Up keeps W.
  Play({kP, kDown, kEnter, kUp, kUp, kUp, kUp, kEnter, kDown, kDown, kEnter, kEscape, kEscape,
        kEscape, kEscape});
  EXPECT_EQ(KeyListText(ReadBack(path_).bindings.keys[ActionOfName("Up")]), "W");
}

TEST_F(Options, TheQuitOfThePauseMenuIsTheQuitButton) {
  Start(Settings{}, Settings{});
  Play({kP, kUp, kEnter});
  EXPECT_EQ(form_.log, std::vector<std::string>{"click"});
}

}  // namespace
