// The replayer: hands the game the seeds, the music service's replies and the key events and
// clicks of a recording in place of the live ones, and stops at the first difference between the
// recorded game and the one replayed (a record the game does not reach, a summary that differs).
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/common/replay_session.h"
#include "host/host.h"
#include "host/replay.h"

namespace host::replay {

namespace {

std::string Where(const Session& s) {
  // The name is empty until the first screen is shown.
  return (s.screen.empty() ? std::string("start") : s.screen) + " frame " +
         std::to_string(s.frame);
}

std::string Describe(const Record& r) {
  std::string text = std::string(KindName(r.kind)) + " record of line " + std::to_string(r.line);
  if (r.kind == Record::Kind::Screen) text += " (" + Shown(r.text) + ")";
  // Screen and seed records carry no frame in the file, so none is shown for them.
  if (r.kind != Record::Kind::Screen && r.kind != Record::Kind::Seed) {
    text += " (frame " + std::to_string(r.frame) + ")";
  }
  return text;
}

const Record* Next(const Session& s) {
  // The pointer leads into the recording's own vector, which stays unchanged during the replay. It
  // therefore remains good after s.at moves on, and callers use the record after stepping past it.
  return s.at < s.recording.records.size() ? &s.recording.records[s.at] : nullptr;
}

void Report(Session& s, const std::string& report) {
  if (s.desynced) return;
  s.desynced = true;
  if (s.handlers.desync) s.handlers.desync(report);
}

void Desync(Session& s, const std::string& what) { Report(s, "desync at " + Where(s) + ": " + what); }

void Expected(Session& s, const char* what) {
  // s.at is left alone, so the record described is the one the game failed to match.
  const Record* next = Next(s);
  Desync(s, std::string("the game ") + what + " where the recording has " +
                (next != nullptr ? Describe(*next) : std::string("nothing more")));
}

// NAME=VALUE words of a summary, in order.
std::vector<std::pair<std::string, std::string>> Values(const std::string& summary) {
  std::vector<std::pair<std::string, std::string>> values;
  std::istringstream words(summary);
  for (std::string word; words >> word;) {
    const std::size_t equals = word.find('=');
    // Words without '=' are dropped. The split is at the first one: "a=b=c" gives the name "a" and
    // the value "b=c".
    if (equals == std::string::npos) continue;
    values.emplace_back(word.substr(0, equals), word.substr(equals + 1));
  }
  return values;
}

// Compares the game's summary with the recorded one: false with the differing values named.
bool SameState(const std::string& recorded, const std::string& replayed, std::string& report) {
  // The texts decide, not the parsed values: summaries that differ merely in the order of their
  // words count as different, though the report then names no value.
  if (recorded == replayed) return true;
  const auto a = Values(recorded);
  const auto b = Values(replayed);
  std::string values;
  std::string parts;
  for (const auto& [name, value] : a) {
    std::string now = "(none)";
    for (const auto& [otherName, otherValue] : b) {
      if (otherName == name) now = otherValue;
    }
    // A different "state" is not listed by name; if nothing else differs, the report is its first
    // sentence alone.
    if (now == value || name == "state") continue;
    // Lower-case names are checksums of a part of the state; the others are the values themselves.
    if (name[0] >= 'a' && name[0] <= 'z' && name != "rnd_draws") {
      parts += (parts.empty() ? "" : ", ") + Shown(name);
    } else {
      // Recorded "state=1 X=3 map=7" against replayed "state=2 X=4 map=8" ends in "X recorded 3,
      // replayed 4; differing parts: map". A name missing from the replayed summary shows as
      // "(none)".
      values += (values.empty() ? "" : "; ") + Shown(name) + " recorded " + Shown(value) +
                ", replayed " + Shown(now);
    }
  }
  for (const auto& [name, value] : b) {
    // The loop above goes through the recorded names, so names found just in the replayed summary
    // need this second pass.
    bool known = false;
    for (const auto& [otherName, otherValue] : a) known = known || otherName == name;
    if (!known) parts += (parts.empty() ? "" : ", ") + Shown(name) + " (not recorded)";
  }
  report = "the game state differs from the recording";
  if (!values.empty()) report += ": " + values;
  if (!parts.empty()) {
    report += (values.empty() ? ": " : "; ") + std::string("differing parts: ") + parts;
  }
  return false;
}

// The final record of a recording that stopped inside the frame the game is in (a signal in the
// speed measurement, a stage's set-up or its fly-in; the simulator's last frame), once every
// record before it has been handed over; else null.
const Record* StopInThisFrame(const Session& s) {
  const Record* next = Next(s);
  if (next == nullptr || next->kind != Record::Kind::Final || next->programEnded ||
      next->frame != s.frame) {
    return nullptr;
  }
  return next;
}

// Where the recorded game stopped is known only to the frame: the game's state is compared with
// the recorded one at each point of the frame the replay sees (the pump, each reply, each tick of
// the clock). The first match is the end: the replay is complete. Otherwise the first difference
// is kept, to be reported if the game leaves the frame without a match.
bool ReachedStop(Session& s, const Record& final) {
  Summarise(s);
  std::string report;
  if (SameState(final.text, s.scratch, report)) {
    ++s.at;
    ++s.checked;
    s.complete = true;
    if (s.handlers.stopped) s.handlers.stopped();
    return true;
  }
  if (s.endReport.empty()) {
    s.endReport =
        "desync at " + Where(s) + ": " + report + " (line " + std::to_string(final.line) + ")";
  }
  return false;
}

// The game went on where the recording has no more for it: the difference found where the
// recording stopped, if there was one, else what the game did in place of what was recorded.
void PastTheEnd(Session& s, const char* what) {
  if (!s.endReport.empty()) {
    Report(s, s.endReport);
  } else {
    Expected(s, what);
  }
}

// A replay over outside a pump: the screen running cannot take the quit there.
void EndOutsidePump(Session& s) {
  if ((s.desynced || s.complete) && s.handlers.endProgram) s.handlers.endProgram(s.desynced ? 1 : 0);
}

void CheckSummary(Session& s, const Record& r) {
  Summarise(s);
  // Counts the comparisons made, including one that fails.
  ++s.checked;
  std::string report;
  if (!SameState(r.text, s.scratch, report)) {
    Desync(s, report + " (line " + std::to_string(r.line) + ")");
  }
}

void Deliver(Session& s, Form* shown) {
  for (const Record* r = Next(s); r != nullptr; r = Next(s)) {
    const bool event = r->kind == Record::Kind::KeyDown || r->kind == Record::Kind::KeyUp ||
                       r->kind == Record::Kind::Click;
    if (!event || r->frame != s.frame) break;
    ++s.at;
    s.eventsSinceSummary = true;
    if (shown == nullptr) continue;
    ReplayedEvent(s, *r);
    switch (r->kind) {
      case Record::Kind::KeyDown: shown->picture1_keydown(static_cast<int>(r->number), 0); break;
      case Record::Kind::KeyUp: shown->picture1_keyup(static_cast<int>(r->number), 0); break;
      default: shown->Command1_Click(); break;
    }
  }
}

}  // namespace

void StartReplay(Recording recording, StateSummary summary, ReplayHandlers handlers) {
  Session& s = TheSession();
  // Starts from a fresh session, so no position, count or desync flag of an earlier run is carried
  // over.
  s = Session{};
  s.mode = Mode::Replaying;
  s.recording = std::move(recording);
  s.summary = std::move(summary);
  s.handlers = std::move(handlers);
  s.scratch.reserve(4096);
  s.reply.reserve(256);
}

void ReplayScreen(Session& s, const char* name) {
  if (s.desynced || s.complete) return;
  const Record* next = Next(s);
  if (next == nullptr || next->kind != Record::Kind::Screen || next->text != name) {
    PastTheEnd(s, (std::string("showed ") + name).c_str());
    EndOutsidePump(s);
    return;
  }
  ++s.at;
  s.pastRecordsFrame = -1;
}

bool ReplaySeed(Session& s, std::uint32_t& seed) {
  if (s.desynced || s.complete) return false;
  const Record* next = Next(s);
  if (next == nullptr || next->kind != Record::Kind::Seed) {
    PastTheEnd(s, "took a stage seed");
    EndOutsidePump(s);
    return false;
  }
  seed = static_cast<std::uint32_t>(next->number);
  ++s.at;
  return true;
}

void ReplayReply(Session& s, long ordinal, char* reply, unsigned int replyLength) {
  if (s.desynced || s.complete) return;
  const Record* next = Next(s);
  if (next != nullptr && next->kind == Record::Kind::Reply && next->number == ordinal) {
    if (next->frame != s.frame) {
      Desync(s, "the music service's reply " + std::to_string(ordinal) +
                    " of the screen comes in frame " + std::to_string(s.frame) +
                    ", recorded in frame " + std::to_string(next->frame));
      EndOutsidePump(s);
      return;
    }
    s.reply = next->text;
    ++s.at;
  } else if (next == nullptr || (next->kind == Record::Kind::Final && next->frame <= s.frame)) {
    // Past the recording's last record in its last frame: a recording that stopped here is
    // complete if the state is the one recorded. No reply is made up for a game that goes on: a
    // measurement would wait for ever for the end of a sound the recording never heard end.
    if (next == nullptr || next->programEnded || !ReachedStop(s, *next)) {
      PastTheEnd(s, "asked the music service for a reply");
    }
    EndOutsidePump(s);
    return;
  } else if (next->kind == Record::Kind::Screen || next->kind == Record::Kind::Seed ||
             next->frame > s.frame) {
    // The recording has nothing more of this frame: the recorded game asked here once at most
    // (a stage's music check) with the reply unchanged. A game that asks again is waiting for a
    // change the recording never had (the speed measurement for the end of its sound), and
    // would wait for ever.
    if (s.pastRecordsFrame != s.frame) {
      s.pastRecordsFrame = s.frame;
      s.repliesPastRecords = 0;
    }
    if (++s.repliesPastRecords > 1) {
      Expected(s, "asked the music service again in the frame");
      EndOutsidePump(s);
      return;
    }
  }
  std::snprintf(reply, replyLength, "%s", s.reply.c_str());
}

void ReplayClock(Session& s) {
  if (s.desynced || s.complete) return;
  if (const Record* final = StopInThisFrame(s); final != nullptr && ReachedStop(s, *final)) {
    EndOutsidePump(s);
  }
}

void ReplayPump(Session& s, Form* shown) {
  if (s.desynced || s.complete) return;
  ++s.pumps;
  const Record* next = Next(s);
  if (next != nullptr && next->frame < s.frame && next->kind != Record::Kind::Screen &&
      next->kind != Record::Kind::Seed) {
    PastTheEnd(s, "pumps events");
    return;
  }
  Deliver(s, shown);
  // A recording stopped in this frame ends here, in place of its summary, if the state is the
  // recorded one (else later in the frame, where the recorded game was stopped).
  if (const Record* final = StopInThisFrame(s)) {
    ReachedStop(s, *final);
    return;
  }
  next = Next(s);
  // Recordings of older versions have a summary every kSummaryEvery pumps on every screen: one
  // that is there is checked, one that is due must be there.
  const bool recorded = s.frame % kSummaryEvery == 0 && next != nullptr &&
                        next->kind == Record::Kind::Sum && next->frame == s.frame;
  if (SummaryDue(s) && !recorded) {
    Expected(s, "reached a summary");
    return;
  }
  if (recorded) {
    s.eventsSinceSummary = false;
    ++s.at;
    CheckSummary(s, *next);
  }
}

bool FinishReplay(Session& s, bool programEnded, std::string& message) {
  if (!s.desynced && !s.complete && !s.quitByPlayer) {
    const Record* next = Next(s);
    if (next == nullptr || next->kind != Record::Kind::Final || !next->programEnded ||
        next->frame != s.frame) {
      PastTheEnd(s, programEnded ? "ended" : "was stopped");
    } else {
      ++s.at;
      CheckSummary(s, *next);
    }
  }
  s.mode = Mode::Off;
  if (s.desynced) {
    message = "replay went wrong";
    return false;
  }
  return true;
}

}  // namespace host::replay
