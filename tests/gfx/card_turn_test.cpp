// Card-turn frames: squeezing with the rounding of the forms, the argument order of CardImage_Q, the
// bilinear inverse mapping, the perspective copy, and transparent alpha wherever no source pixel lands.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_canvas.h"

namespace {

// A 24-bit picture whose pixel (x, y) holds bytes (x, y, 7).
COrvoImage* Coordinates(int width, int height) {
  COrvoImage* image = COrvoImage::CreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = image->m_pData + size_t(y) * image->GetScanLineLength() + size_t(x) * 3;
      p[0] = (unsigned char)x;
      p[1] = (unsigned char)y;
      p[2] = 7;
    }
  }
  return image;
}

const unsigned char* PixelOf(const COrvoImage* image, int x, int y) {
  return image->m_pData + size_t(y) * image->GetScanLineLength() + size_t(x) * 3;
}
// The pictures have the same size and the same pixels (the padding at the end of a row is nobody's).
::testing::AssertionResult SamePixels(const COrvoImage* a, const COrvoImage* b) {
  if (a->m_nWidth != b->m_nWidth || a->m_nHeight != b->m_nHeight)
    return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < a->m_nHeight; ++y)
    for (int x = 0; x < a->m_nWidth; ++x)
      if (std::memcmp(PixelOf(a, x, y), PixelOf(b, x, y), 3) != 0)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
  return ::testing::AssertionSuccess();
}

unsigned char AlphaOf(const COrvoImage* image, int x, int y) {
  return image->m_pAlphaData[size_t(y) * ((image->m_nWidth + 3) & ~3) + x];
}

class CardTurn : public ::testing::Test {
 protected:
  void TearDown() override {
    COrvoImage::DeleteAImage(src);
    COrvoImage::DeleteAImage(dst);
    COrvoImage::DeleteAImage(other);
  }
  EngineCanvas canvas{8, 8};
  COrvoGfxEngine* e = canvas.engine;
  COrvoImage* src = nullptr;
  COrvoImage* dst = COrvoImage::CreateImage(0, 0, 24);
  COrvoImage* other = COrvoImage::CreateImage(0, 0, 24);
};

TEST_F(CardTurn, SqueezeRoundsToTheNearestColumnHalvesDown) {
  src = Coordinates(100, 100);
  e->CardImage_QL(src, dst, 20, 0);
  ASSERT_EQ(dst->m_nWidth, 80);
  ASSERT_EQ(dst->m_nHeight, 100);
  ASSERT_TRUE(dst->m_bTrans);
  // Column x lands on R(x x 80 / 100); where two land on one column the later wins.
  for (int c = 0; c < 80; ++c) {
    int last = -1;
    for (int x = 0; x < 100; ++x) {
      const int num = x * 80, q = num / 100, rem = num % 100;
      if ((x == 0 ? 0 : q + (2 * rem > 100 ? 1 : 0)) == c) last = x;
    }
    ASSERT_GE(last, 0);
    EXPECT_EQ(PixelOf(dst, c, 37)[0], last) << c;
    EXPECT_EQ(PixelOf(dst, c, 37)[1], 37);
    EXPECT_EQ(AlphaOf(dst, c, 37), 255);
  }
  EXPECT_EQ(PixelOf(dst, 79, 0)[0], 99);
  EXPECT_EQ(PixelOf(dst, 2, 0)[0], 3);  // x = 2 and 3 both land on column 2 (1.6 and 2.4)
}

TEST_F(CardTurn, ZeroArgumentsCopyAndQSwapsItsIntegers) {
  src = Coordinates(30, 20);
  e->CardImage_QL(src, dst, 0, 0);
  ASSERT_EQ(dst->m_nWidth, 30);
  EXPECT_TRUE(SamePixels(dst, src));
  EXPECT_FALSE(dst->m_bTrans);

  e->CardImage_Q(src, dst, 6, 40, 2);
  e->CardImage_QU(src, other, 40, 6);
  ASSERT_EQ(dst->m_nHeight, 14);
  EXPECT_EQ(std::memcmp(dst->m_pAlphaData, other->m_pAlphaData, 32 * 14), 0);
  e->CardImage_Q(src, dst, 6, 40, 3);
  e->CardImage_QD(src, other, 40, 6);
  EXPECT_EQ(std::memcmp(dst->m_pAlphaData, other->m_pAlphaData, 32 * 14), 0);
  e->CardImage_Q(src, dst, 6, 40, 0);
  EXPECT_EQ(dst->m_nWidth, 24);
}

