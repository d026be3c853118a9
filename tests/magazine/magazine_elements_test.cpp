// Magazine elements: the byte stream reader, texts in every encoding, values, links, media references,
// hot spots, pages and the magazine info, each read from a generated file.
#include <memory>
#include <string>

#include "gfx/orvo_image.h"
#include "magazine_fixture.h"
#include "tools/fixtures/fixture_media.h"

using namespace fixtures;

TEST(ByteStreamReader, ShortReadMovesToEndAndLeavesTheDestination) {
  const uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56, 0xAB};
  ByteStreamReader r(bytes, sizeof bytes);
  uint16_t a = 0;
  uint32_t b = 0xDEADBEEF;
  // Values are little-endian: 34 12 reads as 0x1234. The next read wants four bytes and three are
  // left, so it keeps b as it was and moves to the end.
  r.ReadU16(a).ReadU32(b);
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, 0xDEADBEEFu) << "three bytes left: nothing is copied";
  EXPECT_TRUE(r.AtEnd());
  r.Rewind();
  int16_t s = 0;
  int8_t c = 0;
  // After the two skipped bytes, 78 56 gives 0x5678 and the last byte 0xAB becomes -85.
  r.Skip(2).ReadI16(s).ReadI8(c);
  EXPECT_EQ(s, 0x5678);
  EXPECT_EQ(c, static_cast<int8_t>(0xAB));
  // A skip beyond the five bytes stops at the end instead of running past the buffer.
  r.Rewind().Skip(100);
  EXPECT_TRUE(r.AtEnd());
}

namespace {

// GBK bytes of "中文".
const std::string kGbk("\xD6\xD0\xCE\xC4", 4);
const std::string kUtf8 = "中文";
const std::string kUtf16 = Utf16Le(u"中文");

// Builds the element for an index entry and takes ownership of it. Tests cast the result to the
// class that fits the type they gave the entry, since nothing here checks that cast.
std::unique_ptr<CMagazineElement> Make(CMagazineDocument& doc, uint16_t id) {
  return std::unique_ptr<CMagazineElement>(CreateMagazineElement(&doc, doc.FindEntry(id)));
}

}  // namespace

TEST_F(MagazineTest, TextsInEveryEncoding) {
  struct Case {
    uint16_t type;
    std::string payload;
    std::u16string text;
  };
  // The last case has 7 bytes, passed with an explicit length because of the zeros inside. Three
  // UTF-16 units fit, and the lone d at the end is dropped.
  const Case cases[] = {
      {1000, kGbk, u"中文"},        {1010, Gzip(kGbk), u"中文"},   {1400, kGbk, u"中文"},
      {1410, Gzip(kGbk), u"中文"},  {1100, kUtf16, u"中文"},      {1110, Gzip(kUtf16), u"中文"},
      {1200, kUtf8, u"中文"},       {1210, Gzip(kUtf8), u"中文"},  {1100, std::string("a\0b\0c\0d", 7), u"abc"},
  };
  QlBuilder q = Minimal();
  uint16_t id = 500;
  // The nine cases get ids 500 to 508 in order, which leaves 509 for the broken gzip text. The
  // second loop counts the same way to find them again.
  for (const Case& c : cases) q.Add(c.type, id++, c.payload);
  q.Add(1210, id, "not gzip at all");
  CMagazineDocument doc;
  ASSERT_EQ(OpenBytes(doc, q.Build()), 1);
  id = 500;
  for (const Case& c : cases) {
    auto e = Make(doc, id);
    ASSERT_NE(e, nullptr) << c.type;
    CMagText* t = static_cast<CMagText*>(e.get());
    EXPECT_EQ(t->GetText(), nullptr) << "texts are parsed on demand";
    EXPECT_EQ(e->Load(&doc), 1) << c.type;
    ASSERT_NE(t->GetText(), nullptr) << c.type;
    EXPECT_EQ(std::u16string(t->GetText()), c.text) << c.type << " id " << id;
    ++id;
  }
  auto bad = Make(doc, id);
  EXPECT_EQ(bad->Load(&doc), 0);
  EXPECT_EQ(static_cast<CMagText*>(bad.get())->GetText(), nullptr);
}

