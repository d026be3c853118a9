// The book reading page: captions, menu, page bar and the reader page.
#include "pages/reading/book_reading_page.h"

#include <new>
#include <string>

#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "ui/framework/app_frame.h"
#include "app/user_settings.h"
#include "pages/reading/chapter_catalog_page.h"
#include "pages/reading/reading_title_bar.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/page_navi_bar.h"
#include "ui/framework/app_services.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace {

// Joins a chapter reader to the controls around it: commands from the title bar, the popup menu
// and the page bar become calls on the reader. The reader is given this page as its host, and
// UpdatePageBar and RebuildMenu turn paging and charge state into buttons and menu items. OnShow
// prepares captions and the prompt setting before the inner view is attached. A request to leave
// may wait for the popup's answer, with m_bLeaveCaption remembering the destination meanwhile.
IReaderServices* ReaderApp(CAppFrame*) { return GetReaderServices(); }

int LoggedIn(CAppFrame*) { return UiIsLoggedIn() ? 1 : 0; }

// FontChoice is handed to the reader as a plain function without arguments, so the frame it needs
// is kept here; MakeInnerView sets it before passing the function on.
CAppFrame* g_readingFrame = nullptr;

// The user's font size choice (line 1 of the settings, 4 without settings).
int FontChoice() {
  IReaderServices* app = ReaderApp(g_readingFrame);
  return app && app->Settings() ? app->Settings()->m_nFontSizeChoice : 4;
}

}  // namespace

CContainerWidget* CreateBookReadingPage(CAppFrame* frame, CRootView* rootView, int) {
  CBookReadingPage* page = new (std::nothrow) CBookReadingPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}

void RegisterReaderPages() {
  CRootView::SetCreator(EPage_BookReading, &CreateBookReadingPage);
  CRootView::SetCreator(EPage_KYTView, &CreateKYTViewPage);
}

CBookReadingPage::CBookReadingPage(CPageManager* manager)
    : CTitleTabViewPage(manager), m_bRebuildMenu(1), m_pPopup(nullptr), m_bLeaveCaption(1) {}

CBookReadingPage::~CBookReadingPage() {
  if (m_pPopup) DeleteWidgetObject(m_pPopup);
}

void CBookReadingPage::LoadSkin(CAppFrame* frame) {
  CreateFromSkin(frame, u"Reading", 0);
  if (frame) {
    SetPosition(0, 0);
    SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  }
  if (m_pPageBar) {
    m_pPageBar->SetPageCount(0);
    m_pPageBar->SetCurrentPage(0);
  }
  // The page owns its popup, so loading the skin again has to delete the earlier one first; the
  // destructor deletes the last.
  if (m_pPopup) DeleteWidgetObject(m_pPopup);
  m_pPopup = CReadingPopupMenu::CreateReadingPopupMenu(frame, 1);
  if (m_pPopup) m_pPopup->SetMenuListener(this);
}

// Returns 1 when no prompt can be shown, so that leaving need not wait, and 0 when the popup is
// now open and its answer will arrive in OnReadingMenuCommand.
int CBookReadingPage::ShowLeavePrompt() {
  if (!m_pPopup || !m_pPopup->CanShow()) return 1;
  m_pPopup->Show(1);
  Redraw();
  return 0;
}

void CBookReadingPage::Leave(int toStore) {
  if (!m_pPageManager) return;
  if (toStore) m_pPageManager->ShowPage(EPage_BookChannel, -1, 0, 1);
  else m_pPageManager->GoBack(0);
}

void CBookReadingPage::OnReadingMenuCommand(int command) {
  if (m_pPopup) m_pPopup->Show(0);
  // Both commands finish the leave begun in OnTitleCommand. With m_bLeaveCaption 1 the call is
  // Leave(0), which goes back; with 0 it is Leave(1), which opens the store. This stands before
  // the reader check because leaving needs no reader.
  if (command == 9 || command == 10) {
    Leave(m_bLeaveCaption ? 0 : 1);
    return;
  }
  CChapterReaderPage* reader = GetReaderPage();
  if (!reader) return;
  // The prompt's comment writes one (page 47 with the book's content id); its choices 5-7 are the
  // reader's present, recommend and flowers.
  if (command == 8) {
    // A copy: hiding this page for the next one must not take the text away from under it.
    const std::u16string content = reader->GetContentId() ? reader->GetContentId() : u"";
    // The argument is a raw pointer into the local copy, which lives only until this function
    // returns. An empty id opens nothing.
    if (m_pPageManager && !content.empty())
      m_pPageManager->ShowPage(EPage_RemarkWrite, -1, reinterpret_cast<intptr_t>(content.c_str()), 0);
    return;
  }
  static const int kCommands[] = {CMD_PRESENT, CMD_RECOMMEND, CMD_FLOWERS};
  // Command 5 gives index 0, present, and command 7 gives index 2, flowers. The range test keeps
  // other numbers out of the array; they only close the popup and redraw.
  if (command >= 5 && command <= 7) reader->OnMenuCommand(kCommands[command - 5]);
  Redraw();
}

