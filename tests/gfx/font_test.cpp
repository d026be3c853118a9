// Fonts of the graphics engine: attribute record kept as given, the full-width width measured once,
// fixed-width measuring, the two font heights, and deletion.
#include <gtest/gtest.h>

#include "gfx/orvo_font.h"
#include "host/text_render.h"

namespace {

// A null face name must still yield a usable handle, and the attribute record must hand the null
// back unchanged, not a substituted name. Deleting a null font has to be harmless too.
TEST(OrvoFont, NullFaceKeepsTheNullAttribute) {
  COrvoFont* font = COrvoFont::CreateAFont(16, 1, 0, nullptr);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font->GetFontHandle(), nullptr);
  const tagFontAttribute a = font->GetFontAttribute();
  EXPECT_EQ(a.pFaceName, nullptr);
  EXPECT_EQ(a.nHeight, 16);
  EXPECT_EQ(a.bBold, 1);
  EXPECT_EQ(a.bItalic, 0);
  COrvoFont::DeleteAFont(font);
  COrvoFont::DeleteAFont(nullptr);
}

TEST(OrvoFont, FixedWidthCountsFullWidthCharacters) {
  // The box font is switched on only around the creation. The font must keep the 12 it measured
  // then, since both widths are taken after the reset: 5 x 12 = 60, and with length -1 the whole
  // string, 3 x 12 = 36.
  host::UseBoxFont(12);
  COrvoFont* box = COrvoFont::CreateAFont(16, 0, 0, nullptr);
  host::UseBoxFont(0);
  EXPECT_EQ(box->m_nCharWidth, 12);
  EXPECT_EQ(box->GetTextWidth(u"ab cd", 5, 1), 60);
  EXPECT_EQ(box->GetTextWidth(u"abc", -1, 1), 36);
  COrvoFont::DeleteAFont(box);

  // With the real font: five of anything measure five "王".
  COrvoFont* font = COrvoFont::CreateAFont(16, 0, 0, nullptr);
  // The static overload measures through the handle alone, so it gives an expected value that does
  // not depend on m_nCharWidth.
  const int wang = COrvoFont::GetTextWidth(font->GetFontHandle(), u"王", 1);
  EXPECT_EQ(font->m_nCharWidth, wang);
  EXPECT_EQ(font->GetTextWidth(u"aiiii", 5, 1), 5 * wang);
  EXPECT_EQ(font->GetTextWidth(u"王王王王王", 5, 0), 5 * wang);
  EXPECT_LT(font->GetTextWidth(u"iiiii", 5, 0), 5 * wang);
  EXPECT_EQ(font->GetTextWidth(u"王国", -1, 0), COrvoFont::GetTextWidth(font->GetFontHandle(), u"王国", -1));
  COrvoFont::DeleteAFont(font);
}

TEST(OrvoFont, Heights) {
  COrvoFont* cell = COrvoFont::CreateAFont(16, 0, 0, nullptr);
  COrvoFont* em = COrvoFont::CreateAFont(-12, 0, 0, u"宋体");
  EXPECT_EQ(COrvoFont::GetFontHeight(cell->GetFontHandle()), 16);
  EXPECT_EQ(COrvoFont::GetFontHeight(em->GetFontHandle()), 16);  // 12 x 96 / 72
  EXPECT_EQ(COrvoFont::GetFontHeight(nullptr), 0);
  // The member returns the height as it was requested, sign included, while the static overload
  // above resolves a handle to pixels.
  EXPECT_EQ(em->GetFontHeight(), -12);
  EXPECT_EQ(cell->GetFontHeight(), 16);
  EXPECT_EQ(host::GetTextFontMetrics(static_cast<host::TextFont*>(cell->GetFontHandle())).height, 16);
  EXPECT_EQ(COrvoFont::GetTextWidth(nullptr, u"王", 1), 0);
  COrvoFont::DeleteAFont(cell);
  COrvoFont::DeleteAFont(em);
}

}  // namespace