TEST_F(MagazineTest, ValuesLinksAndMediaReferences) {
  QlBuilder q = Minimal();
  q.Add(7001, 501, LeU32(0x01020304));
  q.Add(7003, 502, ValueStringPayload(0x33, u"abc") + "z");  // odd tail byte dropped
  q.Add(7002, 503, LeU16(0x8001));
  // These entries supply just a type. Their values come from the bytes given to ParseInline below,
  // the way a page passes an inline property.
  q.Add(9000, 504, "c").Add(9001, 505, "p").Add(9005, 506, "b").Add(9004, 507, "s").Add(9002, 508, "t");
  q.Add(2000, 510, EncodePng(3, 2, [](int, int) { return Rgb{255, 0, 0}; }));
  // The first byte, 7, ends up in m_nByte, and the three after it are the data.
  q.Add(2006, 511, "\x07xyz");
  q.Add(2001, 512, "FWS...");
  q.Add(3003, 513, SoundRefPayload(1, 7, 514)).Add(3000, 514, MakeWav({1, 2, 3}));
  q.Add(3003, 515, SoundRefPayload(0, 0, 516)).Add(3001, 516, "not playable");
  // Built by hand: loop 0 and delay 0, then an inline property where the other sounds have a
  // reference. The zero byte needs the counted constructor, as a "\0" literal would give an empty
  // string.
  q.Add(3003, 517, std::string(1, '\0') + LeU32(0) + PropInline(514, "x"));
  CMagazineDocument doc;
  ASSERT_EQ(OpenBytes(doc, q.Build()), 1);

  auto value = Make(doc, 501);
  // The value is there without a call to Load, unlike the texts, which stay null until loaded.
  EXPECT_EQ(static_cast<CMagValue*>(value.get())->m_nValue, 0x01020304u) << "eager";
  auto str = Make(doc, 502);
  EXPECT_EQ(static_cast<CMagValueString*>(str.get())->m_nByte, 0x33);
  EXPECT_EQ(std::u16string(static_cast<CMagValueString*>(str.get())->GetText()), u"abc");
  auto link = Make(doc, 503);
  // The link is stored signed, so 0x8001 is kept as -32767. PageId gives it back as the unsigned
  // id.
  EXPECT_EQ(static_cast<CMagPageLink*>(link.get())->PageId(), 0x8001);

  auto colour = Make(doc, 504);
  CMagColour* c = static_cast<CMagColour*>(colour.get());
  EXPECT_EQ(c->m_nType, 9000);
  c->ParseInline(reinterpret_cast<const uint8_t*>("\x11\x22\x33\x44"), 4, nullptr);
  EXPECT_EQ(c->m_nColour, 0x44112233u) << "b3 << 24 | b0 << 16 | b1 << 8 | b2";
  // Parsing again replaces the earlier colour: a short value resets it to 0 instead of keeping
  // 0x44112233.
  c->ParseInline(reinterpret_cast<const uint8_t*>("\x11\x22\x33"), 3, nullptr);
  EXPECT_EQ(c->m_nColour, 0u) << "three bytes give colour 0";

  auto pic = Make(doc, 505);
  const std::string pid = LeU16(510);
  EXPECT_EQ(pic->ParseInline(reinterpret_cast<const uint8_t*>(pid.data()), 2, nullptr), 1);
  CMagPicture* picture = static_cast<CMagPictureRef*>(pic.get())->m_pPicture;
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->m_pImage, nullptr);
  EXPECT_EQ(picture->m_pImage->Width(), 3);
  EXPECT_EQ(picture->m_pImage->Height(), 2);
  EXPECT_EQ(picture->m_pImage->DataAddress()[2], 255) << "red in the third byte";
  // A picture id takes two bytes, so one byte is refused.
  EXPECT_EQ(pic->ParseInline(reinterpret_cast<const uint8_t*>("\x01"), 1, nullptr), 0);

  auto bytes = Make(doc, 506);
  const std::string bid = LeU16(511);
  EXPECT_EQ(bytes->ParseInline(reinterpret_cast<const uint8_t*>(bid.data()), 2, nullptr), 1);
  CMagRawData* bd = static_cast<CMagDataRef*>(bytes.get())->m_pData;
  EXPECT_EQ(static_cast<CMagByteData*>(bd)->m_nByte, 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bd->m_pData), bd->m_nLength), "xyz");

  auto swf = Make(doc, 507);
  const std::string sid = LeU16(512);
  swf->ParseInline(reinterpret_cast<const uint8_t*>(sid.data()), 2, nullptr);
  // All six bytes count as data. This type has no leading byte to strip, unlike the 2006 entry
  // above.
  EXPECT_EQ(static_cast<CMagDataRef*>(swf.get())->m_pData->m_nLength, 6);

  auto tile = Make(doc, 508);
  const std::string groups = TileGroup(1, 2, 300) + TileGroup(3, 4, 301) + "\x05";
  // The stray byte at the end makes the result 0, yet both complete groups have been applied by
  // then. A result of 0 does not mean that nothing changed.
  EXPECT_EQ(tile->ParseInline(reinterpret_cast<const uint8_t*>(groups.data()), groups.size(), nullptr), 0);
  CMagTileRef* t = static_cast<CMagTileRef*>(tile.get());
  EXPECT_EQ(t->m_nRow, 3);
  EXPECT_EQ(t->m_nColumn, 4);
  EXPECT_EQ(t->m_nPictureId, 301) << "the last complete group stays";

  auto sound = Make(doc, 513);
  CMagSoundRef* s = static_cast<CMagSoundRef*>(sound.get());
  EXPECT_EQ(s->m_nLoop, 1);
  EXPECT_EQ(s->m_nStartDelay, 7u);
  ASSERT_NE(s->m_pSoundData, nullptr);
  uint8_t* raw = nullptr;
  uint32_t n = s->m_pSoundData->ReadRaw(&raw);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 4), "RIFF");
  EXPECT_EQ(n, MakeWav({1, 2, 3}).size());
  delete[] raw;
  // The temporary element lives until the end of the full statement, so its field can still be
  // read for the comparison.
  EXPECT_EQ(static_cast<CMagSoundRef*>(Make(doc, 515).get())->m_pSoundData, nullptr) << "3001 cannot be played";
  EXPECT_EQ(static_cast<CMagSoundRef*>(Make(doc, 517).get())->m_pSoundData, nullptr) << "kind 2 refused";
}

