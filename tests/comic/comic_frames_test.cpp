// Frames and navigation: anchors, scroll timing, timed frames, frame delays, automatic advance and the
// page flags that stop turning; frame effects, vibration and sound clips through recording services.
#include <gtest/gtest.h>

#include "comic_test_support.h"

using namespace comictest;
using fixtures::BuildComic;
using fixtures::QxComic;
using fixtures::QxFrame;
using fixtures::QxPage;

namespace {

// A picture whose row y has the colour y (so a vertical shift shows in any column).
std::string RowsPicture(int w, int h) {
  // The row number is stored five bits up, so a test gets it back from a painted pixel with a
  // right shift by 5: row 10 is stored as 320.
  return fixtures::MakePng(w, h, [](int, int y) { return static_cast<uint16_t>(y << 5); });
}

QxPage FramesPage(int frames, int w = 16, int h = 16) {
  QxPage p;
  p.tiles.push_back(RowsPicture(w, h));
  p.frames.assign(static_cast<size_t>(frames), QxFrame{});
  return p;
}

// Opens the comic locally, shows page 0 and settles.
void Open(EngineDriver& d, const QxComic& c) {
  d.OpenFile(BuildComic(c));
  d.Start();
  d.Tick();
  ASSERT_EQ(ComicGetCurrentPage(d.slot()), 0);
}

// The key is acted on in the tick run here, so on return the clock is 40 ms further and a repaint
// the engine asked for has been painted.
void Key(EngineDriver& d, int key) {
  ComicSetNavigationKey(d.slot(), key);
  d.Tick();
}

}  // namespace

// The arguments are screen size, object position and size, area position and size, then the mode.
// Results are view positions on one axis, and they turn negative when the view begins before the
// origin.
TEST(ComicFrames, AxisRuleExamples) {
  // Object as large as the screen: the screen is centred on it.
  EXPECT_EQ(CComicEngine::PlaceOnAxis(240, 50, 240, 50, 100, 0), 50);
  // The object rule comes before the area rule: mode 2 with this area of 100 would otherwise give
  // 10 + 100 - 320 = -210.
  EXPECT_EQ(CComicEngine::PlaceOnAxis(320, 10, 320, 10, 100, 2), 10);
  // Area at least the screen: centred on the object, kept inside the area.
  EXPECT_EQ(CComicEngine::PlaceOnAxis(240, 50, 100, 0, 300, 0), 0);
  // The object's centre is 250 + 50 = 300, which asks for 300 - 120 = 180, but the view may start
  // no later than 300 - 240 = 60. In the case before, 100 - 120 = -20 is raised to 0 in the same
  // way.
  EXPECT_EQ(CComicEngine::PlaceOnAxis(240, 250, 100, 0, 300, 0), 60);
  // Smaller area, mode 2: its far edge.
  EXPECT_EQ(CComicEngine::PlaceOnAxis(240, 50, 100, 10, 200, 2), -30);
}

TEST(ComicFrames, NineAnchorTypes) {
  // Screen 240 x 320, layout 100 x 80, area 200 x 300 at the frame position (50, 60).
  QxComic c;
  c.layout = true;
  c.areaW = 200;
  c.areaH = 300;
  c.layoutW = 100;
  c.layoutH = 80;
  QxPage p = FramesPage(10);
  for (int t = 0; t < 10; ++t) {
    p.frames[t].x = 50;
    p.frames[t].y = 60;
    p.anchors.push_back(fixtures::QxAnchor{0, 0, static_cast<uint8_t>(t)});
  }
  c.pages = {p};
  EngineDriver d(240, 320);
  Open(d, c);
  // The area is smaller than the screen, so x is 0 at the near edge, (200 - 240) / 2 = -20 centred
  // and 200 - 240 = -40 at the far edge; y is 0, -10 or -20 likewise. The tenth entry, type 9,
  // gives the same place as type 4.
  const int want[10][2] = {{-20, -10}, {-40, -10}, {-40, 0}, {-20, 0}, {0, 0},
                           {0, -10},   {0, -20},   {-20, -20}, {-40, -20}, {0, 0}};
  CComicEngine* e = d.engine();
  for (int t = 0; t < 10; ++t) {
    SCOPED_TRACE(t);
    ASSERT_EQ(e->SetFrame(t, 0), 1);
    EXPECT_EQ(e->m_nAnchorX, want[t][0]);
    EXPECT_EQ(e->m_nAnchorY, want[t][1]);
    // The anchor is relative to the frame, so type 1 ends at 50 - 40 = 10 across and 60 - 10 = 50
    // down.
    EXPECT_EQ(e->m_nTargetX, 50 + want[t][0]);
    EXPECT_EQ(e->m_nTargetY, 60 + want[t][1]);
  }
}

