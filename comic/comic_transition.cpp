// The transition machinery and every transition family. Arithmetic follows the integer rules of the
// transitions: products before divisions, truncation toward zero; products are formed in 64 bits so a
// large view or duration cannot overflow. A duration of 0 draws nothing until the final copy.
#include "comic/comic_transition.h"

#include <algorithm>
#include <cstring>

namespace {

// Plays one page transition on a borrowed screen surface. Begin keeps a copy of the screen as the
// old picture and creates a blank partner that the caller draws as the new one. PreparePass then
// sets up the screen, and the caller ticks Step until it returns 0. Step moves the clock by 80 and
// passes the previous and present times to Animate, which draws through New, Old and the stretched
// copies. Many families draw only what changed between the two times, so steps must follow each
// other without gaps.
int64_t Mul(int64_t a, int64_t b) { return a * b; }

// The fixed orders, built once.
struct Orders {
  // Indexed by rank, giving a cell as y * 8 + x. Entry 0 is cell 0 and entry 1 is cell 36 (row 4,
  // column 4), so early cells lie far apart.
  uint8_t dissolve[64];
  uint8_t strips[70];
  uint16_t blocks[256];
  Orders() {
    // 8 x 8 Bayer matrix from M(2n) = [[4M, 4M + 2], [4M + 3, 4M + 1]], M(1) = [[0]].
    int m[8][8] = {{0}};
    // Each round turns the size x size corner of m into one twice as wide: 1, 2, 4, then 8.
    for (int size = 1; size < 8; size *= 2) {
      int next[8][8];
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const int v = 4 * m[y][x];
          next[y][x] = v;
          next[y][x + size] = v + 2;
          next[y + size][x] = v + 3;
          next[y + size][x + size] = v + 1;
        }
      }
      // Only the top left square of side 2 * size has been set in next, and the following round
      // reads no more than that.
      std::memcpy(m, next, sizeof m);
    }
    for (int y = 0; y < 8; ++y) {
      // Inverts the matrix: m gives the rank of a cell, while the dissolve needs the cell for a
      // rank. The ranks 0 to 63 each occur once, so every entry is set.
      for (int x = 0; x < 8; ++x) dissolve[m[y][x]] = static_cast<uint8_t>(y * 8 + x);
    }
    // The random orders: their given heads, then the other numbers in a fixed shuffled order.
    static const int kStripHead[10] = {52, 51, 61, 16, 9, 25, 21, 27, 45, 54};
    static const int kBlockHead[10] = {34, 40, 214, 151, 108, 147, 73, 97, 130, 77};
    // The values stay below 70 here and below 256 for the blocks, so the narrowing casts lose
    // nothing.
    Fill(kStripHead, 70, 0x2545F491u, [this](int i, int v) { strips[i] = static_cast<uint8_t>(v); });
    Fill(kBlockHead, 256, 0x9E3779B9u, [this](int i, int v) { blocks[i] = static_cast<uint16_t>(v); });
  }
  // Puts a permutation of 0 to n - 1. The ten head values must be distinct and below n, and n may
  // not exceed 256, the size of the local arrays.
  template <typename Put>
  static void Fill(const int* head, int n, uint32_t seed, Put put) {
    int values[256];
    bool used[256] = {false};
    for (int i = 0; i < 10; ++i) {
      values[i] = head[i];
      used[head[i]] = true;
    }
    int count = 10;
    int rest[256];
    int restCount = 0;
    for (int v = 0; v < n; ++v) {
      if (!used[v]) rest[restCount++] = v;
    }
    uint32_t s = seed;
    // A Fisher-Yates shuffle driven by a linear congruential generator that wraps at 32 bits. The
    // fixed seed gives the same order in each run. The low 8 bits are dropped because they repeat
    // with short periods in such a generator.
    for (int i = restCount - 1; i > 0; --i) {
      s = s * 1664525u + 1013904223u;
      const int j = static_cast<int>((s >> 8) % static_cast<uint32_t>(i + 1));
      std::swap(rest[i], rest[j]);
    }
    for (int i = 0; i < restCount; ++i) values[count++] = rest[i];
    for (int i = 0; i < n; ++i) put(i, values[i]);
  }
};

// The tables are built at the first call and live until the program ends, so the pointers handed
// out below stay valid.
const Orders& TheOrders() {
  static const Orders orders;
  return orders;
}

}  // namespace

const uint8_t* CComicTransition::DissolveOrder() { return TheOrders().dissolve; }
const uint8_t* CComicTransition::StripOrder() { return TheOrders().strips; }
const uint16_t* CComicTransition::BlockOrder() { return TheOrders().blocks; }

