// The comic container reader against good containers of every class and the hostile header table:
// what parses, what is refused with error 3, and that the engine survives every accepted one.
#include <gtest/gtest.h>

#include "comic/comic_container.h"
#include "comic_test_support.h"

using namespace comictest;
using fixtures::BuildComic;
using fixtures::QxComic;

namespace {

struct ErrorSink : RecordingObserver {};

}  // namespace

// Each table entry carries its bytes and a flag saying whether Parse should accept them. Refused
// entries end at the error check; accepted ones go on to an engine run where no result is
// asserted, so getting through the calls is the whole check.
TEST(ComicContainer, HostileHeadersAreRefusedOrSurvived) {
  for (const auto& h : fixtures::HostileComics()) {
    SCOPED_TRACE(h.name);
    ErrorSink sink;
    CComicContainer c(nullptr, &sink);
    // Parse sees at most COMIC_HEADER_BYTES, the same range the engine first asks of a streaming
    // host; a shorter entry is passed at its real length.
    const int len = static_cast<int>(std::min<size_t>(h.bytes.size(), COMIC_HEADER_BYTES));
    const int ok = c.Parse(reinterpret_cast<const uint8_t*>(h.bytes.data()), len);
    EXPECT_EQ(ok, h.parses ? 1 : 0);
    if (!h.parses) {
      // Comparing the whole vector demands exactly one report; the sink is made anew for each
      // entry, so no earlier error can leak in.
      EXPECT_EQ(sink.errors, std::vector<int>{EComicError_Format});
      continue;
    }
    // Every accepted container is shown page by page, frame by frame, without a fault.
    EngineDriver d(48, 40);
    d.OpenFile(h.bytes);
    d.Start();
    // Key 40 moves forward and key 38 back; each press gets its own tick because the engine acts
    // on the key while ticking.
    for (int i = 0; i < 80; ++i) {
      ComicSetNavigationKey(d.slot(), 40);
      d.Tick();
    }
    for (int i = 0; i < 20; ++i) {
      ComicSetNavigationKey(d.slot(), 38);
      d.Tick();
    }
    ComicGoToPage(d.slot(), 300);
    d.Ticks(3);
  }
}

// Only a page past the count is reported as an error; an absent page, the page equal to the count
// and a negative one just answer 0. With two pages, 2 is on the silent side and 3 on the reported
// side.
TEST(ComicContainer, PageRangesAndTheirLimits) {
  QxComic comic;
  comic.pages = {SolidPage(0xF800), SolidPage(0x07E0)};
  // The absent page still counts as a page, otherwise index 2 would already lie beyond the count.
  comic.pages[1].present = false;
  fixtures::QxLayout layout;
  const std::string bytes = BuildComic(comic, &layout);
  RecordingObserver sink;
  CComicContainer c(nullptr, &sink);
  ASSERT_EQ(c.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size())), 1);
  EXPECT_EQ(c.GetBase(), static_cast<int>(layout.base));
  int offset = 0, size = 0;
  ASSERT_EQ(c.GetPageRange(0, &offset, &size), 1);
  EXPECT_EQ(offset, static_cast<int>(layout.base));
  // Four bytes can be read at the offset, so it is a position within the whole file; substr would
  // throw if it lay past the end.
  EXPECT_EQ(bytes.substr(static_cast<size_t>(offset), 4).size(), 4u);
  EXPECT_EQ(c.GetPageRange(1, &offset, &size), 0);   // absent
  EXPECT_EQ(c.GetPageRange(2, &offset, &size), 0);   // page == count: looked up, no report
  EXPECT_EQ(c.GetPageRange(-1, &offset, &size), 0);  // negative: no report
  // This check must come before the call for page 3, since the sink keeps collecting errors.
  EXPECT_TRUE(sink.errors.empty());
  EXPECT_EQ(c.GetPageRange(3, &offset, &size), 0);   // beyond the count: error 3
  EXPECT_EQ(sink.errors, std::vector<int>{EComicError_Format});
}

TEST(ComicContainer, SettingsLayoutsAndDefaults) {
  struct Case {
    const char* name;
    bool first, magic;
    int sounds, noPause;
    int wantSounds, wantNoPause;
  };
  // Without the magic the stored bytes are ignored and the defaults come back, sounds 1 and
  // noPause 0. Those rows store 0 and 1, the opposite, so reading the bytes anyway would show up.
  const Case cases[] = {
      {"second layout", false, true, 0, 1, 0, 1},
      {"first layout", true, true, 0, 1, 0, 1},
      {"first layout allows", true, true, 1, 0, 1, 0},
      {"no magic: defaults", false, false, 0, 1, 1, 0},
      {"first layout without magic: defaults", true, false, 0, 1, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QxComic comic;
    comic.pages = {SolidPage(0xF800)};
    comic.firstSettingsLayout = k.first;
    comic.settingsMagic = k.magic;
    comic.soundsAllowed = static_cast<uint8_t>(k.sounds);
    comic.noPause = static_cast<uint8_t>(k.noPause);
    const std::string bytes = BuildComic(comic);
    CComicContainer c(nullptr, nullptr);
    ASSERT_EQ(c.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size())), 1);
    // No case expects -1, so an output that GetSettings leaves untouched fails the comparison.
    int sounds = -1, noPause = -1;
    c.GetSettings(&sounds, &noPause);
    EXPECT_EQ(sounds, k.wantSounds);
    EXPECT_EQ(noPause, k.wantNoPause);
  }
}

