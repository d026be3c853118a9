// The container widget: child painting and event fan-out, the paint that stops or resumes the frame
// timer from the engine's changed flag, and placement by a skin section.
#include "ui/framework/container_widget.h"

#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/ui_metrics.h"

// Painting and input reach a page's children by walking one child array. Paint draws them through
// OnDraw and then puts the active popup and the frame's modal entries on top. Pen events and key
// releases go first to the CWidget handler and reach the children only when it returns 0.
// Placement by skin selects a section, remembers its name and then applies its geometry.
CContainerWidget::CContainerWidget(CPageManager* manager)
    : m_pChildren(UiNewPtrArray(5)), m_pPageManager(manager), m_pPrevPage(nullptr), m_bRedrawEnabled(0),
      m_nPendingWord(0), m_bTransient(1), m_szSection{}, m_pSkin(nullptr), m_nPageId(-1) {
  UiInitPtrArray(m_popups, 5);
}

CContainerWidget::~CContainerWidget() {
  UiDeletePtrArray(m_pChildren);
  m_pChildren = nullptr;
  m_title.Free();
  m_popups.RemoveAll();
}

void CContainerWidget::SetSkinSectionName(const char16_t* name) {
  int i = 0;
  if (name) {
    // At most 24 characters go into the 25-element buffer, which leaves room for the terminator: a
    // 30-character name keeps its first 24, and null leaves an empty name.
    for (; i < SECTION_NAME_MAX && name[i]; ++i) m_szSection[i] = name[i];
  }
  m_szSection[i] = 0;
}

void CContainerWidget::PaintPopupAndModals() {
  CWidget* popup = m_pPageManager ? m_pPageManager->GetActivePopup() : nullptr;
  if (popup && popup->IsVisible()) popup->Paint();
  if (m_pFrame) m_pFrame->PaintModalPages();
}

void CContainerWidget::Paint() {
  // Counts paints, even while hidden: from 2, two paints bring it to 0 and the third calls
  // OnAutoHide. A negative count is left alone.
  if (m_nAutoHide == 0) OnAutoHide();
  else if (m_nAutoHide > 0) --m_nAutoHide;
  if (!m_bVisible) return;
  // Cleared before drawing so that the test below sees only changes flagged during this paint.
  UiSetChanged(m_pEngine, 0);
  UiResetAlign(m_pEngine);
  OnDraw();
  UiResetAlign(m_pEngine);
  PaintPopupAndModals();
  if (!m_pFrame) return;
  // A paint that flags a change keeps the ticks coming; one that flags none stops the timer, so a
  // still page costs no frames.
  if (UiGetChanged(m_pEngine)) {
    if (m_pFrame->IsTimerStopped()) m_pFrame->ResumeTimer();
  } else if (!m_pFrame->IsTimerStopped()) {
    m_pFrame->StopTimer();
  }
}

void CContainerWidget::Redraw() {
  // Unlike Paint, this leaves the changed flag and timer alone and paints the children directly,
  // so an OnDraw override does not run.
  if (!m_bRedrawEnabled) return;
  UiResetAlign(m_pEngine);
  DrawBackground();
  UiResetAlign(m_pEngine);
  for (int i = 0; m_pChildren && i < m_pChildren->m_nCount; ++i) {
    CWidget* child = static_cast<CWidget*>(m_pChildren->m_ppData[i]);
    if (child) child->Paint();
  }
  PaintPopupAndModals();
}

void CContainerWidget::OnDraw() {
  for (int i = 0; m_pChildren && i < m_pChildren->m_nCount; ++i) {
    CWidget* child = static_cast<CWidget*>(m_pChildren->m_ppData[i]);
    if (child) child->Paint();
  }
}

int CContainerWidget::OnKey(int, int) { return 0; }
int CContainerWidget::OnPen(int, int, int) { return 0; }

int CContainerWidget::OnKeyEvent(int key, int action, int extra) {
  if (!m_bVisible || action != EKeyAction_Release) return 0;
  int r = CWidget::OnKeyEvent(key, action, extra);
  if (r) return r;
  // Every child is offered the release, whatever the others answered. The list is read afresh on
  // each step because a child may change it.
  for (int i = 0; m_pChildren && i < m_pChildren->m_nCount; ++i) {
    CWidget* child = static_cast<CWidget*>(m_pChildren->m_ppData[i]);
    if (child) child->OnKeyEvent(key, action, extra);
  }
  return 0;
}

int CContainerWidget::OnPenEvent(int action, int x, int y) {
  int r = CWidget::OnPenEvent(action, x, y);
  if (r) return r;
  for (int i = 0; m_pChildren && i < m_pChildren->m_nCount; ++i) {
    CWidget* child = static_cast<CWidget*>(m_pChildren->m_ppData[i]);
    // The child's answer is dropped, so the caller gets 0 even when a child acted on the pen.
    if (child) child->OnPenEvent(action, x, y);
  }
  return 0;
}

int CContainerWidget::ApplySkin(const char16_t* section, intptr_t) {
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  // The stored name changes only after the section is selected, so a failed lookup keeps the old
  // name and placement.
  if (!skin || !section || !skin->SelectSection(section)) return 0;
  SetSkinSectionName(section);
  ApplySkinGeometry(0);
  return 1;
}

int CContainerWidget::SelectSkinElement(const char* section) {
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  if (!skin || !section || !skin->SelectSectionA(section)) return 0;
  int i = 0;
  // Going through unsigned char prevents sign extension where char is signed: byte 0xE9 becomes
  // 0x00E9, not 0xFFE9.
  for (; i < SECTION_NAME_MAX && section[i]; ++i) m_szSection[i] = static_cast<unsigned char>(section[i]);
  m_szSection[i] = 0;
  ApplySkinGeometry(1);
  return 1;
}

void CContainerWidget::OnCreate() { m_pSkin = m_pFrame ? m_pFrame->GetSkin() : nullptr; }

void CContainerWidget::DrawBackground() {}
void* CContainerWidget::ContainerNoOpHook() { return this; }

void CContainerWidget::AddChild(CWidget* child) {
  if (child && m_pChildren) m_pChildren->Add(child);
}

void CContainerWidget::OnBackLinkChanged(CContainerWidget*) {}
