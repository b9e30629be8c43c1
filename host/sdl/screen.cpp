#include "host/sdl/screen.h"

#include <algorithm>
#include <cmath>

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
int WholeScale(float dpi, int displayW, int displayH) {
  int scale = std::max(1, static_cast<int>(std::lround(dpi / 96.0f)));
  while (scale > 1 && (600 * scale > displayW || 513 * scale > displayH)) --scale;
  return scale;
}

// The UTF-8 text split into its characters.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0) n = 4;
    else if (lead >= 0xE0) n = 3;
    else if (lead >= 0xC0) n = 2;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r;
  if (SDL_IntersectRect(&a, &b, &r) == SDL_FALSE) r = SDL_Rect{0, 0, 0, 0};
  return r;
}

}  // namespace

bool Screen::Open(std::string& error) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    error = std::string("cannot open a display: ") + SDL_GetError();
    return false;
  }
  displayW_ = mode.w;
  displayH_ = mode.h;
  if (SDL_GetDisplayBounds(0, &displayBounds_) != 0) {
    displayBounds_ = SDL_Rect{0, 0, mode.w, mode.h};
  }
  float dpi = 0.0f;
  if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) != 0 || !(dpi > 0.0f)) dpi = 96.0f;
  scale_ = WholeScale(dpi, displayW_, displayH_);

  window_ = SDL_CreateWindow("Bellfire", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             600 * scale_, 513 * scale_,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
  if (window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // The clock paces the game; presenting never waits for the display.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    return false;
  }
  fonts_ = std::make_unique<Fonts>(scale_);
  return true;
}

Screen::~Screen() {
  Forget();
  fonts_.reset();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

int Screen::ScreenWidthTwips() const { return displayW_ * kTwipsPerPixelAt96 / scale_; }
int Screen::ScreenHeightTwips() const { return displayH_ * kTwipsPerPixelAt96 / scale_; }

void Screen::Place(const Form& form) {
  const int w = form.Width * scale_ / kTwipsPerPixelAt96;
  const int h = form.Height * scale_ / kTwipsPerPixelAt96;
  if (w <= 0 || h <= 0) return;  // shown before it is placed: wait for the placement
  SDL_SetWindowSize(window_, w, h);
  SDL_SetWindowPosition(window_, displayBounds_.x + form.Left * scale_ / kTwipsPerPixelAt96,
                        displayBounds_.y + form.Top * scale_ / kTwipsPerPixelAt96);
  if (!windowShown_) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    windowShown_ = true;
  }
}

void Screen::Forget() {
  for (auto& [control, picture] : pictures_) SDL_DestroyTexture(picture.texture);
  pictures_.clear();
  labels_.clear();
  buttons_.clear();
  pushed_ = nullptr;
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

SDL_Rect Screen::Device(const SDL_Rect& r) const {
  return SDL_Rect{r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_};
}

void Screen::Fill(const SDL_Rect& r, Colour colour) {
  SDL_SetRenderDrawColor(renderer_, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF,
                         255);
  const SDL_Rect d = Device(r);
  SDL_RenderFillRect(renderer_, &d);
}

void Screen::Present(const Form* form) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 192, 192, 255);
  SDL_RenderClear(renderer_);
  for (int i = 0; form != nullptr && i < form->ControlCount(); ++i) {
    const Form::Entry& entry = form->ControlAt(i);
    if (!entry.control->Visible) continue;
    if (entry.container != nullptr && !entry.container->Visible) continue;
    const Placement p = Locate(entry);
    const SDL_Rect clip = Device(p.clip);
    SDL_RenderSetClipRect(renderer_, &clip);
    switch (entry.kind) {
      case Form::Kind::PictureBox: {
        const auto& box = static_cast<const PictureBox&>(*entry.control);
        // The picture from its top-left corner, as far as the box reaches.
        const int iw = box.Image.Width(), ih = box.Image.Height();
        const int w = box.Width > 0 ? std::min(box.Width, iw) : iw;
        const int h = box.Height > 0 ? std::min(box.Height, ih) : ih;
        DrawPicture(&box, box.Image, SDL_Rect{p.rect.x, p.rect.y, w, h}, w, h);
        break;
      }
      case Form::Kind::Image: {
        const auto& image = static_cast<const ImageControl&>(*entry.control);
        if (image.Source != nullptr) {
          DrawPicture(&image, *image.Source, p.rect, image.Source->Width(), image.Source->Height());
        }
        break;
      }
      case Form::Kind::Label:
        DrawLabel(static_cast<const Label&>(*entry.control), p.rect);
        break;
      case Form::Kind::Button:
        DrawButton(static_cast<const CommandButton&>(*entry.control), p.rect);
        break;
    }
  }
  SDL_RenderPresent(renderer_);
}

