// The root page: ordered child lists, focus moves on taps, the top child, full repaint with the
// message-box dimming, and the empty-list placeholder.
#include "ui/framework/page_base.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Keeps a page's children in two sorted lists, one for offering pen events and one for painting,
// beside the container's own child list. A pen event goes to the focused child first and then, if
// that answered 0, down the event list until a child handles it; that child becomes the focus or,
// if it is a command child, the top child. Painting follows the paint list but leaves the focused
// child until after the loop. The lists own their tagChildOrder entries, not the widgets, so
// adding or removing a child has to keep both lists and the focus pointer in step.
TEmptyListPainter g_emptyListPainter = nullptr;

// Gives null for a null list or an index out of range, and a stored entry may itself be null, so
// callers test the result before using it.
tagChildOrder* EntryAt(CPtrArray* list, int i) {
  return (list && i >= 0 && i < list->m_nCount) ? static_cast<tagChildOrder*>(list->m_ppData[i]) : nullptr;
}

// Inserts before the first entry with a strictly greater key, so children with equal keys keep the
// order in which they were added. With keys 1, 5, 5, 9 a new 5 goes to index 3, after the other
// two.
void InsertOrdered(CPtrArray* list, tagChildOrder* entry, int byEvent) {
  int key = byEvent ? entry->eventOrder : entry->paintOrder;
  int at = list->m_nCount;
  for (int i = 0; i < list->m_nCount; ++i) {
    tagChildOrder* e = EntryAt(list, i);
    if (e && (byEvent ? e->eventOrder : e->paintOrder) > key) {
      at = i;
      break;
    }
  }
  list->InsertAt(entry, at);
}

// Takes out the first entry for the child and returns at once, because RemoveAt has shifted the
// indexes the loop was using.
void RemoveEntry(CPtrArray* list, CWidget* child) {
  for (int i = 0; list && i < list->m_nCount; ++i) {
    tagChildOrder* e = EntryAt(list, i);
    if (e && e->child == child) {
      list->RemoveAt(i);
      delete e;
      return;
    }
  }
}

void FreeEntries(CPtrArray* list) {
  if (!list) return;
  for (int i = 0; i < list->m_nCount; ++i) delete EntryAt(list, i);
  UiDeletePtrArray(list);
}

}  // namespace

void SetEmptyListPainter(TEmptyListPainter painter) { g_emptyListPainter = painter; }
TEmptyListPainter GetEmptyListPainter() { return g_emptyListPainter; }

CPtrArray* CPageBase::CreateChildList(int growBy) { return UiNewPtrArray(growBy); }

// The placeholder starts switched off; a list page has to call SetPlaceholderOff(0) before OnDraw
// will show it.
CPageBase::CPageBase(CPageManager* manager)
    : CContainerWidget(manager), m_pEventOrder(CreateChildList(5)), m_pPaintOrder(CreateChildList(5)),
      m_pHostNavBar(nullptr), m_pTabHost(nullptr), m_pFocusChild(nullptr),
      m_pDefaultFont(GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr)), m_bPlaceholderOff(1) {}

CPageBase::~CPageBase() {
  FreeEntries(m_pEventOrder);
  FreeEntries(m_pPaintOrder);
  m_pEventOrder = m_pPaintOrder = nullptr;
  ReleaseCachedFont(m_pDefaultFont);
  m_pDefaultFont = nullptr;
}

// Losing the focus is passed on to the focused child, which is then forgotten. Gaining it again
// does not bring that child back.
int CPageBase::SetFocus(int flag) {
  if (!flag && m_pFocusChild) {
    m_pFocusChild->SetFocus(0);
    m_pFocusChild = nullptr;
  }
  return CWidget::SetFocus(flag);
}

