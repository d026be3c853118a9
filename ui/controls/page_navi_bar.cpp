// Page counter bar: the counter label, expanding and collapsing the navigator, command events and the
// extra button.
#include "ui/controls/page_navi_bar.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/image_button.h"
#include "ui/controls/labels.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

CPageNaviBar::CPageNaviBar()
    : m_pCommandListener(nullptr), m_pLabel(nullptr), m_pExtraButton(nullptr), m_pNavigator(nullptr), m_bExpanded(0),
      m_nPageCount(0), m_nCurrentPage(0), m_pFont(nullptr), m_nNavigatorY(0), m_nNavigatorCalls(0), m_retired(5) {}

// The font is released last, because the navigators were created with it. Navigators still waiting
// in m_retired go here too.
CPageNaviBar::~CPageNaviBar() {
  delete m_pLabel;
  delete m_pNavigator;
  m_retired.DeleteAll<CPageNavigator>();
  delete m_pExtraButton;
  if (m_pFont) ReleaseCachedFont(m_pFont);
}

// A bar without its label or its navigator is deleted and reported as null, so a returned bar
// started out with both.
CPageNaviBar* CreatePageNaviBar(CAppFrame* frame, const char16_t* element) {
  CPageNaviBar* bar = new (std::nothrow) CPageNaviBar();
  if (!bar) return nullptr;
  bar->Init(frame, element);
  if (!bar->GetLabel() || !bar->GetNavigator()) {
    delete bar;
    return nullptr;
  }
  return bar;
}

void CPageNaviBar::Init(CAppFrame* frame, const char16_t* element) {
  CreateFromSkin(frame, element, 1);
  SetCanFocus(1);
  // The font has to be fetched before MakeNavigator, which hands it to the navigator.
  m_pFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
  // The counter is m_nLen50b wide at the bar's left, whatever the bar's x.
  m_pLabel = CreateTextLabel(frame, nullptr, m_nX, m_nY, UiMetrics().m_nLen50b, m_nHeight, nullptr, nullptr, nullptr,
                             UiMetrics().m_nFontNormal, 0, EAnchor_HCenter | EAnchor_VCenter, 1);
  m_pNavigator = MakeNavigator(1);
}

// The navigator gets the address of m_nCurrentPage, so it must not outlive the bar. One that is
// not complete is deleted and null returned. Its commands come back through OnNotify.
CPageNavigator* CPageNaviBar::MakeNavigator(int chapterMode) {
  CPageNavigator* nav =
      new (std::nothrow) CPageNavigator(m_pFrame, m_pFont, 1, LIST_ITEM_INERT, &m_nCurrentPage, 0, chapterMode);
  if (!nav) return nullptr;
  if (!nav->IsComplete()) {
    delete nav;
    return nullptr;
  }
  nav->SetListener(this);
  return nav;
}

// A count above 0 means a navigator's own method is still running further up the stack. Deleting
// it then would pull the object from under that call, so it is parked in m_retired instead.
void CPageNaviBar::RetireNavigator(CPageNavigator* navigator) {
  if (!navigator) return;
  if (m_nNavigatorCalls > 0 && m_retired.Add(navigator)) return;
  delete navigator;
}

// The new navigator is built before the old one is given up, so a failure keeps the old one in
// use. An open bar passes its expanded state on.
void CPageNaviBar::CreateNavigator(int chapterMode) {
  CPageNavigator* nav = MakeNavigator(chapterMode);
  if (!nav) return;
  RetireNavigator(m_pNavigator);
  m_pNavigator = nav;
  if (m_bExpanded) m_pNavigator->SetSelected(1, 1);
}

// The label moves along, but m_nNavigatorY is computed only in UpdateCounter, which has to run
// again before the expanded navigator follows.
int CPageNaviBar::SetPosition(int x, int y) {
  const int r = CWidget::SetPosition(x, y);
  if (m_pLabel) m_pLabel->SetPosition(m_nX, m_nY);
  return r;
}

