#include "host/sdl/controllers.h"

#include "host/keys.h"

namespace host::sdl {

namespace {

// Stick positions run from -32768 to 32767.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 12000;

}  // namespace

int StickDirection(int value, int previous) {
  if (value <= -kStickPress) return -1;
  if (value >= kStickPress) return 1;
  if (previous < 0 && value <= -kStickRelease) return -1;
  if (previous > 0 && value >= kStickRelease) return 1;
  return 0;
}

Controllers::Controllers() {
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Controllers::~Controllers() {
  for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Controllers::Key Controllers::KeyOf(Source source) {
  switch (source) {
    case ButtonA: return KeySpace;
    case ButtonStart: return KeyEnter;
    case ShoulderLeft: return KeyZ;
    case ShoulderRight: return KeyX;
    case PadUp: case StickUp: return KeyUp;
    case PadDown: case StickDown: return KeyDown;
    case PadLeft: case StickLeft: return KeyLeft;
    case PadRight: case StickRight: return KeyRight;
    case kSources: break;
  }
  return KeySpace;
}

int Controllers::VirtualKeyOf(Key key) {
  static constexpr int kVirtualKeys[kKeys] = {keys::kLeft,  keys::kUp,    keys::kRight, keys::kDown,
                                             keys::kSpace, keys::kEnter, keys::kZ,     keys::kX};
  return kVirtualKeys[key];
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
  for (const auto axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY}) {
    Axis(pads_.back(), axis, SDL_GameControllerGetAxis(controller, axis), changes);
  }
}

void Controllers::Unplugged(SDL_JoystickID id, Changes& changes) {
  Pad* pad = Find(id);
  if (pad == nullptr) return;
  // Whatever it held is let go.
  for (int s = 0; s < kSources; ++s) Set(*pad, static_cast<Source>(s), false, changes);
  SDL_GameControllerClose(pad->controller);
  pads_.erase(pads_.begin() + (pad - pads_.data()));
}

void Controllers::Set(Pad& pad, Source source, bool held, Changes& changes) {
  const std::uint32_t bit = 1u << source;
  if (((pad.held & bit) != 0) == held) return;
  pad.held ^= bit;
  const Key key = KeyOf(source);
  const int before = holders_[key];
  holders_[key] += held ? 1 : -1;
  if ((before == 0) != (holders_[key] == 0) && changes.count < Changes::kCapacity) {
    changes.keys[changes.count++] = KeyChange{VirtualKeyOf(key), held};
  }
}

void Controllers::Stick(Pad& pad, int& direction, int value, Source negative, Source positive,
                        Changes& changes) {
  const int before = direction;
  direction = StickDirection(value, before);
  if (direction == before) return;
  // The old direction is let go before the new one is taken, as fingers on two keys would.
  if (before != 0) Set(pad, before < 0 ? negative : positive, false, changes);
  if (direction != 0) Set(pad, direction < 0 ? negative : positive, true, changes);
}

void Controllers::Button(Pad& pad, int button, bool held, Changes& changes) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: Set(pad, ButtonA, held, changes); break;
    case SDL_CONTROLLER_BUTTON_START: Set(pad, ButtonStart, held, changes); break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: Set(pad, ShoulderLeft, held, changes); break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: Set(pad, ShoulderRight, held, changes); break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: Set(pad, PadUp, held, changes); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: Set(pad, PadDown, held, changes); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: Set(pad, PadLeft, held, changes); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: Set(pad, PadRight, held, changes); break;
    default: break;
  }
}

void Controllers::Axis(Pad& pad, int axis, int value, Changes& changes) {
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    Stick(pad, pad.stickX, value, StickLeft, StickRight, changes);
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
    // Up is negative.
    Stick(pad, pad.stickY, value, StickUp, StickDown, changes);
  }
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
