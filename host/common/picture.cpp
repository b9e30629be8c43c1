#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BELLFIRE_WIDE_ROWS 1
#endif

#include "host/checksum.h"
#include "host/host.h"

namespace host {

namespace {

DrawingObserver* g_drawingObserver = nullptr;

// Rows of sprites and erase boxes are short (mostly 100 to 500 bytes), so a call of the C
// library's memset or memmove for each row spends much of its time getting started. Where the
// processor has 32-byte stores, the rows are done here in place: two 32-byte stores a step, one
// more where 32 bytes are left, and a last one that ends with the row (overlapping the one before
// it). Rows shorter than 32 bytes, and processors without them, go to the library.
#ifdef BELLFIRE_WIDE_ROWS
bool HasWideStores() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
const bool g_wideStores = HasWideStores();
constexpr std::size_t kWide = 32;

__attribute__((target("avx2"))) inline void Put(unsigned char* to, __m256i value) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), value);
}
__attribute__((target("avx2"))) inline __m256i Get(const unsigned char* from) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

__attribute__((target("avx2"))) void ZeroRowsWide(Colour* line, std::size_t bytes,
                                                   std::size_t rows, std::size_t step) {
  const __m256i zero = _mm256_setzero_si256();
  for (std::size_t row = 0; row < rows; ++row, line += step) {
    unsigned char* to = reinterpret_cast<unsigned char*>(line);
    std::size_t at = 0;
    for (; at + 2 * kWide <= bytes; at += 2 * kWide) {
      Put(to + at, zero);
      Put(to + at + kWide, zero);
    }
    if (at + kWide <= bytes) {
      Put(to + at, zero);
      at += kWide;
    }
    if (at < bytes) Put(to + bytes - kWide, zero);
  }
}

__attribute__((target("avx2"))) void CopyRowsWide(Colour* target, std::size_t targetStep,
                                                   const Colour* source, std::size_t sourceStep,
                                                   std::size_t bytes, std::size_t rows) {
  for (std::size_t row = 0; row < rows; ++row, target += targetStep, source += sourceStep) {
    unsigned char* to = reinterpret_cast<unsigned char*>(target);
    const unsigned char* from = reinterpret_cast<const unsigned char*>(source);
    std::size_t at = 0;
    for (; at + 2 * kWide <= bytes; at += 2 * kWide) {
      const __m256i first = Get(from + at);
      const __m256i second = Get(from + at + kWide);
      Put(to + at, first);
      Put(to + at + kWide, second);
    }
    if (at + kWide <= bytes) {
      Put(to + at, Get(from + at));
      at += kWide;
    }
    if (at < bytes) Put(to + bytes - kWide, Get(from + bytes - kWide));
  }
}
#endif

// `rows` rows of `bytes` bytes, `step` pixels apart, set to zero.
void ZeroRows(Colour* line, std::size_t bytes, std::size_t rows, std::size_t step) {
#ifdef BELLFIRE_WIDE_ROWS
  if (g_wideStores && bytes >= kWide) {
    ZeroRowsWide(line, bytes, rows, step);
    return;
  }
#endif
  for (std::size_t row = 0; row < rows; ++row, line += step) std::memset(line, 0, bytes);
}

// `rows` rows of `bytes` bytes copied from `source` to `target`, which do not overlap.
void CopyRows(Colour* target, std::size_t targetStep, const Colour* source,
              std::size_t sourceStep, std::size_t bytes, std::size_t rows) {
#ifdef BELLFIRE_WIDE_ROWS
  if (g_wideStores && bytes >= kWide) {
    CopyRowsWide(target, targetStep, source, sourceStep, bytes, rows);
    return;
  }
#endif
  for (std::size_t row = 0; row < rows; ++row, target += targetStep, source += sourceStep) {
    std::memcpy(target, source, bytes);
  }
}

// `rows` rows of `count` pixels of `source` copied onto `target` where `object` (one byte a
// pixel, beside the source's pixels) is not zero; the rest of `target` stays as it was.
void BlendRowsNarrow(Colour* target, std::size_t targetStep, const Colour* source,
                     const std::uint8_t* object, std::size_t sourceStep, std::size_t count,
                     std::size_t rows) {
  for (std::size_t row = 0; row < rows;
       ++row, target += targetStep, source += sourceStep, object += sourceStep) {
    for (std::size_t k = 0; k < count; ++k) {
      if (object[k] != 0) target[k] = source[k];
    }
  }
}

