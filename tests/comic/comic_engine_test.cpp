// The engine's life: handle functions on an empty slot, local and streamed sources, the prefetch
// window of the page cache, short supplies, start pages, errors and a close from inside an error.
#include <gtest/gtest.h>

#include "comic_test_support.h"

using namespace comictest;
using fixtures::BuildComic;
using fixtures::QxComic;

namespace {

QxComic Pages(int n, int w = 16, int h = 16) {
  QxComic c;
  for (int i = 0; i < n; ++i) c.pages.push_back(SolidPage(static_cast<uint16_t>(0x0841 * (i + 1)), w, h));
  return c;
}

}  // namespace

TEST(ComicEngine, EmptySlotAnswersDefaults) {
  void* cell = nullptr;
  void** slot = &cell;
  EXPECT_EQ(ComicGetPageCount(slot), -1);
  EXPECT_EQ(ComicGetCurrentPage(slot), -1);
  EXPECT_EQ(ComicIsPageReady(slot), 0);
  EXPECT_EQ(ComicIsRepaintDone(slot), 0);
  EXPECT_EQ(ComicSupplyPageData(slot, 0, reinterpret_cast<const uint8_t*>("abcd"), 4), 1);
  int count = 7, index = 7;
  ComicGetFrameInfo(slot, &count, &index);
  EXPECT_EQ(count, 7);
  ComicGoToPage(slot, 3);
  ComicSetNavigationKey(slot, 40);
  ComicPaint(slot, nullptr);
  EXPECT_EQ(cell, nullptr);
}

TEST(ComicEngine, OpenTwiceKeepsTheEngineAndSupplyBeforeStartStoresNothing) {
  EngineDriver d;
  CComicEngine* first = d.engine();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ComicOpen(d.slot(), nullptr, &d.observer(), 0, 0, 10, 10), 0);
  EXPECT_EQ(d.engine(), first);
  EXPECT_EQ(first->m_nViewW, 240);
  EXPECT_EQ(ComicSupplyPageData(d.slot(), 0, reinterpret_cast<const uint8_t*>("abcdef"), 6), -1);
  for (int i = 0; i < COMIC_PAGE_SLOTS; ++i) ASSERT_EQ(first->m_pSlotData[i], nullptr);
}

TEST(ComicEngine, LocalFileShowsTheStartPage) {
  EngineDriver d(32, 24);
  d.OpenFile(BuildComic(Pages(3, 32, 24)));
  ComicSetStartPage(d.slot(), 2);
  d.Start();
  EXPECT_EQ(ComicGetPageCount(d.slot()), 0);
  d.Tick();
  EXPECT_EQ(ComicGetPageCount(d.slot()), 3);
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 2);
  EXPECT_EQ(ComicIsPageReady(d.slot()), 1);
  EXPECT_EQ(d.Painted(5, 5), 0x0841 * 3);
  EXPECT_EQ(ComicIsRepaintDone(d.slot()), 1);
  EXPECT_TRUE(d.observer().ranges.empty());
}

TEST(ComicEngine, StartPageEqualToTheCountStartsAtZero) {
  EngineDriver d(16, 16);
  d.OpenFile(BuildComic(Pages(3)));
  ComicSetStartPage(d.slot(), 3);
  d.Start();
  d.Tick();
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 0);
}

TEST(ComicEngine, MissingFileIsErrorTwo) {
  EngineDriver d;
  ComicSetSource(d.slot(), u"\\comics\\none.qx", 1);
  d.Start();
  EXPECT_EQ(d.observer().errors, std::vector<int>{EComicError_Open});
  d.Ticks(3);
  EXPECT_EQ(ComicGetPageCount(d.slot()), 0);
}

TEST(ComicEngine, HeaderThatFailsIsFreedAndNoPageShows) {
  EngineDriver d;
  std::string bytes = BuildComic(Pages(2));
  fixtures::PutU32(&bytes, 0, 0);
  d.OpenFile(bytes);
  d.Start();
  d.Ticks(5);
  EXPECT_EQ(d.observer().errors, std::vector<int>{EComicError_Format});
  EXPECT_EQ(d.engine()->m_pSlotData[COMIC_HEADER_SLOT], nullptr);
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), -1);
  EXPECT_EQ(ComicIsPageReady(d.slot()), 0);
}

TEST(ComicEngine, GridOfNoTilesDrawsOnlyItsBackground) {
  QxComic c;
  fixtures::QxPage p;
  p.rows = 0;
  p.cols = 0;
  p.red = 0xF8;
  p.frames.push_back(fixtures::QxFrame{});
  p.clips.push_back(fixtures::MakeWav(10));  // a record needs a byte
  c.pages = {p};
  EngineDriver d(16, 16);
  d.OpenFile(BuildComic(c));
  d.Start();
  d.Tick();
  EXPECT_EQ(ComicIsPageReady(d.slot()), 1);
  EXPECT_EQ(d.Painted(0, 0), 0xF800);
  EXPECT_EQ(d.Painted(15, 15), 0xF800);
}

