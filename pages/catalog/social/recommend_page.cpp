// The recommend-to-friends page, its panel and rows.
#include "pages/catalog/social/recommend_page.h"

#include <new>

#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/social/social_widgets.h"
#include "platform/pal.h"
#include "ui/controls/input_field.h"
#include "ui/controls/labels.h"
#include "ui/controls/push_button.h"
#include "ui/controls/text_box.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {
// Collects a friend's number and a message in a three-row list and sends them through the portal
// channel. The panel builds the rows from the opening arguments, and whether a content id came
// with them decides which of two requests the page sends. Rows own their widgets and ask the panel
// to take the focus from the other rows when one is pressed. The page makes the fields give up the
// focus before it reads their texts for sending or cancelling. An accepted request marks the page
// as sent, and from then on cancelling or the end of the message goes back without a question.
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }
}  // namespace

// ---- rows ---------------------------------------------------------------------------------------------

CRecommendFieldRow::CRecommendFieldRow(CAppFrame* frame, COrvoFont* font, CRecommendPanel* panel, int kind)
    : CListRow(font, 0), m_pPanel(panel), m_nKind(kind), m_pLabel(nullptr), m_pField(nullptr) {
  // OnPenEvent passes x and y unchanged to the field's HitTest, so they must be in the same
  // coordinates that DrawContent uses to place the field.
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  const auto& sm = SocialMetrics();
  m_nLeftMargin = sm.rowPad;
  const int sw = frame ? frame->GetScreenWidth() : 240;
  const int fh = UiFontHeight(font);
  const bool number = kind == ERecommendRow_Number;
  m_pLabel = MakeSocialLabel(frame, number ? u"请输入好友手机号:" : u"留言(255字以内)", sw - 2 * sm.rowPad, fh, 33, 0);
  if (number) {
    tagInputFieldParams params{EEdit_Digits, 0, 11};
    m_pField = CreateInputField(frame, params, nullptr);
    if (m_pField) {
      m_pField->SetHint(u"请先输入手机号码");
      m_pField->SetSize(sw - 3 * sm.rowPad, sm.hintExtra + sm.lineGap);
    }
  } else {
    tagInputFieldParams params{EEdit_Text, 0, 255};
    m_pField = CTextBox::Create(frame, params, nullptr);
    if (m_pField) {
      m_pField->SetHint(u"请输入您的留言");
      m_pField->SetSize(sw - 3 * sm.rowPad, 5 * fh);
      // Only the message box reports its focus to the panel, because the panel's scrolling in
      // OnEditFocus is worked out for the message row alone.
      if (panel) m_pField->SetEditListener(panel);
    }
  }
  if (m_pField) {
    m_pField->SetCanFocus(1);
    m_pField->SetVisible(1);
    // The field starts one screen height above the top, out of sight, until the first DrawContent
    // gives it its real place in the row.
    m_pField->SetPosition(0, -(frame ? frame->GetScreenHeight() : 320));
  }
}

CRecommendFieldRow::~CRecommendFieldRow() {
  // The focus is given up while the field still exists; deleting it first would leave nothing to
  // take the focus from.
  Leave();
  delete m_pField;
  delete m_pLabel;
}

int CRecommendFieldRow::MeasureHeight(int) {
  const auto& sm = SocialMetrics();
  // The sum has to match the offsets in DrawContent. With a margin of 4, a font height of 16, a
  // text gap of 2 and a field 24 high, the row is 46 high and the field starts 22 below its top.
  return UiFontHeight(m_pFont) + sm.margin + (m_pField ? m_pField->GetHeight() : 0) + sm.textGap;
}

void CRecommendFieldRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  const auto& sm = SocialMetrics();
  DrawSocialWidget(m_pLabel, x + sm.rowPad, y + sm.margin);
  if (!m_pField) return;
  const int fx = x + sm.rowPad, fy = y + sm.margin + UiFontHeight(m_pFont) + sm.textGap;
  // The row moves when the list scrolls, so the field is brought along at each draw, but a
  // position that has not changed is not set again.
  if (m_pField->GetLeft() != fx || m_pField->GetTop() != fy) m_pField->SetPosition(fx, fy);
  m_pField->OnDraw();
}

