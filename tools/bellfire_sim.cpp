// bellfire-sim: runs the game's screens on the headless back end and prints what happened, frame
// by frame, as JSON lines.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ctime>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/clean_drawing.h"
#include "engine/random.h"
#include "engine/stage_screen.h"
#include "engine/state_summary.h"
#include "host/headless/headless.h"
#include "host/replay.h"
#include "platform/program_failure.h"
#include "shell/screens.h"
#include "tools/sim_args.h"
#include "tools/sim_state.h"

namespace {

using bellfire::ScreenId;
using host::headless::ScriptedEvent;

struct Options {
  ScreenId screen = ScreenId::Form1;
  bool seeded = false;
  std::uint32_t seed = 1;
  std::vector<double> rnd;
  std::vector<ScriptedEvent> keys;
  long frames = -1;
  std::vector<bellfire::sim::Assignment> sets;
  bool dumpAll = false;
  std::set<long> dumpFrames;
  bool follow = false;
  std::string folder;
  bool noSoundDevice = false;
  std::string snapshot;  // the playfield of the last printed frame, as a PPM picture
  bool cleanDrawing = false;
  std::string record;    // write the run as a recording
  std::string replay;    // replay a recording and check it
  bool print = true;     // false: no frames printed (a replay)
};

constexpr const char* kUsage =
    "usage: bellfire-sim [--screen title|1..7] [--seed N] [--rnd FILE] [--keys FILE] --frames N\n"
    "                    [--set NAME=VALUE]... [--dump all|N,M,...] [--follow]\n"
    "                    [--folder DIR] [--no-sound-device] [--snapshot FILE.ppm]\n"
    "                    [--clean-drawing] [--record FILE]\n"
    "       bellfire-sim --replay FILE [--dump all|N,M,...] [--clean-drawing]\n"
    "       bellfire-sim --help | --version\n";

void PrintHelp() {
  std::printf("Bellfire's simulator: runs any screen of the game without a window and prints its\n"
              "frames as JSON lines, or replays a recording and checks it.\n%s", kUsage);
  std::printf(
      "  --screen S        the screen to start at: title (the default) or stage 1..7\n"
      "  --seed N          the stage seed (default: the time of day)\n"
      "  --rnd FILE        numbers in [0,1) that the random generator returns first\n"
      "  --keys FILE       lines FRAME down|up KEY (Space Enter Left Up Right Down X Z) and\n"
      "                    FRAME Click\n"
      "  --frames N        how many frames to run (the run also ends with the program)\n"
      "  --set NAME=VALUE  a value of the game state or of the stage, NAME(i) and NAME(g,m)\n"
      "                    for table elements\n"
      "  --dump all|N,...  the frames to print (default: the last)\n"
      "  --follow          carry on into the next screens\n"
      "  --folder DIR      read the game's files from DIR alone\n"
      "  --no-sound-device run as a machine without sound\n"
      "  --snapshot FILE   write the last printed playfield as a PPM picture\n"
      "  --clean-drawing   draw every picture whole\n"
      "  --record FILE     write the run as a recording\n"
      "  --replay FILE     replay a recording and check it\n"
      "  --help            show this help and exit\n"
      "  --version         show the version and exit\n");
}

[[noreturn]] void BadArgument(const std::string& message) {
  std::fprintf(stderr, "bellfire-sim: %s\n", message.c_str());
  std::exit(2);
}

[[noreturn]] void BadUsage(const std::string& message) {
  std::fprintf(stderr, "bellfire-sim: %s\n%s", message.c_str(), kUsage);
  std::exit(2);
}

long WholeNumber(const std::string& text, const std::string& what) {
  long value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    BadArgument("bad " + what + ": " + text);
  }
  return value;
}

