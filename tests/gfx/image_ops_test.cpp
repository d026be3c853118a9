// Image operations: scaling (bilinear weights, the 3x cap, the flat-row rule, nearest rows), quarter
// turns, mirror with alpha, screen snapshots, joins, tiling and the alpha fade.
#include <gtest/gtest.h>

#include "gfx_fixtures.h"

using namespace gfxtest;

namespace {
// Owns one image for the length of a test and hands it to DeleteAImage on scope exit, even when an
// ASSERT returns early. The pointer conversion lets a Guard be passed straight to engine calls.
struct Guard {
  COrvoImage* image;
  explicit Guard(COrvoImage* i) : image(i) {}
  ~Guard() { COrvoImage::DeleteAImage(image); }
  COrvoImage* operator->() const { return image; }
  operator COrvoImage*() const { return image; }
};
// Each test gets a new fixture, and so its own screen. The screen must stay declared before e,
// which is initialised from it.
struct Ops : ::testing::Test {
  Canvas screen{240, 320, 16};
  COrvoGfxEngine* e = screen.engine;
};
}  // namespace

TEST_F(Ops, BilinearStretchOfBlackAndWhite) {
  Guard src(Image24(2, 1, 0, 0, 0));
  std::memset(Px24(src, 1, 0), 255, 3);
  Guard dst(COrvoImage::CreateImage(0, 0, 24));
  e->StretchImage(src, dst, SSIZE(4, 1));
  ASSERT_EQ(4, dst->Width());
  std::vector<int> row;
  for (int x = 0; x < 4; ++x) row.push_back(Px24(dst, x, 0)[0]);
  // Target x reads source position x * 2 / 4: 0, 0.5, 1 and 1.5. The half step gives 127.5,
  // rounded to 128; 1.5 has no right-hand neighbour, so it stays 255.
  EXPECT_EQ((std::vector<int>{0, 128, 255, 255}), row);
}

TEST_F(Ops, StretchCapsAndSameSize) {
  Guard src(Image24(10, 10, 1, 2, 3));
  Guard dst(COrvoImage::CreateImage(0, 0, 24));
  e->StretchImage(src, dst, SSIZE(40, 5));
  // The cap of 3 x 10 holds the width at 30, while the height still gets the 5 asked for.
  EXPECT_EQ(30, dst->Width());
  EXPECT_EQ(5, dst->Height());
  unsigned char* data = src->DataAddress();
  e->StretchImage(src, SSIZE(10, 10));
  EXPECT_EQ(data, src->DataAddress());
  e->StretchImage(src, dst, SSIZE(10, 10));
  EXPECT_EQ(10, dst->Width());
  EXPECT_EQ(0, std::memcmp(src->DataAddress(), dst->DataAddress(), 12 * 3 * 10));
}

TEST_F(Ops, IntegerEnlargementTakesNoVerticalBlend) {
  Guard src(Image24(2, 2, 0, 0, 0));
  std::memset(Px24(src, 0, 1), 240, 3);
  std::memset(Px24(src, 1, 1), 240, 3);
  Guard dst(COrvoImage::CreateImage(0, 0, 24));
  e->StretchImage(src, dst, SSIZE(2, 6));
  std::vector<int> column;
  for (int y = 0; y < 6; ++y) column.push_back(Px24(dst, 0, y)[0]);
  // Each source row is repeated three times; a vertical blend would leave values between 0 and 240
  // at the seam.
  EXPECT_EQ((std::vector<int>{0, 0, 0, 240, 240, 240}), column);
}

TEST_F(Ops, NearestStretchOf16BitRows) {
  Guard src(COrvoImage::CreateImage(1, 3, 16));
  for (int y = 0; y < 3; ++y) Px16(src, 0, y) = static_cast<uint16_t>(y);
  Guard dst(COrvoImage::CreateImage(0, 0, 16));
  e->StretchImage(src, dst, SSIZE(1, 6));
  std::vector<int> rows;
  // Row 1 gives 65536 >> 16 = 1 and row 2 gives 98304 >> 16 = 1. Row 5 would give 3, one past the
  // source, hence the pin.
  for (int y = 0; y < 6; ++y) rows.push_back(Px16(dst, 0, y));
  // Rows at (32768 + r x 32768) >> 16, the last row pinned to the source's last.
  EXPECT_EQ((std::vector<int>{0, 1, 1, 2, 2, 2}), rows);
}

