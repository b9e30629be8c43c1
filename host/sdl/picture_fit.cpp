#include "host/sdl/picture_fit.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BELLFIRE_WIDE_SMOOTHING 1
#endif

namespace host::sdl {

PictureFit FitPicture(int windowW, int windowH, int pictureW, int pictureH, Scale mode) {
  PictureFit fit;
  if (pictureW <= 0 || pictureH <= 0) return fit;
  fit.pictureW = pictureW;
  fit.pictureH = pictureH;
  windowW = std::max(1, windowW);
  windowH = std::max(1, windowH);
  const int whole = std::min(windowW / pictureW, windowH / pictureH);
  if (mode == Scale::Integer && whole >= 1) {
    fit.scale = whole;
    fit.w = pictureW * whole;
    fit.h = pictureH * whole;
  } else {
    // As large as the window allows with the picture's shape: the narrower side decides.
    const long long across = static_cast<long long>(windowW) * pictureH;
    const long long down = static_cast<long long>(windowH) * pictureW;
    if (across <= down) {
      fit.w = windowW;
      fit.h = static_cast<int>((2LL * windowW * pictureH + pictureW) / (2LL * pictureW));
    } else {
      fit.h = windowH;
      fit.w = static_cast<int>((2LL * windowH * pictureW + pictureH) / (2LL * pictureH));
    }
    fit.w = std::clamp(fit.w, 1, windowW);
    fit.h = std::clamp(fit.h, 1, windowH);
    // The whole factor the picture is enlarged by before it is smoothed down to that size.
    fit.scale = std::max({1, (fit.w + pictureW - 1) / pictureW, (fit.h + pictureH - 1) / pictureH});
  }
  fit.x = (windowW - fit.w) / 2;
  fit.y = (windowH - fit.h) / 2;
  return fit;
}

PictureFit FitPictureFullscreen(int screenW, int screenH, int pictureW, int pictureH,
                                Scale mode) {
  const PictureFit whole = FitPicture(screenW, screenH, pictureW, pictureH, mode);
  if (mode == Scale::Integer && whole.Whole() && whole.scale < 2) {
    return FitPicture(screenW, screenH, pictureW, pictureH, Scale::Fit);
  }
  return whole;
}

bool WindowToPicture(const PictureFit& fit, int x, int y, int& pictureX, int& pictureY) {
  if (fit.w <= 0 || fit.h <= 0) return false;
  if (x < fit.x || y < fit.y || x >= fit.x + fit.w || y >= fit.y + fit.h) return false;
  // The game pixel that covers the middle of the device pixel: the one drawn there, or in a
  // smoothed picture the one with the largest share of it.
  pictureX = static_cast<int>((2LL * (x - fit.x) + 1) * fit.pictureW / (2LL * fit.w));
  pictureY = static_cast<int>((2LL * (y - fit.y) + 1) * fit.pictureH / (2LL * fit.h));
  return true;
}

void AxisTaps::Build(int pictureSize, int deviceSize) {
  taps.assign(static_cast<std::size_t>(std::max(0, deviceSize)), Tap{});
  share.clear();
  most = 0;
  if (pictureSize <= 0 || deviceSize <= 0) return;
  // In units of 1 / (pictureSize × deviceSize): device pixel d spans [d P, (d + 1) P), game pixel
  // s spans [s D, (s + 1) D). Shares are rounded on the running sum, so they add up to 256.
  const long long P = pictureSize, D = deviceSize;
  for (int d = 0; d < deviceSize; ++d) {
    const long long begin = d * P, end = (d + 1) * P;
    Tap& tap = taps[static_cast<std::size_t>(d)];
    tap.weights = static_cast<int>(share.size());
    int given = 0;
    for (long long s = begin / D; s * D < end; ++s) {
      const long long covered = std::min(end, (s + 1) * D) - begin;
      const int upTo = static_cast<int>((covered * 256 + P / 2) / P);
      const int part = upTo - given;
      given = upTo;
      if (part == 0) continue;  // a sliver that rounds to nothing
      if (tap.count == 0) tap.first = static_cast<int>(s);
      // Skipped slivers only ever lie at the ends, so the game pixels stay consecutive.
      tap.count = static_cast<int>(s) - tap.first + 1;
      share.push_back(static_cast<std::uint16_t>(part));
    }
    most = std::max(most, tap.count);
  }
  share.push_back(0);  // padding, no tap's
  reachFrom.assign(static_cast<std::size_t>(pictureSize) + 1, deviceSize);
  reachTo.assign(static_cast<std::size_t>(pictureSize) + 1, deviceSize);
  // Taps start and end further on from one device pixel to the next.
  int from = 0, to = 0;
  for (int d = 0; d < deviceSize; ++d) {
    const Tap& tap = taps[static_cast<std::size_t>(d)];
    for (; from < tap.first + tap.count && from <= pictureSize; ++from) {
      reachFrom[static_cast<std::size_t>(from)] = d;
    }
    for (; to <= tap.first && to <= pictureSize; ++to) reachTo[static_cast<std::size_t>(to)] = d;
  }
  firsts.clear();
  lasts.clear();
  firstShares.clear();
  withinEight = false;
  if (most > 2) return;
  for (const Tap& tap : taps) {
    firsts.push_back(tap.first);
    lasts.push_back(tap.first + tap.count - 1);
    firstShares.push_back(share[static_cast<std::size_t>(tap.weights)]);
  }
  withinEight = true;
  for (std::size_t d = 0; d < taps.size(); ++d) {
    const std::size_t end = std::min(d + 7, taps.size() - 1);
    if (lasts[end] - firsts[d] >= 8) withinEight = false;
  }
  blockFirsts.clear();
  blocks.clear();
  if (!withinEight) return;
  const int size = lasts.back() + 1;
  if (size < 8) return;
  for (std::size_t d = 0; d + 8 <= taps.size(); d += 8) {
    const int first = std::min(firsts[d], size - 8);  // the row's last eight at its end
    blockFirsts.push_back(first);
    for (std::size_t i = d; i < d + 8; ++i) blocks.push_back(firsts[i] - first);
    for (std::size_t i = d; i < d + 8; ++i) blocks.push_back(lasts[i] - first);
    for (std::size_t i = d; i < d + 8; ++i) blocks.push_back(firstShares[i] * 0x10001);
    for (std::size_t i = d; i < d + 8; ++i) blocks.push_back((256 - firstShares[i]) * 0x10001);
  }
}

void AxisTaps::Reach(int first, int last, int& from, int& to) const {
  const int size = static_cast<int>(reachFrom.size()) - 1;
  if (first >= 0 && last >= 0 && first <= size && last <= size) {
    from = reachFrom[static_cast<std::size_t>(first)];
    to = std::max(from, reachTo[static_cast<std::size_t>(last)]);
    return;
  }
  const auto begin = taps.begin(), end = taps.end();
  from = static_cast<int>(
      std::partition_point(begin, end, [first](const Tap& t) { return t.first + t.count <= first; }) -
      begin);
  to = static_cast<int>(
      std::partition_point(begin, end, [last](const Tap& t) { return t.first < last; }) - begin);
  if (to < from) to = from;
}

namespace {

// Red and blue side by side in one word, green in another: a weighted sum of up to 256ths of
// 8-bit channels cannot carry from one channel into the next.
inline std::uint32_t Mix(std::uint32_t rb, std::uint32_t g) {
  return (((rb + 0x800080u) >> 8) & 0xFF00FFu) | (((g + 0x8000u) >> 8) & 0x00FF00u);
}

#ifdef BELLFIRE_WIDE_SMOOTHING
// Eight pixels at a time where the processor has 32-byte integer arithmetic: the channels of two
// pixels in 16-bit lanes, a × wa + b × wb + 128 shifted down by 8, exactly as Mix does it (the sum
// is at most 255 × 256 + 128, which a lane holds).
bool HasWideArithmetic() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
const bool g_wide = HasWideArithmetic();

// Four pixels' channels in 16-bit lanes, each with its share: a × wa + b × wb + 128, shifted down.
__attribute__((target("avx2"))) inline __m256i MixLanes(__m256i a, __m256i b, __m256i wa,
                                                         __m256i wb) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, wa),
                                                             _mm256_mullo_epi16(b, wb)),
                                            _mm256_set1_epi16(128)),
                           8);
}

