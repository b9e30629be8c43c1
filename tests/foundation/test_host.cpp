// The host layer's own rules: drawing and clipping, files, WAV and MIDI reading, the MCI service.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "host/common/midi.h"
#include "host/common/wav.h"
#include "host/host.h"
#include "tests/foundation/harness.h"

namespace bellfire::testing {
namespace {

TEST(Picture, BlockCopyIsOpaqueAndClippedAtEveryEdge) {
  host::Picture sprite(4, 3, host::Rgb(10, 20, 30));
  sprite.Row(1)[1] = 0;  // black inside the sprite covers what lies beneath
  struct Case {
    int x, y;
    int expectedPainted;
  };
  const Case cases[] = {{0, 0, 12}, {-2, -1, 4}, {8, 8, 4}, {-4, 0, 0}, {10, 10, 0},
                        {-2000000000, 5, 0}, {2000000000, 2000000000, 0}};
  for (const Case& c : cases) {
    host::Picture field(10, 10, host::Rgb(1, 1, 1));
    field.BitBlt(sprite, c.x, c.y);
    int painted = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        if (field.At(x, y) != host::Rgb(1, 1, 1)) ++painted;
      }
    }
    EXPECT_EQ(painted, c.expectedPainted) << c.x << "," << c.y;
  }
  host::Picture field(10, 10, host::Rgb(1, 1, 1));
  field.BitBlt(sprite, 2, 2);
  EXPECT_EQ(field.At(3, 3), 0u);
  EXPECT_EQ(field.At(2, 2), host::Rgb(10, 20, 30));
}

// A sprite as the JPEG decodes it, one letter a pixel: '.' black, ',' the near-black fringe at
// the background level, '+' just above it, '#' the object.
host::Picture Sprite(const std::vector<const char*>& rows) {
  host::Picture picture(static_cast<int>(std::strlen(rows[0])), static_cast<int>(rows.size()));
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const int level = host::Picture::kBackgroundLevel;
      const char c = rows[y][x];
      picture.Row(y)[x] = c == '.'   ? host::Rgb(0, 0, 0)
                          : c == ',' ? host::Rgb(level, 3, level)
                          : c == '+' ? host::Rgb(2, level + 1, 0)
                                     : host::Rgb(200, 180, 40);
    }
  }
  return picture;
}

TEST(Picture, TheBackgroundIsTheDarkThatJoinsTheEdge) {
  // The fringe at the level joins the black around the object, one step brighter does not; the
  // dark inside the ring (its eye) is the object's, though it touches the outside across a
  // diagonal.
  host::Picture sprite = Sprite({
      ".,......",
      "..####..",
      ".#,.+#..",
      ".#..##,.",
      ".####+..",
      "........",
  });
  const char* expected[] = {
      "--------",
      "--oooo--",
      "-ooooo--",
      "-ooooo--",
      "-ooooo--",
      "--------",
  };
  EXPECT_TRUE(sprite.IsObject(0, 0)) << "before the background is found, all is the object";
  sprite.FindBackground();
  for (int y = 0; y < sprite.Height(); ++y) {
    for (int x = 0; x < sprite.Width(); ++x) {
      EXPECT_EQ(sprite.IsObject(x, y), expected[y][x] == 'o') << x << "," << y;
    }
  }
  // A picture drawn into afresh from its size on has no background until it is found again.
  sprite.Resize(8, 6);
  EXPECT_TRUE(sprite.IsObject(0, 0));
}

