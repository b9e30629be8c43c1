// The IPA Gothic fonts standing in for the game's Japanese fonts, and rendered captions.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "host/host.h"

namespace host::sdl {

class Fonts {
 public:
  // `scale`: device pixels per game pixel, so text stays sharp on a dense display.
  explicit Fonts(int scale);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // Bold 20.25 pt of the status labels; null when no font could be found.
  TTF_Font* LabelFont(FontFace face) const {
    return face == FontFace::MsGothic ? gothic_ : proportional_;
  }
  // The push button's caption font (9 pt).
  TTF_Font* ButtonFont() const { return button_; }

 private:
  TTF_Font* gothic_ = nullptr;
  TTF_Font* proportional_ = nullptr;
  TTF_Font* button_ = nullptr;
  bool ttfStarted_ = false;
};

// A caption rendered once into a texture, rendered again only when the text or font changes.
class CaptionTexture {
 public:
  CaptionTexture() = default;
  ~CaptionTexture() { Reset(); }
  CaptionTexture(const CaptionTexture&) = delete;
  CaptionTexture& operator=(const CaptionTexture&) = delete;

  // The texture for `text` in `font` (null for an empty text or no font); size in `w`, `h`.
  SDL_Texture* Get(SDL_Renderer* renderer, TTF_Font* font, const std::string& text, int& w,
                   int& h);
  void Reset();

 private:
  SDL_Texture* texture_ = nullptr;
  TTF_Font* font_ = nullptr;
  std::string text_;
  int w_ = 0, h_ = 0;
};

}  // namespace host::sdl
