// The catalogue content page and its panel.
#include "pages/catalog/content/catalog_content_page.h"

#include <new>

#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/content_rows.h"
#include "ui/controls/labels.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {
// Shows one catalogue's contents as a paged list with an optional description and order row on
// top. The page's OnShow hands the panel its ids and first reply; paging, refreshing and ordering
// then send requests with those ids. Answers pass from OnPortalResponse through OnPortalReply to
// ShowReply, which replaces the kept record and the rows together, because rows refer to the
// record by index. A requested page becomes the current one only when its reply is shown.
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }
int BadgeForImage(int image) { return image == 1 ? EBadge_New : image == 2 ? EBadge_Fire : image == 3 ? EBadge_Hot : 0; }
}  // namespace

CCatalogContentPanel::CCatalogContentPanel()
    : m_bOrderWithoutAsking(0), m_bOrderRow(0), m_nCurrentPage(0), m_nRequestedPage(0), m_nPageCount(0),
      m_nItemRows(0), m_nFirstItemRow(0) {
  // Puts the record in the empty state that the first ShowReply and the destructor need, as both
  // release it.
  InitCatalogContent(&m_reply);
}

CCatalogContentPanel::~CCatalogContentPanel() {
  CPortalChannel* ch = CatalogEnv().channel;
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
  ReleaseCatalogContent(&m_reply);
}

// Keeps copies, with null stored as empty. While the catalogue id is empty, no page request or
// order is sent.
void CCatalogContentPanel::SetIds(const char16_t* catalogId, const char16_t* referBlock, const char16_t* catalogName) {
  m_catalogId = Str(catalogId);
  m_referBlock = Str(referBlock);
  m_catalogName = Str(catalogName);
}

std::u16string CCatalogContentPanel::ItemText(int index) const {
  if (!m_pList || index < 0 || index >= m_nItemRows) return u"";
  // Skips the description row: with one in front, m_nFirstItemRow is 1 and index 2 reads list row
  // 3.
  auto* row = dynamic_cast<CBadgeTextItem*>(m_pList->GetItem(m_nFirstItemRow + index));
  return row && row->GetTextLabel() && row->GetTextLabel()->GetText() ? row->GetTextLabel()->GetText() : u"";
}

// The first parse is a trial on a local record: a reply that cannot be used returns 0 with the old
// record and rows still in place.
int CCatalogContentPanel::ShowReply(const void* data, int length) {
  if (!data || length <= 0) return 0;
  tagCatalogContent reply;
  InitCatalogContent(&reply);
  const bool usable =
      ParseGetCatalogContentRsp(data, length, &reply) && (reply.contents.m_nCount || reply.description);
  ReleaseCatalogContent(&reply);
  if (!usable) return 0;
  // The reply is read again into the kept record (the records' lists cannot be handed over).
  ReleaseCatalogContent(&m_reply);
  InitCatalogContent(&m_reply);
  ParseGetCatalogContentRsp(data, length, &m_reply);
  ClearAndReset(0);
  if (m_pList) m_pList->DeleteAllItems();
  m_bOrderWithoutAsking = 0;
  m_bOrderRow = 0;
  const int type = m_reply.catalogType;
  // Types 3, 4 and 6 can be ordered until isOrder is set; of these, 6 is ordered without a
  // question.
  const bool orderable = (type == 3 || type == 4 || type == 6) && !m_reply.isOrder;
  if (orderable) {
    m_bOrderRow = 1;
    m_bOrderWithoutAsking = type == 6 ? 1 : 0;
  }
  const int width = PanelRowWidth(this);
  if (m_reply.description || orderable) {
    // The description, and under it the order button while the package can be ordered.
    CTextBlockRow* row =
        new (std::nothrow) CTextBlockRow(m_pFrame, m_pFont, Str(m_reply.description), 2, orderable ? 1 : 0);
    if (row) {
      if (orderable) row->SetButton(u"我要办理");
      row->SetWidth(width);
      AddRow(row);
    }
  }
  m_nFirstItemRow = m_pList ? m_pList->GetItemCount() : 0;
  m_nItemRows = 0;
  const int inset = UiMetrics().m_nLen3a;
  for (int i = 0; i < m_reply.contents.m_nCount; ++i) {
    auto* item = static_cast<tagCatalogContentItem*>(m_reply.contents.m_ppData[i]);
    if (!item || !item->contentName) continue;
    std::u16string text = Str(item->contentName);
    if (item->recommend && item->recommend[0]) text += u"(" + Str(item->recommend) + u")";
    CBadgeTextItem* row = new (std::nothrow) CBadgeTextItem(m_pFrame, m_pFont, this, UiFontHeight(m_pFont) + inset);
    if (!row) break;
    // The row carries its index in the reply, not its row number, since entries without a name are
    // skipped: if the second of three has none, the third is item row 1 but keeps index 2.
    row->m_pData = reinterpret_cast<void*>(static_cast<intptr_t>(i));
    row->SetContent(text.c_str(), BadgeForImage(item->image), 0, 1, 1, 0, 0);
    row->SetMetrics(inset, 0, inset, inset);
    row->Layout(width, 0);
    AddRow(row);
    ++m_nItemRows;
  }
  m_nCurrentPage = m_nRequestedPage;
  // Rounds up: 45 records give (45 + 19) / 20 = 3 pages. Up to 20 records give 0 rather than 1,
  // and no bar is built.
  m_nPageCount = m_reply.totalRecordCount > PAGE_SIZE ? (m_reply.totalRecordCount + PAGE_SIZE - 1) / PAGE_SIZE : 0;
  if (m_pList) {
    m_pList->SetPageCount(m_nPageCount);
    if (m_nPageCount > 1) m_pList->BuildPageBar(m_nCurrentPage, 0);
    m_pList->UpdateLayout();
  }
  return 1;
}

