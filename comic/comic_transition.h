// Page transitions of the comic engine: the passes, repeats and end of a transition and the animation
// step of every transition code (slides, pushes, uncovers, wipes, staggered wipes, doors, combs,
// blinds, growing and shrinking boxes, swaps, squeezes, checkerboards, dissolves, random strips and
// blocks, zoom). Works on the engine's screen surface and its own picture surfaces.
#pragma once
#include <cstdint>

#include "comic/comic_surface.h"

// The zoom transition's geometry, already scaled for the view (x, y, width, height).
struct tagComicZoomGeometry {
  int bValid;
  int nFlags;
  int nT1, nT2;  // milliseconds
  int r1[4];
  int r2[4];
};

struct tagComicRect {
  int x, y, w, h;
};

class CComicTransition {
 public:
  CComicTransition();
  ~CComicTransition();
  CComicTransition(const CComicTransition&) = delete;
  CComicTransition& operator=(const CComicTransition&) = delete;

  // Makes the picture surfaces for a transition of code over the screen: the old picture (a copy of the
  // screen now) and the new picture (to be drawn by the caller), and the scratch surface where the code
  // needs one. 0 when a surface cannot be made (nothing is kept then).
  int Begin(CComicSurface* screen, int code, int durationMs, int repeatCount, uint16_t background,
            const tagComicZoomGeometry* zoom);
  CComicSurface* NewPicture() { return m_pNew; }
  CComicSurface* OldPicture() { return m_pOld; }
  // Prepares a pass. 0 when the transition ended at once (a code without animation, a zoom without
  // its entry); the surfaces are released then.
  int PreparePass();
  // One tick of a running transition. *drew is set when the screen changed. Returns 1 while the
  // transition still runs afterwards, 0 when this tick made the final copy.
  int Step(int* drew);
  int IsRunning() const { return m_bRunning; }
  void End();
  // Draws the animation step between the times prevElapsed and time without moving the transition's
  // clock (the benchmarks and the tools look at single steps this way).
  void DrawStep(int prevElapsed, int time) {
    if (m_bRunning && m_nDuration > 0) Animate(prevElapsed, time);
  }

  int Code() const { return m_nCode; }
  int Duration() const { return m_nDuration; }
  int Time() const { return m_nTime; }
  int Elapsed() const { return m_nElapsed; }

  // Codes that animate (every other code ends at its preparation).
  static int HasAnimation(int code);
  // Codes whose pass first fills the screen with the page background.
  static int FillsBackground(int code);

  // Rectangle difference: up to four pieces covering b minus a. Returns the count.
  static int SubtractRect(const tagComicRect& a, const tagComicRect& b, tagComicRect out[4]);
  // The fixed orders of the pattern families.
  static const uint8_t* DissolveOrder();     // 64 entries
  static const uint8_t* StripOrder();        // 70 entries
  static const uint16_t* BlockOrder();       // 256 entries

 private:
  void Animate(int Ep, int T);
  void New(int x, int y, int w, int h, int u, int v);
  void NewIn(int x, int y, int w, int h) { New(x, y, w, h, x, y); }
  void NewIn(const tagComicRect& r) { New(r.x, r.y, r.w, r.h, r.x, r.y); }
  void Old(int x, int y, int w, int h, int u, int v);
  void NewPieces(const tagComicRect& minus, const tagComicRect& from);
  void ZoomPhase(const int* rect, int t, int period, int flags, CComicSurface* subject, CComicSurface* background);
  void Release();

  CComicSurface* m_pScreen;
  CComicSurface* m_pNew;
  CComicSurface* m_pOld;
  CComicSurface* m_pScratch;
  int m_bRunning;
  int m_nCode;
  int m_nDuration;   // D
  int m_nElapsed;    // E
  int m_nPrevElapsed;// E'
  int m_nTime;       // T
  int m_nRepeat;
  uint16_t m_nBackground;
  tagComicZoomGeometry m_zoom;
  int m_bDrew;
  int W, H;
};
