#include "host/sdl/quit_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/replay.h"

namespace host::sdl {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t g_signal = 0;
// Set while a box is open: a process forked then is the box's helper.
volatile std::sig_atomic_t g_boxOpen = 0;
// The helper's process, once known (0: none).
volatile pid_t g_helper = 0;
// The helper writes its process number here as it starts (the parent learns it from no call).
int g_helperPipe[2] = {-1, -1};
pid_t g_game = 0;

void OnQuitSignal(int signal) {
  if (g_signal == 0) g_signal = signal;
  const pid_t helper = g_helper;
  if (helper > 0) ::kill(helper, SIGKILL);
}

void BlockQuitSignals(int how) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kQuitSignals) sigaddset(&set, signal);
  pthread_sigmask(how, &set, nullptr);
}

// Around a fork while a box is open: the quit signals wait until the parent knows the helper.
void BeforeFork() {
  if (g_boxOpen) BlockQuitSignals(SIG_BLOCK);
}

void InParentAfterFork() {
  if (!g_boxOpen) return;
  pollfd ready = {g_helperPipe[0], POLLIN, 0};
  pid_t helper = 0;
  // The helper writes at once; a second is for a machine that does not run it for a while.
  if (::poll(&ready, 1, 1000) == 1 &&
      ::read(g_helperPipe[0], &helper, sizeof helper) == static_cast<ssize_t>(sizeof helper)) {
    g_helper = helper;
  }
  BlockQuitSignals(SIG_UNBLOCK);  // a signal that came meanwhile is handled now
}

void InChildAfterFork() {
  if (!g_boxOpen) return;
  // The helper dies with the game, and a quit signal sent to it ends it as it ends any program.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (int signal : kQuitSignals) std::signal(signal, SIG_DFL);
  BlockQuitSignals(SIG_UNBLOCK);
  if (::getppid() != g_game) ::_exit(1);  // the game ended before the helper started
  const pid_t self = ::getpid();
  if (::write(g_helperPipe[1], &self, sizeof self) != static_cast<ssize_t>(sizeof self)) {
    ::_exit(1);
  }
}

}  // namespace

void WatchQuitSignals() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  g_game = ::getpid();
  // SDL's handlers would turn the signal into a quit event that nobody reads during a box or a
  // loop that pumps no events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (::pipe2(g_helperPipe, O_CLOEXEC) != 0) g_helperPipe[0] = g_helperPipe[1] = -1;
  pthread_atfork(BeforeFork, InParentAfterFork, InChildAfterFork);
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the sleeps of the clock still wake at once
  for (int signal : kQuitSignals) sigaction(signal, &action, nullptr);
}

int QuitSignal() { return g_signal; }

BoxHelperWatch::BoxHelperWatch() {
  g_helper = 0;
  g_boxOpen = g_helperPipe[0] >= 0 ? 1 : 0;
}

BoxHelperWatch::~BoxHelperWatch() {
  g_boxOpen = 0;
  g_helper = 0;
}

void EndBySignal(int signal) {
  std::string message;
  if (host::replay::IsRecording() && !host::replay::Finish(false, message)) {
    std::fprintf(stderr, "bellfire: %s\n", message.c_str());
  }
  std::fflush(nullptr);
  std::_Exit(128 + signal);
}

}  // namespace host::sdl
