// The tap-to-edit field and its input dialog: placement by screen class, the page-number check with
// its timed message, the popup membership of the dialog and the value drawing (plain, cut with an
// ellipsis, or scrolling while focused).
#include "ui/controls/tap_edit_field.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/app_services.h"
#include "ui/framework/container_widget.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/input_method_bar.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/text_layout.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Shows a value in a frame and, on a tap, opens a dialog whose text replaces that value. The field
// owns one dialog, made in Init and reused: OpenDialog places it, registers the field as listener
// and calls Setup, which prepares the native edit and shows everything. A tap on a soft key ends
// in Close, which hides the dialog and reports to OnInputResult; the left result reads the text
// back into SetValue. While shown, the dialog sits in the popup list of one page, remembered in
// m_pHostPage, so that it can later leave that same list.
int Scaled(int n) { return static_cast<int>(static_cast<float>(n) * UiMetrics().m_fScale); }

}  // namespace

// ---- CInputDialog ---------------------------------------------------------------------------------

CInputDialog::CInputDialog()
    : m_pBackground(nullptr), m_pEdit(nullptr), m_pFont(nullptr), m_nWidth2(0), m_bMessageOnly(0), m_bMultiLine(0),
      m_nMode(0), m_nKeptValue(0), m_pPrompt(nullptr), m_pText(nullptr), m_nMaxValue(0), m_pInputListener(nullptr),
      m_pHostPage(nullptr) {}

// Leaves the popup list first, so that the page keeps no pointer to a deleted dialog. The font
// came from the cache and goes back to it instead of being deleted.
CInputDialog::~CInputDialog() {
  if (m_pHostPage) m_pHostPage->GetPopupList()->Remove(this);
  m_pHostPage = nullptr;
  delete m_pEdit;
  delete m_pPrompt;
  delete m_pText;
  if (m_pFont) ReleaseCachedFont(m_pFont);
}

// Must run before the dialog is used: until the strings and the font exist, SetPrompt and DrawBody
// return without effect and GetText gives null.
void CInputDialog::Init(CAppFrame* frame) {
  Create(frame, 0);
  m_pFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
  m_pPrompt = CWideString::Create();
  m_pText = CWideString::Create();
  SetTitle(u"输入对话框");
  m_nTitleTextColor = 0x5b1b03;
  m_nLabelColor = GetPaletteColor(163);
  SetSoftKeyLabels(u"确定", u"取消");
  m_pBackground = frame ? frame->LoadImage(u"\\messageBox.png") : nullptr;
  // The background image alone decides the dialog's size; if it cannot be loaded the size is 0 by
  // 0. The position set below is only a start, as CTapEditField::OpenDialog places the dialog
  // again on each opening.
  int w = m_pBackground ? m_pBackground->m_nWidth : 0;
  int h = m_pBackground ? m_pBackground->m_nHeight : 0;
  SetSize(w, h);
  int sw = frame ? frame->GetScreenWidth() : 0, sh = frame ? frame->GetScreenHeight() : 0;
  SetPosition((sw - w) / 2, sh - h);
}

void CInputDialog::SetPrompt(const char16_t* text) {
  if (m_pPrompt && text) m_pPrompt->Assign(text, -1);
}

