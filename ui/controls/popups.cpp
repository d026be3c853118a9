// Picture frame and picture holder bases, the toast and the loading indicator.
#include "ui/controls/popups.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/container_widget.h"
#include "ui/controls/control_support.h"
#include "ui/controls/labels.h"
#include "ui/controls/multiline_label.h"
#include "ui/framework/page_manager.h"
#include "ui/controls/push_button.h"
#include "ui/controls/quick_tips.h"
#include "ui/framework/app_services.h"
#include "ui/framework/ui_metrics.h"

// Shows picture-based popups and keeps the page and the frame informed of them. A shown popup
// joins the current page's popup list once, and hiding or destroying it takes it off again;
// CPictureFrame is also put on the frame's modal stack, CPictureHolder is not. The toast adds a
// time-out, the loading indicator an animation and a cancel button, and CPopupWindow a tips panel
// over its picture. Setting the picture gives a popup its size, and parts inside are placed from
// its position and size, so picture and position must be set before them.
void JoinPagePopupList(CWidget* popup) {
  CAppFrame* frame = popup ? popup->GetFrame() : nullptr;
  CPageManager* manager = frame ? frame->GetPageManager() : nullptr;
  CContainerWidget* page = manager ? manager->GetCurrentPage() : nullptr;
  if (page && page->GetPopupList()->Find(popup) < 0) page->GetPopupList()->Add(popup);
}

// Runs on hiding and again from the destructors, so it must cope with a popup that has already
// left. A page still listing a deleted popup would hold a dangling pointer.
void LeavePagePopupLists(CWidget* popup) {
  CAppFrame* frame = popup ? popup->GetFrame() : nullptr;
  CPageManager* manager = frame ? frame->GetPageManager() : nullptr;
  if (!manager) return;
  // The page may have changed since the popup joined: leave every page that can still be shown.
  if (CContainerWidget* page = manager->GetCurrentPage()) page->GetPopupList()->Remove(popup);
  for (int i = 0; i < manager->GetStackCount(); ++i)
    if (CContainerWidget* page = manager->GetStackPage(i)) page->GetPopupList()->Remove(popup);
  if (CContainerWidget* home = manager->GetHomePage()) home->GetPopupList()->Remove(popup);
}

namespace {

// The label starts with no size and no text; callers place it and must check for null.
CTextLabel* MakeMessageLabel(CAppFrame* frame) {
  CTextLabel* label = CreateTextLabel(frame, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                      UiMetrics().m_nFontNormal, 0, EAnchor_HCenter | EAnchor_VCenter, 1);
  if (label) {
    label->SetCanFocus(0);
    label->SetHiTextColorIndex(9);
  }
  return label;
}

}  // namespace

// ---- CPictureFrame ----------------------------------------------------------------------------------

CPictureFrame::CPictureFrame() : m_pOwner(nullptr), m_pPicture(nullptr) {}

// The popup leaves the page lists and the modal stack before its picture goes, so neither is left
// pointing at a deleted frame.
CPictureFrame::~CPictureFrame() {
  LeavePagePopupLists(this);
  if (m_pFrame) m_pFrame->RemoveModal(this);
  delete m_pPicture;
}

// The picture control is made on the first call and reused later. The frame takes the picture's
// size but keeps its position, so callers that centre it do so afterwards.
void CPictureFrame::SetPicture(const char16_t* skinPath) {
  if (!m_pPicture) m_pPicture = CreateImageCtrl(m_pFrame, u"Pic", 0);
  if (!m_pPicture) return;
  m_pPicture->LoadImage(skinPath, 0);
  m_pPicture->FitToImage(1);
  SetSize(m_pPicture->GetWidth(), m_pPicture->GetHeight());
}

int CPictureFrame::SetPosition(int x, int y) {
  CWidget::SetPosition(x, y);
  if (m_pPicture) m_pPicture->SetPosition(m_nX, m_nY);
  return 0;
}

int CPictureFrame::SetVisible(int flag) {
  CWidget::SetVisible(flag);
  if (flag) {
    if (m_pFrame) m_pFrame->PushModal(this);
    JoinPagePopupList(this);
  } else {
    if (m_pFrame) m_pFrame->RemoveModal(this);
    LeavePagePopupLists(this);
  }
  return 0;
}

void CPictureFrame::OnDraw() {
  if (m_pPicture) m_pPicture->OnDraw();
}

