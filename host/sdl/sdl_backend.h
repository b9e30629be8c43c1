// The real back end: an SDL window with keyboard and mouse, SDL_mixer sound and music, and a
// clock that keeps the game at the reference machine's speed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/backend.h"
#include "host/sdl/bindings.h"
#include "host/sdl/score_actions.h"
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
  bool borderless = false;        // the window without the desktop's frame, as it always was
  int musicVolume = 100;          // 0..100
  int effectsVolume = 100;        // 0..100
  Language language = Language::Japanese;
  bool cleanDrawing = false;      // the program start hands it to the stage engine
  Bindings bindings = DefaultBindings();
  bool operator==(const Settings&) const = default;
};

// Where the options screen saves what the player changes: the settings file, and the settings as
// the file has them (the command line's options win for the run and are not written).
struct SettingsStore {
  std::string path;  // "": nothing is saved
  Settings saved;
  // Told of every change of the settings in force (the program start hands clean drawing on).
  std::function<void(const Settings&)> changed;
  // Why what is saved lasts only for this run, or "" (the browser page whose storage cannot be
  // used): the options screen says it where it says a save that failed.
  std::string unkept;
};

// The score table in the overlay: H on the title and "Scores" in the pause menu show it. Without
// this call there is neither.
void UseScoreTable(host::Backend& backend, ScoreActions actions);
// What the pages ask of the table in `folder`: to read it afresh, and to name the entry just
// made (`lastEntry`, which the program keeps as it enters games). What the table's reading and
// writing say goes to standard error. Both strings must outlive the actions; the program adds
// its own watch and practice.
ScoreActions TableActions(const std::string& folder, const std::string& lastEntry);
// The name entry for the entry just made at `place` (1..10) of the table in `folder`, now, over
// the game, until the name is chosen; it starts from the name last given there (what reading the
// table says is added to `messages`). Place 0: the game entered nothing, and nothing is asked.
void AskName(host::Backend& backend, const std::string& folder, int place, long score,
             scores::Messages& messages);

// Null (with a one-line reason in `error`) when no display can be opened.
std::unique_ptr<host::Backend> CreateBackend(std::string& error, const Settings& settings = {},
                                             SettingsStore store = {});

}  // namespace host::sdl
