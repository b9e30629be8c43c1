// Files relative to the program's folder (or an installed game's share folder), found without regard
// to letter case.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "host/backend.h"

namespace host {

namespace {

// The folders a file is looked for in, in this order: the program's folder, and for a program that
// may be installed the share folder beside it.
std::vector<std::string>& Folders() {
  static std::vector<std::string> folders{"."};
  return folders;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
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
struct KnownPath {
  std::string relative;
  std::string real;
};
constexpr int kKnownPaths = 64;
KnownPath g_known[kKnownPaths];
int g_knownCount = 0;
int g_nextEvicted = 0;

void ForgetKnownPaths() {
  for (KnownPath& known : g_known) {
    known.relative.clear();
    known.real.clear();
  }
  g_knownCount = 0;
  g_nextEvicted = 0;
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

// The real path of an existing regular file, or null.
const std::string* ResolvedFile(const std::string& relative) {
  for (int i = 0; i < g_knownCount; ++i) {
    if (g_known[i].relative == relative) {
      if (IsFile(g_known[i].real)) return &g_known[i].real;
      break;  // gone, or replaced by a name of other case: search again
    }
  }
  std::string real = Search(relative);
  if (real.empty() || !IsFile(real)) return nullptr;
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
  g_known[slot].real = std::move(real);
  return &g_known[slot].real;
}

}  // namespace

void SetProgramFolder(const std::string& folder) {
  Folders() = {folder.empty() ? "." : folder};
  ForgetKnownPaths();
}

void SetInstalledProgramFolder(const std::string& folder) {
  const std::string program = folder.empty() ? "." : folder;
  Folders() = {program, program + "/../share/bellfire"};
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

bool ReadWholeFile(const std::string& relative, std::vector<unsigned char>& bytes,
                   std::string& error) {
  const std::string* path = ResolvedFile(relative);
  if (path == nullptr) {
    error = "\"" + relative + "\": file not found";
    return false;
  }
  // Read with the system's own calls: a stdio stream would allocate on every play of an effect.
  const int file = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    error = "\"" + relative + "\": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  const long length = ::fstat(file, &info) == 0 ? static_cast<long>(info.st_size) : -1;
  if (length <= 0) {
    ::close(file);
    error = "\"" + relative + "\": the file is empty";
    return false;
  }
  if (length > kLargestWholeFile) {
    ::close(file);
    error = "\"" + relative + "\": the file is too large to read (" + std::to_string(length) +
            " bytes, at most " + std::to_string(kLargestWholeFile) + ")";
    return false;
  }
  // A file too large for the memory left is a file that cannot be read, not the end of the
  // program.
  bool room = true;
  try {
    bytes.resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    room = false;
  } catch (const std::length_error&) {
    room = false;
  }
  if (!room) {
    ::close(file);
    bytes.clear();
    error = "\"" + relative + "\": the file is too large to read";
    return false;
  }
  std::size_t read = 0;
  while (read < bytes.size()) {
    const ssize_t n = ::read(file, bytes.data() + read, bytes.size() - read);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    read += static_cast<std::size_t>(n);
  }
  ::close(file);
  if (read != bytes.size()) {
    error = "\"" + relative + "\": the file could not be read to its end";
    return false;
  }
  if (HasBackend()) Installed().FileRead(relative);
  return true;
}

}  // namespace host
