// The eight screens and the driver that shows them one after the other.
//
// A screen runs its whole life inside its load procedure. Instead of showing the next screen from
// inside its own loop, a load procedure returns which screen comes next; the driver then loads that
// one. The new screen's set-up closes the one before it, as the screens always did.
#pragma once

#include <memory>

#include "engine/game_state.h"
#include "host/host.h"

namespace bellfire {

class StateVisitor;

enum class ScreenId { End = 0, Form1, Form2, Form3, Form4, Form5, Form6, Form7, Form8 };

const char* ScreenName(ScreenId id);
ScreenId StageScreen(int stage);

class Screens;

class Screen : public host::Form {
 public:
  Screen(ScreenId id, Screens& screens);
  ScreenId Id() const { return id_; }
  // Runs the screen: set-up, then its loop until it hands over. Returns the next screen, or End.
  virtual ScreenId Form_Load() = 0;
  // The screen's own values and tables by name (empty for screens without any).
  virtual void VisitState(StateVisitor& /*visitor*/) {}

 protected:
  Screens& screens_;
  // Set by the quit button: the loop ends the program after the event pump.
  bool endProgram_ = false;

 private:
  ScreenId id_;
};

class Screens {
 public:
  explicit Screens(GameState& game);
  ~Screens();
  GameState& Game() { return game_; }

  // Creates the screen afresh (a screen's values start at 0 on every load).
  Screen& Create(ScreenId id);
  // Closes the screen's window and discards it, if it is open.
  void Unload(ScreenId id);
  bool IsOpen(ScreenId id) const;
  Screen* Find(ScreenId id);
  // The screen loaded last.
  Screen* Current() { return current_; }

 private:
  GameState& game_;
  std::unique_ptr<Screen> open_[9];
  Screen* current_ = nullptr;
};

// Shows where every screen's window goes (twips): centred, or at the top of a 640-pixel-wide
// screen.
void PlaceWindow(host::Form& form);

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

}  // namespace bellfire
