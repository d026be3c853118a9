// lectoria-layout-demo: lays out a chapter (an XHTML file of paragraphs, breaks, links and pictures)
// with the reading layout at a screen size and font size, and writes one PNG per screen of every
// page, for a person to look at.
//
//   lectoria-layout-demo CHAPTER.xhtml [--screen 240x320] [--font PX] [--limit CHARS] [--skin DIR] --out DIR
//   lectoria-layout-demo --make-sample DIR     writes DIR/chapter.xhtml and its pictures
//
// Picture sources are relative to the chapter's folder; a source that leaves that folder is not read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/xml_document.h"
#include "gfx/glintor.h"
#include "host/display.h"
#include "host/paths.h"
#include "host/queue.h"
#include "host/text.h"
#include "platform/screen_metrics.h"
#include "reading_layout/rich_layout.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/skin_manager.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, just as an empty file does, so LoadImageEx
// and main test for emptiness to detect failure.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frame needs a window to initialise, but this tool handles no messages, so each one is
// answered with 0.
intptr_t QuietWindowProc(host::Window*, uint32_t, host::WPARAM, host::LPARAM) { return 0; }

// A frame over an in-memory 16-bit screen whose skin pictures come from one generated skin folder.
class DemoFrame : public CAppFrame {
 public:
  // bitmap_ and Init both receive the address of the pixel vector's buffer, so the vector must
  // keep its size for the life of the frame; a reallocation would leave the engine drawing into
  // freed memory.
  DemoFrame(int w, int h, std::string skin) : width(w), height(h), pixels(static_cast<size_t>(w) * h), skin_(std::move(skin)) {
    InitScreenMetrics(w, h);
    bitmap_.bits = reinterpret_cast<uint8_t*>(pixels.data());
    bitmap_.width = w;
    bitmap_.height = h;
    bitmap_.depth = 16;
    // Two bytes per 16-bit pixel and no padding between rows: a 240-pixel row takes 480 bytes.
    // main passes the same stride when it writes the PNG.
    bitmap_.strideBytes = w * 2;
    window_ = host::CreateWindow(QuietWindowProc, this);
    Init(window_, &bitmap_, nullptr, pixels.data(), w, h, 16, 0);
  }
  // The cache owns the pictures handed out by LoadImageEx, so they stay valid until the frame goes
  // and callers must not delete them.
  ~DemoFrame() override {
    for (auto& e : images_) COrvoImage::DeleteAImage(e.second);
    host::DestroyWindow(window_);
  }
  COrvoImage* LoadImage(const char16_t* path) override { return LoadImageEx(path, 0, 0, 0); }
  // Returns a cached picture when the same path and size were asked for before; otherwise decodes
  // the file from the skin folder and stores it. Null means no path, no image object or
  // undecodable data.
  COrvoImage* LoadImageEx(const char16_t* path, int flags, int cx, int cy) override {
    if (!path) return nullptr;
    std::string rel = host::Utf16ToUtf8(path);
    for (char& c : rel)
      if (c == '\\') c = '/';
    // The size counts only when flag 16 asks for stretching. A request for /a.png at 50x20 is
    // stored as "/a.png@50x20" with the flag and as "/a.png@0x0" without it, so a stretched
    // picture never replaces the one in its natural size.
    const std::string key = rel + "@" + std::to_string(flags & 16 ? cx : 0) + "x" + std::to_string(flags & 16 ? cy : 0);
    auto found = images_.find(key);
    if (found != images_.end()) return found->second;
    // The two parts are joined without a separator, so the requested path has to begin with a
    // backslash or slash.
    const std::string bytes = ReadAll(skin_ + rel);
    COrvoImage* image = COrvoImage::CreateImage(0, 0, 24);
    if (!image) return nullptr;
    // A failed load is not stored in the cache; the next request for the same path reads the file
    // again.
    if (bytes.empty() ||
        !COrvoImage::LoadAImageFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image)) {
      COrvoImage::DeleteAImage(image);
      return nullptr;
    }
    // Stretching changes the image in place, which is why it happens before the image enters the
    // cache under its sized key.
    if ((flags & 16) && cx > 0 && cy > 0) GetEngine()->StretchImage(image, SSIZE(cx, cy));
    images_[key] = image;
    return image;
  }
  // The skin's colour table (its configuration file's ColorSet).
  void LoadColours() {
    std::error_code error;
    // With the error code given, a missing skin folder yields no entries instead of an exception,
    // and the palette stays as it was.
    for (const auto& entry : fs::directory_iterator(skin_, error)) {
      if (entry.path().extension() != ".xml") continue;
      const std::string bytes = ReadAll(entry.path().string());
      CXmlDocument doc;
      if (!doc.LoadBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 1) || !doc.GetRoot()) continue;
      CXmlElement* set = doc.GetRoot()->FindChild(u"ColorSet");
      for (int i = 0; set && i < set->GetChildCount(); ++i) {
        const char16_t* name = set->GetChild(i)->GetAttribute(u"name");
        const char16_t* value = set->GetChild(i)->GetAttribute(u"value");
        if (!name || !value) continue;
        // The name is a decimal palette index and the value a hexadecimal colour: name "3" with
        // value "FF8000" sets entry 3 to 0xFF8000.
        const int index = std::atoi(host::Utf16ToUtf8(name).c_str());
        SetPaletteColor(index, static_cast<uint32_t>(std::strtoul(host::Utf16ToUtf8(value).c_str(), nullptr, 16)));
      }
      // The first file with a ColorSet ends the search. Directory order is unspecified, so a skin
      // folder should hold just one such file.
      if (set) return;
    }
  }

  int width, height;
  // Public because main clears it before each screen and writes the PNG straight from it.
  std::vector<uint16_t> pixels;

 private:
  std::string skin_;
  host::HostBitmap bitmap_{};
  host::Window* window_ = nullptr;
  std::map<std::string, COrvoImage*> images_;
};

