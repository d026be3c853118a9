// The block content view: catalogue requests (with the first-run cache sequence), showing replies
// as block rows, background picture downloads, block actions and their replies, paging and the
// book-package subscription.
#include "pages/catalog/blocks/block_content_view.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "pages/catalog/blocks/block_list.h"
#include "pages/catalog/blocks/block_row.h"
#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "portal/reply_frame.h"
#include "portal/multipart_reply.h"
#include "portal/signon_replies.h"
#include "pages/reading/content_fetcher.h"
#include "ui/controls/list_panel.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// Drives one page from request to rows: a request goes to the shared portal channel,
// OnPortalResponse sorts the answer by request type, and the answer either refills this view
// through ParseAndShow and BuildRows or opens another page. BuildRows also gathers picture
// addresses, which NextPictureStep then fetches one request at a time, each reply asking for the
// next. Replies may arrive inside the call that asks for them, so state is set before the request
// wherever the reply reads it. The two globals here are shared by all views and steer the first
// catalogue of a run.
int g_bFirstCatalogRequest = 1;
int g_bResourceRefresh = 0;

// Puts the shared state back to the start of a run, so the next RequestCatalog goes through the
// first-catalogue sequence again.
void ResetCatalogGlobals() {
  g_bFirstCatalogRequest = 1;
  g_bResourceRefresh = 0;
  CEntryBlock::FirstLayoutFlag() = 0;
  tagCatalogEnv& env = CatalogEnv();
  env.hotKeyword.clear();
  env.hasHotKeyword = 0;
  env.hotKeywordChanged = 0;
  env.popupShown = 0;
}

namespace {

// An int needs at most 11 characters and a terminator, so 16 bytes suffice. The digits and the
// sign are ASCII and can be widened one by one.
std::u16string Decimal(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", n);
  return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

// Reads an optional minus and the digits after it, stopping at the first other character: "12;3"
// gives 12, "-5" gives -5, and empty text gives 0.
int ToInt(const std::u16string& s) {
  long long n = 0;
  bool neg = false;
  size_t i = 0;
  if (!s.empty() && s[0] == u'-') {
    neg = true;
    i = 1;
  }
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    n = n * 10 + (s[i] - u'0');
    if (n > 0x7FFFFFFF) break;
  }
  return static_cast<int>(neg ? -n : n);
}

// The result points into the string, so that string must stay alive and unchanged while the
// pointer is in use. Never pass a temporary whose pointer is kept.
const char16_t* OrNull(const std::u16string& s) { return s.empty() ? nullptr : s.c_str(); }

// Tolerates a missing control but checks neither the index nor the slot's type. The caller must
// know that the slot holds text: for EAct_LastReading slot 0 holds a bookmark instead.
const char16_t* Payload(tagBlockControl* c, int i) {
  return c ? static_cast<const char16_t*>(c->payload[i]) : nullptr;
}

// Frees the strings but not the array itself, so it serves both the member list and the groups on
// the heap. The array form of delete matches the allocation in CopyText.
void FreeUrlList(CPtrArray* list) {
  for (int i = 0; i < list->GetCount(); ++i) delete[] static_cast<char16_t*>(list->GetAt(i));
  list->RemoveAll();
}

// Copies the terminator too, so "abc" takes four units. Null comes back for null text and also
// when memory runs out.
char16_t* CopyText(const char16_t* text) {
  if (!text) return nullptr;
  size_t n = std::char_traits<char16_t>::length(text);
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (copy) std::char_traits<char16_t>::copy(copy, text, n + 1);
  return copy;
}

}  // namespace

// The list control is not made here. Until CreateList has run, BuildRows returns without showing
// anything.
CBlockContentView* CreateBlockContentView(CAppFrame* frame, CPageManager* manager, int channelKind, int mode) {
  CBlockContentView* view = new (std::nothrow) CBlockContentView(manager, channelKind, mode);
  if (!view) return nullptr;
  view->Create(frame, 1);
  view->OnCreate();
  return view;
}

CBlockContentView::CBlockContentView(CPageManager* manager, int channelKind, int mode)
    : CPageBase(manager), m_pList(nullptr), m_bHaveBlocks(0), m_nCatalogType(0), m_pFontA(nullptr),
      m_pFontB(nullptr), m_bHome(0), m_urls(5), m_groups(5), m_nUrlIndex(0), m_nGroupIndex(0),
      m_nChannelKind(channelKind), m_nMode(mode), m_bCatalogInfoPending(0), m_pOwner(nullptr), m_nShownPage(0),
      m_nRequestedPage(0), m_nNoMore(0), m_bDirectSubscription(0), m_nPictureCountdown(0), m_bRelayoutOnReturn(0),
      m_bSearchRow(0), m_bRefreshImages(0), m_pSubscriptionRow(nullptr), m_nPenY(0), m_nPenDownX(0),
      m_nPenDownY(0), m_bPenDown(0) {
  // Puts the block list into a defined state before anything can release it: ParseAndShow releases
  // m_blocks even on the first reply.
  InitBlockList(&m_blocks);
  SetPlaceholderOff(1);
}

CBlockContentView::~CBlockContentView() {
  CPortalChannel* ch = Channel();
  // The channel is shared, so the listener is removed only if it is still this view. Otherwise
  // another page would lose its replies.
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
  if (m_pList) {
    // The rows go first because they were created from m_blocks and with both fonts, which are
    // released further down.
    m_pList->ClearBlocks();
    RemoveChild(m_pList);
    delete m_pList;
    m_pList = nullptr;
  }
  ClearPictureLists();
  ReleaseBlockList(&m_blocks);
  ReleaseCachedFont(m_pFontA);
  ReleaseCachedFont(m_pFontB);
}

// Looked up at each use rather than kept, and it may be null, so callers have to test it.
CPortalChannel* CBlockContentView::Channel() const { return CatalogEnv().channel; }

