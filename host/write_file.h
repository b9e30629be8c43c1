// The one way the game writes a file that must not be lost: the settings, the score table, the
// recordings. The data goes to a temporary file beside the target, is flushed to the disk and
// then renamed over the target, so a reader sees the old file or the new one, never a part.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Writes `data` to `path` atomically. On failure nothing at `path` has changed, the temporary
// file is gone, and `error` is one line: "PATH: reason". `replaced` (when given) tells whether a
// file stood at `path` before.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error,
                         bool* replaced = nullptr);

// Told the path of each file written by WriteFileAtomically once it has taken its place (the
// browser page hands the file on to the browser's storage then). Null: nobody is told.
using WrittenFileWatcher = void (*)(const std::string& path);
void SetWrittenFileWatcher(WrittenFileWatcher watcher);

// Makes the folder `path` and the folders above it that are missing (mode 0700 for new ones).
bool MakeFolders(const std::string& path, std::string& error);

}  // namespace host
