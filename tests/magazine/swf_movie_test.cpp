// The SWF movie subset: frame cycling, the display list, the dictionary, bit-packed records, and movies
// that must be refused or survive without harm.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "gfx/orvo_image.h"
#include "magazine/swf_movie.h"
#include "tools/fixtures/fixture_media.h"
#include "tools/fixtures/ql_builder.h"
#include "tools/fixtures/swf_builder.h"

using namespace fixtures;

namespace {

// Builds small movies in memory with SwfBuilder, plays them through CSwfMovie and compares the
// parsed state with the values written in. Movie holds the bytes, hooks up a FrameLog as listener,
// sets the data and reads the header in its constructor, so a test only has to call Step or
// NextFrame. Tags take effect as frames are stepped, which is why checks on the display list,
// dictionary and background follow a Step. Characters are cast by id, because the test knows which
// tag it wrote under that id.
struct FrameLog : ISwfFrameListener {
  int frames = 0;
  void RenderFrame() override { ++frames; }
};

// A movie over its own bytes, with a listener counting frames.
struct Movie {
  explicit Movie(std::string b) : bytes(std::move(b)) {
    movie.SetFrameListener(&log);
    movie.SetData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    header = movie.ReadHeader();
  }
  // Calls NextFrame and tells whether a frame was shown.
  bool Step() {
    // Exactly one RenderFrame must come from the call; none, as at the End, or two would both give
    // false.
    int before = log.frames;
    movie.NextFrame();
    return log.frames == before + 1;
  }
  // bytes and log are declared before movie, so they are destroyed after it and the pointers
  // handed over in the constructor stay valid for its whole life.
  std::string bytes;
  FrameLog log;
  CSwfMovie movie;
  int header = 0;
};

}  // namespace

TEST(SwfMovie, TwoFramesAndEndCycle) {
  SwfBuilder b(100, 80, 12);
  b.Background(0x11, 0x22, 0x33).ShowFrame().ShowFrame().End();
  Movie m(b.Build());
  ASSERT_EQ(m.header, 1);
  EXPECT_EQ(m.movie.m_nFrameRate, 12);
  // The header rectangle is in twips, 20 to a pixel: 100 * 20 = 2000 across and 80 * 20 = 1600
  // down.
  EXPECT_EQ(m.movie.m_frameRect.xmax, 2000);
  EXPECT_EQ(m.movie.m_frameRect.ymax, 1600);
  EXPECT_TRUE(m.Step());
  EXPECT_EQ(m.movie.m_nBackground, 0xFF112233u) << "RGB form";
  EXPECT_TRUE(m.Step());
  EXPECT_EQ(m.movie.m_nFramesShown, 2);
  EXPECT_FALSE(m.Step()) << "the third call meets the End";
  EXPECT_TRUE(m.movie.m_bEndReached);
  EXPECT_TRUE(m.Step()) << "the fourth shows frame 1 again";
  // The count restarted at the End, so the frame shown again is number 1, not 3.
  EXPECT_EQ(m.movie.m_nFramesShown, 1);
}

