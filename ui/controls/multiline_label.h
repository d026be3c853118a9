// CMultiLineLabel: a static label whose text is broken into lines for its width, drawn line by line,
// optionally fitted to the text, centred vertically, scrolled with the up and down keys and cut to a
// number of lines with "...". CWaitingAnimation: the spinner that steps to its next frame every 200 ms.
#pragma once
#include "ui/controls/labels.h"

class CTextLayout;

class CMultiLineLabel : public CStaticLabel {
 public:
  CMultiLineLabel();
  ~CMultiLineLabel() override;

  void OnDraw() override;
  int OnKey(int key, int action) override;
  int GetFontHeight() override { return GetTextHeight(); }
  void Refresh(int flag) override;

  void SetLineSpacing(int pixels) { m_nLineSpacing = pixels; }
  int GetTextHeight();
  void TruncateLines(int count, int withEllipsis);
  int GetLineCount();
  const char16_t* GetLineText(int index);
  int GetScrollOffset() const { return m_nTextY; }

 private:
  friend CMultiLineLabel* CreateMultiLineLabel(CAppFrame*, const char16_t*, int, int, int, int, const char16_t*,
                                               int, int, int);
  CTextLayout* m_pLayout;
  int m_nLineSpacing;
  int m_bFitHeight;
  int m_nScrollLow, m_nScrollHigh;
};

CMultiLineLabel* CreateMultiLineLabel(CAppFrame* frame, const char16_t* element, int x, int y, int cx, int cy,
                                      const char16_t* text, int fontSize, int bold, int align);

class CWaitingAnimation : public CWidget {
 public:
  CWaitingAnimation();
  ~CWaitingAnimation() override;

  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int, int, int) override { return 0; }

  void SetDrawPosition(int x, int y) {
    m_nDrawX = x;
    m_nDrawY = y;
  }
  int NextFrame();
  int GetFrame() const { return m_nFrame; }
  int GetFrameCount() const { return m_frames.m_nCount; }

 private:
  friend CWaitingAnimation* CreateWaitingAnimation(CAppFrame*, const char16_t*, int, int);
  int m_nFrame;
  CPtrArray m_frames;
  int m_nDrawX, m_nDrawY;
  uint32_t m_nLastTick;
};

CWaitingAnimation* CreateWaitingAnimation(CAppFrame* frame, const char16_t* pattern, int count, int first);

// Whether the application's popup window is up; while it is, spinners do not keep the screen copying.
// The application installs the query.
void SetAppPopupQuery(int (*query)());
int IsAppPopupShown();
