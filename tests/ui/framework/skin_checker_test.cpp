// The skin checker: collects every skin image path, section, element and palette index the program's
// code reads (by scanning the sources) and fails when a generated skin of any screen size lacks one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <map>
#include <set>
#include <string>

#include <png.h>

#include "core/wide_string.h"
#include "core/xml_document.h"
#include "host/text_render.h"
#include "skin_draw.h"
#include "ui/framework/skin_manager.h"

namespace fs = std::filesystem;

namespace {

struct CodeReads {
  std::set<std::string> images, sections, elements;
  std::set<int> palette;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CodeReads ScanSources() {
  CodeReads reads;
  const std::regex image(R"re(u"((?:\\\\[A-Za-z0-9_.]+)+\.png)")re");
  const std::regex section(R"re((?:SelectSection|CreateFromSkin\([^,()]+,)\s*\(?\s*u"([A-Za-z0-9_]+)")re");
  const std::regex element(R"re(SelectElement\(\s*u"([A-Za-z0-9_]+)")re");
  const std::regex palette(R"re(GetPaletteColor\(\s*([0-9]+)\s*\))re");
  for (const char* folder : {"ui", "app", "portal", "reader", "comic", "magazine", "pages"}) {
    fs::path dir = fs::path(LECTORIA_SOURCE_DIR) / folder;
    if (!fs::exists(dir)) continue;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
      if (!e.is_regular_file() || (e.path().extension() != ".cpp" && e.path().extension() != ".h")) continue;
      std::string text = Slurp(e.path());
      for (std::sregex_iterator it(text.begin(), text.end(), image), end; it != end; ++it) {
        std::string p = (*it)[1];
        std::string out;
        for (size_t i = 0; i < p.size(); ++i) {
          if (p[i] == '\\' && i + 1 < p.size() && p[i + 1] == '\\') ++i;
          out += p[i];
        }
        reads.images.insert(out);
      }
      for (std::sregex_iterator it(text.begin(), text.end(), section), end; it != end; ++it) reads.sections.insert((*it)[1]);
      for (std::sregex_iterator it(text.begin(), text.end(), element), end; it != end; ++it) reads.elements.insert((*it)[1]);
      for (std::sregex_iterator it(text.begin(), text.end(), palette), end; it != end; ++it)
        reads.palette.insert(std::stoi((*it)[1]));
    }
  }
  return reads;
}

// Case-insensitive lookup of a skin-relative path ("\control\x.png") below a skin folder.
bool ExistsIgnoringCase(fs::path folder, const std::string& skinPath) {
  std::string rest = skinPath.substr(1);
  while (!rest.empty()) {
    size_t cut = rest.find('\\');
    std::string part = rest.substr(0, cut);
    rest = cut == std::string::npos ? "" : rest.substr(cut + 1);
    bool found = false;
    if (!fs::is_directory(folder)) return false;
    for (auto& e : fs::directory_iterator(folder)) {
      std::string name = e.path().filename().string();
      if (name.size() == part.size() &&
          std::equal(name.begin(), name.end(), part.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
        folder = e.path();
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST(SkinChecker, GeneratedSkinsHoldEverythingTheCodeReads) {
  CodeReads reads = ScanSources();
  // The scan itself must work: the frame and pages read these at least.
  ASSERT_TRUE(reads.images.count("\\waiting\\waiting1.png"));
  ASSERT_TRUE(reads.sections.count("StartPage"));
  fs::path skins = fs::path(LECTORIA_BINARY_DIR) / "skins";
  int configs = 0;
  for (auto& root : fs::directory_iterator(skins)) {
    if (!root.is_directory()) continue;
    ASSERT_TRUE(fs::exists(root.path() / "Skins.xml")) << root.path();
    for (const char* skin : {"default", "night"}) {
      fs::path folder = root.path() / skin;
      for (const std::string& img : reads.images)
        EXPECT_TRUE(ExistsIgnoringCase(folder, img)) << folder << " lacks " << img;
      for (auto& file : fs::directory_iterator(folder)) {
        if (file.path().extension() != ".xml") continue;
        ++configs;
        std::string bytes = Slurp(file.path());
        CXmlDocument doc;
        ASSERT_TRUE(doc.LoadBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 1)) << file.path();
        CXmlElement* top = doc.GetRoot();
        for (const std::string& s : reads.sections)
          EXPECT_NE(top->FindChild(Wide(s).c_str()), nullptr) << file.path() << " lacks section " << s;
        for (const std::string& e : reads.elements) {
          bool found = false;
          for (int i = 0; i < top->GetChildCount() && !found; ++i)
            found = top->GetChild(i)->FindChild(Wide(e).c_str()) != nullptr;
          EXPECT_TRUE(found) << file.path() << " lacks element " << e;
        }
        std::set<int> defined;
        CXmlElement* set = top->FindChild(u"ColorSet");
        ASSERT_NE(set, nullptr);
        for (int i = 0; i < set->GetChildCount(); ++i)
          if (const char16_t* n = set->GetChild(i)->GetAttribute(u"name")) {
            std::string digits(n, n + WcsLen(n));
            defined.insert(std::stoi(digits));
          }
        for (int index : reads.palette) EXPECT_TRUE(defined.count(index)) << file.path() << " lacks colour " << index;
        CXmlElement* navi = top->FindChild(u"CommonCtrls->NaviTab->TabCount");
        ASSERT_NE(navi, nullptr);
        EXPECT_GE(std::stoi(std::string(navi->GetText(), navi->GetText() + WcsLen(navi->GetText()))), 5);
      }
    }
  }
  EXPECT_GE(configs, 2 * 10);  // nine sizes plus the generic root, two skins each, at least one file
}

// An RGBA picture read back from a generated PNG.
struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4
};

bool ReadRgba(const fs::path& file, Rgba* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

// "Control/more.png" below a skin folder -> the template's "\Control\more.png", case folded.
std::string TemplateKey(const fs::path& relative) {
  std::string key;
  for (const auto& part : relative) key += "\\" + part.string();
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Every picture of the generated set holds exactly what was drawn for it: the canvas's colours
// and its alpha plane, pixel for pixel, in all nine sizes.
TEST(SkinChecker, GeneratedPicturesMatchWhatTheyWereDrawnFrom) {
  // The generator draws its texts in the real font; a test frame run before may have left box glyphs on.
  host::UseBoxFont(0);
  std::map<std::string, const skins::ImageSpec*> drawnFrom;
  for (const skins::ImageSpec& item : skins::Images()) {
    std::string key = item.path;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // One picture, one drawing: a path listed twice would be written by one entry and read by another.
    EXPECT_TRUE(drawnFrom.emplace(key, &item).second) << item.path << " is listed twice";
  }
  fs::path skinsDir = fs::path(LECTORIA_BINARY_DIR) / "skins";
  skins::Painter painter;
  // Every skins root: the one of each of the nine sizes and the generic one.
  std::set<std::string> rootsChecked;
  int oddWidths = 0;
  for (auto& entry : fs::directory_iterator(skinsDir)) {
    if (!entry.is_directory()) continue;
    const std::string root = entry.path().filename().string();
    rootsChecked.insert(root);
    for (const skins::SkinSpec& skin : skins::Skins()) {
      fs::path folder = skinsDir / root / skin.folder;
      int pictures = 0;
      for (auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file() || e.path().extension() != ".png") continue;
        SCOPED_TRACE(e.path().string());
        auto source = drawnFrom.find(TemplateKey(fs::relative(e.path(), folder)));
        ASSERT_NE(source, drawnFrom.end()) << "a picture the template does not hold";
        Rgba written;
        ASSERT_TRUE(ReadRgba(e.path(), &written));
        ++pictures;
        if ((written.width * 3) % 4 != 0) ++oddWidths;
        std::vector<uint8_t> alpha;
        COrvoImage* drawn = painter.Paint(*source->second, written.width, written.height, skin.dark, &alpha);
        ASSERT_NE(drawn, nullptr);
        // Glintor's rows on an image canvas are the canvas width long, unpadded.
        const size_t row = static_cast<size_t>(written.width) * 3;
        int wrong = 0;
        std::string first;
        for (int y = 0; y < written.height; ++y)
          for (int x = 0; x < written.width; ++x) {
            const uint8_t* bgr = drawn->DataAddress() + y * row + static_cast<size_t>(x) * 3;
            const uint8_t* png = &written.pixels[(static_cast<size_t>(y) * written.width + x) * 4];
            uint8_t a = alpha[static_cast<size_t>(y) * written.width + x];
            if (png[0] != bgr[2] || png[1] != bgr[1] || png[2] != bgr[0] || png[3] != a) {
              if (!wrong++) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
          }
        COrvoImage::DeleteAImage(drawn);
        EXPECT_EQ(wrong, 0) << written.width << "x" << written.height << ", first wrong pixel at " << first;
      }
      EXPECT_GT(pictures, 20) << folder;
    }
  }
  for (const skins::ScreenSize& size : skins::ScreenSizes()) {
    const char16_t *rootName, *config;
    CSkinManager::NamesForScreen(size.width, size.height, &rootName, &config);
    EXPECT_TRUE(rootsChecked.count(std::string(rootName + 1, rootName + WcsLen(rootName))))
        << size.width << "x" << size.height;
  }
  // Widths whose rows are not whole words are what sheared before: the check must meet them.
  EXPECT_GT(oddWidths, 0);
}

// The tab pictures that share a screen-wide strip fill their slot at every size: half the width for
// the two-tab bars, a fifth for the top tabs (the bookshelf's five), never narrower on wide screens.
TEST(SkinChecker, TabPicturesFillTheirSlotsAtEverySize) {
  const struct {
    const char* file;  // under the skin folder
    int designWidth;   // its width on the 240-wide screen
  } kShares[] = {{"realNew/HalfTabSel.png", 120}, {"realNew/HalfTabUnsel.png", 120}, {"bookshelf/tab2sel.png", 120},
                 {"bookshelf/tab2unsel.png", 120}, {"userspace/subtab_sel.png", 116},
                 {"realNew/TopTabSel.png", 60},  {"realNew/TopTabUnsel.png", 60}};
  fs::path skinsDir = fs::path(LECTORIA_BINARY_DIR) / "skins";
  for (const skins::ScreenSize& size : skins::ScreenSizes()) {
    const char16_t *rootName, *config;
    CSkinManager::NamesForScreen(size.width, size.height, &rootName, &config);
    const fs::path root = skinsDir / std::string(rootName + 1, rootName + WcsLen(rootName));
    for (const auto& share : kShares) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " + share.file);
      Rgba picture;
      ASSERT_TRUE(ReadRgba(root / skins::Skins().front().folder / share.file, &picture));
      EXPECT_GE(picture.width, size.width * share.designWidth / 240 - 1);
      EXPECT_LE(picture.width, size.width);
    }
  }
}

// A badge carries its word: white strokes reach well above and below the middle of the badge,
// where a plain bar would leave the badge's own colour.
TEST(SkinChecker, BadgesCarryTheirWord) {
  skins::Painter painter;
  int labelled = 0;
  for (const skins::ImageSpec& item : skins::Images()) {
    if (item.shape != skins::Shape::Badge || !item.label) continue;
    ++labelled;
    SCOPED_TRACE(item.path);
    const int w = 48, h = 28;
    std::vector<uint8_t> alpha;
    COrvoImage* drawn = painter.Paint(item, w, h, false, &alpha);
    ASSERT_NE(drawn, nullptr);
    int above = 0, below = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* bgr = drawn->DataAddress() + (static_cast<size_t>(y) * w + x) * 3;
        if (bgr[0] < 200 || bgr[1] < 200 || bgr[2] < 200) continue;
        if (y < h / 2 - 4) ++above;
        if (y > h / 2 + 4) ++below;
      }
    COrvoImage::DeleteAImage(drawn);
    EXPECT_GT(above, 4);
    EXPECT_GT(below, 4);
  }
  EXPECT_EQ(labelled, 4);
}

}  // namespace
