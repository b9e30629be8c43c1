#include "host/sdl/real_clock.h"

#include <cerrno>
#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifdef __EMSCRIPTEN__
// The browser takes the thread for one turn of its event loop and hands it back: a message the
// page posts to itself, which no browser holds back as it does a timer.
EM_ASYNC_JS(void, bellfire_hand_browser_the_thread, (), {
  await new Promise((resolve) => {
    if (!Module.bellfireTurn) {
      const channel = new MessageChannel();
      Module.bellfireTurn = { port: channel.port2, resolve: null };
      channel.port1.onmessage = () => Module.bellfireTurn.resolve();
    }
    Module.bellfireTurn.resolve = resolve;
    Module.bellfireTurn.port.postMessage(0);
  });
});
#endif

#include "host/sdl/quit_signals.h"

namespace host::sdl {

namespace {

ClockSleep g_clockSleep = clock_nanosleep;

#ifdef __EMSCRIPTEN__
// The browser has had the thread at this time last (the game's waits, its turns when late), and
// the longest the game keeps it when late: a frame's worth, so that the page still draws.
std::int64_t g_browserRanAt = 0;
constexpr std::int64_t kLongestWithoutBrowser = 20'000'000;
#endif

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
  // Its timer counts whole milliseconds and fires late rather than early: rounded down, the wait
  // ends nearer its time, and what is left over is waited at the next.
  if (const std::int64_t left = realNanos - RealNanos(); left > 0) {
    emscripten_sleep(static_cast<unsigned>(left / 1'000'000));
    g_browserRanAt = RealNanos();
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

void LetBrowserRunWhenLate([[maybe_unused]] std::int64_t now) {
#ifdef __EMSCRIPTEN__
  if (now - g_browserRanAt < kLongestWithoutBrowser) return;
  bellfire_hand_browser_the_thread();
  g_browserRanAt = RealNanos();
#endif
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
