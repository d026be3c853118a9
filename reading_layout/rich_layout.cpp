// The chapter layout: page cutting, laying out one page, screens, dragging, positions, the font-size
// change and painting.
#include "reading_layout/rich_layout.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/wide_string.h"
#include "gfx/glintor.h"
#include "platform/screen_metrics.h"
#include "ui/framework/app_frame.h"

namespace {

// Used whenever the metrics give no positive size, so callers get a usable font size.
int DefaultFontSize() {
  const int size = g_screenMetrics.m_nFontReadDefault;
  return size > 0 ? size : 16;
}

int SmallSpacing() {
  const int spacing = g_screenMetrics.m_nLen3a;
  return spacing > 0 ? spacing : 3;
}

// The gap g in [fs/2, fs - 1] that wastes the fewest pixels below the last whole line of a screen of
// height h (the smaller g on a tie), counted only when g plus the waste stays below 2 x fs.
int ChooseLineGap(int fs, int h) {
  // For fs 16 and h 400, gap 8 wastes 8 (sum 16), gap 9 wastes 16 (sum 25) and gap 10 wastes 0
  // (sum 10), which no later gap beats, so 10 is returned.
  int best = -1, bestSum = 0;
  for (int g = fs / 2; g <= fs - 1; ++g) {
    const int waste = (h - g) % (fs + g);
    // If h is smaller than g the remainder is negative, and it then counts as no waste.
    const int sum = g + (waste < 0 ? 0 : waste);
    if (sum < 2 * fs && (best < 0 || sum < bestSum)) {
      best = g;
      bestSum = sum;
    }
  }
  return best < 0 ? 0 : best;
}

}  // namespace

int ReadingFontSizeOfChoice(int choice) {
  const tagScreenMetrics& m = g_screenMetrics;
  const int all[16] = {m.m_nReadFont1,  m.m_nReadFont2,  m.m_nReadFont3,  m.m_nReadFont4,
                       m.m_nReadFont5,  m.m_nReadFont6,  m.m_nReadFont7,  m.m_nReadFont8,
                       m.m_nReadFont9,  m.m_nReadFont10, m.m_nReadFont11, m.m_nReadFont12,
                       m.m_nReadFont13, m.m_nReadFont14, m.m_nReadFont15, m.m_nReadFont16};
  // The narrow screens offer eleven sizes, from the sixth entry on; the others all sixteen.
  const int first = m.m_nScreenWidth == 240 ? 5 : 0;
  const int count = 16 - first;
  // On a 240 wide screen choice 0 reads entry 5 and choice 10 reads entry 15; choice 11 is out of
  // range and gives the default size.
  if (m.m_nScreenWidth == 0 || choice < 0 || choice >= count || all[first + choice] <= 0) return DefaultFontSize();
  return all[first + choice];
}

CRichTextLayout* CRichTextLayout::CreateRichTextLayout(CAppFrame* frame, int fontSizeChoice) {
  CRichTextLayout* layout = new (std::nothrow) CRichTextLayout();
  if (!layout) return nullptr;
  layout->Create(frame, 1);
  layout->m_context.m_pFrame = frame;
  layout->m_nFontSize = ReadingFontSizeOfChoice(fontSizeChoice);
  return layout;
}

CRichTextLayout::CRichTextLayout()
    : m_nRelayoutState(0), m_nFontSize(DefaultFontSize()), m_nPageCharLimit(DEFAULT_PAGE_CHARS), m_nLineGap(0),
      m_nTopMargin(0), m_nLinesPerScreen(1), m_pScrollBar(nullptr), m_items(5), m_nWindowTop(0), m_nWindowBottom(0),
      m_pImageListener(nullptr), m_nPageChars(0), m_nPageIndex(0), m_nChapterParts(0), m_nSavedPosition(0),
      m_pages(5), m_pFirstItem(nullptr), m_pLastItem(nullptr) {
  m_context.m_nSpacing = SmallSpacing();
}

