// The window: opened, placed by the forms, fullscreen or not, its cursor and its icon, and what
// the mouse points at in it. Composing the form is in screen_compose.cpp, showing it in
// screen_output.cpp.
#include "host/sdl/screen.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "assets/builtin_pictures.h"
#include "host/sdl/desktop_scale.h"

namespace host::sdl {

namespace {

constexpr int kTwipsPerPixelAt96 = 15;
// The smallest window: half the game's window in each direction.
constexpr int kMinimumWidth = 300;
constexpr int kMinimumHeight = 257;

// The game's layout is in 96 dpi pixels; a denser display shows each of them as the nearest whole
// block of device pixels (2 × 2 from 144 dpi on), so the picture stays crisp, as long as the
// window still fits on the display.
int WholeScale(int factor, int displayW, int displayH) {
  int scale = std::max(1, factor);
  while (scale > 1 && (600 * scale > displayW || 513 * scale > displayH)) --scale;
  return scale;
}

// SDL's reason for the last failure, or what was being done when SDL gave none.
std::string Reason(const char* doing) {
  const char* error = SDL_GetError();
  return error != nullptr && *error != '\0' ? std::string(error) : std::string(doing);
}

std::int64_t RealNanos() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The ship icon in the task bar and Alt+Tab (X11's _NET_WM_ICON; a Wayland desktop takes the
// icon of the menu entry that the window's app id names).
void SetIcon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<unsigned char*>(assets::kWindowIconRgba), assets::kWindowIconSize,
      assets::kWindowIconSize, 32, assets::kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;  // no icon is no reason not to play
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

bool Screen::Open(const Settings& settings, std::string& error) {
  startFullscreen_ = settings.fullscreen;
  SDL_ClearError();
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    error = "cannot open a display: " + Reason("the display reports no screen");
    return false;
  }
  displayW_ = mode.w;
  displayH_ = mode.h;
  if (SDL_GetDisplayBounds(0, &displayBounds_) != 0) {
    displayBounds_ = SDL_Rect{0, 0, mode.w, mode.h};
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool wayland = driver != nullptr && std::strcmp(driver, "wayland") == 0;
  // Wayland sizes windows in the desktop's points, which its output scale turns into pixels: the
  // window takes the game's size in points and draws at the output's own pixels (below). Other
  // displays size windows in pixels: the density SDL finds, or else the desktop's own scale.
  int factor = 1;
  if (!wayland) {
    float dpi = 0.0f;
    if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) == 0 && dpi > 0.0f) {
      factor = FactorOfDpi(dpi);
    } else if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
      factor = X11DesktopScale();
    }
  }
  scale_ = WholeScale(factor, displayW_, displayH_);

  // With the desktop's frame (borderless, as it always was, when the player asks). Listed in the
  // task bar, the pager and Alt+Tab unless the player asks for the unlisted window. High-density: the window's pixels are the display's own (more
  // than its points on a scaled Wayland output), so the picture is scaled up crisply by a whole
  // factor here, never blurred by the desktop.
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.borderless) flags |= SDL_WINDOW_BORDERLESS;
  if (!settings.taskbar) flags |= SDL_WINDOW_SKIP_TASKBAR;
  window_ = SDL_CreateWindow("Bellfire", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             600 * scale_, 513 * scale_, flags);
  if (window_ == nullptr) {
    error = "cannot open a window: " + Reason("the display refused a window of 600 × 513");
    return false;
  }
  // Smaller than this the picture, scaled down to fit, would no longer be readable.
  SDL_SetWindowMinimumSize(window_, kMinimumWidth * scale_, kMinimumHeight * scale_);
  // The window picture is drawn by the CPU either way; the window's own surface shows it without
  // a GPU (or a GL rasteriser standing in for one), on Wayland the compositor's shared memory. A
  // renderer only when one is asked for, or where neither is to be had.
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (asked != nullptr && *asked != '\0') {
    // The clock paces the game; presenting never waits for the display.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
      error = std::string("cannot draw into the window with ") + asked + ": " +
              Reason("SDL has no renderer of that name for this display");
      return false;
    }
  } else {
    if (wayland) {
      wayland_ = std::make_unique<WaylandOutput>();
      if (!wayland_->Open(window_)) wayland_.reset();
    }
    if (wayland_ == nullptr && SDL_GetWindowSurface(window_) == nullptr) {
      const std::string noSurface = Reason("the display gives the window no surface of its own");
      SDL_ClearError();
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
      if (renderer_ == nullptr) {
        error = "cannot draw into the window: " + noSurface + ", and no renderer either: " +
                Reason("SDL found none that works on this display");
        return false;
      }
    }
  }
  // After the renderer: SDL may make the window anew for one.
  SetIcon(window_);
  cursor_.Moved(RealNanos());
  fonts_ = std::make_unique<Fonts>();
  return true;
}

