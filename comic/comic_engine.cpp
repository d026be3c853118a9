// The comic engine's state, source opening, 40 ms tick, header load, page cache with its prefetch
// window, page loading and decoding, painting and teardown.
#include "comic/comic_engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "comic/comic_observer.h"
#include "host/display.h"
#include "host/imaging.h"
#include "host/paths.h"
#include "platform/pal.h"

namespace {

// Set by Reset and Start, cleared by ReleaseResources. The timer callback receives no engine
// pointer, so it finds its engine here.
CComicEngine* g_liveEngine = nullptr;

void EngineTimerProc(host::Window*, uint32_t, host::TimerId id, uint32_t) {
  CComicEngine* engine = g_liveEngine;
  // Only the live engine's own timer drives it.
  if (!engine || engine->m_nTimerId != id) return;
  // A stopped engine with no call in progress is freed here instead of ticked. If calls are still
  // open, the teardown is left to the last of them.
  if (!engine->m_bRunning && engine->m_nCallDepth == 0) {
    engine->m_bFreeSlot = 1;
    ComicTeardown(engine);
    return;
  }
  // The scope must open before OnTick: an observer callback inside the tick may ask for a close,
  // and the engine then has to live until the scope ends. Touch nothing of the engine after that.
  ComicCallScope scope(engine);
  engine->OnTick();
}

}  // namespace

CComicEngine* ComicLiveEngine() { return g_liveEngine; }



CComicEngine::CComicEngine(host::Window* window, IComicEngineObserver* observer, int left, int top, int right,
                           int bottom)
    : m_hWnd(window), m_pObserver(observer), m_ppSlot(nullptr), m_pHandle(nullptr), m_nViewW(right - left),
      m_nViewH(bottom - top), m_bRunning(0), m_pContainer(nullptr), m_pImaging(nullptr), m_pOverlay(nullptr), m_pScreen(nullptr),
      m_nTimerId(0), m_nCallDepth(0), m_bCloseRequested(0), m_bFreeSlot(0) {
  // These arrays and the null pointers above must be in place before Reset, because Reset starts
  // by deleting whatever they hold.
  std::memset(m_pSlotData, 0, sizeof m_pSlotData);
  std::memset(m_nSlotLength, 0, sizeof m_nSlotLength);
  std::memset(m_pTile, 0, sizeof m_pTile);
  Reset();
}

CComicEngine::~CComicEngine() { Release(); }

// Returns the engine to its unopened state: frees everything, then makes a new container and takes
// the imaging service again. View size, window, observer, call depth and a requested close are
// kept. The timer is stopped, so Start must follow before anything ticks.
void CComicEngine::Reset() {
  ReleaseResources();
  m_nFetchSlot = -1;
  m_bHeaderPending = 0;
  m_bHeaderRefused = 0;
  m_bFetchPending = 0;
  m_bRunning = m_bPaused = m_bHeaderLoaded = m_bRepaint = m_bPageReady = m_bTransitionOwed = 0;
  m_szPath[0] = 0;
  m_nPathLength = 0;
  m_nSourceMode = 0;
  // No page is shown yet. As -1 differs from the wanted page 0, the tick sees a page still to
  // load.
  m_nCurrentPage = -1;
  m_nCurrentFrame = 0;
  m_nWantedPage = 0;
  m_nPrefetch = 2;
  m_nStartPage = 0;
  m_nVersion = m_nMinor = m_nPageCount = 0;
  m_nClass = 1;
  m_nAreaW = m_nAreaH = m_nLayoutW = m_nLayoutH = 0;
  m_bSoundsAllowed = 1;
  m_bNoPause = 0;
  std::memset(&m_page, 0, sizeof m_page);
  m_bAutoAdvance = 0;
  m_nAutoSeconds = m_nAutoTicks = 0;
  m_nPendingKey = 0;
  m_bJumpPending = 0;
  m_nJumpPage = 0;
  m_nViewX = m_nViewY = m_nTargetX = m_nTargetY = m_nAnchorX = m_nAnchorY = 0;
  m_bScrolling = 0;
  m_nScrollFromX = m_nScrollFromY = m_nScrollToX = m_nScrollToY = m_nScrollElapsed = m_nScrollDuration = 0;
  m_nOverlayNo = m_nEffectType = m_nEffectParam = m_nScrollTime = m_nClip = m_nSoundFlags = m_nRegion = 0;
  m_nFrameDelay = m_nOverlayX = m_nOverlayY = 0;
  m_bInteractive = m_bTimedArmed = 0;
  m_nTimedDelay = 0;
  m_nTimedStart = 0;
  m_bEffectActive = m_bEffectFirst = 0;
  m_nEffect = m_nEffectDuration = m_nEffectElapsed = m_nShake = 0;
  m_nShakeCount = m_nShakePeriodIndex = m_nShakePeriod = m_nShakeDone = 0;
  m_bShakeVibrate = m_bSoundPending = 0;
  // May be null when memory runs out, so users of m_pContainer test it first.
  m_pContainer = new (std::nothrow) CComicContainer(m_hWnd, m_pObserver);
  m_pImaging = host::AcquireImagingService();
  g_liveEngine = this;
}

