#include "host/sdl/quit_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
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
// The helper's process, once the handler has learnt it (0: not yet).
volatile pid_t g_helper = 0;
// The helper writes its process number here as it starts; the handler reads it (the parent
// learns it from no call of its own).
int g_helperPipe[2] = {-1, -1};
// The signal, where the helper sees it too (a page shared across the fork): a helper that starts
// after the signal came ends at once, since the handler could not know of it.
volatile std::sig_atomic_t* g_sharedSignal = nullptr;
pid_t g_game = 0;

void OnQuitSignal(int signal) {
  if (g_signal == 0) g_signal = signal;
  if (g_sharedSignal != nullptr) *g_sharedSignal = signal;
  if (!g_boxOpen) return;
  const int saved = errno;
  pid_t helper = g_helper;
  if (helper == 0 && ::read(g_helperPipe[0], &helper, sizeof helper) != sizeof helper) helper = 0;
  if (helper > 0) {
    g_helper = helper;
    ::kill(helper, SIGKILL);
  }
  errno = saved;
}

// Numbers of helpers of earlier boxes, never read, are no one's now.
void DrainHelperPipe() {
  pid_t stale = 0;
  while (::read(g_helperPipe[0], &stale, sizeof stale) == sizeof stale) {
  }
}

void InChildAfterFork() {
  if (!g_boxOpen) return;
  // The helper dies with the game, and a quit signal sent to it ends it as it ends any program.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (int signal : kQuitSignals) std::signal(signal, SIG_DFL);
  if (::getppid() != g_game) ::_exit(1);  // the game ended before the helper started
  const pid_t self = ::getpid();
  if (::write(g_helperPipe[1], &self, sizeof self) != static_cast<ssize_t>(sizeof self)) {
    ::_exit(1);
  }
  // Written before looking: a signal now finds the number; one before it is seen here.
  if (*g_sharedSignal != 0) ::_exit(1);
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
  void* shared = ::mmap(nullptr, sizeof(std::sig_atomic_t), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared != MAP_FAILED && ::pipe2(g_helperPipe, O_CLOEXEC) == 0) {
    ::fcntl(g_helperPipe[0], F_SETFL, O_NONBLOCK);
    g_sharedSignal = static_cast<volatile std::sig_atomic_t*>(shared);
    pthread_atfork(nullptr, nullptr, InChildAfterFork);
  }
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the sleeps of the clock still wake at once
  for (int signal : kQuitSignals) sigaction(signal, &action, nullptr);
}

void IgnoreBrokenPipes() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

int QuitSignal() { return g_signal; }

BoxHelperWatch::BoxHelperWatch() {
  if (g_sharedSignal == nullptr) return;
  DrainHelperPipe();
  g_helper = 0;
  g_boxOpen = 1;
}

BoxHelperWatch::~BoxHelperWatch() {
  if (g_sharedSignal == nullptr) return;
  g_boxOpen = 0;
  g_helper = 0;
  DrainHelperPipe();
}

void EndBySignal(int signal) { EndNow(128 + signal); }

void EndNow(int status) {
  std::string message;
  if (host::replay::IsRecording() && !host::replay::Finish(false, message)) {
    std::fprintf(stderr, "bellfire: %s\n", message.c_str());
  }
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace host::sdl
