// Skins: the document's readers, the image cache with its variants and fallback, the manager's size
// table, lists, selection and colour table.
#include <gtest/gtest.h>

#include "ui/skin_fixture.h"
#include "ui/framework/skin_document.h"
#include "ui/framework/skin_manager.h"
#include "ui/ui_test_support.h"

namespace {

const char* kConfig = R"(<?xml version="1.0" encoding="utf-8"?>
<SkinsConfig>
  <Page>
    <Btn><x>-20</x><cx>-300</cx><y>7</y><Clr>#FF0000</Clr><Dec>255</Dec><Empty></Empty>
      <Long>abcdefghij</Long></Btn>
  </Page>
  <ColorSet>
    <C name="3" value="0x123456"/><C name="3" value="ABCDEF"/><C name="165" value="FF"/><C name="-1" value="FF"/>
    <C name="164" value="00FF00"/>
  </ColorSet>
</SkinsConfig>)";

int g_storedIndex = 0;
int g_saves = 0;

class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    g_storedIndex = 0;
    g_saves = 0;
    CSkinManager::SettingsLink().pfnGetSkinIndex = [] { return g_storedIndex; };
    CSkinManager::SettingsLink().pfnSetSkinIndexAndSave = [](int i) {
      g_storedIndex = i;
      ++g_saves;
    };
  }
  void TearDown() override { CSkinManager::SettingsLink() = tagSkinSettingsLink(); }
  // A skins root with the given skins (folder -> colour of its picture); skin configs written for 240x320.
  void MakeRoot(const std::string& root, std::vector<std::pair<std::string, uint32_t>> skins,
                const std::string& config = "SkinsConfig_240_320.xml") {
    std::string list = "<SkinList><Skins>";
    int id = 0;
    for (auto& [folder, colour] : skins) {
      list += "<Skin ID=\"" + std::to_string(id++) + "\" Title=\"t\" Path=\"" + folder + "\" url=\"\"/>";
      dev.Write(root + "/" + folder + "/" + config, kConfig);
      WriteSolidPng(dev.data / root / folder / "pic.png", 8, 20, colour);
    }
    dev.Write(root + "/Skins.xml", list + "</Skins></SkinList>");
  }
  TempDeviceRoot dev;
};

TEST_F(SkinTest, ReadersFollowTheSkinRules) {
  MakeRoot("Skins_240_320", {{"a", 0xFF0000}});
  TestFrame frame;
  ASSERT_TRUE(frame.Start());
  std::unique_ptr<CSkinManager> skin(CreateSkinManager(DataFolder(), &frame));
  ASSERT_TRUE(skin->SelectSection(u"Page"));
  ASSERT_TRUE(skin->SelectElement(u"Btn"));
  int v = 1234;
  EXPECT_TRUE(skin->GetInt(u"x", &v));
  EXPECT_EQ(v, 300);  // -20 on a 320-pixel-high screen, also for x
  skin->GetInt(u"cx", &v);
  EXPECT_EQ(v, 20);
  uint32_t c = 0;
  EXPECT_TRUE(skin->GetColor(u"Clr", &c));
  EXPECT_EQ(c, 0xFF0000u);
  EXPECT_TRUE(skin->GetColor(u"Dec", &c));
  EXPECT_EQ(c, 255u);
  v = 77;
  EXPECT_FALSE(skin->GetInt(u"Empty", &v));
  EXPECT_FALSE(skin->GetInt(u"Missing", &v));
  EXPECT_EQ(v, 77);
  char16_t small[5];
  EXPECT_TRUE(skin->GetString(u"Long", small, 5));
  EXPECT_EQ(std::u16string(small), u"abcd");
  EXPECT_FALSE(skin->SelectElement(u"Nope"));
  EXPECT_FALSE(skin->GetInt(u"y", &v));  // no current element any more
  // Colour table: later duplicates win, out-of-range names are ignored.
  EXPECT_EQ(GetPaletteColor(3), 0xABCDEFu);
  EXPECT_EQ(GetPaletteColor(164), 0x00FF00u);
  EXPECT_EQ(GetPaletteColor(165), 0u);
  EXPECT_EQ(GetPaletteColor(-1), 0u);
}

