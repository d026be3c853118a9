// Text runs, line breaks and the band helpers of the chapter layout.
#include "reading_layout/layout_element.h"

#include <new>

#include "core/wide_string.h"
#include "gfx/glintor.h"
#include "reading_layout/image_element.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/skin_manager.h"

namespace {

// Lays out text around the pictures of a chapter. GetFreeSpan tells how much of a horizontal band
// the active pictures leave free, and FindFreeBand and FindFreeRect step down line by line until
// enough is free. CTextRun::Layout places the first line at the pen and hands the text to
// BreakTextFlow, which reports lines to AddFlowLine; that stores each line and sets the position
// and width for the next. The context supplies the region, line height and active pictures, and
// the pen carries the end position of an element.
constexpr int kMaxBandSteps = 999;

COrvoFont* RunFont(int size) { return GetCachedFont(size > 0 ? size : 1, 0, 0, nullptr); }

}  // namespace

void CLayoutElement::Paint(COrvoGfxEngine*, int, int, int, int) {}

// ---- Band helpers ----------------------------------------------------------------------------------

void GetFreeSpan(CLayoutContext* context, int y, int h, int* left, int* right) {
  // left and right go in as the limits to narrow and come out as the free part.
  CPtrArray& active = context->m_activeImages;
  for (int i = active.m_nCount - 1; i >= 0; --i) {
    CInlineImageItem* image = static_cast<CInlineImageItem*>(active.GetAt(i));
    if (!image) continue;
    const tagLayoutRect& r = image->m_rect;
    // Edges that merely touch do not overlap: a picture ending at 100 leaves the band from 100 to
    // 130 free.
    if (!(r.top < y + h && y < r.bottom)) continue;
    switch (image->GetClass()) {
      // A block picture takes the whole band, text beside it included, so the span becomes empty.
      case 0: case 1: case 2:
        *left = 0;
        *right = 0;
        break;
      case 4:
        if (r.right > *left) *left = r.right;
        break;
      case 5:
        if (r.left < *right) *right = r.left;
        break;
      default:
        break;
    }
  }
  // Floats that meet or cross give an empty span of 0 to 0, so callers see a width of zero, not a
  // negative one.
  if (*right < *left) {
    *left = 0;
    *right = 0;
  }
}

void FindFreeBand(CLayoutContext* context, int* y, int need, int h) {
  // At least 1, so that the search moves on even before a line height is set.
  const int lh = context->m_nLineHeight > 0 ? context->m_nLineHeight : 1;
  int at = *y;
  for (int i = 0; i < kMaxBandSteps; ++i, at += lh) {
    int left = context->m_rect.left, right = context->m_rect.right;
    GetFreeSpan(context, at, h, &left, &right);
    // The starting band itself is tried first. With lines of 30, a start at 100 and a block
    // picture reaching down to 190, the bands at 100, 130 and 160 fail and 190 is returned.
    if (right - left >= need) {
      *y = at;
      return;
    }
  }
  *y = at;
}

void FindFreeRect(CLayoutContext* context, tagLayoutRect* rect, int need, int h) {
  const int lh = context->m_nLineHeight > 0 ? context->m_nLineHeight : 1;
  // Just the top of the rectangle is read; the other three sides are output. When no band is
  // found, the result is the full region width at the original top.
  int at = rect->top;
  for (int i = 0; i < kMaxBandSteps; ++i, at += lh) {
    int left = context->m_rect.left, right = context->m_rect.right;
    GetFreeSpan(context, at, h, &left, &right);
    if (right - left >= need) {
      *rect = {left, at, right, at + h};
      return;
    }
  }
  *rect = {context->m_rect.left, rect->top, context->m_rect.right, rect->top + h};
}

// ---- Text run --------------------------------------------------------------------------------------

