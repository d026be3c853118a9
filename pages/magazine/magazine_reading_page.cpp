// The magazine reading page and its view: opening (from a file, or fetched first), the viewer's
// options from the user's settings, the page bar, the reading menu, errors, and the bookmark on leaving.
#include "pages/magazine/magazine_reading_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "app/user_settings.h"
#include "gfx/orvo_gfx_engine.h"
#include "gfx/orvo_image.h"
#include "gfx/s_rect.h"
#include "magazine/magazine_document.h"
#include "host/text.h"
#include "platform/pal.h"
#include "portal/chapter_replies.h"
#include "portal/list_replies.h"
#include "portal/reply_frame.h"
#include "portal/order_replies.h"
#include "portal/portal_app.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/reading/content_fetcher.h"
#include "pages/reading/reading_env.h"
#include "pages/reading/reading_title_bar.h"
#include "reading_layout/rich_layout.h"
#include "ui/controls/choice_popup.h"
#include "ui/controls/multiline_label.h"
#include "ui/controls/page_navi_bar.h"
#include "ui/controls/paged_list.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/app_services.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// The view's own request channel (downloads, bookmarks and the reading menu).
constexpr int kMagazineChannelTimer = 116;
// A count of OnDraw calls, not a time: the opening picture is gone after the twelfth draw, or
// sooner if the pen is lifted while it shows.
constexpr int kOpeningDraws = 12;
// The request type the magazine file is fetched with: a content package, allowed up to 64 MiB.
constexpr int kMagazineFileRequest = 90;

IReaderServices* ReaderApp(CAppFrame*) { return GetReaderServices(); }

// The sizes are compared exactly, width first, so 480x720 shares the picture of 240x400, 480x800
// has its own, and another size, a rotated 800x480 for example, gets the general picture.
const char16_t* OpeningPictureName(int width, int height) {
  if ((width == 240 && height == 400) || (width == 480 && height == 720)) return u"\\openwaitcartoon1.png";
  if (width == 480 && height == 800) return u"\\openwaitcartoon2.png";
  return u"\\openwaitcartoon.png";
}

// Formats through a char buffer and widens it digit by digit. The longest int, "-2147483648",
// takes 12 bytes with its terminator, so 16 are enough.
std::u16string Decimal(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", n);
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

bool IsWebAddress(const std::u16string& s) { return s.rfind(u"http://", 0) == 0 || s.rfind(u"https://", 0) == 0; }

}  // namespace

// ---- the view ----

CMagazineReadingView::CMagazineReadingView(CMagazineReadingPage* page) : m_pPage(page) {}

// Callbacks are cut before anything is freed. The content fetcher may still hold this view as the
// order listener given in OpenRecommended, so it forgets it first, and the channel loses its
// listener before Cancel so that a report of the cancel cannot enter a half destroyed view.
CMagazineReadingView::~CMagazineReadingView() {
  CContentFetcher::ForgetOrderListener(this);
  if (m_pModule) DestroyMagazineModule(m_pModule);
  m_pModule = nullptr;
  if (m_pChannel) {
    m_pChannel->SetListener(nullptr);
    m_pChannel->Cancel();
    delete m_pChannel;
  }
  if (m_pWaiting) DeleteWidgetObject(m_pWaiting);
  if (m_pEndMenu) DeleteWidgetObject(m_pEndMenu);
  DropIssueInfo();
}

// The view owns the chapter record: its contents are released first, then the record itself.
// Clearing the pointer makes a second call harmless, and it lets OpenLocation ask for the
// neighbours again, since it asks only while no record is held.
void CMagazineReadingView::DropIssueInfo() {
  if (!m_pChapterInfo) return;
  ReleaseChapterInfo(m_pChapterInfo);
  delete m_pChapterInfo;
  m_pChapterInfo = nullptr;
}

// The offered position and size are ignored. As the view lies under the bars, OnViewShow has to
// work out the free area between them itself and pass it to the viewer.
void CMagazineReadingView::CreateView(CAppFrame* frame, int, int, int, int) {
  Create(frame, 1);
  // The magazine is laid out over the whole screen; the bars are painted over it.
  SetPosition(0, 0);
  if (frame) SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  // Four frames from 11, centred on the bottom edge, as on the comic page.
  m_pWaiting = CreateWaitingAnimation(frame, u"\\waiting\\waiting%d.png", 4, 11);
  if (m_pWaiting && frame) {
    m_pWaiting->SetVisible(0);
    // On a screen 480 wide, an animation 60 wide starts at (480 - 60) / 2 = 210.
    const int x = (frame->GetScreenWidth() - m_pWaiting->GetWidth()) / 2;
    const int y = frame->GetScreenHeight() - m_pWaiting->GetHeight();
    // The place the animation is drawn at and the widget's own position are set separately, and
    // both get the same point.
    m_pWaiting->SetDrawPosition(x, y);
    m_pWaiting->SetPosition(x, y);
  }
  if (frame) m_pOpeningImage = frame->LoadImage(OpeningPictureName(frame->GetScreenWidth(), frame->GetScreenHeight()));
}

// Creates the channel on first use and keeps it until the destructor. The result is null while
// there is no portal application, so callers test it, and a later call tries again.
CPortalChannel* CMagazineReadingView::Channel() {
  if (!m_pChannel && GetPortalApp()) m_pChannel = CPortalChannel::Create(GetPortalApp(), kMagazineChannelTimer, this, 0);
  return m_pChannel;
}

// Builds the path of the fetched copy, for example the staging folder followed by "600012.ql" for
// the id "600012". An empty result means that no path can be formed, and callers must treat it as
// a failure. No separator is inserted, so the folder text has to end with one.
std::u16string CMagazineReadingView::StagedMagazinePath(const char16_t* contentId) {
  char16_t folder[PAL_MAX_PATH];
  if (!contentId || !MagazineStagingFolder(folder, PAL_MAX_PATH)) return std::u16string();
  // The content id names the file only when it is a plain name.
  std::u16string id(contentId);
  // The id comes from outside and becomes part of a path that FetchFile deletes and writes.
  // Limiting it to ASCII letters, digits, '_' and '-' keeps separators and dots out, so "..\\x"
  // yields no path.
  for (char16_t c : id)
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'-'))
      return std::u16string();
  // An id of 64 characters still passes, one of 65 does not.
  if (id.empty() || id.size() > 64) return std::u16string();
  return std::u16string(folder) + id + u".ql";
}