TEST(Picture, TransparentCopyKeepsWhatLiesUnderTheBackgroundAndClips) {
  host::Picture sprite = Sprite({
      "....",
      ".##.",
      "....",
  });
  sprite.FindBackground();
  const host::Colour under = host::Rgb(1, 2, 3);
  struct Case {
    int x, y;
    int expectedPainted;
  };
  const Case cases[] = {{0, 0, 2}, {-2, -1, 1}, {-1, 0, 2}, {9, 9, 0}, {8, 8, 1},
                        {-2000000000, 5, 0}, {2000000000, 2000000000, 0}};
  for (const Case& c : cases) {
    host::Picture field(10, 10, under);
    field.TransparentBlt(sprite, c.x, c.y);
    int painted = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        if (field.At(x, y) != under) ++painted;
      }
    }
    EXPECT_EQ(painted, c.expectedPainted) << c.x << "," << c.y;
  }
  // Without a background found, the copy is opaque, as BitBlt.
  host::Picture opaque(4, 3, 0);
  host::Picture field(10, 10, under);
  field.TransparentBlt(opaque, 0, 0);
  EXPECT_EQ(field.At(3, 2), 0u);
}

// Sprites with rows of every kind (empty, the object whole, the object with holes, runs shorter
// and longer than eight pixels) land pixel for pixel where their object is, clipped at every edge,
// and leave the rest (the background around and inside the object's outline) as it was.
TEST(Picture, TransparentCopiesLandPixelForPixel) {
  host::Picture sprite = Sprite({
      "......................",
      "....##................",
      "...##########.........",
      "..#...#..#####..####..",
      "..###################.",
      "..#..................#",
      ".##################.#.",
      "..........##..........",
      "......................",
  });
  // Each object pixel of its own colour, so that a pixel out of place shows.
  for (int y = 0; y < sprite.Height(); ++y) {
    for (int x = 0; x < sprite.Width(); ++x) {
      if (sprite.At(x, y) != 0) sprite.Row(y)[x] = host::Rgb(200, 10 + x, 10 + y);
    }
  }
  sprite.FindBackground();
  struct Case {
    int x, y;
  };
  const Case cases[] = {{0, 0},  {3, 2},   {-1, 0},  {-5, -3}, {-9, 1},  {-20, 2}, {10, 4},
                        {18, 0}, {25, -2}, {4, 8},   {2, -7},  {-21, 0}, {31, 11}, {-3, 5}};
  constexpr int kWidth = 32, kHeight = 12;
  for (const Case& c : cases) {
    host::Picture field(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) field.Row(y)[x] = host::Rgb(x, y, 9);
    }
    field.TransparentBlt(sprite, c.x, c.y);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int sx = x - c.x;
        const int sy = y - c.y;
        const bool covered = 0 <= sx && sx < sprite.Width() && 0 <= sy && sy < sprite.Height() &&
                             sprite.IsObject(sx, sy);
        EXPECT_EQ(field.At(x, y), covered ? sprite.At(sx, sy) : host::Rgb(x, y, 9))
            << "at " << c.x << "," << c.y << ": " << x << "," << y;
      }
    }
  }
}

TEST(Picture, FilledBoxIncludesBothCornersAndIsEmptyWhenReversed) {
  host::Picture field(600, 480, 0);
  field.FillBox(100, 400, 102, 401, host::QBColor(12));
  EXPECT_EQ(field.At(100, 400), host::Rgb(255, 0, 0));
  EXPECT_EQ(field.At(102, 401), host::Rgb(255, 0, 0));
  EXPECT_EQ(field.At(103, 401), 0u);
  EXPECT_EQ(field.At(102, 402), 0u);
  // A speed bar longer than its box: the black rest from 551 to 500 fills nothing.
  field.FillBox(551, 400, 500, 450, host::QBColor(0));
  field.FillBox(-50, -50, 5000, 5000, host::QBColor(7));  // clipped, no write out of bounds
  EXPECT_EQ(field.At(599, 479), host::Rgb(192, 192, 192));
}

