// Writes visual/text_sizes.png in the build folder: sample Chinese text in the default font at every font
// height the nine screen layouts use (UI fonts per layout, then every reading size), for a person to
// look at. The test itself checks that each line stays inside its own band.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "host/text_render.h"
#include "png_sheet.h"
#include "text_canvas.h"

namespace {

struct LayoutFonts {
  const char16_t* name;
  int large, medium, normal, readDefault;
  int read[16];
};

// Font heights of the layouts (480x640, 480x720 and 480x800 share one column, 240x320 and 240x400 another).
const LayoutFonts kLayouts[] = {
    {u"240x320 240x400", 20, 16, 16, 16, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25}},
    {u"320x240", 20, 16, 16, 14, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
    {u"320x480", 26, 22, 20, 20, {12, 14, 15, 16, 18, 19, 21, 22, 23, 24, 26, 27, 28, 30, 31, 32}},
    {u"360x640", 30, 24, 24, 24, {14, 15, 17, 18, 20, 21, 23, 24, 26, 27, 29, 30, 33, 34, 36, 37}},
    {u"480x640 480x720 480x800", 40, 36, 32, 32, {18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48}},
    {u"800x480", 40, 36, 32, 32, {18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48}},
};

std::u16string Number(int n) {
  std::u16string s;
  do {
    s.insert(s.begin(), char16_t(u'0' + n % 10));
    n /= 10;
  } while (n > 0);
  return s;
}

struct SheetLine {
  int height;
  std::u16string text;
};

TEST(TextSheet, SampleTextAtEveryLayoutSize) {
  std::vector<SheetLine> lines;
  std::set<int> readSizes;
  for (const LayoutFonts& l : kLayouts) {
    lines.push_back({16, std::u16string(l.name) + u"："});
    lines.push_back({l.normal, u"标准 " + Number(l.normal) + u"：书架　排行　搜索　我的账户，确定／取消。"});
    lines.push_back({l.medium, u"中号 " + Number(l.medium) + u"：新书上架，免费试读前三章！"});
    lines.push_back({l.large, u"大号 " + Number(l.large) + u"：阅读客户端"});
    for (int r : l.read) readSizes.insert(r);
    readSizes.insert(l.readDefault);
  }
  lines.push_back({16, u"阅读字号："});
  for (int r : readSizes) {
    lines.push_back({r, Number(r) + u"　第一章　春雨落在老城的石板路上，小店的灯一盏盏亮起来。Lectoria 1.0（测试）"});
  }
  const int width = 800, gap = 4;
  int height = gap;
  for (const SheetLine& l : lines) height += l.height + gap;

  TextCanvas canvas(width, height);
  int y = gap;
  for (const SheetLine& l : lines) {
    host::TextFont* font = host::CreateTextFont(nullptr, l.height, false, false);
    ASSERT_NE(font, nullptr);
    host::TextRect box{8, y, width - 8, y + l.height};
    host::DrawText(&canvas.bitmap, font, l.text.c_str(), int(l.text.size()), &box, 0x840, 0x000000, nullptr);
    host::DeleteTextFont(font);
    // Nothing lands in the gap above this line.
    for (int x = 0; x < width; ++x) EXPECT_FALSE(canvas.Touched(x, y - 1)) << "row " << y - 1;
    y += l.height + gap;
  }

  const std::string folder = std::string(LECTORIA_BINARY_DIR) + "/visual";
  mkdir(folder.c_str(), 0755);
  EXPECT_TRUE(WritePngRgb(folder + "/text_sizes.png", width, height,
                          ToRgb(canvas.bytes.data(), width, height, 16, canvas.bitmap.strideBytes)));
}

}  // namespace
