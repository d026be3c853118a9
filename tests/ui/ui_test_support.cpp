// The test frame and its window procedure.
#include "ui_test_support.h"

#include "host/messages.h"
#include "host/text_render.h"

namespace {

// Closes the loop between a test frame and its host window. The constructor lays a 16-bit bitmap
// over the pixel vector and creates the window with the frame as its data, and Start hands both to
// Init. Messages then come back through this procedure, which turns refreshes and timer ticks into
// frame events and counts them.
intptr_t TestWindowProc(host::Window* window, uint32_t msg, host::WPARAM wParam, host::LPARAM) {
  TestFrame* frame = static_cast<TestFrame*>(host::GetWindowData(window));
  if (!frame) return 0;
  if (msg == EUiMsg_Refresh) {
    ++frame->refreshes;
    if (wParam || frame->IsTimerStopped()) {
      frame->DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0);
      ++frame->copies;
    }
  } else if (msg == host::WM_TIMER && wParam == EUiTimer_FrameTick) {
    frame->DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0);
    ++frame->copies;
  }
  return 0;
}

}  // namespace

TestFrame::TestFrame(int width, int height) : pixels(static_cast<size_t>(width) * height, 0xFFFF) {
  InitScreenMetrics(width, height);
  // Box glyphs 8 pixels wide: text widths in these tests are exact.
  host::UseBoxFont(8);
  // The bitmap shares the vector's memory, so pixels must not be resized afterwards.
  bitmap.bits = reinterpret_cast<uint8_t*>(pixels.data());
  bitmap.width = width;
  bitmap.height = height;
  bitmap.depth = 16;
  bitmap.strideBytes = width * 2;
  window = host::CreateWindow(TestWindowProc, this);
}

TestFrame::~TestFrame() {
  host::DestroyWindow(window);
}

bool TestFrame::Start() {
  return Init(window, &bitmap, nullptr, pixels.data(), bitmap.width, bitmap.height, 16, 0) == 1;
}

CPageManager* TestFrame::CreatePageManager() {
  // A test that needs its own manager sets the hook before Start.
  return makeManager ? makeManager(this) : CAppFrame::CreatePageManager();
}

int TestFrame::CollectOverlays(CPtrArray* list) {
  for (CWidget* w : overlays) list->Add(w);
  return overlays.empty() ? 0 : 1;
}
