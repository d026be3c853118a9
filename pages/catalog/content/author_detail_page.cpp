// The author page and the introduction page: content pages with one list panel each.
#include "pages/catalog/content/author_detail_page.h"

#include <new>

#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/content_rows.h"
#include "portal/content_info_reply.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_base.h"

namespace {
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

enum { kTextColour = 2, kLinkColour = 33 };

// Sizes the page to the screen, makes its panel and places it below the title bar.
void SetUpPanelPage(CPanelContentPage* page, CListPanel* panel, CAppFrame* frame) {
  // A size the page already has is kept. The screen size is used only when the width or the height
  // is still zero or less, because PlaceInnerView needs a sized page to lay the panel out in.
  if (frame && (page->GetWidth() <= 0 || page->GetHeight() <= 0)) {
    page->SetPosition(0, 0);
    page->SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  }
  if (!panel) return;
  page->SetPanel(panel);
  page->PlaceInnerView();
}
}  // namespace

// ------------------------------------------------------------------------------------------------
// Author panel

CAuthorDetailPanel::CAuthorDetailPanel()
    : m_nKind(0), m_nPage(0), m_nPageCount(0), m_nTotal(0), m_pTitleBar(nullptr), m_nFirstWorkRow(-1) {
  InitAuthorInfo(&m_author);
  InitSerialInfo(&m_serial);
}

CAuthorDetailPanel::~CAuthorDetailPanel() {
  CPortalChannel* ch = CatalogEnv().channel;
  // The channel keeps a bare pointer to its listener, so a panel that is still registered takes
  // itself off. A reply arriving later would otherwise call a deleted object. A listener set by
  // another object is left alone.
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
  ReleaseAuthorInfo(&m_author);
  ReleaseSerialInfo(&m_serial);
}

void CAuthorDetailPanel::Clear() {
  // Empties the rows and both records but keeps m_id, m_nKind and m_nPage. ShowReply calls this
  // for each new page of works, and the page bar and the next request still need those three.
  ClearAndReset(0);
  if (m_pList) m_pList->DeleteAllItems();
  ClearAuthorInfo(&m_author);
  ClearSerialInfo(&m_serial);
  m_nFirstWorkRow = -1;
}

// Each new showing starts at the first page. ShowReply draws the page bar from m_nPage, so a page
// number left from an earlier author would mark the wrong button.
void CAuthorDetailPanel::OnListShownWith(intptr_t, intptr_t) { m_nPage = 0; }

int CAuthorDetailPanel::WorkCount() const { return m_nKind == 3 ? m_serial.items.m_nCount : m_author.items.m_nCount; }

int CAuthorDetailPanel::RowCount() const { return m_pList ? m_pList->GetItemCount() : 0; }

std::u16string CAuthorDetailPanel::RowText(int index) const {
  if (!m_pList || index < 0 || index >= m_pList->GetItemCount()) return u"";
  auto* row = dynamic_cast<CTextBlockRow*>(m_pList->GetItem(index));
  return row ? row->Text() : u"";
}

