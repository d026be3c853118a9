// The vector rows against the plain rows on random pictures: each case draws once with the fast
// paths off and once with them on, onto the same random canvas, and the two canvases (with the
// slack bytes past the end) must be identical.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "gfx/fast_paths.h"
#include "gfx_fixtures.h"

using gfxtest::Canvas;

namespace {

// The widest rows the processor has and LECTORIA_FAST_PATHS allows (scripts/test runs the whole
// program once per path), restored after each comparison.
void ApplyForcedRows() {
  glintor::SetFastPathsForTest(true);
  glintor::LimitToSse2ForTest(false);
}

struct FastPathsOff {
  FastPathsOff() { glintor::SetFastPathsForTest(false); }
  ~FastPathsOff() { ApplyForcedRows(); }
};

// Runs the fast side with the widest rows the processor has, then with SSE2 rows only.
struct Sse2Only {
  explicit Sse2Only(bool on) { glintor::LimitToSse2ForTest(on); }
  ~Sse2Only() { ApplyForcedRows(); }
};

void RandomBytes(std::mt19937& rng, uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rng());
}

// A 24-bit image of random pixels, about one in eight the colour key, with random alpha that is
// often fully clear or fully opaque.
COrvoImage* RandomImage24(std::mt19937& rng, int w, int h, bool alpha) {
  COrvoImage* im = COrvoImage::CreateImage(w, h, 24);
  const int pad = (w + 3) & ~3;
  RandomBytes(rng, im->m_pData, static_cast<size_t>(pad) * h * 3);
  for (int i = 0; i < pad * h; ++i) {
    if (rng() % 8 == 0) {
      im->m_pData[i * 3] = 0xFF;
      im->m_pData[i * 3 + 1] = 0x00;
      im->m_pData[i * 3 + 2] = 0xFF;
    }
  }
  if (alpha) {
    im->ResizeAlpha(w, h);
    for (int i = 0; i < pad * h; ++i) {
      const uint32_t r = rng() % 4;
      im->m_pAlphaData[i] = r == 0 ? 0 : (r == 1 ? 255 : static_cast<uint8_t>(rng()));
    }
    im->SetTrans(1);
  }
  return im;
}

struct BlitCase {
  int imageW, imageH;  // image size
  int x, y;            // where it is drawn on a 53 x 21 canvas
};

// A 16-bit image of random pixels, about one in eight the colour key, with alpha as above.
COrvoImage* RandomImage16(std::mt19937& rng, int w, int h, bool alpha) {
  COrvoImage* im = COrvoImage::CreateImage(w, h, 16);
  const int pad = (w + 3) & ~3;
  uint16_t* px = reinterpret_cast<uint16_t*>(im->m_pData);
  for (int i = 0; i < pad * h; ++i) px[i] = rng() % 8 == 0 ? 0xF81F : static_cast<uint16_t>(rng());
  if (alpha) {
    im->ResizeAlpha(w, h);
    for (int i = 0; i < pad * h; ++i) {
      const uint32_t r = rng() % 4;
      im->m_pAlphaData[i] = r == 0 ? 0 : (r == 1 ? 255 : static_cast<uint8_t>(rng()));
    }
    im->SetTrans(1);
  }
  return im;
}

// Draws the image with the plain rows and then with the widest and the SSE2 rows onto copies of the
// same random canvas; the canvases must be identical.
template <class Draw>
void ExpectSameCanvases(std::mt19937& rng, const Draw& draw) {
  Canvas plain(53, 21, 16);
  RandomBytes(rng, plain.bits.data(), plain.bits.size());
  const std::vector<uint8_t> original = plain.bits;
  {
    FastPathsOff off;
    draw(plain);
  }
  for (bool sse2Only : {false, true}) {
    SCOPED_TRACE(sse2Only ? "SSE2 rows" : "widest rows");
    Sse2Only limit(sse2Only);
    Canvas fast(53, 21, 16);
    fast.bits = original;
    draw(fast);
    EXPECT_EQ(plain.bits, fast.bits);
  }
}

// Sizes from one pixel to past the canvas, so that every row length meets the 8- and 16-pixel steps
// and their tails; clipped on each side. One canvas row is 53 pixels.
const BlitCase kBlitCases[] = {
    {1, 1, 0, 0},   {7, 3, 2, 1},    {8, 2, 0, 0},   {9, 5, 3, 4},     {16, 1, 5, 0}, {17, 4, -3, -1},
    {31, 2, 0, 3},  {33, 7, 1, 2},   {48, 21, 4, 0}, {53, 21, 0, 0},   {64, 30, -5, -4}, {24, 6, 40, 18},
};

