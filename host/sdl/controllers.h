// Game controllers played as the keyboard: each button, and each stick or trigger moved half-way,
// stands for the game's keys (or the pause) it is bound to. By default the D-pad and the left
// stick are the arrow keys, the south button (A) is Space, Start is Enter, the left shoulder Z and
// the right shoulder X. A pad gives the same key-down and key-up events as those keys, so the
// screens cannot tell them apart.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/sdl/bindings.h"

namespace host::sdl {

// One axis of a stick as a direction: -1, 0 or 1. Inside the dead zone it is 0; it takes a
// direction from half-way out and keeps it until the stick is back well inside (a stick resting
// near the threshold does not chatter).
int StickDirection(int value, int previous);

class Controllers {
 public:
  // Changes of the actions (bindings.h) caused by one event, in the order they happen.
  struct Change {
    int action;
    bool down;
  };
  struct Changes {
    // A stick thrown from one side to the other lets go of every action and takes it again.
    static constexpr int kCapacity = 2 * kActions;
    int count = 0;
    Change changes[kCapacity];
    int pressed = -1;  // the input this event pressed, bound or not (-1: none)
    const Change* begin() const { return changes; }
    const Change* end() const { return changes + count; }
  };

  // Starts SDL's controller support; without it (no joystick subsystem) there are simply no pads.
  // Pads already plugged in announce themselves as added devices in the first event pump.
  explicit Controllers(const Bindings& bindings = DefaultBindings());
  ~Controllers();
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  // Handles a controller event (plugging, unplugging, buttons, axes); other events change nothing.
  // An action is down while any pad holds anything bound to it: it goes down with the first holder
  // and up with the last one.
  Changes Handle(const SDL_Event& event);

  // Takes new bindings: what the pads hold now stands for the actions it is bound to now, and the
  // actions that went up or down by it are the changes.
  Changes Rebind(const Bindings& bindings);

 private:
  // What a pad can hold: its buttons and the halves of its axes (bindings.h numbers them).
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    std::uint64_t held = 0;  // bit per input
    int direction[SDL_CONTROLLER_AXIS_MAX] = {};  // -1, 0 or 1 per axis
  };
  static_assert(kPadInputs <= 64);
  Pad* Find(SDL_JoystickID id);
  void Plugged(int deviceIndex, Changes& changes);
  void Unplugged(SDL_JoystickID id, Changes& changes);
  void Button(Pad& pad, int button, bool held, Changes& changes);
  void Axis(Pad& pad, int axis, int value, Changes& changes);
  void Set(Pad& pad, int input, bool held, Changes& changes);
  void Bind(const Bindings& bindings);

  bool started_ = false;
  std::vector<Pad> pads_;
  std::uint16_t actionsOf_[kPadInputs] = {};  // by input: a bit per action bound to it
  int holders_[kActions] = {};
};

}  // namespace host::sdl
