// The skin package installer against good and hostile packages: every bad package gives its error,
// terminates, writes nothing outside its folder and leaves no half-installed skin behind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "ui/skin_fixture.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_files.h"
#include "ui/ui_test_support.h"

namespace {

// Builds skin packages byte by byte in memory, runs them through a skin manager on a temporary
// device root, and checks the returned code together with the files left on disk. Package lays out
// and checksums the entries, Install stores the bytes as pkg.bin and installs them into skin3, and
// Strays walks the tree for leftovers. The last test stops an install halfway through a static
// hook on the manager, then runs the recovery on the same folder.
struct Entry {
  uint32_t type;
  std::string name;      // up to 64 bytes; exactly 64 leaves no terminator
  std::string data;
  int64_t offsetShift = 0;   // added to the data offset
  bool corruptCrc = false;
};

// Low byte first: 516 (0x204) is stored as 04 02 00 00.
void PutLE(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
void PutBE(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
uint32_t Crc(const std::string& b, size_t at, size_t n) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(b.data() + at), static_cast<uInt>(n)));
}

// Lays out a 516-byte header, then for each entry an 84-byte record followed directly by its data.
// The zero fill matters: it terminates names shorter than 64 bytes and keeps an entry's checksum
// field at zero while its checksum is computed.
std::string Package(const std::vector<Entry>& entries, bool zeroHeaderCrcField = true) {
  std::string p(516, '\0');
  for (const Entry& e : entries) {
    size_t at = p.size();
    p.resize(at + 84, '\0');
    PutLE(p, at + 4, e.type);
    std::memcpy(&p[at + 8], e.name.data(), std::min<size_t>(64, e.name.size()));
    PutLE(p, at + 72, static_cast<uint32_t>(e.data.size()));
    // Offsets count from the start of the package: the first entry starts at 516, so its data is
    // at 600 unless offsetShift moves it.
    PutLE(p, at + 76, static_cast<uint32_t>(at + 84 + e.offsetShift));
    // The checksum covers the 84-byte record, not the data, and is computed before PutBE fills its
    // last four bytes.
    PutBE(p, at + 80, Crc(p, at, 84) ^ (e.corruptCrc ? 1u : 0u));
    p += e.data;
  }
  // The total length goes in before the header checksum, which covers it.
  PutLE(p, 220, static_cast<uint32_t>(p.size()));
  if (!zeroHeaderCrcField) PutBE(p, 224, 0x11111111);
  PutBE(p, 224, Crc(p, 0, 516));
  return p;
}

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    dev.Write("Skins_240_320/Skins.xml", "<L><Skins><Skin ID=\"0\" Title=\"t\" Path=\"a\" url=\"\"/></Skins></L>");
    dev.Write("Skins_240_320/a/SkinsConfig_240_320.xml", "<SkinsConfig><ColorSet/></SkinsConfig>");
    frame = std::make_unique<TestFrame>();
    ASSERT_TRUE(frame->Start());
    skin.reset(CreateSkinManager(DataFolder(), frame.get()));
  }
  int Install(const std::string& bytes) {
    dev.Write("pkg.bin", bytes);
    return skin->InstallSkinPackage(u"\\Program Files\\Pagoro\\Lectoria\\pkg.bin", u"skin3");
  }
  // Everything in the device root except the package, the fixture's own files and the skin folder.
  std::vector<std::string> Strays() {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dev.root)) {
      std::string rel = fs::relative(e.path(), dev.data).generic_string();
      if (rel == "pkg.bin" || rel.rfind("Skins_240_320/Skins.xml", 0) == 0 || rel.rfind("Skins_240_320/a", 0) == 0 ||
          rel == "Skins_240_320" || rel == "." || rel.rfind("..", 0) == 0)
        continue;
      // skin3, skin3.part and skin3.old match none of the names above, so a leftover of one is
      // reported here.
      out.push_back(rel);
    }
    return out;
  }
  // Members are destroyed in reverse order: the manager goes before the frame it was given, and
  // the folder goes last.
  TempDeviceRoot dev;
  std::unique_ptr<TestFrame> frame;
  std::unique_ptr<CSkinManager> skin;
};

TEST_F(InstallerTest, GoodPackageCreatesFoldersAndFiles) {
  EXPECT_EQ(Install(Package({{5, "\\Control", ""}, {1, "\\Control\\button_1.png", "PNGDATA"}})), 0);
  EXPECT_EQ(dev.Read("Skins_240_320/skin3/Control/button_1.png"), "PNGDATA");
  EXPECT_FALSE(fs::exists(dev.data / "Skins_240_320" / "skin3.part"));
}

