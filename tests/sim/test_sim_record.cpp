// Writing a recording: the whole file or nothing, a second run to the same name replacing the
// first whole, and a file that cannot be written said at once or when it fails, in one line.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/sim/sim_run.h"

namespace bellfire::testing {
namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

long Lines(const std::string& text) { return static_cast<long>(std::count(text.begin(), text.end(), '\n')); }

TEST(SimRecord, ASecondRunToTheSameNameReplacesTheFirstWholeAndSaysSo) {
  const std::string file = WriteScratchFile("same.rec", "");
  fs::remove(file);
  const SimResult first = RunSim({"--seed", "1", "--frames", "300", "--record", file});
  ASSERT_EQ(first.status, 0) << first.errors;
  EXPECT_EQ(first.errors.find("replaced"), std::string::npos) << first.errors;
  const std::string firstText = Contents(file);
  const SimResult second = RunSim({"--seed", "2", "--frames", "500", "--record", file});
  ASSERT_EQ(second.status, 0) << second.errors;
  EXPECT_NE(second.errors.find(file + ": the recording replaced"), std::string::npos)
      << second.errors;
  EXPECT_NE(Contents(file), firstText);
  const SimResult replay = RunSim({"--replay", file});
  EXPECT_EQ(replay.status, 0) << replay.errors;
  // Nothing of the writing is left beside it.
  for (const auto& f : fs::directory_iterator(fs::path(file).parent_path())) {
    EXPECT_NE(f.path().filename().string().rfind(".same.rec", 0), 0u) << f.path();
  }
}

// A disk that fills up: the run goes to its end, then one line names the file and the reason;
// the file that stood there is as it was; the status is the recording's failure.
TEST(SimRecord, AFullDiskIsOneLineAndLeavesTheOldFile) {
  const std::string file = WriteScratchFile("full.rec", "old\n");
  rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const SimResult run = RunSim({"--screen", "1", "--seed", "1", "--frames", "2000", "--record", file});
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Lines(run.errors), 1) << run.errors;
  EXPECT_NE(run.errors.find(file + ": File too large"), std::string::npos) << run.errors;
  EXPECT_EQ(Contents(file), "old\n");
}

// Where nothing can be written at all, the run does not start.
TEST(SimRecord, AFileThatCannotBeWrittenIsRefusedAtTheStart) {
  const std::string folder = fs::path(WriteScratchFile("x", "")).parent_path();
  for (const std::string& file : {std::string("/nonexistent-folder/a.rec"), folder,
                                  std::string("/dev/full")}) {
    const SimResult run = RunSim({"--seed", "1", "--frames", "10", "--record", file});
    EXPECT_EQ(run.status, 2) << file;
    EXPECT_EQ(Lines(run.errors), 1) << run.errors;
    EXPECT_NE(run.errors.find(file + ": "), std::string::npos) << run.errors;
  }
}

}  // namespace
}  // namespace bellfire::testing
