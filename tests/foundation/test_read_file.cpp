// What stands at a path the programs read or write: only a regular file is read or written, and
// nothing else is waited on (a named pipe with or without a writer, a terminal, a device that
// never ends, a link to any of them). A test that fails here hangs rather than fails:
// the suite's time limit ends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>

#include "host/read_file.h"

namespace bellfire::testing {
namespace {

struct Scratch {
  std::string folder;
  Scratch() {
    char pattern[] = "/tmp/bellfire-read-file-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) folder = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

bool WriteText(const std::string& path, const char* text) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  std::fputs(text, f);
  return std::fclose(f) == 0;
}

TEST(ReadFile, OnlyARegularFileIsReadOrWrittenAndNothingElseIsWaitedOn) {
  Scratch scratch;
  ASSERT_FALSE(scratch.folder.empty());
  const std::string& d = scratch.folder;
  ASSERT_TRUE(WriteText(d + "/file", "text\n"));
  ASSERT_EQ(::mkfifo((d + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((d + "/held pipe").c_str(), 0600), 0);
  // Held open at both ends, as by a program on the other side that writes nothing.
  const int held = ::open((d + "/held pipe").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::symlink((d + "/pipe").c_str(), (d + "/link to a pipe").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (d + "/link to zero").c_str()), 0);
  ASSERT_EQ(::mkdir((d + "/folder").c_str(), 0700), 0);

  struct Case {
    std::string path;
    const char* kind;  // what the messages name; null: a regular file
  } cases[] = {
      {d + "/file", nullptr},
      {d + "/pipe", "a named pipe"},
      {d + "/held pipe", "a named pipe"},
      {d + "/link to a pipe", "a named pipe"},
      {d + "/link to zero", "a character device"},
      {"/dev/null", "a character device"},
      {d + "/folder", "a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text;
    std::string error;
    const bool read = host::ReadFileAt(c.path, text, error);
    EXPECT_EQ(read, c.kind == nullptr) << error;
    std::string kind;
    host::ReadResult why = host::ReadResult::Read;
    const int file = host::OpenRegularFile(c.path.c_str(), why, &kind);
    if (file >= 0) ::close(file);
    std::string outputError;
    const bool writable = host::CheckOutputPath(c.path, outputError);
    EXPECT_EQ(writable, c.kind == nullptr) << outputError;
    std::string openError;
    const int output = host::OpenOutputFile(c.path, openError);
    if (output >= 0) ::close(output);
    if (c.kind == nullptr) {
      EXPECT_EQ(text, "text\n");
      EXPECT_GE(file, 0);
      EXPECT_GE(output, 0) << openError;
      continue;
    }
    EXPECT_EQ(error, c.path + ": not a regular file (" + c.kind + ")");
    EXPECT_EQ(file, -1);
    EXPECT_EQ(why, host::ReadResult::NotAFile);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(outputError, c.path + ": not a regular file (" + c.kind + ")");
    EXPECT_EQ(output, -1);
    EXPECT_EQ(openError, outputError);
  }
  ::close(held);

  // An output that is not there yet is created; one that is there is emptied before it is written.
  std::string error;
  const int created = host::OpenOutputFile(d + "/new", error);
  EXPECT_GE(created, 0) << error;
  struct stat info;
  EXPECT_EQ(::fstat(created, &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  ::close(created);
  ASSERT_TRUE(WriteText(d + "/file", "text\n"));
  const int emptied = host::OpenOutputFile(d + "/file", error);
  ASSERT_GE(emptied, 0) << error;
  EXPECT_EQ(::fstat(emptied, &info), 0);
  EXPECT_EQ(info.st_size, 0);
  ::close(emptied);
  // A folder that is not there: the reason, named with the path.
  EXPECT_FALSE(host::CheckOutputPath(d + "/file/below", error));
  EXPECT_EQ(error, d + "/file/below: " + std::strerror(ENOTDIR));
}

}  // namespace
}  // namespace bellfire::testing