// The animation's visibility is itself the waiting state, with no second flag to keep in step.
// Without an animation widget the view never counts as waiting, and the pen is not held back.
int CMagazineReadingView::IsWaiting() const { return m_pWaiting && m_pWaiting->IsVisible(); }

void CMagazineReadingView::ShowWaiting(int show) {
  if (m_pWaiting) m_pWaiting->SetVisible(show);
}

// Resets the state of the previous issue, copies what the record brings, sets up the viewer and
// then takes one of three ways: a device file is opened at once, a web address is fetched, and
// with no location the portal is asked for the address. The view also calls this itself to replace
// the issue in place, so the record's texts must not point into members that are overwritten here.
void CMagazineReadingView::OnViewShow(intptr_t argument) {
  // A new show forgets the previous magazine.
  if (m_pModule) {
    // The old module goes before the new location is known, so two issues are never loaded
    // together. Its page is not bookmarked here; that happens in OnViewHide.
    DestroyMagazineModule(m_pModule);
    m_pModule = nullptr;
  }
  m_bOpened = 0;
  m_bFetching = 0;
  m_location.clear();
  DropIssueInfo();
  if (m_pEndMenu) m_pEndMenu->SetVisible(0);
  ShowWaiting(0);
  // While this is set, OnDraw paints the opening picture over the page, and OnPen and OnKey keep
  // input from the viewer.
  m_bOpening = 1;
  m_nOpeningCount = 0;
  // Zero pages also matters for later: CMagazineReadingPage::UpdatePageBar skips a repeated count
  // and page, and this reset makes the first real page of the new issue differ from what the bar
  // holds.
  if (CPageNaviBar* bar = m_pPage ? m_pPage->GetPageBar() : nullptr) {
    bar->DisableButtons();
    bar->SetPageCount(0);
    bar->SetCurrentPage(0);
  }
  const auto* record = reinterpret_cast<const tagMagazineOpenRecord*>(argument);
  if (!record) return;
  // The record's texts are copied because the replies that use the id and the name arrive after
  // this call has returned.
  m_contentId = record->contentId ? record->contentId : u"";
  m_contentName = record->contentName ? record->contentName : u"";
  // Kept for the fetched ways, where OpenLocation runs only once the file has arrived and the
  // record is gone.
  m_nStartPage = record->startPage;
  // A record with ordered 0 leaves the earlier ids and access flag as they are, so an issue
  // reached from the end menu of a bought one can still be bought with the same ids.
  if (record->ordered) {
    // Bought just now: a charged issue after it is bought with the same order's ids.
    const char16_t* catalog = GetOrderCatalogId();
    const char16_t* product = GetOrderProductId();
    m_orderCatalogId = catalog ? catalog : u"";
    m_orderProductId = product ? product : u"";
    m_bFreeAccess = 0;
  }
  if (CreateMagazineModule(&m_pModule) != 1) return;
  RegisterMagazineHost(m_pFrame, this);
  const int W = m_pFrame ? m_pFrame->GetScreenWidth() : 0, H = m_pFrame ? m_pFrame->GetScreenHeight() : 0;
  if (InitMagazineModule(m_pModule, this, W, H) != 0) {
    delete m_pModule;
    m_pModule = nullptr;
    return;
  }
  // Tap zones: the upper and lower halves of the area between the bars.
  CReadingTitleBar* title = m_pPage ? m_pPage->GetReadingTitleBar() : nullptr;
  CPageNaviBar* bar = m_pPage ? m_pPage->GetPageBar() : nullptr;
  const int top = title ? title->GetBottom() : 0;
  const int bottom = bar ? bar->GetTop() : H;
  // With the title bar ending at 40 and the page bar starting at 760, the middle is 40 + 720 / 2 =
  // 400: a tap zone from 40 to 400 turns back and one from 400 to 760 turns forward.
  const int middle = top + (bottom - top) / 2;
  SRECT back(0, top, W, middle), next(0, middle, W, bottom);
  SetMagazineViewerOption(m_pModule, 5, reinterpret_cast<intptr_t>(&back), reinterpret_cast<intptr_t>(&next));
  // The page text ends above the page bar.
  SRECT content(0, top, W, bottom);
  SetMagazineViewerOption(m_pModule, 6, reinterpret_cast<intptr_t>(&content), 0);
  // The options are set before a file is opened, so the first layout already uses the user's font
  // size and colours.
  ApplySettings();
  if (record->location && record->location[0]) {
    // A web address (the answer to an order names the issue's file so) is fetched first.
    if (IsWebAddress(record->location)) FetchFile(record->location);
    else OpenLocation(record->location, record->startPage);
    return;
  }
  // Online: the portal names the file, which is fetched into the staging folder.
  CPortalChannel* channel = Channel();
  // Without a channel or an id there is nothing to ask the portal with, so the reader gets the
  // "not found" message, and dismissing it leads back.
  if (!channel || m_contentId.empty()) {
    OnViewerError(EMagError_Missing);
    return;
  }
  // Set before the request goes out, because OnPortalResponse drops download replies while this
  // flag is 0.
  m_bFetching = 1;
  ShowWaiting(1);
  // The first of two requests: the reply brings an address, FetchFile then loads the file itself,
  // and its reply ends in OpenLocation with m_nStartPage.
  channel->DownloadContent(this, m_contentId.c_str(), nullptr, nullptr, 3, 0, 0, 1);
}

// The last step of each way in, for local and fetched files alike. The page number is 1-based.
void CMagazineReadingView::OpenLocation(const char16_t* location, int startPage) {
  m_location = location ? location : u"";
  if (!m_pModule) return;
  // A return value other than 1 counts as not opened. SaveSystemBookmark relies on this flag and
  // stores nothing for an issue that failed to open.
  m_bOpened = OpenMagazineFile(m_pModule, location, startPage) == 1 ? 1 : 0;
  // The issue's neighbours, for the end menu.
  CPortalChannel* channel = Channel();
  // The id is passed as both content and chapter, since an issue is its own chapter. The request
  // runs beside the reading: its reply shows no message, and if it fails the end menu simply lacks
  // the neighbours.
  if (m_bOpened && channel && !m_contentId.empty() && !m_pChapterInfo)
    channel->GetChapterInfo(this, m_contentId.c_str(), m_contentId.c_str(), 0, 1);
  RequestRepaint();
}

