// Writing the player's settings file when a setting is changed on the options screen: the
// whole file in the form --print-settings prints, written atomically. Lines of the player's own
// that the game's form would drop (comments, settings it does not know) are kept beside it in
// bellfire.conf.bak first.
#pragma once

#include <string>

#include "host/sdl/sdl_backend.h"

namespace host::sdl {

// Writes `settings` to the settings file at `path`, making its folder if need be. When the file
// there is not already in the game's own form, it is first copied to PATH.bak. False with a
// one-line `error` when either cannot be written; the file at `path` is then unchanged.
bool SaveSettingsFile(const std::string& path, const Settings& settings, std::string& error);

}  // namespace host::sdl
