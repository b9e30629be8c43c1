// The score table's pages of the overlay, worked as a player works them: the table's entries to
// watch (never one without a recording), the practice stage, and the arcade name entry from the
// keyboard and from a controller.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sdl/overlay.h"
#include "host/sdl/score_pages.h"

namespace {

using namespace host::sdl;

// Works the score pages through an Overlay and records what they ask for. A Player supplies
// callbacks that append to its vectors; each test builds a page on them, opens it in the overlay,
// makes the moves, then compares the vectors and the overlay's state. The settings live in memory
// with the language fixed to English, since the tests compare texts such as "Back" and "STAGE 1".
class English : public SettingsHost {
 public:
  English() { settings_.language = Language::English; }
  const Settings& InForce() override { return settings_; }
  void Change(const Settings& s) override { settings_ = s; }
  const std::string& SaveProblem() const override { return none_; }
  void HearSound(bool) override {}

 private:
  Settings settings_;
  // SaveProblem returns a reference, so the empty string has to be a member that outlives the
  // call.
  std::string none_;
};

// Each entry gets a recording name made from its score (900 gives "900.rec"), even a "missing"
// one, so only the status tells the entries apart.
host::scores::Entry Entry(long score, const char* status) {
  host::scores::Entry e;
  e.score = score;
  e.date = "2027-01-04T10:00:00Z";
  e.name = "ABC";
  e.recording = std::to_string(score) + ".rec";
  e.status = status;
  return e;
}

struct Player {
  English host;
  ScoreActions actions;
  std::vector<int> watched, practised;
  std::vector<std::string> names;
  Player() {
    actions.read = [](host::scores::Table& t) {
      t.entries = {Entry(900, "ok"), Entry(800, "missing"), Entry(700, "unplayable"),
                   Entry(600, "ok")};
    };
    // The callbacks capture this, so a Player must stay where it was built: a copy's callbacks
    // would still write into the first one's vectors.
    actions.watch = [this](int place) { watched.push_back(place); };
    actions.practice = [this](int stage) { practised.push_back(stage); };
    actions.named = [this](const std::string& name) { names.push_back(name); };
  }
};

TEST(ScoresPage, OnlyEntriesWithARecordingAreWatchedAndPracticeChoosesAStage) {
  Player p;
  ScoresPage page(p.host, p.actions);
  page.Refresh();
  Overlay overlay;
  overlay.Open(page);
  EXPECT_EQ(overlay.Selection(), 0);
  overlay.Activate();
  overlay.Move(1);  // past the two without a recording to replay
  EXPECT_EQ(overlay.Selection(), 3);
  overlay.Activate();
  // Places count from 1 while selections count from 0: rows 0 and 3 are watched as places 1 and 4.
  EXPECT_EQ(p.watched, (std::vector<int>{1, 4}));
  overlay.Move(1);  // Practice
  EXPECT_EQ(page.Item(overlay.Selection()).value, "STAGE 1");
  overlay.Adjust(-1);  // round to the last stage
  EXPECT_EQ(page.Item(overlay.Selection()).value, "STAGE 7");
  overlay.Adjust(1);
  overlay.Adjust(1);
  // From stage 7 the two steps go round to 1 and on to 2, the stage then practised.
  overlay.Activate();
  EXPECT_EQ(p.practised, (std::vector<int>{2}));
  overlay.Move(1);  // Back closes the overlay
  overlay.Activate();
  EXPECT_FALSE(overlay.Shown());
}

TEST(ScoresPage, WithoutPracticeOrEntriesThereIsNothingToChooseButBack) {
  Player p;
  p.actions.read = [](host::scores::Table&) {};
  p.actions.practice = nullptr;  // a recording is being written
  ScoresPage page(p.host, p.actions);
  page.Refresh();
  Overlay overlay;
  overlay.Open(page);
  EXPECT_EQ(page.ItemCount(), 3);
  EXPECT_EQ(page.Item(overlay.Selection()).label, "Back");
  overlay.Move(1);
  EXPECT_EQ(page.Item(overlay.Selection()).label, "Back");
}

TEST(NameEntryPage, TakesTheKeysAndButtonsItselfAndNamesTheEntry) {
  const struct {
    const char* what;
    std::vector<SDL_Keycode> keys;
    std::vector<int> buttons;
    const char* name;
  } cases[] = {
      {"the arrows and Space", {SDLK_UP, SDLK_SPACE, SDLK_RIGHT, SDLK_DOWN, SDLK_SPACE}, {}, "BBB"},
      {"Escape keeps the last name", {SDLK_UP, SDLK_ESCAPE}, {}, "ABC"},
      {"Enter too", {SDLK_DOWN, SDLK_RETURN}, {}, "ABC"},
      {"a controller",
       {},
       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_A},
       ".BD"},
  };
  for (const auto& c : cases) {
    Player p;
    NameEntryPage page(p.host, p.actions);
    page.Start(3, 12345, "ABC");
    Overlay overlay;
    overlay.Open(page);
    EXPECT_TRUE(page.Capturing());
    // Each case starts from "ABC". In the first, Up makes A a B, Space goes on to the second
    // letter, Right to the third, Down makes C a B, and the last Space finishes: "BBB".
    for (SDL_Keycode key : c.keys) page.CaptureKey(key, overlay);
    for (int button : c.buttons) page.CapturePadInput(button, overlay);
    // Comparing the whole vector also checks that the name is handed over exactly once, on Escape
    // as well.
    EXPECT_EQ(p.names, std::vector<std::string>{c.name}) << c.what;
    EXPECT_FALSE(page.Capturing()) << c.what;
    EXPECT_EQ(overlay.TakeRequest(), OverlayRequest::Resume) << c.what;
  }
}

}  // namespace
