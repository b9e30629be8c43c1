// A screen of the program (the title Form1 and the stage screens Form2 ... Form8) and what a
// screen may ask of the set of open screens: the shared GameState, and closing another screen.
// The set itself, which makes the screens and shows them one after the other, is the shell's
// (shell/screens.h).
#pragma once

#include "host/host.h"
#include "platform/game_state.h"

namespace bellfire {

class StateVisitor;

enum class ScreenId { End = 0, Form1, Form2, Form3, Form4, Form5, Form6, Form7, Form8 };

const char* ScreenName(ScreenId id);
// The stage screen of stage 1 ... 7: Form2 ... Form8.
ScreenId StageScreen(int stage);

// The open screens, as a screen sees them.
class ScreenSet {
 public:
  virtual GameState& Game() = 0;
  // Closes the screen's window and discards it, if it is open.
  virtual void Unload(ScreenId id) = 0;

 protected:
  ~ScreenSet() = default;
};

class Screen : public host::Form {
 public:
  Screen(ScreenId id, ScreenSet& screens);
  ScreenId Id() const { return id_; }
  // Runs the screen: set-up, then its loop until it hands over. Returns the next screen, or End.
  virtual ScreenId Form_Load() = 0;
  // The screen's own values and tables by name (empty for screens without any).
  virtual void VisitState(StateVisitor& /*visitor*/) {}

 protected:
  ScreenSet& screens_;
  // Set by the quit button: the loop ends the program after the event pump.
  bool endProgram_ = false;

 private:
  ScreenId id_;
};

// Shows where every screen's window goes (twips): centred, or at the top of a 640-pixel-wide
// screen.
void PlaceWindow(host::Form& form);

}  // namespace bellfire
