// The real fonts of the host: cell heights, additive advances, styles, and text that stays inside its
// box and clip. The default font is the WenQuanYi Zen Hei collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/text_render.h"
#include "text_canvas.h"

namespace {

bool DefaultIsZenHei() { return std::strstr(host::DefaultFontPath(), "wqy-zenhei") != nullptr; }

TEST(RealFont, DefaultFontIsFound) {
  ASSERT_STRNE(host::DefaultFontPath(), "");
  if (std::getenv("LECTORIA_FONT") == nullptr) {
    EXPECT_TRUE(DefaultIsZenHei()) << host::DefaultFontPath();
  }
}

TEST(RealFont, PositiveHeightIsTheCellHeight) {
  for (int h = 9; h <= 48; ++h) {
    host::TextFont* font = host::CreateTextFont(nullptr, h, false, false);
    ASSERT_NE(font, nullptr);
    const host::TextMetrics m = host::GetTextFontMetrics(font);
    EXPECT_EQ(m.height, h);
    EXPECT_EQ(m.ascent + m.descent, h);
    EXPECT_GT(m.ascent, m.descent) << h;
    EXPECT_GE(m.descent, 0) << h;
    EXPECT_GT(host::MeasureText(font, u"王", 1), 0) << h;
    host::DeleteTextFont(font);
  }
}

TEST(RealFont, NegativeHeightIsTheEmSize) {
  host::TextFont* em = host::CreateTextFont(nullptr, -24, false, false);
  host::TextFont* cell = host::CreateTextFont(nullptr, 24, false, false);
  EXPECT_EQ(host::TextFontLogicalHeight(em), -24);
  EXPECT_GT(host::GetTextFontMetrics(em).height, 24);  // the cell holds the em and more
  EXPECT_GT(host::MeasureText(em, u"王", 1), host::MeasureText(cell, u"王", 1));
  if (DefaultIsZenHei()) {
    EXPECT_EQ(host::MeasureText(em, u"王", 1), 24);
  }
  host::DeleteTextFont(em);
  host::DeleteTextFont(cell);

  // Absurd heights from outside still make a font of bounded size.
  for (int h : {INT_MIN, INT_MAX, 0}) {
    host::TextFont* f = host::CreateTextFont(nullptr, h, false, false);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(host::TextFontLogicalHeight(f), h);
    EXPECT_LE(host::MeasureText(f, u"王", 1), 2100);
    host::DeleteTextFont(f);
  }
}

TEST(RealFont, WidthsAddUp) {
  const char16_t text[] = u"王国维《人间词话》Lectoria 1.0，\U00020000第一章";
  for (int h : {12, 16, 20, 32}) {
    host::TextFont* font = host::CreateTextFont(nullptr, h, false, false);
    int sum = 0;
    const int n = host::TextLength(text);
    for (int i = 0; i < n; ++i) {
      const bool pair = text[i] >= 0xD800 && text[i] < 0xDC00;
      sum += host::MeasureText(font, text + i, pair ? 2 : 1);
      if (pair) ++i;
    }
    EXPECT_EQ(host::MeasureText(font, text, -1), sum) << h;
    EXPECT_EQ(host::MeasureText(font, u"王王王王王", 5), 5 * host::MeasureText(font, u"王", 1)) << h;
    host::DeleteTextFont(font);
  }
}

TEST(RealFont, BoldWidensEachGlyphByOnePixel) {
  host::TextFont* regular = host::CreateTextFont(nullptr, 20, false, false);
  host::TextFont* bold = host::CreateTextFont(nullptr, 20, true, false);
  host::TextFont* italic = host::CreateTextFont(nullptr, 20, false, true);
  EXPECT_EQ(host::MeasureText(bold, u"王国ab", 4), host::MeasureText(regular, u"王国ab", 4) + 4);
  EXPECT_EQ(host::GetTextFontMetrics(italic).height, 20);
  host::DeleteTextFont(regular);
  host::DeleteTextFont(bold);
  host::DeleteTextFont(italic);
}

TEST(RealFont, UnknownFaceFallsBackToTheDefault) {
  host::TextFont* named = host::CreateTextFont(u"No Such Face 123", 16, false, false);
  host::TextFont* song = host::CreateTextFont(u"宋体", 16, false, false);
  host::TextFont* plain = host::CreateTextFont(nullptr, 16, false, false);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(host::MeasureText(named, u"王a", 2), host::MeasureText(plain, u"王a", 2));
  EXPECT_EQ(host::MeasureText(song, u"王a", 2), host::MeasureText(plain, u"王a", 2));
  host::DeleteTextFont(named);
  host::DeleteTextFont(song);
  host::DeleteTextFont(plain);
}

TEST(RealFont, DrawingStaysInsideBoxAndClip) {
  for (int depth : {16, 24}) {
    for (int h : {16, 30}) {
      TextCanvas canvas(120, 60, depth);
      host::TextFont* font = host::CreateTextFont(nullptr, h, h > 20, h > 20);
      host::TextRect box{10, 8, 100, 8 + h};
      host::TextRect clip{0, 0, 50, 60};
      host::DrawText(&canvas.bitmap, font, u"汉字测试ABCgjpq", -1, &box, 0x840, 0x000000, &clip);
      int inside = 0;
      for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 120; ++x) {
          const bool allowed = x >= 10 && x < 50 && y >= 8 && y < 8 + h;
          if (canvas.Touched(x, y)) {
            EXPECT_TRUE(allowed) << "pixel " << x << "," << y << " depth " << depth << " height " << h;
            ++inside;
          }
        }
      }
      EXPECT_GT(inside, 40) << depth << " " << h;
      host::DeleteTextFont(font);
    }
  }
}

