// The block list: rows, pen routing, the tap-to-action table, scrolling by moving controls, the
// keyword field above the input panel and the page-jump bar.
#include "pages/catalog/blocks/block_list.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "pages/catalog/blocks/block_row.h"
#include "pages/catalog/blocks/block_widgets.h"
#include "pages/catalog/catalog_env.h"
#include "ui/controls/push_button.h"
#include "platform/pal.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// Turns a tapped control into an action code and keeps a list of block rows that hold their own
// screen coordinates. Rows enter through AddRow, which makes the list their sink. A pen event goes
// through OnPen to the row under it, and what the row reports through OnBlockEvent is translated
// here and passed to the owner, which carries it out. A result of 0 means the tap has no action.
// Scrolling changes the view top, and UpdateVisibleRange then moves the rows by the difference, so
// the applied top must stay in step with what the rows have really been moved by.
int BlockActionFor(int t, int k, const tagBlockActionData* data) {
  switch (k) {
    case ECtl_CoverCentre: return EAct_ContentDetail;
    case ECtl_ContentLink: return (t == EBlock_NewsList || t == EBlock_NewsTagged) ? EAct_News : EAct_ContentDetail;
    case ECtl_CatalogTag: return EAct_CatalogInChannel;
    case ECtl_More:
      if (t < 1 || t > 21 || t == EBlock_Search || t == EBlock_CatalogText || t == EBlock_NameList) return 0;
      switch (t) {
        case EBlock_RankList: return EAct_Rank;
        case EBlock_CatalogGrid: return EAct_CategoryTab;
        case EBlock_Recommend2: {
          // Missing data counts as an empty string. An extra of "4" gives EAct_CatalogBlocks,
          // while "7" or no data gives EAct_CatalogContent.
          std::u16string e = data ? data->extra : u"";
          return (e == u"3" || e == u"4" || e == u"5" || e == u"6") ? EAct_CatalogBlocks : EAct_CatalogContent;
        }
        case EBlock_AuthorShelf: return EAct_Author;
        case EBlock_NewsTagged: case EBlock_CatalogList: case EBlock_CatalogTagged: return EAct_ZoneChannel;
        case EBlock_UpdateText: return EAct_CatalogContent;
        default: return EAct_BlockMore;
      }
    case ECtl_Order: return EAct_SubscribePackage;
    case ECtl_ViewAll: return EAct_CatalogContent;
    case ECtl_CatalogLink:
      if (t == EBlock_CatalogList || t == EBlock_CatalogTagged || t == EBlock_TextList) return EAct_CatalogBlocks;
      if (t == EBlock_NewsTagged) return EAct_BlockMore;
      return EAct_CatalogInChannel;
    case ECtl_IdLink: return EAct_Author;
    case ECtl_BookUpdate: return EAct_BookUpdate;
    case ECtl_TextAdvert: return EAct_AdvertDetail;
    case ECtl_LastReading: return EAct_LastReading;
    case ECtl_MessageCount: return EAct_UserSpace;
    case ECtl_WelcomeCatalog: return EAct_CatalogBlocks;
    default: return 0;
  }
}

namespace {

// A block row as an item of the list: the row draws and takes the pen at its own (screen) place.
class CBlockRowItem : public CListItem {
 public:
  explicit CBlockRowItem(CBookListBlock* row) : m_pRow(row) {
    m_bAbsolutePen = 1;
    m_pData = LIST_ITEM_INERT;
  }
  // The item owns its row, so removing or deleting the item destroys the row with it.
  ~CBlockRowItem() override { delete m_pRow; }
  int Draw(int, int, COrvoGfxEngine* engine, int) override {
    m_pRow->Draw(0, m_pRow->GetLeft(), m_pRow->GetTop(), engine, m_pRow->GetWidth());
    return m_pRow->GetHeight();
  }
  int DrawSelected(int, int, COrvoGfxEngine* engine, int) override {
    m_pRow->Draw(1, m_pRow->GetLeft(), m_pRow->GetTop(), engine, m_pRow->GetWidth());
    return m_pRow->GetSelectedHeight();
  }
  CListItem* Clone() override { return nullptr; }
  int GetHeight() override { return m_pRow->GetHeight(); }
  int GetSelectedHeight() override { return m_pRow->GetSelectedHeight(); }
  int IsSelectable() override { return m_pRow->IsSelectable(); }
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override { return m_pRow->OnPen(action, x, y); }
  CBookListBlock* Row() const { return m_pRow; }

 private:
  CBookListBlock* m_pRow;
};

// Items that fail this test are cast to CBlockRowItem elsewhere without another check, so an item
// of a different class must carry one of these two tags before the list is walked.
bool IsBar(const CListItem* item) { return item && (item->m_nTag == 1000 || item->m_nTag == 2000); }

}  // namespace

