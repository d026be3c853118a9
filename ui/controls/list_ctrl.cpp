// List item defaults and the list control: layout, view window, drawing, keys, paging and pen.
#include "ui/controls/list_ctrl.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/ui_metrics.h"

// ---- CListItem --------------------------------------------------------------------------------------

CListItem::CListItem()
    : m_pData(nullptr), m_nTag(0), m_nTop(0), m_nBottom(0), m_bAbsolutePen(0), m_bSkip(0), m_bPenCapture(0),
      m_nReserved(0) {}

CListItem::~CListItem() {}

// A tap is turned into a Select key release, so an item that handles keys needs no pen code. Other
// pen actions are left unhandled.
int CListItem::OnPen(int action, int, int) { return action == EPenAction_Up ? OnKey(EUiKey_Select, EKeyAction_Release) : 0; }

void CreateFocusableWidget(CWidget* widget, CAppFrame* frame) {
  if (!widget) return;
  widget->Create(frame, 1);
  widget->SetCanFocus(1);
}

// ---- CListCtrl: items -------------------------------------------------------------------------------

CListCtrl::CListCtrl()
    : m_items(5), m_pScrollBar(nullptr), m_nViewTop(0), m_nViewBottom(0), m_nSel(0), m_nFirstVisible(0),
      m_nLastVisible(0), m_nVInset(0), m_nHInset(0), m_bLaidOut(0), m_pItemListener(nullptr), m_nItemDrawWidth(0),
      m_nRangeFirst(0), m_nRangeLast(0), m_bRelayoutOnSelect(0), m_pDeletionWatch(nullptr), m_bCaptureOutside(0),
      m_bNoScroll(1), m_nItemCallDepth(0), m_removedItems(5) {}

CListCtrl::~CListCtrl() {
  // Tells a call still running on the stack (Activate, OnKey or OnPen) that the list is gone, so
  // that it returns without touching members.
  if (m_pDeletionWatch) *m_pDeletionWatch = 1;
  delete m_pScrollBar;
  m_items.DeleteAll<CListItem>();
  m_removedItems.DeleteAll<CListItem>();
}

void CListCtrl::DiscardItem(CListItem* item) {
  if (!item) return;
  // While an item's or listener's call is on the stack, the removed item may be the one executing,
  // so it is parked rather than deleted. If it cannot be parked, it is deleted at once.
  if (m_nItemCallDepth > 0 && m_removedItems.Add(item)) return;
  delete item;
}

void CListCtrl::FlushRemovedItems() {
  // A nested call leaves the parked items alone; the outermost one deletes them when the depth is
  // back at 0.
  if (m_nItemCallDepth == 0) m_removedItems.DeleteAll<CListItem>();
}

CListItem* CListCtrl::AddItem(CListItem* item, int noClone) { return AddItemEx(item, noClone, 0); }

CListItem* CListCtrl::AddItemEx(CListItem* item, int noClone, int atTop) {
  if (!item) return nullptr;
  // With noClone the list takes the item itself; otherwise it stores a clone and the caller keeps
  // the original.
  CListItem* stored = noClone ? item : item->Clone();
  if (!stored) return nullptr;
  CListItem* last = GetItem(m_items.m_nCount - 1);
  // A new item starts where the last one ends: after a bottom of 60, a height of 20 gives 60 to
  // 80. atTop changes just this coordinate to 0; the item is still appended at the end of the
  // array.
  stored->m_nTop = (atTop || !last) ? 0 : last->m_nBottom;
  stored->m_nBottom = stored->m_nTop + stored->GetHeight();
  if (!m_items.Add(stored)) {
    // With noClone this deletes the caller's own item, so after a failed add the caller must not
    // use it again.
    delete stored;
    return nullptr;
  }
  return stored;
}

int CListCtrl::InsertItem(CListItem* item, int index, int redraw) {
  if (!item) return -1;
  // Out-of-range indexes are clamped, so -3 inserts at the front and a large index appends. On a
  // result of -1 the caller still owns the item. The item's top and bottom are not assigned here;
  // Relayout computes them.
  if (index < 0) index = 0;
  if (index > m_items.m_nCount) index = m_items.m_nCount;
  if (!m_items.InsertAt(item, index)) return -1;
  if (redraw) UpdateLayout();
  return index;
}

void CListCtrl::RemoveItem(int index) {
  const int count = m_items.m_nCount;
  if (count == 0 || index < 0 || index >= count) return;
  CListItem* removed = GetItem(index);
  // Later items move up by the removed item's own height, whatever their heights are.
  const int shift = removed->m_nBottom - removed->m_nTop;
  for (int i = index + 1; i < count; ++i) {
    CListItem* it = GetItem(i);
    it->m_nTop -= shift;
    it->m_nBottom -= shift;
  }
  m_items.RemoveAt(index);
  // The height was read and the item taken out of the array before this, as the item may be
  // deleted here.
  DiscardItem(removed);
  const int left = m_items.m_nCount;
  if (left == 0) m_nSel = 0;
  else SelectIndex(left == 1 ? 0 : (index >= left ? left - 1 : index));
  UpdateLayout();
}