// Pictures of the chapter, read from the chapter's folder (the device root of this run).
class FolderPictures : public IChapterImageSource {
 public:
  // Each failure, be it a missing source, a path that does not map, no regular file or a failed
  // decode, ends in the error picture, so the item always gets something to show.
  void LoadItemImage(CInlineImageItem* item) override {
    const char16_t* src = item->GetSource();
    std::string mapped;
    // The source may be null, and building a string from a null pointer is undefined, hence the
    // substitute; the test below then rejects it.
    const std::u16string path = u"\\" + std::u16string(src ? src : u"");
    if (src && src[0] && host::MapPath(path.c_str(), &mapped) && fs::is_regular_file(mapped)) {
      // LoadPicture takes no path of its own, so the local path has to be set first.
      item->SetLocalPath(path.c_str());
      if (item->LoadPicture()) return;
    }
    item->ShowErrorPicture();
  }
};

// Matches an element name against two exact spellings. A null element or one without a name
// matches nothing, so callers need no check of their own.
bool Is(const CXmlElement* e, const char16_t* a, const char16_t* b) {
  const char16_t* n = e ? e->GetName() : nullptr;
  return n && (std::u16string(n) == a || std::u16string(n) == b);
}

// Looks only at direct children and returns the first text node; text nested in a further element
// is not found. A null element gives null, which lets WalkChapter pass a missing caption straight
// in.
const char16_t* TextOf(const CXmlElement* e) {
  for (int i = 0; e && i < e->GetChildCount(); ++i)
    if (e->GetChild(i)->IsTextNode()) return e->GetChild(i)->GetText();
  return nullptr;
}

