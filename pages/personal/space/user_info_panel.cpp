// The user information form: rows, the profile reply, edit/save/cancel, the head icon list and
// chooser, and the release of the reader binding.
#include "pages/personal/space/user_info_panel.h"

#include <new>

#include "core/xml_document.h"
#include "pages/personal/personal_env.h"
#include "pages/personal/personal_metrics.h"
#include "pages/personal/personal_widgets.h"
#include "platform/pal.h"
#include "portal/portal_channel.h"
#include "portal/portal_support.h"
#include "portal/signon_replies.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/input_field.h"
#include "ui/controls/labels.h"
#include "ui/controls/multiline_label.h"
#include "ui/controls/push_button.h"
#include "ui/controls/text_box.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// The index is the value stored under "Sex" in the profile, so the order must not change. Index 2
// also stands in for a missing or out-of-range value.
const char16_t* const kSexTexts[3] = {u"男", u"女", u"保密"};

int ScreenWidth(CAppFrame* frame) { return frame ? frame->GetScreenWidth() : 240; }

bool HasText(const char16_t* s) { return s && s[0]; }

// A string must not be built from a null pointer, so null becomes the empty string.
std::u16string Str(const char16_t* s) { return s ? s : u""; }

}  // namespace

// Keeps all but the last eight characters, puts four stars in place of the next four and appends
// the last four: "12345678901" gives "123****8901". Fewer than 11 characters give an empty string,
// which callers take as no default.
std::u16string DefaultNickName(const char16_t* mobile) {
  const std::u16string m = Str(mobile);
  if (m.size() < 11) return std::u16string();
  return m.substr(0, m.size() - 8) + u"****" + m.substr(m.size() - 4);
}

// Reads UTF-16 little-endian text and turns the element children of the root into icons in
// document order. That order matters, because the panel and the chooser name an icon by its index.
// Input that is null, too short or not parsable gives an empty list.
std::vector<tagHeadIcon> ParseHeadIcons(const void* bytes, int length) {
  std::vector<tagHeadIcon> out;
  if (!bytes || length < 2) return out;
  std::u16string text;
  const auto* b = static_cast<const unsigned char*>(bytes);
  int start = 0;
  // A byte order mark is skipped so that it does not become the first character handed to the
  // parser.
  if (b[0] == 0xFF && b[1] == 0xFE) start = 2;
  for (int i = start; i + 1 < length; i += 2) {
    // Each unit is put together from two bytes, so the result does not depend on the machine's
    // byte order or on alignment: 3C 00 gives "<". A zero unit ends the text, and an odd last byte
    // is left out.
    char16_t c = static_cast<char16_t>(b[i] | (b[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  CXmlDocument doc;
  if (!doc.Parse(text.c_str(), static_cast<int>(text.size())) || !doc.GetRoot()) return out;
  const CXmlElement* root = doc.GetRoot();
  for (int i = 0; i < root->GetChildCount(); ++i) {
    const CXmlElement* e = root->GetChild(i);
    if (!e || e->IsTextNode()) continue;
    tagHeadIcon icon;
    const char16_t* image = e->GetAttribute(u"image");
    icon.image = Str(image);
    // The image is loaded from the skin's head icon folder: a name that climbs out of it is not taken.
    if (!icon.image.empty() && !UiIsContainedSkinPath((u"\\headicon\\" + icon.image).c_str())) icon.image.clear();
    icon.id = TextToInt(e->GetAttribute(u"id"));
    // An icon whose image name was cleared still goes into the list, so its id can match a
    // profile; LoadHeadIcons just loads no picture for it.
    out.push_back(icon);
  }
  return out;
}

// ---- rows ---------------------------------------------------------------------------------------------

CProfileRow::CProfileRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel, int kind)
    : CListRow(font, 0), m_pFrame(frame), m_pPanel(panel), m_nKind(kind), m_bEdit(0) {
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  // The tag carries the row's kind. FindRow, SetEditMode and LeaveFields go by it before they cast
  // a list item to CProfileRow.
  m_nTag = kind;
}

CTextLabel* CProfileRow::MakeLabel(const char16_t* text) {
  return MakeRowLabel(m_pFrame, text, PersonalMetrics().labelWidth, PersonalMetrics().listFont, 2, 0);
}

CProfileButtonRow::CProfileButtonRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel)
    : CProfileRow(frame, font, panel, EProfile_Buttons), m_pButtons{} {
  // The index of a button is also the command it reports: 0 edit, 1 save, 2 cancel. OnRowCommand
  // of the panel has to agree with this order.
  const char16_t* captions[3] = {u"编辑", u"保存", u"取消"};
  for (int i = 0; i < 3; ++i) {
    m_pButtons[i] = CreatePushButton(frame, this, nullptr);
    if (m_pButtons[i]) m_pButtons[i]->SetCaption(captions[i]);
  }
}

CProfileButtonRow::~CProfileButtonRow() {
  for (auto* b : m_pButtons) delete b;
}

// The first button sets the height in both modes, so switching between them does not move the rows
// below.
int CProfileButtonRow::MeasureHeight(int) {
  return (m_pButtons[0] ? m_pButtons[0]->GetHeight() : 0) + PersonalMetrics().margin;
}

void CProfileButtonRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  const int top = y + PersonalMetrics().margin / 2;
  const int left = x + m_nLeftMargin;
  if (!m_bEdit) {
    if (m_pButtons[0]) DrawWidgetAt(m_pButtons[0], left, top);
    return;
  }
  if (m_pButtons[1]) DrawWidgetAt(m_pButtons[1], left, top);
  if (m_pButtons[2] && m_pButtons[1])
    DrawWidgetAt(m_pButtons[2], left + m_pButtons[1]->GetWidth() + PersonalMetrics().margin, top);
}

int CProfileButtonRow::OnPenEvent(int action, int x, int y) {
  for (int i = 0; i < 3; ++i) {
    CPushButton* b = m_pButtons[i];
    // This is the same choice that DrawContent makes. Edit and save are drawn at the same spot, so
    // without it a press on save would be tested against the edit button first.
    const bool shown = m_bEdit ? i > 0 : i == 0;
    if (!b || !shown || !b->HitTest(tagUiPoint{x, y})) continue;
    if (action == EPenAction_Down && m_bEdit) {
      // Save and cancel are shown together, and a press on one takes the focus from the other:
      // index 1 pairs with 2 and 2 with 1.
      CPushButton* other = m_pButtons[i == 1 ? 2 : 1];
      if (other) other->SetFocus(0);
    }
    b->OnPenEvent(action, x, y);
    return EResult_Handled;
  }
  return 0;
}

int CProfileButtonRow::OnEditDone(CWidget* sender) {
  for (int i = 0; i < 3; ++i)
    if (sender == m_pButtons[i] && m_pPanel) {
      // The index goes out as the command. The panel may change the mode of this row during the
      // call, so nothing here depends on the mode afterwards.
      m_pPanel->OnRowCommand(i);
      break;
    }
  return 0;
}

// One class serves both the nickname and the age; the kind picks the label, the input type, the
// size and the limit.
CProfileEditRow::CProfileEditRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel, int kind)
    : CProfileRow(frame, font, panel, kind), m_pLabel(nullptr), m_pField(nullptr) {
  const auto& pm = PersonalMetrics();
  const bool nick = kind == EProfile_NickName;
  m_pLabel = MakeLabel(nick ? u"昵称:" : u"年龄:");
  tagInputFieldParams params{nick ? EEdit_Text : EEdit_Digits, 0, nick ? 11 : 3};
  m_pField = CreateInputField(frame, params, nullptr);
  if (m_pField) {
    m_pField->SetSize(nick ? pm.editWidth : pm.headIndent, pm.listFont + pm.editExtra);
    m_pField->SetCanFocus(1);
    if (!nick) m_pField->SetHint(u"0");
    // The panel itself listens to the field, so that OnEditFocus there can scroll the whole list
    // when the field gains or loses focus.
    m_pField->SetEditListener(panel);
  }
}