#ifdef BELLFIRE_WIDE_ROWS
// Eight pixels at `at`: the object's bytes (0 or 0xFF) widened to whole pixels choose between
// source and target.
__attribute__((target("avx2"))) inline void BlendEight(Colour* target, const Colour* source,
                                                        const std::uint8_t* object) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(object));
  const __m256i mask = _mm256_cvtepi8_epi32(bytes);
  if (_mm256_testz_si256(mask, mask)) return;  // nothing of the object here
  unsigned char* to = reinterpret_cast<unsigned char*>(target);
  const __m256i under = Get(to);
  const __m256i over = Get(reinterpret_cast<const unsigned char*>(source));
  Put(to, _mm256_blendv_epi8(under, over, mask));
}

// Eight pixels a step; a row's last step ends with the row, over pixels the step before it did
// (doing them again gives them the same value).
__attribute__((target("avx2"))) void BlendRowsWide(Colour* target, std::size_t targetStep,
                                                    const Colour* source,
                                                    const std::uint8_t* object,
                                                    std::size_t sourceStep, std::size_t count,
                                                    std::size_t rows) {
  constexpr std::size_t kStep = 8;
  for (std::size_t row = 0; row < rows;
       ++row, target += targetStep, source += sourceStep, object += sourceStep) {
    std::size_t at = 0;
    for (; at + kStep <= count; at += kStep) BlendEight(target + at, source + at, object + at);
    if (at < count) {
      const std::size_t last = count - kStep;
      BlendEight(target + last, source + last, object + last);
    }
  }
}
#endif

// Narrow rows (fewer than eight pixels of the object) done eight pixels at a time all the same,
// as a window of the copy's columns that holds them: `target`, `source` and `object` point at the
// window's first column, which the caller has placed so that all eight lie inside the copy. The
// pixels of the window outside the object's columns are background, and stay as they were.
bool BlendWindows(Colour* target, std::size_t targetStep, const Colour* source,
                  const std::uint8_t* object, std::size_t sourceStep, std::size_t rows) {
#ifdef BELLFIRE_WIDE_ROWS
  if (g_wideStores) {
    for (std::size_t row = 0; row < rows;
         ++row, target += targetStep, source += sourceStep, object += sourceStep) {
      BlendEight(target, source, object);
    }
    return true;
  }
#endif
  (void)target, (void)targetStep, (void)source, (void)object, (void)sourceStep, (void)rows;
  return false;
}

void BlendRows(Colour* target, std::size_t targetStep, const Colour* source,
               const std::uint8_t* object, std::size_t sourceStep, std::size_t count,
               std::size_t rows) {
#ifdef BELLFIRE_WIDE_ROWS
  if (g_wideStores && count >= 8) {
    BlendRowsWide(target, targetStep, source, object, sourceStep, count, rows);
    return;
  }
#endif
  BlendRowsNarrow(target, targetStep, source, object, sourceStep, count, rows);
}

}  // namespace

void ObserveDrawing(DrawingObserver* observer) { g_drawingObserver = observer; }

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
  spans_.clear();
  width_ = w;
  height_ = h;
  stamp_ = NextStamp();
  drawn_ = false;
}

Picture::Span Picture::CopySpan(const Picture& source, int x, int y) const {
  // Clip in 64 bits: positions far outside the playfield must not overflow.
  Span s;
  s.left = std::max<long long>(0, x);
  s.top = std::max<long long>(0, y);
  s.right = std::min<long long>(width_, static_cast<long long>(x) + source.width_);
  s.bottom = std::min<long long>(height_, static_cast<long long>(y) + source.height_);
  return s;
}

void Picture::BitBlt(const Picture& source, int x, int y) {
  const auto [left, top, right, bottom] = CopySpan(source, x, y);
  if (left >= right || top >= bottom) return;
  drawn_ = true;
  // Row by row, with the pointers and steps in locals (the copy cannot change them).
  const std::size_t count = static_cast<std::size_t>(right - left);
  const std::size_t fromStep = static_cast<std::size_t>(source.width_);
  const std::size_t toStep = static_cast<std::size_t>(width_);
  const Colour* from = source.Row(static_cast<int>(top - y)) + (left - x);
  Colour* to = RawRow(static_cast<int>(top)) + left;
  const std::size_t rows = static_cast<std::size_t>(bottom - top);
  if (&source != this) {
    CopyRows(to, toStep, from, fromStep, count * sizeof(Colour), rows);
  } else {
    // A picture onto itself: rows may overlap, and are copied top to bottom as they were.
    for (std::size_t row = 0; row < rows; ++row, from += fromStep, to += toStep) {
      std::memmove(to, from, count * sizeof(Colour));
    }
  }
  if (g_drawingObserver != nullptr) {
    g_drawingObserver->Copied(*this, static_cast<int>(left), static_cast<int>(top),
                              static_cast<int>(right - left), static_cast<int>(bottom - top),
                              source, static_cast<int>(left - x), static_cast<int>(top - y));
  }
}

