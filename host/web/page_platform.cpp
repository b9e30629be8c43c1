// What the desktop's back end asks of the desktop and a page does not have: quit signals (a page
// ends when its tab closes), a choice between X11 and Wayland (the page's canvas is the one
// display), and Wayland's shared-memory buffers (the canvas takes the window's own surface).
#include <SDL.h>

#include <cstdlib>

#include "host/sdl/quit_signals.h"
#include "host/sdl/video_driver.h"
#include "host/sdl/wayland_output.h"

namespace host::sdl {

void WatchQuitSignals() {}
int QuitSignal() { return 0; }
BoxHelperWatch::BoxHelperWatch() = default;
BoxHelperWatch::~BoxHelperWatch() = default;
void EndBySignal(int signal) { std::exit(128 + signal); }

void NameTheWindows() { SDL_SetHint(SDL_HINT_APP_NAME, "Bellfire"); }
bool ChooseVideoDriver(std::string&) { return true; }

WaylandOutput::~WaylandOutput() = default;
bool WaylandOutput::Open(SDL_Window*) { return false; }
std::uint32_t* WaylandOutput::Begin(int, int, int&) { return nullptr; }
void WaylandOutput::Commit(const SDL_Rect*, int) {}

}  // namespace host::sdl
