// The comment list, one comment with its votes, and the write page.
#include "pages/catalog/social/remark_pages.h"

#include <new>

#include "core/wide_string.h"
#include "gfx/orvo_gfx_engine.h"
#include "gfx/orvo_image.h"
#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/social/social_widgets.h"
#include "platform/pal.h"
#include "ui/controls/labels.h"
#include "ui/controls/multiline_label.h"
#include "ui/controls/push_button.h"
#include "ui/controls/text_box.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Lists the comments on an item page by page, opens one for voting and submits new ones. The list
// panel turns a parsed reply into rows, each with its own deep copy of a comment. Opening a row
// hands the detail page a pointer to that copy; votes change it in place, and the pointer returns
// as the page's argument so that the list can refresh its labels. The total shown in the first row
// is a static that has to be set after the rows are built and before they are measured. The write
// panel keeps its text when the service refuses it.
const char16_t kCountRowContent[] = u"RemarkCount";

std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }
// The digits and the sign are plain ASCII, so widening them one by one gives the same text in
// UTF-16.
std::u16string Num(long long v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

int ImageH(const COrvoImage* image) { return image ? image->Height() : 0; }
int ImageW(const COrvoImage* image) { return image ? image->Width() : 0; }

// Each text is duplicated, so the row's record outlives the parsed list it came from. The target's
// old texts are not freed, so it must be an empty record.
void CopyComment(tagCommentInfo* to, const tagCommentInfo& from) {
  to->commentID = WcsDup(from.commentID);
  to->fromUser = WcsDup(from.fromUser);
  to->nickName = WcsDup(from.nickName);
  to->time = WcsDup(from.time);
  to->content = WcsDup(from.content);
  to->flowerValue = from.flowerValue;
  to->eggValue = from.eggValue;
  to->order = from.order;
  to->isTop = from.isTop;
  to->isCream = from.isCream;
}

// Pairs with CopyComment and may only be given records whose texts were allocated that way. The
// record is blanked afterwards, so a second call deletes only null pointers.
void FreeComment(tagCommentInfo* c) {
  delete[] c->commentID;
  delete[] c->fromUser;
  delete[] c->nickName;
  delete[] c->time;
  delete[] c->content;
  *c = tagCommentInfo{};
}

CPageManager* PagesOf(CAppFrame* frame) { return frame ? frame->GetPageManager() : nullptr; }

void SetTitles(CTitledPage* page, const char16_t* caption, const char16_t* middle, const char16_t* right) {
  if (auto* bar = static_cast<CTitleBar*>(page->GetTitleBar())) {
    bar->SetZoneText(middle, 0);
    // A null right text leaves that zone of the title bar untouched, as on the detail page, which
    // has no right command.
    if (right) bar->SetZoneText(right, -1);
  }
  page->GetTitle().Assign(caption, -1);
}

void FitPage(CWidget* page, CAppFrame* frame) {
  if (frame && (page->GetWidth() <= 0 || page->GetHeight() <= 0)) {
    page->SetPosition(0, 0);
    page->SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  }
}

}  // namespace

// Rounds up: an exact multiple of the page size adds no page, one comment more does, and a total
// of zero or less gives no pages.
int RemarkPageCount(int total) {
  if (total <= 0) return 0;
  return total / REMARK_PAGE_SIZE + (total % REMARK_PAGE_SIZE ? 1 : 0);
}

std::u16string RemarkFirstLine(const char16_t* content) {
  const std::u16string text = Str(content);
  const size_t at = text.find_first_of(u"\r\n");
  // "good\r\nbook" gives "good". A text that starts with a line break is returned whole, since
  // cutting at position 0 would leave the row blank.
  if (at == std::u16string::npos || at == 0) return text;
  return text.substr(0, at);
}

std::u16string RemarkHeader(const tagCommentInfo& comment) {
  // For order 12 the header starts with "12楼", followed by spaces and the writer's number as
  // MaskWriterNumber returns it.
  return Num(comment.order) + u"楼   " + MaskWriterNumber(Str(comment.fromUser));
}

// ---- list row -----------------------------------------------------------------------------------------

int CRemarkRow::s_nTotalCount = 0;

CRemarkRow::CRemarkRow(CAppFrame* frame, COrvoFont* font, CRemarkPanel* panel, const tagCommentInfo& comment)
    : CListRow(font, 0), m_pFrame(frame), m_pPanel(panel), m_comment{}, m_bCountRow(0), m_pLine(nullptr),
      m_pSelected(nullptr), m_pMedal(nullptr), m_pDiamond(nullptr), m_pHeader(nullptr), m_pUp(nullptr),
      m_pDown(nullptr), m_pContent(nullptr), m_pCount(nullptr) {
  // Every new row, also a comment row, clears the shared total, which is why FillList stores it
  // only after the last row has been created.
  s_nTotalCount = 0;
  m_bAbsolutePen = 1;
  CopyComment(&m_comment, comment);
  // Both signs are needed: a real comment whose text happens to equal the marker still has an id
  // and stays an ordinary row.
  m_bCountRow = Str(comment.content) == kCountRowContent && !comment.commentID ? 1 : 0;
  if (m_bCountRow) m_pData = LIST_ITEM_INERT;
  if (frame) {
    m_pLine = frame->LoadImage(u"\\userspace\\line.png");
    m_pSelected = frame->LoadImage(u"\\selected.png");
    m_pMedal = frame->LoadImage(u"\\readbookinfo\\medal.png");
    m_pDiamond = frame->LoadImage(u"\\readbookinfo\\diamond.png");
  }
  // Depends on the images loaded above, because the height of the selection image sets the height
  // of the labels.
  const int h = LabelHeight();
  if (m_bCountRow) {
    m_pCount = MakeSocialLabel(frame, u"", 1, h, 33, 0);
    return;
  }
  m_pHeader = MakeSocialLabel(frame, u"", 1, h, 33, 0);
  m_pUp = MakeSocialLabel(frame, u"", 1, h, 33, 0);
  m_pDown = MakeSocialLabel(frame, u"", 1, h, 33, 0);
  m_pContent = MakeSocialLabel(frame, u"", 1, h, 33, 1);
}