// The text of an input file given to `option`; a folder or an unreadable file is a bad argument.
std::string InputFile(const std::string& path, const char* option) {
  std::string text;
  std::string error;
  if (!bellfire::sim::ReadTextFile(path, text, error)) {
    BadArgument(std::string("cannot read ") + option + " file: " + error);
  }
  return text;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    auto value = [&]() -> std::string {
      if (k + 1 >= argc) BadArgument("missing value after " + arg);
      return argv[++k];
    };
    // A file name, which cannot be empty.
    auto file = [&]() -> std::string {
      std::string name = value();
      if (name.empty()) BadArgument(arg + " needs a file name, not an empty one");
      return name;
    };
    if (arg == "--help") {
      PrintHelp();
      std::exit(0);
    }
    if (arg == "--version") {
      std::printf("bellfire-sim %s\n", BELLFIRE_VERSION);
      std::exit(0);
    }
    if (arg == "--screen") {
      const std::string v = value();
      if (v == "title") {
        o.screen = ScreenId::Form1;
      } else {
        const long stage = WholeNumber(v, "--screen");
        if (stage < 1 || stage > 7) BadArgument("bad --screen: " + v);
        o.screen = bellfire::StageScreen(static_cast<int>(stage));
      }
    } else if (arg == "--seed") {
      const long seed = WholeNumber(value(), "--seed");
      if (seed < 0 || seed > 0xFFFFFFFFL) BadArgument("bad --seed: " + std::to_string(seed));
      o.seeded = true;
      o.seed = static_cast<std::uint32_t>(seed);
    } else if (arg == "--rnd") {
      std::string error;
      if (!bellfire::sim::ParseRnd(InputFile(file(), "--rnd"), o.rnd, error)) BadArgument(error);
    } else if (arg == "--keys") {
      std::string error;
      if (!bellfire::sim::ParseKeys(InputFile(file(), "--keys"), o.keys, error)) {
        BadArgument(error);
      }
    } else if (arg == "--frames") {
      o.frames = WholeNumber(value(), "--frames");
      if (o.frames < 1) BadArgument("bad --frames: " + std::to_string(o.frames));
    } else if (arg == "--set") {
      bellfire::sim::Assignment a;
      const std::string v = value();
      if (!bellfire::sim::ParseAssignment(v, a)) BadArgument("bad --set: " + v);
      o.sets.push_back(a);
    } else if (arg == "--dump") {
      const std::string v = value();
      if (v == "all") {
        o.dumpAll = true;
      } else {
        std::istringstream list(v);
        for (std::string item; std::getline(list, item, ',');) {
          const long frame = WholeNumber(item, "--dump");
          if (frame < 1) BadArgument("bad --dump: " + v);
          o.dumpFrames.insert(frame);
        }
      }
    } else if (arg == "--follow") {
      o.follow = true;
    } else if (arg == "--folder") {
      o.folder = value();
      struct stat info;
      if (o.folder.empty() || ::stat(o.folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        BadArgument("bad --folder (no such folder): '" + o.folder + "'");
      }
    } else if (arg == "--snapshot") {
      o.snapshot = file();
    } else if (arg == "--no-sound-device") {
      o.noSoundDevice = true;
    } else if (arg == "--clean-drawing") {
      o.cleanDrawing = true;
    } else if (arg == "--record") {
      o.record = file();
    } else if (arg == "--replay") {
      o.replay = file();
    } else {
      BadArgument("unknown argument: " + arg);
    }
  }
  if (!o.record.empty()) {
    // A recording follows the program wherever it goes, until --frames or its end.
    if (!o.rnd.empty()) BadArgument("--record cannot record the draws of --rnd");
    if (!o.replay.empty()) BadArgument("--record and --replay cannot be used together");
    o.follow = true;
  }
  // A run without an end: the title runs for as long as nobody presses a key.
  if (o.replay.empty() && o.frames < 0) BadUsage("--frames or --replay is needed");
  if (!o.replay.empty()) {
    if (o.screen != ScreenId::Form1 || o.seeded || !o.rnd.empty() || !o.keys.empty() ||
        o.frames > 0 || !o.sets.empty() || o.follow) {
      BadArgument("--replay takes the screen, seeds, keys, values and frames from the recording");
    }
  }
  return o;
}

