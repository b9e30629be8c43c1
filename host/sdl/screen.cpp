#include "host/sdl/screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <ctime>

#include "assets/builtin_pictures.h"
#include "host/sdl/desktop_scale.h"

namespace host::sdl {

namespace {

constexpr int kTwipsPerPixelAt96 = 15;
// The smallest window: half the game's window in each direction.
constexpr int kMinimumWidth = 300;
constexpr int kMinimumHeight = 257;
constexpr Colour kButtonFace = Rgb(240, 240, 240);
constexpr Colour kShadow = Rgb(160, 160, 160);
constexpr Colour kDarkShadow = Rgb(64, 64, 64);
constexpr Colour kHighlight = Rgb(255, 255, 255);
constexpr Colour kLabelBorder = Rgb(0, 0, 0);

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

// The bytes of the UTF-8 character starting at text[i].
std::size_t CharacterLength(const std::string& text, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The characters of a UTF-8 text.
int CharacterCount(const std::string& text) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); i += CharacterLength(text, i)) ++count;
  return count;
}

// Where rows a and b of n pixels differ: false when they are the same (one comparison, the usual
// case), else the span [from, to) that holds every difference, found in steps of some dozens of
// pixels from either end (a sprite that moved changes only a part of the row).
bool ChangedSpan(const Colour* a, const Colour* b, int n, int& from, int& to) {
  if (std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(Colour)) == 0) return false;
  static constexpr int kStep = 64;
  const auto same = [a, b, n](int at) {
    return std::memcmp(a + at, b + at, static_cast<std::size_t>(std::min(kStep, n - at)) *
                                           sizeof(Colour)) == 0;
  };
  int first = 0;
  while (first + kStep < n && same(first)) first += kStep;
  int last = (n - 1) / kStep * kStep;
  while (last > first && same(last)) last -= kStep;
  from = first;
  to = std::min(n, last + kStep);
  return true;
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r;
  if (SDL_IntersectRect(&a, &b, &r) == SDL_FALSE) r = SDL_Rect{0, 0, 0, 0};
  return r;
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

  // Borderless as it always was. Listed in the task bar, the pager and Alt+Tab unless the player
  // asks for the unlisted window. High-density: the window's pixels are the display's own (more
  // than its points on a scaled Wayland output), so the picture is scaled up crisply by a whole
  // factor here, never blurred by the desktop.
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE |
                 SDL_WINDOW_ALLOW_HIGHDPI;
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
    SDL_SetWindowSize(window_, placement.w, placement.h);
    SDL_SetWindowPosition(window_, placement.x, placement.y);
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

