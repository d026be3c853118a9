// The stand-in application object the entry runs until the full application object is part of the
// program: it keeps the frame timer as the frame does (a tick with nothing moving stops it), marks
// taps on the back buffer so that input visibly arrives, and ends the program on the Back key.
#pragma once
#include "app/MainApp.h"

class CEntryApp : public IMainApp {
 public:
  static IMainApp* Create(host::Window* window, void* bitmap, void* dc, void* bits, int width, int height, int depth,
                          intptr_t extra);
  ~CEntryApp() override;

  int PostEvent(int code, intptr_t a, intptr_t b) override;
  void OpenCommandLine(const char16_t* text) override;
  void Start(int intervalMs) override;
  void Pause() override;
  int IsTimerStopped() override { return m_bTimerStopped; }

  int GetEventCount() const { return m_nEvents; }

 private:
  CEntryApp() = default;
  void MarkTap(int x, int y);

  host::Window* m_pWindow = nullptr;
  uint8_t* m_pBits = nullptr;
  int m_nWidth = 0, m_nHeight = 0, m_nStride = 0;
  int m_bTimerStopped = 1;
  int m_nEvents = 0;
};