ITitleTabInnerView* CBookReadingPage::MakeInnerView() {
  g_readingFrame = m_pFrame;
  CChapterReaderPage* reader = new (std::nothrow) CChapterReaderPage(m_pFrame);
  if (!reader) return nullptr;
  reader->SetHost(this);
  reader->SetFontChoiceSource(&FontChoice);
  if (IReaderServices* app = ReaderApp(m_pFrame)) reader->SetHistory(app->Bookmarks());
  return reader;
}

void CBookReadingPage::OnShow(intptr_t argument) {
  // Allows one menu build for this show; RebuildMenu clears the flag once the items are laid out.
  m_bRebuildMenu = 1;
  CContainerWidget* below = GetPrevPage();
  // The fee page can lie between this page and the one the reader came from, so the title is taken
  // from the page beneath it. With nothing beneath, the fee page's own title is used.
  if (below && below->GetPageId() == EPage_FeeProcess && below->GetPrevPage()) below = below->GetPrevPage();
  const char16_t* title = below ? below->GetTitle().m_pText : nullptr;
  if (CReadingTitleBar* bar = GetReadingTitleBar()) {
    bar->SetReadingCaptions(title, LoggedIn(m_pFrame) ? u"图书" : nullptr);
    bar->SetFocus(0);
  }
  if (m_pPageBar) {
    m_pPageBar->SetFocus(0);
    m_pPageBar->DisableButtons();
  }
  CreateInnerView();
  if (GetReaderPage()) {
    IReaderServices* app = ReaderApp(m_pFrame);
    // The leave prompt: the user's setting (on without settings) and signed on.
    const int setting = app && app->Settings() ? app->Settings()->m_bReadingPrompt : 1;
    if (m_pPopup) m_pPopup->SetPromptSetting(setting);
    m_bLeaveCaption = 1;
  }
  // Comes last, so the captions, the disabled page bar and the prompt setting are in place before
  // the show argument is passed on.
  AttachInnerView(argument);
}

int CBookReadingPage::OnTitleCommand(int command) {
  CChapterReaderPage* reader = GetReaderPage();
  if (!reader) return EResult_Handled;
  if (command == CReadingTitleBar::CMD_FIRST_CAPTION || command == CReadingTitleBar::CMD_SECOND_CAPTION) {
    // Leaving the reading: the first caption goes back, the second to the book store; the prompt is
    // offered first when it may be.
    m_bLeaveCaption = command == CReadingTitleBar::CMD_FIRST_CAPTION ? 1 : 0;
    // Any result but 1 keeps the page open; the flag set above then decides the destination when
    // the popup answers.
    if (reader->OfferLeavePrompt() == 1) Leave(m_bLeaveCaption ? 0 : 1);
    return EResult_Handled;
  }
  // A downloaded book's catalogue comes from its package; every other command (and an online book's
  // catalogue) goes through the reader.
  if (command == CMD_CATALOGUE && !reader->IsOnline()) {
    OpenCatalogue();
    return EResult_Handled;
  }
  reader->OnMenuCommand(command);
  return EResult_Handled;
}

int CBookReadingPage::OnPageBarCommand(const tagCommandEvent& event) {
  CChapterReaderPage* reader = GetReaderPage();
  if (!reader) return EResult_Handled;
  switch (event.kind) {
    case EPageCmd_Prev: reader->PreviousPart(); break;
    case EPageCmd_Next: reader->NextPart(); break;
    case EPageCmd_PrevChapter: reader->PreviousChapter(); break;
    case EPageCmd_NextChapter: reader->NextChapter(); break;
    case EPageCmd_Go: reader->GoToPart(event.second); break;
    case 10: reader->RequestRecommendations(); break;
    default: break;
  }
  Redraw();
  return EResult_Handled;
}