TEST_F(MagazineTest, PagePropertiesAndHotSpots) {
  QlBuilder q;
  q.Root(1).Add(10000, 1, PropRef(100)).Add(7000, 70, "l").Add(9000, 90, "c").Add(9000, 91, "c");
  q.Add(1200, 400, "text").Add(3003, 50, SoundRefPayload(0, 2, 51)).Add(3000, 51, "RIFF");
  q.Add(6011, 600, PropRef(50) + PropInline(91, "\x01\x02\x03\x04"));
  // The colour resolves, 999 has no entry, and the sound comes after it. The order shows that a
  // hot spot's list stops at the first unknown id.
  q.Add(6011, 601, PropRef(90) + PropRef(999) + PropRef(50));
  q.Add(2000, 250, "not a picture");
  const std::string page =
      PropInline(70, LeU16(0xFFFF)) + PropInline(70, LeU16(4)) + PropInline(70, LeU16(101)) +
      PropInline(70, LeU16(102)) +  // a fourth link replaces the next link
      PropInline(90, std::string("\x10\x20\x30\x00", 4)) + PropRef(50) +
      PropInline(600, HotSpotGroup(1, 1, 2, 2, 8001, 998) + HotSpotGroup(10, 20, 30, 40, 8001, 400)) +
      PropInline(601, HotSpotGroup(25, 35, 60, 70, 8002, 250)) + PropRef(999) + PropRef(400) +
      PropKind(3, 90) + PropInline(91, "\xFF\xFF\xFF\xFF");  // kind 3 ends the list
  q.Add(5001, 100, page);
  CMagazineDocument doc;
  ASSERT_EQ(OpenBytes(doc, q.Build()), 1);
  CMagazinePage* p = doc.GetCurrentPage();
  EXPECT_EQ(p->GetPreviousLink()->m_nValue, -1);
  EXPECT_EQ(p->GetNumberLink()->m_nValue, 4);
  EXPECT_EQ(p->GetNextLink()->m_nValue, 102);
  ASSERT_NE(p->GetMedia(), nullptr);
  // Bytes 10 20 30 00 give 0x00102030. Had parsing gone on past kind 3, the inline value for 91
  // would have replaced it with all ones.
  EXPECT_EQ(static_cast<CMagColour*>(p->GetMedia())->m_nColour, 0x00102030u) << "the list ended before 91";
  ASSERT_NE(p->GetSound(), nullptr);
  EXPECT_EQ(p->GetSound()->m_nStartDelay, 2u);
  ASSERT_EQ(p->HotSpotCount(), 2);

  CMagHotSpot* h0 = p->GetHotSpot(0, 0);
  int l, t, r, b;
  h0->GetRect(&l, &t, &r, &b);
  EXPECT_EQ(l, 10) << "the first group names an unknown id: the second one's rectangle";
  EXPECT_EQ(b, 40);
  ASSERT_TRUE(h0->HasTarget());
  EXPECT_EQ(h0->GetTarget()->EntryId(), 400);
  ASSERT_NE(h0->m_pSound, nullptr);
  ASSERT_NE(h0->m_pMedia, nullptr);
  // The element's own payload gives 01 02 03 04 for colour 91, and the fourth byte moves to the
  // top.
  EXPECT_EQ(static_cast<CMagColour*>(h0->m_pMedia)->m_nColour, 0x04010203u) << "inline given after Load";

  CMagHotSpot* h1 = p->GetHotSpot(1, 0);
  EXPECT_EQ(h1->GetAction(), 8002);
  EXPECT_EQ(h1->m_pSound, nullptr) << "parsing ended at the unresolved id";
  // Target 250 has a picture type, but its bytes do not decode, so the hot spot reports no
  // picture.
  EXPECT_FALSE(h1->HasPicture());

  // (30, 40) is the bottom right corner of the first rectangle and also lies inside the second,
  // which starts at (25, 35).
  EXPECT_EQ(p->HotSpotAt(30, 40), 0) << "edges belong to the rectangle; overlaps go to the first";
  EXPECT_EQ(p->HotSpotAt(60, 70), 1);
  EXPECT_EQ(p->HotSpotAt(61, 70), -1);
  // Neither the hit tests nor GetHotSpot(1, 0) moved the selection. A second argument of 1 does
  // move it, and an index out of range returns null and leaves it alone.
  EXPECT_EQ(p->GetSelectedHotSpot(), h0);
  EXPECT_EQ(p->GetHotSpot(1, 1), h1);
  EXPECT_EQ(p->GetSelectedHotSpot(), h1);
  EXPECT_EQ(p->GetHotSpot(5, 1), nullptr);
  EXPECT_EQ(p->GetSelectedHotSpot(), h1);
}

