// The SWF and GIF players of the magazine pages, on callback timers of the platform layer.
#include "magazine/animation_players.h"

#include <cstring>
#include <new>

#include "gfx/orvo_gfx_engine.h"
#include "host/imaging.h"

namespace {
// The timer callbacks get no player pointer, so they reach the players through these two globals.
// Each constructor puts its own object here, so the player built last receives the ticks of its
// kind.
CSwfAnimator* g_pSwfAnimator = nullptr;
GifAnimator* g_pGifAnimator = nullptr;

void SwfTimerProc(host::Window*, uint32_t, host::TimerId, uint32_t) {
  if (g_pSwfAnimator) g_pSwfAnimator->Tick();
}

void GifTimerProc(host::Window*, uint32_t, host::TimerId, uint32_t) {
  if (g_pGifAnimator) g_pGifAnimator->Tick();
}

// Twenty twips make one pixel, and the result is held between 0 and kSwfMaxCanvasSide: 4810 twips
// give 240 through integer division, and a negative size gives 0.
int CanvasSide(int32_t twips) {
  int v = twips / 20;
  if (v < 0) return 0;
  return v > kSwfMaxCanvasSide ? kSwfMaxCanvasSide : v;
}
}  // namespace

// ---- SWF player ----

CSwfAnimator::CSwfAnimator(COrvoGfxEngine* engine) : m_pEngine(engine) {
  m_movie.SetFrameListener(this);
  g_pSwfAnimator = this;
}

CSwfAnimator::~CSwfAnimator() {
  if (m_pTimer) {
    if (m_pTimer->nTimerId) PalStopCallbackTimer(m_pTimer->nTimerId);
    delete m_pTimer;
  }
  if (m_pCanvas) COrvoImage::DeleteAImage(m_pCanvas);
  if (m_pFont) COrvoFont::DeleteAFont(m_pFont);
  // Cleared only while it still names this player, so that ending an older player does not cut off
  // a newer one.
  if (g_pSwfAnimator == this) g_pSwfAnimator = nullptr;
}

CSwfAnimator* CSwfAnimator::Current() { return g_pSwfAnimator; }

CSwfAnimator* CreateSwfAnimator(COrvoGfxEngine* engine) { return new (std::nothrow) CSwfAnimator(engine); }

// The canvas is made once and resized by later loads. Its size comes from xmax and ymax alone,
// because RenderFrame draws in coordinates counted from the movie's origin.
int CSwfAnimator::Load(const uint8_t* bytes, uint32_t length) {
  m_movie.SetData(bytes, length);
  m_bLoaded = m_movie.ReadHeader();
  if (m_bLoaded) {
    if (!m_pCanvas) m_pCanvas = COrvoImage::CreateImage(0, 0, 24);
    if (m_pCanvas) {
      m_pCanvas->Resize(CanvasSide(m_movie.m_frameRect.xmax), CanvasSide(m_movie.m_frameRect.ymax), 24);
      // Text goes through the canvas's own bitmap, so that it lands in the canvas.
      m_canvasBitmap.bits = m_pCanvas->DataAddress();
      m_canvasBitmap.width = m_pCanvas->Width();
      m_canvasBitmap.height = m_pCanvas->Height();
      m_canvasBitmap.depth = 24;
      m_canvasBitmap.strideBytes = m_pCanvas->GetScanLineLength();
      // The canvas borrows a record that is a member of this player, so it must not outlive the
      // player. The record is refilled after each Resize because the address, size and stride may
      // have changed.
      m_pCanvas->m_hBitmap = m_canvasBitmap.bits ? &m_canvasBitmap : nullptr;
    }
  }
  return m_bLoaded;
}