bool Screen::Fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Screen::SetFullscreen(bool on) {
  if (on == Fullscreen()) return;
  if (on) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    // Fullscreen is the window manager's to grant; without one the window covers the screen all
    // the same.
    SDL_SetWindowPosition(window_, displayBounds_.x, displayBounds_.y);
    SDL_SetWindowSize(window_, displayBounds_.w, displayBounds_.h);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    // Back where it was (started in fullscreen: where the forms place it).
    const SDL_Rect back = windowed_.w > 0 ? windowed_ : placed_;
    SDL_SetWindowSize(window_, back.w, back.h);
    SDL_SetWindowPosition(window_, back.x, back.y);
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

bool Screen::Refit(int windowW, int windowH) {
  const PictureFit fit = FitPicture(windowW, windowH, shown_.Width(), shown_.Height(), scaling_);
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

void Screen::Forget() {
  noticeText_.Reset();
  for (CaptionSurface& label : labels_) label.Reset();
  for (ButtonFace& face : buttons_) {
    face.caption.clear();
    face.lines = 0;
    for (CaptionSurface& piece : face.pieces) piece.Reset();
  }
  pushed_ = nullptr;
  seenForm_ = nullptr;
}

Screen::Placement Screen::Locate(const Form::Entry& entry) const {
  const Control& c = *entry.control;
  Placement p;
  p.rect = SDL_Rect{c.Left, c.Top, c.Width, c.Height};
  p.clip = SDL_Rect{0, 0, 1 << 20, 1 << 20};
  if (entry.container != nullptr) {
    const PictureBox& box = *entry.container;
    p.rect.x += box.Left;
    p.rect.y += box.Top;
    p.clip = SDL_Rect{box.Left, box.Top, box.Width, box.Height};
  }
  return p;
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
  const int count = ComposeChanges(form, area, surface);
  if (count == 0) return false;
  const bool shown = surface != nullptr    ? OutputToSurface(surface, count)
                     : wayland_ != nullptr ? OutputToWayland(count)
                                           : OutputToRenderer(count);
  showAll_ = !shown;
  return shown;
}

const PictureBox* Screen::Backdrop(const Form* form) {
  if (form == nullptr || form->ControlCount() == 0) return nullptr;
  const Form::Entry& first = form->ControlAt(0);
  if (first.kind != Form::Kind::PictureBox || first.container != nullptr) return nullptr;
  const auto& box = static_cast<const PictureBox&>(*first.control);
  if (!box.Visible || box.Width <= 0 || box.Height <= 0 || box.Width > box.Image.Width() ||
      box.Height > box.Image.Height()) {
    return nullptr;
  }
  return &box;
}

int Screen::ComposeChanges(const Form* form, const SDL_Rect& area, SDL_Surface* surface) {
  const bool direct = surface != nullptr && fit_.Whole();
  // Rows where the backdrop reaches across the whole area and no other control lies on it are the
  // backdrop's own rows: they are compared and sent straight from its picture, composed nowhere.
  const PictureBox* backdrop = Backdrop(form);
  int plainTop = 0, plainBottom = 0;
  if (backdrop != nullptr && backdrop->Left <= area.x &&
      backdrop->Left + backdrop->Width >= area.x + area.w) {
    plainTop = backdrop->Top;
    plainBottom = backdrop->Top + backdrop->Height;
  }
  int overlays = 0;
  std::array<std::pair<int, int>, Form::kMaxControls> over{};  // rows [first, second) drawn over
  for (int i = 1; plainBottom > plainTop && i < form->ControlCount(); ++i) {
    const Form::Entry& entry = form->ControlAt(i);
    if (!entry.control->Visible) continue;
    const Placement p = Locate(entry);
    const SDL_Rect r = Intersect(Intersect(p.rect, p.clip), area);
    if (r.w > 0 && r.h > 0) over[overlays++] = {r.y, r.y + r.h};
  }
  // The host's notice over the game (the pause) is drawn by Compose: with it showing, every band
  // is composed. A paused window changes seldom, so this costs nothing that matters.
  if (notice_ != nullptr) plainBottom = plainTop;
  const auto plain = [&](int top, int bottom) {
    if (top < plainTop || bottom > plainBottom) return false;
    for (int i = 0; i < overlays; ++i) {
      if (over[i].first < bottom && over[i].second > top) return false;
    }
    return true;
  };

  int count = 0;
  bool open = false;
  for (int top = area.y; top < area.y + area.h; top += kBandRows) {
    const SDL_Rect band{area.x, top, area.w, std::min(kBandRows, area.y + area.h - top)};
    const bool straight = plain(band.y, band.y + band.h);
    if (!straight) {
      bandTop_ = top;
      Compose(form, band);
    }
    for (int y = band.y; y < band.y + band.h; ++y) {
      const Colour* composed =
          straight ? backdrop->Image.Row(y - backdrop->Top) + (area.x - backdrop->Left)
                   : Target(y) + area.x;
      Colour* shown = shown_.Row(y) + area.x;
      int from = 0, to = area.w;
      if (!showAll_ && !ChangedSpan(composed, shown, area.w, from, to)) {
        open = false;
        continue;
      }
      std::memcpy(shown + from, composed + from, static_cast<std::size_t>(to - from) * sizeof(Colour));
      if (direct) OutputWholeRow(surface, y, area.x + from, to - from);
      const SDL_Rect row{area.x + from, y, to - from, 1};
      if (!open && count < kMaxChanges) {
        changed_[count++] = row;
      } else {
        // The run goes on (or, out of rectangles, the last one reaches down to here).
        SDL_UnionRect(&changed_[count - 1], &row, &changed_[count - 1]);
      }
      open = true;
    }
  }
  return count;
}

// Where the window picture may have changed since the last present: nothing (false), the boxes of
// the pictures drawn into since, or all of it when anything else changed (the form, a control's
// place, size, visibility or caption, the pushed button).
bool Screen::ChangedArea(const Form* form, SDL_Rect& area) {
  const SDL_Rect whole{0, 0, shown_.Width(), shown_.Height()};
  const int count = form != nullptr ? form->ControlCount() : 0;
  bool all = showAll_ || form != seenForm_ || pushed_ != seenPushed_ || count != seenCount_ ||
             notice_ != seenNotice_;
  area = SDL_Rect{0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    const Form::Entry& entry = form->ControlAt(i);
    const Control& c = *entry.control;
    Seen now{c.Left, c.Top, c.Width, c.Height, c.Visible, nullptr, 0, 0};
    switch (entry.kind) {
      case Form::Kind::PictureBox:
        now.picture = &static_cast<const PictureBox&>(c).Image;
        break;
      case Form::Kind::Image:
        now.picture = static_cast<const ImageControl&>(c).Source;
        break;
      case Form::Kind::Label:
        now.caption = std::hash<std::string>{}(static_cast<const Label&>(c).Caption);
        break;
      case Form::Kind::Button:
        now.caption = std::hash<std::string>{}(static_cast<const CommandButton&>(c).Caption);
        break;
    }
    if (now.picture != nullptr) now.stamp = now.picture->Stamp();
    Seen& was = seen_[i];
    if (now.left != was.left || now.top != was.top || now.width != was.width ||
        now.height != was.height || now.visible != was.visible || now.picture != was.picture ||
        now.caption != was.caption) {
      all = true;
    } else if (now.stamp != was.stamp && !all) {
      const Placement p = Locate(entry);
      SDL_Rect box = Intersect(Intersect(p.rect, p.clip), whole);
      if (entry.kind == Form::Kind::PictureBox && (c.Width <= 0 || c.Height <= 0)) box = whole;
      SDL_UnionRect(&area, &box, &area);
    }
    was = now;
  }
  seenForm_ = form;
  seenPushed_ = pushed_;
  seenNotice_ = notice_;
  seenCount_ = count;
  if (all) area = whole;
  return area.w > 0 && area.h > 0;
}

void Screen::Compose(const Form* form, const SDL_Rect& band) {
  const SDL_Rect whole = band;
  // The window's fill, except under the first control when that is a picture drawn over all of
  // its box (the playfield, the title picture): it would only be painted over.
  SDL_Rect covered{0, 0, 0, 0};
  if (const PictureBox* box = Backdrop(form)) {
    covered = Intersect(SDL_Rect{box->Left, box->Top, box->Width, box->Height}, whole);
  }
  if (covered.w > 0 && covered.h > 0) {
    Fill(SDL_Rect{whole.x, whole.y, whole.w, covered.y - whole.y}, whole, kWindowFill);
    Fill(SDL_Rect{whole.x, covered.y, covered.x - whole.x, covered.h}, whole, kWindowFill);
    Fill(SDL_Rect{covered.x + covered.w, covered.y, whole.x + whole.w - covered.x - covered.w,
                  covered.h},
         whole, kWindowFill);
    Fill(SDL_Rect{whole.x, covered.y + covered.h, whole.w, whole.y + whole.h - covered.y - covered.h},
         whole, kWindowFill);
  } else {
    Fill(whole, whole, kWindowFill);
  }
  for (int i = 0; form != nullptr && i < form->ControlCount(); ++i) {
    const Form::Entry& entry = form->ControlAt(i);
    if (!entry.control->Visible) continue;
    if (entry.container != nullptr && !entry.container->Visible) continue;
    const Placement p = Locate(entry);
    const SDL_Rect clip = Intersect(p.clip, whole);
    switch (entry.kind) {
      case Form::Kind::PictureBox: {
        const auto& box = static_cast<const PictureBox&>(*entry.control);
        // The picture from its top-left corner, as far as the box reaches.
        const int iw = box.Image.Width(), ih = box.Image.Height();
        const int w = box.Width > 0 ? std::min(box.Width, iw) : iw;
        const int h = box.Height > 0 ? std::min(box.Height, ih) : ih;
        DrawPicture(box.Image, SDL_Rect{p.rect.x, p.rect.y, w, h}, clip);
        break;
      }
      case Form::Kind::Image: {
        const auto& image = static_cast<const ImageControl&>(*entry.control);
        if (image.Source != nullptr) DrawStretched(*image.Source, p.rect, clip);
        break;
      }
      case Form::Kind::Label:
        DrawLabel(i, static_cast<const Label&>(*entry.control), p.rect, clip);
        break;
      case Form::Kind::Button:
        DrawButton(i, static_cast<const CommandButton&>(*entry.control), p.rect, clip);
        break;
    }
  }
  if (notice_ != nullptr) DrawNotice(whole);
}

// The notice as a plain box in the middle of the window picture: bordered like the status labels,
// the text in their bold font.
void Screen::DrawNotice(const SDL_Rect& clip) {
  const SDL_Surface* text = noticeText_.Get(fonts_->LabelFont(FontFace::MsGothic), notice_);
  const int textW = text != nullptr ? text->w : 8 * static_cast<int>(std::strlen(notice_));
  const int textH = text != nullptr ? text->h : 16;
  const int w = textW + 32, h = textH + 16;
  const SDL_Rect box{(shown_.Width() - w) / 2, (shown_.Height() - h) / 2, w, h};
  Fill(box, clip, kLabelBorder);
  Fill(SDL_Rect{box.x + 2, box.y + 2, box.w - 4, box.h - 4}, clip, kButtonFace);
  if (text != nullptr) Blend(text, box.x + 16, box.y + 8, clip);
}

void Screen::Fill(const SDL_Rect& r, const SDL_Rect& clip, Colour colour) {
  const SDL_Rect d = Intersect(r, clip);
  for (int y = d.y; y < d.y + d.h; ++y) std::fill_n(Target(y) + d.x, d.w, colour);
}

void Screen::DrawPicture(const Picture& picture, const SDL_Rect& dst, const SDL_Rect& clip) {
  if (picture.Empty()) return;
  const SDL_Rect d = Intersect(dst, clip);
  for (int y = d.y; y < d.y + d.h; ++y) {
    std::memcpy(Target(y) + d.x, picture.Row(y - dst.y) + (d.x - dst.x),
                static_cast<std::size_t>(d.w) * sizeof(Colour));
  }
}

// Scaled to the control's size, each pixel taken from the nearest source pixel.
void Screen::DrawStretched(const Picture& picture, const SDL_Rect& dst, const SDL_Rect& clip) {
  if (picture.Empty() || dst.w <= 0 || dst.h <= 0) return;
  const SDL_Rect d = Intersect(dst, clip);
  for (int y = d.y; y < d.y + d.h; ++y) {
    const Colour* source = picture.Row((y - dst.y) * picture.Height() / dst.h);
    Colour* row = Target(y);
    for (int x = d.x; x < d.x + d.w; ++x) row[x] = source[(x - dst.x) * picture.Width() / dst.w];
  }
}

void Screen::DrawLabel(int index, const Label& label, const SDL_Rect& rect, const SDL_Rect& clip) {
  if (rect.w <= 0 || rect.h <= 0) return;
  Fill(rect, clip, kLabelBorder);
  const SDL_Rect inside{rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2};
  Fill(inside, clip, kButtonFace);
  const SDL_Surface* text =
      labels_[index].Get(fonts_->LabelFont(label.Font), InLanguage(label.Caption, language_));
  if (text == nullptr) return;
  // Right-aligned from the top line, clipped at the border.
  Blend(text, inside.x + inside.w - 1 - text->w, inside.y + 1, Intersect(clip, inside));
}

void Screen::DrawButton(int index, const CommandButton& button, const SDL_Rect& rect,
                        const SDL_Rect& clip) {
  if (rect.w <= 0 || rect.h <= 0) return;
  const bool down = pushed_ == &button;
  // A raised 3D push button, sunk while the mouse holds it.
  Fill(rect, clip, down ? kDarkShadow : kHighlight);
  Fill(SDL_Rect{rect.x + 1, rect.y + 1, rect.w - 1, rect.h - 1}, clip,
       down ? kHighlight : kDarkShadow);
  Fill(SDL_Rect{rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2}, clip,
       down ? kShadow : kButtonFace);
  Fill(SDL_Rect{rect.x + 2, rect.y + 2, rect.w - 3, rect.h - 3}, clip,
       down ? kButtonFace : kShadow);
  Fill(SDL_Rect{rect.x + 2, rect.y + 2, rect.w - 4, rect.h - 4}, clip, kButtonFace);

  ButtonFace& face = buttons_[index];
  const std::string& caption = InLanguage(button.Caption, language_);
  if (face.lines == 0 || face.caption != caption) {
    face.caption = caption;
    face.font = fonts_->ButtonFont();
    int w = 0, h = 0;
    if (face.font != nullptr) TTF_SizeUTF8(face.font, caption.c_str(), &w, &h);
    // Too wide for the narrow quit button: the characters go one under the other, or where they
    // would not fit that way either (a word of Latin letters), the word goes in smaller letters.
    face.lines = 0;
    int small = 0;
    if (w > rect.w - 6 && fonts_->SmallButtonFont() != nullptr) {
      TTF_SizeUTF8(fonts_->SmallButtonFont(), caption.c_str(), &small, nullptr);
    }
    const int characters = CharacterCount(caption);
    if (w > rect.w - 6 && characters * h > rect.h - 4 && small > 0 && small <= rect.w - 6) {
      face.font = fonts_->SmallButtonFont();
      face.text[face.lines++] = caption;
    } else if (w > rect.w - 6) {
      for (std::size_t i = 0; i < caption.size() && face.lines < ButtonFace::kMaxLines;) {
        const std::size_t n = CharacterLength(caption, i);
        face.text[face.lines++] = caption.substr(i, n);
        i += n;
      }
    } else {
      face.text[face.lines++] = caption;
    }
  }
  TTF_Font* font = face.font;
  const int shift = down ? 1 : 0;
  int total = 0;
  for (int i = 0; i < face.lines; ++i) {
    if (const SDL_Surface* t = face.pieces[i].Get(font, face.text[i])) total += t->h;
  }
  int y = rect.y + (rect.h - total) / 2 + shift;
  for (int i = 0; i < face.lines; ++i) {
    const SDL_Surface* t = face.pieces[i].Get(font, face.text[i]);
    if (t == nullptr) continue;
    Blend(t, rect.x + (rect.w - t->w) / 2 + shift, y, clip);
    y += t->h;
  }
}

// The caption's black text, blended by its coverage, with its top-left corner at (x, y).
void Screen::Blend(const SDL_Surface* text, int x, int y, const SDL_Rect& clip) {
  const SDL_Rect d = Intersect(SDL_Rect{x, y, text->w, text->h}, clip);
  for (int row = d.y; row < d.y + d.h; ++row) {
    const auto* source = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(text->pixels) +
                                                         static_cast<std::ptrdiff_t>(row - y) *
                                                             text->pitch);
    Colour* target = Target(row);
    for (int col = d.x; col < d.x + d.w; ++col) {
      const Uint32 s = source[col - x];
      const Uint32 a = s >> 24;
      if (a == 0) continue;
      const Colour t = target[col];
      auto mix = [a](Uint32 fg, Uint32 bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
      target[col] = (mix((s >> 16) & 0xFF, (t >> 16) & 0xFF) << 16) |
                    (mix((s >> 8) & 0xFF, (t >> 8) & 0xFF) << 8) | mix(s & 0xFF, t & 0xFF);
    }
  }
}

namespace {

// Pixels of the window picture into a row of the surface.
void WriteRow(SDL_Surface* surface, int x, int y, const Colour* pixels, int count) {
  auto* target = static_cast<Uint8*>(surface->pixels) +
                 static_cast<std::ptrdiff_t>(y) * surface->pitch +
                 x * surface->format->BytesPerPixel;
  if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
    std::memcpy(target, pixels, static_cast<std::size_t>(count) * sizeof(Colour));
  } else {
    SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_RGB888, pixels,
                      count * static_cast<int>(sizeof(Colour)), surface->format->format, target,
                      surface->pitch);
  }
}

}  // namespace

