// The magazine viewer on the headless device: the page box table, hot spot mapping, swipes and tap
// zones with the page text's scroll bar, hot spot actions, the sound states with a fake player, the
// zoom view's panning and the video handed only to the configured player.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/orvo_image.h"
#include "host/bitmap.h"
#include "host/paths.h"
#include "magazine/magazine_document.h"
#include "pages/magazine/magazine_viewer.h"
#include "pages/magazine/zoom_picture_view.h"
#include "platform/audio_player.h"
#include "platform/pal.h"
#include "platform/pal_test_hooks.h"
#include "platform/screen_metrics.h"
#include "support/headless_device.h"
#include "tools/fixtures/fixture_media.h"
#include "tools/fixtures/ql_builder.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/skin_manager.h"
#include "gfx/s_rect.h"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// ---- the fake sound player ----

struct AudioLog {
  std::vector<std::string> calls;   // "play <file> <loop>", "stop"
  int state = EAudio_Created;
  std::string playingBytes;         // the file's bytes when it started
  std::string playingPath;
  bool rewrittenWhilePlaying = false;
};
AudioLog* g_audio = nullptr;

std::string ReadDeviceFile(const char16_t* path) {
  uint8_t* data = nullptr;
  const int n = PalReadFile(path, &data);
  std::string out(reinterpret_cast<char*>(data), n > 0 ? static_cast<size_t>(n) : 0);
  delete[] data;
  return out;
}

class FakeAudio : public CAudioProxy {
 public:
  FakeAudio() : CAudioProxy(nullptr) {}
  int OpenAndPlay(const char16_t* path, int loop, int, int, int) override {
    CheckUntouched();
    std::u16string p(path);
    g_audio->playingPath = std::string(p.begin(), p.end());
    g_audio->playingBytes = ReadDeviceFile(path);
    g_audio->calls.push_back("play " + g_audio->playingPath.substr(g_audio->playingPath.rfind('\\') + 1) + " " +
                             std::to_string(loop));
    g_audio->state = EAudio_Playing;
    return 1;
  }
  int Stop() override {
    CheckUntouched();
    g_audio->calls.push_back("stop");
    g_audio->state = EAudio_Stopped;
    return 1;
  }
  int GetState() override { return g_audio->state; }

 private:
  // The file a playing sound was started from must not change under it.
  void CheckUntouched() {
    if (g_audio->state != EAudio_Playing || g_audio->playingPath.empty()) return;
    std::u16string p(g_audio->playingPath.begin(), g_audio->playingPath.end());
    if (ReadDeviceFile(p.c_str()) != g_audio->playingBytes) g_audio->rewrittenWhilePlaying = true;
  }
};
CAudioProxy* MakeFakeAudio() { return new FakeAudio(); }

// ---- the host ----

struct RecordingHost : IMagazineHost {
  std::vector<int> errors, events;
  int repaints = 0;
  void RequestRepaint() override { ++repaints; }
  void OnViewerError(int code) override { errors.push_back(code); }
  void OnViewerEvent(int code) override { events.push_back(code); }
};

struct ViewerFrame : public CAppFrame {
  std::vector<uint16_t> pixels;
  host::HostBitmap bitmap{};
  CSkinManager* skins = nullptr;
  COrvoImage* LoadImageEx(const char16_t* path, int flags, int cx, int cy) override {
    return (skins && path) ? skins->LoadImage(path, flags, cx, cy) : nullptr;
  }
  COrvoImage* LoadImage(const char16_t* path) override { return LoadImageEx(path, 0, 0, 0); }
  ~ViewerFrame() override {
    SetSkin(nullptr);
    delete skins;
    ClearFontCache();
  }
};

// Magazine pieces: a sound (distinct bytes per id) and a chain of pages.
std::string Wav(int tone) {
  std::vector<uint8_t> samples(200, static_cast<uint8_t>(tone));
  return MakeWav(samples);
}

struct PageParts {
  std::string media;       // inline media property (colour by default)
  std::string extra;       // hot spots, sound
  bool empty = false;      // an entry without payload
};

