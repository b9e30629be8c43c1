// Every picture the game loads on its screens: present, the size the game draws and
// hits it with, and its background pure black (sprites are copied opaquely onto a
// black playfield, so any grey around a shape would show as a box).
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/builtin_pictures.h"
#include "host/read_file.h"
#include "stages/stages.h"

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  int max_channel(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    return std::max({p[0], p[1], p[2]});
  }
};

struct ErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void on_error(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }

bool decode(const unsigned char* data, size_t size, Image& out) {
  jpeg_decompress_struct info{};
  ErrorJump err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = on_error;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out.w = info.output_width;
  out.h = info.output_height;
  out.rgb.assign(static_cast<size_t>(out.w) * out.h * 3, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &out.rgb[static_cast<size_t>(info.output_scanline) * out.w * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool load(const std::string& rel, Image& out) {
  std::vector<unsigned char> bytes;
  const std::string path = std::string(BELLFIRE_BIN_DIR) + "/" + rel;
  if (host::ReadFileAt(path.c_str(), bytes) != host::ReadResult::Read) return false;
  return decode(bytes.data(), bytes.size(), out);
}

// Largest channel value found in the box [x0,x1) x [y0,y1).
int brightest(const Image& im, int x0, int y0, int x1, int y1) {
  int m = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) m = std::max(m, im.max_channel(x, y));
  return m;
}

struct Expected {
  std::string file;
  int w, h;
  bool sides_black = true;  // false for tiles that join their neighbours left and right
};

std::vector<Expected> every_picture() {
  std::vector<Expected> v = {{"自分の飛行機.JPG", 60, 60}, {"自分のミサイル.JPG", 60, 60}, {"敵弾.JPG", 30, 30},
                             {"敵レーザー1.JPG", 60, 60},  {"敵レーザー2.JPG", 60, 60},   {"ベル.JPG", 60, 60},
                             {"game over.JPG", 300, 50}};
  for (int i = 0; i < 6; ++i) v.push_back({"爆発" + std::to_string(i) + ".JPG", 60, 60});
  for (int i = 6; i < 12; ++i) v.push_back({"爆発" + std::to_string(i) + ".JPG", 120, 120});
  const char* landmarks[] = {"モアイ像", "自由の女神", "バラの花", "アリジゴク", "大仏", "ダルマ", "飛行機"};
  const char* bosses[] = {"ボス1", "ボス２", "ボス３", "ボス４", "ボス５", "ボス６"};
  for (int s = 1; s <= 7; ++s) {
    std::string dir = "stage" + std::to_string(s) + "/";
    v.push_back({dir + landmarks[s - 1] + ".JPG", 120, 120});
    if (s <= 6) v.push_back({dir + bosses[s - 1] + ".JPG", 180, 180});
    // The pictures of every kind the stage has, as its sprite bank loads them.
    const bellfire::engine::StageData& data = *bellfire::stages::StageDataOf(s);
    for (int k = 1; k <= bellfire::engine::kKindSlots; ++k) {
      if (data.kindHandler[k - 1] == nullptr) continue;
      for (int f = 0; f < 4; ++f) {
        int size = (s == 3 && k == 5) ? 120 - 20 * f : 60;  // the stage 3 splitter shrinks
        v.push_back({dir + "敵" + std::to_string(k) + "-" + std::to_string(f) + ".JPG", size, size});
      }
    }
  }
  // The final boss: each picture is its hit box (half-sizes doubled).
  const Expected final_boss[] = {
      {"bos1-1", 120, 120},   {"bos1-2", 120, 120},   {"bos2-1-1", 100, 80},  {"bos2-2-1", 80, 100},
      {"bos2-1-2", 100, 80},  {"bos2-2-2", 80, 100},  {"bos3-1", 80, 120},    {"bos3-2", 80, 120},
      {"bos4-1-1", 120, 40},  {"bos4-2-1", 120, 30},  {"bos4-1-2", 120, 40},  {"bos4-2-2", 120, 30},
      {"bos6-1", 120, 40},    {"bos6-2", 120, 40},    {"bos5-1-1", 120, 30},  {"bos5-2-1", 120, 30},
      {"bos5-1-2", 120, 30},  {"bos5-2-2", 120, 30},  {"all Clear", 440, 78}};
  for (const Expected& e : final_boss) v.push_back({"stage7/" + e.file + ".JPG", e.w, e.h});
  v.push_back({"stage7/barrier.JPG", 60, 60, false});
  // The pictures with words, with their words in English.
  v.push_back({"en/stage6/ダルマ.JPG", 120, 120});
  v.push_back({"en/stage6/ボス６.JPG", 180, 180});
  return v;
}

TEST(Pictures, EveryPictureHasItsSizeAndABlackSurround) {
  for (const Expected& e : every_picture()) {
    SCOPED_TRACE(e.file);
    Image im;
    ASSERT_TRUE(load(e.file, im)) << "missing or unreadable";
    ASSERT_EQ(im.w, e.w);
    ASSERT_EQ(im.h, e.h);
    // A two-pixel ring around the picture is pure black, RGB(0,0,0).
    const int ring = 2;
    EXPECT_EQ(brightest(im, 0, 0, im.w, ring), 0) << "top edge";
    EXPECT_EQ(brightest(im, 0, im.h - ring, im.w, im.h), 0) << "bottom edge";
    if (e.sides_black) {
      EXPECT_EQ(brightest(im, 0, 0, ring, im.h), 0) << "left edge";
      EXPECT_EQ(brightest(im, im.w - ring, 0, im.w, im.h), 0) << "right edge";
    }
    // No grey fringe or block noise: around the drawing the background is pure black, and
    // the drawing's own edges start well above black.
    int fringe = 0;
    for (int y = 0; y < im.h; ++y)
      for (int x = 0; x < im.w; ++x) fringe += im.max_channel(x, y) >= 1 && im.max_channel(x, y) <= 6;
    EXPECT_EQ(fringe, 0) << "dim grey pixels around the drawing";
    // And there is something to see.
    EXPECT_GE(brightest(im, 0, 0, im.w, im.h), 96);
  }
}

TEST(Pictures, BarrierTilesJoinWithoutSeam) {
  Image im;
  ASSERT_TRUE(load("stage7/barrier.JPG", im));
  long diff = 0, span = 0;
  for (int y = 0; y < im.h; ++y) {
    diff += std::abs(im.max_channel(0, y) - im.max_channel(im.w - 1, y));
    span += im.max_channel(0, y);
  }
  EXPECT_GT(span, 0) << "the tile reaches its edges";
  EXPECT_LT(diff, im.h * 12) << "the left and right edges of the tile differ";
}

TEST(BuiltinPictures, TitleLeavesRoomForTheSpeedBarAndQuitButton) {
  Image im;
  ASSERT_TRUE(decode(assets::kTitlePictureJpeg, assets::kTitlePictureJpegSize, im));
  ASSERT_EQ(im.w, 600);
  ASSERT_EQ(im.h, 480);
  EXPECT_EQ(brightest(im, 100, 400, 501, 451), 0) << "the speed bar's box";
  EXPECT_EQ(brightest(im, 570, 0, 600, 41), 0) << "the quit button's corner";
  EXPECT_GE(brightest(im, 100, 40, 500, 140), 200) << "the lettering";
  EXPECT_GE(brightest(im, 20, 240, 280, 390), 200) << "the key help";
}

TEST(BuiltinPictures, SelectorHasTwoLinesAndRoomForItsSquares) {
  Image im;
  ASSERT_TRUE(decode(assets::kSoundSelectorJpeg, assets::kSoundSelectorJpegSize, im));
  ASSERT_EQ(im.w, 201);
  ASSERT_EQ(im.h, 33);
  EXPECT_EQ(brightest(im, 14, 0, 27, 29), 0) << "the squares' column";
  EXPECT_GE(brightest(im, 27, 1, 201, 12), 160) << "upper line";
  EXPECT_GE(brightest(im, 27, 17, 201, 28), 160) << "lower line";
  EXPECT_LE(brightest(im, 27, 13, 201, 15), 3) << "the lines stay apart";
}

}  // namespace
