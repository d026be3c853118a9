// The running program on the headless device for the download pages: generated skins in the data
// folder, the page creators of the download pages, optional local portal, shots into test-dumps.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "ui/framework/app_frame.h"
#include "app/user_settings.h"
#include "host/display.h"
#include "host/queue.h"
#include "pages/personal/download_pages.h"
#include "support/temp_device_root.h"
#include "ui/framework/page_base.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace downloadtest {

namespace fs = std::filesystem;

class StubPage : public CPageBase {
 public:
  explicit StubPage(CPageManager* m) : CPageBase(m) {}
  int OnKey(int, int) override { return 0; }
};

inline CContainerWidget* MakeStub(CAppFrame* frame, CRootView* view, int) {
  auto* page = new StubPage(view);
  page->LoadSkin(frame);
  return page;
}

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::path(root_.path()) / "Program Files" / "Pagoro" / "Lectoria";
    fs::create_directories(data_);
    fs::copy(fs::path(LECTORIA_BINARY_DIR) / "skins", data_,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    CRootView::ResetCreators();
    CRootView::SetCreator(EPage_BookChannel, MakeStub);
    RegisterDownloadPages();
  }
  void TearDown() override {
    ShutdownMainWindow();
    host::ResetMessageQueue();
    host::UseRealClock();
    unsetenv("LECTORIA_PORTAL");
    CRootView::ResetCreators();
  }
  void Launch(const std::string& portal, int width, int height) {
    setenv("LECTORIA_PORTAL", portal.c_str(), 1);
    host::ResetMessageQueue();
    host::UseVirtualClock();
    tagEntryOptions options;
    options.nWidth = width;
    options.nHeight = height;
    ASSERT_EQ(InitInstance(options, nullptr), 1);
  }
  IReaderServices* App() { return GetReaderServices(); }
  // The tips shown after the first sign-on go away, as the user would close them.
  void CloseTips() {
    App()->Settings()->m_bShowTips = 0;
    if (App()->QuickTipsPopup()) App()->ClosePopup(0, 0);
  }
  CContainerWidget* Current() { return App() ? App()->AppFrame()->GetPageManager()->GetCurrentPage() : nullptr; }
  int CurrentId() { return Current() ? Current()->GetPageId() : -1; }
  // Runs the program in frame ticks until done holds; transfers run in real time meanwhile.
  bool RunUntil(const std::function<bool()>& done, int seconds = 30) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      host::AdvanceClock(100);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  std::string Shot(const std::string& name) {
    App()->PortalApp()->PostRedraw();
    host::AdvanceClock(1500);
    std::string folder = std::string(LECTORIA_BINARY_DIR) + "/test-dumps";
    fs::create_directories(folder);
    std::string path = folder + "/downloads-" + name + ".png";
    EXPECT_TRUE(host::WriteLastFramePng(path));
    return path;
  }

  testsupport::TempDeviceRoot root_;
  fs::path data_;
};

}  // namespace downloadtest
