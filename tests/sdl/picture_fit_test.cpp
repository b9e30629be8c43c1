// The window picture's place in windows of every size, window points mapped back onto it, and
// the smoothing of a picture shown between whole scales.
#include "host/sdl/picture_fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

using host::sdl::AxisTaps;
using host::sdl::FitPicture;
using host::sdl::PictureFit;
using host::sdl::Scale;
using host::sdl::WindowToPicture;

TEST(PictureFit, EachModePlacesThePictureCentredAndNeverCropsIt) {
  struct Case {
    const char* what;
    Scale mode;
    int windowW, windowH;
    PictureFit expected;  // scale, x, y, w, h
    bool whole;
  };
  const Case cases[] = {
      {"the window's own size", Scale::Integer, 600, 513, {1, 0, 0, 600, 513}, true},
      {"a double-density window", Scale::Integer, 1200, 1026, {2, 0, 0, 1200, 1026}, true},
      {"full HD: the height allows 2", Scale::Integer, 1920, 1080, {2, 360, 27, 1200, 1026}, true},
      {"one pixel short of 2", Scale::Integer, 1199, 1080, {1, 299, 283, 600, 513}, true},
      {"4K", Scale::Integer, 3840, 2160, {4, 720, 54, 2400, 2052}, true},
      {"wide and low: the height decides", Scale::Integer, 3000, 600, {1, 1200, 43, 600, 513},
       true},
      {"1280 x 1024 stays at 1x", Scale::Integer, 1280, 1024, {1, 340, 255, 600, 513}, true},
      // Smaller than the picture: scaled down whole into the window in either mode.
      {"500 x 400: the height decides", Scale::Integer, 500, 400, {1, 16, 0, 468, 400}, false},
      {"500 x 400 fitted", Scale::Fit, 500, 400, {1, 16, 0, 468, 400}, false},
      {"one pixel too narrow", Scale::Integer, 599, 513, {1, 0, 0, 599, 512}, false},
      {"tall and narrow: the width decides", Scale::Integer, 300, 600, {1, 0, 171, 300, 257},
       false},
      // Fitted: as large as the shape allows, enlarged by the next whole factor first.
      {"1280 x 1024 fitted", Scale::Fit, 1280, 1024, {2, 41, 0, 1198, 1024}, false},
      {"2560 x 1440 fitted", Scale::Fit, 2560, 1440, {3, 438, 0, 1684, 1440}, false},
      {"full HD fitted", Scale::Fit, 1920, 1080, {3, 328, 0, 1263, 1080}, false},
      {"a whole multiple fitted is that multiple", Scale::Fit, 1200, 1026,
       {2, 0, 0, 1200, 1026}, true},
      {"the window's own size fitted", Scale::Fit, 600, 513, {1, 0, 0, 600, 513}, true},
  };
  for (const Case& c : cases) {
    const PictureFit fit = FitPicture(c.windowW, c.windowH, 600, 513, c.mode);
    EXPECT_EQ(fit.scale, c.expected.scale) << c.what;
    EXPECT_EQ(fit.x, c.expected.x) << c.what;
    EXPECT_EQ(fit.y, c.expected.y) << c.what;
    EXPECT_EQ(fit.w, c.expected.w) << c.what;
    EXPECT_EQ(fit.h, c.expected.h) << c.what;
    EXPECT_EQ(fit.Whole(), c.whole) << c.what;
    EXPECT_LE(fit.x + fit.w, c.windowW) << c.what << ": inside the window";
    EXPECT_LE(fit.y + fit.h, c.windowH) << c.what << ": inside the window";
  }
}

