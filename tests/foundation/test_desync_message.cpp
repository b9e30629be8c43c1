// The box that stops a desynced window replay: the place as a player names it and the time spent
// there, then what differs.
#include <gtest/gtest.h>

#include "shell/desync_message.h"

namespace {

using bellfire::ScreenId;

TEST(DesyncMessage, NamesThePlaceAsAPlayerKnowsIt) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  struct Case {
    ScreenId screen;
    bool ending;
    std::int64_t nanos;
    const char* place;
  };
  const Case cases[] = {
      {ScreenId::Form1, false, 5 * kSecond + kSecond / 2, "the title, 0:05 into it"},
      {ScreenId::Form2, false, 2 * kSecond, "stage 1, 0:02 into it"},
      {ScreenId::Form5, false, 0, "stage 4, 0:00 into it"},
      {ScreenId::Form8, false, 61 * kSecond, "stage 7, 1:01 into it"},
      {ScreenId::Form8, true, 10 * 60 * kSecond, "the ending, 10:00 into it"},
      {ScreenId::Form2, true, 9 * kSecond, "stage 1, 0:09 into it"},  // only the last stage ends
      {ScreenId::End, false, -kSecond, "the start, 0:00 into it"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bellfire::PlaceInGame(c.screen, c.ending, c.nanos), c.place);
  }
}

TEST(DesyncMessage, PlaceFirstThenWhatDiffersALineEach) {
  const std::string message = bellfire::DesyncMessage(
      "desync at Form2 frame 120: state differs: Score 10 not 20; Lives 4 not 5",
      "stage 1, 0:02 into it");
  EXPECT_EQ(message,
            "The game went differently from the recording in stage 1, 0:02 into it.\n\n"
            "State differs:\nScore 10 not 20\nLives 4 not 5");
  EXPECT_EQ(message.find("Form2"), std::string::npos);
}

}  // namespace