TEST_F(Ops, QuarterTurns) {
  Guard src(COrvoImage::CreateImage(3, 2, 16));
  const uint16_t a = 1, b = 2, c = 3, d = 4, f = 5, g = 6;
  Px16(src, 0, 0) = a, Px16(src, 1, 0) = b, Px16(src, 2, 0) = c;
  Px16(src, 0, 1) = d, Px16(src, 1, 1) = f, Px16(src, 2, 1) = g;
  Guard right(COrvoImage::CreateImage(0, 0, 16));
  // A right turn sends (x, y) to (height - 1 - y, x), so g at (2, 1) lands at (0, 2). The left
  // turn below sends it to (y, width - 1 - x), here (1, 0).
  e->RotateImageR(src, right);
  ASSERT_EQ(2, right->Width());
  ASSERT_EQ(3, right->Height());
  EXPECT_EQ(d, Px16(right, 0, 0));
  EXPECT_EQ(a, Px16(right, 1, 0));
  EXPECT_EQ(g, Px16(right, 0, 2));
  Guard left(COrvoImage::CreateImage(0, 0, 16));
  e->RotateImageL(src, left);
  EXPECT_EQ(c, Px16(left, 0, 0));
  EXPECT_EQ(g, Px16(left, 1, 0));
  EXPECT_EQ(a, Px16(left, 0, 2));
  e->RotateImageR(src);  // in place
  EXPECT_EQ(2, src->Width());
  EXPECT_EQ(d, Px16(src, 0, 0));
}

TEST_F(Ops, MirrorCarriesTheAlphaPlane) {
  Guard src(Image16(3, 1, 0));
  Px16(src, 0, 0) = 7;
  GiveAlpha(src, 0);
  Alpha(src, 0, 0) = 200;
  Guard dst(COrvoImage::CreateImage(0, 0, 16));
  e->MirroImage(src, dst);
  EXPECT_EQ(7, Px16(dst, 2, 0));
  EXPECT_EQ(1, dst->IsTrans());
  EXPECT_EQ(200, Alpha(dst, 2, 0));
  src->SetTrans(0);
  Guard plain(COrvoImage::CreateImage(0, 0, 16));
  e->MirroImage(src, plain);
  EXPECT_EQ(0, plain->IsTrans());
  // The image is one row high, so a top-to-bottom flip leaves the 7 in column 0; a mirror would
  // move it to column 2.
  e->FlipImage(src);
  EXPECT_EQ(7, Px16(src, 0, 0));
}

TEST_F(Ops, ScreenSnapshotIsCutAtTheEdges) {
  screen.Set16(200, 300, 0x1111);
  screen.Set16(239, 319, 0x2222);
  Guard im(COrvoImage::CreateImage(0, 0, 24));
  // The request is cut to 240 - 200 = 40 by 320 - 300 = 20, so screen pixel (239, 319) ends up at
  // (39, 19). The 24-bit target takes on the screen's depth.
  e->CopyScreenImage(200, 300, 100, 100, im);
  EXPECT_EQ(40, im->Width());
  EXPECT_EQ(20, im->Height());
  EXPECT_EQ(16, im->PixBits());
  EXPECT_EQ(0x1111, Px16(im, 0, 0));
  EXPECT_EQ(0x2222, Px16(im, 39, 19));
  e->CopyScreenImage(201, 0, 39, 1, im);  // padded width 40 would reach past the row
  EXPECT_EQ(0, Px16(im, 39, 0));
}

