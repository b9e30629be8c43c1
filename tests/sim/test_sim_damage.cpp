// Damaged pictures, sounds and music through the simulator: each case copies the generated files
// into a fresh folder, damages one of them and runs the screen that reads it.
//
// A damaged picture stops the program at the screen's load, naming the file (status 1). A damaged
// effect file silences that effect; an empty one also says so in a message box naming it. Damaged
// music is silent: the device never plays, so every frame asks it to start over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/read_file.h"
#include "tests/sim/sim_run.h"

namespace bellfire::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

Bytes Read(const fs::path& path) {
  Bytes bytes;
  if (host::ReadFileAt(path.c_str(), bytes) != host::ReadResult::Read) bytes.clear();
  return bytes;
}

void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The program's folder without its programs: pictures, sounds, music, the stage folders. Its
// path has a blank and non-ASCII letters in it.
fs::path FreshProgramFolder() {
  const fs::path folder =
      fs::path(WriteScratchFile("folder", "")).replace_extension(".dir") / "ゲーム フォルダ";
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(BELLFIRE_BIN_DIR)) {
    const fs::path name = entry.path().filename();
    if (entry.is_directory()) {
      fs::copy(entry.path(), folder / name, fs::copy_options::recursive);
    } else if ((entry.status().permissions() & fs::perms::owner_exec) == fs::perms::none) {
      fs::copy_file(entry.path(), folder / name);
    }
  }
  return folder;
}

// --- kinds of damage, each done to one file -----------------------------------------------------

using Damage = std::function<void(const fs::path& file)>;

Damage Remove() {
  return [](const fs::path& file) { fs::remove(file); };
}
Damage CutTo(std::size_t size) {
  return [size](const fs::path& file) { fs::resize_file(file, size); };
}
Damage CutHalf() {
  return [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); };
}
Damage Replace(Bytes bytes) {
  return [bytes](const fs::path& file) { Write(file, bytes); };
}
Damage Overwrite(std::size_t at, Bytes bytes) {
  return [at, bytes](const fs::path& file) {
    Bytes content = Read(file);
    ASSERT_LE(at + bytes.size(), content.size());
    std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<long>(at));
    Write(file, content);
  };
}
// A JPEG whose frame header declares another size; its picture data stays as it was.
Damage DeclareSize(int width, int height) {
  return [width, height](const fs::path& file) {
    Bytes content = Read(file);
    const unsigned char frame[] = {0xFF, 0xC0};
    const auto at = std::search(content.begin(), content.end(), frame, frame + 2);
    ASSERT_NE(at, content.end()) << file;
    // FF C0, length (2), precision (1), height (2), width (2)
    at[5] = static_cast<unsigned char>(height >> 8);
    at[6] = static_cast<unsigned char>(height);
    at[7] = static_cast<unsigned char>(width >> 8);
    at[8] = static_cast<unsigned char>(width);
    Write(file, content);
  };
}
// Stray bytes between the picture data and the end marker (FF D9): the decoder's "corrupt data".
Damage StrayBytesBeforeTheEnd() {
  return [](const fs::path& file) {
    Bytes content = Read(file);
    ASSERT_GE(content.size(), 2u);
    content.insert(content.end() - 2, {0x12, 0x34, 0x56, 0x78});
    Write(file, content);
  };
}
Damage Rename(const char* to) {
  return [to](const fs::path& file) { fs::rename(file, file.parent_path() / fs::path(to)); };
}
Damage FolderInItsPlace() {
  return [](const fs::path& file) {
    fs::remove(file);
    fs::create_directory(file);
  };
}
Damage Unreadable() {
  return [](const fs::path& file) { fs::permissions(file, fs::perms::none); };
}

// A one-track MIDI file, one tick a quarter note at the slowest tempo (FF FF FF), whose three
// notes come 0x0FFFFFFF ticks apart: a length no clock can hold.
const Bytes kEndlessMidi = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 1, 'M', 'T', 'r', 'k', 0, 0, 0, 32,
    0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100,
    0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0,
    0xFF, 0xFF, 0xFF, 0x7F, 0x90, 62, 100,
    0x00, 0xFF, 0x2F, 0x00};
// The same with one such gap: about 142 years, longer than any length MCI can state.
const Bytes kCenturyMidi = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 1, 'M', 'T', 'r', 'k', 0, 0, 0, 18,
    0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100,
    0x00, 0xFF, 0x2F, 0x00};