// The dialog must already be in its final position, because the edit's rectangle is worked out
// here from m_nX and the body rectangle. In message-only mode no edit is made and DrawBody shows
// the text itself.
void CInputDialog::Setup(int maxLength, int width, int mode, const char16_t* initialText, intptr_t keptValue,
                         int messageOnly, int multiLine) {
  m_bMessageOnly = messageOnly;
  m_bMultiLine = multiLine;
  m_nMode = mode;
  m_nKeptValue = keptValue;
  m_nWidth2 = width;
  if (m_pText) m_pText->Assign(initialText ? initialText : u"", -1);
  if (!messageOnly) {
    // The edit is created once and kept, so its digit or text kind and its multi-line style come
    // from the call that created it. Later calls change its limit, rectangle and text.
    if (!m_pEdit)
      m_pEdit = CEditBox::Create(m_pFrame ? m_pFrame->GetWindow() : nullptr,
                                 mode == EInputMode_PageNumber ? EEdit_Digits : EEdit_Text, 0, maxLength, multiLine);
    if (m_pEdit) {
      m_pEdit->SetLimitText(maxLength);
      tagUiRect body;
      GetBodyRect(&body);
      const int fh = UiFontHeight(m_pFont);
      if (!multiLine) {
        int h = fh + Scaled(4);
        // Centres the edit in the dialog: with m_nX 10, m_nWidth 240 and width 160, left is 10 +
        // 40 = 50 and the right edge is 210.
        int left = m_nX + (m_nWidth - width) / 2;
        int top = body.top + fh / 2 + Scaled(40);
        m_pEdit->SetRect(left, top, left + width, top + h);
      } else {
        m_pEdit->SetRect(body.left + 2, body.top + fh / 2, body.right - 2, body.bottom - 2);
      }
      m_pEdit->SetText(m_pText && m_pText->m_pText ? m_pText->m_pText : u"");
      m_pEdit->Show(1);
      m_pEdit->SetFocus(1);
    }
  }
  // Comes last because showing the dialog also shows the edit and the input bar, so the edit has
  // to exist by now.
  SetVisible(1);
}

// Refreshes m_pText from the native edit and returns that string, which the dialog still owns. If
// the buffer cannot be allocated, the text stored earlier is returned. The buffer starts zeroed
// and has two spare characters, so the copy is terminated.
const char16_t* CInputDialog::GetText() {
  if (!m_pText) return nullptr;
  if (m_pEdit) {
    int n = m_pEdit->GetTextLength();
    char16_t* buffer = new (std::nothrow) char16_t[static_cast<size_t>(n) + 2]();
    if (buffer) {
      m_pEdit->GetText(buffer, n + 2);
      m_pText->Assign(buffer, -1);
      delete[] buffer;
    }
  }
  return m_pText->m_pText;
}

void CInputDialog::HideEditAndBar() {
  if (m_pEdit) {
    m_pEdit->SetFocus(0);
    m_pEdit->Show(0);
  }
  if (CInputMethodBar* bar = UiGetImeBar())
    if (bar->IsVisible()) bar->SetVisible(0);
}

void CInputDialog::ShowEditAndBar() {
  if (m_pEdit) m_pEdit->Show(1);
  if (CInputMethodBar* bar = UiGetImeBar())
    if (!bar->IsVisible()) bar->SetVisible(1);
}

// Ties visibility to popup membership: showing joins the current page's list, hiding leaves the
// list that was joined. Without a frame, or while it is closing, the lists, the edit and the input
// bar are left alone and only the base class state changes.
int CInputDialog::SetVisible(int flag) {
  if (m_pFrame && !m_pFrame->IsClosing()) {
    if (!flag) {
      // Leaves the list of the page it joined, even when another page is current by now.
      if (m_pHostPage) m_pHostPage->GetPopupList()->Remove(this);
      m_pHostPage = nullptr;
      HideEditAndBar();
    } else {
      CPageManager* pm = m_pFrame->GetPageManager();
      CContainerWidget* page = pm ? pm->GetCurrentPage() : nullptr;
      // Showing the dialog again on the same page skips the list work. On a new page it leaves the
      // old list first, so it is never a popup of two pages at once.
      if (page && page != m_pHostPage) {
        if (m_pHostPage) m_pHostPage->GetPopupList()->Remove(this);
        CPtrArray* list = page->GetPopupList();
        bool present = false;
        // The list is searched before adding, since a second entry would survive the single Remove
        // done on hiding.
        for (int i = 0; i < list->m_nCount; ++i) present |= list->m_ppData[i] == this;
        if (!present) list->Add(this);
        m_pHostPage = page;
      }
      ShowEditAndBar();
    }
  }
  return CWidget::SetVisible(flag);
}

// Accepts plain digits without a leading zero, from 1 to m_nMaxValue. With a maximum of 120, "120"
// passes while "121", "012", "1a" and empty text fail. The maximum starts at 0, so no number
// passes until SetMaxValue is called.
int CInputDialog::IsValidPageNumber(const char16_t* text) const {
  if (!text || !text[0] || text[0] == u'0') return 0;
  long long value = 0;
  for (const char16_t* p = text; *p; ++p) {
    if (*p < u'0' || *p > u'9') return 0;
    value = value * 10 + (*p - u'0');
    // Checked after each digit, so value is at most 2147483647 before the next multiplication by
    // 10 and the long long cannot overflow, however long the text is.
    if (value > 0x7FFFFFFF) return 0;
  }
  return value > 0 && value <= m_nMaxValue ? 1 : 0;
}

