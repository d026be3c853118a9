// The comic engine's handle functions and the deferred teardown that lets the host close the engine
// from inside one of the engine's own callbacks.
#include "comic/comic_api.h"

#include <new>

#include "comic/comic_engine.h"

namespace {

// Reaches the engine through two steps, slot to handle to engine, which ComicOpen builds and
// ComicTeardown takes apart. ComicStart, ComicSupplyPageData and ComicRunTick hold a
// ComicCallScope while engine code runs, and the scopes count how deep the calls are nested.
// ComicClose and ComicDestroyHandle read that count: at zero they tear down at once, otherwise
// they stop the engine and leave a request that the outermost scope carries out. Many of the other
// functions just store or read a field of the engine.
tagComicEngineHandle* HandleOf(void** slot) { return slot ? static_cast<tagComicEngineHandle*>(*slot) : nullptr; }

}  // namespace

CComicEngine* ComicEngineOf(void** slot) {
  tagComicEngineHandle* h = HandleOf(slot);
  return h ? h->pEngine : nullptr;
}

ComicCallScope::ComicCallScope(CComicEngine* engine) : m_pEngine(engine) {
  if (m_pEngine) ++m_pEngine->m_nCallDepth;
}

// A close requested during the call is carried out when the count returns to 0. If
// ComicSupplyPageData is called from within ComicRunTick, the count falls from 2 to 1 to 0, and
// just the last step tears down. The engine may be gone afterwards, so nothing may use it once the
// scope has ended.
ComicCallScope::~ComicCallScope() {
  if (!m_pEngine) return;
  if (--m_pEngine->m_nCallDepth == 0 && m_pEngine->m_bCloseRequested) ComicTeardown(m_pEngine);
}

void ComicTeardown(CComicEngine* engine) {
  // These three are copied out first because they live in the engine, which is deleted before they
  // are needed.
  tagComicEngineHandle* handle = engine->m_pHandle;
  void** slot = engine->m_ppSlot;
  const bool freeSlot = engine->m_bFreeSlot != 0;
  delete engine;  // stops the timer, the vibrator and the sound, frees every surface and page
  if (handle) {
    handle->pEngine = nullptr;
    delete handle;
  }
  if (slot) {
    *slot = nullptr;
    if (freeSlot) delete slot;
  }
}

int ComicOpen(void** slot, host::Window* window, IComicEngineObserver* observer, int left, int top, int right,
              int bottom) {
  if (!slot) return 0;
  tagComicEngineHandle* h = HandleOf(slot);
  if (!h) {
    h = new (std::nothrow) tagComicEngineHandle{nullptr, 0, nullptr, nullptr};
    if (!h) return 0;
    *slot = h;
  }
  h->hWnd = window;
  h->ppSlot = slot;
  // An existing engine is kept, and then the new observer and rectangle are ignored. If the
  // allocation fails, the handle stays in the slot without an engine, so a later call tries just
  // this step again.
  if (!h->pEngine) {
    CComicEngine* e = new (std::nothrow) CComicEngine(window, observer, left, top, right, bottom);
    if (!e) return 0;
    e->m_pHandle = h;
    e->m_ppSlot = slot;
    h->pEngine = e;
  }
  return 0;
}

int ComicStart(void** slot) {
  CComicEngine* e = ComicEngineOf(slot);
  if (!e) return 0;
  ComicCallScope scope(e);
  e->Start();
  return 0;
}

// The slot must come from new, since it is deleted here or in the teardown. After a deferred close
// it stays valid until the outermost scope ends.
int ComicClose(void** slot) {
  tagComicEngineHandle* h = HandleOf(slot);
  if (!h) return 0;
  CComicEngine* e = h->pEngine;
  if (!e) {
    delete h;
    *slot = nullptr;
    delete slot;
    return 0;
  }
  e->m_bFreeSlot = 1;
  if (e->m_nCallDepth > 0) {
    // Inside one of the engine's own calls: stop now, free when that call has returned.
    e->m_bCloseRequested = 1;
    e->m_bRunning = 0;
    return 0;
  }
  ComicTeardown(e);
  return 0;
}

int ComicPause(void** slot) {
  if (CComicEngine* e = ComicEngineOf(slot)) e->m_bPaused = 1;
  return 0;
}

int ComicResume(void** slot) {
  if (CComicEngine* e = ComicEngineOf(slot)) e->m_bPaused = 0;
  return 0;
}