void CBookReadingPage::UpdatePageBar(int count, int current, int hasPrevious, int hasNext, int hasPreviousChapter,
                                     int hasNextChapter, const char16_t* extraCaption) {
  CPageNaviBar* bar = m_pPageBar;
  if (!bar) return;
  // Everything is switched off first, because the flags below only enable; a button left from the
  // previous part would otherwise stay active.
  bar->DisableButtons();
  bar->CreateNavigator(1);
  // A count of 0 still shows the bar; only a negative count hides it.
  bar->SetVisible(count >= 0 ? 1 : 0);
  bar->SetPageCount(count);
  bar->SetCurrentPage(current);
  if (hasNext) bar->EnableButton(EPageCmd_Next);
  if (hasPrevious) bar->EnableButton(EPageCmd_Prev);
  if (hasNextChapter) bar->EnableButton(EPageCmd_NextChapter);
  if (hasPreviousChapter) bar->EnableButton(EPageCmd_PrevChapter);
  bar->SetExtraButton(extraCaption);
  bar->UpdateCounter();
}

// The popup takes the charge mode and closes at every call, but the title menu is built once per
// show. A later call with another mode in the same show leaves the menu items unchanged.
void CBookReadingPage::RebuildMenu(int contentChargeMode, int packageBook) {
  if (m_pPopup) {
    m_pPopup->SetMode(contentChargeMode);
    m_pPopup->Show(0);
  }
  CReadingTitleBar* bar = GetReadingTitleBar();
  // Without a title bar the flag stays set, so a later call can still build the menu.
  if (!m_bRebuildMenu || !bar) return;
  bar->ClearMenu();
  const int loggedIn = LoggedIn(m_pFrame);
  CContainerWidget* below = GetPrevPage();
  const int belowId = below ? below->GetPageId() : -1;
  if (loggedIn) {
    bar->AddMenuItem(u"评论", u"\\readbookinfo\\comment.png", CMD_COMMENT);
    bar->AddMenuItem(u"推荐", u"\\readbookinfo\\recommend.png", CMD_RECOMMEND);
    bar->AddMenuItem(u"送花", u"\\readbookinfo\\flowers.png", CMD_FLOWERS);
    if (belowId != EPage_BookDetail) bar->AddMenuItem(u"摘要", u"\\readbookinfo\\summary.png", CMD_SUMMARY);
    bar->AddMenuItem(u"收藏", u"\\readbookinfo\\collect.png", CMD_COLLECT);
    // Needs a signed-on user, an online book and charge mode 1 together.
    if (!packageBook && contentChargeMode == 1) bar->AddMenuItem(u"赠书", u"\\readbookinfo\\present.png", CMD_PRESENT);
    bar->AddMenuItem(u"书签", u"\\readbookinfo\\bookmark.png", CMD_BOOKMARK);
  }
  // The catalogue item is dropped when going back already leads to the catalogue, directly or
  // through the fee page. belowId is -1 without a page below, so below is dereferenced only after
  // the fee page matched.
  const bool catalogueBelow = belowId == EPage_KYTView ||
                              (belowId == EPage_FeeProcess && below->GetPrevPage() &&
                               below->GetPrevPage()->GetPageId() == EPage_KYTView);
  if (!catalogueBelow) bar->AddMenuItem(u"目录", u"\\readbookinfo\\menu.png", CMD_CATALOGUE);
  bar->AddMenuItem(u"设置", u"\\readbookinfo\\set.png", CMD_SETTINGS);
  bar->LayoutMenu();
  m_bRebuildMenu = 0;
}

void CBookReadingPage::OpenCatalogue() {
  CChapterReaderPage* reader = GetReaderPage();
  CBookPackage* package = reader ? reader->GetPackage() : nullptr;
  // Without a package or its file there is no catalogue to read, so the user gets the unsupported
  // message and stays on the page.
  if (!package || !package->m_pPackageFile) {
    ShowUnsupportedOperation(m_pFrame);
    return;
  }
  // The downloaded book's catalogue, from its package; the position the reader saves on the way is
  // offered on its first page.
  tagOpenBookRequest request{reader->GetBookName(), package->m_pContentId, package->m_pPackageFile, 1, 0, 0, {}};
  OpenChapterCatalog(m_pFrame, request, 0);
}