void CPageBase::Redraw() {
  if (!m_bRedrawEnabled) return;
  UiResetAlign(m_pEngine);
  DrawBackground();
  UiResetAlign(m_pEngine);
  for (int i = 0; m_pChildren && i < m_pChildren->m_nCount; ++i) {
    CWidget* c = static_cast<CWidget*>(m_pChildren->m_ppData[i]);
    if (c) c->Paint();
  }
  // The popup is painted after the children and before the dimming, so a shown message box darkens
  // it too.
  CWidget* popup = m_pPageManager ? m_pPageManager->GetActivePopup() : nullptr;
  if (popup) popup->Paint();
  CWidget* box = m_pFrame ? m_pFrame->GetShownMessage() : nullptr;
  if (box) {
    UiDrawTransBox(m_pEngine, 0, 0, m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight(), 0x101010, 100);
    box->Paint();
  }
}

int CPageBase::OnKeyEvent(int, int, int) { return 0; }

int CPageBase::OfferKeyToFocusChild(int key, int action, int extra) {
  if (!m_bVisible || action != EKeyAction_Release || !m_pFocusChild) return 0;
  return m_pFocusChild->OnKeyEvent(key, action, extra);
}

int CPageBase::OnPenEvent(int action, int x, int y) {
  CContainerWidget* current = m_pPageManager ? m_pPageManager->GetCurrentPage() : nullptr;
  int previous = 0;
  if (m_pFocusChild) {
    previous = m_pFocusChild->OnPenEvent(action, x, y);
    if (previous == EResult_Handled) {
      // The handler may have switched pages. Only if this page manager still shows the same page
      // is the top child dismissed, and a mere move leaves it in place.
      CContainerWidget* now = m_pPageManager ? m_pPageManager->GetCurrentPage() : nullptr;
      if (now == current && GetTopChild() && action != EPenAction_Move) {
        GetTopChild()->SetFocus(0);
        SetTopChild(nullptr);
      }
      return EResult_Handled;
    }
  }
  return DispatchToChildren(previous, action, x, y);
}

int CPageBase::DispatchToChildren(int previous, int action, int x, int y) {
  // The focused child gave an answer other than 0 or EResult_Handled: the event is offered to
  // nobody else.
  if (previous) return 0;
  CWidget* taker = nullptr;
  bool pageChanged = false;
  for (int i = 0; m_pEventOrder && i < m_pEventOrder->m_nCount; ++i) {
    tagChildOrder* e = EntryAt(m_pEventOrder, i);
    if (!e || !e->child) continue;
    CWidget* child = e->child;
    // A new tap takes the top role away before the child sees the event. If the child handles it
    // and is a command child, the code after the loop gives the role back.
    if (child == GetTopChild() && (action == EPenAction_Down || action == EPenAction_DoubleTap)) SetTopChild(nullptr);
    // The focused child was already offered this event in OnPenEvent and must not get it twice.
    if (child == m_pFocusChild) continue;
    CContainerWidget* before = m_pPageManager ? m_pPageManager->GetCurrentPage() : nullptr;
    if (child->OnPenEvent(action, x, y) == EResult_Handled) {
      CContainerWidget* after = m_pPageManager ? m_pPageManager->GetCurrentPage() : nullptr;
      pageChanged = before != after;
      taker = child;
      break;
    }
  }
  if (!taker) return 0;
  // The child switched pages: this page may be on its way out, so nothing more is done here.
  if (pageChanged) return EResult_Handled;
  if (IsCommandChild(taker)) {
    SetTopChild(taker);
  } else {
    // The old child is told first, and the pointer moves before the new child is told, so
    // GetFocusChild already names the new one while its SetFocus(1) runs.
    if (m_pFocusChild) m_pFocusChild->SetFocus(0);
    m_pFocusChild = taker;
    taker->SetFocus(1);
  }
  return EResult_Handled;
}