// Ownership passes to the caller and nothing is deleted. Unlike RemoveItem, this neither shifts
// the later items nor picks a new selection.
CListItem* CListCtrl::DetachItem(int index, int redraw) {
  CListItem* item = GetItem(index);
  if (!item) return nullptr;
  m_items.RemoveAt(index);
  if (redraw) UpdateLayout();
  return item;
}

// Returns 0 when the item is not in this list, and then nothing changes.
int CListCtrl::DetachItemPtr(CListItem* item, int redraw) {
  const int index = m_items.Find(item);
  if (index < 0) return 0;
  DetachItem(index, redraw);
  return 1;
}

void CListCtrl::RemoveAll() {
  while (m_items.m_nCount > 0) {
    CListItem* item = GetItem(m_items.m_nCount - 1);
    m_items.RemoveAt(m_items.m_nCount - 1);
    // Items go through DiscardItem, so an item or listener may clear the list from within its own
    // call.
    DiscardItem(item);
  }
  m_items.RemoveAll();
  if (m_pScrollBar) m_pScrollBar->SetVisible(0);
  // Makes the next OnDraw scroll from the top and lay the list out again.
  m_bLaidOut = 0;
  m_nSel = 0;
}

void CListCtrl::DeleteAllItems() {
  RemoveAll();
  m_nSel = 0;
  UpdateLayout();
}

void CListCtrl::SetItemData(int index, void* data) {
  if (CListItem* item = GetItem(index)) item->m_pData = data;
}
void* CListCtrl::GetItemData(int index) const {
  CListItem* item = GetItem(index);
  return item ? item->m_pData : nullptr;
}
intptr_t CListCtrl::GetItemTag(int index) const {
  CListItem* item = GetItem(index);
  return item ? item->m_nTag : 0;
}

int CListCtrl::GetContentHeight() const {
  if (m_items.m_nCount == 0) return 0;
  // Relies on the items standing in order without gaps, so the ends of the first and last give the
  // total.
  return GetItem(m_items.m_nCount - 1)->m_nBottom - GetItem(0)->m_nTop;
}

// ---- CListCtrl: view window and layout --------------------------------------------------------------

void CListCtrl::MoveView(int delta) {
  // Moves both edges together and stops at the top only: a view of 30-130 moved by -50 becomes
  // 0-100. Callers must limit a downward move themselves.
  const int height = m_nViewBottom - m_nViewTop;
  m_nViewTop += delta;
  m_nViewBottom += delta;
  if (m_nViewTop < 0) {
    m_nViewTop = 0;
    m_nViewBottom = height;
  }
}

void CListCtrl::SetViewTop(int top) {
  // Only the upper end is limited; a top past the content is kept, so callers that need the lower
  // limit apply it first.
  if (top < 0) top = 0;
  m_nViewTop = top;
  m_nViewBottom = top + GetViewHeight();
}

void CListCtrl::SyncScrollPos() {
  if (m_pScrollBar) m_pScrollBar->SetPos(m_nViewTop);
}

void CListCtrl::Relayout(int from) {
  if (from < 0 || from >= m_items.m_nCount) return;
  // Layout continues from the item's present top, so everything before `from` must already be in
  // place.
  int y = from == 0 ? 0 : GetItem(from)->m_nTop;
  for (int i = from; i < m_items.m_nCount; ++i) {
    CListItem* it = GetItem(i);
    it->SetWidth(m_nWidth);
    it->m_nTop = y;
    // The selected row can have another height while the list has focus. A change of selection or
    // focus can therefore move all rows below it, which is why callers with m_bRelayoutOnSelect
    // run this again.
    const int h = (i == m_nSel && m_bFocus) ? it->GetSelectedHeight() : it->GetHeight();
    it->m_nBottom = y + h;
    y = it->m_nBottom;
  }
  // When everything fits there is nothing to scroll, so the view returns to the top.
  if (GetViewHeight() >= GetContentHeight()) {
    if (m_pScrollBar) {
      m_pScrollBar->SetPosition(m_nX + m_nWidth - m_pScrollBar->GetWidth(), m_nY);
      m_pScrollBar->SetHeight(m_nHeight);
      m_pScrollBar->SetVisible(0);
    }
    m_nViewTop = 0;
    m_nViewBottom = GetViewHeight();
  }
  UpdateLayout();
}

void CListCtrl::UpdateLayout() { UpdateLayoutRange(0, m_items.m_nCount - 1); }

