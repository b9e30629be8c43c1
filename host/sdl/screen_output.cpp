// Output: the composed window picture shown on the display, into the window's own surface, a
// texture of the SDL renderer or the Wayland compositor's buffers, at a whole scale or smoothed to
// a fitted size.
#include "host/sdl/screen.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace host::sdl {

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
    // One more than a device row takes: the next row's new game row never pushes out a needed one.
    smoothed_.resize(static_cast<std::size_t>(most) + 1);
    for (SmoothedRow& row : smoothed_) {
      row.row = -1;
      row.pixels.assign(static_cast<std::size_t>(fit_.w), 0);
    }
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
  if (shown_.Empty()) return false;  // not placed yet
  SDL_Rect area;
  if (!ChangedArea(form, area)) return false;
  if (!windowShown_) {
    // The window appears with its first finished picture.
    if (startFullscreen_) SetFullscreen(true);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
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

// Pixels of the window picture into a row of the device pixels.
void WriteRow(const Screen::DevicePixels& device, int x, int y, const Colour* pixels, int count) {
  Uint8* target = device.pixels + static_cast<std::ptrdiff_t>(y) * device.pitch +
                  static_cast<std::ptrdiff_t>(x) * device.bytesPerPixel;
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

const Colour* Screen::SmoothedAcross(int y, int from, int to) {
  const Colour* source = std::as_const(shown_).Row(y);
  for (SmoothedRow& row : smoothed_) {
    if (row.row != y) continue;
    // Smoothed before over another stretch: only what is missing is smoothed now.
    if (from < row.from) SmoothRow(source, across_, from, row.from, row.pixels.data() + from);
    if (to > row.to) SmoothRow(source, across_, row.to, to, row.pixels.data() + row.to);
    row.from = std::min(row.from, from);
    row.to = std::max(row.to, to);
    return row.pixels.data();
  }
  SmoothedRow& row = smoothed_[nextSmoothed_];
  nextSmoothed_ = (nextSmoothed_ + 1) % smoothed_.size();
  row.row = y;
  row.from = from;
  row.to = to;
  SmoothRow(source, across_, from, to, row.pixels.data() + from);
  return row.pixels.data();
}

void Screen::OutputSmoothed(const DevicePixels& device, const SDL_Rect& r) {
  int top = 0, bottom = 0;
  down_.Reach(r.y, r.y + r.h, top, bottom);
  Colour* out = scaledRow_.data();
  for (int d = top; d < bottom; ++d) {
    const AxisTaps::Tap& tap = down_.taps[static_cast<std::size_t>(d)];
    // The game columns that changed in this present in any of the rows this device row takes
    // (those beside the rectangle included: the device row is then done whole at once).
    int first = shown_.Width(), last = 0;
    for (int k = 0; k < tap.count; ++k) {
      const RowChange& change = rowChanges_[static_cast<std::size_t>(tap.first + k)];
      if (change.present != present_) continue;
      first = std::min(first, change.from);
      last = std::max(last, change.to);
    }
    if (first >= last) continue;
    int left = 0, right = 0;
    across_.Reach(first, last, left, right);
    if (right <= left || scaledRow_.size() < static_cast<std::size_t>(right - left)) continue;
    for (int k = 0; k < tap.count; ++k) {
      tapRows_[k] = SmoothedAcross(tap.first + k, left, right) + left;
    }
    BlendRows(tapRows_.data(), down_.share.data() + tap.weights, tap.count, right - left, out);
    WriteRow(device, fit_.x + left, fit_.y + d, out, right - left);
  }
}

bool Screen::OutputToSurface(SDL_Surface* surface, int count) {
  const bool whole = showAll_;
  for (SmoothedRow& row : smoothed_) row.row = -1;  // the shown picture has changed under them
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
    int left = 0, right = 0, top = 0, bottom = 0;
    across_.Reach(r.x, r.x + r.w, left, right);
    down_.Reach(r.y, r.y + r.h, top, bottom);
    r = SDL_Rect{fit_.x + left, fit_.y + top, right - left, bottom - top};
  }
  if (whole) return SDL_UpdateWindowSurface(window_) == 0;
  return SDL_UpdateWindowSurfaceRects(window_, changed_.data(), count) == 0;
}

bool Screen::OutputToWayland(int count) {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  int pitch = 0;
  std::uint32_t* pixels = wayland_->Begin(w, h, pitch);
  if (pixels == nullptr) return false;  // the compositor holds every buffer: shown all next time
  const bool refitted = Refit(w, h);
  // The buffer holds an older picture, or none: all of it is drawn (black around the picture),
  // and the compositor is told only of what changed since the last one shown. Here the picture
  // takes whole factors only: a fitted size, or a window smaller than the picture, shows it at 1x,
  // centred (cut at the window's edges).
  const int scale = fit_.Whole() ? fit_.scale : 1;
  const int pictureX = (w - shown_.Width() * scale) / 2;
  const int pictureY = (h - shown_.Height() * scale) / 2;
  const int stride = pitch / static_cast<int>(sizeof(std::uint32_t));
  const SDL_Rect picture =
      Intersect(SDL_Rect{pictureX, pictureY, shown_.Width() * scale, shown_.Height() * scale},
                SDL_Rect{0, 0, w, h});
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    if (y < picture.y || y >= picture.y + picture.h) {
      std::fill_n(row, w, 0u);
      continue;
    }
    std::fill_n(row, picture.x, 0u);
    std::fill_n(row + picture.x + picture.w, w - picture.x - picture.w, 0u);
    const Colour* source = std::as_const(shown_).Row((y - pictureY) / scale);
    if (scale > 1) {
      if ((y - pictureY) % scale == 0 || y == picture.y) {
        for (int x = 0; x < shown_.Width(); ++x) {
          std::fill_n(scaledRow_.data() + x * scale, scale, source[x]);
        }
      }
      source = scaledRow_.data();
    }
    std::memcpy(row + picture.x, source + (picture.x - pictureX),
                static_cast<std::size_t>(picture.w) * sizeof(Colour));
  }
  if (showAll_ || refitted) {
    count = 1;
    changed_[0] = SDL_Rect{0, 0, w, h};
  } else {
    for (int i = 0; i < count; ++i) {
      const SDL_Rect& r = changed_[i];
      changed_[i] = Intersect(
          SDL_Rect{pictureX + r.x * scale, pictureY + r.y * scale, r.w * scale, r.h * scale},
          picture);
    }
  }
  wayland_->Commit(changed_.data(), count);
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