int CRecommendFieldRow::OnPenEvent(int action, int x, int y) {
  if (!m_pField || !m_pPanel) return 0;
  // The focus is settled when the pen goes down, and the row keeps the pen until it comes up: a field
  // that gains the focus may scroll the list to stay above the input bar, and the pen's up then lands
  // beside the field, or below the last row.
  if (action == EPenAction_Up) SetPenCapture(0);
  if (action != EPenAction_Down) return EResult_Handled;
  SetPenCapture(1);
  m_pPanel->LeaveOtherFields(this);
  // A press on the label or beside the field takes the focus away, while a press on a field that
  // already has it changes nothing, so the focus is not given twice.
  if (!m_pField->HitTest(tagUiPoint{x, y})) {
    if (m_pField->HasFocus()) m_pField->SetFocus(0);
    m_pPanel->LeaveOtherFields(this);
  } else if (!m_pField->HasFocus()) {
    m_pField->SetFocus(1);
  }
  return EResult_Handled;
}

void CRecommendFieldRow::OnDeselect(int flag, int) {
  // A nonzero flag leaves the focus where it is; only a deselection with flag 0 makes the field
  // give it up.
  if (!flag) Leave();
}

void CRecommendFieldRow::SetNumber(const char16_t* text) {
  if (m_pField) m_pField->SetText(text ? text : u"");
}

std::u16string CRecommendFieldRow::GetText() const { return m_pField ? Str(m_pField->GetText()) : std::u16string(); }

void CRecommendFieldRow::SetText(const char16_t* text) {
  if (m_pField) m_pField->SetText(text ? text : u"");
}

void CRecommendFieldRow::Leave() {
  if (m_pField && m_pField->HasFocus()) m_pField->SetFocus(0);
}

CRecommendContactRow::CRecommendContactRow(CAppFrame* frame, COrvoFont* font, CRecommendPanel* panel)
    : CListRow(font, 0), m_pFrame(frame), m_pPanel(panel), m_pButton(nullptr) {
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  m_pButton = CreatePushButtonAlt(frame, this, nullptr);
  if (m_pButton) {
    m_pButton->SetCaption(u"通讯录");
    m_pButton->SetVisible(1);
  }
}

CRecommendContactRow::~CRecommendContactRow() { delete m_pButton; }

int CRecommendContactRow::MeasureHeight(int) {
  // Without a button the row still takes one line of text plus the margin, so its height never
  // depends on the widget having been created.
  return (m_pButton ? m_pButton->GetHeight() : UiFontHeight(m_pFont)) + SocialMetrics().margin;
}

void CRecommendContactRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  if (!m_pButton) return;
  const int sw = m_pFrame ? m_pFrame->GetScreenWidth() : 240;
  // Centred on the screen's width, not the row's: on a 240 wide screen a button 80 wide starts 80
  // from x.
  DrawSocialWidget(m_pButton, x + (sw - m_pButton->GetWidth()) / 2, y + SocialMetrics().margin);
}

int CRecommendContactRow::OnPenEvent(int action, int x, int y) {
  if (!m_pButton || !m_pPanel) return 0;
  if (m_pButton->HitTest(tagUiPoint{x, y})) {
    // Every action over the button is forwarded, since the button works out the press itself and
    // reports it to this row through OnEditDone.
    m_pButton->OnPenEvent(action, x, y);
  } else if (action == EPenAction_Down || action == EPenAction_Up) {
    // A press or release beside the button acts as a tap on empty space and takes the focus from
    // all rows, this one included.
    m_pPanel->LeaveFields();
  }
  return EResult_Handled;
}

int CRecommendContactRow::OnEditDone(CWidget* sender) {
  if (sender != m_pButton || !m_pPanel) return 0;
  // This row is kept out of the sweep, so its own button is not told to drop the focus in the
  // middle of handling its press.
  m_pPanel->LeaveOtherFields(this);
  return m_pPanel->OnChooseContact();
}

void CRecommendContactRow::Leave() {
  if (m_pButton) m_pButton->SetFocus(0);
}

// ---- panel --------------------------------------------------------------------------------------------

CRecommendPanel::~CRecommendPanel() {
  if (m_pList) m_pList->RemoveAll();
}

void CRecommendPanel::OnListShownWith(intptr_t a, intptr_t) {
  SetArgs(reinterpret_cast<const tagRecommendPageArgs*>(a));
}

void CRecommendPanel::SetArgs(const tagRecommendPageArgs* args) {
  m_contentId.clear();
  m_chapterId.clear();
  m_bHasContent = m_bHasChapter = 0;
  if (args) {
    // The flags record whether a pointer was given, not whether the text is empty: an empty
    // content id still counts as content when OnSend picks the request. Null arguments clear
    // everything, which makes the page recommend the service itself.
    m_bHasContent = args->contentID ? 1 : 0;
    m_bHasChapter = args->chapterID ? 1 : 0;
    m_contentId = Str(args->contentID);
    m_chapterId = Str(args->chapterID);
  }
  BuildRows();
}