// Fullscreen takes whole factors from 2 on; a screen lower than twice the picture shows it fitted
// rather than at 1x, and a window (not fullscreen) there keeps its whole factor.
TEST(PictureFit, FullscreenFitsWhereOnlyOneWholeFactorWould) {
  struct Case {
    const char* what;
    Scale mode;
    int screenW, screenH;
    PictureFit expected;  // scale, x, y, w, h
  };
  const Case cases[] = {
      {"1280 x 1024 fits", Scale::Integer, 1280, 1024, {2, 41, 0, 1198, 1024}},
      {"1366 x 768 fits", Scale::Integer, 1366, 768, {2, 234, 0, 898, 768}},
      {"1024 x 768 fits", Scale::Integer, 1024, 768, {2, 63, 0, 898, 768}},
      {"full HD stays at 2", Scale::Integer, 1920, 1080, {2, 360, 27, 1200, 1026}},
      {"2560 x 1440 stays at 2", Scale::Integer, 2560, 1440, {2, 680, 207, 1200, 1026}},
      {"the picture's own size stays", Scale::Integer, 600, 513, {1, 0, 0, 600, 513}},
      {"a screen smaller than the picture is scaled down", Scale::Integer, 500, 400,
       {1, 16, 0, 468, 400}},
      {"fitted stays fitted", Scale::Fit, 1920, 1080, {3, 328, 0, 1263, 1080}},
  };
  for (const Case& c : cases) {
    const PictureFit fit = host::sdl::FitPictureFullscreen(c.screenW, c.screenH, 600, 513, c.mode);
    EXPECT_EQ(fit.scale, c.expected.scale) << c.what;
    EXPECT_EQ(fit.x, c.expected.x) << c.what;
    EXPECT_EQ(fit.y, c.expected.y) << c.what;
    EXPECT_EQ(fit.w, c.expected.w) << c.what;
    EXPECT_EQ(fit.h, c.expected.h) << c.what;
  }
  EXPECT_EQ(FitPicture(1280, 1024, 600, 513).scale, 1) << "a window keeps its whole factor";
  EXPECT_TRUE(FitPicture(1280, 1024, 600, 513).Whole());
}

TEST(PictureFit, WindowPointsMapOntoThePictureAndBesideItOntoNothing) {
  struct Case {
    const char* what;
    PictureFit fit;
    int x, y;
    bool inside;
    int pictureX, pictureY;
  };
  const PictureFit doubled = FitPicture(1920, 1080, 600, 513);          // 2x at (360, 27)
  const PictureFit small = FitPicture(500, 400, 600, 513);              // 468 x 400 at (16, 0)
  const PictureFit fitted = FitPicture(1280, 1024, 600, 513, Scale::Fit);  // 1198 x 1024 at 41
  const Case cases[] = {
      {"the first device pixel of the first game pixel", doubled, 360, 27, true, 0, 0},
      {"...and the last one of its 2 x 2 block", doubled, 361, 28, true, 0, 0},
      {"the next game pixel", doubled, 362, 27, true, 1, 0},
      {"on the quit button", doubled, 360 + 2 * 582, 27 + 2 * 20, true, 582, 20},
      {"the last device pixel", doubled, 1559, 1052, true, 599, 512},
      {"the black band left of it", doubled, 359, 500, false, 0, 0},
      {"right of it", doubled, 1560, 500, false, 0, 0},
      {"above it", doubled, 700, 26, false, 0, 0},
      {"below it", doubled, 700, 1053, false, 0, 0},
      {"scaled down: the first pixel", small, 16, 0, true, 0, 0},
      {"scaled down: the last pixel", small, 16 + 467, 399, true, 599, 512},
      {"scaled down: on the quit button", small, 16 + 454, 16, true, 582, 21},
      {"scaled down: the band left of it", small, 15, 200, false, 0, 0},
      {"scaled down: the band right of it", small, 16 + 468, 200, false, 0, 0},
      {"fitted: the first pixel", fitted, 41, 0, true, 0, 0},
      {"fitted: the last pixel", fitted, 41 + 1197, 1023, true, 599, 512},
      {"fitted: the quit button's middle", fitted, 41 + 1163, 41, true, 582, 20},
      {"fitted: the band left of it", fitted, 40, 500, false, 0, 0},
  };
  for (const Case& c : cases) {
    int px = -1, py = -1;
    EXPECT_EQ(WindowToPicture(c.fit, c.x, c.y, px, py), c.inside) << c.what;
    if (c.inside) {
      EXPECT_EQ(px, c.pictureX) << c.what;
      EXPECT_EQ(py, c.pictureY) << c.what;
    }
  }
}

