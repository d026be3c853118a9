// Frames of a comic page: entering a frame with its anchor and overlay, scrolling the view between
// frames, drawing the page picture with its background, and turning frames and pages on keys, jumps,
// timed frames, frame delays and automatic advance.
#include <algorithm>
#include <cstring>

#include "comic/comic_engine.h"
#include "comic/comic_observer.h"
#include "platform/pal.h"

namespace {

// One clock serves every engine, since this is a file-level variable; while it is null, Now()
// reads the platform tick count.
uint32_t (*g_now)() = nullptr;

uint32_t Now() { return g_now ? g_now() : PalGetTickCount(); }

}  // namespace

void CComicEngine::SetClock(uint32_t (*now)()) { g_now = now; }

// Returns where a view of length s starts along one axis, given a layout of length n at p and an
// area of length m at q. A layout at least as long as the view gets the view centred in it.
int CComicEngine::PlaceOnAxis(int s, int p, int n, int q, int m, int mode) {
  if (n >= s) return p + (n - s) / 2;
  if (m >= s) {
    // Centres on the layout, then clamps into the area: s=240, p=10, n=100, q=0, m=300 gives -60,
    // raised to 0.
    const int r = std::max(p + (n - s) / 2, q);
    return r + s <= q + m ? r : q + m - s;
  }
  // The area is shorter than the view here, so mode picks centre, start or end: s=100, q=20, m=60
  // gives 0, 20 or -20.
  switch (mode) {
    case 0: return q + (m - s) / 2;
    case 1: return q;
    case 2: return q + m - s;
    default: return q;
  }
}

// The offsets are relative to the frame's own x and y, and stay 0 on every early return.
void CComicEngine::ComputeAnchorOffset(int x, int y, int entry, int* ox, int* oy) {
  *ox = *oy = 0;
  int dx = 0, dy = 0, type = 0;
  if (!m_pContainer || !m_pContainer->ReadAnchor(entry, &dx, &dy, &type)) return;
  if (m_nAreaW == 0 || m_nAreaH == 0 || m_nLayoutW == 0 || m_nLayoutH == 0) return;
  // Indexed by anchor type; each pair holds the horizontal mode, then the vertical one, for
  // PlaceOnAxis.
  static const int kModes[9][2] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {1, 1}, {1, 0}, {1, 2}, {0, 2}, {2, 2}};
  if (type < 0 || type > 8) return;
  const int px = PlaceOnAxis(m_nViewW, x + dx, m_nLayoutW, x, m_nAreaW, kModes[type][0]);
  const int py = PlaceOnAxis(m_nViewH, y + dy, m_nLayoutH, y, m_nAreaH, kModes[type][1]);
  *ox = px - x;
  *oy = py - y;
}