TEST_F(SkinTest, ImageCacheSharesVariantsAndReloadsInPlace) {
  MakeRoot("Skins_240_320", {{"a", 0xFF0000}, {"b", 0x0000FF}});
  WriteSolidPng(dev.data / "Skins_240_320" / "a" / "only0.png", 2, 2, 0x00FF00);
  TestFrame frame;
  ASSERT_TRUE(frame.Start());
  std::unique_ptr<CSkinManager> skin(CreateSkinManager(DataFolder(), &frame));
  COrvoImage* plain = skin->LoadImage(u"\\pic.png", 0, 0, 0);
  ASSERT_EQ(plain->Width(), 8);
  EXPECT_EQ(skin->LoadImage(u"\\pic.png", 0, 0, 0), plain);
  COrvoImage* mirrored = skin->LoadImage(u"\\pic.png", EImage_Mirror, 0, 0);
  EXPECT_NE(mirrored, plain);
  COrvoImage* tall = skin->LoadImage(u"\\pic.png", 0, 0, 40);
  EXPECT_EQ(tall->Width(), 8);
  EXPECT_EQ(tall->Height(), 40);
  EXPECT_EQ(skin->FindImage(u"\\pic.png", 0, 8, 40), skin->FindImageEntry(tall));
  EXPECT_EQ(skin->GetImageVariant(plain, EImage_Mirror, 0, 0), mirrored);
  // A missing file and a path leaving the skin folder both give empty images, never null.
  COrvoImage* missing = skin->LoadImage(u"\\none.png", 0, 0, 0);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->Width(), 0);
  dev.Write("secret.png", "x");
  EXPECT_EQ(skin->LoadImage(u"\\..\\..\\secret.png", 0, 0, 0)->Width(), 0);
  // Skin b: the same object shows b's picture; b lacks only0.png, which comes from skin 0.
  auto blue = [](COrvoImage* img) { return img->DataAddress()[0] > 200 && img->DataAddress()[2] < 50; };
  EXPECT_FALSE(blue(plain));
  EXPECT_EQ(skin->SelectSkin(1), 1);
  EXPECT_TRUE(blue(plain));
  EXPECT_EQ(skin->LoadImage(u"\\only0.png", 0, 0, 0)->Width(), 2);
  EXPECT_EQ(skin->SelectSkin(1), 0);  // already current
}

// A large picture is kept decoded in the data folder: a later load reads the same planes back, a
// changed picture gets its own entry, and a damaged entry is decoded past (and written anew).
TEST_F(SkinTest, LargePicturesAreKeptDecodedBetweenRuns) {
  MakeRoot("Skins_240_320", {{"a", 0xFF0000}});
  const fs::path big = dev.data / "Skins_240_320" / "a" / "bg.png";
  WriteSolidPng(big, 400, 200, 0x336699);  // 80,000 pixels; the small pic.png is never kept
  TestFrame frame;
  ASSERT_TRUE(frame.Start());
  auto planes = [](COrvoImage* image) {
    std::string data(reinterpret_cast<const char*>(image->DataAddress()),
                     static_cast<size_t>(image->GetScanLineLength()) * image->Height());
    std::string alpha(reinterpret_cast<const char*>(image->AlphaDataAddress()),
                      static_cast<size_t>(image->GetAlphaScanLineLength()) * image->AlphaHeight());
    return std::to_string(image->Width()) + "x" + std::to_string(image->Height()) + "/" +
           std::to_string(image->IsTrans()) + "/" + data + alpha;
  };
  auto load = [&](const char16_t* name) {
    std::unique_ptr<CSkinManager> skin(CreateSkinManager(DataFolder(), &frame));
    return planes(skin->LoadImage(name, 0, 0, 0));
  };
  auto entries = [&] {
    std::vector<fs::path> found;
    if (fs::exists(dev.data / "Pictures"))
      for (const auto& e : fs::directory_iterator(dev.data / "Pictures")) found.push_back(e.path());
    return found;
  };
  const std::string decoded = load(u"\\bg.png");
  load(u"\\pic.png");
  ASSERT_EQ(entries().size(), 1u);
  const fs::path entry = entries()[0];
  EXPECT_EQ(load(u"\\bg.png"), decoded);

  fs::resize_file(entry, fs::file_size(entry) - 1);
  EXPECT_EQ(load(u"\\bg.png"), decoded);
  EXPECT_EQ(entries().size(), 1u);
  EXPECT_EQ(load(u"\\bg.png"), decoded);

  WriteSolidPng(big, 400, 200, 0x996633);
  const std::string changed = load(u"\\bg.png");
  EXPECT_NE(changed, decoded);
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_EQ(load(u"\\bg.png"), changed);
}