// Pages 100.. in a chain; 90 colour, 70 link, 50/51 the background sound.
std::string Magazine(const std::vector<PageParts>& pages, bool backgroundSound,
                     const std::vector<std::pair<uint16_t, std::pair<uint16_t, std::string>>>& more = {}) {
  QlBuilder q;
  q.Root(1);
  q.Add(10000, 1, PropRef(100) + (backgroundSound ? PropRef(50) : std::string()));
  // The jump link 72 names the last page.
  q.Add(7000, 70, "l").Add(9000, 90, "c").Add(7002, 72, LeU16(static_cast<uint16_t>(99 + pages.size())));
  if (backgroundSound) q.Add(3003, 50, SoundRefPayload(1, 0, 51)).Add(3000, 51, Wav(11));
  for (const auto& m : more) q.Add(m.first, m.second.first, m.second.second);
  const int n = static_cast<int>(pages.size());
  for (int i = 0; i < n; ++i) {
    const uint16_t prev = i == 0 ? 0xFFFF : static_cast<uint16_t>(99 + i);
    const uint16_t next = i == n - 1 ? 0xFFFF : static_cast<uint16_t>(101 + i);
    std::string body = PropInline(70, LeU16(prev)) + PropInline(70, LeU16(static_cast<uint16_t>(i))) +
                       PropInline(70, LeU16(next));
    body += pages[i].media.empty() ? PropInline(90, std::string{char(0x40), char(0x60), char(0x80), char(0)})
                                   : pages[i].media;
    body += pages[i].extra;
    q.Add(5001, static_cast<uint16_t>(100 + i), pages[i].empty ? std::string() : body);
  }
  return q.Build();
}

std::string LongText() {
  std::string t;
  for (int i = 0; i < 60; ++i) t += "潮水一遍遍地拍打着礁石，灯塔在夜里亮起。";
  return t;
}

class ViewerBench {
 public:
  ViewerBench(int width = 240, int height = 320) : device(width, height) {
    char16_t folder[PAL_MAX_PATH];
    PalGetAppFolder(folder, PAL_MAX_PATH);
    std::string data;
    host::MapPath(folder, &data);
    host::MakeFolderTree(data);
    fs::copy(fs::path(LECTORIA_BINARY_DIR) / "skins", data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    dataFolder = folder;
    InitScreenMetrics(width, height);
    frame = std::make_unique<ViewerFrame>();
    frame->pixels.assign(static_cast<size_t>(width) * height, 0xFFFF);
    frame->bitmap.bits = reinterpret_cast<uint8_t*>(frame->pixels.data());
    frame->bitmap.width = width;
    frame->bitmap.height = height;
    frame->bitmap.depth = 16;
    frame->bitmap.strideBytes = width * 2;
    frame->skins = CreateSkinManager(folder, frame.get());
    frame->SetSkin(frame->skins);
    frame->Init(device.window(), &frame->bitmap, nullptr, frame->pixels.data(), width, height, 16, 0);
    g_audio = &audio;
    SetMagazineAudioFactory(&MakeFakeAudio);
    viewer = CMagazineViewer::CreateMagazineViewer(frame.get());
    viewer->SetHost(&host);
    // Tap zones as the reading page sets them: upper and lower halves.
    SRECT back(0, 0, width, height / 2), next(0, height / 2, width, height);
    viewer->SetOption(5, reinterpret_cast<intptr_t>(&back), reinterpret_cast<intptr_t>(&next));
  }
  ~ViewerBench() {
    delete viewer;
    SetMagazineAudioFactory(nullptr);
    g_audio = nullptr;
    frame.reset();
  }
  int Open(const std::string& bytes, int start = 1) {
    device.root().WriteFile("m.ql", bytes);
    return viewer->Open(u"\\m.ql", start);
  }
  void Draw(int times = 1) {
    for (int i = 0; i < times; ++i) viewer->Paint();
  }
  // Draws until a running turn is over.
  void Settle() {
    for (int i = 0; i < 10 && viewer->FlipFrame() >= 0 && viewer->FlipFrame() <= 4; ++i) Draw();
    Draw();
  }
  void Swipe(int x0, int y0, int x1, int y1) {
    viewer->OnPen(EPenAction_Down, x0, y0);
    viewer->OnPen(EPenAction_Move, (x0 + x1) / 2, (y0 + y1) / 2);
    viewer->OnPen(EPenAction_Move, x1, y1);
    viewer->OnPen(EPenAction_Up, x1, y1);
  }
  void Tap(int x, int y) {
    viewer->OnPen(EPenAction_Down, x, y);
    viewer->OnPen(EPenAction_Up, x, y);
  }

  testsupport::HeadlessDevice device;
  std::unique_ptr<ViewerFrame> frame;
  std::u16string dataFolder;
  AudioLog audio;
  RecordingHost host;
  CMagazineViewer* viewer = nullptr;
};

}  // namespace

