// First start: the generated skin set goes into the program folder; skin folders already there stay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/skin_install.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SkinInstall, TheGeneratedSetIsCopiedOnceAndFoldersAlreadyThereAreKept) {
  const fs::path generated = fs::path(LECTORIA_BINARY_DIR) / "skins";
  ASSERT_TRUE(fs::exists(generated / "skins.stamp"));
  const fs::path program = fs::temp_directory_path() / ("lectoria-skin-setup-" + std::to_string(::getpid()));
  fs::remove_all(program);
  fs::create_directories(program / "Skins_480H");
  // A folder the user already has keeps its list and its skins.
  { std::ofstream(program / "Skins_480H" / "Skins.xml") << "<Skins/>"; }

  int folders = 0;
  for (auto& e : fs::directory_iterator(generated))
    if (e.is_directory() && e.path().filename().string().rfind("Skins", 0) == 0) ++folders;
  ASSERT_TRUE(fs::exists(generated / "Skins_480H"));
  EXPECT_EQ(folders - 1, host::InstallGeneratedSkins(generated.string(), program.string()));
  EXPECT_TRUE(fs::exists(program / "Skins_240_320" / "Skins.xml"));
  EXPECT_TRUE(fs::exists(program / "Skins_240_320" / "default" / "Control" / "BottomTapSelMore.png"));
  EXPECT_EQ(Read(generated / "Skins_800_480" / "Skins.xml"), Read(program / "Skins_800_480" / "Skins.xml"));
  EXPECT_EQ("<Skins/>", Read(program / "Skins_480H" / "Skins.xml"));
  for (auto& e : fs::directory_iterator(program)) EXPECT_EQ(std::string::npos, e.path().string().find(".partial"));

  // The second start copies nothing; a folder that is not a generated set is refused.
  EXPECT_EQ(0, host::InstallGeneratedSkins(generated.string(), program.string()));
  EXPECT_EQ(-1, host::InstallGeneratedSkins(program.string(), program.string()));
  EXPECT_EQ(-1, host::InstallGeneratedSkins("", program.string()));
  fs::remove_all(program);
}

}  // namespace
