#include "host/sdl/text.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <cstdio>
#include <cstring>

namespace host::sdl {

namespace {

// 20.25 pt at 96 dpi.
constexpr int kLabelPixels = 27;
// 9 pt at 96 dpi.
constexpr int kButtonPixels = 12;
// 7 pt at 96 dpi.
constexpr int kSmallButtonPixels = 9;
// The overlay's text and titles.
constexpr int kOverlayPixels = 14;
constexpr int kOverlayTitlePixels = 18;
// The title picture's key help.
constexpr int kKeyHelpPixels = 17;

// The file of an installed font family, asked of fontconfig; "" when that family is not there
// (fontconfig would otherwise happily offer some other font).
std::string FindWithFontconfig(const char* family) {
  std::string path;
#ifdef __EMSCRIPTEN__
  // The page's fonts lie where Debian puts them, in its own file system.
  (void)family;
  return path;
#else
  if (FcInit() == FcFalse) return path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (pattern == nullptr) return path;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match != nullptr) {
    FcChar8* found = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(found), family) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
#endif
}

// Each call opens a face of its own, which the caller must close; null when no candidate opens.
// `paths` must end in a null pointer, since the loop has no other bound.
TTF_Font* OpenFace(const char* family, const char* const* paths, int pixels) {
  std::string found = FindWithFontconfig(family);
  if (!found.empty()) {
    if (TTF_Font* font = TTF_OpenFont(found.c_str(), pixels)) return font;
  }
  for (const char* const* path = paths; *path != nullptr; ++path) {
    if (TTF_Font* font = TTF_OpenFont(*path, pixels)) return font;
  }
  return nullptr;
}

const char* const kGothicPaths[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
    "/usr/share/fonts/ipa-gothic/ipag.ttf",
    nullptr,
};
const char* const kProportionalPaths[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "/usr/share/fonts/ipa-pgothic/ipagp.ttf",
    nullptr,
};

}  // namespace

Fonts::Fonts() {
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "bellfire: cannot start the font renderer: %s\n", TTF_GetError());
    return;
  }
  ttfStarted_ = true;
  gothic_ = OpenFace("IPAGothic", kGothicPaths, kLabelPixels);
  proportional_ = OpenFace("IPAPGothic", kProportionalPaths, kLabelPixels);
  button_ = OpenFace("IPAPGothic", kProportionalPaths, kButtonPixels);
  smallButton_ = OpenFace("IPAPGothic", kProportionalPaths, kSmallButtonPixels);
  // One face stands in for the other rather than leaving a label blank.
  if (gothic_ == nullptr && proportional_ != nullptr) {
    gothic_ = OpenFace("IPAPGothic", kProportionalPaths, kLabelPixels);
  }
  if (proportional_ == nullptr && gothic_ != nullptr) {
    proportional_ = OpenFace("IPAGothic", kGothicPaths, kLabelPixels);
    button_ = OpenFace("IPAGothic", kGothicPaths, kButtonPixels);
    smallButton_ = OpenFace("IPAGothic", kGothicPaths, kSmallButtonPixels);
  }
  overlay_ = OpenFace("IPAGothic", kGothicPaths, kOverlayPixels);
  if (overlay_ == nullptr) overlay_ = OpenFace("IPAPGothic", kProportionalPaths, kOverlayPixels);
  overlayTitle_ = OpenFace("IPAGothic", kGothicPaths, kOverlayTitlePixels);
  if (overlayTitle_ == nullptr) {
    overlayTitle_ = OpenFace("IPAPGothic", kProportionalPaths, kOverlayTitlePixels);
  }
  if (overlayTitle_ != nullptr) TTF_SetFontStyle(overlayTitle_, TTF_STYLE_BOLD);
  keyHelp_ = OpenFace("IPAGothic", kGothicPaths, kKeyHelpPixels);
  narrowKeyHelp_ = OpenFace("IPAPGothic", kProportionalPaths, kKeyHelpPixels);
  if (keyHelp_ == nullptr) keyHelp_ = narrowKeyHelp_;
  if (narrowKeyHelp_ == nullptr) narrowKeyHelp_ = keyHelp_;
  // The quit button's few small characters, crisp at 1x: hinted to whole pixels, drawn in black
  // only.
  for (TTF_Font* font : {button_, smallButton_}) {
    if (font != nullptr) TTF_SetFontHinting(font, TTF_HINTING_MONO);
  }
