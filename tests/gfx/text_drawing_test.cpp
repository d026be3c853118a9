// Text drawing of the engine with the box font (every code unit one pixel wide and, for most tests, one
// pixel high, so a pixel row is a line of text): plain, shortened and wrapped draws, shadow, marquee,
// bounce, splash and EllipsisString.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_canvas.h"
#include "gfx/orvo_font.h"
#include "host/text_render.h"

namespace {

using Rows = std::vector<std::string>;

class EngineText : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseBoxFont(1);
    font = COrvoFont::CreateAFont(1, 0, 0, nullptr);
    tall = COrvoFont::CreateAFont(2, 0, 0, nullptr);
    host::UseBoxFont(0);
  }
  void TearDown() override {
    COrvoFont::DeleteAFont(font);
    COrvoFont::DeleteAFont(tall);
  }
  void* h() { return font->GetFontHandle(); }

  COrvoFont* font = nullptr;
  COrvoFont* tall = nullptr;
  EngineCanvas canvas{40, 8};
  COrvoGfxEngine* e = canvas.engine;
};

TEST_F(EngineText, DrawStringPlacesTheWholeTextAtTheAnchor) {
  e->DrawString(2, 1, 0, h(), u"ab cd", -1);
  e->DrawString(0, 3, 0, h(), u"abcdef", 3);
  e->DrawString(0, 4, 0, nullptr, u"abc", -1);
  e->DrawString(0, 4, 0, h(), nullptr, -1);
  e->SetAlignStyle(18);  // right and bottom: the text ends at the anchor
  e->DrawString(10, 6, 0, h(), u"ab", -1);
  EXPECT_EQ(canvas.Ink(), (Rows{"", "..##.##", "", "###", "", "........##"}));
}

TEST_F(EngineText, ShorteningToAWidthEndsWithAnEllipsisAndLeavesTheCallersText) {
  char16_t text[] = u"abcde  fgh";
  e->DrawStringWidth(0, 0, 6, 0, h(), text, 10);
  e->DrawStringWidth(0, 1, 20, 0, h(), text, 10);  // fits: drawn as it is
  e->DrawStringWidth(0, 2, 3, 0, h(), u"abcdef", -1);
  // "abcde…": the ellipsis takes the place of the space that stood at column 5.
  EXPECT_EQ(canvas.Ink(), (Rows{"######", "#####..###", "###"}));
  EXPECT_EQ(std::u16string(text), u"abcde  fgh");
}

TEST_F(EngineText, ShorteningToABoxRemeasuresInTheNarrowedBox) {
  char16_t text[] = u"abc def ghi";
  // Three lines in a box of two. Each measurement runs in the rectangle the previous one left, which
  // is only as wide as the widest line (3), so the text shrinks to "abc de…".
  e->DrawStringWidthAndHeight(0, 0, 5, 2, 0, h(), text, -1, 0);
  EXPECT_EQ(canvas.Ink(), (Rows{"###", "###"}));
  EXPECT_EQ(std::u16string(text), u"abc def ghi");

  canvas.Clear();
  e->DrawStringWidthAndHeight(0, 0, 5, 8, 0, h(), u"abc def ghi", -1, 0);
  EXPECT_EQ(canvas.Ink(), (Rows{"###", "###", "###"}));

  canvas.Clear();
  e->DrawStringWidthAndHeight(0, 0, 10, 5, 0, h(), u"ab", -1, 1);  // one centred line
  EXPECT_EQ(canvas.Ink(), (Rows{"", "", "....##"}));
}

TEST_F(EngineText, ShadowIsDrawnFirstOnePixelDownRight) {
  e->DrawShadowString(0, 0, 0x000000, tall->GetFontHandle(), u"ab", 0x646464);
  const uint16_t black = 0x0000, grey = ((0x64 & 0xF8) << 8) | ((0x64 & 0xFC) << 3) | (0x64 >> 3);
  EXPECT_EQ(canvas.At(0, 0), black);
  EXPECT_EQ(canvas.At(1, 1), black);
  EXPECT_EQ(canvas.At(2, 1), grey);
  EXPECT_EQ(canvas.At(1, 2), grey);
  EXPECT_EQ(canvas.At(2, 2), grey);
  EXPECT_EQ(canvas.At(0, 2), 0xFFFF);
}