// Every device pixel's shares add up to a whole, the game pixels it takes are the ones under it,
// and every game pixel gets its fair part of the device pixels.
TEST(AxisTaps, SharesAreTheGamePixelsCoverageOfEachDevicePixel) {
  struct Case {
    int picture, device;
  };
  for (const Case c : {Case{600, 468}, Case{513, 400}, Case{600, 1198}, Case{513, 1024},
                       Case{600, 1684}, Case{600, 300}, Case{7, 3}}) {
    AxisTaps axis;
    axis.Build(c.picture, c.device);
    ASSERT_EQ(axis.taps.size(), static_cast<std::size_t>(c.device));
    std::vector<long> received(static_cast<std::size_t>(c.picture), 0);
    int next = 0;
    for (int d = 0; d < c.device; ++d) {
      const AxisTaps::Tap& tap = axis.taps[static_cast<std::size_t>(d)];
      const auto* share = axis.share.data() + tap.weights;
      EXPECT_EQ(std::accumulate(share, share + tap.count, 0), 256) << c.device << " px " << d;
      // Consecutive device pixels start at the same or the next game pixel.
      EXPECT_GE(tap.first, next - 1) << d;
      EXPECT_LE(tap.first * static_cast<long>(c.device), (d + 1L) * c.picture) << d;
      next = tap.first + tap.count;
      for (int k = 0; k < tap.count; ++k) received[static_cast<std::size_t>(tap.first + k)] += share[k];
    }
    EXPECT_EQ(next, c.picture) << "the last device pixel ends on the last game pixel";
    const double fair = 256.0 * c.device / c.picture;
    for (int s = 0; s < c.picture; ++s) {
      EXPECT_NEAR(received[static_cast<std::size_t>(s)], fair, 2.0) << c.device << " px, game " << s;
    }
  }
}

TEST(AxisTaps, ExactSharesAndReach) {
  AxisTaps three;  // 2 game pixels over 3 device pixels: the middle one half of each
  three.Build(2, 3);
  ASSERT_EQ(three.taps.size(), 3u);
  EXPECT_EQ(three.taps[0].count, 1);
  EXPECT_EQ(three.taps[1].first, 0);
  EXPECT_EQ(three.taps[1].count, 2);
  EXPECT_EQ(three.share[three.taps[1].weights], 128);
  EXPECT_EQ(three.taps[2].first, 1);
  AxisTaps two;  // 3 game pixels over 2: two thirds and one third each
  two.Build(3, 2);
  ASSERT_GE(two.share.size(), 4u);
  EXPECT_EQ(std::vector<std::uint16_t>(two.share.begin(), two.share.begin() + 4),
            (std::vector<std::uint16_t>{171, 85, 85, 171}));

  struct Reach {
    const AxisTaps* axis;
    int first, last, from, to;
  };
  AxisTaps doubled;
  doubled.Build(600, 1200);
  for (const Reach r : {Reach{&doubled, 10, 12, 20, 24}, Reach{&doubled, 0, 600, 0, 1200},
                        Reach{&three, 0, 1, 0, 2}, Reach{&three, 1, 2, 1, 3},
                        Reach{&two, 1, 2, 0, 2}, Reach{&two, 2, 3, 1, 2}}) {
    int from = -1, to = -1;
    r.axis->Reach(r.first, r.last, from, to);
    EXPECT_EQ(from, r.from) << r.first << ".." << r.last;
    EXPECT_EQ(to, r.to) << r.first << ".." << r.last;
  }
}

// A picture smoothed in both directions: one colour stays exactly that colour, the channels never
// run into each other, and a whole share is the game pixel itself.
TEST(Smoothing, BlendsEachChannelByItsShare) {
  auto smooth = [](const std::vector<std::uint32_t>& picture, int w, int h, int dw, int dh) {
    AxisTaps across, down;
    across.Build(w, dw);
    down.Build(h, dh);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(dw) * dh);
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(h),
                                                 std::vector<std::uint32_t>(dw));
    for (int y = 0; y < h; ++y) {
      host::sdl::SmoothRow(picture.data() + static_cast<std::size_t>(y) * w, across, 0, dw,
                           rows[y].data());
    }
    for (int d = 0; d < dh; ++d) {
      const AxisTaps::Tap& tap = down.taps[d];
      std::vector<const std::uint32_t*> taps;
      for (int k = 0; k < tap.count; ++k) taps.push_back(rows[tap.first + k].data());
      host::sdl::BlendRows(taps.data(), down.share.data() + tap.weights, tap.count, dw,
                           out.data() + static_cast<std::size_t>(d) * dw);
    }
    return out;
  };
  const std::vector<std::uint32_t> grey(600 * 513, 0x123456);
  for (const std::uint32_t pixel : smooth(grey, 600, 513, 468, 400)) ASSERT_EQ(pixel, 0x123456u);

  // Red beside blue over three device pixels: the middle one half of each, no green from a carry.
  EXPECT_EQ(smooth({0xFF0000, 0x0000FF}, 2, 1, 3, 1),
            (std::vector<std::uint32_t>{0xFF0000, 0x800080, 0x0000FF}));
  // White over black, three rows into two: two thirds and one third.
  EXPECT_EQ(smooth({0xFFFFFF, 0xFFFFFF, 0x000000}, 1, 3, 1, 2),
            (std::vector<std::uint32_t>{0xFFFFFF, 0x555555}));
  EXPECT_EQ(smooth({0x00FF00, 0x000000}, 2, 1, 4, 1),
            (std::vector<std::uint32_t>{0x00FF00, 0x00FF00, 0, 0}))
      << "a whole factor takes every game pixel whole";
}