void CListCtrl::UpdateLayoutRange(int first, int last) {
  // -1 stands for the first or last item. An empty list leaves at the check below, without
  // changing anything.
  if (first == -1) first = 0;
  if (last == -1) last = m_items.m_nCount - 1;
  if (last < first || last >= m_items.m_nCount) return;
  m_nRangeFirst = first;
  m_nRangeLast = last;
  const int viewH = GetViewHeight();
  // Measures the range alone, so scrolling and the bar can be limited to part of the list.
  const int content = GetItem(last)->m_nBottom - GetItem(first)->m_nTop;
  m_bNoScroll = viewH < content ? 0 : 1;
  if (m_pScrollBar) {
    // The list may have moved since its bar was made: the bar follows its right edge.
    m_pScrollBar->SetPosition(m_nX + m_nWidth - m_pScrollBar->GetWidth(), m_nY);
    m_pScrollBar->SetHeight(m_nHeight);
    // Each layout hides the bar; OnPenDown shows it again if the content needs scrolling.
    m_pScrollBar->SetVisible(0);
  }
  // Clamping first makes the lookup below valid, even after ScrollBy has set the selection to -1.
  // From an unselectable row the search goes forward only and gives -1 if it finds none.
  if (m_nSel < first) m_nSel = first;
  if (m_nSel > last) m_nSel = last;
  if (!GetItem(m_nSel)->IsSelectable()) m_nSel = FindSelectableIn(first, last, 0);
  if (m_pScrollBar) {
    m_pScrollBar->SetRange(0, content - viewH, GetSelectedItem() ? m_nViewTop : 0);
    m_pScrollBar->SetPageSize(viewH);
  }
  // Pulls back a view left past the end after the content shrank: content 300 and view height 200
  // turn a top of 150 into 100-300.
  if (content - viewH > 0 && content - viewH < m_nViewTop) {
    m_nViewTop = content - viewH;
    m_nViewBottom = content;
  }
  UpdateVisibleRange(first, last);
  m_bLaidOut = 1;
  // The bar's width is reserved even while it is hidden, so rows do not change width when it
  // appears. Width 240, inset 4 and bar 6 give 226; without a bar it is 232.
  if (m_pScrollBar) m_nItemDrawWidth = m_nWidth - m_nHInset - (m_pScrollBar->GetWidth() + m_nHInset);
  else m_nItemDrawWidth = m_nWidth - 2 * m_nHInset;
}

// Finds the rows that overlap the view; touching an edge is not enough. With rows 40 high and a
// view of 50-150, row 0 ends at 40 and is passed over, rows 1 to 3 are visible, and row 4 at 160
// ends the search.
void CListCtrl::UpdateVisibleRange(int first, int last) {
  m_nFirstVisible = -1;
  m_nLastVisible = -1;
  if (first < 0) first = 0;
  if (last >= m_items.m_nCount) last = m_items.m_nCount - 1;
  bool ended = false;
  for (int i = first; i <= last; ++i) {
    CListItem* it = GetItem(i);
    if (it->m_nBottom <= m_nViewTop) continue;
    if (it->m_nTop >= m_nViewBottom) {
      m_nLastVisible = i - 1;
      ended = true;
      break;
    }
    if (m_nFirstVisible == -1) m_nFirstVisible = i;
  }
  // If nothing overlaps before the loop ends, the first index falls back to the start of the
  // range.
  if (m_nFirstVisible == -1) m_nFirstVisible = first;
  if (!ended) m_nLastVisible = last;
}

void CListCtrl::ScrollToSelection() {
  m_nViewTop = 0;
  m_nViewBottom = GetViewHeight();
  CListItem* sel = GetSelectedItem();
  // The view starts at 0 here, so this puts the selected row at the lower edge: a bottom of 260
  // and a view height of 100 give 160-260.
  if (sel && sel->m_nBottom > m_nViewBottom) MoveView(sel->m_nBottom - GetViewHeight());
  SyncScrollPos();
  if (m_items.m_nCount) UpdateVisibleRange(0, m_items.m_nCount - 1);
}

int CListCtrl::ScrollBy(int delta) {
  const int count = m_items.m_nCount;
  if (count == 0) return -1;
  // Scrolling down drops the selection, even if the view then proves to be at the end. PageUp and
  // PageDown have a separate branch for a list without a selection.
  if (GetSelectedItem() && delta > 0) {
    GetSelectedItem()->SetSelected(0, 1);
    m_nSel = -1;
  }
  const int viewH = GetViewHeight();
  const int lastBottom = GetItem(count - 1)->m_nBottom;
  // -1 tells the caller that the view is already at the end it was asked to move towards.
  if ((viewH + m_nViewTop >= lastBottom && delta >= 1) || (m_nViewTop <= 0 && delta < 0)) return -1;
  int top = m_nViewTop + delta;
  // Stops at the end of the content: last bottom 500, view 200 and top 250 moved by 100 give 300
  // instead of 350.
  if (top + viewH > lastBottom) top = lastBottom - viewH;
  SetViewTop(top);
  UpdateVisibleRange(0, count - 1);
  SyncScrollPos();
  return 0;
}

int CListCtrl::ScrollByUnclamped(int delta) {
  if (m_items.m_nCount == 0) return -1;
  // The selection is kept, and the top is limited only at 0, so the view may run past the last
  // row.
  SetViewTop(m_nViewTop + delta);
  UpdateVisibleRange(0, m_items.m_nCount - 1);
  SyncScrollPos();
  return 0;
}

