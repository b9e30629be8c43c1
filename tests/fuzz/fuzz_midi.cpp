// The MIDI length reader: any bytes as a music file opened by the MCI service.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/common/midi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int64_t nanos = 0;
  std::string why;
  if (host::MidiDurationNanos(data, size, nanos, why) &&
      (nanos < 0 || nanos > host::kLongestMciLengthNanos)) {
    std::abort();
  }
  return 0;
}
