// The line breaker, the text layout over it and the multi-line text view.
#include "ui/framework/text_layout.h"

#include <new>

#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/ui_metrics.h"

// ---- Character classes ------------------------------------------------------------------------------

int IsNoLineEndChar(char16_t c) {
  // Breaker::Adjust asks this about the last character before a break; 1 means the break has to
  // move to an earlier place if there is one.
  switch (c) {
    case 0x201C: case 0x2018: case 0xFF08: case 0x3010: case 0x300A: case 0x3009: case 0x2014: case 0x2026:
    case 0x2013: case 0xFF5E: case 0x002D: case 0x00B7: case 0x0028: case 0x005B: case 0x007B:
      return 1;
    default:
      return 0;
  }
}

// The counterpart for the first character after a break. Some characters, such as the hyphen
// 0x002D and the ellipsis 0x2026, are in both sets, so Adjust avoids a break on either side of
// them.
int IsNoLineBeginChar(char16_t c) {
  switch (c) {
    case 0x3002: case 0xFF0E: case 0xFF1F: case 0xFF01: case 0xFF1B: case 0xFF1A: case 0x3001: case 0x201D:
    case 0x2019: case 0xFF09: case 0x3011: case 0x2013: case 0xFF5E: case 0x002D: case 0x00B7: case 0x300B:
    case 0x3009: case 0x2026: case 0xFF0C: case 0x002E: case 0x003F: case 0x0021: case 0x002C: case 0x003A:
    case 0x003B: case 0x0029: case 0x005D: case 0x007D:
      return 1;
    default:
      return 0;
  }
}

namespace {

inline bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
inline bool IsHardBreak(char16_t c) { return c == u'\r' || c == u'\n'; }
// A character of a Latin word: below U+00FF and neither blank nor a line break.
inline bool IsWordChar(char16_t c) { return c < 0xFF && !IsBlank(c) && !IsHardBreak(c); }

// Measures with the real font. The pair's full width is charged to its first unit and the second
// adds 0, so once the first unit fits, the second fits too. A surrogate without its partner is
// measured as a single unit.
class FontMeasure : public ITextMeasure {
 public:
  explicit FontMeasure(COrvoFont* font) : font_(font) {}
  int CharWidth(const char16_t* text, int index, int length) override {
    char16_t c = text[index];
    if (c >= 0xD800 && c < 0xDC00 && index + 1 < length && text[index + 1] >= 0xDC00 && text[index + 1] < 0xE000)
      return font_->GetTextWidth(text + index, 2, 0);
    if (c >= 0xDC00 && c < 0xE000 && index > 0 && text[index - 1] >= 0xD800 && text[index - 1] < 0xDC00) return 0;
    return font_->GetTextWidth(text + index, 1, 0);
  }

 private:
  COrvoFont* font_;
};

// One greedy pass over the text. lineStart, count and width describe the line being built; each
// turn of the loop either takes more characters or ends the line through Emit, which returns 0
// when the sink wants to stop. With 10-pixel characters and a width of 50, "ab cdef" takes "ab"
// (20), then finds that the blank and "cde" reach 60, so it emits "ab " and starts again at "cdef"
// (40).
class Breaker {
 public:
  Breaker(const char16_t* text, int length, int maxWidth, ITextMeasure* measure, ITextLineSink* sink,
          intptr_t user, COrvoFont* font, ITextFlowSink* flow = nullptr)
      : t_(text), n_(length), max_(maxWidth), m_(measure), params_{maxWidth, font, sink, user}, flow_(flow) {}