// Sprites of any width land pixel for pixel where they belong, clipped at every edge, and leave
// the rest of the picture as it was (short rows and the end of each row are copied apart).
TEST(Picture, CopiedBlocksLandPixelForPixel) {
  struct Case {
    int width, height, x, y;
    int field = 24;  // the target's width; it is 12 rows high
  };
  const Case cases[] = {
      {7, 3, 2, 1},    {8, 4, 0, 0},    {9, 5, 5, 2},   {13, 6, 3, 3},  {16, 2, 4, 9},
      {17, 7, -5, -2}, {30, 3, -4, 4},  {11, 9, 14, 6}, {24, 12, -2, -1}, {9, 4, 18, 10},
      // Rows of several 64-byte steps: 160 bytes (and a 32-byte step), 148 bytes (and a last
      // store over the step before it), 228 bytes once clipped.
      {40, 3, 1, 2, 48}, {37, 4, 6, 3, 48}, {60, 2, -3, 5, 64},
  };
  for (const Case& c : cases) {
    host::Picture sprite(c.width, c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) sprite.Row(y)[x] = host::Rgb(200, x, y);
    }
    host::Picture field(c.field, 12);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < c.field; ++x) field.Row(y)[x] = host::Rgb(x, y, 9);
    }
    field.BitBlt(sprite, c.x, c.y);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < c.field; ++x) {
        const int sx = x - c.x;
        const int sy = y - c.y;
        const bool covered = 0 <= sx && sx < c.width && 0 <= sy && sy < c.height;
        EXPECT_EQ(field.At(x, y), covered ? host::Rgb(200, sx, sy) : host::Rgb(x, y, 9))
            << c.width << "x" << c.height << " at " << c.x << "," << c.y << ": " << x << "," << y;
      }
    }
  }
}

// Black boxes (every erase box) take their own path: each one blacks out exactly its clipped box,
// whole rows at a time when it is as wide as the picture, and nothing around it.
TEST(Picture, BlackBoxesBlackOutExactlyTheirClippedBox) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    int field = 20;  // the picture's width; it is 12 rows high
  };
  const Case cases[] = {
      {"inside", 3, 2, 9, 5},
      {"one pixel", 4, 4, 4, 4},
      {"one row", 0, 6, 5, 6},
      {"as wide as the picture", 0, 2, 19, 4},
      {"wider than the picture on both sides", -7, 9, 40, 10},
      {"over the bottom right corner", 15, 10, 30, 30},
      {"over the top left corner", -3, -3, 2, 1},
      {"the whole picture and more", -1, -1, 20, 12},
      {"reversed", 9, 5, 3, 2},
      {"outside", 25, 0, 30, 5},
      {"rows of two 64-byte steps and a last store", 2, 1, 38, 3, 48},
      {"rows of two 64-byte steps and a 32-byte one", 5, 4, 44, 6, 48},
  };
  for (const Case& c : cases) {
    host::Picture field(c.field, 12);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < c.field; ++x) field.Row(y)[x] = host::Rgb(x + 1, y + 1, 7);
    }
    field.FillBox(c.x1, c.y1, c.x2, c.y2, host::QBColor(0));
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < c.field; ++x) {
        const bool inside = c.x1 <= x && x <= c.x2 && c.y1 <= y && y <= c.y2;
        EXPECT_EQ(field.At(x, y), inside ? 0u : host::Rgb(x + 1, y + 1, 7))
            << c.what << " at " << x << "," << y;
      }
    }
  }
}