CProfileEditRow::~CProfileEditRow() {
  // The focus is given up while the field still exists, before it is deleted.
  LeaveField();
  delete m_pLabel;
  delete m_pField;
}

void CProfileEditRow::LeaveField() {
  if (m_pField && m_pField->HasFocus()) m_pField->SetFocus(0);
}

// The text in the field counts, since typing does not update m_value. The stored value is used
// when the field could not be created.
std::u16string CProfileEditRow::GetValue() const { return m_pField ? Str(m_pField->GetText()) : m_value; }

void CProfileEditRow::SetValue(const char16_t* value) {
  m_value = Str(value);
  if (m_pField) m_pField->SetText(m_value.c_str());
}

int CProfileEditRow::MeasureHeight(int) {
  const auto& pm = PersonalMetrics();
  const int fh = pm.listFont;
  const int fieldH = m_pField ? m_pField->GetHeight() : 0;
  return (fieldH > fh ? fieldH : fh) + pm.margin + pm.rowPad;
}

void CProfileEditRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int) {
  const auto& pm = PersonalMetrics();
  const int top = y + pm.rowPad;
  const int fieldH = m_pField ? m_pField->GetHeight() : 0;
  // A field taller than the font has the label centred on it: with a field of 30 and a font of 16
  // the label starts 7 lower. The plain text shown outside edit mode uses the same height, so it
  // lines up with the label.
  const int ly = fieldH > pm.listFont ? top + (fieldH - pm.listFont) / 2 : top;
  if (m_pLabel) DrawWidgetAt(m_pLabel, x + m_nLeftMargin, ly);
  const int vx = x + m_nLeftMargin + pm.labelWidth + pm.margin / 2;
  if (m_bEdit && m_pField) {
    DrawWidgetAt(m_pField, vx, top);
  } else {
    UiDrawString(engine, vx, ly, GetPaletteColor(2), m_pFont, GetValue().c_str());
  }
}

// In edit mode a pen down or up is reported as handled even when it lands beside the field; other
// pen actions return 0. Outside edit mode the row takes the event and does nothing with it.
int CProfileEditRow::OnPenEvent(int action, int x, int y) {
  if (!m_bEdit) return EResult_Handled;
  if (m_pField && (action == EPenAction_Down || action == EPenAction_Up)) {
    if (m_pField->HitTest(tagUiPoint{x, y})) m_pField->OnPen(action, x, y);
    return EResult_Handled;
  }
  return 0;
}

CProfileHeadRow::CProfileHeadRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel)
    : CProfileRow(frame, font, panel, EProfile_HeadIcon), m_pIcon(nullptr), m_pButton(nullptr) {
  m_pButton = CreatePushButtonAlt(frame, this, nullptr);
  if (m_pButton) m_pButton->SetCaption(u"更改头像");
}

CProfileHeadRow::~CProfileHeadRow() { delete m_pButton; }

// The pointer is borrowed from the panel's icon list. It becomes invalid when that list is cleared
// or refilled, so the row must be removed or given a new icon by then.
void CProfileHeadRow::SetIcon(const tagHeadIcon* icon) { m_pIcon = icon; }

// Returns the icon's id, not its index in the list. Without an icon the result is empty, and
// CollectChanges then leaves the profile's HeadID alone.
std::u16string CProfileHeadRow::GetValue() const { return m_pIcon ? DecimalText(m_pIcon->id) : std::u16string(); }

int CProfileHeadRow::MeasureHeight(int) {
  const int ih = m_pIcon ? ImageHeight(m_pIcon->picture) : 0;
  return (ih > 0 ? ih : PersonalMetrics().listFont) + PersonalMetrics().margin;
}

void CProfileHeadRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int) {
  const auto& pm = PersonalMetrics();
  COrvoImage* image = m_pIcon ? m_pIcon->picture : nullptr;
  const int ix = x + pm.headIndent, iy = y + pm.margin / 2;
  if (engine && image) engine->DrawTransImage(ix, iy, image, 0);
  if (m_bEdit && m_pButton) {
    const int ih = image ? ImageHeight(image) : pm.listFont;
    // The button's lower edge is lined up with the picture's: a picture 48 high at 100 and a
    // button 20 high put the button at 128.
    DrawWidgetAt(m_pButton, ix + ImageWidth(image) + pm.margin, iy + ih - m_pButton->GetHeight());
  }
}

int CProfileHeadRow::OnPenEvent(int action, int x, int y) {
  if (!m_bEdit) return EResult_Handled;
  if (m_pButton && m_pButton->HitTest(tagUiPoint{x, y})) {
    m_pButton->OnPenEvent(action, x, y);
    return EResult_Handled;
  }
  return 0;
}

int CProfileHeadRow::OnEditDone(CWidget* sender) {
  // Command 10 opens the icon chooser, or closes it if it is already open.
  if (sender == m_pButton && m_pPanel) m_pPanel->OnRowCommand(10);
  return 0;
}

CProfileTextRow::CProfileTextRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel, int kind,
                                 const char16_t* label)
    : CProfileRow(frame, font, panel, kind), m_pLabel(MakeLabel(label)), m_pValue(nullptr) {
  const auto& pm = PersonalMetrics();
  // The value gets the width left after both side margins and the label column: a screen of 240,
  // margins of 5 and a label of 60 leave 170.
  m_pValue = MakeRowLabel(frame, u"", ScreenWidth(frame) - 2 * m_nLeftMargin - pm.labelWidth, pm.listFont, 33, 0);
}

CProfileTextRow::~CProfileTextRow() {
  delete m_pLabel;
  delete m_pValue;
}

void CProfileTextRow::SetValue(const char16_t* value) {
  m_value = Str(value);
  if (m_pValue) m_pValue->SetText(m_value.c_str());
}

int CProfileTextRow::MeasureHeight(int) { return PersonalMetrics().listFont + PersonalMetrics().margin; }

void CProfileTextRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  const auto& pm = PersonalMetrics();
  if (m_pLabel) DrawWidgetAt(m_pLabel, x + m_nLeftMargin, y + pm.rowPad);
  if (m_pValue) DrawWidgetAt(m_pValue, x + m_nLeftMargin + pm.labelWidth + pm.margin / 2, y + pm.rowPad);
}

CProfileSexRow::CProfileSexRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel)
    : CProfileRow(frame, font, panel, EProfile_Sex), m_pLabel(MakeLabel(u"性别:")), m_pCombo(nullptr) {
  m_pCombo = CreateComboBox(frame, 0, nullptr);
  if (m_pCombo) {
    m_pCombo->SetItems(kSexTexts, 3);
    const int fh = PersonalMetrics().listFont;
    // The box is at least as high as the list font, even if the combo's own rows are lower.
    m_pCombo->SetSize(PersonalMetrics().comboWidth, m_pCombo->GetRowHeight() > fh ? m_pCombo->GetRowHeight() : fh);
  }
}

CProfileSexRow::~CProfileSexRow() {
  delete m_pLabel;
  delete m_pCombo;
}

void CProfileSexRow::SetSelection(int index) {
  if (m_pCombo) m_pCombo->SetSelection(index);
}

// Without a combo box the answer is 2, the same value BuildForm uses for a profile that gives no
// usable sex.
int CProfileSexRow::GetSelection() const { return m_pCombo ? m_pCombo->GetSelection() : 2; }

std::u16string CProfileSexRow::GetValue() const { return DecimalText(GetSelection()); }

int CProfileSexRow::MeasureHeight(int) {
  const int fh = PersonalMetrics().listFont;
  const int ch = m_pCombo ? m_pCombo->GetHeight() : 0;
  return (ch > fh ? ch : fh) + PersonalMetrics().margin;
}

void CProfileSexRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int) {
  const auto& pm = PersonalMetrics();
  const int top = y + pm.rowPad;
  if (m_pLabel) DrawWidgetAt(m_pLabel, x + m_nLeftMargin, top);
  const int vx = x + m_nLeftMargin + pm.labelWidth + pm.margin / 2;
  if (m_bEdit && m_pCombo) {
    DrawWidgetAt(m_pCombo, vx, top);
  } else {
    const int sel = GetSelection();
    // The index is checked before the lookup, so a selection outside 0 to 2 shows the last text
    // and does not read past the table.
    UiDrawString(engine, vx, top, GetPaletteColor(2), m_pFont, kSexTexts[sel >= 0 && sel < 3 ? sel : 2]);
  }
}

int CProfileSexRow::OnPenEvent(int action, int x, int y) {
  if (!m_bEdit || !m_pCombo) return 0;
  return m_pCombo->OnPen(action, x, y) == EResult_Handled ? EResult_Handled : 0;
}

// Taking the focus away closes an open list, so it does not stay over the rows once another row is
// selected.
void CProfileSexRow::OnDeselect(int, int) {
  if (m_pCombo) m_pCombo->SetFocus(0);
}

