// Output: the composed window picture shown on the display, into the window's own surface, a
// texture of the SDL renderer or the Wayland compositor's buffers, at a whole scale or smoothed to
// a fitted size.
#include "host/sdl/screen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace host::sdl {

namespace {

#ifdef __EMSCRIPTEN__
// In a page, SDL hands the browser the thread after each picture, through a timer that the
// browser holds back 4 ms however short it is asked to be: a stage frame would wait twice, the
// game fall behind. The clock's wait hands it over once a frame already; SDL's own waits (the
// pause's) go on handing it over.
struct NoHandOverAfterPicture {
  NoHandOverAfterPicture() { SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0"); }
  ~NoHandOverAfterPicture() { SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "1"); }
  NoHandOverAfterPicture(const NoHandOverAfterPicture&) = delete;
  NoHandOverAfterPicture& operator=(const NoHandOverAfterPicture&) = delete;
};
#endif

}  // namespace

bool Screen::Refit(int windowW, int windowH) {
  // Fullscreen, or covering the screen as fullscreen does where no window manager grants it.
  int pointsW = 0, pointsH = 0;
  SDL_GetWindowSize(window_, &pointsW, &pointsH);
  const bool coversScreen =
      Fullscreen() || (pointsW >= displayBounds_.w && pointsH >= displayBounds_.h);
  const PictureFit fit =
      coversScreen
          ? FitPictureFullscreen(windowW, windowH, shown_.Width(), shown_.Height(), scaling_)
          : FitPicture(windowW, windowH, shown_.Width(), shown_.Height(), scaling_);
  if (fit == fit_) return false;
  fit_ = fit;
  scaledRow_.assign(static_cast<std::size_t>(shown_.Width()) * fit_.scale, 0);
  if (!fit_.Whole()) {
    across_.Build(fit_.pictureW, fit_.w);
    down_.Build(fit_.pictureH, fit_.h);
    int most = 1;
    for (const AxisTaps::Tap& tap : down_.taps) most = std::max(most, tap.count);
    smoothedAcross_.assign(static_cast<std::size_t>(fit_.w) * shown_.Height(), 0);
    acrossStale_ = true;
    tapRows_.assign(static_cast<std::size_t>(most), nullptr);
  }
  if (renderer_ != nullptr) {
    if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
    enlarged_ = nullptr;
    if (texture_ != nullptr) {
      // Whole: the picture straight to the output, every pixel a block. Smoothed down from below
      // 1x: straight, filtered. Otherwise enlarged by the whole factor first, then filtered down.
      SDL_SetTextureScaleMode(texture_, fit_.Whole() ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      if (!fit_.Whole() && fit_.scale > 1 && SDL_RenderTargetSupported(renderer_) == SDL_TRUE) {
        enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                      fit_.pictureW * fit_.scale, fit_.pictureH * fit_.scale);
        if (enlarged_ != nullptr) {
          SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
          SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
        }
      }
    }
  }
  return true;
}

bool Screen::Present(const Form* form) {
#ifdef __EMSCRIPTEN__
  const NoHandOverAfterPicture noHandOver;
#endif
  if (shown_.Empty()) return false;  // not placed yet
  SDL_Rect area;
  if (!ChangedArea(form, area)) return false;
  if (!windowShown_) {
    // The window appears with its first finished picture.
    if (startFullscreen_) SetFullscreen(true);
    int minimumW = 0, minimumH = 0;
    SDL_GetWindowMinimumSize(window_, &minimumW, &minimumH);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // Set again now that the window is shown: SDL leaves a Wayland window's minimum size, set
    // while it was hidden, unsaid to the compositor.
    if (minimumW > 0 && minimumH > 0) {
      SDL_SetWindowMinimumSize(window_, minimumW - 1, minimumH - 1);
      SDL_SetWindowMinimumSize(window_, minimumW, minimumH);
    }
    windowShown_ = true;
  }
  SDL_Surface* surface = nullptr;
  if (wayland_ != nullptr) {
    // The compositor's buffers: OutputToWayland fits the picture to them itself.
  } else if (renderer_ == nullptr) {
    surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    // A new surface (the window was resized) or a new fit: black around it and all of it drawn.
    if (Refit(surface->w, surface->h) || surface != lastSurface_) showAll_ = true;
    lastSurface_ = surface;
  } else if (texture_ == nullptr) {
    return false;
  }
  if (showAll_) area = SDL_Rect{0, 0, shown_.Width(), shown_.Height()};
  if (surface != nullptr && showAll_) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  const DevicePixels device = surface != nullptr ? PixelsOf(surface) : DevicePixels{};
  const int count = ComposeChanges(form, area, surface != nullptr ? &device : nullptr);
  if (count == 0) return false;
  const bool shown = surface != nullptr    ? OutputToSurface(surface, count)
                     : wayland_ != nullptr ? OutputToWayland(count)
                                           : OutputToRenderer(count);
  showAll_ = !shown;
  return shown;
}