// Needs a successful Load. The period is a whole number: 12 frames a second give 1000 / 12 = 83. A
// timer that is already running is stopped first, and the first frame plays at once instead of
// after one period.
int CSwfAnimator::Start() {
  if (!m_bLoaded) return 0;
  // A rate below 1 fps has an integer part of 0: it plays at the slowest period instead.
  m_nInterval = m_movie.m_nFrameRate ? 1000 / m_movie.m_nFrameRate : kSwfSlowestPeriodMs;
  if (!m_pTimer) {
    m_pTimer = new (std::nothrow) tagSwfTimer;
    if (m_pTimer) *m_pTimer = tagSwfTimer{this, 0, 0, SwfTimerProc};
  }
  if (m_pTimer) {
    if (m_pTimer->nTimerId) PalStopCallbackTimer(m_pTimer->nTimerId);
    m_pTimer->nInterval = m_nInterval;
    m_pTimer->nTimerId = PalStartCallbackTimer(static_cast<uint32_t>(m_nInterval), m_pTimer->pfnCallback);
  }
  m_movie.NextFrame();
  return 1;
}

void CSwfAnimator::Tick() {
  if (m_bLoaded) m_movie.NextFrame();
}

int CSwfAnimator::Stop() {
  if (!m_bLoaded) return 0;
  if (m_pTimer && m_pTimer->nTimerId) {
    PalStopCallbackTimer(m_pTimer->nTimerId);
    // The timer record stays for the next Start; a zero id tells Start and the destructor that
    // there is nothing to stop.
    m_pTimer->nTimerId = 0;
  }
  m_movie.SetEndReached();
  return 1;
}

void CSwfAnimator::Reset() {
  m_movie.Stop();
  m_movie.ClearDictionary();
  m_movie.ClearDisplayList();
}

// Repaints the whole canvas: the background first, then the placements in list order, so later
// ones cover earlier ones. Once the engine is redirected, unusable items are skipped with
// continue, never return, so that ResetScreenCanvas is still reached.
void CSwfAnimator::RenderFrame() {
  if (!m_bLoaded || !m_pEngine || !m_pCanvas || !m_pCanvas->DataAddress()) return;
  m_pEngine->ChangScreenCanvas(m_pCanvas);
  const SwfRect& r = m_movie.m_frameRect;
  m_pEngine->DrawFillRect(r.xmin / 20, r.ymin / 20, r.xmax / 20, r.ymax / 20, m_movie.m_nBackground & 0xFFFFFF);
  for (int i = 0; i < m_movie.DisplayCount(); ++i) {
    CSwfPlacement* p = m_movie.PlacementAt(i);
    if (!p) continue;
    CSwfCharacter* c = m_movie.FindCharacter(p->characterId);
    if (!c) continue;
    if (c->kind == 2) {
      CSwfShape* shape = static_cast<CSwfShape*>(c);
      // Only the first style group is looked at, and of its fills only those of type 0x41 that
      // refer to a bitmap character are drawn.
      CSwfStyleGroup* group = static_cast<CSwfStyleGroup*>(shape->groups.GetAt(0));
      if (!group) continue;
      for (int k = 0; k < group->fills.GetCount(); ++k) {
        SwfFillStyle* f = static_cast<SwfFillStyle*>(group->fills.GetAt(k));
        if (f->type != 0x41) continue;
        CSwfCharacter* b = m_movie.FindCharacter(f->bitmapId);
        if (!b || b->kind != 21) continue;
        // The matrix moves the corner of the shape's bounds and so sets the position; no scale or
        // rotation is passed on to the blit.
        SwfPoint at = CSwfMovie::TwipsToPixels(CSwfMovie::TransformPoint(p->matrix, shape->bounds.xmin, shape->bounds.ymin));
        m_pEngine->DrawBitBlt(at.x, at.y, static_cast<CSwfBitmap*>(b)->image);
      }
    } else if (c->kind == 21) {
      SwfPoint at = CSwfMovie::TwipsToPixels(CSwfMovie::TransformPoint(p->matrix, 0, 0));
      m_pEngine->DrawBitBlt(at.x, at.y, static_cast<CSwfBitmap*>(c)->image);
    } else if (c->kind == 37) {
      CSwfEditText* t = static_cast<CSwfEditText*>(c);
      if (!t->HasText() || !t->initialText) continue;
      SwfPoint at = CSwfMovie::TwipsToPixels(CSwfMovie::TransformPoint(p->matrix, t->bounds.xmin, t->bounds.ymin));
      // Movies of version 6 and later hold UTF-8 text; earlier ones the system code page.
      char16_t* wide = nullptr;
      int n = 0;
      if (m_movie.m_nVersion >= 6) PalUtf8ToWide(t->initialText, -1, &wide, &n);
      else PalAnsiToWide(t->initialText, -1, &wide, &n);
      if (!wide) continue;
      // Made at the first text and reused until the destructor deletes it.
      if (!m_pFont) m_pFont = COrvoFont::CreateAFont(kSwfTextHeight, 0, 0, nullptr);
      m_pEngine->DrawString(at.x, at.y, t->HasTextColor() ? (t->textColour & 0xFFFFFF) : 0,
                            m_pFont ? m_pFont->GetFontHandle() : nullptr, wide, n);
      delete[] wide;
    }
  }
  m_pEngine->ResetScreenCanvas();
}

