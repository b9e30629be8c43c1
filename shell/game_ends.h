// Where a game begins and ends, seen from outside the screens, and where the recording of a game
// kept from a later title starts.
//
// A game begins when the title hands over to a stage. It ends when the game-over countdown runs
// out (the title comes next and nothing can continue it any more), when the player continues
// (a continue starts again from score 0, so the score before it is a game of its own), and at the
// all-clear, before the program ends. Quitting in the middle of a game ends no game. The watcher
// learns all this from the screens' own values after each event pump and from the hand-overs;
// nothing in the screens knows of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/replay.h"
#include "platform/game_state.h"
#include "shell/screens.h"

namespace bellfire {

// The stage an all-clear game reached.
constexpr int kAllClear = 8;

struct GameEnd {
  int score = 0;
  int stage = 1;                // 1..7, or kAllClear
  int practice = 0;             // the practice stage, 0 for a game from stage 1
  std::int64_t playedNanos = 0;  // reference time from its start (or its continue) to its end
  int speed = 0;                // WaitSetting when it began
  std::string recording;        // the game from its title on, or empty when none was kept
};

class GameEnds : public ScreenObserver {
 public:
  GameEnds(Screens& screens, std::function<void(GameEnd&)> ended);
  // After every event pump (host::replay::SetPumpWatcher).
  void Pump();
  bool HandedOver(Screen& from, ScreenId next) override;

 private:
  void End(int stage, int score, bool programEnded);
  Screens& screens_;
  std::function<void(GameEnd&)> ended_;
  bool playing_ = false;
  bool gameOver_ = false;
  int scoreAtGameOver_ = 0;
  int practice_ = 0;
  int speed_ = 0;
  std::int64_t started_ = 0;
};

// Where a recording made from the title shown now starts: the values of the game state that
// differ from a program's start (the sound handles aside), and the random draws made so far.
void TitleStartOf(GameState& game, host::replay::Start& start);
// The values of a recording's start put into the game state, its draws into the generator and
// its practice stage into the switch. False, with the bad value named, for a value that names no
// field of the game state or does not fit it.
bool ApplyStart(const host::replay::Start& start, GameState& game, std::string& error);

}  // namespace bellfire
