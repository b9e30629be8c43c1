// The window picture's place in windows of every size, and window points mapped back onto it.
#include "host/sdl/picture_fit.h"

#include <gtest/gtest.h>

namespace {

using host::sdl::FitPicture;
using host::sdl::PictureFit;
using host::sdl::WindowToPicture;

TEST(PictureFit, LargestWholeScaleThatFitsCentred) {
  struct Case {
    const char* what;
    int windowW, windowH;
    PictureFit expected;
  };
  const Case cases[] = {
      {"the window's own size", 600, 513, {1, 0, 0, 600, 513}},
      {"a double-density window", 1200, 1026, {2, 0, 0, 1200, 1026}},
      {"full HD: the height allows 2", 1920, 1080, {2, 360, 27, 1200, 1026}},
      {"one pixel short of 2", 1199, 1080, {1, 299, 283, 600, 513}},
      {"4K", 3840, 2160, {4, 720, 54, 2400, 2052}},
      {"wide and low: the height decides", 3000, 600, {1, 1200, 43, 600, 513}},
      {"smaller than the picture: top-left, unscaled", 500, 400, {1, 0, 0, 600, 513}},
  };
  for (const Case& c : cases) {
    const PictureFit fit = FitPicture(c.windowW, c.windowH, 600, 513);
    EXPECT_EQ(fit.scale, c.expected.scale) << c.what;
    EXPECT_EQ(fit.x, c.expected.x) << c.what;
    EXPECT_EQ(fit.y, c.expected.y) << c.what;
    EXPECT_EQ(fit.w, c.expected.w) << c.what;
    EXPECT_EQ(fit.h, c.expected.h) << c.what;
  }
}

TEST(PictureFit, WindowPointsMapOntoThePictureAndBesideItOntoNothing) {
  const PictureFit fit = FitPicture(1920, 1080, 600, 513);  // scale 2 at (360, 27)
  struct Case {
    int x, y;
    bool inside;
    int pictureX, pictureY;
  };
  const Case cases[] = {
      {360, 27, true, 0, 0},            // the first device pixel of the first game pixel
      {361, 28, true, 0, 0},            // ...and the last one of its 2 x 2 block
      {362, 27, true, 1, 0},
      {360 + 2 * 582, 27 + 2 * 20, true, 582, 20},  // on the quit button
      {1559, 1052, true, 599, 512},     // the last device pixel
      {359, 500, false, 0, 0},          // the black band left of it
      {1560, 500, false, 0, 0},         // right of it
      {700, 26, false, 0, 0},           // above it
      {700, 1053, false, 0, 0},         // below it
  };
  for (const Case& c : cases) {
    int px = -1, py = -1;
    EXPECT_EQ(WindowToPicture(fit, c.x, c.y, px, py), c.inside) << c.x << "," << c.y;
    if (c.inside) {
      EXPECT_EQ(px, c.pictureX) << c.x << "," << c.y;
      EXPECT_EQ(py, c.pictureY) << c.x << "," << c.y;
    }
  }
}

}  // namespace
