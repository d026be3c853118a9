// The magazine file: opening (magics, index sizes, trailer, info, first page), page look-ups, links, and
// hostile files that must fail cleanly.
#include <climits>
#include <random>
#include <string>

#include "magazine_fixture.h"
#include "tools/fixtures/fixture_media.h"

using namespace fixtures;

namespace {

struct OpenCase {
  const char* name;
  // A plain function pointer takes only lambdas without captures, so an edit must work through its
  // two arguments. OpenTable calls it twice, once before the file is built and once after.
  void (*edit)(QlBuilder& q, std::string& bytes);
  int expected;
};

}  // namespace

TEST_F(MagazineTest, OpenTable) {
  const OpenCase cases[] = {
      {"magic 2000", [](QlBuilder&, std::string&) {}, 1},
      {"magic 2002", [](QlBuilder& q, std::string&) { q.Magic("qlbx2002"); }, 1},
      {"magic 2001", [](QlBuilder& q, std::string&) { q.Magic("qlbx2001"); }, 0},
      {"tag", [](QlBuilder& q, std::string&) { q.tag = "EXIT"; }, 0},
      {"size one entry short", [](QlBuilder& q, std::string&) { q.sizeField = 12 * 3 + 12 - 12; }, 0},
      {"size wraps: 5461 entries in 8 bytes", [](QlBuilder& q, std::string&) {
         // 12 * 5461 + 12 = 65544, which is 8 in 16 bits. A size check done in 16-bit arithmetic
         // would accept this header and then read far more entries than there are.
         q.countField = 5461;
         q.sizeField = 8;
       }, 0},
      {"size wraps below the head: 10922 entries in 4", [](QlBuilder& q, std::string&) {
         // 12 * 10922 + 12 = 131076, which wraps to 4, less than the 12 bytes that are counted
         // even without entries.
         q.countField = 10922;
         q.sizeField = 4;
       }, 0},
      {"no entries", [](QlBuilder& q, std::string&) {
         // A new builder replaces the one from Minimal, so the root still names info 1 but the
         // index is empty.
         q = QlBuilder();
         q.Root(1);
       }, 0},
      {"trailer", [](QlBuilder& q, std::string&) { q.trailer = 0x2424; }, 0},
      {"root info missing", [](QlBuilder& q, std::string&) { q.Root(2); }, 0},
      {"first page is not a page", [](QlBuilder& q, std::string&) { q.Entry(0).payload = PropRef(70); }, 0},
      {"file shorter than its header", [](QlBuilder&, std::string& b) { b.resize(300); }, 0},
      {"file ends inside the index", [](QlBuilder&, std::string& b) { b.resize(530); }, 0},
      {"page payload beyond the file", [](QlBuilder& q, std::string&) {
         // Entry 2 is page 100. A fixed place puts the given offset and length in the index as
         // they are, here far past the end of the file.
         q.Entry(2).fixedPlace = true;
         q.Entry(2).offset = 100000;
         q.Entry(2).length = 10;
       }, 0},
  };
  for (const OpenCase& c : cases) {
    QlBuilder q = Minimal();
    std::string ignored;
    // Edits of the builder take effect here, before Build. A resize works on the throwaway string
    // and changes nothing yet.
    c.edit(q, ignored);
    std::string bytes = q.Build();
    c.edit(q, bytes);  // edits of the built bytes; builder edits are repeated harmlessly
    CMagazineDocument doc;
    EXPECT_EQ(OpenBytes(doc, bytes), c.expected) << c.name;
    EXPECT_NE(doc.Path(), nullptr) << c.name << ": the path stays stored";
  }
}

TEST_F(MagazineTest, OpenReadsIndexAndHeaderAsWritten) {
  QlBuilder q = Minimal();
  q.Add(4000, 9, "xyz");
  CMagazineDocument doc;
  ASSERT_EQ(OpenBytes(doc, q.Build()), 1);
  ASSERT_EQ(doc.Index().Count(), 4);
  // Each entry takes 12 bytes and 12 more are counted on top, so four entries give 60.
  EXPECT_EQ(doc.Index().m_nIndexSize, 12 * 4 + 12);
  const MagazineIndexEntry* e = doc.FindEntry(9);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_nType, 4000);
  EXPECT_EQ(e->m_nLength, 3u);
  uint8_t* data = nullptr;
  // ReadRange allocates the buffer and passes it to the caller, who must release it with delete[].
  ASSERT_EQ(doc.ReadRange(e->m_nOffset, e->m_nLength, &data), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 3), "xyz");
  delete[] data;
  EXPECT_EQ(doc.RootInfoId(), 1);
  // The magic fills its 8 bytes with no closing zero, so the length has to be given.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(doc.Header().m_magic), 8), "qlbx2000");
}

