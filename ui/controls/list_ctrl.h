// The list control every list of the program is built on: variable-height items laid out one under
// the other, a view window over the stacked content, clipped drawing of the visible items with the
// selected one drawn last, arrow and page keys, pen hit-testing, an optional scroll bar while the pen
// is down, and activation reported to an IListListener. CListItem is the item interface.
#pragma once
#include <cstdint>

#include "ui/controls/scroll_bar.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/widget.h"

class COrvoGfxEngine;
class CListCtrl;
class CListItem;

// What a list tells the panel that owns it.
class IListListener {
 public:
  virtual int OnItemActivated(CListCtrl* list, int index, CListItem* item) = 0;
  virtual int OnListNotify(CListCtrl* list, int value) { (void)list; (void)value; return 0; }
  virtual int OnPageChanged(CListCtrl* list, int page) { (void)list; (void)page; return 0; }
  virtual int OnPageBarCommand(CListCtrl* list, int page) { (void)list; (void)page; return 0; }

 protected:
  ~IListListener() = default;
};

// Data pointer of an item that never reports its activation.
#define LIST_ITEM_INERT (reinterpret_cast<void*>(static_cast<intptr_t>(1000)))

class CListItem {
 public:
  CListItem();
  virtual ~CListItem();

  virtual int Draw(int x, int y, COrvoGfxEngine* engine, int width) = 0;
  virtual int DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) = 0;
  virtual CListItem* Clone() = 0;
  virtual int GetHeight() = 0;
  virtual int GetSelectedHeight() { return GetHeight(); }
  virtual int IsSelectable() = 0;
  virtual int OnKey(int key, int action) = 0;
  virtual int OnPageUpSelect() { return 0; }
  virtual int OnPageDownSelect() { return 0; }
  virtual void SetSelected(int flag, int redraw) { (void)flag; (void)redraw; }
  virtual intptr_t Hook(intptr_t value) { return value; }
  virtual int SetWidth(int width) { (void)width; return 0; }
  // A pen release is the select key; other actions do nothing.
  virtual int OnPen(int action, int x, int y);
  virtual int IsActive() { return 1; }
  virtual void SetPenCapture(int flag) { m_bPenCapture = flag; }
  virtual int HasPenCapture() { return m_bPenCapture; }

  void* m_pData;
  intptr_t m_nTag;
  int m_nTop;
  int m_nBottom;
  int m_bAbsolutePen;
  int m_bSkip;
  int m_bPenCapture;
  int m_nReserved;
};

class CListCtrl : public CWidget, public IScrollListener {
 public:
  CListCtrl();
  ~CListCtrl() override;

  int SetSize(int cx, int cy) override;
  int SetFocus(int flag) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  int OnPenDown(int x, int y) override;
  int OnPenUp(int x, int y) override;
  int OnPenMove(int x, int y) override;
  int OnScrollPercent(int percent) override { return ScrollToPercent(percent); }

  virtual int ScrollBy(int delta);
  virtual int DrawSelectedItem(CListItem* item, int x, int y);
  virtual int DrawItem(CListItem* item, int x, int y);
  virtual CListItem* AddItem(CListItem* item, int noClone);
  virtual void RemoveAll();
  virtual void SelectIndex(int index);
  virtual void RemoveItem(int index);
  virtual int InsertItem(CListItem* item, int index, int redraw);
  virtual CListItem* DetachItem(int index, int redraw);
  virtual void DeleteAllItems();
  virtual int DetachItemPtr(CListItem* item, int redraw);
  virtual void ScrollToSelection();
  virtual void UpdateLayout();
  virtual int FindSelectable(int backwards);
  virtual int ScrollByUnclamped(int delta);
  virtual void SetCaptureOutside(int flag) { m_bCaptureOutside = flag; }
  virtual int GetCaptureOutside() { return m_bCaptureOutside; }
  virtual void UpdateVisibleRange(int first, int last);

  CListItem* AddItemEx(CListItem* item, int noClone, int atTop);
  void UpdateLayoutRange(int first, int last);
  void Relayout(int from);
  int FindSelectableIn(int first, int last, int backwards);
  int ScrollToPercent(int percent);
  void CreateScrollBar();
  int Activate();
  int SelectNext();
  int SelectPrevious();
  void SelectFirstSelectable();
  void SetRelayoutOnSelect(int flag) { m_bRelayoutOnSelect = flag; }
  void SetItemListener(IListListener* listener) { m_pItemListener = listener; }
  void SetInsets(int horizontal, int vertical) {
    m_nHInset = horizontal;
    m_nVInset = vertical;
    m_nViewBottom = m_nViewTop + GetViewHeight();
  }
  void SetItemDrawWidth(int width) { m_nItemDrawWidth = width; }

  CListItem* GetItem(int index) const { return static_cast<CListItem*>(m_items.GetAt(index)); }
  int GetItemCount() const { return m_items.m_nCount; }
  CListItem* GetSelectedItem() const { return GetItem(m_nSel); }
  int GetSelectedIndex() const { return m_nSel; }
  void SetItemData(int index, void* data);
  void* GetItemData(int index) const;
  intptr_t GetItemTag(int index) const;
  int GetViewTop() const { return m_nViewTop; }
  int GetViewBottom() const { return m_nViewBottom; }
  int GetViewHeight() const { return m_nHeight - 2 * m_nVInset; }
  int GetContentHeight() const;
  int GetFirstVisible() const { return m_nFirstVisible; }
  int GetLastVisible() const { return m_nLastVisible; }
  int GetItemDrawWidth() const { return m_nItemDrawWidth; }
  int IsNoScroll() const { return m_bNoScroll; }
  int IsLaidOut() const { return m_bLaidOut; }
  CScrollBar* GetScrollBar() const { return m_pScrollBar; }
  IListListener* GetItemListener() const { return m_pItemListener; }

 protected:
  CPtrArray m_items;
  CScrollBar* m_pScrollBar;
  int m_nViewTop, m_nViewBottom;
  int m_nSel;
  int m_nFirstVisible, m_nLastVisible;
  int m_nVInset, m_nHInset;
  int m_bLaidOut;
  IListListener* m_pItemListener;
  int m_nItemDrawWidth;
  int m_nRangeFirst, m_nRangeLast;
  int m_bRelayoutOnSelect;
  int* m_pDeletionWatch;
  int m_bCaptureOutside;
  int m_bNoScroll;
  // Whether the scroll bar was drawn when the pen went down: the bar shows only under the pen, so
  // the press that shows it goes to the rows, not to the bar.
  int m_bBarDrawnAtPress = 0;
  // Items removed while the list is inside a call on an item or its listener wait here and are
  // deleted when that call has returned, so a list rebuilt from its own tap never frees a running item.
  int m_nItemCallDepth;
  CPtrArray m_removedItems;

  void MoveView(int delta);
  void SetViewTop(int top);
  void SyncScrollPos();
  void DiscardItem(CListItem* item);
  void FlushRemovedItems();
  // Screen top of item i when drawn, from the view window.
  int ItemScreenTop(int index) const;
  int PageUp();
  int PageDown();
  // Calls an item's pen handler with item-relative or absolute coordinates; the deletion watch must
  // be set.
  int ItemPen(CListItem* item, int action, int x, int y, int left, int top);
};

// The usual start of a list owner: created visible and focusable.
void CreateFocusableWidget(CWidget* widget, CAppFrame* frame);