TEST_F(MagazineTest, InfoPropertiesAndDates) {
  struct DateCase {
    uint32_t value;
    std::u16string text;
  };
  // The date is read as ten decimal digits in pairs: 1103151230 is 11, 03, 15, 12, 30, with 2000
  // added to the first. The pairs are not checked against a calendar, so 4294967295 gives month 94
  // and minute 95.
  const DateCase dates[] = {{0, u"2000-00-00 00:00"}, {1103151230u, u"2011-03-15 12:30"}, {4294967295u, u"2042-94-96 72:95"}};
  for (const DateCase& d : dates) {
    QlBuilder q;
    q.Root(1);
    // The unknown id 999 stands before the page and the sound, and both are still expected below.
    // The info's list carries on past it, where a hot spot's list would stop.
    q.Add(10000, 1, PropInline(11, LeU32(d.value)) + PropKind(3, 12) + PropInline(12, "标题") +
                        PropInline(13, LeU32(77)) + PropInline(14, "abcd") + PropRef(250) + PropRef(999) +
                        PropRef(100) + PropRef(50));
    q.Add(10009, 11, "d").Add(10002, 12, "s").Add(10010, 13, "v").Add(10011, 14, "b").Add(2002, 250, "COVER");
    q.Add(3003, 50, SoundRefPayload(1, 3, 51)).Add(3000, 51, "RIFF").Add(5001, 100, PropRef(70)).Add(7000, 70, "l");
    CMagazineDocument doc;
    ASSERT_EQ(OpenBytes(doc, q.Build()), 1);
    const CMagazineInfo& info = doc.GetInfo();
    EXPECT_EQ(std::u16string(info.m_szDate), d.text);
    EXPECT_EQ(std::u16string(info.GetString(10002)), u"标题") << "kind 3 does not end the info's list";
    EXPECT_EQ(info.m_nValue, 77u);
    // The four bytes have no closing zero, so the length is given.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.m_aBytes), 4), "abcd");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.m_pCover), info.m_nCoverLength), "COVER");
    EXPECT_EQ(info.m_nFirstPageId, 100);
    ASSERT_NE(doc.GetBackgroundSound(), nullptr);
    EXPECT_EQ(doc.GetBackgroundSound()->m_nStartDelay, 3u);
  }
}
