// The vertical scroll bars: CScrollBarBase keeps a range, a position and a thumb; CScrollBar is the bar
// of lists, text views and the combo box, with a thumb proportional to the visible page, a translucent
// look and pen paging and dragging reported to an IScrollListener as a percentage.
#pragma once
#include "ui/framework/widget.h"

class IScrollListener {
 public:
  virtual int OnScrollPercent(int percent) = 0;

 protected:
  ~IScrollListener() = default;
};

class CScrollBarBase : public CWidget {
 public:
  CScrollBarBase();
  ~CScrollBarBase() override;

  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int, int, int) override { return 0; }
  virtual int GetThumbLength();

  void SetRange(int minimum, int maximum, int position);
  int SetPos(int position);
  void SetThumbOffset(int offset);
  int GetPercent() const;
  int GetOffsetPercent() const;
  void UpdateThumb();
  void SetMargins(int left, int top, int right, int bottom);

  int GetTrackLength() const { return m_nHeight - m_nThumbLength - m_nMarginTop - m_nMarginBottom; }
  int GetMaximum() const { return m_nMax; }
  int GetMinimum() const { return m_nMin; }
  int GetPos() const { return m_nPos; }
  int GetThumbOffset() const { return m_nThumbOffset; }
  int GetThumbLengthField() const { return m_nThumbLength; }

 protected:
  int m_nMax, m_nMin, m_nPos;
  int m_nMarginLeft, m_nMarginTop, m_nMarginRight, m_nMarginBottom;
  int m_nThumbLength;
  int m_nThumbOffset;
};

class CScrollBar : public CScrollBarBase {
 public:
  static CScrollBar* Create(CAppFrame* frame);

  CScrollBar();
  ~CScrollBar() override;

  void OnDraw() override;
  int OnPen(int action, int x, int y) override;
  int GetThumbLength() override;

  void SetHeight(int height);
  void SetPageSize(int page);
  void SetDrawTrack(int flag) { m_bDrawTrack = flag; }
  void SetThumbAlpha(int alpha) { m_nThumbAlpha = static_cast<uint16_t>(alpha); }
  void SetScrollListener(IScrollListener* listener) { m_pScrollListener = listener; }

  int GetPageSize() const { return m_nPageSize; }
  int GetPageCount() const { return m_nPageCount; }
  int GetBarWidth() const { return m_nBarWidth; }
  int GetThumbAlpha() const { return m_nThumbAlpha; }
  int IsThumbGrabbed() const { return m_bThumbGrabbed; }
  int IsPenCaptured() const { return m_bPenCaptured; }

 private:
  int m_nPageSize;
  int m_nPageCount;
  int m_nBarWidth;
  uint16_t m_nThumbAlpha;
  IScrollListener* m_pScrollListener;
  int m_bThumbGrabbed;
  int m_nLastPenX, m_nLastPenY;
  int m_bPenCaptured;
  int m_bDrawTrack;

  void Report();
  // Moves a grabbed thumb by the distance from the last pen point once it reaches the drag step.
  void DragTo(int y);
};
