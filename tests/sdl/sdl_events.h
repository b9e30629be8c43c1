// What a player's hands give SDL, for the SDL back-end tests: key and mouse events to push, and a
// virtual game controller to plug in, work and unplug.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "host/host.h"

namespace sdl_test {

// The quit button where every screen has it: 25 × 41 at the top right of the playfield.
inline void PlaceQuitButton(host::CommandButton& quit) {
  quit.Left = 570;
  quit.Top = 0;
  quit.Width = 25;
  quit.Height = 41;
  quit.Caption = "終了";
}

// A form with the playfield and the quit button that writes down every key and click it is given
// ("down 32", "up 32", "click"), shown as the screen `name`.
class KeyLogForm : public host::Form {
 public:
  explicit KeyLogForm(const char* name) : Form(name) {
    picture.Image.Resize(600, 480);
    picture.SizeToPicture();
    PlaceQuitButton(quit);
    AddPictureBox(picture);
    AddButton(quit, &picture);
  }
  void picture1_keydown(int keycode, int) override {
    log.push_back("down " + std::to_string(keycode));
  }
  void picture1_keyup(int keycode, int) override { log.push_back("up " + std::to_string(keycode)); }
  void Command1_Click() override { log.push_back("click"); }

  host::PictureBox picture;
  host::CommandButton quit;
  std::vector<std::string> log;
};

// The game's window (the back end makes it resizable), among whatever windows SDL has open.
inline SDL_Window* GameWindow() {
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE) != 0) {
      return window;
    }
  }
  return nullptr;
}

inline SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = mod;
  return e;
}

inline SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A virtual pad with the standard controller layout (buttons and axes in SDL's own order). Its
// changes reach the program in the next event pump.
class VirtualPad {
 public:
  VirtualPad() = default;
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;
  ~VirtualPad() { Unplug(); }

  void Plug() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) joystick_ = SDL_JoystickOpen(index);
  }
  bool Plugged() const { return joystick_ != nullptr; }
  void Button(int button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void Axis(int axis, int value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value));
  }
  void Unplug() {
    if (joystick_ == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace sdl_test
