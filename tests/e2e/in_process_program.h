// The whole program in the test's own process, on a device root of its own with the generated skins
// installed, against a local portal of its own (LECTORIA_PORTAL points at it while it runs).
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/main_window.h"
#include "app/reader_services.h"
#include "host/queue.h"
#include "support/temp_device_root.h"
#include "tools/portal/local_portal.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/container_widget.h"
#include "ui/framework/page_manager.h"

namespace testsupport {

class InProcessProgram {
 public:
  ~InProcessProgram() { Close(); }

  // Installs the skins and starts the portal.
  void Prepare() {
    std::filesystem::create_directories(DataFolder());
    std::filesystem::copy(std::filesystem::path(LECTORIA_BINARY_DIR) / "skins", DataFolder(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    ASSERT_GT(portal.Start(), 0);
    setenv("LECTORIA_PORTAL", portal.BaseUrl().c_str(), 1);
  }
  // Ends the program (if it runs) and the portal; safe to call twice.
  void Close() {
    ShutdownMainWindow();
    host::ResetMessageQueue();
    host::UseRealClock();
    portal.Stop();
    unsetenv("LECTORIA_PORTAL");
  }
  // Starts the program afresh on the virtual clock; 1 when it started.
  int Launch(int width, int height) {
    ShutdownMainWindow();
    host::ResetMessageQueue();
    host::UseVirtualClock();
    tagEntryOptions options;
    options.nWidth = width;
    options.nHeight = height;
    return InitInstance(options, nullptr);
  }
  // Runs the program in frame ticks until the condition holds; transfers run in real time meanwhile.
  static bool RunUntil(const std::function<bool()>& done, int seconds = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      host::AdvanceClock(100);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  std::filesystem::path DataFolder() const {
    return std::filesystem::path(root.path()) / "Program Files" / "Pagoro" / "Lectoria";
  }

  TempDeviceRoot root;
  portal_tool::LocalPortal portal;
};

// A test of the whole program in process: prepared before each test and closed after it, with the
// application's pages at hand.
class ProgramTest : public ::testing::Test {
 public:
  void SetUp() override { program_.Prepare(); }
  void TearDown() override { program_.Close(); }

  IReaderServices* App() { return GetReaderServices(); }
  CPageManager* Pages() { return App()->AppFrame()->GetPageManager(); }
  CContainerWidget* Current() { return App() ? Pages()->GetCurrentPage() : nullptr; }
  int CurrentId() { return Current() ? Current()->GetPageId() : -1; }
  bool RunUntil(const std::function<bool()>& done, int seconds = 20) {
    return InProcessProgram::RunUntil(done, seconds);
  }

  InProcessProgram program_;
};

}  // namespace testsupport
