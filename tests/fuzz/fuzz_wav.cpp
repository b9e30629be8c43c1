// The WAV reader: any bytes as a WAV image for the sound-effect wrapper and the MCI service.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/common/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::WavSound sound;
  std::string why;
  if (!host::ParseWav(data, size, sound, why)) return 0;
  // The samples found lie inside the image, and their length is stated or refused.
  if (sound.samples < data || sound.sampleBytes > size ||
      sound.samples + sound.sampleBytes > data + size) {
    std::abort();
  }
  unsigned sum = 0;
  for (std::size_t i = 0; i < sound.sampleBytes; ++i) sum += sound.samples[i];
  std::int64_t nanos = 0;
  if (sound.DurationNanos(nanos) && (nanos < 0 || nanos > host::kLongestMciLengthNanos)) {
    std::abort();
  }
  return static_cast<int>(sum & 0);
}
