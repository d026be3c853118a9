// The comic reading page and its view: opening, streaming, drawing, turning, automatic play with its
// end rule, the end menu, bookmarks, the reading menu's commands and their replies.
#include "pages/comic/comic_reading_page.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/main_app.h"
#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "ui/framework/app_frame.h"
#include "app/user_settings.h"
#include "comic/comic_api.h"
#include "comic/comic_observer.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/comic/comic_opener.h"
#include "pages/comic/comic_engine_proxy.h"
#include "platform/pal.h"
#include "portal/chapter_replies.h"
#include "portal/list_replies.h"
#include "portal/reply_frame.h"
#include "pages/reading/chapter_list_view.h"
#include "pages/reading/content_fetcher.h"
#include "pages/reading/reading_title_bar.h"
#include "ui/controls/multiline_label.h"
#include "ui/controls/page_navi_bar.h"
#include "ui/controls/paged_list.h"
#include "ui/framework/app_services.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/ui_metrics.h"
#include "ui/framework/ui_platform.h"

namespace {

// Runs a comic from opening to its end menu. CComicPage owns the title bar and page bar and passes
// pen, menu and page commands to CComicView, which owns the engine proxy, the stream and the
// popups. OnPageShow takes a record and opens the engine; the engine's ranges go out through
// SendRange on the fetch channel, and the answers return through OnPortalResponse to the stream.
// Menu requests use the main channel instead. CloseContent ends the engine, and SaveSystemBookmark
// must run before it, while the current page can still be read.
const char16_t* OpeningPictureName(int width, int height) {
  if ((width == 240 && height == 400) || (width == 480 && height == 720)) return u"\\openwaitCartoon1.png";
  if (width == 480 && height == 800) return u"\\openwaitCartoon2.png";
  return u"\\openwaitCartoon.png";
}

std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }
// The pointer belongs to the string and is good only until that string changes or goes.
const char16_t* OrNull(const std::u16string& s) { return s.empty() ? nullptr : s.c_str(); }

