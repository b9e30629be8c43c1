// Where the window picture goes in a window of any size, and how it is scaled to get there.
//
// Whole-factor scaling (the default) enlarges the picture by the largest whole factor that fits:
// every game pixel a square block of device pixels, crisp, centred, black around it. Fitted scaling
// fills the window as far as the picture's shape allows. Any size that is not a whole multiple of
// the picture (fitted, or a window smaller than the picture in either mode, which is never cropped)
// is the picture enlarged by the next whole factor and smoothed down from there: each device pixel
// the average of the enlarged pixels it covers, so the pixels stay sharp with soft edges only
// where two of them meet.
#pragma once

#include <cstdint>
#include <vector>

namespace host::sdl {

// How the picture fills a window larger or smaller than it.
enum class Scale {
  Integer,  // the largest whole factor that fits (crisp pixels); scaled down below 1x
  Fit,      // the largest size that keeps the aspect: sharp up to a whole factor, then smooth
};

struct PictureFit {
  int scale = 1;      // the whole factor the picture is enlarged by (before any smoothing down)
  int x = 0, y = 0;   // the picture's top-left corner in the window (device pixels)
  int w = 0, h = 0;   // its size there
  int pictureW = 0, pictureH = 0;  // the picture's own size (game pixels)

  // Every game pixel exactly a scale × scale block: no smoothing.
  bool Whole() const { return w == pictureW * scale && h == pictureH * scale; }
  bool operator==(const PictureFit&) const = default;
};

PictureFit FitPicture(int windowW, int windowH, int pictureW, int pictureH,
                      Scale mode = Scale::Integer);
// The same for a window that covers the screen: whole factors when at least 2 fits, else fitted
// (a screen lower than twice the picture would show it at 1x in a sea of black).
PictureFit FitPictureFullscreen(int screenW, int screenH, int pictureW, int pictureH,
                                Scale mode = Scale::Integer);

// The picture pixel under a window point; false for a point beside the picture.
bool WindowToPicture(const PictureFit& fit, int x, int y, int& pictureX, int& pictureY);

// The game pixels that make up each device pixel along one axis of a smoothed picture, with their
// shares in 256ths (summing to 256). Built when the fit changes, read for every pixel drawn.
struct AxisTaps {
  struct Tap {
    int first = 0;    // the first game pixel
    int count = 0;    // how many, from `first` on
    int weights = 0;  // where their shares begin in `share`
  };
  std::vector<Tap> taps;  // one per device pixel
  std::vector<std::uint16_t> share;  // (and one more at the end, 0, no tap's)
  int most = 0;  // the most game pixels any device pixel takes
  // Where no device pixel takes more than two: each one's first and last game pixel and the
  // first's share, side by side for eight at a time; and whether every eight device pixels in a
  // row take game pixels within eight of the first one's (the picture is enlarged enough).
  std::vector<std::int32_t> firsts, lasts, firstShares;
  bool withinEight = false;
  // With withinEight, for the eight device pixels from each multiple of eight on: the first one's
  // first game pixel (at the row's end the first of its last eight), and 32 numbers: where each
  // one's first and last game pixel lie among the eight from there, then their shares in both
  // 16-bit halves of a 32-bit number.
  std::vector<std::int32_t> blockFirsts, blocks;
  // Reach's answers for every game pixel from 0 to the picture's size: the first device pixel that
  // uses game pixel g or one after it, and the first that uses only game pixels from g on.
  std::vector<std::int32_t> reachFrom, reachTo;

  void Build(int pictureSize, int deviceSize);
  // The device pixels [from, to) that use any of the game pixels [first, last).
  void Reach(int first, int last, int& from, int& to) const;
};

// Device pixels [from, to) of a row smoothed across from game row `source`, into out[0..to-from).
void SmoothRow(const std::uint32_t* source, const AxisTaps& across, int from, int to,
               std::uint32_t* out);
// out[i] = the sum over k < taps of rows[k][i] × shares[k] / 256, for i < count: a device row
// smoothed down from the rows (already smoothed across) that its vertical tap names.
void BlendRows(const std::uint32_t* const* rows, const std::uint16_t* shares, int taps, int count,
               std::uint32_t* out);

}  // namespace host::sdl
