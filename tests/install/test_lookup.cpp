// Where the game's files are looked for: in ../share/bellfire relative to the program when it is
// there (an installed game), else next to the program (its build tree), without regard to letter
// case, and nowhere else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"

namespace {

namespace fs = std::filesystem;

// An installed tree in a scratch folder: ROOT/bin (the program's folder), ROOT/share/bellfire.
class InstalledTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bellfire-lookup-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "share/bellfire/stage1");
  }
  void TearDown() override {
    host::SetProgramFolder(".");
    fs::remove_all(root_);
  }

  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!host::ReadWholeFile(name, bytes, error)) return "(" + error + ")";
    return std::string(bytes.begin(), bytes.end());
  }
  std::string Bin() const { return (root_ / "bin").string(); }

  fs::path root_;
};

TEST_F(InstalledTree, ShareFolderAloneLetterCaseIgnored) {
  Write("bin/Get.wav", "next to the program");
  Write("bin/Beside.JPG", "next to the program");
  Write("share/bellfire/Get.wav", "installed");
  Write("share/bellfire/Music1.mid", "installed music");
  Write("share/bellfire/stage1/敵1-0.JPG", "installed enemy");
  host::SetInstalledProgramFolder(Bin());

  EXPECT_EQ(Read("Get.wav"), "installed");
  EXPECT_EQ(Read("GET.WAV"), "installed");
  EXPECT_EQ(Read("music1.MID"), "installed music");
  EXPECT_EQ(Read("Stage1\\敵1-0.jpg"), "installed enemy");
  EXPECT_TRUE(host::FileExists("STAGE1/敵1-0.JPG"));
  EXPECT_EQ(host::ResolvePath("music1.mid"), Bin() + "/../share/bellfire/Music1.mid");
  // What lies beside an installed program is none of the game's.
  EXPECT_FALSE(host::FileExists("Beside.JPG"));
  EXPECT_EQ(Read("Beside.JPG"), "(\"Beside.JPG\": file not found)");
}

TEST_F(InstalledTree, NothingOutsideTheDataFolder) {
  Write("secret.txt", "outside");
  Write("share/secret.txt", "outside");
  Write("share/bellfire/Only.JPG", "installed");
  host::SetInstalledProgramFolder(Bin());

  for (const char* name : {"../secret.txt", "../share/bellfire/Only.JPG", "stage1/../../secret.txt",
                           "..\\secret.txt", "secret.txt", "/etc/passwd"}) {
    EXPECT_FALSE(host::FileExists(name)) << name;
    EXPECT_EQ(host::ResolvePath(name).find("secret"), std::string::npos) << name;
  }
  EXPECT_EQ(Read("missing.JPG"), "(\"missing.JPG\": file not found)");
}

TEST_F(InstalledTree, OneFolderAloneHasNoShareFolder) {
  Write("share/bellfire/Only.JPG", "installed");
  host::SetProgramFolder(Bin());  // as the simulator's --folder
  EXPECT_FALSE(host::FileExists("Only.JPG"));
  host::SetInstalledProgramFolder(Bin());
  EXPECT_TRUE(host::FileExists("Only.JPG"));
  // A program folder without a share folder beside it (a build tree): the files next to it.
  fs::create_directories(root_ / "elsewhere/bin");
  Write("elsewhere/bin/Built.JPG", "built");
  host::SetInstalledProgramFolder((root_ / "elsewhere/bin").string());
  EXPECT_EQ(Read("Only.JPG"), "(\"Only.JPG\": file not found)");
  EXPECT_EQ(Read("built.jpg"), "built");
}

TEST(RunningProgram, FolderIsTheExecutablesOwn) {
  EXPECT_EQ(fs::path(host::RunningProgramFolder()), fs::canonical(BELLFIRE_BIN_DIR));
}

}  // namespace
