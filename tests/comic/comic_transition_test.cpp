// Page transitions: a property test over every code, view size and duration (0 included), the worked
// examples as exact checks, small pictures of one step of each family drawn by hand, and the notices
// the engine sends around a transition.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "comic/comic_transition.h"
#include "comic_test_support.h"

using namespace comictest;

namespace {

constexpr uint16_t kBackground = 0x7FFF;

uint16_t OldValue(int x, int y, int w) { return static_cast<uint16_t>((y * w + x) & 0x7FFF); }
uint16_t NewValue(int x, int y, int w) { return static_cast<uint16_t>(0x8000 | ((y * w + x) & 0x7FFF)); }

// A screen showing the old picture, and a transition of code whose new picture is drawn.
struct Bench {
  std::unique_ptr<CComicSurface> screen;
  CComicTransition t;
  int W, H;
  bool running = false;

  Bench(int code, int w, int h, int duration, int repeat, const tagComicZoomGeometry* zoom = nullptr)
      : screen(CComicSurface::Create(w, h)), W(w), H(h) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) screen->SetPixel(x, y, OldValue(x, y, w));
    }
    if (!t.Begin(screen.get(), code, duration, repeat, kBackground, zoom)) return;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) t.NewPicture()->SetPixel(x, y, NewValue(x, y, w));
    }
    running = t.PreparePass() != 0;
  }
  int Step() {
    int drew = 0;
    running = t.Step(&drew) != 0;
    return drew;
  }
  // '#' new, '.' old, 'b' background.
  std::string Picture() const {
    std::string s;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const uint16_t v = screen->Pixel(x, y);
        s += v == kBackground ? 'b' : ((v & 0x8000) ? '#' : '.');
      }
      s += '\n';
    }
    return s;
  }
};

tagComicZoomGeometry Zoom(int flags, int w, int h) {
  tagComicZoomGeometry z{};
  z.bValid = 1;
  z.nFlags = flags;
  z.nT1 = 300;
  z.nT2 = 200;
  const int r1[4] = {w / 4, h / 4, w / 2, h / 2};
  const int r2[4] = {0, 0, w / 2 + 1, h / 3};
  std::copy(r1, r1 + 4, z.r1);
  std::copy(r2, r2 + 4, z.r2);
  return z;
}

// Families that copy the new picture only to its own place.
bool InPlace(int c) {
  static const std::set<int> kCodes = {68, 57, 84, 80, 90, 89, 91, 92, 59, 63, 71, 75, 61, 65, 73, 77,
                                       119, 120, 121, 122, 87, 88, 13, 133, 14, 135, 15, 137, 16, 139, 6, 93,
                                       100, 134, 136, 138, 140, 94, 97, 50, 127, 128, 51, 145, 53, 54, 95, 96,
                                       55, 69, 81, 85, 62, 66, 74, 78};
  return kCodes.count(c) != 0;
}

}  // namespace

// The codes in eight ranges, so the ranges run side by side.
class EveryCode : public ::testing::TestWithParam<int> {};