// Pen events are swallowed wherever they fall, so nothing below the modal frame gets them from
// here. The release hides the application's toast, which need not be this frame.
int CPictureFrame::OnPen(int action, int, int) {
  if (action == EPenAction_Up) CToastPopup::HideAppToast();
  return EResult_Handled;
}

// ---- CPictureHolder ---------------------------------------------------------------------------------

CPictureHolder::CPictureHolder() : m_pPicture(nullptr) {}

CPictureHolder::~CPictureHolder() {
  LeavePagePopupLists(this);
  delete m_pPicture;
}

void CPictureHolder::SetPicture(const char16_t* skinPath) {
  if (!m_pPicture) m_pPicture = CreateImageCtrl(m_pFrame, u"Pic", 0);
  if (!m_pPicture) return;
  m_pPicture->LoadImage(skinPath, 0);
  m_pPicture->FitToImage(1);
  SetSize(m_pPicture->GetWidth(), m_pPicture->GetHeight());
  // Unlike CPictureFrame, the holder centres itself on each new picture: one 200 wide on a screen
  // of 320 gets x 60.
  if (m_pFrame)
    SetPosition((m_pFrame->GetScreenWidth() - m_nWidth) / 2, (m_pFrame->GetScreenHeight() - m_nHeight) / 2);
}

// Stretches the height alone and keeps width and top left corner: 200 by 100 fitted to 150 becomes
// 200 by 150, growing downwards. If no variant of exactly that height comes back, the old picture
// and size stay.
void CPictureHolder::FitPictureHeight(int height) {
  if (!m_pPicture || !m_pFrame || height <= 0) return;
  COrvoImage* image = m_pPicture->GetImage();
  if (!image || image->Width() <= 0 || image->Height() == height) return;
  COrvoImage* fitted = m_pFrame->GetImageVariant(image, EImage_Scale, image->Width(), height);
  if (!fitted || fitted->Height() != height) return;
  m_pPicture->SetImage(fitted, 0);
  SetSize(fitted->Width(), fitted->Height());
  SetPosition(m_nX, m_nY);
}

int CPictureHolder::SetPosition(int x, int y) {
  CWidget::SetPosition(x, y);
  if (m_pPicture) m_pPicture->SetPosition(m_nX, m_nY);
  return 0;
}

int CPictureHolder::SetVisible(int flag) {
  CWidget::SetVisible(flag);
  if (flag) JoinPagePopupList(this);
  else LeavePagePopupLists(this);
  return 0;
}

void CPictureHolder::OnDraw() {
  if (m_pPicture) m_pPicture->OnDraw();
}

// ---- CToastPopup ------------------------------------------------------------------------------------

namespace {
// The toast created last, not owned. The destructor clears it, so HideAppToast finds null instead
// of a deleted toast.
CToastPopup* g_appToast = nullptr;
}

CToastPopup::CToastPopup() : m_pTimer(nullptr), m_pIcon(nullptr), m_pLabel(nullptr) {}

CToastPopup::~CToastPopup() {
  // Goes first so that no time-out can look up a toast that is being destroyed.
  StopTimer();
  delete m_pIcon;
  delete m_pLabel;
  if (g_appToast == this) g_appToast = nullptr;
}

// A new toast takes over as the application's toast. An earlier one is not deleted and still hides
// itself through the other branch of OnTimeout.
CToastPopup* CreateToastPopup(CAppFrame* frame) {
  CToastPopup* toast = new (std::nothrow) CToastPopup();
  if (!toast) return nullptr;
  toast->Create(frame, 1);
  g_appToast = toast;
  return toast;
}

void SetUpAppToast(CToastPopup* toast) {
  if (!toast || !toast->GetFrame()) return;
  CAppFrame* frame = toast->GetFrame();
  toast->SetCanFocus(1);
  // The picture comes first because the centring below uses the size it gives.
  toast->SetPicture(u"\\loading.png");
  toast->SetPosition((frame->GetScreenWidth() - toast->GetWidth()) / 2,
                     (frame->GetScreenHeight() - toast->GetHeight()) / 2);
}

CToastPopup* CToastPopup::GetAppToast() { return g_appToast; }

void CToastPopup::HideAppToast() {
  CToastPopup* toast = g_appToast;
  if (!toast) return;
  toast->SetVisible(0);
  if (CAppFrame* frame = toast->GetFrame()) UiSendMessage(frame->GetWindow(), EUiMsg_Refresh, 0, 0);
}

