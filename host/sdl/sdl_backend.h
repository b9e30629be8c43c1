// The real back end: an SDL window with keyboard and mouse, SDL_mixer sound and music, and a
// clock that keeps the game at the reference machine's speed.
#pragma once

#include <memory>
#include <string>

#include "host/backend.h"

namespace host::sdl {

// What a player can ask of the window on the command line.
struct Settings {
  bool fullscreen = false;  // start in desktop fullscreen
};

// Null (with a one-line reason in `error`) when no display can be opened.
std::unique_ptr<host::Backend> CreateBackend(std::string& error, const Settings& settings = {});

}  // namespace host::sdl
