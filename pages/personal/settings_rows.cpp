// The settings rows: measuring, painting and the pen and key handling of the drop-down row, the
// option-button row, the push-button rows and the text row.
#include "pages/personal/settings_rows.h"

#include <algorithm>
#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/text_layout.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

// Lays out and paints the settings rows and turns pen and key input into one Notify call to the
// row's listener. Lengths come from SettingRowMetrics, and CSettingRow supplies the title, the
// owned buttons, hit testing and the pressed index that the row types build on. The drop-down,
// push-button and option-button rows position their controls inside DrawContent, so pen hits are
// tested against the place of the last paint and a row has to be drawn before it can be tapped.
// MeasureHeight and DrawContent share the same spacing and must be changed together, otherwise
// rows overlap or get cut.
tagSettingRowMetrics SettingRowMetrics() {
  const int w = UiMetrics().m_nScreenWidth, h = UiMetrics().m_nScreenHeight;
  // Scaled from the 240-wide design: doubled on the 480-wide screens.
  const int big = (w >= 480 || h >= 480) && !(w == 320 && h == 480) ? 2 : 1;
  // A 240x320 screen gives a factor of 1, a left margin of 5 and a text width of 230. A 480x800
  // screen gives 2, 10 and 460. A 320x480 screen is exempt from doubling and gets a text width of
  // 310.
  tagSettingRowMetrics m;
  m.leftMargin = 5 * big;
  m.gap = 10 * big;
  m.spacing = 20 * big;
  m.comboWidth = 90 * big;
  m.optionGap = 3 * big;
  m.textMargin = 2 * big;
  m.lineGap = 2 * big;
  m.textWidth = w == 800 ? 780 : (w >= 480 ? 460 : w - 10);
  // The skin list's first row: an empty band with its separator, the skins starting under it.
  m.headerHeight = 50 * big;
  return m;
}

// ---- option button -----------------------------------------------------------------------------

void COptionButton::OnDraw() {
  if (!m_pEngine) return;
  COrvoImage* image = nullptr;
  bool grey = false;
  if (!m_bPenEnabled) {
    image = m_pGreyImage ? m_pGreyImage : m_pImage;
    // Only the ordinary image needs greying while drawing; a dedicated grey image is drawn as it
    // is.
    grey = !m_pGreyImage;
  } else {
    image = m_bMarked ? m_pSelImage : m_pImage;
  }
  if (image) {
    if (grey) m_pEngine->DrawTransGrayImage(m_nX, m_nY, image, 0);
    else m_pEngine->DrawTransImage(m_nX, m_nY, image, 0);
  }
  if (m_pszCaption && m_pFont) {
    int colour = GetPaletteColor(m_bMarked && m_bPenEnabled ? 38 : 37);
    int tw = UiTextWidth(m_pFont, m_pszCaption);
    int th = UiFontHeight(m_pFont);
    // The caption is centred on both axes: in a button 60 wide, a text 40 wide starts 10 from the
    // left edge.
    UiDrawString(m_pEngine, m_nX + (m_nWidth - tw) / 2, m_nY + (m_nHeight - th) / 2, colour, m_pFont, m_pszCaption);
  }
}

// Returns null when memory runs out; AddButton accepts that null and ignores it.
COptionButton* CreateOptionButton(CAppFrame* frame, void* owner, const char16_t* element) {
  COptionButton* b = new (std::nothrow) COptionButton();
  if (!b) return nullptr;
  b->Init(frame, element);
  b->m_pOwner = owner;
  return b;
}

// ---- row base ----------------------------------------------------------------------------------

CSettingRow::CSettingRow(CAppFrame* frame, COrvoFont* font, int kind)
    : CListRow(font, 0), m_pFrame(frame), m_nKind(kind), m_pListener(nullptr), m_buttons(5), m_nPressed(-1) {
  const tagSettingRowMetrics m = SettingRowMetrics();
  m_nLeftMargin = m.leftMargin;
  m_nGap = m.gap;
  m_nTopSpacing = m.spacing;
  // Buttons are placed at the coordinates DrawContent receives, and ButtonAt compares the pen with
  // those positions without converting it.
  m_bAbsolutePen = 1;
}

CSettingRow::~CSettingRow() {
  // The array holds untyped pointers, so each button is cast back before the delete for its
  // destructor to run.
  for (int i = 0; i < m_buttons.m_nCount; ++i) delete static_cast<CImageButton*>(m_buttons.m_ppData[i]);
  m_buttons.RemoveAll();
}

// A null text leaves the earlier title in place instead of clearing it.
void CSettingRow::SetTitle(const char16_t* text) {
  if (text) m_title.Assign(text, -1);
}

