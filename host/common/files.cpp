// Files relative to the program's folder (or an installed game's share folder), found without regard
// to letter case.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "host/backend.h"
#include "host/read_file.h"

namespace host {

namespace {

// The folder files are looked for in (a list of one): the program's folder, or an installed
// game's share folder.
std::vector<std::string>& Folders() {
  static std::vector<std::string> folders{"."};
  return folders;
}

// What a look at a file (stat) tells of it: device, inode, size, modification and change times.
struct FileLook {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified = {};
  timespec changed = {};
};

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FileLook LookOf(const struct stat& info) {
  FileLook look;
  look.device = info.st_dev;
  look.inode = info.st_ino;
  look.size = info.st_size;
  look.modified = info.st_mtim;
  look.changed = info.st_ctim;
  return look;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameLook(const FileLook& a, const FileLook& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         SameTime(a.modified, b.modified) && SameTime(a.changed, b.changed);
}

// A regular file at `path`; its look goes to `look`.
bool IsFile(const std::string& path, FileLook& look) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  look = LookOf(info);
  return true;
}

// File times come from a clock that ticks coarsely (a few milliseconds on Linux, seconds on some
// file systems), so a file written again within one tick, in place and to the same size, looks
// exactly as before. Kept bytes are therefore only trusted when the file had last changed well
// before they were read: any later change gives it a change time after the read began, which
// differs from the one kept. Until then every read goes to the disk.
constexpr std::int64_t kSettledNanos = 3'000'000'000;

std::int64_t Nanos(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool SettledBefore(const FileLook& look, const timespec& readStart) {
  const std::int64_t start = Nanos(readStart);
  return Nanos(look.changed) < start - kSettledNanos &&
         Nanos(look.modified) < start - kSettledNanos;
}

// The entry of `directory` whose name equals `name` ignoring ASCII letter case, preferring an exact
// match. Full-width and other non-ASCII characters must match exactly.
std::string FindEntry(const std::string& directory, const std::string& name) {
  const std::string exact = directory + "/" + name;
  struct stat info;
  if (::stat(exact.c_str(), &info) == 0) return exact;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return "";
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = directory + "/" + entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Names found before, so that a file read again and again (every sound effect is read on every
// play) is found without searching its folder or making new texts. An entry is checked against
// the disk on every use: a file deleted while the game runs is missed at once.
//
// A file read whole for a sound effect also keeps its bytes here, with the look of the file
// (device, inode, size, modification and change times to the nanosecond) when they were read.
// The next read of that file takes the kept bytes when a fresh look at the file is the same, and
// reads the file again otherwise.
struct KnownPath {
  std::string relative;
  std::string real;
  // The last look at `real` (by ResolvedEntry), and its number among all looks.
  FileLook now;
  std::uint64_t lookNumber = 0;
  // The kept bytes and the look they were read under; `kept` false: none to trust.
  std::vector<unsigned char> bytes;
  FileLook read;
  bool kept = false;
};
constexpr int kKnownPaths = 64;
KnownPath g_known[kKnownPaths];
int g_knownCount = 0;
int g_nextEvicted = 0;
// Looks at files taken so far: the number of the last one, and the entry it found (-1: none).
std::uint64_t g_looks = 0;
int g_lastLooked = -1;

void ForgetKnownPaths() {
  for (KnownPath& known : g_known) {
    known.relative.clear();
    known.real.clear();
    known.kept = false;
  }
  g_knownCount = 0;
  g_nextEvicted = 0;
  g_lastLooked = -1;
}

std::string SearchIn(const std::string& folder, const std::string& relative) {
  if (relative.empty() || relative[0] == '/' || relative[0] == '\\') return "";
  // The system reads a path up to its first zero byte: "..\0x" would name the parent folder.
  if (relative.find('\0') != std::string::npos) return "";
  std::string current = folder;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find_first_of("/\\", start);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(start, end - start);
    if (part == "..") return "";
    if (!part.empty() && part != ".") {
      if (!IsDirectory(current)) return "";
      current = FindEntry(current, part);
      if (current.empty()) return "";
    }
    start = end + 1;
  }
  return current;
}

// The first folder's regular file of that name; failing that, whatever else has the name.
std::string Search(const std::string& relative) {
  std::string other;
  for (const std::string& folder : Folders()) {
    std::string found = SearchIn(folder, relative);
    if (found.empty()) continue;
    if (IsFile(found)) return found;
    if (other.empty()) other = std::move(found);
  }
  return other;
}

// The known entry of an existing regular file, with a fresh look at it, or null.
KnownPath* ResolvedEntry(const std::string& relative) {
  const std::uint64_t lookNumber = ++g_looks;
  for (int i = 0; i < g_knownCount; ++i) {
    if (g_known[i].relative == relative) {
      if (IsFile(g_known[i].real, g_known[i].now)) {
        g_known[i].lookNumber = lookNumber;
        g_lastLooked = i;
        return &g_known[i];
      }
      break;  // gone, or replaced by a name of other case: search again
    }
  }
  std::string real = Search(relative);
  FileLook look;
  if (real.empty() || !IsFile(real, look)) return nullptr;
  int slot = -1;
  for (int i = 0; i < g_knownCount; ++i) {
    if (g_known[i].relative == relative) slot = i;
  }
  if (slot < 0) {
    if (g_knownCount < kKnownPaths) {
      slot = g_knownCount++;
    } else {
      slot = g_nextEvicted;
      g_nextEvicted = (g_nextEvicted + 1) % kKnownPaths;
    }
    g_known[slot].relative = relative;
  }
  KnownPath& known = g_known[slot];
  if (known.real != real) known.kept = false;
  known.real = std::move(real);
  known.now = look;
  known.lookNumber = lookNumber;
  g_lastLooked = slot;
  return &known;
}

// The real path of an existing regular file, or null.
const std::string* ResolvedFile(const std::string& relative) {
  const KnownPath* known = ResolvedEntry(relative);
  return known != nullptr ? &known->real : nullptr;
}

}  // namespace

void SetProgramFolder(const std::string& folder) {
  Folders() = {folder.empty() ? "." : folder};
  ForgetKnownPaths();
}

void SetInstalledProgramFolder(const std::string& folder) {
  const std::string program = folder.empty() ? "." : folder;
  const std::string installed = program + "/../share/bellfire";
  // An installed game reads its files from its share folder alone, so that nothing that happens
  // to lie beside the program (in /usr/games, say) stands in for one of them.
  Folders() = {IsDirectory(installed) ? installed : program};
  ForgetKnownPaths();
}

const std::string& ProgramFolder() { return Folders().front(); }

std::string RunningProgramFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  const std::string program(path);
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : program.substr(0, slash);
}

std::string ResolvePath(const std::string& relative) {
  const std::string* file = ResolvedFile(relative);
  return file != nullptr ? *file : Search(relative);
}

bool FileExists(const std::string& relative) { return ResolvedFile(relative) != nullptr; }

namespace {

const std::string kTooLarge = "the file is too large to read (at most " +
                              std::to_string(kLargestWholeFile) + " bytes)";

// Reads the whole file at `path` into `out` (reusing its storage); `opened`, when given, receives
// the look of the file as it was opened.
// Opens `path` without waiting: O_NONBLOCK keeps a named pipe from waiting for a writer and a
// terminal from waiting at all; the type is looked at on the descriptor (what was opened, not
// what a second look might find).
int OpenRegular(const char* path, struct stat& info, ReadResult& why) {
  const int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (file < 0) {
    why = ReadResult::CannotOpen;
    return -1;
  }
  if (::fstat(file, &info) != 0) info.st_mode = 0;
  if (!S_ISREG(info.st_mode)) {
    ::close(file);
    why = ReadResult::NotAFile;
    return -1;
  }
  // A regular file's reads never wait; the flag goes all the same.
  if (const int flags = ::fcntl(file, F_GETFL); flags >= 0) {
    ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK);
  }
  return file;
}

template <class Buffer>
ReadResult ReadAll(const char* path, Buffer& out, struct stat* opened = nullptr) {
  struct stat info;
  ReadResult why = ReadResult::Read;
  const int file = OpenRegular(path, info, why);
  if (opened != nullptr) *opened = info;
  if (file < 0) return why;
  // A file larger than any the game has is refused before anything is allocated for it.
  if (info.st_size > kLargestWholeFile) {
    ::close(file);
    return ReadResult::TooLarge;
  }
  // A file too large for the memory left is a file that cannot be read, not the end of the
  // program.
  bool room = true;
  try {
    out.resize(static_cast<std::size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    room = false;
  } catch (const std::length_error&) {
    room = false;
  }
  if (!room) {
    ::close(file);
    out.clear();
    return ReadResult::TooLarge;
  }
  std::size_t read = 0;
  while (read < out.size()) {
    const ssize_t n = ::read(file, out.data() + read, out.size() - read);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    read += static_cast<std::size_t>(n);
  }
  const int readErrno = errno;
  ::close(file);
  if (read != out.size()) {
    errno = readErrno;
    return ReadResult::CannotRead;
  }
  return ReadResult::Read;
}

template <class Buffer>
bool ReadAllOrSay(const std::string& path, Buffer& out, std::string& error) {
  struct stat info = {};
  switch (ReadAll(path.c_str(), out, &info)) {
    case ReadResult::Read: return true;
    case ReadResult::CannotOpen: error = path + ": " + std::strerror(errno); break;
    case ReadResult::NotAFile:
      error = path + ": not a regular file (" + FileKindName(info.st_mode) + ")";
      break;
    case ReadResult::TooLarge: error = path + ": " + kTooLarge; break;
    case ReadResult::CannotRead: error = path + ": cannot be read"; break;
  }
  return false;
}

// A game file read whole: true when it was read and is not empty; otherwise the message names the
// file as the game asked for it.
bool ReadGameFile(const std::string& relative, ReadResult result, bool empty,
                  std::string& error) {
  if (result == ReadResult::Read && !empty) return true;
  std::string reason = "the file is empty";
  switch (result) {
    case ReadResult::Read: break;
    case ReadResult::CannotOpen: reason = std::strerror(errno); break;
    case ReadResult::NotAFile: reason = "not a file"; break;
    case ReadResult::TooLarge: reason = kTooLarge; break;
    case ReadResult::CannotRead: reason = "the file could not be read to its end"; break;
  }
  error = "\"" + relative + "\": " + reason;
  return false;
}

// The entry of `relative` when the last look at any file was at it (FileExists just before), or
// null. Nothing of the game happens between that look and a read straight after it, so a second
// look could tell nothing apart from a change just after the read: the read takes the first.
KnownPath* JustLookedAt(const std::string& relative) {
  if (g_lastLooked < 0) return nullptr;
  KnownPath& known = g_known[g_lastLooked];
  return known.lookNumber == g_looks && known.relative == relative ? &known : nullptr;
}

}  // namespace

ReadResult ReadFileAt(const char* path, std::vector<unsigned char>& out) {
  return ReadAll(path, out);
}
ReadResult ReadFileAt(const char* path, std::string& out) { return ReadAll(path, out); }

bool ReadFileAt(const std::string& path, std::vector<unsigned char>& out, std::string& error) {
  return ReadAllOrSay(path, out, error);
}
bool ReadFileAt(const std::string& path, std::string& out, std::string& error) {
  return ReadAllOrSay(path, out, error);
}

int OpenRegularFile(const char* path, ReadResult& why, std::string* kind) {
  struct stat info = {};
  const int file = OpenRegular(path, info, why);
  if (file < 0 && why == ReadResult::NotAFile && kind != nullptr) {
    *kind = FileKindName(info.st_mode);
  }
  return file;
}

std::string FileKindName(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISREG(mode)) return "a regular file";
  return "not a file";
}

bool CheckOutputPath(const std::string& path, std::string& error) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISREG(info.st_mode)) return true;
  error = path + ": not a regular file (" + FileKindName(info.st_mode) + ")";
  return false;
}