bool IsGameStateName(bellfire::GameState& game, const bellfire::sim::Assignment& a) {
  bellfire::sim::Setter probe(a);
  bellfire::GameState copy = game;
  bellfire::VisitGameState(copy, probe);
  return probe.Found();
}

[[noreturn]] void BadValue(const bellfire::sim::Assignment& a, const bellfire::sim::Setter& setter) {
  BadArgument("bad value in --set: " + a.text + " (" + setter.Problem() + ")");
}

class Simulator : public bellfire::ScreenObserver {
 public:
  Simulator(Options options, host::headless::HeadlessBackend& backend, bellfire::Screens& screens)
      : o_(std::move(options)), backend_(backend), screens_(screens) {}

  // After the pump of `frame`.
  void FrameDone(long frame) {
    lastFrame_ = frame;
    // The quit button ends the program right after this pump: the end prints the frame.
    if (backend_.clickedInLastPump) return;
    const bool last = o_.frames > 0 && frame >= o_.frames;
    if (o_.print &&
        (o_.dumpAll || o_.dumpFrames.count(frame) != 0 || (last && o_.dumpFrames.empty()))) {
      Print(frame);
    }
    backend_.ClearRecords();
    if (last) Finish(0, frame);
  }

  // The program ended by itself (the quit button, the last screen's ending, a failure).
  bool ended = false;
  bool reported = false;

  // Screen values are set when the screen that has them starts its loop: the title's on the title,
  // a stage's on the first stage screen. A name that the first stage screen does not know either is
  // a bad argument.
  void LoopStarting(host::Form& form) {
    if (setsApplied_) return;
    auto* screen = static_cast<bellfire::Screen*>(&form);
    const bool stage = screen->Id() != ScreenId::Form1;
    if (stage) setsApplied_ = true;
    for (std::size_t i = 0; i < o_.sets.size(); ++i) {
      const bellfire::sim::Assignment& a = o_.sets[i];
      if (applied_.count(i) != 0 || IsGameStateName(screens_.Game(), a)) continue;
      bellfire::sim::Setter setter(a);
      screen->VisitState(setter);
      if (setter.BadValue()) BadValue(a, setter);
      if (setter.Found()) {
        applied_.insert(i);
      } else if (stage || !o_.follow) {
        BadArgument("unknown name in --set: " + a.text);
      }
    }
  }

  void ApplyGameSets() {
    for (const auto& a : o_.sets) {
      if (!IsGameStateName(screens_.Game(), a)) continue;
      bellfire::sim::Setter setter(a);
      bellfire::VisitGameState(screens_.Game(), setter);
      if (setter.BadValue()) BadValue(a, setter);
    }
  }

  bool HandedOver(bellfire::Screen& from, ScreenId next) override {
    if (next == ScreenId::End && bellfire::ProgramFailed()) {
      std::fprintf(stderr, "bellfire-sim: %s\n", bellfire::ProgramFailureMessage().c_str());
      ended = true;
      Finish(1);
    }
    if (next == ScreenId::End) {
      // The program ended: in a pump (the quit button) or after the last screen's own ending.
      const long frame = backend_.clickedInLastPump ? lastFrame_ : backend_.nextFrame;
      ended = true;
      const bool asked =
          o_.dumpFrames.empty() || o_.dumpFrames.count(frame) != 0 || o_.dumpAll;
      if (o_.print && frame != lastPrinted_ && asked) {
        Print(frame, &from);
      }
      std::fprintf(stderr, "end of program at frame %ld\n", frame);
      Finish(0, frame);
    }
    const long frame = backend_.nextFrame;
    if (!o_.follow) {
      if (o_.dumpAll || o_.dumpFrames.empty() || o_.dumpFrames.count(frame) != 0) {
        Print(frame, &from);
      }
      std::fprintf(stderr, "hand-over to %s at frame %ld\n", bellfire::ScreenName(next), frame);
      Finish(0, frame);
    }
    if (o_.print && (o_.dumpAll || o_.dumpFrames.count(frame) != 0)) Print(frame, &from);
    backend_.ClearRecords();
    backend_.nextFrame = frame + 1;
    return true;
  }