void CSettingRow::AddButton(CImageButton* button) {
  if (!button) return;
  int before = m_buttons.m_nCount;
  m_buttons.Add(button);
  // An unchanged count means the array could not take the pointer. Nobody else would free the
  // button then, so it is deleted here and the caller must not use it afterwards.
  if (m_buttons.m_nCount == before) delete button;
}

CImageButton* CSettingRow::GetButton(int i) const { return static_cast<CImageButton*>(m_buttons.GetAt(i)); }

void CSettingRow::Notify(int value) {
  if (m_pListener) m_pListener->OnSettingChanged(this, value);
}

// Returns the first button containing the point, so the lower index wins if two overlap; -1 means
// none.
int CSettingRow::ButtonAt(int x, int y) const {
  for (int i = 0; i < m_buttons.m_nCount; ++i)
    if (GetButton(i) && GetButton(i)->HitTest(tagUiPoint{x, y})) return i;
  return -1;
}

int CSettingRow::TitleWidth() const { return m_title.m_pText ? UiTextWidth(m_pFont, m_title.m_pText) : 0; }

// The first button stands for the whole line, so the buttons of one row are expected to be equally
// high.
int CSettingRow::ButtonHeight() const { return GetButton(0) ? GetButton(0)->GetHeight() : 0; }

// Also forgets the pressed button, so a caller that still needs m_nPressed has to copy it first.
void CSettingRow::UnfocusButtons() {
  for (int i = 0; i < m_buttons.m_nCount; ++i)
    if (GetButton(i)) GetButton(i)->SetFocus(0);
  m_nPressed = -1;
}

// ---- drop-down row -----------------------------------------------------------------------------

CSettingComboRow::CSettingComboRow(CAppFrame* frame, COrvoFont* font, int kind)
    : CSettingRow(frame, font, kind), m_pCombo(nullptr) {
  m_pCombo = CreateComboBox(frame, 0, nullptr);
  if (m_pCombo) {
    m_pCombo->SetComboListener(this);
    // The box is made at least as high as the text, so a large font is not cut.
    int h = std::max(m_pCombo->GetHeight(), UiFontHeight(font));
    m_pCombo->SetSize(SettingRowMetrics().comboWidth, h);
  }
  SetPenCapture(0);
}

CSettingComboRow::~CSettingComboRow() { delete m_pCombo; }

// With a box 24 high, a font 16 high and a spacing of 20 the row is 44 high, the spacing lying
// above the content.
int CSettingComboRow::MeasureHeight(int) {
  int h = std::max(m_pCombo ? m_pCombo->GetHeight() : 0, UiFontHeight(m_pFont));
  return h + m_nTopSpacing;
}

void CSettingComboRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int) {
  int fh = UiFontHeight(m_pFont);
  int ch = m_pCombo ? m_pCombo->GetHeight() : 0;
  // The lower title is centred on the box: with a box of 24 and a font of 16 it starts 4 below the
  // top of the box.
  int ty = y + m_nTopSpacing + (ch > fh ? (ch - fh) / 2 : 0);
  if (m_title.m_pText) UiDrawString(engine, x + m_nLeftMargin, ty, GetPaletteColor(2), m_pFont, m_title.m_pText);
  if (m_pCombo) {
    m_pCombo->SetPosition(x + m_nLeftMargin + TitleWidth() + m_nGap, y + m_nTopSpacing);
    m_pCombo->OnDraw();
  }
}

int CSettingComboRow::OnPenEvent(int action, int x, int y) {
  if (m_pCombo) {
    m_pCombo->OnPen(action, x, y);
    // While the list is open the row keeps the pen so that a tap on the list reaches it.
    SetPenCapture(m_pCombo->IsOpen());
  }
  return EResult_Handled;
}

void CSettingComboRow::OnDeselect(int, int) {
  if (!m_pCombo) return;
  // The list is closed before focus is taken away, because closing goes through the box's own key
  // handling.
  if (m_pCombo->IsOpen()) SetOpen(0);
  m_pCombo->SetFocus(0);
  SetPenCapture(0);
}

void CSettingComboRow::OnSelect(CComboBox* combo, const tagComboSelection& selection) {
  // The box reports its choice here, and the row passes the index on as the new value.
  if (combo == m_pCombo) Notify(selection.nIndex);
}