TEST(MagazinePageBox, BoxByScreenSize) {
  struct Case {
    int w, h, x, bw, bh, workW, workH;
  } cases[] = {
      {240, 320, 0, 240, 320, 240, 320}, {240, 400, 0, 240, 320, 240, 400}, {176, 208, 0, 176, 208, 176, 208},
      // The landscape 320x240 screen shows the portrait page scaled to its height, in the middle.
      {320, 240, 70, 180, 240, 320, 240}, {320, 480, 0, 320, 426, 320, 480}, {480, 640, 0, 480, 640, 480, 640},
      {480, 720, 0, 480, 640, 480, 720}, {480, 800, 0, 480, 640, 480, 800}, {800, 480, 220, 360, 480, 800, 480},
      {360, 640, 0, 360, 480, 360, 640}, {600, 1024, 0, 240, 320, 600, 1024},
  };
  for (const Case& c : cases) {
    tagMagazinePageBox b = MagazinePageBox(c.w, c.h);
    EXPECT_EQ(b.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(b.y, 0) << c.w << "x" << c.h;
    EXPECT_EQ(b.width, c.bw) << c.w << "x" << c.h;
    EXPECT_EQ(b.height, c.bh) << c.w << "x" << c.h;
    EXPECT_EQ(b.workWidth, c.workW) << c.w << "x" << c.h;
    EXPECT_EQ(b.workHeight, c.workH) << c.w << "x" << c.h;
  }
}

TEST(MagazinePageBox, HotSpotMappingScaledUnscaledAndWithoutNativeSize) {
  tagMagazinePageBox box = MagazinePageBox(800, 480);  // 360x480 at x 220
  int l, t, r, b;
  // Scaled from a 240x320 picture: x' = 220 + x * 360 / 240, y' = y * 480 / 320 (integer division).
  MapHotSpotRect(20, 21, 101, 61, box, 1, 240, 320, &l, &t, &r, &b);
  EXPECT_EQ(l, 250);
  EXPECT_EQ(t, 31);
  EXPECT_EQ(r, 371);
  EXPECT_EQ(b, 91);
  // Unscaled: only the box's top is added (x stays as it is).
  box.y = 7;
  MapHotSpotRect(20, 21, 101, 61, box, 0, 240, 320, &l, &t, &r, &b);
  EXPECT_EQ(l, 20);
  EXPECT_EQ(t, 28);
  EXPECT_EQ(r, 101);
  EXPECT_EQ(b, 68);
  // A page without a picture has no native size: taken as unscaled rather than dividing by zero.
  MapHotSpotRect(20, 21, 101, 61, box, 1, 0, 0, &l, &t, &r, &b);
  EXPECT_EQ(l, 20);
  EXPECT_EQ(t, 28);
}

TEST(MagazineViewer, OpensAtTheStartPageAndReportsMissingAndUnreadableFiles) {
  ViewerBench v;
  ASSERT_EQ(1, v.Open(Magazine({{}, {}, {}}, false), 0));
  EXPECT_EQ(1, v.viewer->GetCurrentPage());  // start page 0 is the first page
  EXPECT_EQ(3, v.viewer->GetPageCount());
  EXPECT_EQ(0, v.viewer->IsScaled());         // a colour page is as wide as the screen
  ASSERT_EQ(1, v.Open(Magazine({{}, {}, {}}, false), 3));
  EXPECT_EQ(3, v.viewer->GetCurrentPage());
  EXPECT_TRUE(v.host.errors.empty());

  EXPECT_EQ(0, v.viewer->Open(u"\\absent.ql", 1));
  EXPECT_EQ(0, v.Open("not a magazine at all, only some bytes"));
  ASSERT_EQ(2u, v.host.errors.size());
  EXPECT_EQ(EMagError_Missing, v.host.errors[0]);
  EXPECT_EQ(EMagError_Unreadable, v.host.errors[1]);
}

TEST(MagazineViewer, SwipeMustBeLongerThanAQuarterOfTheScreen) {
  ViewerBench v;
  v.viewer->SetOption(0, 0, 0);  // no fold: a turn shows the next page at once
  ASSERT_EQ(1, v.Open(Magazine({{}, {}, {}}, false)));
  v.Draw();
  // Exactly a quarter (60 px of 240) leftward: no turn.
  v.Swipe(150, 100, 90, 100);
  v.Draw();
  EXPECT_EQ(1, v.viewer->GetCurrentPage());
  v.Swipe(150, 100, 89, 100);
  v.Draw();
  EXPECT_EQ(2, v.viewer->GetCurrentPage());
  // Rightward turns back; a mostly vertical drag does not turn.
  v.Swipe(60, 100, 200, 150);
  v.Draw();
  EXPECT_EQ(1, v.viewer->GetCurrentPage());
  v.Swipe(100, 40, 130, 250);
  v.Draw();
  EXPECT_EQ(1, v.viewer->GetCurrentPage());
}

TEST(MagazineViewer, ATurnRunsFiveFoldFramesThenShowsTheNewPage) {
  ViewerBench v;
  ASSERT_EQ(1, v.Open(Magazine({{}, {}}, false)));
  v.Draw();
  v.viewer->TurnPage(0);
  EXPECT_EQ(2, v.viewer->GetCurrentPage());
  std::vector<int> frames;
  for (int i = 0; i < 5; ++i) {
    frames.push_back(v.viewer->FlipFrame());
    v.Draw();
  }
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), frames);
  EXPECT_EQ(5, v.viewer->FlipFrame());
  // Pen input waits for the fold.
  v.viewer->TurnPage(1);
  EXPECT_EQ(4, v.viewer->FlipFrame());
  v.Swipe(60, 100, 200, 100);
  v.Settle();
  EXPECT_EQ(1, v.viewer->GetCurrentPage());
  // Forward on the last page is the host's business; back on the first is refused.
  v.viewer->TurnPage(0);
  v.Settle();
  v.viewer->TurnPage(0);
  ASSERT_FALSE(v.host.events.empty());
  EXPECT_EQ(EMagEvent_LastPage, v.host.events.back());
}