TEST(SwfMovie, HeaderRefusals) {
  SwfBuilder b(10, 10, 12);
  b.Background(1, 2, 3).ShowFrame();
  const std::string good = b.Build();
  // In the SWF format "CWS" marks a zlib-compressed body; only the first byte differs from the
  // good movie.
  std::string cws = good;
  cws[0] = 'C';
  struct Case {
    const char* name;
    std::string bytes;
    int usable;
  };
  const Case cases[] = {
      {"good", good, 1},
      {"compressed signature", cws, 0},
      {"file length 20", b.Build(20), 0},
      {"file length 21, the bytes shorter", good.substr(0, 12), 1},
      {"three bytes", "FWS", 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    // Refused movies are stepped as well, so NextFrame has to cope after a failed ReadHeader.
    Movie m(c.bytes);
    EXPECT_EQ(m.header, c.usable) << c.name;
    for (int i = 0; i < 3; ++i) m.movie.NextFrame();  // never reads past the bytes
  }
}

TEST(SwfMovie, DisplayListPlacementsAndRemovals) {
  SwfBuilder b(100, 100, 10);
  // The arguments are depth, character id (-1 for none), move flag, matrix flag and the
  // translation.
  b.PlaceObject2(2, 7, false, true, -30, 45);
  b.PlaceObject2(5, -1, true, true, 1, 1);  // move only, at an empty depth
  b.PlaceObject2(0, 8, false, false);       // depth 0 is refused
  b.ShowFrame();
  b.PlaceObject2(2, -1, true, true, 100, 200);
  b.ShowFrame();
  b.PlaceObject2(2, 9, true, false);        // replace: take out, then a new placement
  b.ShowFrame();
  // Depth 40 lies far beyond the two entries of the list, so that removal must do nothing.
  b.RemoveObject2(2).RemoveObject2(40);
  b.ShowFrame();
  b.End();
  Movie m(b.Build());
  ASSERT_TRUE(m.Step());
  ASSERT_EQ(m.movie.DisplayCount(), 2) << "extended with nulls up to depth 2; nothing at depth 5 or before 1";
  EXPECT_EQ(m.movie.PlacementAt(0), nullptr);
  // Depths count from 1 and the list from 0: depth 2 is entry 1.
  CSwfPlacement* p = m.movie.PlacementAt(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->characterId, 7);
  ASSERT_NE(p->matrix, nullptr);
  EXPECT_EQ(p->matrix->translateX, -30);
  EXPECT_EQ(p->matrix->translateY, 45);
  ASSERT_TRUE(m.Step());
  EXPECT_EQ(m.movie.PlacementAt(1)->matrix->translateX, 100) << "moved in place";
  EXPECT_EQ(m.movie.PlacementAt(1)->characterId, 7);
  ASSERT_TRUE(m.Step());
  EXPECT_EQ(m.movie.PlacementAt(1)->characterId, 9);
  // The replacing tag brought no matrix, and the old one (100, 200) must not be carried over.
  EXPECT_EQ(m.movie.PlacementAt(1)->matrix, nullptr);
  ASSERT_TRUE(m.Step());
  EXPECT_EQ(m.movie.PlacementAt(1), nullptr);
}

TEST(SwfMovie, DictionaryShapesBitmapsAndEditTexts) {
  const std::string jpeg = EncodeJpeg(8, 4, [](int, int) { return Rgb{0, 0, 255}; });
  SwfBuilder b(100, 100, 10);
  b.DefineBitsJpeg2(1, jpeg);
  b.DefineBitmapShape(2, 1, 160, 80, 254);  // 255 fill styles: the 16-bit count form
  SwfEditTextFields with;
  with.id = 3;
  with.text = "hello";
  with.r = 1;
  with.g = 2;
  with.b = 3;
  with.a = 4;
  b.DefineEditText(with);
  SwfEditTextFields without;
  without.id = 4;
  without.hasText = false;
  without.hasColour = false;
  b.DefineEditText(without);
  b.Tag(21, LeU16(5) + "\xFF\xD9");  // a bitmap tag too short to hold its 4 skipped bytes
  b.ShowFrame().End();
  Movie m(b.Build());
  ASSERT_TRUE(m.Step());
  EXPECT_EQ(m.movie.CharacterCount(), 5);
  CSwfBitmap* bitmap = static_cast<CSwfBitmap*>(m.movie.FindCharacter(1));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->kind, 21);
  ASSERT_NE(bitmap->image, nullptr);
  EXPECT_EQ(bitmap->image->Width(), 8);
  // The short bitmap tag still enters the dictionary, with an image object of width 0 instead of a
  // null pointer.
  EXPECT_EQ(static_cast<CSwfBitmap*>(m.movie.FindCharacter(5))->image->Width(), 0);

  CSwfShape* shape = static_cast<CSwfShape*>(m.movie.FindCharacter(2));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->bounds.xmax, 160);
  CSwfStyleGroup* g = static_cast<CSwfStyleGroup*>(shape->groups.GetAt(0));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->fillCount, 255);
  ASSERT_EQ(g->fills.GetCount(), 255);
  // The 254 other fills take indexes 0 to 253, so the bitmap fill is the last one.
  SwfFillStyle* last = static_cast<SwfFillStyle*>(g->fills.GetAt(254));
  EXPECT_EQ(last->type, 0x41);
  EXPECT_EQ(last->bitmapId, 1);
  // Matrix scales are 16.16 fixed point: a scale of 20 makes one bitmap pixel 20 twips, so the 8 x
  // 4 JPEG covers 160 x 80.
  EXPECT_EQ(last->matrix.scaleX, 20 << 16);
  EXPECT_EQ(static_cast<SwfFillStyle*>(g->fills.GetAt(3))->colour, 0xFF034080u);
  // Style change, four edges and the end record.
  ASSERT_EQ(g->records.GetCount(), 6);
  CSwfShapeRecord* change = static_cast<CSwfShapeRecord*>(g->records.GetAt(0));
  EXPECT_EQ(change->kind, CSwfShapeRecord::kStyleChange);
  // Fill numbers in shape records count from 1, with 0 for no fill: 255 means fills entry 254.
  EXPECT_EQ(change->fill0, 255u);
  CSwfShapeRecord* edge = static_cast<CSwfShapeRecord*>(g->records.GetAt(3));
  EXPECT_EQ(edge->kind, CSwfShapeRecord::kStraight);
  EXPECT_EQ(edge->dx, -160);
  EXPECT_EQ(static_cast<CSwfShapeRecord*>(g->records.GetAt(5))->kind, CSwfShapeRecord::kEnd);

  CSwfEditText* t = static_cast<CSwfEditText*>(m.movie.FindCharacter(3));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->HasText());
  EXPECT_TRUE(t->HasTextColor());
  EXPECT_FALSE(t->HasFont());
  EXPECT_STREQ(t->initialText, "hello");
  // Here red is the lowest byte and alpha the highest, unlike the background and the solid fills,
  // which hold 0xAARRGGBB.
  EXPECT_EQ(t->textColour, 0x04030201u) << "RGBA form";
  CSwfEditText* u = static_cast<CSwfEditText*>(m.movie.FindCharacter(4));
  EXPECT_FALSE(u->HasText());
  EXPECT_EQ(u->initialText, nullptr);
  // The name follows the optional fields, so it reads correctly only if the absent colour took no
  // bytes.
  EXPECT_STREQ(u->variableName, "v");

  // This call empties the dictionary, so the character pointers taken above must not be used after
  // it.
  EXPECT_FALSE(m.Step());
  EXPECT_EQ(m.movie.CharacterCount(), 0) << "the End clears the dictionary";
}