void CSettingComboRow::SetItems(const char16_t* const* texts, int count) {
  if (m_pCombo) m_pCombo->SetItems(texts, count);
}
void CSettingComboRow::ClearItems() {
  if (m_pCombo) m_pCombo->ClearItems();
}
void CSettingComboRow::SetPreviewSource(const int* table) {
  if (m_pCombo) m_pCombo->SetItemSource(table);
}
void CSettingComboRow::Select(int index) {
  if (m_pCombo) m_pCombo->SetSelection(index);
}
int CSettingComboRow::GetSelection() const { return m_pCombo ? m_pCombo->GetSelection() : -1; }
int CSettingComboRow::GetHighlight() const { return m_pCombo ? m_pCombo->GetOpenSelection() : -1; }
int CSettingComboRow::GetItemCount() const { return m_pCombo ? m_pCombo->GetItemCount() : 0; }
int CSettingComboRow::IsOpen() const { return m_pCombo ? m_pCombo->IsOpen() : 0; }
void CSettingComboRow::SetOpen(int flag) {
  // The select key toggles the box, so sending it when the wanted state is already there would do
  // the opposite. The flag is reduced to 0 or 1 for the comparison.
  if (!m_pCombo || m_pCombo->IsOpen() == (flag ? 1 : 0)) return;
  // The box opens and closes on its select key.
  m_pCombo->OnKey(EUiKey_Select, EKeyAction_Release);
  SetPenCapture(m_pCombo->IsOpen());
}

// ---- push-button rows --------------------------------------------------------------------------

CSettingButtonRow::CSettingButtonRow(CAppFrame* frame, COrvoFont* font, int kind, int titled)
    : CSettingRow(frame, font, kind), m_bTitled(titled) {
  // Push buttons stand further apart than the base class sets: 20 instead of 10 at factor 1.
  m_nGap = SettingRowMetrics().spacing;
}

// An empty row takes no height unless it is titled and has a title. With a font of 16, buttons of
// 30 and a spacing of 20 the row is 50 high, or 60 when titled.
int CSettingButtonRow::MeasureHeight(int) {
  if (!m_buttons.m_nCount) return (m_bTitled && m_title.m_pText) ? UiFontHeight(m_pFont) + m_nTopSpacing : 0;
  int h = std::max(UiFontHeight(m_pFont), ButtonHeight()) + m_nTopSpacing;
  return m_bTitled ? h + SettingRowMetrics().gap : h;
}

void CSettingButtonRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int width) {
  int bx;
  if (m_bTitled) {
    int fh = UiFontHeight(m_pFont), bh = ButtonHeight();
    int ty = y + m_nTopSpacing + (bh > fh ? (bh - fh) / 2 : 0);
    if (m_title.m_pText) UiDrawString(engine, x + m_nLeftMargin, ty, GetPaletteColor(0), m_pFont, m_title.m_pText);
    // The first button begins where the title's text ends; m_nGap is added only between buttons.
    bx = x + m_nLeftMargin + TitleWidth();
  } else {
    int total = 0;
    for (int i = 0; i < m_buttons.m_nCount; ++i) total += GetButton(i)->GetWidth() + (i ? m_nGap : 0);
    // The whole line is centred: two buttons of 60 with a gap of 20 make 140, so in a width of 240
    // they start at 50.
    bx = x + (width - total) / 2;
  }
  for (int i = 0; i < m_buttons.m_nCount; ++i) {
    CImageButton* b = GetButton(i);
    b->SetPosition(bx, y + m_nTopSpacing);
    b->OnDraw();
    bx += b->GetWidth() + m_nGap;
  }
}

int CSettingButtonRow::OnPenEvent(int action, int x, int y) {
  if (!m_buttons.m_nCount) return m_bTitled ? 0 : EResult_Handled;
  int hit = ButtonAt(x, y);
  if (action == EPenAction_Down) {
    UnfocusButtons();
    // A press on a disabled button leaves m_nPressed at -1, so the release that follows reports
    // nothing.
    if (hit >= 0 && GetButton(hit)->IsPenEnabled()) {
      m_nPressed = hit;
      GetButton(hit)->SetFocus(1);
    }
  } else if (action == EPenAction_Up) {
    // Copied first because UnfocusButtons resets it. The release counts only on the button that
    // was pressed; sliding to another one cancels the tap.
    int pressed = m_nPressed;
    UnfocusButtons();
    if (pressed >= 0 && pressed == hit) Notify(hit);
  }
  return EResult_Handled;
}

int CSettingButtonRow::OnKey(int key, int action) {
  if (key != EUiKey_Select || action != EKeyAction_Release || !m_buttons.m_nCount) return 0;
  // Without a focused button the select key acts on the first one.
  int focused = 0;
  for (int i = 0; i < m_buttons.m_nCount; ++i)
    if (GetButton(i)->HasFocus()) focused = i;
  if (!GetButton(focused)->IsPenEnabled()) return 0;
  Notify(focused);
  return EResult_Handled;
}

void CSettingButtonRow::OnDeselect(int, int) { UnfocusButtons(); }