// Records are numbered from 1, so page 2 starts at 2 * 20 + 1 = 41. The argument after PAGE_SIZE
// is 0 here to pass over the cache; RequestPage gives 1.
void CCatalogContentPanel::Refresh() {
  CPortalChannel* ch = CatalogEnv().channel;
  if (!ch || m_catalogId.empty()) return;
  ch->GetCatalogContent(this, m_catalogId.c_str(), m_referBlock.empty() ? nullptr : m_referBlock.c_str(),
                        m_nCurrentPage * PAGE_SIZE + 1, PAGE_SIZE, 0, 1, 1);
}

void CCatalogContentPanel::RequestPage(int page) {
  CPortalChannel* ch = CatalogEnv().channel;
  if (!ch || m_catalogId.empty() || page < 0) return;
  // Only noted here: m_nCurrentPage follows when ShowReply accepts the answer, so until then it
  // still matches the rows on screen.
  m_nRequestedPage = page;
  ch->GetCatalogContent(this, m_catalogId.c_str(), m_referBlock.empty() ? nullptr : m_referBlock.c_str(),
                        page * PAGE_SIZE + 1, PAGE_SIZE, 1, 1, 1);
}

int CCatalogContentPanel::OnPageChanged(CListCtrl*, int page) {
  RequestPage(page);
  return 1;
}

void CCatalogContentPanel::Subscribe() {
  CPortalChannel* ch = CatalogEnv().channel;
  if (ch && !m_catalogId.empty()) ch->SubscribeCatalog(this, m_catalogId.c_str(), 1, 0);
}

// Type 6 subscribes at once; for the others the order waits for OnDialogResult, which subscribes
// on result 0 only.
void CCatalogContentPanel::ChooseOrder() {
  if (!m_bOrderRow || m_catalogId.empty()) return;
  if (m_bOrderWithoutAsking) Subscribe();
  else CatalogAsk(this, u"掌上书苑", u"本书包订购当日生效,当月扣费(不支持书券支付),确定办理?", u"确定", u"取消");
}

void CCatalogContentPanel::OnDialogResult(int result) {
  if (result == 0) Subscribe();
}

// index is a place in the reply's contents, as ShowReply stored it in m_pData, and not a list row
// number.
void CCatalogContentPanel::ChooseItem(int index) {
  if (index < 0 || index >= m_reply.contents.m_nCount) return;
  auto* item = static_cast<tagCatalogContentItem*>(m_reply.contents.m_ppData[index]);
  CPortalChannel* ch = CatalogEnv().channel;
  if (item && item->contentID && ch) ch->GetContentInfo(this, item->contentID, nullptr, 4, 11, 1, 1, 1);
}

