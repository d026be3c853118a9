// Files and folders of the platform layer: containment in the device root, reads that create,
// rewrites that keep old content safe, freshness, listings with their filters and sort orders,
// recursive copy and delete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "device_root_fixture.h"
#include "platform/pal.h"

namespace {

using PalFiles = DeviceRootTest;

std::vector<std::u16string> TakeNames(char16_t** names, int n) {
  std::vector<std::u16string> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(names[i]);
    delete[] names[i];
  }
  return out;
}

void SetMtime(const std::string& real, int64_t secondsAgo) {
  using namespace std::chrono;
  int64_t now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(now - secondsAgo);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(utimensat(AT_FDCWD, real.c_str(), times, 0), 0);
}

}  // namespace

TEST_F(PalFiles, FoldersOfTheProgram) {
  char16_t buf[PAL_MAX_PATH];
  EXPECT_EQ(PalGetAppFolder(buf, PAL_MAX_PATH), 34);  // length of the executable's path
  EXPECT_EQ(std::u16string(buf), u"\\Program Files\\Pagoro\\Lectoria");
  EXPECT_EQ(PalGetCacheFolder(buf, PAL_MAX_PATH), 34);
  EXPECT_EQ(std::u16string(buf), u"\\Program Files\\Pagoro\\cache");
  EXPECT_EQ(PalGetAppFolder(buf, 10), 0);  // does not fit: nothing half-written
  EXPECT_EQ(buf[0], 0);
}