// Starts the second request, for the file itself. It is reached directly from OnViewShow when the
// location is a web address, or from OnPortalResponse once the portal has named one. A failure to
// start clears m_bFetching and ends in the error dialog.
void CMagazineReadingView::FetchFile(const std::u16string& url) {
  const std::u16string target = StagedMagazinePath(m_contentId.c_str());
  CPortalChannel* channel = Channel();
  if (!IsWebAddress(url) || target.empty() || !channel) {
    m_bFetching = 0;
    OnViewerError(EMagError_Unreadable);
    return;
  }
  m_bFetching = 1;
  ShowWaiting(1);
  // A copy left by an earlier reading is fetched again: the issue may have changed. The file goes
  // through a ".tmp" name (renamed when complete) as a content package, whose size limit fits a whole
  // magazine.
  PalDeletePath(target.c_str(), 0);
  const std::u16string partial = target + u".tmp";
  // A partial file from an interrupted fetch is removed as well, so the new download does not meet
  // old bytes.
  PalDeletePath(partial.c_str(), 0);
  tagRequestInfo request;
  // The request record is zeroed first so that the fields not set below hold 0 or null rather than
  // stack contents.
  std::memset(&request, 0, sizeof request);
  request.cancelPending = 1;
  request.targetFile = partial.c_str();
  channel->SetStateFlag(0);
  channel->m_bShowProgress = 0;
  // The channel is shared with bookmarks and menu requests, so the listener is set again before
  // this direct SendRequest, which takes no listener argument of its own.
  channel->SetListener(this);
  if (!channel->SendRequest(nullptr, url.c_str(), 0, kMagazineFileRequest, 0, 1, &request, 1, 0)) {
    m_bFetching = 0;
    OnViewerError(EMagError_Unreadable);
  }
}

// Leaving for another page stores the position too, not just closing. LeaveIssue depends on this:
// it goes back first and destroys the module afterwards.
void CMagazineReadingView::OnViewHide() {
  if (m_pModule) SaveSystemBookmark();
}

// The settings may have been changed on the page that just closed. Returning from other pages
// keeps the present options.
void CMagazineReadingView::OnViewReturn(CContainerWidget* closedPage, intptr_t) {
  if (m_pModule && closedPage && closedPage->GetPageId() == EPage_Settings) ApplySettings();
}

// Passes the user's settings to the viewer option by option. Without a settings object the
// defaults are font choice 4 and the value 1 for options 1 and 0.
void CMagazineReadingView::ApplySettings() {
  if (!m_pModule) return;
  IReaderServices* app = ReaderApp(m_pFrame);
  CUserSettings* s = app ? app->Settings() : nullptr;
  const int index = m_pPage ? m_pPage->GetBackColor() : 0xFFFFFF;
  // Only 0 to 255 can be looked up in the palette. The fallback 0xFFFFFF from the line above lies
  // outside that range on purpose, so it ends as plain white.
  const uint32_t back = index >= 0 && index < 256 ? GetPaletteColor(index) : 0xFFFFFF;
  SetMagazineViewerOption(m_pModule, 4, 0, static_cast<intptr_t>(back));
  SetMagazineViewerOption(m_pModule, 2, ReadingFontSizeOfChoice(s ? s->m_nFontSizeChoice : 4),
                          static_cast<intptr_t>(GetPaletteColor(29)));
  // The stored flags have the opposite sense of the viewer's options: a stored 0 becomes 1 and a
  // stored 1 becomes 0. The same holds for the next line.
  SetMagazineViewerOption(m_pModule, 1, s ? (s->m_bDisplayOption1 == 0) : 1, 0);
  SetMagazineViewerOption(m_pModule, 0, s ? (s->m_bDisplayOption3 == 0) : 1, 0);
  SetMagazineViewerOption(m_pModule, 3, -1, static_cast<intptr_t>(GetPaletteColor(22)));
}

// Records the current page twice, at the portal and in the local bookmarks, so the local one is
// kept even when there is no channel.
void CMagazineReadingView::SaveSystemBookmark() {
  CPortalChannel* channel = Channel();
  const int p = GetMagazineCurrentPage(m_pModule);
  if (!m_bOpened || !m_pModule || m_contentId.empty()) {
    // With no opened issue there is no position to store; what may still be running on the channel
    // is a fetch for this issue, and it is stopped.
    if (channel) channel->Cancel();
    return;
  }
  // Page 0 means that no page is shown yet. Storing it would replace a good bookmark with nothing.
  if (p <= 0) return;
  if (channel) channel->AddSystemBookmark(this, m_contentId.c_str(), m_contentId.c_str(), p, 0, 0, 1);
  if (IReaderServices* app = ReaderApp(m_pFrame)) app->Bookmarks()->Add(m_contentId.c_str(), m_contentId.c_str(), p);
}

// Converts the viewer's 1-based page to the bar's 0-based one. Page 3 of 10 gives current 2 with
// both directions open; page 10 of 10 gives current 9 and nothing after it; page 0, before the
// first page shows, counts as the first.
void CMagazineReadingView::UpdatePageBar() {
  if (!m_pPage || !m_pModule) return;
  const int p = GetMagazineCurrentPage(m_pModule), n = GetMagazinePageCount(m_pModule);
  const int c = p > 0 ? p - 1 : 0;
  const int more = (p > 0 ? p : 1) < n;
  m_pPage->UpdatePageBar(n, c, c > 0, more, c > 0, more);
}