void Screen::OutputWholeRow(SDL_Surface* surface, int y, int x, int w) {
  const int scale = fit_.scale;
  const Colour* source = std::as_const(shown_).Row(y) + x;
  if (scale > 1) {
    Colour* wide = scaledRow_.data();
    for (int i = 0; i < w; ++i) std::fill_n(wide + i * scale, scale, source[i]);
    source = wide;
  }
  for (int k = 0; k < scale; ++k) {
    WriteRow(surface, fit_.x + x * scale, fit_.y + y * scale + k, source, w * scale);
  }
}

const Colour* Screen::SmoothedAcross(int y, int from, int to) {
  for (const SmoothedRow& row : smoothed_) {
    if (row.row == y && row.from == from && row.to == to) return row.pixels.data();
  }
  SmoothedRow& row = smoothed_[nextSmoothed_];
  nextSmoothed_ = (nextSmoothed_ + 1) % smoothed_.size();
  row.row = y;
  row.from = from;
  row.to = to;
  SmoothRow(std::as_const(shown_).Row(y), across_, from, to, row.pixels.data());
  return row.pixels.data();
}

void Screen::OutputSmoothed(SDL_Surface* surface, const SDL_Rect& r) {
  int left = 0, right = 0, top = 0, bottom = 0;
  across_.Reach(r.x, r.x + r.w, left, right);
  down_.Reach(r.y, r.y + r.h, top, bottom);
  Colour* out = scaledRow_.data();
  if (scaledRow_.size() < static_cast<std::size_t>(right - left)) return;
  for (int d = top; d < bottom; ++d) {
    const AxisTaps::Tap& tap = down_.taps[static_cast<std::size_t>(d)];
    for (int k = 0; k < tap.count; ++k) tapRows_[k] = SmoothedAcross(tap.first + k, left, right);
    BlendRows(tapRows_.data(), down_.share.data() + tap.weights, tap.count, right - left, out);
    WriteRow(surface, fit_.x + left, fit_.y + d, out, right - left);
  }
}

bool Screen::OutputToSurface(SDL_Surface* surface, int count) {
  const bool whole = showAll_;
  for (SmoothedRow& row : smoothed_) row.row = -1;  // the shown picture has changed under them
  for (int i = 0; i < count; ++i) {
    SDL_Rect& r = changed_[i];
    if (fit_.Whole()) {
      // Already there: the rows went straight into the surface as they were composed.
      r = SDL_Rect{fit_.x + r.x * fit_.scale, fit_.y + r.y * fit_.scale, r.w * fit_.scale,
                   r.h * fit_.scale};
      continue;
    }
    OutputSmoothed(surface, r);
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

CommandButton* Screen::ButtonAt(const Form& form, int x, int y) const {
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
  SDL_Point point;
  if (!WindowToPicture(fit_, x, y, point.x, point.y)) return nullptr;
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

}  // namespace host::sdl