  void Print(long frame, bellfire::Screen* screen = nullptr) {
    if (screen == nullptr) screen = screens_.Current();
    lastPrinted_ = frame;
    std::string out;
    {
      bellfire::sim::JsonWriter json(out);
      long f = frame;
      json.Long("frame", f);
      std::string name = screen != nullptr ? screen->Name() : "";
      json.Text("screen", name);
      json.BeginObject("game");
      bellfire::VisitGameState(screens_.Game(), json);
      json.EndObject();
      json.BeginObject("stage");
      if (screen != nullptr) screen->VisitState(json);
      json.EndObject();
      std::vector<std::string> calls;
      for (const auto& e : backend_.effects) {
        calls.push_back(e.routine + " " + std::to_string(e.argument) + " -> " +
                        std::to_string(e.result));
      }
      Strings(json, "mci", backend_.mci);
      // A frame of more commands than the back end keeps (the speed measurement of a long
      // sound) says how many more it sent.
      long notKept = backend_.mciNotKept;
      if (notKept > 0) json.Long("mci_not_kept", notKept);
      Strings(json, "effects", backend_.played);
      Strings(json, "ds_calls", calls);
      std::vector<std::string> boxes;
      for (const auto& b : backend_.boxes) boxes.push_back(b.title + ": " + b.message);
      Strings(json, "boxes", boxes);
      long draws = bellfire::RndDrawCount();
      json.Long("rnd_draws", draws);
      const host::Picture* playfield = backend_.Playfield();
      char hash[32];
      std::snprintf(hash, sizeof hash, "%016llx",
                    playfield != nullptr ? static_cast<unsigned long long>(playfield->Hash()) : 0ULL);
      std::string text = hash;
      json.Text("playfield", text);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputc('\n', stdout);
    if (!o_.snapshot.empty()) WriteSnapshot();
  }

  void WriteSnapshot() {
    const host::Picture* playfield = backend_.Playfield();
    if (playfield == nullptr) return;
    std::FILE* file = std::fopen(o_.snapshot.c_str(), "wb");
    bool written = file != nullptr;
    if (written) {
      std::fprintf(file, "P6\n%d %d\n255\n", playfield->Width(), playfield->Height());
      for (host::Colour pixel : playfield->Pixels()) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                      static_cast<unsigned char>(pixel >> 8),
                                      static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, file);
      }
      written = std::ferror(file) == 0;
      written = std::fclose(file) == 0 && written;
    }
    if (!written) {
      std::fprintf(stderr, "bellfire-sim: cannot write --snapshot file %s: %s\n",
                   o_.snapshot.c_str(), std::strerror(errno));
      Finish(1);
    }
  }

  // The run has ended at frame `end` (-1: unknown). Frames asked for by --dump that the run never
  // reached are named on standard error; a recording is closed, a replay checked against the
  // recording's end.
  [[noreturn]] void Finish(int status, long end = -1) {
    if (status == 0 && end >= 0 && !o_.dumpFrames.empty() && *o_.dumpFrames.rbegin() > end) {
      std::string past;
      for (auto frame = o_.dumpFrames.upper_bound(end); frame != o_.dumpFrames.end(); ++frame) {
        past += (past.empty() ? "" : ",") + std::to_string(*frame);
      }
      std::fprintf(stderr, "--dump frames past the end of the run (frame %ld): %s\n", end,
                   past.c_str());
    }
    std::string message;
    const bool replaying = host::replay::IsReplaying();
    if (!host::replay::Finish(ended, message)) {
      if (!reported) std::fprintf(stderr, "bellfire-sim: %s\n", message.c_str());
      if (status == 0) status = 1;
    } else if (replaying && status == 0) {
      std::printf("replay of %s: %ld frames, %ld summaries, all match\n", o_.replay.c_str(),
                  host::replay::ReplayedPumps(), host::replay::CheckedSummaries());
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
  }

 private:
  static void Strings(bellfire::sim::JsonWriter& json, const char* name,
                      const std::vector<std::string>& values) {
    json.TextArray(name, values);
  }

  Options o_;
  host::headless::HeadlessBackend& backend_;
  bellfire::Screens& screens_;
  bool setsApplied_ = false;
  std::set<std::size_t> applied_;
  long lastFrame_ = 0;
  long lastPrinted_ = -1;
};

}  // namespace