TEST_P(EveryCode, SizesAndDurations) {
  const int sizes[][2] = {{64, 48}, {61, 47}, {1, 1}};
  for (int code = GetParam() * 32; code < GetParam() * 32 + 32; ++code) {
    const bool animates = CComicTransition::HasAnimation(code) != 0;
    const bool inPlace = InPlace(code);
    for (const auto& size : sizes) {
      const int W = size[0], H = size[1];
      for (int duration : {0, 100, 500, 1300}) {
        for (int repeat : {1, 2}) {
          SCOPED_TRACE(::testing::Message() << "code " << code << " " << W << "x" << H << " D " << duration
                                            << " repeat " << repeat);
          for (int zflags : {0x09, 0x1B, 0x24}) {
            if (code != 146 && zflags != 0x09) continue;
            tagComicZoomGeometry z = Zoom(zflags, W, H);
            Bench b(code, W, H, duration, repeat, &z);
            if (!animates) {
              ASSERT_FALSE(b.running);
              ASSERT_EQ(b.screen->Pixel(0, 0), OldValue(0, 0, W));
              continue;
            }
            ASSERT_TRUE(b.running);
            const int D = code == 146 ? 500 : duration;
            const int perPass = D / 80 + 2;
            int ticks = 0;
            std::vector<uint16_t> was(static_cast<size_t>(W) * H);
            int passTicks = 0;
            while (b.running && ticks < 1000) {
              if (inPlace) {
                for (int y = 0; y < H; ++y) std::copy(b.screen->Row(y), b.screen->Row(y) + W, &was[static_cast<size_t>(y) * W]);
              }
              b.Step();
              ++ticks;
              ++passTicks;
              // The last tick of a pass prepares the next one, whose first step starts from the old
              // picture again: only steps inside one pass keep what is new.
              const bool samePass = passTicks > 1 && passTicks < perPass;
              if (passTicks == perPass) passTicks = 0;
              for (int y = 0; y < H; ++y) {
                const uint16_t* row = b.screen->Row(y);
                for (int x = 0; x < W; ++x) {
                  const uint16_t v = row[x];
                  const bool old = !(v & 0x8000) && v < W * H;
                  if (!(old || (v & 0x8000) || v == kBackground)) FAIL() << x << "," << y;
                  if (!inPlace) continue;
                  // In place, a new pixel is its own, and once new it stays new for the rest of its pass.
                  if ((v & 0x8000) && v != NewValue(x, y, W)) FAIL() << "displaced at " << x << "," << y;
                  const uint16_t before = was[static_cast<size_t>(y) * W + x];
                  if (samePass && before == NewValue(x, y, W) && v != before) FAIL() << "lost at " << x << "," << y;
                }
              }
            }
            ASSERT_EQ(ticks, repeat * perPass);
            for (int y = 0; y < H; ++y) {
              for (int x = 0; x < W; ++x) ASSERT_EQ(b.screen->Pixel(x, y), NewValue(x, y, W));
            }
            ASSERT_EQ(b.t.NewPicture(), nullptr);  // surfaces released
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ComicTransition, EveryCode, ::testing::Range(0, 8));

TEST(ComicTransition, SlideTimesAndTheFinalCopy) {
  Bench b(7, 240, 320, 500, 1);
  std::vector<int> times;
  while (b.running) {
    b.Step();
    if (b.running) times.push_back(b.t.Time());
  }
  EXPECT_EQ(times, std::vector<int>({80, 160, 240, 320, 400, 480, 500}));
}

TEST(ComicTransition, BackgroundFirstOnlyForTheGivenCodes) {
  Bench fill(2, 16, 8, 500, 1);
  EXPECT_EQ(fill.screen->Pixel(15, 7), kBackground);
  Bench over(7, 16, 8, 500, 1);
  EXPECT_EQ(over.screen->Pixel(15, 7), OldValue(15, 7, 16));
  // The slide brings the new picture's right edge in from the left.
  over.Step();
  over.Step();
  const int b = 16 * 160 / 500;
  EXPECT_EQ(over.screen->Pixel(0, 3), NewValue(16 - b, 3, 16));
  EXPECT_EQ(over.screen->Pixel(b, 3), OldValue(b, 3, 16));
}

TEST(ComicTransition, RepeatStartsTheSecondPassFromTheOldPicture) {
  Bench b(87, 16, 32, 160, 2);
  int ticks = 0;
  bool sawOldAgain = false;
  while (b.running) {
    b.Step();
    ++ticks;
    if (ticks > 4 && b.running && b.screen->Pixel(0, 0) == NewValue(0, 0, 16)) sawOldAgain = true;
  }
  EXPECT_EQ(ticks, 8);
  EXPECT_TRUE(sawOldAgain);
}

TEST(ComicTransition, GrowingBoxCopiesOnlyTheNewBand) {
  Bench b(13, 240, 320, 400, 1);
  b.Step();
  for (int y = 0; y < 320; y += 7) {
    for (int x = 0; x < 240; x += 7) {
      const bool inBox = x < 48 && y < 64;
      ASSERT_EQ(b.screen->Pixel(x, y), inBox ? NewValue(x, y, 240) : kBackground) << x << "," << y;
    }
  }
  // Mark the first box: the second step must leave it alone and fill only the L-shaped band.
  b.screen->Fill(0, 0, 48, 64, 0x1234);
  b.Step();
  EXPECT_EQ(b.screen->Pixel(0, 0), 0x1234);
  EXPECT_EQ(b.screen->Pixel(47, 63), 0x1234);
  EXPECT_EQ(b.screen->Pixel(48, 0), NewValue(48, 0, 240));
  EXPECT_EQ(b.screen->Pixel(0, 64), NewValue(0, 64, 240));
  EXPECT_EQ(b.screen->Pixel(95, 127), NewValue(95, 127, 240));
  EXPECT_EQ(b.screen->Pixel(96, 0), kBackground);
  EXPECT_EQ(b.screen->Pixel(0, 128), kBackground);
}

TEST(ComicTransition, RandomBlocksLeaveFortyFourToTheFinalCopy) {
  Bench b(95, 240, 320, 400, 1);
  for (int i = 0; i < 5; ++i) b.Step();  // the last animated step, at T = D
  ASSERT_TRUE(b.running);
  int old = 0;
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 240; ++x) old += (b.screen->Pixel(x, y) & 0x8000) ? 0 : 1;
  }
  EXPECT_EQ(old, 44 * 16 * 16);
}

TEST(ComicTransition, CheckerboardFillsEvenCellsFirst) {
  // D = 5120 ms: each tick is one 64th.
  Bench b(127, 64, 64, 5120, 1);
  for (int i = 0; i < 32; ++i) b.Step();
  int even = 0, odd = 0;
  for (int k = 0; k < 8; ++k) {
    for (int c = 0; c < 8; ++c) {
      const bool isNew = (b.screen->Pixel(8 * c + 4, 8 * k + 4) & 0x8000) != 0;
      if (isNew) {
        ((k + c) % 2 == 0 ? even : odd) += 1;
      }
    }
  }
  EXPECT_EQ(even, 32);
  EXPECT_EQ(odd, 0);
}

TEST(ComicTransition, SwapAtHalfTime) {
  Bench b(141, 16, 4, 800, 1);
  for (int i = 0; i < 5; ++i) b.Step();  // T = 400 = D / 2
  ASSERT_EQ(b.t.Time(), 400);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(b.screen->Pixel(x, 1), OldValue(x + 8, 1, 16));  // old right half, left
  for (int x = 8; x < 16; ++x) EXPECT_EQ(b.screen->Pixel(x, 1), NewValue(x - 8, 1, 16));  // new left half, right
}

TEST(ComicTransition, FixedOrders) {
  const uint8_t* d = CComicTransition::DissolveOrder();
  EXPECT_EQ(std::vector<int>(d, d + 16),
            std::vector<int>({0, 36, 4, 32, 18, 54, 22, 50, 2, 38, 6, 34, 16, 52, 20, 48}));
  std::set<int> all(d, d + 64);
  EXPECT_EQ(all.size(), 64u);
  const uint8_t* s = CComicTransition::StripOrder();
  EXPECT_EQ(std::vector<int>(s, s + 10), std::vector<int>({52, 51, 61, 16, 9, 25, 21, 27, 45, 54}));
  EXPECT_EQ(std::set<int>(s, s + 70).size(), 70u);
  const uint16_t* k = CComicTransition::BlockOrder();
  EXPECT_EQ(std::vector<int>(k, k + 10), std::vector<int>({34, 40, 214, 151, 108, 147, 73, 97, 130, 77}));
  EXPECT_EQ(std::set<int>(k, k + 256).size(), 256u);
}

TEST(ComicTransition, ZoomShrinksTheWholeSubjectIntoItsRectangle) {
  tagComicZoomGeometry z{};
  z.bValid = 1;
  z.nFlags = 0x03;  // phase 1: toward the rectangle, the whole subject stretched into it
  z.nT1 = 400;
  z.nT2 = 0;
  const int r[4] = {8, 4, 16, 8};
  std::copy(r, r + 4, z.r1);
  Bench b(146, 32, 16, 0, 1, &z);
  for (int i = 0; i < 4; ++i) b.Step();  // T = 320 of 400
  // M = full + (R - full) * 320 / 400 = (6, 3, 32 - 12, 16 - 6): the old picture squeezed into it, the
  // background round it; view pixel (6 + i, 3 + j) shows old (i * 32 / 20, j * 16 / 10).
  EXPECT_EQ(b.screen->Pixel(5, 8), kBackground);
  EXPECT_EQ(b.screen->Pixel(6, 3), OldValue(0, 0, 32));
  EXPECT_EQ(b.screen->Pixel(25, 12), OldValue(30, 14, 32));
  EXPECT_EQ(b.screen->Pixel(26, 8), kBackground);
  EXPECT_EQ(b.screen->Pixel(25, 13), kBackground);
  // Without an entry there is no animation.
  tagComicZoomGeometry none{};
  Bench n(146, 32, 16, 500, 1, &none);
  EXPECT_FALSE(n.running);
}

// One step at half time (16 x 8 view, D = 800, after 5 ticks: T = 400, E' = 320), drawn by hand from the
// geometry of each family: '#' new picture, '.' old picture, 'b' page background.
TEST(ComicTransition, HandDrawnHalfSteps) {
  struct Golden {
    int code;
    const char* rows[8];
  };
  const Golden goldens[] = {
      {68, {"########........", "########........", "########........", "########........",
            "########........", "########........", "########........", "########........"}},
      {7, {"########........", "########........", "########........", "########........",
           "########........", "########........", "########........", "########........"}},
      {90, {"####........####", "####........####", "####........####", "####........####",
            "####........####", "####........####", "####........####", "####........####"}},
      {91, {"....########....", "....########....", "....########....", "....########....",
            "....########....", "....########....", "....########....", "....########...."}},
      {89, {"################", "################", "................", "................",
            "................", "................", "################", "################"}},
      {13, {"########bbbbbbbb", "########bbbbbbbb", "########bbbbbbbb", "########bbbbbbbb",
            "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb"}},
      {94, {"################", "################", "####........####", "####........####",
            "####........####", "####........####", "################", "################"}},
      {100, {"####........####", "####........####", "................", "................",
             "................", "................", "####........####", "####........####"}},
      {97, {"....########....", "....########....", "################", "################",
            "################", "################", "....########....", "....########...."}},
      {127, {"##..##..##..##..", "..##..##..##..##", "##..##..##..##..", "..##..##..##..##",
             "##..##..##..##..", "..##..##..##..##", "##..##..##..##..", "..##..##..##..##"}},
      {119, {"########........", "........########", "########........", "........########",
             "########........", "........########", "########........", "........########"}},
      {59, {"..............##", "............####", "..........######", "........########",
            "......##########", "....############", "..##############", "################"}},
      {129, {"####........####", "####........####", "####........####", "####........####",
             "####........####", "####........####", "####........####", "####........####"}},
      {141, {"........########", "........########", "........########", "........########",
             "........########", "........########", "........########", "........########"}},
  };
  for (const Golden& g : goldens) {
    SCOPED_TRACE(g.code);
    Bench b(g.code, 16, 8, 800, 1);
    for (int i = 0; i < 5; ++i) b.Step();
    std::string want;
    for (const char* row : g.rows) want += std::string(row) + "\n";
    EXPECT_EQ(b.Picture(), want);
  }
}

TEST(ComicTransition, SubtractRectPieces) {
  tagComicRect out[4];
  EXPECT_EQ(CComicTransition::SubtractRect({50, 50, 10, 10}, {0, 0, 20, 20}, out), 1);
  EXPECT_EQ(out[0].w, 20);
  ASSERT_EQ(CComicTransition::SubtractRect({5, 5, 10, 10}, {0, 0, 20, 20}, out), 4);
  EXPECT_EQ(std::vector<int>({out[0].x, out[0].y, out[0].w, out[0].h}), std::vector<int>({0, 0, 5, 20}));
  EXPECT_EQ(std::vector<int>({out[1].x, out[1].y, out[1].w, out[1].h}), std::vector<int>({15, 0, 5, 20}));
  EXPECT_EQ(std::vector<int>({out[2].x, out[2].y, out[2].w, out[2].h}), std::vector<int>({5, 0, 10, 5}));
  EXPECT_EQ(std::vector<int>({out[3].x, out[3].y, out[3].w, out[3].h}), std::vector<int>({5, 15, 10, 5}));
  EXPECT_EQ(CComicTransition::SubtractRect({0, 0, 20, 20}, {0, 0, 20, 20}, out), 0);
}

// ---- The engine around a transition --------------------------------------------------------------

TEST(ComicTransitionEngine, NoticesAroundATransition) {
  for (int code : {7, 1, 11, 0}) {
    SCOPED_TRACE(code);
    fixtures::QxComic c = fixtures::TransitionComic({code}, 16, 16, 3);
    EngineDriver d(16, 16);
    d.OpenFile(fixtures::BuildComic(c));
    d.Start();
    d.Tick();
    ComicSetNavigationKey(d.slot(), 40);
    d.Tick();
    if (code == 0) {
      EXPECT_TRUE(d.observer().transitions.empty());
      continue;
    }
    EXPECT_EQ(d.observer().transitions, std::vector<int>{0});
    int ticks = 0;
    while (d.observer().transitions.size() < 2 && ticks < 50) {
      d.Tick();
      ++ticks;
    }
    EXPECT_EQ(d.observer().transitions, std::vector<int>({0, 1}));
    EXPECT_EQ(ticks, code == 7 ? 300 / 80 + 2 + 1 : 1);
    EXPECT_EQ(ComicGetCurrentPage(d.slot()), 1);
  }
}

TEST(ComicTransitionEngine, GoingBackNeverAnimates) {
  fixtures::QxComic c = fixtures::TransitionComic({7, 7}, 16, 16, 3);
  EngineDriver d(16, 16);
  d.OpenFile(fixtures::BuildComic(c));
  ComicSetStartPage(d.slot(), 2);
  d.Start();
  d.Tick();  // the start page arrives with its transition
  for (int i = 0; i < 20 && d.observer().transitions.size() < 2; ++i) d.Tick();
  ASSERT_EQ(d.observer().transitions, std::vector<int>({0, 1}));
  d.observer().transitions.clear();
  ComicSetNavigationKey(d.slot(), 38);
  d.Tick();
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 1);
  EXPECT_TRUE(d.observer().transitions.empty());
  EXPECT_FALSE(d.engine()->m_transition.IsRunning());
}

TEST(ComicTransitionEngine, ZoomNeedsClassFourAndAnEntry) {
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    fixtures::QxComic c = fixtures::TransitionComic({146}, 32, 32, 1);
    c.version = static_cast<uint8_t>(version);
    c.minor = 3;
    EngineDriver d(32, 32);
    d.OpenFile(fixtures::BuildComic(c));
    d.Start();
    d.Tick();
    ComicSetNavigationKey(d.slot(), 40);
    d.Tick();
    EXPECT_EQ(d.engine()->m_transition.IsRunning(), version == 4 ? 1 : 0);
  }
  // An entry number whose offset is 0 runs nothing either.
  fixtures::QxComic c = fixtures::TransitionComic({146}, 32, 32, 0);
  EngineDriver d(32, 32);
  d.OpenFile(fixtures::BuildComic(c));
  d.Start();
  d.Tick();
  ComicSetNavigationKey(d.slot(), 40);
  d.Tick();
  EXPECT_FALSE(d.engine()->m_transition.IsRunning());
  EXPECT_EQ(d.observer().transitions, std::vector<int>{0});
}

// The page background outside a small picture is filled plainly (no outline), whatever the transition.
TEST(ComicTransitionEngine, BackgroundPiecesAreFilledWithoutAnOutline) {
  fixtures::QxComic c;
  fixtures::QxPage p = SolidPage(0x001F, 8, 8);
  p.red = 0xF8;
  c.pages = {p};
  EngineDriver d(16, 16);
  d.OpenFile(fixtures::BuildComic(c));
  d.Start();
  d.Tick();
  EXPECT_EQ(d.Painted(0, 0), 0x001F);
  EXPECT_EQ(d.Painted(8, 0), 0xF800);   // the edge of the right piece
  EXPECT_EQ(d.Painted(15, 15), 0xF800); // the corner of the view
  EXPECT_EQ(d.Painted(0, 8), 0xF800);
}

// The stretched copy against its definition: destination (dx + i, dy + j) takes source
// (sx + i * sw / dw, sy + j * sh / dh), for shrinking, growing and clipped rectangles, on every row
// path the processor has (pixel by pixel, 128-bit shuffles, 512-bit permutes) and surfaces narrower
// and wider than their vector windows.
TEST(ComicTransition, StretchCopyIsNearestNeighbour) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{97, 61}, Size{30, 9}, Size{480, 12}}) {
    const int W = size.w, H = size.h;
    std::unique_ptr<CComicSurface> src(CComicSurface::Create(W, H)), dst(CComicSurface::Create(W, H));
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) src->SetPixel(x, y, static_cast<uint16_t>(y * 1024 + x));
    }
    for (int level = 0; level <= 2; ++level) {
      LimitComicStretchForTest(level);
      uint32_t seed = 12345;
      auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
      };
      for (int round = 0; round < 300; ++round) {
        const int dx = next(W + 20) - 10, dy = next(H + 20) - 10, dw = 1 + next(2 * W), dh = 1 + next(2 * H);
        const int sx = next(W / 2), sy = next(H / 2), sw = 1 + next(W - sx), sh = 1 + next(H - sy);
        dst->FillAll(0xFFFF);
        ComicStretchCopy(dst.get(), dx, dy, dw, dh, src.get(), sx, sy, sw, sh);
        for (int y = 0; y < H; ++y) {
          for (int x = 0; x < W; ++x) {
            const int i = x - dx, j = y - dy;
            uint16_t want = 0xFFFF;
            if (i >= 0 && j >= 0 && i < dw && j < dh && i < W) {
              want = src->Pixel(sx + i * sw / dw, sy + j * sh / dh);
            }
            ASSERT_EQ(dst->Pixel(x, y), want) << W << "x" << H << " level " << level << " round " << round
                                              << " at " << x << "," << y;
          }
        }
      }
    }
    LimitComicStretchForTest(2);
  }
}