// ---- GIF player ----

GifAnimator::GifAnimator(COrvoGfxEngine* engine) : m_frames(5), m_pEngine(engine) {
  std::memset(&m_info, 0, sizeof m_info);
  m_szPath[0] = 0;
  g_pGifAnimator = this;
}

GifAnimator::~GifAnimator() {
  // The list holds plain pointers, so the pictures are deleted before the list is emptied.
  for (int i = 0; i < m_frames.GetCount(); ++i) COrvoImage::DeleteAImage(static_cast<COrvoImage*>(m_frames.GetAt(i)));
  m_frames.RemoveAll();
  if (m_pScratch) COrvoImage::DeleteAImage(m_pScratch);
  if (m_pCanvas) COrvoImage::DeleteAImage(m_pCanvas);
  CTimer::Stop();
  if (g_pGifAnimator == this) g_pGifAnimator = nullptr;
}

GifAnimator* GifAnimator::Current() { return g_pGifAnimator; }

GifAnimator* CreateGifAnimator(COrvoGfxEngine* engine) { return new (std::nothrow) GifAnimator(engine); }

// A size that is negative or not allowed becomes 0 x 0, which RenderFrame takes as a sign to use
// the size of the first kept frame.
void GifAnimator::SizeCanvas(int width, int height) {
  if (!m_pCanvas) m_pCanvas = COrvoImage::CreateImage(0, 0, 24);
  if (!m_pCanvas) return;
  if (width < 0 || height < 0 || !host::IsPictureSizeAllowed(width, height)) width = height = 0;
  m_pCanvas->Resize(width, height, 24);
  if (m_pCanvas->DataAddress())
    std::memset(m_pCanvas->DataAddress(), 0, static_cast<size_t>(m_pCanvas->GetScanLineLength()) * height);
  m_canvasSize = SSIZE(width, height);
}

// Refused while the timer has an id. The path is copied because RenderFrame opens the file again
// for every frame it decodes. Frames kept from an earlier file are not dropped here; Reset does
// that.
int GifAnimator::Start(const char16_t* path) {
  if (GetId() || !path || !path[0]) return 0;
  int n = 0;
  while (path[n]) ++n;
  if (n >= PAL_MAX_PATH) return 0;  // a cut path would name another file
  std::memcpy(m_szPath, path, sizeof(char16_t) * (n + 1));
  std::memset(&m_info, 0, sizeof m_info);
  if (!m_pCanvas) m_pCanvas = COrvoImage::CreateImage(0, 0, 24);
  COrvoImage::GetGifInfo(m_szPath, m_info);
  SizeCanvas(m_info.nWidth, m_info.nHeight);
  RenderFrame();
  // Delays under 80000 are raised to it: 50000 gives a period of 80, 120000 gives 120.
  const uint32_t delay = m_info.nFrameDelay > 80000 ? static_cast<uint32_t>(m_info.nFrameDelay) : 80000u;
  m_nPeriod = delay / 1000;
  CTimer::Start(static_cast<int>(m_nPeriod), GifTimerProc);
  return 1;
}

