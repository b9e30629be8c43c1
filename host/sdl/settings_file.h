// The player's settings file, $XDG_CONFIG_HOME/bellfire/bellfire.conf (~/.config/bellfire/ when
// XDG_CONFIG_HOME is not set): an INI file the player writes, and the game when a setting is
// changed on its options screen (settings_save.h). Every
// setting of host::sdl::Settings has a line in it; a setting left out keeps its default.
//
//   [window]      fullscreen, scale, taskbar, pause-on-focus-loss, borderless
//   [game]        clean-drawing, language
//   [sound]       music-volume, effects-volume
//   [keys]        Left Right Up Down Space Enter Z X Pause = a list of keys
//   [controller]  the same actions = a list of controller buttons
//
// Nothing in it can stop the game from starting: a line that is not a setting, an unknown
// setting or a bad value each give one warning (file, line and what was wrong), and the setting
// keeps the value it had.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/sdl/sdl_backend.h"

namespace host::sdl {

// Sets the setting `name` of `section` from its text, as the file writes it. False, with `why`
// saying what was wrong, for a setting that is none or a value it cannot take; `settings` is
// then unchanged. The command line's options set their settings through this too.
bool SetSetting(Settings& settings, std::string_view section, std::string_view name,
                std::string_view value, std::string& why);

// Reads the settings in `text` over `settings`. `file` names the file in the warnings, each one
// line "FILE:LINE: what was wrong", appended to `warnings`.
void ReadSettings(std::string_view text, const std::string& file, Settings& settings,
                  std::vector<std::string>& warnings);

// The settings file's place: $XDG_CONFIG_HOME/bellfire/bellfire.conf, or under $HOME/.config
// when XDG_CONFIG_HOME is unset, empty or not absolute; "" when neither is known.
std::string SettingsFilePath();

// Reads the file at `path` over `settings`. No file there is no warning (the defaults stand); a
// file that cannot be read is one.
void LoadSettingsFile(const std::string& path, Settings& settings,
                      std::vector<std::string>& warnings);

// `settings` as a complete settings file with comments, which reads back to the same settings.
std::string SettingsFileText(const Settings& settings);

}  // namespace host::sdl