void Picture::TransparentBlt(const Picture& source, int x, int y) {
  if (source.object_.empty()) {
    BitBlt(source, x, y);
    return;
  }
  const auto [left, top, right, bottom] = CopySpan(source, x, y);
  if (left >= right || top >= bottom) return;
  drawn_ = true;
  // Row by row, only the columns between the object's first and last pixel: copied as they are
  // where the object fills them, chosen pixel by pixel where it does not. Rows after one another
  // with the same columns go in one call.
  const long long firstColumn = left - x;
  const long long endColumn = right - x;
  const std::size_t sourceWidth = static_cast<std::size_t>(source.width_);
  const std::size_t targetWidth = static_cast<std::size_t>(width_);
  for (long long row = top; row < bottom;) {
    const long long sourceRow = row - y;
    const ObjectSpan& span = source.spans_[static_cast<std::size_t>(sourceRow)];
    long long rows = 1;
    while (row + rows < bottom) {
      const ObjectSpan& next = source.spans_[static_cast<std::size_t>(sourceRow + rows)];
      if (next.first != span.first || next.end != span.end || next.solid != span.solid) break;
      ++rows;
    }
    const long long first = std::max<long long>(span.first, firstColumn);
    const long long end = std::min<long long>(span.end, endColumn);
    if (first < end) {
      const std::size_t from = static_cast<std::size_t>(sourceRow) * sourceWidth +
                               static_cast<std::size_t>(first);
      Colour* to = RawRow(static_cast<int>(row)) + (x + first);
      const std::size_t count = static_cast<std::size_t>(end - first);
      constexpr long long kWindow = 8;
      const long long window =
          std::max(firstColumn, std::min(first, endColumn - kWindow));  // the window's column
      if (count < kWindow && endColumn - firstColumn >= kWindow &&
          BlendWindows(to - (first - window), targetWidth,
                       source.pixels_.data() + (from - (first - window)),
                       source.object_.data() + (from - (first - window)), sourceWidth,
                       static_cast<std::size_t>(rows))) {
        // done
      } else if (span.solid) {
        CopyRows(to, targetWidth, source.pixels_.data() + from, sourceWidth,
                 count * sizeof(Colour), static_cast<std::size_t>(rows));
      } else {
        BlendRows(to, targetWidth, source.pixels_.data() + from, source.object_.data() + from,
                  sourceWidth, count, static_cast<std::size_t>(rows));
      }
    }
    row += rows;
  }
  if (g_drawingObserver != nullptr) {
    g_drawingObserver->Copied(*this, static_cast<int>(left), static_cast<int>(top),
                              static_cast<int>(right - left), static_cast<int>(bottom - top),
                              source, static_cast<int>(left - x), static_cast<int>(top - y));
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
  // The object's pixels as 0xFF, so that a copy can widen them into masks of whole pixels.
  for (std::uint8_t& m : object_) m = m == kBackground ? 0 : 0xFF;
  spans_.assign(static_cast<std::size_t>(h), ObjectSpan{0, 0, true});
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = object_.data() + static_cast<std::size_t>(y) * w;
    int first = 0;
    while (first < w && row[first] == 0) ++first;
    int end = w;
    while (end > first && row[end - 1] == 0) --end;
    ObjectSpan& span = spans_[static_cast<std::size_t>(y)];
    span.first = first;
    span.end = end;
    span.solid = std::find(row + first, row + end, 0) == row + end;
  }
}

void Picture::FillBox(int x1, int y1, int x2, int y2, Colour colour) {
  const long long left = std::max<long long>(0, x1);
  const long long top = std::max<long long>(0, y1);
  const long long right = std::min<long long>(width_ - 1LL, x2);
  const long long bottom = std::min<long long>(height_ - 1LL, y2);
  if (left > right || top > bottom) return;
  drawn_ = true;
  const std::size_t count = static_cast<std::size_t>(right - left + 1);
  Colour* line = RawRow(static_cast<int>(top)) + left;
  const std::size_t stride = static_cast<std::size_t>(width_);
  if (colour == 0) {
    // Black, the colour of every erase box: all bytes zero, filled at full memory speed (boxes
    // as wide as the picture in one go).
    const std::size_t rows = static_cast<std::size_t>(bottom - top + 1);
    if (count == stride) {
      std::memset(line, 0, count * rows * sizeof(Colour));
    } else {
      ZeroRows(line, count * sizeof(Colour), rows, stride);
    }
  } else {
    for (long long row = top; row <= bottom; ++row, line += stride) {
      std::fill(line, line + count, colour);
    }
  }
  if (g_drawingObserver != nullptr) {
    g_drawingObserver->Filled(*this, static_cast<int>(left), static_cast<int>(top),
                              static_cast<int>(count), static_cast<int>(bottom - top + 1), colour);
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
