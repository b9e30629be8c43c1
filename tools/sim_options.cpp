/*
 * Turns argv into an Options in one pass from left to right, then checks the combination once
 * every argument is known. Argument picks the option and fetches its value through Value, File or
 * WholeNumber, which share the index k_ and stop the parse through End or Bad. A problem, --help
 * and --version all stop it the same way; only the status tells them apart. Options are stored as
 * they are read, so the result is complete only when ParseOptions returns true.
 */
#include "tools/sim_options.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <sstream>

#include "engine/screen.h"
#include "host/read_file.h"

namespace bellfire::sim {

namespace {

// Ends in a newline, and is printed through %s so that nothing in it is read as a format.
constexpr const char* kUsage =
    "usage: bellfire-sim [--screen title|1..7] [--seed N] [--rnd FILE] [--keys FILE] --frames N\n"
    "                    [--set NAME=VALUE]... [--dump all|N,M,...] [--follow]\n"
    "                    [--folder DIR] [--no-sound-device] [--snapshot FILE.ppm]\n"
    "                    [--clean-drawing] [--record FILE] [--warp N]\n"
    "       bellfire-sim --replay FILE [--dump all|N,M,...] [--clean-drawing]\n"
    "       bellfire-sim --help | --version\n";

void PrintHelp() {
  std::printf("Bellfire's simulator: runs any screen of the game without a window and prints its\n"
              "frames as JSON lines, or replays a recording and checks it.\n%s", kUsage);
  // This text is itself the format, so a percent sign added to it must be doubled.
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
      "  --warp N          practice: a new game on the title starts at stage N (1..7)\n"
      "  --replay FILE     replay a recording and check it\n"
      "  --help            show this help and exit\n"
      "  --version         show the version and exit\n");
}

// For a command line that lacks something as a whole, so the usage follows the message. The status
// is returned for the caller to hand straight to End.
int BadUsage(const std::string& message) {
  std::fprintf(stderr, "bellfire-sim: %s\n%s", message.c_str(), kUsage);
  return kBadArgumentStatus;
}

// Reads argv into the options, one argument after the other. Each step that finds a problem
// prints it and leaves `status_` set; the parse then stops.
class Parser {
 public:
  Parser(int argc, char** argv, Options& options) : argc_(argc), argv_(argv), o_(options) {}

  // False with the status to end with.
  bool Run(int& status) {
    // Value moves k_ too, so the loop's own step lands behind the value: in `--seed 5 --follow` k_
    // is 1 for --seed, 2 for the 5 and then 3 for --follow.
    for (k_ = 1; k_ < argc_ && !ended_; ++k_) Argument(argv_[k_]);
    // Skipped after an early end, or `--help` alone would be refused for want of --frames.
    if (!ended_) Check();
    status = status_;
    return !ended_;
  }

 private:
  // Only notes the end; the calling method must still return by itself, which is why the helpers
  // below give back false.
  void End(int status) {
    ended_ = true;
    status_ = status;
  }
  void Bad(const std::string& message) { End(BadArgument(message)); }

  // Takes the next argument as it stands, even one with a leading dash: `--seed -5` thus reaches
  // the range check and is refused there.
  bool Value(const std::string& arg, std::string& out) {
    if (k_ + 1 >= argc_) {
      Bad("missing value after " + arg);
      return false;
    }
    out = argv_[++k_];
    return true;
  }

  // A file name, which cannot be empty.
  bool File(const std::string& arg, std::string& out) {
    if (!Value(arg, out)) return false;
    if (out.empty()) {
      Bad(arg + " needs a file name, not an empty one");
      return false;
    }
    return true;
  }

  // The whole text must be the number. from_chars stops at the x of `12x`, short of the end, and
  // that is refused, as are spaces, a plus sign and a number too large for a long.
  bool WholeNumber(const std::string& text, const std::string& what, long& value) {
    value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
      Bad("bad " + what + ": " + text);
      return false;
    }
    return true;
  }

  // The text of an input file given to `option`; a folder or an unreadable file is a bad
  // argument.
  bool InputFile(const std::string& path, const char* option, std::string& text) {
    std::string error;
    if (!ReadTextFile(path, text, error)) {
      Bad(std::string("cannot read ") + option + " file: " + error);
      return false;
    }
    return true;
  }

