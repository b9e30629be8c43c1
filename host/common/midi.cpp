// The MIDI reader: how long a Standard MIDI File plays, from its tracks' delta times and its tempo
// changes, and whether it asks more of the synthesiser than it can give while the game runs. The
// notes themselves are the synthesiser's business.
#include "host/common/midi.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace host {

namespace {

std::uint32_t Be32(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// A variable-length number of a track (a delta time, or the length of a meta or system exclusive
// event) read from data[p] on: seven bits a byte, most significant first, the top bit set on
// every byte but the last, four bytes at most. Reading stops at `end`; `p` is left after the
// number.
std::int64_t VariableLength(const unsigned char* data, std::size_t& p, std::size_t end) {
  std::int64_t value = 0;
  for (int i = 0; i < 4 && p < end; ++i) {
    const unsigned char b = data[p++];
    value = (value << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) break;
  }
  return value;
}

// An event of a track, in the order the synthesiser meets them: when (in ticks), and for notes
// which key of which channel goes on or off.
struct TimedEvent {
  enum Kind : unsigned char { kOther, kNoteOn, kNoteOff };
  std::int64_t tick = 0;
  Kind kind = kOther;
  unsigned char channel = 0;
  unsigned char key = 0;
};

// The tempo map as stretches: from `tick` on, `nanos` after the start, `tempo` microseconds a
// quarter note.
struct TempoStretch {
  std::int64_t tick = 0;
  std::int64_t nanos = 0;
  std::int64_t tempo = 500000;
};

}  // namespace

bool MidiDurationNanos(const unsigned char* data, std::size_t size, std::int64_t& out,
                       std::string& why) {
  if (data == nullptr || size < 14 || std::memcmp(data, "MThd", 4) != 0 || Be32(data + 4) < 6) {
    why = "not a MIDI file";
    return false;
  }
  const int tracks = (data[10] << 8) | data[11];
  const int division = (data[12] << 8) | data[13];
  if (division <= 0 || (division & 0x8000) != 0) {
    why = "unsupported time division";
    return false;
  }
  // Collect tempo changes, the events and the last end of track, all in ticks.
  constexpr int kMaxTempos = 512;
  std::vector<TimedEvent> events;
  std::int64_t tempoTick[kMaxTempos];
  std::int64_t tempoValue[kMaxTempos];
  int tempoCount = 0;
  std::int64_t lastTick = 0;
  std::size_t at = 8 + Be32(data + 4);
  for (int track = 0; track < tracks; ++track) {
    if (at + 8 > size || std::memcmp(data + at, "MTrk", 4) != 0) {
      why = "missing track";
      return false;
    }
    const std::size_t length = Be32(data + at + 4);
    std::size_t p = at + 8;
    const std::size_t end = p + length;
    if (end > size) {
      why = "truncated track";
      return false;
    }
    std::int64_t tick = 0;
    int running = 0;
    bool ended = false;
    while (p < end && !ended) {
      const std::int64_t delta = VariableLength(data, p, end);
      if (__builtin_add_overflow(tick, delta, &tick)) {
        why = "length out of range";
        return false;
      }
      if (p >= end) break;
      if (events.size() == kMostMidiEvents) {
        why = "too many events";
        return false;
      }
      TimedEvent event;
      event.tick = tick;
      int status = data[p];
      if (status & 0x80) {
        ++p;
      } else {
        status = running;
      }
      if (status == 0xFF) {
        if (p + 1 > end) break;
        const int type = data[p++];
        const std::int64_t metaLength = VariableLength(data, p, end);
        if (p + metaLength > end) break;
        if (type == 0x51 && metaLength == 3) {
          if (tempoCount == kMaxTempos) {
            why = "too many tempo changes";
            return false;
          }
          tempoTick[tempoCount] = tick;
          tempoValue[tempoCount] = (data[p] << 16) | (data[p + 1] << 8) | data[p + 2];
          ++tempoCount;
        } else if (type == 0x2F) {
          ended = true;
        }
        p += static_cast<std::size_t>(metaLength);
      } else if (status == 0xF0 || status == 0xF7) {
        const std::int64_t sysLength = VariableLength(data, p, end);
        p += static_cast<std::size_t>(sysLength);
      } else if (status >= 0x80) {
        running = status;
        const int kind = status & 0xF0;
        const std::size_t dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        if ((kind == 0x80 || kind == 0x90) && p + 2 <= end) {
          const bool on = kind == 0x90 && data[p + 1] != 0;  // velocity 0: a release
          event.kind = on ? TimedEvent::kNoteOn : TimedEvent::kNoteOff;
          event.channel = static_cast<unsigned char>(status & 0x0F);
          event.key = data[p] & 0x7F;
        }
        p += dataBytes;
      } else {
        why = "event without status";
        return false;
      }
      events.push_back(event);
    }
    if (tick > lastTick) lastTick = tick;
    at = end;
  }
  // Tempo changes may sit in any track: sort them by tick (few of them; insertion sort).
  for (int i = 1; i < tempoCount; ++i) {
    for (int j = i; j > 0 && tempoTick[j - 1] > tempoTick[j]; --j) {
      std::swap(tempoTick[j - 1], tempoTick[j]);
      std::swap(tempoValue[j - 1], tempoValue[j]);
    }
  }
  // Each stretch between tempo changes lasts ticks × tempo × 1000 / division nanoseconds. Huge
  // delta times under a slow tempo overflow any clock: such a file is unplayable.
  std::array<TempoStretch, kMaxTempos + 1> stretches;
  int stretchCount = 1;
  std::int64_t nanos = 0;
  for (int i = 0;; ++i) {
    const TempoStretch& from = stretches[stretchCount - 1];
    const bool last = i == tempoCount || tempoTick[i] >= lastTick;
    const std::int64_t until = last ? lastTick : tempoTick[i];
    std::int64_t stretch = 0;
    if (!MulDiv(until - from.tick, from.tempo * 1000, division, stretch) ||
        __builtin_add_overflow(from.nanos, stretch, &nanos) || nanos > kLongestMciLengthNanos) {
      why = "length out of range";
      return false;
    }
    if (last) break;
    stretches[stretchCount++] = TempoStretch{tempoTick[i], nanos, tempoValue[i]};
  }
  // What the synthesiser is asked at any moment: the events of all tracks in the order of their
  // time (a track's own in its order), at most kMostMidiEventsAtOnce within any
  // kMidiMomentNanos, and at most kMostMidiNotesAtOnce keys held down together.
  std::stable_sort(events.begin(), events.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });
  std::vector<std::int64_t> times(events.size());
  std::array<bool, 16 * 128> held{};
  int holding = 0;
  int stretchAt = 0;
  std::size_t windowStart = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const TimedEvent& event = events[i];
    while (stretchAt + 1 < stretchCount && stretches[stretchAt + 1].tick <= event.tick) {
      ++stretchAt;
    }
    const TempoStretch& stretch = stretches[stretchAt];
    std::int64_t into = 0;
    // Within the length worked out above (events lie before their track's end).
    MulDiv(std::max<std::int64_t>(event.tick - stretch.tick, 0), stretch.tempo * 1000, division,
           into);
    times[i] = stretch.nanos + into;
    while (times[i] - times[windowStart] >= kMidiMomentNanos) ++windowStart;
    if (i - windowStart + 1 > kMostMidiEventsAtOnce) {
      why = "too many events at once";
      return false;
    }
    if (event.kind == TimedEvent::kOther) continue;
    bool& down = held[event.channel * 128 + event.key];
    const bool on = event.kind == TimedEvent::kNoteOn;
    if (down == on) continue;
    down = on;
    holding += on ? 1 : -1;
    if (holding > kMostMidiNotesAtOnce) {
      why = "too many notes at once";
      return false;
    }
  }
  out = nanos;
  return true;
}

}  // namespace host
