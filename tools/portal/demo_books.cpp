// The demo books' generated chapter pictures and the chapters made from a book's chapter list.
#include "tools/portal/demo_books.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/fixtures/fixture_media.h"

namespace portal_tool {
namespace {

// A fox sitting in the snow, 200 x 100, as chapter 2 of 山间小屋的冬天 declares it.
std::string DrawFox() {
  // Points on the rim count as inside: for the eye at (145, 44) with radii 2 and 2, (147, 44)
  // gives exactly 1.0 and belongs to it, (147, 45) gives 1.25 and does not.
  auto inEllipse = [](int x, int y, int cx, int cy, int rx, int ry) {
    const double dx = static_cast<double>(x - cx) / rx, dy = static_cast<double>(y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  };
  // The sign of each cross product tells on which side of an edge the point lies. Equal signs on
  // all three mean inside, whichever way the corners run, and zero puts an edge point inside. For
  // the first ear, (140, 20) gives 10, 14 and 177, so it is fur.
  auto inTriangle = [](int x, int y, int x0, int y0, int x1, int y1, int x2, int y2) {
    auto side = [](int ax, int ay, int bx, int by, int px, int py) { return (bx - ax) * (py - ay) - (by - ay) * (px - ax); };
    const int a = side(x0, y0, x1, y1, x, y), b = side(x1, y1, x2, y2, x, y), c = side(x2, y2, x0, y0, x, y);
    return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
  };
  const fixtures::Rgb snow{238, 243, 250}, ground{250, 252, 255}, fur{214, 104, 38}, white{255, 255, 255},
      dark{40, 32, 28}, sky{196, 214, 234};
  // The first matching shape wins, so shapes in front must be tested first: the eye lies within
  // the head and would vanish if the head came before it. The background comes last, with sky in
  // rows 0 to 29, snow to 79 and ground below.
  return fixtures::EncodePng(200, 100, [&](int x, int y) {
    if (inEllipse(x, y, 145, 44, 2, 2)) return dark;                      // eye
    if (inTriangle(x, y, 135, 36, 140, 18, 147, 33)) return fur;          // ears
    if (inTriangle(x, y, 148, 33, 156, 17, 158, 36)) return fur;
    if (inTriangle(x, y, 155, 46, 172, 52, 155, 56)) return fur;          // snout
    if (inEllipse(x, y, 147, 46, 13, 12)) return fur;                     // head
    if (inEllipse(x, y, 35, 66, 9, 7)) return white;                      // tail tip
    if (inEllipse(x, y, 55, 68, 26, 10)) return fur;                      // tail
    if (inEllipse(x, y, 104, 66, 38, 17)) return fur;                     // body
    if (inEllipse(x, y, 130, 62, 9, 12)) return white;                    // chest
    if (y >= 80) return ground;
    return y < 30 ? sky : snow;
  });
}

// Returns the text between the two marks and moves *from past the closing one, so repeated calls
// step through siblings: in "<a>x</a><a>y</a>" the first call gives x and leaves 8, the second
// gives y. When a mark is missing the result is empty and *from stays put.
std::string Between(const std::string& text, const std::string& open, const std::string& close, size_t* from) {
  size_t start = text.find(open, *from);
  if (start == std::string::npos) return std::string();
  start += open.size();
  size_t end = text.find(close, start);
  if (end == std::string::npos) return std::string();
  *from = end + close.size();
  return text.substr(start, end - start);
}

// Searches from the start of the item each time, so field order does not matter and the first
// occurrence counts. The tag must match exactly, without attributes; a missing field gives an
// empty string.
std::string Field(const std::string& item, const std::string& name) {
  size_t at = 0;
  return Between(item, "<" + name + ">", "</" + name + ">", &at);
}

// The texts are kept as they stand in the XML, with entities undecoded, which is why they can be
// written into a response without escaping.
struct ListedChapter {
  std::string id, name, volume, type;
};

// The chapters of every page of the book's list, in list order (pages by their start).
std::vector<ListedChapter> ListedChapters(const std::string& fixtureDir, const std::string& contentId) {
  std::vector<std::pair<long, std::string>> pages;
  // The closing dot keeps a book whose id merely begins with this one, such as B10011 for B1001,
  // from matching.
  const std::string prefix = "getChapterList." + contentId + ".";
  std::error_code ec;
  // A folder that cannot be opened yields no entries, so the list stays empty and
  // DemoListedChapter answers false.
  for (const auto& entry : std::filesystem::directory_iterator(fixtureDir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0)
      continue;
    const std::string rest = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    pages.emplace_back(rest.empty() ? 1 : std::strtol(rest.c_str(), nullptr, 10), entry.path().string());
  }
  // Sorted by the number, not the file name: a page starting at 21 comes before one starting at
  // 101, which a comparison of names would reverse.
  std::sort(pages.begin(), pages.end());
  std::vector<ListedChapter> chapters;
  for (const auto& page : pages) {
    std::ifstream in(page.second, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    size_t at = 0;
    // Two nested scans: the outer position moves through the page's volumes, the inner one through
    // the chapters of a single volume, so each chapter gets the name of the volume around it. An
    // empty result ends either loop.
    for (std::string volume; !(volume = Between(text, "<VolumnInfo>", "</VolumnInfo>", &at)).empty();) {
      const std::string volumeName = Field(volume, "volumnName");
      size_t c = 0;
      for (std::string item; !(item = Between(volume, "<ChapterInfo>", "</ChapterInfo>", &c)).empty();) {
        ListedChapter chapter{Field(item, "chapterID"), Field(item, "chapterName"), volumeName, Field(item, "type")};
        if (chapter.id.empty()) continue;
        bool seen = false;
        // A chapter repeated on a later page keeps its first place, so order numbers and
        // neighbours do not shift.
        for (const auto& known : chapters) seen = seen || known.id == chapter.id;
        if (!seen) chapters.push_back(chapter);
      }
    }
  }
  return chapters;
}

// order is the neighbour's own number, counted from 1. A chapter without a type is written as type
// 0, as in the main response.
std::string Neighbour(const char* element, const ListedChapter& c, size_t order) {
  return "<" + std::string(element) + "><orderNum>" + std::to_string(order) + "</orderNum><chapterID>" + c.id +
         "</chapterID><chapterName>" + c.name + "</chapterName><type>" + (c.type.empty() ? "0" : c.type) +
         "</type></" + element + ">";
}

// A few paragraphs that name the chapter, so that each chapter reads as its own.
std::vector<std::string> ChapterText(const ListedChapter& c, size_t order) {
  static const char* const lines[] = {
      "河水在晨光里慢慢地流着，岸边的芦苇低下了头。",
      "船工把缆绳解开，竹篙一点，船就离了岸。",
      "远处的山影一层淡过一层，像是画在水上的。",
      "同行的人说起下游的集镇，说那里的灯笼要一直挂到正月十五。",
      "夜里起了风，船舱里的油灯晃个不停，他索性吹灭了灯，听着水声睡去。",
  };
  std::vector<std::string> text{c.name + "。"};
  for (size_t i = 0; i < 5; ++i) text.push_back(lines[(order + i) % 5]);
  return text;
}

}  // namespace

// Only this one path is served; any other returns false and leaves the body alone.
bool DemoChapterPicture(const std::string& path, std::string* body) {
  if (path != "/read/B1001/fox.png") return false;
  // Drawn and encoded on the first request, then reused.
  static const std::string fox = DrawFox();
  *body = fox;
  return !fox.empty();
}

// Builds the response for one chapter found in the book's list. The whole chapter is a single
// part, so only an empty part, 0 or -1 is accepted. On false the body is untouched, and the list
// files are read anew on each call.
bool DemoListedChapter(const std::string& fixtureDir, const std::string& contentId, const std::string& chapterId,
                       const std::string& part, std::string* body) {
  if (contentId.empty() || chapterId.empty() || (!part.empty() && part != "0" && part != "-1")) return false;
  const std::vector<ListedChapter> chapters = ListedChapters(fixtureDir, contentId);
  size_t index = 0;
  while (index < chapters.size() && chapters[index].id != chapterId) ++index;
  if (index == chapters.size()) return false;
  const ListedChapter& c = chapters[index];
  const std::vector<std::string> text = ChapterText(c, index);
  std::string content = "<html><body>";
  size_t count = 0;
  for (const auto& line : text) {
    content += "<p>" + line + "</p>";
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a Chinese character of
    // three bytes counts once. The paragraph tags are not counted.
    for (unsigned char ch : line) count += (ch & 0xC0) != 0x80 ? 1 : 0;  // characters, not bytes
  }
  content += "</body></html>";
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Response>\n  <GetChapterInfo2Rsp>\n"
      "    <contentChargeMode>2</contentChargeMode>\n    <isFinished>0</isFinished>\n"
      "    <description></description>\n    <isMixed>0</isMixed>\n    <ChapterInfo>\n";
  out += "      <orderNum>" + std::to_string(index + 1) + "</orderNum>\n";
  out += "      <chapterID>" + c.id + "</chapterID>\n";
  out += "      <chapterName>" + c.name + "</chapterName>\n";
  out += "      <volumnName>" + c.volume + "</volumnName>\n";
  out += "      <type>" + (c.type.empty() ? std::string("0") : c.type) + "</type>\n      <chargeMode>0</chargeMode>\n";
  out += "      <totalCount>" + std::to_string(count) + "</totalCount>\n      <totalPage>1</totalPage>\n";
  // The single page starts at offset 0 and spans the full count, in agreement with totalCount and
  // totalPage above.
  out += "      <PageList><Page><order>0</order><offset>0</offset><count>" + std::to_string(count) +
         "</count></Page></PageList>\n";
  // Indexes count from 0 and order numbers from 1, so at index 1 the neighbours are numbers 1 and
  // 3. The first chapter has no PrevChapter and the last no NextChapter.
  if (index > 0) out += "      " + Neighbour("PrevChapter", chapters[index - 1], index) + "\n";
  if (index + 1 < chapters.size()) out += "      " + Neighbour("NextChapter", chapters[index + 1], index + 2) + "\n";
  // CDATA lets the paragraph markup through unescaped; the content must therefore not contain the
  // sequence that closes such a section.
  out += "      <content><![CDATA[" + content + "]]></content>\n    </ChapterInfo>\n  </GetChapterInfo2Rsp>\n</Response>\n";
  *body = out;
  return true;
}

}  // namespace portal_tool
