// The simulator's command line: what a run is asked to do, its usage and help texts, and the
// parser that reads argv into it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "shell/screens.h"
#include "tools/sim_args.h"

namespace bellfire::sim {

struct Options {
  ScreenId screen = ScreenId::Form1;
  bool seeded = false;
  std::uint32_t seed = 1;
  std::vector<double> rnd;
  std::vector<host::headless::ScriptedEvent> keys;
  long frames = -1;
  std::vector<Assignment> sets;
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
  int warp = 0;          // a practice game: the title's new game starts at this stage
  long draws = 0;        // random draws made before the run (a game kept from a later title)
};

// The exit status of a bad argument or of a command line without a way to end the run.
constexpr int kBadArgumentStatus = 2;

// Says what is wrong with an argument on standard error; returns kBadArgumentStatus.
int BadArgument(const std::string& message);

// Reads the command line into `options`. False when the program is to end now with `status`:
// after --help or --version (0, the text printed) or a bad argument (2, the message printed).
bool ParseOptions(int argc, char** argv, Options& options, int& status);

}  // namespace bellfire::sim