// The chapter markup, in reading order, without recursion: paragraphs and breaks start new lines,
// text and link text flow, a picture needs a class and a source, and a division that holds a picture
// stands for that picture with its first paragraph as the caption.
void WalkChapter(CXmlElement* root, IMarkupVisitor* visitor) {
  // An explicit stack keeps deeply nested markup from exhausting the call stack. Each element is
  // handled when popped, before its children.
  std::vector<CXmlElement*> stack{root};
  while (!stack.empty()) {
    CXmlElement* e = stack.back();
    stack.pop_back();
    if (!e) continue;
    bool children = true;
    if (e->IsTextNode()) {
      CXmlElement* parent = e->m_pParent;
      if (parent && parent->GetName()) {
        // Only the immediate parent decides: text directly inside a link carries that link's
        // address, while text in another element within the link is reported as plain text.
        if (std::u16string(parent->GetName()) == u"a") visitor->OnLinkText(e->GetText(), parent->GetAttribute(u"href"));
        else visitor->OnText(e->GetText());
      }
      children = false;
    } else if (Is(e, u"img", u"Img")) {
      const char16_t* cls = e->GetAttribute(u"class");
      const char16_t* src = e->GetAttribute(u"src");
      if (cls && src) {
        const char16_t* w = e->GetAttribute(u"width");
        const char16_t* h = e->GetAttribute(u"height");
        // A missing width or height is passed as 0, as for the sample's seal.png, which declares
        // neither.
        visitor->OnImage(src, w ? std::atoi(host::Utf16ToUtf8(w).c_str()) : 0,
                         h ? std::atoi(host::Utf16ToUtf8(h).c_str()) : 0, cls, e->GetAttribute(u"tag"));
      }
    } else if (Is(e, u"div", u"DIV")) {
      // Only the first picture and the first paragraph among the direct children are used.
      CXmlElement* img = nullptr;
      CXmlElement* caption = nullptr;
      for (int i = 0; i < e->GetChildCount(); ++i) {
        CXmlElement* c = e->GetChild(i);
        if (!img && Is(c, u"img", u"Img")) img = c;
        if (!caption && Is(c, u"p", u"P")) caption = c;
      }
      if (img && img->GetAttribute(u"class") && img->GetAttribute(u"src")) {
        const char16_t* w = img->GetAttribute(u"width");
        const char16_t* h = img->GetAttribute(u"height");
        visitor->OnImage(img->GetAttribute(u"src"), w ? std::atoi(host::Utf16ToUtf8(w).c_str()) : 0,
                         h ? std::atoi(host::Utf16ToUtf8(h).c_str()) : 0, img->GetAttribute(u"class"), TextOf(caption));
      }
      // The children are not walked, otherwise the picture and its caption would be reported a
      // second time as ordinary content.
      children = false;
    } else if (Is(e, u"br", u"br") || Is(e, u"p", u"P")) {
      // The break is reported before the children are pushed, so it precedes the paragraph's own
      // text.
      visitor->OnLineBreak();
    }
    // Children go on in reverse because the last one pushed is popped first: A, B, C are pushed as
    // C, B, A and visited as A, B, C.
    if (children)
      for (int i = e->GetChildCount() - 1; i >= 0; --i) stack.push_back(e->GetChild(i));
  }
}

// ---- The generated sample chapter ------------------------------------------------------------------

std::u16string Prose(unsigned seed, int n) {
  static const char16_t kWords[] = u"春风吹过山谷河水在石头间流淌远处传来钟声旅人停下脚步抬头望向天空云朵慢慢散开";
  static const char16_t kStops[] = u"，。，、；！";
  std::u16string s;
  // The text depends only on the seed and the length, so each run generates the same sample.
  // Unsigned arithmetic wraps by definition, which the generator relies on.
  unsigned x = seed * 2654435761u + 12345u;
  for (int i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat quickly. 38 is the
    // number of characters in kWords and must change with it, as the 6 below must with kStops.
    s += kWords[(x >> 16) % 38];
    // A stop follows every ninth character, so n = 20 gives 20 characters, 2 stops and the closing
    // one, 23 in all.
    if (i % 9 == 8) s += kStops[(x >> 8) % 6];
  }
  return s + u"。";
}

void WriteSamplePicture(const std::string& path, int w, int h, uint16_t base) {
  std::vector<uint16_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      // Diagonal bands 12 pixels wide: x + y from 0 to 11 takes the base colour, 12 to 23 the
      // lighter one, and so on.
      const bool stripe = ((x + y) / 12) % 2 == 0;
      // OR can only set bits, so no colour channel gets darker and none overflows into its
      // neighbour: 0x3A9F becomes 0x7A9F.
      px[static_cast<size_t>(y) * w + x] = edge ? 0x2104 : stripe ? base : static_cast<uint16_t>(base | 0x4208);
    }
  host::WritePng565(path, reinterpret_cast<const uint8_t*>(px.data()), w, h, w * 2);
}