// A page entry without payload names no neighbours: it is shown empty, and turning goes on to the
// pages next to it in the file's order, forwards and back.
TEST(MagazineViewer, AnEmptyPageIsShownEmptyAndTurnedPast) {
  ViewerBench v;
  v.viewer->SetOption(0, 0, 0);
  const std::string red = PropInline(90, std::string{char(0), char(0xFF), char(0), char(0)});
  ASSERT_EQ(1, v.Open(Magazine({{red, ""}, {"", "", true}, {red, ""}, {}}, false)));
  v.Draw();
  const uint16_t pagePixel = v.frame->pixels[160 * 240 + 120];
  for (int expected : {2, 3, 4}) {
    v.viewer->TurnPage(0);
    v.Draw();
    EXPECT_EQ(expected, v.viewer->GetCurrentPage());
    if (expected == 2) {
      EXPECT_NE(pagePixel, v.frame->pixels[160 * 240 + 120]);  // nothing of page 1 left
    }
    if (expected == 3) {
      EXPECT_EQ(pagePixel, v.frame->pixels[160 * 240 + 120]);
    }
  }
  for (int expected : {3, 2, 1}) {
    v.viewer->TurnPage(1);
    v.Draw();
    EXPECT_EQ(expected, v.viewer->GetCurrentPage());
  }
  EXPECT_EQ(1, v.viewer->GoToPage(2));
  EXPECT_EQ(2, v.viewer->GetCurrentPage());
  v.viewer->TurnPage(0);
  EXPECT_EQ(3, v.viewer->GetCurrentPage());
  EXPECT_TRUE(v.host.errors.empty());
}