void ComicSetNavigationKey(void** slot, int key) {
  if (CComicEngine* e = ComicEngineOf(slot)) e->m_nPendingKey = key;
}

int ComicSupplyPageData(void** slot, int, const uint8_t* data, int length) {
  CComicEngine* e = ComicEngineOf(slot);
  // No handle answers 1, while a handle without an engine answers -1.
  if (!HandleOf(slot)) return 1;
  if (!e) return -1;
  ComicCallScope scope(e);
  return e->SupplyData(data, length);
}

void ComicSetSource(void** slot, const char16_t* path, int mode) {
  CComicEngine* e = ComicEngineOf(slot);
  if (!e) return;
  int n = 0;
  // A longer path is cut at the buffer's size.
  while (path && path[n] && n < COMIC_MAX_PATH) {
    e->m_szPath[n] = path[n];
    ++n;
  }
  // The longest path puts this terminator at index COMIC_MAX_PATH, so the buffer needs one element
  // more than that. A null path is stored as an empty one.
  e->m_szPath[n] = 0;
  e->m_nPathLength = n;
  e->m_nSourceMode = mode;
}

int ComicIsRepaintDone(void** slot) {
  CComicEngine* e = ComicEngineOf(slot);
  return e && !e->m_bRepaint ? 1 : 0;
}

void ComicPaint(void** slot, host::HostBitmap* dc) {
  if (CComicEngine* e = ComicEngineOf(slot)) e->PaintTo(dc);
}

void ComicSetStartPage(void** slot, int page) {
  if (CComicEngine* e = ComicEngineOf(slot)) e->m_nStartPage = page;
}

void ComicGetFrameInfo(void** slot, int* frameCount, int* frameIndex) {
  CComicEngine* e = ComicEngineOf(slot);
  if (!e) return;
  if (frameCount) *frameCount = e->m_page.nFrameCount;
  if (frameIndex) *frameIndex = e->m_nCurrentFrame;
}

int ComicIsPageReady(void** slot) {
  CComicEngine* e = ComicEngineOf(slot);
  return e ? e->m_bPageReady : 0;
}

int ComicGetPageCount(void** slot) {
  CComicEngine* e = ComicEngineOf(slot);
  if (!e) return -1;
  return e->m_bHeaderLoaded ? e->m_nPageCount : 0;
}

int ComicGetCurrentPage(void** slot) {
  CComicEngine* e = ComicEngineOf(slot);
  if (!e) return -1;
  // A pending jump already counts as the current page.
  return e->m_bJumpPending ? e->m_nJumpPage : e->m_nCurrentPage;
}

void ComicSetAutoPlay(void** slot, int on, int seconds) {
  CComicEngine* e = ComicEngineOf(slot);
  if (!e) return;
  if (on) {
    e->m_nAutoSeconds = seconds;
    // Zero seconds would turn at every idle tick: automatic advance needs at least one second.
    e->m_bAutoAdvance = seconds >= 1;
  } else {
    e->m_bAutoAdvance = 0;
    e->m_nAutoTicks = 0;
    e->m_nAutoSeconds = 0;
  }
}

void ComicGoToPage(void** slot, int page) {
  CComicEngine* e = ComicEngineOf(slot);
  if (!e || page == e->m_nCurrentPage) return;
  e->m_bJumpPending = 1;
  e->m_nJumpPage = page;
}

void ComicSetPrefetchCount(void** slot, int pages) {
  if (CComicEngine* e = ComicEngineOf(slot)) e->m_nPrefetch = pages < 0 ? 0 : pages;
}

// Unlike ComicClose, this leaves the slot itself to the caller and sets it to null, at once or
// when a deferred teardown runs.
void ComicDestroyHandle(void** slot) {
  tagComicEngineHandle* h = HandleOf(slot);
  if (!h) return;
  if (CComicEngine* e = h->pEngine) {
    e->m_bFreeSlot = 0;
    if (e->m_nCallDepth > 0) {
      e->m_bCloseRequested = 1;
      e->m_bRunning = 0;
      return;
    }
    ComicTeardown(e);
    return;
  }
  delete h;
  *slot = nullptr;
}

void ComicSetHostValue(void**, intptr_t) {}
void ComicSetFlag(void**) {}
int ComicReturnOne() { return 1; }
int ComicReturnZero() { return 0; }

void ComicRunTick(void** slot) {
  CComicEngine* e = ComicEngineOf(slot);
  if (!e) return;
  ComicCallScope scope(e);
  e->OnTick();
}
