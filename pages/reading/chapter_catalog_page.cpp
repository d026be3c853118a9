// The chapter catalogue page: its title, its menu and the replies to the menu's requests.
#include "pages/reading/chapter_catalog_page.h"

#include <new>
#include <string>

#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "portal/list_replies.h"
#include "portal/reply_frame.h"
#include "pages/reading/content_fetcher.h"
#include "pages/reading/reading_env.h"
#include "ui/controls/icon_button_grid.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/app_services.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_base.h"

namespace {

// The opening records of the pages the menu leads to, laid out as those pages read them.
struct tagCommentArgs {  // page 44
  // This and the other opening records borrow their pointers and are built on the stack of the
  // method that opens the page, so they hold good only while that ShowPage call runs.
  const char16_t* contentID;
  const void* data;
  int length;
};
struct tagRecommendArgs {  // page 3
  const char16_t* contentID;
  const char16_t* chapterID;
};
struct tagDetailArgs {  // page 10
  const void* data;
  int length;
  const char16_t* file;
};
// What the book detail page is sent when a count of the book changed (codes 51 and 76).
struct tagCountMessage {
  const char16_t* contentID;
  // Points into a string local to the reply handler, so the receiver must use or copy the text
  // before SendToPage returns.
  const char16_t* countText;
};

// Widening byte by byte is enough because std::to_string yields only ASCII digits and a minus
// sign: 12 becomes u"12".
std::u16string Decimal(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

CKYTViewPage::CKYTViewPage(CPageManager* manager) : CPanelContentPage(manager), m_pMenu(nullptr) {}

// A request may still be running when the page goes. Cancelling it and clearing the listener keeps
// a late reply from reaching a deleted object. The check on m_pListener leaves alone a request
// that another object, such as the list, has on the channel.
CKYTViewPage::~CKYTViewPage() {
  CPortalChannel* ch = ReadingEnv().channel;
  if (ch && ch->m_pListener == this) {
    ch->Cancel();
    ch->SetListener(nullptr);
  }
  DeleteMenu();
}

void CKYTViewPage::DeleteMenu() {
  if (!m_pMenu) return;
  // A shown grid is in this page's popup list (it joined it while the page was current).
  GetPopupList()->Remove(m_pMenu);
  // Deleted only after it has left the popup list, which would otherwise keep a dangling pointer.
  // Clearing the member makes a second call harmless.
  DeleteWidgetObject(m_pMenu);
  m_pMenu = nullptr;
}

void CKYTViewPage::HideMenu() {
  if (m_pMenu && m_pMenu->IsVisible()) m_pMenu->SetVisible(0);
}

CContainerWidget* CreateKYTViewPage(CAppFrame* frame, CRootView* rootView, int) {
  CKYTViewPage* page = new (std::nothrow) CKYTViewPage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"KYTView", 0);
  return page;
}

void CKYTViewPage::OnCreate() {
  CTitledPage::OnCreate();
  // A skin that gave no size leaves the page filling the screen. This is settled before the list
  // is made and placed within the page.
  if (m_pFrame && (GetWidth() <= 0 || GetHeight() <= 0)) {
    SetPosition(0, 0);
    SetSize(m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight());
  }
  auto* view = new (std::nothrow) CChapterListView();
  if (view) {
    // View() casts m_pPanel to CChapterListView without a check, so no other kind of panel may be
    // set on this page.
    SetPanel(view);
    PlaceInnerView();
    view->SetPanelHost(this);
  }
  if (m_pTitleBar) {
    static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"目录", 0);
    static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"菜单", -1);
  }
  GetTitle().Assign(u"目录", -1);
}

// Writes the same title zone that OnCreate fills with "目录", so a book's name replaces that
// caption. Null clears the zone.
void CKYTViewPage::ShowCatalogTitle(const char16_t* text) {
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(text ? text : u"", 0);
}

void CKYTViewPage::OnShow(intptr_t argument) {
  HideMenu();
  CContentPage::OnShow(argument);
}

