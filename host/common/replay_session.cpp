// The session of the one recording or replay that runs, and the host's hooks into it: each hook
// keeps the count of where the game is and hands on to the recorder or the replayer.
#include <string>

#include "host/common/replay_hooks.h"
#include "host/common/replay_session.h"
#include "host/host.h"
#include "host/replay.h"

namespace host::replay {

Session& TheSession() {
  // Built at the first call and in mode Off, so the hooks can be called before a recording or
  // replay has started and then do nothing to the game.
  static Session session;
  return session;
}

bool SummaryDue(const Session& s, bool events) {
  if (s.frame % kSummaryEvery != 0) return false;
  if (s.screen != "Form1" || events) return true;
  return s.frame % kTitleSummaryEvery == 0;
}

void Summarise(Session& s) {
  // clear keeps the reserved memory. Without a summary function the text stays empty.
  s.scratch.clear();
  if (s.summary) s.summary(s.scratch);
}

bool IsReplaying() { return TheSession().mode == Mode::Replaying; }
bool IsRecording() { return TheSession().mode == Mode::Recording; }

void SetPumpWatcher(std::function<void()> watcher) { TheSession().pumpWatcher = std::move(watcher); }

long CheckedSummaries() { return TheSession().checked; }
long ReplayedPumps() { return TheSession().pumps; }

bool Finish(bool programEnded, std::string& message) {
  Session& s = TheSession();
  message.clear();
  if (s.mode == Mode::Recording) return FinishRecording(s, programEnded, message);
  if (s.mode == Mode::Replaying) return FinishReplay(s, programEnded, message);
  // With nothing running this succeeds with an empty message, as it does when called again after
  // FinishReplay has set the mode to Off.
  return true;
}

// ---- hooks ----

void FormShown(const Form& form) {
  Session& s = TheSession();
  if (s.mode == Mode::Off && !s.keepingGames) return;
  s.frame = 0;
  s.replies = 0;
  s.reply.clear();
  s.written.clear();
  s.screen = form.Name();
  s.eventsSinceSummary = false;
  s.writtenEvents = false;
  if (s.mode == Mode::Replaying) ReplayScreen(s, form.Name());
  if (s.keepingGames && s.screen == "Form1") StartKeptGame(s);
  if (Writing(s)) RecordScreen(s, form.Name());
}

bool ReplayedSeed(std::uint32_t& seed) {
  Session& s = TheSession();
  if (s.mode != Mode::Replaying) return false;
  return ReplaySeed(s, seed);
}

// A replayed seed is written down too (a game kept while a recording replays).
void SeedTaken(std::uint32_t seed) {
  Session& s = TheSession();
  if (Writing(s)) RecordSeed(s, seed);
}

void MciReplied(char* reply, unsigned int replyLength) {
  Session& s = TheSession();
  if ((s.mode == Mode::Off && !s.keepingGames) || reply == nullptr || replyLength == 0) return;
  const long ordinal = s.replies++;
  if (s.mode == Mode::Replaying) ReplayReply(s, ordinal, reply, replyLength);
  if (Writing(s)) RecordReply(s, ordinal, reply, replyLength);
}

void ClockCharged() {
  Session& s = TheSession();
  if (s.mode == Mode::Replaying) ReplayClock(s);
}

bool KeyEvent(bool down, int keycode) {
  Session& s = TheSession();
  if (s.mode == Mode::Replaying) return false;
  if (Writing(s)) RecordKey(s, down, keycode);
  return true;
}

void ClickEvent() {
  Session& s = TheSession();
  // Quitting a replay before its end is no fault of the game's.
  if (s.mode == Mode::Replaying) {
    s.quitByPlayer = true;
    return;
  }
  if (Writing(s)) RecordClick(s);
}

void ReplayedEvent(Session& s, const Record& r) {
  if (!Writing(s)) return;
  if (r.kind == Record::Kind::Click) {
    RecordClick(s);
  } else {
    RecordKey(s, r.kind == Record::Kind::KeyDown, static_cast<int>(r.number));
  }
}

void PumpStarting() {
  Session& s = TheSession();
  if (s.mode == Mode::Off && !s.keepingGames) return;
  ++s.frame;
}

// The replay hands over the pump's events first; the watcher sees the pump as the game had it;
// then its summary is written.
void PumpDone(Form* shown) {
  Session& s = TheSession();
  if (s.mode == Mode::Replaying) ReplayPump(s, shown);
  if (s.pumpWatcher) s.pumpWatcher();
  if (Writing(s)) RecordPump(s);
}

}  // namespace host::replay
