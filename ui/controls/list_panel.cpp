// Panel base and list panel: the list's creation and placement, key and pen forwarding, drag
// scrolling, the swipe back, the empty-list placeholder and the portal reply hand-over.
#include "ui/controls/list_panel.h"

#include <cstdlib>

#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/page_base.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// ---- CPlainPanel ------------------------------------------------------------------------------------

CPlainPanel::CPlainPanel() : m_pList(nullptr), m_nLastPenY(0), m_nDragDelta(0), m_pPanelListener(nullptr) {}

// The member is cleared before the list is deleted, so a call that comes back into the panel
// during the teardown finds no list and takes the null path of the handlers.
CPlainPanel::~CPlainPanel() {
  CPagedList* list = m_pList;
  m_pList = nullptr;
  // The list may be inside one of its own handlers when its panel goes: the frame then deletes it later.
  DeleteWidgetObject(list);
}

// The list is given m_bFocus as the base class left it, not the flag passed in, so panel and list
// agree whatever the base class decides.
int CPlainPanel::SetFocus(int flag) {
  const int r = CWidget::SetFocus(flag);
  if (m_pList) m_pList->SetFocus(m_bFocus);
  return r;
}

// Each forwarded key reaches the list as a release, whatever action the panel's own handler
// received; without a list the key counts as not handled.
int CPlainPanel::ForwardKey(int key) { return m_pList ? m_pList->OnKeyEvent(key, EKeyAction_Release, 0) : 0; }

int CPlainPanel::OnPageUpKey(int, int) { return ForwardKey(EUiKey_PageUp); }
int CPlainPanel::OnPageDownKey(int, int) { return ForwardKey(EUiKey_PageDown); }
int CPlainPanel::OnArrowKey(int key, int) { return ForwardKey(key); }
int CPlainPanel::OnSelectKey(int, int) { return ForwardKey(EUiKey_Select); }
int CPlainPanel::OnNumberKey(int key, int) { return ForwardKey(key); }

int CPlainPanel::OnPenDown(int, int y) {
  m_nDragDelta = 0;
  m_nLastPenY = y;
  return EResult_Handled;
}

int CPlainPanel::OnPenMove(int, int y) {
  if (!m_pList) return 0;
  // Positive when the pen moves up: from y 200 to 180 the delta is 20 and the list scrolls by 20.
  const int delta = m_nLastPenY - y;
  if (delta != 0) {
    // A turn of direction starts a new drag step.
    if ((delta > 0 && m_nDragDelta < 0) || (delta < 0 && m_nDragDelta > 0)) m_nDragDelta = 0;
    // Keeps the largest single step in the current direction, not the sum: steps of 3, 8 and 5
    // leave 8, and a following -2 resets it and leaves -2. A vertical move thus never leaves it at
    // zero, which is how OnPenUp tells a drag from a tap.
    if (std::abs(delta) > std::abs(m_nDragDelta)) m_nDragDelta = delta;
    m_pList->ScrollBy(delta);
  }
  m_nLastPenY = y;
  return EResult_Handled;
}

// The list sees the release first, before the panel decides between tap, drag and swipe.
int CPlainPanel::OnPenUp(int x, int y) {
  if (!m_pList) return 0;
  m_pList->OnPenUp(x, y);
  const int dx = x - m_nPenDownX;
  if (m_nDragDelta == 0) {
    if (dx != 0) m_pList->SetFocus(0);
    if (IsTap(x, y)) OnTap(x, y);
    return EResult_Handled;
  }
  // Cleared before the swipe is handled, because no member may be touched once GoBack has run.
  m_nDragDelta = 0;
  const int screenWidth = m_pFrame ? m_pFrame->GetScreenWidth() : 0;
  // Only a nearly level move to the right counts. On a screen 480 wide dx must exceed 120 as well
  // as the metric; with dx 150 a vertical offset of 14 passes (150 > 140) and 15 fails.
  const bool swipeBack = dx > UiMetrics().m_nLen5a && dx > 10 * std::abs(y - m_nPenDownY) &&
                         m_pList->GetCaptureOutside() == 0 && dx > screenWidth / 4;
  if (swipeBack) {
    CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
    // Going back may end this panel's page: nothing of the panel is used afterwards.
    if (manager) manager->GoBack(0);
    return EResult_Handled;
  }
  if (IsTap(x, y)) OnTap(x, y);
  return EResult_Handled;
}

int CPlainPanel::OnTap(int x, int y) { return m_pList ? m_pList->OnPenEvent(EPenAction_Up, x, y) : 0; }
int CPlainPanel::OnPenPressed(int x, int y) { return m_pList ? m_pList->OnPenEvent(EPenAction_Down, x, y) : 0; }

// The selection has to be set before the scroll, which brings that selected row into view.
void CPlainPanel::RefreshList() {
  if (!m_pList) return;
  m_pList->SelectFirstSelectable();
  m_pList->ScrollToSelection();
  m_pList->UpdateLayout();
}

// The hook runs only when there is a list, and after it was made visible; the result is 1 either
// way, so it doesn't tell whether anything was shown.
int CPlainPanel::ShowListWith(intptr_t a, intptr_t b) {
  if (m_pList) {
    m_pList->SetVisible(1);
    OnShowListWith(a, b);
  }
  return 1;
}