void CKYTViewPage::OnReturn(CContainerWidget*, intptr_t argument) {
  HideMenu();
  SetBackCaptionFrom(GetPrevPage());
  if (!m_pPanel) return;
  AddChild(m_pPanel, 35, 35, 60, 1, 0);
  m_pPanel->SetVisible(1);
  // Only the record the catalogue opener handed over opens anew; any other value is a plain return
  // (the reader then left its position to merge).
  const tagOpenBookRequest* pending = PendingCatalogRequest();
  // The argument is compared by address and not dereferenced, so a value meant for something else
  // does no harm. The pending record is static: its address stays the same from one request to the
  // next while its content changes.
  const bool request = argument && pending && argument == reinterpret_cast<intptr_t>(pending);
  View()->Refresh(request ? pending : nullptr);
}

// The position goes into a slot shared by all catalogue lists, not into this list. It shows once
// Refresh or a fill of page 0 finds that its content id matches the listed book.
void CKYTViewPage::SetReadingPosition(const char16_t* contentId, const char16_t* chapterId,
                                      const char16_t* chapterName, int position) {
  SetCatalogReadingPosition(contentId, chapterId, chapterName, position);
}

void CKYTViewPage::OnDraw() {
  CPanelContentPage::OnDraw();
  // Painted after the page's own content so that the grid lies on top of the list.
  if (m_pMenu && m_pMenu->IsVisible()) m_pMenu->Paint();
}

int CKYTViewPage::OnKeyEvent(int key, int action, int extra) {
  // Keys are swallowed while the grid is open, so the list beneath cannot scroll or open a chapter
  // unseen.
  if (m_pMenu && m_pMenu->IsVisible()) return EResult_Handled;
  return CPanelContentPage::OnKeyEvent(key, action, extra);
}

int CKYTViewPage::OnPenEvent(int action, int x, int y) {
  // The open grid takes every pen event: a tap outside closes it and goes nowhere else.
  if (m_pMenu && m_pMenu->IsVisible()) {
    m_pMenu->OnPenEvent(action, x, y);
    // The tap may have closed the grid, and the page area it covered must then be painted again.
    Redraw();
    return EResult_Handled;
  }
  return CPanelContentPage::OnPenEvent(action, x, y);
}

// Builds the grid afresh on each press, because its buttons depend on the login state and on the
// page below at that moment. An earlier grid is deleted first, so at most one exists.
int CKYTViewPage::OnRightSoftKey(CWidget*, const tagCommandEvent&) {
  DeleteMenu();
  m_pMenu = CIconButtonGrid::Create(m_pFrame);
  if (!m_pMenu) return EResult_Handled;
  m_pMenu->SetListener(this);
  // At the page's left edge, under the title bar.
  m_pMenu->SetPosition(m_nX, m_pTitleBar ? m_pTitleBar->GetBottom() : m_nY);
  m_pMenu->SetHeaderImage(nullptr);
  m_pMenu->SetCanFocus(1);
  // The community commands need a login; only the settings are offered without one. The summary is
  // left out when the book detail page lies directly below, since it would lead to that same page.
  if (UiIsLoggedIn()) {
    m_pMenu->AddItem(u"评论", u"\\readbookinfo\\comment.png", MENU_COMMENT);
    m_pMenu->AddItem(u"推荐", u"\\readbookinfo\\recommend.png", MENU_RECOMMEND);
    m_pMenu->AddItem(u"送花", u"\\readbookinfo\\flowers.png", MENU_FLOWERS);
    CContainerWidget* below = GetPrevPage();
    if (!below || below->GetPageId() != EPage_BookDetail)
      m_pMenu->AddItem(u"摘要", u"\\readbookinfo\\summary.png", MENU_SUMMARY);
    m_pMenu->AddItem(u"收藏", u"\\readbookinfo\\collect.png", MENU_COLLECT);
  }
  m_pMenu->AddItem(u"设置", u"\\readbookinfo\\set.png", MENU_SETTINGS);
  m_pMenu->Layout();
  m_pMenu->SetVisible(1);
  if (m_pPanel) m_pPanel->SetFocus(0);
  Redraw();
  return EResult_Handled;
}

int CKYTViewPage::OnMenuSelect(CWidget*, int command) {
  OnMenuSelect(command);
  return 0;
}