// Serves the page bar's commands. Previous and next stop at the ends instead of wrapping round.
void CMagazineReadingView::GoTo(int kind, int index) {
  if (!m_pModule) return;
  const int p = GetMagazineCurrentPage(m_pModule), n = GetMagazinePageCount(m_pModule);
  switch (kind) {
    case EPageCmd_First: GoToMagazinePage(m_pModule, 1); break;
    case EPageCmd_Prev: if (p > 1) GoToMagazinePage(m_pModule, p - 1); break;
    case EPageCmd_Next: if (p < n) GoToMagazinePage(m_pModule, p + 1); break;
    case EPageCmd_Last: GoToMagazinePage(m_pModule, n); break;
    // The bar counts from 0 and the viewer from 1: index 4 opens page 5. An index outside 0 to n -
    // 1 is ignored.
    case EPageCmd_Go: if (index >= 0 && index < n) GoToMagazinePage(m_pModule, index + 1); break;
    default: break;
  }
  UpdatePageBar();
  RequestRepaint();
}

// Paints from the bottom up: the page, the opening picture, the end menu, the waiting animation.
// The page bar and the reading menu are brought up to date here too, so they follow page changes
// that the viewer makes by itself.
void CMagazineReadingView::OnDraw() {
  if (CMagazineViewer* viewer = Viewer()) viewer->Paint();
  if (m_bOpening && m_pEngine) {
    // The opening picture, centred, for the first draws.
    if (m_pOpeningImage && m_pFrame) {
      // The maximum with 0 keeps a picture larger than the screen at the left or top edge instead
      // of starting it outside.
      const int x = std::max(0, (m_pFrame->GetScreenWidth() - m_pOpeningImage->Width()) / 2);
      const int y = std::max(0, (m_pFrame->GetScreenHeight() - m_pOpeningImage->Height()) / 2);
      m_pEngine->DrawTransImage(x, y, m_pOpeningImage, 0);
    }
    if (++m_nOpeningCount >= kOpeningDraws) m_bOpening = 0;
    // Marks the picture as changed although the page is the same, since the opening picture has to
    // be counted down and finally replaced.
    UiSetChanged(m_pEngine, 1);
  }
  if (m_pModule && GetMagazineCurrentPage(m_pModule) > 0) {
    // Called on each draw with a page on screen; BuildReadingMenu returns early when the menu is
    // already filled, which keeps this cheap.
    if (m_pPage) m_pPage->BuildReadingMenu(0);
    UpdatePageBar();
  } else if (m_pPage) {
    // Without a page the menu's commands have nothing to act on, so it is emptied.
    m_pPage->BuildReadingMenu(1);
  }
  if (m_pEndMenu && m_pEndMenu->IsVisible()) m_pEndMenu->Paint();
  if (m_pWaiting && m_pWaiting->IsVisible()) {
    m_pWaiting->Paint();
    // The animation's next frame needs another draw even when nothing else has changed.
    if (m_pEngine) UiSetChanged(m_pEngine, 1);
  }
}

// During the opening picture keys are reported as unhandled rather than swallowed, so the page's
// OnKeyEvent still gets to its Back handling.
int CMagazineReadingView::OnKey(int key, int action) {
  CMagazineViewer* viewer = Viewer();
  if (!viewer || m_bOpening) return 0;
  const int handled = viewer->OnKey(key, action);
  if (handled) RequestRepaint();
  return handled;
}

// The tests are in order of precedence: the opening picture, the waiting state, the end menu, then
// the magazine. Each earlier one keeps the event from those after it.
int CMagazineReadingView::OnPen(int action, int x, int y) {
  if (m_bOpening) {
    // Lifting the pen ends the opening picture early. That same event is not passed on, so it does
    // not also turn a page.
    if (action == EPenAction_Up) m_bOpening = 0;
    RequestRepaint();
    return EResult_Handled;
  }
  if (IsWaiting()) return EResult_Handled;
  if (HandlePopupPen(action, x, y)) return EResult_Handled;
  if (!m_pModule) return action == EPenAction_Up ? EResult_Handled : 0;
  // A module without a page has nothing to hit; the event is left to others.
  if (GetMagazineCurrentPage(m_pModule) == 0) return 0;
  tagMagazinePen pen{x, y, action == EPenAction_Down ? EMagPen_Down : action == EPenAction_Move ? EMagPen_Move
                                                                                               : EMagPen_Up};
  const int consumed = SendMagazinePenEvent(m_pModule, pen);
  // The viewer may have turned the page during the call, so the bar is refreshed at once.
  UpdatePageBar();
  RequestRepaint();
  return consumed ? EResult_Handled : 0;
}

void CMagazineReadingView::RequestRepaint() {
  // The next frame tick paints the page.
  if (m_pFrame && m_pFrame->IsTimerStopped()) m_pFrame->ResumeTimer();
}

// Reports an error and remembers which one, so that OnDialogResult can tell an error message from
// other boxes and take the reader back. A picture or file reported as too large is passed over and
// reading goes on.
void CMagazineReadingView::OnViewerError(int code) {
  if (code == EMagError_TooLarge) return;
  // Set before the box is shown, so that its result finds the value whenever it comes.
  m_nPendingDialog = code == EMagError_Missing ? 3 : 1;
  ShowWaiting(0);
  if (m_pFrame)
    m_pFrame->ShowMessageExW(this, nullptr, code == EMagError_Missing ? u"文件未找到" : u"读取杂志失败,请返回重新选取杂志.",
                             u"确定", nullptr);
}

// Events raised by the viewer while it works. The font change message has no buttons and no
// listener; it stays until the matching end event hides it.
void CMagazineReadingView::OnViewerEvent(int code) {
  switch (code) {
    case EMagEvent_LastPage:
      ShowEndMenu();
      break;
    case EMagEvent_RelayoutBegin:
      if (m_pFrame) m_pFrame->ShowMessageExW(nullptr, nullptr, u"正在切换字体大小.", nullptr, nullptr);
      RequestRepaint();
      break;
    case EMagEvent_RelayoutEnd:
      if (m_pFrame) m_pFrame->HideMessage();
      break;
    case EMagEvent_VideoUnavailable:
      UiShowTimedMessage(m_pFrame, nullptr, nullptr, u"无法在本机播放视频", nullptr, nullptr, 3000);
      break;
    default:
      break;
  }
}

