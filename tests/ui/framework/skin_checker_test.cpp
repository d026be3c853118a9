// The skin checker: collects every skin image path, section, element and palette index the program's
// code reads (by scanning the sources) and fails when a generated skin of any screen size lacks one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "core/wide_string.h"
#include "core/xml_document.h"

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

}  // namespace