TEST(MagazineViewer, TapZonesScrollThePageTextBeforeTurning) {
  ViewerBench v;
  v.viewer->SetOption(0, 0, 0);
  const std::string text = HotSpotGroup(10, 10, 60, 40, 8001, 400);
  ASSERT_EQ(1, v.Open(Magazine({{"", PropInline(600, text)}, {}, {}}, false, {{1200, {400, LongText()}}, {6011, {600, PropRef(90)}}})));
  v.Draw();
  ASSERT_TRUE(v.viewer->IsTextShown());
  ASSERT_NE(nullptr, v.viewer->GetScrollBar());
  EXPECT_GT(v.viewer->ContentHeight(), 320);

  // Lower zone, hidden bar: the text scrolls toward its end by a screen and the bar shows.
  v.Tap(120, 250);
  EXPECT_EQ(1, v.viewer->GetCurrentPage());
  EXPECT_EQ(-320, v.viewer->ScrollOffset());
  EXPECT_TRUE(v.viewer->ScrollBarShown());
  // A tap while the bar shows only hides it.
  v.Tap(120, 250);
  EXPECT_EQ(-320, v.viewer->ScrollOffset());
  EXPECT_FALSE(v.viewer->ScrollBarShown());
  // Upper zone scrolls back to the top, then turns back (refused on the first page).
  v.Tap(120, 60);
  v.Draw(3);
  EXPECT_EQ(0, v.viewer->ScrollOffset());
  v.Tap(120, 60);
  EXPECT_EQ(1, v.viewer->TurnState());
  // Down the text until it cannot move, then the page turns.
  for (int i = 0; i < 40 && v.viewer->GetCurrentPage() == 1; ++i) {
    v.Tap(120, 250);
    v.Draw(3);
  }
  EXPECT_EQ(2, v.viewer->GetCurrentPage());
  EXPECT_EQ(0, v.viewer->ScrollOffset());

  // Without page text there is no bar: a tap in a zone turns at once, outside both zones nothing.
  EXPECT_EQ(nullptr, v.viewer->GetScrollBar());
  v.Tap(120, 250);
  EXPECT_EQ(3, v.viewer->GetCurrentPage());
  v.Tap(120, 60);
  EXPECT_EQ(2, v.viewer->GetCurrentPage());
}

TEST(MagazineViewer, HotSpotsTheFirstInPageOrderActsAndAJumpShowsThatPagesNumber) {
  ViewerBench v;
  v.viewer->SetOption(0, 0, 0);
  // Page 1: a jump (first) overlapping a text hot spot; the jump's link holds page id 102.
  std::string spots = PropInline(601, HotSpotGroup(100, 100, 200, 200, 8101, 72)) +
                      PropInline(600, HotSpotGroup(150, 150, 230, 230, 8001, 400));
  ASSERT_EQ(1, v.Open(Magazine({{"", spots}, {}, {}}, false,
                               {{1200, {400, "短文"}}, {6011, {600, PropRef(90)}}, {6011, {601, PropRef(90)}}})));
  // The 7002 link names page id 102, the third page; its number link holds 2.
  v.Draw();
  EXPECT_EQ(0, v.viewer->HotSpotAt(160, 160));
  EXPECT_EQ(1, v.viewer->HotSpotAt(220, 220));
  EXPECT_EQ(-1, v.viewer->HotSpotAt(99, 160));
  EXPECT_EQ(0, v.viewer->HotSpotAt(100, 100));  // edges belong to the rectangle
  // The marker glides, halving the distance each draw, to the selected hot spot's top-left (an
  // unscaled page).
  v.Draw();
  EXPECT_EQ(75, v.viewer->CursorX());
  v.Draw(12);
  EXPECT_EQ(100, v.viewer->CursorX());
  EXPECT_EQ(100, v.viewer->CursorY());
  v.Tap(160, 160);
  EXPECT_EQ(3, v.viewer->GetCurrentPage());
}

