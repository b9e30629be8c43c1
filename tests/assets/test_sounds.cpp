// The five sound effects: playable 16-bit PCM WAV, sensible lengths, no clipping,
// no click at either end. "Get.wav" must last exactly one second: the title screen's
// speed calibration counts status polls while it plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/read_file.h"

namespace {

struct Wav {
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;
};

uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Walks the RIFF chunks; returns an empty string or what is wrong.
std::string parse(const std::string& file, Wav& w) {
  std::vector<unsigned char> b;
  const std::string path = std::string(BELLFIRE_BIN_DIR) + "/" + file;
  if (host::ReadFileAt(path.c_str(), b) != host::ReadResult::Read) return "missing";
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return "not a RIFF WAVE file";
  if (le32(&b[4]) + 8 != b.size()) return "RIFF size does not match the file";
  bool fmt = false, data = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t len = le32(&b[at + 4]);
    if (at + 8 + len > b.size()) return "chunk runs past the end";
    const unsigned char* c = &b[at + 8];
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && len >= 16) {
      w.format = le16(c);
      w.channels = le16(c + 2);
      w.rate = static_cast<int>(le32(c + 4));
      w.bits = le16(c + 14);
      fmt = true;
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      for (uint32_t i = 0; i + 1 < len; i += 2) w.samples.push_back(static_cast<int16_t>(le16(c + i)));
      data = true;
    }
    at += 8 + len + (len & 1);
  }
  if (!fmt || !data) return "fmt or data chunk missing";
  return "";
}

double seconds(const Wav& w) { return static_cast<double>(w.samples.size()) / w.channels / w.rate; }

int peak(const Wav& w) {
  int m = 0;
  for (int16_t s : w.samples) m = std::max(m, std::abs(static_cast<int>(s)));
  return m;
}

// Zero crossings per second: a rough measure of how high the sound lies.
double crossings(const Wav& w) {
  int n = 0;
  for (size_t i = 1; i < w.samples.size(); ++i) n += (w.samples[i - 1] < 0) != (w.samples[i] < 0);
  return n / seconds(w);
}

struct Effect {
  const char* file;
  double min_s, max_s;
};

TEST(SoundEffects, FormatLengthAndLevel) {
  const Effect effects[] = {
      {"Missile.wav", 0.05, 0.2},  // plays with every shot, so it must stay short
      {"Crash1.wav", 0.3, 1.2},
      {"Crash2.wav", 0.8, 2.5},
      {"Crash3.wav", 0.05, 0.35},
      {"Get.wav", 1.0, 1.0},
  };
  for (const Effect& e : effects) {
    SCOPED_TRACE(e.file);
    Wav w;
    ASSERT_EQ(parse(e.file, w), "");
    EXPECT_EQ(w.format, 1) << "PCM";
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 44100);
    EXPECT_GE(seconds(w), e.min_s);
    EXPECT_LE(seconds(w), e.max_s);
    EXPECT_LT(peak(w), 32440) << "clipped or too hot";
    EXPECT_GT(peak(w), 6000) << "too quiet";
    // Fades at both ends: the first and last samples are at rest.
    EXPECT_LT(std::abs(static_cast<int>(w.samples.front())), 64);
    EXPECT_LT(std::abs(static_cast<int>(w.samples.back())), 64);
  }
}

TEST(SoundEffects, GetLastsExactlyOneSecond) {
  Wav w;
  ASSERT_EQ(parse("Get.wav", w), "");
  EXPECT_EQ(w.rate, 44100);
  EXPECT_EQ(w.samples.size(), 44100u);
}

TEST(SoundEffects, BigExplosionIsLongerAndDeeper) {
  Wav small, big;
  ASSERT_EQ(parse("Crash1.wav", small), "");
  ASSERT_EQ(parse("Crash2.wav", big), "");
  EXPECT_GT(seconds(big), seconds(small));
  EXPECT_LT(crossings(big), crossings(small));
}

}  // namespace
