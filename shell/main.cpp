// Program start: the options and the settings file, the real window, then the title screen.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "host/sdl/quit_signals.h"
#include "host/sdl/sdl_backend.h"
#include "host/sdl/settings_file.h"
#include "host/replay.h"
#include "engine/clean_drawing.h"
#include "engine/stage_screen.h"
#include "engine/state_summary.h"
#include "platform/program_failure.h"
#include "host/score_table.h"
#include "shell/desync_message.h"
#include "shell/game_ends.h"
#include "stages/stage7.h"
#include "shell/score_keeper.h"
#include "shell/screens.h"

namespace {

// What the command line asks for. A plain `bellfire` asks for nothing and plays as always.
struct Options {
  bool help = false;
  bool version = false;
  bool printSettings = false;
  std::string record;
  std::string replay;
  bool scores = false;
  bool thenPlay = false;
  std::string watch;
  std::string warp;
  // Settings given on the command line, in their order: they win over the settings file.
  struct Setting {
    const char* option;
    const char* section;
    const char* name;
    std::string value;
  };
  std::vector<Setting> settings;
};

// One row per option: a flag sets a bool or gives a setting its one value; an option with a value
// sets a text or a setting.
struct OptionRow {
  const char* name;
  const char* value;  // what the value is called in the help, or null for a flag
  const char* help;
  bool Options::*flag;
  std::string Options::*text;
  const char* section;  // a setting of the settings file: its section and name,
  const char* setting;
  const char* fixed;    // and for a flag the value it gives
};

constexpr OptionRow kOptions[] = {
    {"--fullscreen", nullptr, "start in fullscreen (F11 and Alt+Enter switch)", nullptr, nullptr,
     "window", "fullscreen", "true"},
    {"--windowed", nullptr, "start in a window", nullptr, nullptr, "window", "fullscreen", "false"},
    {"--scale", "integer|fit", "whole multiples of the picture (crisp), or as large as fits",
     nullptr, nullptr, "window", "scale", nullptr},
    {"--no-taskbar", nullptr, "keep the window out of the task bar and Alt+Tab", nullptr,
     nullptr, "window", "taskbar", "false"},
    {"--clean-drawing", nullptr, "draw sprites whole, never cut by another object's black box",
     nullptr, nullptr, "game", "clean-drawing", "true"},
    {"--language", "ja|en", "the language of the texts (Japanese or English)", nullptr, nullptr,
     "game", "language", nullptr},
    {"--music-volume", "0..100", "the music's volume", nullptr, nullptr, "sound", "music-volume",
     nullptr},
    {"--effects-volume", "0..100", "the sound effects' volume", nullptr, nullptr, "sound",
     "effects-volume", nullptr},
    {"--record", "FILE", "write the game to FILE as it is played", nullptr, &Options::record,
     nullptr, nullptr, nullptr},
    {"--replay", "FILE", "play the game recorded in FILE back (the keys are ignored)", nullptr,
     &Options::replay, nullptr, nullptr, nullptr},
    {"--scores", nullptr, "print the table of the best games and exit", &Options::scores, nullptr,
     nullptr, nullptr, nullptr},
    {"--watch", "N", "play entry N of the score table back (as --replay)", nullptr,
     &Options::watch, nullptr, nullptr, nullptr},
    {"--warp", "1..7", "practice: a new game starts at that stage (never in the table)", nullptr,
     &Options::warp, nullptr, nullptr, nullptr},
    {"--then-play", nullptr, "after --watch, the game again", &Options::thenPlay, nullptr,
     nullptr, nullptr, nullptr},
    {"--print-settings", nullptr, "print the settings in force, as a settings file, and exit",
     &Options::printSettings, nullptr, nullptr, nullptr, nullptr},
    {"--help", nullptr, "show this help and exit", &Options::help, nullptr, nullptr, nullptr,
     nullptr},
    {"--version", nullptr, "show the version and exit", &Options::version, nullptr, nullptr,
     nullptr, nullptr},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: bellfire [OPTION]...\n");
  for (const OptionRow& o : kOptions) {
    std::string left = o.name;
    if (o.value != nullptr) left = left + " " + o.value;
    std::fprintf(out, "  %-24s %s\n", left.c_str(), o.help);
  }
}

[[noreturn]] void BadOption(const std::string& message) {
  std::fprintf(stderr, "bellfire: %s\n", message.c_str());
  PrintUsage(stderr);
  std::exit(2);
}

// Options as --name, --name VALUE or --name=VALUE. The value of a setting is checked here, so
// that a bad one is refused before anything starts.
Options ParseOptions(int argc, char** argv) {
  Options options;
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
    const OptionRow* row = nullptr;
    for (const OptionRow& o : kOptions) {
      if (arg == o.name) row = &o;
    }
    if (row == nullptr) BadOption("unknown option: " + std::string(argv[k]));
    if (row->value == nullptr) {
      if (inlineValue) BadOption(arg + " takes no value");
      if (row->flag != nullptr) {
        options.*(row->flag) = true;
      } else {
        options.settings.push_back({row->name, row->section, row->setting, row->fixed});
      }
      continue;
    }
    if (!inlineValue) {
      if (k + 1 >= argc) BadOption(arg + " needs a " + row->value);
      value = argv[++k];
    }
    if (value.empty()) BadOption(arg + " needs a " + row->value);
    if (row->text != nullptr) {
      options.*(row->text) = value;
      continue;
    }
    host::sdl::Settings check;
    std::string why;
    if (!host::sdl::SetSetting(check, row->section, row->setting, value, why)) {
      BadOption(arg + " " + value + ": " + why);
    }
    options.settings.push_back({row->name, row->section, row->setting, value});
  }
  if (!options.record.empty() && !options.replay.empty()) {
    BadOption("--record and --replay cannot be used together");
  }
  if (!options.watch.empty() && (!options.replay.empty() || !options.record.empty())) {
    BadOption("--watch cannot be used with --replay or --record");
  }
  if (!options.warp.empty() && options.warp.find_first_not_of("1234567") == std::string::npos &&
      options.warp.size() == 1) {
    bellfire::SetPracticeStage(options.warp[0] - '0');
  } else if (!options.warp.empty()) {
    BadOption("--warp " + options.warp + ": a stage 1..7");
  }
  return options;
}