int CPageNaviBar::SetSize(int cx, int cy) {
  const int r = CWidget::SetSize(cx, cy);
  if (m_pLabel) m_pLabel->SetSize(UiMetrics().m_nLen50b, m_nHeight);
  return r;
}

void CPageNaviBar::UpdateCounter() {
  char16_t text[40];
  // The page is counted from 0 and shown from 1: page 2 of 10 reads "3/10". Two numbers limited to
  // 16 characters each and the slash fit in the 40.
  int k = FormatDecimal(text, 16, m_nCurrentPage + 1);
  text[k++] = u'/';
  FormatDecimal(text + k, 16, m_nPageCount);
  if (m_pLabel) {
    m_pLabel->SetText(text);
    m_pLabel->SetHiTextColorIndex(147);
  }
  if (!m_pNavigator) return;
  m_pNavigator->SetPageCount(m_nPageCount);
  m_pNavigator->SetCurrentPage(m_nCurrentPage + 1);
  m_pNavigator->SetWidth(m_nWidth);
  // The navigator stands on the bar's bottom edge and may rise above its top: a bar at 400 with
  // height 40 and a navigator 120 high give 320.
  m_nNavigatorY = m_nY + m_nHeight - m_pNavigator->GetHeight();
}

void CPageNaviBar::EnableButton(int code) {
  if (m_pNavigator) m_pNavigator->EnableButton(code);
}

// The navigator is replaced first, so the button states below go to the new one. All buttons are
// turned off before the permitted ones are turned on, and UpdateCounter comes last to pass on the
// new count and page.
void CPageNaviBar::ShowPages(int count, int current, int first, int previous, int next, int last) {
  CreateNavigator(0);
  SetPageCount(count);
  SetCurrentPage(current);
  DisableButtons();
  if (first) EnableButton(EPageCmd_First);
  if (previous) EnableButton(EPageCmd_Prev);
  if (next) EnableButton(EPageCmd_Next);
  if (last) EnableButton(EPageCmd_Last);
  SetExtraButton(nullptr);
  UpdateCounter();
}

void CPageNaviBar::DisableButtons() {
  if (m_pNavigator) m_pNavigator->DisableButtons();
}

void CPageNaviBar::SetExpanded(int flag) {
  if (!m_pNavigator) return;
  m_bExpanded = flag ? 1 : 0;
  m_pNavigator->SetSelected(m_bExpanded, 1);
}

// Null removes the button, and any other caption reuses the one already there. The position is
// worked out after the images are set, from the size the button has then.
void CPageNaviBar::SetExtraButton(const char16_t* caption) {
  if (!caption) {
    delete m_pExtraButton;
    m_pExtraButton = nullptr;
    return;
  }
  if (!m_pExtraButton) m_pExtraButton = CreateImageButton(m_pFrame, this, nullptr);
  if (!m_pExtraButton) return;
  m_pExtraButton->SetCaption(caption);
  m_pExtraButton->SetImages(u"\\Control\\button_32.png", u"\\Control\\button_31.png");
  const int gap = UiMetrics().m_nLen3a;
  m_pExtraButton->SetPosition(m_nX + m_nWidth - m_pExtraButton->GetWidth() - gap,
                              m_nY + m_nHeight - m_pExtraButton->GetHeight() - gap);
  m_pExtraButton->SetListener(this);
}

void CPageNaviBar::OnDraw() {
  if (!m_pEngine) return;
  if (!m_bExpanded) {
    if (m_pLabel) {
      m_pEngine->FillRect(m_pLabel->GetLeft(), m_pLabel->GetTop(), m_pLabel->GetRight(), m_pLabel->GetBottom(),
                          GetPaletteColor(146));
      m_pLabel->Paint();
    }
    if (m_pExtraButton) m_pExtraButton->Paint();
    return;
  }
  m_pEngine->FillRect(m_nX, m_nNavigatorY, m_nX + m_nWidth, m_nY + m_nHeight, GetPaletteColor(45));
  if (m_pNavigator) {
    // The count covers drawing as well, so a navigator replaced during this call is parked; OnPen
    // or the destructor frees it later.
    ++m_nNavigatorCalls;
    m_pNavigator->DrawSelected(m_nX, m_nNavigatorY, m_pEngine, m_nWidth);
    --m_nNavigatorCalls;
  }
}