  void Run() {
    int lineStart = 0, count = 0, width = 0;
    while (lineStart + count < n_) {
      const int i = lineStart + count;
      const char16_t c = t_[i];
      int brk;
      if (IsHardBreak(c)) {
        // CR LF is one break; a lone CR breaks like LF so no character is lost.
        const int skip = (c == u'\r' && i + 1 < n_ && t_[i + 1] == u'\n') ? 2 : 1;
        // With count 0 this emits an empty line, so "a\n\nb" gives three lines: "a", an empty one
        // and "b".
        if (!Emit(lineStart, count)) return;
        lineStart = i + skip;
        count = 0;
        width = 0;
        continue;
      }
      if (IsBlank(c)) {
        // A word is kept whole only by this look ahead from the blank before it. The width of the
        // line is not touched until the whole word is known to fit.
        const int withSpace = width + m_->CharWidth(t_, i, n_);
        // The Latin word after the blank, measured on the line one character at a time.
        int j = i + 1, w = withSpace;
        bool overflow = false;
        while (j < n_ && IsWordChar(t_[j])) {
          w += m_->CharWidth(t_, j, n_);
          if (w > max_) {
            overflow = true;
            break;
          }
          ++j;
        }
        if (!overflow) {
          if (withSpace <= max_) {
            // The blank and the whole word fit: take both.
            count = j - lineStart;
            width = w;
            continue;
          }
          brk = count;  // the blank does not fit: break before it
        } else {
          // The word goes to the next line and the blank stays at the end of this one, even when
          // it reaches past the width: a blank at the end of a line shows nothing, one at the
          // start of the next would indent it.
          brk = count + 1;
        }
      } else {
        // Characters without a blank before them join one at a time: Chinese text, but also a
        // Latin word at the start of a line or straight after a Chinese character. Such a word is
        // therefore split where the width runs out.
        const int cw = m_->CharWidth(t_, i, n_);
        if (width + cw <= max_) {
          ++count;
          width += cw;
          continue;
        }
        brk = count;
      }
      // A break for width. A character wider than the whole width still makes progress on a line of
      // its own; flowing text first tries an empty line, whose successor may be wider.
      if (brk <= 0) {
        if (flow_ && !lastEmpty_) {
          if (!Emit(lineStart, 0)) return;
          // Set after Emit, because Emit clears it. The next turn retries the same character at
          // the width the sink left; if it still does not fit, the flag makes the loop take one
          // character instead of emitting empty lines forever.
          lastEmpty_ = true;
          count = 0;
          width = 0;
          continue;
        }
        brk = 1;
      } else {
        brk = Adjust(lineStart, brk);
      }
      if (!Emit(lineStart, brk)) return;
      lineStart += brk;
      count = 0;
      width = 0;
    }
    // The rest of the text after the last break. A text that ends in a line break has nothing left
    // here, so "a\n" gives one line, not two.
    if (count > 0) Emit(lineStart, count);
  }

 private:
  const char16_t* t_;
  int n_;
  int max_;
  ITextMeasure* m_;
  tagBreakParams params_;
  ITextFlowSink* flow_;
  bool lastEmpty_ = false;

  int Emit(int start, int count) {
    tagTextLine line{t_ + start, start, count};
    // Without a flow sink the width stays the same for all lines. With one, the sink may change
    // params_.nMaxWidth, and the value is read back into max_ for the next line.
    if (!flow_) return params_.pSink->AddLine(line, params_.nUser, params_);
    lastEmpty_ = false;
    params_.nMaxWidth = max_;
    const int more = flow_->AddFlowLine(line, params_);
    max_ = params_.nMaxWidth;
    return more;
  }

  // Moves a break after p characters of the line at start by the punctuation and number rules.
  int Adjust(int start, int p) const {
    const char16_t* s = t_ + start;
    const int avail = n_ - start;
    // A break before s[k] is good when s[k] may begin a line and s[k - 1] may end one. If no
    // earlier place qualifies, the break stays at p despite the punctuation.
    auto good = [&](int k) { return !IsNoLineBeginChar(s[k]) && !IsNoLineEndChar(s[k - 1]); };
    int b = p;
    if (IsNoLineEndChar(s[p - 1])) {
      for (int k = p - 2; k >= 1; --k)
        if (good(k)) {
          b = k;
          break;
        }
    } else if (p < avail && IsNoLineBeginChar(s[p])) {
      for (int k = p - 1; k >= 1; --k)
        if (good(k)) {
          b = k;
          break;
        }
    }
    auto digit = [&](int k) { return k >= 0 && k < avail && s[k] >= u'0' && s[k] <= u'9'; };
    // A dot counts as part of a number only between two digits, so "1.5" holds together while the
    // full stop in "15. " does not.
    auto numberStop = [&](int k) { return k >= 0 && k < avail && s[k] == u'.' && digit(k - 1) && digit(k + 1); };
    const bool left = digit(b - 1) || numberStop(b - 1);
    const bool right = digit(b) || numberStop(b);
    // The break falls inside a number, so it moves to the number's start: "abc1234" broken after 5
    // characters has '1' and '2' before the break and '3' after it; the walk back passes '1',
    // stops at 'c' and gives 3, the line "abc". A number that fills the line from its start has no
    // such place and is split at b.
    if (left && right) {
      for (int k = b - 2; k >= 0; --k) {
        if (digit(k) || numberStop(k)) continue;
        if (!IsNoLineEndChar(s[k]) && k + 1 < avail && !IsNoLineBeginChar(s[k + 1])) {
          b = k + 1;
          break;
        }
      }
    }
    return b;
  }
};

}  // namespace