void CAuthorDetailPanel::ShowReply(const void* data, int length, int kind) {
  // The old content goes first, so a reply without data leaves an empty panel and does not change
  // the kind. With data, the kind is kept for WorkCount, TapWork and RequestPage, which choose
  // between the two records by it.
  Clear();
  if (!data || length <= 0) return;
  m_nKind = kind;
  if (m_pTitleBar) m_pTitleBar->SetZoneText(kind == 3 ? u"杂志介绍" : u"作者介绍", 0);
  EnsureList();
  auto add = [&](const std::u16string& text, int colour, int selectable, int tag, int align = 0) {
    CTextBlockRow* row = new (std::nothrow) CTextBlockRow(m_pFrame, m_pFont, text, colour, selectable, align);
    if (!row) return;
    // The tag tells headings from works: -1 for a row that opens nothing, otherwise the work's
    // index in the reply. OnItemActivated relies on this.
    row->SetTag(tag);
    row->SetWidth(PanelRowWidth(this));
    AddRow(row);
  };
  CPtrArray* works = nullptr;
  if (kind == 3) {
    ParseGetSerialInfoRsp(data, length, &m_serial);
    const tagSerialContent& s = m_serial.serialContent;
    // The id is replaced only when the reply carries one. A later page that omits it therefore
    // leaves the known id in place for the next RequestPage.
    if (s.serialID && s.serialID[0]) m_id = s.serialID;
    add(Str(s.serialName), kTextColour, 0, -1, EAnchor_HCenter);
    add(s.description ? u"[简介]" + Str(s.description) : u"", kTextColour, 0, -1);
    add(u"[期刊] ", kLinkColour, 0, -1);
    works = &m_serial.items;
    m_nTotal = m_serial.totalRecordCount;
  } else {
    ParseGetAuthorInfoRsp(data, length, &m_author);
    if (m_author.authorID && m_author.authorID[0]) m_id = m_author.authorID;
    add(u"[作者姓名]" + Str(m_author.authorName), kTextColour, 0, -1);
    if (m_author.properties.m_nCount > 0) {
      std::u16string text;
      for (int i = 0; i < m_author.properties.m_nCount; ++i) {
        auto* p = static_cast<tagNameValue*>(m_author.properties.m_ppData[i]);
        // A property without a name is skipped, and one without a value is shown as "无". All
        // properties are joined by line breaks into one row, so no break is put before the first
        // one.
        if (!p || !p->name || !p->name[0]) continue;
        if (!text.empty()) text += u"\r\n";
        text += u"[" + Str(p->name) + u"]" + (p->value && p->value[0] ? Str(p->value) : u"无");
      }
      add(text, kTextColour, 0, -1);
    }
    add(u"[主要作品]", kLinkColour, 0, -1);
    works = &m_author.items;
    m_nTotal = m_author.totalRecordCount;
  }
  // The number of heading rows varies, since the properties row may be absent, so the place of the
  // first work is taken from the list itself.
  m_nFirstWorkRow = RowCount();
  for (int i = 0; works && i < works->m_nCount; ++i) {
    auto* item = static_cast<tagContentRef*>(works->m_ppData[i]);
    // The tag is the position in the works array and not the row number. An empty entry makes no
    // row, yet the works after it still open the right item.
    if (item) add(Str(item->contentName), kLinkColour, 1, i);
  }
  // Rounds up to whole pages: 45 works give (45 + 19) / 20 = 3 pages. With 20 works or fewer the
  // count is 0 and no page bar is built.
  m_nPageCount = m_nTotal > PAGE_SIZE ? (m_nTotal + PAGE_SIZE - 1) / PAGE_SIZE : 0;
  if (m_pList) {
    m_pList->SetPageCount(m_nPageCount);
    if (m_nPageCount > 1) m_pList->BuildPageBar(m_nPage, 0);
    m_pList->UpdateLayout();
  }
}

void CAuthorDetailPanel::RequestPage(int page) {
  CPortalChannel* ch = CatalogEnv().channel;
  if (m_id.empty() || !ch || page < 0) return;
  // The page is noted before the request goes out, because the reply does not tell ShowReply which
  // page it holds. The portal counts records from 1, so page 0 starts at 1 and page 2 at 41.
  m_nPage = page;
  const int start = page * PAGE_SIZE + 1;
  if (m_nKind == 3) ch->GetSerialInfo(this, m_id.c_str(), start, PAGE_SIZE, 1, 1, 1);
  else ch->GetAuthorInfo(this, m_id.c_str(), start, PAGE_SIZE, 1, 1, 1);
}

int CAuthorDetailPanel::OnPageChanged(CListCtrl*, int page) {
  RequestPage(page);
  return 1;
}

void CAuthorDetailPanel::TapWork(int index) {
  // Takes the same array that ShowReply made the rows from, so a row's tag can be used directly as
  // the index. The item's details come back through OnPortalReply, which opens the book page.
  CPtrArray* works = m_nKind == 3 ? &m_serial.items : &m_author.items;
  if (index < 0 || index >= works->m_nCount) return;
  auto* item = static_cast<tagContentRef*>(works->m_ppData[index]);
  CPortalChannel* ch = CatalogEnv().channel;
  if (item && item->contentID && ch) ch->GetContentInfo(this, item->contentID, nullptr, 4, 11, 1, 1, 1);
}

