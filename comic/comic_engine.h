// The comic page engine: shows one comic container in a fixed view, page by page and frame by frame,
// driven by a 40 ms tick. It keeps a cache of page records (read from the file or fetched by byte
// ranges through its host), decodes a page's tiles into 16-bit surfaces, scrolls between frames, runs
// frame effects, sound clips and page transitions, and paints its picture for the host.
#pragma once
#include <cstdint>

#include "comic/comic_container.h"
#include "comic/comic_surface.h"
#include "comic/comic_transition.h"
#include "host/bitmap.h"
#include "host/queue.h"

class IComicEngineObserver;

// Sound and vibrator services the engine plays clips and vibrates through.
class IComicDevices {
 public:
  virtual ~IComicDevices() {}
  // Plays a clip held in memory and returns when it has ended.
  virtual void PlayClip(const uint8_t* data, int length) = 0;
  // Stops the clip that is playing.
  virtual void StopClip() = 0;
  // Number of notification LEDs; 0 when the query fails.
  virtual int GetLedCount(int* count) = 0;
  virtual void SetLed(int led, int on) = 0;
};

constexpr int COMIC_PAGE_SLOTS = 500;
constexpr int COMIC_HEADER_SLOT = 499;
constexpr int COMIC_MAX_TILES = 4;
constexpr uint32_t COMIC_TICK_MS = 40;

struct tagComicEngineHandle;

class CComicEngine {
 public:
  CComicEngine(host::Window* window, IComicEngineObserver* observer, int left, int top, int right, int bottom);
  ~CComicEngine();
  CComicEngine(const CComicEngine&) = delete;
  CComicEngine& operator=(const CComicEngine&) = delete;

  void Reset();
  int OpenSource();
  int Start();
  void OnTick();
  int SupplyData(const uint8_t* data, int length);
  int LoadPage(int page);
  uint8_t* GetPageChunk(int n, int* length);
  void PaintTo(host::HostBitmap* target);
  // Frees every resource (surfaces, cache, container); stops the timer, the vibrator and the sound.
  void Release();

  // Frames, drawing and navigation.
  int SetFrame(int frame, int backward);
  void DrawPage(CComicSurface* target, int dy = 0, int dx = 0);
  void NextFrame();
  void PreviousFrame();
  void GoToPage(int page);
  void ComputeAnchorOffset(int x, int y, int entry, int* ox, int* oy);

  // Transitions.
  int StartTransition();

  // Effects, clips and vibration.
  void StartFrameEffect();
  void PlayClip(int clip, int flags);
  void VibrateOn();
  void VibrateOff();
  void StopSound();

  // The axis rule of the anchors (exposed for its table of cases).
  static int PlaceOnAxis(int screen, int p, int n, int q, int m, int mode);

  // Services the engine runs on; defaults are the host's.
  static void SetDevices(IComicDevices* devices);
  static IComicDevices* Devices();
  // The clock of timed frames; null restores the host tick count.
  static void SetClock(uint32_t (*now)());

  CComicSurface* Screen() { return m_pScreen; }

