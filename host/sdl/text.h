// The IPA Gothic fonts standing in for the game's Japanese fonts, and rendered captions.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "host/host.h"

namespace host::sdl {

class Fonts {
 public:
  // Sizes in game pixels: the whole window picture is scaled up as one.
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // Bold 20.25 pt of the status labels; null when no font could be found.
  TTF_Font* LabelFont(FontFace face) const {
    return face == FontFace::MsGothic ? gothic_ : proportional_;
  }
  // The push button's caption font (9 pt).
  TTF_Font* ButtonFont() const { return button_; }
  // Smaller (7 pt), for a word of Latin letters too long for the narrow quit button.
  TTF_Font* SmallButtonFont() const { return smallButton_; }
  // The host's overlay pages: their text and their titles, sized to be read at 1×.
  TTF_Font* OverlayFont() const { return overlay_; }
  TTF_Font* OverlayTitleFont() const { return overlayTitle_; }
  // The title picture's key help: its own face and size, and the narrower proportional face for
  // a line too long in that one.
  TTF_Font* KeyHelpFont() const { return keyHelp_; }
  TTF_Font* NarrowKeyHelpFont() const { return narrowKeyHelp_; }

 private:
  TTF_Font* gothic_ = nullptr;
  TTF_Font* proportional_ = nullptr;
  TTF_Font* button_ = nullptr;
  TTF_Font* smallButton_ = nullptr;
  TTF_Font* overlay_ = nullptr;
  TTF_Font* overlayTitle_ = nullptr;
  TTF_Font* keyHelp_ = nullptr;
  TTF_Font* narrowKeyHelp_ = nullptr;
  bool ttfStarted_ = false;
};

// A caption in the bitmap letters drawn for the quit button's size (the letters of "Quit"), black
// on clear in ARGB8888, a row of clear above and below; null when a letter has no bitmap.
inline constexpr int kBitmapGlyphRows = 7;
SDL_Surface* RenderBitmapCaption(const std::string& text);

// A caption rendered once into a picture of its own (black text with its coverage as alpha),
// rendered again only when the text or font changes.
class CaptionSurface {
 public:
  CaptionSurface() = default;
  ~CaptionSurface() { Reset(); }
  CaptionSurface(const CaptionSurface&) = delete;
  CaptionSurface& operator=(const CaptionSurface&) = delete;

  // The caption for `text` in `font` (null for an empty text or no font), in ARGB8888.
  const SDL_Surface* Get(TTF_Font* font, const std::string& text);
  void Reset();

 private:
  SDL_Surface* surface_ = nullptr;
  TTF_Font* font_ = nullptr;
  std::string text_;
};

}  // namespace host::sdl