TEST(FastPaths, TransImageMatchesThePlainRows) {
  std::mt19937 rng(21);
  for (int depth : {24, 16}) {
    for (const BlitCase& c : kBlitCases) {
      for (bool alpha : {false, true}) {
        for (int fade : {0, 1, 77, 254, 255}) {
          SCOPED_TRACE(testing::Message() << depth << "-bit " << c.imageW << "x" << c.imageH << " at " << c.x << ","
                                          << c.y << " alpha " << alpha << " fade " << fade);
          COrvoImage* image = depth == 24 ? RandomImage24(rng, c.imageW, c.imageH, alpha)
                                          : RandomImage16(rng, c.imageW, c.imageH, alpha);
          ExpectSameCanvases(rng, [&](Canvas& canvas) { canvas.engine->DrawTransImage(c.x, c.y, image, fade); });
          COrvoImage::DeleteAImage(image);
        }
      }
    }
  }
}

// Whole blocks of clear and of opaque alpha, which the vector rows pass over or copy as a block.
TEST(FastPaths, TransImageMatchesThePlainRowsOnBlocksOfAlpha) {
  std::mt19937 rng(25);
  for (int depth : {24, 16}) {
    SCOPED_TRACE(testing::Message() << depth << "-bit");
    COrvoImage* image = depth == 24 ? RandomImage24(rng, 53, 21, true) : RandomImage16(rng, 53, 21, true);
    for (int i = 0; i < 56 * 21; ++i) image->m_pAlphaData[i] = (i / 16) % 3 == 0 ? 0 : ((i / 16) % 3 == 1 ? 255 : 128);
    ExpectSameCanvases(rng, [&](Canvas& canvas) { canvas.engine->DrawTransImage(0, 0, image, 0); });
    COrvoImage::DeleteAImage(image);
  }
}

TEST(FastPaths, BitBlt24On16MatchesThePlainRow) {
  std::mt19937 rng(26);
  for (const BlitCase& c : kBlitCases) {
    SCOPED_TRACE(testing::Message() << c.imageW << "x" << c.imageH << " at " << c.x << "," << c.y);
    COrvoImage* image = RandomImage24(rng, c.imageW, c.imageH, false);
    ExpectSameCanvases(rng, [&](Canvas& canvas) { canvas.engine->DrawBitBlt(c.x, c.y, image); });
    COrvoImage::DeleteAImage(image);
  }
}

struct FillCase {
  int canvasW, canvasH;
  int left, top, right, bottom;
};

TEST(FastPaths, FillRectMatchesThePlainFill) {
  // Odd canvas widths start rows at every alignment; spans from one pixel to whole frames.
  const FillCase cases[] = {
      {53, 21, 0, 0, 1, 1},      {53, 21, 3, 2, 4, 9},       {53, 21, 1, 1, 9, 2},   {53, 21, 5, 0, 53, 21},
      {53, 21, 0, 0, 53, 21},    {53, 21, -4, -2, 70, 30},   {64, 16, 0, 0, 64, 16}, {64, 16, 7, 3, 40, 9},
      {480, 8, 0, 0, 480, 8},    {480, 8, 1, 1, 479, 7},     {33, 40, 2, 0, 31, 40}, {200, 3, 13, 0, 150, 3},
  };
  std::mt19937 rng(22);
  for (const FillCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.canvasW << "x" << c.canvasH << " box " << c.left << "," << c.top
                                    << " - " << c.right << "," << c.bottom);
    const uint32_t colour = rng() & 0xFFFFFF;
    Canvas plain(c.canvasW, c.canvasH, 16);
    RandomBytes(rng, plain.bits.data(), plain.bits.size());
    const std::vector<uint8_t> original = plain.bits;
    {
      FastPathsOff off;
      plain.engine->DrawFillRect(c.left, c.top, c.right, c.bottom, colour);
    }
    for (bool sse2Only : {false, true}) {
      SCOPED_TRACE(sse2Only ? "SSE2 rows" : "widest rows");
      Sse2Only limit(sse2Only);
      Canvas fast(c.canvasW, c.canvasH, 16);
      fast.bits = original;
      fast.engine->DrawFillRect(c.left, c.top, c.right, c.bottom, colour);
      EXPECT_EQ(plain.bits, fast.bits);
    }
  }
}