CBlockListCtrl::CBlockListCtrl(CAppFrame* frame, IBlockActionListener* owner, int mode)
    : m_pOwner(owner), m_nMode(mode), m_pCurrent(nullptr), m_nAppliedTop(0), m_nShift(0) {
  CreateFocusableWidget(this, frame);
  SetItemListener(this);
  CreateScrollBar();
}

CBlockListCtrl::~CBlockListCtrl() { ClearBlocks(); }

CBlockListCtrl* CreateBlockListCtrl(CAppFrame* frame, IBlockActionListener* owner, int mode) {
  return new (std::nothrow) CBlockListCtrl(frame, owner, mode);
}

// The scroll bar holds screen coordinates of its own and has to be moved along with the list. With
// the list at x 0, 240 wide, and a bar 10 wide, it lands at x 230.
int CBlockListCtrl::SetPosition(int x, int y) {
  int r = CPagedList::SetPosition(x, y);
  if (m_pScrollBar) m_pScrollBar->SetPosition(m_nX + m_nWidth - m_pScrollBar->GetWidth(), m_nY);
  return r;
}

int CBlockListCtrl::SetSize(int cx, int cy) {
  int r = CPagedList::SetSize(cx, cy);
  if (m_pScrollBar) {
    m_pScrollBar->SetPosition(m_nX + m_nWidth - m_pScrollBar->GetWidth(), m_nY);
    m_pScrollBar->SetHeight(m_nHeight);
  }
  return r;
}

// Takes ownership of a non-null row even when it fails: the row is deleted directly if no item can
// be made, or through its item if AddItem refuses it. After a result of 0 the caller must not use
// the row again.
int CBlockListCtrl::AddRow(CBookListBlock* row) {
  if (!row) return 0;
  CBlockRowItem* item = new (std::nothrow) CBlockRowItem(row);
  if (!item) {
    delete row;
    return 0;
  }
  row->SetSink(this);
  if (!AddItem(item, 1)) {
    delete item;
    return 0;
  }
  return 1;
}

int CBlockListCtrl::GetRowCount() const {
  int n = 0;
  for (int i = 0; i < GetItemCount(); ++i)
    if (!IsBar(GetItem(i))) ++n;
  return n;
}

// The index counts block rows only, so for the items row, bar, row, index 1 gives the third item.
// It is not interchangeable with an item index such as m_nSel. An index outside the range gives
// null.
CBookListBlock* CBlockListCtrl::GetRow(int index) const {
  for (int i = 0, n = 0; i < GetItemCount(); ++i) {
    CListItem* item = GetItem(i);
    if (IsBar(item)) continue;
    if (n++ == index) return static_cast<CBlockRowItem*>(item)->Row();
  }
  return nullptr;
}

CBookListBlock* CBlockListCtrl::GetSelectedRow() const {
  CListItem* item = GetSelectedItem();
  return item && !IsBar(item) ? static_cast<CBlockRowItem*>(item)->Row() : nullptr;
}

void CBlockListCtrl::ClearBlocks() {
  // The rows stand where they were laid out once the view top is back at 0.
  RemoveAll();
  // The row behind this pointer has just been destroyed; left set, the next selection event would
  // call Select on it.
  m_pCurrent = nullptr;
  m_nShift = 0;
  // Cleared before the view top is reset, so that the two agree at 0 and new rows are not moved by
  // the scroll distance of the old ones.
  m_nAppliedTop = 0;
  SetViewTop(0);
  SetPageCount(0);
}

void CBlockListCtrl::ResetView() {
  Relayout(0);
  SetViewTop(0);
  // Brings the rows back to their unscrolled places: with an applied top of 300 and a view top of
  // 0 the difference is -300, and the rows move down by 300. An empty list is skipped because its
  // last index would be -1.
  if (GetItemCount()) UpdateVisibleRange(0, GetItemCount() - 1);
  SyncScrollPos();
}

// Moves the rows only by what changed since the last call. Going from view top 0 to 40 shifts them
// by -40, and a second call at 40 does nothing, so repeated calls are harmless.
void CBlockListCtrl::UpdateVisibleRange(int first, int last) {
  CPagedList::UpdateVisibleRange(first, last);
  int d = m_nViewTop - m_nAppliedTop;
  if (d == 0) return;
  m_nAppliedTop = m_nViewTop;
  ShiftRows(-d);
}

void CBlockListCtrl::SetSearchText(const std::u16string& text) {
  for (int i = 0; i < GetRowCount(); ++i)
    if (CBookListBlock* r = GetRow(i); r && r->GetType() == EBlock_Search) r->SetSearchText(text);
}