CRichTextLayout::~CRichTextLayout() {
  // The active list borrows pointers that m_items owns, so it is emptied here and the elements are
  // deleted once, through m_items.
  m_context.m_activeImages.RemoveAll();
  m_pages.FreeAll<tagTextPage>();
  m_items.DeleteAll<CLayoutElement>();
  delete m_pScrollBar;
}

// ---- Metrics ---------------------------------------------------------------------------------------

void CRichTextLayout::InitMetrics() {
  // InitMetrics may run again after a move or resize: the bar is created once, then sized and
  // placed anew on each call.
  if (!m_pScrollBar) {
    m_pScrollBar = CScrollBar::Create(m_pFrame);
    if (m_pScrollBar) {
      m_pScrollBar->SetVisible(0);
      m_pScrollBar->SetCanFocus(0);
      m_pScrollBar->SetScrollListener(this);
      m_pScrollBar->SetDrawTrack(0);
    }
  }
  const int barWidth = m_pScrollBar ? m_pScrollBar->GetBarWidth() : 0;
  if (m_pScrollBar) {
    m_pScrollBar->SetSize(barWidth, m_nHeight);
    m_pScrollBar->SetPosition(GetRight() - barWidth, GetTop());
  }
  m_context.m_pFrame = m_pFrame;
  // The text width leaves out the bar and its spacing, and stops at 0 when the layout is narrower
  // than both.
  m_context.m_rect = {0, 0, std::max(0, m_nWidth - barWidth - m_context.m_nSpacing), m_nHeight};
  ChooseMetrics();
  m_nWindowTop = 0;
  m_nWindowBottom = WindowHeight();
}

int CRichTextLayout::GetRightReserve() const {
  // Before InitMetrics has created the bar this is the spacing alone.
  return (m_pScrollBar ? m_pScrollBar->GetBarWidth() : 0) + m_context.m_nSpacing;
}

void CRichTextLayout::ChooseMetrics() {
  // A size below one pixel would give a line height of 0 and no screens at all.
  const int fs = std::max(1, m_nFontSize);
  const int h = m_nHeight;
  // Order matters: the gap gives the line height, which gives the line count, which gives the
  // margin. Size 16 and height 400 lead to gap 10, line height 26, 15 lines and margin 0.
  m_nLineGap = ChooseLineGap(fs, h);
  const int lh = fs + m_nLineGap;
  m_context.m_nLineHeight = lh;
  // At least one line per screen, however low the layout.
  m_nLinesPerScreen = std::max(1, (h - m_nLineGap) / lh);
  // Pixels left after the whole lines and one gap are split between top and bottom.
  m_nTopMargin = std::max(0, (h - lh * m_nLinesPerScreen - m_nLineGap) / 2);
}

int CRichTextLayout::GetScreenStep() const {
  const int lh = m_context.m_nLineHeight;
  if (lh <= 0) return 1;
  // One line of the previous screen stays visible; a screen always moves by at least one line.
  const int step = lh * ((m_nHeight - 2 * m_nTopMargin) / lh - 1);
  // With height 400, no margin and line height 26, 15 lines fit and the step is 14 lines, 364
  // pixels. Where a single line fits, the product is 0 and one line height is used.
  return std::max(step, lh);
}

int CRichTextLayout::SetFontSizeIndex(int choice, int queryOnly) {
  const int size = ReadingFontSizeOfChoice(choice);
  // Stores the size without recomputing the metrics; the next LayoutPage does that and hands the
  // size to the elements.
  if (!queryOnly) m_nFontSize = size;
  return size;
}

void CRichTextLayout::SetFontPixels(int pixels) {
  if (pixels <= 0) return;
  m_nFontSize = pixels;
  ChooseMetrics();
}

void CRichTextLayout::ChangeFontSizeIndex(int choice) { ChangeFontSize(ReadingFontSizeOfChoice(choice)); }