void Screen::DrawPicture(const Control* key, const Picture& picture, const SDL_Rect& dst, int srcW,
                         int srcH) {
  if (picture.Empty() || srcW <= 0 || srcH <= 0 || dst.w <= 0 || dst.h <= 0) return;
  PictureTexture& t = pictures_[key];
  if (t.texture == nullptr || t.w != picture.Width() || t.h != picture.Height()) {
    if (t.texture != nullptr) SDL_DestroyTexture(t.texture);
    t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  picture.Width(), picture.Height());
    t.w = picture.Width();
    t.h = picture.Height();
    if (t.texture == nullptr) return;
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeNearest);
  }
  // Only what is shown is copied: the rows of the part on screen.
  const SDL_Rect src{0, 0, srcW, srcH};
  SDL_UpdateTexture(t.texture, &src, picture.Row(0), picture.Width() * 4);
  const SDL_Rect d = Device(dst);
  SDL_RenderCopy(renderer_, t.texture, &src, &d);
}

void Screen::DrawLabel(const Label& label, const SDL_Rect& rect) {
  if (rect.w <= 0 || rect.h <= 0) return;
  Fill(rect, kLabelBorder);
  const SDL_Rect inside{rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2};
  Fill(inside, kButtonFace);
  int w = 0, h = 0;
  SDL_Texture* text =
      labels_[&label].Get(renderer_, fonts_->LabelFont(label.Font), label.Caption, w, h);
  if (text == nullptr) return;
  // Right-aligned from the top line, clipped at the border.
  const SDL_Rect area = Device(inside);
  SDL_Rect clip;
  SDL_RenderGetClipRect(renderer_, &clip);
  const SDL_Rect textClip = SDL_RenderIsClipEnabled(renderer_) ? Intersect(clip, area) : area;
  SDL_RenderSetClipRect(renderer_, &textClip);
  const SDL_Rect d{area.x + area.w - scale_ - w, area.y + scale_, w, h};
  SDL_RenderCopy(renderer_, text, nullptr, &d);
  SDL_RenderSetClipRect(renderer_, &clip);
}

void Screen::DrawButton(const CommandButton& button, const SDL_Rect& rect) {
  if (rect.w <= 0 || rect.h <= 0) return;
  const bool down = pushed_ == &button;
  // A raised 3D push button, sunk while the mouse holds it.
  Fill(rect, down ? kDarkShadow : kHighlight);
  Fill(SDL_Rect{rect.x + 1, rect.y + 1, rect.w - 1, rect.h - 1}, down ? kHighlight : kDarkShadow);
  Fill(SDL_Rect{rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2}, down ? kShadow : kButtonFace);
  Fill(SDL_Rect{rect.x + 2, rect.y + 2, rect.w - 3, rect.h - 3}, down ? kButtonFace : kShadow);
  Fill(SDL_Rect{rect.x + 2, rect.y + 2, rect.w - 4, rect.h - 4}, kButtonFace);

  TTF_Font* font = fonts_->ButtonFont();
  ButtonFace& face = buttons_[&button];
  if (face.pieces.empty() || face.caption != button.Caption) {
    face.caption = button.Caption;
    face.lines.clear();
    face.pieces.clear();
    int w = 0, h = 0;
    if (font != nullptr) TTF_SizeUTF8(font, button.Caption.c_str(), &w, &h);
    // Too wide for the narrow quit button: the characters go one under the other.
    if (w > (rect.w - 6) * scale_) {
      face.lines = Characters(button.Caption);
    } else {
      face.lines.push_back(button.Caption);
    }
    for (std::size_t i = 0; i < face.lines.size(); ++i) {
      face.pieces.push_back(std::make_unique<CaptionTexture>());
    }
  }
  const SDL_Rect area = Device(rect);
  const int shift = down ? scale_ : 0;
  int total = 0;
  for (std::size_t i = 0; i < face.lines.size(); ++i) {
    int w = 0, h = 0;
    face.pieces[i]->Get(renderer_, font, face.lines[i], w, h);
    total += h;
  }
  int y = area.y + (area.h - total) / 2 + shift;
  for (std::size_t i = 0; i < face.lines.size(); ++i) {
    int w = 0, h = 0;
    SDL_Texture* t = face.pieces[i]->Get(renderer_, font, face.lines[i], w, h);
    if (t != nullptr) {
      const SDL_Rect d{area.x + (area.w - w) / 2 + shift, y, w, h};
      SDL_RenderCopy(renderer_, t, nullptr, &d);
    }
    y += h;
  }
}

CommandButton* Screen::ButtonAt(const Form& form, int x, int y) const {
  const SDL_Point point{x / scale_, y / scale_};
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
