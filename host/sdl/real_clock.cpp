#include "host/sdl/real_clock.h"

#include <cerrno>
#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "host/sdl/quit_signals.h"

namespace host::sdl {

namespace {

ClockSleep g_clockSleep = clock_nanosleep;

timespec Timespec(std::int64_t nanos) {
  timespec t;
  t.tv_sec = static_cast<time_t>(nanos / 1'000'000'000);
  t.tv_nsec = static_cast<long>(nanos % 1'000'000'000);
  return t;
}

}  // namespace

std::int64_t RealNanos() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void UseClockSleep(ClockSleep sleep) { g_clockSleep = sleep != nullptr ? sleep : clock_nanosleep; }

void SleepUntil(std::int64_t realNanos) {
#ifdef __EMSCRIPTEN__
  // A page sleeps by handing the browser its thread (Asyncify): its events and drawing run then.
  if (const std::int64_t left = realNanos - RealNanos(); left > 0) {
    emscripten_sleep(static_cast<unsigned>((left + 999'999) / 1'000'000));
  }
  return;
#endif
  static bool absoluteFailed = false;
  if (!absoluteFailed) {
    const timespec until = Timespec(realNanos);
    for (;;) {
      const int result = g_clockSleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
      if (result == 0) return;
      if (result != EINTR) break;
      if (QuitSignal() != 0) return;
    }
    absoluteFailed = true;
    std::fprintf(stderr, "bellfire: the clock cannot sleep until a time; it sleeps for a time\n");
  }
  for (std::int64_t left = realNanos - RealNanos(); left > 0 && QuitSignal() == 0;
       left = realNanos - RealNanos()) {
    const timespec time = Timespec(left);
    if (g_clockSleep(CLOCK_MONOTONIC, 0, &time, nullptr) != 0 && errno != EINTR &&
        ::nanosleep(&time, nullptr) != 0 && errno != EINTR) {
      while (RealNanos() < realNanos && QuitSignal() == 0) {
      }
      return;
    }
  }
}

bool Pacer::MustWait(std::int64_t referenceNanos, std::int64_t now, std::int64_t& until) {
  if (!started_) {
    started_ = true;
    offset_ = now - referenceNanos;
  }
  const std::int64_t due = referenceNanos + offset_;
  if (due - now > kAheadBeforeSleep) {
    until = due;
    return true;
  }
  if (now - due > kMaxLateness) offset_ = now - kMaxLateness - referenceNanos;
  return false;
}

}  // namespace host::sdl
