// The stand-in application object: frame timer bookkeeping, a visible mark for every tap, and the
// Back key as the way out.
#include "app/EntryApp.h"

#include <new>

#include "host/display.h"
#include "platform/Pal.h"

namespace {

constexpr int kBackKey = 10;
constexpr int kMark = 4;  // half the side of the square drawn at a tap

}  // namespace

IMainApp* CEntryApp::Create(host::Window* window, void* /*bitmap*/, void* /*dc*/, void* bits, int width, int height,
                            int depth, intptr_t /*extra*/) {
  if (depth != 16 || width <= 0 || height <= 0) return nullptr;
  CEntryApp* app = new (std::nothrow) CEntryApp;
  if (!app) return nullptr;
  app->m_pWindow = window;
  app->m_pBits = static_cast<uint8_t*>(bits);
  app->m_nWidth = width;
  app->m_nHeight = height;
  app->m_nStride = host::Stride565(width);
  return app;
}

CEntryApp::~CEntryApp() {
  if (!m_bTimerStopped) host::KillTimer(m_pWindow, ETimer_FrameTick);
}

void CEntryApp::Start(int intervalMs) {
  PalSetWindowTimer(m_pWindow, ETimer_FrameTick, static_cast<uint32_t>(intervalMs));
  m_bTimerStopped = 0;
}

void CEntryApp::Pause() {
  PalKillWindowTimer(m_pWindow, ETimer_FrameTick);
  m_bTimerStopped = 1;
}

void CEntryApp::OpenCommandLine(const char16_t*) {}

int CEntryApp::PostEvent(int code, intptr_t a, intptr_t b) {
  ++m_nEvents;
  switch (code) {
    case EFrame_Timer:
      // Nothing on this screen moves: the first frame tick finds it idle and stops the timer.
      if (a == static_cast<intptr_t>(ETimer_FrameTick) && !m_bTimerStopped) Pause();
      break;
    case EFrame_PenDown:
      MarkTap(static_cast<int>(a), static_cast<int>(b));
      break;
    case EFrame_KeyUp:
      if (a == kBackKey) PalRequestExit(m_pWindow);
      break;
    default:
      break;
  }
  return 0;
}

void CEntryApp::MarkTap(int x, int y) {
  if (!m_pBits) return;
  for (int row = y - kMark; row < y + kMark; ++row) {
    if (row < 0 || row >= m_nHeight) continue;
    for (int col = x - kMark; col < x + kMark; ++col) {
      if (col < 0 || col >= m_nWidth) continue;
      uint8_t* p = m_pBits + static_cast<size_t>(row) * static_cast<size_t>(m_nStride) + static_cast<size_t>(col) * 2;
      p[0] = 0;
      p[1] = 0;
    }
  }
}
