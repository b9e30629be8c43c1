// Writing a file atomically: the old file or the new one, never a part, and never a stray
// temporary file, whatever fails.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "host/read_file.h"
#include "host/write_file.h"

namespace {

// mkdtemp writes the chosen name over the X's, so the pattern must be a writable array; the return
// copies it into a string before the array goes. A failure gives an empty string.
std::string TempFolder() {
  char pattern[] = "/tmp/bellfire-write-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  return made != nullptr ? made : "";
}

// Counts hidden files too, so a temporary file with a dotted name would show. A folder that cannot
// be opened counts as 0, which fails a test expecting 1.
int FilesIn(const std::string& folder) {
  int count = 0;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") ++count;
    }
    ::closedir(dir);
  }
  return count;
}

std::string Contents(const std::string& path) {
  std::string text;
  std::string error;
  host::ReadFileAt(path, text, error);
  return text;
}

TEST(WriteFileAtomically, ReplacesTheFileWholeAndKeepsItsPermissions) {
  const std::string folder = TempFolder();
  const std::string path = folder + "/scores";
  std::string error;
  // Starts as true so that the check below proves the call itself stored false for a new file.
  bool replaced = true;
  ASSERT_TRUE(host::WriteFileAtomically(path, "first\n", error, &replaced)) << error;
  EXPECT_FALSE(replaced);
  // 0640 is neither the 0600 that mkstemp gives nor the 0644 left by the common umask 022, so
  // finding it after the second write shows the mode was carried over.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(host::WriteFileAtomically(path, "second\n", error, &replaced)) << error;
  EXPECT_TRUE(replaced);
  EXPECT_EQ(Contents(path), "second\n");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(FilesIn(folder), 1);  // no temporary file left beside it
}

TEST(WriteFileAtomically, AFailedWriteLeavesTheOldFileAndNoTemporaryOne) {
  const std::string folder = TempFolder();
  const std::string path = folder + "/bellfire.conf";
  std::string error;
  ASSERT_TRUE(host::WriteFileAtomically(path, "old\n", error)) << error;
  // A disk that fills up: writes past 4 KiB fail (EFBIG) instead of raising SIGXFSZ.
  rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit drops; the hard one stays, so the process may raise it again afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only once the limit and signal handler are back, so a failed
  // check cannot leave them changed for later tests.
  const bool wrote = host::WriteFileAtomically(path, std::string(100000, 'x'), error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(wrote);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(Contents(path), "old\n");
  EXPECT_EQ(FilesIn(folder), 1);
}

TEST(WriteFileAtomically, AFolderThatCannotBeWrittenIsOneLineNamingTheFile) {
  std::string error;
  EXPECT_FALSE(host::WriteFileAtomically("/nonexistent-folder/x/scores", "data", error));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(error.rfind("/nonexistent-folder/x/scores: ", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

// What the watcher saw: each path it was told and the file's text at that moment.
std::string told;
// Reads the file during the call, so a watcher told before the new text was in place would record
// something else.
void Watch(const std::string& path) { told += path + "=" + Contents(path) + ";"; }

TEST(WriteFileAtomically, TellsTheWatcherOfEachFileInPlaceAndOfNoFailedWrite) {
  const std::string folder = TempFolder();
  std::string error;
  told.clear();
  host::SetWrittenFileWatcher(Watch);
  const bool wrote = host::WriteFileAtomically(folder + "/scores", "table\n", error);
  const bool failed = !host::WriteFileAtomically(folder + "/missing/scores", "x", error);
  // Removed before any assertion can leave the test; the write to "later" must then go unrecorded.
  host::SetWrittenFileWatcher(nullptr);
  ASSERT_TRUE(host::WriteFileAtomically(folder + "/later", "y", error)) << error;
  EXPECT_TRUE(wrote);
  EXPECT_TRUE(failed);
  EXPECT_EQ(told, folder + "/scores=table\n;");
}

TEST(MakeFolders, MakesEveryMissingFolderAndRefusesAFile) {
  const std::string folder = TempFolder();
  std::string error;
  ASSERT_TRUE(host::MakeFolders(folder + "/a/b/c", error)) << error;
  ASSERT_TRUE(host::MakeFolders(folder + "/a/b/c", error)) << error;  // already there
  ASSERT_TRUE(host::WriteFileAtomically(folder + "/a/file", "x", error)) << error;
  // The path exists but is a regular file, so existence alone must not count as success.
  EXPECT_FALSE(host::MakeFolders(folder + "/a/file", error));
}

}  // namespace