// Two copies at once give what the two give one after the other (the pixel-by-pixel path), whether
// their rectangles lie apart (rows interleaved), overlap, or one reads the destination.
TEST(ComicTransition, StretchCopyPairIsBothCopiesInOrder) {
  const int W = 160, H = 40;
  std::unique_ptr<CComicSurface> a(CComicSurface::Create(W, H)), b(CComicSurface::Create(W, H)),
      got(CComicSurface::Create(W, H)), want(CComicSurface::Create(W, H));
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      a->SetPixel(x, y, static_cast<uint16_t>(y * 256 + x));
      b->SetPixel(x, y, static_cast<uint16_t>(0x8000 + y * 256 + x));
    }
  }
  uint32_t seed = 777;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int round = 0; round < 300; ++round) {
    // Even rounds: the squeeze layout (side by side or one above the other); odd rounds: anywhere.
    const int split = 1 + next(W - 1);
    tagComicStretch first{0, 0, split, H, a.get(), 0, 0, W, H};
    tagComicStretch second{split, 0, W - split, H, b.get(), 0, 0, W, H};
    if (round % 2) {
      first = {next(W) - 20, next(H) - 10, 1 + next(2 * W), 1 + next(2 * H), a.get(), next(W / 2), next(H / 2),
               1 + next(W / 2), 1 + next(H / 2)};
      second = {next(W) - 20, next(H) - 10, 1 + next(2 * W), 1 + next(2 * H), b.get(), next(W / 2), next(H / 2),
                1 + next(W / 2), 1 + next(H / 2)};
    }
    const bool readsDestination = round % 10 == 5;
    if (readsDestination) second.src = got.get();
    for (CComicSurface* s : {got.get(), want.get()}) {
      for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) s->SetPixel(x, y, static_cast<uint16_t>(x * 3 + y));
      }
    }
    // A copy inside one surface has no one answer where it reads what it wrote: there the pair must
    // simply run the two copies in turn.
    LimitComicStretchForTest(readsDestination ? 2 : 0);
    for (const tagComicStretch& r : {first, second}) {
      const CComicSurface* src = r.src == got.get() ? want.get() : r.src;
      ComicStretchCopy(want.get(), r.dx, r.dy, r.dw, r.dh, src, r.sx, r.sy, r.sw, r.sh);
    }
    LimitComicStretchForTest(2);
    ComicStretchCopyPair(got.get(), first, second);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) ASSERT_EQ(got->Pixel(x, y), want->Pixel(x, y)) << round << " at " << x << "," << y;
    }
  }
}

// A layout record with a height of 0 scales no zoom rectangle (it would divide by it).
TEST(ComicTransitionEngine, ZoomWithAZeroLayoutHeight) {
  fixtures::QxComic c = fixtures::TransitionComic({146}, 32, 32, 1);
  c.layout = true;
  c.areaW = 32;
  c.areaH = 32;
  c.layoutW = 32;
  c.layoutH = 0;
  c.pages[1].anchors = {fixtures::QxAnchor{5, 5, 0}};
  EngineDriver d(32, 32);
  d.OpenFile(fixtures::BuildComic(c));
  d.Start();
  d.Tick();
  ComicSetNavigationKey(d.slot(), 40);
  d.Tick();
  ASSERT_TRUE(d.engine()->m_transition.IsRunning());
  d.Ticks(20);
  EXPECT_EQ(d.observer().transitions, std::vector<int>({0, 1}));
}
