// Image blits: colour key, weights of each blit (255- and 256-based), depth pairs, grey, placement and
// clipping, padded canvas rows, and images whose buffers do not match their size.
#include <gtest/gtest.h>

#include "gfx_fixtures.h"

using gfxtest::Canvas;
using gfxtest::Image16;
using gfxtest::Image24;
using gfxtest::Px16;

namespace {
// Owns one image and hands it to DeleteAImage on scope exit, so a failed check or an early return
// still frees it. Keep one guard per image: a copy would hold the same pointer and delete it
// again. The conversion operator lets a guard stand wherever the engine takes a COrvoImage*.
struct ImageGuard {
  COrvoImage* image;
  explicit ImageGuard(COrvoImage* i) : image(i) {}
  ~ImageGuard() { COrvoImage::DeleteAImage(image); }
  COrvoImage* operator->() const { return image; }
  operator COrvoImage*() const { return image; }
};
}  // namespace

TEST(Blits, ColourKeyIsSkippedByAllButBitBlt) {
  ImageGuard im(Image16(2, 1, 0x1234));
  // Pixel 0 becomes the key, full red and blue with no green; pixel 1 stays an ordinary colour.
  Px16(im, 0, 0) = 0xF81F;
  ImageGuard im24(Image24(2, 1, 0xFF, 0x00, 0xFF));
  // The whole 24-bit image starts as the key, so pixel 1 needs a little green to stop matching.
  // 0x10 still leaves 4 in the six-bit green field once packed to 16 bits.
  gfxtest::Px24(im24, 1, 0)[1] = 0x10;
  enum Op { kBit, kFast, kClip, kTrans, kGray, kTransGray };
  for (Op op : {kBit, kFast, kClip, kTrans, kGray, kTransGray}) {
    for (COrvoImage* source : {im.image, im24.image}) {
      Canvas c(4, 1, 16);
      // A background that is neither black nor the key shows a skipped pixel apart from one that
      // was drawn black.
      c.Fill16(0x0841);
      switch (op) {
        case kBit: c.engine->DrawBitBlt(0, 0, source); break;
        case kFast: c.engine->DrawFastImage(0, 0, source); break;
        case kClip: c.engine->DrawClipImage(0, 0, source, 0, 0, 2, 1, 0); break;
        case kTrans: c.engine->DrawTransImage(0, 0, source, 0); break;
        case kGray: c.engine->DrawGrayImage(0, 0, source, 0); break;
        case kTransGray: c.engine->DrawTransGrayImage(0, 0, source, 0); break;
      }
      // DrawBitBlt copies the key like any other colour. The 24-bit key FF 00 FF packs to 0xF81F
      // as well, so one expected value serves both sources.
      if (op == kBit) {
        EXPECT_EQ(0xF81F, c.P16(0, 0));
      } else {
        EXPECT_EQ(0x0841, c.P16(0, 0)) << op;
        EXPECT_NE(0x0841, c.P16(1, 0)) << op;
      }
    }
  }
}

TEST(Blits, TransImageFadeAndAlphaOn16Bits) {
  ImageGuard im(Image16(2, 1, 0xFFFF));
  Px16(im, 1, 0) = 0x1234;
  Canvas c(2, 1, 16);
  // With no alpha plane yet, the fade alone decides: 255 leaves the black canvas as it was, 0
  // copies the pixel.
  c.engine->DrawTransImage(0, 0, im, 255);
  EXPECT_EQ(0, c.P16(0, 0));
  c.engine->DrawTransImage(0, 0, im, 0);
  EXPECT_EQ(0xFFFF, c.P16(0, 0));
  EXPECT_EQ(0x1234, c.P16(1, 0));

  // t = 255 - alpha + fade, limited to 255, and the source counts 256 - t parts of 256. For alpha
  // 247, t is 8 and the weight 248: (31 x 248) >> 8 = 30 and (63 x 248) >> 8 = 61. The black
  // canvas adds nothing.
  struct Case { int alpha, fade; uint16_t expect; } cases[] = {
      {128, 0, 0x7BEF},   // t = 127: (31 x 129) >> 8 = 15, (63 x 129) >> 8 = 31
      {247, 0, 0xF7BE},   // t = 8: fields 30, 61, 30
      {255, 0, 0xFFFF},   // t = 0: copied
      {0, 0, 0x0000},     // t = 255: skipped
      {255, 300, 0x0000}, // fade clamped to 255
      {100, 100, 0x0000}, // 255 - 100 + 100 reaches 255
  };
  for (const Case& k : cases) {
    gfxtest::GiveAlpha(im, static_cast<uint8_t>(k.alpha));
    // Each case needs a fresh canvas because the blend reads what is already there. On a shared
    // one the skipped case {0, 0} would still show the 0xFFFF of the case before it.
    Canvas b(2, 1, 16);
    b.engine->DrawTransImage(0, 0, im, k.fade);
    EXPECT_EQ(k.expect, b.P16(0, 0)) << k.alpha << " " << k.fade;
  }
}