__attribute__((target("avx2"))) inline __m256i MixEight(__m256i a, __m256i b, __m256i wa,
                                                         __m256i wb) {
  const __m256i zero = _mm256_setzero_si256();
  // wa and wb hold each pixel's share in all four of its 16-bit lanes, low and high halves apart.
  const __m256i low = MixLanes(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
                               _mm256_unpacklo_epi16(wa, wa), _mm256_unpacklo_epi16(wb, wb));
  const __m256i high = MixLanes(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
                                _mm256_unpackhi_epi16(wa, wa), _mm256_unpackhi_epi16(wb, wb));
  // The fourth byte of each pixel (unused) comes out as a share of the inputs' own; clear it.
  return _mm256_and_si256(_mm256_packus_epi16(low, high), _mm256_set1_epi32(0x00FFFFFF));
}

// The shares of eight pixels (32-bit lanes, each 0..256) spread so that MixEight finds each
// pixel's share in its lanes: share s in both 16-bit halves of its 32-bit lane.
__attribute__((target("avx2"))) inline __m256i Spread(__m256i shares) {
  return _mm256_or_si256(shares, _mm256_slli_epi32(shares, 16));
}

// Device pixels [d, d + 8) of a row smoothed across into out[0..8), looked up one by one.
__attribute__((target("avx2"))) inline void SmoothEight(const std::uint32_t* source,
                                                        const AxisTaps& across, int size, int d,
                                                        std::uint32_t* out) {
  const int first = std::min(across.firsts[static_cast<std::size_t>(d)], size - 8);
  const __m256i base = _mm256_set1_epi32(first);
  const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + first));
  const __m256i a = _mm256_permutevar8x32_epi32(
      pixels, _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                   across.firsts.data() + d)),
                               base));
  const __m256i b = _mm256_permutevar8x32_epi32(
      pixels, _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                   across.lasts.data() + d)),
                               base));
  const __m256i wa =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(across.firstShares.data() + d));
  const __m256i wb = _mm256_sub_epi32(_mm256_set1_epi32(256), wa);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), MixEight(a, b, Spread(wa), Spread(wb)));
}