// Page bars stay out of this because their screen place is worked out from the view top, as OnPen
// does; moving them as well would count the scroll twice.
void CBlockListCtrl::ShiftRows(int dy) {
  for (int i = 0; i < GetRowCount(); ++i)
    if (CBookListBlock* r = GetRow(i); r && r->GetTag() != ETag_PageBar && r->GetTag() != ETag_PageBar2) r->MoveBy(dy);
}

void CBlockListCtrl::BuildPageBar(int page) {
  CPagedList::BuildPageBar(page, 0);
  if (CPageNavigator* bar = GetPageBar()) {
    bar->m_nTag = ETag_PageBar;
    UpdateBarButtons();
  }
  Relayout(0);
}

// Starts from all buttons disabled and enables those that lead somewhere. Of 5 pages, page 0 gets
// Next and Last, page 4 gets First and Prev, and a single page gets none.
void CBlockListCtrl::UpdateBarButtons() {
  CPageNavigator* bar = GetPageBar();
  if (!bar) return;
  const int p = GetCurrentPage(), n = GetPageCount();
  bar->DisableButtons();
  if (p > 0) {
    bar->EnableButton(EPageCmd_First);
    bar->EnableButton(EPageCmd_Prev);
  }
  if (p < n - 1) {
    bar->EnableButton(EPageCmd_Next);
    bar->EnableButton(EPageCmd_Last);
  }
  bar->SetCurrentPage(p);
}

// Relies on the four button ids being consecutive from EPageCmd_First. A hidden or disabled button
// gives 0 and leaves the rectangle unchanged.
int CBlockListCtrl::PageBarButton(int index, tagUiRect* rect) const {
  CPageNavigator* bar = GetPageBar();
  if (!bar || index < 0 || index > 3 || !rect) return 0;
  CPushButton* button = bar->GetButton(EPageCmd_First + index);
  if (!button || !button->IsVisible() || !button->IsPenEnabled()) return 0;
  *rect = tagUiRect{button->GetLeft(), button->GetTop(), button->GetLeft() + button->GetWidth(),
                    button->GetTop() + button->GetHeight()};
  return 1;
}

int CBlockListCtrl::OnPageChanged(CListCtrl*, int page) {
  // The owner asks for the page; the bar moves when its rows arrive.
  if (m_pOwner) m_pOwner->OnGotoPage(page);
  return 1;
}

int CBlockListCtrl::OnKey(int, int) { return 0; }

int CBlockListCtrl::OnPen(int action, int x, int y) {
  // The scroll bar takes the event first.
  if (m_pScrollBar && m_pScrollBar->IsVisible() && m_pScrollBar->OnPen(action, x, y)) return EResult_Handled;
  if (!HitTest(tagUiPoint{x, y})) return 0;
  // The page-jump bar is the paged list's own row.
  CPageNavigator* bar = GetPageBar();
  if (bar) {
    // The bar's top is relative to the list's content, unlike the rows' screen coordinates. With
    // the list at y 50, a bar top of 400 and a view top of 100, it is tested at y 350.
    const int top = m_nY + bar->m_nTop - m_nViewTop;
    if (y >= top && y < top + bar->GetHeight()) return CPagedList::OnPen(action, x, y);
  }
  for (int i = 0; i < GetItemCount(); ++i) {
    CListItem* item = GetItem(i);
    if (IsBar(item)) continue;
    CBookListBlock* r = static_cast<CBlockRowItem*>(item)->Row();
    if (!r->IsSelectable() || y < r->GetTop() || y >= r->GetTop() + r->GetHeight()) continue;
    // Read before m_nSel changes, since afterwards the row that must be deselected could no longer
    // be found.
    CBookListBlock* previous = GetSelectedRow();
    if (action == EPenAction_Down) {
      if (previous && previous != r) previous->Select(0, 1);
      m_nSel = i;
      r->OnPen(action, x, y);
      SetFocus(1);
    } else if (action == EPenAction_Up) {
      if (previous && previous != r) previous->Select(0, 1);
      // Set again here because the pen may be lifted over a different row than the one it went
      // down on.
      m_nSel = i;
      r->Select(1, 1);
      // The row may replace the whole screen from here: nothing of the list is touched after it.
      r->OnPen(action, x, y);
    } else {
      r->OnPen(action, x, y);
    }
    return EResult_Handled;
  }
  return 0;
}

// A keyword in the action data takes precedence over the text in the search row's field. With
// neither source the call ends silently, while an empty keyword shows a message.
void CBlockListCtrl::DoSearch(CBookListBlock* row, tagBlockActionData* data, tagBlockControl* control) {
  std::u16string keyword;
  bool have = false;
  if (data && data->hasExtra) {
    keyword = data->extra;
    have = true;
  } else if (row && row->GetType() == EBlock_Search) {
    if (CBlockWidget* field = static_cast<CSearchBlock*>(row)->GetField()) {
      keyword = field->GetFieldText();
      have = true;
    }
  }
  if (!have) return;
  // An empty keyword is refused before anything is stored, so the last keyword survives.
  if (keyword.empty()) {
    CatalogShowTimed(nullptr, u"请输入有效关键字", 3000);
    return;
  }
  SaveHotKeywords(keyword);
  if (data) {
    data->extra = keyword;
    data->hasExtra = true;
  }
  if (m_pOwner) m_pOwner->OnBlockAction(this, EAct_Search, row, control);
}

