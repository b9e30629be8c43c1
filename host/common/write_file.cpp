/*
 * Replaces a file's contents in one step and creates chains of folders. The data goes to a
 * temporary file beside the target, which is renamed over it only once it is written, given its
 * permissions and synced, so a failure before then leaves the old file as it was. Failures come
 * back as false with a "PATH: reason" line.
 */
#include "host/write_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

WrittenFileWatcher watcher_ = nullptr;

std::string Reason(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

// A write may take only part of the data, so the loop drops what was taken and goes on. On false,
// errno still holds the reason.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t wrote = ::write(fd, data.data(), data.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error,
                         bool* replaced) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // A name of our own in the target's folder: rename() needs the same file system.
  std::string temp = folder + (folder.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = Reason(path, errno);
    return false;
  }
  struct stat old;
  const bool existed = ::stat(path.c_str(), &old) == 0;
  // The new file keeps the old one's permissions; a new one is the player's own (0600 by mkstemp,
  // widened to what the umask allows for an ordinary file).
  mode_t mode = 0666;
  if (existed) {
    mode = old.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, hence the second call to put it back. A mask of 022
    // turns 0666 into 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  // Holds the first error: later steps are skipped, but the descriptor is still closed, and the
  // clean-up cannot overwrite the reason.
  int failure = 0;
  if (!WriteAll(fd, data)) failure = errno;
  if (failure == 0 && ::fchmod(fd, mode) != 0) failure = errno;
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temp.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temp.c_str());
    error = Reason(path, failure);
    return false;
  }
  // The rename itself reaches the disk with the folder.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  if (replaced != nullptr) *replaced = existed;
  if (watcher_ != nullptr) watcher_(path);
  return true;
}

void SetWrittenFileWatcher(WrittenFileWatcher watcher) { watcher_ = watcher; }

bool MakeFolders(const std::string& path, std::string& error) {
  if (path.empty()) return true;
  // Searching from index 1 skips a leading slash: "/a/b" makes "/a", then "/a/b".
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = at == std::string::npos ? path : path.substr(0, at);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = Reason(part, errno);
      return false;
    }
    if (at == std::string::npos) break;
  }
  // EEXIST also comes from a plain file of that name, so the last part is checked here.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = path + ": not a folder";
    return false;
  }
  return true;
}

}  // namespace host
