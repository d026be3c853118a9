// Wrapped text: BreakTextLines splits UTF-16 text into lines that fit a pixel width (Chinese
// punctuation that must not begin or end a line, Latin words kept whole where they fit, numbers never
// split), CTextLayout keeps the lines of one text for one width and font, and CTextView is the
// read-only multi-line text widget with margins, alignment, a translucent frame and a scroll bar.
#pragma once
#include <cstdint>

#include "ui/controls/scroll_bar.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/widget.h"

class COrvoFont;
class ITextLineSink;

struct tagTextLine {
  const char16_t* pStart;  // the line's first character inside the caller's text
  int nStartIndex;         // its offset from the beginning of the text
  int nLength;             // characters; line-break characters are never part of a line
};

struct tagBreakParams {
  int nMaxWidth;
  COrvoFont* pFont;
  ITextLineSink* pSink;
  intptr_t nUser;
};

class ITextLineSink {
 public:
  // Non-zero to go on, 0 to stop.
  virtual int AddLine(const tagTextLine& line, intptr_t user, const tagBreakParams& params) = 0;

 protected:
  ~ITextLineSink() = default;
};

// Width in pixels of one character (a surrogate pair is measured at its first unit, the second
// unit adds 0). The breaker measures each character once as it joins a line and adds the widths.
class ITextMeasure {
 public:
  virtual int CharWidth(const char16_t* text, int index, int length) = 0;

 protected:
  ~ITextMeasure() = default;
};

// Calls the sink once per line, in order, until the text ends or the sink answers 0. Returns 1.
int BreakTextLines(const char16_t* text, int length, int maxWidth, COrvoFont* font, ITextLineSink* sink,
                   intptr_t user);
// The same rules with any measure of character widths (tests, benchmarks).
int BreakTextLinesWith(const char16_t* text, int length, int maxWidth, ITextMeasure* measure, ITextLineSink* sink,
                       intptr_t user, COrvoFont* font = nullptr);

// A sink for text that flows around obstacles: besides taking each line it may change
// params.nMaxWidth, the width the following line is broken for.
class ITextFlowSink {
 public:
  // Non-zero to go on, 0 to stop.
  virtual int AddFlowLine(const tagTextLine& line, tagBreakParams& params) = 0;

 protected:
  ~ITextFlowSink() = default;
};

// The same rules with a width per line: firstWidth for the first line, then whatever the sink left
// in params.nMaxWidth. When not even one character fits a line, that line is emitted empty (the sink
// usually answers with a wider band below an obstacle); a second empty line in a row is not made, the
// line then takes one character, so the walk always ends.
int BreakTextFlow(const char16_t* text, int length, int firstWidth, COrvoFont* font, ITextFlowSink* sink);
int BreakTextFlowWith(const char16_t* text, int length, int firstWidth, ITextMeasure* measure, ITextFlowSink* sink,
                      COrvoFont* font = nullptr);

// Character classes of the breaker.
int IsNoLineEndChar(char16_t c);
int IsNoLineBeginChar(char16_t c);

class CTextLayout : public ITextLineSink {
 public:
  static CTextLayout* Create();
  CTextLayout();
  virtual ~CTextLayout();

  int AddLine(const tagTextLine& line, intptr_t user, const tagBreakParams& params) override;

  void SetFont(COrvoFont* font);
  void SetWidth(int pixels);
  void SetText(const char16_t* text);
  void SetTextRef(CWideString* text);
  // The line list (CWideString pointers), laid out first when it is empty.
  CPtrArray* GetLines();
  void Layout();
  int GetLineCount() { return GetLines()->m_nCount; }
  // Line i (a CWideStringItem in the list), or null.
  const CWideString* GetLine(int index);
  // Deletes lines from index on.
  void TruncateLines(int count);

  int GetWidth() const { return m_nWidth; }
  COrvoFont* GetFont() const { return m_pFont; }
  const CWideString* GetText() const { return m_pText; }

 private:
  int m_nWidth;
  CWideString* m_pText;
  int m_bOwnText;
  COrvoFont* m_pFont;
  CPtrArray m_lines;

  void DropLines();
  void DropOwnText();
};

class CTextView : public CWidget, public IScrollListener {
 public:
  static CTextView* Create(CAppFrame* frame, int scrollable);
  CTextView();
  ~CTextView() override;

  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;
  int OnScrollPercent(int percent) override { return OnScroll(percent); }

  void Init(CAppFrame* frame, int scrollable);
  // Lays the text out for the width (0: the view's width) and returns the text height. The view keeps
  // a font-cache reference of the font.
  int SetText(const char16_t* text, COrvoFont* font, uint32_t colour, int width);
  int UpdateLayout();
  void SetMargins(int left, int right, int top, int bottom);
  void SetFrameColors(uint32_t first, uint32_t border, uint32_t fill, uint32_t last);
  void SetScrollOffset(int offset);
  int OnScroll(int percent);
  void SetAlignment(int alignment) { m_nAlignment = alignment; }
  void SetLineGap(int gap) { m_nLineGap = gap; }
  void SetFrame(int flag) { m_bFrame = flag; }
  void SetViewListener(void*) {}

  int GetTextHeight() const { return m_nTextHeight; }
  int GetScrollOffset() const { return m_nVisTop; }
  int GetLineCount();
  CScrollBar* GetScrollBar() const { return m_pScrollBar; }
  CTextLayout* GetLayout() const { return m_pLayout; }
  int GetLineGap() const { return m_nLineGap; }

 private:
  int m_nAlignment;
  int m_nVisLeft, m_nVisTop, m_nVisRight, m_nVisBottom;
  int m_nTextHeight;
  int m_bScrollable;
  int m_nMarginLeft, m_nMarginRight, m_nMarginTop, m_nMarginBottom;
  int m_nLineGap;
  CScrollBar* m_pScrollBar;
  COrvoFont* m_pFont;
  uint32_t m_nTextColor;
  int m_bFrame;
  uint32_t m_aFrameStyle[4];
  CTextLayout* m_pLayout;

  int ScrollBarShown() const { return m_pScrollBar && m_pScrollBar->IsVisible(); }
};
