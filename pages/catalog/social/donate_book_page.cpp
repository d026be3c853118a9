// The present-a-book page, its panel and its three rows.
#include "pages/catalog/social/donate_book_page.h"

#include <new>

#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/social/social_widgets.h"
#include "platform/pal.h"
#include "portal/reply_frame.h"
#include "ui/controls/input_field.h"
#include "ui/controls/input_method_bar.h"
#include "ui/controls/labels.h"
#include "ui/controls/multiline_label.h"
#include "ui/controls/push_button.h"
#include "ui/controls/text_box.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Runs a form for presenting a book to a phone number, with all rows shown in one list panel.
// Opening the panel stores the description and content id and fills the list with a number row and
// a message row. Send checks the number and passes it on to the portal channel; the reply swaps
// both rows for a result row, whose button asks for the book's details again, and that reply
// brings the form back. The panel owns the three rows and takes them out of the list before
// deleting them. The message row sizes itself from the height the number row last measured, so the
// number row has to come first.
const char16_t kMessageHint[] = u"请输入您的留言";

// Turns a null text into an empty string, so callers need only test for empty.
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }
int ScreenWidth(CAppFrame* frame) { return frame ? frame->GetScreenWidth() : 240; }
// A widget that could not be created counts as height 0, so the height sums and drawing offsets
// below still work without it.
int HeightOf(CWidget* w) { return w ? w->GetHeight() : 0; }

}  // namespace

// ---- number row ---------------------------------------------------------------------------------------

int CDonateNumberRow::s_nHeight = 0;

CDonateNumberRow::CDonateNumberRow(CAppFrame* frame, COrvoFont* font, CDonateBookPanel* panel)
    : CListRow(font, 0), m_pFrame(frame), m_pPanel(panel), m_pLabel(nullptr), m_pField(nullptr), m_pButton(nullptr) {
  // OnPenEvent compares pen points directly with widgets placed at the coordinates DrawContent
  // receives, so both must share one origin.
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  const auto& sm = SocialMetrics();
  const int sw = ScreenWidth(frame), fh = UiFontHeight(font);
  m_pLabel = MakeSocialWrappedLabel(frame, u"", sw - 2 * sm.m);
  tagInputFieldParams params{EEdit_Digits, 0, 11};
  m_pField = CreateInputField(frame, params, nullptr);
  if (m_pField) {
    m_pField->SetSize(sw - 2 * sm.m, fh + sm.boxLineGap);
    m_pField->SetHint(u"请先输入手机号码");
    m_pField->SetCanFocus(1);
    m_pField->SetVisible(1);
    // Parks the field one screen height above the top until the first DrawContent gives it its
    // real place; otherwise it could show at the corner before the row is drawn.
    m_pField->SetPosition(0, -(frame ? frame->GetScreenHeight() : 320));
  }
  m_pButton = CreatePushButtonAlt(frame, this, nullptr);
  if (m_pButton) {
    m_pButton->SetCaption(u"通讯录");
    m_pButton->SetVisible(1);
  }
}

CDonateNumberRow::~CDonateNumberRow() {
  // Focus is given up while the field still exists, so that no deleted field is left holding it.
  if (m_pField) m_pField->SetFocus(0);
  delete m_pField;
  delete m_pButton;
  delete m_pLabel;
}

void CDonateNumberRow::SetDescription(const char16_t* text) {
  if (m_pLabel) m_pLabel->SetText(text ? text : u"");
}

const char16_t* CDonateNumberRow::Description() const { return m_pLabel ? m_pLabel->GetText() : nullptr; }

// The four margins lie above the label, between label and field, between field and button, and
// below the button, matching the steps in DrawContent. With a margin of 4, text 40, field 24 and
// button 26 the row is 16 + 90 = 106. The result is also kept in s_nHeight, a static that the
// message row reads, so this must run before that row is measured.
int CDonateNumberRow::MeasureHeight(int) {
  const auto& sm = SocialMetrics();
  const int text = FitWrappedLabel(m_pLabel, ScreenWidth(m_pFrame) - 2 * sm.m);
  s_nHeight = text + 4 * sm.m + HeightOf(m_pField) + HeightOf(m_pButton);
  return s_nHeight;
}

void CDonateNumberRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  const auto& sm = SocialMetrics();
  int ty = y + sm.m;
  DrawSocialWidget(m_pLabel, x + sm.m, ty);
  ty += HeightOf(m_pLabel) + sm.m;
  if (m_pField) {
    // The field is moved only when its place has changed, for instance after scrolling; a repaint
    // at the same spot leaves it alone.
    if (m_pField->GetLeft() != x + sm.m || m_pField->GetTop() != ty) m_pField->SetPosition(x + sm.m, ty);
    m_pField->OnDraw();
  }
  ty += HeightOf(m_pField) + sm.m;
  if (m_pButton) DrawSocialWidget(m_pButton, (ScreenWidth(m_pFrame) - m_pButton->GetWidth()) / 2, ty);
}

// A press or release first takes focus from the message box and lowers its raised state, then
// focuses the number field if the point lies on it and unfocuses it if not, so the two inputs
// don't hold focus together. The button gets every action that falls inside it, moves included.
int CDonateNumberRow::OnPenEvent(int action, int x, int y) {
  if (action == EPenAction_Down || action == EPenAction_Up) {
    const int onField = m_pField && m_pField->HitTest(tagUiPoint{x, y});
    if (CDonateMessageRow* message = m_pPanel ? m_pPanel->MessageRow() : nullptr) {
      if (message->Box()) message->Box()->SetFocus(0);
      message->SetRaised(0);
    }
    if (m_pField) m_pField->SetFocus(onField ? 1 : 0);
  }
  if (m_pButton && m_pButton->HitTest(tagUiPoint{x, y})) m_pButton->OnPenEvent(action, x, y);
  return EResult_Handled;
}

// Answers only to this row's own button. A cancelled choice or a contact without a number returns
// 0 and leaves whatever was typed in the field.
int CDonateNumberRow::OnContactPress(CWidget* sender) {
  if (!sender || sender != m_pButton || !m_pField) return 0;
  PalContactChoice choice{};
  if (!PalChooseContact(&choice) || !choice.szNumber[0]) return 0;
  m_pField->SetText(ContactNumberForField(choice.szNumber).c_str());
  return EResult_Handled;
}

// ---- message row --------------------------------------------------------------------------------------

CDonateMessageRow::CDonateMessageRow(CAppFrame* frame, COrvoFont* font, CDonateBookPanel* panel)
    : CListRow(font, 0), m_pFrame(frame), m_pPanel(panel), m_pNote(nullptr), m_pCaption(nullptr), m_pBox(nullptr),
      m_bRaised(0) {
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  const auto& sm = SocialMetrics();
  const int sw = ScreenWidth(frame), fh = UiFontHeight(font);
  m_pNote = MakeSocialLabel(frame, u"说明:赠送仅限青禾通信用户", sw - 2 * sm.bottom, fh + sm.boxLineGap, 33, 0);
  m_pCaption = MakeSocialLabel(frame, u"留言(255字以内)", sw - 2 * sm.bottom, fh + sm.boxLineGap, 33, 0);
  // The 255 repeats the limit announced in the caption above; change both together.
  tagInputFieldParams params{EEdit_Text, 0, 255};
  m_pBox = CTextBox::Create(frame, params, nullptr);
  if (m_pBox) {
    m_pBox->SetHint(kMessageHint);
    m_pBox->SetCanFocus(1);
    m_pBox->SetVisible(1);
    m_pBox->SetSize(sw - 2 * sm.m, 5 * fh);
    m_pBox->SetPosition(0, -(frame ? frame->GetScreenHeight() : 320));
  }
}

CDonateMessageRow::~CDonateMessageRow() {
  if (m_pBox) m_pBox->SetFocus(0);
  delete m_pBox;
  delete m_pNote;
  delete m_pCaption;
}

// Works out the box height from a row height that includes boxReserve, which is taken off again at
// the end. With line height 16, reserve 6 and labels 40, a row height of 200 gives 200 - 40 - 6 =
// 154, while 60 is lifted to two lines, 32.
int CDonateMessageRow::BoxHeight(int rowHeight) const {
  const auto& sm = SocialMetrics();
  const int fh = UiFontHeight(m_pFont);
  const int labels = HeightOf(m_pNote) + HeightOf(m_pCaption);
  int h = rowHeight - labels;
  // Short screens (landscape) keep the box on screen: two lines at least rather than five.
  if (h < 2 * fh + sm.boxReserve) h = 2 * fh + sm.boxReserve;
  // While raised, the box must also fit above the input panel, and this cap may go below the
  // two-line minimum, down to one line. With line height 16 and reserve 6, a room of 90 gives a
  // box of 84, and a room of 10 gives 16.
  if (m_bRaised && m_pPanel) {
    PalRect sip{};
    PalGetSipRect(&sip);
    const int room = m_pPanel->GetHeight() - fh - sm.m - sm.sipReserve - (sip.bottom - sip.top);
    if (room < h) h = room;
    if (h < fh + sm.boxReserve) h = fh + sm.boxReserve;
  }
  return h - sm.boxReserve;
}

