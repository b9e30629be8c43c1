// Which of SDL's video drivers the game runs on.
#pragma once

#include <string>

namespace host::sdl {

// A driver named in SDL_VIDEODRIVER is left to SDL as it stands. Otherwise the game takes the first
// desktop display that answers, in SDL's order (X11 through DISPLAY, Wayland through
// WAYLAND_DISPLAY), and never a windowless driver (offscreen, dummy): with none it gives a
// one-line reason in `error` and false. Call before SDL starts its video; a display found is left
// open (SDL's video running) for the game's SDL_Init, which SDL_Quit ends.
bool ChooseVideoDriver(std::string& error);

// The name the desktop knows the game's windows by, the one its menu entry gives as StartupWMClass:
// X11's WM_CLASS and the Wayland app id (SDL reads them from its environment when its video
// starts), and the application name SDL gives the desktop elsewhere (the sound server's list).
// Names a player has set in SDL_VIDEO_X11_WMCLASS or SDL_VIDEO_WAYLAND_WMCLASS stay. Call before
// ChooseVideoDriver.
void NameTheWindows();

}  // namespace host::sdl
