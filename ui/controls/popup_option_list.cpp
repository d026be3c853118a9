// The interaction tips list: its option records, the option rows with their action labels, the button
// row and the user setting that "不再提示" switches off.
#include "ui/controls/popup_option_list.h"

#include <new>

#include "app/user_settings.h"
#include "gfx/glintor.h"
#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/controls/image_button.h"
#include "ui/controls/labels.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/push_button.h"
#include "ui/controls/quick_tips.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Builds the tips list and turns pen and key events into one chosen kind that the owner can read.
// Rebuild deletes the old rows before their option records, copies the option table into new
// records, then makes one row per record and the button row last. Rows report to the list through
// SetChosenKind: a press or a selection sets the kind, and a press or release elsewhere resets it
// to 0. Labels and buttons get their place while a row is drawn, and pen events are tested against
// that place.
int ImageW(const COrvoImage* image) { return image ? image->m_nWidth : 0; }
int ImageH(const COrvoImage* image) { return image ? image->m_nHeight : 0; }

struct OptionSpec {
  int kind;
  const char16_t* title;
  const char16_t* action;
  const char16_t* icon;
};

// The order here is the order of the rows. Rebuild copies title and action into records of its
// own, while the icon path is looked up again by kind through IconOf.
const OptionSpec kOptions[] = {
    {EOption_Title, u"互动提示", nullptr, nullptr},
    {EOption_Give, u"赠书给好友吧?", u"赠书", u"\\readbookinfo\\present.png"},
    {EOption_Recommend, u"推荐给同事吧?", u"推荐", u"\\readbookinfo\\recommend.png"},
    {EOption_Flowers, u"内容不错,送个花吧?", u"送花", u"\\readbookinfo\\flowers.png"},
    {EOption_Comment, u"有何感想,写个评论吧?", u"评论", u"\\readbookinfo\\comment.png"},
};

// Gives null both for the title, which has no icon, and for kinds outside the table such as
// EOption_Button.
const char16_t* IconOf(int kind) {
  for (const OptionSpec& o : kOptions)
    if (o.kind == kind) return o.icon;
  return nullptr;
}

}  // namespace

// ---- CPopupOptionRow --------------------------------------------------------------------------------

CPopupOptionRow::CPopupOptionRow(CAppFrame* frame, COrvoFont* font, CPopupOptionList* owner, tagPopupOption* option)
    : CListRow(font, 0), m_nKind(option ? option->nKind : 0), m_pLabel(nullptr), m_pIcon(nullptr),
      m_pSelected(nullptr), m_pOwner(owner), m_pOption(option) {
  // OnPenEvent tests the pen point against the label, which DrawContent places with the x and y it
  // draws at, so both must use the same coordinates.
  m_bAbsolutePen = 1;
  if (frame) {
    const char16_t* icon = IconOf(m_nKind);
    m_pIcon = icon ? frame->LoadImage(icon) : nullptr;
    m_pSelected = frame->LoadImage(u"\\selected.png");
  }
  // Only rows with an action get a label. The other methods take a missing label to mean that
  // there is nothing to tap.
  if (m_nKind != EOption_Title && option && option->pAction) {
    m_pLabel = CreateTextLabel(frame, nullptr, 0, 0, 1, 1, option->pAction, nullptr, nullptr,
                               UiMetrics().m_nFontNormal, 0, EAnchor_Right | EAnchor_VCenter, 0);
    if (m_pLabel) {
      m_pLabel->SetCanFocus(1);
      m_pLabel->SetHiTextColorIndex(34);
      m_pLabel->SetNormalColorIndex(34);
      m_pLabel->SetFocusedColorIndex(142);
      const int fh = UiFontHeight(m_pLabel->GetFont());
      const int h = fh > ImageH(m_pIcon) ? fh : ImageH(m_pIcon);
      // The label spans icon and text, and its right anchor keeps the text clear of the icon. With
      // a 20 by 20 icon, text 40 wide and 18 high and a margin of 4, it becomes 64 by 24.
      m_pLabel->SetSize(ImageW(m_pIcon) + UiTextWidth(m_pLabel->GetFont(), option->pAction) + UiMetrics().m_nLen3a,
                        h + UiMetrics().m_nLen3a);
      m_pLabel->Refresh(0);
    }
  }
}

