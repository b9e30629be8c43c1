#include "host/sdl/settings_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/sdl/settings_file.h"
#include "host/write_file.h"

namespace host::sdl {

namespace {

// The file as it is, false when there is none (or it cannot be read: then nothing is backed
// up, and the write says what is wrong with the place).
bool ReadAsIs(const std::string& path, std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace

bool SaveSettingsFile(const std::string& path, const Settings& settings, std::string& error) {
  if (path.empty()) {
    error = "no place for the settings file (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), error)) {
    return false;
  }
  std::string old;
  if (ReadAsIs(path, old)) {
    // The player's own file: what the game would write for it is not the same text.
    Settings read;
    std::vector<std::string> warnings;
    ReadSettings(old, path, read, warnings);
    if (old != SettingsFileText(read) && !WriteFileAtomically(path + ".bak", old, error)) {
      return false;
    }
  }
  return WriteFileAtomically(path, SettingsFileText(settings), error);
}

}  // namespace host::sdl