// Two game pixels a device pixel at most, and every eight device pixels within eight game pixels
// (see SmoothRow): the eight game pixels from the first one's loaded once (at the row's end its
// last eight), each device pixel's two picked out of them. A stretch of fewer than eight, or a row
// of fewer than eight game pixels, is left to SmoothRow; the last eight of a stretch that is not a
// multiple of eight are done over again with those before. Returns where it stopped.
__attribute__((target("avx2"))) int SmoothRowWide(const std::uint32_t* source,
                                                  const AxisTaps& across, int from, int to,
                                                  std::uint32_t* out) {
  const int size = static_cast<int>(across.lasts.back()) + 1;  // the row's game pixels
  if (size < 8 || to - from < 8) return from;
  int d = from;
  if (d % 8 == 0) {
    // From a multiple of eight on, all of it looked up.
    const std::int32_t* block = across.blocks.data() + 4 * d;
    for (; d + 8 <= to; d += 8, block += 32) {
      const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
          source + across.blockFirsts[static_cast<std::size_t>(d / 8)]));
      const __m256i a = _mm256_permutevar8x32_epi32(
          pixels, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)));
      const __m256i b = _mm256_permutevar8x32_epi32(
          pixels, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 8)));
      _mm256_storeu_si256(
          reinterpret_cast<__m256i*>(out + (d - from)),
          MixEight(a, b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 16)),
                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 24))));
    }
  }
  for (; d + 8 <= to; d += 8) SmoothEight(source, across, size, d, out + (d - from));
  if (d < to) SmoothEight(source, across, size, to - 8, out + (to - 8 - from));
  return to;
}