// Rebuilding replaces the rows together with anything typed in them. The rows must be added in the
// order of TRecommendRow, because FieldRow and ContactRow find them by that index.
void CRecommendPanel::BuildRows() {
  if (!m_pList) return;
  ClearAndReset(0);
  m_pList->DeleteAllItems();
  // The new rows start unscrolled, so an overlap remembered from the old ones must not be scrolled
  // back later.
  m_nOverlap = 0;
  AddRow(new (std::nothrow) CRecommendFieldRow(m_pFrame, m_pFont, this, ERecommendRow_Number));
  AddRow(new (std::nothrow) CRecommendContactRow(m_pFrame, m_pFont, this));
  AddRow(new (std::nothrow) CRecommendFieldRow(m_pFrame, m_pFont, this, ERecommendRow_Message));
  m_pList->ScrollToPercent(0);
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
}

CRecommendFieldRow* CRecommendPanel::FieldRow(int row) const {
  if (!m_pList || row < 0 || row >= m_pList->GetItemCount()) return nullptr;
  // The cast gives null for a row of another kind, so asking for the contacts row here yields no
  // field and the callers fall back to an empty text or do nothing.
  return dynamic_cast<CRecommendFieldRow*>(m_pList->GetItem(row));
}

CRecommendContactRow* CRecommendPanel::ContactRow() const {
  if (!m_pList || m_pList->GetItemCount() <= ERecommendRow_Contacts) return nullptr;
  return dynamic_cast<CRecommendContactRow*>(m_pList->GetItem(ERecommendRow_Contacts));
}

std::u16string CRecommendPanel::GetNumber() const {
  CRecommendFieldRow* row = FieldRow(ERecommendRow_Number);
  // The text is cut to the field's limit here as well, so a longer text put in through SetNumber
  // still comes out with at most 11 characters.
  return row ? row->GetText().substr(0, 11) : std::u16string();
}

std::u16string CRecommendPanel::GetMessage() const {
  CRecommendFieldRow* row = FieldRow(ERecommendRow_Message);
  return row ? row->GetText().substr(0, 255) : std::u16string();
}

void CRecommendPanel::SetNumber(const char16_t* text) {
  if (CRecommendFieldRow* row = FieldRow(ERecommendRow_Number)) row->SetNumber(text);
}

void CRecommendPanel::SetMessage(const char16_t* text) {
  if (CRecommendFieldRow* row = FieldRow(ERecommendRow_Message)) row->SetText(text);
}

void CRecommendPanel::LeaveFields() { LeaveOtherFields(nullptr); }

// Takes the focus from every row except the one given; null spares none, which is how LeaveFields
// uses it.
void CRecommendPanel::LeaveOtherFields(CListItem* keep) {
  if (!m_pList) return;
  for (int i = 0; i < m_pList->GetItemCount(); ++i) {
    CListItem* item = m_pList->GetItem(i);
    if (item == keep) continue;
    if (auto* field = dynamic_cast<CRecommendFieldRow*>(item)) field->Leave();
    else if (auto* contacts = dynamic_cast<CRecommendContactRow*>(item)) contacts->Leave();
  }
}

int CRecommendPanel::OnChooseContact() {
  PalContactChoice choice{};
  // A chooser that fails, or a contact without a number, leaves the number already in the field as
  // it was.
  if (PalChooseContact(&choice) && choice.szNumber[0]) {
    const std::u16string number = ContactNumberForField(choice.szNumber);
    SetNumber(number.c_str());
    if (m_pList) m_pList->UpdateLayout();
  }
  return EResult_Handled;
}

// Keeps the message box clear of the input panel. If the box ends at 300 and the input panel
// starts at 220, the list scrolls by 80 and remembers it; when the box loses the focus the list
// scrolls back by the same 80. A box that already ends above the panel causes no scroll either
// way.
void CRecommendPanel::OnEditFocus(CNativeEdit*, int code) {
  CRecommendFieldRow* row = FieldRow(ERecommendRow_Message);
  if (!m_pList || !row || !row->Field()) return;
  if (code == EEditFocus_Gained) {
    PalRect sip{};
    PalGetSipRect(&sip);
    const int bottom = row->Field()->GetBottom();
    // The box rises above the input bar even where the rows end above the list's bottom, and its row
    // stays selected (a clamped scroll drops the selection, and with it the focus just given).
    if (sip.top < bottom) {
      m_nOverlap = bottom - sip.top;
      m_pList->ScrollByUnclamped(m_nOverlap);
    }
  } else if (code == EEditFocus_Lost && m_nOverlap != 0) {
    m_pList->ScrollByUnclamped(-m_nOverlap);
    m_nOverlap = 0;
  }
}

// ---- page ---------------------------------------------------------------------------------------------

