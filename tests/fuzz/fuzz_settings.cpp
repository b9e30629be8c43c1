// The settings file reader: any bytes as the file. It never fails and never stops; every warning
// names the file and a line of it (or says how many more there were); and whatever it made of
// the bytes, printing those settings and reading them again gives the same settings, silently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/sdl/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  host::sdl::Settings settings;
  std::vector<std::string> warnings;
  host::sdl::ReadSettings(text, "f", settings, warnings);
  if (warnings.size() > 21) std::abort();
  for (const std::string& warning : warnings) {
    if (warning.rfind("f:", 0) != 0) std::abort();
  }
  if (settings.musicVolume < 0 || settings.musicVolume > 100 || settings.effectsVolume < 0 ||
      settings.effectsVolume > 100) {
    std::abort();
  }
  const std::string printed = host::sdl::SettingsFileText(settings);
  host::sdl::Settings again;
  std::vector<std::string> none;
  host::sdl::ReadSettings(printed, "printed", again, none);
  if (!none.empty() || !(again == settings)) std::abort();
  return 0;
}