void CRichTextLayout::ChangeFontSize(int pixels) {
  if (pixels <= 0 || pixels == m_nFontSize) return;
  // The offset within the page being read, so that the page is found again at the new size.
  m_nSavedPosition = CurrentLayoutPage() ? OffsetInPage() : 0;
  m_nFontSize = pixels;
  ChooseMetrics();
  // The elements are not laid out here. OnDraw takes the change from this state over two paints.
  m_nRelayoutState = 5;
}

// ---- Collecting pages ------------------------------------------------------------------------------

void CRichTextLayout::CountForPage(int len) {
  // A part of a chapter is always one page.
  const int64_t chars = m_nPageChars, limit = m_nPageCharLimit;
  // A page more than half full is closed rather than overfilled, and a text is not split. With a
  // limit of 1000, 600 characters plus a text of 500 start a new page, but 500 plus 500 stay
  // together.
  if (m_nChapterParts == 0 && 2 * chars > limit && chars + len > limit) {
    OnPageEnd();
    m_nPageChars = len;
  } else {
    m_nPageChars = static_cast<int>(std::min<int64_t>(chars + len, INT32_MAX));
  }
}

void CRichTextLayout::Append(CLayoutElement* element) {
  // Takes ownership of the element: if the list cannot hold it, it is deleted here. Null from a
  // failed allocation is ignored.
  if (element && !m_items.Add(element)) delete element;
}

void CRichTextLayout::OnText(const char16_t* text) {
  if (!text) return;
  const int len = static_cast<int>(WcsLen(text));
  // Counting comes before the append, since OnPageEnd ends the page at the last element in the
  // list and the new text must fall on the next page.
  CountForPage(len);
  Append(new (std::nothrow) CTextRun(&m_context, text, len, m_nFontSize));
}

void CRichTextLayout::OnLineBreak() {
  // The break counts as two characters, the length of its two spaces, so that page ranges agree
  // with the offsets summed over the elements.
  CountForPage(2);
  Append(new (std::nothrow) CLineBreakRun(&m_context));
}

void CRichTextLayout::OnImage(const char16_t* src, int width, int height, const char16_t* imageClass,
                              const char16_t* caption) {
  // The index in this table is passed on as the class number, so the order of the names matters.
  static const char16_t* const kClasses[] = {u"blockleft", u"blockcenter", u"blockright",
                                             u"inlineimg", u"floatleft",   u"floatright"};
  if (!imageClass) return;
  int cls = -1;
  for (int i = 0; i < 6; ++i)
    if (WcsCmp(imageClass, kClasses[i]) == 0) cls = i;
  // Pictures without a known class are dropped. Those that are kept add nothing to the page's
  // character count.
  if (cls < 0) return;
  // A caption is never drawn larger than the text around it.
  const int captionSize = m_nFontSize > 0 ? std::min(DefaultFontSize(), m_nFontSize) : DefaultFontSize();
  CInlineImageItem* item = CreateImageItem(&m_context, src, width, height, cls, caption, captionSize);
  if (!item) return;
  if (!m_items.Add(item)) {
    delete item;
    return;
  }
  // The listener is told once the list owns the item, so it does not receive one that is about to
  // be deleted.
  if (m_pImageListener) m_pImageListener->LoadItemImage(item);
}

void CRichTextLayout::OnPageEnd() {
  const tagTextPage* prev = GetPage(m_pages.m_nCount - 1);
  tagTextPage* page = new (std::nothrow) tagTextPage;
  if (page) {
    // Ranges are inclusive and follow on from each other. If the first page takes 3 elements and
    // 600 characters, it covers items 0 to 2 and characters 0 to 599, and the next starts at item
    // 3, character 600.
    page->firstItem = prev ? prev->lastItem + 1 : 0;
    page->lastItem = m_items.m_nCount - 1;
    page->firstChar = prev ? prev->lastChar + 1 : 0;
    // A page without characters ends one before its start, an empty range that GoToPosition cannot
    // match.
    page->lastChar = page->firstChar + m_nPageChars - 1;
    if (!m_pages.Add(page)) delete page;
  }
  m_nPageChars = 0;
}