int CAuthorDetailPanel::OnItemActivated(CListCtrl*, int, CListItem* item) {
  auto* row = dynamic_cast<CTextBlockRow*>(item);
  // Headings carry a negative tag and are reported as not handled.
  if (!row || row->Tag() < 0) return 0;
  TapWork(row->Tag());
  return 1;
}

void CAuthorDetailPanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                       const char16_t* file) {
  if (requestType == RT_GET_CONTENT_INFO) {
    CPageManager* pages = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
    // The arguments live on the stack and point into the reply, so the book page must take what it
    // needs before ShowPage returns.
    tagReplyPageArgs args{data, length, file};
    if (pages) pages->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
  } else if (requestType == RT_GET_AUTHOR_INFO || requestType == RT_GET_SERIAL_INFO) {
    // Further pages of the same author or series arrive here. The kind is the one kept from the
    // first showing, and RequestPage chose the request by it.
    ShowReply(data, length, m_nKind);
  }
}

// ------------------------------------------------------------------------------------------------
// Author page

void CAuthorDetailPage::OnCreate() {
  CTitledPage::OnCreate();
  auto* panel = new (std::nothrow) CAuthorDetailPanel();
  SetUpPanelPage(this, panel, m_pFrame);
  // The panel gets the title bar because it sets the title itself once it knows whether it shows
  // an author or a series. Until then the author title stands.
  if (panel) panel->SetTitleBar(static_cast<CTitleBar*>(m_pTitleBar));
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"作者介绍", 0);
  GetTitle().Assign(u"作者介绍", -1);
}

void CAuthorDetailPage::OnShow(intptr_t argument) {
  CContentPage::OnShow(argument);
  auto* args = reinterpret_cast<const tagAuthorPageArgs*>(argument);
  // The rows are built after the base page has been shown. Without arguments the panel keeps what
  // it held.
  if (args && Panel()) Panel()->ShowReply(args->data, args->length, args->contentType);
}

CContainerWidget* CreateAuthorDetailPage(CAppFrame* frame, CRootView* rootView, int) {
  CAuthorDetailPage* page = new (std::nothrow) CAuthorDetailPage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"AuthorDetail", 0);
  return page;
}

// ------------------------------------------------------------------------------------------------
// Introduction

void CIntroductionPanel::ShowText(const char16_t* text) {
  // A null text leaves the earlier introduction standing, while an empty one replaces it with an
  // empty row.
  if (!text) return;
  ClearAndReset(0);
  if (m_pList) m_pList->DeleteAllItems();
  CTextBlockRow* row = new (std::nothrow) CTextBlockRow(m_pFrame, m_pFont, text, kTextColour, 0);
  if (!row) return;
  row->SetWidth(PanelRowWidth(this));
  AddRow(row);
  if (m_pList) m_pList->UpdateLayout();
}

std::u16string CIntroductionPanel::Text() const {
  auto* row = m_pList && m_pList->GetItemCount() ? dynamic_cast<CTextBlockRow*>(m_pList->GetItem(0)) : nullptr;
  return row ? row->Text() : u"";
}

void CIntroductionPage::OnCreate() {
  CTitledPage::OnCreate();
  SetUpPanelPage(this, new (std::nothrow) CIntroductionPanel(), m_pFrame);
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"返回", -2);
}

void CIntroductionPage::OnShow(intptr_t argument) {
  auto* args = reinterpret_cast<const tagIntroductionArgs*>(argument);
  if (args && m_pTitleBar) {
    // Books and comics share one title and a magazine has its own. Any other content type leaves
    // the title as it was.
    if (args->contentType == 1 || args->contentType == 2) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"简介", 0);
    else if (args->contentType == 3) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"本期导读", 0);
  }
  CContentPage::OnShow(argument);
  // The text is handed over after the base show, and the panel puts it into a single row that
  // wraps to the panel's width.
  if (args && Panel()) Panel()->ShowText(args->text);
}

CContainerWidget* CreateIntroductionPage(CAppFrame* frame, CRootView* rootView, int) {
  CIntroductionPage* page = new (std::nothrow) CIntroductionPage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"Introduction", 0);
  return page;
}