// Two widgets hold the same text: the box is for editing, the wrapped label splits the text into
// lines for reading. SetValue has to fill both.
CProfileDescriptionRow::CProfileDescriptionRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel)
    : CProfileRow(frame, font, panel, EProfile_Description), m_pLabel(MakeLabel(u"签名:")), m_pHint(nullptr),
      m_pBox(nullptr), m_pText(nullptr) {
  const auto& pm = PersonalMetrics();
  const int sw = ScreenWidth(frame);
  m_pHint = MakeRowLabel(frame, u"(255个字以内)", pm.hintWidth + pm.hintExtra, pm.listFont, 2, 0);
  // The limit of 255 is the one the hint above tells the user, so the two have to be changed
  // together.
  tagInputFieldParams params{EEdit_Text, 0, 255};
  m_pBox = CTextBox::Create(frame, params, nullptr);
  if (m_pBox) {
    m_pBox->SetCanFocus(1);
    m_pBox->SetSize(sw - 3 * pm.margin, 3 * pm.listFont + pm.editExtra);
    m_pBox->SetEditListener(panel);
  }
  m_pText = MakeWrappedLabel(frame, u"", sw - 3 * m_nLeftMargin, pm.listFont);
}

CProfileDescriptionRow::~CProfileDescriptionRow() {
  LeaveField();
  delete m_pLabel;
  delete m_pHint;
  delete m_pBox;
  delete m_pText;
}

void CProfileDescriptionRow::LeaveField() {
  if (m_pBox && m_pBox->HasFocus()) m_pBox->SetFocus(0);
}

std::u16string CProfileDescriptionRow::GetValue() const { return m_pBox ? Str(m_pBox->GetText()) : m_value; }

void CProfileDescriptionRow::SetValue(const char16_t* value) {
  m_value = Str(value);
  if (m_pBox) m_pBox->SetText(m_value.c_str());
  if (m_pText) {
    m_pText->SetText(m_value.c_str());
    // The label has to be refreshed after a new text, before its lines are counted or drawn.
    m_pText->Refresh(1);
  }
}

// In edit mode the height is the heading line plus the box. Otherwise it follows the number of
// wrapped lines: 2 lines with a font of 16, a gap of 2 and a margin of 6 give 6 + 2 * 18 + 16 =
// 58.
int CProfileDescriptionRow::MeasureHeight(int) {
  const auto& pm = PersonalMetrics();
  const int fh = pm.listFont;
  if (m_bEdit) return (m_pBox ? m_pBox->GetHeight() : 0) + pm.margin + fh + pm.lineGap;
  if (m_pText) {
    // The text is taken from the box again because typing changes the box and not the label.
    // DrawContent draws the lines prepared here, so a relayout is needed after leaving edit mode.
    m_pText->SetText(GetValue().c_str());
    m_pText->Refresh(1);
  }
  const int lines = m_pText ? m_pText->GetLineCount() : 0;
  return pm.margin + lines * (fh + pm.lineGap) + fh;
}

void CProfileDescriptionRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int) {
  const auto& pm = PersonalMetrics();
  const int fh = pm.listFont;
  if (m_pLabel) DrawWidgetAt(m_pLabel, x + m_nLeftMargin, y);
  if (m_bEdit) {
    if (m_pHint) DrawWidgetAt(m_pHint, x + m_nLeftMargin + pm.labelWidth, y);
    if (m_pBox) DrawWidgetAt(m_pBox, x + pm.margin, y + fh + pm.textGap);
    return;
  }
  if (!m_pText) return;
  // The lines start one font height below the top, under the label, and advance by the same step
  // that MeasureHeight counts.
  int ly = y + fh;
  for (int i = 0; i < m_pText->GetLineCount(); ++i) {
    UiDrawString(engine, x + m_nLeftMargin, ly, GetPaletteColor(2), m_pFont, m_pText->GetLineText(i));
    ly += fh + pm.lineGap;
  }
}

int CProfileDescriptionRow::OnPenEvent(int action, int x, int y) {
  if (!m_bEdit) return EResult_Handled;
  // Unlike in the nickname and age rows, a press beside the box is not taken and returns 0.
  if (m_pBox && (action == EPenAction_Down || action == EPenAction_Up) && m_pBox->HitTest(tagUiPoint{x, y})) {
    m_pBox->OnPen(action, x, y);
    return EResult_Handled;
  }
  return 0;
}

CProfileDeviceRow::CProfileDeviceRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel)
    : CProfileRow(frame, font, panel, EProfile_Device), m_bBound(0), m_pText(nullptr), m_pButton(nullptr) {
  m_pText = MakeRowLabel(frame, u"", ScreenWidth(frame) - 2 * PersonalMetrics().margin, PersonalMetrics().listFont, 33, 0);
  CStretchButton* button =
      CStretchButton::Make(frame, this, u"\\Control\\button_31.png", u"\\Control\\button_32.png", u"解绑墨舟阅读器");
  if (button) button->FitCaption(PersonalMetrics().margin / 2);
  m_pButton = button;
}

CProfileDeviceRow::~CProfileDeviceRow() {
  delete m_pText;
  delete m_pButton;
}

// An empty result is a signal to DrawContent to draw the button. That happens for a bound reader
// outside edit mode; the two other cases give a text.
std::u16string CProfileDeviceRow::ShownText() const {
  if (!m_bBound) return u"本号码尚未绑定墨舟阅读器";
  return m_bEdit ? u"已绑定墨舟阅读器" : u"";
}

int CProfileDeviceRow::MeasureHeight(int) {
  const auto& pm = PersonalMetrics();
  // The height depends on the binding and not on the mode, so a bound row stays as high as its
  // button while edit mode shows a text there.
  if (m_bBound && m_pButton) return m_pButton->GetHeight() + pm.margin;
  return pm.listFont + pm.margin;
}

void CProfileDeviceRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  const std::u16string text = ShownText();
  if (!text.empty()) {
    if (m_pText) {
      m_pText->SetText(text.c_str());
      DrawWidgetAt(m_pText, x + m_nLeftMargin, y + PersonalMetrics().rowPad);
    }
    return;
  }
  if (m_pButton) DrawWidgetAt(m_pButton, x + m_nLeftMargin, y + PersonalMetrics().margin / 2);
}