CRemarkRow::~CRemarkRow() {
  delete m_pHeader;
  delete m_pUp;
  delete m_pDown;
  delete m_pContent;
  delete m_pCount;
  FreeComment(&m_comment);
}

int CRemarkRow::LabelHeight() const {
  const int hs = ImageH(m_pSelected);
  // Without the selection image the height comes from the font: 16 high with a margin of 4 on both
  // sides gives 24.
  return hs > 0 ? hs : UiFontHeight(m_pFont) + 2 * SocialMetrics().m;
}

const char16_t* CRemarkRow::HeaderText() const { return m_pHeader ? m_pHeader->GetText() : nullptr; }
const char16_t* CRemarkRow::ContentText() const { return m_pContent ? m_pContent->GetText() : nullptr; }
const char16_t* CRemarkRow::UpText() const { return m_pUp ? m_pUp->GetText() : nullptr; }
const char16_t* CRemarkRow::DownText() const { return m_pDown ? m_pDown->GetText() : nullptr; }
const char16_t* CRemarkRow::CountText() const { return m_pCount ? m_pCount->GetText() : nullptr; }

// Reads the counts from the row's record, so after changing the record this call is enough to
// bring the labels up to date.
void CRemarkRow::ShowVotes() {
  if (m_pUp) m_pUp->SetText((u"顶(" + Num(m_comment.flowerValue) + u")").c_str());
  if (m_pDown) m_pDown->SetText((u"驳(" + Num(m_comment.eggValue) + u")").c_str());
}

// The room between a badge and what follows it, so that the floor number stands clear of it.
int CRemarkRow::BadgeGap() { return UiMetrics().m_nLen3a; }

int CRemarkRow::MeasureHeight(int width) {
  // Sizes first: a label fits its text to the width it has when the text is set.
  const int hs = LabelHeight();
  if (m_bCountRow) {
    if (m_pCount) {
      m_pCount->SetSize(width, hs);
      m_pCount->SetText((u"评论总数: " + Num(s_nTotalCount) + u"条").c_str());
    }
    return hs + ImageH(m_pLine);
  }
  // Each badge takes its width and a gap from the header. In a row 220 wide, with badges of 16 and
  // gaps of 4, one badge leaves 200 and two leave 180. DrawContent shifts the header by the same
  // amounts.
  int headerWidth = width;
  if (m_comment.isCream) headerWidth -= ImageW(m_pDiamond) + BadgeGap();
  if (m_comment.isTop) headerWidth -= ImageW(m_pMedal) + BadgeGap();
  if (m_pHeader) {
    // Wide badges in a narrow row could push the width to zero or below, so it is held at 1.
    m_pHeader->SetSize(headerWidth > 1 ? headerWidth : 1, hs);
    m_pHeader->SetText(RemarkHeader(m_comment).c_str());
  }
  if (m_pContent) {
    m_pContent->SetSize(width, hs);
    m_pContent->SetText(RemarkFirstLine(m_comment.content).c_str());
  }
  if (m_pUp) m_pUp->SetSize(width / 2, hs);
  // The second half takes the odd pixel: a width of 215 is split into 107 and 108, with no gap
  // between the two.
  if (m_pDown) m_pDown->SetSize(width - width / 2, hs);
  ShowVotes();
  // Three lines of labels and the separator, as DrawContent places them: 24 high labels and a 2
  // high line give 74.
  return ImageH(m_pLine) + 3 * hs;
}

void CRemarkRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int width) {
  const int hs = LabelHeight();
  const int sw = m_pFrame ? m_pFrame->GetScreenWidth() : width;
  // Centres the contents on the screen: with 240 for the screen and 220 for the row they start 10
  // in from x. Badges then move d on to the right, so the lines below work out the left edge
  // afresh.
  int d = x + (sw - width) / 2;
  if (m_bCountRow) {
    DrawSocialWidget(m_pCount, d, y);
    if (engine && m_pLine) engine->DrawTransImage(x, y + hs, m_pLine, 0);
    return;
  }
  // The badges stand before the header: featured first, then pinned.
  const COrvoImage* badges[2] = {m_comment.isCream ? m_pDiamond : nullptr, m_comment.isTop ? m_pMedal : nullptr};
  for (const COrvoImage* badge : badges) {
    if (!badge || !engine) continue;
    // Each badge is centred vertically on the header line.
    engine->DrawTransImage(d, y + (hs - ImageH(badge)) / 2, const_cast<COrvoImage*>(badge), 0);
    d += ImageW(badge) + BadgeGap();
  }
  DrawSocialWidget(m_pHeader, d, y);
  const int left = x + (sw - width) / 2;
  DrawSocialWidget(m_pContent, left, y + hs);
  DrawSocialWidget(m_pUp, left, y + 2 * hs);
  DrawSocialWidget(m_pDown, left + width / 2, y + 2 * hs);
  if (engine && m_pLine) engine->DrawTransImage(x, y + 3 * hs, m_pLine, 0);
}