void CBlockContentView::OnCreate() {
  // The null tests keep a second call from taking the fonts again, since the destructor releases
  // each of them just once.
  if (!m_pFontA) m_pFontA = GetCachedFont(BlockMetrics().fontA, 0, 0, nullptr);
  if (!m_pFontB) m_pFontB = GetCachedFont(BlockMetrics().fontB, 0, 0, nullptr);
}

// The list takes the page's present size and position. Later changes reach it through SetSize and
// SetPosition.
void CBlockContentView::CreateList() {
  if (m_pList) return;
  m_pList = CreateBlockListCtrl(m_pFrame, this, m_nMode);
  if (!m_pList) return;
  m_pList->SetSize(m_nWidth, m_nHeight);
  m_pList->SetPosition(m_nX, m_nY);
  AddChild(m_pList, 0, 10, 10, 1, 0);
}

void CBlockContentView::RefreshList() {
  if (m_pList) m_pList->ResetView();
}

int CBlockContentView::SetPosition(int x, int y) {
  int r = CPageBase::SetPosition(x, y);
  if (m_pList) m_pList->SetPosition(x, y);
  return r;
}

int CBlockContentView::SetSize(int cx, int cy) {
  int r = CPageBase::SetSize(cx, cy);
  // The list follows only when the base class accepted the size, so the two cannot drift apart.
  if (m_pList && r == 0) m_pList->SetSize(cx, cy);
  return r;
}

// Callers pass the address of a local argument struct as the record, so it and the text it points
// to are valid only until ShowPage returns. The new page must take what it needs by then.
void CBlockContentView::ShowPage(int id, intptr_t record) {
  if (m_pPageManager) m_pPageManager->ShowPage(id, -1, record, 0);
}

// Each group is an array on the heap holding its own strings, so the strings go first and the
// array after them. Both indexes return to 0 because they count into the lists just emptied.
void CBlockContentView::ClearPictureLists() {
  FreeUrlList(&m_urls);
  for (int i = 0; i < m_groups.GetCount(); ++i) {
    auto* g = static_cast<CPtrArray*>(m_groups.GetAt(i));
    if (!g) continue;
    FreeUrlList(g);
    delete g;
  }
  m_groups.RemoveAll();
  m_nUrlIndex = m_nGroupIndex = 0;
}

// ----- Requests ---------------------------------------------------------------------------------

void CBlockContentView::RequestCatalog(const char16_t* catalogId, int noMore, int allowCache, int keepContent,
                                       int deleteStale) {
  if (!catalogId || !*catalogId) return;
  int& entry = CEntryBlock::FirstLayoutFlag();
  // OnPageHide asks for a new layout only while this flag is 1. Moving it to 2 records that a
  // catalogue was requested since.
  if (entry == 1) entry = 2;
  m_catalogId = catalogId;
  m_bHome = m_catalogId == u"1" ? 1 : 0;
  // Stops a countdown left by an earlier refresh, which would otherwise start downloads from
  // OnDraw in the middle of this request.
  m_nPictureCountdown = 0;
  m_bRefreshImages = 0;
  CPortalChannel* ch = Channel();
  if (!keepContent) {
    // NextPictureStep gives the channel the addresses of the picture lists and their indexes, so
    // the request is cancelled before they are emptied.
    if (ch) ch->Cancel();
    if (m_pList) m_pList->ClearBlocks();
    ClearPictureLists();
    m_nNoMore = noMore;
  }
  if (!ch) return;
  if (!g_bFirstCatalogRequest) {
    g_bResourceRefresh = 0;
    ch->GetCatalogInfo(this, m_catalogId.c_str(), nullptr, allowCache, deleteStale, 0, 1, 1);
    return;
  }
  // The first catalogue of the run: the stored answer at once, then a silent look for a newer one
  // whose answer only refreshes the pictures.
  ch->GetCatalogInfo(this, m_catalogId.c_str(), nullptr, 1, 0, 1, 1, 1);
  // A request type other than this one means that the first call was already answered. The
  // first-request flag is still 1 at that moment, so BuildRows showed the rows without starting
  // downloads, which would have competed with the second request.
  if (ch->GetRequestType() != RT_GET_CATALOG_INFO) {
    ch->GetCatalogInfo(this, m_catalogId.c_str(), nullptr, 1, 0, 2, 0, 1);
    g_bFirstCatalogRequest = 0;
    // If the second request is still running, its reply will collect new picture addresses and
    // start the downloads after a countdown. If not, nothing else would start them, so it happens
    // here.
    if (ch->GetRequestType() == RT_GET_CATALOG_INFO) g_bResourceRefresh = 1;
    else StartPictureDownloads();
    return;
  }
  // The first call is still under way, so its reply is handled as an ordinary one and BuildRows
  // starts the downloads.
  g_bFirstCatalogRequest = 0;
}

void CBlockContentView::Refresh(int operation) {
  CPortalChannel* ch = Channel();
  if (!ch) return;
  switch (operation) {
    case RT_GET_CATALOG_INFO:
      // Turns the cache off and the deletion of stale data on, in the argument order
      // RequestCatalog uses, so the reply is a new one.
      ch->GetCatalogInfo(this, OrNull(m_catalogId), nullptr, 0, 1, 0, 1, 1);
      break;
    case RT_GET_BLOCK_CONTENT:
      // Record numbers start at 1 and pages at 0: with a page size of 10, page 0 starts at record
      // 1 and page 2 at record 21.
      ch->GetBlockContent(this, OrNull(m_blockId), m_nShownPage * PAGE_SIZE + 1, PAGE_SIZE, 0, 1, 1);
      break;
    case RT_GET_BOOK_RECOMMEND_INFO:
      ch->GetBookRecommendInfo(this, OrNull(m_contentId), OrNull(m_catalogId), 0, 1, 1);
      break;
    default:
      break;
  }
}