void CInputDialog::Close(int result) {
  SetVisible(0);
  // SetVisible skips hiding the edit and the bar when the frame is absent or closing, so they are
  // hidden here in that case too.
  HideEditAndBar();
  if (m_pInputListener) m_pInputListener->OnInputResult(this, result);
}

// Only the release of the pen acts. A tap on a labelled half of the soft key bar closes the dialog
// or checks the number; other releases go to the input method bar if there is one.
int CInputDialog::OnPen(int action, int x, int y) {
  if (action != EPenAction_Up) return 0;
  tagUiRect bar;
  GetSoftKeyBarRect(&bar);
  const bool onBar = (m_pLeftLabel || m_pRightLabel) && x >= bar.left && x <= bar.right && y >= bar.top &&
                     y <= bar.bottom;
  // The middle column belongs to the right key: for a bar from 0 to 240, x 119 is left and x 120
  // is right.
  const int middle = (bar.left + bar.right) / 2;
  if (onBar && x < middle && m_pLeftLabel) {
    if (m_nMode == EInputMode_PageNumber && !IsValidPageNumber(GetText())) {
      // The edit and the bar make way for the message, but the dialog is not closed and its
      // listener hears nothing. The message answers to OnDialogResult, which brings them back,
      // after 3000 ms at the latest by timeout.
      HideEditAndBar();
      UiShowTimedMessage(m_pFrame, this, nullptr, u"请输入正确页码", nullptr, nullptr, 3000);
      return EResult_Handled;
    }
    Close(EDlg_Left);
    return EResult_Handled;
  }
  if (onBar && x >= middle && m_pRightLabel) {
    Close(EDlg_Right);
    return EResult_Handled;
  }
  if (CInputMethodBar* ime = UiGetImeBar()) return ime->OnPen(action, x, y);
  return 0;
}

void CInputDialog::OnDialogResult(CWidget*, int result) {
  if (result == EDlg_Left || result == EDlg_TimedOut) {
    SetVisible(1);
    // Hiding the edit for the message also took its focus, and SetVisible does not give it back.
    if (m_pEdit) m_pEdit->SetFocus(1);
  } else if (result == EDlg_Right) {
    SetVisible(0);
  }
}

void CInputDialog::DrawBody(int left, int top, int right, int bottom) {
  if (!m_pEngine || !m_pFont || !m_pPrompt) return;
  const int fh = UiFontHeight(m_pFont);
  const int centre = (left + right) / 2;
  m_pEngine->SetAlignStyle(4 | 8);
  const char16_t* prompt = m_pPrompt->m_pText ? m_pPrompt->m_pText : u"";
  if (m_bMessageOnly) {
    // Centres two lines with a scaled gap of 6 in the body. For a height of 100, a font height of
    // 20 and scale 1, y is (100 - 46) / 2 = 27 and the second line starts at 53.
    int y = top + (bottom - top - 2 * fh - Scaled(6)) / 2;
    m_pEngine->DrawString(centre, y, GetPaletteColor(0), m_pFont->GetFontHandle(), prompt, -1);
    const char16_t* text = m_pText && m_pText->m_pText ? m_pText->m_pText : u"";
    m_pEngine->DrawString(centre, y + fh + Scaled(6), GetPaletteColor(0), m_pFont->GetFontHandle(), text, -1);
  } else {
    const tagScreenMetrics& m = UiMetrics();
    int y = m_bMultiLine ? top - m.m_nLen4a - m.m_nLen20a + 2 : top + Scaled(20);
    m_pEngine->DrawString(centre, y, GetPaletteColor(162), m_pFont->GetFontHandle(), prompt, -1);
  }
  UiResetAlign(m_pEngine);
}

