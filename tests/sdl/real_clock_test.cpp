// When each moment of the game's reference clock is due in real time.
#include <gtest/gtest.h>

#include "host/sdl/real_clock.h"

namespace {

using host::sdl::Pacer;

constexpr std::int64_t kMs = 1'000'000;

// Real time and reference time, as a run would give them; `wait` is where the pacer says to sleep
// until (0: no wait).
struct Tick {
  const char* what;
  std::int64_t reference;
  std::int64_t now;
  std::int64_t wait;
};

TEST(RealClock, ThePacerKeepsTheReferenceClockToRealTime) {
  const std::int64_t start = 5'000 * kMs;  // the monotonic clock at the first moment
  const Tick ticks[] = {
      {"the first moment is due at once", 0, start, 0},
      {"the next frame is due 16 ms on", 16 * kMs, start + 2 * kMs, start + 16 * kMs},
      {"less than a millisecond ahead is no wait", 17 * kMs, start + 16 * kMs + kMs / 2, 0},
      {"a frame 30 ms late waits for nothing", 32 * kMs, start + 62 * kMs, 0},
      {"...and a later one is still due on the old pace", 96 * kMs, start + 63 * kMs,
       start + 96 * kMs},
      {"a stall of 600 ms", 112 * kMs, start + 700 * kMs, 0},
      {"banks only 50 ms of its lateness", 128 * kMs, start + 700 * kMs, 0},
      {"...and waits once that is spent", 200 * kMs, start + 701 * kMs, start + 738 * kMs},
  };
  Pacer pacer;
  for (const Tick& t : ticks) {
    std::int64_t until = 0;
    const bool waits = pacer.MustWait(t.reference, t.now, until);
    EXPECT_EQ(waits, t.wait != 0) << t.what;
    if (waits) {
      EXPECT_EQ(until, t.wait) << t.what;
    }
  }
}

TEST(RealClock, TimeHeldInAPauseIsNotCaughtUpWith) {
  Pacer pacer;
  std::int64_t until = 0;
  EXPECT_FALSE(pacer.MustWait(0, 1'000 * kMs, until));
  pacer.Held(3'000 * kMs);
  // The game stood three seconds: the next frame is due 16 ms after the pause, not at once.
  EXPECT_TRUE(pacer.MustWait(16 * kMs, 4'000 * kMs, until));
  EXPECT_EQ(until, 4'016 * kMs);
}

TEST(RealClock, SleepingUntilThePastReturnsAtOnce) {
  const std::int64_t before = host::sdl::RealNanos();
  host::sdl::SleepUntil(before - 10 * kMs);
  EXPECT_GE(host::sdl::RealNanos(), before);
}

}  // namespace