int CListCtrl::ScrollToPercent(int percent) {
  if (m_items.m_nCount == 0) return 0;
  const int content = GetContentHeight();
  const int viewH = GetViewHeight();
  // The percentage applies to the whole content, then the last page limits it. With content 1000
  // and view 200, 50 gives 500, while 90 gives 900 and is reduced to 800. Content shorter than the
  // view gives a negative offset, which SetViewTop turns into 0.
  int offset = static_cast<int>(content * percent * 0.01);
  if (content - offset < viewH) offset = content - viewH;
  SetViewTop(offset);
  UpdateVisibleRange(0, m_items.m_nCount - 1);
  return 0;
}

void CListCtrl::SelectIndex(int index) {
  CListItem* it = GetItem(index);
  if (!it) return;
  // The index is set before Relayout because the row heights depend on it. The items' SetSelected
  // is not called here; that is left to the caller.
  m_nSel = index;
  if (m_bRelayoutOnSelect) Relayout(0);
  if (it->m_nTop < m_nViewTop) {
    MoveView(it->m_nTop - m_nViewTop);
  } else if (it->m_nBottom > m_nViewBottom) {
    // A row that fits the list is aligned with the lower edge; a taller one shows its top instead.
    if (it->m_nBottom - it->m_nTop < m_nHeight) MoveView(it->m_nBottom - m_nViewBottom);
    else MoveView(it->m_nTop - m_nViewTop);
  }
  UpdateVisibleRange(0, m_items.m_nCount - 1);
  SyncScrollPos();
}

int CListCtrl::FindSelectableIn(int first, int last, int backwards) {
  if (first == -1) first = 0;
  if (last == -1) last = m_items.m_nCount - 1;
  if (backwards) {
    // The search starts beside the selection and never returns the selected row itself. m_bSkip is
    // not considered here, unlike in SelectNext and SelectPrevious.
    for (int i = (m_nSel - 1 < last ? m_nSel - 1 : last); i >= first; --i)
      if (GetItem(i) && GetItem(i)->IsSelectable()) return i;
  } else {
    for (int i = (m_nSel + 1 > first ? m_nSel + 1 : first); i <= last; ++i)
      if (GetItem(i) && GetItem(i)->IsSelectable()) return i;
  }
  return -1;
}

int CListCtrl::FindSelectable(int backwards) { return FindSelectableIn(-1, -1, backwards); }

void CListCtrl::SelectFirstSelectable() {
  if (m_items.m_nCount == 0) return;
  // The old row is told first. If no row is selectable, m_nSel keeps its value although that row
  // has been deselected.
  if (CListItem* sel = GetSelectedItem()) sel->SetSelected(0, 1);
  for (int i = 0; i < m_items.m_nCount; ++i)
    if (GetItem(i)->IsSelectable()) {
      m_nSel = i;
      GetItem(i)->SetSelected(1, 1);
      return;
    }
}

int CListCtrl::SetSize(int cx, int cy) {
  const int r = CWidget::SetSize(cx, cy);
  // The view window always spans the view height.
  m_nViewBottom = m_nViewTop + GetViewHeight();
  return r;
}

int CListCtrl::SetFocus(int flag) {
  // The row is told, but m_nSel stays, so the list remembers its place when focus returns.
  if (!flag && m_bFocus)
    if (CListItem* sel = GetSelectedItem()) sel->SetSelected(0, 1);
  return CWidget::SetFocus(flag);
}

void CListCtrl::CreateScrollBar() {
  // A second call keeps the existing bar. The list owns the bar and deletes it in its destructor.
  if (m_pScrollBar) return;
  m_pScrollBar = CScrollBar::Create(m_pFrame);
  if (!m_pScrollBar) return;
  m_pScrollBar->SetVisible(0);
  m_pScrollBar->SetPosition(m_nX + m_nWidth - m_pScrollBar->GetWidth(), m_nY);
  m_pScrollBar->SetHeight(m_nHeight);
  m_pScrollBar->SetScrollListener(this);
  m_pScrollBar->SetDrawTrack(0);
  m_pScrollBar->SetThumbAlpha(100);
}

int CListCtrl::Activate() {
  CListItem* sel = GetSelectedItem();
  if (!sel) return 0;
  // An inert row takes the activation without informing the listener.
  if (sel->m_pData == LIST_ITEM_INERT) return EResult_Handled;
  if (!m_pItemListener) return 0;
  ++m_nItemCallDepth;
  int deleted = 0;
  int* outer = m_pDeletionWatch;
  // The listener may delete the list. The destructor then sets this local flag through
  // m_pDeletionWatch, and the local can still be read when the members cannot.
  m_pDeletionWatch = &deleted;
  m_pItemListener->OnItemActivated(this, m_nSel, sel);
  if (deleted) {
    // Passes the news to the enclosing call, whose own flag the destructor could not reach because
    // this one had replaced it.
    if (outer) *outer = 1;
    return EResult_Handled;
  }
  m_pDeletionWatch = outer;
  // The depth must drop before the flush, which does nothing while it is above 0.
  --m_nItemCallDepth;
  FlushRemovedItems();
  return EResult_Handled;
}