void CBlockContentView::OnGotoPage(int page) {
  // Set before the request because BuildRows reads it when the reply comes. m_nShownPage stays as
  // it is until then, so that RestorePageBar can go back to it.
  m_nRequestedPage = page;
  if (CPortalChannel* ch = Channel())
    ch->GetBlockContent(this, OrNull(m_blockId), page * PAGE_SIZE + 1, PAGE_SIZE, 1, 1, 1);
}

// ----- Showing a reply --------------------------------------------------------------------------

void CBlockContentView::SetFolderFromFile(const char16_t* file) {
  // Keeps the part before the last separator of either kind: "cache\a/reply.xml" gives "cache\a".
  // The pictures are stored beside the reply file. Null gives an empty folder, which makes
  // NextPictureStep skip the downloads.
  std::u16string f = file ? file : u"";
  size_t cut = f.find_last_of(u"\\/");
  m_imageFolder = cut == std::u16string::npos ? f : f.substr(0, cut);
}

// Sorts the picture addresses of one block into the two download lists. Cover and author shelves
// form a group that is fetched together through GetResources, while a picture list adds single
// addresses to m_urls. Other block types add nothing.
void CBlockContentView::CollectPictures(tagBlockInfo* block, int type) {
  if (!block) return;
  const char16_t* key = BlockUsesBigLogo() ? u"bigLogo" : u"smallLogo";
  bool group = type == EBlock_CoverShelf || type == EBlock_AuthorShelf;
  if (!group && type != EBlock_PictureList) return;
  CPtrArray* g = nullptr;
  if (group) {
    g = new (std::nothrow) CPtrArray(5);
    if (!g) return;
  }
  for (int i = 0; i < block->contents.GetCount(); ++i) {
    auto* item = static_cast<tagBlockContent*>(block->contents.GetAt(i));
    const char16_t* url = CBookListBlock::ItemParam(item, key);
    // An item without the preferred size falls back to its small logo. If that is missing or empty
    // too, the item is passed over.
    if (!url) url = CBookListBlock::ItemParam(item, u"smallLogo");
    if (!url || !*url) continue;
    char16_t* copy = CopyText(url);
    if (!copy) continue;
    // The list takes over the copy only when Add succeeds, otherwise it is freed at once.
    if (!(g ? g->Add(copy) : m_urls.Add(copy))) delete[] copy;
  }
  if (g) {
    // An empty group is dropped, so no request is made for nothing. A group that could not be
    // added is freed together with its strings.
    if (g->GetCount() == 0 || !m_groups.Add(g)) {
      FreeUrlList(g);
      delete g;
    }
  }
}

int CBlockContentView::ParseAndShow(CPortalChannel*, const void* data, int length, const char16_t* file,
                                    int recommend) {
  // A return of 0 means that nothing was replaced, and OnPortalResponse uses it to put the page
  // bar back.
  if (!data || length <= 0) return 0;
  if (g_bResourceRefresh) {
    // The flag counts for one reply. It is cleared before parsing, so the reply after a bad one is
    // shown normally.
    g_bResourceRefresh = 0;
    tagBlockList fresh;
    InitBlockList(&fresh);
    if (ParseGetCatalogInfoRsp(data, length, &fresh) && fresh.blocks) {
      ClearPictureLists();
      // Only the picture lists and the folder are taken from the newer answer. The rows and
      // m_blocks stay, so the reader sees no jump in the page.
      for (int i = 0; i < fresh.blocks->count; ++i) {
        tagBlockInfo* b = fresh.blocks->items[i];
        int t = BlockTypeOf(b);
        // In block content mode a cover shelf is shown as a picture list, so its pictures go into
        // the single list rather than into a group.
        CollectPictures(b, t == EBlock_CoverShelf && m_nMode == EViewMode_BlockContent ? EBlock_PictureList : t);
      }
      SetFolderFromFile(file);
      // Lets the page paint before the network is used: the first draw takes 3 down to 2, and the
      // second finds 2, sets 0 and starts the downloads.
      m_nPictureCountdown = 3;
      if (m_pFrame) m_pFrame->SendRefreshMessage(1);
    }
    ReleaseBlockList(&fresh);
    return 1;
  }
  // Parsed into a separate list first, so that a bad reply leaves the rows and blocks on display
  // untouched.
  tagBlockList parsed;
  InitBlockList(&parsed);
  int ok = m_nMode == EViewMode_BlockContent ? ParseGetBlockContentRsp(data, length, &parsed)
           : recommend                       ? ParseGetBookRecommendInfoRsp(data, length, &parsed)
                                             : ParseGetCatalogInfoRsp(data, length, &parsed);
  if (!ok) {
    ReleaseBlockList(&parsed);
    return 0;
  }
  // The rows refer to the old blocks, so they are removed before those blocks are released.
  if (m_pList) m_pList->ClearBlocks();
  ClearPictureLists();
  ReleaseBlockList(&m_blocks);
  // A shallow copy that moves ownership: m_blocks now holds the pointers, and parsed must not be
  // released after this.
  m_blocks = parsed;
  m_bHaveBlocks = 1;
  SetFolderFromFile(file);
  // SubscribeBookPackage reads this number later: type 6 is subscribed to without a question. A
  // missing type counts as 0.
  m_nCatalogType = m_blocks.catalogType ? ToInt(m_blocks.catalogType) : 0;
  BuildRows(1);
  return 1;
}