void CComicEngine::FreeTiles() {
  for (auto& t : m_pTile) {
    delete t;
    t = nullptr;
  }
}

void CComicEngine::FreeSlots() {
  for (int i = 0; i < COMIC_PAGE_SLOTS; ++i) {
    delete[] m_pSlotData[i];
    m_pSlotData[i] = nullptr;
    m_nSlotLength[i] = 0;
  }
}

void CComicEngine::Release() {
  ReleaseResources();
  // The vibrator goes off and any sound stops, whether the engine ran or not.
  VibrateOff();
  StopSound();
}

// Also used by Reset, which is why the vibrator and sound are left to Release. The timer stops
// first so that no tick meets half-freed state, and the transition ends before the screen surface
// it was begun on is deleted.
void CComicEngine::ReleaseResources() {
  m_bRunning = 0;
  if (m_nTimerId) PalStopCallbackTimer(m_nTimerId);
  m_nTimerId = 0;
  // Another engine may have become the live one since; its entry must survive this one's release.
  if (g_liveEngine == this) g_liveEngine = nullptr;
  delete m_pContainer;
  m_pContainer = nullptr;
  m_transition.End();
  delete m_pScreen;
  m_pScreen = nullptr;
  FreeTiles();
  delete m_pOverlay;
  m_pOverlay = nullptr;
  FreeSlots();
  if (m_pImaging) host::ReleaseImagingService(m_pImaging);
  m_pImaging = nullptr;
}

// ---- Observer calls ---------------------------------------------------------------------------------

void CComicEngine::NotifyError(int code) {
  // The same guard opens each observer call below: once a close was asked for, the host hears
  // nothing more, and the two questions answer 0.
  if (!m_bCloseRequested && m_pObserver) m_pObserver->OnEngineError(code);
}
void CComicEngine::NotifyRepaint() {
  if (!m_bCloseRequested && m_pObserver) m_pObserver->RequestRepaint();
}
void CComicEngine::NotifyTransition(int state) {
  if (!m_bCloseRequested && m_pObserver) m_pObserver->OnTransition(state);
}
void CComicEngine::NotifyRange(const char16_t* path, int length, int start, int end, int notCurrent) {
  if (!m_bCloseRequested && m_pObserver) m_pObserver->RequestByteRange(path, length, start, end, notCurrent);
}
int CComicEngine::AskSound() { return !m_bCloseRequested && m_pObserver ? m_pObserver->IsSoundEnabled() : 0; }
int CComicEngine::AskVibration() {
  return !m_bCloseRequested && m_pObserver ? m_pObserver->IsVibrationEnabled() : 0;
}

// ---- Source and start -------------------------------------------------------------------------------

int CComicEngine::OpenSource() {
  // Mode 1 reads the header from the local file at once. The other modes only send a request, and
  // the bytes arrive later through SupplyData. Either way the header lands in its slot and is
  // parsed by the tick.
  if (m_nSourceMode == 1) {
    std::string linuxPath;
    int fd = -1;
    if (host::MapPath(m_szPath, &linuxPath)) fd = ::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (fd >= 0) ::close(fd);
      NotifyError(EComicError_Open);
      return 0;
    }
    uint8_t* header = new (std::nothrow) uint8_t[COMIC_HEADER_BYTES];
    int got = 0;
    if (header) {
      // Reads may come back short or be interrupted, so it loops until the buffer is full, the
      // file ends or an error occurs. A smaller file is no failure here; the real byte count is
      // stored for the parser.
      while (got < COMIC_HEADER_BYTES) {
        ssize_t n = ::pread(fd, header + got, static_cast<size_t>(COMIC_HEADER_BYTES - got), got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<int>(n);
      }
    }
    ::close(fd);
    delete[] m_pSlotData[COMIC_HEADER_SLOT];
    m_pSlotData[COMIC_HEADER_SLOT] = header;
    m_nSlotLength[COMIC_HEADER_SLOT] = header ? got : 0;
    return 1;
  }
  // SupplyData stores into whichever slot m_nFetchSlot names, so the slot is set before the
  // request goes out. The range's end is exclusive.
  m_nFetchSlot = COMIC_HEADER_SLOT;
  m_bHeaderPending = 1;
  NotifyRange(m_szPath, m_nPathLength, 0, COMIC_HEADER_BYTES, 0);
  return 1;
}

