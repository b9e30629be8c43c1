// The MCI command service: any text as command strings, one a line, against a folder holding a
// short WAV file, a short MIDI file and a broken one. The first byte is the reply buffer's
// length; a line "wait N" lets N milliseconds of reference time pass.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/headless/headless.h"

namespace {

host::headless::HeadlessBackend* g_backend = nullptr;

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::vector<unsigned char> ShortWav() {
  const unsigned samples = 441;  // 10 ms of 8-bit mono at 44100 Hz
  std::vector<unsigned char> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                  'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                                  0x44, 0xAC, 0, 0, 0x44, 0xAC, 0, 0, 1, 0, 8, 0,
                                  'd', 'a', 't', 'a', samples & 0xFF, samples >> 8, 0, 0};
  w.resize(w.size() + samples, 0x80);
  const std::size_t riff = w.size() - 8;
  w[4] = static_cast<unsigned char>(riff);
  w[5] = static_cast<unsigned char>(riff >> 8);
  return w;
}

// 20 ms: one quarter note of 480 ticks at 25000 microseconds a quarter.
const std::vector<unsigned char> kShortMidi = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 19,
    0x00, 0xFF, 0x51, 0x03, 0x00, 0x61, 0xA8, 0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0,
    0x00, 0xFF, 0x2F, 0x00};

void RemoveFolder(const std::string& folder) {
  for (const char* name : {"Get.wav", "Music1.mid", "Broken.mid"}) {
    ::unlink((folder + "/" + name).c_str());
  }
  ::rmdir(folder.c_str());
}

std::string g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                        "/fuzz_mci-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  g_folder = pattern;
  WriteFile(g_folder + "/Get.wav", ShortWav());
  WriteFile(g_folder + "/Music1.mid", kShortMidi);
  WriteFile(g_folder + "/Broken.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6});
  std::atexit([] { RemoveFolder(g_folder); });
  host::SetProgramFolder(g_folder);
  g_backend = new host::headless::HeadlessBackend();
  g_backend->SetRecording(false);
  host::Install(g_backend);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  host::ResetHostState();
  const unsigned replyLength = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.compare(0, 5, "wait ") == 0) {
      // Each event pump is a millisecond of reference time; the files last 10 and 20 ms.
      const long millis = std::strtol(line.c_str() + 5, nullptr, 10) % 1001;
      for (long i = 0; i < millis; ++i) host::DoEvents();
      continue;
    }
    // The reply stays inside its buffer and, when written, ends with a zero there.
    char reply[256 + 16];
    std::memset(reply, '#', sizeof reply);
    host::mciSendString(line.c_str(), reply, replyLength);
    for (std::size_t i = replyLength; i < sizeof reply; ++i) {
      if (reply[i] != '#') std::abort();
    }
    const bool written = replyLength > 0 && reply[0] != '#';
    if (written && std::memchr(reply, '\0', replyLength) == nullptr) std::abort();
  }
  return 0;
}