// Builds all rows anew from m_blocks, stacking them from the top by their heights. With
// withDownloads at 0 the picture lists are left alone, so a new layout does not collect the same
// addresses twice.
void CBlockContentView::BuildRows(int withDownloads) {
  if (!m_pList) return;
  m_pList->ClearBlocks();
  m_bSearchRow = 0;
  if (!m_blocks.blocks) return;
  const tagBlockMetrics& m = BlockMetrics();
  int screenW = m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth;
  int width = screenW - m.widthCut;
  int y = m_nY;
  // Each row is told whether the one above it had content. The first row is treated as if it
  // followed one that had.
  bool previousHadContent = true;
  const tagAuthenticateResult* login = CatalogEnv().loginInfo;
  if (m_bHome && login &&
      ((login->textAds && login->textAds->GetCount() > 0) || login->bookmark.contentID || login->bookmark.contentName)) {
    // The home page opens with an entry row made from the login data instead of a block, provided
    // there is a text advert or a bookmark to show.
    if (CBookListBlock* entry = CreateBlockItem(m_pFrame, nullptr, m_pFontA, m_pFontB, m_pList, 0, login)) {
      entry->Layout(m_nX, y, width, 0, 1);
      y += entry->GetHeight();
      previousHadContent = entry->HasContent();
      m_pList->AddRow(entry);
    }
  }
  for (int i = 0; i < m_blocks.blocks->count; ++i) {
    tagBlockInfo* block = m_blocks.blocks->items[i];
    if (!block) continue;
    CBookListBlock* row =
        CreateBlockItem(m_pFrame, block, m_pFontA, m_pFontB, m_pList, m_nMode == EViewMode_BlockContent ? 1 : 0);
    if (!row) continue;
    int t = row->GetType();
    if ((t == EBlock_CoverShelf || t == EBlock_AuthorShelf) && m_nMode != EViewMode_BlockContent) {
      row->SetImageFolder(m_imageFolder);
      if (withDownloads) CollectPictures(block, t);
    } else if (t == EBlock_PictureList) {
      row->SetImageFolder(m_imageFolder);
      if (withDownloads) CollectPictures(block, t);
    }
    if (t == EBlock_Search) {
      m_bSearchRow = 1;
      row->SetSearchText(GetHotKeywords());
    }
    // Changes the kept block itself, so later layouts from the same blocks see the value as well.
    if (m_nNoMore) block->isMore = 0;
    row->SetRoomBottom(m_nY + m_nHeight);
    row->Layout(m_nX, y, width, 0, previousHadContent ? 1 : 0);
    y += row->GetHeight();
    previousHadContent = row->HasContent();
    if (!m_pList->AddRow(row)) continue;
  }
  if (m_nMode == EViewMode_BlockContent && m_blocks.totalRecordCount > PAGE_SIZE) {
    // The page asked for counts as shown only now that its reply has been parsed.
    m_nShownPage = m_nRequestedPage;
    // The count comes from the reply: rounded up in 64 bits, so a count near the int limit cannot overflow.
    m_pList->SetPageCount(static_cast<int>((static_cast<int64_t>(m_blocks.totalRecordCount) + PAGE_SIZE - 1) / PAGE_SIZE));
    m_pList->BuildPageBar(m_nShownPage);
  }
  m_pList->SetFocus(1);
  m_pList->ResetView();
  // During the first catalogue request the downloads are left to RequestCatalog, which knows
  // whether a newer answer is still to come.
  if (withDownloads && !g_bFirstCatalogRequest) StartPictureDownloads();
}

// ----- Pictures ---------------------------------------------------------------------------------

void CBlockContentView::StartPictureDownloads() {
  // Both lists are walked again from the start, so this also serves to resume after a cancelled
  // request.
  m_nUrlIndex = 0;
  m_nGroupIndex = 0;
  NextPictureStep();
}

void CBlockContentView::NextPictureStep() {
  // Without a folder there is nowhere to store a picture, so the channel counts as absent and
  // control falls through to the end of the downloads.
  CPortalChannel* ch = m_imageFolder.empty() ? nullptr : Channel();
  // Makes at most one request per call, groups before single pictures. The channel gets the
  // address of the index because nothing here advances it. The reply or failure comes back through
  // OnPortalResponse, which calls this again until both lists are used up.
  if (ch && m_nGroupIndex < m_groups.GetCount() &&
      ch->GetResources(this, &m_nGroupIndex, &m_groups, m_imageFolder.c_str(), 1, 0, 1))
    return;
  if (ch && m_nUrlIndex < m_urls.GetCount() &&
      ch->DownloadNextImage(this, &m_nUrlIndex, &m_urls, m_imageFolder.c_str(), 0, 1))
    return;
  // Nothing more is on its way (or nowhere to keep it): the pictures that could not be had show the
  // no-cover picture.
  if (!m_pList) return;
  for (int i = 0; i < m_pList->GetRowCount(); ++i)
    if (CBookListBlock* r = m_pList->GetRow(i)) r->PicturesDone();
  if (m_pFrame) m_pFrame->SendRefreshMessage(1);
}

void CBlockContentView::PicturesArrived() {
  // A refresh message would make OnDraw count down early, and the downloads are about to start
  // over anyway.
  if (m_nPictureCountdown != 0) return;
  // The repaint runs inside the refresh message on this thread, so the new pictures are on the
  // screen when it returns.
  m_bRefreshImages = 1;
  if (m_pFrame) m_pFrame->SendRefreshMessage(1);
  // OnDraw clears the flag once it has reloaded the images. If it is still set, no draw took
  // place, for example because there is no frame or engine, and the rows are reloaded here
  // instead.
  if (m_bRefreshImages && m_pList) {
    for (int i = 0; i < m_pList->GetRowCount(); ++i)
      if (CBookListBlock* r = m_pList->GetRow(i)) r->RefreshImages();
    m_bRefreshImages = 0;
  }
}

// ----- Paint and pen ----------------------------------------------------------------------------