void CRichTextLayout::ClosePage(int goToFirst) {
  const tagTextPage* prev = GetPage(m_pages.m_nCount - 1);
  if (m_items.m_nCount == 0) {
    // A chapter without elements still gets one page, so CurrentLayoutPage has something to
    // return.
    if (m_pages.m_nCount == 0) {
      tagTextPage* page = new (std::nothrow) tagTextPage{0, -1, 0, 0};
      if (page && !m_pages.Add(page)) delete page;
    }
  } else if (!prev || prev->lastItem < m_items.m_nCount - 1) {
    OnPageEnd();
  }
  if (goToFirst) {
    m_nPageIndex = 0;
    // Picks the first and last element of the page but does not place them; LayoutPage does that.
    RefreshShownItems();
    if (m_pFirstItem && m_pLastItem) UpdateScrollRange(m_nWindowTop);
  }
}

// Call this after Clear, which resets the count, and before the content arrives, because
// CountForPage reads it. Above 0, the content stays one page and m_nPageIndex is a part number.
void CRichTextLayout::SetChapterSize(int, int partCount) { m_nChapterParts = partCount > 0 ? partCount : 0; }

void CRichTextLayout::Clear() {
  // The borrowed pointers go before the elements they point to. Font size and metrics are kept,
  // and the window stays until the next LayoutPage.
  m_context.m_activeImages.RemoveAll();
  m_items.DeleteAll<CLayoutElement>();
  m_pages.FreeAll<tagTextPage>();
  m_pFirstItem = m_pLastItem = nullptr;
  m_nPageChars = 0;
  m_nPageIndex = 0;
  m_nChapterParts = 0;
  m_nRelayoutState = 0;
  m_context.m_bBoxesChanged = 0;
}

// ---- Laying out ------------------------------------------------------------------------------------

const tagTextPage* CRichTextLayout::CurrentLayoutPage() const {
  if (m_pages.m_nCount == 0) return nullptr;
  // With parts, m_nPageIndex names a part of the chapter, while the loaded part is always page 0.
  if (m_nChapterParts != 0) return GetPage(0);
  if (m_nPageIndex < 0) return GetPage(0);
  // An index past the end is held at the last page.
  return GetPage(std::min(m_nPageIndex, m_pages.m_nCount - 1));
}

void CRichTextLayout::RefreshShownItems() {
  const tagTextPage* page = CurrentLayoutPage();
  m_pFirstItem = page ? GetItem(page->firstItem) : nullptr;
  m_pLastItem = page ? GetItem(page->lastItem) : nullptr;
}

int CRichTextLayout::ContentHeight() const {
  if (!m_pFirstItem || !m_pLastItem) return 0;
  // Holds true only after LayoutPage has placed both elements.
  return m_pLastItem->m_rect.bottom - m_pFirstItem->m_rect.top;
}

void CRichTextLayout::UpdateScrollRange(int position) {
  if (!m_pScrollBar) return;
  // The range is what lies outside the layout's height: content of 1000 in a height of 400 scrolls
  // from 0 to 600.
  m_pScrollBar->SetRange(0, std::max(0, ContentHeight() - m_nHeight), position);
  m_pScrollBar->SetPageSize(m_nHeight);
}