TEST_F(MagazineTest, LookupsFirstIdWinsAndPageNumbers) {
  QlBuilder q = Minimal();
  // A page before the info's first page in index order, and a duplicate id after it.
  q.Add(5001, 200, PropInline(70, LeU16(0xFFFF)));
  q.Add(4000, 200, "dup");
  // Moving page 200 in front of page 100 in the index.
  QlBuilder r;
  r.Root(1).Add(10000, 1, PropRef(100)).Add(7000, 70, "l").Add(5001, 200, PropInline(70, LeU16(0xFFFF)));
  r.Add(5001, 100, PropInline(70, LeU16(0xFFFF))).Add(4000, 200, "dup");
  CMagazineDocument doc;
  ASSERT_EQ(OpenBytes(doc, r.Build()), 1);
  EXPECT_EQ(doc.GetCurrentPage()->EntryId(), 100) << "opens at the info's first page";
  // Only the two 5001 entries count as pages. The 4000 entry that shares id 200 does not.
  EXPECT_EQ(doc.GetPageCount(), 2);
  // Page numbers start at 1. Both 0 and one past the last give kNoMagazinePage.
  EXPECT_EQ(doc.GetPageId(0), kNoMagazinePage);
  EXPECT_EQ(doc.GetPageId(1), 200) << "index order, not the info's first page";
  EXPECT_EQ(doc.GetPageId(2), 100);
  EXPECT_EQ(doc.GetPageId(3), kNoMagazinePage);
  ASSERT_NE(doc.FindEntry(200), nullptr);
  EXPECT_EQ(doc.FindEntry(200)->m_nType, 5001) << "the first entry with an id wins";
  // LoadPage takes an entry id, while GetPageId takes a page number. The two must not be mixed.
  EXPECT_EQ(doc.LoadPage(200), 1);
  EXPECT_EQ(doc.LoadPage(70), 0) << "not a page";
  EXPECT_EQ(doc.LoadPage(999), 0);
}

TEST_F(MagazineTest, NoPages) {
  QlBuilder q;
  // The info names entry 2, which exists but has type 4000, so no first page is found and opening
  // fails. The look-ups below must still answer on that failed document.
  q.Root(1).Add(10000, 1, PropRef(2)).Add(4000, 2, "x");
  CMagazineDocument doc;
  EXPECT_EQ(OpenBytes(doc, q.Build()), 0);
  EXPECT_EQ(doc.GetPageCount(), 0);
  EXPECT_EQ(doc.GetPageId(1), kNoMagazinePage);
  EXPECT_EQ(doc.NextPage(), nullptr);
  EXPECT_EQ(doc.GetInfo().m_nFirstPageId, kNoMagazinePage);
}

TEST_F(MagazineTest, PageLinksAtTheEnds) {
  // Pages 100 -> 0x9000 -> (non-page 70). Ids above 0x7FFF still link although links are signed.
  QlBuilder q;
  q.Root(1).Add(10000, 1, PropRef(100)).Add(7000, 70, "l");
  // Links are told apart by position: previous, page number, next. Here that is none (-1), 0 and
  // 0x9000.
  q.Add(5001, 100, PropInline(70, LeU16(0xFFFF)) + PropInline(70, LeU16(0)) + PropInline(70, LeU16(0x9000)));
  // As a signed 16-bit link, 0x9000 is -28672. It must be turned back to unsigned before the index
  // is searched, and only 0xFFFF may mean no page.
  q.Add(5001, 0x9000, PropInline(70, LeU16(100)) + PropInline(70, LeU16(1)) + PropInline(70, LeU16(70)));
  q.Add(5001, 300, PropInline(70, LeU16(100)));  // only a previous link
  CMagazineDocument doc;
  ASSERT_EQ(OpenBytes(doc, q.Build()), 1);
  // The document keeps one page object and refills it on each turn. The pointer stays valid
  // through this test, but what it holds changes.
  CMagazinePage* p = doc.GetCurrentPage();
  EXPECT_TRUE(p->IsFirstPage());
  EXPECT_FALSE(p->IsLastPage());
  EXPECT_EQ(doc.PreviousPage(), nullptr) << "previous link holds -1";
  EXPECT_EQ(doc.GetCurrentPage()->EntryId(), 100) << "the current page stays loaded";
  ASSERT_NE(doc.GetCurrentPage()->GetPreviousLink(), nullptr);
  ASSERT_EQ(doc.NextPage(), p);
  EXPECT_EQ(p->EntryId(), 0x9000);
  EXPECT_EQ(p->GetNumberLink()->m_nValue, 1);
  // This failure differs from the one above. A link of -1 is refused before anything is touched,
  // while a link that is followed and fails has already emptied the page.
  EXPECT_EQ(doc.NextPage(), nullptr) << "link to an entry that is not a page";
  EXPECT_EQ(p->GetPreviousLink(), nullptr) << "and the current page is left empty";
  EXPECT_EQ(p->GetMedia(), nullptr);

  // A direct load fills the same object again after the failed turn, so the document stays usable.
  ASSERT_EQ(doc.LoadPage(300), 1);
  EXPECT_NE(p->GetPreviousLink(), nullptr);
  EXPECT_EQ(p->GetNumberLink(), nullptr);
  EXPECT_EQ(p->GetNextLink(), nullptr);
  // A missing next link does not make a page the last one, although NextPage has nowhere to go
  // from it either.
  EXPECT_FALSE(p->IsLastPage());
  EXPECT_EQ(doc.NextPage(), nullptr);
}

