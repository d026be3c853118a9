// Files of the online chapter cache: where each kind lands, and ids from the portal that would lead
// out of the content's folder give no path and create nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "portal/portal_support.h"
#include "support/temp_device_root.h"

namespace fs = std::filesystem;

namespace {

TEST(ChapterCachePath, KindsLandInTheContentFolderAndHostileIdsGiveNothing) {
  testsupport::TempDeviceRoot root;
  const std::u16string data = u"\\Program Files\\Pagoro\\Lectoria";
  fs::create_directories(root / "Program Files/Pagoro/Lectoria");
  const std::u16string base = data + u"\\readol\\c1\\";
  const std::u16string tooLong(300, u'x');
  struct Case { const char16_t* content; const char16_t* chapter; int part, page, preview; std::u16string want; } cases[] = {
      {u"c1", u"p9", 2, -1, 0, base + u"p9_2.dat"},
      {u"c1", u"p9", 2, -1, 1, base + u"p9_0.dat.fchp"},
      {u"c1", nullptr, 0, 3, 0, base + u"ChapterList_3.dat"},
      {u"c1", nullptr, 0, -1, 0, u""},
      {nullptr, u"p9", 0, 0, 0, u""},
      {u"..", u"p9", 0, 0, 0, u""},
      {u"c1", u"..\\..\\userid", 0, 0, 0, u""},
      {u"a/b", u"p9", 0, 0, 0, u""},
      {u"c1", u"C:x", 0, 0, 0, u""},
      {u"c1", u"p\nx", 0, 0, 0, u""},
      {u"c1", tooLong.c_str(), 0, 0, 0, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(portal_support::ChapterCachePath(data, c.content, c.chapter, c.part, c.page, c.preview), c.want);
  EXPECT_TRUE(fs::is_directory(root / "Program Files/Pagoro/Lectoria/readol/c1"));
  // Only the good content's folder was made, and nothing beside the data folder.
  std::vector<std::string> made;
  for (const auto& e : fs::directory_iterator(root / "Program Files/Pagoro/Lectoria/readol"))
    made.push_back(e.path().filename().string());
  EXPECT_EQ(made, std::vector<std::string>{"c1"});
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "Program Files/Pagoro/Lectoria"), fs::directory_iterator()), 1);
}

}  // namespace
