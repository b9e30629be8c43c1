// The log of shown frames that BELLFIRE_FRAME_LOG asks for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/sdl/frame_log.h"

namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return lines;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) lines.emplace_back(line);
  std::fclose(f);
  return lines;
}

TEST(FrameLog, OneLinePerShownFrameWrittenAsItIsShown) {
  const std::string path = testing::TempDir() + "frame_log_test.log";
  host::sdl::FrameLog log(path.c_str());
  ASSERT_TRUE(log.Writing());
  log.Shown("Form2", "pump");
  log.Shown(nullptr, "show");
  // Read while the log is open: a run that is killed keeps what it showed.
  const std::vector<std::string> lines = Lines(path);
  ASSERT_EQ(lines.size(), 2u);
  long long first = 0, second = 0;
  char form[32] = {}, source[32] = {};
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "%lld %31s %31s", &first, form, source), 3);
  EXPECT_STREQ(form, "Form2");
  EXPECT_STREQ(source, "pump");
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "%lld %31s %31s", &second, form, source), 3);
  EXPECT_STREQ(form, "-");
  EXPECT_STREQ(source, "show");
  EXPECT_GT(first, 1'000'000'000LL * 1'000'000'000LL) << "the wall clock in nanoseconds";
  EXPECT_GE(second, first);
}

TEST(FrameLog, APlainRunWritesNothing) {
  unsetenv("BELLFIRE_FRAME_LOG");
  EXPECT_FALSE(host::sdl::FrameLog().Writing());
  setenv("BELLFIRE_FRAME_LOG", "", 1);
  EXPECT_FALSE(host::sdl::FrameLog().Writing());
  unsetenv("BELLFIRE_FRAME_LOG");
  // A log that cannot be made is no log, and showing frames into it is harmless.
  host::sdl::FrameLog none("/nonexistent-folder/frames.log");
  EXPECT_FALSE(none.Writing());
  none.Shown("Form1", "clock");
}

}  // namespace
