// The paged list of every list panel: a list control that knows the page count and the current page
// and, when there is more than one page, ends its rows with a page bar (CPageNavigator). The bar's
// buttons report command codes; the list turns them into a page for its IListListener and answers a
// wrong typed page number with a message. The page navigation bar uses the same navigator.
#pragma once
#include <cstdint>

#include "ui/controls/list_ctrl.h"

class COrvoFont;
class CPushButton;
class CTapEditField;

// Command codes of the page bar's buttons.
enum TPageBarCommand {
  EPageCmd_First = 1,
  EPageCmd_Prev = 2,
  EPageCmd_Next = 3,
  EPageCmd_Last = 4,
  EPageCmd_PrevChapter = 5,
  EPageCmd_NextChapter = 6,
  EPageCmd_Go = 8,
  EPageCmd_Clear = 9,
};
// The go button's value when the page entry is empty; other buttons send 999.
enum { EPageValue_Empty = -100, EPageValue_None = 999 };

// Writes value in decimal into out (capacity characters including the terminator); returns the
// length written, 0 when it does not fit.
int FormatDecimal(char16_t* out, int capacity, int value);
// The number at the start of a text ("12" → 12, "" → 0), as the page entry reports it; digits beyond
// the int range stop the reading.
int ParseDecimal(const char16_t* text);
// The page given by a page-bar command: p current page, n page count (see CPagedList::OnNotify).
int PageForCommand(int code, int value, int p, int n);
// Checks the go button's value against the current page and count: 1 when the page should change, 0
// when nothing happens (the current page typed again), -1 after the error message was shown.
int CheckTypedPage(CAppFrame* frame, int value, int p, int n);

class CPageNavigator : public CListItem, public IWidgetListener {
 public:
  enum { LAYOUT_MAX = 4, CHILD_MAX = 3 };

  // currentPage points at the owner's 0-based current page.
  CPageNavigator(CAppFrame* frame, COrvoFont* font, int selectable, void* data, int* currentPage, int withClear,
                 int chapterMode);
  ~CPageNavigator() override;

  int Draw(int x, int y, COrvoGfxEngine* engine, int width) override;
  int DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) override;
  CListItem* Clone() override { return nullptr; }
  int GetHeight() override { return m_nHeight; }
  int GetSelectedHeight() override { return m_nSelHeight; }
  int IsSelectable() override { return m_bSelectable; }
  int OnKey(int, int) override { return 0; }
  int OnPageUpSelect() override;
  int OnPageDownSelect() override;
  void SetSelected(int flag, int redraw) override;
  intptr_t Hook(intptr_t value) override;
  int SetWidth(int width) override;
  int OnPen(int action, int x, int y) override;

  int OnEditConfirm(CWidget* sender) override;
  int OnClick(CWidget* sender) override;

  // 1 when every control was made (a navigator that lacks one is not used).
  int IsComplete() const;
  void SetListener(IWidgetListener* listener) { m_pListener = listener; }
  void SetPageCount(int n);
  void SetCurrentPage(int n);
  void EnableButton(int code);
  void DisableButtons();

  CPushButton* GetButton(int code) const;
  CTapEditField* GetEntry() const { return m_pEntry; }
  const char16_t* GetCountText() const { return m_pCountText ? m_pCountText->m_pText : nullptr; }
  int GetFocusPosition() const { return m_nFocus; }
  int GetLayoutCount() const { return m_nLayoutCount; }
  int GetLayoutCode(int i) const { return (i >= 0 && i < m_nLayoutCount) ? m_layout[i].code : 0; }
  int IsChapterMode() const { return m_bChapterMode; }
  int GetDrawX() const { return m_nDrawX; }
  int GetDrawY() const { return m_nDrawY; }

 private:
  struct tagLayoutRecord {
    int code;
    CPushButton* button;
  };

  tagLayoutRecord m_layout[LAYOUT_MAX];
  int m_nLayoutCount;
  CWidget* m_children[CHILD_MAX];
  int m_nChildCount;
  CPushButton* m_pGoButton;
  CPushButton* m_pFirstButton;
  CPushButton* m_pPrevButton;
  CPushButton* m_pNextButton;
  CPushButton* m_pLastButton;
  CPushButton* m_pClearButton;
  CPushButton* m_pPrevChapterButton;
  CPushButton* m_pNextChapterButton;
  CTapEditField* m_pEntry;
  CWideString* m_pToText;
  CWideString* m_pCountText;
  int m_nFocus;
  CAppFrame* m_pFrame;
  COrvoFont* m_pFont;
  int m_bSelectable;
  int m_nDrawX, m_nDrawY;
  int m_nHeight, m_nSelHeight;
  int m_bChapterMode;
  IWidgetListener* m_pListener;
  CWidget* m_pPressed;

  int Measure();
  void DrawBar(int x, int y);
  CWidget* ControlAt(int position) const;
  void FocusPosition(int position);
};

class CPagedList : public CListCtrl {
 public:
  CPagedList();
  ~CPagedList() override;

  // A page-bar command: the resulting page goes to the listener's OnPageChanged, 清空 to its
  // OnPageBarCommand; returns 1.
  int OnNotify(CWidget* sender, int a, int code, intptr_t value) override;
  void RemoveAll() override;
  void RemoveItem(int index) override;
  void DeleteAllItems() override;

  void SetPageCount(int n) { m_nPageCount = n; }
  int GetPageCount() const { return m_nPageCount; }
  int GetCurrentPage() const { return m_nCurrentPage; }
  // Sets the current page and appends the page bar (callers fill the rows and set the count first).
  void BuildPageBar(int currentPage, int withClear);
  void AddPageBar(int withClear);
  int HasPageBar() const { return m_bBarAdded; }
  int IsBarBuilt() const { return m_bBarBuilt; }
  CPageNavigator* GetPageBar() const { return m_bBarAdded ? m_pBar : nullptr; }

 private:
  int m_nPageCount;
  int m_nCurrentPage;
  COrvoFont* m_pBarFont;
  int m_bBarAdded;
  int m_bBarBuilt;
  CPageNavigator* m_pBar;
};

CPagedList* CreatePagedList(CAppFrame* frame, IListListener* listener);