void CRichTextLayout::LayoutPage() {
  ChooseMetrics();
  m_nWindowTop = 0;
  m_nWindowBottom = WindowHeight();
  const tagTextPage* page = CurrentLayoutPage();
  if (!page) return;
  m_pFirstItem = GetItem(page->firstItem);
  m_pLastItem = GetItem(page->lastItem);
  if (!m_pFirstItem || !m_pLastItem) return;
  CPtrArray& active = m_context.m_activeImages;
  // Pictures left from an earlier layout would narrow the lines of this one.
  active.RemoveAll();
  m_context.m_bBoxesChanged = 0;
  CLayoutElement* prev = nullptr;
  for (int i = page->firstItem; i <= page->lastItem; ++i) {
    CLayoutElement* e = GetItem(i);
    if (!e) continue;
    // The pen passes from element to element, so each starts where the one before it ended and the
    // order of the loop is the reading order. The font size is set before Layout, which measures
    // with it.
    e->m_pen = prev ? prev->m_pen : tagLayoutPoint{0, 0};
    e->SetFontSize(m_nFontSize);
    e->Layout();
    prev = e;
    if (e->GetKind() == EElem_Image) {
      active.Add(e);
      if (static_cast<CInlineImageItem*>(e)->GetClass() <= EImageClass_Inline) {
        // A block or inline picture can start higher than the bottom of elements already placed.
        // Going backwards, each one that reaches below the picture's top is aligned with it, and
        // the first that ends at or above that top stops the walk.
        for (int j = i - 1; j >= page->firstItem; --j) {
          CLayoutElement* before = GetItem(j);
          if (!before) continue;
          if (before->m_rect.bottom <= e->m_rect.top) break;
          before->AlignWith(e);
        }
      }
    } else {
      // Once text ends below a picture, that picture no longer narrows lines: one with bottom 180
      // goes after text with bottom 200. The loop runs backwards so that a removal does not shift
      // entries still to be checked.
      for (int k = active.m_nCount - 1; k >= 0; --k) {
        CLayoutElement* image = static_cast<CLayoutElement*>(active.GetAt(k));
        if (image->m_rect.bottom < e->m_rect.bottom) active.RemoveAt(k);
      }
    }
  }
  // Pictures whose boxes change later (a download) make the page be laid out again.
  m_context.m_bBoxesChanged = 0;
  if (ContentHeight() > m_nHeight) UpdateScrollRange(0);
  if (m_pScrollBar) m_pScrollBar->SetVisible(0);
}

int CRichTextLayout::RefreshChangedPictures() {
  if (!m_context.m_bBoxesChanged) return 0;
  // At the top of the page the window stays there: a picture above the first text must not scroll
  // out of sight because the text's first character is the position.
  const bool atTop = m_nWindowTop <= 0;
  // Taken before LayoutPage, which moves the window to the top and places the lines anew.
  const int offset = CurrentLayoutPage() ? OffsetInPage() : 0;
  LayoutPage();
  if (atTop) {
    MoveWindowTop(0);
    RefreshShownItems();
  } else {
    ScrollToOffset(offset);
  }
  return 1;
}

// ---- Screens ---------------------------------------------------------------------------------------

void CRichTextLayout::MoveWindowTop(int top) {
  const int height = WindowHeight();
  // Both edges move together, so the window keeps its height. The top is not limited here; callers
  // check it.
  m_nWindowTop = top;
  m_nWindowBottom = top + height;
  if (m_pScrollBar) m_pScrollBar->SetPos(top);
}

int CRichTextLayout::NextScreen() {
  if (!m_pLastItem) return 0;
  const int lastBottom = m_pLastItem->m_rect.bottom;
  // For content ending at 1000, a window of 400 and a step of 364, the tops are 0, 364 and 728.
  // The next call returns 0, and the view then asks for the next part.
  if (m_nWindowBottom < lastBottom && lastBottom > WindowHeight()) {
    MoveWindowTop(m_nWindowTop + GetScreenStep());
    return EResult_Handled;
  }
  return 0;
}

int CRichTextLayout::PreviousScreen() {
  const int height = WindowHeight();
  if (m_nWindowBottom <= height) {
    MoveWindowTop(0);
    return 0;
  }
  // The bottom edge is held at one window height, so the top cannot fall below 0: from top 100,
  // with step 364 and window 400, the bottom becomes 400 and the top 0.
  const int bottom = std::max(m_nWindowBottom - GetScreenStep(), height);
  MoveWindowTop(bottom - height);
  return EResult_Handled;
}

