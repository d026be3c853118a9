// The input field: creation over a native edit box, the pending-then-editing focus cycle, the text
// buffer that grows on SetText, and its own drawing while the box is hidden.
#include "ui/controls/input_field.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/input_method_bar.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Capacity counts the terminator and is raised to at least 1, so the buffer can always hold an
// empty string, which is what it starts as. Returns null when memory runs out.
char16_t* NewBuffer(int capacity) {
  if (capacity < 1) capacity = 1;
  char16_t* p = new (std::nothrow) char16_t[static_cast<size_t>(capacity)];
  if (p) p[0] = 0;
  return p;
}

}  // namespace

CInputField::CInputField()
    : m_pFont(nullptr), m_pEdit(nullptr), m_pText(nullptr), m_nCapacity(0), m_pDisplay(nullptr), m_nFieldWidth(0),
      m_nFieldHeight(0), m_nLines(0), m_nTextTop(0), m_pWork(nullptr), m_pHint(nullptr), m_nType(0),
      m_bEditShown(0) {}

// The order matters. The pending mark goes first so that no later tick reaches a dead field, and
// the box loses its owner before the focus change so that the owner is not called back.
// SetFocus(0) still reads the box and writes the text buffers, so these are freed only afterwards.
CInputField::~CInputField() {
  if (UiGetPendingInputField() == this) UiSetPendingInputField(nullptr);
  if (m_pEdit) m_pEdit->SetOwner(nullptr);
  CInputField::SetFocus(0);
  delete m_pEdit;
  m_pEdit = nullptr;
  delete[] m_pText;
  delete[] m_pDisplay;
  delete[] m_pWork;
  delete[] m_pHint;
  if (m_pFont) ReleaseCachedFont(m_pFont);
}

// May be called again: the font and the edit box are kept, and the text buffer is replaced only by
// a larger one. The text is emptied each time.
int CInputField::Init(CAppFrame* app, const tagInputFieldParams& params, const char16_t* skinElement, int multiLine) {
  CreateFromSkin(app, skinElement, 1);
  SetCanFocus(1);
  m_nType = params.nType;
  if (!m_pFont) m_pFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
  if (!m_pEdit)
    m_pEdit = CEditBox::Create(app ? app->GetWindow() : nullptr, params.nType, params.bReadOnly, params.nMaxLength,
                               multiLine);
  // One more than the character limit, for the terminator: a limit of 10 needs 11.
  int capacity = params.nMaxLength + 1;
  if (!m_pText || m_nCapacity < capacity) {
    delete[] m_pText;
    m_pText = NewBuffer(capacity);
    m_nCapacity = m_pText ? capacity : 0;
  }
  if (m_pText) m_pText[0] = 0;
  // The box starts hidden and without focus; until editing begins the field draws its own text.
  if (m_pEdit) {
    m_pEdit->Show(0);
    m_pEdit->SetFocus(0);
  }
  m_bEditShown = 0;
  SetListener(this);
  RefreshDisplay();
  return 1;
}

CInputField* CreateInputField(CAppFrame* app, const tagInputFieldParams& params, const char16_t* skinElement) {
  CInputField* f = new (std::nothrow) CInputField();
  if (!f) return nullptr;
  f->Init(app, params, skinElement, 0);
  return f;
}

// A height of 40 with an 18 high font gives a text top of 11 and 2 whole lines; a font height of 0
// gives 0 lines instead of a division by zero. The edit box is not resized here, but gets the new
// rectangle when the field next takes the focus or is moved.
int CInputField::SetSize(int cx, int cy) {
  m_nFieldWidth = cx;
  m_nFieldHeight = cy;
  int r = CWidget::SetSize(cx, cy);
  int fh = UiFontHeight(m_pFont);
  m_nTextTop = (cy - fh) / 2;
  m_nLines = fh > 0 ? cy / fh : 0;
  return r;
}

