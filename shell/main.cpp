// Program start: the real window, then the title screen.
#include <cstdio>
#include <ctime>
#include <string>

#include "host/sdl/sdl_backend.h"
#include "engine/clean_drawing.h"
#include "engine/stage_screen.h"
#include "shell/screens.h"

int main(int argc, char** argv) {
  host::sdl::Settings settings;
  for (int k = 1; k < argc; ++k) {
    // --clean-drawing: no sprite is cut by the black box of another object; the game is the same.
    if (std::string(argv[k]) == "--clean-drawing") bellfire::engine::SetCleanDrawing(true);
    // --fullscreen: starts in fullscreen (F11 and Alt+Enter switch).
    if (std::string(argv[k]) == "--fullscreen") settings.fullscreen = true;
  }
  host::SetInstalledProgramFolder(host::RunningProgramFolder());
  std::string error;
  std::unique_ptr<host::Backend> backend = host::sdl::CreateBackend(error, settings);
  if (!backend) {
    std::fprintf(stderr, "bellfire: %s\n", error.c_str());
    return 1;
  }
  host::Install(backend.get());
  bellfire::GameState game;
  {
    bellfire::Screens screens(game);
    bellfire::RunProgram(screens, bellfire::ScreenId::Form1, nullptr);
  }
  host::Install(nullptr);
  if (bellfire::ProgramFailed()) {
    std::fprintf(stderr, "bellfire: %s\n", bellfire::ProgramFailureMessage().c_str());
    return 1;
  }
  return 0;
}
