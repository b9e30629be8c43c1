// Composing: the shown form's controls (pictures, labels, buttons) and the notice drawn into the
// band of rows being composed, compared with what the window shows, and what changed found.
#include "host/sdl/screen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BELLFIRE_WIDE_COMPARE 1
#endif

namespace host::sdl {

namespace {

constexpr Colour kButtonFace = Rgb(240, 240, 240);
constexpr Colour kShadow = Rgb(160, 160, 160);
constexpr Colour kDarkShadow = Rgb(64, 64, 64);
constexpr Colour kHighlight = Rgb(255, 255, 255);
constexpr Colour kLabelBorder = Rgb(0, 0, 0);
constexpr Colour kOverlaySelection = Rgb(190, 214, 246);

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

constexpr int kStep = 32;  // pixels compared at a time

#ifdef BELLFIRE_WIDE_COMPARE
bool HasWideCompare() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
const bool g_wideCompare = HasWideCompare();

// Which of the pixels [0, n) of a and b differ (n at most 32), one bit each from the lowest:
// eight compared at a time, the rest one by one.
__attribute__((target("avx2"))) inline std::uint32_t DifferingPixels(const Colour* a,
                                                                      const Colour* b, int n) {
  std::uint32_t same = 0;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    same |= static_cast<std::uint32_t>(
                _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(pa, pb))))
            << i;
  }
  for (; i < n; ++i) same |= static_cast<std::uint32_t>(a[i] == b[i]) << i;
  const std::uint32_t all = n == 32 ? ~0u : (1u << n) - 1;
  return ~same & all;
}

// ChangedSpans as below, each step's 32 pixels compared at once and its first and last differing
// pixel read from the bits.
template <std::size_t kMax>
__attribute__((target("avx2"))) bool ChangedSpansWide(const Colour* a, const Colour* b, int n,
                                                      std::array<std::pair<int, int>, kMax>& spans,
                                                      int& count) {
  count = 0;
  for (int at = 0; at < n; at += kStep) {
    const std::uint32_t differ = DifferingPixels(a + at, b + at, std::min(kStep, n - at));
    if (differ == 0) continue;
    const int first = at + __builtin_ctz(differ);
    const int last = at + kStep - __builtin_clz(differ);
    if (count > 0 && (spans[count - 1].second == at || count == static_cast<int>(kMax))) {
      spans[count - 1].second = last;
    } else {
      spans[count++] = {first, last};
    }
  }
  return count > 0;
}
#endif

// Where rows a and b of n pixels differ, as spans [from, to) in order, apart from each other (a
// sprite that moved changes only parts of the row), each from its first differing pixel to just
// after its last: false when the rows are the same (one comparison, the usual case). The spans
// are found in steps of 32 pixels; more than there is room for join the last one.
template <std::size_t kMax>
bool ChangedSpans(const Colour* a, const Colour* b, int n,
                  std::array<std::pair<int, int>, kMax>& spans, int& count) {
#ifdef BELLFIRE_WIDE_COMPARE
  if (g_wideCompare) return ChangedSpansWide(a, b, n, spans, count);
#endif
  count = 0;
  if (std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(Colour)) == 0) return false;
  for (int at = 0; at < n; at += kStep) {
    const int end = std::min(n, at + kStep);
    if (std::memcmp(a + at, b + at, static_cast<std::size_t>(end - at) * sizeof(Colour)) == 0) {
      continue;
    }
    int first = at;
    while (a[first] == b[first]) ++first;
    int last = end;
    while (a[last - 1] == b[last - 1]) --last;
    if (count > 0 && (spans[count - 1].second == at || count == static_cast<int>(kMax))) {
      spans[count - 1].second = last;
    } else {
      spans[count++] = {first, last};
    }
  }
  return true;
}

}  // namespace

SDL_Rect Screen::Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r;
  if (SDL_IntersectRect(&a, &b, &r) == SDL_FALSE) r = SDL_Rect{0, 0, 0, 0};
  return r;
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

int Screen::ComposeChanges(const Form* form, const SDL_Rect& area, const DevicePixels* device) {
  const bool direct = device != nullptr && fit_.Whole();
  if (rowChanges_.size() != static_cast<std::size_t>(shown_.Height())) {
    rowChanges_.assign(static_cast<std::size_t>(shown_.Height()), RowChange{});
  }
  if (++present_ == 0) {
    // Numbers wrap after some years of play: forget the old marks rather than mistake them.
    for (RowChange& change : rowChanges_) change.present = 0;
    present_ = 1;
  }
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
  if (notice_ != nullptr || overlay_ != nullptr) plainBottom = plainTop;
  // So are the title's key help lines written over its picture.
  if (plainBottom > plainTop && KeyHelpPicture(form) != nullptr) {
    const SDL_Rect help = KeyHelpBox();
    over[overlays++] = {backdrop->Top + help.y, backdrop->Top + help.y + help.h};
  }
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
      RowChange& change = rowChanges_[static_cast<std::size_t>(y)];
      if (showAll_) {
        change.count = 1;
        change.spans[0] = {0, area.w};
      } else if (!ChangedSpans(composed, shown, area.w, change.spans, change.count)) {
        open = false;
        continue;
      }
      change.present = present_;
      for (int k = 0; k < change.count; ++k) {
        auto& [from, to] = change.spans[static_cast<std::size_t>(k)];
        std::memcpy(shown + from, composed + from,
                    static_cast<std::size_t>(to - from) * sizeof(Colour));
        if (direct) OutputWholeRow(*device, y, area.x + from, to - from);
        from += area.x;  // in the picture's columns from here on
        to += area.x;
      }
      const int from = change.spans[0].first;
      const int to = change.spans[static_cast<std::size_t>(change.count - 1)].second;
      const SDL_Rect row{from, y, to - from, 1};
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
  const std::uint64_t overlay = overlay_ != nullptr ? overlay_->Stamp() : 0;
  bool all = showAll_ || form != seenForm_ || pushed_ != seenPushed_ || count != seenCount_ ||
             notice_ != seenNotice_ || overlay != seenOverlay_;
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
  seenOverlay_ = overlay;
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
  if (const PictureBox* title = KeyHelpPicture(form)) DrawKeyHelp(*title, whole);
  if (notice_ != nullptr) DrawNotice(whole);
  if (overlay_ != nullptr && overlay_->Shown()) DrawOverlay(whole);
}

