// How long a sound file plays, as the WAV and MIDI readers work it out for the MCI service.
#pragma once

#include <cstdint>

namespace host {

// The longest a file opened by the MCI service may play: MCI states lengths as 32-bit counts of
// milliseconds (about 49.7 days). A file whose length cannot be stated so is unplayable.
constexpr std::int64_t kLongestMciLengthNanos = 0xFFFFFFFFLL * 1'000'000;

// a * b / c for non-negative a, b and a positive c; false when a * b does not fit.
inline bool MulDiv(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t& out) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return false;
  out = product / c;
  return true;
}

}  // namespace host
