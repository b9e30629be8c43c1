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

}  // namespace host::sdl