// The answer to the error box. Result 3 merely forgets the pending error and stays on the page;
// another result leaves, provided that an error was pending.
void CMagazineReadingView::OnDialogResult(CWidget*, int result) {
  if (result == 3) {
    m_nPendingDialog = 0;
    return;
  }
  // Taken and cleared before going back, so a further result arriving during the page change finds
  // nothing pending.
  const int pending = m_nPendingDialog;
  m_nPendingDialog = 0;
  if (pending != 1 && pending != 3) return;
  // The purchase belongs to the issue being left, so its ids must not be used for whatever is
  // opened next.
  m_bFreeAccess = 1;
  m_orderCatalogId.clear();
  m_orderProductId.clear();
  if (m_pPage && m_pPage->GetPageManager()) m_pPage->GetPageManager()->GoBack(0);
}

// Takes the replies for the whole view, told apart by request type. The bookmark and neighbour
// requests run in the background and return early, so they neither hide the waiting animation nor
// show a message; the menu's requests fall through to the switch.
void CMagazineReadingView::OnPortalResponse(CPortalChannel*, int event, const void* data, int length, int requestType,
                                            const char16_t* file) {
  if (requestType == RT_ADD_SYSTEM_BOOKMARK) return;
  if (requestType == RT_DOWNLOAD_CONTENT || requestType == kMagazineFileRequest) {
    // LeaveIssue and a new OnViewShow clear the flag, so a late reply does not open a file in a
    // view that has moved on.
    if (!m_bFetching) return;
    if (event != EPortal_Reply) {
      // The channel has shown why; the reader is taken back once it is dismissed.
      m_bFetching = 0;
      ShowWaiting(0);
      if (event == EPortal_Failed) OnViewerError(EMagError_Unreadable);
      return;
    }
    if (requestType == RT_DOWNLOAD_CONTENT) {
      tagDownloadInfo info{};
      std::u16string url;
      // The address is copied out before ReleaseDownloadInfo, as info.url belongs to the parsed
      // record.
      if (data && length > 0 && ParseDownloadContentRsp(data, length, &info) && info.url) url = info.url;
      ReleaseDownloadInfo(&info, 0);
      const std::u16string target = StagedMagazinePath(m_contentId.c_str());
      if (!IsWebAddress(url) || target.empty()) {
        m_bFetching = 0;
        OnViewerError(EMagError_Unreadable);
        return;
      }
      // The flag stays set and the animation goes on: the fetch has merely moved to its second
      // request.
      FetchFile(url);
      return;
    }
    m_bFetching = 0;
    ShowWaiting(0);
    // The channel's file name is preferred over the computed one. The temporary string behind
    // c_str() lives until the end of this full expression, so it outlasts the call.
    OpenLocation(file ? file : StagedMagazinePath(m_contentId.c_str()).c_str(), m_nStartPage);
    return;
  }
  if (requestType == RT_GET_CHAPTER_INFO) {
    // Kept only when it speaks of this issue.
    if (event != EPortal_Reply || !data || length <= 0) return;
    // The record lives on the heap because the view keeps it on success. On that path ownership
    // passes to m_pChapterInfo after the earlier record is dropped; on the other it is released
    // here.
    auto* info = new (std::nothrow) tagChapterInfo;
    if (!info) return;
    InitChapterInfo(info);
    if (ParseGetChapterInfoRsp(data, length, info) && info->chapterInfo && info->chapterInfo->chapterID &&
        m_contentId == info->chapterInfo->chapterID) {
      DropIssueInfo();
      m_pChapterInfo = info;
    } else {
      ReleaseChapterInfo(info);
      delete info;
    }
    return;
  }
  ShowWaiting(0);
  if (event != EPortal_Reply) return;
  CPageManager* manager = m_pPage ? m_pPage->GetPageManager() : nullptr;
  switch (requestType) {
    case RT_GET_CONTENT_INFO: {
      // The arguments are on the stack and point into the reply, so they are valid only while
      // ShowPage runs.
      tagReaderReplyArgs args{data, length, file};
      if (manager) manager->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
      break;
    }
    case RT_GET_COMMENT: {
      tagReaderRemarkArgs args{m_contentId.c_str(), data, length};
      if (manager) manager->ShowPage(EPage_Remark, -1, reinterpret_cast<intptr_t>(&args), 0);
      break;
    }
    case RT_ADD_USER_BOOKMARK: {
      char16_t text[256];
      host::FormatUtf16(text, 256, u"您已成功将“%s”设为书签,请进入书架-书签查看", m_contentName.c_str());
      UiShowTimedMessage(m_pFrame, nullptr, nullptr, text, nullptr, nullptr, 3000);
      break;
    }
    case RT_ADD_FAVORITE: {
      // The new count goes to every detail page below, then the message.
      int value = 0;
      if (!ParseAddFavoriteRsp(data, length, &value)) value = 0;
      const std::u16string count = Decimal(value);
      tagCountMessage message{m_contentId.c_str(), count.c_str()};
      if (manager) manager->SendToPage(EPage_BookDetail, 46, RT_ADD_FAVORITE, reinterpret_cast<intptr_t>(&message));
      UiShowTimedMessage(m_pFrame, nullptr, nullptr, u"收藏成功,请进入书架-收藏查看", nullptr, nullptr, 3000);
      break;
    }
    case RT_SUBMIT_VOTE: {
      tagVoteResult vote{};
      if (ParseSubmitVoteRsp(data, length, &vote) && vote.kind == 0) {
        const std::u16string count = Decimal(vote.flowerValue);
        tagCountMessage message{m_contentId.c_str(), count.c_str()};
        if (manager) manager->SendToPage(EPage_BookDetail, 46, RT_SUBMIT_VOTE, reinterpret_cast<intptr_t>(&message));
      }
      // Both texts are the caller's to free, whatever the parser returned. The record starts
      // zeroed, so a text that was not filled in is null, and delete[] accepts that.
      delete[] vote.contentID;
      delete[] vote.commentID;
      if (IReaderServices* app = ReaderApp(m_pFrame)) app->ShowFlowerSentToast();
      break;
    }
    case RT_SUBSCRIBE_CONTENT3: {
      // The issue chosen in the end menu, bought: it opens here.
      tagChapterInfo info;
      InitChapterInfo(&info);
      // The order's reply is read with the chapter parser; its content field names the issue,
      // either as a web address or as a device file, and OnViewShow tells the two apart.
      if (ParseGetChapterInfoRsp(data, length, &info) && info.content && info.content[0]) {
        // Copies, because the record must outlive both the release of info and OnViewShow, which
        // overwrites the members.
        const std::u16string id = m_recommendedId, content = info.content, name = m_contentName;
        if (m_pEndMenu) m_pEndMenu->SetVisible(0);
        tagMagazineOpenRecord record{id.c_str(), name.c_str(), content.c_str(), 1, 0};
        ReleaseChapterInfo(&info);
        OnViewShow(reinterpret_cast<intptr_t>(&record));
        return;
      }
      ReleaseChapterInfo(&info);
      break;
    }
    default:
      break;
  }
  RequestRepaint();
}

