// The WAV reader: the format of a RIFF/WAVE image and where its samples lie.
#include "host/common/wav.h"

#include <cstring>

namespace host {

namespace {

// Checks a WAV image chunk by chunk and reports its format and where its samples lie, without
// copying them. The walk keeps the format fields it meets and ends at the first data chunk; the
// playing time is worked out later from those fields alone. Numbers are put together byte by byte,
// so neither the image's alignment nor the machine's byte order matters.
std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

bool WavSound::DurationNanos(std::int64_t& out) const {
  const std::int64_t frameBytes = static_cast<std::int64_t>(channels) * (bitsPerSample / 8);
  // A sound never filled in has a frame size of 0 and is refused here, before the division.
  if (frameBytes <= 0 || sampleRate <= 0 ||
      sampleBytes > static_cast<std::uint64_t>(INT64_MAX)) {
    return false;
  }
  // A partial last frame is dropped: 176,403 bytes of 16-bit stereo make 44,100 frames, one second
  // at 44,100 Hz.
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
    // The loop condition keeps this subtraction from wrapping; adding `length` to `at` instead
    // could overflow a 32-bit size.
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
    // Chunks start at even offsets, so an odd length is followed by a pad byte: length 5 advances
    // 14.
    at += 8 + length + (length & 1);
  }
  why = haveFormat ? "no data chunk" : "no format chunk";
  return false;
}

}  // namespace host