void CInputDialog::OnDraw() {
  if (!m_pEngine || !m_bVisible) return;
  // The background goes first and the input bar last, so that each later layer covers the one
  // before.
  if (m_pBackground) m_pEngine->DrawTransImage(m_nX + (m_nWidth - m_pBackground->m_nWidth) / 2, m_nY, m_pBackground, 0);
  CTitledBox::OnDraw();
  UiPaintImeBar();
}

// ---- CTapEditField --------------------------------------------------------------------------------

CTapEditField::CTapEditField()
    : m_pValue(nullptr), m_pPrompt(nullptr), m_nMaxLength(0), m_pDialog(nullptr), m_nEditMode(EInputMode_Text),
      m_bMultiLine(0), m_pFont(nullptr), m_pLayout(nullptr), m_nTextWidth(0), m_nTextColor(0) {}

CTapEditField::~CTapEditField() {
  if (m_pDialog) {
    // The listener is cleared before hiding, so the dialog holds no pointer to a field that is
    // going away. Hiding takes it off the popup list and puts the input bar away before it is
    // deleted.
    m_pDialog->SetInputListener(nullptr);
    m_pDialog->SetVisible(0);
  }
  delete m_pDialog;
  delete m_pValue;
  delete m_pPrompt;
  delete m_pLayout;
  if (m_pFont) ReleaseCachedFont(m_pFont);
}

void CTapEditField::Init(CAppFrame* frame) {
  Create(frame, 1);
  m_pValue = CWideString::Create();
  m_pPrompt = CWideString::CreateFrom(u"请输入:", -1);
  m_nMaxLength = UiMetrics().m_nLen10b;
  m_pFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
  m_pDialog = new (std::nothrow) CInputDialog();
  if (m_pDialog) {
    m_pDialog->Init(frame);
    m_pDialog->SetColors(0xdbe6fa, 0xecf3fd, 0xecf3fd);
    m_pDialog->SetCanFocus(1);
  }
}

CTapEditField* CreateTapEditField(CAppFrame* frame) {
  CTapEditField* f = new (std::nothrow) CTapEditField();
  if (!f) return nullptr;
  f->Init(frame);
  return f;
}

// Null counts as empty text. The wrapped lines are built only here, so the multi-line flag and the
// field's width must be set beforehand. The text width is measured once here for OnDraw to choose
// its way of drawing.
void CTapEditField::SetValue(const char16_t* text) {
  if (!m_pValue) return;
  m_pValue->Assign(text ? text : u"", -1);
  if (m_bMultiLine) {
    delete m_pLayout;
    m_pLayout = CTextLayout::Create();
    if (m_pLayout) {
      m_pLayout->SetFont(m_pFont);
      m_pLayout->SetWidth(m_nWidth - 4);
      m_pLayout->SetText(m_pValue->m_pText);
    }
  }
  m_nTextWidth = UiTextWidth(m_pFont, m_pValue->m_pText);
}

const char16_t* CTapEditField::GetValue() const { return m_pValue && m_pValue->m_pText ? m_pValue->m_pText : u""; }

void CTapEditField::SetPrompt(const char16_t* text) {
  if (m_pPrompt && text) m_pPrompt->Assign(text, -1);
}

void CTapEditField::SetMaxValue(int n) {
  if (m_pDialog) m_pDialog->SetMaxValue(n);
}

void CTapEditField::HideDialog() {
  if (!m_pDialog) return;
  m_pDialog->SetVisible(0);
  m_pDialog->SetFocus(0);
}

int CTapEditField::SetFocus(int flag) {
  int had = m_bFocus;
  if (!flag) HideDialog();
  m_nTextColor = had ? 0 : 2;
  return CWidget::SetFocus(flag);
}

