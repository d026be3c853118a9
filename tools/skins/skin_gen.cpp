// The skin generator: writes the shipped skin set (every screen size's skins root with its skin list,
// two skins, their configuration files and images) from the template, scaled for each size. Images
// are drawn with Glintor and written as PNG with libpng.
// Usage: lectoria-skin-gen <output folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gfx/glintor.h"
#include "platform/screen_metrics.h"
#include "skin_draw.h"
#include "skin_template.h"
#include "pages/catalog/splash_page.h"
#include "ui/framework/placeholder_page.h"
#include "ui/framework/skin_manager.h"

namespace fs = std::filesystem;
using namespace skins;

namespace {

std::string Utf8(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) {
    uint32_t c = *s;
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
    else
      out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// "\Control\button_1.png" -> "Control/button_1.png"
std::string RelPath(const std::string& skinPath) {
  std::string s = skinPath.substr(1);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

struct Scale {
  int width, height;
  double sx, sy, s;
  int X(int v) const { return v == 240 ? width : static_cast<int>(std::lround(v * sx)); }
  int Y(int v) const { return v < 0 ? static_cast<int>(std::lround(v * s)) : static_cast<int>(std::lround(v * sy)); }
  int CY(int v) const { return v == 320 ? height : static_cast<int>(std::lround(v * s)); }
  int Len(int v) const { return std::max(1, static_cast<int>(std::lround(v * s))); }
};

Scale ScaleFor(int w, int h) {
  InitScreenMetrics(w, h);
  double s = g_screenMetrics.m_fScale > 0 ? g_screenMetrics.m_fScale : w / 240.0;
  return Scale{w, h, w / 240.0, h / 320.0, s};
}

std::string GeometryValue(const Scale& sc, const Value& v, bool proportional, int bottomCy) {
  int n = std::stoi(v.text);
  if (proportional) {
    // Across in the screen's scale, as the sizes are; down never closer than that scale either, so
    // that a row keeps its gap to the next on landscape screens (tall screens spread the rows out).
    if (v.key == "x" || v.key == "ItemW") return std::to_string(static_cast<int>(std::lround(n * sc.s)));
    if (v.key == "cx") return std::to_string(n == 240 ? sc.width : static_cast<int>(std::lround(n * sc.s)));
    if (v.key == "y" && n >= 0) return std::to_string(static_cast<int>(std::lround(n * std::max(sc.sy, sc.s))));
  }
  if (v.key == "x") return std::to_string(sc.X(n));
  if (v.key == "cx" || v.key == "ItemW") return std::to_string(n == 240 ? sc.width : static_cast<int>(std::lround(n * sc.sx)));
  if (v.key == "y" && n > 0) {
    // Heights grow by the screen's scale, so a strip that starts under another starts where the
    // one above ends, and a bar on the bottom edge of the small screen stays on the bottom edge.
    if (bottomCy > 0 && n + bottomCy == 320) return std::to_string(sc.height - sc.CY(bottomCy));
    return std::to_string(static_cast<int>(std::lround(n * sc.s)));
  }
  if (v.key == "y") return std::to_string(sc.Y(n));
  if (v.key == "cy") return std::to_string(sc.CY(n));
  return std::to_string(sc.Len(n));
}

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

void WriteValues(std::ofstream& out, const Scale& sc, const std::vector<Value>& values, const char* indent,
                 bool proportional = false) {
  int cy = 0;
  for (const Value& v : values)
    if (v.geometry && v.key == "cy") cy = std::stoi(v.text);
  for (const Value& v : values)
    out << indent << "<" << v.key << ">" << Escape(v.geometry ? GeometryValue(sc, v, proportional, cy) : v.text)
        << "</" << v.key << ">\n";
}

bool WriteConfig(const fs::path& file, const Scale& sc, bool dark) {
  std::ofstream out(file, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SkinsConfig>\n";
  for (const Section& section : Sections()) {
    out << "  <" << section.name << ">\n";
    std::vector<Value> values = section.values;
    if (dark)
      for (Value& v : values)
        if (!v.geometry && v.text.size() == 7 && v.text[0] == '#') {
          uint32_t c = static_cast<uint32_t>(std::stoul(v.text.substr(1), nullptr, 16));
          char buf[8];
          std::snprintf(buf, sizeof buf, "#%06X", DarkVariant(c));
          v.text = buf;
        }
    WriteValues(out, sc, values, "    ");
    for (const Element& e : section.elements) {
      out << "    <" << e.name << ">\n";
      std::vector<Value> values = e.values;
      if (sc.width > sc.height)
        for (const Value& o : LandscapeValues(section.name, e.name))
          for (Value& v : values)
            if (v.key == o.key) v.text = o.text;
      WriteValues(out, sc, values, "      ", KeepsProportions(section.name));
      out << "    </" << e.name << ">\n";
    }
    out << "  </" << section.name << ">\n";
  }
  out << "  <ColorSet>\n";
  for (const PaletteSpec& p : Palette()) {
    uint32_t rgb = dark ? DarkVariant(p.rgb) : p.rgb;
    uint32_t stored = p.order == ColourOrder::Gdi ? Swap(rgb) : rgb;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", stored);
    out << "    <Color name=\"" << p.index << "\" value=\"" << buf << "\"/>  <!-- " << p.use
        << (p.order == ColourOrder::Gdi ? ", BGR" : ", RGB") << " -->\n";
  }
  out << "  </ColorSet>\n</SkinsConfig>\n";
  return static_cast<bool>(out);
}

bool WriteSkinList(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SkinList>\n  <Skins>\n";
  for (const SkinSpec& s : Skins())
    out << "    <Skin ID=\"" << s.id << "\" Title=\"" << s.title << "\" Path=\"" << s.folder << "\" url=\"\"/>\n";
  out << "  </Skins>\n</SkinList>\n";
  return static_cast<bool>(out);
}

// The head icon list of a skin: UTF-16LE text with a byte-order mark, one element per icon, the ids
// counting from 0 in file order.
bool WriteHeadIcons(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<headicons>\r\n";
  for (int i = 1; i <= kHeadIconCount; ++i) {
    std::string id = std::to_string(i - 1), name = "head" + std::to_string(i) + ".png";
    text += u"  <icon id=\"" + std::u16string(id.begin(), id.end()) + u"\" image=\"" +
            std::u16string(name.begin(), name.end()) + u"\"/>\r\n";
  }
  text += u"</headicons>\r\n";
  std::ofstream out(file, std::ios::binary);
  out.put(static_cast<char>(0xFF));
  out.put(static_cast<char>(0xFE));
  for (char16_t c : text) {
    out.put(static_cast<char>(c & 0xFF));
    out.put(static_cast<char>(c >> 8));
  }
  return static_cast<bool>(out);
}

// One skins root: the list file, and per skin the configuration files and images for the size.
bool WriteRoot(const fs::path& root, const std::vector<std::pair<ScreenSize, std::string>>& configs, Painter& painter) {
  fs::create_directories(root);
  if (!WriteSkinList(root / "Skins.xml")) return false;
  for (const SkinSpec& skin : Skins()) {
    fs::path folder = root / skin.folder;
    fs::create_directories(folder);
    if (!WriteHeadIcons(folder / "headicon" / "headicons.xml")) return false;
    std::set<std::string> drawn;
    for (const auto& [size, config] : configs) {
      Scale sc = ScaleFor(size.width, size.height);
      if (!WriteConfig(folder / config, sc, skin.dark)) return false;
      // Images are drawn once per root, at the size of its first configuration.
      for (const ImageSpec& item : Images()) {
        if (drawn.count(item.path)) continue;
        drawn.insert(item.path);
        ScreenSize target = size;
        if (item.shape == Shape::Background)
          for (const auto& other : configs)
            if (Utf8(BackgroundImageFor(other.first.width, other.first.height)) == item.path) target = other.first;
        if (item.shape == Shape::Login)
          for (const auto& other : configs)
            if (Utf8(LoginBackgroundFor(other.first.width, other.first.height)) == item.path) target = other.first;
        int w = item.width ? sc.Len(item.width) : target.width;
        int h = item.height ? sc.Len(item.height) : target.height;
        // The popup window stays between the channel strips on landscape screens, whose height grows
        // less than their width (room for the tips' six rows at the landscape font sizes).
        if (item.path == "\\popmessage.png") h = std::min(h, static_cast<int>(std::lround(200 * sc.sy)));
        if (item.width == 240) w = size.width;
        else if (SharesScreenWidth(item.path)) w = static_cast<int>(std::lround(item.width * sc.sx));
        fs::path file = folder / RelPath(item.path);
        fs::create_directories(file.parent_path());
        if (!painter.Write(item, w, h, skin.dark, file.string())) return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // An option such as --help is never taken for a folder name.
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  fs::path out = argv[1];
  std::map<std::string, std::vector<std::pair<ScreenSize, std::string>>> roots;
  for (const ScreenSize& size : ScreenSizes()) {
    const char16_t *root, *config;
    CSkinManager::NamesForScreen(size.width, size.height, &root, &config);
    roots[Utf8(root + 1)].push_back({size, Utf8(config + 1)});
  }
  roots["Skins"].push_back({ScreenSize{240, 320}, "SkinsConfig.xml"});
  Painter painter;
  for (const auto& [name, configs] : roots) {
    auto all = configs;
    // Every skin also carries the default configuration name, which the manager falls back to.
    bool hasDefault = false;
    for (const auto& c : configs) hasDefault |= c.second == "SkinsConfig.xml";
    if (!hasDefault) all.push_back({configs.front().first, "SkinsConfig.xml"});
    if (!WriteRoot(out / name, all, painter)) {
      std::fprintf(stderr, "skin generator: cannot write %s\n", (out / name).c_str());
      return 1;
    }
  }
  std::ofstream(out / "skins.stamp") << "generated\n";
  return 0;
}
