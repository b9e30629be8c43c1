/*
 * Builds sound files in memory and runs the game's screens against a headless back end, in a
 * folder of the test's choosing. A World installs its back end and resets the host state when
 * made, so files and key events are added afterwards. Run turns the collected events into a script
 * that ends in a click, which is what makes RunProgram return.
 */
#include "tests/foundation/harness.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bellfire::testing {

// The three lambdas append little-endian through one shared cursor, so the order of the calls is
// the file layout. Half a second at 22050 Hz gives 11025 frames, 22050 data bytes and a vector of
// 22094.
std::vector<unsigned char> MakeWav(double seconds, int sampleRate) {
  const std::uint32_t frames = static_cast<std::uint32_t>(std::lround(seconds * sampleRate));
  const std::uint32_t dataBytes = frames * 2;
  std::vector<unsigned char> w(44 + dataBytes);
  std::size_t at = 0;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) w[at++] = static_cast<unsigned char>(v >> (8 * i));
  };
  auto u16 = [&](std::uint16_t v) {
    w[at++] = static_cast<unsigned char>(v);
    w[at++] = static_cast<unsigned char>(v >> 8);
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) w[at++] = static_cast<unsigned char>(t[i]);
  };
  tag("RIFF");
  // The RIFF size leaves out its own eight-byte chunk header: 44 - 8 = 36.
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(sampleRate));
  u32(static_cast<std::uint32_t>(sampleRate) * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(dataBytes);
  for (std::uint32_t i = 0; i < frames; ++i) {
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(1000 * std::sin(i * 0.1))));
  }
  return w;
}

World::World(bool programFolder) : scratch_(!programFolder) {
  if (programFolder) {
    folder_ = BELLFIRE_BIN_DIR;
  } else {
    char pattern[] = "/tmp/bellfire-test-XXXXXX";
    // mkdtemp rewrites the X's in place, hence a writable array.
    folder_ = ::mkdtemp(pattern);
  }
  host::SetProgramFolder(folder_);
  host::Install(&backend);
  host::ResetHostState();
}

World::~World() {
  // The screens go while the back end is still installed.
  screens_.reset();
  host::Install(nullptr);
  // The game's own folder must survive the test.
  if (scratch_) std::filesystem::remove_all(folder_);
}

void World::WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
  const std::filesystem::path path = std::filesystem::path(folder_) / name;
  std::filesystem::create_directories(path.parent_path());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

void World::RemoveFile(const std::string& name) {
  std::filesystem::remove(std::filesystem::path(folder_) / name);
}

void World::KeyDown(long frame, int code) {
  events_.push_back({frame, host::headless::ScriptedEvent::Type::KeyDown, code});
}
void World::KeyUp(long frame, int code) {
  events_.push_back({frame, host::headless::ScriptedEvent::Type::KeyUp, code});
}

void World::Run(ScreenId first, long frames,
                const std::function<void(long, Screen&)>& eachFrame) {
  // A copy, so the closing click does not pile up in events_ over several runs.
  std::vector<host::headless::ScriptedEvent> script = events_;
  script.push_back({frames, host::headless::ScriptedEvent::Type::Click, 0});
  backend.SetScript(script);
  screens_ = std::make_unique<Screens>(game);
  backend.afterPump = [&](long frame) {
    if (eachFrame && screens_->Current() != nullptr) eachFrame(frame, *screens_->Current());
  };
  RunProgram(*screens_, first, nullptr);
  // The callback refers to this call's eachFrame and must not outlive it.
  backend.afterPump = nullptr;
}

}  // namespace bellfire::testing