// Runs a reading menu command. Those that go to the portal need a channel and a content id and
// otherwise do nothing; their replies come back through OnPortalResponse.
void CMagazineReadingView::OnMenuCommand(int command) {
  CPortalChannel* channel = Channel();
  const int p = GetMagazineCurrentPage(m_pModule);
  switch (command) {
    case CMagazineReadingPage::CMD_FLOWERS:
      if (channel && !m_contentId.empty()) channel->SubmitVote(this, m_contentId.c_str(), 1, 1, 1);
      break;
    case CMagazineReadingPage::CMD_COLLECT:
      if (channel && !m_contentId.empty()) channel->AddFavorite(this, m_contentId.c_str(), 1, 1);
      break;
    case CMagazineReadingPage::CMD_BOOKMARK:
      // Nothing is sent before the magazine shows a page.
      if (channel && !m_contentId.empty() && p > 0)
        channel->AddUserBookmark(this, m_contentId.c_str(), m_contentId.c_str(), p, 1, 1);
      break;
    case CMagazineReadingPage::CMD_SETTINGS:
      if (m_pPage && m_pPage->GetPageManager()) m_pPage->GetPageManager()->ShowPage(EPage_Settings, -1, 0, 0);
      break;
    case CMagazineReadingPage::CMD_COMMENT:
      if (channel && !m_contentId.empty()) channel->GetComment(this, m_contentId.c_str(), 1, 20, 0, 1, 1);
      break;
    case CMagazineReadingPage::CMD_RECOMMEND:
      // Recommending needs a page on screen, as the bookmark does.
      if (p > 0 && !m_contentId.empty() && m_pPage && m_pPage->GetPageManager()) {
        tagReaderRecommendArgs args{m_contentId.c_str(), nullptr};
        m_pPage->GetPageManager()->ShowPage(EPage_RecommandFriends, -1, reinterpret_cast<intptr_t>(&args), 0);
      }
      break;
    case CMagazineReadingPage::CMD_SUMMARY:
      if (channel && !m_contentId.empty()) channel->GetContentInfo(this, m_contentId.c_str(), nullptr, 4, 11, 1, 1, 1);
      break;
    default:
      break;
  }
}

// While the end menu is visible it is modal: the result is 1 even for a pen outside it, so the
// magazine beneath does not turn pages.
int CMagazineReadingView::HandlePopupPen(int action, int x, int y) {
  // Noted even when no menu is open, so the drag test below measures from the latest press.
  if (action == EPenAction_Down) m_nDownX = x, m_nDownY = y;
  if (!m_pEndMenu || !m_pEndMenu->IsVisible()) return 0;
  if (m_pEndMenu->OnPenEvent(action, x, y) == EResult_Handled) {
    RequestRepaint();
    return 1;
  }
  // A rightward drag beside the menu puts it away.
  const int threshold = Viewer() ? Viewer()->DragThreshold() : 5;
  // With a threshold of 5, a press at x 100 released at 106 closes the menu, while 105 or a move
  // to the left does not.
  if (action == EPenAction_Up && x - m_nDownX > threshold) {
    m_pEndMenu->SetVisible(0);
    RequestRepaint();
  }
  return 1;
}

// Builds the menu anew each time, since the neighbours may have arrived after an earlier showing.
// The widget is created once and then reused.
void CMagazineReadingView::ShowEndMenu() {
  if (!m_pFrame) return;
  if (m_pEndMenu) {
    m_pEndMenu->Clear();
  } else {
    // Centred on the screen, as the comic page's.
    m_pEndMenu = new (std::nothrow) CRecommendBox(m_pFrame, -1, -1, -1, -1, this);
    if (!m_pEndMenu) return;
  }
  int current = 0;
  if (m_pChapterInfo) {
    // The issues after and before this one, when the portal named them.
    m_pEndMenu->AddEntry(nullptr, 0, u"[推荐您接着看]", 1, 0, 0, 0, 0, 1);
    const tagChapterItem* next = m_pChapterInfo->nextChapter;
    const tagChapterItem* prev = m_pChapterInfo->prevChapter;
    if (next && next->chapterName && next->chapterID) {
      m_pEndMenu->AddEntry(nullptr, 0, u"下一集", 1, 0, 0, 0, 0, 1);
      m_pEndMenu->AddEntry(next->chapterID, 1, next->chapterName, 1, 1, 0, next->chargeMode, next->type,
                           next->chargeMode != 0);
      // Index 2 is the issue itself: the heading is entry 0, the caption entry 1. A previous issue
      // standing alone lands on the same index; with both present it is entry 4, and the next
      // issue stays selected.
      current = 2;
    }
    if (prev && prev->chapterName && prev->chapterID) {
      m_pEndMenu->AddEntry(nullptr, 0, u"上一集", 1, 0, 0, 0, 0, 1);
      m_pEndMenu->AddEntry(prev->chapterID, 1, prev->chapterName, 1, 1, 0, prev->chargeMode, prev->type,
                           prev->chargeMode != 0);
      if (!current) current = 2;
    }
  }
  // These two must stay last and in this order, because OnNotify knows them by position: the
  // second last ends the reading, the last starts again from page 1.
  m_pEndMenu->AddEntry(nullptr, 0, u"结束阅读", 1, 1, 1, 0, 0, 1);
  m_pEndMenu->AddEntry(nullptr, 0, u"重新阅读", 1, 1, 1, 0, 0, 1);
  m_pEndMenu->FitToEntries();
  m_pEndMenu->SetCurrent(current);
  m_pEndMenu->SetVisible(1);
  RequestRepaint();
}

