// Writes visual/page_turn_strip.png in the build folder: a reading page with Chinese text turned over
// the next page in six steps, with the corner-painting turn (top row) and the fold-only turn at a
// derived angle (bottom row), for a person to look at. The test checks that every frame shows the
// next page in the turned-away corner and, until the page is almost turned, the first page at the top
// left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_canvas.h"
#include "gfx/orvo_font.h"
#include "host/png_sheet.h"

namespace {

constexpr int kW = 240, kH = 320, kFrames = 6;

// A 24-bit page drawn with the engine's own text: a background, a title and lines of a chapter.
COrvoImage* MakePage(uint32_t background, const char16_t* title, const char16_t* line) {
  std::vector<uint8_t> bits(size_t(kW) * kH * 3);
  host::HostBitmap bitmap;
  bitmap.bits = bits.data();
  bitmap.width = kW;
  bitmap.height = kH;
  bitmap.depth = 24;
  bitmap.strideBytes = kW * 3;
  COrvoGfxEngine* engine = COrvoGfxEngine::CreateORVOGfxEngine(bits.data(), kW, kH, &bitmap, nullptr, 24);
  COrvoFont* font = COrvoFont::CreateAFont(16, 0, 0, nullptr);
  COrvoFont* bold = COrvoFont::CreateAFont(20, 1, 0, nullptr);
  engine->FillRect(0, 0, kW + 1, kH + 1, background);
  engine->DrawString(12, 10, 0x202020, bold->GetFontHandle(), title, -1);
  engine->DrawRect(8, 38, kW - 8, 40, 0x808080, 1);
  for (int i = 0; i < 12; ++i) {
    engine->DrawStringWidth(12, 48 + i * 22, kW - 24, 0x303030, font->GetFontHandle(), line + (i * 3) % 9, -1);
  }
  COrvoFont::DeleteAFont(font);
  COrvoFont::DeleteAFont(bold);
  COrvoGfxEngine::DeleteGfxEngine(engine);
  COrvoImage* page = COrvoImage::CreateImage(kW, kH, 24);
  page->CopyImageData(bits.data());
  return page;
}

TEST(TurnStrip, PageTurnFrames) {
  COrvoImage* first = MakePage(0xE0F0F8, u"第一章　春雨",
                               u"春雨落在老城的石板路上，小店的灯一盏盏亮起来。卖花的老人收起竹篮，孩子们踩着水洼跑过巷口。");
  COrvoImage* next = MakePage(0xF8ECE0, u"第二章　灯火",
                              u"夜深了，书店里只剩下翻书的声音。她把读到一半的小说放回架上，约好明天再来。窗外的雨还没有停。");
  EngineCanvas screen(kW * kFrames, kH * 2);
  COrvoImage* frame = COrvoImage::CreateImage(0, 0, 24);
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < kFrames; ++i) {
      const int x = i * kW, y = row * kH, position = 24 + i * 36;
      screen.engine->CopyImage(first, frame);
      if (row == 0) {
        screen.engine->FlipPageRight(frame, position, kW, kH);
      } else {
        screen.engine->FlipPageRight(frame, position, 45 + position * 45 / kW, kW, kH);
      }
      screen.engine->DrawBitBlt(x, y, next);
      screen.engine->DrawTransImage(x, y, frame, 0);
      // Bottom right corner: the next page; top left: the page being turned.
      const unsigned char* nextCorner = next->m_pData + size_t(kH - 1) * next->GetScanLineLength() + (kW - 1) * 3;
      const uint16_t expected = uint16_t(((nextCorner[2] & 0xF8) << 8) | ((nextCorner[1] & 0xFC) << 3) |
                                         (nextCorner[0] >> 3));
      EXPECT_EQ(screen.At(x + kW - 1, y + kH - 1), expected) << row << " " << i;
      if (row == 1 || i < 4) {  // late frames of the top row show the page's white back there
        EXPECT_EQ(screen.At(x + 1, y + 1), 0xFF9C) << row << " " << i;  // 0xE0F0F8 on the back buffer
      }
    }
  }
  COrvoImage::DeleteAImage(frame);
  COrvoImage::DeleteAImage(first);
  COrvoImage::DeleteAImage(next);

  const std::string folder = std::string(LECTORIA_BINARY_DIR) + "/visual";
  mkdir(folder.c_str(), 0755);
  EXPECT_TRUE(WritePngRgb(folder + "/page_turn_strip.png", kW * kFrames, kH * 2,
                          ToRgb(screen.pixels.data(), kW * kFrames, kH * 2, 16, screen.bitmap.strideBytes)));
}

}  // namespace
