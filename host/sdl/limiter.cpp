#include "host/sdl/limiter.h"

#include <algorithm>
#include <cmath>

namespace host::sdl {

namespace {

// After a peak the limiter's gain goes back up with this time constant, and at least as fast as
// from nothing to full in kFullReleaseSeconds (the last of the way is then not drawn out).
constexpr float kReleaseSeconds = 0.1f;
constexpr float kFullReleaseSeconds = 0.4f;

}  // namespace

Limiter::Limiter(int frequency) {
  const float rate = static_cast<float>(frequency > 0 ? frequency : 44100);
  release_ = 1.0f - std::exp(-1.0f / (kReleaseSeconds * rate));
  minimumRelease_ = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(static_cast<float>(kUnity) / (kFullReleaseSeconds * rate)));
  smooth_.fill(kUnity);
  smoothSum_ = kUnity * kLookAhead;
}

void Limiter::Process(float* samples, int frames) {
  static_assert((kLookAhead & (kLookAhead - 1)) == 0, "the look-ahead is a power of two");
  for (int i = 0; i < frames; ++i, ++frame_) {
    float& left = samples[2 * i];
    float& right = samples[2 * i + 1];
    const float peak = std::max(std::fabs(left), std::fabs(right));
    // The gain that brings this frame to the ceiling, rounded down.
    std::int64_t need = kUnity;
    if (peak > kCeiling) {
      need = static_cast<std::int64_t>(static_cast<double>(kCeiling) / peak *
                                       static_cast<double>(kUnity));
    }
    // The least gain any frame of the window (this one and the kLookAhead before it) needs.
    if (holdCount_ > 0 && holdFrame_[holdFront_] < frame_ - kLookAhead) {
      holdFront_ = holdFront_ + 1 == kWindow ? 0 : holdFront_ + 1;
      --holdCount_;
    }
    while (holdCount_ > 0) {
      const int back = (holdFront_ + holdCount_ - 1) % kWindow;
      if (holdGain_[back] < need) break;
      --holdCount_;
    }
    const int slot = (holdFront_ + holdCount_) % kWindow;
    holdGain_[slot] = need;
    holdFrame_[slot] = frame_;
    ++holdCount_;
    const std::int64_t hold = holdGain_[holdFront_];
    // Down at once to it, back up slowly.
    if (hold <= envelope_) {
      envelope_ = hold;
    } else {
      const auto step = static_cast<std::int64_t>(static_cast<float>(hold - envelope_) * release_);
      envelope_ = std::min(hold, envelope_ + std::max(step, minimumRelease_));
    }
    // The mean of the last kLookAhead envelopes: each of them is at most what the frame leaving
    // the delay now needs, so their mean is too, and a drop of the gain becomes a ramp.
    const int at = static_cast<int>(frame_ & (kLookAhead - 1));
    smoothSum_ += envelope_ - smooth_[at];
    smooth_[at] = envelope_;
    const float gain = smoothSum_ == kUnity * kLookAhead
                           ? 1.0f
                           : static_cast<float>(static_cast<double>(smoothSum_) /
                                                static_cast<double>(kUnity * kLookAhead));
    const float outLeft = delay_[2 * at];
    const float outRight = delay_[2 * at + 1];
    delay_[2 * at] = left;
    delay_[2 * at + 1] = right;
    // The clamp only catches the rounding of the last bit.
    left = std::clamp(outLeft * gain, -kCeiling, kCeiling);
    right = std::clamp(outRight * gain, -kCeiling, kCeiling);
  }
}

}  // namespace host::sdl