// The focused child is held back and painted after its neighbours, so it lies over them where they
// overlap.
void CPageBase::OnDraw() {
  CWidget* top = GetTopChild();
  for (int i = 0; m_pPaintOrder && i < m_pPaintOrder->m_nCount; ++i) {
    tagChildOrder* e = EntryAt(m_pPaintOrder, i);
    if (!e || !e->child || e->child == m_pFocusChild || e->child == top) continue;
    e->child->Paint();
  }
  if (m_pFocusChild) m_pFocusChild->Paint();
  if (!m_bPlaceholderOff && m_pDefaultFont && g_emptyListPainter)
    g_emptyListPainter(m_pFrame, m_pDefaultFont, m_nX, m_nY, m_nWidth, m_nHeight);
}

void* CPageBase::HookA() { return this; }
int CPageBase::HookB() { return 0; }
int CPageBase::HookC() { return 0; }
int CPageBase::OnBackRequest() { return 0; }
void* CPageBase::HookD() { return this; }

void CPageBase::AddChild(CWidget* child, int, int eventOrder, int paintOrder, int focus, intptr_t) {
  if (!child) return;
  CContainerWidget::AddChild(child);
  // Each list gets an entry of its own, since each deletes its entries by itself; one shared entry
  // would be deleted twice.
  tagChildOrder* a = new (std::nothrow) tagChildOrder{child, eventOrder, paintOrder};
  tagChildOrder* b = new (std::nothrow) tagChildOrder{child, eventOrder, paintOrder};
  if (a && m_pEventOrder) InsertOrdered(m_pEventOrder, a, 1);
  else delete a;
  if (b && m_pPaintOrder) InsertOrdered(m_pPaintOrder, b, 0);
  else delete b;
  if (focus) {
    m_pFocusChild = child;
    child->SetFocus(1);
  }
}

// Detaches the child without deleting it. Clearing the focus pointer matters as much as the lists:
// the next pen event would otherwise still go to the removed child.
void CPageBase::RemoveChild(CWidget* child) {
  if (!child) return;
  if (m_pChildren) m_pChildren->Remove(child);
  RemoveEntry(m_pEventOrder, child);
  RemoveEntry(m_pPaintOrder, child);
  if (m_pFocusChild == child) m_pFocusChild = nullptr;
}

int CPageBase::AllowHomeKey() { return 1; }
int CPageBase::AllowShelfKey() { return 1; }
// With these defaults no child is a command child and there is no top child, so whichever child
// handles a pen event takes the focus.
int CPageBase::IsCommandChild(CWidget*) { return 0; }
CWidget* CPageBase::GetTopChild() { return nullptr; }
void CPageBase::SetTopChild(CWidget*) {}
void CPageBase::LoadSkin(CAppFrame* frame) { Create(frame, 1); }
int CPageBase::HookE() { return 0; }

// Null is ignored, so this cannot clear the focus; SetFocus(0) on the page does that.
void CPageBase::SetFocusChild(CWidget* child) {
  if (!child) return;
  if (m_pFocusChild) m_pFocusChild->SetFocus(0);
  m_pFocusChild = child;
  child->SetFocus(1);
}

tagUiRect CPageBase::PlaceFullScreenFromSkin(CAppFrame* frame, const char16_t* section) {
  CreateFromSkin(frame, section, 0);
  int w = frame ? frame->GetScreenWidth() : 0, h = frame ? frame->GetScreenHeight() : 0;
  // Without a frame or a screen size, the size and position made by CreateFromSkin stay.
  if (w > 0 && h > 0) {
    SetSize(w, h);
    SetPosition(0, 0);
  }
  tagUiRect title{0, 0, w, UiMetrics().m_nLen30};
  CSkinBase* skin = frame ? frame->GetSkin() : nullptr;
  if (skin && skin->SelectSection(section) && skin->SelectElement(u"TitleTab")) {
    int x = 0, y = 0, cx = w, cy = title.bottom;
    skin->GetInt(u"x", &x);
    skin->GetInt(u"y", &y);
    skin->GetInt(u"cx", &cx);
    skin->GetInt(u"cy", &cy);
    // The skin gives a width and a height, the rectangle needs edges: x 10 and cx 220 make right
    // 230.
    title = tagUiRect{x, y, x + cx, y + cy};
  }
  return title;
}