void CBlockContentView::OnDraw() {
  COrvoGfxEngine* e = m_pEngine;
  if (!e) return;
  e->PushAndSetClip(SRECT(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight));
  // The images are reloaded before the rows are drawn, so this same pass already shows them.
  if (m_bRefreshImages && m_pList) {
    for (int i = 0; i < m_pList->GetRowCount(); ++i)
      if (CBookListBlock* r = m_pList->GetRow(i)) r->RefreshImages();
    m_bRefreshImages = 0;
  }
  if (m_pList && m_pList->GetRowCount() > 0) {
    tagCatalogEnv& env = CatalogEnv();
    // The changed flag is shared through the catalogue environment, so only a view that has a
    // search row consumes it.
    if (m_bSearchRow && env.hotKeywordChanged) {
      m_pList->SetSearchText(GetHotKeywords());
      env.hotKeywordChanged = 0;
    }
    CPageBase::OnDraw();
  } else {
    DrawEmptyListText(m_pFrame, m_pFontB, m_nX, m_nY, m_nWidth, m_nHeight);
  }
  e->PopClip();
  if (m_nPictureCountdown > 0) {
    if (m_nPictureCountdown == 2) {
      // Cleared before the downloads start, because PicturesArrived ignores pictures while the
      // countdown is not 0 and a reply can come within the call.
      m_nPictureCountdown = 0;
      StartPictureDownloads();
    } else {
      --m_nPictureCountdown;
      // The countdown moves only inside OnDraw, so the engine is marked as changed to get another
      // draw.
      UiSetChanged(e, 1);
    }
  }
}

int CBlockContentView::OnKey(int, int) { return 0; }

// Keeps two pen records: m_nPenY follows each move for scrolling, while the press point stays
// fixed so that the release can be measured against it.
int CBlockContentView::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible || !m_pList) return 0;
  tagUiPoint p{x, y};
  switch (action) {
    case EPenAction_Down:
      if (!HitTest(p)) return 0;
      m_bPenDown = 1;
      m_nPenY = y;
      m_nPenDownX = x;
      m_nPenDownY = y;
      return m_pList->OnPenEvent(action, x, y) ? EResult_Handled : EResult_Handled;
    case EPenAction_Move:
      if (!m_bPenDown) return 0;
      // Scrolls by the distance since the last event, not since the press: moving from 300 up to
      // 280 scrolls by 20, and 280 becomes the new base.
      m_pList->ScrollBy(m_nPenY - y);
      m_nPenY = y;
      return EResult_Handled;
    case EPenAction_Up: {
      if (!m_bPenDown) return m_pList->OnPenEvent(action, x, y);
      m_bPenDown = 0;
      int dx = x - m_nPenDownX, dy = y - m_nPenDownY;
      int ady = dy < 0 ? -dy : dy;
      // A swipe to the right goes back only if it is longer than the limit and more than ten times
      // as wide as high: 200 across and 15 down passes the second test, 200 across and 25 down
      // does not. A swipe to the left has a negative dx and never passes.
      if (dx > BlockMetrics().swipe && dx > 10 * ady) {
        if (m_pPageManager) m_pPageManager->GoBack(0);
        return EResult_Handled;
      }
      // Otherwise the list takes the release at that point; it taps only when press and release
      // fell on the same control.
      return m_pList->OnPenEvent(action, x, y) ? EResult_Handled : EResult_Handled;
    }
    default:
      return m_pList->OnPenEvent(action, x, y);
  }
}

// ----- Block actions ----------------------------------------------------------------------------