// The id is unregistered while the timer still exists to supply it. Clearing the pointer makes a
// second call harmless, which OnTimeout relies on: it stops the timer, and hiding the toast then
// stops it again.
void CToastPopup::StopTimer() {
  if (!m_pTimer) return;
  UnregisterTimerTarget(m_pTimer->GetId());
  m_pTimer->Stop();
  delete m_pTimer;
  m_pTimer = nullptr;
}

// The callback receives only an id, so the toast is found through the registered targets; null
// means it was stopped meanwhile. The application's toast goes through HideAppToast, which also
// sends the refresh message.
void CToastPopup::OnTimeout(UiWindow*, uint32_t, UiTimerId id, uint32_t) {
  CToastPopup* toast = static_cast<CToastPopup*>(FindTimerTarget(id));
  if (!toast) return;
  toast->StopTimer();
  if (toast == g_appToast) {
    HideAppToast();
  } else {
    toast->SetVisible(0);
  }
}

// Fills and lays out the toast but doesn't show it; SetVisible does that. With the toast at x 60
// and 200 wide, a margin of 10 and an icon 30 wide, the text starts at 100 and gets the remaining
// 160.
void CToastPopup::ShowImageAndText(const char16_t* text, const char16_t* iconPath) {
  const auto& m = UiMetrics();
  if (!m_pLabel) m_pLabel = MakeMessageLabel(m_pFrame);
  if (!m_pIcon) m_pIcon = CreateImageCtrl(m_pFrame, u"Pic", 0);
  int x = m_nX + m.m_nLen10b;
  if (iconPath && m_pIcon) {
    m_pIcon->LoadImage(iconPath, 0);
    m_pIcon->FitToImage(1);
    m_pIcon->SetPosition(x, m_nY + (m_nHeight - m_pIcon->GetHeight()) / 2);
    x += m_pIcon->GetWidth();
  }
  if (text && m_pLabel) {
    m_pLabel->SetPosition(x, m_nY);
    m_pLabel->SetSize(m_nX + m_nWidth - x, m_nHeight);
    m_pLabel->SetText(text);
  }
}

int CToastPopup::SetVisible(int flag) {
  CPictureFrame::SetVisible(flag);
  if (flag) {
    if (!m_pTimer) m_pTimer = new (std::nothrow) CTimer();
    if (m_pTimer) {
      // Showing a visible toast again restarts the full 3000 period. The old id is dropped before
      // the restart, and the new one is registered after Start, once the timer has it. Without a
      // timer the toast stays until it is hidden some other way.
      UnregisterTimerTarget(m_pTimer->GetId());
      m_pTimer->Stop();
      m_pTimer->Start(3000, &CToastPopup::OnTimeout);
      RegisterTimerTarget(m_pTimer->GetId(), this);
    }
  } else {
    // A toast hidden early needs its time-out no more.
    StopTimer();
  }
  return 0;
}

void CToastPopup::OnDraw() {
  CPictureFrame::OnDraw();
  if (m_pIcon) m_pIcon->OnDraw();
  if (m_pLabel) m_pLabel->OnDraw();
}

// ---- CLoadingIndicator ------------------------------------------------------------------------------

CLoadingIndicator::CLoadingIndicator() : m_pAnimation(nullptr), m_pLabel(nullptr), m_pButton(nullptr) {}

CLoadingIndicator::~CLoadingIndicator() {
  delete m_pAnimation;
  delete m_pLabel;
  delete m_pButton;
}

CLoadingIndicator* CreateLoadingIndicator(CAppFrame* frame) {
  CLoadingIndicator* indicator = new (std::nothrow) CLoadingIndicator();
  if (indicator) indicator->Init(frame);
  return indicator;
}

