// Program start: the options, the real window, then the title screen.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "host/sdl/quit_signals.h"
#include "host/sdl/sdl_backend.h"
#include "host/replay.h"
#include "engine/clean_drawing.h"
#include "engine/stage_screen.h"
#include "engine/state_summary.h"
#include "shell/screens.h"

namespace {

// What the command line asks for. A plain `bellfire` asks for nothing and plays as always.
struct Settings {
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  bool cleanDrawing = false;
  std::string record;
  std::string replay;
};

// One row per option: a flag sets a bool, an option with a value sets a text.
struct OptionSpec {
  const char* name;
  const char* value;  // what the value is called in the help, or null for a flag
  const char* help;
  bool Settings::*flag;
  std::string Settings::*text;
};

constexpr OptionSpec kOptions[] = {
    {"--fullscreen", nullptr, "start in fullscreen (F11 and Alt+Enter switch)",
     &Settings::fullscreen, nullptr},
    {"--clean-drawing", nullptr, "draw sprites whole, never cut by another object's black box",
     &Settings::cleanDrawing, nullptr},
    {"--record", "FILE", "write the game to FILE as it is played", nullptr, &Settings::record},
    {"--replay", "FILE", "play the game recorded in FILE back (the keys are ignored)", nullptr,
     &Settings::replay},
    {"--help", nullptr, "show this help and exit", &Settings::help, nullptr},
    {"--version", nullptr, "show the version and exit", &Settings::version, nullptr},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: bellfire [OPTION]...\n");
  for (const OptionSpec& o : kOptions) {
    std::string left = o.name;
    if (o.value != nullptr) left = left + " " + o.value;
    std::fprintf(out, "  %-18s %s\n", left.c_str(), o.help);
  }
}

[[noreturn]] void BadOption(const std::string& message) {
  std::fprintf(stderr, "bellfire: %s\n", message.c_str());
  PrintUsage(stderr);
  std::exit(2);
}

// Options as --name, --name VALUE or --name=VALUE.
Settings ParseOptions(int argc, char** argv) {
  Settings settings;
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    std::string value;
    bool inlineValue = false;
    const std::size_t equals = arg.find('=');
    if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
      inlineValue = true;
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& o : kOptions) {
      if (arg == o.name) spec = &o;
    }
    if (spec == nullptr) BadOption("unknown option: " + std::string(argv[k]));
    if (spec->value == nullptr) {
      if (inlineValue) BadOption(arg + " takes no value");
      settings.*(spec->flag) = true;
      continue;
    }
    if (!inlineValue) {
      if (k + 1 >= argc) BadOption(arg + " needs a " + spec->value);
      value = argv[++k];
    }
    if (value.empty()) BadOption(arg + " needs a " + spec->value);
    settings.*(spec->text) = value;
  }
  if (!settings.record.empty() && !settings.replay.empty()) {
    BadOption("--record and --replay cannot be used together");
  }
  return settings;
}

int RunGame(int argc, char** argv) {
  const Settings settings = ParseOptions(argc, argv);
  if (settings.help) {
    std::printf("Bellfire, a vertically scrolling shoot-'em-up.\n"
                "Without options it plays as it always did.\n");
    PrintUsage(stdout);
    return 0;
  }
  if (settings.version) {
    std::printf("bellfire %s\n", BELLFIRE_VERSION);
    return 0;
  }
  host::replay::Recording recording;
  if (!settings.replay.empty()) {
    std::string error;
    if (!host::replay::LoadRecording(settings.replay, BELLFIRE_VERSION, recording, error)) {
      std::fprintf(stderr, "bellfire: %s\n", error.c_str());
      return 2;
    }
    if (recording.start.screen != "Form1" || !recording.start.sets.empty()) {
      std::fprintf(stderr,
                   "bellfire: %s starts at %s with values set by the simulator: replay it with "
                   "bellfire-sim --replay\n",
                   settings.replay.c_str(), recording.start.screen.c_str());
      return 2;
    }
  }

  // --clean-drawing: no sprite is cut by the black box of another object; the game is the same.
  bellfire::engine::SetCleanDrawing(settings.cleanDrawing);
  host::SetInstalledProgramFolder(host::RunningProgramFolder());
  std::string error;
  host::sdl::Settings window;
  // --fullscreen: starts in fullscreen (F11 and Alt+Enter switch).
  window.fullscreen = settings.fullscreen;
  std::unique_ptr<host::Backend> backend = host::sdl::CreateBackend(error, window);
  if (!backend) {
    std::fprintf(stderr, "bellfire: %s\n", error.c_str());
    return 1;
  }
  host::Install(backend.get());
  bellfire::GameState game;
  bool finishFailed = false;
  {
    bellfire::Screens screens(game);
    auto summary = [&screens](std::string& out) { bellfire::SummariseState(screens, out); };
    if (!settings.record.empty() &&
        !host::replay::StartRecording(settings.record, BELLFIRE_VERSION, {}, summary, error)) {
      std::fprintf(stderr, "bellfire: %s\n", error.c_str());
      return 2;
    }
    if (!settings.replay.empty()) {
      host::replay::ReplayHandlers handlers;
      handlers.desync = [&finishFailed](const std::string& report) {
        std::fprintf(stderr, "bellfire: replay: %s\n", report.c_str());
        finishFailed = true;
      };
      // A recording that stops short of the program's end: the replay quits there.
      handlers.stopped = [&screens]() {
        if (bellfire::Screen* screen = screens.Current()) screen->Command1_Click();
      };
      host::replay::StartReplay(std::move(recording), summary, std::move(handlers));
    }
    bellfire::RunProgram(screens, bellfire::ScreenId::Form1, nullptr);
    if (!host::replay::Finish(true, error)) {
      if (!finishFailed) std::fprintf(stderr, "bellfire: %s\n", error.c_str());
      finishFailed = true;
    }
  }
  host::Install(nullptr);
  if (bellfire::ProgramFailed()) {
    std::fprintf(stderr, "bellfire: %s\n", bellfire::ProgramFailureMessage().c_str());
    return 1;
  }
  // Ended by a quit signal (as the window's closing): the status a shell gives such an end.
  if (host::sdl::QuitSignal() != 0) return 128 + host::sdl::QuitSignal();
  return finishFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Running out of memory where the game cannot go on is one line and a failure, never an abort.
  try {
    return RunGame(argc, argv);
  } catch (const std::bad_alloc&) {
    host::replay::Abandon();
    std::fprintf(stderr, "bellfire: out of memory\n");
    return 1;
  }
}