// Returns 1 in every case, so the result does not tell whether lines were made; for missing
// arguments or an empty text the sink is not called at all.
int BreakTextLinesWith(const char16_t* text, int length, int maxWidth, ITextMeasure* measure, ITextLineSink* sink,
                       intptr_t user, COrvoFont* font) {
  if (!text || length <= 0 || !measure || !sink) return 1;
  Breaker(text, length, maxWidth, measure, sink, user, font).Run();
  return 1;
}

int BreakTextFlowWith(const char16_t* text, int length, int firstWidth, ITextMeasure* measure, ITextFlowSink* sink,
                      COrvoFont* font) {
  if (!text || length <= 0 || !measure || !sink) return 1;
  Breaker(text, length, firstWidth, measure, nullptr, 0, font, sink).Run();
  return 1;
}

int BreakTextFlow(const char16_t* text, int length, int firstWidth, COrvoFont* font, ITextFlowSink* sink) {
  if (!font) return 1;
  FontMeasure measure(font);
  return BreakTextFlowWith(text, length, firstWidth, &measure, sink, font);
}

int BreakTextLines(const char16_t* text, int length, int maxWidth, COrvoFont* font, ITextLineSink* sink,
                   intptr_t user) {
  if (!font) return 1;
  FontMeasure measure(font);
  return BreakTextLinesWith(text, length, maxWidth, &measure, sink, user, font);
}

// ---- CTextLayout ------------------------------------------------------------------------------------

CTextLayout* CTextLayout::Create() { return new (std::nothrow) CTextLayout(); }

CTextLayout::CTextLayout() : m_nWidth(0), m_pText(nullptr), m_bOwnText(0), m_pFont(nullptr), m_lines(5) {}

CTextLayout::~CTextLayout() {
  DropLines();
  m_lines.FreeData();
  DropOwnText();
}

void CTextLayout::DropLines() { m_lines.DeleteAll<CWideStringItem>(); }

// Deletes only a text made by SetText; one given to SetTextRef is just forgotten.
void CTextLayout::DropOwnText() {
  if (m_bOwnText) delete m_pText;
  m_pText = nullptr;
  m_bOwnText = 0;
}

int CTextLayout::AddLine(const tagTextLine& line, intptr_t, const tagBreakParams&) {
  CWideStringItem* s = new (std::nothrow) CWideStringItem();
  if (!s) return 1;
  // An empty line still gets an item, left without Init, so that blank lines count in the line
  // list and in the view's height.
  if (line.nLength > 0) s->Init(line.pStart, line.nLength);
  // The list owns the item once Add succeeds. A failed allocation or Add loses this line only; the
  // answer is still 1 and the breaking goes on.
  if (!m_lines.Add(s)) delete s;
  return 1;
}

void CTextLayout::SetFont(COrvoFont* font) {
  m_pFont = font;
  DropLines();
}

void CTextLayout::SetWidth(int pixels) {
  m_nWidth = pixels;
  DropLines();
}

void CTextLayout::SetText(const char16_t* text) {
  // The old text is deleted before the new one is read, so the argument must not point into this
  // layout's own text.
  DropOwnText();
  DropLines();
  if (!text) return;
  m_pText = CWideString::CreateFrom(text, -1);
  m_bOwnText = m_pText ? 1 : 0;
}

// The text is borrowed and has to outlive its use here. Changing its content does not drop the
// lines already made; call Layout or set it again for that.
void CTextLayout::SetTextRef(CWideString* text) {
  DropOwnText();
  DropLines();
  m_pText = text;
}

void CTextLayout::Layout() {
  DropLines();
  if (m_pText && m_pText->m_pText && m_pText->m_nLength > 0 && m_nWidth > 0 && m_pFont)
    BreakTextLines(m_pText->m_pText, m_pText->m_nLength, m_nWidth, m_pFont, this, 0);
}

CPtrArray* CTextLayout::GetLines() {
  // An empty list stands for "not laid out yet". The setters only drop the lines, so several of
  // them in a row cost one layout, made here. It also means that after TruncateLines(0) the next
  // call brings all lines back.
  if (m_lines.m_nCount == 0) Layout();
  return &m_lines;
}

const CWideString* CTextLayout::GetLine(int index) {
  return static_cast<const CWideStringItem*>(GetLines()->GetAt(index));
}

void CTextLayout::TruncateLines(int count) {
  if (count < 0) count = 0;
  while (m_lines.m_nCount > count) m_lines.DeleteAt<CWideStringItem>(m_lines.m_nCount - 1);
}

// ---- CTextView --------------------------------------------------------------------------------------