  // One branch for each option. A repeated --screen, --seed or --warp keeps its last value, while
  // --set and --dump add up.
  void Argument(const std::string& arg) {
    std::string v;
    if (arg == "--help") {
      PrintHelp();
      End(0);
    } else if (arg == "--version") {
      std::printf("bellfire-sim %s\n", BELLFIRE_VERSION);
      End(0);
    } else if (arg == "--screen") {
      if (!Value(arg, v)) return;
      if (v == "title") {
        o_.screen = ScreenId::Form1;
      } else {
        long stage = 0;
        if (!WholeNumber(v, "--screen", stage)) return;
        // Tested as a long, before the cast to int could turn a huge number into a small one.
        if (stage < 1 || stage > 7) return Bad("bad --screen: " + v);
        o_.screen = StageScreen(static_cast<int>(stage));
      }
    } else if (arg == "--seed") {
      long seed = 0;
      if (!Value(arg, v) || !WholeNumber(v, "--seed", seed)) return;
      // The upper bound is the largest 32-bit value, so the cast below keeps the seed unchanged.
      if (seed < 0 || seed > 0xFFFFFFFFL) return Bad("bad --seed: " + std::to_string(seed));
      // Every value of `seed` is a legal one, so a flag of its own has to say that a seed was
      // given.
      o_.seeded = true;
      o_.seed = static_cast<std::uint32_t>(seed);
    } else if (arg == "--rnd") {
      std::string text;
      std::string error;
      // The first step that fails has already printed its message, and the later ones are not
      // tried.
      if (!File(arg, v) || !InputFile(v, "--rnd", text)) return;
      if (!ParseRnd(text, o_.rnd, error)) Bad(error);
    } else if (arg == "--keys") {
      std::string text;
      std::string error;
      if (!File(arg, v) || !InputFile(v, "--keys", text)) return;
      if (!ParseKeys(text, o_.keys, error)) Bad(error);
    } else if (arg == "--frames") {
      if (!Value(arg, v) || !WholeNumber(v, "--frames", o_.frames)) return;
      // With 0 and negative numbers refused here, a negative count in Check can only mean that
      // --frames was not given.
      if (o_.frames < 1) Bad("bad --frames: " + std::to_string(o_.frames));
    } else if (arg == "--set") {
      Assignment a;
      if (!Value(arg, v)) return;
      if (!ParseAssignment(v, a)) return Bad("bad --set: " + v);
      // Only the form has been checked so far; whether the value suits its target is decided by
      // Setter.
      o_.sets.push_back(a);
    } else if (arg == "--dump") {
      if (!Value(arg, v)) return;
      if (v == "all") {
        o_.dumpAll = true;
      } else {
        std::istringstream list(v);
        // `7,3,7` leaves 3 and 7 in the set. The empty item in `3,,7` is refused by WholeNumber,
        // while a comma at the very end adds no item.
        for (std::string item; std::getline(list, item, ',');) {
          long frame = 0;
          if (!WholeNumber(item, "--dump", frame)) return;
          if (frame < 1) return Bad("bad --dump: " + v);
          o_.dumpFrames.insert(frame);
        }
      }
    } else if (arg == "--follow") {
      o_.follow = true;
    } else if (arg == "--folder") {
      if (!Value(arg, o_.folder)) return;
      struct stat info;
      // The order matters: `info` is filled only when stat succeeds. stat follows links, so a link
      // to a folder will do.
      if (o_.folder.empty() || ::stat(o_.folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        Bad("bad --folder (no such folder): '" + o_.folder + "'");
      }
    } else if (arg == "--snapshot") {
      std::string error;
      // Checked while parsing, so that a bad path is reported before the run and not after it.
      if (File(arg, o_.snapshot) && !host::CheckOutputPath(o_.snapshot, error)) {
        Bad("cannot write --snapshot file: " + error);
      }
    } else if (arg == "--no-sound-device") {
      o_.noSoundDevice = true;
    } else if (arg == "--clean-drawing") {
      o_.cleanDrawing = true;
    } else if (arg == "--record") {
      // The result can be dropped, since a failure has already ended the parse.
      File(arg, o_.record);
    } else if (arg == "--warp") {
      long stage = 0;
      if (!Value(arg, v) || !WholeNumber(v, "--warp", stage)) return;
      if (stage < 1 || stage > 7) return Bad("bad --warp: " + v + " (a stage 1..7)");
      o_.warp = static_cast<int>(stage);
    } else if (arg == "--replay") {
      File(arg, o_.replay);
    } else {
      Bad("unknown argument: " + arg);
    }
  }

  // The options that do not go together, and a run that needs a way to end.
  void Check() {
    // Comes before the --replay test below, which refuses --follow: a --record beside --replay
    // must get its own message before follow is set here.
    if (!o_.record.empty()) {
      // A recording follows the program wherever it goes, until --frames or its end.
      if (!o_.rnd.empty()) return Bad("--record cannot record the draws of --rnd");
      if (!o_.replay.empty()) return Bad("--record and --replay cannot be used together");
      o_.follow = true;
    }
    // A run without an end: the title runs for as long as nobody presses a key.
    if (o_.replay.empty() && o_.frames < 0) return End(BadUsage("--frames or --replay is needed"));
    if (!o_.replay.empty()) {
      // LoadReplay fills these fields from the recording, so values from the command line would be
      // overwritten or mixed with it. Options not tested here, such as --dump and --clean-drawing,
      // may go with --replay.
      if (o_.screen != ScreenId::Form1 || o_.seeded || !o_.rnd.empty() || !o_.keys.empty() ||
          o_.frames > 0 || !o_.sets.empty() || o_.follow || o_.warp != 0) {
        Bad("--replay takes the screen, seeds, keys, values and frames from the recording");
      }
    }
  }

  int argc_;
  char** argv_;
  // The caller's object, written to directly.
  Options& o_;
  // The argument being read, moved on by both Run and Value.
  int k_ = 1;
  bool ended_ = false;
  // Has a meaning only once ended_ is set.
  int status_ = 0;
};

}  // namespace

// Outside the unnamed namespace because loading and starting recordings report their errors
// through it too.
int BadArgument(const std::string& message) {
  std::fprintf(stderr, "bellfire-sim: %s\n", message.c_str());
  return kBadArgumentStatus;
}

// Does not reset `options`: what the caller put there stays as the default for options not given.
bool ParseOptions(int argc, char** argv, Options& options, int& status) {
  return Parser(argc, argv, options).Run(status);
}

}  // namespace bellfire::sim
