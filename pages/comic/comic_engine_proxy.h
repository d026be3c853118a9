// The comic engine as the comic reading page reaches it: a table of operations that forwards each call
// to the engine's handle functions through the proxy's own handle cell, paints the engine's picture
// into the back buffer, and freezes the screen into the back buffer before a transition.
#pragma once
#include <cstdint>

#include "host/bitmap.h"
#include "host/queue.h"

class IComicEngineObserver;

// A key event as the page hands it over: a word that is not read, the framework key code, the action
// (1 press, 2 release).
struct tagComicKeyEvent {
  int nUnused;
  int nKeyCode;
  int nAction;
};

class CComicEngineProxy {
 public:
  CComicEngineProxy();
  virtual ~CComicEngineProxy();

  virtual int Open(host::Window* window, IComicEngineObserver* observer, int left, int top, int right, int bottom);
  virtual int IsClosed();
  virtual int Start();
  virtual int Close();
  virtual int Pause();
  virtual int Resume();
  virtual int OnKeyEvent(const tagComicKeyEvent* event);
  virtual int ReturnOne1();
  virtual int ReturnOne2();
  virtual int SupplyPageData(int ignored, const uint8_t* data, int length);
  virtual int ReturnZero1();
  virtual int ReturnZero2();
  virtual int ReturnZero3();
  virtual void DoNothing1();
  virtual CComicEngineProxy* SetSource(const char16_t* path, int mode);
  virtual void** PassInstanceHandle();
  virtual void SetNavigationKey(int virtualKey);
  virtual int IsRepaintDone();
  virtual void Paint();
  virtual void SetStartPage(int page);
  virtual void SetFlag();
  virtual CComicEngineProxy* GetFrameInfo(int* panelCount, int* panelIndex);
  virtual int IsPageReady();
  virtual int GetPageCount();
  virtual int GetCurrentPage();
  virtual void SetAutoPlay(int on, int seconds);
  virtual int GoToPage(int page);
  // Copies the given picture (or the screen as last shown) into the back buffer.
  virtual void CopyScreenToBackBuffer(host::HostBitmap* dc);
  virtual void SetPrefetchCount(int pages);
  virtual int ReturnZero4();
  virtual void DoNothing2();
  virtual void DoNothing3();

  // The handle cell (null once the engine was closed).
  void** Cell() const { return m_ppCell; }

 private:
  void** m_ppCell;
  IComicEngineObserver* m_pObserver;
};

// Makes the comic engine for the reading page: null when out of memory. Destroy frees it (null is fine).
CComicEngineProxy* PalCreateComicEngine();
void PalDestroyComicEngine(CComicEngineProxy* engine);