// Children are placed from the indicator's own position and size, so creating, setting the picture
// and centring come before them.
void CLoadingIndicator::Init(CAppFrame* frame) {
  const auto& m = UiMetrics();
  Create(frame, 1);
  SetPicture(u"\\loading.png");
  if (frame) SetPosition((frame->GetScreenWidth() - m_nWidth) / 2, (frame->GetScreenHeight() - m_nHeight) / 2);
  m_pAnimation = CreateImageCtrl(frame, u"Pic", 0);
  m_pLabel = MakeMessageLabel(frame);
  m_pButton = CreatePushButton(frame, this, nullptr);
  int animW = 0, animH = 0;
  if (m_pAnimation) {
    m_pAnimation->SetPosition(m_nX + m.m_nLen10b, m_nY + m.m_nLen5a);
    m_pAnimation->SetLoadingImage(nullptr, nullptr, 1);
    m_pAnimation->FitToImage(1);
    animW = m_pAnimation->GetWidth();
    animH = m_pAnimation->GetHeight();
  }
  // Left edge of the text: with x 60, margins of 10 and an animation 40 wide it is 120, which
  // leaves 140 of a width of 200. The label takes the animation's height, so its text is centred
  // beside it.
  const int d = m_nX + m.m_nLen10b + animW + m.m_nLen10b;
  if (m_pLabel) {
    m_pLabel->SetPosition(d, m_nY + m.m_nLen5a);
    m_pLabel->SetSize(m_nX + m_nWidth - d, animH);
    m_pLabel->SetAlignment(EAnchor_Left | EAnchor_VCenter);
    m_pLabel->SetText(u"请稍候");
  }
  if (m_pButton) {
    const int labelBottom = m_pLabel ? m_pLabel->GetBottom() : m_nY;
    const int labelH = m_pLabel ? m_pLabel->GetHeight() : 0;
    // With y 100, height 120, a label 40 high ending at 145 and a button 30 high, the offset is
    // 25: the button runs from 170 to 200, above the popup's bottom at 220.
    m_pButton->SetPosition(m_nX + (m_nWidth - m_pButton->GetWidth()) / 2,
                           labelBottom + (m_nHeight - m_pButton->GetHeight() - labelH) / 2);
    m_pButton->SetCaption(u"取消");
  }
}

int CLoadingIndicator::SetVisible(int flag) {
  if (m_pAnimation) m_pAnimation->SetVisible(flag);
  return CPictureFrame::SetVisible(flag);
}

void CLoadingIndicator::OnDraw() {
  CPictureFrame::OnDraw();
  if (m_pAnimation) m_pAnimation->OnDraw();
  if (m_pLabel) m_pLabel->OnDraw();
  if (m_pButton) m_pButton->OnDraw();
}

// The cancel button gets the event first; what it doesn't handle goes to the frame, which swallows
// it.
int CLoadingIndicator::OnPen(int action, int x, int y) {
  if (m_pButton && m_pButton->OnPenEvent(action, x, y) == EResult_Handled) return EResult_Handled;
  return CPictureFrame::OnPen(action, x, y);
}

// The owner hears of the cancel while the indicator is still shown. It must not delete the
// indicator in that call, because hiding and repainting still use it.
int CLoadingIndicator::OnEditDone(CWidget*) {
  if (m_pOwner) m_pOwner->OnDialogResult(nullptr, EDlg_Right);
  SetVisible(0);
  if (m_pFrame) UiSendMessage(m_pFrame->GetWindow(), EUiMsg_Repaint, 0, 0);
  return EResult_Handled;
}

// ---- CPopupWindow -----------------------------------------------------------------------------------

CPopupWindow::CPopupWindow() : m_pTips(nullptr), m_bCloseOnHide(0) {}

CPopupWindow::~CPopupWindow() { delete m_pTips; }

CPopupWindow* CreatePopupWindow(CAppFrame* frame, int closeOnHide) {
  CPopupWindow* window = new (std::nothrow) CPopupWindow();
  if (window) window->Init(frame, closeOnHide);
  return window;
}

void CPopupWindow::Init(CAppFrame* frame, int closeOnHide) {
  Create(frame, 1);
  SetPicture(u"\\popmessage.png");
  m_bCloseOnHide = closeOnHide;
  // A repeated call renews picture and flag but keeps the panel. The panel gets its rectangle
  // before Build, taken from the size and centred position that SetPicture has just set.
  if (m_pTips) return;
  m_pTips = CreateQuickTipsPanel(frame);
  if (!m_pTips) return;
  m_pTips->SetPopup(this);
  m_pTips->SetListRect(m_nX, m_nY, m_nWidth, m_nHeight);
  m_pTips->Build();
}

void CPopupWindow::OnDraw() {
  CPictureHolder::OnDraw();
  if (m_pTips) m_pTips->Paint();
}

int CPopupWindow::OnPen(int action, int x, int y) {
  if (m_pTips && m_pTips->OnPenEvent(action, x, y) == 1) SetVisible(0);
  // Closing waits for the release, even if the window was hidden on the press. It checks
  // visibility, not the panel's result, so a window hidden in another way is closed too.
  if (action == EPenAction_Up && !m_bVisible && m_bCloseOnHide) {
    // The application deletes the window (later, when inside an event): nothing of it is used after.
    UiClosePopup(m_pFrame, this);
  }
  return EResult_Handled;
}