// Handles what a row reports: 0 makes it the current row, 1 is a tap on a control, 2 asks the
// owner a question, and 3 and 4 scroll a bottom or top edge into view. The return value is 0
// throughout; out carries the answer of event 2 and is the input y for events 3 and 4.
int CBlockListCtrl::OnBlockEvent(CBookListBlock* row, tagBlockActionData* data, int event, tagBlockControl* control,
                                 int* out) {
  switch (event) {
    case 0:
      if (m_pCurrent && m_pCurrent != row) m_pCurrent->Select(0, 1);
      m_pCurrent = row;
      return 0;
    case 1: {
      if (!row || !control) return 0;
      int t = row->GetType(), k = control->kind;
      if (k == ECtl_CoverLeft || k == ECtl_CoverRight) {
        row->OnControlEvent(control, k == ECtl_CoverLeft ? 0 : 1);
        return 0;
      }
      if (k == ECtl_SearchField) {
        auto* field = static_cast<CBlockWidget*>(control->widget);
        // The listener is set before editing begins so that the focus gain reaches OnEditFocus,
        // which lifts the field above the input panel.
        field->SetEditListener(this);
        field->BeginEdit();
        return 0;
      }
      if (k == ECtl_SearchButton) {
        DoSearch(row, data, control);
        return 0;
      }
      int action = BlockActionFor(t, k, data);
      if (!action) return 0;
      if (k == ECtl_More && t == EBlock_NewsTagged && data) data->rankRange = u"书讯";
      // Nothing of the row or its data is used after this call, as the owner may replace the rows
      // while handling it.
      if (m_pOwner) m_pOwner->OnBlockAction(this, action, row, control);
      return 0;
    }
    case 2: {
      // For this action the owner's row argument points to this question, not to a row. The answer
      // starts as 1, which stands if there is no owner or the owner leaves it alone.
      tagOrderQuestion q{row, 1};
      if (m_pOwner) m_pOwner->OnBlockAction(this, EAct_OrderQuestion, &q, control);
      if (out) *out = q.answer;
      return 0;
    }
    case 3: {
      int y = out ? *out : 0;
      // With the list ending at y 450 and an edge at 480, the list scrolls by 30; an edge already
      // in view causes no scroll.
      if (m_nY + m_nHeight < y) ScrollBy(y - (m_nY + m_nHeight));
      return 0;
    }
    case 4: {
      int y = out ? *out : 0;
      if (y < m_nY) ScrollBy(y - m_nY);
      return 0;
    }
    default:
      return 0;
  }
}

void CBlockListCtrl::OnEditFocus(CNativeEdit* edit, int code) {
  const tagBlockMetrics& m = BlockMetrics();
  if (code == EEditFocus_Gained) {
    for (int i = 0; i < GetRowCount(); ++i) {
      CBookListBlock* r = GetRow(i);
      if (!r || r->GetType() != EBlock_Search) continue;
      CBlockWidget* field = static_cast<CSearchBlock*>(r)->GetField();
      // A null edit matches the first search row whose field has an edit box.
      if (!field || !field->GetEditBox() || (edit && field->GetEditBox()->GetNativeEdit() != edit)) continue;
      if (field->GetTop() < m_nY) ScrollBy(field->GetTop() - m_nY - m.searchMargin);
      PalRect sip{0, 0, 0, 0};
      PalGetSipRect(&sip);
      int visibleBottom = sip.top > 0 ? sip.top : (m_pFrame ? m_pFrame->GetScreenHeight() : m_nY + m_nHeight);
      if (field->GetBottom() > visibleBottom) {
        // With the panel top at 300, a margin of 10 and the field ending at 340, the shift is -50,
        // which puts the field's bottom at 290.
        int shift = visibleBottom - m.searchMargin - field->GetBottom();
        ShiftRows(shift);
        // This shift bypasses the view top, so it is summed separately. Losing the focus moves the
        // rows back by exactly this total, and clearing it then keeps a second loss from moving
        // them again.
        m_nShift += shift;
      }
      break;
    }
  } else if (code == EEditFocus_Lost && m_nShift) {
    ShiftRows(-m_nShift);
    m_nShift = 0;
  }
  if (m_pFrame) m_pFrame->SendRefreshMessage(1);
}