CTextView* CTextView::Create(CAppFrame* frame, int scrollable) {
  CTextView* view = new (std::nothrow) CTextView();
  if (view) view->Init(frame, scrollable);
  return view;
}

CTextView::CTextView()
    : m_nAlignment(0), m_nVisLeft(0), m_nVisTop(0), m_nVisRight(0), m_nVisBottom(0), m_nTextHeight(0),
      m_bScrollable(0), m_nMarginLeft(0), m_nMarginRight(0), m_nMarginTop(0), m_nMarginBottom(0),
      m_nLineGap(UiMetrics().m_nLen2e), m_pScrollBar(nullptr), m_pFont(nullptr), m_nTextColor(0xFFFFFF),
      m_bFrame(1), m_aFrameStyle{0, 0, 0, 0}, m_pLayout(nullptr) {}

CTextView::~CTextView() {
  // The layout uses the view's font without a reference of its own, so it goes before the view
  // gives its reference up.
  delete m_pLayout;
  ReleaseCachedFont(m_pFont);
  delete m_pScrollBar;
}

void CTextView::Init(CAppFrame* frame, int scrollable) {
  CWidget::Create(frame, 1);
  m_bScrollable = scrollable;
  if (scrollable) {
    m_pScrollBar = CScrollBar::Create(frame);
    if (m_pScrollBar) {
      // The bar stays hidden until UpdateLayout finds the text taller than the view. It reports
      // back to this view through OnScrollPercent.
      m_pScrollBar->SetVisible(0);
      m_pScrollBar->SetCanFocus(0);
      m_pScrollBar->SetSize(m_nWidth, 0);
      m_pScrollBar->SetScrollListener(this);
    }
  }
}

int CTextView::SetText(const char16_t* text, COrvoFont* font, uint32_t colour, int width) {
  if (!m_pLayout) m_pLayout = CTextLayout::Create();
  if (font != m_pFont) {
    // The new reference is taken before the old one is released.
    COrvoFont* ref = AddCachedFontRef(font);
    ReleaseCachedFont(m_pFont);
    m_pFont = ref ? ref : font;
  }
  m_nTextColor = colour;
  if (m_pLayout && m_pFont) {
    m_pLayout->SetFont(m_pFont);
    // The bar's width is set aside even while the bar is hidden, so showing it later needs no new
    // line breaks: a width of 300 with side margins of 10 and a bar of 8 leaves 272. Margins
    // changed afterwards affect the breaking only at the next SetText.
    int w = (width ? width : m_nWidth) - m_nMarginLeft - m_nMarginRight;
    if (m_pScrollBar) {
      w -= m_pScrollBar->GetBarWidth();
      m_pScrollBar->SetVisible(0);
    }
    m_pLayout->SetWidth(w);
    m_pLayout->SetText(text);
  }
  return UpdateLayout();
}

int CTextView::GetLineCount() { return m_pLayout ? m_pLayout->GetLineCount() : 0; }

// Returns the full text height, margins included, or 0 without lines. Three lines of 20 with a gap
// of 4 and margins of 5 above and below give 3 * 24 + 10 - 4 = 78; the last gap is taken off
// because nothing follows it. A view 50 high then gets a scroll range of 28.
int CTextView::UpdateLayout() {
  int height = 0;
  if (m_pLayout && m_pFont) {
    // Every line, empty ones included, takes a line of the view: the drawing steps over empty lines
    // too, so a height of the lines with text alone would leave the last lines of a text with blank
    // lines outside the view and out of the scroll range.
    const int lines = m_pLayout->GetLineCount();
    height = lines * (UiFontHeight(m_pFont) + m_nLineGap);
  }
  if (height != 0) {
    // A new layout with lines starts at the top again.
    m_nVisLeft = 0;
    m_nVisTop = 0;
    m_nVisRight = m_nWidth;
    m_nVisBottom = m_nHeight;
    height += m_nMarginTop + m_nMarginBottom - m_nLineGap;
  }
  if (m_bScrollable && m_pScrollBar && m_nHeight < height) {
    const int bw = m_pScrollBar->GetBarWidth();
    m_pScrollBar->SetPosition(m_nX + m_nWidth - bw, m_nY);
    m_pScrollBar->CWidget::SetSize(bw, m_nHeight);
    m_pScrollBar->SetRange(0, height - m_nHeight, 0);
    m_pScrollBar->SetPageSize(m_nHeight);
    m_pScrollBar->SetVisible(1);
  }
  m_nTextHeight = height;
  return height;
}

void CTextView::SetMargins(int left, int right, int top, int bottom) {
  m_nMarginLeft = left;
  m_nMarginRight = right;
  m_nMarginTop = top;
  m_nMarginBottom = bottom;
}

