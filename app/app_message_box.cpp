// The shared message box: placement centred on the screen, text wrapped to the box, soft keys by pen
// and keys, and the timed form that hides itself and reports the time-out.
#include "app/app_message_box.h"

#include <vector>

#include "ui/app_frame.h"
#include "ui/font_cache.h"
#include "ui/ui_metrics.h"

namespace {

// Shows a modal box and turns a soft key, a pen tap or a time-out into one result. Show wraps and
// places the text and puts the box on the frame's modal list; keys, pen and timer all end in
// Answer, which hides the box before it tells a listener. Place and DrawBody both use WrapLines,
// so the reserved rows follow the painted lines. OnTimeout is static and takes no box from its
// arguments, so this pointer remembers the timed box, one at a time.
CAppMessageBox* g_timedBox = nullptr;

// Splits the text into lines that fit the width, breaking at CR LF and between characters.
std::vector<std::u16string> WrapLines(COrvoFont* font, const std::u16string& text, int width) {
  std::vector<std::u16string> lines;
  std::u16string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // CR is dropped and LF alone breaks, so CR LF gives one break, not two.
    if (c == u'\r') continue;
    if (c == u'\n') {
      lines.push_back(line);
      line.clear();
      continue;
    }
    std::u16string next = line + c;
    // A character wider than the box still gets a line of its own; without the empty check a blank
    // line would come before it.
    if (!line.empty() && UiTextWidth(font, next.c_str()) > width) {
      lines.push_back(line);
      line = std::u16string(1, c);
    } else {
      line = next;
    }
  }
  // Empty text still gives one line, so Place keeps a row for it; a final LF adds no blank row.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

CAppMessageBox::CAppMessageBox(CAppFrame* frame) : m_nStyle(0), m_pListener(nullptr), m_pPortalListener(nullptr) {
  Create(frame, 0);
  SetCanFocus(1);
}

CAppMessageBox::~CAppMessageBox() {
  // A tick that arrives after the box is gone must not find a pointer to it.
  if (g_timedBox == this) g_timedBox = nullptr;
}

void CAppMessageBox::SetListeners(IDialogListener* listener, IPortalDialogListener* portalListener) {
  m_pListener = listener;
  m_pPortalListener = portalListener;
}

void CAppMessageBox::Place() {
  if (!m_pFrame) return;
  const auto& m = UiMetrics();
  int sw = m_pFrame->GetScreenWidth(), sh = m_pFrame->GetScreenHeight();
  int margin = m.m_nLen20a;
  int w = sw - 2 * margin;
  int inner = w - 2 * m.m_nLen5a;
  int lines = static_cast<int>(WrapLines(m_pTitleFont, m_text, inner).size());
  int lineHeight = UiFontHeight(m_pTitleFont) + m.m_nLen4a;
  // The first two terms are the title bar height that OnDraw paints, so change both together. The
  // key bar gets room only if a label is set by now.
  int h = m.m_nLen4a + m.m_nLen20a + lines * lineHeight + 2 * m.m_nLen5a + ((m_pLeftLabel || m_pRightLabel) ? m.m_nLen20a : 0);
  if (h > sh) h = sh;
  SetSize(w, h);
  SetPosition(margin, (sh - h) / 2);
}

void CAppMessageBox::Show(const char16_t* text) {
  // A reused box must not be hidden by the time-out of its earlier showing.
  m_timer.Stop();
  m_text = text ? text : u"";
  Place();
  SetVisible(1);
  if (m_pFrame) {
    m_pFrame->PushModal(this);
    m_pFrame->SendRefreshMessage(0);
  }
}

void CAppMessageBox::OnTimeout(host::Window*, uint32_t, host::TimerId, uint32_t) {
  CAppMessageBox* box = g_timedBox;
  // Cleared before Answer, because the listener may call ShowTimed again and that new entry must
  // survive.
  g_timedBox = nullptr;
  if (box) {
    box->m_timer.Stop();
    box->Answer(EDlg_TimedOut);
  }
}

void CAppMessageBox::ShowTimed(const char16_t* text, int milliseconds) {
  // Show has to come first, since it stops the timer started below.
  Show(text);
  g_timedBox = this;
  m_timer.Start(milliseconds > 0 ? milliseconds : 1, &CAppMessageBox::OnTimeout);
}

void CAppMessageBox::Hide() {
  m_timer.Stop();
  if (g_timedBox == this) g_timedBox = nullptr;
  SetVisible(0);
  if (m_pFrame) m_pFrame->RemoveModal(this);
}

void CAppMessageBox::SetText(const char16_t* text) {
  m_text = text ? text : u"";
  if (m_bVisible) Place();
}

// Hiding first lets the listener show the box again from its callback. The box must outlive that
// callback, because m_pFrame is read afterwards.
void CAppMessageBox::Answer(int result) {
  IDialogListener* listener = m_pListener;
  IPortalDialogListener* portal = m_pPortalListener;
  Hide();
  // With both listeners set, only the dialog listener is told. The portal listener gets 4 for a
  // time-out and other results unchanged.
  if (listener) listener->OnDialogResult(this, result);
  else if (portal) portal->OnDialogResult(result == EDlg_TimedOut ? 4 : result);
  if (m_pFrame) m_pFrame->SendRefreshMessage(0);
}

void CAppMessageBox::DrawBody(int left, int top, int right, int) {
  const auto& m = UiMetrics();
  int y = top + m.m_nLen5a;
  int lineHeight = UiFontHeight(m_pTitleFont) + m.m_nLen4a;
  for (const std::u16string& line : WrapLines(m_pTitleFont, m_text, right - left - 2 * m.m_nLen5a)) {
    int x = left + m.m_nLen5a;
    if (m_nStyle == EStyle_TextOnly) x = left + (right - left - UiTextWidth(m_pTitleFont, line.c_str())) / 2;
    UiDrawString(m_pEngine, x, y, 0x3D3B35, m_pTitleFont, line.c_str());
    y += lineHeight;
  }
}

void CAppMessageBox::OnDraw() {
  if (!m_pEngine || !m_bVisible) return;
  const auto& m = UiMetrics();
  int l = m_nX, t = m_nY, r = m_nX + m_nWidth, b = m_nY + m_nHeight;
  m_pEngine->DrawFillRect(l, t, r, b, 0xF4F6FA);
  m_pEngine->DrawRect(l, t, r, b, 0x3D3B35, 1);
  DrawTitleBar(l, t, r, t + m.m_nLen4a + m.m_nLen20a);
  tagUiRect body;
  GetBodyRect(&body);
  DrawBody(body.left, body.top, body.right, body.bottom);
  if (m_pLeftLabel || m_pRightLabel) {
    tagUiRect bar;
    GetSoftKeyBarRect(&bar);
    m_pEngine->DrawFillRect(bar.left, bar.top, bar.right, bar.bottom, 0x2F3B4C);
    DrawSoftKeys();
  }
}

int CAppMessageBox::OnKeyEvent(int key, int action, int) {
  if (!m_bVisible) return 0;
  // Answering on the press would close the box with the release still to come.
  if (action != EKeyAction_Release) return EResult_Handled;
  if (key == EUiKey_Select && m_pLeftLabel) Answer(EDlg_Left);
  else if (key == EUiKey_Back && m_pRightLabel) Answer(EDlg_Right);
  return EResult_Handled;
}

int CAppMessageBox::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible) return 0;
  tagUiRect bar;
  GetSoftKeyBarRect(&bar);
  bool inBar = (m_pLeftLabel || m_pRightLabel) && x >= bar.left && x <= bar.right && y >= bar.top && y <= bar.bottom;
  // For a bar from 0 to 239 the middle is 119: x = 118 is left, 119 is right.
  int side = x < (bar.left + bar.right) / 2 ? 0 : 2;
  if (action == EPenAction_Down) {
    SetLeftPressed(inBar && side == 0 && m_pLeftLabel);
    SetRightPressed(inBar && side == 2 && m_pRightLabel);
  } else if (action == EPenAction_Up) {
    // The release point alone decides: a pen pressed on the left key and lifted on the right one
    // answers right.
    SetLeftPressed(0);
    SetRightPressed(0);
    // Each half of the key bar answers for its label.
    if (inBar && side == 0 && m_pLeftLabel) Answer(EDlg_Left);
    else if (inBar && side == 2 && m_pRightLabel) Answer(EDlg_Right);
  }
  // The box is modal: nothing under it gets the pen.
  return EResult_Handled;
}
