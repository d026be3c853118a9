// Shared pieces of the portal channel tests: a recording application, a recording listener and an
// environment with the headless device (its window and virtual clock drive the channel's download
// engine), the local portal, a temporary data folder and a signed-in channel.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "portal/portal_channel.h"
#include "portal/portal_support.h"
#include "support/headless_device.h"
#include "tools/portal/local_portal.h"

struct ShownMessage {
  std::u16string text;
  std::u16string left, right;
  int timedMs = 0;  // 0: the plain message box
};

class RecordingApp : public CPortalApp {
 public:
  std::vector<ShownMessage> messages;
  int hides = 0;
  host::Window* window = nullptr;
  host::Window* GetMainWindow() override { return window; }
  void ShowMessage(IPortalDialogListener*, const char16_t*, const char16_t* text, const char16_t* left,
                   const char16_t* right) override {
    messages.push_back({text ? text : u"", left ? left : u"", right ? right : u"", 0});
  }
  void ShowTimedMessage(IPortalDialogListener*, const char16_t* text, const char16_t*, const char16_t*,
                        int ms) override {
    messages.push_back({text ? text : u"", u"", u"", ms});
  }
  void HideMessage() override { ++hides; }
  std::u16string LastText() const { return messages.empty() ? u"" : messages.back().text; }
};

struct ReceivedEvent {
  int event;
  int requestType;
  bool hasData;
  std::string data;
  std::u16string file;
};

class RecordingListener : public IPortalListener {
 public:
  std::vector<ReceivedEvent> events;
  void OnPortalResponse(CPortalChannel*, int event, const void* data, int length, int requestType,
                        const char16_t* file) override {
    events.push_back({event, requestType, data != nullptr,
                      data ? std::string(static_cast<const char*>(data), static_cast<size_t>(length)) : std::string(),
                      file ? file : u""});
  }
};

class PortalEnv {
 public:
  PortalEnv();
  ~PortalEnv();
  // Runs the device's message loop until the channel has delivered every request it sent.
  void Run();
  // Runs the message loop 100 ms of device time at a time until done() holds; false when it still
  // does not after maxMs.
  bool RunUntil(const std::function<bool()>& done, uint32_t maxMs = 20000);
  // The program's data and cache folders: device paths inside the headless device's root.
  std::u16string DataFolder() const;
  std::u16string CacheFolder() const;

  testsupport::HeadlessDevice device;
  portal_tool::LocalPortal portal;
  RecordingApp app;
  RecordingListener listener;
  CPortalChannel* channel = nullptr;
};

std::string U8(const std::u16string& s);
bool Exists(const std::u16string& devicePath);
// Sets a file's modification time to ageSeconds ago.
bool SetFileAge(const std::u16string& devicePath, long long ageSeconds);
