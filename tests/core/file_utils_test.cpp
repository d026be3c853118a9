// Path operations, the UTF-16 line files and the range shift.
#include <gtest/gtest.h>

#include <string>

#include "../platform/device_root_fixture.h"
#include "core/file_utils.h"
#include "platform/pal.h"

namespace {

// Checks path strings and the range shift in memory, then folder creation and line files through
// the fixture. Take copies a returned string and frees the array, with null shown as "<null>".
// Utf16Le produces the exact bytes that the file tests store with Put or compare with Get.
std::u16string Take(char16_t* s) {
  std::u16string r = s ? s : u"<null>";
  delete[] s;
  return r;
}

// Writes the low byte of each unit first, whatever the byte order of the host: U+FEFF becomes FF
// FE.
std::string Utf16Le(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

using LineFiles = DeviceRootTest;

}  // namespace

// Only the last extension goes. A name left uncut still comes back as an array to free, and null
// gives null.
TEST(PathOps, StripExtension) {
  EXPECT_EQ(Take(StripExtension(u"book.part.dat")), u"book.part");
  EXPECT_EQ(Take(StripExtension(u"noext")), u"noext");
  EXPECT_EQ(Take(StripExtension(u".hidden")), u".hidden");  // a dot at index 0 does not count
  EXPECT_EQ(Take(StripExtension(u"\\dir.v2\\file")), u"\\dir");
  EXPECT_EQ(Take(StripExtension(nullptr)), u"<null>");
}

// Either kind of slash is dropped at the joint and a "/" put in. "a//" and "//b" become "a/" and
// "/b", hence three slashes.
TEST(PathOps, JoinUrlPath) {
  EXPECT_EQ(Take(JoinUrlPath(u"http://h/base/", u"/x.png")), u"http://h/base/x.png");
  EXPECT_EQ(Take(JoinUrlPath(u"http://h/base", u"x.png")), u"http://h/base/x.png");
  EXPECT_EQ(Take(JoinUrlPath(u"a\\", u"\\b")), u"a/b");
  EXPECT_EQ(Take(JoinUrlPath(u"a//", u"//b")), u"a///b");  // only one separator is dropped each side
}

// The length is kept and the start stops at 0: moving 3..8 by -5 would start at -2, so the range
// becomes 0..5.
TEST(PathOps, ShiftRange) {
  struct { int start, end, delta, wantStart, wantEnd; } cases[] = {
      {3, 8, -5, 0, 5}, {3, 8, -2, 1, 6}, {3, 8, -3, 0, 5}, {3, 8, 4, 7, 12}, {3, 8, -9, 0, 5}};
  for (auto& c : cases) {
    int r[2] = {c.start, c.end};
    ShiftRange(r, c.delta);
    EXPECT_EQ(r[0], c.wantStart) << c.delta;
    EXPECT_EQ(r[1], c.wantEnd) << c.delta;
  }
}

TEST_F(LineFiles, CreateFolderTreeMakesParentsAndRewritesSeparators) {
  // The path is rewritten in place, so it has to be a writable array, not a literal. Its last
  // component is taken as a file name and not created.
  char16_t path[] = u"\\a/b\\c/file.txt";
  CreateFolderTree(path, 0);
  EXPECT_EQ(std::u16string(path), u"\\a\\b\\c\\file.txt");
  EXPECT_TRUE(Exists("a/b/c"));
  EXPECT_FALSE(Exists("a/b/c/file.txt"));
  char16_t escape[] = u"\\..\\..\\evil\\x";
  CreateFolderTree(escape, 0);
  EXPECT_FALSE(std::filesystem::exists(base_ + "/../evil"));
}

// Line numbers start at 0. "\r\n" counts as one break, and a lone "\r" or "\n" also ends a line.
// The capacity includes the terminator, and a line that does not fit returns 0 rather than a
// shortened text.
TEST_F(LineFiles, ReadLine) {
  Put("three.txt", Utf16Le(u"one\r\ntwo\r\nthree\r\n"));
  Put("mixed.txt", Utf16Le(u"\uFEFFa\rb\nc"));
  char16_t buf[16];
  ASSERT_EQ(FileReadLine(u"\\three.txt", 2, buf, 16), 1);
  EXPECT_EQ(std::u16string(buf), u"three");
  ASSERT_EQ(FileReadLine(u"\\three.txt", 1, buf, 16), 1);
  EXPECT_EQ(std::u16string(buf), u"two");
  EXPECT_EQ(FileReadLine(u"\\three.txt", 3, buf, 16), 0);
  EXPECT_EQ(FileReadLine(u"\\three.txt", 2, buf, 5), 0);  // "three" needs 6 with its terminator
  ASSERT_EQ(FileReadLine(u"\\three.txt", 2, buf, 6), 1);
  ASSERT_EQ(FileReadLine(u"\\mixed.txt", 0, buf, 16), 1);
  EXPECT_EQ(std::u16string(buf), u"\uFEFFa");  // the byte-order mark is part of line 0
  ASSERT_EQ(FileReadLine(u"\\mixed.txt", 1, buf, 16), 1);
  EXPECT_EQ(std::u16string(buf), u"b");
  EXPECT_EQ(FileReadLine(u"\\mixed.txt", 2, buf, 16), 0);  // last line without a break
  EXPECT_EQ(FileReadLine(u"\\missing.txt", 0, buf, 16), 0);
}

TEST_F(LineFiles, AppendLine) {
  EXPECT_EQ(FileAppendLine(u"\\log.txt", u"abc", -1), 1);
  EXPECT_EQ(FileAppendLine(u"\\log.txt", u"defgh", 2), 1);
  EXPECT_EQ(FileAppendLine(u"\\log.txt", u"", -1), 1);
  EXPECT_EQ(FileAppendLine(u"\\log.txt", nullptr, -1), 0);
  EXPECT_EQ(FileAppendLine(nullptr, u"x", -1), 0);
  EXPECT_EQ(Get("log.txt"), Utf16Le(u"abc\nde\n\n"));
  char16_t buf[8];
  ASSERT_EQ(FileReadLine(u"\\log.txt", 1, buf, 8), 1);
  EXPECT_EQ(std::u16string(buf), u"de");
}
