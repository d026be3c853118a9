// The comic engine proxy: every operation forwards to the engine's handle functions with the proxy's
// handle cell, and answers its default when the cell is gone (after Close, which frees it).
#include "pages/comic/comic_engine_proxy.h"

#include <cstring>
#include <new>

#include "comic/comic_api.h"
#include "app/main_app.h"
#include "host/display.h"
#include "platform/pal.h"

// Wraps the comic engine's handle functions in an object that can outlive the engine. The
// constructor makes a cell holding null, ComicOpen receives that cell, and the later calls pass it
// on. Close gives the cell up and sets m_ppCell to null, after which each operation answers a
// fixed default instead of reaching the engine. The two functions at the end create and destroy
// the proxy for the reading page.
CComicEngineProxy::CComicEngineProxy() : m_ppCell(new (std::nothrow) void*(nullptr)), m_pObserver(nullptr) {}

// After Close the cell pointer is already null, so nothing is freed twice.
CComicEngineProxy::~CComicEngineProxy() {
  // An engine still open is closed with its cell; an empty cell is ours to free.
  if (m_ppCell) {
    if (*m_ppCell) {
      ComicClose(m_ppCell);
    } else {
      delete m_ppCell;
    }
  }
  m_ppCell = nullptr;
}

int CComicEngineProxy::Open(host::Window* window, IComicEngineObserver* observer, int l, int t, int r, int b) {
  if (!m_ppCell) return 1;
  m_pObserver = observer;
  return ComicOpen(m_ppCell, window, observer, l, t, r, b);
}

// Answers 1 both for a missing cell and for one still holding null, so a new proxy counts as
// closed until it is opened.
int CComicEngineProxy::IsClosed() { return m_ppCell && *m_ppCell ? 0 : 1; }

int CComicEngineProxy::Start() { return m_ppCell ? ComicStart(m_ppCell) : 1; }

// The member is cleared before the engine is closed, so a call that comes back into this proxy
// meanwhile gets the defaults. A second Close returns 1.
int CComicEngineProxy::Close() {
  if (!m_ppCell) return 1;
  void** cell = m_ppCell;
  // The engine frees the cell with itself; an empty cell is freed here.
  m_ppCell = nullptr;
  if (*cell) return ComicClose(cell);
  delete cell;
  return 0;
}

int CComicEngineProxy::Pause() { return m_ppCell ? ComicPause(m_ppCell) : 1; }
int CComicEngineProxy::Resume() { return m_ppCell ? ComicResume(m_ppCell) : 1; }

int CComicEngineProxy::OnKeyEvent(const tagComicKeyEvent* event) {
  if (!m_ppCell) return 0;
  if (!event) return 1;
  // A press clears the navigation key and the release sets it, so one pair makes one move:
  // EKey_Right gives 0, then 40. Left and up both become 38, the Windows code for the up arrow.
  // Other keys only clear.
  if (event->nAction == 1) {
    ComicSetNavigationKey(m_ppCell, 0);
  } else if (event->nAction == 2) {
    if (event->nKeyCode == EKey_Up || event->nKeyCode == EKey_Left) ComicSetNavigationKey(m_ppCell, 38);
    if (event->nKeyCode == EKey_Down || event->nKeyCode == EKey_Right) ComicSetNavigationKey(m_ppCell, 40);
  }
  return 1;
}

int CComicEngineProxy::ReturnOne1() { return m_ppCell ? ComicReturnOne() : 0; }
int CComicEngineProxy::ReturnOne2() { return m_ppCell ? ComicReturnOne() : 0; }

int CComicEngineProxy::SupplyPageData(int ignored, const uint8_t* data, int length) {
  return m_ppCell ? ComicSupplyPageData(m_ppCell, ignored, data, length) : 0;
}

int CComicEngineProxy::ReturnZero1() { return m_ppCell ? ComicReturnZero() : 0; }
int CComicEngineProxy::ReturnZero2() { return 0; }
int CComicEngineProxy::ReturnZero3() { return 0; }
void CComicEngineProxy::DoNothing1() {}

CComicEngineProxy* CComicEngineProxy::SetSource(const char16_t* path, int mode) {
  if (m_ppCell) ComicSetSource(m_ppCell, path, mode);
  return this;
}

void** CComicEngineProxy::PassInstanceHandle() {
  if (m_ppCell) ComicSetHostValue(m_ppCell, 0);
  return m_ppCell;
}