TEST_F(MagazineTest, HostileFilesFailCleanly) {
  struct Hostile {
    const char* name;
    std::string bytes;
    int opens;
  };
  // The order matters: the checks after the loop take cases[2] and cases[3] by position, so new
  // cases belong at the end.
  std::vector<Hostile> cases;
  {
    // A page naming itself as a property, and through a hot spot's target, many times.
    std::string self;
    // Each round adds one plain reference and one hot spot target leading back to page 100. A
    // loader that loaded such targets as full pages would recurse without end.
    for (int i = 0; i < 200; ++i) self += PropRef(100) + PropInline(600, HotSpotGroup(0, 0, 1, 1, 8101, 100));
    QlBuilder q = Minimal(self);
    q.Add(6011, 600, PropRef(100));
    cases.push_back({"self-referencing page", q.Build(), 1});
  }
  {
    // Two pages naming each other through hot spots.
    QlBuilder q = Minimal(PropInline(600, HotSpotGroup(0, 0, 1, 1, 8101, 101)));
    q.Add(5001, 101, PropInline(600, HotSpotGroup(0, 0, 1, 1, 8101, 100)));
    q.Add(6011, 600, PropRef(70));
    cases.push_back({"pages naming each other", q.Build(), 1});
  }
  {
    // The page reaches 300 through a tile group, 301 through a data reference and 302 directly, so
    // opening it touches each of these payloads.
    QlBuilder q = Minimal(PropInline(92, TileGroup(0, 0, 300)) + PropInline(95, LeU16(301)) + PropRef(302));
    q.Add(9002, 92, "t").Add(9005, 95, "d").Add(1210, 302, "z");
    q.Add(2003, 300, "1234567");  // JPEG 2000 payload shorter than its head
    q.Add(2006, 301, "");          // empty byte data
    // 4 GiB length and a length past the end of the file.
    q.Entry(q.Count() - 1).fixedPlace = true;
    q.Entry(q.Count() - 1).offset = 0;
    q.Entry(q.Count() - 1).length = 0;
    QlBuilder big = q;
    big.Add(2001, 303, "x");
    big.Entry(big.Count() - 1).fixedPlace = true;
    big.Entry(big.Count() - 1).offset = 600;
    // 600 + 0xFFFFFFFF is 599 in 32 bits, so an end computed that way would seem to lie inside the
    // file. The page does not name entry 303, and the magazine still opens.
    big.Entry(big.Count() - 1).length = 0xFFFFFFFFu;
    cases.push_back({"short, empty and huge payloads", big.Build(), 1});
  }
  {
    // A gzip member of 20 KB that inflates to 20 MiB: refused at the inflate cap.
    std::string bomb = Gzip(std::string(20u << 20, 'a'));
    QlBuilder q = Minimal();
    // The page does not refer to entry 400, so opening succeeds. The refusal shows only when the
    // text is loaded at the end of this test.
    q.Add(1210, 400, bomb);
    cases.push_back({"gzip bomb", q.Build(), 1});
  }
  for (const Hostile& c : cases) {
    CMagazineDocument doc;
    EXPECT_EQ(OpenBytes(doc, c.bytes), c.opens) << c.name;
  }
  // The payloads themselves.
  CMagazineDocument doc;
  ASSERT_EQ(OpenBytes(doc, cases[2].bytes), 1);
  CMagazinePage* p = doc.GetCurrentPage();
  ASSERT_NE(p->GetMedia(), nullptr);
  // The page names a tile first and a data reference after it. The later media property replaces
  // the earlier one.
  EXPECT_EQ(p->GetMedia()->m_nType, 9005);
  CMagDataRef* ref = static_cast<CMagDataRef*>(p->GetMedia());
  ASSERT_NE(ref->m_pData, nullptr);
  EXPECT_EQ(ref->m_pData->m_pData, nullptr) << "empty byte data stays empty";
  EXPECT_EQ(ref->m_pData->m_nLength, 0);
  CMagJp2Picture* pic = doc.FindTilePicture(300);
  ASSERT_NE(pic, nullptr) << "a picture that could not be staged is kept";
  EXPECT_EQ(pic->m_pszStagingPath, nullptr);
  // The pointer starts as a value that is not null, so finding null afterwards proves that
  // ReadRange set it on failure.
  uint8_t* data = reinterpret_cast<uint8_t*>(1);
  EXPECT_EQ(doc.ReadRange(600, 0xFFFFFFFFu, &data), 0u);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(doc.ReadRange(0, 0, &data), 0u);

  CMagazineDocument bomb;
  ASSERT_EQ(OpenBytes(bomb, cases[3].bytes), 1);
  CMagText text;
  // Bind ties a text made on the stack to its index entry, and Load then reads and inflates the
  // payload. When that fails, the text stays null.
  text.Bind(bomb.FindEntry(400), &bomb);
  EXPECT_EQ(text.Load(&bomb), 0);
  EXPECT_EQ(text.GetText(), nullptr);
}

