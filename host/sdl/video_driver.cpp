#include "host/sdl/video_driver.h"

#include <SDL.h>
#include <dirent.h>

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

namespace {

// Whether the library that draws Wayland window frames has a plugin to draw them with (it says so
// on standard error, twice, whenever it finds none). It looks in LIBDECOR_PLUGIN_DIR, or in the
// folder it was built with: the system's library folder.
bool FramePluginInstalled() {
#if defined(__x86_64__)
#define BELLFIRE_LIBRARY_FOLDER "/usr/lib/x86_64-linux-gnu"
#elif defined(__aarch64__)
#define BELLFIRE_LIBRARY_FOLDER "/usr/lib/aarch64-linux-gnu"
#elif defined(__i386__)
#define BELLFIRE_LIBRARY_FOLDER "/usr/lib/i386-linux-gnu"
#else
#define BELLFIRE_LIBRARY_FOLDER "/usr/lib"
#endif
  const char* chosen = Variable("LIBDECOR_PLUGIN_DIR");
  for (const char* folder : {chosen, BELLFIRE_LIBRARY_FOLDER "/libdecor/plugins-1",
                             "/usr/lib64/libdecor/plugins-1", "/usr/lib/libdecor/plugins-1"}) {
    if (folder == nullptr) continue;
    DIR* dir = opendir(folder);
    if (dir == nullptr) {
      if (chosen != nullptr) return false;  // the library looks only there
      continue;
    }
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
      const std::size_t n = std::strlen(entry->d_name);
      if (n > 3 && std::strcmp(entry->d_name + n - 3, ".so") == 0) found = true;
    }
    closedir(dir);
    if (found || chosen != nullptr) return found;
  }
  return false;
#undef BELLFIRE_LIBRARY_FOLDER
}

}  // namespace

void NameTheWindows() {
  setenv("SDL_VIDEO_X11_WMCLASS", BELLFIRE_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", BELLFIRE_APP_ID, 0);
  // Without a plugin the frame is the compositor's to draw, where it offers to.
  if (!FramePluginInstalled()) SDL_SetHint("SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR", "0");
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
