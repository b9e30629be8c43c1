/*
 * Builds, draws and runs a small modal warning window with one OK button. Open renders the texts,
 * lays the box out in game pixels and makes the window and renderer; Draw paints from that layout,
 * and Handle turns an SDL event into nothing, a redraw or a close, keeping the key and mouse state
 * between events. ShowOwnMessageBox calls Open once, then loops over waiting, Handle and Draw
 * until something closes the box. Layout stays unscaled throughout: the renderer's scale enlarges
 * the drawing, and OkButton scales the rectangle for mouse tests.
 */
#include "host/sdl/message_box.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "host/sdl/quit_signals.h"

namespace host::sdl {

namespace {

// The layout in the game's pixels (each `scale` device pixels).
constexpr int kPad = 12;
constexpr int kSignSize = 32;
constexpr int kTextGap = 12;    // between the sign and the message
constexpr int kButtonGap = 14;  // between the message and the button
constexpr int kButtonW = 75;
constexpr int kButtonH = 23;
constexpr int kMinW = 200;
constexpr int kWrapW = 440;  // longer messages go on over several lines

constexpr SDL_Colour kFace{240, 240, 240, 255};
constexpr SDL_Colour kBlack{0, 0, 0, 255};
constexpr SDL_Colour kSignYellow{255, 204, 0, 255};
constexpr SDL_Colour kShadow{160, 160, 160, 255};
constexpr SDL_Colour kDarkShadow{64, 64, 64, 255};

void Fill(SDL_Renderer* renderer, const SDL_Rect& r, SDL_Colour c) {
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(renderer, &r);
}

void Triangle(SDL_Renderer* renderer, SDL_FPoint a, SDL_FPoint b, SDL_FPoint c,
              SDL_Colour colour) {
  const SDL_Vertex v[3] = {{a, colour, {0, 0}}, {b, colour, {0, 0}}, {c, colour, {0, 0}}};
  SDL_RenderGeometry(renderer, nullptr, v, 3, nullptr, 0);
}

// A yellow triangle with a black rim and a black exclamation mark, filling `r`.
void DrawSign(SDL_Renderer* renderer, const SDL_Rect& r) {
  const float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
  const float w = static_cast<float>(r.w), h = static_cast<float>(r.h);
  const float rim = w / 16.0f;
  Triangle(renderer, {x + w / 2, y}, {x, y + h}, {x + w, y + h}, kBlack);
  // The yellow triangle is inset over the black one to leave the rim. For a sign 32 wide `rim` is
  // 2, so the tip drops by 4.4 and the lower corners move in by 3.4 and up by 2.
  Triangle(renderer, {x + w / 2, y + 2.2f * rim}, {x + 1.7f * rim, y + h - rim},
           {x + w - 1.7f * rim, y + h - rim}, kSignYellow);
  // Whole units keep the mark's edges on pixels. At width 32 the unit is 2: a bar 4 wide from 10
  // to 24 down, then a dot from 26 to 30.
  const int unit = std::max(1, r.w / 16);
  const int barX = r.x + r.w / 2 - unit;
  Fill(renderer, SDL_Rect{barX, r.y + 5 * unit, 2 * unit, 7 * unit}, kBlack);
  Fill(renderer, SDL_Rect{barX, r.y + 13 * unit, 2 * unit, 2 * unit}, kBlack);
}

constexpr SDL_Scancode kCloseKeys[] = {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER,
                                        SDL_SCANCODE_SPACE, SDL_SCANCODE_ESCAPE};

// The bit of a close key, 0 for any other key.
unsigned CloseKeyBit(SDL_Scancode key) {
  // The position in kCloseKeys is the bit number: Return 1, keypad Enter 2, Space 4, Escape 8.
  // heldKeys_ is a mask of these.
  for (unsigned i = 0; i < std::size(kCloseKeys); ++i) {
    if (kCloseKeys[i] == key) return 1u << i;
  }
  return 0;
}

}  // namespace

bool OwnMessageBoxForced() {
  const char* choice = std::getenv("BELLFIRE_MESSAGE_BOX");
  return choice != nullptr && std::strcmp(choice, "own") == 0;
}

bool OwnMessageBox::Open(const std::string& message, const std::string& title,
                         SDL_Window* parent, int scale, std::string& error,
                         const Uint8* keys) {
  scale_ = std::max(1, scale);
  // Remembers close keys that are already down, so the key press that led to the box does not
  // dismiss it at once.
  for (SDL_Scancode key : kCloseKeys) {
    if (keys != nullptr && keys[key] != 0) heldKeys_ |= CloseKeyBit(key);
  }
  fonts_ = std::make_unique<Fonts>();
  TTF_Font* font = fonts_->ButtonFont();
  SDL_Surface* text = nullptr;
  SDL_Surface* caption = nullptr;
  if (font != nullptr) {
    if (!message.empty()) {
      // Wrapped in game pixels; the renderer enlarges the result later, so lines break at the same
      // places at any scale. An empty message leaves `text` null and counts as 0 by 0.
      text = TTF_RenderUTF8_Blended_Wrapped(font, message.c_str(), kBlack, kWrapW);
    }
    caption = TTF_RenderUTF8_Blended(font, "OK", kBlack);
  }
  const int textW = text != nullptr ? text->w : 0;
  const int textH = text != nullptr ? text->h : 0;

  // The sign at the left, the message beside it, OK centred below.
  const int contentH = std::max(kSignSize, textH);
  // A one-line message 200 wide gives 12 + 32 + 12 + 12 + 200 = 268; without a message the sum is
  // 68 and kMinW wins. With content 32 high, the button starts at 12 + 14 + 32 = 58 and the box is
  // 58 + 23 + 12 = 93 high.
  const int boxW =
      std::max({kPad + kSignSize + kTextGap + kPad + textW, kButtonW + 2 * kPad, kMinW});
  const int buttonY = kPad + kButtonGap + contentH;
  const int boxH = buttonY + kButtonH + kPad;
  sign_ = SDL_Rect{kPad, kPad + (contentH - kSignSize) / 2, kSignSize, kSignSize};
  text_ = SDL_Rect{kPad + kSignSize + kTextGap, kPad + (contentH - textH) / 2, textW, textH};
  ok_ = SDL_Rect{(boxW - kButtonW) / 2, buttonY, kButtonW, kButtonH};
  const int w = boxW * scale_, h = boxH * scale_;

  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (parent != nullptr) {
    int px = 0, py = 0, pw = 0, ph = 0;
    SDL_GetWindowPosition(parent, &px, &py);
    SDL_GetWindowSize(parent, &pw, &ph);
    x = px + (pw - w) / 2;
    y = py + (ph - h) / 2;
  }
  // Hidden until the textures exist and the modal link is set, so it does not appear half made.
  window_ = SDL_CreateWindow(title.c_str(), x, y, w, h, SDL_WINDOW_HIDDEN);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  // Where SDL has no surface for a window (its Wayland driver), whatever renderer it has.
  if (window_ != nullptr && renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    // From here on drawing calls take game pixels, while the window itself was sized in scaled
    // ones.
    SDL_RenderSetScale(renderer_, static_cast<float>(scale_), static_cast<float>(scale_));
    if (text != nullptr) message_ = SDL_CreateTextureFromSurface(renderer_, text);
    if (caption != nullptr) caption_ = SDL_CreateTextureFromSurface(renderer_, caption);
  }
  // The surfaces are freed before the failure return, so both outcomes release them. A window left
  // without a renderer stays in window_ for the destructor.
  if (text != nullptr) SDL_FreeSurface(text);
  if (caption != nullptr) SDL_FreeSurface(caption);
  if (renderer_ == nullptr) {
    const char* why = SDL_GetError();
    error = std::string("cannot open a message box: ") +
            (why != nullptr && *why != '\0' ? why : "SDL made no window to draw it in");
    return false;
  }
  if (parent != nullptr) SDL_SetWindowModalFor(window_, parent);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  return true;
}

OwnMessageBox::~OwnMessageBox() {
  // Textures go before their renderer, since destroying a renderer also frees its textures, and
  // the renderer goes before its window. The null checks cover a box whose Open failed or never
  // ran.
  if (caption_ != nullptr) SDL_DestroyTexture(caption_);
  if (message_ != nullptr) SDL_DestroyTexture(message_);
  fonts_.reset();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void OwnMessageBox::Draw() {
  if (renderer_ == nullptr) return;
  SDL_SetRenderDrawColor(renderer_, kFace.r, kFace.g, kFace.b, 255);
  SDL_RenderClear(renderer_);
  DrawSign(renderer_, sign_);
  if (message_ != nullptr) SDL_RenderCopy(renderer_, message_, nullptr, &text_);

  // OK: a dark frame round a raised face, sunk while the mouse holds it.
  const SDL_Rect& b = ok_;
  Fill(renderer_, b, kDarkShadow);
  Fill(renderer_, SDL_Rect{b.x + 1, b.y + 1, b.w - 2, b.h - 2},
       pushed_ ? kShadow : SDL_Colour{255, 255, 255, 255});
  // Each fill leaves a one-pixel edge of the one before. On the 75 by 23 button this one is 72 by
  // 20 and spares a line at the top and left, white when raised and grey when pushed; the next, 71
  // by 19, spares the right and bottom, grey only when raised.
  Fill(renderer_, SDL_Rect{b.x + 2, b.y + 2, b.w - 3, b.h - 3}, pushed_ ? kFace : kShadow);
  Fill(renderer_, SDL_Rect{b.x + 2, b.y + 2, b.w - 4, b.h - 4}, kFace);
  int w = 0, h = 0;
  if (caption_ != nullptr && SDL_QueryTexture(caption_, nullptr, nullptr, &w, &h) == 0) {
    const int shift = pushed_ ? 1 : 0;
    const SDL_Rect d{b.x + (b.w - w) / 2 + shift, b.y + (b.h - h) / 2 + shift, w, h};
    SDL_RenderCopy(renderer_, caption_, nullptr, &d);
  }
  SDL_RenderPresent(renderer_);
}

bool OwnMessageBox::OnOk(int x, int y) const {
  const SDL_Point p{x, y};
  // Mouse positions come in window pixels, so the test uses the scaled rectangle and not ok_.
  const SDL_Rect ok = OkButton();
  return SDL_PointInRect(&p, &ok) == SDL_TRUE;
}

OwnMessageBox::Reaction OwnMessageBox::Handle(const SDL_Event& event, SDL_Window* focus) {
  const Uint32 id = SDL_GetWindowID(window_);
  switch (event.type) {
    case SDL_KEYDOWN: {
      // Keys count wherever the game's focus is; a key still held from the game does not.
      const unsigned bit = CloseKeyBit(event.key.keysym.scancode);
      // With Return held at opening, heldKeys_ is 1 and its key-downs are ignored; a key-up that
      // passes the focus test below clears the bit, and the next fresh press closes the box.
      if (bit != 0 && event.key.repeat == 0 && (heldKeys_ & bit) == 0) return Reaction::Close;
      break;
    }
    case SDL_KEYUP:
      // Let go where the focus still is: not SDL's own letting go as the focus leaves.
      if (focus != nullptr && SDL_GetWindowFromID(event.key.windowID) == focus) {
        heldKeys_ &= ~CloseKeyBit(event.key.keysym.scancode);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT &&
          OnOk(event.button.x, event.button.y)) {
        held_ = pushed_ = true;
        return Reaction::Redraw;
      }
      break;
    case SDL_MOUSEMOTION:
      // Dragging off OK raises it and dragging back sinks it again while the button stays down. A
      // redraw is asked for only when that changes.
      if (held_ && event.motion.windowID == id) {
        const bool over = OnOk(event.motion.x, event.motion.y);
        if (over != pushed_) {
          pushed_ = over;
          return Reaction::Redraw;
        }
      }
      break;
    case SDL_MOUSEBUTTONUP:
      // A release anywhere ends the hold, but only one over OK in this window closes the box;
      // otherwise the redraw shows the button raised again.
      if (held_ && event.button.button == SDL_BUTTON_LEFT) {
        const bool click = event.button.windowID == id && OnOk(event.button.x, event.button.y);
        held_ = pushed_ = false;
        return click ? Reaction::Close : Reaction::Redraw;
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != id) break;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return Reaction::Close;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) return Reaction::Redraw;
      break;
    default:
      break;
  }
  return Reaction::None;
}

bool ShowOwnMessageBox(OwnMessageBox& box, const std::string& message, const std::string& title,
                       SDL_Window* parent, int scale, const std::function<void()>& repaintParent) {
  std::string error;
  if (!box.Open(message, title, parent, scale, error)) return false;
  box.Draw();
  const Uint32 parentId = parent != nullptr ? SDL_GetWindowID(parent) : 0;
  SDL_Event event;
  for (;;) {
    // A quit signal closes the box; the game sees it after it. Checked ten times a second.
    if (QuitSignal() != 0) break;
    // A timeout leaves `event` unfilled, so it goes round to check the signal again.
    if (SDL_WaitEventTimeout(&event, 100) == 0) continue;
    if (event.type == SDL_QUIT) {
      // Put back in the queue so that the caller's own event loop still sees the request to quit.
      SDL_PushEvent(&event);
      break;
    }
    // The wait has already taken the event off the queue, so input the box has no use for is
    // dropped and does not reach the game afterwards.
    const OwnMessageBox::Reaction reaction = box.Handle(event);
    if (reaction == OwnMessageBox::Reaction::Close) break;
    if (reaction == OwnMessageBox::Reaction::Redraw) box.Draw();
    if (event.type == SDL_WINDOWEVENT && event.window.windowID == parentId &&
        event.window.event == SDL_WINDOWEVENT_EXPOSED && repaintParent) {
      repaintParent();
    }
  }
  SDL_HideWindow(box.Window());
  return true;
}

}  // namespace host::sdl