// The settings in force: the defaults, then the settings file, then the command line. Each
// problem of the file is one warning; none of them stops the game.
// `fromFile` (when given) gets the settings as the file alone has them.
host::sdl::Settings SettingsInForce(const Options& options, host::sdl::Settings* fromFile = nullptr) {
  host::sdl::Settings settings;
  std::vector<std::string> warnings;
  host::sdl::LoadSettingsFile(host::sdl::SettingsFilePath(), settings, warnings);
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "bellfire: warning: %s\n", warning.c_str());
  }
  if (fromFile != nullptr) *fromFile = settings;
  for (const Options::Setting& s : options.settings) {
    std::string why;
    host::sdl::SetSetting(settings, s.section, s.name, s.value, why);  // checked when parsed
  }
  return settings;
}


// The program starts again in place of this one, with the same options but --watch, --record and
// --then-play: to watch entry `watch` of the score table (and then the game again), or with
// `watch` 0 the game after such a watch. Returns only when it cannot.
void StartAgain(int argc, char** argv, int watchAfter) {
  std::vector<std::string> words;
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    if (word == "--watch" || word == "--record") {
      ++k;
    } else if (word.rfind("--watch=", 0) != 0 && word.rfind("--record=", 0) != 0 &&
               word != "--then-play") {
      words.push_back(word);
    }
  }
  if (watchAfter > 0) {
    words.push_back("--watch");
    words.push_back(std::to_string(watchAfter));
    words.push_back("--then-play");
  }
  std::vector<char*> args;
  args.push_back(argv[0]);
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  std::fflush(nullptr);
  ::execv("/proc/self/exe", args.data());
  std::fprintf(stderr, "bellfire: cannot start again: %s\n", std::strerror(errno));
}

