// The series page and its panel.
#include "pages/catalog/content/series_more_page.h"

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

// Shows one page of a series as rows built from a kept reply record, and turns a chosen row into a
// request for that item's details. Replies come from the opening page through OnListShownWith and
// from the channel through OnPortalReply; both parse the bytes into a throwaway record first, and
// a usable reply then replaces m_reply and the rows. Each row carries its index into m_reply, so
// record and rows must be renewed together. RequestPage notes the wanted page, and Rebuild makes
// it the current one once its reply has arrived.
CSeriesMorePanel::CSeriesMorePanel() : m_nPageCount(0), m_nRequestedPage(0), m_nCurrentPage(0) {
  InitTitledList(&m_reply);
}

CSeriesMorePanel::~CSeriesMorePanel() {
  // The channel may still hold this panel as its listener. It is cleared only while it points
  // here, so a listener set since then by another page stays in place.
  CPortalChannel* ch = CatalogEnv().channel;
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
  ReleaseSerialContentList(&m_reply);
}

std::u16string CSeriesMorePanel::ItemText(int index) const {
  if (index < 0 || index >= m_reply.items.m_nCount) return u"";
  auto* item = static_cast<tagSeriesItem*>(m_reply.items.m_ppData[index]);
  return item && item->contentName ? item->contentName : u"";
}

void CSeriesMorePanel::OnListShownWith(intptr_t a, intptr_t) {
  auto* args = reinterpret_cast<const tagSeriesPageArgs*>(a);
  if (!args) return;
  m_contentId = args->contentID ? args->contentID : u"";
  tagSerialContentList reply;
  InitTitledList(&reply);
  // The trial parse keeps a bad reply from wiping the rows on show. The content id has already
  // been taken over, so Refresh can still ask for the series.
  const bool usable = args->data && args->length > 0 && ParseGetSerialContentInfoRsp(args->data, args->length, &reply);
  ReleaseSerialContentList(&reply);
  if (!usable) return;
  TakeReply(args->data, args->length);
  Rebuild();
}

void CSeriesMorePanel::TakeReply(const void* data, int length) {
  // Read again into the kept record (the records' lists cannot be handed over).
  ReleaseSerialContentList(&m_reply);
  InitTitledList(&m_reply);
  // Both callers have just parsed the same bytes with success, so the result is not checked again.
  ParseGetSerialContentInfoRsp(data, length, &m_reply);
}

void CSeriesMorePanel::Rebuild() {
  ClearAndReset(0);
  if (m_pList) m_pList->DeleteAllItems();
  const int width = PanelRowWidth(this), inset = UiMetrics().m_nLen3a;
  for (int i = 0; i < m_reply.items.m_nCount; ++i) {
    auto* item = static_cast<tagSeriesItem*>(m_reply.items.m_ppData[i]);
    if (!item) continue;
    CBadgeTextItem* row = new (std::nothrow) CBadgeTextItem(m_pFrame, m_pFont, this, UiFontHeight(m_pFont) + inset);
    if (!row) break;
    // Empty slots get no row, so list position and record index can differ: with slot 1 null, the
    // second row carries 2. ChooseItem needs this index.
    row->m_pData = reinterpret_cast<void*>(static_cast<intptr_t>(i));
    row->SetContent(item->contentName ? item->contentName : u"", item->isLastest ? EBadge_New : 0, 0, 1, 1, 0, 0);
    row->SetMetrics(inset, 0, inset, inset);
    row->Layout(width, 0);
    AddRow(row);
  }
  // Rounds up: 41 records give (41 + 19) / 20 = 3 pages. With 20 or fewer the count is 0 and no
  // page bar is built.
  m_nPageCount = m_reply.totalRecordCount > PAGE_SIZE ? (m_reply.totalRecordCount + PAGE_SIZE - 1) / PAGE_SIZE : 0;
  m_nCurrentPage = m_nRequestedPage;
  if (m_pList) {
    m_pList->SetPageCount(m_nPageCount);
    if (m_nPageCount > 1) m_pList->BuildPageBar(m_nCurrentPage, 0);
    m_pList->UpdateLayout();
  }
}