// Returns 0 only when a close was requested. A source that could not be opened is reported to the
// observer, but the engine still runs.
int CComicEngine::Start() {
  OpenSource();
  // The host may have closed the engine from inside the error report.
  if (m_bCloseRequested) return 0;
  m_bRunning = 1;
  g_liveEngine = this;
  // A second Start would otherwise leave the earlier timer running with its id lost.
  if (m_nTimerId) PalStopCallbackTimer(m_nTimerId);
  m_nTimerId = PalStartCallbackTimer(COMIC_TICK_MS, &EngineTimerProc);
  return 1;
}

// Takes the answer to the outstanding request, copying the bytes so the caller keeps its buffer.
// Returns 1 when stored, otherwise -1. Fewer than 4 bytes are refused, as they cannot even hold a
// chunk's length prefix. The slot's old content is freed even when the new data is refused.
int CComicEngine::SupplyData(const uint8_t* data, int length) {
  if (!m_bRunning) return -1;
  const int slot = m_nFetchSlot;
  int stored = -1;
  if (slot >= 0 && slot < COMIC_PAGE_SLOTS) {
    delete[] m_pSlotData[slot];
    m_pSlotData[slot] = nullptr;
    m_nSlotLength[slot] = 0;
    if (data && length >= 4) {
      uint8_t* copy = new (std::nothrow) uint8_t[static_cast<size_t>(length)];
      if (copy) {
        std::memcpy(copy, data, static_cast<size_t>(length));
        m_pSlotData[slot] = copy;
        m_nSlotLength[slot] = length;
        stored = 1;
      }
    }
  }
  // The request is over either way; data arriving with no request outstanding is dropped.
  m_bFetchPending = 0;
  // With all three cleared, a failed delivery leaves the engine free to ask again on a later tick.
  m_bHeaderPending = 0;
  m_nFetchSlot = -1;
  return stored;
}

// ---- Tick -------------------------------------------------------------------------------------------

void CComicEngine::OnTick() {
  if (!m_bRunning) return;  // the handle layer tears a stopped engine down
  // Nothing else in the tick runs until the header has been parsed. A header that failed to parse
  // is not requested again, or the same error would be reported over and over.
  if (!m_bHeaderLoaded) {
    if (m_pSlotData[COMIC_HEADER_SLOT] && m_nSlotLength[COMIC_HEADER_SLOT] > 0) {
      LoadHeader();
    } else if (m_nSourceMode != 1 && !m_bHeaderPending && m_nFetchSlot < 0 && !m_bFetchPending &&
               !m_bHeaderRefused) {
      // The header request ended without data: ask for it again.
      m_nFetchSlot = COMIC_HEADER_SLOT;
      m_bHeaderPending = 1;
      NotifyRange(m_szPath, m_nPathLength, 0, COMIC_HEADER_BYTES, 0);
    }
    return;
  }
  if (m_bPaused) return;
  if (m_nSourceMode == 2) PrefetchStep();
  // Any step that calls the observer can lead to a close, hence the repeated checks between steps.
  if (m_bCloseRequested) return;
  if (m_nCurrentPage != m_nWantedPage && !m_bHeaderPending) GoToPage(m_nWantedPage);
  if (m_bCloseRequested) return;
  // While a painted picture is still owed, the animations wait, so no drawn step is skipped;
  // PaintTo clears the flag. Otherwise the steps run in priority order, and the first to return
  // nonzero claims the tick and holds back those after it.
  if (!m_bRepaint) {
    if (!TransitionStep() && !ScrollStep()) {
      FrameSoundStep();
      if (m_bCloseRequested) return;
      if (!EffectStep() && !TimedFrameStep() && !FrameDelayStep()) {
        // Completes the pair begun by StartTransition: state 1 goes out once, and only when
        // scroll, effect and frame delays are quiet too, not merely the transition.
        if (m_bTransitionOwed) {
          m_bTransitionOwed = 0;
          NotifyTransition(1);
        }
        IdleStep();
      }
    }
  }
  if (m_bRepaint) NotifyRepaint();
}