// Past the last frame the index returns to 0. Without looping the timer stops there, but the frame
// is still drawn, so playback ends showing the first frame.
void GifAnimator::Tick() {
  ++m_nCurrent;
  if (m_nCurrent >= m_info.nFrameCount) {
    m_nCurrent = 0;
    if (!m_bLoop) CTimer::Stop();
  }
  RenderFrame();
}

void GifAnimator::RenderFrame() {
  if (!m_pCanvas) return;
  COrvoImage* frame = nullptr;
  // Indexes below m_nLoaded are in the list, which owns those pictures. A newly decoded one goes
  // either to the list or to m_pScratch, never both, so each is deleted once.
  if (m_nCurrent < m_nLoaded) {
    frame = static_cast<COrvoImage*>(m_frames.GetAt(m_nCurrent));
  } else {
    // Frames are decoded in order and kept while they fit the budget; past it, the current frame is
    // decoded again each time into one scratch picture.
    const bool keep = m_nLoaded == m_nCurrent && m_nKeptBytes < m_nFrameBudget;
    frame = COrvoImage::CreateImage(0, 0, 24);
    if (!frame) return;
    COrvoImage::LoadGifImage(m_szPath, m_nCurrent, frame);
    const uint64_t bytes = static_cast<uint64_t>(frame->GetScanLineLength()) * static_cast<uint64_t>(frame->Height());
    if (keep && m_nKeptBytes + bytes <= m_nFrameBudget && m_frames.Add(frame)) {
      m_nKeptBytes += bytes;
      ++m_nLoaded;
      if (m_nLoaded == 1 && (m_canvasSize.cx == 0 || m_canvasSize.cy == 0) && frame->Width() > 0)
        SizeCanvas(frame->Width(), frame->Height());
    } else {
      // Filling the count up makes keep false from now on, so the frame that did not fit is not
      // tried again on each loop. Reset sets it back to 0.
      if (keep) m_nKeptBytes = m_nFrameBudget;  // nothing more is kept
      if (m_pScratch) COrvoImage::DeleteAImage(m_pScratch);
      m_pScratch = frame;
    }
  }
  if (!frame || !m_pEngine || !m_pCanvas->DataAddress() || !frame->DataAddress()) return;
  m_pEngine->ChangScreenCanvas(m_pCanvas);
  // The canvas is not cleared between frames, so whatever this frame leaves unpainted still shows
  // the previous ones.
  m_pEngine->DrawTransImage(m_nX, m_nY, frame, 0);
  m_pEngine->ResetScreenCanvas();
}

// Rewinds but keeps the decoded frames, so a new Start on the same file can reuse them.
void GifAnimator::Stop() {
  m_nCurrent = 0;
  CTimer::Stop();
}

void GifAnimator::Reset() {
  Stop();
  if (m_pCanvas) m_pCanvas->Resize(0, 0, 24);
  m_canvasSize = SSIZE(0, 0);
  for (int i = 0; i < m_frames.GetCount(); ++i) COrvoImage::DeleteAImage(static_cast<COrvoImage*>(m_frames.GetAt(i)));
  m_frames.RemoveAll();
  if (m_pScratch) COrvoImage::DeleteAImage(m_pScratch);
  m_pScratch = nullptr;
  m_nKeptBytes = 0;
  m_bLoop = 1;
  // Must return to 0 together with the emptied list, or RenderFrame would look up pictures that
  // are gone.
  m_nLoaded = 0;
  m_nCurrent = 0;
  std::memset(&m_info, 0, sizeof m_info);
}
