// Elements of the chapter layout and how they place themselves: the state one layout shares with its
// elements (its rectangle, the line height and the pictures that still reach below the text), the
// element base, text runs that flow around pictures, line breaks that start an indented paragraph,
// and the band helpers that measure the free width beside the pictures.
#pragma once
#include <cstdint>

#include "core/ptr_array.h"
#include "ui/framework/text_layout.h"

class CAppFrame;
class COrvoFont;
class COrvoGfxEngine;
class CLayoutElement;

enum TElementKind { EElem_TextRun = 1, EElem_LineBreak = 2, EElem_Image = 4 };

struct tagLayoutRect {
  int left, top, right, bottom;
};

struct tagLayoutPoint {
  int x, y;
};

// What a layout shares with its elements while it lays out a page. One per layout, so two layouts
// never disturb each other.
struct CLayoutContext {
  CLayoutContext() : m_activeImages(5) {}

  tagLayoutRect m_rect{0, 0, 0, 0};  // page coordinates: left and top 0
  int m_nLineHeight = 0;             // font size + line gap
  CPtrArray m_activeImages;          // image elements (CLayoutElement*) still reaching below the text
  CAppFrame* m_pFrame = nullptr;     // skin pictures and the engine that scales pictures
  int m_nSpacing = 3;                // the screen's small spacing
  // Set when a picture's box may have changed after the page was laid out; the layout lays the
  // page out again before it paints.
  int m_bBoxesChanged = 0;
  // Work counters: element layouts and element paints.
  int m_nLayoutCalls = 0;
  int m_nPaintCalls = 0;
};

class CLayoutElement {
 public:
  explicit CLayoutElement(CLayoutContext* context) : m_rect{0, 0, 0, 0}, m_pen{0, 0}, m_pContext(context) {}
  virtual ~CLayoutElement() = default;
  CLayoutElement(const CLayoutElement&) = delete;
  CLayoutElement& operator=(const CLayoutElement&) = delete;

  // Draws the element with the page origin at (x, y); windowTop and windowBottom are the visible band
  // in page coordinates.
  virtual void Paint(COrvoGfxEngine* engine, int x, int y, int windowTop, int windowBottom);
  // Places the element from m_pen inside the layout rectangle and leaves m_pen for the next one.
  virtual void Layout() {}
  virtual int GetKind() { return 0; }
  virtual void SetFontSize(int) {}
  // Moves the element down to meet a following block or inline picture (see the image elements).
  virtual void AlignWith(CLayoutElement*) {}
  virtual int GetCharCount() { return 0; }
  // Start (within the element) of the line at or below page y.
  virtual int GetCharAtY(int) { return 0; }
  // Vertical offset inside the element of the line holding a character.
  virtual int GetYOfChar(int) { return 0; }

  tagLayoutRect m_rect;
  tagLayoutPoint m_pen;

 protected:
  CLayoutContext* m_pContext;
};

// One placed line of a text run.
struct tagRunLine {
  const char16_t* pText;  // inside the run's text
  int nStart;
  int nLength;
  int x, y;               // page coordinates of its top-left corner
};

class CTextRun : public CLayoutElement, public ITextFlowSink {
 public:
  // A copy of text (length -1: up to the terminator) at the font size in pixels.
  CTextRun(CLayoutContext* context, const char16_t* text, int length, int fontSize);
  ~CTextRun() override;

  void Paint(COrvoGfxEngine* engine, int x, int y, int windowTop, int windowBottom) override;
  void Layout() override;
  int GetKind() override { return EElem_TextRun; }
  void SetFontSize(int pixels) override;
  void AlignWith(CLayoutElement* image) override;
  int GetCharCount() override { return m_nTextLength; }
  int GetCharAtY(int y) override;
  int GetYOfChar(int index) override;

  int AddFlowLine(const tagTextLine& line, tagBreakParams& params) override;

  int GetLineCount() const { return m_lines.m_nCount; }
  const tagRunLine* GetLine(int index) const { return static_cast<const tagRunLine*>(m_lines.GetAt(index)); }
  int GetAvgCharWidth() const { return m_nAvgCharWidth; }
  const char16_t* GetText() const { return m_pText; }
  COrvoFont* GetFont() const { return m_pFont; }

 protected:
  char16_t* m_pText;
  int m_nTextLength;
  CPtrArray m_lines;  // tagRunLine, owned
  COrvoFont* m_pFont;
  int m_nFontSize;
  int m_nAvgCharWidth;
  // The band found for the line after the last one placed (so it is searched once).
  tagLayoutRect m_nextBand;

  void DropLines();
};

// A paragraph break: two spaces wide, it moves the pen to the start of the next free line and leaves
// it indented by its own width.
class CLineBreakRun : public CTextRun {
 public:
  explicit CLineBreakRun(CLayoutContext* context);
  ~CLineBreakRun() override = default;
  void Layout() override;
  int GetKind() override { return EElem_LineBreak; }
  void AlignWith(CLayoutElement*) override {}
  int GetCharAtY(int) override { return 0; }
  int GetYOfChar(int) override { return 0; }
};

// The band helpers over the active pictures of the context.
// Narrows [left, right) to the free part of the band [y, y + h); both 0 when nothing is free.
void GetFreeSpan(CLayoutContext* context, int y, int h, int* left, int* right);
// From *y on, in steps of the line height (at most 999), the first band of height h with at least
// need pixels free across the whole width; *y ends 999 lines lower when there is none.
void FindFreeBand(CLayoutContext* context, int* y, int need, int h);
// The same search from rect->top; on success rect becomes {free left, y, free right, y + h}.
void FindFreeRect(CLayoutContext* context, tagLayoutRect* rect, int need, int h);