// ---- CListCtrl: drawing -----------------------------------------------------------------------------

int CListCtrl::DrawItem(CListItem* item, int x, int y) { return item ? item->Draw(x, y, m_pEngine, m_nItemDrawWidth) : 0; }

int CListCtrl::DrawSelectedItem(CListItem* item, int x, int y) {
  return item ? item->DrawSelected(x, y, m_pEngine, m_nItemDrawWidth) : 0;
}

int CListCtrl::ItemScreenTop(int index) const {
  CListItem* it = GetItem(index);
  // Converts list coordinates to screen coordinates: list at 40, inset 2, row at 100 and view at
  // 60 give 82.
  return it ? m_nY + m_nVInset + (it->m_nTop - m_nViewTop) : m_nY;
}

void CListCtrl::OnDraw() {
  if (!m_pEngine) return;
  if (!m_bLaidOut) {
    // A view position is needed before UpdateLayout can work out the visible rows from it.
    ScrollToSelection();
    UpdateLayout();
  }
  if (m_items.m_nCount > 0 && m_nFirstVisible >= 0) {
    // Clips to the inset area, so a row that is partly scrolled out does not paint over its
    // surroundings.
    m_pEngine->PushAndSetClip(SRECT(m_nX, m_nY + m_nVInset, m_nX + m_nWidth, m_nY + m_nHeight - m_nVInset));
    const int x = m_nX + m_nHInset;
    CListItem* first = GetItem(m_nFirstVisible);
    // A first row cut by the upper edge starts above it: row top 40 and view top 50 give -10.
    const int offset = (first && first->m_nTop < m_nViewTop) ? first->m_nTop - m_nViewTop : 0;
    int y = m_nY + m_nVInset + offset;
    const int fv = m_nFirstVisible, lv = m_nLastVisible;
    if (!m_bFocus || m_nSel < fv || !GetSelectedItem()) {
      // Positions advance by what Draw returns, so an item's Draw must return the height that the
      // layout used for it.
      for (int i = fv; i <= lv; ++i) y += DrawItem(GetItem(i), x, y);
    } else {
      for (int i = fv; i < m_nSel && i <= lv; ++i) y += DrawItem(GetItem(i), x, y);
      if (m_nSel <= lv) {
        CListItem* sel = GetSelectedItem();
        const int selY = y;
        // Room for the selected row is left first and the row is drawn last, so it may overlap its
        // neighbours without being painted over.
        y += sel->GetSelectedHeight();
        for (int i = m_nSel + 1; i <= lv; ++i) y += DrawItem(GetItem(i), x, y);
        DrawSelectedItem(sel, x, selY);
      }
    }
    m_pEngine->PopClip();
  }
  // Painted after the clip is removed, so it can use the full height and lies over the rows.
  if (m_pScrollBar && m_pScrollBar->IsVisible()) m_pScrollBar->Paint();
}

// ---- CListCtrl: keys --------------------------------------------------------------------------------

int CListCtrl::SelectNext() {
  // Looks for the next row that is selectable and not marked to be skipped. If there is none, the
  // view scrolls on so that the rows at the end can still be read.
  int target = -1;
  for (int i = m_nSel + 1; i < m_items.m_nCount; ++i) {
    CListItem* it = GetItem(i);
    if (it->IsSelectable() && !it->m_bSkip) {
      target = i;
      break;
    }
  }
  if (target >= 0) {
    if (CListItem* old = GetSelectedItem()) old->SetSelected(0, 1);
    m_nSel = target;
    if (m_bRelayoutOnSelect) Relayout(0);
    CListItem* t = GetItem(target);
    if (t->m_nBottom >= m_nViewBottom || t->m_nTop < m_nViewTop) {
      // Puts the row at the lower edge: view 0-100 and a row at 100-120 move it by 20. The delta
      // is negative when the row lies above the view.
      MoveView(t->m_nBottom - m_nViewBottom);
      UpdateVisibleRange(0, m_items.m_nCount - 1);
    }
    SyncScrollPos();
    t->SetSelected(1, 1);
    return 1;
  }
  CListItem* last = GetItem(m_nLastVisible);
  if (!last || m_nFirstVisible >= m_nLastVisible) return 1;
  // At the very end 0 is returned, which OnKey reports as unhandled so that the key can be used
  // elsewhere.
  if (last->m_nBottom <= m_nViewBottom) return 0;
  CListItem* first = GetItem(m_nFirstVisible);
  if (first && first->m_nBottom > m_nViewTop) {
    // One step scrolls the first visible row out of view, limited so that the view does not pass
    // the end of the content.
    int delta = first->m_nBottom - m_nViewTop;
    const int maxTop = GetContentHeight() - GetViewHeight();
    if (m_nViewTop + delta > maxTop) delta = maxTop - m_nViewTop;
    MoveView(delta);
    UpdateVisibleRange(0, m_items.m_nCount - 1);
  }
  SyncScrollPos();
  return 1;
}

