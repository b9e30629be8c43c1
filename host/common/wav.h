// Checking and reading WAV file images for the sound-effect wrapper and the MCI service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/common/play_length.h"

namespace host {

// A PCM sound found inside a WAV image. `samples` points into the image it was read from.
struct WavSound {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;  // 8 or 16
  const unsigned char* samples = nullptr;
  std::size_t sampleBytes = 0;
  // Its playing time; false when it cannot be stated (over kLongestMciLengthNanos).
  bool DurationNanos(std::int64_t& out) const;
};

// Reads a complete RIFF/WAVE image of PCM 8- or 16-bit, 1 or 2 channels. False (with a reason)
// for a truncated or malformed image or an unsupported format.
bool ParseWav(const unsigned char* image, std::size_t size, WavSound& out, std::string& why);

}  // namespace host