// The row takes what the number row leaves of the panel, but never less than its margins, labels
// and two text lines. With a panel of 280 and a number row of 106 it is 174 high. Measuring also
// resizes the box as a side effect.
int CDonateMessageRow::MeasureHeight(int) {
  const auto& sm = SocialMetrics();
  const int panelH = m_pPanel ? m_pPanel->GetHeight() : 0;
  int row = panelH - CDonateNumberRow::s_nHeight;
  const int least = sm.m + HeightOf(m_pNote) + HeightOf(m_pCaption) + 2 * UiFontHeight(m_pFont) + sm.bottom;
  if (row < least) row = least;
  if (m_pBox) {
    // Adding boxReserve cancels the one BoxHeight subtracts, so only the two margins and the
    // labels come off the row: 174 - 4 - 6 - 40 = 124.
    int boxH = BoxHeight(row - sm.m - sm.bottom + sm.boxReserve);
    // The input-method bar stands at the bottom of the screen: the box ends above it.
    if (CInputMethodBar* ime = UiGetImeBar(); ime && m_pPanel) {
      // The top is summed from the layout, as if the list were not scrolled, because the box gets
      // its own position only when the row is drawn.
      const int boxTop = m_pPanel->GetTop() + CDonateNumberRow::s_nHeight + sm.m + HeightOf(m_pNote) + HeightOf(m_pCaption);
      const int room = ime->GetTop() - sm.m - boxTop;
      const int fh = UiFontHeight(m_pFont);
      // The box shrinks to the room above the bar but keeps one line plus a margin. With line
      // height 16 and margin 4, a room of 90 turns 124 into 90, and a room of 12 gives 20. The row
      // height returned below stays the same.
      if (room < boxH) boxH = room > fh + sm.m ? room : fh + sm.m;
    }
    m_pBox->SetSize(m_pBox->GetWidth(), boxH);
  }
  return row;
}

void CDonateMessageRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  const auto& sm = SocialMetrics();
  int ty = y + sm.m;
  DrawSocialWidget(m_pNote, x + sm.m, ty);
  ty += HeightOf(m_pNote);
  DrawSocialWidget(m_pCaption, x + sm.m, ty);
  ty += HeightOf(m_pCaption);
  if (m_pBox) {
    if (m_pBox->GetLeft() != x + sm.m || m_pBox->GetTop() != ty) m_pBox->SetPosition(x + sm.m, ty);
    m_pBox->OnDraw();
  }
}

// Each pen action on this row takes focus from the number field. A touch on the unfocused box only
// focuses and raises it; once focused, the box receives presses and releases itself. A touch
// beside it ends the input.
int CDonateMessageRow::OnPenEvent(int action, int x, int y) {
  if (CDonateNumberRow* number = m_pPanel ? m_pPanel->NumberRow() : nullptr)
    if (number->Field()) number->Field()->SetFocus(0);
  if (!m_pBox || (action != EPenAction_Down && action != EPenAction_Up)) return EResult_Handled;
  if (m_pBox->HitTest(tagUiPoint{x, y})) {
    if (!m_pBox->HasFocus()) {
      // The flag is set before the focus, since gaining focus can lead to the panel's OnEditFocus,
      // which lays the list out again, and BoxHeight must already see the raised state.
      m_bRaised = 1;
      m_pBox->SetFocus(1);
    } else {
      m_pBox->OnPen(action, x, y);
    }
  } else if (m_pBox->HasFocus() || m_bRaised) {
    m_bRaised = 0;
    m_pBox->SetFocus(0);
  }
  return EResult_Handled;
}

// ---- result row ---------------------------------------------------------------------------------------

CDonateResultRow::CDonateResultRow(CAppFrame* frame, COrvoFont* font, CDonateBookPanel* panel)
    : CListRow(font, 0), m_pFrame(frame), m_pPanel(panel), m_pLabel(nullptr), m_pButton(nullptr) {
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  m_pLabel = MakeSocialWrappedLabel(frame, u"", ScreenWidth(frame) - 2 * SocialMetrics().m);
  m_pButton = CreatePushButtonAlt(frame, this, nullptr);
  if (m_pButton) {
    m_pButton->SetCaption(u"继续赠送");
    m_pButton->SetVisible(1);
  }
}