// The content label's focus serves as the pressed state. A click needs the pen to go down on the
// label and come up on it while it still has the focus; an up elsewhere only clears it.
int CRemarkRow::OnPenEvent(int action, int x, int y) {
  if (m_bCountRow || !m_pContent) return 0;
  const int inside = m_pContent->HitTest(tagUiPoint{x, y});
  if (action == EPenAction_Down) {
    if (inside) m_pContent->SetFocus(1);
    return EResult_Handled;
  }
  if (action == EPenAction_Up) {
    const int focused = m_pContent->HasFocus();
    m_pContent->SetFocus(0);
    if (inside && focused) return OnClick(m_pContent);
    return EResult_Handled;
  }
  return EResult_Handled;
}

void CRemarkRow::OnDeselect(int flag, int) {
  // Dropping the focus when the row is deselected means a later pen up no longer counts as a
  // click.
  if (m_pContent && !flag) m_pContent->SetFocus(0);
}

int CRemarkRow::OnClick(CWidget* sender) {
  if (sender != m_pContent || !m_pContent) return 0;
  m_pContent->SetFocus(0);
  if (m_pPanel) m_pPanel->OpenComment(this);
  return EResult_Handled;
}

// ---- list panel ---------------------------------------------------------------------------------------

CRemarkPanel::CRemarkPanel() : m_nCurrentPage(1), m_nShownPage(1), m_nPageCount(0), m_bPagePending(0) {}

CRemarkPanel::~CRemarkPanel() {
  if (m_pList) m_pList->RemoveAll();
  ReleaseSocialChannel(this);
}

// Counts the count row too, so a list without comments gives 1, not 0.
int CRemarkPanel::RowCount() const {
  // The page bar, when there is one, follows the comment rows.
  int n = 0;
  for (int i = 0; m_pList && i < m_pList->GetItemCount(); ++i)
    if (dynamic_cast<CRemarkRow*>(m_pList->GetItem(i))) ++n;
  return n;
}

CRemarkRow* CRemarkPanel::RowAt(int index) const {
  if (!m_pList || index < 0 || index >= m_pList->GetItemCount()) return nullptr;
  return dynamic_cast<CRemarkRow*>(m_pList->GetItem(index));
}

void CRemarkPanel::OnDraw() {
  // Only the count row: no comments to list.
  if (m_pList && RowCount() > 1) {
    m_pList->Paint();
    return;
  }
  if (!m_pFont) return;
  const char16_t* text = u"暂无评论!";
  const int fh = UiFontHeight(m_pFont);
  // Centres the text across the panel and sets it slightly above the middle, as room for two lines
  // and 5 pixels is taken off the height.
  UiDrawString(m_pEngine, m_nX + (m_nWidth - UiTextWidth(m_pFont, text)) / 2, m_nY + (m_nHeight - 2 * fh - 5) / 2,
               GetPaletteColor(2), m_pFont, text);
}

void CRemarkPanel::OnListShownWith(intptr_t a, intptr_t) {
  auto* args = reinterpret_cast<const tagRemarkPageArgs*>(a);
  if (!args || !m_pFrame) return;
  tagCommentList list;
  InitCommentList(&list);
  // The first page arrives already fetched with the arguments, so no request is made here; data
  // that is absent or cannot be parsed leaves the list as it was.
  if (args->data && args->length > 0 && ParseGetCommentRsp(args->data, args->length, &list)) FillList(list);
  m_contentId = Str(args->contentID);
  ReleaseCommentList(&list);
}

// Rebuilds the list from one page of comments: the count row first, then a row per comment, then
// the page bar when there is more than one page. It can be used for the first page and for later
// replies, since the page number comes from m_nCurrentPage.
void CRemarkPanel::FillList(const tagCommentList& list) {
  if (!m_pList) return;
  ClearAndReset(0);
  m_pList->DeleteAllItems();
  tagCommentInfo countRow{};
  // The cast only lets the constant fit the record; the row makes its own copy of the text and
  // this one is neither changed nor freed.
  countRow.content = const_cast<char16_t*>(kCountRowContent);
  CRemarkRow* count = new (std::nothrow) CRemarkRow(m_pFrame, m_pFont, this, countRow);
  if (!count) return;
  AddRow(count);
  for (int i = 0; i < list.comments.m_nCount; ++i) {
    auto* c = static_cast<const tagCommentInfo*>(list.comments.m_ppData[i]);
    if (!c) continue;
    CRemarkRow* row = new (std::nothrow) CRemarkRow(m_pFrame, m_pFont, this, *c);
    if (!row) return;
    AddRow(row);
  }
  // Stored here because the constructors have just cleared it, and before Relayout because
  // MeasureHeight writes it into the count row.
  CRemarkRow::s_nTotalCount = list.totalRecordCount;
  m_nPageCount = RemarkPageCount(list.totalRecordCount);
  // Only a page that was really filled becomes the shown one; RestorePageBar falls back to it when
  // a later request fails.
  m_nShownPage = m_nCurrentPage;
  m_pList->SetPageCount(m_nPageCount);
  if (m_nPageCount > 1) m_pList->BuildPageBar(m_nCurrentPage - 1, 0);
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
}

