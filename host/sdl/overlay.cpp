/*
 * Keeps a stack of menu pages, each level with its own selection, and turns steps, clicks and keys
 * into calls on the top page. Arrange works out the box and rows afresh from the page's current
 * items, and the hit tests use the same function, so they agree with the drawn layout as long as
 * SetPictureSize was given the size drawn. Page callbacks receive the overlay and may open or
 * leave pages from within.
 */
#include "host/sdl/overlay.h"

#include <algorithm>

namespace host::sdl {

namespace {

constexpr int kBoxWidth = 460;
constexpr int kTitleHeight = 30;
constexpr int kRowHeight = 20;
constexpr int kFooterHeight = 24;
constexpr int kPadding = 10;

}  // namespace

void Overlay::Open(OverlayPage& page) {
  if (depth_ == kMaxDepth) return;
  stack_[depth_++] = Level{&page, -1};
  Select(0);
  // Select does not look at `selectable`, so a heading in first place is stepped over here.
  if (Selection() < 0 || !page.Item(Selection()).selectable) Move(1);
  ++stamp_;
}

void Overlay::Back() {
  if (depth_ == 0) return;
  OverlayPage* left = Page();
  --depth_;
  stack_[depth_] = Level{};
  // Called after the pop, so the page being left already sees the one below as Page().
  left->Left(*this);
  if (depth_ == 0) request_ = OverlayRequest::Resume;
  ++stamp_;
}

void Overlay::CloseAll() {
  // Depth is tested again after each Left, so a page opened from there is closed too. Unlike Back,
  // this requests no Resume.
  while (depth_ > 0) {
    OverlayPage* left = Page();
    stack_[--depth_] = Level{};
    left->Left(*this);
  }
  ++stamp_;
}

void Overlay::Select(int index) {
  if (depth_ == 0) return;
  Level& level = stack_[depth_ - 1];
  const int count = level.page->ItemCount();
  if (count == 0) {
    level.selected = -1;
    return;
  }
  index = std::clamp(index, 0, count - 1);
  // A pointer resting on one row neither calls Selected again nor raises the stamp.
  if (index == level.selected) return;
  level.selected = index;
  level.page->Selected(index, *this);
  ++stamp_;
}

void Overlay::Move(int step) {
  OverlayPage* page = Page();
  if (page == nullptr || page->ItemCount() == 0) return;
  const int count = page->ItemCount();
  // With no selection, start just outside the list: down from -1 lands on 0, up from `count` on
  // the last item.
  int index = Selection() < 0 ? (step > 0 ? -1 : count) : Selection();
  // Around the page once at most: a page of headings only keeps no selection.
  for (int tries = 0; tries < count; ++tries) {
    // Adding `count` keeps the remainder from going negative: of 5 items, up from 0 gives (0 - 1 +
    // 5) % 5 = 4.
    index = (index + step + count) % count;
    if (page->Item(index).selectable) {
      Select(index);
      return;
    }
  }
}

void Overlay::Adjust(int step) {
  OverlayPage* page = Page();
  if (page == nullptr || Selection() < 0 || !page->Item(Selection()).adjustable) return;
  page->Adjust(Selection(), step, *this);
  ++stamp_;
}

void Overlay::Activate() {
  OverlayPage* page = Page();
  if (page == nullptr || Selection() < 0 || !page->Item(Selection()).selectable) return;
  page->Activate(Selection(), *this);
  ++stamp_;
}

int Overlay::ItemAt(int x, int y) const {
  const Layout layout = Arrange(width_, height_);
  for (int i = 0; i < layout.count; ++i) {
    const Row& row = layout.rows[i];
    // The right and bottom edges are exclusive, so a point on the border of two rows belongs to
    // the lower one.
    if (row.item >= 0 && row.selectable && x >= row.rect.x && x < row.rect.x + row.rect.w &&
        y >= row.rect.y && y < row.rect.y + row.rect.h) {
      return row.item;
    }
  }
  return -1;
}

bool Overlay::Over(int x, int y) const {
  if (!Shown()) return false;
  const SDL_Rect box = Arrange(width_, height_).box;
  return x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
}

void Overlay::Point(int x, int y) {
  if (const int item = ItemAt(x, y); item >= 0) Select(item);
}

void Overlay::Click(int x, int y) {
  const int item = ItemAt(x, y);
  if (item < 0) return;
  Select(item);
  if (Page()->Item(item).adjustable) {
    const Layout layout = Arrange(width_, height_);
    // The left two thirds step down, the rest up: on a 600 pixel wide picture the box starts at 70
    // and the split is at 70 + 306 = 376.
    Adjust(x < layout.box.x + layout.box.w * 2 / 3 ? -1 : 1);
  } else {
    Activate();
  }
}

Overlay::Layout Overlay::Arrange(int width, int height) const {
  Layout layout;
  const OverlayPage* page = Page();
  if (page == nullptr) return layout;
  const int count = page->ItemCount();
  const int shown = std::min(count, kMaxRows);
  // A long page scrolls with its selection, which stays in the middle where it can.
  const int first = std::clamp(Selection() - shown / 2, 0, std::max(0, count - shown));
  const std::string footer = page->Footer();
  const int boxW = std::min(kBoxWidth, width - 2 * kPadding);
  const int boxH = kTitleHeight + shown * kRowHeight + kFooterHeight + kPadding;
  // A full page is 30 + 400 + 24 + 10 = 464 high and starts at 8 on a 480 high picture. A box
  // taller than the picture starts at 0 and runs off the bottom.
  layout.box = SDL_Rect{(width - boxW) / 2, std::max(0, (height - boxH) / 2), boxW, boxH};
  const int inner = boxW - 2 * kPadding;
  const int left = layout.box.x + kPadding;
  Row& title = layout.rows[layout.count++];
  title.rect = SDL_Rect{left, layout.box.y + 4, inner, kTitleHeight - 4};
  title.label = page->Title();
  for (int i = first; i < first + shown; ++i) {
    const MenuItem item = page->Item(i);
    Row& row = layout.rows[layout.count++];
    row.rect = SDL_Rect{left, layout.box.y + kTitleHeight + (i - first) * kRowHeight, inner,
                        kRowHeight};
    row.item = i;
    row.label = item.label;
    row.value = item.value;
    row.selectable = item.selectable;
    row.selected = i == Selection();
  }
  Row& foot = layout.rows[layout.count++];
  foot.rect = SDL_Rect{left, layout.box.y + kTitleHeight + shown * kRowHeight + 4, inner,
                       kFooterHeight - 4};
  foot.label = footer;
  return layout;
}

MenuKey MenuKeyOf(const Bindings& bindings, SDL_Keycode key) {
  // These keys are settled before the bindings are searched, so binding one to an action does not
  // change what it does in a menu.
  switch (key) {
    case SDLK_UP: case SDLK_KP_8: return MenuKey::Up;
    case SDLK_DOWN: case SDLK_KP_2: return MenuKey::Down;
    case SDLK_LEFT: case SDLK_KP_4: return MenuKey::Left;
    case SDLK_RIGHT: case SDLK_KP_6: return MenuKey::Right;
    case SDLK_RETURN: case SDLK_KP_ENTER: return MenuKey::Activate;
    // Space is the fire key: a player still firing when the game stops does not choose.
    case SDLK_SPACE: return MenuKey::None;
    case SDLK_ESCAPE: case SDLK_BACKSPACE: return MenuKey::Back;
    default: break;
  }
  // A key bound to several actions takes the lowest-numbered one, even if that means None.
  for (int action = 0; action < kActions; ++action) {
    if (bindings.keys[action].Contains(key)) return MenuKeyOfAction(action);
  }
  return MenuKey::None;
}

MenuKey MenuKeyOfAction(int action) {
  if (action == kPauseAction) return MenuKey::Resume;
  switch (action) {
    case 0: return MenuKey::Left;
    case 1: return MenuKey::Right;
    case 2: return MenuKey::Up;
    case 3: return MenuKey::Down;
    case 5: return MenuKey::Activate;  // Enter (Start on a pad); Space is the fire key

    case 7: return MenuKey::Back;              // X
    default: return MenuKey::None;
  }
}

}  // namespace host::sdl
