// Test helpers for the comic engine: an observer that records every call, sound and LED services that
// record what they were asked (against the test's clock), and a driver that opens an engine on a
// container file in a temporary device root and runs it tick by tick, painting after each repaint.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "comic/comic_api.h"
#include "comic/comic_engine.h"
#include "comic/comic_observer.h"
#include "support/temp_device_root.h"
#include "tools/fixtures/qx_builder.h"

namespace comictest {

struct RangeCall {
  bool notice;  // the null-path waiting notice
  int start, end, notCurrent;
};

class RecordingObserver : public IComicEngineObserver {
 public:
  void RequestByteRange(const char16_t* path, int length, int start, int end, int notCurrent) override {
    if (!path) {
      ranges.push_back(RangeCall{true, start, end, notCurrent});
    } else {
      lastPath.assign(path, static_cast<size_t>(length));
      ranges.push_back(RangeCall{false, start, end, notCurrent});
    }
    if (onRange) onRange(path, start, end);
  }
  int IsSoundEnabled() override { return sound; }
  int IsVibrationEnabled() override { return vibration; }
  void RequestRepaint() override { ++repaints; }
  void OnEngineError(int code) override {
    errors.push_back(code);
    if (onError) onError(code);
  }
  void OnTransition(int state) override { transitions.push_back(state); }

  std::vector<RangeCall> ranges;
  std::u16string lastPath;
  std::vector<int> errors;
  std::vector<int> transitions;
  int repaints = 0;
  int sound = 1;
  int vibration = 1;
  std::function<void(int)> onError;
  std::function<void(const char16_t*, int, int)> onRange;
};

struct LedEvent {
  int led, on;
  uint32_t at;
};

class RecordingDevices : public IComicDevices {
 public:
  explicit RecordingDevices(const uint32_t* clock) : clock_(clock) {}
  void PlayClip(const uint8_t* data, int length) override {
    clips.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  }
  void StopClip() override { ++stops; }
  int GetLedCount(int* count) override {
    if (ledQueryFails) return 0;
    *count = 3;
    return 1;
  }
  void SetLed(int led, int on) override { leds.push_back(LedEvent{led, on, *clock_}); }

  std::vector<std::string> clips;
  int stops = 0;
  std::vector<LedEvent> leds;
  bool ledQueryFails = false;

 private:
  const uint32_t* clock_;
};

// One engine over one container, driven by hand.
class EngineDriver {
 public:
  EngineDriver(int width = 240, int height = 320) : width_(width), height_(height), devices_(&now_) {
    s_now = &now_;
    CComicEngine::SetDevices(&devices_);
    CComicEngine::SetClock(&Now);
    slot_ = new void*(nullptr);
    ComicOpen(slot_, nullptr, &observer_, 0, 0, width, height);
    back_.assign(static_cast<size_t>(width) * height, 0);
  }
  ~EngineDriver() {
    if (slot_ && *slot_) {
      ComicClose(slot_);
    } else {
      delete slot_;
    }
    CComicEngine::SetDevices(nullptr);
    CComicEngine::SetClock(nullptr);
    s_now = nullptr;
  }

  // Writes the container into the device root and opens it locally (or streamed: mode 2).
  void OpenFile(const std::string& bytes, int mode = 1, const std::string& name = "comics/book.qx") {
    root_.WriteFile(name, bytes);
    std::u16string path = u"\\";
    for (char c : name) path.push_back(c == '/' ? u'\\' : static_cast<char16_t>(c));
    ComicSetSource(slot_, path.c_str(), mode);
    bytes_ = bytes;
  }
  void Start() { ComicStart(slot_); }
  // One tick; a repaint asked for is painted at once (as the viewer does).
  void Tick() {
    now_ += 40;
    const int before = observer_.repaints;
    ComicRunTick(slot_);
    if (observer_.repaints != before && slot_ && engine()) Paint();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  void Paint() {
    host::HostBitmap b{reinterpret_cast<uint8_t*>(back_.data()), width_, height_, 16, width_ * 2};
    ComicPaint(slot_, &b);
  }
  // Answers a streamed request from the container bytes.
  int Supply(int start, int end) {
    std::string part = bytes_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    return ComicSupplyPageData(slot_, 0, reinterpret_cast<const uint8_t*>(part.data()), static_cast<int>(part.size()));
  }

  uint16_t Painted(int x, int y) const { return back_[static_cast<size_t>(y) * width_ + x]; }
  CComicEngine* engine() const { return ComicEngineOf(slot_); }
  void** slot() { return slot_; }
  RecordingObserver& observer() { return observer_; }
  RecordingDevices& devices() { return devices_; }
  uint32_t now() const { return now_; }
  const std::string& bytes() const { return bytes_; }
  // The slot was freed by a close from inside (tests that close it themselves).
  void ForgetSlot() { slot_ = nullptr; }

 private:
  static uint32_t Now() { return s_now ? *s_now : 0; }
  static inline uint32_t* s_now = nullptr;

  testsupport::TempDeviceRoot root_;
  int width_, height_;
  uint32_t now_ = 1000;
  RecordingObserver observer_;
  RecordingDevices devices_;
  void** slot_ = nullptr;
  std::vector<uint16_t> back_;
  std::string bytes_;
};

// A page of one solid tile with the given frames.
inline fixtures::QxPage SolidPage(uint16_t colour, int w = 16, int h = 16, int frames = 1) {
  fixtures::QxPage p;
  p.tiles.push_back(fixtures::MakeSolidPng(w, h, colour));
  p.frames.assign(static_cast<size_t>(frames), fixtures::QxFrame{});
  return p;
}

}  // namespace comictest