TEST_F(InstallerTest, BadPackagesFailCleanly) {
  std::string good = Package({{5, "\\Control", ""}, {1, "\\Control\\a.png", "A"}});
  // The length field still says 685 (516 + 84 + 84 + 1) while only 684 bytes remain.
  std::string truncated = good.substr(0, good.size() - 1);
  std::string tiny(516, '\0');
  PutLE(tiny, 220, 516);
  std::string badHeader = good;
  PutBE(badHeader, 224, Crc(good, 0, 516));  // computed over the stored field, not zeroed
  // In "data past the end" the package has 602 bytes and its two data bytes are said to start at
  // 601, so they would end at 603. In the last case the first entry is valid, which shows that one
  // bad entry keeps the others from being left behind.
  struct Case {
    const char* what;
    std::string bytes;
    int result;
  } cases[] = {
      {"516 bytes", tiny, -1},
      {"truncated", truncated, -1},
      {"header crc over the stored field", badHeader, -2},
      {"parent component", Package({{1, "\\..\\..\\evil.txt", "x"}}), -3},
      {"no leading backslash", Package({{1, "x.txt", "x"}}), -3},
      {"slash inside", Package({{1, "\\a/../../evil.txt", "x"}}), -3},
      {"drive", Package({{1, "\\C:\\evil.txt", "x"}}), -3},
      {"no terminator in 64 bytes", Package({{1, "\\" + std::string(63, 'n'), "x"}}), -3},
      {"backward offset", Package({{5, "\\A", ""}, {1, "\\b.txt", "x", -600}}), -3},
      {"data past the end", Package({{1, "\\b.txt", "xy", 1}}), -3},
      {"bad crc on entry 2", Package({{1, "\\one.txt", "1"}, {1, "\\two.txt", "2", 0, true}}), -3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Install(c.bytes), c.result) << c.what;
    EXPECT_EQ(Strays(), std::vector<std::string>()) << c.what;
    EXPECT_FALSE(fs::exists(dev.data / "Skins_240_320" / "skin3")) << c.what;
  }
  EXPECT_EQ(skin->InstallSkinPackage(u"\\nowhere.bin", u"skin3"), -255);
  // pkg.bin still holds the last bad package, which gave -3, so -255 here comes from the folder
  // name.
  EXPECT_EQ(skin->InstallSkinPackage(u"\\Program Files\\Pagoro\\Lectoria\\pkg.bin", u"..\\x"), -255);
}

TEST_F(InstallerTest, PackerOutputInstallsToTheSameTree) {
  fs::path source = fs::path(LECTORIA_BINARY_DIR) / "skins" / "Skins_240_320" / "default";
  fs::path pkg = dev.root / "default.pkg";
  std::string cmd = std::string(LECTORIA_BINARY_DIR) + "/tools/skins/lectoria-skin-pack '" + source.string() + "' '" +
                    pkg.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(pkg, std::ios::binary);
  ASSERT_EQ(Install(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())), 0);
  fs::path installed = dev.data / "Skins_240_320" / "skin3";
  int files = 0;
  for (auto& e : fs::recursive_directory_iterator(source)) {
    fs::path twin = installed / fs::relative(e.path(), source);
    ASSERT_TRUE(fs::exists(twin)) << twin;
    if (e.is_regular_file()) {
      ++files;
      EXPECT_EQ(fs::file_size(twin), e.file_size());
    }
  }
  // Without a floor on the count, an empty source folder would pass the loop unchecked.
  EXPECT_GT(files, 50);
}

}  // namespace

namespace {

// A global because the hook is a plain function pointer and cannot capture the step.
int g_stopAtStep = 0;
int StopAt(int step) { return step == g_stopAtStep ? 1 : 0; }

}  // namespace

// A kill at any step of the switch leaves one whole skin: the old one until the new one is in place.
TEST_F(InstallerTest, AKillDuringTheSwitchLeavesOneWholeSkin) {
  ASSERT_EQ(Install(Package({{1, "\\version.txt", "old"}})), 0);
  const std::string newer = Package({{1, "\\version.txt", "new"}});
  struct Case {
    int step;
    const char* afterRecovery;
  } cases[] = {{1, "old"}, {2, "new"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    g_stopAtStep = c.step;
    CSkinManager::s_pfnInstallStep = &StopAt;
    // A stopped install still returns 0, so only the recovery below shows which skin survived.
    EXPECT_EQ(Install(newer), 0);
    // The hook is static and would otherwise stop the reinstall below and later tests' installs
    // too.
    CSkinManager::s_pfnInstallStep = nullptr;
    // What the next start finds and puts right.
    char16_t folder[SKIN_PATH_MAX];
    ASSERT_TRUE(UiJoinPath(folder, SKIN_PATH_MAX, DataFolder(), u"\\Skins_240_320\\skin3"));
    CSkinManager::RecoverInstall(folder);
    EXPECT_EQ(dev.Read("Skins_240_320/skin3/version.txt"), c.afterRecovery);
    EXPECT_FALSE(fs::exists(dev.data / "Skins_240_320" / "skin3.old"));
    EXPECT_FALSE(fs::exists(dev.data / "Skins_240_320" / "skin3.part"));
    // Put the old skin back for the next case.
    ASSERT_EQ(Install(Package({{1, "\\version.txt", "old"}})), 0);
  }
}