TEST(Files, LetterCaseIgnoredAndOnlyInsideTheProgramFolder) {
  World world;
  world.WriteFile("stage1/敵1-0.JPG", {1, 2, 3});
  world.WriteFile("自分の飛行機.JPG", {4});
  EXPECT_TRUE(host::FileExists("stage1/敵1-0.JPG"));
  EXPECT_TRUE(host::FileExists("STAGE1/敵1-0.jpg"));
  EXPECT_TRUE(host::FileExists("自分の飛行機.jpg"));
  EXPECT_TRUE(host::FileExists("stage1\\敵1-0.JPG"));
  EXPECT_FALSE(host::FileExists("stage1/敵1-1.JPG"));
  EXPECT_FALSE(host::FileExists("../etc/passwd"));
  EXPECT_FALSE(host::FileExists("/etc/passwd"));
  EXPECT_FALSE(host::FileExists("stage1"));  // a folder is not a file
  EXPECT_EQ(host::ResolvePath(std::string("..\0/x", 5)), "");  // the system stops at the zero

  std::vector<unsigned char> bytes;
  std::string error;
  ASSERT_TRUE(host::ReadWholeFile("Stage1/敵1-0.jpg", bytes, error));
  EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 2, 3}));
  world.WriteFile("empty.wav", {});
  EXPECT_FALSE(host::ReadWholeFile("empty.wav", bytes, error));
  EXPECT_NE(error.find("empty.wav"), std::string::npos);

  // A file past the reader's limit is refused before anything is allocated for it (the files are
  // sparse: nothing of them is on the disk), naming the file and the limit.
  struct Sized {
    const char* name;
    long size;
    bool read;
  };
  const Sized sizes[] = {{"Music1.mid", host::kLargestWholeFile, true},
                         {"Music2.mid", host::kLargestWholeFile + 1, false},
                         {"Get.wav", 600L << 20, false}};
  for (const Sized& sized : sizes) {
    world.WriteFile(sized.name, {1});
    ASSERT_EQ(::truncate((world.Folder() + "/" + sized.name).c_str(), sized.size), 0);
    error.clear();
    EXPECT_EQ(host::ReadWholeFile(sized.name, bytes, error), sized.read) << sized.name;
    if (sized.read) {
      EXPECT_EQ(bytes.size(), static_cast<std::size_t>(sized.size));
    } else {
      EXPECT_NE(error.find(sized.name), std::string::npos) << error;
      EXPECT_NE(error.find(std::to_string(host::kLargestWholeFile)), std::string::npos) << error;
    }
  }
}

TEST(Pictures, MissingOrBrokenPictureNamesTheFile) {
  World world;
  world.WriteFile("broken.JPG", {0xFF, 0xD8, 0xFF, 0x00, 0x12});
  host::Picture picture;
  std::string error;
  EXPECT_FALSE(host::LoadPicture("missing.JPG", picture, error));
  EXPECT_NE(error.find("missing.JPG"), std::string::npos);
  EXPECT_FALSE(host::LoadPicture("broken.JPG", picture, error));
  EXPECT_NE(error.find("broken.JPG"), std::string::npos);
}

// A progressive grey picture of `side` pixels a side whose AC coefficients come in scans of
// `band` coefficients each, first the high bits and then the last bit of each (with `refined`),
// in memory.
std::vector<unsigned char> ProgressiveJpeg(int side, int band, bool refined) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &data, &size);
  info.image_width = static_cast<JDIMENSION>(side);
  info.image_height = static_cast<JDIMENSION>(side);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  std::vector<jpeg_scan_info> scans;
  scans.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
  for (int pass = 0; pass < (refined ? 2 : 1); ++pass) {
    for (int first = 1; first <= 63; first += band) {
      const int last = std::min(63, first + band - 1);
      scans.push_back({1, {0, 0, 0, 0}, first, last, refined ? pass : 0, refined ? 1 - pass : 0});
    }
  }
  info.scan_info = scans.data();
  info.num_scans = static_cast<int>(scans.size());
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(side));
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < side; ++x) row[x] = static_cast<unsigned char>((x * 7 + info.next_scanline * 3) & 255);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<unsigned char> bytes(data, data + size);
  std::free(data);
  return bytes;
}

TEST(Pictures, APictureOfTooManyScansIsRefused) {
  struct Case {
    const char* what;
    int band;
    bool refined;
    bool decodes;
  };
  const Case cases[] = {
      {"an ordinary progressive picture (3 scans)", 32, false, true},
      {"64 scans, one coefficient each", 1, false, true},
      {"127 scans, each coefficient in two", 1, true, false},
  };
  for (const Case& c : cases) {
    const std::vector<unsigned char> file = ProgressiveJpeg(48, c.band, c.refined);
    host::Picture picture;
    std::string error;
    EXPECT_EQ(host::LoadPictureFromMemory(file.data(), file.size(), picture, error), c.decodes)
        << c.what << ": " << error;
    if (c.decodes) {
      EXPECT_EQ(picture.Width(), 48) << c.what;
    } else {
      EXPECT_NE(error.find("too costly"), std::string::npos) << c.what << ": " << error;
    }
  }
}

