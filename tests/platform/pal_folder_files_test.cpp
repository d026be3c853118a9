// Files written below one opened folder: folders made on the way, names refused when they would
// step out, existing files never replaced, symbolic links never followed.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/pal.h"
#include "support/temp_device_root.h"

namespace {

std::string Read(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "<missing>";
  std::string s;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

TEST(PalFolderFiles, CreatesInsideTheFolderOnly) {
  testsupport::TempDeviceRoot root;
  root.WriteFile("book/keep.txt", "old");
  root.WriteFile("outside.txt", "outside");
  ASSERT_EQ(0, symlink((root / "").c_str(), (root / "book/link").c_str()));
  EXPECT_EQ(nullptr, PalOpenFolder(u"\\missing"));
  PalFolder* folder = PalOpenFolder(u"\\book");
  ASSERT_NE(nullptr, folder);

  EXPECT_EQ(1, PalFolderCreateFile(folder, u"a\\b/c.txt", "abc", 3));
  EXPECT_EQ("abc", Read(root / "book/a/b/c.txt"));
  EXPECT_EQ(1, PalFolderFileExists(folder, u"a/b/c.txt"));
  EXPECT_EQ(1, PalFolderCreateFile(folder, u"a/b/d.txt", "", 0));
  EXPECT_EQ("", Read(root / "book/a/b/d.txt"));
  // Never replaced.
  EXPECT_EQ(0, PalFolderCreateFile(folder, u"keep.txt", "new", 3));
  EXPECT_EQ("old", Read(root / "book/keep.txt"));
  // Names that step out, and links on the way, are refused.
  for (const char16_t* bad : {u"../outside.txt", u"a/../../x.txt", u"./x", u"", u"a//x", u"link/outside.txt",
                              u"link/new.txt"}) {
    EXPECT_EQ(0, PalFolderCreateFile(folder, bad, "x", 1));
  }
  EXPECT_EQ(0, PalFolderFileExists(folder, u"../outside.txt"));
  EXPECT_EQ("outside", Read(root / "outside.txt"));
  EXPECT_EQ("<missing>", Read(root / "new.txt"));
  // Folders: made with their parents, there already is fine, a file in the way or a link is not.
  EXPECT_EQ(1, PalFolderCreateFolder(folder, u"m/n"));
  EXPECT_EQ(1, PalFolderCreateFolder(folder, u"m/n"));
  struct stat st;
  EXPECT_TRUE(stat((root / "book/m/n").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  EXPECT_EQ(0, PalFolderCreateFolder(folder, u"keep.txt"));
  EXPECT_EQ(0, PalFolderCreateFolder(folder, u"link"));
  EXPECT_EQ(0, PalFolderCreateFolder(folder, u"link/x"));
  EXPECT_EQ(0, PalFolderCreateFolder(folder, u"../x"));
  EXPECT_NE(0, stat((root / "x").c_str(), &st));
  PalCloseFolder(folder);

  // Reading an open file at an offset.
  PalFile* file = PalOpenFile(u"\\book\\keep.txt", 0, 0);
  ASSERT_NE(nullptr, file);
  char buf[4] = {};
  EXPECT_EQ(2, PalReadFileAt(file, 1, buf, 4));
  EXPECT_EQ(std::string("ld"), std::string(buf, 2));
  EXPECT_EQ(3, PalGetOpenFileSize(file));
  PalCloseFile(file);
}

}  // namespace