int RunGame(int argc, char** argv) {
  host::sdl::IgnoreBrokenPipes();
  const Options options = ParseOptions(argc, argv);
  if (options.help) {
    std::printf("Bellfire, a vertically scrolling shoot-'em-up.\n"
                "Without options it plays as it always did.\n");
    PrintUsage(stdout);
    const std::string file = host::sdl::SettingsFilePath();
    std::printf("Settings that stay are read from %s (see bellfire(6));\n"
                "the options above win over it.\n",
                file.empty() ? "$XDG_CONFIG_HOME/bellfire/bellfire.conf" : file.c_str());
    return 0;
  }
  if (options.version) {
    std::printf("bellfire %s\n", BELLFIRE_VERSION);
    return 0;
  }
  // The options screen saves to the settings file what the player changes on it.
  host::sdl::SettingsStore store;
  store.path = host::sdl::SettingsFilePath();
  const host::sdl::Settings settings = SettingsInForce(options, &store.saved);
  store.changed = [](const host::sdl::Settings& now) {
    bellfire::engine::SetCleanDrawing(now.cleanDrawing);
  };
  if (options.printSettings) {
    std::fputs(host::sdl::SettingsFileText(settings).c_str(), stdout);
    return 0;
  }
  const std::string scoreFolder = host::scores::DataFolder();
  if (options.scores) {
    host::scores::Table table;
    host::scores::Messages messages;
    host::scores::ReadTable(scoreFolder, table, messages);
    for (const std::string& m : messages) std::fprintf(stderr, "bellfire: %s\n", m.c_str());
    std::fputs(bellfire::ScoreTableText(table, scoreFolder).c_str(), stdout);
    return 0;
  }
  // --watch N: the recording of entry N, replayed as --replay replays; one that does not replay
  // is marked so in the table.
  std::string watchedRecording;
  std::string replayPath = options.replay;
  if (!options.watch.empty()) {
    host::scores::Messages messages;
    std::string error;
    const int place = options.watch.size() <= 2 ? std::atoi(options.watch.c_str()) : 0;
    const bool found = bellfire::WatchedEntry(scoreFolder, place, replayPath, watchedRecording,
                                              messages, error);
    for (const std::string& m : messages) std::fprintf(stderr, "bellfire: %s\n", m.c_str());
    if (!found) {
      std::fprintf(stderr, "bellfire: %s\n", error.c_str());
      return 2;
    }
  }
  const auto markUnplayable = [&watchedRecording, &scoreFolder]() {
    if (watchedRecording.empty()) return;
    host::scores::Messages messages;
    host::scores::MarkUnplayable(scoreFolder, watchedRecording, messages);
    for (const std::string& m : messages) std::fprintf(stderr, "bellfire: %s\n", m.c_str());
  };
  host::replay::Recording recording;
  if (!replayPath.empty()) {
    std::string error;
    if (!host::replay::LoadRecording(replayPath, BELLFIRE_VERSION, recording, error)) {
      std::fprintf(stderr, "bellfire: %s\n", error.c_str());
      markUnplayable();
      if (options.thenPlay) StartAgain(argc, argv, 0);
      return 2;
    }
    bellfire::GameState probe;
    if (recording.start.screen != "Form1" ||
        !bellfire::ApplyStart(recording.start, probe, error)) {
      std::fprintf(stderr,
                   "bellfire: %s starts at %s with values set by the simulator: replay it with "
                   "bellfire-sim --replay\n",
                   replayPath.c_str(), recording.start.screen.c_str());
      return 2;
    }
  }

  // Clean drawing: no sprite is cut by the black box of another object; the game is the same.
  bellfire::engine::SetCleanDrawing(settings.cleanDrawing);
  host::SetInstalledProgramFolder(host::RunningProgramFolder());
  std::string error;
  std::unique_ptr<host::Backend> backend = host::sdl::CreateBackend(error, settings, std::move(store));
  if (!backend) {
    std::fprintf(stderr, "bellfire: %s\n", error.c_str());
    return 1;
  }
  host::Install(backend.get());
  bellfire::GameState game;
  bool finishFailed = false;
  bool recordingFailed = false;
  int watchAfter = 0;  // an entry chosen in the table: watched once the program has ended
  if (!replayPath.empty()) bellfire::ApplyStart(recording.start, game, error);
  {
    bellfire::Screens screens(game);
    auto summary = [&screens](std::string& out) {
      bellfire::SummariseState(screens.Game(), screens.Current(), out);
    };
    host::replay::Start start;
    start.practice = bellfire::PracticeStage();
    const auto lost = [&recordingFailed](const std::string& message) {
      std::fprintf(stderr, "bellfire: %s\n", message.c_str());
      recordingFailed = true;
    };
    if (!options.record.empty() && !host::replay::StartRecording(options.record, BELLFIRE_VERSION,
                                                                  start, summary, error, lost)) {
      std::fprintf(stderr, "bellfire: %s\n", error.c_str());
      return 2;
    }
    // Every game is kept in memory from its title on; one that ranks enters the score table
    // with its recording. Not while a recording is watched.
    // A game that entered the table is named at once, over the game (arcade style).
    std::string lastEntry;
    bellfire::GameEnds ends(screens, [&](bellfire::GameEnd& end) {
      host::scores::Messages messages;
      const int place =
          bellfire::KeepGame(scoreFolder, end, settings.cleanDrawing, messages, &lastEntry);
      host::sdl::AskName(*backend, scoreFolder, place, end.score, messages);
      for (const std::string& m : messages) std::fprintf(stderr, "bellfire: %s\n", m.c_str());
      // A practice start chosen in the table is for one game.
      if (end.practice != 0 && options.warp.empty()) bellfire::SetPracticeStage(0);
    });
    if (replayPath.empty()) {
      host::sdl::ScoreActions actions = host::sdl::TableActions(scoreFolder, lastEntry);
      actions.watch = [&watchAfter](int place) { watchAfter = place; };
      // A practice game's start is not in a recording that began before it.
      if (options.record.empty()) {
        actions.practice = [](int stage) { bellfire::SetPracticeStage(stage); };
      }
      host::sdl::UseScoreTable(*backend, std::move(actions));
    }
    if (replayPath.empty()) {
      host::replay::StartKeepingGames(BELLFIRE_VERSION, summary, [&game](host::replay::Start& s) {
        bellfire::TitleStartOf(game, s);
      });
      host::replay::SetPumpWatcher([&ends]() { ends.Pump(); });
    }
    bool running = true;  // the screens still run (a replay's last check comes after them)
    const bellfire::Screen* screenSeen = nullptr;  // the screen of the replay's last pump
    std::int64_t screenSeenAt = 0;                 // the reference time of its first pump
    if (!replayPath.empty()) {
      host::replay::ReplayHandlers handlers;
      // The game went differently from the recording: it stops there, says so in a box, and the
      // program ends (exit status 1) once the box is closed.
      // The box names the screen as a player knows it and the time the game had spent on it
      // (from the screen's first pump, on the game's own clock).
      host::replay::SetPumpWatcher([&screens, &screenSeen, &screenSeenAt]() {
        if (bellfire::Screen* screen = screens.Current(); screen != nullptr && screen != screenSeen) {
          screenSeen = screen;
          screenSeenAt = host::ReferenceNanos();
        }
      });
      handlers.desync = [&finishFailed, &screens, &running, &markUnplayable, &screenSeen,
                         &screenSeenAt](const std::string& report) {
        std::fprintf(stderr, "bellfire: replay: %s\n", report.c_str());
        finishFailed = true;
        markUnplayable();
        bellfire::Screen* screen = screens.Current();
        const auto* last = dynamic_cast<const bellfire::stages::Form8*>(screen);
        const std::string place = bellfire::PlaceInGame(
            screen != nullptr ? screen->Id() : bellfire::ScreenId::End,
            last != nullptr && last->EndingStage != 0,
            screen != nullptr && screen == screenSeen ? host::ReferenceNanos() - screenSeenAt : 0);
        host::MsgBoxWarning(bellfire::DesyncMessage(report, place), "Bellfire replay");
        if (bellfire::Screen* screen = screens.Current(); screen != nullptr && running) {
          screen->Command1_Click();
        }
      };
      // A recording that stops short of the program's end: the replay quits there.
      handlers.stopped = [&screens]() {
        if (bellfire::Screen* screen = screens.Current()) screen->Command1_Click();
      };
      // Over where the screen takes no quit (the speed measurement, a stage's set-up or fly-in).
      handlers.endProgram = [](int status) {
        std::fflush(nullptr);
        std::_Exit(status);
      };
      host::replay::StartReplay(std::move(recording), summary, std::move(handlers));
    }
    bellfire::RunProgram(screens, bellfire::ScreenId::Form1,
                         replayPath.empty() ? &ends : nullptr);
    running = false;
    host::replay::SetPumpWatcher({});
    host::replay::StopKeepingGames();
    const bool recorded = host::replay::IsRecording();
    if (!host::replay::Finish(true, error)) {
      if (!finishFailed) std::fprintf(stderr, "bellfire: %s\n", error.c_str());
      if (recorded) {
        recordingFailed = true;
      } else {
        finishFailed = true;
      }
    } else if (!error.empty()) {
      std::fprintf(stderr, "bellfire: %s\n", error.c_str());  // a recording replaced a file
    }
  }
  host::Install(nullptr);
  backend.reset();
  // An entry of the table chosen to be watched: this program becomes its replay, and after it
  // the game again, with the same options. So does the end of such a replay.
  if ((watchAfter > 0 || options.thenPlay) && !bellfire::ProgramFailed() &&
      host::sdl::QuitSignal() == 0) {
    StartAgain(argc, argv, watchAfter);
  }
  if (bellfire::ProgramFailed()) {
    std::fprintf(stderr, "bellfire: %s\n", bellfire::ProgramFailureMessage().c_str());
    return 1;
  }
  // Ended by a quit signal (as the window's closing): the status a shell gives such an end.
  if (host::sdl::QuitSignal() != 0) return 128 + host::sdl::QuitSignal();
  if (finishFailed) return 1;
  return recordingFailed ? 2 : 0;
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