void CComicEngine::LoadHeader() {
  m_nCurrentPage = -1;
  m_nCurrentFrame = 0;
  m_nViewX = m_nViewY = 0;
  if (!m_pContainer || !m_pContainer->Parse(m_pSlotData[COMIC_HEADER_SLOT], m_nSlotLength[COMIC_HEADER_SLOT])) {
    delete[] m_pSlotData[COMIC_HEADER_SLOT];
    m_pSlotData[COMIC_HEADER_SLOT] = nullptr;
    m_nSlotLength[COMIC_HEADER_SLOT] = 0;
    m_bHeaderRefused = 1;
    return;
  }
  m_nVersion = m_pContainer->GetVersion();
  m_nMinor = m_pContainer->GetMinorVersion();
  m_nPageCount = m_pContainer->GetPageCount();
  m_nClass = m_pContainer->GetClass();
  m_pContainer->GetLayout(m_nViewW, m_nViewH, &m_nAreaW, &m_nAreaH, &m_nLayoutW, &m_nLayoutH);
  m_pContainer->GetSettings(&m_bSoundsAllowed, &m_bNoPause);
  if (!m_pScreen) m_pScreen = CComicSurface::Create(m_nViewW, m_nViewH);
  // The header bytes are no longer needed, and this slot also serves as the cache slot of page
  // 499, so it must be emptied before pages are loaded.
  delete[] m_pSlotData[COMIC_HEADER_SLOT];
  m_pSlotData[COMIC_HEADER_SLOT] = nullptr;
  m_nSlotLength[COMIC_HEADER_SLOT] = 0;
  m_bHeaderLoaded = 1;
  m_bRepaint = 1;
  NotifyRepaint();
  if (m_bCloseRequested) return;
  m_nAutoTicks = 0;
  m_bAutoAdvance = m_nAutoSeconds >= 1;
  int start = m_nStartPage;
  if (start < 0 || start >= m_nPageCount) start = 0;
  m_nWantedPage = start;
  // In mode 2 the page record has yet to be fetched, so the tick takes over from m_nWantedPage.
  if (m_nSourceMode != 2) GoToPage(start);
}

void CComicEngine::PrefetchStep() {
  const int wanted = m_nWantedPage;
  // Drops records too far behind the wanted page. With page 10 wanted and a prefetch of 2, slots 0
  // to 7 are freed while 8 and 9 stay for paging back.
  for (int i = 0; i < COMIC_PAGE_SLOTS && i < wanted - m_nPrefetch; ++i) {
    delete[] m_pSlotData[i];
    m_pSlotData[i] = nullptr;
    m_nSlotLength[i] = 0;
  }
  if (!m_bFetchPending && wanted >= 0) {
    // Requests one record at a time, nearest first: for page 10 the first one missing of 10, 11
    // and 12. The last argument tells the host whether the record is only being fetched ahead.
    for (int j = wanted; j <= wanted + m_nPrefetch && j < COMIC_PAGE_SLOTS; ++j) {
      if (m_pSlotData[j] && m_nSlotLength[j] > 0) continue;
      int offset = 0, size = 0;
      if (m_pContainer && m_pContainer->GetPageRange(j, &offset, &size)) {
        m_bFetchPending = 1;
        m_nFetchSlot = j;
        NotifyRange(m_szPath, m_nPathLength, offset, offset + size, j != wanted ? 1 : 0);
      }
      break;
    }
  }
  if (m_bCloseRequested) return;
  // As long as the wanted page is neither shown nor cached, each pass also sends an empty request
  // with a null path.
  if (m_nWantedPage != m_nCurrentPage && m_nWantedPage >= 0 && m_nWantedPage < COMIC_PAGE_SLOTS &&
      !m_pSlotData[m_nWantedPage]) {
    NotifyRange(nullptr, 0, 0, 0, 0);
  }
}

// ---- Pages ------------------------------------------------------------------------------------------

