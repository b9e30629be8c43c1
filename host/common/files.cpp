// Files relative to the program's folder, found without regard to letter case.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/backend.h"

namespace host {

namespace {

std::string& Folder() {
  static std::string folder = ".";
  return folder;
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

}  // namespace

void SetProgramFolder(const std::string& folder) { Folder() = folder.empty() ? "." : folder; }
const std::string& ProgramFolder() { return Folder(); }

std::string ResolvePath(const std::string& relative) {
  if (relative.empty() || relative[0] == '/' || relative[0] == '\\') return "";
  std::string current = Folder();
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

bool FileExists(const std::string& relative) {
  const std::string path = ResolvePath(relative);
  return !path.empty() && IsFile(path);
}

bool ReadWholeFile(const std::string& relative, std::vector<unsigned char>& bytes,
                   std::string& error) {
  const std::string path = ResolvePath(relative);
  if (path.empty() || !IsFile(path)) {
    error = "\"" + relative + "\": file not found";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "\"" + relative + "\": " + std::strerror(errno);
    return false;
  }
  std::fseek(file, 0, SEEK_END);
  const long length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (length <= 0) {
    std::fclose(file);
    error = "\"" + relative + "\": the file is empty";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(length));
  const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  if (read != bytes.size()) {
    error = "\"" + relative + "\": the file could not be read to its end";
    return false;
  }
  if (HasBackend()) Installed().FileRead(relative);
  return true;
}

}  // namespace host