Screen::~Screen() {
  Forget();
  for (SDL_Surface* text : keyHelpText_) {
    if (text != nullptr) SDL_FreeSurface(text);
  }
  fonts_.reset();
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  wayland_.reset();  // its buffers go before the window's surface
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

int Screen::ScreenWidthTwips() const { return displayW_ * kTwipsPerPixelAt96 / scale_; }
int Screen::ScreenHeightTwips() const { return displayH_ * kTwipsPerPixelAt96 / scale_; }

void Screen::Place(const Form& form) {
  const int w = form.Width / kTwipsPerPixelAt96;
  const int h = form.Height / kTwipsPerPixelAt96;
  if (w <= 0 || h <= 0) return;  // shown before it is placed: wait for the placement
  // Only a new placement moves the window: one that the desktop resized or maximised keeps its
  // size from screen to screen. In fullscreen the placement waits for the return to the window.
  const SDL_Rect placement{displayBounds_.x + form.Left * scale_ / kTwipsPerPixelAt96,
                           displayBounds_.y + form.Top * scale_ / kTwipsPerPixelAt96, w * scale_,
                           h * scale_};
  if (placement.x != placed_.x || placement.y != placed_.y || placement.w != placed_.w ||
      placement.h != placed_.h) {
    placed_ = placement;
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) == 0) {
      normal_ = placement;
    }
#ifndef __EMSCRIPTEN__
    // (A page's canvas takes the size the browser window gives it, and stays in its place.)
    SDL_SetWindowSize(window_, placement.w, placement.h);
    SDL_SetWindowPosition(window_, placement.x, placement.y);
#endif
  }
  if (shown_.Width() != w || shown_.Height() != h) {
    band_.assign(static_cast<std::size_t>(w) * kBandRows, 0);
    shown_.Resize(w, h);
    fit_ = PictureFit{};  // found again on the next present
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_ != nullptr) {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   w, h);
      if (texture_ != nullptr) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    }
  }
  showAll_ = true;
}

void Screen::WindowPlaced() {
  if (window_ == nullptr) return;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if ((flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) != 0) return;
  SDL_GetWindowPosition(window_, &normal_.x, &normal_.y);
  SDL_GetWindowSize(window_, &normal_.w, &normal_.h);
}

bool Screen::Fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Screen::SetFullscreen(bool on) {
  if (on == Fullscreen()) return;
  if (on) {
    maximisedBefore_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
    if (!maximisedBefore_) WindowPlaced();
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    // Fullscreen is the window manager's to grant; without one the window covers the screen all
    // the same. (A maximised window is left as it is: only a window manager maximises.)
    if (!maximisedBefore_) {
      SDL_SetWindowPosition(window_, displayBounds_.x, displayBounds_.y);
      SDL_SetWindowSize(window_, displayBounds_.w, displayBounds_.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool framed = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
                        top + left + bottom + right > 0;
    if (maximisedBefore_) {
      // Maximised before: maximised again, from its normal place, which the window manager
      // keeps for it while maximised (it had forgotten it for the fullscreen).
      if (normal_.w > 0) {
        SDL_SetWindowSize(window_, normal_.w, normal_.h);
        SDL_SetWindowPosition(window_, normal_.x, normal_.y);
      }
      SDL_MaximizeWindow(window_);
    } else if (!framed || windowed_.w <= 0) {
      // Back where it was (started in fullscreen: where the forms place it). A window manager
      // that framed the window puts it back by itself, frame and all.
      const SDL_Rect back = windowed_.w > 0 ? windowed_ : placed_;
      SDL_SetWindowSize(window_, back.w, back.h);
      SDL_SetWindowPosition(window_, back.x, back.y);
    }
  }
  showAll_ = true;
  MouseMoved();
}

void Screen::MouseMoved() {
  cursor_.Moved(RealNanos());
  ShowOrHideCursor();
}

void Screen::ShowOrHideCursor() {
  const bool visible = cursor_.Visible(RealNanos(), Fullscreen());
  if (visible == cursorShown_) return;
  cursorShown_ = visible;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

CommandButton* Screen::ButtonAt(const Form& form, int x, int y) const {
  SDL_Point point;
  if (!PictureAt(x, y, point.x, point.y)) return nullptr;
  for (int i = form.ControlCount() - 1; i >= 0; --i) {
    const Form::Entry& entry = form.ControlAt(i);
    if (entry.kind != Form::Kind::Button || !TakesClick(entry)) continue;
    const Placement p = Locate(entry);
    const SDL_Rect hit = Intersect(p.rect, p.clip);
    if (SDL_PointInRect(&point, &hit) == SDL_TRUE) {
      return static_cast<CommandButton*>(entry.control);
    }
  }
  return nullptr;
}

void Screen::SetBordered(bool bordered) {
  if (window_ != nullptr) SDL_SetWindowBordered(window_, bordered ? SDL_TRUE : SDL_FALSE);
}

bool Screen::PictureAt(int x, int y, int& px, int& py) const {
  // The mouse is in the window's points, the picture's place in its pixels.
  int pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
  SDL_GetWindowSize(window_, &pointsW, &pointsH);
  if (renderer_ != nullptr) {
    SDL_GetRendererOutputSize(renderer_, &pixelsW, &pixelsH);
  } else {
    SDL_GetWindowSizeInPixels(window_, &pixelsW, &pixelsH);
  }
  if (pointsW > 0 && pointsH > 0 && (pixelsW != pointsW || pixelsH != pointsH)) {
    x = x * pixelsW / pointsW;
    y = y * pixelsH / pointsH;
  }
  return WindowToPicture(fit_, x, y, px, py);
}

}  // namespace host::sdl
