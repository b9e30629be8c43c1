#include "host/sdl/texts.h"

#include "assets/builtin_pictures.h"

namespace host::sdl {

namespace {

struct Translation {
  std::string japanese;
  std::string english;
};

// Every Japanese text the game shows outside its pictures.
const Translation kTranslations[] = {
    {"終了", "Quit"},  // the quit button
    {"Direct Soundインターフェースが作成できません。",
     "No sound device was found. The game plays on without sound."},  // no sound device
    {"VbDSnd.Dll", "Bellfire"},  // the title of that box
};

}  // namespace

const std::string& InLanguage(const std::string& text, Language language) {
  if (language != Language::English) return text;
  for (const Translation& t : kTranslations) {
    if (t.japanese == text) return t.english;
  }
  return text;
}

void ShowPicturesIn(Language language) {
  if (language == Language::English) {
    host::SetPictureStandIn(assets::kTitlePictureJpeg, assets::kEnglishTitlePictureJpeg,
                            assets::kEnglishTitlePictureJpegSize);
    host::SetPictureFolderStandIn("en");  // the generator's English pictures
  } else {
    host::SetPictureStandIn(assets::kTitlePictureJpeg, nullptr, 0);
    host::SetPictureFolderStandIn("");
  }
}

}  // namespace host::sdl
