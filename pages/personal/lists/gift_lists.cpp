// The gift panels, their rows and the book-detail hand-over.
#include "pages/personal/lists/gift_lists.h"

#include <new>

#include "pages/catalog/catalog_records.h"
#include "pages/personal/personal_env.h"
#include "pages/personal/personal_metrics.h"
#include "pages/personal/personal_widgets.h"
#include "portal/account_replies.h"
#include "portal/portal_channel.h"
#include "ui/controls/labels.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// ---- row ----------------------------------------------------------------------------------------------

CGiftBookRow::CGiftBookRow(CAppFrame* frame, COrvoFont* font, CGiftPanel* panel, const tagGiftBookItem* item,
                           int emptyKind)
    : CListRow(font, 0), m_pFrame(frame), m_pPanel(panel), m_pItem(item), m_nEmptyKind(emptyKind), m_pLabels{},
      m_pLine(frame ? frame->LoadImage(u"\\userspace\\line.png") : nullptr) {
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  // The empty row keeps its labels null; DrawContent paints its text directly.
  if (!item) return;
  const int sw = frame ? frame->GetScreenWidth() : 240;
  const int w = sw - 2 * m_nLeftMargin;
  const int fs = PersonalMetrics().listFont;
  const std::u16string time = u"时间:" + item->time;
  m_pLabels[0] = MakeRowLabel(frame, item->title.c_str(), w, fs, 33, 1);
  m_pLabels[1] = MakeRowLabel(frame, item->person.c_str(), w, fs, 33, 0);
  m_pLabels[2] = MakeRowLabel(frame, time.c_str(), w, fs, 33, 0);
  if (m_pLabels[0]) m_pLabels[0]->SetSelImage(u"\\selected.png");
}

// The labels are the row's own. The separator image came from the frame and is not deleted here.
CGiftBookRow::~CGiftBookRow() {
  for (auto* l : m_pLabels) delete l;
}

const char16_t* CGiftBookRow::EmptyText() const { return m_nEmptyKind == 0 ? u"暂无获赠图书" : u"暂无赠出图书"; }

// Must agree with the steps in DrawContent. With three labels of 20, a small gap of 4, a line gap
// of 2 and a separator of 1, the height is 4 + 22 + 22 + 20 + 1 + 4 = 73.
int CGiftBookRow::MeasureHeight(int) {
  const auto& pm = PersonalMetrics();
  if (!m_pItem) {
    // The empty row is as tall as the panel.
    return m_pPanel ? m_pPanel->GetHeight() : 2 * UiFontHeight(m_pFont);
  }
  int h = pm.smallGap;
  for (int i = 0; i < 3; ++i) h += (m_pLabels[i] ? m_pLabels[i]->GetHeight() : 0) + (i < 2 ? pm.lineGap : 0);
  return h + ImageHeight(m_pLine) + pm.smallGap;
}

void CGiftBookRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int width) {
  const auto& pm = PersonalMetrics();
  if (!m_pItem) {
    const char16_t* text = EmptyText();
    // The text is centred across the row and its top is put at half the panel's height, which
    // works because MeasureHeight made the row as tall as the panel.
    const int ph = m_pPanel ? m_pPanel->GetHeight() : m_nHeight;
    UiDrawString(engine, x + (width - UiTextWidth(m_pFont, text)) / 2, y + ph / 2, GetPaletteColor(2), m_pFont, text);
    return;
  }
  int ty = y + pm.smallGap;
  for (int i = 0; i < 3; ++i) {
    if (!m_pLabels[i]) continue;
    DrawWidgetAt(m_pLabels[i], x + m_nLeftMargin, ty);
    ty += m_pLabels[i]->GetHeight() + (i < 2 ? pm.lineGap : 0);
  }
  // Here ty is just below the last label. With the numbers used for the height, that is 68 below
  // the row's top, so the separator is drawn at 72 and fills the last pixel of 73.
  if (engine && m_pLine) engine->DrawTransImage(x, ty + pm.smallGap, m_pLine, 0);
}

int CGiftBookRow::OnPenEvent(int action, int x, int y) {
  CTextLabel* name = m_pLabels[0];
  if (!m_pItem) return 0;
  // Only the title opens the detail: the rest of the row takes the pen and does nothing.
  if (!name || !name->HitTest(tagUiPoint{x, y})) return EResult_Handled;
  if (action == EPenAction_Down) {
    name->SetFocus(1);
    return EResult_Handled;
  }
  if (action == EPenAction_Up) {
    name->SetFocus(0);
    if (m_pPanel) m_pPanel->OpenDetail(m_pItem);
    return EResult_Handled;
  }
  return EResult_Handled;
}

// Select opens the detail without regard to the title's focus, since the whole row is selected by
// key. The empty row has no item and lets the key pass.
int CGiftBookRow::OnKey(int key, int action) {
  if (key == EUiKey_Select && action == EKeyAction_Release && m_pItem && m_pPanel) {
    m_pPanel->OpenDetail(m_pItem);
    return EResult_Handled;
  }
  return 0;
}

// Clears the title's highlight when a press was not followed by a release on the title.
void CGiftBookRow::OnDeselect(int, int) {
  if (m_pLabels[0]) m_pLabels[0]->SetFocus(0);
}

// ---- panel --------------------------------------------------------------------------------------------

CGiftPanel::CGiftPanel(int kind) : m_nKind(kind), m_nTotal(0), m_nPage(1), m_bDetailPending(0) {}