void CComicEngineProxy::SetNavigationKey(int key) {
  if (m_ppCell) ComicSetNavigationKey(m_ppCell, key);
}

int CComicEngineProxy::IsRepaintDone() { return m_ppCell ? ComicIsRepaintDone(m_ppCell) : 0; }

void CComicEngineProxy::Paint() {
  // The engine draws straight into the back buffer; the next copy to the screen shows it.
  if (m_ppCell) ComicPaint(m_ppCell, host::GetBackBuffer());
}

void CComicEngineProxy::SetStartPage(int page) {
  if (m_ppCell) ComicSetStartPage(m_ppCell, page);
}

void CComicEngineProxy::SetFlag() {
  if (m_ppCell) ComicSetFlag(m_ppCell);
}

// Without a cell the two outputs stay untouched, so callers must give them a value first.
CComicEngineProxy* CComicEngineProxy::GetFrameInfo(int* count, int* index) {
  if (m_ppCell) ComicGetFrameInfo(m_ppCell, count, index);
  return this;
}

int CComicEngineProxy::IsPageReady() { return m_ppCell ? ComicIsPageReady(m_ppCell) : 0; }

int CComicEngineProxy::GetPageCount() {
  if (!m_ppCell) return 0;
  const int n = ComicGetPageCount(m_ppCell);
  // A negative answer from the engine becomes 0, so callers can treat it as having no pages.
  return n < 0 ? 0 : n;
}

// The default is -1 because 0 is the first page.
int CComicEngineProxy::GetCurrentPage() { return m_ppCell ? ComicGetCurrentPage(m_ppCell) : -1; }

void CComicEngineProxy::SetAutoPlay(int on, int seconds) {
  if (m_ppCell) ComicSetAutoPlay(m_ppCell, on ? 1 : 0, seconds);
}

// The 1 means that the request reached an engine function, not that the page changed.
int CComicEngineProxy::GoToPage(int page) {
  if (!m_ppCell) return 0;
  ComicGoToPage(m_ppCell, page);
  return 1;
}

// Works only between 16-bit pictures and otherwise leaves the back buffer as it was.
void CComicEngineProxy::CopyScreenToBackBuffer(host::HostBitmap* dc) {
  host::HostBitmap* back = host::GetBackBuffer();
  if (!back || !back->bits || back->depth != 16) return;
  if (dc) {
    if (!dc->bits || dc->depth != 16) return;
    // Only the area common to both is copied: a 240x320 picture into a 480x800 buffer fills 320
    // rows of 480 bytes each. The two strides may differ, hence the copy by rows, and memmove
    // allows the source to be the back buffer itself.
    const int w = dc->width < back->width ? dc->width : back->width;
    const int h = dc->height < back->height ? dc->height : back->height;
    for (int y = 0; y < h; ++y) {
      std::memmove(back->bits + static_cast<size_t>(y) * back->strideBytes,
                   dc->bits + static_cast<size_t>(y) * dc->strideBytes, static_cast<size_t>(w) * 2);
    }
    return;
  }
  // The window's own picture: the frame last shown on the screen.
  const std::vector<uint16_t>& shown = host::LastPresentedFrame();
  // The shown frame is packed without row padding, so it must hold width * height pixels; 240x320
  // needs 76800. A smaller one is not copied.
  if (shown.size() < static_cast<size_t>(back->width) * back->height) return;
  for (int y = 0; y < back->height; ++y) {
    std::memcpy(back->bits + static_cast<size_t>(y) * back->strideBytes, shown.data() + static_cast<size_t>(y) * back->width,
                static_cast<size_t>(back->width) * 2);
  }
}

void CComicEngineProxy::SetPrefetchCount(int pages) {
  if (m_ppCell) ComicSetPrefetchCount(m_ppCell, pages);
}

int CComicEngineProxy::ReturnZero4() { return 0; }
void CComicEngineProxy::DoNothing2() {}
void CComicEngineProxy::DoNothing3() {}

CComicEngineProxy* PalCreateComicEngine() {
  CComicEngineProxy* proxy = new (std::nothrow) CComicEngineProxy();
  // A new proxy always reports closed, so the missing cell is what tells a failed allocation.
  if (proxy && proxy->IsClosed() && !proxy->Cell()) {
    // No handle cell: out of memory.
    delete proxy;
    return nullptr;
  }
  return proxy;
}

void PalDestroyComicEngine(CComicEngineProxy* engine) { delete engine; }