CTextRun::CTextRun(CLayoutContext* context, const char16_t* text, int length, int fontSize)
    : CLayoutElement(context), m_pText(nullptr), m_nTextLength(0), m_lines(5), m_pFont(nullptr),
      m_nFontSize(fontSize), m_nAvgCharWidth(0), m_nextBand{0, 0, 0, 0} {
  const int n = text ? (length < 0 ? static_cast<int>(WcsLen(text)) : length) : 0;
  m_pText = WcsDupN(text ? text : u"", n);
  // If the copy failed the length is 0 too, and Layout then treats the run as empty.
  m_nTextLength = m_pText ? n : 0;
  m_pFont = RunFont(fontSize);
  if (m_pFont) m_nAvgCharWidth = m_pFont->GetTextWidth(u"确定", 2, 0) / 2;
}

CTextRun::~CTextRun() {
  DropLines();
  m_lines.FreeData();
  ReleaseCachedFont(m_pFont);
  delete[] m_pText;
}

void CTextRun::DropLines() { m_lines.FreeAll<tagRunLine>(); }

void CTextRun::SetFontSize(int pixels) {
  // Lines already broken keep their old positions until Layout runs again.
  if (pixels == m_nFontSize && m_pFont) return;
  ReleaseCachedFont(m_pFont);
  m_nFontSize = pixels;
  m_pFont = RunFont(pixels);
}

void CTextRun::Layout() {
  CLayoutContext* c = m_pContext;
  ++c->m_nLayoutCalls;
  DropLines();
  if (m_nTextLength <= 0 || !m_pFont) {
    m_rect = {m_pen.x, m_pen.y, m_pen.x, m_pen.y};
    return;
  }
  const int lh = c->m_nLineHeight;
  m_rect = {m_pen.x, m_pen.y, m_pen.x, m_pen.y};
  // The first line goes on the pen's band, from the pen or from the right edge of a float the pen
  // stands in, whichever is further right.
  int left = m_pen.x, right = c->m_rect.right;
  GetFreeSpan(c, m_pen.y, lh, &left, &right);
  // Has to be set before BreakTextFlow, since AddFlowLine takes the position of the first line
  // from it.
  m_nextBand = {right > left ? left : m_pen.x, m_pen.y, right, m_pen.y + lh};
  BreakTextFlow(m_pText, m_nTextLength, right - left, m_pFont, this);

  const tagRunLine* first = GetLine(0);
  const tagRunLine* last = GetLine(m_lines.m_nCount - 1);
  if (!first || !last) return;  // no line: the box stays at the pen
  // The box runs from the start of the first line to the end of the last, so it is no bounding
  // box: a run starting at x 200 whose last line ends at 80 has right smaller than left.
  m_rect.left = first->x;
  m_rect.top = first->y;
  m_rect.right = last->x + m_pFont->GetTextWidth(last->pText, last->nLength, 0);
  m_rect.bottom = last->y + lh;
  m_pen = {m_rect.right, last->y};
}

// Called back by BreakTextFlow for each line. The band for the next line is chosen here, before
// that line is broken, because its width decides the break: beside a left float reaching 200 in a
// region of 600, nMaxWidth becomes 400.
int CTextRun::AddFlowLine(const tagTextLine& line, tagBreakParams& params) {
  CLayoutContext* c = m_pContext;
  const int lh = c->m_nLineHeight;
  // This line goes on the band found for it (the pen's band for the first line).
  tagRunLine* rec = new (std::nothrow) tagRunLine{line.pStart, line.nStartIndex, line.nLength, m_nextBand.left,
                                                  m_nextBand.top};
  const int y = m_nextBand.top;
  // The next line: the first band below with room for at least an average character.
  tagLayoutRect next{c->m_rect.left, y + lh, c->m_rect.right, y + 2 * lh};
  FindFreeRect(c, &next, m_nAvgCharWidth, lh);
  m_nextBand = next;
  params.nMaxWidth = next.right - next.left;
  if (rec && !m_lines.Add(rec)) delete rec;
  return 1;
}