// Only the label belongs to the row. The record is freed by the list, and this destructor must not
// read it, since the list's own destructor frees the records without deleting the rows first.
CPopupOptionRow::~CPopupOptionRow() { delete m_pLabel; }

int CPopupOptionRow::MeasureHeight(int) {
  const tagScreenMetrics& m = UiMetrics();
  if (m_pLabel) return m_pLabel->GetHeight() + m.m_nLen1b;
  // The title line: a text line, with more room below it when the list is short.
  const int line = UiFontHeight(m_pFont) + m.m_nLen3a;
  // With the gift option there are 5 records and the title gets the smaller space, without it 4
  // and the larger one. The count must be final before rows are measured, which is why Rebuild
  // fills all records first.
  return line + (m_pOwner && m_pOwner->GetOptionCount() < 5 ? m.m_nLen10b : m.m_nLen1b);
}

void CPopupOptionRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int width) {
  if (!engine || !m_pOption || !m_pOption->pTitle) return;
  const tagScreenMetrics& m = UiMetrics();
  if (m_nKind == EOption_Title) {
    UiDrawString(engine, x + (width - UiTextWidth(m_pFont, m_pOption->pTitle)) / 2, y + m.m_nLen2e,
                 GetPaletteColor(9), m_pFont, m_pOption->pTitle);
    return;
  }
  UiDrawString(engine, x + m.m_nLen6, y + m.m_nLen2e, GetPaletteColor(9), m_pFont, m_pOption->pTitle);
  if (!m_pLabel) return;
  // Measured back from the right edge: with x 0, width 240, margin 6 and a label 64 wide, the
  // label starts at 170.
  const int lx = x + width - m.m_nLen6 - m_pLabel->GetWidth();
  m_pLabel->SetPosition(lx, y);
  // The highlight goes down first, then the icon, then the label's text, so that neither picture
  // covers the text.
  if (m_pLabel->HasFocus() && m_pSelected)
    engine->DrawClipImage(lx, y, m_pSelected, 0, 0, m_pLabel->GetWidth(), m_pLabel->GetHeight(), 0);
  if (m_pIcon) engine->DrawTransImage(lx + m.m_nLen1b, y + m.m_nLen2e, m_pIcon, 0);
  m_pLabel->Paint();
}

// A press on the label focuses it and stores the kind, yet returns 0; only the release on the
// label returns EResult_Handled, with the stored kind left for the owner. A release elsewhere
// resets the kind to 0.
int CPopupOptionRow::OnPenEvent(int action, int x, int y) {
  if (!m_pLabel) return 0;
  const bool onLabel = m_pLabel->HitTest(tagUiPoint{x, y});
  if (action == EPenAction_Down) {
    if (onLabel) {
      m_pLabel->SetFocus(1);
      if (m_pOwner) m_pOwner->SetChosenKind(m_nKind);
    } else {
      m_pLabel->SetFocus(0);
      if (m_pOwner) m_pOwner->SetChosenKind(0);
    }
    return 0;
  }
  if (action != EPenAction_Up) return 0;
  m_pLabel->SetFocus(0);
  if (onLabel) return EResult_Handled;
  if (m_pOwner) m_pOwner->SetChosenKind(0);
  return 0;
}

// Deselecting drops the label's focus but leaves the chosen kind, so it can't wipe out a kind that
// another row has just set.
void CPopupOptionRow::SetSelected(int flag, int redraw) {
  if (flag) {
    if (m_pOwner) m_pOwner->SetChosenKind(m_nKind);
  } else if (m_pLabel) {
    m_pLabel->SetFocus(0);
  }
  CListRow::SetSelected(flag, redraw);
}

// ---- CPopupOptionButtonRow --------------------------------------------------------------------------