TEST(Wav, AcceptsPcmAndRefusesDamagedImages) {
  const std::vector<unsigned char> good = MakeWav(0.5, 22050);
  host::WavSound sound;
  std::string why;
  ASSERT_TRUE(host::ParseWav(good.data(), good.size(), sound, why)) << why;
  std::int64_t nanos = 0;
  ASSERT_TRUE(sound.DurationNanos(nanos));
  EXPECT_EQ(nanos, 500'000'000);

  auto damaged = [&](auto change) {
    std::vector<unsigned char> copy = good;
    change(copy);
    return copy;
  };
  const std::vector<std::vector<unsigned char>> bad = {
      {},
      damaged([](auto& w) { w.resize(30); }),                      // cut inside the format
      damaged([](auto& w) { w.resize(w.size() - 100); }),          // cut inside the samples
      damaged([](auto& w) { std::memcpy(w.data() + 8, "AVI ", 4); }),
      damaged([](auto& w) { w[20] = 3; }),                         // float samples
      damaged([](auto& w) { w[34] = 24; }),                        // 24-bit samples
      damaged([](auto& w) { w[22] = 6; }),                         // six channels
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_FALSE(host::ParseWav(bad[i].data(), bad[i].size(), sound, why)) << "case " << i;
  }
}

// A one-track MIDI file: 480 ticks a quarter, a tempo change after one quarter.
std::vector<unsigned char> TwoTempoMidi() {
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
          'M', 'T', 'r', 'k', 0, 0, 0, 27,
          0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 500000 us a quarter
          0x00, 0x90, 60, 100,                              // note on
          0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,   // +480: 1000000 us a quarter
          0x83, 0x60, 0x80, 60, 0,                          // +480: note off
          0x00, 0xFF, 0x2F, 0x00};
}

TEST(Midi, LengthFollowsTheTempoMapToTheEndOfTrack) {
  const std::vector<unsigned char> midi = TwoTempoMidi();
  std::int64_t nanos = 0;
  std::string why;
  ASSERT_TRUE(host::MidiDurationNanos(midi.data(), midi.size(), nanos, why)) << why;
  EXPECT_EQ(nanos, 1'500'000'000);
  std::vector<unsigned char> cut(midi.begin(), midi.begin() + 30);
  EXPECT_FALSE(host::MidiDurationNanos(cut.data(), cut.size(), nanos, why));
}

// One track, one tick a quarter note: a tempo, then the end of track `ticks` later.
std::vector<unsigned char> OneStretchMidi(std::uint32_t tempo, std::uint32_t ticks) {
  std::vector<unsigned char> track = {0x00, 0xFF, 0x51, 0x03, static_cast<unsigned char>(tempo >> 16),
                                      static_cast<unsigned char>(tempo >> 8),
                                      static_cast<unsigned char>(tempo)};
  for (int shift = 21; shift > 0; shift -= 7) track.push_back(0x80 | ((ticks >> shift) & 0x7F));
  track.push_back(ticks & 0x7F);
  for (unsigned char b : {0xFF, 0x2F, 0x00}) track.push_back(b);
  const unsigned char header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 1,
                                  'M', 'T', 'r', 'k', 0, 0, 0,
                                  static_cast<unsigned char>(track.size())};
  // Made at its full size: GCC 12 takes the growing insert for an overrun.
  std::vector<unsigned char> midi(sizeof header + track.size());
  std::copy(std::begin(header), std::end(header), midi.begin());
  std::copy(track.begin(), track.end(), midi.begin() + sizeof header);
  return midi;
}