// The same record is requested at both versions, so only the version decides: 4 returns the stored
// 300x400 area and 120x160 layout, 3 falls back to the caller's 240x320 for both.
TEST(ComicContainer, LayoutRecordOnlyFromVersionFour) {
  for (int version : {3, 4}) {
    QxComic comic;
    comic.version = static_cast<uint8_t>(version);
    comic.pages = {SolidPage(0xF800)};
    comic.layout = true;
    comic.areaW = 300;
    comic.areaH = 400;
    comic.layoutW = 120;
    comic.layoutH = 160;
    const std::string bytes = BuildComic(comic);
    CComicContainer c(nullptr, nullptr);
    ASSERT_EQ(c.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size())), 1);
    int aw, ah, lw, lh;
    c.GetLayout(240, 320, &aw, &ah, &lw, &lh);
    if (version == 4) {
      EXPECT_EQ(std::vector<int>({aw, ah, lw, lh}), std::vector<int>({300, 400, 120, 160}));
    } else {
      EXPECT_EQ(std::vector<int>({aw, ah, lw, lh}), std::vector<int>({240, 320, 240, 320}));
    }
  }
}

// The same page is written for each class and read back, to pin down from which class on a field
// is delivered; below that class it must read 0.
TEST(ComicContainer, EveryClassReadsItsFrames) {
  struct Case {
    int version, minor, cls;
  };
  // The major version alone doesn't settle the class: 3.2 reads as class 2, 3.3 as class 3.
  for (const Case& k : {Case{1, 0, 1}, Case{2, 0, 2}, Case{3, 2, 2}, Case{3, 3, 3}, Case{4, 0, 4}}) {
    SCOPED_TRACE(k.version * 10 + k.minor);
    QxComic comic;
    comic.version = static_cast<uint8_t>(k.version);
    comic.minor = static_cast<uint8_t>(k.minor);
    comic.regions = {fixtures::QxRect{1, 2, 3, 4}};
    fixtures::QxPage page = SolidPage(0xF800);
    page.transition = 7;
    page.duration = 5;
    page.repeat = 1;
    page.overlays.push_back(fixtures::MakeSolidPng(4, 4, 0x001F));
    page.overlayPositions.push_back({-5, 9});
    fixtures::QxFrame f;
    f.x = -300;
    f.y = 1234;
    f.overlay = 1;
    f.scroll = 7;
    f.clip = 2;
    f.soundFlags = 0x20;
    f.effect = 9;
    f.effectParam = 0x1213;
    f.region = 1;
    f.delay = 4;
    // The frame under test comes second, so reading it depends on stepping over the first record
    // by the right size.
    page.frames = {fixtures::QxFrame{}, f};
    comic.pages = {SolidPage(0x07E0), page};
    const std::string bytes = BuildComic(comic);
    CComicContainer c(nullptr, nullptr);
    ASSERT_EQ(c.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size())), 1);
    EXPECT_EQ(c.GetClass(), k.cls);
    tagComicPageDesc d;
    ASSERT_EQ(c.ReadPageDescription(1, &d), 1);
    EXPECT_EQ(d.nFrameCount, 2);
    EXPECT_EQ(d.nOverlayCount, 1);
    EXPECT_EQ(d.nTransition, k.cls >= 2 ? 7 : 0);
    EXPECT_EQ(d.nRepeat, k.cls >= 4 ? 1 : 0);
    tagComicFrameRecord r;
    ASSERT_EQ(c.ReadFrame(d, 1, &r), 1);
    EXPECT_EQ(r.x, -300);
    EXPECT_EQ(r.y, 1234);
    EXPECT_EQ(r.nOverlay, 1);
    EXPECT_EQ(r.nScroll, 7);
    // Class 1 delivers the effect in a field of its own; the later classes use nEffect.
    EXPECT_EQ(k.cls == 1 ? r.nEffectI : r.nEffect, 9);
    EXPECT_EQ(r.nClip, k.cls >= 2 ? 2 : 0);
    // The parameter 0x1213 splits into low byte 0x13, expected from class 2 on, and high byte
    // 0x12, expected only in class 4.
    EXPECT_EQ(r.nParamLow, k.cls >= 2 ? 0x13 : 0);
    EXPECT_EQ(r.nParamHigh, k.cls >= 4 ? 0x12 : 0);
    EXPECT_EQ(r.nRegion, k.cls >= 3 ? 1 : 0);
    EXPECT_EQ(r.nDelay, k.cls >= 4 ? 4 : 0);
    EXPECT_EQ(c.RegionExists(1), k.cls >= 3 ? 1 : 0);
    EXPECT_EQ(c.RegionExists(2), 0);
    int x, y;
    ASSERT_EQ(c.ReadOverlayPosition(d, 1, &x, &y), 1);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 9);
    // Overlays count from 1 and frames from 0: with one overlay and two frames, 2 is the first
    // number past the end in both calls.
    EXPECT_EQ(c.ReadOverlayPosition(d, 2, &x, &y), 0);
    EXPECT_EQ(c.ReadFrame(d, 2, &r), 0);
  }
}
