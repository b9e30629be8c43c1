// The browser page's program: the game as the desktop plays it, in the page's canvas.
//
// The page (page.js) prepares its file system before this runs: the game's files in /game; the
// player's settings file and score table where the desktop keeps them (under XDG_CONFIG_HOME
// and XDG_DATA_HOME), loaded from the browser's storage, and handed back to it after each file
// the game writes there; the settings taken from the page's address in /page/address.conf, which
// win for this visit as the desktop's command line does; and, for ?replay=URL, the recording in
// /replay/game.rec. Every game played is recorded into /recording/game.rec, which the page
// offers for download. The run ends as the desktop game's does, with the quit button; the page
// then says so over the picture.
#include <SDL.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/clean_drawing.h"
#include "engine/state_summary.h"
#include "host/replay.h"
#include "host/score_table.h"
#include "host/sdl/sdl_backend.h"
#include "host/sdl/settings_file.h"
#include "host/sdl/settings_save.h"
#include "host/write_file.h"
#include "platform/program_failure.h"
#include "shell/game_ends.h"
#include "shell/score_keeper.h"
#include "shell/screens.h"

namespace {

constexpr const char* kGameFolder = "/game";
constexpr const char* kAddressSettings = "/page/address.conf";
// The settings an earlier page kept in the browser's local storage, moved into the settings
// file once.
constexpr const char* kEarlierSettings = "/page/earlier.conf";
constexpr const char* kReplayFile = "/replay/game.rec";
constexpr const char* kRecordingFolder = "/recording";
constexpr const char* kRecordingFile = "/recording/game.rec";

bool Exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

// Tells the page how the run ended: "ended" (the quit button), "replayed" (a replay with every
// summary matching), "desync" (with the report), "failed" (with the reason).
void TellPage(const char* how, const std::string& detail) {
  EM_ASM({ if (Module.runEnded) Module.runEnded(UTF8ToString($0), UTF8ToString($1)); }, how,
         detail.c_str());
}

// Each file the game has written, told to the page, which keeps it in the browser's storage.
void TellPageOfWrite(const std::string& path) {
  EM_ASM({ if (Module.fileWritten) Module.fileWritten(UTF8ToString($0)); }, path.c_str());
}

void SayAll(const host::scores::Messages& messages) {
  for (const std::string& m : messages) std::fprintf(stderr, "bellfire: %s\n", m.c_str());
}

// The settings in force and what the options screen saves: the settings file, then (once) what
// an earlier page kept, then the address's settings, which hold for this visit only.
host::sdl::Settings SettingsInForce(host::sdl::SettingsStore& store) {
  store.path = host::sdl::SettingsFilePath();
  std::vector<std::string> warnings;
  host::sdl::LoadSettingsFile(store.path, store.saved, warnings);
  if (Exists(kEarlierSettings)) {
    host::sdl::LoadSettingsFile(kEarlierSettings, store.saved, warnings);
    std::string error;
    if (host::sdl::SaveSettingsFile(store.path, store.saved, error)) {
      EM_ASM({ if (Module.earlierSettingsMoved) Module.earlierSettingsMoved(); });
    } else {
      warnings.push_back("the settings of earlier visits stay where they were: " + error);
    }
  }
  host::sdl::Settings settings = store.saved;
  host::sdl::LoadSettingsFile(kAddressSettings, settings, warnings);
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "bellfire: warning: %s\n", warning.c_str());
  }
  // The page has said it once on the console; the options screen says it too.
  if (const char* problem = std::getenv("BELLFIRE_STORAGE_PROBLEM")) store.unkept = problem;
  store.changed = [](const host::sdl::Settings& now) {
    bellfire::engine::SetCleanDrawing(now.cleanDrawing);
  };
  return settings;
}