TEST(ComicEngine, UndecodableTileIsReportedAtEveryTry) {
  QxComic c = Pages(2);
  c.pages[1].tiles[0] = "no picture here";
  EngineDriver d(16, 16);
  d.OpenFile(BuildComic(c));
  ComicSetStartPage(d.slot(), 1);
  d.Start();
  d.Ticks(3);
  EXPECT_EQ(d.observer().errors, std::vector<int>({1, 1, 1}));
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), -1);
}

// The host closes the engine from inside its error report: the engine stops at once and is freed
// when the call it was in returns (the slot cell goes with it).
TEST(ComicEngine, CloseFromInsideTheErrorCallback) {
  QxComic c = Pages(2);
  c.pages[0].tiles[0] = "broken";
  auto* d = new EngineDriver(16, 16);
  d->OpenFile(BuildComic(c));
  void** slot = d->slot();
  int calls = 0;
  d->observer().onError = [&](int) {
    ++calls;
    ComicClose(slot);
    d->ForgetSlot();
  };
  d->Start();
  d->Tick();  // header, page 0 fails to decode, the host closes
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ComicLiveEngine(), nullptr);
  delete d;
}

TEST(ComicEngine, CloseFromInsideTheOpenErrorAtStart) {
  auto* d = new EngineDriver(16, 16);
  void** slot = d->slot();
  ComicSetSource(slot, u"\\nothing.qx", 1);
  d->observer().onError = [&](int) {
    ComicClose(slot);
    d->ForgetSlot();
  };
  d->Start();
  EXPECT_EQ(ComicLiveEngine(), nullptr);
  delete d;
}

// Streaming with a prefetch window of 2: the header range first, then the wanted page and the two after
// it, one request at a time; a jump forward releases the pages behind the window, a step back keeps
// the pages ahead.
TEST(ComicEngine, StreamedPrefetchWindow) {
  EngineDriver d(16, 16);
  QxComic comic = Pages(20);
  const std::string bytes = BuildComic(comic);
  d.OpenFile(bytes, 2);
  d.Start();
  auto& ranges = d.observer().ranges;
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_FALSE(ranges[0].notice);
  EXPECT_EQ(ranges[0].start, 0);
  EXPECT_EQ(ranges[0].end, COMIC_HEADER_BYTES);
  EXPECT_EQ(ranges[0].notCurrent, 0);
  EXPECT_EQ(d.observer().lastPath, u"\\comics\\book.qx");
  EXPECT_EQ(d.Supply(0, static_cast<int>(bytes.size())), 1);
  d.Tick();  // header
  EXPECT_EQ(ComicGetPageCount(d.slot()), 20);

  CComicEngine* e = d.engine();
  auto pageRange = [&](int page) {
    int offset = 0, size = 0;
    e->m_pContainer->GetPageRange(page, &offset, &size);
    return std::make_pair(offset, offset + size);
  };
  // Serve requests one tick at a time until the engine stops asking.
  auto serve = [&](int ticks) {
    std::vector<RangeCall> asked;
    for (int i = 0; i < ticks; ++i) {
      size_t before = ranges.size();
      d.Tick();
      for (size_t k = before; k < ranges.size(); ++k) {
        if (ranges[k].notice) continue;
        asked.push_back(ranges[k]);
        d.Supply(ranges[k].start, ranges[k].end);
      }
    }
    return asked;
  };
  std::vector<RangeCall> asked = serve(6);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 0);
  for (int p = 0; p < 3; ++p) ASSERT_NE(e->m_pSlotData[p], nullptr);

  ComicGoToPage(d.slot(), 10);
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 10);
  ranges.clear();
  d.Tick();  // the jump finds page 10 missing: it becomes the wanted page
  d.Tick();  // the prefetch step releases pages below 8 and asks for page 10
  for (int p = 0; p < 8; ++p) EXPECT_EQ(e->m_pSlotData[p], nullptr) << p;
  ASSERT_GE(ranges.size(), 2u);
  EXPECT_FALSE(ranges[0].notice);
  EXPECT_EQ(std::make_pair(ranges[0].start, ranges[0].end), pageRange(10));
  EXPECT_EQ(ranges[0].notCurrent, 0);
  EXPECT_TRUE(ranges[1].notice);  // the wanted page has no data yet
  // While it is missing, every tick repeats the notice; nothing else is asked while one is out.
  d.Tick();
  EXPECT_EQ(ranges.size(), 3u);
  EXPECT_TRUE(ranges[2].notice);
  d.Supply(ranges[0].start, ranges[0].end);
  ranges.clear();
  asked = serve(6);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(std::make_pair(asked[0].start, asked[0].end), pageRange(11));
  EXPECT_EQ(asked[0].notCurrent, 1);
  EXPECT_EQ(std::make_pair(asked[1].start, asked[1].end), pageRange(12));
  EXPECT_EQ(asked[1].notCurrent, 1);
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 10);

  // Back to page 9: it is fetched, and pages 11 and 12 stay.
  ComicSetNavigationKey(d.slot(), 38);
  ranges.clear();
  asked = serve(6);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(std::make_pair(asked[0].start, asked[0].end), pageRange(9));
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 9);
  EXPECT_NE(e->m_pSlotData[11], nullptr);
  EXPECT_NE(e->m_pSlotData[12], nullptr);
}

