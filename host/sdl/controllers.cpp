/*
 * Turns SDL controller events into presses and releases of the actions. Handle finds the pad an
 * event belongs to, and buttons and axis halves alike end in Set, which flips the input's bit in
 * the pad's held mask and adjusts holders_, the count per action of held inputs over all pads. An
 * action is reported only when its count leaves or reaches zero. Bind inverts the bindings into
 * actionsOf_, a mask of actions per input, and Rebind recounts holders_ from the held masks, which
 * do not depend on the bindings.
 */
#include "host/sdl/controllers.h"

#include "host/keys.h"

namespace host::sdl {

namespace {

// Stick positions run from -32768 to 32767.
constexpr int kStickPress = 16384;
// Between the two thresholds the previous direction decides: rising to 13000 from rest gives 0,
// but falling to 13000 after 20000 still gives 1, until a value below 12000 gives 0.
constexpr int kStickRelease = 12000;

}  // namespace

int StickDirection(int value, int previous) {
  if (value <= -kStickPress) return -1;
  if (value >= kStickPress) return 1;
  if (previous < 0 && value <= -kStickRelease) return -1;
  if (previous > 0 && value >= kStickRelease) return 1;
  return 0;
}

Controllers::Controllers(const Bindings& bindings) {
  Bind(bindings);
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void Controllers::Bind(const Bindings& bindings) {
  // The loop below only adds bits, so actions of the former bindings would stay without this.
  for (std::uint16_t& actions : actionsOf_) actions = 0;
  for (int action = 0; action < kActions; ++action) {
    const BindingList& list = bindings.buttons[action];
    for (int i = 0; i < list.count; ++i) {
      if (list.inputs[i] >= 0 && list.inputs[i] < kPadInputs) {
        actionsOf_[list.inputs[i]] |= static_cast<std::uint16_t>(1u << action);
      }
    }
  }
}

Controllers::Changes Controllers::Rebind(const Bindings& bindings) {
  Bind(bindings);
  Changes changes;
  for (int action = 0; action < kActions; ++action) {
    int holders = 0;
    for (const Pad& pad : pads_) {
      for (int input = 0; input < kPadInputs; ++input) {
        if ((pad.held & (std::uint64_t{1} << input)) != 0 && (actionsOf_[input] & (1u << action)) != 0) {
          ++holders;
        }
      }
    }
    // holders_ still has the count under the old bindings here. A held button moved from action 4
    // to action 5 gives 4 up, then 5 down; an action held before and after gives nothing.
    if ((holders == 0) != (holders_[action] == 0) && changes.count < Changes::kCapacity) {
      changes.changes[changes.count++] = Change{action, holders != 0};
    }
    holders_[action] = holders;
  }
  return changes;
}

Controllers::~Controllers() {
  for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Controllers::Pad* Controllers::Find(SDL_JoystickID id) {
  for (Pad& pad : pads_) {
    if (pad.id == id) return &pad;
  }
  return nullptr;
}

void Controllers::Plugged(int deviceIndex, Changes& changes) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  // Later events name the pad by this instance id, not by the device index it was opened with.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (Find(id) != nullptr) {
    SDL_GameControllerClose(controller);  // announced twice: it is open already
    return;
  }
  Pad pad;
  pad.controller = controller;
  pad.id = id;
  pads_.push_back(pad);
  // What is held while it is plugged in counts from now: no event will say so.
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    const auto button = static_cast<SDL_GameControllerButton>(b);
    if (SDL_GameControllerGetButton(controller, button) != 0) {
      Button(pads_.back(), button, true, changes);
    }
  }
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
    const auto axis = static_cast<SDL_GameControllerAxis>(a);
    Axis(pads_.back(), axis, SDL_GameControllerGetAxis(controller, axis), changes);
  }
}

void Controllers::Unplugged(SDL_JoystickID id, Changes& changes) {
  Pad* pad = Find(id);
  if (pad == nullptr) return;
  // Whatever it held is let go.
  for (int input = 0; input < kPadInputs; ++input) Set(*pad, input, false, changes);
  SDL_GameControllerClose(pad->controller);
  pads_.erase(pads_.begin() + (pad - pads_.data()));
}

void Controllers::Set(Pad& pad, int input, bool held, Changes& changes) {
  const std::uint64_t bit = std::uint64_t{1} << input;
  // A state reported twice stops here, so no input is counted twice and the flip below always goes
  // the right way.
  if (((pad.held & bit) != 0) == held) return;
  pad.held ^= bit;
  if (held) changes.pressed = input;
  for (int action = 0; action < kActions; ++action) {
    if ((actionsOf_[input] & (1u << action)) == 0) continue;
    const int before = holders_[action];
    holders_[action] += held ? 1 : -1;
    // With two inputs held for one action the count goes 0, 1, 2, 1, 0, and only the first and
    // last steps are changes.
    if ((before == 0) != (holders_[action] == 0) && changes.count < Changes::kCapacity) {
      changes.changes[changes.count++] = Change{action, held};
    }
  }
}

void Controllers::Button(Pad& pad, int button, bool held, Changes& changes) {
  if (button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX) Set(pad, button, held, changes);
}

void Controllers::Axis(Pad& pad, int axis, int value, Changes& changes) {
  if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return;
  // Stick halves are inputs after the buttons, the negative half first (up is negative).
  const int negative = SDL_CONTROLLER_BUTTON_MAX + 2 * axis;
  int& direction = pad.direction[axis];
  const int before = direction;
  direction = StickDirection(value, before);
  if (direction == before) return;
  // The old direction is let go before the new one is taken, as fingers on two keys would.
  if (before != 0) Set(pad, before < 0 ? negative : negative + 1, false, changes);
  // With 21 buttons, axis 1 has inputs 23 and 24: a throw from -1 to 1 releases 23, then presses
  // 24.
  if (direction != 0) Set(pad, direction < 0 ? negative : negative + 1, true, changes);
}

Controllers::Changes Controllers::Handle(const SDL_Event& event) {
  Changes changes;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Plugged(event.cdevice.which, changes);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      Unplugged(event.cdevice.which, changes);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* pad = Find(event.cbutton.which);
      if (pad == nullptr) break;
      Button(*pad, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, changes);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = Find(event.caxis.which);
      if (pad == nullptr) break;
      Axis(*pad, event.caxis.axis, event.caxis.value, changes);
      break;
    }
    default:
      break;
  }
  return changes;
}

}  // namespace host::sdl