CGiftPanel::~CGiftPanel() {
  // Rows point into the items: they go first.
  if (m_pList) m_pList->RemoveAll();
  CPortalChannel* channel = PersonalChannel();
  // Replies must not reach a destroyed panel, but a listener that has replaced this one is left
  // alone.
  if (channel && channel->m_pListener == this) channel->SetListener(nullptr);
}

// A failed allocation passes through as null, so the two factories can return null to their
// callers.
static CGiftPanel* MakeGiftPanel(CGiftPanel* panel, CAppFrame* frame) {
  if (panel) InitPanelWithDefaultFont(panel, frame);
  return panel;
}

CGiftPanel* CreateReceivedGiftsPanel(CAppFrame* frame) {
  return MakeGiftPanel(new (std::nothrow) CReceivedGiftsPanel(), frame);
}
CGiftPanel* CreateGivenGiftsPanel(CAppFrame* frame) { return MakeGiftPanel(new (std::nothrow) CGivenGiftsPanel(), frame); }

void CGiftPanel::Open() {
  m_nPage = 1;
  RequestPage(0);
}

// The list counts pages from 0 and m_nPage from 1: page 2 here is stored as 3 and asks for records
// 21 to 30.
int CGiftPanel::OnPageChanged(CListCtrl*, int page) {
  m_nPage = page + 1;
  RequestPage(page);
  return 1;
}

// One call serves both lists, each with its own start and count. Received gifts fill the second
// pair and given gifts the first, with zeros for the list that is not wanted. Index 2 gives a
// start of 21 and a count of 10.
void CGiftPanel::RequestPage(int n) {
  CPortalChannel* channel = PersonalChannel();
  if (!channel) return;
  if (m_nKind == 0) channel->GetPresentBookList(this, 0, 0, n * 10 + 1, 10, 0, 1, 1);
  else channel->GetPresentBookList(this, n * 10 + 1, 10, 0, 0, 0, 1, 1);
}

void CGiftPanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType, const char16_t* file) {
  if (requestType == RT_GET_PRESENT_BOOK_LIST) {
    FillList(data, length);
    return;
  }
  // A detail reply is used only after OpenDetail has asked for one, and only if it carries data.
  if (requestType != RT_GET_CONTENT_INFO || !m_bDetailPending || !data || length <= 0) return;
  // These arguments live on the stack and point into the reply, so they are valid just for the
  // duration of the ShowPage call.
  tagReplyPageArgs args{data, length, file};
  CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  if (manager) manager->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
}

void CGiftPanel::FillList(const void* data, int length) {
  if (!m_pList) return;
  // The rows hold pointers into m_items, so they have to go before the items are cleared.
  m_pList->RemoveAll();
  m_items.clear();
  tagPresentBookList given, received;
  // Both lists are initialised first because they are released at the end whether or not parsing
  // succeeds.
  InitPresentBookList(&given);
  InitPresentBookList(&received);
  if (ParseGetPresentBookListRsp(data, length, &given, &received) == 1) {
    const tagPresentBookList& mine = m_nKind == 0 ? received : given;
    m_nTotal = mine.totalRecordCount;
    if (m_nTotal > 0) {
      for (int i = 0; i < mine.items.GetCount(); ++i) {
        auto* b = static_cast<const tagPresentBook*>(mine.items.GetAt(i));
        if (!b) continue;
        tagGiftBookItem item;
        // Null fields become empty strings, as a std::u16string cannot be built from a null
        // pointer. The copies also let the parsed lists be released below.
        item.contentId = b->contentId ? b->contentId : u"";
        item.contentName = b->contentName ? b->contentName : u"";
        item.title = u"《" + item.contentName + u"》";
        item.time = b->time ? b->time : u"";
        item.person = std::u16string(m_nKind == 0 ? u"赠送者:" : u"获赠者:") + (b->phone ? b->phone : u"");
        m_items.push_back(item);
      }
    }
    if (!m_items.empty()) {
      // Rows are made only after the last push_back: a growing vector moves its elements, which
      // would leave earlier rows with dangling item pointers.
      for (const auto& item : m_items) AddRow(new (std::nothrow) CGiftBookRow(m_pFrame, m_pFont, this, &item, m_nKind));
      if (m_nTotal > 10) {
        // Rounds up: 23 gifts make (23 + 9) / 10 = 3 pages, and 20 make 2. Ten or fewer need no
        // page bar.
        m_pList->SetPageCount((m_nTotal + 9) / 10);
        m_pList->BuildPageBar(m_nPage - 1, 0);
      }
    } else {
      AddRow(new (std::nothrow) CGiftBookRow(m_pFrame, m_pFont, this, nullptr, m_nKind));
    }
  }
  ReleasePresentBookList(&given);
  ReleasePresentBookList(&received);
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
  if (m_pFrame) m_pFrame->SendRefreshMessage(0);
}

void CGiftPanel::OpenDetail(const tagGiftBookItem* item) {
  CPortalChannel* channel = PersonalChannel();
  if (!item || !channel || !PersonalPageAvailable(m_pFrame, EPage_BookDetail)) return;
  // The channel's current work is cancelled before the detail is requested. OnPortalReply opens
  // the page when the answer comes.
  channel->Cancel();
  // The id is copied because the item belongs to m_items, which the next FillList clears.
  m_detailId = item->contentId;
  m_bDetailPending = 1;
  channel->GetContentInfo(this, m_detailId.c_str(), nullptr, 4, 11, 1, 1, 1);
}