int CProfileDeviceRow::OnPenEvent(int action, int x, int y) {
  // The button takes the pen under the same conditions under which it is drawn: bound and not in
  // edit mode.
  if (m_bEdit || !m_bBound || !m_pButton || !m_pButton->HitTest(tagUiPoint{x, y})) return 0;
  m_pButton->OnPenEvent(action, x, y);
  return EResult_Handled;
}

int CProfileDeviceRow::OnEditDone(CWidget* sender) {
  if (sender == m_pButton && m_pPanel && !m_bEdit && m_bBound) m_pPanel->OnRowCommand(11);
  return 0;
}

// ---- panel --------------------------------------------------------------------------------------------

CUserInfoPanel::CUserInfoPanel()
    : m_nCurrentIcon(0), m_nPreviousIcon(0), m_pChooser(nullptr), m_nPending(-1), m_bEdit(0), m_nScrolled(0) {}

CUserInfoPanel::~CUserInfoPanel() {
  // Rows point at the head icons and report to the panel: they go first.
  if (m_pList) m_pList->RemoveAll();
  // The chooser was given the address of m_icons, so it is deleted here, before the members are
  // destroyed.
  delete m_pChooser;
  CPortalChannel* channel = PersonalChannel();
  // The channel is shared, so the listener is cleared only if it is still this panel. Otherwise a
  // late reply would reach a deleted object, or another listener would lose its reply.
  if (channel && channel->m_pListener == this) channel->SetListener(nullptr);
}

CUserInfoPanel* CreateUserInfoPanel(CAppFrame* frame) {
  CUserInfoPanel* panel = new (std::nothrow) CUserInfoPanel();
  if (!panel) return nullptr;
  panel->Create(frame, 1);
  panel->SetCanFocus(1);
  return panel;
}

// The cast relies on the tag matching the row's class, which the row constructors see to. Until
// the first profile reply has built the form there are no rows and the result is null, so callers
// have to check.
CProfileRow* CUserInfoPanel::FindRow(int kind) const {
  if (!m_pList) return nullptr;
  for (int i = 0; i < m_pList->GetItemCount(); ++i) {
    CListItem* it = m_pList->GetItem(i);
    if (it && it->m_nTag == kind) return static_cast<CProfileRow*>(it);
  }
  return nullptr;
}

// Only sends the request. The rows are built later, when OnPortalReply gets the profile.
void CUserInfoPanel::Request() {
  if (CPortalChannel* channel = PersonalChannel()) channel->GetUserInfo(this, 1, 1);
}

int CUserInfoPanel::HideList() {
  LeaveFields();
  return 1;
}

// Returns the combo box only while its list is open, so callers can use the result as the test as
// well.
static CComboBox* OpenSexCombo(const CUserInfoPanel* panel) {
  auto* row = static_cast<CProfileSexRow*>(panel->FindRow(EProfile_Sex));
  CComboBox* combo = row ? row->GetCombo() : nullptr;
  return combo && combo->IsOpen() ? combo : nullptr;
}

int CUserInfoPanel::OnPenEvent(int action, int x, int y) {
  // The open sex list lies over the rows below it: it takes the pen first and closes when the pen
  // goes elsewhere.
  if (CComboBox* combo = m_bVisible && m_bEdit ? OpenSexCombo(this) : nullptr) {
    // A pen event outside the open list closes it and is still reported as handled, so the same
    // tap does not also press the row below.
    if (combo->OnPen(action, x, y) != EResult_Handled) combo->SetFocus(0);
    if (m_pFrame) m_pFrame->SendRefreshMessage(0);
    return EResult_Handled;
  }
  return CListPanel::OnPenEvent(action, x, y);
}

void CUserInfoPanel::OnDraw() {
  CListPanel::OnDraw();
  // The open list is drawn once more after the rows, otherwise the rows below it would cover it.
  if (CComboBox* combo = m_bEdit ? OpenSexCombo(this) : nullptr) combo->OnDraw();
}

// The tag range is tested before the cast, so an item that is not a profile row is passed over.
void CUserInfoPanel::LeaveFields() {
  if (m_pList)
    for (int i = 0; i < m_pList->GetItemCount(); ++i)
      if (CListItem* it = m_pList->GetItem(i); it && it->m_nTag >= EProfile_Buttons && it->m_nTag <= EProfile_Device)
        static_cast<CProfileRow*>(it)->LeaveField();
  // The list is hidden as well. A caller that goes on showing the form has to make it visible
  // again, as Save does.
  if (m_pList) m_pList->SetVisible(0);
}

// Clearing the list makes every pointer to an icon invalid, so the rows have to be gone before
// this runs. If the file cannot be read the list stays empty and the form is built without
// pictures.
void CUserInfoPanel::LoadHeadIcons() {
  m_icons.clear();
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  if (!skin) return;
  const std::u16string path = std::u16string(skin->GetSkinsRoot()) + u"\\default\\headicon\\headicons.xml";
  std::vector<uint8_t> bytes;
  if (!portal_support::ReadFileBytes(path, &bytes) || bytes.empty()) return;
  m_icons = ParseHeadIcons(bytes.data(), static_cast<int>(bytes.size()));
  for (auto& icon : m_icons)
    if (!icon.image.empty() && m_pFrame) icon.picture = m_pFrame->LoadImage((u"\\headicon\\" + icon.image).c_str());
}

// The index is checked on each call because the icon list can be empty or shorter after a reload.
// The pointer is good until the next LoadHeadIcons.
const tagHeadIcon* CUserInfoPanel::CurrentIcon() const {
  return (m_nCurrentIcon >= 0 && m_nCurrentIcon < static_cast<int>(m_icons.size())) ? &m_icons[m_nCurrentIcon] : nullptr;
}

// If the mobile number is too short for a default, the nickname in the working profile stays as it
// is.
void CUserInfoPanel::MakeDefaultNickName() {
  const std::u16string nick = DefaultNickName(m_working.Get(u"Mobile"));
  if (!nick.empty()) m_working.Set(u"NickName", nick.c_str());
}