// The page text starts under the page unless no whole line would show there above the page counter's
// strip at the bottom of the view; then it starts at the view's bottom, brought up by moving the page.
TEST(MagazineViewer, PageTextNeverStartsUnderThePageCounter) {
  struct Case {
    int w, h, strip, textTop;
  };
  for (const Case& c : {Case{320, 480, 53, 480}, Case{480, 720, 80, 720}, Case{480, 800, 80, 640},
                        Case{240, 400, 40, 320}, Case{240, 320, 40, 320}}) {
    ViewerBench v(c.w, c.h);
    SRECT content(0, 0, c.w, c.h - c.strip);
    v.viewer->SetOption(6, reinterpret_cast<intptr_t>(&content), 0);
    const std::string text = HotSpotGroup(10, 10, 60, 40, 8001, 400);
    ASSERT_EQ(1, v.Open(Magazine({{"", PropInline(600, text)}}, false, {{1200, {400, "短文"}}, {6011, {600, PropRef(90)}}})));
    v.Draw();
    ASSERT_TRUE(v.viewer->IsTextShown()) << c.w << "x" << c.h;
    EXPECT_EQ(c.textTop, v.viewer->TextTop()) << c.w << "x" << c.h;
  }
}

TEST(MagazineViewer, TextAndZoomHotSpots) {
  ViewerBench v(240, 400);  // the page box (320 high) leaves room for a short text
  const std::string big = EncodePng(600, 500, [](int x, int y) {
    Rgb c;
    c.r = static_cast<uint8_t>(x);
    c.g = static_cast<uint8_t>(y);
    c.b = 0x40;
    return c;
  });
  std::string spots = PropInline(600, HotSpotGroup(10, 10, 60, 40, 8001, 400)) +
                      PropInline(600, HotSpotGroup(10, 100, 60, 140, 8002, 250));
  ASSERT_EQ(1, v.Open(Magazine({{"", spots}}, false, {{1200, {400, "短文"}}, {2000, {250, big}}, {6011, {600, PropRef(90)}}})));
  v.Draw();
  // The page text shows the first text hot spot below the page box; short text has no scroll bar.
  EXPECT_TRUE(v.viewer->IsTextShown());
  EXPECT_EQ(nullptr, v.viewer->GetScrollBar());
  // With text shown hot spots still answer a tap: the zoom view comes up as an overlay.
  v.Tap(30, 120);
  ASSERT_TRUE(v.viewer->GetZoomView()->IsVisible());
  EXPECT_EQ(1, v.viewer->HasOverlay());
  EXPECT_EQ(600, v.viewer->GetZoomView()->PictureWidth());
  EXPECT_EQ(120, v.viewer->GetZoomView()->ThumbnailWidth());
  EXPECT_EQ(100, v.viewer->GetZoomView()->ThumbnailHeight());
  v.Draw();
  // A tap closes it.
  v.Tap(100, 100);
  EXPECT_FALSE(v.viewer->GetZoomView()->IsVisible());
  EXPECT_EQ(0, v.viewer->HasOverlay());
}

TEST(MagazineViewer, SoundStatesWithThePageTurnSoundAndTheBackgroundSound) {
  ViewerBench v;
  const std::string turn = Wav(99);
  ASSERT_EQ(1, PalWriteFile((v.dataFolder + u"\\pageover.mp3").c_str(), turn.data(), static_cast<int>(turn.size()), 0, 0, 1));
  std::string pageSound = PropRef(52);
  ASSERT_EQ(1, v.Open(Magazine({{}, {"", pageSound}, {}}, true,
                               {{3003, {52, SoundRefPayload(0, 0, 53)}}, {3000, {53, Wav(77)}}})));
  // Opening starts the magazine's background sound, looped, from the private staging folder.
  ASSERT_EQ(1u, v.audio.calls.size());
  EXPECT_EQ("play _book.mp3 1", v.audio.calls[0]);
  EXPECT_NE(std::string::npos, v.audio.playingPath.find("\\temp\\_book.mp3"));
  EXPECT_EQ(ESound_Magazine, v.viewer->SoundState());
  v.Draw();

  // A turn: the page-turn sound stops the background sound and plays; the page's own sound waits.
  v.viewer->TurnPage(0);
  EXPECT_EQ(ESound_Deferred, v.viewer->SoundState());
  EXPECT_EQ((std::vector<std::string>{"play _book.mp3 1", "stop", "play pageover.mp3 0"}), v.audio.calls);
  v.Settle();
  // Still playing the page-turn sound: nothing starts.
  EXPECT_EQ(3u, v.audio.calls.size());
  // It ends: the page's own sound starts (not looped).
  v.audio.state = EAudio_Ended;
  v.Draw();
  EXPECT_EQ("play _book.mp3 0", v.audio.calls.back());
  EXPECT_EQ(ESound_Page, v.viewer->SoundState());
  EXPECT_EQ(Wav(77), v.audio.playingBytes);

  // The next page has no sound of its own: after the page-turn sound the magazine's comes back.
  v.viewer->TurnPage(0);
  v.Settle();
  v.audio.state = EAudio_Ended;
  v.Draw();
  EXPECT_EQ(ESound_Magazine, v.viewer->SoundState());
  EXPECT_EQ(Wav(11), v.audio.playingBytes);
  // The staged sound was never rewritten under a playing player.
  EXPECT_FALSE(v.audio.rewrittenWhilePlaying);

  // With sound off the playing sound stops and nothing plays on the next turn.
  v.audio.state = EAudio_Playing;
  v.viewer->SetOption(1, 0, 0);
  const size_t n = v.audio.calls.size();
  EXPECT_EQ("stop", v.audio.calls.back());
  v.viewer->TurnPage(1);
  v.Settle();
  EXPECT_EQ(n, v.audio.calls.size());
}