int CPlainPanel::HideList() {
  if (m_pList) m_pList->SetVisible(0);
  return 1;
}

int CPlainPanel::ShowList(intptr_t a) {
  if (m_pList) {
    m_pList->SetVisible(1);
    OnShowList(a);
  }
  return 1;
}

// Can be called again at any time: an existing list is kept and only placed anew, so it follows a
// changed panel rectangle. A list made late takes over the focus here, since an earlier SetFocus
// had no list to pass it to.
void CPlainPanel::EnsureList() {
  if (!m_pList) {
    m_pList = CreatePagedList(m_pFrame, this);
    if (m_pList && m_bFocus) m_pList->SetFocus(1);
  }
  if (!m_pList) return;
  m_pList->SetPosition(m_nX, m_nY);
  m_pList->SetSize(m_nWidth, m_nHeight);
  m_pList->CreateScrollBar();
}

int PanelShowListWith(CPlainPanel* panel, intptr_t a, intptr_t b) { return panel ? panel->ShowListWith(a, b) : 0; }
int PanelHideList(CPlainPanel* panel) { return panel ? panel->HideList() : 0; }
int PanelShowList(CPlainPanel* panel, intptr_t a) { return panel ? panel->ShowList(a) : 0; }

// ---- CListPanel -------------------------------------------------------------------------------------

CListPanel::CListPanel()
    : m_pFont(GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr)), m_pszEmptyText(nullptr) {}

CListPanel::~CListPanel() {
  // The panel font is a cache reference of the panel's own: it goes back with the panel.
  if (m_pFont) ReleaseCachedFont(m_pFont);
  m_pFont = nullptr;
}

void InitPanelWithDefaultFont(CListPanel* panel, CAppFrame* frame) {
  if (!panel) return;
  panel->Create(frame, 1);
  panel->SetCanFocus(1);
}

void CListPanel::SetEmptyText(const char16_t* text) {
  if (text) m_pszEmptyText = text;
}

void CListPanel::SetListener(IWidgetListener* listener) {
  if (listener) m_pPanelListener = listener;
}

// The list must exist before rows are added, as this doesn't create one. The caller must not use
// the item afterwards, since it may already be deleted.
void CListPanel::AddRow(CListItem* item) {
  if (!item) return;
  // The row was handed over: when no list can keep it, it is freed here.
  if (!m_pList || !m_pList->AddItem(item, 1)) delete item;
}

void CListPanel::ClearAndReset(intptr_t) {
  EnsureList();
  m_nDragDelta = 0;
}

void CListPanel::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                                  const char16_t* file) {
  if (event == EPortal_Reply) OnPortalReply(channel, data, length, requestType, file);
}

int CListPanel::OnPen(int action, int x, int y) { return m_pList ? m_pList->OnPen(action, x, y) : 0; }

// The panel's own empty text gives way to the default placeholder while the frame shows a message.
// Without a font no placeholder is drawn.
void CListPanel::OnDraw() {
  if (m_pList && m_pList->GetItemCount() > 0) {
    m_pList->Paint();
    return;
  }
  if (!m_pFont) return;
  if (m_pszEmptyText && !(m_pFrame && m_pFrame->IsMessageShown())) {
    const int fh = UiFontHeight(m_pFont);
    const int x = m_nX + (m_nWidth - UiTextWidth(m_pFont, m_pszEmptyText)) / 2;
    // Room for two lines and a gap of 5 is reserved although one line is drawn, so the text sits
    // level with the first default line: height 300 and font height 20 give an offset of 127.
    const int y = m_nY + (m_nHeight - 2 * fh - 5) / 2;
    UiDrawString(m_pEngine, x, y, GetPaletteColor(2), m_pFont, m_pszEmptyText);
    return;
  }
  DrawEmptyListText(m_pFrame, m_pFont, m_nX, m_nY, m_nWidth, m_nHeight);
}

// A registered painter takes over before frame and font are checked, so it must cope with null for
// either.
void DrawEmptyListText(CAppFrame* frame, COrvoFont* font, int x, int y, int width, int height) {
  if (TEmptyListPainter painter = GetEmptyListPainter()) {
    painter(frame, font, x, y, width, height);
    return;
  }
  // Without an application painter the panel draws the application's own two lines.
  COrvoGfxEngine* engine = frame ? frame->GetEngine() : nullptr;
  if (!engine || !font) return;
  const int fh = UiFontHeight(font);
  const int top = y + (height - 2 * fh - 5) / 2;
  const char16_t* first = u"青禾通信掌上书苑";
  const char16_t* second = u"免流量畅读海量图书";
  UiDrawString(engine, x + (width - UiTextWidth(font, first)) / 2, top, GetPaletteColor(2), font, first);
  // With height 300 and font height 20 the lines start at offsets 127 and 152, leaving 128 below
  // the second.
  UiDrawString(engine, x + (width - UiTextWidth(font, second)) / 2, top + fh + 5, GetPaletteColor(2), font, second);
}