// Rebuilds the whole form from m_working on each profile reply. Alongside the rows it fills
// m_kept, the state that later edits are compared with and that a cancel goes back to.
void CUserInfoPanel::BuildForm() {
  if (!m_pList) return;
  // The old rows go first, because the head icon row points into the list that LoadHeadIcons
  // clears.
  m_pList->RemoveAll();
  LoadHeadIcons();
  // The chooser is made once and outlives the rows, and the panel deletes it. If creating it
  // fails, the form still works and ToggleChooser does nothing.
  if (!m_pChooser) {
    m_pChooser = new (std::nothrow) CHeadIconChooser();
    if (m_pChooser) {
      m_pChooser->CreateChooser(m_pFrame);
      m_pChooser->SetColors(0xDBE6FA, 0xECF3FD, 0xECF3FD);
      m_pChooser->SetCanFocus(1);
      m_pChooser->SetDialogListener(this);
    }
  }
  if (m_pChooser) m_pChooser->SetIcons(&m_icons);
  m_kept.Clear();

  auto add = [&](CProfileRow* row) {
    if (!row) return;
    // The mode is set before the row joins the list, so a form rebuilt during editing comes up in
    // edit mode.
    row->SetEditMode(m_bEdit);
    AddRow(row);
  };
  add(new (std::nothrow) CProfileButtonRow(m_pFrame, m_pFont, this));

  // The default is written before the row and m_kept are filled, so both hold it and a generated
  // nickname does not count as an unsaved change.
  if (!m_working.Get(u"NickName")) MakeDefaultNickName();
  if (auto* nick = new (std::nothrow) CProfileEditRow(m_pFrame, m_pFont, this, EProfile_NickName)) {
    nick->SetValue(m_working.Get(u"NickName"));
    if (m_working.Get(u"NickName")) m_kept.Set(u"NickName", m_working.Get(u"NickName"));
    add(nick);
  }

  const char16_t* head = m_working.Get(u"HeadID");
  // An empty HeadID or one that starts with a space counts as none. Otherwise the id is turned
  // into an index: id 7 among icons 3, 5 and 7 gives 2. Without a match the index stays where it
  // was, 0 at first.
  if (HasText(head) && head[0] != u' ') {
    const int id = TextToInt(head);
    for (size_t i = 0; i < m_icons.size(); ++i)
      if (m_icons[i].id == id) {
        m_nCurrentIcon = m_nPreviousIcon = static_cast<int>(i);
        break;
      }
  }
  if (auto* row = new (std::nothrow) CProfileHeadRow(m_pFrame, m_pFont, this)) {
    row->SetIcon(CurrentIcon());
    if (CurrentIcon()) m_kept.Set(u"HeadID", DecimalText(CurrentIcon()->id).c_str());
    add(row);
  }

  if (auto* row = new (std::nothrow) CProfileTextRow(m_pFrame, m_pFont, this, EProfile_Mobile, u"号码:")) {
    row->SetValue(m_working.Get(u"Mobile"));
    if (m_working.Get(u"Mobile")) m_kept.Set(u"Mobile", m_working.Get(u"Mobile"));
    add(row);
  }

  if (auto* row = new (std::nothrow) CProfileSexRow(m_pFrame, m_pFont, this)) {
    const char16_t* sex = m_working.Get(u"Sex");
    // A missing value, a negative one and one above 2 all become 2, so "5" is shown as the last
    // choice. The corrected value goes into m_kept, so the correction alone is not a change.
    int sel = (!sex || TextToInt(sex) == -1) ? 2 : TextToInt(sex);
    if (sel > 2) sel = 2;
    if (sel < 0) sel = 2;
    row->SetSelection(sel);
    m_kept.Set(u"Sex", DecimalText(sel).c_str());
    add(row);
  }

  if (auto* row = new (std::nothrow) CProfileEditRow(m_pFrame, m_pFont, this, EProfile_Age)) {
    row->SetValue(m_working.Get(u"Age"));
    if (m_working.Get(u"Age")) m_kept.Set(u"Age", m_working.Get(u"Age"));
    add(row);
  }

  if (auto* row = new (std::nothrow) CProfileTextRow(m_pFrame, m_pFont, this, EProfile_City, u"城市:")) {
    std::u16string city;
    if (const char16_t* province = m_working.Get(u"Province")) city = std::u16string(province) + u" ";
    city += Str(m_working.Get(u"City"));
    // Province and city are joined with a space and the result is cut to 64 UTF-16 units.
    if (city.size() > 64) city.resize(64);
    row->SetValue(city.c_str());
    if (m_working.Get(u"Province")) m_kept.Set(u"Province", m_working.Get(u"Province"));
    add(row);
  }

  if (auto* row = new (std::nothrow) CProfileDescriptionRow(m_pFrame, m_pFont, this)) {
    row->SetValue(m_working.Get(u"Description"));
    if (m_working.Get(u"Description")) m_kept.Set(u"Description", m_working.Get(u"Description"));
    add(row);
  }

  if (auto* row = new (std::nothrow) CProfileDeviceRow(m_pFrame, m_pFont, this)) {
    const char16_t* device = m_working.Get(u"DeviceID");
    // A reader counts as bound when the profile has a DeviceID other than "-1"; a missing one
    // counts as not bound.
    row->SetBound(device && Str(device) != u"-1");
    if (device) m_kept.Set(u"DeviceID", device);
    add(row);
  }
  // LeaveFields may have hidden the list, so it is shown again before the new rows are laid out.
  m_pList->SetVisible(1);
  m_pList->ScrollToSelection();
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
}

