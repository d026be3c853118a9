// The chapter layout: the widget that shows a book's text. It collects a chapter (or one part of it)
// element by element from the markup walker, cuts the elements into pages of a few thousand
// characters while they arrive, lays out one page at a time and shows it through a window one screen
// high that moves by screens, by dragging or to a percentage of its scroll bar. Reading positions are
// character offsets: a text counts its characters, a paragraph break 2 and a picture 0.
#pragma once
#include "core/ptr_array.h"
#include "reading_layout/image_element.h"
#include "reading_layout/layout_element.h"
#include "reading_layout/layout_visitor.h"
#include "ui/controls/scroll_bar.h"
#include "ui/framework/widget.h"

class CAppFrame;

// One page: a run of consecutive elements laid out at once.
struct tagTextPage {
  int firstItem;
  int lastItem;
  int firstChar;
  int lastChar;
};

// Reading font size in pixels of a font-size choice of the settings (the screen's default size for a
// choice outside the table).
int ReadingFontSizeOfChoice(int choice);

class CRichTextLayout : public CWidget, public IMarkupVisitor, public IScrollListener {
 public:
  enum { DEFAULT_PAGE_CHARS = 6000 };

  // The layout as a visible widget of the frame, at the reading font size of the user's choice.
  static CRichTextLayout* CreateRichTextLayout(CAppFrame* frame, int fontSizeChoice);
  CRichTextLayout();
  ~CRichTextLayout() override;

  // IMarkupVisitor
  void OnText(const char16_t* text) override;
  void OnLinkText(const char16_t* text, const char16_t*) override { OnText(text); }
  void OnImage(const char16_t* src, int width, int height, const char16_t* imageClass,
               const char16_t* caption) override;
  void OnLineBreak() override;
  void OnPageEnd() override;

  // IScrollListener
  int OnScrollPercent(int percent) override;

  // CWidget
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;

  // After the owner placed and sized the layout: the scroll bar, the layout rectangle and the line
  // metrics.
  void InitMetrics();
  // What the layout keeps free at its right edge: the scroll bar and the spacing before it.
  int GetRightReserve() const;
  int SetFontSizeIndex(int choice, int queryOnly);
  // Stores a size in pixels and chooses the line metrics for it; no re-layout.
  void SetFontPixels(int pixels);
  // A new font size: the position is kept and the page laid out again over the next two paints.
  void ChangeFontSizeIndex(int choice);
  // The same with a size in pixels.
  void ChangeFontSize(int pixels);
  void SetPageCharLimit(int limit) { m_nPageCharLimit = limit; }
  void SetChapterSize(int totalChars, int partCount);
  void Clear();
  void ClosePage(int goToFirst);
  void LayoutPage();
  int ShowPage(int index);
  int GoToPosition(int position);
  void SetPageIndex(int index);
  void ScrollToOffset(int offset);
  int GetPosition();
  int GetPageCount() const;
  int PreviousScreen();
  int NextScreen();
  int Drag(int delta);
  void ShowScrollBar(int flag);
  void SetViewListener(IChapterImageSource* listener) { m_pImageListener = listener; }
  // Lays the current page out again when a picture changed its box since the last layout, keeping
  // the reading position. OnDraw does this by itself before painting.
  int RefreshChangedPictures();

  // State for the owner and for tests.
  int GetFontSize() const { return m_nFontSize; }
  int GetLineGap() const { return m_nLineGap; }
  int GetLineHeight() const { return m_context.m_nLineHeight; }
  int GetTopMargin() const { return m_nTopMargin; }
  int GetLinesPerScreen() const { return m_nLinesPerScreen; }
  int GetScreenStep() const;
  int GetWindowTop() const { return m_nWindowTop; }
  int GetWindowBottom() const { return m_nWindowBottom; }
  int GetPageIndex() const { return m_nPageIndex; }
  int GetRelayoutState() const { return m_nRelayoutState; }
  int GetPageChars() const { return m_nPageChars; }
  int GetPageCharLimit() const { return m_nPageCharLimit; }
  int GetItemCount() const { return m_items.m_nCount; }
  CLayoutElement* GetItem(int index) const { return static_cast<CLayoutElement*>(m_items.GetAt(index)); }
  int GetPageRecordCount() const { return m_pages.m_nCount; }
  const tagTextPage* GetPage(int index) const { return static_cast<const tagTextPage*>(m_pages.GetAt(index)); }
  // The page being shown: page 0 while the layout holds one part of a chapter, else the current page
  // (the last page when the index is past the end); null when there is none.
  const tagTextPage* CurrentLayoutPage() const;
  int ContentHeight() const;
  CScrollBar* GetScrollBar() const { return m_pScrollBar; }
  CLayoutContext* GetContext() { return &m_context; }

 private:
  int m_nRelayoutState;
  int m_nFontSize;
  int m_nPageCharLimit;
  int m_nLineGap;
  int m_nTopMargin;
  int m_nLinesPerScreen;
  CScrollBar* m_pScrollBar;
  CPtrArray m_items;  // CLayoutElement, owned
  int m_nWindowTop, m_nWindowBottom;
  IChapterImageSource* m_pImageListener;
  int m_nPageChars;
  int m_nPageIndex;
  int m_nChapterParts;
  int m_nSavedPosition;
  CPtrArray m_pages;  // tagTextPage, owned
  CLayoutElement* m_pFirstItem;
  CLayoutElement* m_pLastItem;
  CLayoutContext m_context;

  void ChooseMetrics();
  int WindowHeight() const { return m_nLinesPerScreen * m_context.m_nLineHeight; }
  void CountForPage(int len);
  void Append(CLayoutElement* element);
  void RefreshShownItems();
  void UpdateScrollRange(int position);
  void MoveWindowTop(int top);
  // Where the window's top is on the current page, as an offset from the page's first character.
  int OffsetInPage();
};