int OpenOutputFile(const std::string& path, std::string& error) {
  if (!CheckOutputPath(path, error)) return -1;
  // What the look found may have changed since: the descriptor is looked at again, and a named
  // pipe that appeared without a reader fails to open rather than waiting for one.
  const int file =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (file < 0) {
    error = path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat info;
  if (::fstat(file, &info) != 0) info.st_mode = 0;
  if (!S_ISREG(info.st_mode)) {
    error = path + ": not a regular file (" + FileKindName(info.st_mode) + ")";
    ::close(file);
    return -1;
  }
  if (::ftruncate(file, 0) != 0) {
    error = path + ": " + std::strerror(errno);
    ::close(file);
    return -1;
  }
  if (const int flags = ::fcntl(file, F_GETFL); flags >= 0) {
    ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK);
  }
  return file;
}

// For the MCI service: the real path without making a new text.
const std::string* ResolvedFilePath(const std::string& relative) { return ResolvedFile(relative); }

bool ReadWholeFile(const std::string& relative, std::vector<unsigned char>& bytes,
                   std::string& error) {
  const std::string* path = ResolvedFile(relative);
  if (path == nullptr) {
    error = "\"" + relative + "\": file not found";
    return false;
  }
  const ReadResult result = ReadAll(path->c_str(), bytes);
  if (!ReadGameFile(relative, result, bytes.empty(), error)) return false;
  if (HasBackend()) Installed().FileRead(relative);
  return true;
}

bool ReadFileImage(const std::string& relative, FileImage& image, std::string& error) {
  image = FileImage{};
  KnownPath* known = JustLookedAt(relative);
  if (known != nullptr) {
    known->lookNumber = 0;  // taken: the next read looks again
  } else {
    known = ResolvedEntry(relative);
  }
  if (known == nullptr) {
    error = "\"" + relative + "\": file not found";
    return false;
  }
  if (!known->kept || !SameLook(known->read, known->now)) {
    known->kept = false;
    timespec start;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &start);
    struct stat opened;
    const ReadResult result = ReadAll(known->real.c_str(), known->bytes, &opened);
    if (!ReadGameFile(relative, result, known->bytes.empty(), error)) return false;
    known->read = LookOf(opened);
    known->kept = SettledBefore(known->read, start);
  }
  image.data = known->bytes.data();
  image.size = known->bytes.size();
  if (HasBackend()) Installed().FileRead(relative);
  return true;
}

}  // namespace host
