// The title-tab pages: the two bars, their commands and the inner view's life cycle.
#include "pages/reading/title_tab_page.h"

#include "pages/reading/reading_title_bar.h"
#include "ui/controls/page_navi_bar.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/skin_base.h"

CTitleTabPage::CTitleTabPage(CPageManager* manager)
    : CTitledPage(manager), m_pCommandBar(nullptr), m_pOverlay(nullptr), m_pPageBar(nullptr) {}

// m_pCommandBar may point to this same page bar and the overlay is set from outside, so neither is
// deleted here.
CTitleTabPage::~CTitleTabPage() {
  delete m_pPageBar;
  m_pPageBar = nullptr;
}

// The cast is unchecked. It holds for the bar OnCreate makes, but OnCreate keeps a title bar that
// is already there, so a derived page that sets one beforehand must use this class.
CReadingTitleBar* CTitleTabPage::GetReadingTitleBar() const { return static_cast<CReadingTitleBar*>(m_pTitleBar); }

void CTitleTabPage::OnCreate() {
  // Calls the container's version directly, not that of CTitledPage; this page makes its title bar
  // itself.
  CContainerWidget::OnCreate();
  if (!m_pTitleBar) {
    CReadingTitleBar* bar = CreateReadingTitleBar(m_pFrame, u"TitleTab");
    m_pTitleBar = bar;
    if (bar) {
      bar->SetCommandListener(this);
      bar->SetCanFocus(1);
      AddChild(bar, 5, 5, 70, 0, 0);
    }
  }
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  if (!m_pPageBar) {
    // This switches the skin's current section, so the title bar, whose element belongs to the
    // page's section, has to be made before it.
    if (skin) skin->SelectSection(u"CommonCtrls");
    m_pPageBar = CreatePageNaviBar(m_pFrame, u"NaviTab");
    if (m_pPageBar) {
      m_pPageBar->SetCanFocus(1);
      AddChild(m_pPageBar, 15, 15, 65, 0, 0);
    }
  }
  if (m_pPageBar) m_pPageBar->SetListener(this);
  // A derived page can set its own bottom bar first; otherwise the page bar serves, and it may be
  // null if it could not be made.
  if (!m_pCommandBar) m_pCommandBar = m_pPageBar;
  ReadBackColor();
}

void CTitleTabPage::OnDraw() {
  DrawBackground();
  CPageBase::OnDraw();
  // The title bar's menu opens over the inner view: the bar is painted after it.
  if (m_pTitleBar) m_pTitleBar->Paint();
  // The title bar has just been painted and is skipped if it is also the top child. The overlay
  // comes last, to lie over everything else.
  if (m_pTopChild && m_pTopChild != m_pTitleBar) m_pTopChild->Paint();
  if (m_pOverlay) m_pOverlay->Paint();
}

int CTitleTabPage::IsCommandChild(CWidget* child) {
  return child && (child == m_pTitleBar || child == m_pPageBar) ? 1 : CTitledPage::IsCommandChild(child);
}

// The test for a null sender matters: without it, an event with no sender would match a bar that
// was never made.
int CTitleTabPage::OnCommandEvent(CWidget* sender, const tagCommandEvent& event) {
  if (sender && sender == m_pTitleBar) return OnTitleCommand(static_cast<int>(event.value));
  if (sender && sender == m_pPageBar) return OnPageBarCommand(event);
  return CTitledPage::OnCommandEvent(sender, event);
}

// By default both kinds of bar command are swallowed; derived pages override these to act on them.
int CTitleTabPage::OnTitleCommand(int) { return EResult_Handled; }
int CTitleTabPage::OnPageBarCommand(const tagCommandEvent&) { return EResult_Handled; }

CTitleTabViewPage::~CTitleTabViewPage() {
  if (m_pInnerView) {
    // The widget leaves the child list before its inner view is deleted, so the page keeps no
    // pointer to a widget that may go with it.
    if (CWidget* view = m_pInnerView->GetViewWidget()) RemoveChild(view);
    delete m_pInnerView;
    m_pInnerView = nullptr;
  }
}

// Call this once the bars have their places, because the rectangle is fixed here. A title bar
// ending at 30 and a bottom bar starting at 290 give a top of 30 and a height of 259. A missing
// bar is replaced by the page's own edge.
void CTitleTabViewPage::CreateInnerView() {
  if (m_pInnerView) return;
  m_pInnerView = MakeInnerView();
  if (!m_pInnerView) return;
  const int top = m_pTitleBar ? m_pTitleBar->GetBottom() : m_nY;
  const int bottom = m_pCommandBar ? m_pCommandBar->GetTop() - 1 : GetBottom();
  const int width = m_pCommandBar ? m_pCommandBar->GetWidth() : m_nWidth;
  m_pInnerView->CreateView(m_pFrame, m_nX, top, width, bottom - top);
}

void CTitleTabViewPage::AttachInnerView(intptr_t argument) {
  if (!m_pInnerView) return;
  if (CWidget* view = m_pInnerView->GetViewWidget()) {
    // Removing first keeps the widget from being added twice when it is attached again.
    RemoveChild(view);
    AddChild(view, 25, 25, 25, 1, 0);
    view->SetCanFocus(1);
    view->SetVisible(1);
  }
  m_pInnerView->OnViewShow(argument);
}

void CTitleTabViewPage::OnPageShow(intptr_t argument, CContainerWidget* page) {
  // Both bars are pointed at this page again on every show and return, so their commands arrive
  // here even if another listener was set in between.
  if (m_pTitleBar) m_pTitleBar->SetCommandListener(this);
  if (m_pPageBar) m_pPageBar->SetListener(this);
  CTitledPage::OnPageShow(argument, page);
}

void CTitleTabViewPage::OnPageHide() {
  if (m_pInnerView) {
    // The inner view is detached and hidden but not deleted; OnPageReturn adds the same one back
    // with its state.
    if (CWidget* view = m_pInnerView->GetViewWidget()) {
      RemoveChild(view);
      view->SetVisible(0);
    }
    m_pInnerView->OnViewHide();
  }
  if (m_pOverlay) m_pOverlay->SetFocus(0);
  // The overlay is forgotten, not restored on return: whoever set it must set it again.
  m_pOverlay = nullptr;
  // A menu left open (the back key) is closed: the page shows again with the bar closed.
  if (CReadingTitleBar* bar = GetReadingTitleBar())
    if (bar->IsMenuOpen()) bar->CloseMenu();
  CTitledPage::OnPageHide();
}

void CTitleTabViewPage::OnPageReturn(CContainerWidget* closedPage, intptr_t argument) {
  if (m_pTitleBar) m_pTitleBar->SetCommandListener(this);
  if (m_pPageBar) m_pPageBar->SetListener(this);
  if (m_pInnerView) {
    if (CWidget* view = m_pInnerView->GetViewWidget()) {
      RemoveChild(view);
      AddChild(view, 25, 25, 25, 1, 0);
      view->SetVisible(1);
    }
    // The view is a visible child again before it hears of the return. It gets OnViewReturn here,
    // not the OnViewShow that AttachInnerView sends.
    m_pInnerView->OnViewReturn(closedPage, argument);
  }
  CTitledPage::OnPageReturn(closedPage, argument);
}

int CTitleTabViewPage::OnPenEvent(int action, int x, int y) {
  // Any base result other than EResult_Handled becomes 0, so callers see just these two answers.
  return CTitledPage::OnPenEvent(action, x, y) == EResult_Handled ? EResult_Handled : 0;
}
