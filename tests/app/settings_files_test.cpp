// The settings file, the small UTF-16 data files, the upgrade package name and
// the offline bookmark queue, in a temporary device root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/local_bookmarks.h"
#include "app/user_settings.h"
#include "platform/pal.h"

namespace fs = std::filesystem;

namespace {

// The device path, in the device's own form, of the folder that data_ names on the host. What the
// code under test writes through kData is therefore what Read() and fs::exists see.
const char16_t kData[] = u"\\Program Files\\Pagoro\\Lectoria";

// Gives each test its own device root, so a file left by one test cannot satisfy or spoil another.
class DataFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lectoria-app-XXXXXX";
    root_ = mkdtemp(pattern);
    // The last argument, 1, replaces the root that an earlier test in this process left in the
    // environment.
    setenv("LECTORIA_DEVICE_ROOT", root_.c_str(), 1);
    data_ = root_ / "Program Files" / "Pagoro" / "Lectoria";
    fs::create_directories(data_);
  }
  void TearDown() override {
    // Drops the FixedClock that a test may have installed, since it would otherwise carry over
    // into the next one.
    PalSetWallClock(nullptr);
    fs::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next line of a test reads it.
  void Write(const std::string& name, const std::string& bytes) { std::ofstream(data_ / name, std::ios::binary) << bytes; }
  // A missing file also reads as an empty string, so tests that care about existence ask
  // fs::exists.
  std::string Read(const std::string& name) {
    std::ifstream in(data_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Low byte first and without a byte order mark: "7\n" becomes 37 00 0A 00. Holds for ASCII input
  // only, as the high byte is always zero.
  static std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += c, out += '\0';
    return out;
  }
  fs::path root_, data_;
};

TEST_F(DataFilesTest, SettingsRoundTripByteExact) {
  CUserSettings s(kData, 0);
  EXPECT_EQ(s.m_nStorageLocation, 1);  // no card: the device memory
  EXPECT_EQ(CUserSettings(kData, 1).m_nStorageLocation, 0);
  s.m_nFontSizeChoice = 7;
  s.m_nSkinIndex = -1;
  s.m_bShowTips = 0;
  s.Save(1, 0);
  EXPECT_FALSE(fs::exists(data_ / "userinfo.txt"));  // commit 0 only marks the change
  s.Save(0, 1);
  // Eleven values, one to a line, starting with the font size 7 and the skin -1.
  EXPECT_EQ(Read("userinfo.txt"), Utf16("7\n-1\n0\n0\n2\n2\n1\n0\n0\n1\n0\n"));
  // Constructed with 1, which without a file gives location 0 as checked above, so the 1 expected
  // below can only come from the file.
  CUserSettings back(kData, 1);
  EXPECT_EQ(back.m_nFontSizeChoice, 7);
  EXPECT_EQ(back.m_nSkinIndex, -1);
  EXPECT_EQ(back.m_bShowTips, 0);
  EXPECT_EQ(back.m_nStorageLocation, 1);
}

TEST_F(DataFilesTest, OddSettingsFilesKeepDefaultsForBadLines) {
  // CR LF and CR end lines too; a 33-character line and a last line without its end keep defaults.
  std::string text = "9\r\n3\r" + std::string(33, '5') + "\n1\n";
  Write("userinfo.txt", Utf16(text) + "\x37");  // and a stray odd byte
  CUserSettings s(kData, 0);
  EXPECT_EQ(s.m_nFontSizeChoice, 9);
  EXPECT_EQ(s.m_nSkinIndex, 3);
  EXPECT_EQ(s.m_bDisplayOption1, 0);  // too long: default
  EXPECT_EQ(s.m_bDisplayOption2, 1);
  EXPECT_EQ(s.m_nBacklightChoice, 2);  // missing: default
  Write("userinfo.txt", Utf16("4\n8"));  // no line end after the last value
  EXPECT_EQ(CUserSettings(kData, 0).m_nSkinIndex, 0);
}

TEST_F(DataFilesTest, WholeUtf16FilesRoundDownOrUp) {
  // The length is given because the literal holds NULs. Nine bytes are four units and a half, and
  // with 0 as the last argument the half is dropped.
  Write("userid.txt", std::string("a\0b\0c\0d\0e", 9));
  char16_t* id = ReadUtf16File(kData, u"userid.txt", 0);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(std::u16string(id), u"abcd");
  delete[] id;
  // Seven bytes are three units and a half. With 1 the lone last byte counts as a unit with a zero
  // high byte, which supplies the final "p".
  Write("serverurl.txt", std::string("h\0t\0t\0p", 7));
  char16_t* url = ReadUtf16File(kData, u"serverurl.txt", 1);
  EXPECT_EQ(std::u16string(url), std::u16string(u"http"));
  delete[] url;
  EXPECT_EQ(ReadUtf16File(kData, u"keyword.dat", 0), nullptr);
  EXPECT_TRUE(SaveUserIdFiles(kData, u"u42", 1));
  EXPECT_EQ(Read("userid.txt"), Utf16("u42"));
  // This marker is plain single-byte text, unlike the UTF-16 user id beside it.
  EXPECT_EQ(Read("updatesetting.txt"), "needupdate");
}

// The name comes from behind an equals sign that is not the first character. A wrong or upper-case
// extension, a separator or a colon leads to the fixed fallback name.
TEST_F(DataFilesTest, UpgradePackageNames) {
  char16_t out[260];
  struct Case { const char16_t* url; const char16_t* want; } cases[] = {
      {u"http://x/get?file=reader.cab", u"\\reader.cab"},
      {u"http://x/get?file=reader.sisx", u"\\reader.sisx"},
      {u"http://x/get?file=reader.zip", u"\\Pagoro.cab"},
      {u"http://x/get?file=reader.CAB", u"\\Pagoro.cab"},
      {u"http://x/reader.cab", u"\\Pagoro.cab"},
      {u"=reader.cab", u"\\Pagoro.cab"},
      {u"http://x/?f=..\\..\\x.exe", u"\\Pagoro.cab"},
      {u"http://x/?f=dir/x.cab", u"\\Pagoro.cab"},
      {u"http://x/?f=C:x.cab", u"\\Pagoro.cab"},
      {u"http://x/?f=a.cab.exe", u"\\a.cab.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::u16string(MakeUpgradePackageName(c.url, out, 260)), c.want);
}

int64_t FixedClock() {
  // 2011-03-05 07:08:09 in the test's time zone (UTC).
  return 1299308889LL * 1000;
}

TEST_F(DataFilesTest, BookmarksUpdateInPlaceAndKeepTen) {
  // Has to come before the first Add, because the stored times are formatted in local time.
  setenv("TZ", "UTC", 1);
  tzset();
  PalSetWallClock(FixedClock);
  CLocalBookmarks b;
  ASSERT_EQ(b.Load(kData), 0);
  for (int i = 0; i < 10; ++i) b.Add((u"book" + std::u16string(1, u'0' + i)).c_str(), u"ch1", i);
  // The book id alone selects the entry, so this overwrites chapter and position instead of adding
  // an eleventh.
  b.Add(u"book3", u"ch7", 700);
  const char16_t *chapter = nullptr, *time = nullptr;
  int pos = 0;
  ASSERT_EQ(b.Find(u"book3", nullptr, &chapter, &pos, &time), 1);
  EXPECT_EQ(std::u16string(chapter), u"ch7");
  EXPECT_EQ(pos, 700);
  EXPECT_EQ(std::u16string(time), u"20110305 07:08:09");
  EXPECT_EQ(b.Find(u"book3", u"ch1", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(b.GetCount(), 10);
  b.Add(u"bookX", u"c", 1);
  EXPECT_EQ(b.GetCount(), 10);
  EXPECT_EQ(b.Find(u"book0", nullptr, nullptr, nullptr, nullptr), 0);  // the oldest went
  EXPECT_EQ(b.Find(u"book3", nullptr, nullptr, &pos, nullptr), 1);      // kept its place and values
  EXPECT_EQ(pos, 700);
  EXPECT_EQ(b.Save(), 0);
  std::string file = Read("LocalBookmark.xml");
  const std::string head = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  ASSERT_EQ(file.substr(0, head.size()), head);
  size_t request = file.find("<Request>");
  ASSERT_NE(request, std::string::npos);
  // Only the writer's line break may stand between the declaration and the tree.
  EXPECT_EQ(file.substr(head.size(), request - head.size()).find_first_not_of("\r\n"), std::string::npos);
  EXPECT_EQ(Read("LocalBookmarkNeedUpload.dat"), "TRUE");
  // Loaded again and not changed: nothing is written at exit.
  fs::remove(data_ / "LocalBookmarkNeedUpload.dat");
  CLocalBookmarks again;
  again.Load(kData);
  EXPECT_EQ(again.Find(u"bookX", u"c", nullptr, &pos, nullptr), 1);
  EXPECT_EQ(again.Save(), 0);
  // The marker was removed above, so it would be back only if this Save had written it.
  EXPECT_FALSE(fs::exists(data_ / "LocalBookmarkNeedUpload.dat"));
}

TEST_F(DataFilesTest, LargeBookmarkStoreIsSavedWhole) {
  CLocalBookmarks b;
  b.Load(kData);
  // Ten entries with ids of 1501 and 1500 characters make 30010 characters before any markup.
  std::u16string longId(1500, u'x');
  for (int i = 0; i < 10; ++i) b.Add((longId + std::u16string(1, u'a' + i)).c_str(), longId.c_str(), i);
  ASSERT_EQ(b.Save(), 0);
  CLocalBookmarks back;
  back.Load(kData);
  EXPECT_EQ(back.GetCount(), 10);
  // The last id added ends in "j" ('a' + 9), so finding it shows that the end of the file
  // survived.
  EXPECT_EQ(back.Find((longId + u"j").c_str(), longId.c_str(), nullptr, nullptr, nullptr), 1);
  back.Save();
}

TEST_F(DataFilesTest, ForeignBookmarkFileGivesAnEmptyList) {
  Write("LocalBookmark.xml", "<Other><x/></Other>");
  CLocalBookmarks b;
  EXPECT_EQ(b.Load(kData), 0);
  EXPECT_EQ(b.GetCount(), 0);
  EXPECT_EQ(b.Add(u"c", u"p", 1), 0);
  EXPECT_EQ(b.GetCount(), 1);
  b.Save();
}

}  // namespace