// ---- option-button row -------------------------------------------------------------------------

CSettingSwitchRow::CSettingSwitchRow(CAppFrame* frame, COrvoFont* font, int kind)
    : CSettingRow(frame, font, kind), m_nSelection(0) {}

int CSettingSwitchRow::MeasureHeight(int) {
  if (m_buttons.m_nCount) return std::max(UiFontHeight(m_pFont), ButtonHeight()) + m_nTopSpacing;
  return m_title.m_pText ? UiFontHeight(m_pFont) + m_nTopSpacing : 0;
}

void CSettingSwitchRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int) {
  int fh = UiFontHeight(m_pFont), bh = ButtonHeight();
  int ty = y + m_nTopSpacing + (bh > fh ? (bh - fh) / 2 : 0);
  if (m_title.m_pText) UiDrawString(engine, x + m_nLeftMargin, ty, GetPaletteColor(2), m_pFont, m_title.m_pText);
  // The distance after the title is fixed by the metrics; SetButtonGap changes only the distance
  // between the buttons.
  int bx = x + m_nLeftMargin + TitleWidth() + SettingRowMetrics().gap;
  for (int i = 0; i < m_buttons.m_nCount; ++i) {
    CImageButton* b = GetButton(i);
    b->SetPosition(bx, y + m_nTopSpacing);
    b->OnDraw();
    bx += b->GetWidth() + m_nGap;
  }
}

// Shows a stored setting without calling Notify, so loading a value does not come back as a change
// by the user.
void CSettingSwitchRow::Select(int value) {
  m_nSelection = value;
  for (int i = 0; i < 3; ++i)
    if (COptionButton* b = GetOption(i)) b->SetMarked(i == value ? 1 : 0);
}

void CSettingSwitchRow::EnableButton(int index, int flag) {
  if (CImageButton* b = GetButton(index)) b->SetPenEnabled(flag ? 1 : 0);
}

int CSettingSwitchRow::OnPenEvent(int action, int x, int y) {
  int hit = ButtonAt(x, y);
  if (hit < 0) return 0;
  // A disabled button takes the tap and nothing changes.
  if (!GetButton(hit)->IsPenEnabled()) return EResult_Handled;
  if (action == EPenAction_Down || action == EPenAction_Up) {
    // The mark follows the pen from the press on, while the selection and the notice wait for the
    // release. GetOption casts without checking, so this row may hold only COptionButton objects.
    for (int i = 0; i < m_buttons.m_nCount; ++i) GetOption(i)->SetMarked(i == hit ? 1 : 0);
    if (action == EPenAction_Up) {
      m_nSelection = hit;
      Notify(hit);
    }
  }
  return EResult_Handled;
}

void CSettingSwitchRow::OnDeselect(int, int) { UnfocusButtons(); }

// ---- text row ----------------------------------------------------------------------------------

CSettingTextRow::CSettingTextRow(CAppFrame* frame, COrvoFont* font, int kind)
    : CSettingRow(frame, font, kind), m_texts(5) {}

void CSettingTextRow::AddText(const char16_t* text) {
  // Only the pointer is kept, so the text must outlive its use by the row.
  if (text) m_texts.Add(const_cast<char16_t*>(text));
}

// Painting uses this first text only; later ones are stored but not drawn.
const char16_t* CSettingTextRow::GetText() const { return static_cast<const char16_t*>(m_texts.GetAt(0)); }

int CSettingTextRow::MeasureHeight(int) {
  // With a font of 16 and a margin of 2 this is 4 * 18 = 72.
  return 4 * (UiFontHeight(m_pFont) + SettingRowMetrics().textMargin);
}

void CSettingTextRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int) {
  const char16_t* text = GetText();
  if (!text || !m_pFont) return;
  const tagSettingRowMetrics m = SettingRowMetrics();
  CTextLayout layout;
  layout.SetFont(m_pFont);
  layout.SetWidth(m.textWidth);
  layout.SetText(text);
  layout.Layout();
  int fh = UiFontHeight(m_pFont);
  int ly = y + m.textMargin;
  const int bottom = y + MeasureHeight(0);
  for (int i = 0; i < layout.GetLineCount(); ++i) {
    const CWideString* line = layout.GetLine(i);
    // With the same numbers lines start at 2, 20, 38 and 56. The fourth ends exactly at 72 and is
    // drawn; a fifth would end at 90 and stops the loop.
    if (ly + fh > bottom) break;  // the row never grows: what does not fit is cut
    if (line && line->m_pText) UiDrawString(engine, x + m_nLeftMargin, ly, GetPaletteColor(2), m_pFont, line->m_pText);
    ly += fh + m.lineGap;
  }
}