void CTextRun::Paint(COrvoGfxEngine* engine, int x, int y, int windowTop, int windowBottom) {
  ++m_pContext->m_nPaintCalls;
  if (!engine || !m_pFont) return;
  const int lh = m_pContext->m_nLineHeight;
  const uint32_t colour = GetPaletteColor(29);
  void* handle = m_pFont->GetFontHandle();
  for (int i = 0; i < m_lines.m_nCount; ++i) {
    const tagRunLine* l = GetLine(i);
    // Lines are stored from top to bottom, so the first one below the window ends the loop. One
    // line height of margin keeps partly visible lines.
    if (l->y > windowBottom + lh) break;
    if (l->y < windowTop - lh || l->nLength <= 0) continue;
    engine->DrawString(x + l->x, y + l->y, colour, handle, l->pText, l->nLength);
  }
}

void CTextRun::AlignWith(CLayoutElement* image) {
  const int lh = m_pContext->m_nLineHeight;
  if (m_lines.m_nCount == 0 || !image) return;
  for (int i = m_lines.m_nCount - 1; i >= 0; --i) {
    tagRunLine* l = static_cast<tagRunLine*>(m_lines.GetAt(i));
    if (l->y + lh <= image->m_rect.top) break;
    // Lines beside a taller picture drop to its bottom edge: with lines of 30 and a picture from
    // 100 to 190, a line at 100 moves to 160. Lines ending above the picture stop the loop.
    if (l->y + lh < image->m_rect.bottom) l->y = image->m_rect.bottom - lh;
  }
  m_rect.top = GetLine(0)->y;
  m_rect.bottom = GetLine(m_lines.m_nCount - 1)->y + lh;
}

int CTextRun::GetCharAtY(int y) {
  const int n = m_lines.m_nCount;
  if (n == 0) return 0;
  const int lh = m_pContext->m_nLineHeight;
  int i = 0;
  // Rounds up to the next line start: with the top at 100 and lines of 30, y 130 gives the second
  // line and y 131 the third. Values past the end give the last line.
  if (lh > 0 && y > m_rect.top) i = (y - m_rect.top + lh - 1) / lh;
  if (i > n - 1) i = n - 1;
  return GetLine(i)->nStart;
}

int CTextRun::GetYOfChar(int index) {
  int ended = 0;
  for (int i = 0; i < m_lines.m_nCount; ++i) {
    const tagRunLine* l = GetLine(i);
    if (l->nStart + l->nLength <= index) ++ended;
    else break;
  }
  // The result is relative to the top of the run. With lines of 20 characters and 30 high, index
  // 45 lies after two ended lines and gives 60.
  return ended * m_pContext->m_nLineHeight;
}

// ---- Line break ------------------------------------------------------------------------------------

CLineBreakRun::CLineBreakRun(CLayoutContext* context) : CTextRun(context, u"  ", 2, 14) {}

void CLineBreakRun::Layout() {
  CLayoutContext* c = m_pContext;
  ++c->m_nLayoutCalls;
  const int lh = c->m_nLineHeight;
  const int w = m_pFont ? m_pFont->GetTextWidth(m_pText, 2, 0) : 0;
  // Room for three spaces is asked for, although the box is two wide.
  const int need = (w / 2) * 3;
  int left = m_pen.x, top = m_pen.y;
  if (need < c->m_rect.right - c->m_rect.left) {
    // A pen already at the left edge stays on its line, so no extra empty line appears.
    tagLayoutRect band{c->m_rect.left, m_pen.x == c->m_rect.left ? m_pen.y : m_pen.y + lh, c->m_rect.right, 0};
    FindFreeRect(c, &band, need, lh);
    left = band.left;
    top = band.top;
  }
  m_rect = {left, top, left + w, top + lh};
  // The pen stops after the two spaces, which indents text that continues from it. No line is
  // stored, so the inherited Paint draws nothing.
  m_pen = {left + w, top};
}