// The blend runs on full bytes before packing. Blending five-bit fields instead would give (31 x
// 129) >> 8 = 15 for red, not the 16 expected here.
TEST(Blits, TransImage24BitSourcesUseTheEightBitBlend) {
  ImageGuard red(Image24(1, 1, 0x00, 0x00, 0xFF));
  gfxtest::GiveAlpha(red, 128);
  Canvas c(1, 1, 16);
  c.engine->DrawTransImage(0, 0, red, 0);
  EXPECT_EQ(0x8000, c.P16(0, 0));  // 255 - (255 x 127 >> 8) = 129 -> 16 in the high field
  Canvas d(1, 1, 24);
  d.engine->DrawTransImage(0, 0, red, 0);
  // Bytes are stored blue, green, red, so index 2 is the red one.
  EXPECT_EQ(129, d.P24(0, 0)[2]);
  EXPECT_EQ(0, d.P24(0, 0)[0]);
  // A 16-bit image on a 24-bit canvas draws nothing.
  ImageGuard im16(Image16(1, 1, 0xFFFF));
  Canvas e(1, 1, 24);
  e.engine->DrawBitBlt(0, 0, im16);
  e.engine->DrawTransImage(0, 0, im16, 0);
  EXPECT_EQ(0, e.P24(0, 0)[0]);
}

// The weight belongs to the canvas pixel, and both blits subtract from the source. Clip: 255 -
// (255 x 192 >> 8) = 255 - 191 = 64. Trans: 255 - (255 x 191 >> 8) = 255 - 190 = 65.
TEST(Blits, ClipImageWeightIs256Based) {
  ImageGuard white(Image24(1, 1, 255, 255, 255));
  gfxtest::GiveAlpha(white, 64);
  Canvas clip(1, 1, 24), trans(1, 1, 24);
  clip.engine->DrawClipImage(0, 0, white, 0, 0, 1, 1, 0);   // weight 192
  trans.engine->DrawTransImage(0, 0, white, 0);             // weight 191
  EXPECT_EQ(64, clip.P24(0, 0)[0]);
  EXPECT_EQ(65, trans.P24(0, 0)[0]);

  // With the alpha plane switched off, the last argument alone sets the weight.
  white->SetTrans(0);
  Canvas none(1, 1, 24);
  none.engine->DrawClipImage(0, 0, white, 0, 0, 1, 1, 300);  // clamped to 256: unchanged
  EXPECT_EQ(0, none.P24(0, 0)[0]);
  none.engine->DrawClipImage(0, 0, white, 0, 0, 1, 1, -9);   // clamped to 0: the source
  EXPECT_EQ(255, none.P24(0, 0)[0]);
}

TEST(Blits, ClipImagePlacementAndSourceLimits) {
  ImageGuard im(Image16(8, 4, 0xFFFF));
  Canvas c(32, 16, 16);
  // Anchor (20, 10) puts the 8 x 4 image at 20 - 4 = 16 and 10 - 2 = 8, and the 2 x 2 part is
  // drawn from there. Centring the part itself would give columns 19 and 20.
  c.engine->m_nAlignStyle = 36;  // centre, middle: the full image is centred
  c.engine->DrawClipImage(20, 10, im, 0, 0, 2, 2, 0);
  EXPECT_EQ(std::vector<int>({16, 17}), c.ColumnsNot16(8, 0));
  EXPECT_EQ(std::vector<int>({16, 17}), c.ColumnsNot16(9, 0));
  EXPECT_TRUE(c.ColumnsNot16(10, 0).empty());

  // A source rectangle reaching past the image draws only the image's own pixels.
  ImageGuard small(Image16(4, 4, 0xFFFF));
  Canvas d(16, 16, 16);
  // Source columns and rows 2 and 3 remain after the cut. They land at (0, 0), since the source
  // offset does not shift the target.
  d.engine->DrawClipImage(0, 0, small, 2, 2, 10, 10, 0);
  EXPECT_EQ(std::vector<int>({0, 1}), d.ColumnsNot16(0, 0));
  EXPECT_EQ(std::vector<int>({0, 1}), d.ColumnsNot16(1, 0));
  EXPECT_TRUE(d.ColumnsNot16(2, 0).empty());
}

TEST(Blits, GreyImages) {
  ImageGuard red(Image16(1, 1, 0xF800));
  // Brightness is added to the grey and the sum held to 0..255. Grey 74 packs to fields 74 >> 3 =
  // 9, 74 >> 2 = 18 and 9, which is 0x4A49.
  struct Case { int brightness; uint16_t expect; } cases[] = {
      {0, 0x4A49},      // (3 x 248) / 10 = 74
      {-300, 0x0000},
      {300, 0xFFFF},
  };
  for (const Case& k : cases) {
    Canvas c(1, 1, 16);
    c.engine->DrawGrayImage(0, 0, red, k.brightness);
    EXPECT_EQ(k.expect, c.P16(0, 0)) << k.brightness;
  }
  Canvas d(1, 1, 24);
  ImageGuard red24(Image24(1, 1, 0, 0, 255));
  d.engine->DrawGrayImage(0, 0, red24, 0);
  EXPECT_EQ(76, d.P24(0, 0)[0]);  // (3 x 255) / 10
  EXPECT_EQ(76, d.P24(0, 0)[2]);
}