int CListCtrl::SelectPrevious() {
  int target = -1;
  for (int i = m_nSel - 1; i >= 0; --i) {
    CListItem* it = GetItem(i);
    if (!it->IsSelectable()) continue;
    if (it->m_bSkip) {
      // If row 0 is to be skipped and nothing selectable was found before it, row 1 becomes the
      // target.
      if (i == 0) target = 1;
      if (i == 0) break;
      continue;
    }
    target = i;
    break;
  }
  if (target >= 0 && target < m_items.m_nCount) {
    if (CListItem* old = GetSelectedItem()) old->SetSelected(0, 1);
    m_nSel = target;
    if (m_bRelayoutOnSelect) Relayout(0);
    CListItem* t = GetItem(target);
    if (t->m_nTop < m_nViewTop || t->m_nBottom > m_nViewBottom) {
      const int maxTop = GetContentHeight() - GetViewHeight();
      // The row goes to the upper edge unless that would leave empty space under the last row. A
      // negative limit, when everything fits, becomes 0 in SetViewTop.
      SetViewTop(maxTop < t->m_nTop ? maxTop : t->m_nTop);
      UpdateVisibleRange(0, m_items.m_nCount - 1);
    }
    SyncScrollPos();
    t->SetSelected(1, 0);
    return 1;
  }
  CListItem* first = GetItem(m_nFirstVisible);
  if (!first) return 1;
  if (m_nFirstVisible == 0 && first->m_nTop >= m_nViewTop) return 0;
  // Reveals the hidden part of row 0, or else the whole row before the first visible one.
  if (m_nFirstVisible == 0) SetViewTop(first->m_nTop);
  else if (CListItem* before = GetItem(m_nFirstVisible - 1)) SetViewTop(before->m_nTop);
  UpdateVisibleRange(0, m_items.m_nCount - 1);
  SyncScrollPos();
  return 1;
}

int CListCtrl::PageUp() {
  const int viewH = GetViewHeight();
  CListItem* sel = GetSelectedItem();
  if (!sel) {
    // GetItem(0) is used unchecked: OnKey calls the paging methods only for a list that has items.
    CListItem* first = GetItem(0);
    if (first->m_nTop >= m_nViewTop) return EResult_Handled;
    const int gap = m_nViewTop - first->m_nTop;
    MoveView(-(gap < viewH ? gap : viewH));
    UpdateVisibleRange(0, m_items.m_nCount - 1);
    return EResult_Handled;
  }
  // The view is already at the top, so the page key jumps to the first selectable row above the
  // selection. 0 means there is none.
  if (m_nViewTop <= 0 && sel->m_nTop > m_nViewTop && sel->m_nTop < m_nViewBottom) {
    for (int i = 0; i < m_nSel; ++i) {
      CListItem* it = GetItem(i);
      if (!it->IsSelectable()) continue;
      sel->SetSelected(0, 1);
      m_nSel = i;
      it->OnPageUpSelect();
      it->SetSelected(1, 1);
      return EResult_Handled;
    }
    return 0;
  }
  // From the last row the first step goes to the top of the present page without scrolling.
  if (m_nSel == m_items.m_nCount - 1) {
    sel->SetSelected(0, 1);
    m_nSel = m_nFirstVisible;
    CListItem* now = GetSelectedItem();
    if (now && now->IsSelectable() && now->m_nTop >= m_nViewTop) {
      now->SetSelected(1, 1);
      return EResult_Handled;
    }
    SelectNext();
    return EResult_Handled;
  }
  // Moves a full page or what is left: a view top of 70 with a height of 200 moves up by 70.
  MoveView(-(m_nViewTop < viewH ? m_nViewTop : viewH));
  UpdateVisibleRange(0, m_items.m_nCount - 1);
  sel->SetSelected(0, 1);
  m_nSel = m_nFirstVisible;
  CListItem* now = GetSelectedItem();
  // A first row cut by the upper edge is not selected; SelectNext then goes on from it to the next
  // suitable row.
  if (now && now->IsSelectable() && now->m_nTop >= m_nViewTop) now->SetSelected(1, 1);
  else SelectNext();
  return EResult_Handled;
}

