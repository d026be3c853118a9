// The catalogue pages' test bench: the headless device (its window carries the frame's ticks and the
// channel's download timer), the UI frame with the generated skin over an in-memory screen, the root
// view with the catalogue pages, the local portal with a signed-in main channel, the demo sign-on
// answer, and probe pages that record how they were opened.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/bitmap.h"
#include "host/queue.h"
#include "pages/catalog/catalog_env.h"
#include "portal/portal_channel.h"
#include "portal/signon_replies.h"
#include "support/headless_device.h"
#include "tools/portal/local_portal.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_base.h"
#include "ui/framework/root_view.h"

class CSkinManager;
class IDialogListener;
class CChannelPage;

struct ShownText {
  std::u16string title, text, left, right;
  int timedMs = 0;
};

class RecordingPortalApp : public CPortalApp {
 public:
  std::vector<ShownText> shown;
  IPortalDialogListener* lastListener = nullptr;
  host::Window* window = nullptr;
  host::Window* GetMainWindow() override { return window; }
  void ShowMessage(IPortalDialogListener* l, const char16_t* title, const char16_t* text, const char16_t* left,
                   const char16_t* right) override {
    lastListener = l;
    shown.push_back({title ? title : u"", text ? text : u"", left ? left : u"", right ? right : u"", 0});
  }
  void ShowTimedMessage(IPortalDialogListener* l, const char16_t* text, const char16_t* left, const char16_t* right,
                        int ms) override {
    lastListener = l;
    shown.push_back({u"", text ? text : u"", left ? left : u"", right ? right : u"", ms});
  }
  std::u16string LastText() const { return shown.empty() ? u"" : shown.back().text; }
};

// A page that records the opening record it was shown with (the fields that matter as text).
struct ProbeRecord {
  int pageId = -1;
  std::map<std::string, std::string> fields;
};

class CatalogBench {
 public:
  explicit CatalogBench(int width = 240, int height = 320, bool signedOn = true);
  ~CatalogBench();

  // Delivers the channel's transfers until it is idle, then paints.
  void Run();
  // Runs the device 100 ms at a time until done() holds; false when it still does not after maxMs.
  bool RunUntil(const std::function<bool()>& done, uint32_t maxMs = 20000);
  void Paint();
  void Tap(int x, int y);
  void Press(int x, int y);
  void Move(int x, int y);
  void Release(int x, int y);
  // Shows a page by id as the program does.
  void Show(int id, intptr_t argument = 0);
  CContainerWidget* Current();
  int CurrentId();
  CChannelPage* Channel();
  std::string DumpPng(const std::string& name);

  // The portal requests of an action since the journal was cleared.
  std::vector<portal_tool::JournalEntry> Requests(const std::string& action) const;

  CAppFrame* frame() const;
  CRootView* root() const;
  testsupport::HeadlessDevice device;
  // The program's data and cache folders: device paths.
  std::u16string dataFolder;
  std::u16string cacheFolder;
  portal_tool::LocalPortal portal;
  RecordingPortalApp app;
  CPortalChannel* channel = nullptr;
  tagAuthenticateResult login{};
  std::vector<ProbeRecord> probes;  // pages opened that the catalogue does not build
  IDialogListener* frameMessageListener = nullptr;  // the listener of the frame's last message box

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

std::string U8(const std::u16string& s);
// The Linux path of a device path inside the bench's device root (empty when it cannot be mapped).
std::string LinuxPath(const std::u16string& devicePath);
// Sets a file's modification time to ageSeconds ago.
bool SetFileAge(const std::u16string& devicePath, long long ageSeconds);
std::string FixtureText(const std::string& name);