int CInputField::SetPosition(int x, int y) {
  if (m_pEdit) m_pEdit->SetRect(x, y, x + m_nWidth, y + m_nHeight);
  return CWidget::SetPosition(x, y);
}

// The flag is what OnDraw checks to avoid drawing text under the box, so the box should be shown
// and hidden through this method only.
void CInputField::ShowEdit(int show) {
  m_bEditShown = show ? 1 : 0;
  if (m_pEdit) m_pEdit->Show(show);
}

int CInputField::SetVisible(int flag) {
  // The edit box follows the field, but only the field being edited has a visible box.
  if (!flag || (m_pEdit && m_pEdit->HasFocus())) ShowEdit(flag);
  return CWidget::SetVisible(flag);
}

// A count of zero or less is taken as empty text, so that what the user deleted does not survive
// in the buffer.
void CInputField::CommitEdit() {
  if (!m_pEdit || !m_pText) return;
  int n = m_pEdit->GetText(m_pText, m_nCapacity);
  if (n <= 0) m_pText[0] = 0;
}

// Taking the focus only marks the field as pending and prepares the box; ResumeEditing later shows
// it and starts the typing. Losing the focus undoes either stage. The base call comes last, so the
// test for hiding the bar still sees the field's previous focus state.
int CInputField::SetFocus(int flag) {
  if (flag) {
    UiSetPendingInputField(this);
    if (m_pEdit) {
      m_pEdit->SetRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight);
      m_pEdit->SelectAll();
    }
  } else {
    // A field that loses the focus before its tick never starts editing.
    if (UiGetPendingInputField() == this) UiSetPendingInputField(nullptr);
    // The bar belongs to whichever field is being edited: only the field that had the focus hides it.
    CInputMethodBar* bar = UiGetImeBar();
    if (bar && bar->IsVisible() && (m_bFocus || (m_pEdit && m_pEdit->HasFocus()))) bar->SetVisible(0);
    if (m_pEdit) {
      m_pEdit->SetFocus(0);
      ShowEdit(0);
    }
    // Text moves from the box to m_pText and from there to the display copy; in the other order
    // the field would draw the text from before the edit.
    CommitEdit();
    RefreshDisplay();
  }
  return CWidget::SetFocus(flag);
}

int CInputField::HasFocus() { return CWidget::HasFocus(); }

// The box is placed before it is shown, so it does not appear at an old position, and it is given
// the focus once visible.
void CInputField::ResumeEditing() {
  if (CInputMethodBar* bar = UiGetImeBar()) bar->SetVisible(1);
  if (!m_pEdit) return;
  m_pEdit->SetRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight);
  ShowEdit(1);
  m_pEdit->SetFocus(1);
}

void CInputField::SetHint(const char16_t* text) {
  delete[] m_pHint;
  m_pHint = text ? UiCopyText(text) : nullptr;
}

// Does nothing for null text or without an edit box. Text longer than the buffer enlarges it, even
// past the limit given to Init: 20 characters with a capacity of 11 get a buffer of 22. If that
// allocation fails, the old text stays. A pointer from GetText always fits, so it is copied onto
// itself and never freed first.
void CInputField::SetText(const char16_t* text) {
  if (!text || !m_pEdit) return;
  int len = UiTextLength(text);
  if (len + 1 > m_nCapacity) {
    char16_t* grown = NewBuffer(len + 2);
    if (!grown) return;
    delete[] m_pText;
    m_pText = grown;
    m_nCapacity = len + 2;
  }
  for (int i = 0; i < len; ++i) m_pText[i] = text[i];
  m_pText[len] = 0;
  m_pEdit->SetText(m_pText);
  RefreshDisplay();
}

// Fetches the box's current text, even in the middle of an edit. The pointer is to the field's own
// buffer, which a later SetText or Init may replace. The display copy is not updated.
const char16_t* CInputField::GetText() {
  if (m_pEdit && m_pText) m_pEdit->GetText(m_pText, m_nCapacity);
  return m_pText ? m_pText : u"";
}