TEST_F(SkinTest, SizeTableChoosesRootAndConfiguration) {
  struct Case { int w, h; const char16_t* root; const char16_t* config; } cases[] = {
      {240, 320, u"\\Skins_240_320", u"\\SkinsConfig_240_320.xml"}, {240, 400, u"\\Skins_240_400", u"\\SkinsConfig_240_400.xml"},
      {320, 240, u"\\Skins_320_240", u"\\SkinsConfig_320_240.xml"}, {320, 480, u"\\Skins_320_480", u"\\SkinsConfig_320_480.xml"},
      {360, 640, u"\\Skins_360_640", u"\\SkinsConfig.xml"},         {480, 640, u"\\Skins_480H", u"\\SkinsConfig.xml"},
      {480, 720, u"\\Skins_480_720", u"\\SkinsConfig_480_720.xml"}, {480, 800, u"\\Skins_480H", u"\\SkinsConfig_480_800.xml"},
      {800, 480, u"\\Skins_800_480", u"\\SkinsConfig_800_480.xml"}, {640, 480, u"\\Skins", u"\\SkinsConfig.xml"},
  };
  for (const Case& c : cases) {
    const char16_t *root, *config;
    CSkinManager::NamesForScreen(c.w, c.h, &root, &config);
    EXPECT_EQ(std::u16string(root), c.root) << c.w << "x" << c.h;
    EXPECT_EQ(std::u16string(config), c.config) << c.w << "x" << c.h;
  }
}

TEST_F(SkinTest, ConfigurationFallsBackToTheDefaultNameAndTheRootToSkins) {
  MakeRoot("Skins_480H", {{"a", 0xFF0000}}, "SkinsConfig.xml");
  TestFrame frame(480, 800);
  ASSERT_TRUE(frame.Start());
  std::unique_ptr<CSkinManager> skin(CreateSkinManager(DataFolder(), &frame));
  EXPECT_EQ(std::u16string(skin->GetConfigName()), u"\\SkinsConfig.xml");
  EXPECT_EQ(skin->GetCurrentIndex(), 0);
  // No Skins_240_320 root: "\Skins" is used and the size-specific name is kept.
  MakeRoot("Skins", {{"a", 0xFF0000}});
  TestFrame small;
  ASSERT_TRUE(small.Start());
  std::unique_ptr<CSkinManager> other(CreateSkinManager(DataFolder(), &small));
  EXPECT_EQ(std::u16string(other->GetSkinsRoot()), std::u16string(DataFolder()) + u"\\Skins");
  EXPECT_EQ(std::u16string(other->GetConfigName()), u"\\SkinsConfig_240_320.xml");
}

TEST_F(SkinTest, BrokenOrMissingSkinsFallBackToSkinZeroAndCorrectTheSettings) {
  MakeRoot("Skins_240_320", {{"a", 0xFF0000}, {"b", 0x0000FF}});
  dev.Write("Skins_240_320/NewSkins.xml", "<L><Skins><Skin ID=\"9\" Title=\"gone\" Path=\"skin9\" url=\"\"/></Skins></L>");
  // A stored index beyond every list selects skin 0 and saves it.
  g_storedIndex = 7;
  TestFrame frame;
  ASSERT_TRUE(frame.Start());
  std::unique_ptr<CSkinManager> skin(CreateSkinManager(DataFolder(), &frame));
  EXPECT_EQ(skin->GetCurrentIndex(), 0);
  EXPECT_EQ(g_storedIndex, 0);
  EXPECT_NE(skin->GetDocument(), nullptr);
  EXPECT_EQ(skin->GetSkinCount(1), 1);
  // The downloaded skin's folder was deleted: installed skin 0 again, settings saved.
  skin->SelectSkin(1);
  g_saves = 0;
  EXPECT_EQ(skin->SelectSkin(2), 1);
  EXPECT_EQ(skin->GetCurrentIndex(), 0);
  EXPECT_EQ(g_saves, 1);
  // A configuration that does not parse keeps the previous document and colours.
  CSkinDocument* before = skin->GetDocument();
  dev.Write("Skins_240_320/b/SkinsConfig_240_320.xml", "<broken");
  skin->SelectSkin(1);
  EXPECT_EQ(skin->GetDocument(), before);
  EXPECT_EQ(GetPaletteColor(3), 0xABCDEFu);
}

}  // namespace