// Comment, flowers, collect and summary only send a request with this page as listener; their
// results arrive later in OnPortalResponse. The other commands act at once.
void CKYTViewPage::OnMenuSelect(int value) {
  CPortalChannel* ch = ReadingEnv().channel;
  const char16_t* contentId = View() ? View()->GetContentId() : nullptr;
  switch (value) {
    case MENU_COMMENT:
      if (ch && contentId) ch->GetComment(this, contentId, 1, 20, 0, 1, 1);
      break;
    case MENU_RECOMMEND: {
      tagRecommendArgs args{contentId, nullptr};
      if (m_pPageManager) m_pPageManager->ShowPage(EPage_RecommandFriends, -1, reinterpret_cast<intptr_t>(&args), 0);
      break;
    }
    case MENU_FLOWERS:
      if (ch && contentId) ch->SubmitVote(this, contentId, 1, 1, 1);
      break;
    case MENU_COLLECT:
      if (ch && contentId) ch->AddFavorite(this, contentId, 1, 1);
      break;
    case MENU_SETTINGS: {
      // Through the content opener: it asks for the user's details first when they may have changed.
      CAppFrame* named = ReadingEnv().frame;
      // The page lends its frame to the shared environment for this one call. The old value is put
      // back afterwards, so an environment that had no frame has none again.
      if (!named) ReadingEnv().frame = m_pFrame;
      tagContentItem item{};
      CContentFetcher::OpenContent(&item, 7, 0, 1, 1, nullptr, nullptr, nullptr, nullptr, 0);
      ReadingEnv().frame = named;
      break;
    }
    case MENU_SUMMARY:
      if (ch && contentId) ch->GetContentInfo(this, contentId, nullptr, 4, 11, 1, 1, 1);
      break;
    case MENU_REFRESH:
      if (View()) View()->Reload();
      break;
    default:
      break;
  }
  Redraw();
}

void CKYTViewPage::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length,
                                    int requestType, const char16_t* file) {
  // Failures and refused requests end here without a message, so each case below may assume a
  // successful reply.
  if (event != EPortal_Reply || !channel || channel->GetResultCode() != 0) return;
  const char16_t* contentId = View() ? View()->GetContentId() : nullptr;
  CPageManager* pages = m_pPageManager;
  switch (requestType) {
    case RT_GET_CONTENT_INFO: {
      // The reply's bytes are handed on undecoded; reading them is left to the detail page.
      tagDetailArgs args{data, length, file};
      if (pages) pages->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
      break;
    }
    case RT_GET_COMMENT: {
      tagCommentArgs args{contentId, data, length};
      if (pages) pages->ShowPage(EPage_Remark, -1, reinterpret_cast<intptr_t>(&args), 0);
      break;
    }
    case RT_ADD_FAVORITE: {
      int value = 0;
      if (!ParseAddFavoriteRsp(data, length, &value)) value = 0;
      // The string must be a named local: the message carries only its c_str(), which has to
      // outlive the SendToPage call.
      const std::u16string count = Decimal(value);
      tagCountMessage message{contentId, count.c_str()};
      if (pages) pages->SendToPage(EPage_BookDetail, EPage_BookReading, RT_ADD_FAVORITE,
                                   reinterpret_cast<intptr_t>(&message));
      UiShowTimedMessage(m_pFrame, nullptr, nullptr, u"收藏成功,请进入书架-收藏查看", nullptr, nullptr, 3000);
      break;
    }
    case RT_SUBMIT_VOTE: {
      tagVoteResult vote{};
      if (ParseSubmitVoteRsp(data, length, &vote)) {
        const std::u16string count = Decimal(vote.flowerValue);
        tagCountMessage message{contentId, count.c_str()};
        if (pages) pages->SendToPage(EPage_BookDetail, EPage_BookReading, RT_SUBMIT_VOTE,
                                     reinterpret_cast<intptr_t>(&message));
      }
      // Runs whether or not the reply could be read, so anything a partial parse left in the
      // record is released too. The thanks below also appear in both cases; only the new count
      // needs a readable reply.
      ReleaseVoteResult(&vote);
      if (IReaderServices* app = GetReaderServices()) app->ShowFlowerSentToast();
      else UiShowTimedMessage(m_pFrame, nullptr, nullptr, u"送花成功!", nullptr, nullptr, 3000);
      break;
    }
    default:
      break;
  }
}