TEST_F(EngineText, MarqueeWaitsTenCallsThenLoopsWithASecondCopy) {
  const char16_t* text = u"abcdefghijklmnopqrst";  // 20 wide in a span of 10: loop width 20 + 10
  std::vector<int> offsets;
  for (int call = 0; call < 21; ++call) {
    e->m_bChanged = 0;
    canvas.Clear();
    e->DrawScrollString(0, 1, 0, 0, 0, h(), text, 10);
    EXPECT_EQ(e->m_bChanged, 1);
    offsets.push_back(e->m_aScrollSlots[0].nOffset);
    if (call == 18) {
      // Offset 27: the first copy has left the span, the second starts at 30 - 27 = 3.
      EXPECT_EQ(canvas.Ink(), (Rows{"...#######"}));
    }
  }
  EXPECT_EQ(offsets, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 0, 3}));
  EXPECT_EQ(e->m_nScrollSlotCount, 1);
  EXPECT_EQ(e->m_aScrollSlots[0].nLoopWidth, 30);
  EXPECT_EQ(COrvoGfxEngine::Clip(), SRECT());  // the span's clip is undone

  const char16_t* narrow = u"abc";
  for (int call = 0; call < 15; ++call) e->DrawScrollString(0, 5, 0, 2, 0, h(), narrow, 10);
  EXPECT_EQ(e->m_aScrollSlots[0].nOffset, 0);

  e->m_bChanged = 0;
  e->DrawScrollString(0, 1, 0, 0, 0, h(), nullptr, 10);
  EXPECT_EQ(e->m_bChanged, 1);
}

TEST_F(EngineText, MarqueeSlotsAreKeyedByPointerAndText) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < 11; ++i) texts.push_back(u"text" + std::u16string(1, char16_t(u'a' + i)));
  for (const std::u16string& t : texts) e->DrawScrollString(0, 1, 0, 0, 0, h(), t.c_str(), 40);
  EXPECT_EQ(e->m_nScrollSlotCount, 10);
  EXPECT_EQ(std::u16string(e->m_aScrollSlots[0].pText), u"textk");
  EXPECT_EQ(std::u16string(e->m_aScrollSlots[9].pText), u"textb");  // "texta" was dropped

  e->DrawScrollString(0, 1, 0, 0, 0, h(), texts[0].c_str(), 40);
  EXPECT_EQ(std::u16string(e->m_aScrollSlots[0].pText), u"texta");
  EXPECT_EQ(e->m_aScrollSlots[0].nDelay, 10);

  std::u16string same = texts[0];  // equal text at another address: a slot of its own
  e->DrawScrollString(0, 1, 0, 0, 0, h(), same.c_str(), 40);
  EXPECT_EQ(e->m_aScrollSlots[0].pSource, same.c_str());
  EXPECT_EQ(e->m_aScrollSlots[1].pSource, texts[0].c_str());
  char16_t changing[] = u"one";
  e->DrawScrollString(0, 1, 0, 0, 0, h(), changing, 40);
  changing[0] = u'x';
  e->DrawScrollString(0, 1, 0, 0, 0, h(), changing, 40);
  EXPECT_EQ(std::u16string(e->m_aScrollSlots[0].pText), u"xne");
  EXPECT_EQ(std::u16string(e->m_aScrollSlots[1].pText), u"one");

  e->m_nScrollPos = 7;
  e->ResetScrollString(changing);
  EXPECT_EQ(std::u16string(e->m_aScrollSlots[0].pText), u"one");
  EXPECT_EQ(e->m_nScrollSlotCount, 9);
  e->ResetScrollString(changing);  // the content no longer matches "one"
  EXPECT_EQ(e->m_nScrollSlotCount, 9);
  EXPECT_EQ(e->m_nScrollPos, 7);
  e->ResetScrollString();
  EXPECT_EQ(e->m_nScrollSlotCount, 9);
  EXPECT_EQ(e->m_nScrollPos, 0);
  EXPECT_EQ(e->m_nBounceDir, -1);
}

TEST_F(EngineText, BouncingTextTurnsTenPixelsInsideEachEnd) {
  const char16_t* text = u"abcdefghijklmnopqrst";  // 20 wide in a span of 10
  e->DrawScrollShadowString(5, 2, 0, 0, 0, h(), text, 10);
  EXPECT_EQ(e->m_nBounceId, 5);
  EXPECT_EQ(e->m_nScrollPos, 0);
  std::vector<int> positions;
  for (int call = 0; call < 27; ++call) {
    e->DrawScrollShadowString(5, 2, 0, 0, 0, h(), text, 10);
    positions.push_back(e->m_nScrollPos);
  }
  std::vector<int> expected;
  for (int p = -2; p >= -20; p -= 2) expected.push_back(p);  // left until the end is 10 inside
  for (int p = -18; p <= 10; p += 2) expected.push_back(p);  // then right until the start is 10 in
  expected.push_back(8);
  expected.push_back(6);
  EXPECT_EQ(positions, expected);

  e->DrawScrollShadowString(6, 2, 0, 0, 0, h(), text, 10);  // another text starts over
  EXPECT_EQ(e->m_nScrollPos, 0);
  e->DrawScrollShadowString(6, 2, 0, 0, 0, h(), u"ab", 10);  // fits: never moves
  EXPECT_EQ(e->m_nScrollPos, 0);
  e->DrawScrollShadowString(-1, 2, 0, 0, 0, h(), text, 10);
  EXPECT_EQ(e->m_nBounceId, -1);
  EXPECT_EQ(e->m_nBounceDir, -1);
  EXPECT_EQ(COrvoGfxEngine::Clip(), SRECT());
}