int CListCtrl::PageDown() {
  const int viewH = GetViewHeight();
  const int content = GetContentHeight();
  CListItem* sel = GetSelectedItem();
  if (!sel) {
    CListItem* last = GetItem(m_items.m_nCount - 1);
    if (last->m_nBottom <= m_nViewBottom) return EResult_Handled;
    const int gap = last->m_nBottom - m_nViewBottom;
    MoveView(gap < viewH ? gap : viewH);
    UpdateVisibleRange(0, m_items.m_nCount - 1);
    return EResult_Handled;
  }
  // The last page is showing, so the search runs backwards from the end and the key jumps to the
  // last selectable row below the selection.
  if (m_nViewBottom >= content && sel->m_nTop >= m_nViewTop && sel->m_nTop < m_nViewBottom) {
    for (int i = m_items.m_nCount - 1; i > m_nSel; --i) {
      CListItem* it = GetItem(i);
      if (!it->IsSelectable()) continue;
      sel->SetSelected(0, 1);
      m_nSel = i;
      it->OnPageDownSelect();
      it->SetSelected(1, 1);
      return EResult_Handled;
    }
    return 0;
  }
  const int room = content - m_nViewBottom;
  MoveView(room < viewH ? room : viewH);
  UpdateVisibleRange(0, m_items.m_nCount - 1);
  sel->SetSelected(0, 1);
  // If all rows fit, nothing has scrolled, so the last visible row is the target rather than the
  // first.
  m_nSel = viewH < content ? m_nFirstVisible : m_nLastVisible;
  CListItem* now = GetSelectedItem();
  if (!now || !now->IsSelectable() || now->m_nTop < m_nViewTop) SelectNext();
  if (CListItem* s = GetSelectedItem()) s->SetSelected(1, 1);
  return EResult_Handled;
}

int CListCtrl::OnKey(int key, int action) {
  if (!m_bFocus || m_items.m_nCount == 0) return 0;
  // The selected row gets the key first. The list acts only if the row did not handle it.
  if (CListItem* sel = GetSelectedItem()) {
    ++m_nItemCallDepth;
    int deleted = 0;
    int* outer = m_pDeletionWatch;
    m_pDeletionWatch = &deleted;
    const int r = sel->OnKey(key, action);
    if (deleted) {
      if (outer) *outer = 1;
      // The list no longer exists at this point, so only locals may be used.
      return r;
    }
    m_pDeletionWatch = outer;
    --m_nItemCallDepth;
    FlushRemovedItems();
    if (r == EResult_Handled) return r;
  }
  // The count is tested again because the row's handler may have emptied the list. Presses go to
  // the row alone; the list reacts to releases.
  if (action != EKeyAction_Release || m_items.m_nCount == 0) return 0;
  switch (key) {
    case EUiKey_Up:
      return SelectPrevious() == 1 ? EResult_Handled : 0;
    case EUiKey_Down:
      return SelectNext() == 1 ? EResult_Handled : 0;
    case EUiKey_Left:
    case EUiKey_Right: {
      const int r = key == EUiKey_Left ? PageUp() : PageDown();
      if (m_pScrollBar && m_pScrollBar->IsVisible()) SyncScrollPos();
      return r;
    }
    case EUiKey_Select:
      return Activate();
    default:
      return 0;
  }
}

// ---- CListCtrl: pen ---------------------------------------------------------------------------------

int CListCtrl::OnPenDown(int, int) {
  // Must be read before the next line shows the bar. OnPen uses it to tell a bar the user could
  // see from one that has just appeared.
  m_bBarDrawnAtPress = m_pScrollBar && m_pScrollBar->IsVisible() ? 1 : 0;
  if (m_pScrollBar && !m_bNoScroll) m_pScrollBar->SetVisible(1);
  return 0;
}

int CListCtrl::OnPenUp(int, int) {
  if (m_pScrollBar) m_pScrollBar->SetVisible(0);
  return 0;
}

int CListCtrl::OnPenMove(int x, int y) {
  // A thumb drag goes on while the pen moves.
  if (m_pScrollBar && m_pScrollBar->IsVisible() && m_pScrollBar->IsPenCaptured())
    m_pScrollBar->OnPen(EPenAction_Move, x, y);
  return 0;
}

int CListCtrl::ItemPen(CListItem* item, int action, int x, int y, int left, int top) {
  // The caller has its deletion watch set: when the list goes away inside the call, m_pDeletionWatch's
  // flag is set and nothing of the list may be touched.
  int* watch = m_pDeletionWatch;
  // Raises the depth so that an item removed during its own pen call is parked. After a deletion
  // the counter is gone with the list, hence the test through the local pointer.
  ++m_nItemCallDepth;
  // Items receive coordinates relative to their own corner unless they ask for absolute ones: x 55
  // with left 5 arrives as 50.
  const int r = item->m_bAbsolutePen ? item->OnPen(action, x, y) : item->OnPen(action, x - left, y - top);
  if (!(watch && *watch)) --m_nItemCallDepth;
  return r;
}