// Owns no surfaces yet; PreparePass and Step return 0 until Begin has succeeded.
CComicTransition::CComicTransition()
    : m_pScreen(nullptr), m_pNew(nullptr), m_pOld(nullptr), m_pScratch(nullptr), m_bRunning(0), m_nCode(0),
      m_nDuration(0), m_nElapsed(0), m_nPrevElapsed(0), m_nTime(0), m_nRepeat(0), m_nBackground(0), m_zoom(),
      m_bDrew(0), W(0), H(0) {}

CComicTransition::~CComicTransition() { Release(); }

// Frees the three owned surfaces but not m_pScreen, which belongs to the caller. Clearing the
// pointers makes a second call harmless, which Begin, End and the destructor rely on.
void CComicTransition::Release() {
  delete m_pNew;
  delete m_pOld;
  delete m_pScratch;
  m_pNew = m_pOld = m_pScratch = nullptr;
}

// Pointers obtained from NewPicture and OldPicture are dead after this. The screen keeps what was
// last drawn on it.
void CComicTransition::End() {
  Release();
  m_bRunning = 0;
}

// This list must agree with the cases of Animate. A code that is only in Animate would end in
// PreparePass before its first step, and one that is only here would run its time without drawing.
int CComicTransition::HasAnimation(int c) {
  switch (c) {
    case 2: case 7: case 67: case 3: case 8: case 56: case 4: case 9: case 83: case 5: case 10: case 79:
    case 76: case 64: case 72: case 60:
    case 17: case 58: case 18: case 70: case 19: case 82: case 20: case 86:
    case 55: case 69: case 81: case 85: case 62: case 66: case 74: case 78:
    case 68: case 57: case 84: case 80: case 90: case 89: case 91: case 92:
    case 59: case 63: case 71: case 75: case 61: case 65: case 73: case 77:
    case 129: case 131: case 130: case 132: case 119: case 120: case 121: case 122: case 87: case 88:
    case 13: case 133: case 14: case 135: case 15: case 137: case 16: case 139: case 6: case 93: case 100:
    case 134: case 136: case 138: case 140: case 94: case 97:
    case 141: case 142: case 143: case 144:
    case 109: case 110: case 111: case 112: case 113: case 114: case 115: case 116:
    case 50: case 127: case 128: case 51: case 145: case 53: case 54: case 95: case 96: case 146:
      return 1;
    default:
      return 0;
  }
}

// These codes share their movement with a twin that leaves the old page standing: 2 slides in over
// the plain colour and 7 over the old picture, with the same case in Animate.
int CComicTransition::FillsBackground(int c) { return (c >= 2 && c <= 6) || (c >= 13 && c <= 16); }

int CComicTransition::Begin(CComicSurface* screen, int code, int durationMs, int repeatCount, uint16_t background,
                            const tagComicZoomGeometry* zoom) {
  // Drops a transition still in progress, so its surfaces do not leak and m_bRunning is 0 on each
  // failing return below.
  End();
  if (!screen) return 0;
  m_pScreen = screen;
  W = screen->Width();
  H = screen->Height();
  m_nCode = code;
  m_nDuration = durationMs;
  m_nRepeat = repeatCount;
  m_nElapsed = m_nPrevElapsed = m_nTime = 0;
  m_nBackground = background;
  // Without a geometry bValid stays 0, and PreparePass then ends code 146 at once.
  std::memset(&m_zoom, 0, sizeof m_zoom);
  if (zoom) m_zoom = *zoom;
  m_pNew = CComicSurface::Create(W, H);
  m_pOld = CComicSurface::Create(W, H);
  if ((code >= 109 && code <= 116) || code == 146) m_pScratch = CComicSurface::Create(W, H);
  if (!m_pNew || !m_pOld || (((code >= 109 && code <= 116) || code == 146) && !m_pScratch)) {
    Release();
    return 0;
  }
  // The old picture has to be taken here, before PreparePass can fill the screen with the
  // background colour.
  ComicBlit(m_pOld, 0, 0, W, H, screen, 0, 0);
  m_bRunning = 1;
  return 1;
}

// Called by the caller before the first tick and by Step before each repeat. When it returns 0 the
// new picture has not been copied to the screen, so showing it is left to the caller.
int CComicTransition::PreparePass() {
  if (!m_bRunning) return 0;
  if (!HasAnimation(m_nCode)) {
    End();
    return 0;
  }
  if (FillsBackground(m_nCode)) m_pScreen->FillAll(m_nBackground);
  if (m_nCode == 146) {
    // On a repeat the screen still shows the end of the previous pass, so the old page is put back
    // first.
    ComicBlit(m_pScreen, 0, 0, W, H, m_pOld, 0, 0);
    if (!m_zoom.bValid) {
      End();
      return 0;
    }
    // The two phase times replace the duration given to Begin.
    m_nDuration = m_zoom.nT1 + m_zoom.nT2;
  }
  return 1;
}