TEST(Midi, ALengthPastWhatMciCanStateIsRefused) {
  // MCI states lengths in 32-bit milliseconds: 4294967 s still fits, 4294968 s does not.
  std::int64_t nanos = 0;
  std::string why;
  const std::vector<unsigned char> longest = OneStretchMidi(1'000'000, 4'294'967);
  ASSERT_TRUE(host::MidiDurationNanos(longest.data(), longest.size(), nanos, why)) << why;
  EXPECT_EQ(nanos, 4'294'967'000'000'000);
  for (const auto& [tempo, ticks] : {std::pair<std::uint32_t, std::uint32_t>{1'000'000, 4'294'968},
                                     {0xFFFFFF, 0x0FFFFFFF}}) {
    const std::vector<unsigned char> midi = OneStretchMidi(tempo, ticks);
    EXPECT_FALSE(host::MidiDurationNanos(midi.data(), midi.size(), nanos, why)) << ticks;
  }
}

TEST(Midi, LongEventsAreSkippedByTheirWholeLength) {
  // A system exclusive event of 130 bytes and a text of 200: both lengths take two bytes. Then a
  // tempo of a second a quarter and the end of track one quarter (480 ticks) later.
  const std::size_t sysex = 130, text = 200;
  const std::size_t trackLength = (4 + sysex) + (5 + text) + 7 + 5;
  std::vector<unsigned char> midi(22 + trackLength, 0);  // made at its full size, as above
  std::size_t at = 0;
  auto put = [&](std::initializer_list<unsigned char> bytes) {
    for (unsigned char b : bytes) midi[at++] = b;
  };
  put({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0,
       static_cast<unsigned char>(trackLength >> 8), static_cast<unsigned char>(trackLength)});
  put({0x00, 0xF0, 0x81, 0x02});
  for (std::size_t i = 0; i < sysex; ++i) midi[at++] = i + 1 == sysex ? 0xF7 : 0x00;
  put({0x00, 0xFF, 0x01, 0x81, 0x48});
  for (std::size_t i = 0; i < text; ++i) midi[at++] = 'a';
  put({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x83, 0x60, 0xFF, 0x2F, 0x00});
  ASSERT_EQ(at, midi.size());
  std::int64_t nanos = 0;
  std::string why;
  ASSERT_TRUE(host::MidiDurationNanos(midi.data(), midi.size(), nanos, why)) << why;
  EXPECT_EQ(nanos, 1'000'000'000);
}

// MIDI files made up event by event: a track's bytes, then the file of its tracks (480 ticks a
// quarter; without a tempo change a quarter lasts 0.5 s, so a tick about 1.04 ms).
struct MidiTrack {
  std::vector<unsigned char> bytes;
  void Event(std::uint32_t delta, std::initializer_list<unsigned char> event) {
    for (int shift = 21; shift > 0; shift -= 7) {
      if (delta >> shift) bytes.push_back(0x80 | ((delta >> shift) & 0x7F));
    }
    bytes.push_back(delta & 0x7F);
    bytes.insert(bytes.end(), event);
  }
  // `count` note events at one tick, `apart` ticks after the last: on and off by turns (on
  // channel 0, a different key each pair).
  void Notes(int count, std::uint32_t apart) {
    for (int i = 0; i < count; ++i) {
      const unsigned char key = static_cast<unsigned char>((i / 2) % 128);
      Event(i == 0 ? apart : 0, {static_cast<unsigned char>(i % 2 ? 0x80 : 0x90), key, 100});
    }
  }
  void End(std::uint32_t delta) { Event(delta, {0xFF, 0x2F, 0x00}); }
};

std::vector<unsigned char> MidiFile(const std::vector<MidiTrack>& tracks) {
  std::vector<unsigned char> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0,
                                     static_cast<unsigned char>(tracks.size()), 0x01, 0xE0};
  for (const MidiTrack& track : tracks) {
    const std::size_t n = track.bytes.size();
    const unsigned char head[] = {'M',
                                  'T',
                                  'r',
                                  'k',
                                  static_cast<unsigned char>(n >> 24),
                                  static_cast<unsigned char>(n >> 16),
                                  static_cast<unsigned char>(n >> 8),
                                  static_cast<unsigned char>(n)};
    file.insert(file.end(), std::begin(head), std::end(head));
    file.insert(file.end(), track.bytes.begin(), track.bytes.end());
  }
  return file;
}

// `count` note events in groups of `perGroup` at one tick, `apart` ticks apart, in one track, and
// its end of track (an event too).
std::vector<unsigned char> GroupedNotes(int count, int perGroup, std::uint32_t apart) {
  MidiTrack track;
  for (int at = 0; at < count; at += perGroup) {
    track.Notes(std::min(perGroup, count - at), at == 0 ? 0 : apart);
  }
  track.End(480);
  return MidiFile({track});
}

TEST(Midi, APieceThatAsksTooMuchAtOnceOrInAllIsRefused) {
  // Held notes: `count` keys struck (over the channels, 128 keys each) and never let go.
  auto held = [](int count) {
    MidiTrack track;
    for (int i = 0; i < count; ++i) {
      track.Event(10, {static_cast<unsigned char>(0x90 | (i / 128)),
                       static_cast<unsigned char>(i % 128), 100});
    }
    track.End(480);
    return MidiFile({track});
  };
  // Two tracks of `each` events at the same tick, or the second `offset` ticks later.
  auto twoTracks = [](int each, std::uint32_t offset) {
    MidiTrack a, b;
    a.Notes(each, 0);
    a.End(480);
    b.Notes(each, offset);
    b.End(480);
    return MidiFile({a, b});
  };
  // `count` tempo changes a tick apart, then notes.
  auto tempos = [](int count) {
    MidiTrack track;
    for (int i = 0; i < count; ++i) track.Event(1, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    track.Notes(10, 1);
    track.End(480);
    return MidiFile({track});
  };
  // The same key struck again and again without a release: one note held.
  MidiTrack oneKey;
  for (int i = 0; i < 5000; ++i) oneKey.Event(20, {0x90, 60, 100});
  oneKey.End(480);

  constexpr int kMost = static_cast<int>(host::kMostMidiEvents);
  struct Case {
    const char* name;
    std::vector<unsigned char> file;
    bool plays;
  };
  const Case cases[] = {
      {"like the game's pieces", GroupedNotes(5000, 40, 24), true},
      {"the most events, the most at once", GroupedNotes(kMost - 1, 1000, 11), true},
      {"one event too many", GroupedNotes(kMost, 1000, 11), false},
      {"too many at one tick", GroupedNotes(1001, 1001, 0), false},
      {"too many within 10 ms, none at one tick", GroupedNotes(1010, 101, 1), false},
      {"as many a tick, two ticks apart", GroupedNotes(2020, 101, 2), true},
      {"two tracks at one tick", twoTracks(501, 0), false},
      {"two tracks 11 ticks apart", twoTracks(501, 11), true},
      {"the most notes held", held(host::kMostMidiNotesAtOnce), true},
      {"one note too many held", held(host::kMostMidiNotesAtOnce + 1), false},
      {"one key struck over and over", MidiFile({oneKey}), true},
      {"512 tempo changes", tempos(512), true},
      {"513 tempo changes", tempos(513), false},
  };
  for (const Case& c : cases) {
    std::int64_t nanos = 0;
    std::string why;
    EXPECT_EQ(host::MidiDurationNanos(c.file.data(), c.file.size(), nanos, why), c.plays)
        << c.name << ": " << why;
  }
}

std::string Status(const char* alias = "Media") {
  char reply[256] = "untouched";
  host::mciSendString((std::string("status ") + alias + " mode").c_str(), reply, 255);
  return reply;
}

TEST(Mci, OpensNothingLongerThanADay) {
  // The title counts its status queries for as long as its sound plays, in a whole number that a
  // sound of some 149 hours would overflow. A day still opens; past it the service fails, as for
  // any file it cannot read.
  World world;
  const std::int64_t day = 24LL * 3600;
  struct Case {
    const char* name;
    std::vector<unsigned char> file;
    bool opens;
  };
  const Case cases[] = {
      {"day.mid", OneStretchMidi(1'000'000, static_cast<std::uint32_t>(day)), true},
      {"longer.mid", OneStretchMidi(1'000'000, static_cast<std::uint32_t>(day + 1)), false},
      {"week.mid", OneStretchMidi(1'000'000, static_cast<std::uint32_t>(7 * day)), false},
      // A piece the synthesiser could not play in time: refused the same way.
      {"dense.mid", GroupedNotes(5000, 5000, 0), false},
  };
  for (const Case& c : cases) {
    world.WriteFile(c.name, c.file);
    const std::string open = std::string("open ") + c.name + " alias Media";
    EXPECT_EQ(host::mciSendString(open.c_str(), nullptr, 0) == 0, c.opens) << c.name;
    host::mciSendString("close Media", nullptr, 0);
  }
}

TEST(Mci, PlaysForTheFilesOwnLengthOnTheReferenceClock) {
  World world;
  world.WriteWav("Get.wav", 0.01);
  EXPECT_NE(host::mciSendString("close media", nullptr, 0), 0u);  // nothing open: harmless
  EXPECT_EQ(host::mciSendString("Open Get.wav alias Media", nullptr, 0), 0u);
  EXPECT_EQ(Status(), "stopped");
  EXPECT_EQ(host::mciSendString("PLAY media", nullptr, 0), 0u);
  EXPECT_EQ(Status("MEDIA"), "playing");
  host::BusyCount(100'000);  // 10 ms
  EXPECT_EQ(Status(), "stopped");
  host::mciSendString("play Media", nullptr, 0);  // at its end: stays stopped
  EXPECT_EQ(Status(), "stopped");
  host::mciSendString("seek Media to start", nullptr, 0);
  host::mciSendString("play Media", nullptr, 0);
  EXPECT_EQ(Status(), "playing");
  host::mciSendString("stop Media", nullptr, 0);
  EXPECT_EQ(Status(), "stopped");
  host::mciSendString("close Media", nullptr, 0);
  EXPECT_EQ(Status(), "untouched");  // unknown alias: no reply
}

TEST(Mci, BadCommandsFailAndChangeNothing) {
  World world;
  world.WriteWav("Get.wav", 1.0);
  world.WriteFile("Broken.mid", {'M', 'T', 'h', 'd', 0});
  const char* failing[] = {
      "",
      "open",
      "Open Missing.wav alias Media",
      "Open Broken.mid alias Media",
      "Open ../Get.wav alias Media",
      "Open /etc/passwd alias Media",
      "Open Get.wav Media",
      "Open Get.txt alias Media",
      "play",
      "play Other",
      "status Media",
      "dance Media",
      "seek Media to end",
  };
  for (const char* command : failing) {
    EXPECT_NE(host::mciSendString(command, nullptr, 0), 0u) << command;
  }
  EXPECT_EQ(Status(), "untouched");
  EXPECT_EQ(host::mciSendString("Open Get.wav alias Media", nullptr, 0), 0u);
  EXPECT_NE(host::mciSendString("Open Get.wav alias Media", nullptr, 0), 0u);
  EXPECT_EQ(Status(), "stopped");
}

TEST(Mci, EveryCommandCostsAQuarterMillisecond) {
  World world;
  const std::int64_t before = host::ReferenceNanos();
  host::mciSendString("status Media mode", nullptr, 0);
  host::DoEvents();
  host::BusyCount(10);
  EXPECT_EQ(host::ReferenceNanos() - before, 250'000 + 1'000'000 + 1'000);
}

}  // namespace
}  // namespace bellfire::testing
