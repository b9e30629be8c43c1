// The case-insensitive file lookup: any bytes as names, one a line, looked up in a small folder
// made for the run. Whatever a name holds, the lookup stays inside that folder: a file beside it
// must never be found, and a file found is the one the name spells, letter case aside.
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/headless/headless.h"

namespace {

std::string g_root;     // made for the run: holds the program's folder and a file beside it
std::string g_program;  // g_root + "/bin"
std::string g_realProgram;

const char* const kFolders[] = {"bin", "bin/stage1", "bin/stage1/Sub", "bin/folder.JPG"};
const char* const kFiles[] = {"outside.txt",          "bin/Get.wav",       "bin/stage1/敵1-0.JPG",
                              "bin/stage1/Sub/deep.txt", "bin/Mixed.Case", "bin/自分の飛行機.JPG",
                              "bin/empty.bin",        "bin/twin.txt",      "bin/TWIN.txt"};

void MakeTree() {
  for (const char* folder : kFolders) ::mkdir((g_root + "/" + folder).c_str(), 0755);
  for (const char* name : kFiles) {
    std::FILE* file = std::fopen((g_root + "/" + name).c_str(), "wb");
    if (file == nullptr) std::abort();
    if (std::string(name) != "bin/empty.bin") std::fputs(name, file);  // its own name as content
    std::fclose(file);
  }
}

void RemoveTree() {
  for (const char* name : kFiles) ::unlink((g_root + "/" + name).c_str());
  for (int i = static_cast<int>(sizeof kFolders / sizeof kFolders[0]) - 1; i >= 0; --i) {
    ::rmdir((g_root + "/" + kFolders[i]).c_str());
  }
  ::rmdir(g_root.c_str());
}

// The name as the lookup reads it: parts split at / and \, empty parts and "." dropped.
std::string Normalised(const std::string& name) {
  std::string out;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (!part.empty() && part != ".") out += (out.empty() ? "" : "/") + part;
    start = end + 1;
  }
  return out;
}

void Check(const std::string& name) {
  const std::string resolved = host::ResolvePath(name);
  if (!resolved.empty()) {
    // Inside the program's folder, also as the system reads the path (up to a zero byte).
    char real[4096];
    if (::realpath(resolved.c_str(), real) != nullptr) {
      const std::string r = real;
      if (r != g_realProgram && r.compare(0, g_realProgram.size() + 1, g_realProgram + "/") != 0) {
        std::fprintf(stderr, "lookup left the folder: %s\n", r.c_str());
        std::abort();
      }
    }
  }
  std::vector<unsigned char> bytes;
  std::string error;
  const bool exists = host::FileExists(name);
  const bool read = host::ReadWholeFile(name, bytes, error);
  if (!exists) {
    if (read) std::abort();
    return;
  }
  // A file found is the one the name spells, ignoring letter case, and reads as it is.
  const std::string path = host::ResolvePath(name);
  if (path.compare(0, g_program.size() + 1, g_program + "/") != 0 ||
      ::strcasecmp(path.c_str() + g_program.size() + 1, Normalised(name).c_str()) != 0 ||
      path.find('\0') != std::string::npos) {
    std::fprintf(stderr, "\"%s\" found as \"%s\"\n", name.c_str(), path.c_str());
    std::abort();
  }
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) std::abort();
  if (read != (info.st_size > 0)) std::abort();
  if (read && bytes.size() != static_cast<std::size_t>(info.st_size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                        "/fuzz_files-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  g_root = pattern;
  g_program = g_root + "/bin";
  MakeTree();
  char real[4096];
  if (::realpath(g_program.c_str(), real) == nullptr) std::abort();
  g_realProgram = real;
  std::atexit(RemoveTree);
  static host::headless::HeadlessBackend backend;
  backend.SetRecording(false);
  host::Install(&backend);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::SetProgramFolder(g_program);  // also forgets the names found before
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    Check(text.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