int CListCtrl::OnPen(int action, int x, int y) {
  // The bar takes a press only where it was drawn before it (a bar shown under the pen to follow a
  // drag has nothing to be pressed on), and then the moves and release of the press it took.
  const bool barTakesPen = m_pScrollBar && m_pScrollBar->IsVisible() &&
                           (action == EPenAction_Down ? m_bBarDrawnAtPress : m_pScrollBar->IsPenCaptured());
  if (barTakesPen && m_pScrollBar->OnPen(action, x, y)) return EResult_Handled;
  const int count = m_items.m_nCount;
  if (CListItem* sel = GetSelectedItem()) {
    // A row holding the pen (a focused edit box) takes the presses on the list and what follows them;
    // a press outside the list (on the title bar above it) is not the row's.
    if (sel->HasPenCapture() && (action != EPenAction_Down || HitTest(tagUiPoint{x, y}))) {
      int deleted = 0;
      int* outer = m_pDeletionWatch;
      m_pDeletionWatch = &deleted;
      const int r = ItemPen(sel, action, x, y, m_nX + m_nHInset, ItemScreenTop(m_nSel));
      if (deleted) {
        if (outer) *outer = 1;
        return r;
      }
      m_pDeletionWatch = outer;
      FlushRemovedItems();
      if (r == EResult_Handled) return r;
    }
  }
  // With m_bCaptureOutside a pen action beside the list is consumed, so it does not reach what
  // lies there.
  if (!HitTest(tagUiPoint{x, y})) return m_bCaptureOutside ? EResult_Handled : 0;
  if (count == 0 || m_nFirstVisible < 0) {
    SetFocus(0);
    return 0;
  }
  const bool barShown = m_pScrollBar && m_pScrollBar->IsVisible() && m_bBarDrawnAtPress;
  const int left = m_nX + m_nHInset;
  // The bar's strip is excluded only if the bar was visible before the press; otherwise rows are
  // hit up to the inset.
  const int right = barShown ? m_nX + m_nWidth - m_pScrollBar->GetWidth() : m_nX + m_nWidth - m_nHInset;
  CListItem* first = GetItem(m_nFirstVisible);
  const int offset = (first && first->m_nTop < m_nViewTop) ? first->m_nTop - m_nViewTop : 0;
  int top = (m_nY >= 1 ? m_nY : 0) + m_nVInset + offset;
  int hit = -1;
  // Walks the visible rows by their heights from the same start offset as OnDraw, so the hit
  // matches what is on the screen.
  for (int i = m_nFirstVisible; i <= m_nLastVisible && i < count; ++i) {
    if (y < top) break;
    CListItem* it = GetItem(i);
    if (!it) {
      top += UiMetrics().m_nLen20a;
      continue;
    }
    const int h = (i == m_nSel && m_bFocus) ? it->GetSelectedHeight() : it->GetHeight();
    // A row that holds the pen has already been offered this action above, so it is not hit a
    // second time.
    if (!(i == m_nSel && it->HasPenCapture()) && x >= left && x <= right && y >= top && y < top + h) {
      hit = i;
      break;
    }
    top += h;
  }
  CListItem* item = GetItem(hit);
  // A tap on free space or on an unselectable row takes the focus away and stays unhandled.
  if (!item || !item->IsSelectable()) {
    SetFocus(0);
    return 0;
  }
  // Moves over a row are consumed without changing the selection.
  if (action != EPenAction_Down && action != EPenAction_Up) return EResult_Handled;

  // The old row is told before m_nSel changes, as it is found through m_nSel.
  if (hit != m_nSel)
    if (CListItem* old = GetSelectedItem()) old->SetSelected(0, 1);
  m_nSel = hit;
  int deleted = 0;
  int* outer = m_pDeletionWatch;
  m_pDeletionWatch = &deleted;
  // Uses only locals, so it can be called after the list is deleted; it also informs the enclosing
  // call.
  auto gone = [&]() {
    if (deleted && outer) *outer = 1;
    return deleted != 0;
  };
  if (action == EPenAction_Down) {
    // On a press the row sees the pen before the list takes focus; the new heights are laid out
    // after that.
    ItemPen(item, EPenAction_Down, x, y, left, top);
    if (gone()) return EResult_Handled;
    m_pDeletionWatch = outer;
    if (!m_bFocus) SetFocus(1);
    if (m_bRelayoutOnSelect) Relayout(0);
    FlushRemovedItems();
    return EResult_Handled;
  }
  // Focus has to come before the key below, because OnKey ignores everything while the list is
  // unfocused.
  if (!m_bFocus) SetFocus(1);
  if (m_bRelayoutOnSelect) Relayout(0);
  item->SetSelected(1, 1);
  int r = ItemPen(item, EPenAction_Up, x, y, left, top);
  if (gone()) return r;
  if (r != EResult_Handled) {
    // A release the row did not handle becomes a Select key, which goes to the row's OnKey and
    // then to Activate.
    r = OnKey(EUiKey_Select, EKeyAction_Release);
    if (gone()) return r;
  }
  m_pDeletionWatch = outer;
  FlushRemovedItems();
  if (r != EResult_Handled) return r;
  // The activation may have rebuilt the list: look the selection up again.
  CListItem* sel = GetSelectedItem();
  if (!sel) return r;
  if (sel->m_nTop < m_nViewTop) {
    MoveView(sel->m_nTop - m_nViewTop);
  } else if (sel->m_nTop + sel->GetSelectedHeight() > m_nViewBottom) {
    // The selected height may differ from the stored one, so the rows are laid out before
    // m_nBottom is used to align the row with the lower edge.
    if (m_bRelayoutOnSelect) Relayout(0);
    MoveView(sel->m_nBottom - m_nViewBottom);
  }
  UpdateVisibleRange(0, m_items.m_nCount - 1);
  SyncScrollPos();
  return r;
}
