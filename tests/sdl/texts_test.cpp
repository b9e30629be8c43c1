// The texts in the player's language: the captions and boxes the host translates, and the
// pictures with words that it shows in English in place of the game's own.
#include <gtest/gtest.h>

#include <string>

#include "assets/builtin_pictures.h"
#include "host/host.h"
#include "host/sdl/texts.h"

namespace {

using host::sdl::Language;

std::uint64_t FileHash(const std::string& path) {
  host::Picture picture;
  std::string error;
  EXPECT_TRUE(host::LoadPicture(path, picture, error)) << path << ": " << error;
  return picture.Hash();
}

std::uint64_t TitleHash() {
  host::Picture picture;
  std::string error;
  EXPECT_TRUE(host::LoadPictureFromMemory(assets::kTitlePictureJpeg, assets::kTitlePictureJpegSize,
                                          picture, error))
      << error;
  return picture.Hash();
}

TEST(Texts, EveryJapaneseTextReadsInEnglishAndOthersStayAsTheyAre) {
  struct Case {
    std::string text, english;
  };
  const Case cases[] = {
      {"終了", "Quit"},
      {"Direct Soundインターフェースが作成できません。",
       "No sound device was found. The game plays on without sound."},
      {"VbDSnd.Dll", "Bellfire"},                            // that box's title, in plain words
      {"12345", "12345"},                                    // a score
      {"Form2", "Form2"},                                    // a name
      {"\"stage1/敵1-0.JPG\": file not found", "\"stage1/敵1-0.JPG\": file not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::sdl::InLanguage(c.text, Language::English), c.english);
    EXPECT_EQ(host::sdl::InLanguage(c.text, Language::Japanese), c.text);
  }
}

TEST(Texts, PicturesWithWordsAreShownInTheChosenLanguage) {
  host::SetProgramFolder(BELLFIRE_BIN_DIR);
  const std::uint64_t japaneseTitle = TitleHash();
  const std::uint64_t daruma = FileHash("stage6/ダルマ.JPG");
  const std::uint64_t boss = FileHash("stage6/ボス６.JPG");
  const std::uint64_t statue = FileHash("stage1/モアイ像.JPG");

  host::sdl::ShowPicturesIn(Language::English);
  host::Picture english;
  std::string error;
  ASSERT_TRUE(host::LoadPictureFromMemory(assets::kEnglishTitlePictureJpeg,
                                          assets::kEnglishTitlePictureJpegSize, english, error));
  EXPECT_EQ(TitleHash(), english.Hash());
  EXPECT_NE(TitleHash(), japaneseTitle);
  EXPECT_EQ(FileHash("stage6/ダルマ.JPG"), FileHash("en/stage6/ダルマ.JPG"));
  EXPECT_NE(FileHash("stage6/ダルマ.JPG"), daruma);
  EXPECT_NE(FileHash("stage6/ボス６.JPG"), boss);
  // Looked up as the game's own names are, without regard to letter case.
  EXPECT_EQ(FileHash("STAGE6/ダルマ.jpg"), FileHash("en/stage6/ダルマ.JPG"));
  // A picture without words has no English one: it is the game's own.
  EXPECT_EQ(FileHash("stage1/モアイ像.JPG"), statue);

  host::sdl::ShowPicturesIn(Language::Japanese);
  EXPECT_EQ(TitleHash(), japaneseTitle);
  EXPECT_EQ(FileHash("stage6/ダルマ.JPG"), daruma);
  EXPECT_EQ(FileHash("stage6/ボス６.JPG"), boss);
}

}  // namespace