TEST_F(Ops, AlphaFadeAndCopyAlpha) {
  Guard im(Image16(1, 80, 0));
  GiveAlpha(im, 255);
  e->TransImage(im, 100);
  EXPECT_EQ(155, Alpha(im, 0, 0));
  EXPECT_EQ(153, Alpha(im, 0, 1));
  // Alpha drops by 2 per row: 155 - 2 x 78 = -1, which is held at 0.
  EXPECT_EQ(0, Alpha(im, 0, 78));
  unsigned char dst[8] = {0}, src[8] = {9, 9, 9, 9, 9, 42, 9, 9};
  // A row length of 3 is padded to 4, so (1, 1) is index 1 x 4 + 1 = 5. With 0 as the first
  // argument, 255 is written instead of the source's 42.
  e->CopyAlpha(0, dst, 1, 1, 3, src, 1, 1, 3);
  EXPECT_EQ(255, dst[5]);
  e->CopyAlpha(1, dst, 0, 0, 3, src, 1, 1, 3);
  EXPECT_EQ(42, dst[0]);
}

TEST_F(Ops, JoinsClearWhatNeitherImageCovers) {
  Guard a(Image16(2, 1, 0x1111));
  Guard b(Image16(1, 3, 0x2222));
  // The result replaces a: the widths add up to 3 and the height is the larger of 1 and 3.
  e->JointImageH(a, b);
  ASSERT_EQ(3, a->Width());
  ASSERT_EQ(3, a->Height());
  EXPECT_EQ(0x1111, Px16(a, 1, 0));
  EXPECT_EQ(0x2222, Px16(a, 2, 2));
  EXPECT_EQ(0, Px16(a, 0, 2));

  Guard top(Image16(4, 1, 0x3333));
  Guard below(Image16(2, 1, 0x4444));
  GiveAlpha(below, 100);
  e->JointImageV(top, below);
  ASSERT_EQ(2, top->Height());
  EXPECT_EQ(1, top->IsTrans());
  EXPECT_EQ(255, Alpha(top, 3, 0));   // the part without a plane is opaque
  EXPECT_EQ(100, Alpha(top, 1, 1));
  EXPECT_EQ(0, Alpha(top, 3, 1));     // uncovered: transparent and cleared
  EXPECT_EQ(0, Px16(top, 3, 1));
  EXPECT_EQ(0x4444, Px16(top, 0, 1));
}

TEST_F(Ops, MergeToAWidth) {
  Guard tile(Image16(4, 2, 0x5555));
  Guard row(COrvoImage::CreateImage(0, 0, 16));
  COrvoGfxEngine::MergeImageH(e, row, tile, 10);
  EXPECT_EQ(10, row->Width());
  EXPECT_EQ(2, row->Height());
  EXPECT_EQ(0x5555, Px16(row, 9, 1));

  Guard left(Image16(2, 2, 0x0001)), right(Image16(3, 2, 0x0003));
  Guard bar(COrvoImage::CreateImage(0, 0, 16));
  // The ends keep their widths of 2 and 3, leaving 15 columns for the tile, which is not a
  // multiple of its 4.
  COrvoGfxEngine::MergeImageH(e, bar, left, tile, right, 20);
  EXPECT_EQ(20, bar->Width());
  EXPECT_EQ(0x0001, Px16(bar, 0, 0));
  EXPECT_EQ(0x5555, Px16(bar, 10, 0));
  EXPECT_EQ(0x0003, Px16(bar, 19, 1));
}

TEST_F(Ops, SizedImageWithoutPixelsIsLeftAlone) {
  Guard hollow(COrvoImage::CreateImage(0, 0, 24));
  // SetSize gives dimensions without a pixel buffer, so the operations below cannot rely on the
  // size alone before they read pixels.
  hollow->SetSize(10, 10);
  Guard dst(COrvoImage::CreateImage(0, 0, 24));
  e->MirroImage(hollow, dst);
  e->FlipImage(hollow, dst);
  e->RotateImageL(hollow, dst);
  e->StretchImage(hollow, dst, SSIZE(20, 20));
  e->JointImageH(dst, hollow);
  EXPECT_EQ(nullptr, dst->DataAddress());
  // CopyImage does give the target a zeroed buffer, so it has to come after the null check.
  e->CopyImage(hollow, dst);
  ASSERT_NE(nullptr, dst->DataAddress());
  EXPECT_EQ(0, Px24(dst, 9, 9)[0]);
}