void CTextView::SetFrameColors(uint32_t first, uint32_t border, uint32_t fill, uint32_t last) {
  m_aFrameStyle[0] = first;
  m_aFrameStyle[1] = border;
  m_aFrameStyle[2] = fill;
  m_aFrameStyle[3] = last;
}

// The offset is added to the text's top in OnDraw, so scrolling down takes negative values: -30
// moves the text up by 30. It is not limited to the text here.
void CTextView::SetScrollOffset(int offset) {
  const int change = offset - m_nVisTop;
  m_nVisTop = offset;
  m_nVisBottom += change;
}

int CTextView::OnScroll(int percent) {
  if (!ScrollBarShown()) return 0;
  // The percentage is of the whole text height and is then limited to the last useful offset. With
  // a text of 500 in a view of 200, 40 percent gives 200, while 80 percent gives 400 and is cut to
  // 300. The wider type keeps the product from overflowing.
  int byPercent = static_cast<int>(static_cast<long long>(m_nTextHeight) * percent / 100);
  if (byPercent > m_nTextHeight) byPercent = m_nTextHeight;
  int offset = m_nTextHeight - m_nHeight;
  if (byPercent < offset) offset = byPercent;
  if (offset < 0) offset = 0;
  m_nVisTop = -offset;
  m_nVisBottom = m_nHeight - offset;
  return m_nHeight;
}

int CTextView::OnPen(int action, int x, int y) {
  // The pen matters only to the scroll bar, and only when there is something to scroll.
  if (m_bScrollable && m_pScrollBar && m_nTextHeight > m_nHeight) return m_pScrollBar->OnPen(action, x, y);
  return 0;
}

void CTextView::OnDraw() {
  if (!m_pLayout || !m_pEngine) return;
  const int left = m_nX, top = m_nY, right = m_nX + m_nWidth, bottom = m_nY + m_nHeight;
  if (m_bFrame) {
    m_pEngine->DrawRect(left, top, right, bottom, m_aFrameStyle[1], 1);
    m_pEngine->DrawTransBox(left, top, right, bottom, m_aFrameStyle[2], 70);
  }
  if (m_pFont) {
    const int fh = UiFontHeight(m_pFont);
    const int lh = fh + m_nLineGap;
    const int barW = ScrollBarShown() ? m_pScrollBar->GetBarWidth() : 0;
    CPtrArray* lines = m_pLayout->GetLines();
    int y = top + m_nMarginTop + m_nVisTop;
    if (m_bScrollable)
      m_pEngine->PushAndSetClip(SRECT(left + m_nMarginLeft, top + m_nMarginTop, right - m_nMarginRight,
                                      bottom - m_nMarginBottom));
    // Alignment 3 centres the block vertically as well, unless the bar is shown: two lines of 24
    // in a view of 100 start 26 below its top.
    if (m_nAlignment == 3 && !ScrollBarShown()) y = top + (m_nHeight - lh * lines->m_nCount) / 2;
    SRECT clip = COrvoGfxEngine::Clip();
    // An all-zero clip is taken as no clip, so the whole screen counts as visible.
    if (clip.left == 0 && clip.top == 0 && clip.right == 0 && clip.bottom == 0)
      clip = SRECT(0, 0, m_pEngine->m_nScreenWidth, m_pEngine->m_nScreenHeight);
    for (int i = 0; i < lines->m_nCount; ++i, y += lh) {
      // Lines above the clip are skipped but y still advances in the loop header, as it does for
      // empty lines; the first line below the clip ends the loop, since later ones lie lower
      // still.
      if (y + fh <= clip.top) continue;
      if (y >= clip.bottom) break;
      const CWideString* line = static_cast<const CWideStringItem*>(lines->m_ppData[i]);
      if (!line || !line->m_pText) continue;
      const int tw = UiTextWidth(m_pFont, line->m_pText);
      int x;
      if (m_nAlignment == 1) x = right - m_nMarginRight - tw - barW;
      else if (m_nAlignment == 2 || m_nAlignment == 3)
        x = left + m_nMarginLeft + (m_nWidth - m_nMarginLeft - m_nMarginRight - barW - tw) / 2;
      else x = left + m_nMarginLeft;
      UiDrawString(m_pEngine, x, y, m_nTextColor, m_pFont, line->m_pText);
    }
    if (m_bScrollable) m_pEngine->PopClip();
  }
  // Painted after PopClip, so the text's clip does not cut the bar.
  if (ScrollBarShown()) m_pScrollBar->Paint();
}
