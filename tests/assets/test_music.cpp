// The two music files: well-formed Standard MIDI Files that last at least a minute
// under their tempo map, with melody, accompaniment, bass and drums, and whose tracks
// all end together on a bar line so that the restarted piece loops in time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/read_file.h"

namespace {

struct Event {
  uint32_t tick;
  uint8_t status;  // 0xFF for meta events
  uint8_t meta = 0;
  std::vector<uint8_t> data;
};

struct Midi {
  int format = -1, division = 0;
  std::vector<std::vector<Event>> tracks;
  std::vector<uint32_t> track_end;  // tick of each track's end-of-track event (0 if none)
};

uint32_t be32(const unsigned char* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

std::string parse(const std::string& file, Midi& m) {
  std::vector<unsigned char> b;
  const std::string path = std::string(BELLFIRE_BIN_DIR) + "/" + file;
  if (host::ReadFileAt(path.c_str(), b) != host::ReadResult::Read) return "missing";
  if (b.size() < 14 || std::memcmp(b.data(), "MThd", 4) != 0 || be32(&b[4]) != 6) return "bad header";
  m.format = b[8] << 8 | b[9];
  int ntracks = b[10] << 8 | b[11];
  m.division = b[12] << 8 | b[13];
  if (m.division & 0x8000) return "SMPTE time division";
  size_t at = 14;
  for (int t = 0; t < ntracks; ++t) {
    if (at + 8 > b.size() || std::memcmp(&b[at], "MTrk", 4) != 0) return "track chunk missing";
    size_t len = be32(&b[at + 4]), p = at + 8, end = p + len;
    if (end > b.size()) return "track runs past the end of the file";
    std::vector<Event> events;
    uint32_t tick = 0, eot = 0;
    uint8_t running = 0;
    auto vlq = [&](uint32_t& v) {
      v = 0;
      for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        uint8_t c = b[p++];
        v = v << 7 | (c & 0x7F);
        if (!(c & 0x80)) return true;
      }
      return false;
    };
    while (p < end) {
      uint32_t delta;
      if (!vlq(delta)) return "bad delta time";
      tick += delta;
      uint8_t st = b[p];
      if (st & 0x80) ++p;
      else if (running) st = running;
      else return "data byte without status";
      Event e{tick, st, 0, {}};
      if (st == 0xFF) {
        if (p >= end) return "truncated meta event";
        e.meta = b[p++];
        uint32_t n;
        if (!vlq(n) || p + n > end) return "bad meta length";
        e.data.assign(b.begin() + p, b.begin() + p + n);
        p += n;
        if (e.meta == 0x2F) {
          eot = tick;
          events.push_back(e);
          if (p != end) return "events after end of track";
          break;
        }
      } else if (st == 0xF0 || st == 0xF7) {
        uint32_t n;
        if (!vlq(n) || p + n > end) return "bad sysex length";
        p += n;
      } else {
        running = st;
        int n = ((st & 0xF0) == 0xC0 || (st & 0xF0) == 0xD0) ? 1 : 2;
        if (p + n > end) return "truncated channel event";
        e.data.assign(b.begin() + p, b.begin() + p + n);
        p += n;
      }
      events.push_back(e);
    }
    if (eot == 0 && (events.empty() || events.back().meta != 0x2F)) return "track without end-of-track";
    m.tracks.push_back(events);
    m.track_end.push_back(eot);
    at = end;
  }
  return "";
}

// Seconds from the start to `tick` under the tempo events of all tracks.
double seconds_at(const Midi& m, uint32_t tick) {
  std::map<uint32_t, uint32_t> tempo = {{0, 500000}};
  for (const auto& t : m.tracks)
    for (const Event& e : t)
      if (e.status == 0xFF && e.meta == 0x51 && e.data.size() == 3)
        tempo[e.tick] = e.data[0] << 16 | e.data[1] << 8 | e.data[2];
  double s = 0;
  uint32_t last = 0, usec = 500000;
  for (auto [at, value] : tempo) {
    if (at >= tick) break;
    s += (at - last) * usec / 1e6 / m.division;
    last = at;
    usec = value;
  }
  return s + (tick - last) * static_cast<double>(usec) / 1e6 / m.division;
}

TEST(Music, PiecesAreCompleteLoopingSongs) {
  for (const char* file : {"Music1.mid", "Music2.mid"}) {
    SCOPED_TRACE(file);
    Midi m;
    ASSERT_EQ(parse(file, m), "");
    EXPECT_TRUE(m.format == 0 || m.format == 1);
    ASSERT_FALSE(m.tracks.empty());

    // All tracks end at the same tick, on a bar line of the time signature.
    uint32_t end = 0;
    for (uint32_t e : m.track_end) end = std::max(end, e);
    for (uint32_t e : m.track_end) EXPECT_EQ(e, end) << "a track ends early";
    int beats = 4, unit = 4;
    for (const auto& t : m.tracks)
      for (const Event& e : t)
        if (e.status == 0xFF && e.meta == 0x58 && e.data.size() >= 2) beats = e.data[0], unit = 1 << e.data[1];
    const uint32_t bar = static_cast<uint32_t>(m.division * 4 / unit * beats);
    EXPECT_EQ(end % bar, 0u) << "the piece does not end on a bar line";

    double length = seconds_at(m, end);
    EXPECT_GE(length, 60.0);
    EXPECT_LE(length, 240.0);

    // Notes: every note-on is released by the end, drums plus at least three melodic channels,
    // and music is still sounding in the last bar (no silence before the loop).
    std::set<int> channels;
    std::map<int, int> open;  // channel*128+key -> count
    uint32_t last_on = 0;
    for (const auto& t : m.tracks) {
      for (const Event& e : t) {
        int type = e.status & 0xF0, ch = e.status & 0x0F;
        if (e.status == 0xFF || e.data.size() < 2) continue;
        int key = ch * 128 + e.data[0];
        if (type == 0x90 && e.data[1] > 0) {
          channels.insert(ch);
          ++open[key];
          last_on = std::max(last_on, e.tick);
        } else if (type == 0x80 || (type == 0x90 && e.data[1] == 0)) {
          --open[key];
        }
      }
    }
    for (auto [key, n] : open) EXPECT_EQ(n, 0) << "note " << key % 128 << " on channel " << key / 128 << " left on";
    EXPECT_TRUE(channels.count(9)) << "no drums";
    EXPECT_GE(channels.size(), 4u) << "melody, harmony, bass and drums";
    EXPECT_GE(last_on + bar, end) << "silence before the end";
  }
}

TEST(Music, BossThemeIsFasterThanStageTheme) {
  Midi stage, boss;
  ASSERT_EQ(parse("Music1.mid", stage), "");
  ASSERT_EQ(parse("Music2.mid", boss), "");
  auto first_tempo = [](const Midi& m) {
    for (const auto& t : m.tracks)
      for (const Event& e : t)
        if (e.status == 0xFF && e.meta == 0x51) return e.data[0] << 16 | e.data[1] << 8 | e.data[2];
    return 500000;
  };
  EXPECT_LT(first_tempo(boss), first_tempo(stage));  // fewer microseconds a beat
}

}  // namespace