std::u16string Decimal(int n) {
  // 16 characters hold the longest 32-bit value, -2147483648, with its terminator.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", n);
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

// Falls back to 10 when the metric is not positive, so that a tiny movement still counts as a tap.
int DragThreshold() {
  const int t = UiMetrics().m_nLen20a;
  return t > 0 ? t : 10;
}

const char16_t* EngineErrorText(int code) {
  switch (code) {
    case EComicError_Decode: return u"未知的漫画图片编码格式";
    case EComicError_Open: return u"文件未找到";
    case EComicError_Format: return u"未知的漫画格式";
    case EComicError_Memory: return u"内存不足";
    default: return u"未知错误";
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The view

CComicView::CComicView(CAppFrame* frame, CComicPage* page)
    : m_pApp(GetReaderServices()), m_pPage(page), m_stream(this, this), m_pComic(nullptr),
      m_nPendingDialog(DIALOG_NONE), m_pOpeningImage(nullptr), m_pChapterInfo(nullptr), m_bFromRecommendation(0),
      m_bContentShown(0), m_nPenDownX(0), m_nPenDownY(0), m_nMenuPenX(0), m_nMenuPenY(0), m_pChoicePopup(nullptr),
      m_bFreeAccess(1), m_bResupplyOnKey(0), m_bActive(0), m_pWaitingAnimation(nullptr), m_rcUpperZone{},
      m_rcLowerZone{}, m_pEndMenu(nullptr), m_bEndTimer(0) {
  m_pFrame = frame;
}

CComicView::~CComicView() {
  // The page is going too: nothing of it is touched from here.
  m_pPage = nullptr;
  // An order still on its way must not answer to a deleted view.
  CContentFetcher::ForgetOrderListener(this);
  if (m_pComic) CloseContent();
  KillEndTimer();
  if (m_pChapterInfo) {
    ReleaseChapterInfo(m_pChapterInfo);
    delete m_pChapterInfo;
    m_pChapterInfo = nullptr;
  }
  delete m_pChoicePopup;
  delete m_pEndMenu;
  delete m_pWaitingAnimation;
  // No reply may find this view after it is gone.
  if (CPortalChannel* c = FetchChannel()) {
    // The listener is cleared only while it is this view; one set by another page stays.
    if (c->m_pListener == this) c->SetListener(nullptr);
  }
  if (CPortalChannel* c = MainChannel()) {
    if (c->m_pListener == this) c->SetListener(nullptr);
  }
}

// Channel 2 carries page ranges and system bookmarks, channel 1 the requests of the reading menu.
// OnPortalResponse tells them apart by this.
CPortalChannel* CComicView::FetchChannel() const { return m_pApp ? m_pApp->Channel(2) : nullptr; }
CPortalChannel* CComicView::MainChannel() const { return m_pApp ? m_pApp->Channel(1) : nullptr; }

int CComicView::IsCurrentPage() const {
  CPageManager* manager = m_pPage ? m_pPage->GetPageManager() : nullptr;
  return manager && manager->GetCurrentPage() == m_pPage ? 1 : 0;
}

void CComicView::CreateView(CAppFrame* frame, int x, int y, int width, int height) {
  if (m_pChoicePopup) return;  // made once
  if (!m_pFrame) m_pFrame = frame;
  Create(m_pFrame, 1);
  const int w = m_pFrame ? m_pFrame->GetScreenWidth() : 0;
  const int h = m_pFrame ? m_pFrame->GetScreenHeight() : 0;
  // The widget takes the pen between the bars; the engine's picture covers the whole screen.
  SetPosition(x, y);
  SetSize(width, height);
  m_pOpeningImage = m_pFrame ? m_pFrame->LoadImage(OpeningPictureName(w, h)) : nullptr;
  m_pChoicePopup = new (std::nothrow) CChoicePopup(m_pFrame, -1, -1, this);
  if (m_pChoicePopup) m_pChoicePopup->SetVisible(0);
  m_pWaitingAnimation = CreateWaitingAnimation(m_pFrame, u"\\waiting\\waiting%d.png", 4, 11);
  if (m_pWaitingAnimation) {
    m_pWaitingAnimation->SetVisible(0);
    // Centred along the bottom edge: an animation 40 wide on a screen of 240 starts at x = 100.
    m_pWaitingAnimation->SetDrawPosition((w - m_pWaitingAnimation->GetWidth()) / 2,
                                         h - m_pWaitingAnimation->GetHeight());
    m_pWaitingAnimation->SetPosition((w - m_pWaitingAnimation->GetWidth()) / 2, h - m_pWaitingAnimation->GetHeight());
  }
}

void CComicView::OnViewShow(intptr_t argument) { OnPageShow(reinterpret_cast<const tagReadingOpenRecord*>(argument)); }

// The flag has to be cleared last, because SaveSystemBookmark sets it to 1 when it returns.
void CComicView::OnViewHide() {
  if (m_pComic) SaveSystemBookmark();
  m_bActive = 0;
}

void CComicView::OnViewReturn(CContainerWidget*, intptr_t) {
  m_bActive = 1;
  if (!m_pComic) return;
  // A range refused while another page was on top is asked again.
  if (m_bResupplyOnKey) {
    // Cleared before the engine is told, so that a range refused during that call can set it
    // again.
    m_bResupplyOnKey = 0;
    TellNoData();
  }
  RequestRepaint();
}

// Automatic play stops only when both values are 0; other activation notices change nothing.
void CComicView::OnAppActivate(int a, int active) {
  if (a == 0 && active == 0 && m_stream.IsAutoPlay()) SetAutoPlay(0, 0);
}

// Opens the content of a record and takes over its chapterInfo, which the view frees later. The
// texts are copied first, since they may point into members that change below. A null record is
// ignored.
void CComicView::OnPageShow(const tagReadingOpenRecord* record) {
  if (!record) return;
  // 1. Content bought just now keeps the ids of that order: a charged episode after it is bought the
  // same way.
  if (record->ordered) {
    // These ids go into OpenRecommended for the next charged episode and are kept until
    // LeaveToPreviousPage clears them.
    m_orderCatalogId = Text(GetOrderCatalogId());
    m_orderProductId = Text(GetOrderProductId());
    m_bFreeAccess = 0;
  }
  m_bActive = 1;
  m_bResupplyOnKey = 0;
  // 2. and 3. The texts and the chapter record of the new content (the record's texts are borrowed).
  const std::u16string contentId = Text(record->contentId), contentName = Text(record->contentName);
  std::u16string chapterId = Text(record->chapterId), chapterName = Text(record->chapterName);
  // The same pointer may be handed in again, and it must then not be released.
  if (m_pChapterInfo && m_pChapterInfo != record->chapterInfo) {
    ReleaseChapterInfo(m_pChapterInfo);
    delete m_pChapterInfo;
  }
  m_pChapterInfo = record->chapterInfo;
  // Chapter data from the portal's reply wins over the chapter id and name of the record.
  if (m_pChapterInfo && m_pChapterInfo->chapterInfo && m_pChapterInfo->chapterInfo->chapterID) {
    chapterId = m_pChapterInfo->chapterInfo->chapterID;
    chapterName = Text(m_pChapterInfo->chapterInfo->chapterName);
  }
  m_chapterId = chapterId;
  m_chapterName = chapterName;
  const std::u16string location = Text(record->location);
  const int startPage = record->startPage;
  // 4. Whatever was open closes; the popups start again.
  if (m_pComic) CloseContent();
  if (m_pWaitingAnimation) m_pWaitingAnimation->SetVisible(0);
  if (m_pChoicePopup) m_pChoicePopup->SetVisible(0);
  // A page count of 0 hides the page bar until the engine knows its pages.
  if (m_pPage) m_pPage->UpdatePageBar(0, 0, 0, 0, 0, 0);
  // 5. A local file must exist.
  if (!location.empty()) {
    const bool remote = location.find(u"http://") != std::u16string::npos;
    if (!remote && !PalPathExists(location.c_str())) {
      m_nPendingDialog = DIALOG_DAMAGED_FILE;
      ShowBox(u"信息", u"文件已损坏,请删除后重新下载", u"确定", nullptr);
      if (!m_bFromRecommendation) {
        m_contentId = contentId;
        m_contentName = contentName;
      }
      return;
    }
    // 6. The engine over the whole screen.
    OpenEngine(location.c_str(), startPage);
  }
  // 7. The content's own texts, unless an episode of the end menu is shown in place.
  if (!m_bFromRecommendation) {
    m_contentId = contentId;
    m_contentName = contentName;
  }
  // The mark holds for one opening only; the next record brings its own texts again.
  m_recommendedChapterId.clear();
  m_bFromRecommendation = 0;
}

// The order matters to the engine: it is opened and attached to the stream first, then given its
// start page, prefetch count and source, and started last. Returns 1 only when no proxy could be
// made.
int CComicView::OpenEngine(const char16_t* location, int startPage) {
  if (FetchChannel()) m_stream.CancelFetch();
  if (!m_pComic) m_pComic = new (std::nothrow) CComicEngineProxy();
  if (!m_pComic) return 1;
  const int w = m_pFrame ? m_pFrame->GetScreenWidth() : 0;
  const int h = m_pFrame ? m_pFrame->GetScreenHeight() : 0;
  const bool remote = std::u16string(location).find(u"http://") != std::u16string::npos;
  m_pComic->Open(m_pApp ? m_pApp->PortalApp()->GetMainWindow() : nullptr, &m_stream, 0, 0, w, h);
  m_stream.Attach(m_pComic, remote ? 0 : 1);
  ComputeTapZones();
  // Records count pages from 1 and the engine from 0, so 5 becomes 4. For 0 or 1 the engine keeps
  // its own first page.
  if (startPage > 1) m_pComic->SetStartPage(startPage - 1);
  if (remote) {
    m_pComic->SetPrefetchCount(6);
    m_pComic->SetSource(location, EComicSource_Streamed);
    RequestRepaint();
  } else {
    m_pComic->SetSource(location, EComicSource_Local);
  }
  m_bContentShown = 1;
  m_pComic->Start();
  return 0;
}

void CComicView::ComputeTapZones() {
  CReadingTitleBar* bar = m_pPage ? m_pPage->GetReadingTitleBar() : nullptr;
  CPageNaviBar* pageBar = m_pPage ? m_pPage->GetPageBar() : nullptr;
  // The zones cover only the area between the bars. With the title bar ending at 30 and the page
  // bar starting at 290, the fallback below splits at 160.
  const int top = bar ? bar->GetBottom() : 0;
  const int bottom = pageBar ? pageBar->GetTop() : (m_pFrame ? m_pFrame->GetScreenHeight() : 0);
  if (m_pApp) {
    m_pApp->SplitContentArea(&m_rcUpperZone, &m_rcLowerZone, top, bottom);
  } else {
    const int w = m_pFrame ? m_pFrame->GetScreenWidth() : 0;
    m_rcUpperZone = tagUiRect{0, top, w, (top + bottom) / 2};
    m_rcLowerZone = tagUiRect{0, (top + bottom) / 2, w, bottom};
  }
}

// Safe to repeat in effect: without an engine it only drops the end menu and the shown mark. The
// chapter data stays, as the next OnPageShow replaces it.
int CComicView::CloseContent() {
  HideEndMenu();
  delete m_pEndMenu;
  m_pEndMenu = nullptr;
  m_bContentShown = 0;
  if (!m_pComic) return 1;
  // Needs m_pComic still set, because SetAutoPlay does nothing without an engine.
  SetAutoPlay(0, 0);
  // A system bookmark on its way is left to arrive.
  CPortalChannel* fetch = FetchChannel();
  const int keep = fetch && fetch->GetRequestType() == RT_ADD_SYSTEM_BOOKMARK;
  if (!keep) m_stream.CancelFetch();
  // The stream lets go of the proxy before the proxy is closed and deleted.
  m_stream.Detach(0);
  KillEndTimer();
  CComicEngineProxy* engine = m_pComic;
  // Cleared before Close, so a call back into the view finds no engine.
  m_pComic = nullptr;
  engine->Close();
  delete engine;
  if (m_pWaitingAnimation) m_pWaitingAnimation->SetVisible(0);
  return 1;
}

// Forgets the order's ids, so later content is not bought under them. It goes back only when this
// page is on top, otherwise another page would be closed.
void CComicView::LeaveToPreviousPage() {
  m_bFreeAccess = 1;
  m_orderCatalogId.clear();
  m_orderProductId.clear();
  if (CPageManager* manager = m_pPage ? m_pPage->GetPageManager() : nullptr) {
    if (manager->GetCurrentPage() == m_pPage) manager->GoBack(0);
  }
}

// The bookmark comes before CloseContent because it reads the current page from the engine.
// CloseContent then sees its request type on the fetch channel and does not cancel it.
void CComicView::CloseView() {
  m_stream.CancelFetch();
  SaveSystemBookmark();
  CloseContent();
  LeaveToPreviousPage();
}

void CComicView::CloseWithEngineError(int code) {
  // Reached from a draw, never from inside the engine: closing it here frees nothing in use.
  m_stream.CancelFetch();
  // With nothing pending, the answer to this box does not leave the page a second time.
  m_nPendingDialog = DIALOG_NONE;
  ShowBox(u"信息", EngineErrorText(code), nullptr, u"返回");
  CloseContent();
  LeaveToPreviousPage();
}

// Passes an empty supply to the engine, used where a fetch was cancelled or refused and the engine
// may still be waiting for data.
void CComicView::TellNoData() {
  if (m_pComic) m_pComic->SupplyPageData(0, nullptr, 0);
}

// Saves the page on the portal and in the local bookmarks. It needs an engine, both ids and a
// current page, and otherwise sends nothing. Pages are saved counting from 1, so index 0 is stored
// as 1.
void CComicView::SaveSystemBookmark() {
  // While this is 0, an answer arriving meanwhile causes no repaint in OnPortalResponse.
  m_bActive = 0;
  const int page = m_pComic ? m_pComic->GetCurrentPage() : -1;
  if (m_pComic && !m_contentId.empty() && !m_chapterId.empty() && page >= 0) {
    // The bookmark uses the same channel as the page ranges, so the running range has to end
    // first. m_bResupplyOnKey then has the range asked again at the next key or return.
    m_stream.CancelFetch();
    TellNoData();
    m_bResupplyOnKey = 1;
    if (CPortalChannel* fetch = FetchChannel()) {
      fetch->SetListener(this);
      fetch->AddSystemBookmark(this, m_contentId.c_str(), m_chapterId.c_str(), page + 1, 0, 0, 0);
    }
    if (m_pApp) m_pApp->Bookmarks()->Add(m_contentId.c_str(), m_chapterId.c_str(), page + 1);
  }
  m_bActive = 1;
}

// ---------------------------------------------------------------------------------------------
// Streaming

int CComicView::SendRange(const char16_t* url, const char16_t* headers) {
  CPortalChannel* fetch = FetchChannel();
  // Returns 0 when nothing was sent: no channel, no address or no open engine.
  if (!fetch || !url || !m_pComic) return 0;
  if (!IsCurrentPage()) {
    // Nothing is fetched while another page is on top; the range is asked again on return.
    m_bResupplyOnKey = 1;
    return 0;
  }
  fetch->SetListener(this);
  fetch->SetStateFlag(0);
  // Pages come in the background: no wait message for them.
  fetch->SetShowProgress(0);
  tagRequestInfo info{};
  info.extraHeaders = headers;
  return fetch->SendRequest(nullptr, url, 0, RT_RANGE_DOWNLOAD, 0, 0, &info, 1, 0);
}

void CComicView::Cancel() {
  if (CPortalChannel* fetch = FetchChannel()) fetch->Cancel();
}

void CComicView::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                                  const char16_t* file) {
  // Answers on the fetch channel end in this block and never reach the menu replies below.
  if (channel && channel == FetchChannel()) {
    // A system bookmark's answer changes nothing.
    if (requestType == RT_ADD_SYSTEM_BOOKMARK) return;
    if (requestType == RT_RANGE_DOWNLOAD) {
      // The status tells a partial answer (206) from a server that sent the whole file (200).
      int status = 0;
      if (event == EPortal_Reply && channel->GetTransport()) status = channel->GetTransport()->GetStatusCode();
      m_stream.OnRangeReply(event, data, length, status);
    }
    if (m_bActive) RequestRepaint();
    return;
  }
  // Only a refused bookmark or favourite is reported; other failures on this channel pass without
  // a message from here.
  if (event == EPortal_Failed) {
    if (requestType == RT_ADD_USER_BOOKMARK) ShowTimed(u"重复添加书签");
    else if (requestType == RT_ADD_FAVORITE) ShowTimed(u"重复收藏");
  } else if (event == EPortal_Reply) {
    CPageManager* manager = m_pPage ? m_pPage->GetPageManager() : nullptr;
    switch (requestType) {
      case RT_GET_CONTENT_INFO: {
        tagReplyPageArgs args{data, length, file};
        if (manager) manager->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
        break;
      }
      case RT_GET_CHAPTER_LIST: {
        // The comic's chapters, from the stored answer, on the chapter catalogue page.
        if (!file || !m_pFrame) break;
        tagOpenBookRequest request{OrNull(m_contentName), OrNull(m_contentId), file, 2, 0, 1, {}};
        OpenChapterCatalog(m_pFrame, request, 0);
        break;
      }
      case RT_ADD_USER_BOOKMARK: {
        char16_t text[256];
        std::u16string body = u"您已成功将“" + m_contentName + u"-" + m_chapterName + u"”设为书签,请进入书架-书签查看";
        // At most 255 characters are kept, leaving room for the terminator when the names are
        // long.
        size_t n = body.size() < 255 ? body.size() : 255;
        body.copy(text, n);
        text[n] = 0;
        ShowTimed(text);
        break;
      }
      case RT_ADD_FAVORITE: {
        int value = 0;
        // An answer that cannot be read counts as 0, and the success message is still shown.
        if (!ParseAddFavoriteRsp(data, length, &value)) value = 0;
        const std::u16string count = Decimal(value);
        // The detail page receives the new count so its display can follow. The message points at
        // local texts that end with this block.
        tagCountMessage message{m_contentId.c_str(), count.c_str()};
        if (manager) manager->SendToPage(EPage_BookDetail, 46, RT_ADD_FAVORITE, reinterpret_cast<intptr_t>(&message));
        ShowTimed(u"收藏成功,请进入书架-收藏查看");
        break;
      }
      case RT_GET_COMMENT: {
        tagRemarkPageArgs args{m_contentId.c_str(), data, length};
        if (manager) manager->ShowPage(EPage_Remark, -1, reinterpret_cast<intptr_t>(&args), 0);
        break;
      }
      case RT_SUBMIT_VOTE: {
        tagVoteResult vote{};
        // Only a vote of kind 0 sends a flower count to the detail page.
        if (ParseSubmitVoteRsp(data, length, &vote) && vote.kind == 0) {
          const std::u16string count = Decimal(vote.flowerValue);
          tagCountMessage message{m_contentId.c_str(), count.c_str()};
          if (manager) manager->SendToPage(EPage_BookDetail, 46, RT_SUBMIT_VOTE, reinterpret_cast<intptr_t>(&message));
        }
        // The parsed texts belong to the caller. The structure starts zeroed, so these deletes
        // also work when parsing stopped early.
        delete[] vote.contentID;
        delete[] vote.commentID;
        if (m_pApp) m_pApp->ShowFlowerSentToast();
        break;
      }
      case RT_SUBSCRIBE_CONTENT3: {
        // The episode chosen in the end menu, bought: it opens in place.
        tagChapterInfo* info = new (std::nothrow) tagChapterInfo;
        if (!info) break;
        InitChapterInfo(info);
        if (ParseGetChapterInfoRsp(data, length, info) && info->content) {
          // The old chapter closes before the new one opens. m_bFromRecommendation is still set
          // from OpenRecommended, so OnPageShow keeps the content's id and name and takes over
          // info.
          CloseContent();
          tagReadingOpenRecord record{m_contentId.c_str(), info->content, OrNull(m_recommendedChapterId), 0,
                                      m_contentName.c_str(), nullptr, 0, info};
          OnPageShow(&record);
        } else {
          // Not handed to OnPageShow, so it is freed here.
          ReleaseChapterInfo(info);
          delete info;
        }
        break;
      }
      default:
        break;
    }
  }
  if (m_bActive) RequestRepaint();
}

// The pending code makes OnDialogResult close the comic and leave the page once the box is
// answered.
void CComicView::ShowFetchError(const char16_t* text) {
  m_nPendingDialog = DIALOG_FETCH;
  ShowBox(nullptr, text, u"确定", nullptr);
}

void CComicView::RequestRepaint() {
  if (m_pApp && m_pComic) m_pApp->PortalApp()->PostRedraw();
}

void CComicView::StartEndTimer() {
  if (!m_pFrame || !m_pFrame->GetWindow()) return;
  UiSetWindowTimer(m_pFrame->GetWindow(), EUiTimer_ComicAutoTurn, 2000);
  // Remembers that a timer is set, so KillEndTimer can be called at any time and does nothing
  // without one.
  m_bEndTimer = 1;
}

void CComicView::KillEndTimer() {
  if (!m_bEndTimer) return;
  m_bEndTimer = 0;
  if (m_pFrame && m_pFrame->GetWindow()) UiKillWindowTimer(m_pFrame->GetWindow(), EUiTimer_ComicAutoTurn);
}

int CComicView::IsSoundEnabled() {
  // The setting is stored the other way round: 0 means on. Without settings the sound is on.
  return m_pApp && m_pApp->Settings() ? (m_pApp->Settings()->m_bDisplayOption1 == 0 ? 1 : 0) : 1;
}

int CComicView::IsVibrationEnabled() {
  return m_pApp && m_pApp->Settings() ? (m_pApp->Settings()->m_bDisplayOption2 == 0 ? 1 : 0) : 1;
}

// ---------------------------------------------------------------------------------------------
// Drawing

int CComicView::PaintEngine() {
  if (!m_pComic) return 0;
  // Until the first page is ready the opening picture stays. The latch then remembers it, so a
  // later page still loading does not bring that picture back.
  if (!m_stream.PageShownLatch()) {
    if (!m_pComic->IsPageReady()) return 0;
    m_stream.SetPageShownLatch(1);
  }
  if (m_pComic->GetPageCount() == 0 || m_pComic->GetCurrentPage() < 0) return 0;
  m_pComic->Paint();
  return 1;
}

void CComicView::UpdatePageBarFromEngine() {
  if (!m_pPage || !m_pComic) return;
  const int c = m_pComic->GetCurrentPage(), n = m_pComic->GetPageCount();
  // First and previous are on after page 0, next and last before the final page. For 10 pages,
  // index 0 gives 0, 0, 1, 1 and index 9 gives 1, 1, 0, 0.
  m_pPage->UpdatePageBar(n, c, c > 0, c > 0, c + 1 < n, c + 1 < n);
}

void CComicView::OnDraw() {
  // An engine error recorded during the engine's own call is acted on here.
  if (m_stream.BeforeDraw()) return;
  if (PaintEngine()) {
    m_stream.AfterPaint();
    if (m_pPage) m_pPage->BuildReadingMenu(0);
    UpdatePageBarFromEngine();
  } else {
    // The menu is emptied while the comic is opening, and BuildReadingMenu(0) fills it once a page
    // is painted.
    if (m_pPage) m_pPage->BuildReadingMenu(1);
    COrvoGfxEngine* gfx = CWidget::m_pEngine;
    if (gfx) {
      if (m_pOpeningImage && m_pFrame) {
        const int x = (m_pFrame->GetScreenWidth() - m_pOpeningImage->Width()) / 2;
        gfx->FillRect(0, 0, m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight(), 0);
        // A picture wider than the screen starts at 0: 320 on 240 would give -40.
        gfx->DrawTransImage(x < 0 ? 0 : x, 0, m_pOpeningImage, 0);
      } else if (m_pFrame) {
        gfx->FillRect(0, 0, m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight(), 0);
      }
    }
    m_stream.SetWaiting(0);
  }
  UiSetChanged(CWidget::m_pEngine, 1);
}

// The page calls this after its bars, so the overlays lie on top. Nothing shows before the first
// page has been ready, and the interval chooser hides the end menu when both are visible.
void CComicView::PaintOverlays() {
  if (!m_pComic || !m_stream.PageShownLatch()) return;
  if (m_pWaitingAnimation && m_stream.IsWaiting()) {
    m_pWaitingAnimation->SetVisible(1);
    m_pWaitingAnimation->Paint();
  } else if (m_pWaitingAnimation) {
    m_pWaitingAnimation->SetVisible(0);
  }
  if (m_pChoicePopup && m_pChoicePopup->IsVisible()) m_pChoicePopup->Paint();
  else if (m_pEndMenu && m_pEndMenu->IsVisible()) m_pEndMenu->Paint();
  UiSetChanged(CWidget::m_pEngine, 1);
}

// ---------------------------------------------------------------------------------------------
// Turning pages

int CComicView::IsAtEnd() {
  if (!m_pComic) return 0;
  const int n = m_pComic->GetPageCount(), c = m_pComic->GetCurrentPage();
  // The end is the last panel of the last page. With 10 pages and 4 panels, index 9 counts only at
  // panel 3; a page without panels counts at once.
  if (n <= 0 || c != n - 1) return 0;
  int panels = 0, panel = 0;
  m_pComic->GetFrameInfo(&panels, &panel);
  return panels == 0 || panel == panels - 1 ? 1 : 0;
}

// A forward key at the end opens the end menu instead of reaching the engine. Otherwise the key
// goes on as a press and a release, since the proxy sets the navigation key only on release.
void CComicView::OnKeyEvent(int keyCode) {
  if (!m_pComic) return;
  if ((keyCode == EKey_Down || keyCode == EKey_Right) && IsAtEnd()) {
    ShowEndMenu();
    return;
  }
  m_stream.ClearAtEnd();
  // A range refused or cut short earlier is asked again before the key moves the comic.
  if (m_bResupplyOnKey) {
    m_bResupplyOnKey = 0;
    TellNoData();
  }
  // A press and a release, as the keypad gives them.
  tagComicKeyEvent press{0, keyCode, 1};
  m_pComic->OnKeyEvent(&press);
  tagComicKeyEvent release{0, keyCode, 2};
  m_pComic->OnKeyEvent(&release);
  RequestRepaint();
}

void CComicView::FirstPage() {
  if (!m_pComic || m_stream.IsWaiting()) return;
  GoToPage(0);
}

void CComicView::LastPage() {
  if (!m_pComic || m_stream.IsWaiting()) return;
  // With no pages yet this gives -1, which GoToPage ignores.
  GoToPage(m_pComic->GetPageCount() - 1);
}

// Takes an index from 0. The fetch for the old position is dropped and the engine told so before
// the jump, so it does not go on waiting for that data.
void CComicView::GoToPage(int index) {
  if (!m_pComic || index < 0) return;
  m_stream.CancelFetch();
  TellNoData();
  m_pComic->GoToPage(index);
  RequestRepaint();
}

void CComicView::PreviousPage() {
  // On page 0 the call does nothing, whichever panel is shown.
  if (!m_pComic || m_stream.IsWaiting() || m_pComic->GetCurrentPage() == 0) return;
  OnKeyEvent(EKey_Left);
}

void CComicView::NextPage() {
  if (!m_pComic || m_stream.IsWaiting()) return;
  OnKeyEvent(EKey_Right);
}

int CComicView::OnPenEvent(int action, int x, int y) {
  if (!IsVisible()) return 0;
  return OnPen(action, x, y);
}

int CComicView::OnPen(int action, int x, int y) {
  if (!m_bContentShown) return 0;
  if (action == EPenAction_Down) {
    m_nPenDownX = x;
    m_nPenDownY = y;
    return EResult_Handled;
  }
  if (action != EPenAction_Up) return EResult_Handled;
  // A drag beyond the threshold turns, and the horizontal direction is tested first. With a
  // threshold of 20, moving right by 30 or up by 30 goes back, left or down goes forward, and a
  // move of 25 right and 40 down goes back.
  const int dx = x - m_nPenDownX, dy = y - m_nPenDownY, t = DragThreshold();
  if (dx > t) {
    OnKeyEvent(EKey_Left);
  } else if (dx < -t) {
    OnKeyEvent(EKey_Right);
  } else if (dy > t) {
    OnKeyEvent(EKey_Right);
  } else if (dy < -t) {
    OnKeyEvent(EKey_Left);
  } else if (x >= m_rcUpperZone.left && x < m_rcUpperZone.right && y >= m_rcUpperZone.top && y < m_rcUpperZone.bottom) {
    PreviousPage();
  } else if (x >= m_rcLowerZone.left && x < m_rcLowerZone.right && y >= m_rcLowerZone.top && y < m_rcLowerZone.bottom) {
    NextPage();
  } else {
    return 0;
  }
  return EResult_Handled;
}

int CComicView::HandlePopupPen(int action, int x, int y) {
  if (!m_pComic) return 0;
  // While data is awaited after the first page, the pen is swallowed, so no turn is queued on top.
  if (m_stream.IsWaiting() && m_stream.PageShownLatch()) return 1;
  CWidget* popup = nullptr;
  if (m_pChoicePopup && m_pChoicePopup->IsVisible()) popup = m_pChoicePopup;
  else if (m_pEndMenu && m_pEndMenu->IsVisible()) popup = m_pEndMenu;
  if (!popup) return 0;
  if (popup->OnPenEvent(action, x, y) == EResult_Handled) {
    RequestRepaint();
    return 1;
  }
  // Pen events the popup did not take still return 1, so the page below never reacts while a popup
  // is open.
  if (popup == m_pEndMenu) {
    // A gesture that turns back closes the end menu; a tap leaves it open.
    if (action == EPenAction_Down) {
      m_nMenuPenX = x;
      m_nMenuPenY = y;
    } else if (action == EPenAction_Up) {
      const int dx = x - m_nMenuPenX, dy = y - m_nMenuPenY, t = DragThreshold();
      // Right or up closes the menu, the same directions that turn back in OnPen. The upward move
      // counts only when the sideways one stays within the threshold.
      if (dx > t || (std::abs(dx) <= t && dy < -t)) {
        m_pEndMenu->SetVisible(0);
        RequestRepaint();
      }
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Automatic play and the end menu

void CComicView::SetAutoPlay(int on, int seconds) {
  // Without an engine neither the stream nor the caption changes, so they cannot claim a play that
  // is not running.
  if (!m_pComic) return;
  if (!on && m_pChoicePopup) m_pChoicePopup->SetVisible(0);
  m_stream.SetAutoPlay(on ? 1 : 0);
  if (!on) KillEndTimer();
  if (m_pPage) m_pPage->SetPlayCaption(on);
  m_pComic->SetAutoPlay(on ? 1 : 0, seconds);
}

void CComicView::HideEndMenu() {
  if (m_pEndMenu) m_pEndMenu->SetVisible(0);
}

// Stops automatic play and builds the list anew each time, reusing an existing box. Without
// chapter data only the two closing entries are listed.
void CComicView::ShowEndMenu() {
  if (m_stream.IsAutoPlay()) SetAutoPlay(0, 0);
  if (m_pComic) {
    if (m_pPage) m_pPage->SetPlayCaption(0);
    m_pComic->SetAutoPlay(0, 0);
  }
  if (m_pEndMenu) {
    m_pEndMenu->Clear();
  } else {
    m_pEndMenu = new (std::nothrow) CRecommendBox(m_pFrame, -1, -1, -1, -1, this);
    if (!m_pEndMenu) return;
  }
  if (m_pChapterInfo) {
    m_pEndMenu->AddEntry(nullptr, 0, u"[推荐您接着看]", 1, 0, 0, 0, 0, 1);
    const tagChapterItem* next = m_pChapterInfo->nextChapter;
    const tagChapterItem* prev = m_pChapterInfo->prevChapter;
    if (next && next->chapterName) {
      m_pEndMenu->AddEntry(nullptr, 0, u"下一集", 1, 0, 0, 0, 0, 1);
      m_pEndMenu->AddEntry(next->chapterID, 1, next->chapterName, 1, 1, 0, next->chargeMode, next->type, next->chargeMode != 0);
      // Entry 0 is the title and 1 the heading, so 2 is the first episode that can be chosen. When
      // both episodes exist, the next one is at 2 and selected, and the previous one is at 4.
      m_pEndMenu->SetCurrent(2);
    }
    if (prev && prev->chapterName) {
      m_pEndMenu->AddEntry(nullptr, 0, u"上一集", 1, 0, 0, 0, 0, 1);
      m_pEndMenu->AddEntry(prev->chapterID, 1, prev->chapterName, 1, 1, 0, prev->chargeMode, prev->type, prev->chargeMode != 0);
      if (!(next && next->chapterName)) m_pEndMenu->SetCurrent(2);
    }
  }
  // These two must stay last and in this order, because OnNotify knows them only as second last
  // and last.
  m_pEndMenu->AddEntry(nullptr, 0, u"结束阅读", 1, 1, 1, 0, 0, 1);
  m_pEndMenu->AddEntry(nullptr, 0, u"重新阅读", 1, 1, 1, 0, 0, 1);
  m_pEndMenu->FitToEntries();
  m_pEndMenu->SetVisible(1);
  RequestRepaint();
}

int CComicView::OnNotify(CWidget* sender, int a, int code, intptr_t value) {
  if (!sender) return 0;
  if (sender == m_pChoicePopup) {
    // The interval chooser: 0 (停止), 2, 4 or 6 seconds.
    RequestRepaint();
    // A choice of 0 starts nothing. Play is already off at this point, since command 9 opens the
    // chooser only when it is not running.
    if (code > 0) SetAutoPlay(1, code);
    return EResult_Handled;
  }
  if (sender != m_pEndMenu) return 0;
  switch (a) {
    case ERecommend_Last:  // 重新阅读
      if (m_pComic) {
        m_stream.CancelFetch();
        TellNoData();
        m_pComic->GoToPage(0);
      }
      RequestRepaint();
      break;
    case ERecommend_SecondLast:  // 结束阅读
      CloseView();
      break;
    case ERecommend_Entry:
      OpenRecommended(reinterpret_cast<const tagRecommendEntry*>(value));
      break;
    default:
      RequestRepaint();
      break;
  }
  return EResult_Handled;
}

void CComicView::OpenRecommended(const tagRecommendEntry* entry) {
  if (!entry || !entry->pLink) return;
  // The id is copied into a member because the request and its later answer need it after the menu
  // entry may be gone.
  m_recommendedChapterId = entry->pLink;
  m_bFromRecommendation = 1;
  HideEndMenu();
  // A charged episode of bought content is bought the same way (subscribeContent3, answered here);
  // otherwise its chapter is asked for, and a charge the portal asks for leads to the fee page, whose
  // order comes back to this page.
  const int charged = entry->nWord != 0;
  tagContentItem item{};
  item.contentID = OrNull(m_contentId);
  item.contentName = OrNull(m_contentName);
  item.chapterID = m_recommendedChapterId.c_str();
  item.chapterName = entry->pText;
  // The product of the earlier order is passed only for a charged episode and only when that order
  // is known.
  const char16_t* product = charged && !m_orderProductId.empty() ? m_orderProductId.c_str() : nullptr;
  CContentFetcher::OpenContent(&item, 38, 1, 2, m_bFreeAccess, nullptr, this, product, OrNull(m_orderCatalogId), 0,
                               EPage_ComicReading);
}

// ---------------------------------------------------------------------------------------------
// Commands, dialogs

int CComicView::OnMenuCommand(int code) {
  CPortalChannel* main = MainChannel();
  CPageManager* manager = m_pPage ? m_pPage->GetPageManager() : nullptr;
  const char16_t* contentId = OrNull(m_contentId);
  const int page = m_pComic ? m_pComic->GetCurrentPage() : -1;
  // Taken for the requests this view answers itself, since another page may have left its own
  // listener on the channel.
  if (main && code >= 0 && code <= 8) main->SetListener(this);
  switch (code) {
    case 0:
      // A command whose channel, content id or page is missing does nothing, yet it still counts
      // as handled.
      if (main && contentId) main->GetComment(this, contentId, 1, 20, 0, 1, 1);
      break;
    case 1:
      if (page >= 0 && contentId && manager) {
        tagRecommendPageArgs args{contentId, nullptr};
        manager->ShowPage(EPage_RecommandFriends, -1, reinterpret_cast<intptr_t>(&args), 0);
      }
      break;
    case 2:
      if (main && contentId) main->SubmitVote(this, contentId, 1, 1, 1);
      break;
    case 3:
      if (main && contentId) main->AddFavorite(this, contentId, 1, 1);
      break;
    case 5:
      if (main && contentId && page >= 0) main->AddUserBookmark(this, contentId, OrNull(m_chapterId), page + 1, 1, 1);
      break;
    case 6:
      if (main && contentId) main->GetChapterList(this, contentId, 1, 40, 0, 0, 1, 1);
      break;
    case 7:
      if (manager) manager->ShowPage(EPage_Settings, -1, 0, 0);
      break;
    case 8:
      if (main && contentId) main->GetContentInfo(this, contentId, nullptr, 4, 11, 1, 1, 1);
      break;
    case 9:
      // The same command stops running play or opens the interval chooser; play then starts from
      // OnNotify.
      if (m_stream.IsAutoPlay()) {
        SetAutoPlay(0, 0);
      } else if (m_pChoicePopup && m_pComic) {
        m_pChoicePopup->SetVisible(1);
        RequestRepaint();
      }
      break;
    case 30:
      if (manager) manager->ShowPage(5, -1, 0, 0);
      break;
    case 5000:
      CloseView();
      break;
    case 5001:
      // Saves and closes the comic first, which also goes back one page, and then the comic
      // channel is shown.
      if (m_pComic) CloseView();
      if (manager) manager->ShowPage(EPage_ComicChannel, -1, 0, 0);
      break;
    default:
      break;
  }
  return EResult_Handled;
}

void CComicView::OnDialogResult(CWidget*, int result) {
  // This result drops the pending action, and the page stays.
  if (result == 3) {
    m_nPendingDialog = DIALOG_NONE;
    return;
  }
  const int pending = m_nPendingDialog;
  // Cleared before acting, as closing and leaving may show another box.
  m_nPendingDialog = DIALOG_NONE;
  if (pending == DIALOG_FETCH) {
    if (m_pComic) CloseContent();
    LeaveToPreviousPage();
  } else if (pending == DIALOG_DAMAGED_FILE) {
    LeaveToPreviousPage();
  }
}

void CComicView::ShowBox(const char16_t* title, const char16_t* text, const char16_t* left, const char16_t* right) {
  if (m_pFrame) m_pFrame->ShowMessageExW(this, title, text, left, right);
}

void CComicView::ShowTimed(const char16_t* text) {
  // No listener is given, so the end of a timed message never reaches OnDialogResult.
  if (m_pApp) m_pApp->ShowTimedMessage(nullptr, nullptr, text, nullptr, nullptr, 3000);
}

// ---------------------------------------------------------------------------------------------
// The page

CContainerWidget* CreateComicPage(CAppFrame* frame, CRootView* rootView, int) {
  CComicPage* page = new (std::nothrow) CComicPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}

void RegisterComicPages() { CRootView::SetCreator(EPage_ComicReading, &CreateComicPage); }

// The -1 values match no real page state, so the first UpdatePageBar always reaches the bar.
CComicPage::CComicPage(CPageManager* manager) : CTitleTabViewPage(manager), m_nBarCount(-1), m_nBarCurrent(-1) {}

CComicPage::~CComicPage() {
  // The view goes while the page is whole: closing its content still reaches the page's bars.
  if (m_pInnerView) {
    // Taken out of the children before it is deleted, so the container keeps no pointer to it.
    if (CWidget* view = m_pInnerView->GetViewWidget()) RemoveChild(view);
    delete m_pInnerView;
    m_pInnerView = nullptr;
  }
}

// The comic takes the full screen whatever the skin says, and the page bar stays hidden until
// UpdatePageBar gets a count above 0.
void CComicPage::LoadSkin(CAppFrame* frame) {
  CreateFromSkin(frame, u"Reading", 0);
  if (frame) {
    SetPosition(0, 0);
    SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  }
  if (m_pPageBar) {
    m_pPageBar->SetPageCount(0);
    m_pPageBar->SetCurrentPage(0);
    m_pPageBar->SetVisible(0);
  }
}

ITitleTabInnerView* CComicPage::MakeInnerView() { return new (std::nothrow) CComicView(m_pFrame, this); }

int CComicPage::IsOpenedFrom(int pageId) const {
  CContainerWidget* below = GetPrevPage();
  // A fee page in between is skipped, so content that was just paid for still counts as opened
  // from the page before it.
  if (below && below->GetPageId() == EPage_FeeProcess) below = below->GetPrevPage();
  return below && below->GetPageId() == pageId ? 1 : 0;
}

void CComicPage::OnShow(intptr_t argument) {
  CContainerWidget* below = GetPrevPage();
  if (below && below->GetPageId() == EPage_FeeProcess && below->GetPrevPage()) below = below->GetPrevPage();
  const char16_t* title = below ? below->GetTitle().m_pText : nullptr;
  if (CReadingTitleBar* bar = GetReadingTitleBar()) {
    bar->SetReadingCaptions(title, UiIsLoggedIn() ? u"漫画" : nullptr);
    bar->SetFocus(0);
  }
  BuildReadingMenu(1);
  if (m_pPageBar) {
    m_pPageBar->SetFocus(0);
    m_pPageBar->DisableButtons();
  }
  // The view must exist before it is given the argument, which holds the record to open.
  CreateInnerView();
  AttachInnerView(argument);
}

int CComicPage::OnTitleCommand(int command) {
  if (CComicView* view = GetComicView()) view->OnMenuCommand(static_cast<int16_t>(command));
  return EResult_Handled;
}

int CComicPage::OnPageBarCommand(const tagCommandEvent& event) {
  CComicView* view = GetComicView();
  if (!view) return EResult_Handled;
  switch (event.kind) {
    case EPageCmd_First: view->FirstPage(); break;
    case EPageCmd_Prev: view->PreviousPage(); break;
    case EPageCmd_Next: view->NextPage(); break;
    case EPageCmd_Last: view->LastPage(); break;
    // The value is passed on as an index from 0.
    case EPageCmd_Go: view->GoToPage(static_cast<int>(event.second)); break;
    default: break;
  }
  return EResult_Handled;
}

int CComicPage::OnPenEvent(int action, int x, int y) {
  CComicView* view = GetComicView();
  // An open popup gets the pen before the bars and the view.
  if (view && view->HandlePopupPen(action, x, y)) return EResult_Handled;
  return CTitleTabViewPage::OnPenEvent(action, x, y);
}

void CComicPage::OnAppActivate(int a, int active) {
  if (CComicView* view = GetComicView()) view->OnAppActivate(a, active);
}

void CComicPage::OnDraw() {
  CTitleTabPage::OnDraw();
  // The comic fills the screen: the bars and the title bar's menu go over it, the popups over all.
  if (m_pPageBar && m_pPageBar->IsVisible()) m_pPageBar->Paint();
  if (m_pTitleBar) m_pTitleBar->Paint();
  if (CComicView* view = GetComicView()) view->PaintOverlays();
}

void CComicPage::UpdatePageBar(int count, int current, int first, int previous, int next, int last) {
  CPageNaviBar* bar = m_pPageBar;
  if (!bar) return;
  CComicView* view = GetComicView();
  // Opening the page bar stops automatic play. This comes before the test for unchanged pages
  // because it has to work on every paint.
  if (bar->IsExpanded() && view && view->Stream().IsAutoPlay()) view->SetAutoPlay(0, 0);
  bar->SetVisible(count > 0 ? 1 : 0);
  // Called at each paint, so the bar is set again only when the count or the page differs.
  if (count == m_nBarCount && current == m_nBarCurrent) return;
  m_nBarCount = count;
  m_nBarCurrent = current;
  bar->ShowPages(count, current, first, previous, next, last);
}

void CComicPage::SetPlayCaption(int playing) {
  m_bPlaying = playing ? 1 : 0;
  // The play button takes its new caption where it stands.
  if (CReadingTitleBar* bar = GetReadingTitleBar())
    bar->SetMenuItem(9, m_bPlaying ? u"暂停" : u"播放", u"\\readbookinfo\\play.png");
}

void CComicPage::BuildReadingMenu(int clear) {
  CReadingTitleBar* bar = GetReadingTitleBar();
  if (!bar) return;
  if (clear) {
    bar->ClearMenu();
    return;
  }
  CComicView* view = GetComicView();
  // An open menu stops automatic play, so pages do not turn behind it.
  if (bar->IsMenuOpen() && view && view->Stream().IsAutoPlay()) view->SetAutoPlay(0, 0);
  const int count = bar->GetMenuItemCount();
  const char16_t* play = m_bPlaying ? u"暂停" : u"播放";
  if (UiIsLoggedIn()) {
    // The signed-out menu has two entries. More than two means the full menu is in place, while
    // two or fewer are replaced, as after a sign-on during reading.
    if (count > 2) return;
    bar->ClearMenu();
    bar->AddMenuItem(play, u"\\readbookinfo\\play.png", 9);
    bar->AddMenuItem(u"书签", u"\\readbookinfo\\bookmark.png", 5);
    // The entry is left out when the comic was opened from that page, and the summary entry below
    // follows the same rule for the detail page.
    if (!IsOpenedFrom(EPage_KYTView)) bar->AddMenuItem(u"目录", u"\\readbookinfo\\menu.png", 6);
    bar->AddMenuItem(u"推荐", u"\\readbookinfo\\recommend.png", 1);
    bar->AddMenuItem(u"送花", u"\\readbookinfo\\flowers.png", 2);
    bar->AddMenuItem(u"评论", u"\\readbookinfo\\comment.png", 0);
    bar->AddMenuItem(u"收藏", u"\\readbookinfo\\collect.png", 3);
    bar->AddMenuItem(u"设置", u"\\readbookinfo\\set.png", 7);
    if (!IsOpenedFrom(EPage_BookDetail)) bar->AddMenuItem(u"摘要", u"\\readbookinfo\\summary.png", 8);
  } else {
    // Built only into an empty menu, so repeated paints add no duplicates.
    if (count != 0) return;
    bar->AddMenuItem(play, u"\\readbookinfo\\play.png", 9);
    bar->AddMenuItem(u"设置", u"\\readbookinfo\\set.png", 7);
  }
  bar->LayoutMenu();
}
