// Benchmarks of the title screen and the platform layer (not tests: they print numbers).
//   bench_title            title passes per second on the headless back end
//   bench_title --real     also: start-up to the first presented title frame, one MCI status query
//                          and one event pump on the real back end (needs a display)
// Each also counts the allocations (malloc, and operator new through it) of its timed part, after
// a warm-up (the title's first 100 passes; one query and one pump).
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/headless/headless.h"
#include "host/sdl/sdl_backend.h"
#include "shell/screens.h"
#include "tests/support/allocation_counter.h"

namespace {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void TitlePassesPerSecond() {
  constexpr long kPasses = 200'000;
  host::headless::HeadlessBackend backend;
  backend.SetRecording(false);
  backend.SetScript({{kPasses, host::headless::ScriptedEvent::Type::Click, 0}});
  host::Install(&backend);
  host::ResetHostState();
  bellfire::GameState game;
  game.CalibrationDone = "ON";
  double started = 0;
  long allocationsAt100 = 0;
  long allocationsAtLast = 0;
  backend.afterPump = [&](long frame) {
    if (frame == 1) started = Seconds();
    if (frame == 100) allocationsAt100 = bellfire::testing::AllocationCount();
    if (frame == kPasses) allocationsAtLast = bellfire::testing::AllocationCount();
  };
  {
    bellfire::Screens screens(game);
    bellfire::RunProgram(screens, bellfire::ScreenId::Form1, nullptr);
  }
  const double elapsed = Seconds() - started;
  std::printf("title passes per second (headless): %.0f\n", (kPasses - 1) / elapsed);
  std::printf("allocations in passes 100 to %ld: %ld\n", kPasses,
              allocationsAtLast - allocationsAt100);
  host::Install(nullptr);
}

// Forwards to the real back end and notes when the first frame is presented.
class Timing : public host::Backend {
 public:
  explicit Timing(host::Backend& real) : real_(real) {}
  double firstPump = 0;
  long pumps = 0;
  void ShowForm(host::Form& f) override { real_.ShowForm(f); }
  void FormMoved(host::Form& f) override { real_.FormMoved(f); }
  void UnloadForm(host::Form& f) override { real_.UnloadForm(f); }
  int ScreenWidthTwips() override { return real_.ScreenWidthTwips(); }
  int ScreenHeightTwips() override { return real_.ScreenHeightTwips(); }
  void PumpEvents(host::Form* shown) override {
    real_.PumpEvents(shown);
    if (++pumps == 1) firstPump = Seconds();
    if (pumps == 3 && shown != nullptr) shown->Command1_Click();
  }
  void MessageBox(const std::string& m, const std::string& t) override { real_.MessageBox(m, t); }
  void ClockAdvanced(std::int64_t n) override { real_.ClockAdvanced(n); }
  host::MusicOutput& Music() override { return real_.Music(); }
  bool OpenEffects() override { return real_.OpenEffects(); }
  void CloseEffects() override { real_.CloseEffects(); }
  long CreateEffect(const host::WavSound& s) override { return real_.CreateEffect(s); }
  void FreeEffect(long b) override { real_.FreeEffect(b); }
  void PlayEffect(long b) override { real_.PlayEffect(b); }
  std::uint32_t TimeOfDaySeed() override { return real_.TimeOfDaySeed(); }

 private:
  host::Backend& real_;
};

void RealBackEnd(const char* folder) {
  const double start = Seconds();
  std::string error;
  std::unique_ptr<host::Backend> real = host::sdl::CreateBackend(error);
  if (!real) {
    std::printf("real back end: %s\n", error.c_str());
    return;
  }
  host::SetProgramFolder(folder);
  Timing timing(*real);
  host::Install(&timing);
  host::ResetHostState();
  bellfire::GameState game;
  {
    bellfire::Screens screens(game);
    bellfire::RunProgram(screens, bellfire::ScreenId::Form1, nullptr);
  }
  std::printf("start-up to the first presented title frame: %.3f s (the speed measurement plays "
              "1.0 s of sound first)\n", timing.firstPump - start);

  // CPU time of the work itself: the reference clock makes the real back end sleep between calls.
  constexpr int kQueries = 2000;
  host::mciSendString("Open Get.wav alias Media", nullptr, 0);
  char reply[256];
  host::mciSendString("status Media mode", reply, 255);
  long allocations = bellfire::testing::AllocationCount();
  double cpu = ThreadCpuSeconds();
  for (int i = 0; i < kQueries; ++i) host::mciSendString("status Media mode", reply, 255);
  std::printf("one MCI status query (real back end, CPU): %.2f us (allocations: %ld)\n",
              (ThreadCpuSeconds() - cpu) / kQueries * 1e6,
              bellfire::testing::AllocationCount() - allocations);
  host::mciSendString("close Media", nullptr, 0);
  constexpr int kPumps = 500;
  host::DoEvents();
  allocations = bellfire::testing::AllocationCount();
  cpu = ThreadCpuSeconds();
  for (int i = 0; i < kPumps; ++i) host::DoEvents();
  std::printf("one event pump (real back end, CPU, presenting at most 100 times a second): %.2f us"
              " (allocations: %ld)\n",
              (ThreadCpuSeconds() - cpu) / kPumps * 1e6,
              bellfire::testing::AllocationCount() - allocations);
  host::Install(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  TitlePassesPerSecond();
  if (argc > 1 && std::strcmp(argv[1], "--real") == 0) RealBackEnd(BELLFIRE_BIN_DIR);
  return 0;
}