#ifndef __EMSCRIPTEN__
  FcFini();  // the files are found; fontconfig is not needed again
#endif
  if (gothic_ == nullptr) {
    std::fprintf(stderr,
                 "bellfire: no IPA Gothic font found (install fonts-ipafont-gothic); "
                 "the score and lives are shown without text\n");
    return;
  }
  TTF_SetFontStyle(gothic_, TTF_STYLE_BOLD);
  TTF_SetFontStyle(proportional_, TTF_STYLE_BOLD);
}

Fonts::~Fonts() {
  if (gothic_ != nullptr) TTF_CloseFont(gothic_);
  if (proportional_ != nullptr) TTF_CloseFont(proportional_);
  if (button_ != nullptr) TTF_CloseFont(button_);
  if (smallButton_ != nullptr) TTF_CloseFont(smallButton_);
  if (overlay_ != nullptr) TTF_CloseFont(overlay_);
  if (overlayTitle_ != nullptr) TTF_CloseFont(overlayTitle_);
  if (narrowKeyHelp_ != nullptr && narrowKeyHelp_ != keyHelp_) TTF_CloseFont(narrowKeyHelp_);
  if (keyHelp_ != nullptr) TTF_CloseFont(keyHelp_);
  if (ttfStarted_) TTF_Quit();
}

namespace {

// The Latin letters of the quit button drawn for its size, one pixel a stroke: at 1x no font
// renderer makes "Quit" readable in the few pixels the button has (the dot of the i is lost).
struct BitmapGlyph {
  char letter;
  int width;
  const char* rows[kBitmapGlyphRows];
};
const BitmapGlyph kBitmapGlyphs[] = {
    {'Q', 5, {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'u', 4, {"....", "....", "#..#", "#..#", "#..#", "#..#", ".###"}},
    {'i', 1, {"#", ".", "#", "#", "#", "#", "#"}},
    {'t', 3, {".#.", ".#.", "###", ".#.", ".#.", ".#.", "..#"}},
};

const BitmapGlyph* GlyphOf(char letter) {
  for (const BitmapGlyph& glyph : kBitmapGlyphs) {
    if (glyph.letter == letter) return &glyph;
  }
  return nullptr;
}

}  // namespace

SDL_Surface* RenderBitmapCaption(const std::string& text) {
  if (text.empty()) return nullptr;
  int width = 0;
  for (const char letter : text) {
    const BitmapGlyph* glyph = GlyphOf(letter);
    if (glyph == nullptr) return nullptr;  // a letter it was not drawn for
    width += (width > 0 ? 1 : 0) + glyph->width;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, kBitmapGlyphRows + 2, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return nullptr;
  SDL_FillRect(surface, nullptr, 0);  // clear
  int x = 0;
  for (const char letter : text) {
    const BitmapGlyph* glyph = GlyphOf(letter);
    for (int row = 0; row < kBitmapGlyphRows; ++row) {
      auto* line = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                             static_cast<std::ptrdiff_t>(row + 1) * surface->pitch);
      for (int col = 0; col < glyph->width; ++col) {
        if (glyph->rows[row][col] == '#') line[x + col] = 0xFF000000;  // opaque black
      }
    }
    x += glyph->width + 1;
  }
  return surface;
}

const SDL_Surface* CaptionSurface::Get(TTF_Font* font, const std::string& text) {
  if (font == font_ && text == text_) return surface_;
  Reset();
  font_ = font;
  text_ = text;
  if (font == nullptr || text.empty()) return nullptr;
  const SDL_Color black{0, 0, 0, 255};
  // A font hinted for whole pixels is drawn in whole pixels: no smudge of greys round its strokes;
  // the words drawn for that size by hand come from their bitmaps.
  if (TTF_GetFontHinting(font) == TTF_HINTING_MONO) {
    if ((surface_ = RenderBitmapCaption(text)) != nullptr) return surface_;
  }
  SDL_Surface* rendered = TTF_GetFontHinting(font) == TTF_HINTING_MONO
                              ? TTF_RenderUTF8_Solid(font, text.c_str(), black)
                              : TTF_RenderUTF8_Blended(font, text.c_str(), black);
  if (rendered == nullptr) return nullptr;
  surface_ = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  return surface_;
}

// Clears the key along with the picture; otherwise the next Get for the same caption would match
// and return null.
void CaptionSurface::Reset() {
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  font_ = nullptr;
  text_.clear();
}

}  // namespace host::sdl
