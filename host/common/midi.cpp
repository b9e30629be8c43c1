// The MIDI reader: how long a Standard MIDI File plays, from its tracks' delta times and its tempo
// changes. The notes themselves are the synthesiser's business.
#include "host/common/midi.h"

#include <cstring>
#include <utility>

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
  // Collect tempo changes and the last end of track, both in ticks.
  constexpr int kMaxTempos = 512;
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
        if (type == 0x51 && metaLength == 3 && tempoCount < kMaxTempos) {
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
        p += (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
      } else {
        why = "event without status";
        return false;
      }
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
  std::int64_t nanos = 0;
  std::int64_t tick = 0;
  std::int64_t tempo = 500000;  // microseconds per quarter note
  for (int i = 0; i <= tempoCount; ++i) {
    const bool last = i == tempoCount || tempoTick[i] >= lastTick;
    const std::int64_t until = last ? lastTick : tempoTick[i];
    std::int64_t stretch = 0;
    if (!MulDiv(until - tick, tempo * 1000, division, stretch) ||
        __builtin_add_overflow(nanos, stretch, &nanos) || nanos > kLongestMciLengthNanos) {
      why = "length out of range";
      return false;
    }
    if (last) break;
    tick = tempoTick[i];
    tempo = tempoValue[i];
  }
  out = nanos;
  return true;
}

}  // namespace host