int RunPage() {
  // A page's process inherits no umask, and Emscripten's own masks every permission: the files
  // the game writes (its recording, its settings) would be left unreadable, even to the page.
  umask(022);
  host::SetWrittenFileWatcher(TellPageOfWrite);
  host::sdl::SettingsStore store;
  const host::sdl::Settings settings = SettingsInForce(store);
  host::replay::Recording recording;
  const bool replaying = Exists(kReplayFile);
  std::string error;
  if (replaying) {
    if (!host::replay::LoadRecording(kReplayFile, BELLFIRE_VERSION, recording, error)) {
      std::fprintf(stderr, "bellfire: %s\n", error.c_str());
      TellPage("failed", error);
      return 2;
    }
    if (recording.start.screen != "Form1" || !recording.start.sets.empty()) {
      error = "the recording starts at " + recording.start.screen +
              " with values set by the simulator: replay it with bellfire-sim --replay";
      std::fprintf(stderr, "bellfire: %s\n", error.c_str());
      TellPage("failed", error);
      return 2;
    }
  }
  bellfire::engine::SetCleanDrawing(settings.cleanDrawing);
  host::SetInstalledProgramFolder(kGameFolder);
  // Keys reach the game only while its canvas has the focus.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  std::unique_ptr<host::Backend> backend =
      host::sdl::CreateBackend(error, settings, std::move(store));
  if (!backend) {
    std::fprintf(stderr, "bellfire: %s\n", error.c_str());
    TellPage("failed", error);
    return 1;
  }
  host::Install(backend.get());
  bellfire::GameState game;
  std::string desync;
  {
    bellfire::Screens screens(game);
    auto summary = [&screens](std::string& out) {
      bellfire::SummariseState(screens.Game(), screens.Current(), out);
    };
    // Every game is kept in memory from its title on; one that ranks enters the score table
    // with its recording and is named at once, over the game. Not while a recording replays.
    const std::string scoreFolder = host::scores::DataFolder();
    std::string lastEntry;
    bellfire::GameEnds ends(screens, [&](bellfire::GameEnd& end) {
      host::scores::Messages messages;
      const int place =
          bellfire::KeepGame(scoreFolder, end, settings.cleanDrawing, messages, &lastEntry);
      host::sdl::AskName(*backend, scoreFolder, place, end.score, messages);
      SayAll(messages);
    });
    if (!replaying) {
      host::sdl::ScoreActions actions = host::sdl::TableActions(scoreFolder, lastEntry);
      // No practice start: the page records the whole visit, and a practice game's start is
      // not in a recording that began before it.
      host::sdl::UseScoreTable(*backend, std::move(actions));
      host::replay::StartKeepingGames(BELLFIRE_VERSION, summary, [&game](host::replay::Start& s) {
        bellfire::TitleStartOf(game, s);
      });
      host::replay::SetPumpWatcher([&ends]() { ends.Pump(); });
    }
    bool running = true;
    if (replaying) {
      host::replay::ReplayHandlers handlers;
      // The game went differently from the recording: it stops there and the page says where.
      handlers.desync = [&desync, &screens, &running](const std::string& report) {
        std::fprintf(stderr, "bellfire: replay: %s\n", report.c_str());
        if (desync.empty()) desync = report;
        if (bellfire::Screen* screen = screens.Current(); screen != nullptr && running) {
          screen->Command1_Click();
        }
      };
      handlers.stopped = [&screens]() {
        if (bellfire::Screen* screen = screens.Current()) screen->Command1_Click();
      };
      host::replay::StartReplay(std::move(recording), summary, std::move(handlers));
    } else {
      mkdir(kRecordingFolder, 0755);
      if (!host::replay::StartRecording(kRecordingFile, BELLFIRE_VERSION, {}, summary, error)) {
        std::fprintf(stderr, "bellfire: %s (the game is not recorded)\n", error.c_str());
      }
    }
    bellfire::RunProgram(screens, bellfire::ScreenId::Form1, replaying ? nullptr : &ends);
    running = false;
    host::replay::SetPumpWatcher({});
    host::replay::StopKeepingGames();
    if (!host::replay::Finish(true, error) && desync.empty()) desync = error;
  }
  host::Install(nullptr);
  backend.reset();
  if (bellfire::ProgramFailed()) {
    std::fprintf(stderr, "bellfire: %s\n", bellfire::ProgramFailureMessage().c_str());
    TellPage("failed", bellfire::ProgramFailureMessage());
    return 1;
  }
  if (!desync.empty()) {
    TellPage(replaying ? "desync" : "failed", desync);
    return 1;
  }
  if (replaying) {
    std::printf("bellfire: replay: all %ld summaries matched\n",
                host::replay::CheckedSummaries());
    TellPage("replayed", std::to_string(host::replay::CheckedSummaries()));
  } else {
    TellPage("ended", Exists(kRecordingFile) ? kRecordingFile : "");
  }
  return 0;
}

}  // namespace

int main() {
  try {
    return RunPage();
  } catch (const std::bad_alloc&) {
    host::replay::Abandon();
    std::fprintf(stderr, "bellfire: out of memory\n");
    TellPage("failed", "out of memory");
    return 1;
  }
}