int CRemarkPanel::OnPageChanged(CListCtrl*, int page) {
  OnGoToPage(page);
  return 1;
}

// The index counts from 0 while m_nCurrentPage and the request's first record count from 1. Index
// 0 asks from record 1, and index 2 from two page sizes plus 1.
void CRemarkPanel::OnGoToPage(int index) {
  if (index < 0) return;
  m_nCurrentPage = index + 1;
  CPortalChannel* ch = SocialChannel();
  if (!m_pFrame || !m_pList || !ch || m_contentId.empty()) return;
  m_bPagePending = 1;
  ch->GetComment(this, m_contentId.c_str(), index * REMARK_PAGE_SIZE + 1, REMARK_PAGE_SIZE, 0, 1, 1);
  // The bar already names the requested page while the old comments stay on screen until the reply
  // comes.
  if (m_nPageCount > 1) m_pList->BuildPageBar(index, 0);
}

// Also rolls m_nCurrentPage back, so the next FillList does not take the page that failed for the
// one it shows.
void CRemarkPanel::RestorePageBar() {
  // The page request failed: the bar names the page still on screen again.
  m_nCurrentPage = m_nShownPage;
  if (m_pList && m_nPageCount > 1) {
    m_pList->BuildPageBar(m_nCurrentPage - 1, 0);
    m_pList->UpdateLayout();
  }
}

void CRemarkPanel::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                                    const char16_t* file) {
  // The flag is cleared before the reply is handled, whatever the outcome, so a failed answer puts
  // the bar back only for a page request still open.
  const bool pending = m_bPagePending && requestType == RT_GET_COMMENT;
  if (pending) m_bPagePending = 0;
  if (event == EPortal_Reply && channel && channel->GetResultCode() == 0) {
    OnPortalReply(channel, data, length, requestType, file);
    return;
  }
  if (pending) RestorePageBar();
}

void CRemarkPanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType, const char16_t*) {
  if (requestType != RT_GET_COMMENT || !data || length <= 0) {
    // An accepted answer without a body is treated like a failed page request; answers of other
    // types do not touch the bar.
    if (requestType == RT_GET_COMMENT) RestorePageBar();
    return;
  }
  tagCommentList list;
  InitCommentList(&list);
  if (ParseGetCommentRsp(data, length, &list)) FillList(list);
  else RestorePageBar();
  // The rows hold copies by now, so the parsed list is released whether it was used or not.
  ReleaseCommentList(&list);
}

int CRemarkPanel::OnItemActivated(CListCtrl*, int, CListItem* item) {
  auto* row = dynamic_cast<CRemarkRow*>(item);
  if (!row || row->IsCountRow()) return 0;
  OpenComment(row);
  return 1;
}

void CRemarkPanel::OpenComment(CRemarkRow* row) {
  CPageManager* pages = PagesOf(m_pFrame);
  if (!row || row->IsCountRow() || !pages) return;
  // Hands over the row's own record, not a copy, so votes made on the detail page land in the
  // list's data. The record belongs to the row and is freed with it.
  pages->ShowPage(EPage_RemarkDetail, -1, reinterpret_cast<intptr_t>(row->Comment()), 0);
}

// Finds the row by the comment's order and stops at the first match. The record given may be the
// row's own, in which case the assignments change nothing and ShowVotes does the work.
void CRemarkPanel::UpdateVotes(const tagCommentInfo* comment) {
  if (!comment) return;
  // The page bar comes after the comment rows, so the number of those rows also bounds their
  // indices.
  for (int i = 0; i < RowCount(); ++i) {
    CRemarkRow* row = RowAt(i);
    if (!row || row->IsCountRow() || row->Comment()->order != comment->order) continue;
    row->Comment()->flowerValue = comment->flowerValue;
    row->Comment()->eggValue = comment->eggValue;
    row->ShowVotes();
    break;
  }
}

// ---- list page ----------------------------------------------------------------------------------------

void CRemarkPage::OnCreate() {
  CTitledPage::OnCreate();
  FitPage(this, m_pFrame);
  SetPanel(new (std::nothrow) CRemarkPanel());
  PlaceInnerView();
  SetTitles(this, u"评论", u"评论", u"写评论");
}

int CRemarkPage::OnLeftSoftKey(CWidget*, const tagCommandEvent&) {
  // FillList takes the page number from the panel, so it goes back to 1 for the next time the list
  // is opened.
  if (Panel()) Panel()->SetCurrentPage(1);
  if (m_pPageManager) m_pPageManager->GoBack(0);
  return EResult_Handled;
}

int CRemarkPage::OnRightSoftKey(CWidget*, const tagCommandEvent&) {
  if (m_pPageManager && Panel())
    m_pPageManager->ShowPage(EPage_RemarkWrite, -1, reinterpret_cast<intptr_t>(Panel()->ContentId().c_str()), 0);
  return EResult_Handled;
}