// Accepts notifications of the end menu only. The result 1 means taken, 0 leaves the message to
// others.
int CMagazineReadingView::OnNotify(CWidget* sender, int a, int, intptr_t value) {
  if (!sender || sender != m_pEndMenu) return 0;
  if (a == ERecommend_Entry) {
    OpenRecommended(reinterpret_cast<const tagRecommendEntry*>(value));
    return 1;
  }
  if (a == ERecommend_Last) {
    GoToMagazinePage(m_pModule, 1);
    UpdatePageBar();
  } else if (a == ERecommend_SecondLast) {
    CloseIssue();
    return 1;
  }
  RequestRepaint();
  return 1;
}

// Opens the issue chosen in the end menu, from the phone if its file is there, otherwise through
// the content fetcher. Entries without a link, such as the captions, are ignored.
void CMagazineReadingView::OpenRecommended(const tagRecommendEntry* entry) {
  if (!entry || !entry->pLink || !entry->pLink[0]) return;
  // Kept as a member because the reply to an order arrives later, and OnPortalResponse needs the
  // id to open the issue.
  m_recommendedId = entry->pLink;
  const std::u16string name = entry->pText ? entry->pText : u"";
  if (m_pEndMenu) m_pEndMenu->SetVisible(0);
  // An issue already on the phone opens in place.
  const std::u16string file = ReadDownloadedBookPath(m_recommendedId.c_str());
  // A recorded path alone is not enough, as the file may have been removed since.
  if (!file.empty() && PalPathExists(file.c_str())) {
    // A local copy of the id, so that the record does not refer to a member while OnViewShow runs.
    const std::u16string id = m_recommendedId;
    tagMagazineOpenRecord record{id.c_str(), name.c_str(), file.c_str(), 1, 0};
    OnViewShow(reinterpret_cast<intptr_t>(&record));
    return;
  }
  // Else it is downloaded: the download joins the bookshelf's queue. A charged issue of bought content
  // is bought with the same order's ids (subscribeContent3, answered here).
  tagContentItem item{};
  item.contentID = m_recommendedId.c_str();
  item.contentName = name.c_str();
  // The product id is passed only for an entry with a non-zero nWord and when an order has left
  // one; otherwise the fetcher gets null.
  const char16_t* product = entry->nWord != 0 && !m_orderProductId.empty() ? m_orderProductId.c_str() : nullptr;
  CContentFetcher::OpenContent(&item, 38, 1, EContent_Magazine, m_bFreeAccess, nullptr, this, product,
                               m_orderCatalogId.empty() ? nullptr : m_orderCatalogId.c_str(), 0);
  RequestRepaint();
}

// Closes in two steps: with an overlay open in the viewer, the first call closes just that, and
// the next one leaves the issue.
void CMagazineReadingView::CloseIssue() {
  if (GetMagazineViewerState(m_pModule)) {
    if (CMagazineViewer* viewer = Viewer()) viewer->CloseOverlay();
    return;
  }
  LeaveIssue();
}

// Leaves without regard to an open overlay. The order matters: Cancel stops a running fetch first,
// because going back sends the bookmark on the same channel and a later Cancel would stop that
// too.
void CMagazineReadingView::LeaveIssue() {
  if (m_pChannel) m_pChannel->Cancel();
  CPageManager* manager = m_pPage ? m_pPage->GetPageManager() : nullptr;
  // Going back saves the system bookmark (the view is hidden) while the module is still there.
  if (manager) manager->GoBack(0);
  m_bFreeAccess = 1;
  m_orderCatalogId.clear();
  m_orderProductId.clear();
  // The module goes, and with its viewer the magazine's sound.
  if (m_pModule) {
    DestroyMagazineModule(m_pModule);
    m_pModule = nullptr;
  }
  m_bOpened = 0;
  m_bFetching = 0;
  // The fetch that the animation stood for was cancelled above, and with m_bFetching at 0 its
  // reply would be ignored, so nothing else would hide it.
  ShowWaiting(0);
  if (m_pEndMenu) m_pEndMenu->SetVisible(0);
}

// ---- the page ----

CContainerWidget* CreateMagazineReadingPage(CAppFrame* frame, CRootView* rootView, int) {
  CMagazineReadingPage* page = new (std::nothrow) CMagazineReadingPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}

// Enters the creator for the page id, which has to happen before a ShowPage with that id can build
// the page.
void RegisterMagazinePages() { CRootView::SetCreator(EPage_MagazineReading, &CreateMagazineReadingPage); }

// The null location is what selects the online way in OnViewShow. The record is on the stack and
// borrows the caller's texts, so it serves only for the duration of ShowPage.
void ShowOnlineMagazine(CPageManager* manager, const char16_t* contentId, const char16_t* contentName) {
  if (!manager) return;
  tagMagazineOpenRecord record{contentId, contentName, nullptr, 1, 0};
  manager->ShowPage(EPage_MagazineReading, -1, reinterpret_cast<intptr_t>(&record), 0);
}

void CMagazineReadingPage::LoadSkin(CAppFrame* frame) {
  CreateFromSkin(frame, u"Reading", 0);
  if (frame) {
    SetPosition(0, 0);
    SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  }
  if (m_pPageBar) {
    m_pPageBar->SetPageCount(0);
    m_pPageBar->SetCurrentPage(0);
  }
}

ITitleTabInnerView* CMagazineReadingPage::MakeInnerView() { return new (std::nothrow) CMagazineReadingView(this); }

// Prepares the bars before the view is attached: the caption comes from the page below, and the
// menu starts empty, to be filled by the view's draws once a page shows.
void CMagazineReadingPage::OnShow(intptr_t argument) {
  CContainerWidget* below = GetPrevPage();
  const char16_t* title = below ? below->GetTitle().m_pText : nullptr;
  if (CReadingTitleBar* bar = GetReadingTitleBar()) {
    bar->SetReadingCaptions(title, UiIsLoggedIn() ? u"杂志" : nullptr);
    bar->ClearMenu();
    bar->SetFocus(0);
  }
  if (m_pPageBar) {
    m_pPageBar->SetFocus(0);
    m_pPageBar->DisableButtons();
  }
  CreateInnerView();
  AttachInnerView(argument);
}

