#include "host/sdl/screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "assets/builtin_pictures.h"
#include "host/sdl/desktop_scale.h"

namespace host::sdl {

namespace {

constexpr int kTwipsPerPixelAt96 = 15;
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
  if (frame_.Width() != w || frame_.Height() != h) {
    frame_.Resize(w, h);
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
  const PictureFit fit = FitPicture(windowW, windowH, shown_.Width(), shown_.Height());
  if (fit.scale == fit_.scale && fit.x == fit_.x && fit.y == fit_.y && fit.w == fit_.w &&
      fit.h == fit_.h) {
    return false;
  }
  fit_ = fit;
  scaledRow_.assign(static_cast<std::size_t>(shown_.Width()) * fit_.scale, 0);
  return true;
}

void Screen::Forget() {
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
  if (frame_.Empty()) return false;  // not placed yet
  SDL_Rect area;
  if (!ChangedArea(form, area)) return false;
  Compose(form, area);
  const int count = Changes(area);
  if (count == 0) return false;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = changed_[i];
    for (int y = r.y; y < r.y + r.h; ++y) {
      std::memcpy(shown_.Row(y) + r.x, frame_.Row(y) + r.x,
                  static_cast<std::size_t>(r.w) * sizeof(Colour));
    }
  }
  return Output(count);
}

// Where the window picture may have changed since the last present: nothing (false), the boxes of
// the pictures drawn into since, or all of it when anything else changed (the form, a control's
// place, size, visibility or caption, the pushed button).
bool Screen::ChangedArea(const Form* form, SDL_Rect& area) {
  const SDL_Rect whole{0, 0, frame_.Width(), frame_.Height()};
  const int count = form != nullptr ? form->ControlCount() : 0;
  bool all = showAll_ || form != seenForm_ || pushed_ != seenPushed_ || count != seenCount_;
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
  seenCount_ = count;
  if (all) area = whole;
  return area.w > 0 && area.h > 0;
}

// Draws the form over `area` of the window picture (the rest stays as it is).
void Screen::Compose(const Form* form, const SDL_Rect& area) {
  const SDL_Rect whole = area;
  // The window's fill, except under the first control when that is a picture drawn over all of
  // its box (the playfield, the title picture): it would only be painted over.
  SDL_Rect covered{0, 0, 0, 0};
  if (form != nullptr && form->ControlCount() > 0) {
    const Form::Entry& first = form->ControlAt(0);
    if (first.kind == Form::Kind::PictureBox && first.container == nullptr) {
      const auto& box = static_cast<const PictureBox&>(*first.control);
      if (box.Visible && box.Width <= box.Image.Width() && box.Height <= box.Image.Height()) {
        covered = Intersect(SDL_Rect{box.Left, box.Top, box.Width, box.Height}, whole);
      }
    }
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
}

void Screen::Fill(const SDL_Rect& r, const SDL_Rect& clip, Colour colour) {
  const SDL_Rect d = Intersect(r, clip);
  for (int y = d.y; y < d.y + d.h; ++y) std::fill_n(frame_.Row(y) + d.x, d.w, colour);
}

void Screen::DrawPicture(const Picture& picture, const SDL_Rect& dst, const SDL_Rect& clip) {
  if (picture.Empty()) return;
  const SDL_Rect d = Intersect(dst, clip);
  for (int y = d.y; y < d.y + d.h; ++y) {
    std::memcpy(frame_.Row(y) + d.x, picture.Row(y - dst.y) + (d.x - dst.x),
                static_cast<std::size_t>(d.w) * sizeof(Colour));
  }
}

// Scaled to the control's size, each pixel taken from the nearest source pixel.
void Screen::DrawStretched(const Picture& picture, const SDL_Rect& dst, const SDL_Rect& clip) {
  if (picture.Empty() || dst.w <= 0 || dst.h <= 0) return;
  const SDL_Rect d = Intersect(dst, clip);
  for (int y = d.y; y < d.y + d.h; ++y) {
    const Colour* source = picture.Row((y - dst.y) * picture.Height() / dst.h);
    Colour* row = frame_.Row(y);
    for (int x = d.x; x < d.x + d.w; ++x) row[x] = source[(x - dst.x) * picture.Width() / dst.w];
  }
}

void Screen::DrawLabel(int index, const Label& label, const SDL_Rect& rect, const SDL_Rect& clip) {
  if (rect.w <= 0 || rect.h <= 0) return;
  Fill(rect, clip, kLabelBorder);
  const SDL_Rect inside{rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2};
  Fill(inside, clip, kButtonFace);
  const SDL_Surface* text = labels_[index].Get(fonts_->LabelFont(label.Font), label.Caption);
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

  TTF_Font* font = fonts_->ButtonFont();
  ButtonFace& face = buttons_[index];
  if (face.lines == 0 || face.caption != button.Caption) {
    face.caption = button.Caption;
    int w = 0, h = 0;
    if (font != nullptr) TTF_SizeUTF8(font, button.Caption.c_str(), &w, &h);
    // Too wide for the narrow quit button: the characters go one under the other.
    face.lines = 0;
    if (w > rect.w - 6) {
      for (std::size_t i = 0; i < button.Caption.size() && face.lines < ButtonFace::kMaxLines;) {
        const std::size_t n = CharacterLength(button.Caption, i);
        face.text[face.lines++] = button.Caption.substr(i, n);
        i += n;
      }
    } else {
      face.text[face.lines++] = button.Caption;
    }
  }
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
    Colour* target = frame_.Row(row);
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

int Screen::Changes(const SDL_Rect& area) {
  if (showAll_) {
    changed_[0] = area;
    return 1;
  }
  // Runs of changed rows, as wide as the area (finding where a row's changes begin and end would
  // cost more than sending the rest of it).
  int count = 0;
  bool open = false;
  const std::size_t bytes = static_cast<std::size_t>(area.w) * sizeof(Colour);
  for (int y = area.y; y < area.y + area.h; ++y) {
    if (std::memcmp(frame_.Row(y) + area.x, shown_.Row(y) + area.x, bytes) == 0) {
      open = false;
      continue;
    }
    if (!open && count < kMaxChanges) {
      changed_[count++] = SDL_Rect{area.x, y, area.w, 1};
    } else {
      // The run goes on (or, out of rectangles, the last one reaches down to here).
      changed_[count - 1].h = y + 1 - changed_[count - 1].y;
    }
    open = true;
  }
  return count;
}

bool Screen::Output(int count) {
  if (!windowShown_) {
    // The window appears with its first finished picture.
    if (startFullscreen_) SetFullscreen(true);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    windowShown_ = true;
  }
  const bool shown = renderer_ != nullptr  ? OutputToRenderer(count)
                     : wayland_ != nullptr ? OutputToWayland(count)
                                           : OutputToSurface(count);
  showAll_ = !shown;
  return shown;
}

bool Screen::OutputToSurface(int count) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  const int w = shown_.Width(), h = shown_.Height();
  // A new surface (the window was resized), a new fit or a whole new picture: black around it
  // and all of it drawn.
  const bool refitted = Refit(surface->w, surface->h);
  const bool whole = showAll_ || refitted || surface != lastSurface_;
  if (whole) {
    lastSurface_ = surface;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    count = 1;
    changed_[0] = SDL_Rect{0, 0, w, h};
  }
  const int scale = fit_.scale;
  // A window smaller than the picture shows what fits of it.
  const SDL_Rect visible{0, 0, surface->w, surface->h};
  for (int i = 0; i < count; ++i) {
    SDL_Rect& r = changed_[i];
    const SDL_Rect device = Intersect(
        SDL_Rect{fit_.x + r.x * scale, fit_.y + r.y * scale, r.w * scale, r.h * scale}, visible);
    const Colour* source = nullptr;
    for (int dy = device.y; dy < device.y + device.h; ++dy) {
      // Each game row once, then as many device rows as the scale.
      if (source == nullptr || (dy - fit_.y) % scale == 0) {
        source = shown_.Row((dy - fit_.y) / scale) + r.x;
        if (scale > 1) {
          for (int x = 0; x < r.w; ++x) {
            std::fill_n(scaledRow_.data() + x * scale, scale, source[x]);
          }
          source = scaledRow_.data();
        }
      }
      auto* target = static_cast<Uint8*>(surface->pixels) +
                     static_cast<std::ptrdiff_t>(dy) * surface->pitch +
                     device.x * surface->format->BytesPerPixel;
      SDL_ConvertPixels(device.w, 1, SDL_PIXELFORMAT_RGB888, source,
                        device.w * static_cast<int>(sizeof(Colour)), surface->format->format,
                        target, surface->pitch);
    }
    r = device;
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
  // and the compositor is told only of what changed since the last one shown.
  const int scale = fit_.scale;
  const int stride = pitch / static_cast<int>(sizeof(std::uint32_t));
  const SDL_Rect picture = Intersect(SDL_Rect{fit_.x, fit_.y, fit_.w, fit_.h}, SDL_Rect{0, 0, w, h});
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    if (y < picture.y || y >= picture.y + picture.h) {
      std::fill_n(row, w, 0u);
      continue;
    }
    std::fill_n(row, picture.x, 0u);
    std::fill_n(row + picture.x + picture.w, w - picture.x - picture.w, 0u);
    const Colour* source = shown_.Row((y - fit_.y) / scale);
    if (scale > 1) {
      if ((y - fit_.y) % scale == 0 || y == picture.y) {
        for (int x = 0; x < shown_.Width(); ++x) {
          std::fill_n(scaledRow_.data() + x * scale, scale, source[x]);
        }
      }
      source = scaledRow_.data();
    }
    std::memcpy(row + picture.x, source + (picture.x - fit_.x),
                static_cast<std::size_t>(picture.w) * sizeof(Colour));
  }
  if (showAll_ || refitted) {
    count = 1;
    changed_[0] = SDL_Rect{0, 0, w, h};
  } else {
    for (int i = 0; i < count; ++i) {
      const SDL_Rect& r = changed_[i];
      changed_[i] = Intersect(
          SDL_Rect{fit_.x + r.x * scale, fit_.y + r.y * scale, r.w * scale, r.h * scale}, picture);
    }
  }
  wayland_->Commit(changed_.data(), count);
  return true;
}

bool Screen::OutputToRenderer(int count) {
  if (texture_ == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = changed_[i];
    SDL_UpdateTexture(texture_, &r, shown_.Row(r.y) + r.x,
                      shown_.Width() * static_cast<int>(sizeof(Colour)));
  }
  int outputW = 0, outputH = 0;
  SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
  Refit(outputW, outputH);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect dst{fit_.x, fit_.y, fit_.w, fit_.h};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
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