TEST(ComicFrames, ScrollStepsOnePerPaintedPicture) {
  QxComic c;
  QxPage p = FramesPage(2, 400, 16);
  p.frames[0].scroll = 3;
  p.frames[1].x = 100;
  c.pages = {p};
  EngineDriver d(100, 16);
  Open(d, c);
  CComicEngine* e = d.engine();
  Key(d, 40);  // starts the scroll
  EXPECT_EQ(e->m_bScrolling, 1);
  std::vector<int> xs;
  for (int i = 0; i < 6; ++i) {
    d.Tick();
    xs.push_back(e->m_nViewX);
  }
  // The view covers the 100 pixels in five steps of 20, and the sixth tick shows that it stays on
  // the target.
  EXPECT_EQ(xs, std::vector<int>({20, 40, 60, 80, 100, 100}));
  EXPECT_EQ(e->m_bScrolling, 0);
  // Back again: one step, then none until the picture is painted.
  Key(d, 38);
  // ComicRunTick is called directly here because the driver's Tick would paint after each repaint
  // request. The clock stands still too, so the second call is held back by the missing paint
  // alone.
  ComicRunTick(d.slot());
  EXPECT_EQ(e->m_nViewX, 80);
  ComicRunTick(d.slot());
  EXPECT_EQ(e->m_nViewX, 80);
  d.Paint();
  ComicRunTick(d.slot());
  EXPECT_EQ(e->m_nViewX, 60);
}

// Frames 2 and 3 carry different scroll values, so the duration tells which one was used: 3 gives
// 300 ms, while 9 would give 900. The lower-numbered frame decides in both directions.
TEST(ComicFrames, PassageBetweenTwoFramesTakesTheFirstOnesScrollTime) {
  QxComic c;
  QxPage p = FramesPage(4, 400, 16);
  p.frames[2].scroll = 3;
  p.frames[3].scroll = 9;
  p.frames[3].x = 100;
  c.pages = {p};
  EngineDriver d(100, 16);
  Open(d, c);
  CComicEngine* e = d.engine();
  Key(d, 40);
  Key(d, 40);
  EXPECT_EQ(e->m_nCurrentFrame, 2);
  Key(d, 40);
  EXPECT_EQ(e->m_nScrollDuration, 300);
  // Six ticks bring the 100-pixel scroll to its end before the key back is sent.
  d.Ticks(6);
  Key(d, 38);
  EXPECT_EQ(e->m_nCurrentFrame, 2);
  EXPECT_EQ(e->m_nScrollDuration, 300);
}

TEST(ComicFrames, TimedFramesAndTheBackRule) {
  QxComic c;
  QxPage p = FramesPage(4);
  // With this page flag the middle frames pass without a key, each after its own scroll time.
  p.flags = 0x02;
  for (auto& f : p.frames) f.scroll = 1;  // 100 ms per timed frame
  c.pages = {p};
  EngineDriver d(16, 16);
  Open(d, c);
  CComicEngine* e = d.engine();
  Key(d, 40);
  ASSERT_EQ(e->m_nCurrentFrame, 1);
  // Key has already run the tick that entered frame 1, so this is the moment of arrival. After 40
  // and 80 ms the frame still stands, and 120 is the first multiple of 40 above 100.
  const uint32_t entered = d.now();
  while (e->m_nCurrentFrame == 1) d.Tick();
  EXPECT_EQ(d.now() - entered, 120u);  // the first tick more than 100 ms later
  while (e->m_nCurrentFrame == 2) d.Tick();
  EXPECT_EQ(e->m_nCurrentFrame, 3);
  // Going back from frame 3 skips the timed frames 2 and 1 and lands on frame 0.
  Key(d, 38);
  EXPECT_EQ(e->m_nCurrentFrame, 0);
}