// The translucent box and the quick translucent fill by vector rows against the field tables, at
// weights from none to full and past both ends, on the spans of the fill cases.
TEST(FastPaths, TranslucentBoxMatchesTheFieldTables) {
  const FillCase cases[] = {
      {53, 21, 0, 0, 1, 1},   {53, 21, 3, 2, 4, 9},    {53, 21, 5, 0, 53, 21}, {53, 21, -4, -2, 70, 30},
      {64, 16, 7, 3, 40, 9},  {480, 8, 0, 0, 480, 8},  {33, 40, 2, 0, 31, 40}, {200, 3, 13, 0, 150, 3},
  };
  std::mt19937 rng(27);
  for (const FillCase& c : cases) {
    for (int t : {-5, 0, 1, 127, 150, 255, 256, 300}) {
      for (bool quick : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.canvasW << "x" << c.canvasH << " box " << c.left << "," << c.top
                                        << " - " << c.right << "," << c.bottom << " weight " << t
                                        << (quick ? " quick" : ""));
        const uint32_t colour = rng() & 0xFFFFFF;
        Canvas plain(c.canvasW, c.canvasH, 16);
        RandomBytes(rng, plain.bits.data(), plain.bits.size());
        const std::vector<uint8_t> original = plain.bits;
        auto draw = [&](Canvas& canvas) {
          if (quick) {
            canvas.engine->FillTransRect_Q(c.left, c.top, c.right, c.bottom, colour, t);
          } else {
            canvas.engine->DrawTransBox(c.left, c.top, c.right, c.bottom, colour, t);
          }
        };
        {
          FastPathsOff off;
          draw(plain);
        }
        for (bool sse2Only : {false, true}) {
          SCOPED_TRACE(sse2Only ? "SSE2 rows" : "widest rows");
          Sse2Only limit(sse2Only);
          Canvas fast(c.canvasW, c.canvasH, 16);
          fast.bits = original;
          draw(fast);
          EXPECT_EQ(plain.bits, fast.bits);
        }
      }
    }
  }
}

struct StretchCase {
  int w, h, toW, toH;
  bool alpha;
};

// The two-pass bilinear stretch against the four-term one, pixels and alpha plane with their row
// padding, growing and shrinking by whole and uneven factors (the result is capped at three times
// the source).
TEST(FastPaths, StretchMatchesThePlainBilinear) {
  const StretchCase cases[] = {
      {240, 320, 480, 640, false}, {7, 5, 19, 13, true}, {19, 13, 7, 5, true},   {1, 1, 3, 3, true},
      {2, 9, 5, 1, false},         {33, 17, 99, 51, true}, {64, 48, 37, 100, true}, {100, 3, 101, 9, false},
  };
  std::mt19937 rng(24);
  for (const StretchCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " to " << c.toW << "x" << c.toH << " alpha " << c.alpha);
    COrvoImage* src = RandomImage24(rng, c.w, c.h, c.alpha);
    COrvoImage* plain = COrvoImage::CreateImage(0, 0, 24);
    Canvas canvas(2, 2, 16);
    {
      FastPathsOff off;
      canvas.engine->StretchImage(src, plain, SSIZE(c.toW, c.toH));
    }
    // The rows' padding is cleared, not left as the new buffer held it (which differs from build
    // to build, so that whole buffers would compare unequal).
    const size_t scan = size_t(plain->GetScanLineLength()), used = size_t(plain->m_nWidth) * 3;
    const size_t alphaScan = size_t((plain->m_nWidth + 3) & ~3);
    for (int row = 0; row < plain->m_nHeight; ++row) {
      for (size_t i = used; i < scan; ++i) {
        ASSERT_EQ(0, plain->m_pData[row * scan + i]) << "row " << row;
      }
      if (plain->m_pAlphaData == nullptr) continue;
      for (size_t i = size_t(plain->m_nWidth); i < alphaScan; ++i) {
        ASSERT_EQ(0, plain->m_pAlphaData[row * alphaScan + i]) << "alpha row " << row;
      }
    }
    for (bool sse2Only : {false, true}) {
      SCOPED_TRACE(sse2Only ? "SSE2 rows" : "widest rows");
      Sse2Only limit(sse2Only);
      COrvoImage* fast = COrvoImage::CreateImage(0, 0, 24);
      canvas.engine->StretchImage(src, fast, SSIZE(c.toW, c.toH));
      ASSERT_EQ(plain->m_nWidth, fast->m_nWidth);
      ASSERT_EQ(plain->m_nHeight, fast->m_nHeight);
      const size_t dataBytes = size_t(plain->GetScanLineLength()) * plain->m_nHeight;
      EXPECT_EQ(0, std::memcmp(plain->m_pData, fast->m_pData, dataBytes));
      ASSERT_EQ(plain->m_pAlphaData != nullptr, fast->m_pAlphaData != nullptr);
      if (plain->m_pAlphaData != nullptr) {
        EXPECT_EQ(0, std::memcmp(plain->m_pAlphaData, fast->m_pAlphaData,
                                 size_t((plain->m_nWidth + 3) & ~3) * plain->m_nHeight));
      }
      COrvoImage::DeleteAImage(fast);
    }
    COrvoImage::DeleteAImage(src);
    COrvoImage::DeleteAImage(plain);
  }
}