// A pending field is not editing yet: the box itself must have the focus.
int CInputField::IsEditing() { return m_pEdit && m_pEdit->HasFocus() ? EResult_Handled : 0; }

// A separate copy, so reading the box through GetText does not change what is drawn.
void CInputField::RefreshDisplay() {
  delete[] m_pDisplay;
  m_pDisplay = UiCopyText(m_pText ? m_pText : u"");
}

// Measures ever longer prefixes and stops at the first that reaches the width, so an exact fit
// does not count: at 10 units a character, a width of 30 gives 2.
int CInputField::CountFittingChars(const char16_t* text, int width, COrvoFont* font) {
  if (!text || !font || width < 1) return 0;
  int n = UiTextLength(text);
  for (int i = 1; i <= n; ++i) {
    if (font->GetTextWidth(text, i, 0) >= width) return i - 1;
  }
  return n;
}

void CInputField::SetEditListener(IEditFocusListener* listener) {
  if (m_pEdit) m_pEdit->SetOwner(listener);
}

CNativeEdit* CInputField::GetNativeEdit() { return m_pEdit ? m_pEdit->GetNativeEdit() : nullptr; }

// Masks go into a work buffer that the next call replaces: "1234" becomes "****". If it cannot be
// allocated the result is empty, so the digits are never shown instead. Other types get their
// argument back.
const char16_t* CInputField::ShownText(const char16_t* text) {
  if (m_nType != EEdit_SecretDigits || !text) return text;
  int n = UiTextLength(text);
  delete[] m_pWork;
  m_pWork = NewBuffer(n + 1);
  if (!m_pWork) return u"";
  for (int i = 0; i < n; ++i) m_pWork[i] = u'*';
  m_pWork[n] = 0;
  return m_pWork;
}

// All four edges count as inside: a field at 10, 100 wide, takes x from 10 to 110. The focus is
// set only once, since repeating it during a drag would mark the field pending and select all its
// text again.
int CInputField::OnPen(int, int x, int y) {
  if (!CanFocus()) return 0;
  if (x < m_nX || x > m_nX + m_nWidth || y < m_nY || y > m_nY + m_nHeight) return 0;
  if (!m_bFocus) SetFocus(1);
  return EResult_Handled;
}

void CInputField::OnDraw() {
  if (!m_pEngine) return;
  uint32_t text, frame;
  const int l = m_nX, t = m_nY, r = m_nX + m_nWidth, b = m_nY + m_nHeight;
  if (m_bFocus) {
    text = GetPaletteColor(35);
    frame = GetPaletteColor(33);
  } else {
    m_pEngine->FillRect(l, t, r, b, GetPaletteColor(31));
    text = GetPaletteColor(32);
    frame = GetPaletteColor(30);
  }
  m_pEngine->DrawRect(l - 1, t - 1, r + 1, b + 1, frame, 1);
  // This also covers a focused field still waiting for its box, so the text does not vanish in
  // between.
  if (!m_bEditShown && m_pFont) {
    m_pEngine->SetAlignStyle(1 | 32);
    const int x = l + 2, y = t + m_nHeight / 2;
    const char16_t* shown = ShownText(m_pDisplay);
    if (shown && shown[0]) {
      // Leaves out the 2 units of left margin: a field 100 wide has 98 for text, and longer text
      // is cut with an ellipsis.
      const int room = m_nWidth - 2;
      if (UiTextWidth(m_pFont, shown) > room) shown = COrvoGfxEngine::EllipsisString(shown, -1, m_pFont, room);
      if (shown) m_pEngine->DrawString(x, y, text, m_pFont->GetFontHandle(), shown, -1);
    } else if (m_pHint && m_pHint[0]) {
      m_pEngine->DrawString(x, y, GetPaletteColor(32), m_pFont->GetFontHandle(), m_pHint, -1);
    }
    UiResetAlign(m_pEngine);
  }
  // Painted after the field so that the bar lies on top of it.
  UiPaintImeBar();
}