// With a duration of 200 the ticks draw up to times 80, 160 and 200, and the fourth makes the
// final copy. With 0 the first tick draws nothing and the second makes the final copy.
int CComicTransition::Step(int* drew) {
  *drew = 0;
  if (!m_bRunning) return 0;
  m_nPrevElapsed = m_nElapsed;
  m_nElapsed += 80;
  // Tests the time before this tick, so the step that ends exactly at the duration is drawn before
  // the pass finishes.
  if (m_nDuration < m_nPrevElapsed) {
    const int was = m_nRepeat;
    m_nRepeat -= 1;
    // A count of 3 gives three passes; 1, 0 or a negative count gives one. The tick that restarts
    // only prepares the screen, and the animation begins again with the next one.
    if (was >= 2) {
      m_nElapsed = m_nPrevElapsed = 0;
      // Only a background fill or the zoom's restored page changes the screen during preparation;
      // for other codes there is nothing to repaint.
      const int fills = FillsBackground(m_nCode) || m_nCode == 146;
      if (!PreparePass()) {
        // Cannot happen for a code that animated its first pass; finish cleanly all the same.
        *drew = 1;
        return 0;
      }
      *drew = fills;
      return 1;
    }
    // Rounding and odd sizes can leave pixels that no step has drawn, so the whole new picture is
    // copied before End frees it.
    ComicBlit(m_pScreen, 0, 0, W, H, m_pNew, 0, 0);
    End();
    *drew = 1;
    return 0;
  }
  // The clamp keeps 0 <= previous time <= time <= duration, so no distance in Animate exceeds its
  // full length.
  m_nTime = std::min(m_nElapsed, m_nDuration);
  m_bDrew = 0;
  if (m_nDuration > 0) Animate(m_nPrevElapsed, m_nTime);
  *drew = m_bDrew;
  return 1;
}

// Takes the source corner (x, y) first and the screen corner (u, v) last. An empty rectangle
// returns before m_bDrew is set, so a step too short to move a pixel asks for no repaint.
void CComicTransition::New(int x, int y, int w, int h, int u, int v) {
  if (w <= 0 || h <= 0) return;
  ComicBlit(m_pScreen, u, v, w, h, m_pNew, x, y);
  m_bDrew = 1;
}

void CComicTransition::Old(int x, int y, int w, int h, int u, int v) {
  if (w <= 0 || h <= 0) return;
  ComicBlit(m_pScreen, u, v, w, h, m_pOld, x, y);
  m_bDrew = 1;
}

// Cuts b into full-height strips left and right of a, then strips above and below it between
// those, so the pieces never overlap. For a = (10, 10, 20, 20) and b = (0, 0, 40, 40) they are (0,
// 0, 10, 40), (30, 0, 10, 40), (10, 0, 20, 10) and (10, 30, 20, 10).
int CComicTransition::SubtractRect(const tagComicRect& a, const tagComicRect& b, tagComicRect out[4]) {
  int n = 0;
  if (b.w <= 0 || b.h <= 0) return 0;
  // The far edges are formed in 64 bits so that x + w cannot overflow.
  const int64_t ar = static_cast<int64_t>(a.x) + a.w, ab = static_cast<int64_t>(a.y) + a.h;
  const int64_t br = static_cast<int64_t>(b.x) + b.w, bb = static_cast<int64_t>(b.y) + b.h;
  // An empty a overlaps nothing, so b comes back whole; the first step of a growing box depends on
  // this.
  const bool overlap = a.w > 0 && a.h > 0 && a.x < br && b.x < ar && a.y < bb && b.y < ab;
  if (!overlap) {
    out[n++] = b;
    return n;
  }
  if (a.x > b.x) out[n++] = tagComicRect{b.x, b.y, a.x - b.x, b.h};
  if (ar < br) out[n++] = tagComicRect{static_cast<int>(ar), b.y, static_cast<int>(br - ar), b.h};
  const int left = std::max(a.x, b.x);
  const int right = static_cast<int>(std::min(ar, br));
  if (a.y > b.y) out[n++] = tagComicRect{left, b.y, right - left, a.y - b.y};
  if (ab < bb) out[n++] = tagComicRect{left, static_cast<int>(ab), right - left, static_cast<int>(bb - ab)};
  return n;
}

// Draws the new picture in place over from, leaving out minus. Growing shapes pass their earlier
// box as minus, shrinking ones their present box.
void CComicTransition::NewPieces(const tagComicRect& minus, const tagComicRect& from) {
  tagComicRect pieces[4];
  const int n = SubtractRect(minus, from, pieces);
  for (int i = 0; i < n; ++i) NewIn(pieces[i]);
}

