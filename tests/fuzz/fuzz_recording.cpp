// The recording reader: any bytes as a recording, of this version and with a valid end record
// (the fuzzer's edits would otherwise stop at the checksum). A refusal says why in a line of
// bounded length, however long the line at fault; an accepted recording ends with its final record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // Sealed as the recorder seals: the number of lines and their FNV-1a checksum.
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::uint64_t hash = 0xcbf29ce484222325ull;
  long lines = 0;
  for (unsigned char c : text) {
    hash = (hash ^ c) * 0x100000001b3ull;
    lines += c == '\n';
  }
  char end[64];
  std::snprintf(end, sizeof end, "end %ld %016llx\n", lines, static_cast<unsigned long long>(hash));
  text = "bellfire-recording 1\nversion fuzz\n" + text + end;

  host::replay::Recording recording;
  std::string error;
  if (!host::replay::ParseRecordingText(text, "fuzz", recording, error)) {
    if (error.empty() || error.size() > 200 || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (recording.records.empty() ||
      recording.records.back().kind != host::replay::Record::Kind::Final) {
    std::abort();
  }
  return 0;
}