TEST(MagazineViewer, PageSoundWrittenOverAPlayingSoundStopsItFirst) {
  ViewerBench v;
  // No page-turn sound file: a turn goes straight to the next page's sound once the fold is over.
  ASSERT_EQ(1, v.Open(Magazine({{}, {"", PropRef(52)}}, true,
                               {{3003, {52, SoundRefPayload(0, 0, 53)}}, {3000, {53, Wav(77)}}})));
  v.Draw();
  v.viewer->TurnPage(0);
  v.Settle();
  EXPECT_EQ(ESound_Page, v.viewer->SoundState());
  EXPECT_EQ((std::vector<std::string>{"play _book.mp3 1", "stop", "play _book.mp3 0"}), v.audio.calls);
  EXPECT_FALSE(v.audio.rewrittenWhilePlaying);
}

TEST(ZoomPictureView, PanningStaysInsideThePicture) {
  ViewerBench v;
  ZoomPictureView* zoom = v.viewer->GetZoomView();
  auto load = [&](int w, int h) {
    const std::string png = EncodePng(w, h, [](int, int) { return Rgb{10, 20, 30}; });
    zoom->LoadPicture(reinterpret_cast<const uint8_t*>(png.data()), static_cast<uint32_t>(png.size()));
  };
  load(243, 330);
  // Right until the right edge: x never passes 240 - 243 = -3 (a 5 px step would reach -5).
  zoom->PanStep(0, 1, 0, 0);
  EXPECT_EQ(-3, zoom->PictureX());
  zoom->PanStep(0, 1, 0, 0);
  EXPECT_EQ(-3, zoom->PictureX());
  // Back left: never past 0 (a 5 px step from -3 would leave a gap at +2).
  zoom->PanStep(1, 0, 0, 0);
  EXPECT_EQ(0, zoom->PictureX());
  // Left and down held together: only left counts.
  zoom->PanStep(1, 0, 0, 1);
  EXPECT_EQ(0, zoom->PictureY());
  for (int i = 0; i < 5; ++i) zoom->PanStep(0, 0, 0, 1);
  EXPECT_EQ(-10, zoom->PictureY());
  EXPECT_EQ(1, zoom->IsMoving());
  zoom->PanStep(0, 0, 0, 0);
  EXPECT_EQ(0, zoom->IsMoving());

  // As wide as the screen: horizontal keys set moving but do not move.
  load(240, 400);
  zoom->PanStep(0, 1, 0, 0);
  EXPECT_EQ(0, zoom->PictureX());
  EXPECT_EQ(1, zoom->IsMoving());

  // A picture that cannot be decoded: empty, no thumbnail, nothing to pan.
  const uint8_t junk[] = {1, 2, 3, 4};
  zoom->LoadPicture(junk, sizeof junk);
  EXPECT_EQ(0, zoom->PictureWidth());
  EXPECT_EQ(0, zoom->ThumbnailWidth());
  zoom->SetVisible(1);
  zoom->Paint();
}