// A phase step: the screen is the page background, then (flag 4) the whole background picture, then the
// subject stretched. Only the part of the screen that nothing else covers is filled with the colour.
void CComicTransition::ZoomPhase(const int* r, int t, int period, int f, CComicSurface* subject,
                                 CComicSurface* background) {
  const int full[4] = {0, 0, W, H};
  // Flag 1 runs the movement from the full view to r, otherwise it runs from r to the full view.
  const int* from = (f & 1) ? full : r;
  const int* to = (f & 1) ? r : full;
  int64_t m[4];
  // Position and size move linearly. With W = 800, r = (200, 150, 400, 300) and flag 1, half the
  // period gives x = 100 and width 600. The period must not be 0; the phase tests in Animate see
  // to that.
  for (int i = 0; i < 4; ++i) m[i] = from[i] + Mul(to[i] - from[i], t) / period;
  // K: the moving rectangle clipped to the view.
  const int64_t x0 = std::max<int64_t>(m[0], 0), y0 = std::max<int64_t>(m[1], 0);
  const int64_t x1 = std::min<int64_t>(m[0] + m[2], W), y1 = std::min<int64_t>(m[1] + m[3], H);
  m_bDrew = 1;
  const bool empty = x1 <= x0 || y1 <= y0;
  // The subject has moved since the last step, so whatever lies around it must be painted again
  // each time.
  if (f & 4) {
    ComicBlit(m_pScreen, 0, 0, W, H, background, 0, 0);
  } else if (empty || !(f & 2)) {
    // Nothing, or the subject over the whole view: the colour shows only where nothing is drawn.
    if (empty) m_pScreen->FillAll(m_nBackground);
  } else {
    // Filling only the strips around the subject avoids painting its area twice.
    tagComicRect pieces[4];
    const int n = SubtractRect(tagComicRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                                            static_cast<int>(y1 - y0)},
                               tagComicRect{0, 0, W, H}, pieces);
    for (int i = 0; i < n; ++i) {
      m_pScreen->Fill(pieces[i].x, pieces[i].y, pieces[i].x + pieces[i].w, pieces[i].y + pieces[i].h, m_nBackground);
    }
  }
  if (empty) return;
  const int kx = static_cast<int>(x0), ky = static_cast<int>(y0), kw = static_cast<int>(x1 - x0),
            kh = static_cast<int>(y1 - y0);
  // Flag 2 squeezes the whole subject into the moving rectangle. Without it that rectangle is the
  // part of the subject enlarged to the whole view.
  if (f & 2) {
    ComicStretchCopy(m_pScreen, kx, ky, kw, kh, subject, 0, 0, W, H);
  } else {
    ComicStretchCopy(m_pScreen, 0, 0, W, H, subject, kx, ky, kw, kh);
  }
}