void CRemarkPage::OnReturn(CContainerWidget* closedPage, intptr_t argument) {
  CPanelContentPage::OnReturn(closedPage, argument);
  // Only the detail page returns a comment. The page id is checked first, so an argument from
  // another page is not read as one.
  if (Panel() && argument && closedPage && closedPage->GetPageId() == EPage_RemarkDetail)
    Panel()->UpdateVotes(reinterpret_cast<const tagCommentInfo*>(argument));
}

// ---- detail row ---------------------------------------------------------------------------------------

CRemarkDetailRow::CRemarkDetailRow(CAppFrame* frame, COrvoFont* font, tagCommentInfo* comment)
    : CListRow(font, 0), m_pFrame(frame), m_pComment(comment), m_pHeader(nullptr), m_pContent(nullptr),
      m_pTime(nullptr), m_pUpButton(nullptr), m_pDownButton(nullptr), m_pUpCount(nullptr), m_pDownCount(nullptr),
      m_nVote(0) {
  m_bAbsolutePen = 1;
  // The counts' labels are as wide as their buttons, so the buttons have to exist first; a missing
  // button gives a label one font height wide.
  m_pData = LIST_ITEM_INERT;
  const auto& sm = SocialMetrics();
  const int sw = frame ? frame->GetScreenWidth() : 240;
  const int w = sw - 2 * sm.m, fh = UiFontHeight(font);
  m_pHeader = MakeSocialLabel(frame, u"", w, fh + sm.m, 33, 0);
  m_pContent = MakeSocialWrappedLabel(frame, u"", w);
  m_pTime = MakeSocialLabel(frame, u"", w, fh + sm.m, 33, 0);
  m_pUpButton = CreatePushButton(frame, this, nullptr);
  m_pDownButton = CreatePushButton(frame, this, nullptr);
  if (m_pUpButton) m_pUpButton->SetCaption(u"顶");
  if (m_pDownButton) m_pDownButton->SetCaption(u"驳");
  m_pUpCount = MakeSocialLabel(frame, u"", m_pUpButton ? m_pUpButton->GetWidth() : fh, fh + sm.m, 33, 0);
  m_pDownCount = MakeSocialLabel(frame, u"", m_pDownButton ? m_pDownButton->GetWidth() : fh, fh + sm.m, 33, 0);
  Layout();
}

CRemarkDetailRow::~CRemarkDetailRow() {
  // The row itself is named as the receiver in OnVotePress, so the tie to the channel is dropped
  // here, before the row's widgets go.
  ReleaseSocialChannel(this);
  delete m_pHeader;
  delete m_pContent;
  delete m_pTime;
  delete m_pUpButton;
  delete m_pDownButton;
  delete m_pUpCount;
  delete m_pDownCount;
}

const char16_t* CRemarkDetailRow::UpCountText() const { return m_pUpCount ? m_pUpCount->GetText() : nullptr; }
const char16_t* CRemarkDetailRow::DownCountText() const { return m_pDownCount ? m_pDownCount->GetText() : nullptr; }
const char16_t* CRemarkDetailRow::ContentText() const { return m_pContent ? m_pContent->GetText() : nullptr; }

// Fills the labels from the record. A negative count leaves its label empty instead of showing the
// number.
void CRemarkDetailRow::Layout() {
  if (!m_pComment) return;
  if (m_pHeader) m_pHeader->SetText(RemarkHeader(*m_pComment).c_str());
  if (m_pContent) m_pContent->SetText(m_pComment->content ? m_pComment->content : u"");
  if (m_pTime) m_pTime->SetText(m_pComment->time ? m_pComment->time : u"");
  if (m_pUpCount && m_pComment->flowerValue >= 0) m_pUpCount->SetText(Num(m_pComment->flowerValue).c_str());
  if (m_pDownCount && m_pComment->eggValue >= 0) m_pDownCount->SetText(Num(m_pComment->eggValue).c_str());
}

int CRemarkDetailRow::MeasureHeight(int) {
  const auto& sm = SocialMetrics();
  const int sw = m_pFrame ? m_pFrame->GetScreenWidth() : 240;
  const int w = sw - 2 * sm.m;
  int h = m_pHeader ? m_pHeader->GetHeight() : 0;
  // The text is wrapped to the width here and the label takes its final height; DrawContent relies
  // on that height to place what follows.
  h += FitWrappedLabel(m_pContent, w);
  h += m_pTime ? m_pTime->GetHeight() : 0;
  h += m_pUpButton ? m_pUpButton->GetHeight() : 0;
  // The two buttons stand side by side, and so do their counts, so only the left one of each pair
  // adds to the height.
  h += m_pUpCount ? m_pUpCount->GetHeight() : 0;
  return h;
}

void CRemarkDetailRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  const auto& sm = SocialMetrics();
  const int sw = m_pFrame ? m_pFrame->GetScreenWidth() : 240;
  const int w = sw - 2 * sm.m;
  const int left = x + sm.m;
  int ty = y;
  DrawSocialWidget(m_pHeader, left, ty);
  ty += m_pHeader ? m_pHeader->GetHeight() : 0;
  DrawSocialWidget(m_pContent, left, ty);
  ty += m_pContent ? m_pContent->GetHeight() : 0;
  DrawSocialWidget(m_pTime, left, ty);
  ty += m_pTime ? m_pTime->GetHeight() : 0;
  const int upW = m_pUpButton ? m_pUpButton->GetWidth() : 0, downW = m_pDownButton ? m_pDownButton->GetWidth() : 0;
  // Shares the free width among the left, middle and right gaps. With a width of 220 and two
  // buttons of 60 each gap is 33, so the second button starts 93 after the first. Buttons too wide
  // for the row get no gap instead of a negative one.
  int u = (w - upW - downW) / 3;
  if (u < 0) u = 0;
  const int upX = x + sm.m + u, downX = upX + upW + u;
  DrawSocialWidget(m_pUpButton, upX, ty);
  DrawSocialWidget(m_pDownButton, downX, ty);
  ty += m_pUpButton ? m_pUpButton->GetHeight() : 0;
  DrawSocialWidget(m_pUpCount, upX, ty);
  DrawSocialWidget(m_pDownCount, downX, ty);
}

int CRemarkDetailRow::OnPenEvent(int action, int x, int y) {
  CPushButton* buttons[2] = {m_pUpButton, m_pDownButton};
  for (int i = 0; i < 2; ++i) {
    CPushButton* b = buttons[i];
    if (!b || !b->HitTest(tagUiPoint{x, y})) continue;
    // Pressing one button takes the focus from the other, so the two are not shown as pressed
    // together.
    if (action == EPenAction_Down && buttons[1 - i]) buttons[1 - i]->SetFocus(0);
    b->OnPenEvent(action, x, y);
    return EResult_Handled;
  }
  return 0;
}

int CRemarkDetailRow::OnEditDone(CWidget* sender) { return OnVotePress(sender); }

// Keeps the chosen vote, 1 for the up button and 2 for the down button, since OnPortalResponse
// needs it to know which count to raise. A null sender is ruled out first, as it would otherwise
// equal a button that was not created.
int CRemarkDetailRow::OnVotePress(CWidget* sender) {
  int vote = 0;
  if (sender && sender == m_pUpButton) vote = 1;
  else if (sender && sender == m_pDownButton) vote = 2;
  if (!vote || !m_pComment) return 0;
  m_nVote = vote;
  if (CPortalChannel* ch = SocialChannel()) ch->SubmitCommentVote(this, m_pComment->commentID, vote, 1, 1);
  return EResult_Handled;
}

void CRemarkDetailRow::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int,
                                        const char16_t*) {
  // A vote counts once the service took it; a refusal was shown by the channel.
  if (event != EPortal_Reply || !m_pComment || (channel && channel->GetResultCode() != 0)) return;
  // Raises the count in the list row's own record, so the list can show the vote after this page
  // closes.
  if (m_nVote == 1) ++m_pComment->flowerValue;
  else if (m_nVote == 2) ++m_pComment->eggValue;
  else return;
  tagVoteResult result;
  InitVoteResult(&result);
  // The raised counts are the fallback: 7 becomes 8 on the label when the answer has no body,
  // cannot be parsed or names another comment. An answer in which either id is missing is still
  // taken as being about this one.
  int flowers = m_pComment->flowerValue, eggs = m_pComment->eggValue;
  // The service's counts, when the answer is about this comment.
  if (data && length > 0 && ParseSubmitCommentVoteRsp(data, length, &result) &&
      (!result.commentID || !m_pComment->commentID || Str(result.commentID) == Str(m_pComment->commentID))) {
    flowers = result.flowerValue;
    eggs = result.eggValue;
  }
  if (m_pUpCount) m_pUpCount->SetText(Num(flowers).c_str());
  if (m_pDownCount) m_pDownCount->SetText(Num(eggs).c_str());
  ReleaseVoteResult(&result);
  CatalogShowTimed(nullptr, m_nVote == 1 ? u"顶帖成功,谢谢参与!" : u"驳帖成功,谢谢参与!", 3000);
}

// ---- detail panel and page ----------------------------------------------------------------------------

CRemarkDetailPanel::~CRemarkDetailPanel() {
  if (m_pList) m_pList->RemoveAll();
}

void CRemarkDetailPanel::OnListShownWith(intptr_t a, intptr_t) {
  ShowComment(reinterpret_cast<tagCommentInfo*>(a));
}

// The row keeps the pointer without copying the record, so the comment has to stay alive as long
// as the row does.
void CRemarkDetailPanel::ShowComment(tagCommentInfo* comment) {
  if (!m_pList || !comment) return;
  ClearAndReset(0);
  m_pList->DeleteAllItems();
  CRemarkDetailRow* row = new (std::nothrow) CRemarkDetailRow(m_pFrame, m_pFont, comment);
  if (!row) return;
  AddRow(row);
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
}

CRemarkDetailRow* CRemarkDetailPanel::Row() const {
  if (!m_pList || m_pList->GetItemCount() < 1) return nullptr;
  return dynamic_cast<CRemarkDetailRow*>(m_pList->GetItem(0));
}

void CRemarkDetailPanel::GoBack() {
  CPageManager* pages = PagesOf(m_pFrame);
  if (!pages) return;
  CRemarkDetailRow* row = Row();
  // Sends the record back as the return argument, which lets the list page refresh the row's
  // votes. Without a row the argument is 0 and the list changes nothing.
  pages->GoBack(row ? reinterpret_cast<intptr_t>(row->Comment()) : 0);
}