ScreenId ScreenNamed(const std::string& name) {
  for (int id = 1; id <= 8; ++id) {
    if (name == bellfire::ScreenName(static_cast<ScreenId>(id))) return static_cast<ScreenId>(id);
  }
  return ScreenId::End;
}

// A replay runs the recording's start with the recording's values set.
host::replay::Recording LoadReplay(Options& o) {
  host::replay::Recording recording;
  std::string error;
  if (!host::replay::LoadRecording(o.replay, BELLFIRE_VERSION, recording, error)) {
    BadArgument(error);
  }
  o.screen = ScreenNamed(recording.start.screen);
  if (o.screen == ScreenId::End) BadArgument(o.replay + ": damaged: no such screen to start at");
  for (const std::string& set : recording.start.sets) {
    bellfire::sim::Assignment a;
    if (!bellfire::sim::ParseAssignment(set, a)) BadArgument(o.replay + ": damaged: set " + set);
    o.sets.push_back(a);
  }
  o.follow = true;
  // Frames are printed only when asked for (to look into a desync).
  o.print = o.dumpAll || !o.dumpFrames.empty();
  return recording;
}

int Simulate(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  host::replay::Recording recording;
  if (!options.replay.empty()) recording = LoadReplay(options);
  if (options.folder.empty()) {
    host::SetInstalledProgramFolder(host::RunningProgramFolder());
  } else {
    host::SetProgramFolder(options.folder);
  }

  host::headless::HeadlessBackend backend;
  backend.SetScript(options.keys);
  backend.SetSeed(options.seeded ? options.seed : static_cast<std::uint32_t>(::time(nullptr)));
  backend.SetEffectsAvailable(!options.noSoundDevice);
  bellfire::engine::SetCleanDrawing(options.cleanDrawing);
  host::Install(&backend);
  if (!options.rnd.empty()) {
    bellfire::SetScriptedDraws(options.rnd.data(), static_cast<int>(options.rnd.size()));
  }

  bellfire::GameState game;
  bellfire::Screens screens(game);
  Simulator simulator(options, backend, screens);
  backend.afterPump = [&](long frame) { simulator.FrameDone(frame); };
  backend.loopStarting = [&](host::Form& form) { simulator.LoopStarting(form); };

  if (options.screen != ScreenId::Form1) {
    // A stage entered as after the title's new game.
    game.SoundSwitch = "ON";
    bellfire::ResetForNewGame(game);
  }
  auto summary = [&screens](std::string& out) { bellfire::SummariseState(screens.Game(), screens.Current(), out); };
  if (!options.record.empty()) {
    host::replay::Start start;
    start.screen = bellfire::ScreenName(options.screen);
    for (const auto& a : options.sets) start.sets.push_back(a.text);
    std::string error;
    if (!host::replay::StartRecording(options.record, BELLFIRE_VERSION, start, summary, error)) {
      BadArgument(error);
    }
  }
  if (!options.replay.empty()) {
    host::replay::ReplayHandlers handlers;
    handlers.desync = [&simulator](const std::string& report) {
      std::fprintf(stderr, "bellfire-sim: %s\n", report.c_str());
      simulator.reported = true;
      simulator.Finish(1);
    };
    handlers.stopped = [&simulator]() { simulator.Finish(0); };
    host::replay::StartReplay(std::move(recording), summary, std::move(handlers));
  }
  simulator.ApplyGameSets();
  bellfire::RunProgram(screens, options.screen, &simulator);
  simulator.Finish(0);
}

int main(int argc, char** argv) {
  // Whatever the inputs, running out of memory is one line and a failure, never an abort.
  try {
    return Simulate(argc, argv);
  } catch (const std::bad_alloc&) {
    host::replay::Abandon();
    std::fprintf(stderr, "bellfire-sim: out of memory\n");
    return 1;
  }
}