int MakeSample(const std::string& dir) {
  // This creates the sample folder itself too, which the chapter file written at the end depends
  // on.
  fs::create_directories(dir + "/images");
  WriteSamplePicture(dir + "/images/mountain.png", 300, 150, 0x3A9F);  // declared 200 x 100: scaled down
  WriteSamplePicture(dir + "/images/river.png", 90, 60, 0x2D6A);
  WriteSamplePicture(dir + "/images/bell.png", 70, 90, 0xC3C0);
  WriteSamplePicture(dir + "/images/seal.png", 20, 20, 0xA800);
  WriteSamplePicture(dir + "/images/wide.png", 600, 80, 0x6B4D);
  // Exists but cannot be decoded, so the layout's error picture can be seen.
  std::ofstream(dir + "/images/broken.png") << "not a picture";
  std::u16string x = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html><body>\n";
  auto para = [&](unsigned seed, int n) { x += u"<p>" + Prose(seed, n) + u"</p>\n"; };
  x += u"<p>第一章　山谷</p>\n";
  para(1, 90);
  x += u"<div><img class=\"floatleft\" src=\"images/river.png\" width=\"90\" height=\"60\"/><p>河边</p></div>\n";
  para(2, 160);
  para(3, 70);
  x += u"<div><img class=\"blockcenter\" src=\"images/mountain.png\" width=\"200\" height=\"100\"/>"
       u"<p>远山在晨雾中若隐若现</p></div>\n";
  para(4, 120);
  x += u"<p>" + Prose(5, 20) + u"<img class=\"inlineimg\" src=\"images/seal.png\"/>" + Prose(6, 40) +
       u"<a href=\"http://example.invalid/\">" + Prose(7, 8) + u"</a>" + Prose(8, 20) + u"</p>\n";
  x += u"<div><img class=\"floatright\" src=\"images/bell.png\" width=\"70\" height=\"90\"/><p>古寺的钟</p></div>\n";
  para(9, 200);
  x += u"<div><img class=\"blockleft\" src=\"images/broken.png\"/><p>这张图片无法显示</p></div>\n";
  para(10, 80);
  // Stands outside a division and declares no size, so it reaches the walker's plain picture
  // branch; at 600 pixels it is wider than the default screen.
  x += u"<img class=\"blockleft\" src=\"images/wide.png\"/>\n";
  for (unsigned i = 11; i < 40; ++i) {
    // Lengths vary between 60 and 199 characters: paragraph 11 gets 60 + 407 % 140 = 187,
    // paragraph 12 gets 84.
    para(i, 60 + static_cast<int>(i * 37 % 140));
    if (i == 20) x += u"<br/><br/>";
    if (i == 25)
      x += u"<div><img class=\"floatleft\" src=\"images/river.png\" width=\"90\" height=\"60\"/><p>又见河水</p></div>\n";
  }
  x += u"</body></html>\n";
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // path is printed.
  std::ofstream(dir + "/chapter.xhtml", std::ios::binary) << host::Utf16ToUtf8(x);
  std::printf("%s/chapter.xhtml\n", dir.c_str());
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: lectoria-layout-demo CHAPTER.xhtml [--screen WxH] [--font PX] [--limit CHARS] [--skin DIR] --out DIR\n"
               "       lectoria-layout-demo --make-sample DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string chapter, out, skin;
  int width = 240, height = 320, font = 0, limit = CRichTextLayout::DEFAULT_PAGE_CHARS;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Consumes the following argument. When there is none it returns an empty string, which reads
    // as 0 for numbers and leaves the output folder empty, so the usage text appears.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--make-sample") return MakeSample(next());
    if (a == "--screen") {
      if (std::sscanf(next().c_str(), "%dx%d", &width, &height) != 2) return Usage();
    } else if (a == "--font") {
      font = std::atoi(next().c_str());
    } else if (a == "--limit") {
      limit = std::atoi(next().c_str());
    } else if (a == "--skin") {
      skin = next();
    } else if (a == "--out") {
      out = next();
    } else if (!a.empty() && a[0] != '-') {
      chapter = a;
    } else {
      return Usage();
    }
  }
  if (chapter.empty() || out.empty()) return Usage();
  if (!IsSupportedScreenSize(width, height)) {
    std::fprintf(stderr, "layout-demo: %dx%d is not one of the nine screen sizes\n", width, height);
    return 2;
  }
  // Made absolute because a bare "chapter.xhtml" has no parent path, and the parent becomes the
  // device root below.
  const fs::path chapterPath = fs::absolute(chapter);
  const std::string bytes = ReadAll(chapterPath.string());
  if (bytes.empty()) {
    std::fprintf(stderr, "layout-demo: cannot read %s\n", chapter.c_str());
    return 1;
  }
  // Without --skin the folder comes from the screen size, with \Skins standing in when no root is
  // named; backslashes are turned for the host file system.
  if (skin.empty()) {
    const char16_t* root = nullptr;
    const char16_t* config = nullptr;
    CSkinManager::NamesForScreen(width, height, &root, &config);
    std::string folder = host::Utf16ToUtf8(root ? root : u"\\Skins");
    for (char& c : folder)
      if (c == '\\') c = '/';
    skin = std::string(LECTORIA_SKINS_DIR) + folder + "/default";
  }
  // FolderPictures maps sources through this root, so it must be set before the layout loads
  // pictures.
  host::SetDeviceRoot(chapterPath.parent_path().string());
  fs::create_directories(out);

  DemoFrame frame(width, height, skin);
  frame.LoadColours();
  CXmlDocument doc;
  doc.SetCaseSensitive(0);
  if (!doc.LoadBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 1) || !doc.GetRoot()) {
    std::fprintf(stderr, "layout-demo: %s is not a readable chapter\n", chapter.c_str());
    return 1;
  }
  // The layout keeps working with the frame and the picture source, both locals of main, so it is
  // deleted on each later exit before they go out of scope.
  CRichTextLayout* layout = CRichTextLayout::CreateRichTextLayout(&frame, -1);
  if (!layout) return 1;
  const int inset = g_screenMetrics.m_nLen8a;
  layout->SetPosition(inset, 0);
  layout->SetSize(width - inset, height);
  // Zero, the default, leaves the layout's own font size in place. The size is set before
  // InitMetrics so that the metrics can take it into account.
  if (font > 0) layout->SetFontPixels(font);
  layout->InitMetrics();
  FolderPictures pictures;
  layout->SetViewListener(&pictures);
  layout->Clear();
  layout->SetPageCharLimit(limit);
  WalkChapter(doc.GetRoot(), layout);
  // The walk reports only content and never an end, so the last page has to be closed here before
  // it is laid out.
  layout->ClosePage(1);
  layout->LayoutPage();

  int written = 0;
  const uint16_t paper = 0xFFFF;
  for (int page = 0; page < layout->GetPageCount(); ++page) {
    layout->ShowPage(page);
    // Each page gives at least one picture; the loop ends when NextScreen no longer reports that
    // it moved on.
    for (int screen = 0;; ++screen) {
      // Clears what the previous screen left behind. Assigning the same number of pixels keeps the
      // buffer where it is, which the frame's bitmap depends on.
      frame.pixels.assign(frame.pixels.size(), paper);
      layout->OnDraw();
      char name[64];
      std::snprintf(name, sizeof name, "/page%02d-screen%02d.png", page, screen);
      if (!host::WritePng565(out + name, reinterpret_cast<const uint8_t*>(frame.pixels.data()), width, height,
                             width * 2)) {
        std::fprintf(stderr, "layout-demo: cannot write %s%s\n", out.c_str(), name);
        delete layout;
        return 1;
      }
      ++written;
      if (layout->NextScreen() != EResult_Handled) break;
    }
  }
  std::printf("%d screens of %d pages (%d elements, line height %d) in %s\n", written, layout->GetPageCount(),
              layout->GetItemCount(), layout->GetLineHeight(), out.c_str());
  delete layout;
  return 0;
}