int CPageNaviBar::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible || !m_bPenEnabled) return 0;
  SetPenState(action);
  return OnPen(action, x, y);
}

// While expanded, the bar handles each pen event, inside or not, so nothing else reacts under the
// open navigator. While collapsed, a press is claimed but only the release opens it.
int CPageNaviBar::OnPen(int action, int x, int y) {
  if (m_bExpanded) {
    if (m_pNavigator) {
      ++m_nNavigatorCalls;
      m_pNavigator->OnPen(action, x - m_nX, y - m_nNavigatorY);
      // A press can run through OnNotify to the owner and back into ShowPages, which retires the
      // navigator that is still handling it. Once the outermost call has returned, the parked ones
      // can be deleted.
      if (--m_nNavigatorCalls == 0) m_retired.DeleteAll<CPageNavigator>();
    }
    const bool inside = x >= m_nX && x <= m_nX + m_nWidth && y >= m_nNavigatorY && y <= m_nY + m_nHeight;
    if (inside || action != EPenAction_Up) return EResult_Handled;
    // A release outside the navigator folds it away.
    m_bExpanded = 0;
    if (m_pNavigator) m_pNavigator->SetSelected(0, 1);
    return EResult_Handled;
  }
  // The extra button lies on the bar, so it is asked first; otherwise its release would expand the
  // navigator.
  if (m_pExtraButton && m_pExtraButton->IsVisible() && m_pExtraButton->IsPenEnabled() &&
      m_pExtraButton->OnPenEvent(action, x, y) == EResult_Handled)
    return EResult_Handled;
  const bool inside = HitTest(tagUiPoint{x, y});
  if (inside && action == EPenAction_Up) {
    SetExpanded(1);
    return EResult_Handled;
  }
  if (inside && action == EPenAction_Down) return EResult_Handled;
  return 0;
}

void CPageNaviBar::SendCommand(int kind, int first, int second, int userFlag) {
  if (!m_pCommandListener) return;
  tagCommandEvent event{};
  event.kind = static_cast<uint16_t>(kind);
  event.first = static_cast<int16_t>(first);
  event.second = static_cast<int16_t>(second);
  event.value = 0;
  event.userFlag = userFlag;
  m_pCommandListener->OnCommandEvent(this, event);
}

int CPageNaviBar::OnNotify(CWidget*, int, int code, intptr_t value) {
  const int p = m_nCurrentPage, n = m_nPageCount;
  // A typed page that CheckTypedPage turns down sends no command and leaves the navigator open for
  // another try.
  if (code == EPageCmd_Go && CheckTypedPage(m_pFrame, static_cast<int>(value), p, n) <= 0) return EResult_Handled;
  const int page = PageForCommand(code, static_cast<int>(value), p, n);
  // The owner refreshes the bar from here (it may replace the navigator, which then waits until the
  // press that got us here is over).
  SendCommand(code, 0, page, 0);
  m_bExpanded = 0;
  // The pointer is read again after the command, since the owner may have put in a new navigator
  // that took over the expanded state.
  if (m_pNavigator) m_pNavigator->SetSelected(0, 1);
  return EResult_Handled;
}

int CPageNaviBar::OnEditDone(CWidget* sender) {
  // Only the extra button sends command 10; other senders are answered as handled without a
  // command.
  if (sender && sender == m_pExtraButton && m_pCommandListener) SendCommand(10, 0, 0, 0);
  return EResult_Handled;
}

int CPageNaviBar::OnMenuChoice(CListCtrl*, int, intptr_t value, CListItem*) {
  // The chosen value travels in first, and the user flag of 1 sets it apart from the commands of
  // OnNotify and OnEditDone, which send 0.
  SendCommand(0, static_cast<int>(value), -1, 1);
  return EResult_Handled;
}
