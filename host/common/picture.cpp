#include <algorithm>
#include <atomic>

#include "host/checksum.h"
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
  object_.clear();
  width_ = w;
  height_ = h;
  stamp_ = NextStamp();
}

void Picture::BitBlt(const Picture& source, int x, int y) {
  // Clip in 64 bits: positions far outside the playfield must not overflow.
  const long long left = std::max<long long>(0, x);
  const long long top = std::max<long long>(0, y);
  const long long right = std::min<long long>(width_, static_cast<long long>(x) + source.width_);
  const long long bottom =
      std::min<long long>(height_, static_cast<long long>(y) + source.height_);
  if (left >= right || top >= bottom) return;
  stamp_ = NextStamp();
  for (long long row = top; row < bottom; ++row) {
    const Colour* from = source.Row(static_cast<int>(row - y)) + (left - x);
    std::copy(from, from + (right - left), RawRow(static_cast<int>(row)) + left);
  }
}

void Picture::TransparentBlt(const Picture& source, int x, int y) {
  if (source.object_.empty()) {
    BitBlt(source, x, y);
    return;
  }
  const long long left = std::max<long long>(0, x);
  const long long top = std::max<long long>(0, y);
  const long long right = std::min<long long>(width_, static_cast<long long>(x) + source.width_);
  const long long bottom =
      std::min<long long>(height_, static_cast<long long>(y) + source.height_);
  if (left >= right || top >= bottom) return;
  stamp_ = NextStamp();
  for (long long row = top; row < bottom; ++row) {
    const std::size_t from = static_cast<std::size_t>(row - y) * source.width_ + (left - x);
    const Colour* pixel = source.pixels_.data() + from;
    const std::uint8_t* object = source.object_.data() + from;
    Colour* to = RawRow(static_cast<int>(row)) + left;
    for (long long k = 0; k < right - left; ++k) {
      if (object[k] != 0) to[k] = pixel[k];
    }
  }
}

void Picture::FindBackground() {
  // 0: background, 1: object, 2: dark but not yet known to join the edge. Sweeps down and up
  // again carry the background inwards until nothing changes; what stays dark is the object's.
  constexpr std::uint8_t kBackground = 0, kObject = 1, kDark = 2;
  auto dark = [](Colour c) {
    return ((c >> 16) & 0xFF) <= kBackgroundLevel && ((c >> 8) & 0xFF) <= kBackgroundLevel &&
           (c & 0xFF) <= kBackgroundLevel;
  };
  const int w = width_;
  const int h = height_;
  object_.resize(pixels_.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      object_[i] = !dark(pixels_[i]) ? kObject : edge ? kBackground : kDark;
    }
  }
  auto joins = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h &&
           object_[static_cast<std::size_t>(y) * w + x] == kBackground;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint8_t& m = object_[static_cast<std::size_t>(y) * w + x];
        if (m == kDark && (joins(x - 1, y) || joins(x, y - 1))) m = kBackground, changed = true;
      }
    }
    for (int y = h - 1; y >= 0; --y) {
      for (int x = w - 1; x >= 0; --x) {
        std::uint8_t& m = object_[static_cast<std::size_t>(y) * w + x];
        if (m == kDark && (joins(x + 1, y) || joins(x, y + 1))) m = kBackground, changed = true;
      }
    }
  }
  for (std::uint8_t& m : object_) {
    if (m == kDark) m = kObject;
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
  // The playfield hashes have always started from this value, one digit short of the usual
  // start; recorded hashes depend on it.
  std::uint64_t hash = 1469598103934665603ULL;
  for (Colour pixel : pixels_) {
    for (int shift = 0; shift < 24; shift += 8) {
      hash = host::Fnv1aByte(hash, static_cast<unsigned char>((pixel >> shift) & 0xFF));
    }
  }
  return hash;
}

}  // namespace host