TEST(ComicFrames, FrameDelayTurnsOnItsOwn) {
  QxComic c;
  QxPage p = FramesPage(3);
  p.frames[0].delay = 2;
  c.pages = {p};
  EngineDriver d(16, 16);
  Open(d, c);
  CComicEngine* e = d.engine();
  int ticks = 0;
  // The limit of 20 ticks ends the loop if the frame does not turn.
  while (e->m_nCurrentFrame == 0 && ticks < 20) {
    d.Tick();
    ++ticks;
  }
  // Five ticks of 40 ms make 200 ms, which is the delay of 2 counted in tenths of a second.
  EXPECT_EQ(ticks, 5);
}

TEST(ComicFrames, PageFlagsThatStopTurning) {
  struct Case {
    const char* name;
    int flags;
    int key;
    int startPage;
    int wantPage;
  };
  const Case cases[] = {
      {"next", 0, 40, 0, 1},
      {"no turning forward 0x08", 0x08, 40, 0, 0},
      {"no turning forward 0x10", 0x10, 40, 0, 0},
      {"last page", 0, 40, 2, 2},
      {"back", 0, 38, 1, 0},
      {"no turning back 0x04", 0x04, 38, 1, 1},
      {"first page", 0, 38, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QxComic c;
    // With a single frame on each page, a key in either direction must leave the page or do
    // nothing.
    c.pages = {FramesPage(1), FramesPage(1), FramesPage(1)};
    // All pages get the same flags, so the result does not depend on whether the page left or the
    // page entered is asked.
    for (auto& p : c.pages) p.flags = static_cast<uint8_t>(k.flags);
    EngineDriver d(16, 16);
    d.OpenFile(BuildComic(c));
    ComicSetStartPage(d.slot(), k.startPage);
    d.Start();
    d.Tick();
    Key(d, k.key);
    // One more tick shows that a refused turn does not happen late either.
    d.Tick();
    EXPECT_EQ(ComicGetCurrentPage(d.slot()), k.wantPage);
  }
}

TEST(ComicFrames, BackwardLandsOnThePreviousPagesLastFrame) {
  QxComic c;
  c.pages = {FramesPage(3), FramesPage(2)};
  EngineDriver d(16, 16);
  d.OpenFile(BuildComic(c));
  ComicSetStartPage(d.slot(), 1);
  d.Start();
  d.Tick();
  Key(d, 38);
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 0);
  // Page 0 has three frames, so its last one has index 2.
  EXPECT_EQ(d.engine()->m_nCurrentFrame, 2);
}

TEST(ComicFrames, AutomaticAdvanceOverridesKeys) {
  QxComic c;
  c.pages = {FramesPage(10)};
  EngineDriver d(16, 16);
  d.OpenFile(BuildComic(c));
  // The interval is in seconds: 2 s are 50 ticks of 40 ms, hence the turns at ticks 50 and 100.
  // The key at tick 20 neither moves the frame nor restarts the count.
  ComicSetAutoPlay(d.slot(), 1, 2);
  d.Start();
  d.Tick();
  CComicEngine* e = d.engine();
  std::vector<int> turns;
  for (int t = 1; t <= 120; ++t) {
    if (t == 20) ComicSetNavigationKey(d.slot(), 38);  // ignored
    const int before = e->m_nCurrentFrame;
    d.Tick();
    if (e->m_nCurrentFrame != before) turns.push_back(t);
  }
  EXPECT_EQ(turns, std::vector<int>({50, 100}));
  ComicSetAutoPlay(d.slot(), 0, 2);
  // Switching off clears the interval as well, although a 2 is passed again.
  EXPECT_EQ(e->m_nAutoTicks, 0);
  EXPECT_EQ(e->m_nAutoSeconds, 0);
}

TEST(ComicFrames, GoToPageJumpIsTakenAtTheNextIdleTick) {
  QxComic c;
  c.pages = {FramesPage(1), FramesPage(1), FramesPage(1)};
  EngineDriver d(16, 16);
  Open(d, c);
  ComicGoToPage(d.slot(), 0);  // the current page: nothing stored
  EXPECT_EQ(d.engine()->m_bJumpPending, 0);
  ComicGoToPage(d.slot(), 2);
  // The API already reports the page asked for while the engine still stands on page 0; the two
  // agree again after the next tick.
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 2);
  EXPECT_EQ(d.engine()->m_nCurrentPage, 0);
  d.Tick();
  EXPECT_EQ(d.engine()->m_nCurrentPage, 2);
}