// Returns 1 once the frame is entered. m_nCurrentFrame changes only after the overlay has decoded,
// so on failure it keeps its old value although target, effect and delay may already be the new
// frame's.
int CComicEngine::SetFrame(int f, int backward) {
  if (!m_pContainer || f < 0 || f >= m_page.nFrameCount) return 0;
  tagComicFrameRecord r;
  if (!m_pContainer->ReadFrame(m_page, f, &r)) return 0;
  m_nAnchorX = m_nAnchorY = 0;
  // The anchor base counts from 1, with 0 meaning the page has no anchors.
  if (m_page.nAnchorBase != 0) ComputeAnchorOffset(r.x, r.y, m_page.nAnchorBase - 1 + f, &m_nAnchorX, &m_nAnchorY);
  m_nTargetX = r.x + m_nAnchorX;
  m_nTargetY = r.y + m_nAnchorY;
  m_nOverlayNo = r.nOverlay;
  m_nScrollTime = r.nScroll;
  if (m_nClass >= 2) {
    m_nEffectType = r.nEffect;
    m_nEffectParam = r.nParamLow;
    m_nClip = r.nClip;
    m_nSoundFlags = r.nSoundFlags;
  } else {
    m_nEffectType = r.nEffectI;
    m_nEffectParam = 0;
    m_nClip = 0;
    m_nSoundFlags = 0;
  }
  m_nRegion = m_nClass >= 3 ? r.nRegion : 0;
  if (m_nClass >= 4) {
    // Joins two bytes: low 0x34 and high 0x12 give 0x1234.
    m_nEffectParam |= r.nParamHigh << 8;
    m_nFrameDelay = r.nDelay * 100;
  } else {
    m_nFrameDelay = 0;
  }
  // An overlay number past the page's overlays names no overlay (its chunk would be a sound clip).
  if (m_nOverlayNo > m_page.nOverlayCount) m_nOverlayNo = 0;
  m_nOverlayX = m_nOverlayY = 0;
  if (m_nOverlayNo != 0) {
    m_pContainer->ReadOverlayPosition(m_page, m_nOverlayNo, &m_nOverlayX, &m_nOverlayY);
    // The target moved by the anchor, so the overlay's offset within the view moves the opposite
    // way.
    m_nOverlayX -= m_nAnchorX;
    m_nOverlayY -= m_nAnchorY;
  }
  delete m_pOverlay;
  m_pOverlay = nullptr;
  if (m_nOverlayNo != 0) {
    int length = 0;
    // Overlay chunks follow the tile chunks and overlay numbers start at 1: on a page of 2 by 3
    // tiles, overlay 1 is chunk 6.
    uint8_t* chunk = GetPageChunk(m_page.nRows * m_page.nCols + m_nOverlayNo - 1, &length);
    if (!chunk) return 0;
    m_pOverlay = DecodeChunk(chunk, length);
    delete[] chunk;
    if (!m_pOverlay) {
      NotifyError(EComicError_Decode);
      return 0;
    }
  }
  m_nCurrentFrame = f;
  m_bTimedArmed = 0;
  // The first and last frames are never timed, so the timed step to f + 1 stays inside the page.
  if ((m_page.nFlags & 0x02) && f > 0 && f < m_page.nFrameCount - 1) {
    m_bTimedArmed = 1;
    m_nTimedDelay = m_nScrollTime * 100;
    m_nTimedStart = Now();
  }
  StartScroll(f, backward);
  if (!m_bScrolling) Arrive();
  return 1;
}

// The move between frames k and k + 1 uses frame k's scroll time in both directions. Entering a
// page at its first frame going forward, or its last going backward, gives duration 0 and jumps.
void CComicEngine::StartScroll(int f, int backward) {
  m_bScrolling = 0;
  if (m_nViewX == m_nTargetX && m_nViewY == m_nTargetY) return;
  int duration = 0;
  tagComicFrameRecord r;
  if (backward) {
    if (f != m_page.nFrameCount - 1 && m_pContainer->ReadFrame(m_page, f, &r)) duration = r.nScroll * 100;
  } else {
    if (f != 0 && m_pContainer->ReadFrame(m_page, f - 1, &r)) duration = r.nScroll * 100;
  }
  if (duration == 0) {
    m_nViewX = m_nTargetX;
    m_nViewY = m_nTargetY;
    return;
  }
  m_nScrollFromX = m_nViewX;
  m_nScrollFromY = m_nViewY;
  m_nScrollToX = m_nTargetX;
  m_nScrollToY = m_nTargetY;
  m_nScrollElapsed = 0;
  m_nScrollDuration = duration;
  m_bScrolling = 1;
}

// On an interactive frame the effect is held back until IdleStep sees key 13 or 41.
void CComicEngine::Arrive() {
  m_bInteractive = m_nRegion != 0 && m_pContainer && m_pContainer->RegionExists(m_nRegion);
  if (!m_bInteractive) StartFrameEffect();
  m_bSoundPending = m_nClip != 0;
}

