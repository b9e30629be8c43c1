#include "host/sdl/video_driver.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace host::sdl {

namespace {

struct Desktop {
  const char* driver;
  const char* variable;  // the environment variable that names its display
  const char* what;
};
constexpr Desktop kDesktops[] = {
    {"x11", "DISPLAY", "X display"},
    {"wayland", "WAYLAND_DISPLAY", "Wayland display"},
};

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

void NameTheWindows() {
  setenv("SDL_VIDEO_X11_WMCLASS", BELLFIRE_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", BELLFIRE_APP_ID, 0);
  SDL_SetHint(SDL_HINT_APP_NAME, "Bellfire");
}

bool ChooseVideoDriver(std::string& error) {
  if (Variable("SDL_VIDEODRIVER") != nullptr) return true;
  std::string silent;  // the displays that were tried and did not answer
  int tried = 0;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    for (const Desktop& desktop : kDesktops) {
      const char* display = Variable(desktop.variable);
      if (std::strcmp(driver, desktop.driver) != 0 || display == nullptr) continue;
      SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
      // Kept open for the game: a display server may reset when its last client leaves.
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
      silent += std::string(tried++ == 0 ? "the " : " nor the ") + desktop.what + " " + display;
    }
  }
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  error = "cannot open a display: ";
  if (tried == 0) error += "neither DISPLAY nor WAYLAND_DISPLAY is set";
  else if (tried == 1) error += silent + " does not answer";
  else error += "neither " + silent + " answers";
  return false;
}

}  // namespace host::sdl