CComicSurface* CComicEngine::DecodeChunk(const uint8_t* chunk, int length) {
  host::Picture picture;
  if (!host::DecodePicture(chunk, static_cast<size_t>(length), 0, &picture)) return nullptr;
  CComicSurface* s = CComicSurface::Create(picture.width, picture.height);
  if (s) {
    for (int y = 0; y < picture.height; ++y) {
      // Source rows are packed, 4 bytes a pixel in blue, green, red order, and are reduced to
      // 5-6-5 bits. Red 255, green 128, blue 64 gives 31, 32 and 8, packed as 0xFC08.
      const uint8_t* src = picture.pixels + static_cast<size_t>(y) * picture.width * 4;
      uint16_t* dst = s->Row(y);
      for (int x = 0; x < picture.width; ++x) {
        const unsigned b = src[4 * x], g = src[4 * x + 1], r = src[4 * x + 2];
        dst[x] = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
      }
    }
  }
  host::FreePicture(&picture);
  return s;
}

int CComicEngine::LoadPage(int p) {
  // Returns 1 once the page's tiles are decoded. In the fetching modes a missing record only makes
  // the page the wanted one, so that the prefetch step goes for it.
  if (p < 0 || p >= m_nPageCount || p >= COMIC_PAGE_SLOTS || !m_pContainer) return 0;
  if (!m_pSlotData[p] || m_nSlotLength[p] <= 0) {
    if (m_nSourceMode != 1) {
      m_nWantedPage = p;
      return 0;
    }
    if (!m_pContainer->ReadPage(m_szPath, p, &m_pSlotData[p], &m_nSlotLength[p])) return 0;
    if (m_bCloseRequested) return 0;
  }
  tagComicPageDesc desc;
  if (!m_pContainer->ReadPageDescription(p, &desc)) {
    // A description outside the page table is a malformed container.
    NotifyError(EComicError_Format);
    m_nWantedPage = p;
    return 0;
  }
  m_page = desc;
  const int previous = m_nCurrentPage;
  // GetPageChunk reads from the current page's slot, so the page must be made current before its
  // tiles are fetched. The earlier number is put back if a tile fails.
  m_nCurrentPage = p;
  m_nWantedPage = p;
  FreeTiles();
  const int tiles = m_page.nRows * m_page.nCols;
  if (tiles == 0) {
    m_bPageReady = 1;
    return 1;
  }
  // Only the first four tiles are kept.
  for (int i = 0; i < tiles && i < COMIC_MAX_TILES; ++i) {
    int length = 0;
    uint8_t* chunk = GetPageChunk(i, &length);
    if (!chunk) {
      m_nCurrentPage = previous;
      return 0;
    }
    CComicSurface* tile = DecodeChunk(chunk, length);
    delete[] chunk;
    if (!tile) {
      NotifyError(EComicError_Decode);
      m_nCurrentPage = previous;
      return 0;
    }
    m_pTile[i] = tile;
  }
  m_bPageReady = 1;
  return 1;
}

uint8_t* CComicEngine::GetPageChunk(int n, int* length) {
  *length = 0;
  // A page record is a run of chunks, each a 4-byte little-endian length followed by its data:
  // tiles first, then overlays, then sound clips. There is no index, so the walk starts at the
  // front. With lengths 10 and 20, chunk 1 has its prefix at 14 and its data at 18 to 37. The
  // caller frees the returned copy with delete[].
  const int p = m_nCurrentPage;
  if (p < 0 || p >= COMIC_PAGE_SLOTS || !m_pSlotData[p] || n < 0) return nullptr;
  const uint8_t* record = m_pSlotData[p];
  const int64_t size = m_nSlotLength[p];
  int64_t pos = 0;
  for (int i = 0;; ++i) {
    if (pos + 4 > size) return nullptr;
    const uint32_t L = record[pos] | (record[pos + 1] << 8) | (record[pos + 2] << 16) |
                       (static_cast<uint32_t>(record[pos + 3]) << 24);
    // A zero length ends the walk, as does one with the top bit set, which would not fit the int
    // handed back.
    if (L == 0 || (L & 0x80000000u)) return nullptr;
    if (i == n) {
      if (pos + 4 + L > size) return nullptr;
      uint8_t* copy = new (std::nothrow) uint8_t[L];
      if (!copy) return nullptr;
      std::memcpy(copy, record + pos + 4, L);
      *length = static_cast<int>(L);
      return copy;
    }
    pos += 4 + static_cast<int64_t>(L);
  }
}

void CComicEngine::PaintTo(host::HostBitmap* target) {
  if (!target) target = host::GetBackBuffer();
  if (m_pScreen && target) ComicBlitToBitmap(target, 0, 0, m_nViewW, m_nViewH, m_pScreen, 0, 0);
  // Cleared even if there was nothing to draw, since a set flag holds up the animation steps of
  // the tick.
  m_bRepaint = 0;
}

