// The host's overlay: menu pages drawn by the window over the game's picture while the game is
// paused (the pause menu, the options, the controls), never into the game's pictures, and worked
// with the keyboard, a game controller or the mouse. Nothing of it reaches the screens, so a
// recording never sees it.
//
// A page is a list of items (a label, maybe a value on the right) under a title, with a line for
// a hint or a problem at the bottom. To add one, derive from OverlayPage, and open it from an
// item of another page with `overlay.Open(page)`; the page object stays the caller's. A new entry
// of the pause menu is an item added to PauseMenu (host/sdl/option_pages.h).
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "host/sdl/bindings.h"

namespace host::sdl {

class Overlay;

// One line of a page.
struct MenuItem {
  std::string label;
  std::string value;        // shown on the right ("" for none)
  bool selectable = true;   // false: a heading or a line of text
  bool adjustable = false;  // Left and Right change the value
};

class OverlayPage {
 public:
  virtual ~OverlayPage() = default;
  virtual std::string Title() const = 0;
  virtual int ItemCount() const = 0;
  virtual MenuItem Item(int index) const = 0;
  // Enter, Space, a click or the controller's A on an item.
  virtual void Activate(int index, Overlay& overlay) = 0;
  // Left (-1) or Right (+1) on an adjustable item.
  virtual void Adjust(int /*index*/, int /*step*/, Overlay& /*overlay*/) {}
  // The selection moved to `index` (or the page came up with it).
  virtual void Selected(int /*index*/, Overlay& /*overlay*/) {}
  // The page is left (Back, or another page closed it).
  virtual void Left(Overlay& /*overlay*/) {}
  // A page waiting for a key or a button (to bind it) takes the next press whole, Escape
  // included: true when it took it.
  virtual bool Capturing() const { return false; }
  virtual void CaptureKey(SDL_Keycode /*key*/, Overlay& /*overlay*/) {}
  virtual void CapturePadInput(int /*input*/, Overlay& /*overlay*/) {}
  // The line under the items: a hint, or what went wrong ("" for none).
  virtual std::string Footer() const { return ""; }
};

// What the player asked of the overlay as a whole.
enum class OverlayRequest { None, Resume, Quit };

class Overlay {
 public:
  static constexpr int kMaxDepth = 6;
  static constexpr int kMaxRows = 20;  // items shown at once; a longer page scrolls

  // Opens `page` over the one shown (the first one opens the overlay) with its first selectable
  // item selected.
  void Open(OverlayPage& page);
  // Back to the page below (from the first page: the overlay closes and the game goes on).
  void Back();
  void CloseAll();
  bool Shown() const { return depth_ > 0; }
  OverlayPage* Page() const { return depth_ > 0 ? stack_[depth_ - 1].page : nullptr; }
  int Selection() const { return depth_ > 0 ? stack_[depth_ - 1].selected : -1; }

  // Input, already turned into what it means.
  void Move(int step);    // Up (-1) and Down (+1), skipping what cannot be selected
  void Adjust(int step);  // Left and Right
  void Activate();
  // The pointer at a point of the picture (game pixels): selects the item under it; a click
  // activates it (or, on an adjustable item, steps it by the side clicked).
  void Point(int x, int y);
  // Whether a point of the picture lies on the overlay's box.
  bool Over(int x, int y) const;
  void Click(int x, int y);

  // Asked of the back end by a page (Resume, Quit), taken by it once.
  void Request(OverlayRequest request) { request_ = request; }
  OverlayRequest TakeRequest() {
    const OverlayRequest r = request_;
    request_ = OverlayRequest::None;
    return r;
  }
  // Something a page shows changed outside of the overlay's own input.
  void Changed() { ++stamp_; }
  // Changes whenever what the overlay shows may have changed.
  std::uint64_t Stamp() const { return stamp_; }

  // The layout on a picture of `width` × `height` game pixels.
  struct Row {
    SDL_Rect rect{};
    int item = -1;  // -1: the title or the footer
    std::string label, value;
    bool selected = false;
    bool selectable = false;
  };
  struct Layout {
    SDL_Rect box{};
    int count = 0;
    std::array<Row, kMaxRows + 2> rows;  // the title, the items shown, the footer
  };
  Layout Arrange(int width, int height) const;
  void SetPictureSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  struct Level {
    OverlayPage* page = nullptr;
    int selected = -1;
  };
  int ItemAt(int x, int y) const;
  void Select(int index);

  std::array<Level, kMaxDepth> stack_{};
  int depth_ = 0;
  OverlayRequest request_ = OverlayRequest::None;
  std::uint64_t stamp_ = 1;
  int width_ = 600, height_ = 480;
};

// What a key or button means on an overlay page, by the player's bindings: the arrows and the
// keys bound to them move, Enter and its keys and buttons activate (never the fire key or button:
// a player still firing when the game stops chooses nothing), Escape, Backspace and X go back, the
// pause keys resume.
enum class MenuKey { None, Up, Down, Left, Right, Activate, Back, Resume };
MenuKey MenuKeyOf(const Bindings& bindings, SDL_Keycode key);
// The same for an action of the controller's bindings going down.
MenuKey MenuKeyOfAction(int action);

}  // namespace host::sdl