int CComicEngine::ScrollStep() {
  if (!m_bScrolling) return 0;
  const int t = m_nScrollElapsed;
  m_nScrollElapsed += 60;
  if (t < m_nScrollDuration) {
    // Uses the end of this step, so the first call already moves. With duration 100 the calls
    // reach 60, then 100, and a third ends the scroll.
    const int s = std::min(t + 60, m_nScrollDuration);
    m_nViewX = m_nScrollFromX + static_cast<int>(static_cast<int64_t>(m_nScrollToX - m_nScrollFromX) * s /
                                                 m_nScrollDuration);
    m_nViewY = m_nScrollFromY + static_cast<int>(static_cast<int64_t>(m_nScrollToY - m_nScrollFromY) * s /
                                                 m_nScrollDuration);
  } else {
    m_nViewX = m_nScrollToX;
    m_nViewY = m_nScrollToY;
    m_bScrolling = 0;
    m_nScrollElapsed = m_nScrollDuration = 0;
    // Drops a key pressed during the scroll, so it does not turn the next frame.
    m_nPendingKey = 0;
    Arrive();
  }
  DrawIntoScreen();
  return 1;
}

int CComicEngine::TimedFrameStep() {
  if (!m_bTimedArmed) return 0;
  // Unsigned subtraction survives a wrap of the tick count: start 0xFFFFFFF0 and now 0x10 give 32.
  const uint32_t passed = Now() - m_nTimedStart;
  // If SetFrame fails, the timer stays armed and the next step tries again.
  if (passed > static_cast<uint32_t>(m_nTimedDelay) && SetFrame(m_nCurrentFrame + 1, 0)) DrawIntoScreen();
  return 1;
}

int CComicEngine::FrameDelayStep() {
  if (m_nFrameDelay <= 0) return 0;
  const int before = m_nFrameDelay;
  m_nFrameDelay -= 40;
  if (before >= 41) return 0;
  // Must be cleared before NextFrame, which may store the next frame's delay here. A delay of 100
  // runs 100, 60, 20 and fires on the third call.
  m_nFrameDelay = 0;
  NextFrame();
  return 1;
}

void CComicEngine::IdleStep() {
  if (m_bAutoAdvance) {
    m_nAutoTicks += 1;
    // Integer division: with 3 seconds set, tick 74 gives 2 and tick 75 gives 3, which posts key
    // 40.
    if (m_nAutoTicks * 40 / 1000 >= m_nAutoSeconds) {
      m_nPendingKey = 40;
      m_nAutoTicks = 0;
    } else {
      m_nPendingKey = 0;
    }
  }
  // A jump goes ahead of the key, which is neither handled nor cleared here.
  if (m_bJumpPending) {
    m_bJumpPending = 0;
    GoToPage(m_nJumpPage);
    return;
  }
  switch (m_nPendingKey) {
    case 13: case 41:
      if (m_bInteractive) {
        StartFrameEffect();
      } else {
        NextFrame();
      }
      break;
    case 39: case 40: NextFrame(); break;
    case 37: case 38: PreviousFrame(); break;
    default: break;
  }
  m_nPendingKey = 0;
}

void CComicEngine::NextFrame() {
  if (m_nCurrentFrame + 1 < m_page.nFrameCount) {
    if (SetFrame(m_nCurrentFrame + 1, 0)) DrawIntoScreen();
    return;
  }
  // Either of these two flag bits keeps the reader from leaving the page forward.
  if (m_page.nFlags & 0x18) return;
  if (m_nCurrentPage + 1 >= m_nPageCount) return;
  if (!LoadPage(m_nCurrentPage + 1)) return;
  // Set before SetFrame so that, if it fails, the index does not remain from the previous page.
  m_nCurrentFrame = 0;
  SetFrame(0, 0);
  if (m_bCloseRequested) return;
  if (!StartTransition()) DrawPage(m_pScreen, 2 * m_nShake, 0);
  m_bRepaint = 1;
}

