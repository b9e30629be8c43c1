// The real back end: an SDL window with keyboard and mouse, SDL_mixer sound and music, and a
// clock that keeps the game at the reference machine's speed.
#pragma once

#include <memory>
#include <string>

#include "host/backend.h"
#include "host/sdl/bindings.h"
#include "host/sdl/picture_fit.h"  // Scale

namespace host::sdl {

enum class Language { Japanese, English };

// What a player can ask of the window and the sound, from the settings file and the command
// line. The defaults play the game exactly as it always was.
struct Settings {
  bool fullscreen = false;        // start in desktop fullscreen
  Scale scale = Scale::Integer;
  bool pauseOnFocusLoss = true;   // losing the focus pauses; a key resumes after it returns
  bool taskbar = true;            // listed in the task bar and Alt+Tab (false: the unlisted window)
  int musicVolume = 100;          // 0..100
  int effectsVolume = 100;        // 0..100
  Language language = Language::Japanese;
  bool cleanDrawing = false;      // the program start hands it to the stage engine
  Bindings bindings = DefaultBindings();
  bool operator==(const Settings&) const = default;
};

// Null (with a one-line reason in `error`) when no display can be opened.
std::unique_ptr<host::Backend> CreateBackend(std::string& error, const Settings& settings = {});

}  // namespace host::sdl
