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

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

TEST(SkinInstall, TheGeneratedSetIsCopiedOnceAndFoldersAlreadyThereAreKept) {
  const fs::path base = fs::temp_directory_path() / ("lectoria-skin-install-" + std::to_string(::getpid()));
  fs::remove_all(base);
  // A generated set as the build writes it: a stamp and one folder per screen group.
  const fs::path generated = base / "skins";
  Write(generated / "skins.stamp", "");
  for (const char* folder : {"Skins", "Skins_240_320", "Skins_800_480"}) {
    Write(generated / folder / "Skins.xml", std::string("<Skins>") + folder + "</Skins>");
    Write(generated / folder / "default" / "Control" / "more.png", "png");
  }
  Write(generated / "notes.txt", "not a skin folder");
  // The user already has the 800x480 skins, with a downloaded one.
  const fs::path program = base / "Program Files" / "Pagoro" / "Lectoria";
  Write(program / "Skins_800_480" / "Skins.xml", "<Skins/>");
  Write(program / "Skins_800_480" / "blue" / "SkinsConfig.xml", "blue");
  // A folder without its list (a downloaded skin only) gets the generated skins beside that one.
  Write(program / "Skins" / "green" / "SkinsConfig.xml", "green");

  EXPECT_EQ(2, host::InstallGeneratedSkins(generated.string(), program.string()));
  EXPECT_EQ("<Skins>Skins_240_320</Skins>", Read(program / "Skins_240_320" / "Skins.xml"));
  EXPECT_EQ("png", Read(program / "Skins" / "default" / "Control" / "more.png"));
  EXPECT_EQ("<Skins>Skins</Skins>", Read(program / "Skins" / "Skins.xml"));
  EXPECT_EQ("green", Read(program / "Skins" / "green" / "SkinsConfig.xml"));
  EXPECT_EQ("<Skins/>", Read(program / "Skins_800_480" / "Skins.xml"));
  EXPECT_EQ("blue", Read(program / "Skins_800_480" / "blue" / "SkinsConfig.xml"));
  EXPECT_FALSE(fs::exists(program / "Skins_800_480" / "default"));
  EXPECT_FALSE(fs::exists(program / "notes.txt"));
  for (auto& e : fs::directory_iterator(program)) EXPECT_EQ(std::string::npos, e.path().string().find(".partial"));
  // What was copied is the user's alone, whatever the build's modes.
  for (const fs::path& p : {program / "Skins_240_320", program / "Skins_240_320" / "default" / "Control"})
    EXPECT_EQ(fs::perms::owner_all, fs::status(p).permissions() & fs::perms::all) << p;
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
            fs::status(program / "Skins_240_320" / "default" / "Control" / "more.png").permissions() & fs::perms::all);

  // The second start copies nothing; a folder that is not a generated set is refused.
  EXPECT_EQ(0, host::InstallGeneratedSkins(generated.string(), program.string()));
  EXPECT_EQ(-1, host::InstallGeneratedSkins(program.string(), program.string()));
  EXPECT_EQ(-1, host::InstallGeneratedSkins("", program.string()));
  fs::remove_all(base);
}

}  // namespace
