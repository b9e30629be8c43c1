// The eight screens and the driver that shows them one after the other.
//
// A screen runs its whole life inside its load procedure. Instead of showing the next screen from
// inside its own loop, a load procedure returns which screen comes next; the driver then loads that
// one. The new screen's set-up closes the one before it, as the screens always did.
#pragma once

#include <memory>

#include "engine/screen.h"

namespace bellfire {

class Screens final : public ScreenSet {
 public:
  explicit Screens(GameState& game);
  ~Screens();
  GameState& Game() override { return game_; }

  // Creates the screen afresh (a screen's values start at 0 on every load).
  Screen& Create(ScreenId id);
  void Unload(ScreenId id) override;
  bool IsOpen(ScreenId id) const;
  Screen* Find(ScreenId id);
  // The screen loaded last.
  Screen* Current() { return current_; }

 private:
  GameState& game_;
  std::unique_ptr<Screen> open_[9];
  Screen* current_ = nullptr;
};

// Defined with the screens themselves.
std::unique_ptr<Screen> MakeScreen(ScreenId id, Screens& screens);

// Program start: the title screen first, then whatever each screen hands over to, until the end.
// `loaded` (may be null) is told each screen before its load procedure runs; `handedOver` after it
// returns.
struct ScreenObserver {
  virtual ~ScreenObserver() = default;
  virtual void Loading(Screen& /*screen*/) {}
  // Return false to stop here instead of loading `next`.
  virtual bool HandedOver(Screen& /*from*/, ScreenId /*next*/) { return true; }
};
void RunProgram(Screens& screens, ScreenId first, ScreenObserver* observer);

// Practice: a new game from the title starts at stage `stage` (2..7) instead of stage 1, with the
// values a new game has and the ship where a stage starts it (300,400). 0 or 1: stage 1, as
// always. A program-wide switch that main (or a replay of a practice game) sets; off by default.
void SetPracticeStage(int stage);
int PracticeStage();

}  // namespace bellfire
