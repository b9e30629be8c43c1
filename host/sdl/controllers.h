// Game controllers played as the keyboard: the D-pad and the left stick are the arrow keys, the
// south button (A) is Space, Start is Enter, the left shoulder Z and the right shoulder X. A pad
// gives the same key-down and key-up events as those keys, so the screens cannot tell them apart.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace host::sdl {

// One axis of a stick as a direction: -1, 0 or 1. Inside the dead zone it is 0; it takes a
// direction from half-way out and keeps it until the stick is back well inside (a stick resting
// near the threshold does not chatter).
int StickDirection(int value, int previous);

class Controllers {
 public:
  // Key changes caused by one event, in the order they happen.
  struct KeyChange {
    int virtualKey;
    bool down;
  };
  struct Changes {
    static constexpr int kCapacity = 8;  // every mapped key released at once
    int count = 0;
    KeyChange keys[kCapacity];
    const KeyChange* begin() const { return keys; }
    const KeyChange* end() const { return keys + count; }
  };

  // Starts SDL's controller support; without it (no joystick subsystem) there are simply no pads.
  // Pads already plugged in announce themselves as added devices in the first event pump.
  Controllers();
  ~Controllers();
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  // Handles a controller event (plugging, unplugging, buttons, axes); other events change nothing.
  // A key is down while any pad holds anything mapped to it: it goes down with the first holder
  // and up with the last one.
  Changes Handle(const SDL_Event& event);

 private:
  // What a pad can hold, each standing for one key.
  enum Source : int {
    ButtonA, ButtonStart, ShoulderLeft, ShoulderRight,
    PadUp, PadDown, PadLeft, PadRight,
    StickLeft, StickRight, StickUp, StickDown,
    kSources
  };
  enum Key : int { KeyLeft, KeyUp, KeyRight, KeyDown, KeySpace, KeyEnter, KeyZ, KeyX, kKeys };
  static Key KeyOf(Source source);
  static int VirtualKeyOf(Key key);

  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    std::uint32_t held = 0;  // bit per Source
    int stickX = 0, stickY = 0;
  };
  Pad* Find(SDL_JoystickID id);
  void Plugged(int deviceIndex, Changes& changes);
  void Unplugged(SDL_JoystickID id, Changes& changes);
  void Button(Pad& pad, int button, bool held, Changes& changes);
  void Axis(Pad& pad, int axis, int value, Changes& changes);
  void Set(Pad& pad, Source source, bool held, Changes& changes);
  void Stick(Pad& pad, int& direction, int value, Source negative, Source positive,
             Changes& changes);

  bool started_ = false;
  std::vector<Pad> pads_;
  int holders_[kKeys] = {};
};

}  // namespace host::sdl