// A valid sound of `seconds` seconds, 8-bit mono at 1000 Hz.
Bytes LongWav(int seconds) {
  const std::uint32_t samples = static_cast<std::uint32_t>(seconds) * 1000;
  auto le = [](Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  Bytes wav = {'R', 'I', 'F', 'F'};
  le(wav, 36 + samples, 4);
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  le(wav, 16, 4);
  le(wav, 1, 2);     // PCM
  le(wav, 1, 2);     // mono
  le(wav, 1000, 4);  // samples a second
  le(wav, 1000, 4);  // bytes a second
  le(wav, 1, 2);     // bytes a sample
  le(wav, 8, 2);     // bits a sample
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  le(wav, samples, 4);
  for (std::uint32_t i = 0; i < samples; ++i) wav.push_back((i / 4) % 2 ? 200 : 56);
  return wav;
}

// --- what is run, and what silence means there ----------------------------------------------------

enum class Run {
  Stage,     // stage 1's first frames: its pictures and its music
  Boss,      // stage 1 up to the boss music
  Title,     // the title's calibration with "Get.wav"
  Missiles,  // stage 1 with Space held: "Missile.wav" on every launch
};

std::vector<std::string> Arguments(Run run, const fs::path& folder) {
  std::vector<std::string> args = {"--folder", folder.string(), "--seed", "1", "--dump", "all"};
  switch (run) {
    case Run::Stage: args.insert(args.end(), {"--screen", "1", "--frames", "3"}); break;
    case Run::Boss:
      args.insert(args.end(), {"--screen", "1", "--set", "StageClock=3001", "--frames", "120"});
      break;
    case Run::Title: args.insert(args.end(), {"--frames", "1"}); break;
    case Run::Missiles:
      args.insert(args.end(), {"--screen", "1", "--frames", "6", "--keys",
                               WriteScratchFile("keys.txt", "2 down Space\n")});
      break;
  }
  return args;
}

const std::vector<std::string> kDeviceStartsOver = {"status Media mode", "seek Media to start",
                                                    "play Media"};

// Whether the run's sound was silent: the music never played, the calibration found nothing
// playing at its first poll, no missile was heard.
bool Silent(Run run, const SimResult& result) {
  const std::vector<Json>& frames = result.frames;
  switch (run) {
    case Run::Stage:
      return frames.size() >= 2 && frames[1]["mci"].Strings() == kDeviceStartsOver;
    case Run::Boss: {
      // The boss music's failed open leaves the stage music's last "playing" reply in MusicReply
      // (a status without reply changes nothing), so its silence does not show in the commands;
      // the Music1.mid cases show it for the same reader. Here the switch itself must survive.
      const bool opened = std::any_of(frames.begin(), frames.end(), [](const Json& frame) {
        const std::vector<std::string> mci = frame["mci"].Strings();
        return std::find(mci.begin(), mci.end(), "Open Music2.mid alias Media") != mci.end();
      });
      EXPECT_TRUE(opened) << "the boss music was never started";
      return opened;
    }
    case Run::Title: return frames.size() == 1 && frames[0]["stage"]["PollCount"].Int() == 1;
    case Run::Missiles:
      for (const Json& frame : frames) {
        if (!frame["effects"].items.empty()) return false;
      }
      return true;
  }
  return false;
}

std::string Boxes(const SimResult& result) {
  std::string all;
  for (const Json& frame : result.frames) {
    for (const std::string& box : frame["boxes"].Strings()) all += box + "\n";
  }
  return all;
}

struct Case {
  const char* what;
  const char* file;  // relative to the program's folder; null: nothing damaged
  Damage damage;
  Run run;
  int status;        // the simulator's exit status
  bool named;        // a message (standard error or a message box) names the file
  bool silent;
};

TEST(SimDamagedFiles, EachKindOfDamageHasItsOutcome) {
  const bool root = ::geteuid() == 0;  // reads a file whatever its permissions
  const Case cases[] = {
      // Nothing damaged: the outcomes the damaged cases are told apart from.
      {"nothing damaged, stage", nullptr, nullptr, Run::Stage, 0, false, false},
      {"nothing damaged, title", nullptr, nullptr, Run::Title, 0, false, false},
      {"nothing damaged, missiles", nullptr, nullptr, Run::Missiles, 0, false, false},
      // Pictures.
      {"missing picture", "stage1/敵3-2.JPG", Remove(), Run::Stage, 1, true, false},
      {"empty picture", "爆発7.JPG", CutTo(0), Run::Stage, 1, true, false},
      {"picture cut in its header", "ベル.JPG", CutTo(100), Run::Stage, 1, true, false},
      {"picture cut in its data", "自分の飛行機.JPG", CutTo(600), Run::Stage, 1, true, false},
      {"picture with stray bytes", "敵弾.JPG", StrayBytesBeforeTheEnd(), Run::Stage, 1, true,
       false},
      {"picture declaring 64060 x 65480", "game over.JPG", DeclareSize(64060, 65480), Run::Stage,
       1, true, false},
      {"picture declaring 4097 x 60", "自分のミサイル.JPG", DeclareSize(4097, 60), Run::Stage, 1,
       true, false},
      {"sound named as a picture", "stage1/敵1-0.JPG", Replace(Read(fs::path(BELLFIRE_BIN_DIR) /
                                                                  "Get.wav")),
       Run::Stage, 1, true, false},
      {"folder in a picture's place", "敵レーザー1.JPG", FolderInItsPlace(), Run::Stage, 1, true,
       false},
      {"unreadable picture", "爆発0.JPG", Unreadable(), Run::Stage, root ? 0 : 1, !root, false},
      {"picture in other letter case", "爆発1.JPG", Rename("爆発1.jpg"), Run::Stage, 0, false,
       false},
      {"picture of 40 MB", "爆発2.JPG", CutTo(40u << 20), Run::Stage, 1, true, false},
      // The calibration's sound.
      {"missing Get.wav", "Get.wav", Remove(), Run::Title, 0, false, true},
      {"empty Get.wav", "Get.wav", CutTo(0), Run::Title, 0, false, true},
      {"Get.wav cut in its samples", "Get.wav", CutHalf(), Run::Title, 0, false, true},
      {"Get.wav of float samples", "Get.wav", Overwrite(20, {3, 0}), Run::Title, 0, false, true},
      {"Get.wav claiming 4 GB of samples", "Get.wav", Overwrite(40, {0xF0, 0xFF, 0xFF, 0xFF}),
       Run::Title, 0, false, true},
      {"Get.wav in other letter case", "Get.wav", Rename("GET.WAV"), Run::Title, 0, false, false},
      {"Get.wav of 600 MB", "Get.wav", CutTo(600u << 20), Run::Title, 0, false, true},
      // Measured for 30 s: 120,000 status queries, of which the frame keeps the first 100,000.
      {"Get.wav lasting 30 s", "Get.wav", Replace(LongWav(30)), Run::Title, 0, false, false},
      // An effect.
      {"missing Missile.wav", "Missile.wav", Remove(), Run::Missiles, 0, false, true},
      {"empty Missile.wav", "Missile.wav", CutTo(0), Run::Missiles, 0, true, true},
      {"Missile.wav cut in its format", "Missile.wav", CutTo(30), Run::Missiles, 0, false, true},
      {"Missile.wav of 24-bit samples", "Missile.wav", Overwrite(34, {24}), Run::Missiles, 0,
       false, true},
      // Music.
      {"missing Music1.mid", "Music1.mid", Remove(), Run::Stage, 0, false, true},
      {"Music1.mid cut", "Music1.mid", CutTo(30), Run::Stage, 0, false, true},
      {"Music1.mid of 600 MB", "Music1.mid", CutTo(600u << 20), Run::Stage, 0, false, true},
      {"picture named as Music1.mid", "Music1.mid", Replace(Read(fs::path(BELLFIRE_BIN_DIR) /
                                                                 "敵弾.JPG")),
       Run::Stage, 0, false, true},
      {"Music1.mid overflowing any clock", "Music1.mid", Replace(kEndlessMidi), Run::Stage, 0,
       false, true},
      {"Music1.mid lasting 142 years", "Music1.mid", Replace(kCenturyMidi), Run::Stage, 0, false,
       true},
      {"Music2.mid overflowing any clock, at the boss", "Music2.mid", Replace(kEndlessMidi),
       Run::Boss, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = FreshProgramFolder();
    if (c.file != nullptr) c.damage(folder / fs::path(c.file));
    const SimResult result = RunSim(Arguments(c.run, folder));
    EXPECT_EQ(result.status, c.status) << result.errors;
    if (c.file != nullptr) {
      const std::string name = fs::path(c.file).filename().string();
      const bool named = result.errors.find(name) != std::string::npos ||
                         Boxes(result).find(name) != std::string::npos;
      EXPECT_EQ(named, c.named) << result.errors << Boxes(result);
    }
    if (c.status == 1) {
      EXPECT_TRUE(result.frames.empty());  // stopped at the screen's load
    } else if (c.run == Run::Title && !c.silent && !result.frames.empty()) {
      // However long the measurement, the frame keeps a bounded list of its commands.
      const Json& frame = result.frames[0];
      const long polls = frame["stage"]["PollCount"].Int();
      const long kept = static_cast<long>(frame["mci"].items.size());
      const long notKept = frame.Has("mci_not_kept") ? frame["mci_not_kept"].Int() : 0;
      EXPECT_EQ(kept + notKept, polls + 4);
      EXPECT_LE(kept, 100000);
      EXPECT_FALSE(Silent(c.run, result));
    } else {
      EXPECT_EQ(Silent(c.run, result), c.silent);
    }
    fs::remove_all(folder.parent_path());
  }
}

}  // namespace
}  // namespace bellfire::testing