void CComicEngine::DrawIntoScreen() {
  // A shake value of 1 or -1 moves the picture by 2 or -2 vertically.
  DrawPage(m_pScreen, 2 * m_nShake, 0);
  m_bRepaint = 1;
}

// ---- Transitions ------------------------------------------------------------------------------------

int CComicEngine::StartTransition() {
  // Transitions belong to a page's first frame only. The result is nonzero only if one is now
  // running.
  if (m_page.nTransition == 0 || m_nCurrentFrame != 0 || !m_pScreen) return 0;
  const int code = m_page.nTransition;
  tagComicZoomGeometry zoom;
  std::memset(&zoom, 0, sizeof zoom);
  // For this code the duration byte is an index into the zoom entries, not a time. Entry times are
  // in tenths of a second, so 5 becomes 500 ms.
  if (code == 146 && m_pContainer) {
    tagComicZoomEntry entry;
    if (m_pContainer->ReadZoomEntry(m_page.nDuration, &entry)) {
      zoom.bValid = 1;
      zoom.nFlags = entry.nFlags;
      zoom.nT1 = entry.nT1 * 100;
      zoom.nT2 = entry.nT2 * 100;
      std::memcpy(zoom.r1, entry.r1, sizeof zoom.r1);
      std::memcpy(zoom.r2, entry.r2, sizeof zoom.r2);
      tagComicPageDesc before;
      const int prev = m_nCurrentPage - 1;
      if (prev >= 0 && m_pContainer->ReadPageDescription(prev, &before)) {
        // The first rectangle is placed relative to the last frame of the previous page, the
        // second relative to the first frame of this one. Page -1 means there is no anchor to
        // apply.
        ScaleZoomRect(prev, before.nFrameCount - 1, zoom.r1);
      } else {
        ScaleZoomRect(-1, 0, zoom.r1);
      }
      ScaleZoomRect(m_nCurrentPage, 0, zoom.r2);
    }
  }
  if (!m_transition.Begin(m_pScreen, code, m_page.nDuration * 100, m_page.nRepeat + 1,
                          ComicColor565(m_page.crBackground), &zoom)) {
    return 0;
  }
  // The new page is drawn into the picture that Begin provides, so this must come after Begin and
  // before the pass is prepared.
  DrawPage(m_transition.NewPicture(), 0, 0);
  m_transition.PreparePass();
  m_bTransitionOwed = 1;
  NotifyTransition(0);
  return m_transition.IsRunning();
}

void CComicEngine::ScaleZoomRect(int page, int frame, int* r) {
  // Without a usable layout the rectangle is taken as it is.
  if (m_nLayoutW == 0 || m_nLayoutH == 0) return;
  int dx = 0, dy = 0, ox = 0, oy = 0;
  tagComicPageDesc d;
  if (page >= 0 && m_pContainer && m_pContainer->ReadPageDescription(page, &d) && d.nAnchorBase != 0) {
    tagComicFrameRecord f;
    int type = 0;
    // Anchor bases count from 1, with 0 for none: base 5 and frame 2 give entry 6.
    const int entry = d.nAnchorBase - 1 + frame;
    if (m_pContainer->ReadFrame(d, frame, &f) && m_pContainer->ReadAnchor(entry, &dx, &dy, &type)) {
      ComputeAnchorOffset(f.x, f.y, entry, &ox, &oy);
    }
  }
  const int64_t sx = dx - ox, sy = dy - oy;
  const int64_t x = r[0], y = r[1], w = r[2], h = r[3];
  // The anchor shift fades as the rectangle grows and vanishes at full layout width. With layout
  // 480, view 240, shift 40, x 100 and w 120, x becomes 100 + 40 - 10 = 130 and w becomes 60. The
  // products are 64-bit so they cannot overflow.
  r[0] = static_cast<int>(x + sx - sx * w / m_nLayoutW);
  r[1] = static_cast<int>(y + sy - sy * h / m_nLayoutH);
  r[2] = static_cast<int>(static_cast<int64_t>(m_nViewW) * w / m_nLayoutW);
  r[3] = static_cast<int>(static_cast<int64_t>(m_nViewH) * h / m_nLayoutH);
}

int CComicEngine::TransitionStep() {
  if (!m_transition.IsRunning()) return 0;
  int drew = 0;
  // When Step returns 0 the stored key is dropped, so it does not act once the transition is over.
  if (!m_transition.Step(&drew)) m_nPendingKey = 0;
  if (drew) m_bRepaint = 1;
  return 1;
}
