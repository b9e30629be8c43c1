// What the desktop's back end asks of the desktop and a page does not have: quit signals (a page
// ends when its tab closes), a choice between X11 and Wayland (the page's canvas is the one
// display), and Wayland's shared-memory buffers (the canvas takes the window's own surface).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/replay.h"

#include "host/sdl/quit_signals.h"
#include "host/sdl/video_driver.h"
#include "host/sdl/wayland_output.h"

namespace host::sdl {

void WatchQuitSignals() {}
int QuitSignal() { return 0; }
BoxHelperWatch::BoxHelperWatch() = default;
BoxHelperWatch::~BoxHelperWatch() = default;
void EndBySignal(int signal) { EndNow(128 + signal); }
// The recording is finished as on the desktop, and the run ends (without the page's notice).
void EndNow(int status) {
  std::string message;
  if (host::replay::IsRecording() && !host::replay::Finish(false, message)) {
    std::fprintf(stderr, "bellfire: %s\n", message.c_str());
  }
  std::exit(status);
}

void NameTheWindows() { SDL_SetHint(SDL_HINT_APP_NAME, "Bellfire"); }
bool ChooseVideoDriver(std::string&) { return true; }

WaylandOutput::~WaylandOutput() = default;
bool WaylandOutput::Open(SDL_Window*) { return false; }
std::uint32_t* WaylandOutput::Begin(int, int, int&, bool&, const SDL_Rect*&, int&) {
  return nullptr;
}
void WaylandOutput::Commit(const SDL_Rect*, int, const SDL_Rect*, int, bool) {}

}  // namespace host::sdl
