/*
 * Ties the simulator's options to the recordings of host::replay. StartRecording stores the
 * screen's name, the --set texts and the practice stage, and LoadReplay turns the same fields back
 * into options. Both belong before the run; FinishRecordingOrReplay comes after it and settles the
 * exit status.
 */
#include "tools/sim_replay.h"

#include <cstdio>

#include "engine/state_summary.h"
#include "tools/sim_args.h"

namespace bellfire::sim {

namespace {

// The reverse of ScreenName, found by trying each id. End means that no name matched, and
// LoadReplay refuses it.
ScreenId ScreenNamed(const std::string& name) {
  for (int id = 1; id <= 8; ++id) {
    if (name == ScreenName(static_cast<ScreenId>(id))) return static_cast<ScreenId>(id);
  }
  return ScreenId::End;
}

}  // namespace

// On false the options may be partly filled already and should not be used for a run.
bool LoadReplay(Options& o, host::replay::Recording& recording) {
  std::string error;
  if (!host::replay::LoadRecording(o.replay, BELLFIRE_VERSION, recording, error)) {
    BadArgument(error);
    return false;
  }
  o.screen = ScreenNamed(recording.start.screen);
  if (o.screen == ScreenId::End) {
    BadArgument(o.replay + ": damaged: no such screen to start at");
    return false;
  }
  for (const std::string& set : recording.start.sets) {
    Assignment a;
    if (!ParseAssignment(set, a)) {
      BadArgument(o.replay + ": damaged: set " + set);
      return false;
    }
    // Appends; the parser has made sure that --replay comes without any --set.
    o.sets.push_back(a);
  }
  o.draws = recording.start.draws;
  o.warp = recording.start.practice;
  // Matches --record, which also turns this on.
  o.follow = true;
  // Frames are printed only when asked for (to look into a desync).
  o.print = o.dumpAll || !o.dumpFrames.empty();
  return true;
}

host::replay::StateSummary SummaryOf(Screens& screens) {
  // Holds a reference, so `screens` must outlive the summary. The current screen is looked up at
  // each call, which keeps up with screen changes.
  return [&screens](std::string& out) { SummariseState(screens.Game(), screens.Current(), out); };
}

bool StartRecording(const Options& options, host::replay::StateSummary summary) {
  host::replay::Start start;
  start.screen = ScreenName(options.screen);
  // The text as given, because LoadReplay runs it through ParseAssignment again.
  for (const auto& a : options.sets) start.sets.push_back(a.text);
  start.practice = options.warp;
  std::string error;
  if (!host::replay::StartRecording(options.record, BELLFIRE_VERSION, start, std::move(summary),
                                    error)) {
    BadArgument(error);
    return false;
  }
  return true;
}

int FinishRecordingOrReplay(int status, bool programEnded, const bool& reported,
                            const std::string& replayPath) {
  std::string message;
  // Both are asked before Finish, which ends the recording or replay.
  const bool replaying = host::replay::IsReplaying();
  const bool recording = host::replay::IsRecording();
  if (!host::replay::Finish(programEnded, message)) {
    // A failed recording is always printed; a failed replay only if its handler has not done so. A
    // status other than 0 is kept, so an earlier failure is not hidden.
    if (!reported || recording) std::fprintf(stderr, "bellfire-sim: %s\n", message.c_str());
    // A recording that cannot be written is the file's fault, as at the start.
    if (status == 0) status = recording ? kBadArgumentStatus : 1;
  } else if (!message.empty()) {
    std::fprintf(stderr, "bellfire-sim: %s\n", message.c_str());  // it replaced a file
  } else if (replaying && status == 0) {
    std::printf("replay of %s: %ld frames, %ld summaries, all match\n", replayPath.c_str(),
                host::replay::ReplayedPumps(), host::replay::CheckedSummaries());
  }
  return status;
}

}  // namespace bellfire::sim