Screen::DevicePixels Screen::PixelsOf(SDL_Surface* surface) {
  return DevicePixels{static_cast<Uint8*>(surface->pixels), surface->pitch,
                      surface->format->format, surface->format->BytesPerPixel};
}

namespace {

// Where device pixel (x, y) lies.
Uint8* DevicePixel(const Screen::DevicePixels& device, int x, int y) {
  return device.pixels + static_cast<std::ptrdiff_t>(y) * device.pitch +
         static_cast<std::ptrdiff_t>(x) * device.bytesPerPixel;
}

// Device pixels from (x, y) on as window picture pixels: only where the device's format is the
// picture's own.
Colour* DeviceRow(const Screen::DevicePixels& device, int x, int y) {
  return reinterpret_cast<Colour*>(DevicePixel(device, x, y));
}

// Pixels of the window picture into a row of the device pixels.
void WriteRow(const Screen::DevicePixels& device, int x, int y, const Colour* pixels, int count) {
  Uint8* target = DevicePixel(device, x, y);
  if (device.format == SDL_PIXELFORMAT_RGB888) {
    std::memcpy(target, pixels, static_cast<std::size_t>(count) * sizeof(Colour));
  } else {
    SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_RGB888, pixels,
                      count * static_cast<int>(sizeof(Colour)), device.format, target,
                      device.pitch);
  }
}

}  // namespace

void Screen::OutputWholeRow(const DevicePixels& device, int y, int x, int w) {
  const int scale = fit_.scale;
  const Colour* source = std::as_const(shown_).Row(y) + x;
  if (scale > 1) {
    Colour* wide = scaledRow_.data();
    for (int i = 0; i < w; ++i) std::fill_n(wide + i * scale, scale, source[i]);
    source = wide;
  }
  for (int k = 0; k < scale; ++k) {
    WriteRow(device, fit_.x + x * scale, fit_.y + y * scale + k, source, w * scale);
  }
}

void Screen::SmoothChangedRows(int upTo) {
  upTo = std::min(upTo, shown_.Height());
  if (smoothedTo_ >= upTo) return;
  const int from = smoothedTo_;
  smoothedTo_ = upTo;
  for (int y = from; y < upTo; ++y) {
    Colour* row = smoothedAcross_.data() + static_cast<std::ptrdiff_t>(y) * fit_.w;
    const Colour* source = std::as_const(shown_).Row(y);
    RowChange& change = rowChanges_[static_cast<std::size_t>(y)];
    const bool changed = change.present == present_;
    for (int k = 0; changed && k < change.count; ++k) {
      const auto& [first, last] = change.spans[static_cast<std::size_t>(k)];
      auto& [left, right] = change.reach[static_cast<std::size_t>(k)];
      across_.Reach(first, last, left, right);
    }
    if (acrossStale_) {
      SmoothRow(source, across_, 0, fit_.w, row);
      continue;
    }
    for (int k = 0; changed && k < change.count; ++k) {
      // From a multiple of eight on (the few pixels more come out as they are), which smooths
      // faster.
      const int left = change.reach[static_cast<std::size_t>(k)].first & ~7;
      const int right = change.reach[static_cast<std::size_t>(k)].second;
      SmoothRow(source, across_, left, right, row + left);
    }
  }
  if (upTo == shown_.Height()) acrossStale_ = false;
}