TEST_F(CardTurn, UnreachedPixelsAreTransparent) {
  src = Coordinates(20, 20);
  e->CardImage_QL(src, dst, 0, 10);
  // Column 19 is pulled in by R(10 x 190 / 200) = 9 (9.5 rounds down) at the top row.
  EXPECT_EQ(AlphaOf(dst, 19, 0), 0);
  EXPECT_EQ(AlphaOf(dst, 19, 9), 255);
  EXPECT_EQ(PixelOf(dst, 19, 9)[1], 0);
  EXPECT_EQ(AlphaOf(dst, 0, 0), 255);  // the left edge keeps its place

  e->CardImage_QD(src, dst, 10, 0);  // the bottom rows are pulled in most
  EXPECT_EQ(AlphaOf(dst, 0, 0), 255);
  EXPECT_EQ(AlphaOf(dst, 0, 19), 0);
  EXPECT_EQ(AlphaOf(dst, 9, 19), 255);
  e->CardImage_QU(src, dst, 10, 0);  // the top rows are
  EXPECT_EQ(AlphaOf(dst, 0, 0), 0);
  EXPECT_EQ(AlphaOf(dst, 0, 19), 255);
}

TEST_F(CardTurn, InverseMappingSamplesBilinearly) {
  src = Coordinates(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) const_cast<unsigned char*>(PixelOf(src, x, y))[0] = (unsigned char)(x * 6);
  e->CardImage_QR2(src, dst, 10, 0);
  ASSERT_EQ(dst->m_nWidth, 30);
  // Without skew: rows stay, column c samples c x 40 / 30 between its two neighbours.
  EXPECT_EQ(PixelOf(dst, 0, 5)[0], 0);
  EXPECT_EQ(PixelOf(dst, 1, 5)[0], 8);     // 6 + (12 - 6) x 10 / 30
  EXPECT_EQ(PixelOf(dst, 29, 5)[0], 232);  // 228 + 6 x 20 / 30
  EXPECT_EQ(PixelOf(dst, 29, 5)[1], 5);
  EXPECT_EQ(AlphaOf(dst, 29, 19), 255);

  e->CardImage_QR2(src, dst, 0, 20);  // from column 20 on the column is squeezed to nothing
  EXPECT_EQ(AlphaOf(dst, 0, 0), 255);
  EXPECT_EQ(AlphaOf(dst, 20, 10), 0);
  EXPECT_EQ(AlphaOf(dst, 39, 10), 0);
  EXPECT_EQ(AlphaOf(dst, 10, 0), 0);  // squeezed by half about the middle row
  EXPECT_EQ(AlphaOf(dst, 10, 10), 255);
}

TEST_F(CardTurn, PerspectiveCopy) {
  src = Coordinates(30, 20);
  e->CardImage(src, dst, 1.0f, 0.0f, 0);
  ASSERT_EQ(dst->m_nWidth, 30);
  ASSERT_EQ(dst->m_nHeight, 20);
  EXPECT_TRUE(SamePixels(dst, src));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(AlphaOf(dst, x, y), 255);

  src->ResizeAlpha(30, 20);
  std::memset(src->m_pAlphaData, 90, 32 * 20);
  src->m_bTrans = 1;
  e->CardImage(src, dst, 0.5f, 0.5f, 2);  // keeps the top, pulls the bottom in; half the height
  ASSERT_EQ(dst->m_nHeight, 10);
  EXPECT_EQ(AlphaOf(dst, 0, 0), 90);
  EXPECT_EQ(AlphaOf(dst, 0, 9), 0);
  EXPECT_EQ(AlphaOf(dst, 15, 9), 90);

  e->CardImage(nullptr, dst, 1.0f, 0.0f, 0);
  e->CardImage(src, nullptr, 1.0f, 0.0f, 0);
  e->CardImage(src, dst, 1e30f, 0.0f, 0);  // a size no picture has: nothing happens
  EXPECT_EQ(dst->m_nHeight, 10);
}

}  // namespace
