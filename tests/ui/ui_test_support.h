// Test fixtures for the UI framework: a frame over an in-memory RGB565 screen with a host window
// whose procedure answers the refresh message as the program's window procedure does, and widgets
// and pages that record what reaches them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/queue.h"
#include "platform/screen_metrics.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/container_widget.h"
#include "ui/framework/page_base.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/titled_box.h"
#include "ui/framework/ui_metrics.h"
#include "ui/framework/widget.h"

// A log shared by the recording widgets of one test.
struct EventLog {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  std::string Joined() const {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : ",") + l;
    return out;
  }
};

// A widget that records key and pen events and answers with a configured result.
class RecordingWidget : public CWidget {
 public:
  RecordingWidget(EventLog* log, std::string name, int result = 0) : log_(log), name_(std::move(name)), result_(result) {}
  void OnDraw() override { log_->Add(name_ + ".draw"); }
  int OnKey(int key, int action) override {
    log_->Add(name_ + ".key" + std::to_string(key) + "/" + std::to_string(action));
    return result_;
  }
  int OnPen(int action, int x, int y) override {
    log_->Add(name_ + ".pen" + std::to_string(action) + "@" + std::to_string(x) + "," + std::to_string(y));
    return result_;
  }
  int OnKeyEvent(int key, int action, int extra) override {
    int r = CWidget::OnKeyEvent(key, action, extra);
    if (action == EKeyAction_Press) log_->Add(name_ + ".press" + std::to_string(key));
    return r;
  }
  int OnPenEvent(int action, int x, int y) override {
    if (!IsVisible()) return 0;
    log_->Add(name_ + ".pen" + std::to_string(action) + "@" + std::to_string(x) + "," + std::to_string(y));
    return result_;
  }
  void SetResult(int r) { result_ = r; }

 private:
  EventLog* log_;
  std::string name_;
  int result_;
};

// A modal entry that records the events it is offered.
class RecordingBox : public CTitledBox {
 public:
  RecordingBox(EventLog* log, std::string name, int modal, int result)
      : log_(log), name_(std::move(name)), modal_(modal), result_(result) {}
  int IsModal() override { return modal_; }
  int OnKeyEvent(int key, int action, int) override {
    log_->Add(name_ + ".key" + std::to_string(key) + "/" + std::to_string(action));
    return result_;
  }
  int OnPenEvent(int action, int x, int y) override {
    log_->Add(name_ + ".pen" + std::to_string(action) + "@" + std::to_string(x) + "," + std::to_string(y));
    return result_;
  }
  void Paint() override { log_->Add(name_ + ".paint"); }
  int OnKey(int, int) override { return 0; }
  int OnPen(int, int, int) override { return 0; }

 private:
  EventLog* log_;
  std::string name_;
  int modal_;
  int result_;
};

// A page that records page events, its paints and its destruction.
class RecordingPage : public CPageBase {
 public:
  RecordingPage(CPageManager* manager, EventLog* log, std::string name)
      : CPageBase(manager), log_(log), name_(std::move(name)) {}
  ~RecordingPage() override { log_->Add(name_ + ".deleted"); }
  void OnPageShow(intptr_t arg, CContainerWidget*) override { log_->Add(name_ + ".show" + std::to_string(arg)); }
  void OnPageHide() override { log_->Add(name_ + ".hide"); }
  void OnPageReturn(CContainerWidget* closed, intptr_t) override {
    log_->Add(name_ + ".return" + (closed ? "" : "-null"));
  }
  void OnBackLinkChanged(CContainerWidget*) override { log_->Add(name_ + ".backlink"); }
  int OnKeyEvent(int key, int action, int extra) override {
    log_->Add(name_ + ".key" + std::to_string(key) + "/" + std::to_string(action));
    if (onKey) onKey(key, action);
    return CPageBase::OnKeyEvent(key, action, extra);
  }
  void OnDraw() override {
    ++paints;
    if (animate) UiSetChangedForTest();
    CPageBase::OnDraw();
  }
  int OnKey(int, int) override { return 0; }
  void UiSetChangedForTest() { UiSetChanged(m_pEngine, 1); }

  std::string name() const { return name_; }
  int paints = 0;
  bool animate = false;
  std::function<void(int, int)> onKey;

 private:
  EventLog* log_;
  std::string name_;
};

// The frame of the tests: a 16-bit screen in memory and a host window that answers the refresh
// message (1: tick and copy; 0: only while the frame timer is stopped), counting the copies.
class TestFrame : public CAppFrame {
 public:
  TestFrame(int width = 240, int height = 320);
  ~TestFrame() override;
  bool Start();
  CPageManager* CreatePageManager() override;
  int CollectOverlays(CPtrArray* list) override;

  std::vector<uint16_t> pixels;
  host::HostBitmap bitmap;
  host::Window* window = nullptr;
  int copies = 0;
  int refreshes = 0;
  std::vector<CWidget*> overlays;
  CPageManager* (*makeManager)(CAppFrame*) = nullptr;
  uint16_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * bitmap.width + x]; }
};