void CRemarkDetailPage::OnCreate() {
  CTitledPage::OnCreate();
  FitPage(this, m_pFrame);
  SetPanel(new (std::nothrow) CRemarkDetailPanel());
  PlaceInnerView();
  SetTitles(this, u"用户评论", u"评论", nullptr);
}

int CRemarkDetailPage::OnLeftSoftKey(CWidget*, const tagCommandEvent&) {
  if (Panel()) Panel()->GoBack();
  else if (m_pPageManager) m_pPageManager->GoBack(0);
  return EResult_Handled;
}

int CRemarkDetailPage::OnBackRequest() {
  tagCommandEvent none{};
  // Takes the same way out as the soft key, so the comment is also handed back when the page is
  // left by the back request.
  return OnLeftSoftKey(nullptr, none);
}

// ---- write row, panel and page ------------------------------------------------------------------------

CRemarkWriteRow::CRemarkWriteRow(CAppFrame* frame, COrvoFont* font, int panelHeight)
    : CListRow(font, 0), m_pCaption(nullptr), m_pBox(nullptr), m_nPanelHeight(panelHeight) {
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  const auto& sm = SocialMetrics();
  const int sw = frame ? frame->GetScreenWidth() : 240;
  const int fh = UiFontHeight(font);
  m_pCaption = MakeSocialLabel(frame, u"发表评论(512字符以内)", sw - sm.m, fh + 2 * sm.m, 33, 0);
  tagInputFieldParams params{EEdit_Text, 0, 512};
  m_pBox = CTextBox::Create(frame, params, nullptr);
  if (m_pBox) {
    PalRect sip{};
    PalGetSipRect(&sip);
    int sipH = sip.bottom - sip.top;
    // An input panel reported as lower than 100, or with no size yet, is counted as 100, so the
    // box does not grow into its place.
    if (sipH < 100) sipH = 100;
    const int captionH = m_pCaption ? m_pCaption->GetHeight() : 0;
    // What is left of the panel once the input panel has its share. A panel 260 high, less 24 for
    // the caption, 4 for the gap, 8 for the bottom and 100, gives a box of 124.
    int boxH = panelHeight - captionH - sm.gap - sm.bottom - sipH;
    // Short screens leave little room above the input panel: the box keeps two lines at least.
    if (boxH < 2 * fh + 2 * sm.m) boxH = 2 * fh + 2 * sm.m;
    m_pBox->SetCanFocus(1);
    m_pBox->SetVisible(1);
    m_pBox->SetHint(u"请先输入评论内容");
    m_pBox->SetSize(sw - 2 * sm.m, boxH);
    // Kept above the screen until DrawContent puts the box under its caption.
    m_pBox->SetPosition(0, -(frame ? frame->GetScreenHeight() : 320));
  }
}

CRemarkWriteRow::~CRemarkWriteRow() {
  // The box gives up the focus before it is deleted, so a focused widget is not destroyed.
  if (m_pBox) m_pBox->SetFocus(0);
  delete m_pBox;
  delete m_pCaption;
}

int CRemarkWriteRow::MeasureHeight(int) {
  const int captionH = m_pCaption ? m_pCaption->GetHeight() : 0;
  const int boxH = m_pBox ? m_pBox->GetHeight() : 0;
  const int h = m_nPanelHeight - SocialMetrics().bottom;
  // The row fills the panel down to the bottom margin. When the caption and box need as much or
  // more, their height plus a gap is used, and the list can scroll.
  return h > captionH + boxH ? h : captionH + boxH + SocialMetrics().gap;
}

void CRemarkWriteRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  const auto& sm = SocialMetrics();
  DrawSocialWidget(m_pCaption, x + sm.m, y);
  const int captionH = m_pCaption ? m_pCaption->GetHeight() : 0;
  if (m_pBox) {
    if (m_pBox->GetLeft() != x + sm.m || m_pBox->GetTop() != y + captionH) m_pBox->SetPosition(x + sm.m, y + captionH);
    m_pBox->OnDraw();
  }
}

int CRemarkWriteRow::OnPenEvent(int action, int x, int y) {
  if (!m_pBox) return 0;
  // Both the pen's down and its up on the box give it the focus. Moves and touches elsewhere
  // return 0 and are left to the list.
  if ((action == EPenAction_Down || action == EPenAction_Up) && m_pBox->HitTest(tagUiPoint{x, y})) {
    m_pBox->SetFocus(1);
    return EResult_Handled;
  }
  return 0;
}

CRemarkWritePanel::~CRemarkWritePanel() {
  if (m_pList) m_pList->RemoveAll();
  ReleaseSocialChannel(this);
}

void CRemarkWritePanel::OnListShownWith(intptr_t a, intptr_t) { Open(reinterpret_cast<const char16_t*>(a)); }

void CRemarkWritePanel::Open(const char16_t* contentId) {
  m_contentId = Str(contentId);
  // Without a content id there is nothing to comment on, so no form is built; Text then returns an
  // empty string.
  if (m_contentId.empty() || !m_pList) return;
  ClearAndReset(0);
  m_pList->DeleteAllItems();
  CRemarkWriteRow* row = new (std::nothrow) CRemarkWriteRow(m_pFrame, m_pFont, m_nHeight);
  if (!row) return;
  AddRow(row);
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
  // The box gets the focus after the row is laid out, so the user can start typing at once.
  if (row->Box()) row->Box()->SetFocus(1);
}

