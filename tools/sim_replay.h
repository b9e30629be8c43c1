// The simulator's side of recordings: the start of a replay taken from its recording, starting a
// recording or a replay, and the check at the end of the run.
#pragma once

#include <functional>
#include <string>

#include "host/replay.h"
#include "shell/screens.h"
#include "tools/sim_options.h"

namespace bellfire::sim {

// Loads the recording of --replay into `recording` and takes its start into the options: the
// screen, the values set, following the program, frames printed only when asked for. False, with
// the message printed, for a recording that cannot be replayed.
bool LoadReplay(Options& options, host::replay::Recording& recording);

// The summary of the game's state that recordings keep.
host::replay::StateSummary SummaryOf(Screens& screens);

// Starts the recording of --record. False, with the message printed, when it cannot be written.
bool StartRecording(const Options& options, host::replay::StateSummary summary);

// Ends the recording or the replay of a run that ends with `status` (`programEnded`: the program
// ended by itself). A recording that could not be written or a replay that went wrong turns a
// status 0 into 2, a replay that went wrong into 1 (the message printed unless `reported`, which is read after the check: a
// desync found by the check is reported by the replay's handler); a replay that matched to its end
// says so on standard output. Returns the status to end with.
int FinishRecordingOrReplay(int status, bool programEnded, const bool& reported,
                            const std::string& replayPath);

}  // namespace bellfire::sim