TEST_F(MagazineTest, DemoMagazineOpensAtItsFirstPage) {
  CMagazineDocument doc;
  ASSERT_EQ(OpenBytes(doc, MakeDemoMagazine()), 1);
  EXPECT_EQ(doc.GetPageCount(), 4);
  const CMagazineInfo& info = doc.GetInfo();
  EXPECT_EQ(std::u16string(info.GetString(10002)), u"海风月刊");
  EXPECT_EQ(std::u16string(info.m_szDate), u"2024-03-15 12:30");
  ASSERT_NE(doc.GetBackgroundSound(), nullptr);
  ASSERT_NE(doc.GetBackgroundSound()->m_pSoundData, nullptr);
  EXPECT_EQ(doc.GetBackgroundSound()->m_nLoop, 1);
  // The first page's hot spots: text, zoom picture, video (its target holds the video's bytes), jump.
  CMagazinePage* first = doc.GetCurrentPage();
  ASSERT_EQ(first->HotSpotCount(), 4);
  // The second argument is 0, which fetches the hot spot without selecting it.
  CMagHotSpot* video = first->GetHotSpot(2, 0);
  EXPECT_EQ(video->GetAction(), 8003);
  ASSERT_NE(video->GetTarget(), nullptr);
  uint8_t* bytes = nullptr;
  const uint32_t n = video->GetTarget()->ReadRaw(&bytes);
  // An MP4-family file begins with a four-byte box size, so the box type and the brand are at
  // bytes 4 to 11.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), n).substr(4, 8), "ftyp3gp4");
  delete[] bytes;
  int turns = 0;
  while (doc.NextPage()) ++turns;
  // Four pages need three turns. The fourth NextPage returns null and ends the loop with the last
  // page still loaded, which the next check relies on.
  EXPECT_EQ(turns, 3);
  EXPECT_TRUE(doc.GetCurrentPage()->IsLastPage());
}

TEST_F(MagazineTest, MutatedMagazinesOpenOrFailWithoutHarm) {
  const std::string base = MakeDemoMagazine();
  // The seed is fixed and the standard defines this generator's output, so a failing round comes
  // back on each run.
  std::mt19937 rng(27);
  int opened = 0;
  for (int round = 0; round < 150; ++round) {
    std::string b = base;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      // Mostly the index and the small payloads after it, where a flip changes the structure.
      const size_t at = rng() % 2 ? 512 + rng() % 400 : rng() % b.size();
      b[at] = static_cast<char>(rng());
    }
    // Every seventh round, the first included, is also cut to a random length, which may be zero.
    if (round % 7 == 0) b.resize(rng() % b.size());
    CMagazineDocument doc;
    // A refusal is a valid outcome here. What the test looks for is a crash or a hang, so results
    // of the page loads below are not checked either.
    if (!OpenBytes(doc, b)) continue;
    ++opened;
    for (int n = 1; n <= doc.GetPageCount(); ++n) doc.LoadPage(doc.GetPageId(n));
    // A mutated chain may link a page to itself: walking back is bounded.
    for (int steps = 0; steps < 64 && doc.PreviousPage(); ++steps) {
    }
  }
  // Without this the test would still pass if each mutated file were refused at once and no page
  // code ran.
  EXPECT_GT(opened, 0);
}