// Places the dialog by exact screen size: bottom centre at 320 by 240, bottom left at 360 by 640,
// otherwise below the height of the tab image, or at the top without it. A 300 by 150 dialog on
// 320 by 240 lands at (10, 90).
void CTapEditField::OpenDialog() {
  if (!m_pDialog || !m_pFrame) return;
  const int sw = m_pFrame->GetScreenWidth(), sh = m_pFrame->GetScreenHeight();
  const int w = m_pDialog->GetWidth(), h = m_pDialog->GetHeight();
  if (sw == 320 && sh == 240) {
    m_pDialog->SetPosition((sw - w) / 2, sh - h);
  } else if (sw == 360 && sh == 640) {
    m_pDialog->SetPosition(0, sh - h);
  } else {
    COrvoImage* tab = m_pFrame->LoadImage(u"\\control\\TopTabSel.png");
    m_pDialog->SetPosition((sw - w) / 2, tab ? tab->m_nHeight : 0);
  }
  m_pDialog->SetPrompt(m_pPrompt ? m_pPrompt->m_pText : nullptr);
  m_pDialog->SetSoftKeyLabels(u"确定", u"取消");
  m_pDialog->SetInputListener(this);
  // The edit opens empty each time; the field's present value is not passed in.
  m_pDialog->Setup(m_nMaxLength, UiMetrics().m_nLen80a, m_nEditMode, u"", 0, 0, m_bMultiLine);
}

// Only the left result changes the value; any other leaves it as it was. GetText still works
// although Close has hidden the dialog, because the edit lives on until the dialog is deleted.
void CTapEditField::OnInputResult(CInputDialog* dialog, int result) {
  if (!dialog) return;
  if (result == EDlg_Left) {
    const char16_t* text = dialog->GetText();
    if (text) SetValue(text);
  }
  dialog->SetFocus(0);
  dialog->SetVisible(0);
}

// Presses and moves inside the field are claimed without effect, and the release opens the dialog.
// The edges count as inside.
int CTapEditField::OnPen(int action, int x, int y) {
  if (!m_bPenEnabled) return 0;
  if (x < m_nX || x > m_nX + m_nWidth || y < m_nY || y > m_nY + m_nHeight) return 0;
  if (action == EPenAction_Up) OpenDialog();
  return EResult_Handled;
}

void CTapEditField::OnDraw() {
  if (!m_pEngine || !m_pFont) return;
  const tagScreenMetrics& m = UiMetrics();
  const int g = m.m_nLen1b;
  m_pEngine->DrawRect(m_nX - g, m_nY - g, m_nX + m_nWidth + g, m_nY + m_nHeight + g, GetPaletteColor(m_bFocus ? 33 : 30),
                      1);
  const char16_t* text = GetValue();
  int x = m_nX + m.m_nLen2c;
  // Text narrower than the field is centred on top of the left padding: width 200 and text 80 add
  // 60. When the text is as wide or wider, the difference is below 1 and x stays at the padding.
  if ((m_nWidth - m_nTextWidth) / 2 >= 1) x += (m_nWidth - m_nTextWidth) / 2;
  const int middle = m_nY + m_nHeight / 2;
  const uint32_t colour = GetPaletteColor(m_nTextColor);
  m_pEngine->SetAlignStyle(1 | 32);
  if (m_bMultiLine && m_pLayout) {
    const int fh = UiFontHeight(m_pFont);
    int y = middle;
    // Lines start at the middle and stop before one would pass the bottom edge. With m_nY 0,
    // height 60 and font height 16, the first is at 30 and the next, at 48, would end at 64 and is
    // left out.
    for (int i = 0; i < m_pLayout->GetLineCount() && y + fh <= m_nY + m_nHeight; ++i, y += fh + 2) {
      const CWideString* line = m_pLayout->GetLine(i);
      if (line && line->m_pText) m_pEngine->DrawString(x, y, colour, m_pFont->GetFontHandle(), line->m_pText, -1);
    }
  } else if (m_nTextWidth < m_nWidth - 4) {
    m_pEngine->DrawString(x, middle, colour, m_pFont->GetFontHandle(), text, -1);
  } else if (!m_bFocus) {
    const char16_t* cut = COrvoGfxEngine::EllipsisString(text, -1, m_pFont, m_nWidth - 4);
    if (cut) m_pEngine->DrawString(x, middle, colour, m_pFont->GetFontHandle(), cut, -1);
  } else {
    // Marquee: the engine keeps the scroll position and raises its changed flag, so the frame ticks on.
    // It draws with the align style in force, which already centres the text on the middle.
    m_pEngine->DrawScrollString(2, 3, x, middle, colour, m_pFont->GetFontHandle(), text, m_nX + m_nWidth - 2);
  }
  m_pEngine->ResetAlignStyle();
}