// ---- Effects ------------------------------------------------------------------------------------

namespace {

// Page 0 has frame 0 plain and frame 1 with the effect; the page picture is taller than the view so a
// shake shows.
QxComic EffectComic(int type, int param, bool soundsAllowed = true, bool noPause = false) {
  QxComic c;
  c.soundsAllowed = soundsAllowed;
  c.noPause = noPause;
  QxPage p = FramesPage(2, 16, 32);
  // Both frames show rows 8 to 23 of 32, so arriving at frame 1 moves nothing by itself, and a
  // shake has 8 spare rows on either side.
  p.frames[0].y = 8;
  p.frames[1].y = 8;
  p.frames[1].effect = static_cast<uint8_t>(type);
  p.frames[1].effectParam = static_cast<uint16_t>(param);
  // Page 1 is where a key past frame 1 leads, and page 3 is the target of the jump effect.
  c.pages = {p, FramesPage(1), FramesPage(1), FramesPage(1)};
  return c;
}

}  // namespace

TEST(ComicEffects, ShakeWithVibrationForFiveHundredMilliseconds) {
  EngineDriver d(16, 16);
  Open(d, EffectComic(8, 5));
  Key(d, 40);  // arrives at frame 1: the effect starts
  std::vector<int> shifts;
  for (int i = 0; i < 10; ++i) {
    d.Tick();
    // Row 0 of the view shows picture row 8 + 2 x offset.
    shifts.push_back(static_cast<int>(d.Painted(3, 0) >> 5) - 8);
  }
  // A top row of 10 gives 2 and a top row of 6 gives -2; eight shaken pictures are followed by the
  // resting position.
  EXPECT_EQ(shifts, std::vector<int>({2, -2, 2, -2, 2, -2, 2, -2, 0, 0}));
  const auto& leds = d.devices().leds;
  ASSERT_EQ(leds.size(), 2u);
  EXPECT_EQ(leds[0].led, 2);  // the last of three LEDs
  EXPECT_EQ(leds[0].on, 1);
  EXPECT_EQ(leds[1].on, 0);
  EXPECT_EQ(leds[1].at - leds[0].at, 8u * 40u);
}

TEST(ComicEffects, VibrationRulesPerType) {
  struct Case {
    const char* name;
    int type, param, vibration;
    bool ledFails;
    // Counts the calls to SetLed: one vibration makes two, on and off.
    size_t leds;
    // Compared only with recorded calls, so the rows that expect none leave it 0. When the LED
    // count cannot be read, LED 1 is used.
    int led;
    bool shakes;
  };
  const Case cases[] = {
      {"vibrate only", 11, 3, 1, false, 2, 2, false},
      {"vibrate only, forbidden", 11, 3, 0, false, 0, 0, false},
      {"shake without vibration", 10, 3, 1, false, 0, 0, true},
      {"shake, vibration forbidden", 1, 0, 0, false, 0, 0, true},
      {"LED count unknown", 3, 0, 1, true, 2, 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EngineDriver d(16, 16);
    d.observer().vibration = k.vibration;
    d.devices().ledQueryFails = k.ledFails;
    Open(d, EffectComic(k.type, k.param));
    Key(d, 40);
    bool shook = false;
    for (int i = 0; i < 30; ++i) {
      d.Tick();
      // Row 8 is the resting top row; any other row means the view was shifted.
      if ((d.Painted(3, 0) >> 5) != 8) shook = true;
    }
    EXPECT_EQ(shook, k.shakes);
    ASSERT_EQ(d.devices().leds.size(), k.leds);
    for (const auto& l : d.devices().leds) EXPECT_EQ(l.led, k.led);
  }
}

TEST(ComicEffects, CountedShakeRunsFourPeriods) {
  EngineDriver d(16, 16);
  Open(d, EffectComic(9, 0x13));
  Key(d, 40);
  int steps = 0;
  while (d.engine()->m_bEffectActive && steps < 100) {
    d.Tick();
    ++steps;
  }
  EXPECT_EQ(steps, 24);  // 4 periods of 240 ms in 40 ms steps
  const auto& leds = d.devices().leds;
  ASSERT_EQ(leds.size(), 2u);
  // The LED goes off 920 ms after it went on, one tick less than the 24 steps.
  EXPECT_EQ(leds[1].at - leds[0].at, 23u * 40u);
}

TEST(ComicEffects, SilentPauseHoldsKeysOrIsSkipped) {
  for (bool noPause : {false, true}) {
    SCOPED_TRACE(noPause);
    EngineDriver d(16, 16);
    Open(d, EffectComic(9, 0x00, true, noPause));  // count 1, 120 ms periods, no vibration
    // The first key arrives at frame 1 and starts the pause. That is the page's last frame, so the
    // second key would turn to page 1, as it does when the comic skips pauses.
    Key(d, 40);
    Key(d, 40);  // during a pause this key has no effect
    EXPECT_EQ(ComicGetCurrentPage(d.slot()), noPause ? 1 : 0);
    EXPECT_TRUE(d.devices().leds.empty());
  }
}

TEST(ComicEffects, JumpEffectGoesToItsPage) {
  EngineDriver d(16, 16);
  Open(d, EffectComic(12, 3));
  Key(d, 40);
  d.Tick();
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 3);
}