CDonateResultRow::~CDonateResultRow() {
  delete m_pLabel;
  delete m_pButton;
}

// A null or empty answer leaves the label as it was, which for a new row means blank.
void CDonateResultRow::SetAnswer(const char16_t* text) {
  if (m_pLabel && text && text[0]) m_pLabel->SetText(text);
}

const char16_t* CDonateResultRow::Answer() const { return m_pLabel ? m_pLabel->GetText() : nullptr; }

// The three margins lie above the label, between label and button, and below the button, as
// DrawContent places them.
int CDonateResultRow::MeasureHeight(int) {
  const auto& sm = SocialMetrics();
  const int text = FitWrappedLabel(m_pLabel, ScreenWidth(m_pFrame) - 2 * sm.m);
  return 3 * sm.bottom + text + HeightOf(m_pButton);
}

void CDonateResultRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  const auto& sm = SocialMetrics();
  DrawSocialWidget(m_pLabel, x + sm.m, y + sm.bottom);
  if (m_pButton)
    DrawSocialWidget(m_pButton, (ScreenWidth(m_pFrame) - m_pButton->GetWidth()) / 2,
                     y + 2 * sm.bottom + HeightOf(m_pLabel));
}

int CDonateResultRow::OnPenEvent(int action, int x, int y) {
  if (m_pButton && m_pButton->HitTest(tagUiPoint{x, y})) m_pButton->OnPenEvent(action, x, y);
  return EResult_Handled;
}

// Only sends the request for the book's details. The result stays on screen until the reply
// reaches OnPortalReply, which rebuilds the form.
int CDonateResultRow::OnEditDone(CWidget* sender) {
  if (sender != m_pButton || !m_pPanel) return 0;
  m_pButton->SetFocus(0);
  m_pPanel->RequestAgain();
  return EResult_Handled;
}

// ---- panel --------------------------------------------------------------------------------------------

CDonateBookPanel::~CDonateBookPanel() {
  DropRows();
  ReleaseSocialChannel(this);
}

void CDonateBookPanel::TakeOut(CListItem* row) {
  if (m_pList && row) m_pList->DetachItemPtr(row, 0);
}

// Rows leave the list before they are deleted, so DeleteAllItems does not meet freed rows. A
// second call, as from the destructor after DetachInnerView, finds the pointers null and has no
// rows left to delete.
void CDonateBookPanel::DropRows() {
  TakeOut(m_pNumberRow);
  TakeOut(m_pMessageRow);
  TakeOut(m_pResultRow);
  delete m_pNumberRow;
  delete m_pMessageRow;
  delete m_pResultRow;
  m_pNumberRow = nullptr;
  m_pMessageRow = nullptr;
  m_pResultRow = nullptr;
  m_nOverlap = 0;
  if (m_pList) m_pList->DeleteAllItems();
}

void CDonateBookPanel::OnListShownWith(intptr_t a, intptr_t) { Open(reinterpret_cast<const tagDonatePageArgs*>(a)); }

// A null description or content id keeps the former value, and null arguments change nothing at
// all. Clearing m_bPresented makes Cancel ask about typed text again.
void CDonateBookPanel::Open(const tagDonatePageArgs* args) {
  if (!m_pFrame || !args) return;
  if (args->description) m_description = args->description;
  if (args->contentID) m_contentId = args->contentID;
  m_bPresented = 0;
  BuildForm();
}

// Looks for the row in the list instead of testing the pointer, because BuildForm takes the result
// row out without deleting it.
int CDonateBookPanel::ShowsResult() const {
  if (!m_pList || !m_pResultRow) return 0;
  for (int i = 0; i < m_pList->GetItemCount(); ++i)
    if (m_pList->GetItem(i) == m_pResultRow) return 1;
  return 0;
}