CPopupOptionButtonRow::CPopupOptionButtonRow(CAppFrame* frame, COrvoFont* font, CPopupOptionList* owner,
                                             intptr_t word)
    : CListRow(font, 0), m_pClose(CreateImageButton(frame, nullptr, nullptr)),
      m_pOff(CreatePushButtonAlt(frame, nullptr, nullptr)), m_pFrame(frame), m_pOwner(owner), m_nWord(word) {
  m_bAbsolutePen = 1;
  if (m_pClose) m_pClose->SetImagesAndText(u"关闭", u"\\Control\\button_22.png", u"\\Control\\button_21.png");
  if (m_pOff) m_pOff->SetCaption(u"不再提示");
}

CPopupOptionButtonRow::~CPopupOptionButtonRow() {
  delete m_pClose;
  delete m_pOff;
}

int CPopupOptionButtonRow::MeasureHeight(int) {
  const int a = m_pClose ? m_pClose->GetHeight() : 0, b = m_pOff ? m_pOff->GetHeight() : 0;
  // One margin above and one below the taller button; DrawContent uses the upper one as its
  // offset.
  return (a > b ? a : b) + 2 * UiMetrics().m_nLen3a;
}

void CPopupOptionButtonRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int width) {
  const int w1 = m_pClose ? m_pClose->GetWidth() : 0, w2 = m_pOff ? m_pOff->GetWidth() : 0;
  // The space left over is split into three equal gaps. With width 240 and buttons 60 and 90 wide,
  // the gap is 30: the first button starts at 30, the second at 120 and ends at 210.
  const int gap = (width - w1 - w2) / 3;
  const int top = y + UiMetrics().m_nLen3a;
  if (m_pClose) {
    m_pClose->SetPosition(x + gap, top);
    m_pClose->Paint();
  }
  if (m_pOff) {
    m_pOff->SetPosition(x + 2 * gap + w1, top);
    m_pOff->Paint();
  }
}

// Both buttons report the same EOption_Button, so the owner can't tell them apart by kind. The
// close button has no action of its own here: its release only returns EResult_Handled and leaves
// the kind set by the press.
int CPopupOptionButtonRow::OnPenEvent(int action, int x, int y) {
  const tagUiPoint p{x, y};
  CImageButton* hit = nullptr;
  if (m_pClose && m_pClose->HitTest(p)) hit = m_pClose;
  else if (m_pOff && m_pOff->HitTest(p)) hit = m_pOff;
  if (!hit) {
    if (m_pClose) m_pClose->SetFocus(0);
    if (m_pOff) m_pOff->SetFocus(0);
    if (m_pOwner) m_pOwner->SetChosenKind(0);
    return 0;
  }
  if (action == EPenAction_Down) {
    hit->SetFocus(1);
    if (m_pOwner) m_pOwner->SetChosenKind(EOption_Button);
    return EResult_Handled;
  }
  if (action == EPenAction_Up) {
    hit->SetFocus(0);
    if (hit == m_pOff) {
      // The tips stay off from now on: the setting is written at once.
      if (CUserSettings* settings = GetQuickTipsSettings()) {
        settings->m_bReadingPrompt = 0;
        settings->Save(1, 1);
      }
    }
  }
  return EResult_Handled;
}

void CPopupOptionButtonRow::SetSelected(int flag, int redraw) {
  // Moved to with the arrows, the row stands for its buttons: the select key then closes the list.
  if (flag && m_pOwner) m_pOwner->SetChosenKind(EOption_Button);
  if (!flag) {
    if (m_pClose) m_pClose->SetFocus(0);
    if (m_pOff) m_pOff->SetFocus(0);
  }
  CListRow::SetSelected(flag, redraw);
}

// ---- CPopupOptionList -------------------------------------------------------------------------------

CPopupOptionList::CPopupOptionList()
    : m_options(5), m_nListX(0), m_nListY(0), m_nListWidth(0), m_nListHeight(0), m_nChosenKind(0),
      m_pButtonRow(nullptr) {}

