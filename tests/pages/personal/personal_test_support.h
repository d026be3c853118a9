// The personal pages' test bench: the headless device, the UI frame with the generated skin over an
// in-memory screen, the root view with the personal pages, the local portal with a signed-in main
// channel, the shared message box recorded instead of shown, and probe pages for the pages the
// personal pages open but do not build.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "portal/portal_channel.h"
#include "support/headless_device.h"
#include "tools/portal/local_portal.h"
#include "ui/controls/message_box.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/root_view.h"

class CListItem;
class CListPanel;

struct ShownMessage {
  std::u16string title, text, left, right;
  int timedMs = 0;  // 0: a question or notice closed by a button
  IDialogListener* listener = nullptr;
  bool hasTitle = false;
};

struct ProbeShow {
  int pageId = -1;
  std::string data;  // the reply bytes of a book detail record
};

// The application's portal side: its main window carries the channel's download timer.
class BenchPortalApp : public CPortalApp {
 public:
  host::Window* window = nullptr;
  host::Window* GetMainWindow() override { return window; }
};

class PersonalBench {
 public:
  explicit PersonalBench(int width = 240, int height = 320);
  ~PersonalBench();

  // Delivers the channel's transfers until it is idle, then paints.
  void Run();
  bool RunUntil(const std::function<bool()>& done, uint32_t maxMs = 20000);
  void Paint();
  void Tap(int x, int y);
  void Show(int id, intptr_t argument = 0);
  CContainerWidget* Current();
  int CurrentId();
  // Answers the last shown message box with a result (0 left, 2 right, 3 timed out).
  void Answer(int result);
  std::u16string LastText() const { return shown.empty() ? u"" : shown.back().text; }
  std::string DumpPng(const std::string& name);
  // A pixel of the frame's screen (RGB565) as last drawn.
  uint16_t Pixel(int x, int y) const;
  std::vector<portal_tool::JournalEntry> Requests(const std::string& action) const;
  // Taps the middle of a row of a panel's list (the row must be visible).
  void TapRow(CListPanel* panel, int index);
  // Screen rectangle of a row of a panel's list.
  tagUiRect RowRect(CListPanel* panel, int index);

  CAppFrame* frame() const;
  CRootView* root() const;
  testsupport::HeadlessDevice device;
  portal_tool::LocalPortal portal;
  BenchPortalApp app;
  CPortalChannel* channel = nullptr;
  std::vector<ShownMessage> shown;
  std::vector<ProbeShow> probes;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

std::string U8(const std::u16string& s);
// A portal reply with the given body and result code.
portal_tool::Reply XmlReply(const std::string& body, int resultCode = 0);