// Filled by state rather than by event: the number of items tells whether the work is done.
void CMagazineReadingPage::BuildReadingMenu(int clear) {
  CReadingTitleBar* bar = GetReadingTitleBar();
  if (!bar) return;
  if (clear) {
    bar->ClearMenu();
    return;
  }
  // Built once while the issue shows a page: a menu that holds its buttons already stays as it is.
  const int count = bar->GetMenuItemCount();
  if (UiIsLoggedIn()) {
    // The logged-in menu has seven items and the other has one. A count of 1 therefore means that
    // the user logged in while reading, and the menu is rebuilt.
    if (count > 1) return;
    bar->ClearMenu();
    bar->AddMenuItem(u"书签", u"\\readbookinfo\\bookmark.png", CMD_BOOKMARK);
    bar->AddMenuItem(u"收藏", u"\\readbookinfo\\collect.png", CMD_COLLECT);
    bar->AddMenuItem(u"送花", u"\\readbookinfo\\flowers.png", CMD_FLOWERS);
    bar->AddMenuItem(u"推荐", u"\\readbookinfo\\recommend.png", CMD_RECOMMEND);
    bar->AddMenuItem(u"评论", u"\\readbookinfo\\comment.png", CMD_COMMENT);
    bar->AddMenuItem(u"设置", u"\\readbookinfo\\set.png", CMD_SETTINGS);
    bar->AddMenuItem(u"摘要", u"\\readbookinfo\\summary.png", CMD_SUMMARY);
  } else {
    if (count != 0) return;
    bar->AddMenuItem(u"设置", u"\\readbookinfo\\set.png", CMD_SETTINGS);
  }
  bar->LayoutMenu();
}

// Returns the bar when nothing changed, and null when there is no bar or it was just refreshed.
CPageNaviBar* CMagazineReadingPage::UpdatePageBar(int count, int current, int hasPrevious, int hasNext, int hasFirst,
                                                  int hasLast) {
  CPageNaviBar* bar = m_pPageBar;
  if (!bar) return nullptr;
  bar->SetVisible(count > 0 ? 1 : 0);
  // The same page again leaves the bar (and an open navigator of it) as it is.
  if (count == bar->GetPageCount() && current == bar->GetCurrentPage()) return bar;
  // The order of the flags differs from this method's own parameters: here first comes before
  // previous.
  bar->ShowPages(count, current, hasFirst, hasPrevious, hasNext, hasLast);
  return nullptr;
}

int CMagazineReadingPage::OnTitleCommand(int command) {
  CMagazineReadingView* view = View();
  // The first caption leaves at once through LeaveIssue, while the Back key goes through
  // CloseIssue and closes an open overlay first.
  if (command == CReadingTitleBar::CMD_FIRST_CAPTION) {
    if (view) view->LeaveIssue();
    else if (m_pPageManager) m_pPageManager->GoBack(0);
    return EResult_Handled;
  }
  if (command == CReadingTitleBar::CMD_SECOND_CAPTION) {
    if (m_pPageManager) m_pPageManager->ShowPage(EPage_MagazineChannel, -1, 0, 0);
    return EResult_Handled;
  }
  if (view) view->OnMenuCommand(command);
  Redraw();
  return EResult_Handled;
}

int CMagazineReadingPage::OnPageBarCommand(const tagCommandEvent& event) {
  if (CMagazineReadingView* view = View()) view->GoTo(event.kind, event.second);
  Redraw();
  return EResult_Handled;
}

// Splits the pen between the bars and the magazine by height. With the title bar ending at 40 and
// the page bar starting at 760, y 39 is the title's, 40 to 759 the magazine's and 760 the page
// bar's; a hidden bar claims nothing.
int CMagazineReadingPage::OnPenEvent(int action, int x, int y) {
  // The bars take what lands on them; the rest goes to the magazine under them.
  CReadingTitleBar* title = GetReadingTitleBar();
  const bool onBar = (title && title->IsVisible() && y < title->GetBottom()) ||
                     (m_pPageBar && m_pPageBar->IsVisible() && y >= m_pPageBar->GetTop());
  // The title strip opens the reading menu; the magazine view under it never sees that tap.
  if (onBar && title && title->IsVisible() && y < title->GetBottom() &&
      title->OnPenEvent(action, x, y) == EResult_Handled)
    return EResult_Handled;
  // A pen on a bar that the title did not take, such as one on the page bar, goes to the base
  // page.
  if (onBar || !View()) return CTitleTabViewPage::OnPenEvent(action, x, y);
  if (title) {
    // An open title bar menu takes the pen first.
    if (title->OnPenEvent(action, x, y) == EResult_Handled) return EResult_Handled;
  }
  return View()->OnPen(action, x, y) == EResult_Handled ? EResult_Handled : 0;
}

// The viewer sees the key first. Back acts on release only, and only if the viewer did not take
// it; the remaining keys go to the base page.
int CMagazineReadingPage::OnKeyEvent(int key, int action, int extra) {
  if (CMagazineReadingView* view = View())
    if (view->OnKey(key, action) == EResult_Handled) return EResult_Handled;
  if (action == EKeyAction_Release && key == EUiKey_Back && View()) {
    View()->CloseIssue();
    return EResult_Handled;
  }
  return CTitleTabViewPage::OnKeyEvent(key, action, extra);
}

// The base draw includes the full-screen view, which covers the bars, so they are painted again
// afterwards, and the overlay last so that it lies on top.
void CMagazineReadingPage::OnDraw() {
  CTitleTabViewPage::OnDraw();
  // The magazine fills the screen; the bars and an open menu stay over it.
  if (m_pPageBar && m_pPageBar->IsVisible()) m_pPageBar->Paint();
  if (m_pTitleBar && m_pTitleBar->IsVisible()) m_pTitleBar->Paint();
  if (m_pOverlay) m_pOverlay->Paint();
}