void CComicEngine::PreviousFrame() {
  int target;
  if (m_nCurrentFrame > 0) {
    // On a page with timed frames, going back one could land on a frame that advances again by
    // itself, so this returns to the first.
    target = (m_page.nFlags & 0x02) ? 0 : m_nCurrentFrame - 1;
  } else {
    if ((m_page.nFlags & 0x04) || m_nCurrentPage <= 0) return;
    if (!LoadPage(m_nCurrentPage - 1)) return;
    // Read after LoadPage, so it is the count of the page just loaded.
    target = m_page.nFrameCount - 1;
  }
  SetFrame(target, 1);
  DrawIntoScreen();
}

void CComicEngine::GoToPage(int p) {
  if (p < 0 || p >= m_nPageCount) return;
  if (!LoadPage(p)) return;
  if (!SetFrame(0, 0)) return;
  if (m_bCloseRequested) return;
  if (m_bScrolling) {
    m_nViewX = m_nScrollToX;
    m_nViewY = m_nScrollToY;
    m_bScrolling = 0;
    m_nScrollElapsed = m_nScrollDuration = 0;
    Arrive();
  }
  // The page is drawn directly only when no transition starts.
  if (!StartTransition()) DrawPage(m_pScreen, 2 * m_nShake, 0);
  m_bRepaint = 1;
}

void CComicEngine::DrawPage(CComicSurface* target, int dy, int dx) {
  if (!target) return;
  const int cols = m_page.nCols, rows = m_page.nRows;
  // Picture size from the first row and the first column; any of those tiles missing draws nothing.
  int64_t width = 0, height = 0;
  for (int c = 0; c < cols; ++c) {
    if (c >= COMIC_MAX_TILES || !m_pTile[c]) return;
    width += m_pTile[c]->Width();
  }
  for (int r = 0; r < rows; ++r) {
    const int i = r * cols;
    if (cols > 0) {
      if (i >= COMIC_MAX_TILES || !m_pTile[i]) return;
      height += m_pTile[i]->Height();
    }
  }
  // Picture origin in view coordinates: view (100, 50) with dy 4 gives (-100, -54).
  const int ox = -m_nViewX - dx, oy = -m_nViewY - dy;
  // The view outside the picture takes the page background.
  const tagComicRect picture{ox, oy, static_cast<int>(std::min<int64_t>(width, 1 << 30)),
                             static_cast<int>(std::min<int64_t>(height, 1 << 30))};
  const tagComicRect view{0, 0, m_nViewW, m_nViewH};
  tagComicRect pieces[4];
  const int n = CComicTransition::SubtractRect(picture, view, pieces);
  // The low byte of the colour is red, so 0x0000FF becomes 0xF800.
  const uint16_t bg = ComicColor565(m_page.crBackground);
  for (int i = 0; i < n; ++i) {
    target->Fill(pieces[i].x, pieces[i].y, pieces[i].x + pieces[i].w, pieces[i].y + pieces[i].h, bg);
  }
  int y = oy;
  for (int r = 0; r < rows; ++r) {
    int x = ox;
    int rowHeight = 0;
    for (int c = 0; c < cols; ++c) {
      const int i = r * cols + c;
      if (i >= COMIC_MAX_TILES || !m_pTile[i]) continue;
      ComicBlit(target, x, y, m_pTile[i]->Width(), m_pTile[i]->Height(), m_pTile[i], 0, 0);
      x += m_pTile[i]->Width();
      if (rowHeight == 0) rowHeight = m_pTile[i]->Height();
    }
    y += rowHeight;
  }
  // The overlay shows only once the view stands still. Its position is already relative to the
  // view, so only dx and dy apply. The pointer is tested too because a failed SetFrame can leave
  // an overlay number without a picture.
  if (!m_bScrolling && m_nOverlayNo != 0 && m_pOverlay) {
    ComicBlit(target, m_nOverlayX - dx, m_nOverlayY - dy, m_pOverlay->Width(), m_pOverlay->Height(), m_pOverlay,
              0, 0);
  }
}
