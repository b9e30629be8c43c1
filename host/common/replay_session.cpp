// The session of the one recording or replay that runs, and the host's hooks into it: each hook
// keeps the count of where the game is and hands on to the recorder or the replayer.
#include <string>

#include "host/common/replay_hooks.h"
#include "host/common/replay_session.h"
#include "host/host.h"
#include "host/replay.h"

namespace host::replay {

Session& TheSession() {
  static Session session;
  return session;
}

bool SummaryDue(const Session& s) {
  if (s.frame % kSummaryEvery != 0) return false;
  if (s.screen != "Form1" || s.eventsSinceSummary) return true;
  return s.frame % kTitleSummaryEvery == 0;
}

void Summarise(Session& s) {
  s.scratch.clear();
  if (s.summary) s.summary(s.scratch);
}

bool IsReplaying() { return TheSession().mode == Mode::Replaying; }
bool IsRecording() { return TheSession().mode == Mode::Recording; }

long CheckedSummaries() { return TheSession().checked; }
long ReplayedPumps() { return TheSession().pumps; }

bool Finish(bool programEnded, std::string& message) {
  Session& s = TheSession();
  message.clear();
  if (s.mode == Mode::Recording) return FinishRecording(s, programEnded, message);
  if (s.mode == Mode::Replaying) return FinishReplay(s, programEnded, message);
  return true;
}

// ---- hooks ----

void FormShown(const Form& form) {
  Session& s = TheSession();
  if (s.mode == Mode::Off) return;
  s.frame = 0;
  s.replies = 0;
  s.reply.clear();
  s.screen = form.Name();
  s.eventsSinceSummary = false;
  if (s.mode == Mode::Recording) {
    RecordScreen(s, form.Name());
  } else {
    ReplayScreen(s, form.Name());
  }
}

bool ReplayedSeed(std::uint32_t& seed) {
  Session& s = TheSession();
  if (s.mode != Mode::Replaying) return false;
  return ReplaySeed(s, seed);
}

void SeedTaken(std::uint32_t seed) {
  Session& s = TheSession();
  if (s.mode == Mode::Recording) RecordSeed(s, seed);
}

void MciReplied(char* reply, unsigned int replyLength) {
  Session& s = TheSession();
  if (s.mode == Mode::Off || reply == nullptr || replyLength == 0) return;
  const long ordinal = s.replies++;
  if (s.mode == Mode::Recording) {
    RecordReply(s, ordinal, reply, replyLength);
  } else {
    ReplayReply(s, ordinal, reply, replyLength);
  }
}

void ClockCharged() {
  Session& s = TheSession();
  if (s.mode == Mode::Replaying) ReplayClock(s);
}

bool KeyEvent(bool down, int keycode) {
  Session& s = TheSession();
  if (s.mode == Mode::Replaying) return false;
  if (s.mode == Mode::Recording) RecordKey(s, down, keycode);
  return true;
}

void ClickEvent() {
  Session& s = TheSession();
  // Quitting a replay before its end is no fault of the game's.
  if (s.mode == Mode::Replaying) s.quitByPlayer = true;
  if (s.mode == Mode::Recording) RecordClick(s);
}

void PumpStarting() {
  Session& s = TheSession();
  if (s.mode == Mode::Off) return;
  ++s.frame;
}

void PumpDone(Form* shown) {
  Session& s = TheSession();
  if (s.mode == Mode::Recording) {
    RecordPump(s);
  } else if (s.mode == Mode::Replaying) {
    ReplayPump(s, shown);
  }
}

}  // namespace host::replay