TEST(SwfMovie, TagLengthForms) {
  // The long form with a short length behaves like the short form; a length running past the movie,
  // or wrapping the position, ends it.
  SwfBuilder a(10, 10, 1);
  a.Tag(9, "\x01\x02\x03", true).ShowFrame();
  Movie ma(a.Build());
  ASSERT_TRUE(ma.Step());
  EXPECT_EQ(ma.movie.m_nBackground, 0xFF010203u);

  // Added to a 32-bit position, 0xFFFFFFF0 wraps to 16 bytes back; the other two simply run past
  // the end.
  for (uint32_t length : {0xFFFFFFF0u, 0x7FFFFFFFu, 1000u}) {
    SwfBuilder b(10, 10, 1);
    b.ShowFrame();
    std::string bytes = b.Build();
    // A tag header holds the code in its upper 10 bits and the length in the lower 6, where 63
    // announces a 32-bit length.
    bytes += LeU16((9 << 6) | 63) + LeU32(length) + "\x01\x02\x03";
    bytes += LeU16(1 << 6);
    const uint32_t total = static_cast<uint32_t>(bytes.size());
    // Bytes 4 to 7 hold the file length; without the new total the appended tags would lie outside
    // the stated movie.
    bytes.replace(4, 4, LeU32(total));
    Movie m(bytes);
    ASSERT_EQ(m.header, 1);
    EXPECT_TRUE(m.Step());
    EXPECT_FALSE(m.Step()) << length << ": the tag is treated as the End";
    // The colour bytes are present, but a tag with a bad length must not be applied at all.
    EXPECT_EQ(m.movie.m_nBackground, 0u);
  }
}

TEST(SwfMovie, TransformPointRoundsTowardMinusInfinity) {
  SwfMatrix half;
  half.scaleX = half.scaleY = 32768;  // 0.5
  half.translateX = 10;
  SwfPoint p = CSwfMovie::TransformPoint(&half, -3, 3);
  EXPECT_EQ(p.x, -2 + 10) << "-1.5 becomes -2";
  EXPECT_EQ(p.y, 1) << "1.5 becomes 1";
  SwfMatrix big;
  big.scaleX = 0x7FFFFFFF;
  // The product is close to 2^61; shifted down by 16 bits it is still about 2^45, far above the
  // 32-bit range.
  p = CSwfMovie::TransformPoint(&big, 0x40000000, 0);
  EXPECT_EQ(p.x, INT32_MAX) << "64-bit products, clamped";
  p = CSwfMovie::TransformPoint(nullptr, -41, 59);
  EXPECT_EQ(p.x, -41);
  // This division drops the fraction toward zero, unlike TransformPoint: -41 / 20 gives -2, not
  // -3, and 59 / 20 gives 2.
  SwfPoint px = CSwfMovie::TwipsToPixels(p);
  EXPECT_EQ(px.x, -2);
  EXPECT_EQ(px.y, 2);
}

TEST(SwfMovie, MutatedMoviesAreReadWithoutHarm) {
  const std::string base = MakeDemoMovie(4);
  // The fixed seed repeats the same 1500 movies on every run, so a failing round can be
  // reproduced.
  std::mt19937 rng(27);
  for (int round = 0; round < 1500; ++round) {
    std::string b = base;
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) b[rng() % b.size()] = static_cast<char>(rng());
    // The cut follows the edits because it may leave b empty, and the edits take a remainder by
    // b.size().
    if (round % 5 == 0) b.resize(rng() % b.size());
    Movie m(b);
    for (int i = 0; i < 8; ++i) m.movie.NextFrame();
  }
}
