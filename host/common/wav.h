// Checking and reading WAV file images for the sound-effect wrapper and the MCI service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// The longest a file opened by the MCI service may play: MCI states lengths as 32-bit counts of
// milliseconds (about 49.7 days). A file whose length cannot be stated so is unplayable.
constexpr std::int64_t kLongestMciLengthNanos = 0xFFFFFFFFLL * 1'000'000;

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

// Length in nanoseconds of a Standard MIDI File: the time of its last end of track under its
// tempo map. False for anything that is not a readable MIDI file, and for a length that cannot
// be stated (over kLongestMciLengthNanos).
bool MidiDurationNanos(const unsigned char* data, std::size_t size, std::int64_t& out,
                       std::string& why);

}  // namespace host