void Screen::OutputSmoothed(const DevicePixels& device, const SDL_Rect& r, bool all) {
  int top = 0, bottom = 0;
  down_.Reach(r.y, r.y + r.h, top, bottom);
  Colour* out = scaledRow_.data();
  const bool direct = device.format == SDL_PIXELFORMAT_RGB888;
  constexpr int kMost = 2 * RowChange::kMaxSpans;
  for (int d = top; d < bottom; ++d) {
    const AxisTaps::Tap& tap = down_.taps[static_cast<std::size_t>(d)];
    // Its game rows smoothed across just before they are needed, while they are in the cache.
    SmoothChangedRows(tap.first + tap.count);
    // The device pixels that the game columns changed in this present reach, in any of the rows
    // this device row takes (those beside the rectangle included: the device row is then done
    // whole at once), in order and joined where they meet.
    std::array<std::pair<int, int>, kMost> reach{};
    int spans = 0;
    const auto add = [&](int left, int right) {
      if (right <= left) return;
      if (spans == kMost) {
        // Out of room (a picture shrunk, several game rows a device row): one span over all.
        reach[0] = {std::min(reach[0].first, left),
                    std::max(reach[static_cast<std::size_t>(spans - 1)].second, right)};
        for (int i = 1; i < spans; ++i) {
          reach[0].second = std::max(reach[0].second, reach[static_cast<std::size_t>(i)].second);
        }
        spans = 1;
        return;
      }
      int at = spans++;
      for (; at > 0 && reach[static_cast<std::size_t>(at - 1)].first > left; --at) {
        reach[static_cast<std::size_t>(at)] = reach[static_cast<std::size_t>(at - 1)];
      }
      reach[static_cast<std::size_t>(at)] = {left, right};
    };
    if (all) {
      int left = 0, right = 0;
      across_.Reach(r.x, r.x + r.w, left, right);
      add(left, right);
    } else {
      for (int k = 0; k < tap.count; ++k) {
        const RowChange& change = rowChanges_[static_cast<std::size_t>(tap.first + k)];
        if (change.present != present_) continue;
        for (int i = 0; i < change.count; ++i) {
          add(change.reach[static_cast<std::size_t>(i)].first,
              change.reach[static_cast<std::size_t>(i)].second);
        }
      }
    }
    for (int i = 0; i < spans;) {
      const int left = reach[static_cast<std::size_t>(i)].first;
      int right = reach[static_cast<std::size_t>(i)].second;
      for (++i; i < spans && reach[static_cast<std::size_t>(i)].first <= right; ++i) {
        right = std::max(right, reach[static_cast<std::size_t>(i)].second);
      }
      for (int k = 0; k < tap.count; ++k) tapRows_[k] = SmoothedAcross(tap.first + k) + left;
      // In the window's own format the row is blended (or copied) straight into its place.
      Colour* target = direct ? DeviceRow(device, fit_.x + left, fit_.y + d) : out;
      BlendRows(tapRows_.data(), down_.share.data() + tap.weights, tap.count, right - left,
                target);
      if (!direct) WriteRow(device, fit_.x + left, fit_.y + d, out, right - left);
    }
  }
}

bool Screen::OutputToSurface(SDL_Surface* surface, int count) {
  const bool whole = showAll_;
  smoothedTo_ = 0;  // the rows are smoothed across as the device rows that take them are drawn
  const DevicePixels device = PixelsOf(surface);
  for (int i = 0; i < count; ++i) {
    SDL_Rect& r = changed_[i];
    if (fit_.Whole()) {
      // Already there: the rows went straight into the surface as they were composed.
      r = SDL_Rect{fit_.x + r.x * fit_.scale, fit_.y + r.y * fit_.scale, r.w * fit_.scale,
                   r.h * fit_.scale};
      continue;
    }
    OutputSmoothed(device, r);
    r = DeviceArea(r);
  }
  if (!fit_.Whole()) SmoothChangedRows(shown_.Height());
  if (whole) return SDL_UpdateWindowSurface(window_) == 0;
  return SDL_UpdateWindowSurfaceRects(window_, changed_.data(), count) == 0;
}

void Screen::OutputArea(const DevicePixels& device, const SDL_Rect& r) {
  if (fit_.Whole()) {
    for (int y = r.y; y < r.y + r.h; ++y) OutputWholeRow(device, y, r.x, r.w);
  } else {
    OutputSmoothed(device, r, true);
  }
}