void Screen::SetKeyHelp(const KeyHelp& help) {
  if (help == keyHelp_) return;
  keyHelp_ = help;
  showAll_ = true;
  for (std::size_t i = 0; i < keyHelpText_.size(); ++i) {
    if (keyHelpText_[i] != nullptr) SDL_FreeSurface(keyHelpText_[i]);
    keyHelpText_[i] = nullptr;
    const std::string& line = help.lines[i];
    if (line.empty() || fonts_ == nullptr || fonts_->KeyHelpFont() == nullptr) continue;
    // In the picture's face where the line fits in the box, else in the narrower one (and cut
    // at the box's edge).
    const SDL_Rect band = KeyHelpLine(static_cast<int>(i));
    const int room = band.x + band.w - KeyHelpTextAt(static_cast<int>(i)).x;
    TTF_Font* font = fonts_->KeyHelpFont();
    int w = 0;
    if (TTF_SizeUTF8(font, line.c_str(), &w, nullptr) == 0 && w > room) {
      font = fonts_->NarrowKeyHelpFont();
    }
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(font, line.c_str(), KeyHelpColour(static_cast<int>(i)));
    if (rendered == nullptr) continue;
    keyHelpText_[i] = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    keyHelpAscent_[i] = TTF_FontAscent(font);  // stands on the picture's baseline
  }
}

const PictureBox* Screen::KeyHelpPicture(const Form* form) const {
  if (!keyHelp_.Any() || form == nullptr || std::strcmp(form->Name(), "Form1") != 0) return nullptr;
  const PictureBox* title = Backdrop(form);
  const SDL_Rect box = KeyHelpBox();
  if (title == nullptr || title->Width < box.x + box.w || title->Height < box.y + box.h) {
    return nullptr;
  }
  return title;
}

// Each line written again: its band filled with the box's own colour as the picture has it on
// either side of the text (taken a little inside the box's border and clear of the text, on each
// row, and blended across), then the line's text on the picture's baseline.
void Screen::DrawKeyHelp(const PictureBox& title, const SDL_Rect& clip) {
  constexpr int kLeftSample = 26, kRightSample = 268;
  for (int i = 0; i < kKeyHelpLines; ++i) {
    if (keyHelp_.lines[static_cast<std::size_t>(i)].empty()) continue;
    SDL_Rect band = KeyHelpLine(i);
    band.x += title.Left;
    band.y += title.Top;
    const SDL_Rect d = Intersect(band, clip);
    for (int y = d.y; y < d.y + d.h; ++y) {
      const Colour* source = title.Image.Row(y - title.Top);
      const Colour left = source[kLeftSample], right = source[kRightSample];
      Colour* row = Target(y);
      for (int x = d.x; x < d.x + d.w; ++x) {
        const int t = x - band.x, span = band.w - 1;
        const auto mix = [t, span](Colour a, Colour b, int shift) {
          const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
          return static_cast<Colour>((ca * (span - t) + cb * t + span / 2) / span) << shift;
        };
        row[x] = mix(left, right, 16) | mix(left, right, 8) | mix(left, right, 0);
      }
    }
    const SDL_Surface* text = keyHelpText_[static_cast<std::size_t>(i)];
    if (text == nullptr) continue;
    const SDL_Point at = KeyHelpTextAt(i);
    Blend(text, title.Left + at.x, title.Top + at.y - keyHelpAscent_[static_cast<std::size_t>(i)],
          d);
  }
}

// The overlay's page as a box like the notice's, the selected item on a light blue bar.
void Screen::DrawOverlay(const SDL_Rect& clip) {
  const Overlay::Layout layout = overlay_->Arrange(shown_.Width(), shown_.Height());
  Fill(layout.box, clip, kLabelBorder);
  Fill(SDL_Rect{layout.box.x + 2, layout.box.y + 2, layout.box.w - 4, layout.box.h - 4}, clip,
       kButtonFace);
  for (int i = 0; i < layout.count; ++i) {
    const Overlay::Row& row = layout.rows[i];
    if (row.selected) Fill(row.rect, clip, kOverlaySelection);
    const bool title = i == 0;
    TTF_Font* font = title ? fonts_->OverlayTitleFont() : fonts_->OverlayFont();
    const SDL_Surface* label = overlayText_[2 * i].Get(font, row.label);
    const SDL_Surface* value = overlayText_[2 * i + 1].Get(font, row.value);
    if (label != nullptr) {
      // Titles in the middle, items from the left, headings and lines of text indented less.
      const int x = title ? row.rect.x + (row.rect.w - label->w) / 2
                          : row.rect.x + (row.item >= 0 && row.selectable ? 8 : 2);
      Blend(label, x, row.rect.y + (row.rect.h - label->h) / 2, clip);
    }
    if (value != nullptr) {
      Blend(value, row.rect.x + row.rect.w - 8 - value->w, row.rect.y + (row.rect.h - value->h) / 2,
            clip);
    }
  }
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

}  // namespace host::sdl