// The records are freed while the array still holds their pointers; FreeData comes last.
CPopupOptionList::~CPopupOptionList() {
  m_pButtonRow = nullptr;
  FreeOptions();
  m_options.FreeData();
}

CPopupOptionList* CreatePopupOptionList(CAppFrame* frame, intptr_t) {
  CPopupOptionList* list = new (std::nothrow) CPopupOptionList();
  if (!list) return nullptr;
  InitPanelWithDefaultFont(list, frame);
  return list;
}

void CPopupOptionList::FreeOptions() {
  for (int i = 0; i < m_options.m_nCount; ++i) {
    tagPopupOption* o = static_cast<tagPopupOption*>(m_options.m_ppData[i]);
    delete[] o->pTitle;
    delete[] o->pAction;
    delete o;
  }
  m_options.RemoveAll();
}

// The button row is compared before the cast because it isn't a CPopupOptionRow. A result of 0 can
// also mean the title, whose kind is 0.
int CPopupOptionList::GetSelectedKind() const {
  CListItem* item = m_pList ? m_pList->GetItem(m_pList->GetSelectedIndex()) : nullptr;
  if (!item) return 0;
  // Every row but the buttons' is an option row (Rebuild).
  if (item == m_pButtonRow) return EOption_Button;
  return static_cast<CPopupOptionRow*>(item)->GetKind();
}

void CPopupOptionList::SetListRect(int x, int y, int width, int height) {
  m_nListX = x;
  m_nListY = y;
  m_nListWidth = width;
  m_nListHeight = height;
}

// The stored rectangle is read only when the list is made, so SetListRect doesn't move a list that
// already exists.
void CPopupOptionList::EnsureList() {
  if (m_pList) return;
  m_pList = CreatePagedList(m_pFrame, this);
  if (!m_pList) return;
  m_pList->SetPosition(m_nListX, m_nListY);
  m_pList->SetSize(m_nListWidth, m_nListHeight);
  m_pList->CreateScrollBar();
  m_pList->UpdateLayout();
}

int CPopupOptionList::SetFocus(int flag) {
  if (m_pList && m_pList->GetItemCount() > 0) m_pList->SetFocus(flag);
  return CWidget::SetFocus(flag);
}

void CPopupOptionList::Rebuild(int gift) {
  EnsureList();
  if (!m_pList) return;
  // The rows point at the option records: they go first.
  m_pList->DeleteAllItems();
  m_pButtonRow = nullptr;
  FreeOptions();
  m_nChosenKind = 0;
  for (const OptionSpec& option : kOptions) {
    // Only a gift value of exactly 1 lets this option in; other nonzero values leave it out.
    if (option.kind == EOption_Give && gift != 1) continue;
    if (!option.title || !option.title[0]) continue;
    tagPopupOption* o = new (std::nothrow) tagPopupOption{option.kind, UiCopyText(option.title),
                                                          option.action ? UiCopyText(option.action) : nullptr};
    if (!o) continue;
    // A null action is a failure only when the table has one. A record that is incomplete or can't
    // be added is dropped with its copies, and the rest of the list is still built.
    if (!o->pTitle || (option.action && !o->pAction) || !m_options.Add(o)) {
      delete[] o->pTitle;
      delete[] o->pAction;
      delete o;
    }
  }
  for (int i = 0; i < m_options.m_nCount; ++i) {
    tagPopupOption* o = static_cast<tagPopupOption*>(m_options.m_ppData[i]);
    AddRow(new (std::nothrow) CPopupOptionRow(m_pFrame, m_pFont, this, o));
  }
  CPopupOptionButtonRow* row = new (std::nothrow) CPopupOptionButtonRow(m_pFrame, m_pFont, this, 0);
  // The pointer is kept only once the list has taken the row; otherwise the row is deleted here
  // and GetSelectedKind has no button row to match.
  if (row && m_pList->AddItem(row, 1)) m_pButtonRow = row;
  else delete row;
  m_pList->ScrollToSelection();
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
  m_pList->SetFocus(1);
}