CRemarkWriteRow* CRemarkWritePanel::Row() const {
  if (!m_pList || m_pList->GetItemCount() < 1) return nullptr;
  return dynamic_cast<CRemarkWriteRow*>(m_pList->GetItem(0));
}

// Gives an empty text when the row or the box is missing, so Publish and Cancel treat that case
// like an empty box.
std::u16string CRemarkWritePanel::Text() const {
  CRemarkWriteRow* row = Row();
  return row && row->Box() ? Str(row->Box()->GetText()) : std::u16string();
}

void CRemarkWritePanel::LeaveBox() {
  CRemarkWriteRow* row = Row();
  if (row && row->Box()) row->Box()->SetFocus(0);
}

void CRemarkWritePanel::Publish() {
  // The box must be left before its text is read, for the same reason as in Cancel: what is still
  // being typed is taken in then.
  LeaveBox();
  const std::u16string text = Text();
  if (text.empty()) {
    CatalogShowTimed(nullptr, u"请先输入评论内容", 3000);
    return;
  }
  if (CPortalChannel* ch = SocialChannel()) ch->SubmitComment(this, m_contentId.c_str(), text.c_str(), 20, 1, 1);
}

void CRemarkWritePanel::Cancel() {
  // Leaving the box first takes in what is being typed.
  LeaveBox();
  if (Text().empty()) {
    GoBack();
    return;
  }
  // The question names this panel as its listener, so the answer comes back to OnDialogResult,
  // where a result other than 0 or a timeout keeps the text.
  CatalogAsk(this, u"评论未提交,确定取消?", u"评论未提交,确定取消?", u"确定", u"取消");
}

void CRemarkWritePanel::OnPortalReply(CPortalChannel* channel, const void*, int, int requestType, const char16_t*) {
  if (requestType != RT_SUBMIT_COMMENT) return;
  const int code = channel ? channel->GetResultCode() : 0;
  if (code != 0) {
    // Passed-through codes are not an acceptance: the comment stays for another try.
    const char16_t* text = GetResultText(code);
    CatalogShowTimed(nullptr, text ? text : u"发表失败,请稍后重试", 3000);
    return;
  }
  // Naming the panel here makes the end of the message close the page; the failure message above
  // passes null, so the page stays open after it.
  CatalogShowTimed(this, u"感谢您的评论,根据安全规定,您的评论将在审核后才能发布.", 3000);
}

void CRemarkWritePanel::OnDialogResult(int result) {
  // The question's "确定", or the thank-you message's time ran out.
  if (result == 0 || result == kPortalDialogTimedOut) GoBack();
}

void CRemarkWritePanel::GoBack() {
  if (CPageManager* pages = PagesOf(m_pFrame)) pages->GoBack(0);
}

void CRemarkWritePage::OnCreate() {
  CTitledPage::OnCreate();
  FitPage(this, m_pFrame);
  SetPanel(new (std::nothrow) CRemarkWritePanel());
  PlaceInnerView();
  SetTitles(this, u"写评论", u"写评论", u"发表");
}

int CRemarkWritePage::OnLeftSoftKey(CWidget*, const tagCommandEvent&) {
  if (!Panel()) return 0;
  Panel()->Cancel();
  return EResult_Handled;
}

int CRemarkWritePage::OnRightSoftKey(CWidget*, const tagCommandEvent&) {
  if (Panel() && m_pFrame) Panel()->Publish();
  return EResult_Handled;
}

int CRemarkWritePage::OnBackRequest() {
  // Without a panel there is no text to ask about, so the base class decides. With one, Cancel
  // either goes back or asks, and the request counts as handled in both cases.
  if (!Panel()) return CPanelContentPage::OnBackRequest();
  Panel()->Cancel();
  return EResult_Handled;
}

void CRemarkWritePage::DetachInnerView(intptr_t value) {
  // The box's edit window goes with the page.
  if (Panel()) {
    // The order matters: the box gives up the focus first, then it is hidden, and only then does
    // the base class detach the view.
    Panel()->LeaveBox();
    if (CRemarkWriteRow* row = Panel()->Row())
      if (row->Box()) row->Box()->SetVisible(0);
  }
  CPanelContentPage::DetachInnerView(value);
}

// ---- creators -----------------------------------------------------------------------------------------

CContainerWidget* CreateRemarkPage(CAppFrame* frame, CRootView* rootView, int) {
  CRemarkPage* page = new (std::nothrow) CRemarkPage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"Remark", 0);
  return page;
}

CContainerWidget* CreateRemarkDetailPage(CAppFrame* frame, CRootView* rootView, int) {
  CRemarkDetailPage* page = new (std::nothrow) CRemarkDetailPage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"RemarkDetail", 0);
  return page;
}

CContainerWidget* CreateRemarkWritePage(CAppFrame* frame, CRootView* rootView, int) {
  CRemarkWritePage* page = new (std::nothrow) CRemarkWritePage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"RemarkWrite", 0);
  return page;
}
