// Every skin image and colour index the common controls read is in each generated skin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ui/skin_fixture.h"

namespace {

// Walks two directory levels below the build's skins folder and checks each second-level directory
// as one skin. Image paths are resolved against that directory, while colours are looked up by
// plain text search in the .xml files directly inside it. Missing entries are reported without
// stopping the walk, so one run lists the gaps of all skins.
const char* const kControlImages[] = {
    "loading.png",           "messagetop.png",         "messagecentre.png",     "right.png",
    "popmessage.png",        "arrow.png",              "checkbox.png",          "checkboxchecked.png",
    "combobox.png",          "combobox_tip.png",       "Control/button_1.png",  "Control/button_2.png",
    "Control/button_3.png",  "Control/button_21.png",  "Control/button_22.png", "Control/more.png",
    "Control/more2.png",     "waiting/waiting1.png",   "waiting/waiting2.png",  "waiting/waiting3.png",
    "waiting/waiting4.png",  "waiting/waiting5.png",   "waiting/waiting6.png",  "waiting/waiting7.png",
    "waiting/waiting8.png",  "liveshop/book.png",     "Control/button_23.png", "Control/menu_unsel.png",
    "Control/menu_selected.png", "Control/channel.png", "Control/channel2.png", "select2.png",
    "select3.png",           "userspace/line.png",     "userspace/close.png",   "userspace/close2.png",
    "readbookinfo/new.png",  "recommendctl.png",       "bookshelf/play3.png",   "bookshelf/pause3.png",
};
// Each index is searched for with its quotes, so 1 looks for name="1" and is not satisfied by
// name="12" or name="145".
const int kControlPalette[] = {0, 1, 2, 4, 9, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 37, 38, 39, 145};

TEST(ControlsSkinTest, GeneratedSkinsHoldTheControlsImagesAndColours) {
  const fs::path skins = fs::path(LECTORIA_BINARY_DIR) / "skins";
  // Stops here when the folder is absent, because the directory_iterator below would throw on a
  // missing path.
  ASSERT_TRUE(fs::exists(skins));
  int checked = 0;
  for (const auto& root : fs::directory_iterator(skins)) {
    if (!root.is_directory()) continue;
    for (const auto& skin : fs::directory_iterator(root.path())) {
      if (!skin.is_directory()) continue;
      for (const char* image : kControlImages)
        EXPECT_TRUE(fs::exists(skin.path() / image)) << skin.path() << " lacks " << image;
      for (const auto& file : fs::directory_iterator(skin.path())) {
        if (file.path().extension() != ".xml") continue;
        std::ifstream in(file.path());
        const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int index : kControlPalette)
          EXPECT_NE(xml.find("name=\"" + std::to_string(index) + "\""), std::string::npos)
              << file.path() << " lacks colour " << index;
        ++checked;
      }
    }
  }
  // Counts .xml files, not skins. Without this floor of ten, an empty skins folder would run no
  // expectation and still pass.
  EXPECT_GT(checked, 9);
}

}  // namespace
