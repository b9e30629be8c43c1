// The one whole-file reader: the file at a path of the file system (not looked up in the
// program's folder; host::ReadWholeFile does that and reads through this). It uses the system's
// own calls, so reading again into the same buffer allocates nothing once it is large enough.
#pragma once

#include <string>
#include <vector>

namespace host {

enum class ReadResult {
  Read,
  CannotOpen,   // errno tells why
  NotAFile,     // a folder, a device, ...
  TooLarge,     // larger than kLargestWholeFile (host/host.h), or than the memory left
  CannotRead,   // a read failed or stopped before the end
};

// Reads the whole file into `out`, replacing what it held.
ReadResult ReadFileAt(const char* path, std::vector<unsigned char>& out);
ReadResult ReadFileAt(const char* path, std::string& out);

// The same with a one-line message on failure: "PATH: reason".
bool ReadFileAt(const std::string& path, std::vector<unsigned char>& out, std::string& error);
bool ReadFileAt(const std::string& path, std::string& out, std::string& error);

}  // namespace host