// Eight pixels of two rows blended by their shares (spread as MixEight takes them).
__attribute__((target("avx2"))) inline void BlendEight(const std::uint32_t* a,
                                                       const std::uint32_t* b, __m256i sa,
                                                       __m256i sb, std::uint32_t* out) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                      MixEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)), sa, sb));
}

// Two rows blended by their shares, eight pixels a step (the last eight of a row that is not a
// multiple of eight done over again with those before); returns where it stopped.
__attribute__((target("avx2"))) int BlendTwoRowsWide(const std::uint32_t* a,
                                                     const std::uint32_t* b, std::uint32_t wa,
                                                     std::uint32_t wb, int count,
                                                     std::uint32_t* out) {
  const __m256i sa = Spread(_mm256_set1_epi32(static_cast<int>(wa)));
  const __m256i sb = Spread(_mm256_set1_epi32(static_cast<int>(wb)));
  if (count < 8) return 0;
  int i = 0;
  for (; i + 8 <= count; i += 8) BlendEight(a + i, b + i, sa, sb, out + i);
  // The last eight again, with the few after them.
  if (i < count) BlendEight(a + count - 8, b + count - 8, sa, sb, out + count - 8);
  return count;
}
#endif

}  // namespace

void SmoothRow(const std::uint32_t* source, const AxisTaps& across, int from, int to,
               std::uint32_t* out) {
  const AxisTaps::Tap* taps = across.taps.data();
  const std::uint16_t* share = across.share.data();
  if (across.most <= 2) {
    // Enlarged, or shrunk by less than half: at most two game pixels a device pixel, taken
    // without a branch (a lone one twice, its second share 0).
    int d = from;
#ifdef BELLFIRE_WIDE_SMOOTHING
    if (g_wide && across.withinEight) {
      d = SmoothRowWide(source, across, from, to, out);
      out += d - from;
    }
#endif
    for (; d < to; ++d) {
      const AxisTaps::Tap& tap = taps[d];
      const std::uint32_t a = source[tap.first], b = source[tap.first + tap.count - 1];
      const std::uint32_t wa = share[tap.weights], wb = 256 - wa;
      *out++ = Mix((a & 0xFF00FFu) * wa + (b & 0xFF00FFu) * wb,
                   (a & 0x00FF00u) * wa + (b & 0x00FF00u) * wb);
    }
    return;
  }
  for (int d = from; d < to; ++d) {
    const AxisTaps::Tap& tap = taps[d];
    const std::uint32_t* p = source + tap.first;
    const std::uint16_t* w = share + tap.weights;
    std::uint32_t rb = 0, g = 0;
    for (int k = 0; k < tap.count; ++k) {
      rb += (p[k] & 0xFF00FFu) * w[k];
      g += (p[k] & 0x00FF00u) * w[k];
    }
    *out++ = Mix(rb, g);
  }
}

void BlendRows(const std::uint32_t* const* rows, const std::uint16_t* shares, int taps, int count,
               std::uint32_t* out) {
  if (taps == 1) {
    std::copy(rows[0], rows[0] + count, out);
    return;
  }
  if (taps == 2) {
    const std::uint32_t* a = rows[0];
    const std::uint32_t* b = rows[1];
    const std::uint32_t wa = shares[0], wb = shares[1];
    int i = 0;
#ifdef BELLFIRE_WIDE_SMOOTHING
    if (g_wide) i = BlendTwoRowsWide(a, b, wa, wb, count, out);
#endif
    for (; i < count; ++i) {
      out[i] = Mix((a[i] & 0xFF00FFu) * wa + (b[i] & 0xFF00FFu) * wb,
                   (a[i] & 0x00FF00u) * wa + (b[i] & 0x00FF00u) * wb);
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    std::uint32_t rb = 0, g = 0;
    for (int k = 0; k < taps; ++k) {
      const std::uint32_t p = rows[k][i];
      rb += (p & 0xFF00FFu) * shares[k];
      g += (p & 0x00FF00u) * shares[k];
    }
    out[i] = Mix(rb, g);
  }
}

}  // namespace host::sdl