// The mode is stored even without a list, and BuildForm applies it to rows made later. Row heights
// differ between the modes, so the layout is done again after the change.
void CUserInfoPanel::SetEditMode(int mode) {
  m_bEdit = mode;
  if (!m_pList) return;
  for (int i = 0; i < m_pList->GetItemCount(); ++i) {
    CListItem* it = m_pList->GetItem(i);
    if (!it || it->m_nTag < EProfile_Buttons || it->m_nTag > EProfile_Device) continue;
    auto* row = static_cast<CProfileRow*>(it);
    // Fields give up the focus before they stop being drawn, which also lets OnEditFocus undo its
    // scrolling.
    if (!mode) row->LeaveField();
    row->SetEditMode(mode);
  }
  m_pList->Relayout(0);
  m_pList->ScrollToSelection();
  m_pList->UpdateLayout();
}

// Works in two steps: the rows are written into m_working, then five keys are compared with
// m_kept. The first step happens on every call; copy decides only whether the differences are also
// taken over into m_kept. Returns 1 if something differs.
int CUserInfoPanel::CollectChanges(int copy) {
  // The rows' values into the working profile.
  if (auto* row = FindRow(EProfile_NickName)) {
    const std::u16string nick = row->GetValue();
    if (!nick.empty()) {
      m_working.Set(u"NickName", nick.c_str());
    } else {
      // An emptied nickname is replaced by the default, in the field too. If the mobile number
      // gives no default, the earlier nickname comes back.
      MakeDefaultNickName();
      row->SetValue(m_working.Get(u"NickName"));
    }
  }
  if (auto* row = FindRow(EProfile_HeadIcon)) {
    const std::u16string v = row->GetValue();
    if (!v.empty()) m_working.Set(u"HeadID", v.c_str());
  }
  if (auto* row = FindRow(EProfile_Sex)) {
    const std::u16string v = row->GetValue();
    if (!v.empty()) m_working.Set(u"Sex", v.c_str());
  }
  if (auto* row = FindRow(EProfile_Age)) {
    std::u16string v = row->GetValue();
    // The age is brought into plain decimal form before it is compared as text: an empty field
    // becomes "0" and "007" becomes "7".
    v = v.empty() ? u"0" : DecimalText(TextToInt(v.c_str()));
    row->SetValue(v.c_str());
    m_working.Set(u"Age", v.c_str());
  }
  if (auto* row = FindRow(EProfile_Description)) m_working.Set(u"Description", row->GetValue().c_str());

  // The differences to the kept profile.
  int changed = 0;
  auto differs = [&](const char16_t* key, int numeric) {
    const char16_t* w = m_working.Get(key);
    const char16_t* k = m_kept.Get(key);
    bool d = false;
    // Numeric keys are compared by value, so "02" and "2" are equal, and a value that was not kept
    // before counts as a change.
    if (numeric) d = w && (!k || TextToInt(w) != TextToInt(k));
    else if (w && k) d = Str(w) != Str(k);
    else if (w && !k && Str(key) == u"Description") d = w[0] != 0;
    if (d) {
      changed = 1;
      if (copy) m_kept.Set(key, w);
    }
  };
  differs(u"NickName", 0);
  differs(u"Age", 0);
  differs(u"Description", 0);
  differs(u"HeadID", 1);
  differs(u"Sex", 1);
  return changed;
}

// Puts the kept values back into the rows. m_working is not touched here; the next CollectChanges
// fills it from the rows again.
void CUserInfoPanel::RestoreRows() {
  if (auto* row = FindRow(EProfile_NickName)) row->SetValue(m_kept.Get(u"NickName"));
  if (auto* row = FindRow(EProfile_Age)) row->SetValue(m_kept.Get(u"Age"));
  if (auto* row = FindRow(EProfile_Description)) row->SetValue(m_kept.Get(u"Description"));
  if (auto* row = static_cast<CProfileSexRow*>(FindRow(EProfile_Sex)))
    row->SetSelection(m_kept.Get(u"Sex") ? TextToInt(m_kept.Get(u"Sex")) : 2);
  if (auto* row = static_cast<CProfileHeadRow*>(FindRow(EProfile_HeadIcon))) {
    m_nCurrentIcon = m_nPreviousIcon;
    // The kept id decides, because the previous index remembers one step only: after picking icon
    // 3 and then 5 it holds 3, while the saved icon may be 0. The previous index serves when no
    // kept id matches.
    if (const char16_t* kept = m_kept.Get(u"HeadID"))
      for (size_t i = 0; i < m_icons.size(); ++i)
        if (m_icons[i].id == TextToInt(kept)) m_nCurrentIcon = static_cast<int>(i);
    row->SetIcon(CurrentIcon());
  }
}

void CUserInfoPanel::OnRowCommand(int command) {
  // 0 to 2 come from the button row, 10 from the head icon row and 11 from the device row.
  switch (command) {
    case 0: SetEditMode(1); break;
    case 1: Save(); break;
    case 2: CancelEdit(); break;
    case 10: ToggleChooser(); break;
    case 11: Unbind(); break;
    default: break;
  }
}

void CUserInfoPanel::Save() {
  // With nothing changed no request is sent, and the form stays in edit mode after the notice.
  if (!CollectChanges(0)) {
    PersonalTimed(m_pFrame, nullptr, u"您未做任何修改", 3000);
    return;
  }
  LeaveFields();
  // LeaveFields has just hidden the list, but the form stays on screen while the request runs.
  // Edit mode ends and m_kept is updated when the reply comes.
  if (m_pList) m_pList->SetVisible(1);
  if (CPortalChannel* channel = PersonalChannel()) channel->ModifyUserInfo(this, 10, &m_working, 1, 1);
}

void CUserInfoPanel::CancelEdit() {
  if (CollectChanges(0)) {
    // The mark is set before the question is asked, so OnDialogResult can tell what the answer
    // belongs to: 2 is this question, 1 the open chooser, -1 nothing.
    m_nPending = 2;
    PersonalAsk(m_pFrame, this, u" ", u"设置未保存,确定取消?", u"确定", u"取消");
    return;
  }
  SetEditMode(0);
}