TEST_F(EngineText, SplashRunsOnceAcrossAndRestarts) {
  const char16_t* text = u"abcd";  // w = 4, span 0..10
  EXPECT_EQ(e->DrawSplashString(5, 0, 0, 0, h(), text, 10, 0), 1);
  EXPECT_EQ(e->m_nScrollPos, -20);  // the text enters at the right edge + 10
  EXPECT_EQ(e->m_nAlignStyle, 9);
  std::vector<int> results;
  for (int call = 0; call < 8; ++call) results.push_back(e->DrawSplashString(5, 0, 0, 0, h(), text, 10, 0));
  // -15, -10, -5, 0, 5, 10, 15 (> 4 + 10), then a restart.
  EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(e->DrawSplashString(5, 0, 0, 0, h(), text, 10, 1), 0);
  EXPECT_EQ(e->m_nScrollPos, -20);
  e->ResetScrollString(text);  // the marquee reset leaves the splash alone
  EXPECT_EQ(e->m_nScrollPos, -20);

  canvas.Clear();
  e->m_nScrollPos = -3;
  e->DrawSplashString(0, 0, 2, 0, tall->GetFontHandle(), text, 6, 1);  // centred on row 2, drawn at x = 3
  EXPECT_EQ(canvas.Ink(), (Rows{"", "...###", "...###"}));
  EXPECT_EQ(e->DrawSplashString(5, 0, 0, 0, nullptr, text, 10, 0), 0);
}

TEST_F(EngineText, EllipsisStringShortensIntoASharedBuffer) {
  const char16_t* six = u"abcdef";
  EXPECT_EQ(COrvoGfxEngine::EllipsisString(six, 6, font, 10), six);
  EXPECT_EQ(COrvoGfxEngine::EllipsisString(six, 6, font, 6), six);
  EXPECT_EQ(COrvoGfxEngine::EllipsisString(six, 6, font, 0), six);
  EXPECT_EQ(std::u16string(COrvoGfxEngine::EllipsisString(six, 6, font, 2)), u"...");
  EXPECT_EQ(std::u16string(COrvoGfxEngine::EllipsisString(six, 6, font, 5)), u"a...");
  EXPECT_EQ(std::u16string(COrvoGfxEngine::EllipsisString(u"abcdefghij", 10, font, 9)), u"abcde...");
  EXPECT_EQ(std::u16string(COrvoGfxEngine::EllipsisString(u"abcdefghij", -1, font, 9)), u"abcde...");
  const std::u16string longText(300, u'x');
  const std::u16string cut = COrvoGfxEngine::EllipsisString(longText.c_str(), 300, font, 290);
  EXPECT_EQ(cut, std::u16string(255, u'x') + u"...");
}

TEST_F(EngineText, TextLandsOnTheScreenWhileAnImageIsTheCanvas) {
  COrvoImage* image = COrvoImage::CreateImage(8, 4, 16);
  std::fill(image->m_pData, image->m_pData + image->GetScanLineLength() * 4, 0xFF);
  e->ChangScreenCanvas(image);
  e->DrawString(0, 0, 0, h(), u"abc", -1);
  e->FillRect(0, 2, 4, 4, 0x000000);
  e->ResetScreenCanvas();
  EXPECT_EQ(canvas.Ink(), (Rows{"###", "", "###"}));
  for (int i = 0; i < image->GetScanLineLength() * 4; ++i) ASSERT_EQ(image->m_pData[i], 0xFF);
  COrvoImage::DeleteAImage(image);
}

TEST_F(EngineText, ClipRectangleLimitsText) {
  COrvoGfxEngine::SetClipRect(SRECT(1, 0, 3, 8), nullptr);
  e->DrawString(0, 0, 0, h(), u"abcdef", -1);
  e->DrawStringWidthAndHeight(0, 1, 6, 3, 0, h(), u"abcdef", -1, 0);
  EXPECT_EQ(canvas.Ink(), (Rows{".##", ".##"}));
}

TEST(EngineTextRealFont, ShortenedTextFitsItsWidth) {
  EngineCanvas canvas(240, 40);
  COrvoFont* font = COrvoFont::CreateAFont(16, 0, 0, nullptr);
  const char16_t* title = u"第一章　春雨落在老城的石板路上，小店的灯一盏盏亮起来";
  for (int width : {40, 100, 150}) {
    const char16_t* shown = COrvoGfxEngine::EllipsisString(title, host::TextLength(title), font, width);
    EXPECT_LE(font->GetTextWidth(shown, -1, 0), width);
    EXPECT_GT(font->GetTextWidth(shown, -1, 0), width - 2 * font->m_nCharWidth);
  }
  canvas.engine->DrawStringWidth(10, 10, 100, 0, font->GetFontHandle(), title, -1);
  for (const std::string& row : canvas.Ink()) EXPECT_LE(row.size(), 110u);
  COrvoFont::DeleteAFont(font);
}

}  // namespace