int CRichTextLayout::Drag(int delta) {
  if (!m_pFirstItem || !m_pLastItem) return -1;
  const int h = ContentHeight();
  if (h < m_nHeight) return -1;
  // A drag that would pass an end is refused whole, not shortened. The lower end is checked for
  // positive deltas only, so a window that NextScreen left past the content can still be dragged
  // back or snapped.
  if (m_nWindowTop + delta < 0) return -1;
  if (delta > 0 && m_nWindowBottom + delta > h) return -1;
  if (delta == 0) {
    const int lh = m_context.m_nLineHeight;
    // Rounds to the nearest line: with line height 26, a top of 40 becomes 52 and a top of 38
    // becomes 26.
    MoveWindowTop(lh > 0 ? lh * ((m_nWindowTop + lh / 2) / lh) : m_nWindowTop);
  } else {
    MoveWindowTop(m_nWindowTop + delta);
  }
  return 0;
}

int CRichTextLayout::OnScrollPercent(int percent) {
  const int lh = std::max(1, m_context.m_nLineHeight);
  const int64_t h = ContentHeight();
  const int64_t point = h * percent / 100;
  // Rounds up to a whole line. At 50 percent of 1000 with line height 26, the point 500 gives top
  // 520. At 100 percent it gives 1014, which a window of 400 limits to 624.
  int64_t top = lh * ((point + lh - 1) / lh);
  // The window never passes the content: at most as low as the top that shows the last line at the
  // bottom of the screen.
  const int64_t lowest = std::max<int64_t>(0, lh * ((h - WindowHeight() + lh - 1) / lh));
  if (top > lowest) top = lowest;
  if (top < 0) top = 0;
  MoveWindowTop(static_cast<int>(top));
  return 0;
}

void CRichTextLayout::ShowScrollBar(int flag) {
  if (m_pScrollBar) m_pScrollBar->SetVisible(flag);
}

// ---- Positions -------------------------------------------------------------------------------------

int CRichTextLayout::OffsetInPage() {
  const tagTextPage* page = CurrentLayoutPage();
  if (!page) return 0;
  int sum = 0;
  CLayoutElement* stop = nullptr;
  for (int i = page->firstItem; i <= page->lastItem; ++i) {
    CLayoutElement* e = GetItem(i);
    if (!e) continue;
    // Stops at the first text run that reaches below the window top. Line breaks and pictures are
    // passed over, but their characters are still added so that the offset stays in step with the
    // page.
    if (e->GetKind() == EElem_TextRun && e->m_rect.bottom > m_nWindowTop) {
      stop = e;
      break;
    }
    sum += e->GetCharCount();
  }
  if (stop) return sum + stop->GetCharAtY(m_nWindowTop);
  // The window is below every text of the page: the position is the page's last character.
  const int chars = page->lastChar - page->firstChar;
  return std::max(0, std::min(sum, chars));
}

int CRichTextLayout::GetPosition() {
  const tagTextPage* page = CurrentLayoutPage();
  if (!page) return -1;
  // With parts the page starts at character 0, so this is the offset inside the loaded part, not
  // the chapter.
  return page->firstChar + OffsetInPage();
}

void CRichTextLayout::ScrollToOffset(int offset) {
  // Offset 0 leaves the window alone; after LayoutPage that is already the top of the page.
  if (offset < 1) return;
  const tagTextPage* page = CurrentLayoutPage();
  if (!page) return;
  CLayoutElement* target = nullptr;
  for (int i = page->firstItem; i <= page->lastItem; ++i) {
    CLayoutElement* e = GetItem(i);
    if (!e) continue;
    target = e;
    const int count = e->GetCharCount();
    // Subtracts whole elements until the offset fits. With elements of 2 and 100 characters,
    // offset 50 becomes 48 in the second. An offset past the end stays with the last element.
    if (offset > count) {
      offset -= count;
      continue;
    }
    break;
  }
  if (!target) return;
  MoveWindowTop(target->m_rect.top + (offset > 0 ? target->GetYOfChar(offset) : 0));
  RefreshShownItems();
}

int CRichTextLayout::ShowPage(int index) {
  if (m_nChapterParts != 0 || index < 0 || index >= m_pages.m_nCount) return 0;
  // Showing the current page again neither lays it out nor moves the window, so its first layout
  // must come from a LayoutPage call.
  if (index != m_nPageIndex) {
    m_nPageIndex = index;
    LayoutPage();
  }
  RefreshShownItems();
  if (m_pFirstItem && m_pLastItem) {
    UpdateScrollRange(m_nWindowTop);
    if (m_pScrollBar) m_pScrollBar->SetVisible(0);
  }
  return 0;
}

