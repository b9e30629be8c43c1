// The limiter on the mix: keeps the sum of music and effects below full scale.
#pragma once

#include <array>
#include <cstdint>

namespace host::sdl {

// Holds the peaks of a stereo stream under a ceiling without clipping them. It looks a short way
// ahead (the stream comes out that much later), brings the gain down smoothly over that time
// before a peak, so that the peak itself just reaches the ceiling, and lets it back up slowly
// afterwards. Both channels share one gain. A stream that stays under the ceiling passes
// unchanged, only delayed.
class Limiter {
 public:
  static constexpr float kCeiling = 0.95f;  // -0.45 dBFS
  static constexpr int kLookAhead = 64;     // frames: 1.5 ms at 44.1 kHz

  explicit Limiter(int frequency);
  // Interleaved stereo, in place.
  void Process(float* samples, int frames);

 private:
  static constexpr int kWindow = kLookAhead + 1;
  // Gains in fixed point, so that the running sum of the smoothing window never drifts: a gain
  // back at 1 is exactly 1 again.
  static constexpr std::int64_t kUnity = std::int64_t{1} << 30;

  float release_ = 0;  // share of the way back up to the wanted gain, per frame...
  std::int64_t minimumRelease_ = 1;  // ...but at least this much
  // The input, kLookAhead frames of it, waiting to come out.
  std::array<float, 2 * kLookAhead> delay_{};
  // The gains each frame of the window needs, as a queue of increasing gains (oldest first):
  // the front is the least of them.
  std::array<std::int64_t, kWindow> holdGain_{};
  std::array<std::int64_t, kWindow> holdFrame_{};
  int holdFront_ = 0;
  int holdCount_ = 0;
  std::int64_t envelope_ = kUnity;
  // The last kLookAhead envelope values and their sum.
  std::array<std::int64_t, kLookAhead> smooth_{};
  std::int64_t smoothSum_ = 0;
  std::int64_t frame_ = 0;
};

}  // namespace host::sdl