CRecommandFriendsPage::~CRecommandFriendsPage() { ReleaseSocialChannel(this); }

void CRecommandFriendsPage::OnCreate() {
  CTitledPage::OnCreate();
  // The size falls back to the whole screen only when the skin gave none; this has to happen
  // before PlaceInnerView, which fits the panel into the page.
  if (m_pFrame && (GetWidth() <= 0 || GetHeight() <= 0)) {
    SetPosition(0, 0);
    SetSize(m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight());
  }
  if (auto* bar = static_cast<CTitleBar*>(m_pTitleBar)) {
    bar->SetZoneText(u"推荐", 0);
    bar->SetZoneText(u"推荐", -1);
  }
  GetTitle().Assign(u"推荐", -1);
  SetPanel(new (std::nothrow) CRecommendPanel());
  PlaceInnerView();
}

void CRecommandFriendsPage::DetachInnerView(intptr_t value) {
  // The fields leave the focus while the panel is still attached, before the base class takes the
  // view away.
  if (Panel()) Panel()->LeaveFields();
  CPanelContentPage::DetachInnerView(value);
}

// Checks run from cheapest to last: an empty number and one that IsMobileNumber refuses each get
// their own message and nothing is sent. The message text may be empty.
int CRecommandFriendsPage::OnSend() {
  CRecommendPanel* panel = Panel();
  if (!panel) return EResult_Handled;
  panel->LeaveFields();
  const std::u16string number = panel->GetNumber();
  if (number.empty()) {
    CatalogShowTimed(nullptr, u"请先输入手机号码", 3000);
    return EResult_Handled;
  }
  if (!IsMobileNumber(number)) {
    CatalogShowTimed(nullptr, u"请输入青禾通信手机号码", 3000);
    return EResult_Handled;
  }
  const std::u16string message = panel->GetMessage();
  CPortalChannel* ch = SocialChannel();
  if (!ch) return EResult_Handled;
  // The chapter id only goes along with a content id; without content the service request is sent
  // and a chapter id is not used.
  if (panel->HasContent()) {
    ch->RecommendedContent(this, panel->ContentId().c_str(), number.c_str(), message.c_str(),
                           panel->HasChapter() ? panel->ChapterId().c_str() : nullptr, 1, 1);
  } else {
    ch->RecommendedService(this, number.c_str(), message.c_str(), 1, 1);
  }
  return EResult_Handled;
}

int CRecommandFriendsPage::OnCancel() {
  CRecommendPanel* panel = Panel();
  if (!panel) return EResult_Handled;
  panel->LeaveFields();
  // Nothing is lost by leaving when the recommendation has been sent or both fields are empty;
  // otherwise the question is asked and OnDialogResult decides.
  if (m_bSent || (panel->GetNumber().empty() && panel->GetMessage().empty())) {
    Leave();
    return EResult_Handled;
  }
  CatalogAsk(this, nullptr, u"确定取消?", u"确定", u"取消");
  return EResult_Handled;
}

void CRecommandFriendsPage::OnPortalResponse(CPortalChannel* channel, int event, const void*, int, int requestType,
                                             const char16_t*) {
  if (event != EPortal_Reply) return;
  // Replies to other request types are ignored, so they can neither mark the page as sent nor show
  // a failure.
  if (requestType != RT_RECOMMENDED_CONTENT && requestType != RT_RECOMMENDED_SERVICE) return;
  const int code = channel ? channel->GetResultCode() : 0;
  if (code != 0) {
    // A passed-through code is no delivery: the texts stay for another try.
    const char16_t* text = GetResultText(code);
    CatalogShowTimed(nullptr, text ? text : u"发送失败,请稍后重试", 3000);
    return;
  }
  // Set before the message is shown, because OnDialogResult looks at it when that message ends.
  m_bSent = 1;
  CatalogShowTimed(this, u"发送成功", 3000);
}

void CRecommandFriendsPage::OnDialogResult(int result) {
  // After sending, any result leaves, since the message offers no choice. Before that only 0, the
  // question's first button, does, and the other answer keeps the form.
  if (m_bSent || result == 0) Leave();
}

void CRecommandFriendsPage::Leave() {
  if (m_pPageManager) m_pPageManager->GoBack(0);
}

CContainerWidget* CreateRecommandFriendsPage(CAppFrame* frame, CRootView* rootView, int) {
  CRecommandFriendsPage* page = new (std::nothrow) CRecommandFriendsPage(rootView);
  if (!page) return nullptr;
  // The page manager comes from the root view, and creation from the skin happens before the page
  // is returned; only a failed allocation gives null.
  page->CreateFromSkin(frame, u"RecommandFriends", 0);
  return page;
}
