#include "host/common/wav.h"

#include <cstring>
#include <utility>

namespace host {

namespace {

std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Be32(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// a * b / c for non-negative a, b and a positive c; false when a * b does not fit.
bool MulDiv(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t& out) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return false;
  out = product / c;
  return true;
}

}  // namespace

bool WavSound::DurationNanos(std::int64_t& out) const {
  const std::int64_t frameBytes = static_cast<std::int64_t>(channels) * (bitsPerSample / 8);
  if (frameBytes <= 0 || sampleRate <= 0 ||
      sampleBytes > static_cast<std::uint64_t>(INT64_MAX)) {
    return false;
  }
  const std::int64_t frames = static_cast<std::int64_t>(sampleBytes) / frameBytes;
  return MulDiv(frames, 1'000'000'000LL, sampleRate, out) && out <= kLongestMciLengthNanos;
}

bool ParseWav(const unsigned char* image, std::size_t size, WavSound& out, std::string& why) {
  out = WavSound{};
  if (image == nullptr || size < 12 || std::memcmp(image, "RIFF", 4) != 0 ||
      std::memcmp(image + 8, "WAVE", 4) != 0) {
    why = "not a RIFF/WAVE image";
    return false;
  }
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= size) {
    const unsigned char* chunk = image + at;
    const std::uint32_t length = Le32(chunk + 4);
    if (length > size - at - 8) {
      why = "truncated chunk";
      return false;
    }
    const unsigned char* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) {
        why = "short format chunk";
        return false;
      }
      if (Le16(body) != 1) {
        why = "not PCM";
        return false;
      }
      out.channels = Le16(body + 2);
      out.sampleRate = static_cast<int>(Le32(body + 4));
      out.bitsPerSample = Le16(body + 14);
      if ((out.channels != 1 && out.channels != 2) ||
          (out.bitsPerSample != 8 && out.bitsPerSample != 16) || out.sampleRate < 1000 ||
          out.sampleRate > 192000) {
        why = "unsupported format";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        why = "data before format";
        return false;
      }
      out.samples = body;
      out.sampleBytes = length;
      return true;
    }
    at += 8 + length + (length & 1);
  }
  why = haveFormat ? "no data chunk" : "no format chunk";
  return false;
}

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
      std::int64_t delta = 0;
      for (int i = 0; i < 4; ++i) {
        if (p >= end) break;
        const unsigned char b = data[p++];
        delta = (delta << 7) | (b & 0x7F);
        if ((b & 0x80) == 0) break;
      }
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
        std::int64_t metaLength = 0;
        for (int i = 0; i < 4 && p < end; ++i) {
          const unsigned char b = data[p++];
          metaLength = (metaLength << 7) | (b & 0x7F);
          if ((b & 0x80) == 0) break;
        }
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
        std::int64_t sysLength = 0;
        for (int i = 0; i < 4 && p < end; ++i) {
          const unsigned char b = data[p++];
          sysLength = (sysLength << 7) | (b & 0x7F);
          if ((b & 0x80) == 0) break;
        }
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