struct TurnCase {
  int w, h, depth;
  int position, xLimit, y;
  int angle;  // 0: the corner-painting form that derives its angle
};

// The forward turns by runs against the per-pixel turns: white corner and alpha plane alike, from a
// page with random pixels and a random alpha plane of its own.
TEST(FastPaths, PageTurnRunsMatchThePerPixelTurn) {
  const TurnCase cases[] = {
      {480, 800, 24, 200, 480, 800, 0}, {240, 320, 24, 120, 240, 320, 0}, {240, 320, 24, 1, 240, 320, 0},
      {240, 320, 24, 239, 240, 320, 0}, {61, 50, 24, 20, 61, 50, 0},      {63, 47, 16, 30, 63, 47, 0},
      {240, 320, 16, 90, 100, 200, 0},  {240, 320, 24, 160, 240, 0, 0},   {33, 400, 24, 12, 33, 400, 0},
      {480, 800, 24, 200, 480, 800, 60}, {240, 320, 24, 40, 240, 320, 45}, {240, 320, 24, 200, 120, 320, 30},
      {240, 320, 24, 120, 240, 100, 89}, {61, 50, 16, 20, 61, 50, 1},     {63, 47, 24, 62, 30, 47, 75},
      {240, 320, 24, 300, 240, 320, 57}, {240, 320, 24, -40, 240, 320, 70}, {240, 320, 24, 51, 20, 320, 86},
      {240, 320, 24, 200, 240, -30, 60}, {240, 320, 24, 100, 400, 500, 45},
  };
  std::mt19937 rng(23);
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.depth << " position " << c.position
                                    << " limit " << c.xLimit << " y " << c.y << " angle " << c.angle);
    COrvoImage* plain = COrvoImage::CreateImage(c.w, c.h, c.depth);
    COrvoImage* fast = COrvoImage::CreateImage(c.w, c.h, c.depth);
    const size_t dataBytes = size_t(plain->GetScanLineLength()) * c.h;
    const size_t alphaBytes = size_t((c.w + 3) & ~3) * c.h;
    plain->ResizeAlpha(c.w, c.h);
    fast->ResizeAlpha(c.w, c.h);
    RandomBytes(rng, plain->m_pData, dataBytes);
    RandomBytes(rng, plain->m_pAlphaData, alphaBytes);
    std::memcpy(fast->m_pData, plain->m_pData, dataBytes);
    std::memcpy(fast->m_pAlphaData, plain->m_pAlphaData, alphaBytes);
    plain->SetTrans(1);
    fast->SetTrans(1);
    Canvas canvas(2, 2, 16);
    auto turn = [&](COrvoImage* page) {
      if (c.angle == 0) {
        canvas.engine->FlipPageRight(page, c.position, c.xLimit, c.y);
      } else {
        canvas.engine->FlipPageRight(page, c.position, c.angle, c.xLimit, c.y);
      }
    };
    {
      FastPathsOff off;
      turn(plain);
    }
    turn(fast);
    EXPECT_EQ(0, std::memcmp(plain->m_pData, fast->m_pData, dataBytes));
    EXPECT_EQ(0, std::memcmp(plain->m_pAlphaData, fast->m_pAlphaData, alphaBytes));
    if (c.angle != 0) {
      SCOPED_TRACE("backwards");
      {
        FastPathsOff off;
        canvas.engine->FlipPageRight2(plain, c.position, c.angle, c.xLimit, c.y);
      }
      canvas.engine->FlipPageRight2(fast, c.position, c.angle, c.xLimit, c.y);
      EXPECT_EQ(0, std::memcmp(plain->m_pData, fast->m_pData, dataBytes));
      EXPECT_EQ(0, std::memcmp(plain->m_pAlphaData, fast->m_pAlphaData, alphaBytes));
    }
    COrvoImage::DeleteAImage(plain);
    COrvoImage::DeleteAImage(fast);
  }
}

}  // namespace