SDL_Rect Screen::DeviceArea(const SDL_Rect& r) const {
  if (fit_.Whole()) {
    return SDL_Rect{fit_.x + r.x * fit_.scale, fit_.y + r.y * fit_.scale, r.w * fit_.scale,
                    r.h * fit_.scale};
  }
  int left = 0, right = 0, top = 0, bottom = 0;
  across_.Reach(r.x, r.x + r.w, left, right);
  down_.Reach(r.y, r.y + r.h, top, bottom);
  return SDL_Rect{fit_.x + left, fit_.y + top, right - left, bottom - top};
}

bool Screen::OutputToWayland(int count) {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  int pitch = 0;
  bool stale = true;
  const SDL_Rect* missed = nullptr;
  int missedCount = 0;
  std::uint32_t* pixels = wayland_->Begin(w, h, pitch, stale, missed, missedCount);
  if (pixels == nullptr) return false;  // the compositor holds every buffer: shown all next time
  const bool refitted = Refit(w, h);
  const DevicePixels device{reinterpret_cast<Uint8*>(pixels), pitch, SDL_PIXELFORMAT_RGB888, 4};
  // All of it first: what this buffer missed may lie anywhere.
  smoothedTo_ = 0;
  if (!fit_.Whole()) SmoothChangedRows(shown_.Height());
  const SDL_Rect picture{0, 0, shown_.Width(), shown_.Height()};
  // The picture as on the window's own surface: scaled whole or smoothed, never cut, black around.
  const bool all = showAll_ || refitted || stale;
  if (all) {
    for (int y = 0; y < h; ++y) {
      std::fill_n(pixels + static_cast<std::ptrdiff_t>(y) * (pitch / 4), w, 0u);
    }
    OutputArea(device, picture);
  } else {
    // What this buffer missed while others were shown, then what changed now, row by row.
    for (int i = 0; i < missedCount; ++i) OutputArea(device, Intersect(missed[i], picture));
    for (int i = 0; i < count; ++i) {
      const SDL_Rect& r = changed_[i];
      if (!fit_.Whole()) {
        OutputSmoothed(device, r);
        continue;
      }
      for (int y = r.y; y < r.y + r.h; ++y) {
        const RowChange& change = rowChanges_[static_cast<std::size_t>(y)];
        if (change.present != present_) continue;
        for (int k = 0; k < change.count; ++k) {
          const auto& [from, to] = change.spans[static_cast<std::size_t>(k)];
          OutputWholeRow(device, y, from, to - from);
        }
      }
    }
  }
  // The compositor is told what differs from the buffer it shows now: this present's changes.
  std::array<SDL_Rect, kMaxChanges> games{};
  count = std::clamp(count, 0, kMaxChanges);
  for (int i = 0; i < count; ++i) games[static_cast<std::size_t>(i)] = changed_[static_cast<std::size_t>(i)];
  const int changedCount = count;
  if (all) {
    count = 1;
    changed_[0] = SDL_Rect{0, 0, w, h};
  } else {
    for (int i = 0; i < count; ++i) changed_[i] = DeviceArea(games[static_cast<std::size_t>(i)]);
  }
  // The other buffers miss this present's changes, or all of the picture when it moved.
  wayland_->Commit(changed_.data(), count, games.data(), changedCount, showAll_ || refitted);
  return true;
}

bool Screen::OutputToRenderer(int count) {
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = changed_[i];
    SDL_UpdateTexture(texture_, &r, shown_.Row(r.y) + r.x,
                      shown_.Width() * static_cast<int>(sizeof(Colour)));
  }
  int outputW = 0, outputH = 0;
  SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
  Refit(outputW, outputH);
  const SDL_Rect dst{fit_.x, fit_.y, fit_.w, fit_.h};
  if (enlarged_ != nullptr) {
    // Enlarged by the whole factor (sharp), then smoothed down to the fit by the renderer.
    SDL_SetRenderTarget(renderer_, enlarged_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, enlarged_ != nullptr ? enlarged_ : texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  return true;
}

}  // namespace host::sdl
