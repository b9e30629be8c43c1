// The one whole-file reader: the file at a path of the file system (not looked up in the
// program's folder; host::ReadWholeFile does that and reads through this). It uses the system's
// own calls, so reading again into the same buffer allocates nothing once it is large enough.
// Nothing here waits on what stands at a path: a named pipe, a terminal or a device is refused as
// not a regular file, before anything is read from it or written to it.
#pragma once

#include <sys/types.h>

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

// Opens the file at `path` for reading without waiting on what is there (a named pipe would wait
// for a writer, a terminal for its user): a descriptor of a regular file, or -1 with the reason in
// `why` (CannotOpen, errno telling why; NotAFile, with what is there in `kind` when given).
int OpenRegularFile(const char* path, ReadResult& why, std::string* kind = nullptr);

// What stands at a path that is not a regular file, as a message names it: "a folder",
// "a named pipe", "a character device", ...
std::string FileKindName(mode_t mode);

// Checks a path that a file is to be written to, before anything is: true when nothing is there
// yet (the file is created) or a regular file is (it is replaced); otherwise false with one line
// in `error`, "PATH: not a regular file (a named pipe)" or "PATH: reason".
bool CheckOutputPath(const std::string& path, std::string& error);

// Creates (or empties) the regular file at `path` for writing, never waiting on what is there:
// a descriptor, or -1 with the one line of CheckOutputPath in `error`.
int OpenOutputFile(const std::string& path, std::string& error);

}  // namespace host
