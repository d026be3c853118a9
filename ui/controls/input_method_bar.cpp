// The input-method bar: its place above the input panel, its blue fill and centred white name, and
// the switch to the next method on a pen-up.
#include "ui/controls/input_method_bar.h"

#include <cstring>
#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/ui_metrics.h"

CInputMethodBar::CInputMethodBar()
    : m_pList(nullptr), m_nCurrentIndex(0), m_pFont(nullptr), m_pCurrent(nullptr), m_aCurrentId{} {}

CInputMethodBar::~CInputMethodBar() {
  if (m_pFont) ReleaseCachedFont(m_pFont);
  m_pFont = nullptr;
  while (m_pList) {
    PalInputMethod* next = m_pList->pNext;
    delete m_pList;
    m_pList = next;
  }
  m_pCurrent = nullptr;
}

int CInputMethodBar::Init(CAppFrame* frame) {
  Create(frame, 1);
  SetCanFocus(1);
  const tagScreenMetrics& m = UiMetrics();
  m_pFont = GetCachedFont(m.m_nFontNormal, 0, 0, nullptr);
  CWidget::SetVisible(0);
  Place();
  return 1;
}

void CInputMethodBar::Place() {
  const tagScreenMetrics& m = UiMetrics();
  const int screenW = m_pFrame ? m_pFrame->GetScreenWidth() : m.m_nScreenWidth;
  const int screenH = m_pFrame ? m_pFrame->GetScreenHeight() : m.m_nScreenHeight;
  const int height = m.m_nLen5a + m.m_nLen20a;
  // The bar stands on the input panel that typing raises; without a panel of this screen's width, on
  // the bottom edge.
  int bottom = screenH;
  PalRect sip{};
  PalGetSipRect(&sip);
  if (sip.right - sip.left == screenW && sip.bottom == screenH && sip.top > height && sip.top < screenH) bottom = sip.top;
  SetPosition(m.m_nLen40, bottom - height);
  SetSize(screenW - 2 * m.m_nLen40, height);
}

CInputMethodBar* CreateInputMethodBar(CAppFrame* app) {
  CInputMethodBar* bar = new (std::nothrow) CInputMethodBar();
  if (!bar) return nullptr;
  bar->Init(app);
  return bar;
}

void CInputMethodBar::LoadMethods() {
  PalEnumInputMethods(&m_pList, &m_nCurrentIndex);
  SelectByIndex(0);
}

void CInputMethodBar::SelectByIndex(int flag) {
  if (flag || !m_pList) return;
  PalInputMethod* e = m_pList;
  for (int i = 0; i < m_nCurrentIndex && e; ++i) e = e->pNext;
  if (!e) return;
  m_pCurrent = e;
  std::memcpy(m_aCurrentId, e->clsid, 16);
}

int CInputMethodBar::SetVisible(int flag) {
  // While the bar is up the frame does not tick: typing is drawn by the window's follow-up copies.
  if (flag) Place();
  if (m_pFrame) {
    if (flag) m_pFrame->StopTimer();
    else m_pFrame->ResumeTimer();
  }
  return CWidget::SetVisible(flag);
}

void CInputMethodBar::OnDraw() {
  if (!m_bVisible || !m_pCurrent || !m_pEngine) return;
  // Both colours are GDI values: 0xff0000 is blue.
  m_pEngine->FillRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, 0xff0000);
  if (!m_pFont) return;
  m_pEngine->SetAlignStyle(4 | 32);
  m_pEngine->DrawString(m_nX + m_nWidth / 2, m_nY + m_nHeight / 2, 0xffffff, m_pFont->GetFontHandle(),
                        m_pCurrent->szName, -1);
  UiResetAlign(m_pEngine);
}

int CInputMethodBar::OnPen(int action, int x, int y) {
  if (!m_bVisible) return 0;
  if (x < m_nX || x > m_nX + m_nWidth || y < m_nY || y > m_nY + m_nHeight) return 0;
  if (action == EPenAction_Up && m_pList) {
    PalInputMethod* next = (m_pCurrent && m_pCurrent->pNext) ? m_pCurrent->pNext : m_pList;
    m_pCurrent = next;
    std::memcpy(m_aCurrentId, next->clsid, 16);
    PalSetInputMethod(m_aCurrentId);
  }
  return EResult_Handled;
}