int CCatalogContentPanel::OnItemActivated(CListCtrl*, int index, CListItem* item) {
  // Drops what the channel is still doing before the row starts a request of its own.
  if (CatalogEnv().channel) CatalogEnv().channel->Cancel();
  // A description row without an order button fails this test and the next one, so the activation
  // returns 0.
  if (index == 0 && m_bOrderRow && dynamic_cast<CTextBlockRow*>(item)) {
    ChooseOrder();
    return 1;
  }
  if (auto* row = dynamic_cast<CBadgeTextItem*>(item)) {
    ChooseItem(static_cast<int>(reinterpret_cast<intptr_t>(row->m_pData)));
    return 1;
  }
  return 0;
}

void CCatalogContentPanel::OnItemPart(void* data, intptr_t, int part) {
  if (part == EItemPart_Text) ChooseItem(static_cast<int>(reinterpret_cast<intptr_t>(data)));
}

void CCatalogContentPanel::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length,
                                            int requestType, const char16_t* file) {
  if (event == EPortal_Reply && channel && channel->GetResultCode() == 0) {
    OnPortalReply(channel, data, length, requestType, file);
    return;
  }
  // A page that was refused or failed: the bar shows the page still on screen.
  if (requestType == RT_GET_CATALOG_CONTENT) {
    // Takes back the page noted by RequestPage; otherwise the next reply shown would be counted as
    // that page.
    m_nRequestedPage = m_nCurrentPage;
    if (m_pList && m_nPageCount > 1) {
      m_pList->BuildPageBar(m_nCurrentPage, 0);
      m_pList->UpdateLayout();
    }
  }
}

void CCatalogContentPanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                         const char16_t* file) {
  switch (requestType) {
    case RT_GET_CATALOG_CONTENT:
      if (!ShowReply(data, length)) m_nRequestedPage = m_nCurrentPage;
      break;
    case RT_GET_CONTENT_INFO: {
      CPageManager* pages = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
      // args is a local, so the book page must take what it needs from it before ShowPage returns.
      tagReplyPageArgs args{data, length, file};
      if (pages) pages->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
      break;
    }
    case RT_SUBSCRIBE_CATALOG: {
      std::u16string text = m_bOrderWithoutAsking ? u"订购成功"
                                                  : u"尊敬的用户,您已经成功订购[" + m_catalogName + u"]书包,当日生效";
      CatalogShowTimed(nullptr, text.c_str(), 3000);
      // Asks for the page again so that a record with isOrder now set takes the order button away.
      Refresh();
      break;
    }
    default:
      break;
  }
}

void CCatalogContentPage::OnCreate() {
  CTitledPage::OnCreate();
  if (m_pFrame && (GetWidth() <= 0 || GetHeight() <= 0)) {
    SetPosition(0, 0);
    SetSize(m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight());
  }
  auto* panel = new (std::nothrow) CCatalogContentPanel();
  if (panel) {
    SetPanel(panel);
    PlaceInnerView();
  }
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"刷新", -1);
}

void CCatalogContentPage::OnShow(intptr_t argument) {
  CContentPage::OnShow(argument);
  auto* r = reinterpret_cast<const tagBlockPageRequest*>(argument);
  if (!r || !Panel()) return;
  // The ids are set even when no reply comes along, since the refresh key needs them to ask for
  // one.
  Panel()->SetIds(r->catalogId, r->blockId, r->catalogName);
  if (r->caption) {
    if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(r->caption, 0);
    GetTitle().Assign(r->caption, -1);
  }
  if (r->data && r->length > 0) Panel()->ShowReply(r->data, r->length);
}

int CCatalogContentPage::OnRightSoftKey(CWidget*, const tagCommandEvent&) {
  if (Panel()) Panel()->Refresh();
  return EResult_Handled;
}

// Returns null when memory runs out, before the skin is used; the last parameter is ignored.
CContainerWidget* CreateCatalogContentPage(CAppFrame* frame, CRootView* rootView, int) {
  CCatalogContentPage* page = new (std::nothrow) CCatalogContentPage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"CatalogContent", 0);
  return page;
}