int CRichTextLayout::GoToPosition(int position) {
  if (position == 0) return ShowPage(0);
  for (int i = 0; i < m_pages.m_nCount; ++i) {
    const tagTextPage* page = GetPage(i);
    // A position outside every page leaves the view as it is.
    if (page->firstChar <= position && position <= page->lastChar) {
      // With parts ShowPage does nothing, and the scroll below moves within the single loaded
      // page.
      ShowPage(i);
      ScrollToOffset(position - page->firstChar);
      return 0;
    }
  }
  return 0;
}

void CRichTextLayout::SetPageIndex(int index) {
  // The upper limit is checked for parts only; for pages CurrentLayoutPage holds the index in
  // range.
  if (index < 0 || (m_nChapterParts != 0 && index >= m_nChapterParts)) return;
  m_nPageIndex = index;
  RefreshShownItems();
  if (m_pFirstItem && m_pLastItem) UpdateScrollRange(0);
}

int CRichTextLayout::GetPageCount() const {
  if (m_nChapterParts != 0) return m_nChapterParts;
  return std::max(1, m_pages.m_nCount);
}

// ---- Painting and pen ------------------------------------------------------------------------------

void CRichTextLayout::OnDraw() {
  // Must come first, so that the loop below paints the elements at their new places.
  RefreshChangedPictures();
  const tagTextPage* page = CurrentLayoutPage();
  COrvoGfxEngine* engine = m_pEngine;
  if (page && page->lastItem >= page->firstItem && engine) {
    if (m_pScrollBar && m_pScrollBar->IsVisible()) m_pScrollBar->OnDraw();
    const tagLayoutRect& r = m_context.m_rect;
    engine->PushAndSetClip(SRECT{m_nX + r.left, m_nY + r.top + m_nTopMargin, m_nX + r.right,
                                 m_nY + r.bottom - m_nTopMargin - 1});
    const int ox = m_nX + r.left;
    // Turns page coordinates into screen ones: an element whose top equals the window top is drawn
    // one line gap below the margin.
    const int oy = m_nY + r.top + m_nTopMargin + m_nLineGap - m_nWindowTop;
    for (int i = page->firstItem; i <= page->lastItem; ++i) {
      CLayoutElement* e = GetItem(i);
      if (!e || e->m_rect.top > m_nWindowBottom || e->m_rect.bottom < m_nWindowTop) continue;
      e->Paint(engine, ox, oy, m_nWindowTop, m_nWindowBottom);
    }
    engine->PopClip();
  }
  // A font change takes two paints. The first draws the old layout, shows the message and sets the
  // state to 1, so the message is requested before the layout work. The second lays out the page
  // and hides the message.
  if (m_nRelayoutState >= 3) {
    if (m_pFrame) m_pFrame->ShowMessageExW(nullptr, nullptr, u"正在切换字体大小.", nullptr, nullptr);
    m_nRelayoutState = 1;
  } else if (m_nRelayoutState == 1 || m_nRelayoutState == 2) {
    m_nRelayoutState = 0;
    LayoutPage();
    // The scroll range needs the new content height and the saved offset needs the new lines, so
    // both follow LayoutPage.
    SetPageIndex(m_nPageIndex);
    ScrollToOffset(m_nSavedPosition);
    if (m_pFrame) {
      m_pFrame->HideMessage();
      m_pFrame->SendRefreshMessage(0);
    }
  }
}

int CRichTextLayout::OnPen(int action, int x, int y) {
  if (m_pScrollBar && m_pScrollBar->IsVisible() && m_pScrollBar->OnPen(action, x, y) == EResult_Handled)
    return EResult_Handled;
  // Returning 0 lets the reading view use the tap to turn the screen.
  return 0;
}
