// The files the programs are given that are no regular files (a named pipe, a terminal, a
// device) are refused before anything waits on them: one line naming the file, status 2. The
// game's settings file of that kind is a warning, and the game starts with the defaults. A test
// that fails here hangs rather than fails: the suite's time limit ends it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/sim/sim_run.h"

namespace bellfire::testing {
namespace {

int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(Files, WhatIsNoRegularFileIsRefusedBeforeAnythingWaitsOnIt) {
  const std::string pipe = WriteScratchFile("pipe", "");
  ASSERT_EQ(::unlink(pipe.c_str()), 0);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--replay", pipe}, pipe + ": cannot be read: not a regular file (a named pipe)"},
      {{"--keys", pipe, "--frames", "1"},
       "cannot read --keys file: " + pipe + ": not a regular file (a named pipe)"},
      {{"--rnd", pipe, "--frames", "1"},
       "cannot read --rnd file: " + pipe + ": not a regular file (a named pipe)"},
      {{"--keys", "/dev/zero", "--frames", "1"},
       "cannot read --keys file: /dev/zero: not a regular file (a character device)"},
      {{"--snapshot", pipe, "--frames", "1"},
       "cannot write --snapshot file: " + pipe + ": not a regular file (a named pipe)"},
      {{"--snapshot", "/dev/null", "--frames", "1"},
       "cannot write --snapshot file: /dev/null: not a regular file (a character device)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const SimResult run = RunSim(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "bellfire-sim: " + c.message + "\n");
    EXPECT_TRUE(run.lines.empty());
  }
  const SimResult game = RunProgramOfTheBuild("bellfire", {"--replay", pipe});
  EXPECT_EQ(game.status, 2);
  EXPECT_EQ(game.errors,
            "bellfire: " + pipe + ": cannot be read: not a regular file (a named pipe)\n");
}

TEST(Files, ASettingsFileThatIsAPipeIsAWarningAndTheDefaults) {
  const std::string config = WriteScratchFile("config", "");
  ASSERT_EQ(::unlink(config.c_str()), 0);
  ASSERT_EQ(::mkdir(config.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((config + "/bellfire").c_str(), 0700), 0);
  const std::string file = config + "/bellfire/bellfire.conf";
  const SimResult defaults = RunProgramOfTheBuild("bellfire", {"--print-settings"});
  ASSERT_EQ(defaults.status, 0);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  for (const char* kind : {"pipe", "link to the standard input"}) {
    SCOPED_TRACE(kind);
    ::unlink(file.c_str());
    if (std::string(kind) == "pipe") {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
      ASSERT_EQ(::symlink("/dev/stdin", file.c_str()), 0);
    }
    // The game's standard input a pipe that nobody writes to: a read of it would wait for ever.
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const int kept = ::dup(0);
    ::dup2(input[0], 0);
    const SimResult run = RunProgramOfTheBuild("bellfire", {"--print-settings"});
    ::dup2(kept, 0);
    ::close(kept);
    ::close(input[0]);
    ::close(input[1]);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, defaults.lines);
    EXPECT_EQ(CountLines(run.errors), 1) << run.errors;
    EXPECT_EQ(run.errors.rfind("bellfire: warning: " + file + ": is a ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(", not a settings file\n"), std::string::npos) << run.errors;
  }
  ::unsetenv("XDG_CONFIG_HOME");
}

// Runs the game with `arguments`, its standard error a pipe that nobody reads (closed before the
// game starts), its standard output into `out`: the exit status, -signal when a signal ended it.
int RunWithStandardErrorClosed(const std::vector<std::string>& arguments, std::string& out) {
  int errors[2];
  int output[2];
  if (::pipe(errors) != 0 || ::pipe(output) != 0) return -1000;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(output[1], 1);
    ::dup2(errors[1], 2);
    ::close(output[0]);
    ::close(output[1]);
    ::close(errors[0]);
    ::close(errors[1]);
    std::string program = std::string(BELLFIRE_BIN_DIR) + "/bellfire";
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    // SIGPIPE as a shell leaves it to the programs of a pipeline.
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(errors[0]);
  ::close(errors[1]);
  ::close(output[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) {
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(output[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(Files, AWarningThatCannotBeWrittenDoesNotEndTheGame) {
  // As `bellfire 2>&1 | true` with a settings file that warns.
  const std::string config = WriteScratchFile("warning-config", "");
  ASSERT_EQ(::unlink(config.c_str()), 0);
  ASSERT_EQ(::mkdir(config.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((config + "/bellfire").c_str(), 0700), 0);
  std::ofstream(config + "/bellfire/bellfire.conf") << "[sound]\nmusic = loud\n";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  std::string settings;
  const int status = RunWithStandardErrorClosed({"--print-settings"}, settings);
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(status, 0);
  const SimResult defaults = RunProgramOfTheBuild("bellfire", {"--print-settings"});
  std::string expected;
  for (const std::string& line : defaults.lines) expected += line + "\n";
  EXPECT_EQ(settings, expected);
}

}  // namespace
}  // namespace bellfire::testing