// Every smoothed pixel, eight at a time where the processor allows it or one by one, is each
// channel's sum of shares rounded: for sizes the desktop meets, stretches that start and end
// anywhere (at a multiple of eight or not), and pixels of every value.
TEST(Smoothing, EveryPixelIsItsChannelsRoundedSumOfShares) {
  auto expected = [](const std::uint32_t* const* pixels, const std::uint16_t* shares, int count) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      std::uint32_t sum = 128;
      for (int k = 0; k < count; ++k) sum += ((*pixels[k] >> shift) & 0xFF) * shares[k];
      out |= (sum >> 8) << shift;
    }
    return out;
  };
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;  // 24 bits: a pixel
  };
  struct Case {
    int picture, device, from, to;
  };
  const Case cases[] = {{600, 1684, 0, 1684}, {600, 1684, 5, 1000}, {513, 1440, 3, 11},
                        {600, 1263, 17, 18},  {600, 1198, 0, 7},    {600, 468, 1, 467},
                        {513, 400, 0, 400},   {600, 1800, 9, 1791},  {600, 1684, 48, 1677},
                        {600, 1263, 16, 1263}};
  for (const Case& c : cases) {
    AxisTaps axis;
    axis.Build(c.picture, c.device);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(c.picture));
    for (std::uint32_t& pixel : row) pixel = next();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(c.to - c.from));
    host::sdl::SmoothRow(row.data(), axis, c.from, c.to, out.data());
    for (int d = c.from; d < c.to; ++d) {
      const AxisTaps::Tap& tap = axis.taps[static_cast<std::size_t>(d)];
      std::vector<const std::uint32_t*> taps;
      for (int k = 0; k < tap.count; ++k) taps.push_back(&row[static_cast<std::size_t>(tap.first + k)]);
      ASSERT_EQ(out[static_cast<std::size_t>(d - c.from)],
                expected(taps.data(), axis.share.data() + tap.weights, tap.count))
          << c.picture << " to " << c.device << ", device pixel " << d;
    }
    // Rows blended down by the shares of each device row that takes two, three or more.
    std::vector<std::vector<std::uint32_t>> rows(4, std::vector<std::uint32_t>(37));
    for (auto& r : rows) {
      for (std::uint32_t& pixel : r) pixel = next();
    }
    const std::uint32_t* tapRows[4] = {rows[0].data(), rows[1].data(), rows[2].data(),
                                       rows[3].data()};
    for (int d = 0; d < c.device; ++d) {
      const AxisTaps::Tap& tap = axis.taps[static_cast<std::size_t>(d)];
      if (tap.count > 4) continue;
      const std::uint16_t* shares = axis.share.data() + tap.weights;
      std::vector<std::uint32_t> blended(37);
      host::sdl::BlendRows(tapRows, shares, tap.count, 37, blended.data());
      for (int i = 0; i < 37; ++i) {
        const std::uint32_t* column[4] = {&rows[0][i], &rows[1][i], &rows[2][i], &rows[3][i]};
        ASSERT_EQ(blended[static_cast<std::size_t>(i)], expected(column, shares, tap.count))
            << c.picture << " to " << c.device << ", device row " << d << ", pixel " << i;
      }
    }
  }
}

}  // namespace