// Every function that takes a path refuses one that leaves the device root: nothing outside is read,
// written, created or deleted.
TEST_F(PalFiles, NoPathFunctionReachesOutsideTheDeviceRoot) {
  std::string outside = base_ + "/outside.txt";
  std::ofstream(outside) << "keep";
  std::filesystem::create_directories(base_ + "/outdir");
  std::ofstream(base_ + "/outdir/f.txt") << "keep";
  Put("in/f.txt", "inside");

  const char16_t* escapes[] = {u"\\..\\outside.txt", u"..\\outside.txt", u"\\in\\..\\..\\outside.txt",
                               u"/../outside.txt", u"C:\\outside.txt"};
  const char16_t* escapeDirs[] = {u"\\..\\outdir", u"\\in\\..\\..\\outdir\\", u"\\..\\newdir"};
  for (const char16_t* p : escapes) {
    SCOPED_TRACE(testing::Message() << std::string(p, p + std::char_traits<char16_t>::length(p)).c_str());
    uint8_t* data = nullptr;
    uint8_t small[8];
    EXPECT_EQ(PalPathExists(p), 0);
    EXPECT_EQ(PalReadFile(p, &data), 0);
    EXPECT_EQ(PalReadFileRange(p, 0, 4, &data), 0);
    EXPECT_EQ(PalReadFileRangeInto(p, 0, small, 4), 0);
    EXPECT_EQ(PalGetFileSize(p), 0);
    EXPECT_EQ(PalIsFileFresh(p, EAge_Hours, 2), 0);
    EXPECT_EQ(PalWriteFile(p, "x", 1, 0, 0, 0), 0);
    EXPECT_EQ(PalWriteFile(p, "x", 1, 2, 1, 0), 0);
    EXPECT_EQ(PalAppendFile(p, "x", 1), 0);
    EXPECT_EQ(PalOpenFile(p, 1, 0), nullptr);
    PalDeletePath(p, 1);
    EXPECT_EQ(PalCopyFolder(u"\\in\\f.txt", p, 0), 0);
    EXPECT_EQ(PalCopyFolder(p, u"\\copied.txt", 1), 0);
    PalMoveFile(u"\\in\\f.txt", p, 0);
    PalMoveFile(p, u"\\moved.txt", 1);
    EXPECT_EQ(PalCreateFolder(p), 0);
    EXPECT_EQ(PalGetFreeSpace(0, p), 0);
  }
  for (const char16_t* d : escapeDirs) {
    int count = -1;
    char16_t* names[4];
    EXPECT_EQ(PalListFolderUnsorted(d, &count, nullptr, names, 4), 0);
    EXPECT_EQ(PalListFolder(d, &count, nullptr, names, ESort_Size, 0, 4), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(PalCreateFolder(d), 0);
    PalDeletePath(d, 1);
    EXPECT_EQ(PalCopyFolder(d, u"\\copy\\", 0), 0);
  }
  std::ifstream in(outside);
  std::string s((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(s, "keep");
  EXPECT_TRUE(std::filesystem::exists(base_ + "/outdir/f.txt"));
  EXPECT_FALSE(std::filesystem::exists(base_ + "/newdir"));
  EXPECT_FALSE(Exists("copied.txt"));
  EXPECT_FALSE(Exists("moved.txt"));
  EXPECT_EQ(Get("in/f.txt"), "inside");

  // ".." that stays inside is fine.
  EXPECT_EQ(PalPathExists(u"\\in\\sub\\..\\f.txt"), 1);
}

TEST_F(PalFiles, NamesAreFoundIgnoringCase) {
  Put("Control/More.png", "png");
  uint8_t* data = nullptr;
  ASSERT_EQ(PalReadFile(u"\\control\\MORE.PNG", &data), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data)), "png");
  delete[] data;
  EXPECT_EQ(PalPathExists(u"\\CONTROL"), 1);
  EXPECT_EQ(PalGetFileSize(u"\\control\\more.png"), 3);
}

TEST_F(PalFiles, WholeFileReadsCreateMissingFiles) {
  uint8_t* data = reinterpret_cast<uint8_t*>(this);
  EXPECT_EQ(PalReadFile(u"\\missing.txt", &data), 0);
  EXPECT_EQ(data, reinterpret_cast<uint8_t*>(this));  // untouched
  EXPECT_TRUE(Exists("missing.txt"));
  EXPECT_EQ(PalGetFileSize(u"\\missing.txt"), 0);

  Put("abc.bin", std::string("ab\0c", 4));
  data = nullptr;
  ASSERT_EQ(PalReadFile(u"\\abc.bin", &data), 4);
  EXPECT_EQ(data[2], 0);
  EXPECT_EQ(data[3], 'c');
  EXPECT_EQ(data[4], 0);  // the extra terminating byte
  delete[] data;
}

TEST_F(PalFiles, TruncateOnlyShortensAndSyncNeedsAFile) {
  Put("t.bin", "0123456789");
  EXPECT_EQ(PalTruncateFile(u"\\t.bin", 20), 1);  // never longer
  EXPECT_EQ(PalGetFileSize(u"\\t.bin"), 10);
  EXPECT_EQ(PalTruncateFile(u"\\t.bin", 4), 1);
  EXPECT_EQ(PalGetFileSize(u"\\t.bin"), 4);
  EXPECT_EQ(PalTruncateFile(u"\\t.bin", -1), 0);
  EXPECT_EQ(PalTruncateFile(u"\\none.bin", 0), 0);
  EXPECT_FALSE(Exists("none.bin"));
  EXPECT_EQ(PalTruncateFile(u"\\..\\t.bin", 0), 0);
  EXPECT_EQ(PalSyncFile(u"\\t.bin"), 1);
  EXPECT_EQ(PalSyncFile(u"\\none.bin"), 0);
  EXPECT_FALSE(Exists("none.bin"));
}

TEST_F(PalFiles, RangeReads) {
  Put("r.bin", "0123456789");
  uint8_t* data = nullptr;
  EXPECT_EQ(PalReadFileRange(u"\\r.bin", 3, 4, &data), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 4), "3456");
  delete[] data;
  EXPECT_EQ(PalReadFileRange(u"\\r.bin", 8, 100000000, &data), 2);  // bounded by the file, not the ask
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 2), "89");
  delete[] data;
  data = reinterpret_cast<uint8_t*>(this);
  EXPECT_EQ(PalReadFileRange(u"\\r.bin", 10, 4, &data), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(PalReadFileRange(u"\\r.bin", 0, 0, &data), 0);
  EXPECT_EQ(data, nullptr);

  uint8_t buf[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(PalReadFileRangeInto(u"\\r.bin", 6, buf, 8), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "6789");
  EXPECT_EQ(PalReadFileRangeInto(u"\\r.bin", 20, buf, 8), 0);
  EXPECT_EQ(buf[0], 0);
}

TEST_F(PalFiles, WritesAndAppends) {
  EXPECT_EQ(PalWriteFile(u"\\w.txt", "hello world", 11, 0, 0, 0), 1);
  EXPECT_EQ(Get("w.txt"), "hello world");
  EXPECT_EQ(PalWriteFile(u"\\w.txt", "HI", 2, 0, 0, 0), 1);  // rewrite truncates
  EXPECT_EQ(Get("w.txt"), "HI");
  EXPECT_EQ(PalWriteFile(u"\\w.txt", "xy", 2, 4, 0, 0), 1);  // at an offset, content kept
  EXPECT_EQ(Get("w.txt"), std::string("HI\0\0xy", 6));
  EXPECT_EQ(PalWriteFile(u"\\w.txt", "AB", 2, 0, 1, 1), 1);  // keep, from the start
  EXPECT_EQ(Get("w.txt"), std::string("AB\0\0xy", 6));
  EXPECT_EQ(PalWriteFile(u"\\empty.txt", nullptr, 0, 0, 0, 0), 1);
  EXPECT_TRUE(Exists("empty.txt"));
  EXPECT_EQ(PalAppendFile(u"\\w.txt", "!", 1), 1);
  EXPECT_EQ(Get("w.txt"), std::string("AB\0\0xy!", 7));
  EXPECT_EQ(PalAppendFile(u"\\new.txt", "n", 1), 1);
  EXPECT_EQ(Get("new.txt"), "n");
  EXPECT_EQ(PalWriteFile(u"\\nofolder\\x.txt", "x", 1, 0, 0, 0), 0);

  PalFile* f = PalOpenFile(u"\\h.txt", 1, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(PalWriteFileAt(f, "abc", 3, 0, 0, 0), 1);
  EXPECT_EQ(PalWriteFileAt(f, "Z", 1, 0, 0, 1), 1);
  EXPECT_EQ(PalWriteFileAt(f, "E", 1, -1, 0, 0), 1);
  EXPECT_EQ(PalWriteFileAt(f, nullptr, 1, -1, 0, 0), 0);
  EXPECT_EQ(PalWriteFileAt(nullptr, "x", 1, -1, 0, 0), 0);
  PalCloseFile(f);
  EXPECT_EQ(Get("h.txt"), "ZbcE");
  // A write that fails is reported as a failure (the reply handler marks the download bad on it).
  f = PalOpenFile(u"\\h.txt", 0, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(PalWriteFileAt(f, "x", 1, -1, 0, 0), 0);
  EXPECT_EQ(PalWriteFileAt(f, "x", 1, 2, 0, 0), 0);
  PalCloseFile(f);
  EXPECT_EQ(Get("h.txt"), "ZbcE");

  // No temporary files are left behind.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(root_)) entries += e.path().filename().string().find(".~") != std::string::npos;
  EXPECT_EQ(entries, 0);
}

TEST_F(PalFiles, FreshnessByAge) {
  Put("old.txt", "x");
  Put("new.txt", "x");
  Put("empty.txt", "");
  SetMtime(Real("new.txt"), 119 * 60);
  SetMtime(Real("old.txt"), 121 * 60);
  SetMtime(Real("empty.txt"), 60);
  EXPECT_EQ(PalIsFileFresh(u"\\new.txt", EAge_Hours, 2), 1);
  EXPECT_EQ(PalIsFileFresh(u"\\old.txt", EAge_Hours, 2), 0);
  EXPECT_EQ(PalIsFileFresh(u"\\old.txt", EAge_Minutes, 122), 1);
  EXPECT_EQ(PalIsFileFresh(u"\\old.txt", EAge_Days, 1), 1);
  EXPECT_EQ(PalIsFileFresh(u"\\new.txt", EAge_Seconds, 7000), 0);
  EXPECT_EQ(PalIsFileFresh(u"\\empty.txt", EAge_Hours, 2), 0);
  EXPECT_EQ(PalIsFileFresh(u"\\none.txt", EAge_Hours, 2), 0);
  EXPECT_EQ(PalIsFileFresh(u"\\old.txt", 9, 0), 1);  // other units: existing non-empty is fresh
  // A file dated in the future counts by the distance too.
  SetMtime(Real("new.txt"), -30 * 60);
  EXPECT_EQ(PalIsFileFresh(u"\\new.txt", EAge_Hours, 1), 1);
  EXPECT_EQ(PalIsFileFresh(u"\\new.txt", EAge_Minutes, 29), 0);
}

TEST_F(PalFiles, UnsortedListingFiltersByExtension) {
  for (const char* n : {"d/a.ifo", "d/task.IFO", "d/ifo", "d/x.txt", "d/x.jpeg", "d/sub/inner.txt"}) Put(n, "1");
  int count = -1;
  EXPECT_EQ(PalListFolderUnsorted(u"\\d\\", &count, nullptr, nullptr, 0), 6);  // subfolder counts too
  EXPECT_EQ(count, 6);
  char16_t* names[8];
  int n = PalListFolderUnsorted(u"\\d\\", &count, u".IFO", names, 8);
  EXPECT_EQ(TakeNames(names, n), (std::vector<std::u16string>{u"a.ifo", u"task.IFO"}));
  n = PalListFolderUnsorted(u"\\d\\", &count, u".*", names, 8);
  EXPECT_EQ(TakeNames(names, n), (std::vector<std::u16string>{u"a.ifo", u"task.IFO", u"x.txt"}));
  // The listing stops at the room the caller gave, even when the folder holds more.
  n = PalListFolderUnsorted(u"\\d\\", &count, nullptr, names, 2);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(TakeNames(names, n), (std::vector<std::u16string>{u"a.ifo", u"ifo"}));
  EXPECT_EQ(PalListFolderUnsorted(u"\\nothere\\", &count, nullptr, nullptr, 0), 0);
}

TEST_F(PalFiles, SortedListing) {
  Put("s/b.dat", "12345");
  Put("s/a.dat", "12345");
  Put("s/c.dat", "123456789");
  Put("s/d.dat", "1");
  Put("s/e.txt", "1234567890123");
  SetMtime(Real("s/a.dat"), 300);
  SetMtime(Real("s/b.dat"), 100);
  SetMtime(Real("s/c.dat"), 200);
  SetMtime(Real("s/d.dat"), 400);
  char16_t* names[8];
  int count = 0;
  int n = PalListFolder(u"\\s\\", &count, u".dat", names, ESort_Size, 1, 8);
  EXPECT_EQ(count, 4);
  // Largest first; a.dat and b.dat are equal and keep the listing's (name) order.
  EXPECT_EQ(TakeNames(names, n), (std::vector<std::u16string>{u"c.dat", u"a.dat", u"b.dat", u"d.dat"}));
  n = PalListFolder(u"\\s\\", &count, u".dat", names, ESort_Size, 0, 8);
  EXPECT_EQ(TakeNames(names, n), (std::vector<std::u16string>{u"d.dat", u"a.dat", u"b.dat", u"c.dat"}));
  n = PalListFolder(u"\\s\\", &count, u".dat", names, ESort_Written, 1, 8);
  EXPECT_EQ(TakeNames(names, n), (std::vector<std::u16string>{u"b.dat", u"c.dat", u"a.dat", u"d.dat"}));
  n = PalListFolder(u"\\s\\", &count, nullptr, names, ESort_Written, 0, 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(TakeNames(names, n), (std::vector<std::u16string>{u"d.dat", u"a.dat"}));
  // Without names or with the "none" key it is the unsorted listing, the pattern acting as extension.
  EXPECT_EQ(PalListFolder(u"\\s\\", &count, u".dat", nullptr, ESort_Size, 1, 0), 4);
  n = PalListFolder(u"\\s\\", &count, u".txt", names, ESort_None, 0, 8);
  EXPECT_EQ(TakeNames(names, n), (std::vector<std::u16string>{u"e.txt"}));
}

TEST(PalSort, InsertSortedIsStableAndComparesSizeHighWordFirst) {
  PalFindData a{}, b{}, c{}, d{};
  a.nFileSizeLow = 5;
  b.nFileSizeLow = 5;
  c.nFileSizeHigh = 1;  // 4 GiB: larger than any low word
  d.nFileSizeLow = 0xFFFFFFFF;
  EXPECT_EQ(PalCompareFindData(&c, &d, ESort_Size), 1);
  EXPECT_EQ(PalCompareFindData(&a, &b, ESort_Size), 0);
  EXPECT_EQ(PalCompareFindData(&a, &d, 12345), 0);
  PalFindData* arr[4];
  int n = 0;
  for (PalFindData* e : {&a, &c, &b, &d}) PalInsertSorted(arr, n++, e, ESort_Size, 1);
  EXPECT_EQ(arr[0], &c);
  EXPECT_EQ(arr[1], &d);
  EXPECT_EQ(arr[2], &a);
  EXPECT_EQ(arr[3], &b);
}

TEST_F(PalFiles, CopyMoveAndDeleteTrees) {
  Put("a/f.txt", "F");
  Put("a/sub/g.txt", "G");
  EXPECT_EQ(PalCopyFolder(u"\\a\\", u"\\bb", 0), 1);
  EXPECT_EQ(Get("bb/f.txt"), "F");
  EXPECT_EQ(Get("bb/sub/g.txt"), "G");
  EXPECT_TRUE(Exists("a/f.txt"));

  Put("bb/f.txt", "old");
  EXPECT_EQ(PalCopyFolder(u"\\a\\f.txt", u"\\bb\\f.txt", 0), 1);  // overwrites
  EXPECT_EQ(Get("bb/f.txt"), "F");

  EXPECT_EQ(PalCopyFolder(u"\\a", u"\\moved\\", 1), 1);
  EXPECT_EQ(Get("moved/sub/g.txt"), "G");
  EXPECT_FALSE(Exists("a"));

  PalDeletePath(u"\\bb", 0);  // files go, folders stay
  EXPECT_TRUE(Exists("bb/sub"));
  EXPECT_FALSE(Exists("bb/f.txt"));
  EXPECT_FALSE(Exists("bb/sub/g.txt"));
  PalDeletePath(u"\\bb\\", 1);
  EXPECT_FALSE(Exists("bb"));
  PalDeletePath(u"\\moved\\sub\\g.txt", 0);
  EXPECT_FALSE(Exists("moved/sub/g.txt"));
  PalDeletePath(u"\\no\\such", 1);  // nothing to do

  // A link inside a deleted tree is removed as a link; what it points to stays.
  std::filesystem::create_directories(base_ + "/target");
  std::ofstream(base_ + "/target/keep.txt") << "k";
  Put("t/x.txt", "x");
  std::filesystem::create_directory_symlink(base_ + "/target", Real("t/link"));
  PalDeletePath(u"\\t", 1);
  EXPECT_FALSE(Exists("t"));
  EXPECT_TRUE(std::filesystem::exists(base_ + "/target/keep.txt"));
}

TEST_F(PalFiles, MoveFileKeepsTheSourceWhenTheCopyFails) {
  Put("src.txt", "data");
  EXPECT_EQ(PalMoveFile(u"\\src.txt", u"\\nofolder\\dst.txt", 1), 0);
  EXPECT_EQ(Get("src.txt"), "data");
  PalMoveFile(u"\\src.txt", u"\\dst.txt", 1);
  EXPECT_EQ(Get("dst.txt"), "data");
  EXPECT_FALSE(Exists("src.txt"));
  Put("src2.txt", "two");
  PalMoveFile(u"\\src2.txt", u"\\dst.txt", 0);
  EXPECT_EQ(Get("dst.txt"), "two");
  EXPECT_TRUE(Exists("src2.txt"));
}

TEST_F(PalFiles, CreateAndExist) {
  EXPECT_EQ(PalPathExists(nullptr), 0);
  EXPECT_EQ(PalPathExists(u""), 0);
  EXPECT_EQ(PalCreateFolder(u"\\newdir\\"), 1);
  EXPECT_EQ(PalPathExists(u"\\newdir"), 1);
  EXPECT_EQ(PalCreateFolder(u"\\newdir"), 0);  // exists already
  struct stat st;
  ASSERT_EQ(stat(Real("newdir").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  PalWriteFile(u"\\newdir\\f.txt", "x", 1, 0, 0, 0);
  ASSERT_EQ(stat(Real("newdir/f.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// What a killed run left: only the program's own temporary names go, other files stay.
TEST_F(PalFiles, LeftoverTemporariesOfAKilledRunAreRemoved) {
  struct Case {
    const char* file;
    bool downloads;  // scanned as a download folder
    bool removed;
  } cases[] = {
      {"data/userinfo.txt.~4242.0", false, true},   // a half-written settings file
      {"data/sub/LoginBG.png.tmp4242", false, true},
      {"data/reply.cache.tmp", false, false},       // partial downloads only where downloads go
      {"data/userinfo.txt", false, false},
      {"data/notes.~draft", false, false},
      {"data/x.tmpfile", false, false},
      {"cache/0A1B2C3D/0A1B2C3D.cache.tmp", true, true},
      {"cache/0A1B2C3D/0A1B2C3D.cache", true, false},
  };
  for (const Case& c : cases) Put(c.file, "x");
  EXPECT_EQ(PalRemoveLeftoverTemporaries(u"\\data", 0), 2);
  EXPECT_EQ(PalRemoveLeftoverTemporaries(u"\\cache", 1), 1);
  for (const Case& c : cases) EXPECT_EQ(Exists(c.file), !c.removed) << c.file;
  EXPECT_EQ(PalRemoveLeftoverTemporaries(u"\\..", 1), 0);
}

// The replacements an earlier run left beside files of one extension go; this run's, which a write
// may still be renaming, and every other name stay.
TEST_F(PalFiles, EarlierReplacementsOfOneExtensionAreRemoved) {
  const std::string own = std::to_string(getpid());
  struct Case {
    std::string file;
    bool removed;
  } cases[] = {
      {"books/A1.kyt.~4242.0", true},
      {"books/A1.KYT.~4242.17", true},
      {"books/A1.kyt." + std::string("~") + own + ".3", false},  // this run's, in flight
      {"books/A1.kyt", false},
      {"books/A1.kyt.new.~4242.0", false},  // another extension
      {"books/A1.kyt.~x.0", false},
      {"books/sub/B1.kyt.~4242.0", false},  // only the folder itself
  };
  for (const Case& c : cases) Put(c.file, "x");
  // An earlier run that had this run's process id: written before this run began.
  Put("books/B1.kyt.~" + own + ".0", "x");
  struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, Real("books/B1.kyt.~" + own + ".0").c_str(), past, 0);
  EXPECT_EQ(PalRemoveEarlierReplacements(u"\\books", u".kyt"), 3);
  for (const Case& c : cases) EXPECT_EQ(Exists(c.file), !c.removed) << c.file;
  EXPECT_FALSE(Exists("books/B1.kyt.~" + own + ".0"));
}

// A rename is one step: the folder keeps its identity, and an empty folder at the target is replaced.
TEST_F(PalFiles, RenameIsOneStep) {
  Put("a/inner/f.txt", "1");
  std::filesystem::create_directories(Real("b"));
  struct stat before, after;
  ASSERT_EQ(stat(Real("a").c_str(), &before), 0);
  EXPECT_EQ(PalRenamePath(u"\\a", u"\\b"), 1);
  ASSERT_EQ(stat(Real("b").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_FALSE(Exists("a"));
  EXPECT_TRUE(Exists("b/inner/f.txt"));
  EXPECT_EQ(PalRenamePath(u"\\missing", u"\\c"), 0);
  EXPECT_EQ(PalRenamePath(u"\\b", u"\\..\\escaped"), 0);
}