// Serves both the first opening and the return from a result. Existing rows are reused: the number
// is emptied, but the message text stays for the next recipient. The number row is added first
// because the message row's height depends on it.
void CDonateBookPanel::BuildForm() {
  if (!m_pList) return;
  ClearAndReset(0);
  if (m_pHost) {
    m_pHost->SetZoneText(u"赠书", 0);
    m_pHost->SetZoneText(u"赠送", -1);
  }
  TakeOut(m_pResultRow);
  TakeOut(m_pNumberRow);
  TakeOut(m_pMessageRow);
  if (!m_pNumberRow) m_pNumberRow = new (std::nothrow) CDonateNumberRow(m_pFrame, m_pFont, this);
  else if (m_pNumberRow->Field()) m_pNumberRow->Field()->SetText(u"");
  if (!m_pMessageRow) m_pMessageRow = new (std::nothrow) CDonateMessageRow(m_pFrame, m_pFont, this);
  if (m_pNumberRow && !m_description.empty()) m_pNumberRow->SetDescription(m_description.c_str());
  if (m_pNumberRow) m_pList->AddItem(m_pNumberRow, 1);
  if (m_pMessageRow) {
    // Makes the panel the box's listener, which is how OnEditFocus learns that the box gained or
    // lost focus.
    if (m_pMessageRow->Box()) m_pMessageRow->Box()->SetEditListener(this);
    m_pList->AddItem(m_pMessageRow, 1);
  }
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
}

void CDonateBookPanel::ShowResult(const char16_t* answer) {
  if (!m_pList) return;
  if (m_pHost) {
    m_pHost->SetZoneText(u"", 0);
    m_pHost->SetZoneText(u"", -1);
  }
  // The fields give up focus while their rows are still in the list; the rows are then kept for
  // the next BuildForm.
  LeaveFields();
  TakeOut(m_pNumberRow);
  TakeOut(m_pMessageRow);
  TakeOut(m_pResultRow);
  // Each answer gets a new row. SetAnswer ignores an empty text, so a reused row would go on
  // showing the previous answer.
  delete m_pResultRow;
  m_pResultRow = new (std::nothrow) CDonateResultRow(m_pFrame, m_pFont, this);
  if (!m_pResultRow) return;
  m_pResultRow->SetAnswer(answer);
  m_pList->AddItem(m_pResultRow, 1);
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
}

std::u16string CDonateBookPanel::Number() const {
  return m_pNumberRow && m_pNumberRow->Field() ? Str(m_pNumberRow->Field()->GetText()) : std::u16string();
}

std::u16string CDonateBookPanel::Message() const {
  if (!m_pMessageRow || !m_pMessageRow->Box()) return std::u16string();
  const std::u16string text = Str(m_pMessageRow->Box()->GetText());
  // A text equal to the placeholder counts as none.
  return text == kMessageHint ? std::u16string() : text;
}

// Lowering the raised state along with the focus lets the next measurement give the box its full
// height again.
void CDonateBookPanel::LeaveFields() {
  if (m_pNumberRow && m_pNumberRow->Field()) m_pNumberRow->Field()->SetFocus(0);
  if (m_pMessageRow) {
    if (m_pMessageRow->Box()) m_pMessageRow->Box()->SetFocus(0);
    m_pMessageRow->SetRaised(0);
  }
}

void CDonateBookPanel::Send() {
  // Only the form sends; after an answer the number was emptied and the key has no caption.
  if (!m_pFrame || ShowsResult() || !m_pNumberRow) return;
  LeaveFields();
  const std::u16string number = Number(), message = Message();
  if (number.empty()) {
    CatalogShowTimed(nullptr, u"请先输入手机号码", 3000);
    return;
  }
  if (!IsMobileNumber(number)) {
    CatalogShowTimed(nullptr, u"请输入青禾通信手机号码", 3000);
    return;
  }
  // An empty content id or message is passed as null. Nothing is cleared here: the number is
  // emptied when the reply arrives, and without a channel the form simply stays as it is.
  if (CPortalChannel* ch = SocialChannel())
    ch->PresentBook(this, m_contentId.empty() ? nullptr : m_contentId.c_str(), number.c_str(),
                    message.empty() ? nullptr : message.c_str(), 1, 1);
}

// Returns 1 when the caller may leave at once, and 0 when the user is asked first and
// OnDialogResult decides. A typed number with an empty message is enough to ask. m_bPresented is
// needed because the message text outlives a reply and would otherwise bring up the question.
int CDonateBookPanel::Cancel() {
  LeaveFields();
  if (m_bPresented || (Number().empty() && Message().empty())) return 1;
  CatalogAsk(this, nullptr, u"确定取消?", u"确定", u"取消");
  return 0;
}

// Result 0 is the confirming answer; any other result keeps the form and its text.
void CDonateBookPanel::OnDialogResult(int result) {
  if (result == 0) GoBack();
}

void CDonateBookPanel::GoBack() {
  if (CPageManager* pages = m_pFrame ? m_pFrame->GetPageManager() : nullptr) pages->GoBack(0);
}