// Needs a duration above 0, which both callers check.
void CComicTransition::Animate(int Ep, int T) {
  const int D = m_nDuration;
  // p is how far a length has moved now and q how far it had moved at the previous time. Both
  // truncate alike, so this step's q equals the last step's p and strips from q to p join without
  // gaps or overlaps.
  auto p = [D, T](int64_t X) { return static_cast<int>(X * T / D); };
  auto q = [D, Ep](int64_t X) { return static_cast<int>(X * Ep / D); };
  const int c = m_nCode;
  switch (c) {
    // Slides.
    case 2: case 7: case 67: { const int b = p(W); New(W - b, 0, b, H, 0, 0); break; }
    // The picture itself moves, so the whole visible part is drawn again. With W = 800 and b =
    // 320, columns 0 to 319 of the new picture land at 480 to 799, entering from the right.
    case 3: case 8: case 56: { const int b = p(W); New(0, 0, b, H, W - b, 0); break; }
    case 4: case 9: case 83: { const int b = p(H); New(0, H - b, W, b, 0, 0); break; }
    case 5: case 10: case 79: { const int b = p(H); New(0, 0, W, b, 0, H - b); break; }
    case 76: { const int cw = p(W), e = p(H); New(W - cw, H - e, cw, e, 0, 0); break; }
    case 64: { const int cw = p(W), e = p(H); New(0, H - e, cw, e, W - cw, 0); break; }
    case 72: { const int cw = p(W), e = p(H); New(W - cw, 0, cw, e, 0, H - e); break; }
    case 60: { const int cw = p(W), e = p(H); New(0, 0, cw, e, W - cw, H - e); break; }
    // Pushes.
    case 17: case 58: { const int b = p(W); New(W - b, 0, b, H, 0, 0); Old(0, 0, W - b, H, b, 0); break; }
    // The two parts are b and W - b wide and together cover the view at each step.
    case 18: case 70: { const int b = p(W); New(0, 0, b, H, W - b, 0); Old(b, 0, W - b, H, 0, 0); break; }
    case 19: case 82: { const int b = p(H); New(0, H - b, W, b, 0, 0); Old(0, 0, W, H - b, 0, b); break; }
    case 20: case 86: { const int b = p(H); New(0, 0, W, b, 0, H - b); Old(0, b, W, H - b, 0, 0); break; }
    // Uncovers.
    case 55: NewIn(q(W), 0, p(W) - q(W), H); Old(0, 0, W - p(W), H, p(W), 0); break;
    // The new picture stays still while the old one moves off, so only the freshly bared strip
    // needs drawing. With W = 800, q = 80 and p = 160 that is columns 640 to 719.
    case 69: NewIn(W - p(W), 0, p(W) - q(W), H); Old(p(W), 0, W - p(W), H, 0, 0); break;
    case 81: NewIn(0, q(H), W, p(H) - q(H)); Old(0, 0, W, H - p(H), 0, p(H)); break;
    case 85: NewIn(0, H - p(H), W, p(H) - q(H)); Old(0, p(H), W, H - p(H), 0, 0); break;
    // Wipes.
    case 68: NewIn(q(W), 0, p(W) - q(W), H); break;
    case 57: NewIn(W - p(W), 0, p(W) - q(W), H); break;
    // Codes 84 and 80 draw the whole revealed band each time, not just the strip added since the
    // last step.
    case 84: NewIn(0, 0, W, p(H)); break;
    case 80: NewIn(0, H - p(H), W, p(H)); break;
    // With an odd width the halves leave one column over: for W = 801 it is column 400, which
    // appears with the final copy.
    case 90: { const int w = W / 2; NewIn(q(w), 0, p(w) - q(w), H); NewIn(W - p(w), 0, p(w) - q(w), H); break; }
    case 91: { const int w = W / 2; NewIn(w - p(w), 0, p(w) - q(w), H); NewIn(w + q(w), 0, p(w) - q(w), H); break; }
    case 89: { const int h = H / 2; NewIn(0, q(h), W, p(h) - q(h)); NewIn(0, H - p(h), W, p(h) - q(h)); break; }
    case 92: { const int h = H / 2; NewIn(0, h - p(h), W, p(h) - q(h)); NewIn(0, h + q(h), W, p(h) - q(h)); break; }
    // Staggered wipes.
    case 59: case 63: case 71: case 75: {
      // The edge travels twice the view width because the bands start up to 7/8 of a view apart
      // and each still has to cross it. Strips outside the view are clipped by the copy.
      const int s = p(2 * static_cast<int64_t>(W)), sp = q(2 * static_cast<int64_t>(W));
      for (int k = 0; k < 8; ++k) {
        const int y0 = static_cast<int>(Mul(H, k) / 8), y1 = static_cast<int>(Mul(H, k + 1) / 8);
        int x = 0;
        // With W = 800 the bottom band starts at the right edge at once, while the top band's x of
        // 1500 - s enters the view only when s passes 700. Code 63 reverses which band leads.
        if (c == 59) x = 2 * W - static_cast<int>(Mul(W, k + 1) / 8) - s;
        if (c == 63) x = 2 * W - static_cast<int>(Mul(W, 8 - k) / 8) - s;
        if (c == 71) x = static_cast<int>(Mul(W, k + 1) / 8) - W + sp;
        if (c == 75) x = static_cast<int>(Mul(W, 8 - k) / 8) - W + sp;
        NewIn(x, y0, s - sp, y1 - y0);
      }
      break;
    }
    case 61: case 65: case 73: case 77: {
      const int s = p(2 * static_cast<int64_t>(H)), sp = q(2 * static_cast<int64_t>(H));
      for (int k = 0; k < 8; ++k) {
        const int x0 = static_cast<int>(Mul(W, k) / 8), x1 = static_cast<int>(Mul(W, k + 1) / 8);
        int y = 0;
        if (c == 61) y = 2 * H - static_cast<int>(Mul(H, k + 1) / 8) - s;
        if (c == 73) y = 2 * H - static_cast<int>(Mul(H, 8 - k) / 8) - s;
        // Here the strips move down, starting from the earlier distance sp. In 65 the rightmost
        // band leads and in 77 the leftmost.
        if (c == 65) y = sp - static_cast<int>(Mul(H, 7 - k) / 8);
        if (c == 77) y = sp - static_cast<int>(Mul(H, k) / 8);
        NewIn(x0, y, x1 - x0, s - sp);
      }
      break;
    }
    // Doors.
    case 129: { const int w = W / 2, b = p(w); New(w - b, 0, b, H, 0, 0); New(w, 0, b, H, W - b, 0); break; }
    case 131: { const int h = H / 2, b = p(h); New(0, h - b, W, b, 0, 0); New(0, h, W, b, 0, H - b); break; }
    case 130: {
      const int w = W / 2;
      // Each half of the old picture slides outward by p(w), and the new picture is drawn only in
      // the two strips bared since the last step.
      Old(p(w), 0, w - p(w), H, 0, 0);
      Old(w, 0, w - p(w), H, w + p(w), 0);
      NewIn(w - p(w), 0, p(w) - q(w), H);
      NewIn(w + q(w), 0, p(w) - q(w), H);
      break;
    }
    case 132: {
      const int h = H / 2;
      Old(0, p(h), W, h - p(h), 0, 0);
      Old(0, h, W, h - p(h), 0, h + p(h));
      NewIn(0, h - p(h), W, p(h) - q(h));
      NewIn(0, h + q(h), W, p(h) - q(h));
      break;
    }
    // Combs.
    case 119: case 120: case 121: case 122: {
      const int a = (c == 120 || c == 122) ? 1 : 0;
      const bool rows = c <= 120;
      const int L = rows ? W : H, across = rows ? H : W;
      for (int k = 0; k < 8; ++k) {
        const int s0 = static_cast<int>(Mul(across, k) / 8), s1 = static_cast<int>(Mul(across, k + 1) / 8);
        // Neighbouring bands run from opposite edges, and a swaps which of them start at the near
        // edge.
        const int from = ((k + a) % 2 == 0) ? q(L) : L - p(L);
        const int len = p(L) - q(L);
        if (rows) {
          NewIn(from, s0, len, s1 - s0);
        } else {
          NewIn(s0, from, s1 - s0, len);
        }
      }
      break;
    }
    // Blinds: the repaint flag only when some band drew.
    case 87: case 88: {
      const int L = c == 87 ? H : W;
      for (int i = 0; i < 16; ++i) {
        const int start = static_cast<int>(Mul(L, i) / 16);
        // Taking differences of the band edges spreads the remainder: a length of 600 gives bands
        // of 37 and 38, with no gap at the end.
        const int n = static_cast<int>(Mul(L, i + 1) / 16) - start;
        const int a = start + static_cast<int>(Mul(n, Ep) / D), b = start + static_cast<int>(Mul(n, T) / D);
        // A narrow band may not advance within one tick.
        if (b <= a) continue;
        if (c == 87) {
          NewIn(0, a, W, b - a);
        } else {
          NewIn(a, 0, b - a, H);
        }
      }
      break;
    }
    // Growing boxes.
    case 13: case 133: case 14: case 135: case 15: case 137: case 16: case 139: case 6: case 93: {
      auto box = [&](int t) {
        const int cw = static_cast<int>(Mul(W, t) / D), e = static_cast<int>(Mul(H, t) / D);
        switch (c) {
          case 13: case 133: return tagComicRect{0, 0, cw, e};
          case 14: case 135: return tagComicRect{W - cw, 0, cw, e};
          case 15: case 137: return tagComicRect{0, H - e, cw, e};
          case 16: case 139: return tagComicRect{W - cw, H - e, cw, e};
          default: return tagComicRect{(W - cw) / 2, (H - e) / 2, cw, e};
        }
      };
      // The earlier box lies inside the present one, so only the ring between them is drawn. For
      // code 93 at 800 x 600 with D = 1000, going from 80 to 160 grows the box from 64 x 48 to 128
      // x 96.
      NewPieces(box(Ep), box(T));
      break;
    }
    case 100: {
      auto boxes = [&](int t, tagComicRect out[4]) {
        const int g = static_cast<int>(Mul(W / 2, t) / D), h = static_cast<int>(Mul(H / 2, t) / D);
        out[0] = {0, 0, g, h};
        out[1] = {W - g, 0, g, h};
        out[2] = {0, H - h, g, h};
        out[3] = {W - g, H - h, g, h};
      };
      tagComicRect was[4], now[4];
      boxes(Ep, was);
      boxes(T, now);
      // Each box grows to half the view in both directions from its own corner, so the boxes do
      // not overlap and can be treated one by one.
      for (int i = 0; i < 4; ++i) NewPieces(was[i], now[i]);
      break;
    }
    // Shrinking rectangles and the uncovers toward a corner.
    case 134: case 136: case 138: case 140: case 94: case 62: case 66: case 74: case 78: {
      auto rect = [&](int t) {
        const int cw = static_cast<int>(Mul(W, t) / D), e = static_cast<int>(Mul(H, t) / D);
        switch (c) {
          case 134: case 78: return tagComicRect{0, 0, W - cw, H - e};
          case 136: case 66: return tagComicRect{cw, 0, W - cw, H - e};
          case 138: case 74: return tagComicRect{0, e, W - cw, H - e};
          case 140: case 62: return tagComicRect{cw, e, W - cw, H - e};
          default: return tagComicRect{cw / 2, e / 2, W - cw, H - e};
        }
      };
      // The rectangle is what remains of the old page. It shrinks, so the present one is
      // subtracted from the earlier one.
      NewPieces(rect(T), rect(Ep));
      const int cw = static_cast<int>(Mul(W, T) / D), e = static_cast<int>(Mul(H, T) / D);
      // The four uncovers also move the old picture into the remaining rectangle. The target
      // corner must match the one rect gives for the same code, or old and new parts would
      // overlap.
      if (c == 62) Old(0, 0, W - cw, H - e, cw, e);
      if (c == 66) Old(0, e, W - cw, H - e, cw, 0);
      if (c == 74) Old(cw, 0, W - cw, H - e, 0, e);
      if (c == 78) Old(cw, e, W - cw, H - e, 0, 0);
      break;
    }
    case 97: {
      auto rects = [&](int t, tagComicRect out[4]) {
        const int w = W / 2, h = H / 2;
        const int g = static_cast<int>(Mul(w, t) / D), k = static_cast<int>(Mul(h, t) / D);
        out[0] = {0, 0, w - g, h - k};
        out[1] = {w + g, 0, w - g, h - k};
        out[2] = {0, h + k, w - g, h - k};
        out[3] = {w + g, h + k, w - g, h - k};
      };
      tagComicRect was[4], now[4];
      rects(Ep, was);
      rects(T, now);
      // The four remainders shrink toward the corners of the view, opening a widening cross from
      // the middle.
      for (int i = 0; i < 4; ++i) NewPieces(now[i], was[i]);
      break;
    }
    // Two-phase swaps.
    case 141: {
      const int b = p(W);
      // The pictures slide apart with the old one in front, then back together with the new one in
      // front. With W = 800 and b = 200, old columns 200 to 799 stand at 0 and new columns 400 to
      // 599 at 600. At b = 600 the new picture covers 200 to 799. Both formulas give the same
      // picture at b = 400, so the change does not jump.
      if (b < W / 2) {
        Old(b, 0, W - b, H, 0, 0);
        New(W - 2 * b, 0, b, H, W - b, 0);
      } else {
        Old(W - b, 0, W - b, H, 0, 0);
        New(0, 0, b, H, W - b, 0);
      }
      break;
    }
    case 142: {
      const int b = p(W);
      if (b < W / 2) {
        Old(0, 0, W - b, H, b, 0);
        New(b, 0, b, H, 0, 0);
      } else {
        // Mirror of 141: the old picture now moves back left and shows only in the W - b columns
        // right of the new one.
        Old(2 * b - W, 0, W - b, H, b, 0);
        New(W - b, 0, b, H, 0, 0);
      }
      break;
    }
    case 143: {
      const int b = p(H);
      if (b < H / 2) {
        Old(0, b, W, H - b, 0, 0);
        New(0, H - 2 * b, W, b, 0, H - b);
      } else {
        Old(0, H - b, W, H - b, 0, 0);
        New(0, 0, W, b, 0, H - b);
      }
      break;
    }
    case 144: {
      const int b = p(H);
      if (b < H / 2) {
        Old(0, 0, W, H - b, 0, b);
        New(0, b, W, b, 0, 0);
      } else {
        Old(0, 2 * b - H, W, H - b, 0, b);
        New(0, H - b, W, b, 0, 0);
      }
      break;
    }
    // Squeezes.
    case 109: case 110: case 111: case 112: case 113: case 114: case 115: case 116: {
      const bool horizontal = c == 109 || c == 110 || c == 113 || c == 114;
      // The new picture is scaled into a share b of the view. Codes 109 to 112 squeeze the old
      // picture into the rest; 113 to 116 leave the screen there as it is.
      const int b = horizontal ? p(W) : p(H);
      int nr[4] = {0, 0, 0, 0}, orr[4] = {0, 0, 0, 0};
      bool old = c <= 112;
      switch (c) {
        case 109: case 113: { int a[4] = {0, 0, b, H}, o[4] = {b, 0, W - b, H}; std::memcpy(nr, a, sizeof a); std::memcpy(orr, o, sizeof o); break; }
        case 110: case 114: { int a[4] = {W - b, 0, b, H}, o[4] = {0, 0, W - b, H}; std::memcpy(nr, a, sizeof a); std::memcpy(orr, o, sizeof o); break; }
        case 111: case 115: { int a[4] = {0, 0, W, b}, o[4] = {0, b, W, H - b}; std::memcpy(nr, a, sizeof a); std::memcpy(orr, o, sizeof o); break; }
        default: { int a[4] = {0, H - b, W, b}, o[4] = {0, 0, W, H - b}; std::memcpy(nr, a, sizeof a); std::memcpy(orr, o, sizeof o); break; }
      }
      const tagComicStretch newPart{nr[0], nr[1], nr[2], nr[3], m_pNew, 0, 0, W, H};
      if (old) {
        ComicStretchCopyPair(m_pScreen, newPart, tagComicStretch{orr[0], orr[1], orr[2], orr[3], m_pOld, 0, 0, W, H});
      } else {
        ComicStretchCopy(m_pScreen, newPart.dx, newPart.dy, newPart.dw, newPart.dh, m_pNew, 0, 0, W, H);
      }
      m_bDrew = 1;
      break;
    }
    // Checkerboard of 32-pixel squares.
    case 50: {
      // Time is split into 64 lines: the first 32 fill one colour of the board from the top down,
      // the other 32 the second colour.
      const int qq = static_cast<int>(Mul(64, Ep) / D), r = static_cast<int>(Mul(64, T) / D);
      if (qq == r) break;
      for (int k = 0; 32 * k < H; ++k) {
        const int y = 32 * k;
        for (int m = 0; 64 * m < W; ++m) {
          const int firstX = (k % 2 == 0) ? 64 * m : 64 * m + 32;
          const int secondX = (k % 2 == 0) ? 64 * m + 32 : 64 * m;
          // A step may cross the change of colour. From 25 to 40 the first squares get their last
          // 7 lines and the second squares their first 8.
          if (qq < 32) NewIn(firstX, y + qq, 32, r > 32 ? 32 - qq : r - qq);
          if (r > 32) {
            if (qq < 32) {
              NewIn(secondX, y, 32, r - 32);
            } else {
              NewIn(secondX, y + qq - 32, 32, r - qq);
            }
          }
        }
      }
      break;
    }
    // Checkerboard of the view in 8 x 8 cells.
    case 127: case 128: {
      const int from = static_cast<int>(Mul(64, Ep) / D), to = static_cast<int>(Mul(64, T) / D);
      for (int i = from; i < to; ++i) {
        // Each half of the 64 steps visits every other cell, row by row. The shift by one column
        // on alternate rows makes the board: step 4 is row 1, column 1, and step 32 is row 0,
        // column 1.
        const int n = i < 32 ? 2 * i : 2 * i - 64;
        const int k = n / 8;
        int col = n % 8;
        if (i < 32 ? (k % 2 == 1) : (k % 2 == 0)) col += 1;
        int cc = col, kk = k;
        if (c == 128) {
          // Code 128 runs the same path turned by 180 degrees, beginning at the bottom right.
          cc = 7 - col;
          kk = 7 - k;
        }
        const int x0 = static_cast<int>(Mul(W, cc) / 8), x1 = static_cast<int>(Mul(W, cc + 1) / 8);
        const int y0 = static_cast<int>(Mul(H, kk) / 8), y1 = static_cast<int>(Mul(H, kk + 1) / 8);
        NewIn(x0, y0, x1 - x0, y1 - y0);
      }
      break;
    }
    // Ordered dissolve.
    case 51: case 145: {
      // The side of one dissolve square in pixels. The pattern of 8 x 8 squares repeats every 8 *
      // a pixels, so each rank adds one square to every tile at the same moment.
      const int a = c == 51 ? 6 : 2;
      const int from = static_cast<int>(Mul(64, Ep) / D), to = static_cast<int>(Mul(64, T) / D);
      const uint8_t* order = DissolveOrder();
      for (int i = from; i < to; ++i) {
        const int t = order[i];
        for (int Y = 0; Y < H; Y += 8 * a) {
          for (int X = 0; X < W; X += 8 * a) NewIn(X + a * (t % 8), Y + a * (t / 8), a, a);
        }
      }
      break;
    }
    // Random strips.
    case 53: case 54: {
      const int from = static_cast<int>(Mul(70, Ep) / D), to = static_cast<int>(Mul(70, T) / D);
      const uint8_t* order = StripOrder();
      // The 70 strips of 4 pixels reach to column 279; those beyond the view are clipped.
      for (int i = from; i < to; ++i) NewIn(4 * order[i], 0, 4, H);
      break;
    }
    // Random blocks.
    case 95: case 96: {
      const int h = c == 95 ? 16 : 24;
      // Blocks per row, rounded up so that a partial column is covered: a width of 250 gives 16.
      // Block 34 then lies in column 2, row 2.
      const int n = W / 16 + ((16 * (W / 16) < W) ? 1 : 0);
      const int from = static_cast<int>(Mul(256, Ep) / D), to = static_cast<int>(Mul(256, T) / D);
      const uint16_t* order = BlockOrder();
      for (int s = from; s < to; ++s) {
        const int k = order[s];
        NewIn(16 * (k % n), h * (k / n), 16, h);
      }
      break;
    }
    // Zoom.
    case 146: {
      // Ends on the exact new picture instead of a stretched one.
      if (T >= D) {
        ComicBlit(m_pScreen, 0, 0, W, H, m_pNew, 0, 0);
        m_bDrew = 1;
        break;
      }
      m_bDrew = 1;
      // The old page is the subject of the first phase and the new page of the second, with the
      // other one as background. The low three flag bits steer the first phase and the next three
      // the second.
      if (T < m_zoom.nT1) {
        ZoomPhase(m_zoom.r1, T, m_zoom.nT1, m_zoom.nFlags & 7, m_pOld, m_pNew);
      } else if (T - m_zoom.nT1 < m_zoom.nT2) {
        ZoomPhase(m_zoom.r2, T - m_zoom.nT1, m_zoom.nT2, (m_zoom.nFlags >> 3) & 7, m_pNew, m_pOld);
      } else {
        m_pScreen->FillAll(m_nBackground);
      }
      break;
    }
    default:
      break;
  }
}
