// Path mapping: containment in the device root, case-insensitive lookup, folder and file modes.
#include "host/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "support/temp_device_root.h"

namespace host {
namespace {

using testsupport::TempDeviceRoot;

TEST(PathsTest, MapsInsideTheRootAndRefusesLeavingIt) {
  TempDeviceRoot root;
  // A refused case has no expected path, so out is null there and must not be read without a
  // check.
  struct Case {
    const char16_t* in;
    bool ok;
    const char* out;  // relative to the root
  } cases[] = {
      {u"\\Program Files\\Pagoro\\Lectoria\\userid.txt", true, "/Program Files/Pagoro/Lectoria/userid.txt"},
      {u"\\a\\.\\b\\..\\c.txt", true, "/a/c.txt"},
      {u"\\a\\\\b\\", true, "/a/b"},
      {u"a/b", true, "/a/b"},
      {u"\\", true, ""},
      {u"\\a\\..", true, ""},
      {u"\\..", false, nullptr},
      {u"\\a\\..\\..\\etc\\passwd", false, nullptr},
      {u"..\\x", false, nullptr},
      {u"\\a\\b\\..\\..\\..", false, nullptr},
      {u"\\书\\第1章.txt", true, "/书/第1章.txt"},
  };
  // In the second case "." is dropped and ".." takes b away again, leaving /a/c.txt. In
  // \a\..\..\etc\passwd the second ".." has nothing left to take away, so the path is refused
  // instead of being cut off at the root.
  for (const Case& c : cases) {
    // A marker value shows that a refusal leaves the caller's string as it was.
    std::string out = "untouched";
    EXPECT_EQ(MapPath(c.in, &out), c.ok) << std::string(c.out ? c.out : "(refused)");
    if (c.ok) {
      // For "\" and "\a\.." the result is the root itself, without a trailing slash.
      EXPECT_EQ(out, root.path() + c.out);
    } else {
      EXPECT_EQ(out, "untouched");
    }
  }
  std::string out;
  EXPECT_FALSE(MapPath(nullptr, &out));
}

TEST(PathsTest, FindsExistingNamesWithoutRegardToCase) {
  TempDeviceRoot root;
  root.WriteFile("Skins/Default/Control/More.png", "x");
  std::string out;
  ASSERT_TRUE(MapPath(u"\\skins\\default\\control\\more.png", &out));
  // The result carries the spelling found on disk, not the one asked for, because the host file
  // system may be case-sensitive.
  EXPECT_EQ(out, root / "Skins/Default/Control/More.png");
  // A new file in an existing folder keeps the folder's spelling and its own.
  ASSERT_TRUE(MapPath(u"\\SKINS\\default\\Control\\New.PNG", &out));
  EXPECT_EQ(out, root / "Skins/Default/Control/New.PNG");
  // Below a missing folder nothing is looked up.
  ASSERT_TRUE(MapPath(u"\\skins\\Other\\x\\y.png", &out));
  // Skins exists and gets its disk spelling; from Other on, the names stay as given.
  EXPECT_EQ(out, root / "Skins/Other/x/y.png");
  // An exact match wins over a case variant.
  root.WriteFile("Skins/Default/Control/more.png", "y");
  // More.png and more.png now lie side by side, which needs a case-sensitive file system under the
  // test folder.
  ASSERT_TRUE(MapPath(u"\\Skins\\Default\\Control\\more.png", &out));
  EXPECT_EQ(out, root / "Skins/Default/Control/more.png");
}

TEST(PathsTest, SymbolicLinkOutOfTheRootIsRefused) {
  TempDeviceRoot root;
  TempDeviceRoot outside;  // another folder (installs itself as root; put the first back)
  SetDeviceRoot(root.path());
  ASSERT_EQ(symlink(outside.path().c_str(), (root / "escape").c_str()), 0);
  std::string out;
  EXPECT_FALSE(MapPath(u"\\escape\\secret.txt", &out));
  // The link is found under another spelling and is itself the last part of the path, and it must
  // still be refused.
  EXPECT_FALSE(MapPath(u"\\ESCAPE", &out));
  EXPECT_TRUE(MapPath(u"\\inside.txt", &out));
  // A link deeper down, and a link that stays inside the root, which is followed.
  root.WriteFile("a/b/f.txt", "x");
  ASSERT_EQ(symlink(outside.path().c_str(), (root / "a/b/out").c_str()), 0);
  ASSERT_EQ(symlink((root / "a").c_str(), (root / "in").c_str()), 0);
  // new.txt does not exist, so the refusal has to come from where its parent folder really lies.
  EXPECT_FALSE(MapPath(u"\\a\\b\\out\\new.txt", &out));
  EXPECT_FALSE(MapPath(u"\\A\\B\\OUT", &out));
  ASSERT_TRUE(MapPath(u"\\IN\\b\\F.TXT", &out));
  // The path keeps the link's own name, in, rather than the name of its target, a.
  EXPECT_EQ(out, root / "in/b/f.txt");
}

TEST(PathsTest, FoldersAndFilesArePrivate) {
  TempDeviceRoot root;
  ASSERT_TRUE(MakeFolderTree(root / "a/b/c"));
  ASSERT_TRUE(WriteFileAtomically(root / "a/b/c/f.txt", "hello", 5));
  struct stat st;
  // Looks at a folder in the middle of the tree, since the private mode must hold for each folder
  // made on the way, not just the last.
  ASSERT_EQ(stat((root / "a/b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((root / "a/b/c/f.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string back;
  ASSERT_TRUE(ReadWholeFile(root / "a/b/c/f.txt", &back));
  EXPECT_EQ(back, "hello");
  // The file has 5 bytes and the limit is 4: the read fails rather than returning a shortened
  // text.
  EXPECT_FALSE(ReadWholeFile(root / "a/b/c/f.txt", &back, 4));  // over the limit
  EXPECT_FALSE(MakeFolderTree(root / "a/b/c/f.txt/d"));          // a file in the way
}

TEST(PathsTest, DeviceRootComesFromTheEnvironment) {
  // A null means the variable is unset. The device root wins and is used as given, less its
  // trailing slash; the other two get a lectoria folder below them. A relative XDG_DATA_HOME is
  // passed over in favour of HOME.
  struct Case {
    const char* root;
    const char* xdg;
    const char* home;
    const char* expect;
  } cases[] = {
      {"/srv/dev/", "/x", "/h", "/srv/dev"},
      {nullptr, "/data/xdg", "/h", "/data/xdg/lectoria"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/share/lectoria"},
      {nullptr, "relative", "/home/u", "/home/u/.local/share/lectoria"},
  };
  // The "\x01" marker tells an unset variable from one set to an empty string, so that each can be
  // put back as it was.
  auto keep = [](const char* n) {
    const char* v = getenv(n);
    return v ? std::string(v) : std::string("\x01");
  };
  std::string saved[3] = {keep("LECTORIA_DEVICE_ROOT"), keep("XDG_DATA_HOME"), keep("HOME")};
  auto put = [](const char* n, const char* v) { v ? setenv(n, v, 1) : unsetenv(n); };
  for (const Case& c : cases) {
    put("LECTORIA_DEVICE_ROOT", c.root);
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    EXPECT_EQ(DeviceRoot(), c.expect);
  }
  const char* names[3] = {"LECTORIA_DEVICE_ROOT", "XDG_DATA_HOME", "HOME"};
  // The checks in the loop do not end the test when they fail, so this restore is still reached.
  // The names must stand in the same order as in saved.
  for (int i = 0; i < 3; ++i) put(names[i], saved[i] == "\x01" ? nullptr : saved[i].c_str());
}

}  // namespace
}  // namespace host