void CBlockContentView::OnBlockAction(CBlockListCtrl* list, int action, void* rowOrQuestion, tagBlockControl* control) {
  if (list != m_pList) return;
  // For this action the pointer is a question, not a row, so it must be handled before the cast to
  // CBookListBlock below.
  if (action == EAct_OrderQuestion) {
    auto* q = static_cast<tagOrderQuestion*>(rowOrQuestion);
    if (m_nMode == EViewMode_CatalogInfo && q) {
      q->answer = 0;
      // Remembered so that SubscribeBookPackage can still find the row when it is later called
      // without one.
      m_pSubscriptionRow = q->row;
      if (m_pOwner) m_pOwner->OnSubscriptionState(1);
    }
    return;
  }
  auto* row = static_cast<CBookListBlock*>(rowOrQuestion);
  tagBlockActionData* a = row ? row->GetActionData() : nullptr;
  CPortalChannel* ch = Channel();
  // A press on a real control starts something new, so the running request and the remembered ids
  // and names go. Otherwise the next page could open under the caption of an earlier action.
  if (a && control) {
    if (ch) ch->Cancel();
    m_bDirectSubscription = 0;
    g_bResourceRefresh = 0;
    m_nPictureCountdown = 0;
    m_rememberedBlockId.clear();
    m_rememberedBlockName.clear();
    m_rememberedCatalogId.clear();
    m_rememberedName.clear();
  }
  // The actions listed here work without a channel. The other cases use ch without testing it, so
  // a new case that needs no channel has to be added to this list, or it does nothing offline.
  if (!ch && action != EAct_Rank && action != EAct_CategoryTab && action != EAct_ZoneChannel &&
      action != EAct_CatalogInChannel && action != EAct_LastReading && action != EAct_UserSpace)
    return;
  switch (action) {
    case EAct_ContentDetail:
    case EAct_AdvertDetail:
      if (const char16_t* id = Payload(control, 0)) ch->GetContentInfo(this, id, nullptr, 4, 11, 1, 1, 0);
      break;
    case EAct_Author: {
      const char16_t* id = Payload(control, 0);
      // A row may stand for the author as a whole, in which case the id comes from the row's
      // target instead of the control.
      if (!id && a && a->hasTargetId) id = a->targetId.c_str();
      if (id) ch->GetAuthorInfo(this, id, 1, PAGE_SIZE, 1, 1, 0);
      break;
    }
    case EAct_BlockMore:
      if (!a) break;
      // The reply does not go back to the row, so its ids and name are kept here for the page that
      // OnPortalResponse opens.
      m_rememberedBlockId = a->blockID;
      m_rememberedBlockName = a->blockName;
      m_rememberedCatalogId = a->targetId;
      ch->GetBlockContent(this, OrNull(a->blockID), 1, PAGE_SIZE, 1, 1, 0);
      break;
    case EAct_Rank: {
      if (!a) break;
      tagRankPageArgs args{};
      args.tabKey = m_nChannelKind;
      args.catalogId = ToInt(a->rankRange);
      args.catalogName = m_pOwner ? m_pOwner->GetSelectedTab(-1) : nullptr;
      args.rankType = ToInt(a->extra);
      args.rankTime = ToInt(a->targetId);
      ShowPage(EPage_Rank, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case EAct_CategoryTab:
      if (m_pOwner) m_pOwner->OnCatalogChosen(u"分类", u"分类", 1, 0);
      break;
    case EAct_ZoneChannel: {
      if (!a) break;
      // {"4", the zone catalogue's type, its name}: the zone page selects the tab by type, else by name.
      tagChannelPageArgs args{};
      // Named copies keep the pointers in args valid throughout ShowPage.
      std::u16string type = a->extra, name = a->rankRange;
      args.reserved0 = 4;
      args.catalogType = OrNull(type);
      args.catalogName = OrNull(name);
      ShowPage(EPage_ZoneChannel, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case EAct_CatalogContent:
      if (!a || !a->hasTargetId || a->targetId.empty()) break;
      m_rememberedBlockId = a->blockID;
      m_rememberedBlockName = a->blockName;
      m_rememberedCatalogId = a->targetId;
      // Takes the first name that is not empty: the row's title, then the view's default name,
      // then the block name.
      m_rememberedName = !a->title.empty() ? a->title : !m_defaultName.empty() ? m_defaultName : a->blockName;
      ch->GetCatalogContent(this, m_rememberedCatalogId.c_str(), OrNull(m_rememberedBlockId), 1, PAGE_SIZE, 1, 1, 0);
      break;
    case EAct_CatalogBlocks: {
      std::u16string id, name;
      if (Payload(control, 0)) {
        id = Payload(control, 0);
        // Welcome catalogue controls keep the name in slot 1, other controls in slot 2.
        const char16_t* n = control->kind == ECtl_WelcomeCatalog ? Payload(control, 1) : Payload(control, 2);
        name = n ? n : u"";
      } else if (a) {
        id = a->targetId;
        name = a->title;
      }
      if (id.empty()) break;
      m_rememberedCatalogId = id;
      m_rememberedName = name;
      // Tells OnPortalResponse to open a page with the reply instead of refilling this view. It is
      // set first because the reply may come within the call.
      m_bCatalogInfoPending = 1;
      ch->GetCatalogInfo(this, id.c_str(), nullptr, 1, 1, 0, 1, 0);
      break;
    }
    case EAct_CatalogInChannel: {
      std::u16string id, name;
      if (Payload(control, 0)) {
        id = Payload(control, 0);
        name = Payload(control, 2) ? Payload(control, 2) : u"";
      } else if (a && m_nMode != EViewMode_BlockContent) {
        id = a->targetId;
        name = a->title;
      }
      // In these two modes the catalogue opens on a channel page of its own with an extra tab. In
      // the others the owner just switches to it.
      if (m_nMode == EViewMode_Recommend || m_nMode == EViewMode_BlockContent) {
        tagChannelPageArgs args{};
        args.catalogName = OrNull(name);
        args.catalogId = OrNull(id);
        args.extraTab = 1;
        static const int kPages[5] = {EPage_BookChannel, EPage_BookChannel, EPage_ComicChannel, EPage_MagazineChannel,
                                      EPage_ZoneChannel};
        // Kinds outside 1 to 4 use the book channel: kind 3 opens the magazine channel, kind 7
        // becomes 1. Entry 0 of the table only fills the place, as the index starts at 1.
        int kind = m_nChannelKind >= 1 && m_nChannelKind <= 4 ? m_nChannelKind : 1;
        ShowPage(kPages[kind], reinterpret_cast<intptr_t>(&args));
      } else if (m_pOwner) {
        m_pOwner->OnCatalogChosen(OrNull(name), OrNull(id), 0, 0);
      }
      break;
    }
    case EAct_Search: {
      if (!a) break;
      m_keyword = a->extra;
      SaveHotKeywords(m_keyword);
      // Kinds 1 to 3 search within their own type and catalogue. Any other kind searches all three
      // types and passes null as the catalogue.
      const char16_t* type = m_nChannelKind == 1 ? u"1" : m_nChannelKind == 2 ? u"2" : m_nChannelKind == 3 ? u"3" : u"1;2;3";
      std::u16string catalog = m_nChannelKind >= 1 && m_nChannelKind <= 3 ? Decimal(m_nChannelKind) : u"";
      ch->SearchContent(this, m_keyword.c_str(), type, 1, PAGE_SIZE, OrNull(catalog), 6, 0, 1, 0);
      break;
    }
    case EAct_SubscribePackage:
      SubscribeBookPackage(row, control);
      break;
    case EAct_News:
      m_newsId = Payload(control, 0) ? Payload(control, 0) : u"";
      if (a) m_rememberedBlockName = a->blockName;
      // In block content mode the news belongs to the view's own catalogue, in other modes to the
      // row's target.
      m_rememberedCatalogId = m_nMode == EViewMode_BlockContent ? m_catalogId : (a ? a->targetId : u"");
      if (!m_newsId.empty()) ch->GetNewsInfo(this, m_newsId.c_str(), OrNull(m_rememberedCatalogId), 1, 1, 0);
      break;
    case EAct_BookUpdate:
      if (!m_contentId.empty()) ch->BookUpdate(this, m_contentId.c_str(), 1, 1);
      break;
    case EAct_LastReading: {
      auto* bm = control ? static_cast<const tagBookmark*>(control->payload[0]) : nullptr;
      if (!bm) break;
      // The last reading opens through the content opener at its bookmark.
      tagContentItem item{};
      item.contentID = bm->contentID;
      item.contentName = bm->contentName;
      item.chapterID = bm->chapterID;
      // A chapter name is passed on for content type 2 alone, and the opening position below uses
      // the same value.
      item.chapterName = bm->contentType == 2 ? bm->chapterName : nullptr;
      tagOpenPosition at{};
      at.contentID = bm->contentID;
      // A stored type outside 1 to 3 is opened as kind 1.
      at.contentKind = bm->contentType >= 1 && bm->contentType <= 3 ? bm->contentType : 1;
      at.contentName = bm->contentName;
      at.chapterID = bm->chapterID;
      at.chapterName = item.chapterName;
      at.position = bm->position;
      CContentFetcher::OpenContent(&item, 48, 1, at.contentKind, 1, &at, nullptr, nullptr, nullptr, 0);
      break;
    }
    case EAct_UserSpace: {
      tagSpacePageArgs args{};
      ShowPage(EPage_Space, reinterpret_cast<intptr_t>(&args));
      break;
    }
    default:
      break;
  }
}

void CBlockContentView::SubscribeBookPackage(CBookListBlock* row, tagBlockControl* control) {
  // A call without a row falls back to the one remembered from the order question.
  if (!row) row = m_pSubscriptionRow;
  if (!row) return;
  tagBlockActionData* a = row->GetActionData();
  if (!a->hasTargetId || a->targetId.empty()) return;
  CPortalChannel* ch = Channel();
  if (!ch) return;
  const char16_t* second = Payload(control, 1);
  // Type 6, given by the catalogue or by the control's second slot, subscribes at once. The flag
  // is set before the call because the reply chooses its message by it.
  if (m_nCatalogType == 6 || (second && std::u16string(second) == u"6")) {
    m_bDirectSubscription = 1;
    ch->SubscribeCatalog(this, a->targetId.c_str(), 1, 0);
    return;
  }
  m_rememberedName = !a->title.empty()        ? a->title
                     : !m_defaultName.empty() ? m_defaultName
                     : !a->blockName.empty()  ? a->blockName
                                              : m_title;
  // The question is answered later through OnDialogResult, so the id and the name must be kept in
  // members until then.
  m_subscriptionCatalogId = a->targetId;
  CatalogAsk(this, u"掌上书苑", u"本书包订购当日生效,当月扣费(不支持书券支付),确定办理?", u"确定", u"返回");
}

void CBlockContentView::OnDialogResult(int result) {
  // Result 0 counts as consent. An empty id means that no subscription question was asked.
  if (result != 0 || m_subscriptionCatalogId.empty()) return;
  if (CPortalChannel* ch = Channel()) ch->SubscribeCatalog(this, m_subscriptionCatalogId.c_str(), 1, 0);
}

// Returns 0 if nothing is selected or if a selected search row was just deselected. Any other
// selected row is left alone and its type is returned.
int CBlockContentView::DeselectSearchBlock() {
  if (!m_pList) return 0;
  CBookListBlock* current = m_pList->GetCurrentBlock();
  if (!current) return 0;
  if (current->GetType() == EBlock_Search) {
    current->Select(0, 1);
    return 0;
  }
  return current->GetType();
}

// ----- Replies ----------------------------------------------------------------------------------

void CBlockContentView::RestorePageBar() {
  // After a failed page change the old rows are still on display, so the bar is drawn for them
  // again and the requested page is forgotten.
  if (m_pList && m_pList->HasPageBar()) m_pList->BuildPageBar(m_nShownPage);
  m_nRequestedPage = m_nShownPage;
}

void CBlockContentView::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length,
                                         int requestType, const char16_t* file) {
  // Read and cleared before anything else, so the mark holds for a single event even if that is a
  // failure, and a request made while handling it starts with a clean mark.
  int pending = m_bCatalogInfoPending;
  m_bCatalogInfoPending = 0;
  if (event != EPortal_Reply) {
    if (requestType == RT_GET_CATALOG_INFO && event == EPortal_Failed) CatalogEnv().popupShown = 0;
    if (requestType == RT_GET_BLOCK_CONTENT || requestType == RT_GET_CATALOG_CONTENT) RestorePageBar();
    // A picture that failed must not stop the ones after it. Other events, unlike a failure, do
    // not continue the chain.
    if ((requestType == RT_GET_RESOURCES || requestType == RT_FILE_DOWNLOAD) && event == EPortal_Failed)
      NextPictureStep();
    if (requestType == RT_SUBSCRIBE_CATALOG) m_bDirectSubscription = 0;
    return;
  }
  // A reply that carries an error code is not parsed, so the current rows stay.
  if (channel && channel->GetResultCode() != 0) {
    if (requestType == RT_GET_BLOCK_CONTENT || requestType == RT_GET_CATALOG_CONTENT) RestorePageBar();
    return;
  }
  switch (requestType) {
    case RT_GET_CATALOG_INFO:
      if (!pending) {
        CatalogEnv().popupShown = 0;
        ParseAndShow(channel, data, length, file, 0);
      } else {
        tagBlockPageRequest r{};
        r.caption = OrNull(m_rememberedName);
        r.data = data;
        r.length = length;
        r.file = file;
        r.value = m_nChannelKind;
        r.catalogId = OrNull(m_rememberedCatalogId);
        ShowPage(EPage_CatalogInfo, reinterpret_cast<intptr_t>(&r));
      }
      break;
    case RT_GET_BLOCK_CONTENT:
      // A view already in block content mode is turning a page and refills itself. Any other view
      // opens a new page for the reply.
      if (m_nMode == EViewMode_BlockContent) {
        if (!ParseAndShow(channel, data, length, file, 0)) RestorePageBar();
      } else {
        tagBlockPageRequest r{};
        r.caption = OrNull(m_rememberedBlockName);
        r.data = data;
        r.length = length;
        r.file = file;
        r.value = m_nChannelKind;
        r.blockId = OrNull(m_rememberedBlockId);
        r.catalogId = OrNull(m_rememberedCatalogId);
        ShowPage(EPage_BlockContent, reinterpret_cast<intptr_t>(&r));
      }
      break;
    case RT_GET_CATALOG_CONTENT: {
      tagBlockPageRequest r{};
      r.caption = OrNull(!m_rememberedName.empty() ? m_rememberedName : m_rememberedBlockName);
      r.data = data;
      r.length = length;
      r.value = m_nChannelKind;
      r.blockId = OrNull(m_rememberedBlockId);
      r.catalogId = OrNull(m_rememberedCatalogId);
      r.catalogName = OrNull(m_rememberedName);
      ShowPage(EPage_CatalogContent, reinterpret_cast<intptr_t>(&r));
      break;
    }
    case RT_GET_CONTENT_INFO: {
      tagReplyPageArgs r{data, length, file};
      ShowPage(EPage_BookDetail, reinterpret_cast<intptr_t>(&r));
      break;
    }
    case RT_GET_AUTHOR_INFO: {
      // Kinds 2 and 3 are passed on, and all others become 1.
      tagAuthorPageArgs r{data, length, 0, 0, (m_nChannelKind == 2 || m_nChannelKind == 3) ? m_nChannelKind : 1};
      ShowPage(EPage_AuthorDetail, reinterpret_cast<intptr_t>(&r));
      break;
    }
    case RT_GET_NEWS_INFO: {
      tagBlockPageRequest r{};
      r.caption = OrNull(m_rememberedBlockName);
      r.data = data;
      r.length = length;
      r.file = file;
      r.key = OrNull(m_newsId);
      r.catalogId = OrNull(m_rememberedCatalogId);
      ShowPage(EPage_NewsInfo, reinterpret_cast<intptr_t>(&r));
      break;
    }
    case RT_GET_BOOK_RECOMMEND_INFO:
      ParseAndShow(channel, data, length, file, 1);
      break;
    case RT_SEARCH_CONTENT: {
      std::u16string type = m_nChannelKind >= 1 && m_nChannelKind <= 3 ? Decimal(m_nChannelKind) : u"";
      tagSearchPageArgs r{};
      r.mode = 1;
      r.keyword = m_keyword.c_str();
      r.typeText = type.c_str();
      r.fieldType = 6;
      r.data = data;
      // An empty reply is passed as -1 rather than 0.
      r.length = length ? length : -1;
      ShowPage(EPage_Search, reinterpret_cast<intptr_t>(&r));
      break;
    }
    case RT_BOOK_UPDATE: {
      // Stays null if the parser yields no text. Otherwise this function owns the array and frees
      // it after the message has been handed over.
      char16_t* text = nullptr;
      ParseBookUpdateRsp(data, length, &text);
      if (text) CatalogShowTimed(nullptr, text, 3000);
      delete[] text;
      break;
    }
    case RT_SUBSCRIBE_CATALOG: {
      // The text is built before the flag is cleared and before the owner is called, since either
      // could change what it is made from.
      std::u16string text = m_bDirectSubscription ? std::u16string(u"订购成功")
                                                  : u"尊敬的用户,您已经成功订购[" + m_rememberedName + u"]书包,当日生效";
      m_bDirectSubscription = 0;
      if (m_pOwner) {
        if (channel) channel->SetStateFlag(0);
        m_pOwner->OnCatalogChosen(nullptr, nullptr, 0, 1);
        m_pOwner->OnSubscriptionState(0);
        // The order is settled, so a later call without a row must not find this one again.
        m_pSubscriptionRow = nullptr;
      }
      CatalogShowTimed(this, text.c_str(), 3000);
      break;
    }
    case RT_GET_RESOURCES: {
      int written = 0;
      if (channel && data && length > 0) {
        std::u16string type = channel->GetContentType();
        SplitMultipartReply(data, length, type.c_str(), m_imageFolder.c_str(), &written);
      }
      // One reply can carry several pictures. The repaint is done only if at least one was
      // written, but the next step is taken either way, so an empty reply does not end the
      // downloads.
      if (written) PicturesArrived();
      NextPictureStep();
      break;
    }
    case RT_FILE_DOWNLOAD:
      PicturesArrived();
      NextPictureStep();
      break;
    default:
      break;
  }
}

// ----- Page events ------------------------------------------------------------------------------

void CBlockContentView::OnPageHide() {
  // The main channel is shared with the page being shown: only a request of this view is dropped,
  // whether that page was shown before or after this hide.
  CPortalChannel* ch = Channel();
  if (ch && ch->m_pListener == this) ch->Cancel();
  // The flag is looked at when the page is hidden, and the new layout waits until the page
  // returns.
  if (m_nMode != EViewMode_BlockContent && CEntryBlock::FirstLayoutFlag() == 1) m_bRelayoutOnReturn = 1;
}

void CBlockContentView::OnPageReturn(CContainerWidget*, intptr_t) {
  if (m_nMode == EViewMode_BlockContent || !m_pList) return;
  if (m_bRelayoutOnReturn) {
    m_bRelayoutOnReturn = 0;
    // Passes 0 to keep the collected picture addresses, because the downloads are restarted below.
    BuildRows(0);
  }
  if (m_bSearchRow) m_pList->SetSearchText(GetHotKeywords());
  // OnPageHide may have cancelled the downloads, so they start over. While the countdown stands at
  // 2 or 3 OnDraw will start them, and doing it here too would start them twice.
  if (m_nPictureCountdown <= 1) StartPictureDownloads();
}