TEST(ComicEffects, InteractiveFrameWaitsForTheActivateKey) {
  QxComic c = EffectComic(8, 2);
  c.regions.push_back(fixtures::QxRect{0, 0, 5, 5});
  // The region makes the frame wait: arriving starts nothing, and key 13 then runs the effect
  // without leaving the frame.
  c.pages[0].frames[1].region = 1;
  EngineDriver d(16, 16);
  Open(d, c);
  Key(d, 40);
  d.Ticks(3);
  EXPECT_TRUE(d.devices().leds.empty());
  Key(d, 13);
  d.Ticks(5);
  EXPECT_EQ(d.devices().leds.size(), 2u);
  EXPECT_EQ(d.engine()->m_nCurrentFrame, 1);
}

TEST(ComicEffects, SoundClipsByTypeAndPermission) {
  const std::string wav = fixtures::MakeWav(20);
  const std::string midi = fixtures::MakeMidi();
  const std::string ogg = "OggS and some bytes";
  struct Case {
    const char* name;
    std::string clip;
    int flags;
    int clipNumber;
    int effect;      // 13: played by the effect instead of the frame
    bool settingsAllow;
    int hostAllows;
    bool played;
    // One stop is expected wherever sound is permitted, even if the clip is then not played, and
    // none where it is forbidden.
    int stops;
  };
  const Case cases[] = {
      {"wave", wav, 0, 1, 0, true, 1, true, 1},
      {"midi", midi, 0, 1, 0, true, 1, true, 1},
      {"unknown kind", ogg, 0, 1, 0, true, 1, false, 1},
      {"unknown kind played raw", ogg, 0x20, 1, 0, true, 1, true, 1},
      {"stop with clip 0", wav, 0x80, 0, 13, true, 1, false, 1},
      {"host forbids", wav, 0, 1, 0, true, 0, false, 0},
      {"settings forbid", wav, 0, 1, 0, false, 1, false, 0},
      {"effect 13 despite the host", wav, 0, 1, 13, true, 0, true, 1},
      {"effect 13, settings forbid", wav, 0, 1, 13, false, 1, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Effect 13 carries the sound flags in the high byte of its parameter and the clip number in
    // the low byte, so flags 0x80 with clip 0 become 0x8000. Clip numbers count from 1, and 1
    // means clips[0].
    QxComic c = EffectComic(k.effect, k.effect == 13 ? (k.flags << 8) | k.clipNumber : 0, k.settingsAllow);
    c.pages[0].clips = {k.clip};
    if (k.effect != 13) {
      c.pages[0].frames[1].clip = static_cast<uint8_t>(k.clipNumber);
      c.pages[0].frames[1].soundFlags = static_cast<uint8_t>(k.flags);
    }
    EngineDriver d(16, 16);
    // The host's answer matters for a clip set on the frame; effect 13 plays in spite of it and
    // obeys only the comic's own setting.
    d.observer().sound = k.hostAllows;
    Open(d, c);
    Key(d, 40);
    d.Ticks(2);
    ASSERT_EQ(d.devices().clips.size(), k.played ? 1u : 0u);
    if (k.played) {
      EXPECT_EQ(d.devices().clips[0], k.clip);
    }
    EXPECT_EQ(d.devices().stops, k.stops);
  }
}
