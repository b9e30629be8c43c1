#include <algorithm>
#include <atomic>

#include "host/host.h"

namespace host {

Colour QBColor(int index) {
  static constexpr Colour kPalette[16] = {
      Rgb(0, 0, 0),       Rgb(0, 0, 128),   Rgb(0, 128, 0),   Rgb(0, 128, 128),
      Rgb(128, 0, 0),     Rgb(128, 0, 128), Rgb(128, 128, 0), Rgb(192, 192, 192),
      Rgb(128, 128, 128), Rgb(0, 0, 255),   Rgb(0, 255, 0),   Rgb(0, 255, 255),
      Rgb(255, 0, 0),     Rgb(255, 0, 255), Rgb(255, 255, 0), Rgb(255, 255, 255)};
  return kPalette[index & 15];
}

std::uint64_t Picture::NextStamp() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Picture::Resize(int width, int height, Colour fill) {
  const int w = std::max(0, width);
  const int h = std::max(0, height);
  // The size changes only once the pixels are there: a failed allocation leaves the picture as
  // it was.
  pixels_.assign(static_cast<std::size_t>(w) * h, fill);
  width_ = w;
  height_ = h;
  stamp_ = NextStamp();
  drawn_ = false;
}

void Picture::BitBlt(const Picture& source, int x, int y) {
  // Clip in 64 bits: positions far outside the playfield must not overflow.
  const long long left = std::max<long long>(0, x);
  const long long top = std::max<long long>(0, y);
  const long long right = std::min<long long>(width_, static_cast<long long>(x) + source.width_);
  const long long bottom =
      std::min<long long>(height_, static_cast<long long>(y) + source.height_);
  if (left >= right || top >= bottom) return;
  drawn_ = true;
  for (long long row = top; row < bottom; ++row) {
    const Colour* from = source.Row(static_cast<int>(row - y)) + (left - x);
    std::copy(from, from + (right - left), RawRow(static_cast<int>(row)) + left);
  }
}

void Picture::FillBox(int x1, int y1, int x2, int y2, Colour colour) {
  const long long left = std::max<long long>(0, x1);
  const long long top = std::max<long long>(0, y1);
  const long long right = std::min<long long>(width_ - 1LL, x2);
  const long long bottom = std::min<long long>(height_ - 1LL, y2);
  if (left > right || top > bottom) return;
  stamp_ = NextStamp();
  for (long long row = top; row <= bottom; ++row) {
    Colour* line = RawRow(static_cast<int>(row));
    std::fill(line + left, line + right + 1, colour);
  }
}

std::uint64_t Picture::Hash() const {
  std::uint64_t hash = 1469598103934665603ULL;
  for (Colour pixel : pixels_) {
    for (int shift = 0; shift < 24; shift += 8) {
      hash ^= (pixel >> shift) & 0xFF;
      hash *= 1099511628211ULL;
    }
  }
  return hash;
}

}  // namespace host