void CUserInfoPanel::ToggleChooser() {
  if (!m_pChooser) return;
  if (m_pChooser->IsVisible()) {
    m_pChooser->SetVisible(0);
    m_nPending = -1;
    return;
  }
  // The current icon is selected before the chooser appears, so it opens on the icon the form
  // shows.
  m_pChooser->SetSelectedIndex(m_nCurrentIcon);
  m_pChooser->SetVisible(1);
  m_nPending = 1;
}

// The choice goes into the row and m_working but not into m_kept, so it counts as unsaved and a
// cancel can take it back. An index outside the list is ignored.
void CUserInfoPanel::ApplyHeadIcon() {
  if (!m_pChooser) return;
  const int sel = m_pChooser->GetSelectedIndex();
  if (sel < 0 || sel >= static_cast<int>(m_icons.size())) return;
  m_nPreviousIcon = m_nCurrentIcon;
  m_nCurrentIcon = sel;
  m_working.Set(u"HeadID", DecimalText(m_icons[sel].id).c_str());
  if (auto* row = static_cast<CProfileHeadRow*>(FindRow(EProfile_HeadIcon))) row->SetIcon(CurrentIcon());
  if (m_pList) {
    // Pictures may differ in height, and the row's height follows its picture.
    m_pList->Relayout(0);
    m_pList->UpdateLayout();
  }
}

void CUserInfoPanel::OnDialogResult(CWidget* dialog, int result) {
  const int pending = m_nPending;
  // The mark is cleared before the answer is acted on, so one answer cannot serve for two
  // questions.
  m_nPending = -1;
  // The chooser is recognised by its pointer and not by the mark. Any result but the left key
  // leaves the icon unchanged.
  if (dialog && dialog == m_pChooser) {
    if (result == EDlg_Left) ApplyHeadIcon();
    return;
  }
  // Edits are dropped only on the left key, the confirming one. Any other answer leaves the form
  // in edit mode with the typed values.
  if (pending == 2 && result == EDlg_Left) {
    RestoreRows();
    SetEditMode(0);
  }
}

void CUserInfoPanel::Unbind() {
  if (CPortalChannel* channel = PersonalChannel()) channel->UnbindHandset(this, 1, 1);
}

void CUserInfoPanel::OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                                   const char16_t*) {
  switch (requestType) {
    case RT_GET_USER_INFO: {
      int total = 0;
      // The working profile is emptied first, so a key that the new reply lacks does not keep its
      // old value.
      m_working.Clear();
      ParseGetUserInfoRsp(data, length, &total, &m_working);
      BuildForm();
      break;
    }
    case RT_MODIFY_USER_INFO:
      PersonalTimed(m_pFrame, nullptr, u"修改成功", 3000);
      // The values in the rows become the kept ones, so another save without further edits finds
      // no change.
      CollectChanges(1);
      SetEditMode(0);
      break;
    case RT_UNBIND_HANDSET: {
      const int code = channel ? channel->m_nResultCode : 0;
      PersonalTimed(m_pFrame, nullptr, code == 0 ? u"解除绑定成功" : GetResultText(code), 3000);
      if (auto* row = static_cast<CProfileDeviceRow*>(FindRow(EProfile_Device))) row->SetBound(0);
      if (m_pList) {
        m_pList->Relayout(0);
        m_pList->UpdateLayout();
      }
      break;
    }
    default:
      // A reply of another type changes nothing here, so it returns without the redraw that
      // follows the handled ones.
      return;
  }
  if (m_pFrame) m_pFrame->SendRefreshMessage(0);
}

void CUserInfoPanel::OnEditFocus(CNativeEdit*, int code) {
  if (!m_pList) return;
  if (code == EEditFocus_Lost) {
    // Undoes exactly the scrolling done when the field gained the focus. Setting the amount to
    // zero keeps a second loss of focus from moving the list again.
    if (m_nScrolled) m_pList->ScrollBy(-m_nScrolled);
    m_nScrolled = 0;
    return;
  }
  if (code != EEditFocus_Gained) return;
  PalRect sip{};
  PalGetSipRect(&sip);
  // The nickname field stays below the title strip.
  if (auto* nick = static_cast<CProfileEditRow*>(FindRow(EProfile_NickName)); nick && nick->GetField() &&
                                                                                nick->GetField()->HasFocus()) {
    COrvoImage* strip = m_pFrame ? m_pFrame->LoadImage(u"\\Control\\TopTabSel.png") : nullptr;
    const int limit = ImageHeight(strip);
    if (nick->GetField()->GetTop() < limit) {
      // The amount is negative here: a field at 10 under a strip 30 high gives -20, and losing the
      // focus scrolls by 20 to go back.
      m_nScrolled = nick->GetField()->GetTop() - limit;
      m_pList->ScrollBy(m_nScrolled);
    }
    // The nickname field is placed by the title strip alone and is not tested against the input
    // panel.
    return;
  }
  // The field being edited stays above the input panel.
  for (int kind : {EProfile_Age, EProfile_Description}) {
    // The kind decides which class the row is cast to, so a kind added to this loop needs its own
    // cast below.
    CProfileRow* row = FindRow(kind);
    CWidget* field = nullptr;
    if (row && kind == EProfile_Age) field = static_cast<CProfileEditRow*>(row)->GetField();
    if (row && kind == EProfile_Description) field = static_cast<CProfileDescriptionRow*>(row)->GetBox();
    if (field && field->HasFocus() && field->GetBottom() > sip.top) {
      // The list moves by the covered part only: a field ending at 250 with the input panel
      // starting at 200 gives 50. A field that is wholly above the panel does not move.
      m_nScrolled = field->GetBottom() - sip.top;
      m_pList->ScrollBy(m_nScrolled);
      return;
    }
  }
}