void CDonateBookPanel::RequestAgain() {
  if (CPortalChannel* ch = SocialChannel()) ch->GetPresentBookInfo(this, m_contentId.c_str(), 1, 1);
}

void CDonateBookPanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                     const char16_t*) {
  if (requestType == RT_GET_PRESENT_BOOK_INFO) {
    // The parser hands back an array that is freed here, so the text is copied into m_description
    // first. If parsing fails, the old description remains and the form is rebuilt with it.
    char16_t* description = nullptr;
    if (data && length > 0 && ParseGetPresentBookInfoRsp(data, length, &description) && description)
      m_description = description;
    delete[] description;
    BuildForm();
  } else if (requestType == RT_PRESENT_BOOK) {
    // Whatever the service decided, its answer is shown as it wrote it.
    if (m_pNumberRow && m_pNumberRow->Field()) m_pNumberRow->Field()->SetText(u"");
    char16_t* answer = nullptr;
    // When there is no data or no answer can be read, the pointer stays null and the result row
    // appears with a blank label and its button.
    if (data && length > 0) ParsePresentBookReqRsp(data, length, &answer);
    ShowResult(answer);
    delete[] answer;
    m_bPresented = 1;
  }
}

void CDonateBookPanel::OnEditFocus(CNativeEdit*, int code) {
  if (!m_pList || !m_pMessageRow || !m_pMessageRow->Box()) return;
  if (code == EEditFocus_Gained) {
    // The list is laid out first so that the box has its raised size before its bottom edge is
    // compared with the input panel.
    m_pList->Relayout(0);
    PalRect sip{};
    PalGetSipRect(&sip);
    const int bottom = m_pMessageRow->Box()->GetBottom();
    if (sip.top < bottom) {
      // The distance is remembered so that losing focus can undo exactly this scroll. A box bottom
      // of 300 and an input panel top of 240 scroll the list by 60, and later by -60.
      m_nOverlap = bottom - sip.top;
      m_pList->ScrollBy(m_nOverlap);
    }
  } else if (code == EEditFocus_Lost && m_nOverlap != 0) {
    m_pList->ScrollBy(-m_nOverlap);
    m_nOverlap = 0;
  }
}

// ---- page ---------------------------------------------------------------------------------------------

void CDonateBookPage::OnCreate() {
  CTitledPage::OnCreate();
  // A page that has no size yet takes the whole screen, before the panel is created and placed
  // inside it.
  if (m_pFrame && (GetWidth() <= 0 || GetHeight() <= 0)) {
    SetPosition(0, 0);
    SetSize(m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight());
  }
  SetZoneText(u"赠书", 0);
  SetZoneText(u"赠送", -1);
  CDonateBookPanel* panel = new (std::nothrow) CDonateBookPanel();
  // The host is set before the panel is attached, since BuildForm and ShowResult write the title
  // bar texts through it.
  if (panel) panel->SetHost(this);
  SetPanel(panel);
  PlaceInnerView();
}

void CDonateBookPage::SetZoneText(const char16_t* text, int zone) {
  if (auto* bar = static_cast<CTitleBar*>(m_pTitleBar)) bar->SetZoneText(text, zone);
}

// Goes back only if Cancel returns 1; otherwise the question is open and the panel itself goes
// back once it is confirmed.
int CDonateBookPage::OnLeftSoftKey(CWidget*, const tagCommandEvent&) {
  if (Panel() && Panel()->Cancel() && m_pPageManager) m_pPageManager->GoBack(0);
  return EResult_Handled;
}

int CDonateBookPage::OnRightSoftKey(CWidget*, const tagCommandEvent&) {
  if (Panel()) Panel()->Send();
  return EResult_Handled;
}

// Takes the same path as the left key, so text already typed is asked about here too.
int CDonateBookPage::OnBackRequest() {
  tagCommandEvent none{};
  return OnLeftSoftKey(nullptr, none);
}

void CDonateBookPage::DetachInnerView(intptr_t value) {
  // The rows are deleted before the base class detaches the view, while the panel can still take
  // them out of its list.
  if (Panel()) Panel()->DropRows();
  CPanelContentPage::DetachInnerView(value);
}

// Returns null when the page cannot be allocated; the last parameter is not used.
CContainerWidget* CreateDonateBookPage(CAppFrame* frame, CRootView* rootView, int) {
  CDonateBookPage* page = new (std::nothrow) CDonateBookPage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"DonateBook", 0);
  return page;
}