TEST(RealFont, PhoneSizesUseCrispBitmaps) {
  if (!DefaultIsZenHei()) GTEST_SKIP() << "the embedded bitmaps belong to the default collection";
  // Cell heights 15 to 20 map to ems of 12 to 16 pixels, which the collection carries as bitmaps: every
  // pixel of the text is then exactly the text colour.
  for (int h : {15, 16, 20}) {
    TextCanvas canvas(200, 30);
    host::TextFont* font = host::CreateTextFont(nullptr, h, false, false);
    host::TextRect box{0, 0, 200, 30};
    host::DrawText(&canvas.bitmap, font, u"阅读书籍，第一章", -1, &box, 0x840, 0x000000, nullptr);
    int ink = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 200; ++x)
        if (canvas.Touched(x, y)) {
          ++ink;
          EXPECT_EQ(canvas.Pixel16(x, y), 0x0000) << h;
        }
    EXPECT_GT(ink, 100);
    host::DeleteTextFont(font);
  }
}

// One pixel of text as the definition has it: the pixel moves from its value towards the colour by
// coverage / 255 in each channel (truncated); RGB565 channels are widened by shifting first.
void ReferenceBlend(uint8_t* p, int depth, uint32_t colorRef, int coverage) {
  if (coverage <= 0) return;
  const int c0 = colorRef & 0xFF, c1 = (colorRef >> 8) & 0xFF, c2 = (colorRef >> 16) & 0xFF;
  if (depth == 16) {
    const int old = p[0] | (p[1] << 8);
    int h = (old >> 8) & 0xF8, m = (old >> 3) & 0xFC, l = (old << 3) & 0xFF;
    h += (c0 - h) * coverage / 255;
    m += (c1 - m) * coverage / 255;
    l += (c2 - l) * coverage / 255;
    const int v = ((h & 0xF8) << 8) | ((m & 0xFC) << 3) | (l >> 3);
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
  } else {
    const int target[3] = {c2, c1, c0};
    for (int k = 0; k < 3; ++k) p[k] = uint8_t(p[k] + (target[k] - p[k]) * coverage / 255);
  }
}

// Every byte of the canvas a different value, so that each channel moves up in some pixels and down
// in others.
void Mottle(TextCanvas* canvas) {
  for (size_t i = 0; i < canvas->bytes.size(); ++i) canvas->bytes[i] = uint8_t(i * 37 + (i >> 5) * 11);
}

TEST(RealFont, GlyphPixelsBlendAsTheDefinitionSays) {
  // Sizes with anti-aliased outlines (30, 45 and the slanted bold) and crisp bitmaps (16); single glyphs,
  // so that the coverage of each pixel can be read back: white on black at 24 bits gives it exactly.
  struct Face {
    int height;
    bool bold, italic;
  };
  const Face faces[] = {{16, false, false}, {30, false, false}, {45, false, false}, {30, true, true}};
  const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x2080C0, 0x0000FF, 0x7F017E};
  const host::TextRect clips[] = {{0, 0, 80, 60}, {13, 9, 29, 31}, {0, 20, 80, 21}, {30, 0, 31, 60}};
  const char16_t* glyphs[] = {u"永", u"g", u"W", u"，"};
  int blended = 0;
  for (const Face& f : faces) {
    host::TextFont* font = host::CreateTextFont(nullptr, f.height, f.bold, f.italic);
    for (const char16_t* glyph : glyphs) {
      TextCanvas cover(80, 60, 24);
      std::fill(cover.bytes.begin(), cover.bytes.end(), 0);
      host::TextRect at{6, 4, 80, 60};
      host::DrawText(&cover.bitmap, font, glyph, -1, &at, 0, 0xFFFFFF, nullptr);
      for (int depth : {16, 24}) {
        for (uint32_t colour : colours) {
          for (const host::TextRect& clip : clips) {
            TextCanvas drawn(80, 60, depth), expected(80, 60, depth);
            Mottle(&drawn);
            Mottle(&expected);
            const int bpp = depth == 16 ? 2 : 3;
            for (int y = clip.top; y < clip.bottom; ++y) {
              for (int x = clip.left; x < clip.right; ++x) {
                const int coverage = cover.bytes[size_t(y) * cover.bitmap.strideBytes + size_t(x) * 3];
                if (coverage > 0 && coverage < 255) ++blended;
                ReferenceBlend(&expected.bytes[size_t(y) * expected.bitmap.strideBytes + size_t(x) * bpp], depth,
                               colour, coverage);
              }
            }
            host::TextRect box = at;
            host::DrawText(&drawn.bitmap, font, glyph, -1, &box, 0, colour, &clip);
            ASSERT_EQ(drawn.bytes, expected.bytes) << "height " << f.height << " depth " << depth << " colour "
                                                   << std::hex << colour << std::dec << " clip " << clip.left
                                                   << "," << clip.top;
          }
        }
      }
    }
    host::DeleteTextFont(font);
  }
  EXPECT_GT(blended, 1000);  // partial coverage was met, not only solid pixels
}

}  // namespace