void CSeriesMorePanel::Refresh() {
  CPortalChannel* ch = CatalogEnv().channel;
  // Records are counted from 1, so page 2 starts at 41. The 0 after the page size is where this
  // call differs from RequestPage, which passes 1.
  if (ch && !m_contentId.empty())
    ch->GetSerialContentInfo(this, m_contentId.c_str(), m_nCurrentPage * PAGE_SIZE + 1, PAGE_SIZE, 0, 1, 1);
}

void CSeriesMorePanel::RequestPage(int page) {
  CPortalChannel* ch = CatalogEnv().channel;
  if (!ch || m_contentId.empty() || page < 0) return;
  m_nRequestedPage = page;
  ch->GetSerialContentInfo(this, m_contentId.c_str(), page * PAGE_SIZE + 1, PAGE_SIZE, 1, 1, 1);
}

int CSeriesMorePanel::OnPageChanged(CListCtrl*, int page) {
  RequestPage(page);
  return 1;
}

void CSeriesMorePanel::ChooseItem(int index) {
  if (index < 0 || index >= m_reply.items.m_nCount) return;
  auto* item = static_cast<tagSeriesItem*>(m_reply.items.m_ppData[index]);
  CPortalChannel* ch = CatalogEnv().channel;
  if (item && item->contentID && ch) ch->GetContentInfo(this, item->contentID, nullptr, 4, 11, 1, 1, 1);
}

int CSeriesMorePanel::OnItemActivated(CListCtrl*, int, CListItem* item) {
  auto* row = dynamic_cast<CBadgeTextItem*>(item);
  if (!row) return 0;
  ChooseItem(static_cast<int>(reinterpret_cast<intptr_t>(row->m_pData)));
  return 1;
}

void CSeriesMorePanel::OnItemPart(void* data, intptr_t, int part) {
  if (part == EItemPart_Text) ChooseItem(static_cast<int>(reinterpret_cast<intptr_t>(data)));
}

void CSeriesMorePanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                     const char16_t* file) {
  if (requestType == RT_GET_CONTENT_INFO) {
    CPageManager* pages = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
    // This struct lives on the stack, so the pointer given to ShowPage is good only during that
    // call.
    tagReplyPageArgs args{data, length, file};
    if (pages) pages->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
  } else if (requestType == RT_GET_SERIAL_CONTENT_INFO) {
    tagSerialContentList reply;
    InitTitledList(&reply);
    const bool usable = ParseGetSerialContentInfoRsp(data, length, &reply);
    ReleaseSerialContentList(&reply);
    if (usable) {
      TakeReply(data, length);
      Rebuild();
    } else {
      // Without this step, a failed request for page 3 followed by a refresh of page 0 would make
      // Rebuild mark page 3 over the rows of page 0.
      m_nRequestedPage = m_nCurrentPage;
    }
  }
}

void CSeriesMorePage::OnCreate() {
  CTitledPage::OnCreate();
  // A page left without a size takes the whole screen, and does so before PlaceInnerView places
  // the panel in it.
  if (m_pFrame && (GetWidth() <= 0 || GetHeight() <= 0)) {
    SetPosition(0, 0);
    SetSize(m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight());
  }
  SetPanel(new (std::nothrow) CSeriesMorePanel());
  PlaceInnerView();
  if (m_pTitleBar) {
    static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"同系列", 0);
    static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"刷新", -1);
  }
  GetTitle().Assign(u"同系列", -1);
}

int CSeriesMorePage::OnRightSoftKey(CWidget*, const tagCommandEvent&) {
  if (Panel()) Panel()->Refresh();
  return EResult_Handled;
}

CContainerWidget* CreateSeriesMorePage(CAppFrame* frame, CRootView* rootView, int) {
  CSeriesMorePage* page = new (std::nothrow) CSeriesMorePage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"SeriesMore", 0);
  return page;
}