TEST(Blits, TransGrayImageMixesRawFieldsWith255) {
  ImageGuard white(Image16(1, 1, 0xFFFF));
  gfxtest::GiveAlpha(white, 247);  // t = 8: (31 x 247) >> 8 = 29, not 30
  Canvas c(1, 1, 16);
  c.engine->DrawTransGrayImage(0, 0, white, 0);
  // The blend comes first: fields 29, (63 x 247) >> 8 = 60 and 29. Their grey is (29 + 60 + 29) >>
  // 2 = 29, and the green field gets it doubled, 58.
  EXPECT_EQ((29 << 11) | (58 << 5) | 29, c.P16(0, 0));
  white->SetTrans(0);
  Canvas d(1, 1, 16);
  d.engine->DrawTransGrayImage(0, 0, white, 0);
  EXPECT_EQ((31 << 11) | (62 << 5) | 31, d.P16(0, 0));  // grey (31 + 63 + 31) >> 2 = 31

  ImageGuard red24(Image24(1, 1, 0, 0, 255));
  Canvas e(1, 1, 16);
  e.engine->DrawTransGrayImage(0, 0, red24, 0);
  EXPECT_EQ(((76 & 0xF8) << 8) | ((76 & 0xFC) << 3) | (76 >> 3), e.P16(0, 0));  // grey 76 of the blended red
}

TEST(Blits, PlacementSkipsColumnsLeftOfTheCanvas) {
  ImageGuard im(COrvoImage::CreateImage(16, 1, 16));
  // Pixel x holds x + 1, so a canvas value names its source column and 0 means not drawn.
  for (int x = 0; x < 16; ++x) Px16(im, x, 0) = static_cast<uint16_t>(x + 1);
  Canvas c(8, 1, 16);
  // Columns 0 to 9 fall left of the canvas. Column 10 lands on canvas column 0 and column 15 on 5,
  // so column 6 stays black.
  c.engine->DrawBitBlt(-10, 0, im);
  EXPECT_EQ(11, c.P16(0, 0));
  EXPECT_EQ(16, c.P16(5, 0));
  EXPECT_EQ(0, c.P16(6, 0));
  Canvas d(8, 1, 16);
  d.engine->DrawTransImage(-10, 0, im, 0);
  EXPECT_EQ(11, d.P16(0, 0));
}

TEST(Blits, ImageCanvasRowLengthRules) {
  ImageGuard canvasImage(Image16(10, 3, 0));
  ImageGuard dot(Image16(1, 1, 0xFFFF));
  Canvas screen(8, 8, 16);
  screen.engine->ChangScreenCanvas(canvasImage);
  screen.engine->DrawTransImage(0, 1, dot, 0);  // padded row of 12 pixels
  EXPECT_EQ(0xFFFF, Px16(canvasImage, 0, 1));
  screen.engine->DrawBitBlt(0, 1, dot);         // row of 10 pixels: the padding of row 0
  EXPECT_EQ(0xFFFF, Px16(canvasImage, 10, 0));
  screen.engine->ResetScreenCanvas();
}

TEST(Blits, ImagesWithoutMatchingBuffersAreSafe) {
  // A size but no pixels draws nothing.
  ImageGuard sized(COrvoImage::CreateImage(0, 0, 24));
  sized->SetSize(10, 10);
  // An enlarged image whose alpha plane is still the old size is drawn without it.
  ImageGuard stale(Image16(4, 4, 0x07E0));
  // Alpha 0 would hide the whole image if the old plane were still used, so any pixel that appears
  // shows it was ignored.
  gfxtest::GiveAlpha(stale, 0);
  stale->Resize(8, 8, 16);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) Px16(stale, x, y) = 0x07E0;
  Canvas c(16, 16, 16);
  c.engine->DrawBitBlt(0, 0, sized);
  c.engine->DrawTransImage(0, 0, sized, 0);
  c.engine->DrawClipImage(0, 0, sized, 0, 0, 10, 10, 0);
  c.engine->DrawGrayImage(0, 0, sized, 0);
  c.engine->DrawTransGrayImage(0, 0, sized, 0);
  c.engine->DrawTransImage(nullptr == sized.image ? 0 : 0, 0, nullptr, 0);
  // Every draw so far was anchored at (0, 0), so a coloured pixel from one of them would show in
  // row 0.
  EXPECT_TRUE(c.ColumnsNot16(0, 0).empty());
  // The three draws fill separate 8 x 8 quarters, so (7, 7) can only come from DrawTransImage and
  // (15, 15) only from DrawClipImage.
  c.engine->DrawTransImage(0, 0, stale, 0);
  c.engine->DrawClipImage(8, 8, stale, 0, 0, 8, 8, 0);
  c.engine->DrawTransGrayImage(0, 8, stale, 0);
  EXPECT_EQ(0x07E0, c.P16(7, 7));
  EXPECT_NE(0, c.P16(15, 15));
}