  // ---- state (the handle functions read and set it) ----
  host::Window* m_hWnd;
  IComicEngineObserver* m_pObserver;
  void** m_ppSlot;
  tagComicEngineHandle* m_pHandle;
  int m_nViewW, m_nViewH;
  char16_t m_szPath[COMIC_MAX_PATH + 1];
  int m_nPathLength;
  int m_nSourceMode;
  uint8_t m_bRunning, m_bPaused, m_bHeaderLoaded, m_bRepaint, m_bPageReady, m_bFetchPending, m_bTransitionOwed;
  uint8_t* m_pSlotData[COMIC_PAGE_SLOTS];
  int m_nSlotLength[COMIC_PAGE_SLOTS];
  int m_nFetchSlot;       // page being fetched, -1 none
  uint8_t m_bHeaderPending;  // the header range is outstanding
  uint8_t m_bHeaderRefused;  // the header arrived and did not parse
  int m_nWantedPage, m_nCurrentPage, m_nCurrentFrame;
  int m_nPrefetch, m_nStartPage;
  CComicContainer* m_pContainer;
  void* m_pImaging;
  int m_nVersion, m_nMinor, m_nPageCount, m_nClass;
  int m_nAreaW, m_nAreaH, m_nLayoutW, m_nLayoutH;
  int m_bSoundsAllowed, m_bNoPause;
  tagComicPageDesc m_page;
  CComicSurface* m_pTile[COMIC_MAX_TILES];
  CComicSurface* m_pOverlay;
  CComicSurface* m_pScreen;
  host::TimerId m_nTimerId;
  // Automatic advance, pending key and jump.
  uint8_t m_bAutoAdvance;
  int m_nAutoSeconds, m_nAutoTicks;
  int m_nPendingKey;
  uint8_t m_bJumpPending;
  int m_nJumpPage;
  // View position, scroll and the current frame.
  int m_nViewX, m_nViewY, m_nTargetX, m_nTargetY, m_nAnchorX, m_nAnchorY;
  uint8_t m_bScrolling;
  int m_nScrollFromX, m_nScrollFromY, m_nScrollToX, m_nScrollToY, m_nScrollElapsed, m_nScrollDuration;
  int m_nOverlayNo, m_nEffectType, m_nEffectParam, m_nScrollTime, m_nClip, m_nSoundFlags, m_nRegion, m_nFrameDelay;
  int m_nOverlayX, m_nOverlayY;
  uint8_t m_bInteractive;
  uint8_t m_bTimedArmed;
  int m_nTimedDelay;
  uint32_t m_nTimedStart;
  // Effects.
  uint8_t m_bEffectActive, m_bEffectFirst;
  int m_nEffect, m_nEffectDuration, m_nEffectElapsed, m_nShake;
  int m_nShakeCount, m_nShakePeriodIndex, m_nShakePeriod, m_nShakeDone;
  uint8_t m_bShakeVibrate, m_bSoundPending;
  // Transition.
  CComicTransition m_transition;
  // Re-entrancy: calls in progress, and a close asked for from inside one of them.
  int m_nCallDepth;
  uint8_t m_bCloseRequested;
  uint8_t m_bFreeSlot;

  // Observer calls; none once a close was asked for.
  void NotifyError(int code);
  void NotifyRepaint();
  void NotifyTransition(int state);
  void NotifyRange(const char16_t* path, int length, int start, int end, int notCurrent);
  int AskSound();
  int AskVibration();

 private:
  void ReleaseResources();
  void LoadHeader();
  void PrefetchStep();
  void FreeTiles();
  void FreeSlots();
  CComicSurface* DecodeChunk(const uint8_t* chunk, int length);
  void DrawIntoScreen();
  void StartScroll(int frame, int backward);
  void Arrive();
  int ScrollStep();
  int TimedFrameStep();
  int FrameDelayStep();
  int EffectStep();
  void ShakeStep();
  void CountedShakeStep();
  void FrameSoundStep();
  void IdleStep();
  int TransitionStep();
  void ScaleZoomRect(int page, int frame, int* rect);
};

// The one live engine; its timer works on it.
CComicEngine* ComicLiveEngine();

// Marks a call into the engine. A close asked for while calls are in progress (from an observer
// callback) only stops the engine; the last call to leave frees it, its handle and the slot cell.
class ComicCallScope {
 public:
  explicit ComicCallScope(CComicEngine* engine);
  ~ComicCallScope();
  ComicCallScope(const ComicCallScope&) = delete;
  ComicCallScope& operator=(const ComicCallScope&) = delete;

 private:
  CComicEngine* m_pEngine;
};

// Frees a stopped engine with its handle, and the slot cell when the close asked for that.
void ComicTeardown(CComicEngine* engine);
