// The comic engine proxy on the headless device: defaults without an engine, the engine's own timer on
// the virtual clock, painting into the back buffer, key events, freezing the screen, and closing.
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "comic/comic_api.h"
#include "comic/comic_engine.h"
#include "comic/comic_observer.h"
#include "pages/comic/comic_engine_proxy.h"
#include "platform/pal.h"
#include "support/headless_device.h"
#include "tools/fixtures/qx_builder.h"

namespace {

class PaintingObserver : public IComicEngineObserver {
 public:
  explicit PaintingObserver(CComicEngineProxy** proxy) : proxy_(proxy) {}
  void RequestByteRange(const char16_t*, int, int, int, int) override {}
  int IsSoundEnabled() override { return 1; }
  int IsVibrationEnabled() override { return 1; }
  void RequestRepaint() override {
    ++repaints;
    (*proxy_)->Paint();
  }
  void OnEngineError(int code) override { errors.push_back(code); }
  void OnTransition(int) override {}
  int repaints = 0;
  std::vector<int> errors;

 private:
  CComicEngineProxy** proxy_;
};

}  // namespace

TEST(ComicEngineProxy, DefaultsBeforeTheEngine) {
  CComicEngineProxy* proxy = PalCreateComicEngine();
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->GetCurrentPage(), -1);
  EXPECT_EQ(proxy->GetPageCount(), 0);
  EXPECT_EQ(proxy->IsClosed(), 1);
  EXPECT_EQ(proxy->IsPageReady(), 0);
  PalDestroyComicEngine(proxy);
}

TEST(ComicEngineProxy, RunsPaintsTakesKeysAndCloses) {
  testsupport::HeadlessDevice device(32, 24);
  fixtures::QxComic comic;
  for (uint16_t colour : {0x07E0, 0xF800}) {
    fixtures::QxPage p;
    p.tiles.push_back(fixtures::MakeSolidPng(32, 24, colour));
    p.frames.push_back(fixtures::QxFrame{});
    comic.pages.push_back(p);
  }
  device.root().WriteFile("comics/a.qx", fixtures::BuildComic(comic));
  CComicEngineProxy* proxy = PalCreateComicEngine();
  PaintingObserver observer(&proxy);
  EXPECT_EQ(proxy->Open(device.window(), &observer, 0, 0, 32, 24), 0);
  EXPECT_EQ(proxy->IsClosed(), 0);
  proxy->SetSource(u"\\comics\\a.qx", 1)->SetStartPage(0);
  proxy->Start();
  device.Advance(80);  // the engine's own 40 ms timer: the header, then the first page's repaint
  EXPECT_EQ(proxy->GetPageCount(), 2);
  EXPECT_EQ(proxy->IsPageReady(), 1);
  EXPECT_GT(observer.repaints, 0);
  EXPECT_EQ(device.Pixel(10, 10), 0x07E0);
  EXPECT_EQ(proxy->IsRepaintDone(), 1);

  CComicEngine* engine = ComicEngineOf(proxy->Cell());
  tagComicKeyEvent release{0, EKey_Right, 2};
  proxy->OnKeyEvent(&release);
  EXPECT_EQ(engine->m_nPendingKey, 40);
  tagComicKeyEvent press{0, EKey_Select, 1};
  proxy->OnKeyEvent(&press);
  EXPECT_EQ(engine->m_nPendingKey, 0);
  tagComicKeyEvent up{0, EKey_Up, 2};
  proxy->OnKeyEvent(&up);
  EXPECT_EQ(engine->m_nPendingKey, 38);
  proxy->OnKeyEvent(&press);
  EXPECT_EQ(proxy->GoToPage(1), 1);
  EXPECT_EQ(proxy->GetCurrentPage(), 1);
  device.Advance(80);
  EXPECT_EQ(device.Pixel(10, 10), 0xF800);

  // Freezing the screen: the frame last shown comes back into the back buffer.
  host::PresentBackBuffer();
  device.backBuffer()->bits[0] = 0;
  device.backBuffer()->bits[1] = 0;
  proxy->CopyScreenToBackBuffer(nullptr);
  EXPECT_EQ(device.Pixel(0, 0), 0xF800);

  EXPECT_EQ(proxy->Close(), 0);
  EXPECT_EQ(proxy->IsClosed(), 1);
  EXPECT_EQ(proxy->GetCurrentPage(), -1);
  EXPECT_EQ(proxy->Start(), 1);
  EXPECT_EQ(ComicLiveEngine(), nullptr);
  device.Advance(200);  // no timer left to fire on a freed engine
  PalDestroyComicEngine(proxy);
}