TEST(VideoControlBar, SelectionWrapsAndPressesDoNothing) {
  ViewerBench v;
  VideoControlBar* bar = v.viewer->GetVideoBar();
  EXPECT_EQ(VideoControlBar::EBtn_Pause, bar->Selection());
  bar->OnKey(EUiKey_Left, EKeyAction_Press);
  EXPECT_EQ(VideoControlBar::EBtn_Pause, bar->Selection());
  bar->OnKey(EUiKey_Left, EKeyAction_Release);
  bar->OnKey(EUiKey_Left, EKeyAction_Release);
  EXPECT_EQ(VideoControlBar::EBtn_Stop, bar->Selection());
  bar->OnKey(EUiKey_Left, EKeyAction_Release);
  EXPECT_EQ(VideoControlBar::EBtn_Return, bar->Selection());
  bar->OnKey(EUiKey_Right, EKeyAction_Release);
  EXPECT_EQ(VideoControlBar::EBtn_Stop, bar->Selection());
}

TEST(MagazineVideo, StagedPrivatelyAndHandedOnlyToTheConfiguredPlayer) {
  ViewerBench v;
  PalTakeLaunchRecords();
  const std::string video = std::string("\x00\x00\x00\x18", 4) + "ftyp3gp4 video bytes";
  std::string spots = PropInline(600, HotSpotGroup(10, 10, 60, 40, 8003, 260));
  const std::string file = Magazine({{"", spots}}, false, {{2001, {260, video}}, {6011, {600, PropRef(90)}}});

  // No player configured: nothing is started and the reader is told, on the bar as well.
  unsetenv("LECTORIA_PLAYER");
  ASSERT_EQ(1, v.Open(file));
  v.Draw();
  v.Tap(30, 20);
  EXPECT_EQ(EMagEvent_VideoUnavailable, v.host.events.back());
  auto none = PalTakeLaunchRecords();
  ASSERT_EQ(1u, none.size());
  EXPECT_EQ(0, none[0].started);
  VideoControlBar* bar = v.viewer->GetVideoBar();
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(2, bar->DisplayState());
  EXPECT_EQ(VideoControlBar::EBtn_Return, bar->Selection());
  v.Draw();
  EXPECT_EQ(1, v.viewer->HasOverlay());
  // While it shows, taps on the page do nothing; a tap on its return button closes it.
  v.Tap(30, 20);
  EXPECT_EQ(2, bar->DisplayState());
  EXPECT_TRUE(PalTakeLaunchRecords().empty());
  v.Tap(225, 265);
  EXPECT_EQ(4, bar->DisplayState());
  EXPECT_EQ(0, v.viewer->HasOverlay());  // the next tap reaches the page, drawn or not

  // A fake player that copies what it is given next to itself.
  const fs::path dir = fs::temp_directory_path() / ("lectoria_player_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "player";
  const fs::path copy = dir / "got.3gp";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\ncp \"$1\" '" << copy.string() << ".part' && mv '" << copy.string() << ".part' '" << copy.string()
      << "'\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  setenv("LECTORIA_PLAYER", script.c_str(), 1);
  v.host.events.clear();
  v.Tap(30, 20);
  unsetenv("LECTORIA_PLAYER");
  EXPECT_TRUE(v.host.events.empty());
  auto launched = PalTakeLaunchRecords();
  ASSERT_EQ(1u, launched.size());
  EXPECT_EQ(1, launched[0].started);
  EXPECT_EQ(u"", launched[0].program);
  EXPECT_EQ(2, bar->DisplayState());
  EXPECT_EQ(1, bar->PlayState());
  // Staged in the program's private folder under a fixed name, folder closed to others.
  std::u16string expected = v.dataFolder + u"\\temp\\video.3gp";
  EXPECT_EQ(expected, launched[0].document);
  EXPECT_EQ(video, ReadDeviceFile(expected.c_str()));
  std::string folder;
  ASSERT_TRUE(host::MapPath((v.dataFolder + u"\\temp").c_str(), &folder));
  struct stat st {};
  ASSERT_EQ(0, stat(folder.c_str(), &st));
  EXPECT_EQ(0u, st.st_mode & 077);
  // The player received the staged file (waits for the child process, not for a clock).
  for (int i = 0; i < 500 && !fs::exists(copy); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(copy));
  std::ifstream in(copy, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(video, got);
  fs::remove_all(dir);
}
