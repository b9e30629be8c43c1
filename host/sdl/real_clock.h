// The real time the game is kept to: the monotonic clock, a sleep until a time of it that a quit
// signal cuts short, and the pacing that keeps the game's reference clock at the speed of the
// real one.
#pragma once

#include <cstdint>
#include <ctime>

namespace host::sdl {

// The monotonic clock in nanoseconds.
std::int64_t RealNanos();

// The call the clock sleeps with (clock_nanosleep; null restores it). For tests of a clock whose
// sleep fails.
using ClockSleep = int (*)(clockid_t, int, const timespec*, timespec*);
void UseClockSleep(ClockSleep sleep);

// Sleeps until the monotonic clock reads `realNanos`, or until a quit signal comes. Should the
// clock's sleep fail (it does not on Linux, but a sandbox may refuse it), the game is never let
// run unthrottled: it sleeps for the time left instead, and as the last resort waits awake.
void SleepUntil(std::int64_t realNanos);

// A page's browser runs its events and draws only while the game waits. A game that runs late
// and has not waited for a while hands it the thread all the same, for a moment and without a
// timer's delay. On the desktop it does nothing: the window's events wait for the next pump.
void LetBrowserRunWhenLate(std::int64_t now);

// When each moment of the reference clock is due in real time. The first moment seen is due at
// once; the others as far after it as the reference clock says. Real time may run a little
// behind before the game waits for it, and lateness is never banked beyond a limit: a slow frame
// is not made up by a burst of fast ones.
class Pacer {
 public:
#ifdef __EMSCRIPTEN__
  // A page's timer, set from within another's callback as each of the game's waits is, waits at
  // least 4 ms, however short it was asked to be: a page lets the reference clock run that far
  // ahead, and the one longer wait after makes up for it (a stage frame waits once).
  static constexpr std::int64_t kAheadBeforeSleep = 4'000'000;
#else
  static constexpr std::int64_t kAheadBeforeSleep = 1'000'000;
#endif
  static constexpr std::int64_t kMaxLateness = 50'000'000;

  // True with the real time to sleep until when the reference moment `referenceNanos` lies
  // ahead of `now`; false when it is due now or late.
  bool MustWait(std::int64_t referenceNanos, std::int64_t now, std::int64_t& until);

  // The game was held (paused) this long: time it does not have to catch up with.
  void Held(std::int64_t nanos) { offset_ += nanos; }

 private:
  bool started_ = false;
  std::int64_t offset_ = 0;  // real time minus reference time
};

}  // namespace host::sdl