TEST(ComicEngine, ShortSupplyEmptiesTheSlotAndTheRangeIsAskedAgain) {
  EngineDriver d(16, 16);
  const std::string bytes = BuildComic(Pages(3));
  d.OpenFile(bytes, 2);
  ComicSetPrefetchCount(d.slot(), 0);
  d.Start();
  d.Supply(0, static_cast<int>(bytes.size()));
  d.Tick();
  auto& ranges = d.observer().ranges;
  ranges.clear();
  d.Tick();
  ASSERT_FALSE(ranges.empty());
  const RangeCall first = ranges[0];
  EXPECT_EQ(ComicSupplyPageData(d.slot(), 0, reinterpret_cast<const uint8_t*>("abc"), 3), -1);
  EXPECT_EQ(d.engine()->m_pSlotData[0], nullptr);
  ranges.clear();
  d.Tick();
  ASSERT_FALSE(ranges.empty());
  EXPECT_EQ(ranges[0].start, first.start);
  EXPECT_EQ(ranges[0].end, first.end);
  // A short header answer is asked for again too.
  EngineDriver h(16, 16);
  h.OpenFile(bytes, 2);
  h.Start();
  EXPECT_EQ(ComicSupplyPageData(h.slot(), 0, reinterpret_cast<const uint8_t*>("ab"), 2), -1);
  h.observer().ranges.clear();
  h.Tick();
  ASSERT_EQ(h.observer().ranges.size(), 1u);
  EXPECT_EQ(h.observer().ranges[0].end, COMIC_HEADER_BYTES);
}

// A host that cancels the outstanding request and reports it at once (no data, from inside the
// request) makes no request loop: the range is asked again at the next tick.
TEST(ComicEngine, SynchronousEmptyAnswerMakesNoLoop) {
  EngineDriver d(16, 16);
  const std::string bytes = BuildComic(Pages(3));
  d.OpenFile(bytes, 2);
  d.Start();
  d.Supply(0, static_cast<int>(bytes.size()));
  d.Tick();
  int inside = 0;
  d.observer().onRange = [&](const char16_t* path, int, int) {
    if (!path) return;
    ++inside;
    ComicSupplyPageData(d.slot(), 0, nullptr, 0);
  };
  d.Tick();
  EXPECT_EQ(inside, 1);
  d.Tick();
  EXPECT_EQ(inside, 2);
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), -1);
}

TEST(ComicEngine, PagesFromFiveHundredOnAreNeverAsked) {
  EngineDriver d(16, 16);
  QxComic c = Pages(2);
  c.pageCount = 700;
  const std::string bytes = BuildComic(c);
  d.OpenFile(bytes, 2);
  ComicSetStartPage(d.slot(), 498);
  ComicSetPrefetchCount(d.slot(), 5);
  d.Start();
  d.Supply(0, static_cast<int>(bytes.size()));
  d.Tick();
  d.observer().ranges.clear();
  ComicGoToPage(d.slot(), 600);
  d.Ticks(5);
  for (const RangeCall& r : d.observer().ranges) EXPECT_TRUE(r.notice);
  EXPECT_NE(ComicGetCurrentPage(d.slot()), 600);
}

TEST(ComicEngine, PauseHoldsTicksAfterTheHeader) {
  EngineDriver d(16, 16);
  d.OpenFile(BuildComic(Pages(3)));
  ComicPause(d.slot());
  d.Start();
  d.Tick();  // the header still loads and the first page shows in local mode
  EXPECT_EQ(ComicGetPageCount(d.slot()), 3);
  ComicSetNavigationKey(d.slot(), 40);
  d.Ticks(3);
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 0);
  ComicResume(d.slot());
  d.Ticks(2);
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 1);
}

// A local file cut short inside a page record: that page is a format error, never a half-read record.
TEST(ComicEngine, TruncatedRecordIsAFormatError) {
  QxComic c = Pages(2);
  fixtures::QxLayout layout;
  std::string bytes = BuildComic(c, &layout);
  bytes.resize(bytes.size() - 10);
  EngineDriver d(16, 16);
  d.OpenFile(bytes);
  d.Start();
  d.Tick();
  ASSERT_EQ(ComicGetCurrentPage(d.slot()), 0);
  ComicSetNavigationKey(d.slot(), 40);
  d.Tick();
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 0);
  EXPECT_EQ(d.observer().errors, std::vector<int>{EComicError_Format});
  EXPECT_EQ(d.engine()->m_pSlotData[1], nullptr);
}
