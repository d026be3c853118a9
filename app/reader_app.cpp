// The application object: start-up in its fixed order, the shared message box operations, the exit
// question and the clean-up at exit, images through the skin manager, and the small helpers the pages
// share (empty-list text, content area split, channel lookup, MD5 in Base64).
#include "app/reader_app.h"
#include "app/sign_on.h"

#include "pages/reading/book_opener.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "app/main_window.h"
#include "app/app_pages.h"
#include "app/reading_roads.h"
#include "app/user_settings.h"
#include "platform/download_session.h"
#include "platform/pal.h"
#include "platform/screen_metrics.h"
#include "portal/catalog_replies.h"
#include "portal/portal_channel.h"
#include "portal/portal_support.h"
#include "core/codecs.h"
#include "core/digest.h"
#include "pages/catalog/catalog_env.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/personal/download_list_panel.h"
#include "pages/personal/personal_env.h"
#include "pages/personal/settings_panels.h"
#include "pages/reading/content_fetcher.h"
#include "pages/reading/reading_env.h"
#include "host/text.h"
#include "ui/framework/app_services.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/input_method_bar.h"
#include "ui/controls/popups.h"
#include "ui/controls/quick_tips.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/page_base.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

int g_bHotKeywordFromPortal = 0;
uint32_t g_nScrollTrackColor = 0;
uint32_t g_nScrollThumbColor = 0;
int g_bLargeScreen = 0;

namespace {

CReaderApp* g_app = nullptr;

// The popup window asks to be closed after its done button hid it; only our own popup is ours to close.
void CloseAppPopup(CAppFrame*, CWidget* popup) {
  if (g_app && g_app->m_pPopup == popup) {
    g_app->ClosePopup(0, 0);
    return;
  }
  DeleteWidgetObject(popup);
}

char16_t* Dup(const char16_t* text) {
  if (!text) return nullptr;
  size_t n = std::char_traits<char16_t>::length(text);
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (copy) std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

std::u16string Widen(const char* text) { return text ? host::Utf8ToUtf16(std::string(text)) : u""; }

// The site address named in the exit question (a setting).
std::u16string SiteAddress() {
  const char* site = std::getenv("LECTORIA_SITE");
  return Widen(site && *site ? site : "wap.pagoro.example");
}

int IsWebAddress(const char16_t* url) {
  if (!url) return 0;
  std::u16string u(url);
  return u.rfind(u"http://", 0) == 0 || u.rfind(u"https://", 0) == 0;
}

int StoredSkinIndex() { return g_app && g_app->m_pSettings ? g_app->m_pSettings->m_nSkinIndex : 0; }

void StoreSkinIndex(int index) {
  if (!g_app || !g_app->m_pSettings) return;
  g_app->m_pSettings->m_nSkinIndex = index;
  g_app->m_pSettings->Save(1, 1);
}

void PaintEmptyList(CAppFrame*, COrvoFont* font, int x, int y, int width, int height) {
  if (g_app) g_app->DrawEmptyListText(font, x, y, width, height);
}

// The controls' view of the application: the timed message, the signed-in state and the sign-on
// catalogue's channels.
std::vector<tagAppChannel> g_channelTable;

void ShowTimedThroughApp(CAppFrame*, IDialogListener* listener, const char16_t* title, const char16_t* text,
                         const char16_t* left, const char16_t* right, int milliseconds) {
  if (g_app) g_app->ShowTimedMessage(listener, title, text, left, right, milliseconds);
}

int IsAppLoggedIn() { return g_app ? g_app->m_bLoggedIn : 0; }

const tagAppChannel* AppChannels(int* count) {
  g_channelTable.clear();
  if (g_app) {
    CPtrArray& list = g_app->m_loginInfo.catalogList.channels;
    for (int i = 0; i < list.m_nCount; ++i) {
      tagChannelInfo* c = static_cast<tagChannelInfo*>(list.m_ppData[i]);
      if (c) g_channelTable.push_back(tagAppChannel{c->channelID, c->channelName});
    }
  }
  if (count) *count = static_cast<int>(g_channelTable.size());
  return g_channelTable.empty() ? nullptr : g_channelTable.data();
}

const tagAppChannel* FindAppChannel(const char16_t* id) {
  int n = 0;
  const tagAppChannel* all = AppChannels(&n);
  for (int i = 0; id && i < n; ++i)
    if (all[i].pId && std::u16string(all[i].pId) == id) return &all[i];
  return nullptr;
}

IDialogListener* AppExitListener() { return g_app; }

// The portal's suggested search keyword for the catalogue pages, and its end at the user's own search.
const char16_t* SuggestedKeyword() { return g_app ? g_app->m_pHotKeywords : nullptr; }

void DropAppSuggestion() {
  if (g_app) g_app->DropSuggestedKeyword();
}

// The current page changed: the main channel's request belonged to the page left, and so did its
// listener, which may be freed with that page. Neither survives the change.
void CancelMainChannel(CAppFrame*) {
  if (g_app && g_app->m_pChannel) g_app->m_pChannel->Abandon();
}

}  // namespace

CReaderApp* GetReaderApp() { return g_app; }

IReaderServices* GetReaderServices() { return g_app; }

CSignOn* CReaderApp::CreateSignOn() { return CSignOn::Create(this); }

int IsStorageCardMissing() { return g_app && g_app->m_pStorageCardRoot ? 0 : 1; }

CReaderApp::CReaderApp()
    : m_pSkinManager(nullptr), m_pDownloadSession(nullptr), m_pSettings(nullptr), m_pChannel(nullptr),
      m_pChannel2(nullptr), m_pChannel3(nullptr), m_pMessageBox(nullptr), m_pToast(nullptr),
      m_pLoadingView(nullptr), m_pImeBar(nullptr), m_pPopup(nullptr), m_bMessagePending(0), m_loginInfo(),
      m_pPendingInputField(nullptr), m_szAppFolder{}, m_pStorageCardRoot(nullptr),
      m_pHotKeywords(nullptr), m_pUpgradePackage(nullptr), m_nHotRedirects(0) {
  InitAuthenticateResult(&m_loginInfo);
  g_app = this;
}

IMainApp* CReaderApp::Create(host::Window* window, void* bitmap, void* dc, void* bits, int width, int height,
                             int depth, intptr_t extra) {
  CReaderApp* app = new (std::nothrow) CReaderApp();
  if (!app) return nullptr;
  if (!app->Init(window, bitmap, dc, bits, width, height, depth, extra)) {
    delete app;
    return nullptr;
  }
  return app;
}

std::u16string CReaderApp::DefaultPortalUrl() {
  const char* base = std::getenv("LECTORIA_PORTAL");
  std::string b = base && *base ? base : "http://127.0.0.1:8080";
  while (!b.empty() && b.back() == '/') b.pop_back();
  return Widen((b + "/pagoro/portalapi").c_str());
}

int CReaderApp::Init(host::Window* window, void* bitmap, void* dc, void* bits, int width, int height, int depth,
                     intptr_t extra) {
  // The data folder and the storage card come first: the settings' defaults depend on them.
  PalGetAppFolder(m_szAppFolder, 260);
  char16_t* cards[4] = {};
  int cardCount = PalListStorageCards(cards, 4);
  if (cardCount > 0 && cards[0]) {
    std::u16string root = std::u16string(u"\\") + cards[0];
    m_pStorageCardRoot = Dup(root.c_str());
  }
  for (char16_t* c : cards) delete[] c;
  m_pSettings = new (std::nothrow) CUserSettings(m_szAppFolder, cardCount > 0);
  InitScreenMetrics(width, height);
  CSkinManager::SettingsLink().pfnGetSkinIndex = StoredSkinIndex;
  CSkinManager::SettingsLink().pfnSetSkinIndexAndSave = StoreSkinIndex;
  m_pSkinManager = CreateSkinManager(m_szAppFolder, this);
  SetSkin(m_pSkinManager);
  m_bLoggedIn = 0;

  // The portal client reaches the application and its folders from here on.
  SetPortalApp(this);
  char16_t cache[260] = {};
  PalGetCacheFolder(cache, 260);
  SetFolders(m_szAppFolder, cache);
  // Temporary files a killed run left behind: half-written settings anywhere in the data folder,
  // partial downloads in the cache.
  PalRemoveLeftoverTemporaries(m_szAppFolder, 0);
  PalRemoveLeftoverTemporaries(cache, 1);
  SetEmptyListPainter(&PaintEmptyList);
  CRootView::Hooks().pfnCancelMainChannel = &CancelMainChannel;
  RegisterApplicationPages();

  UiAppServices().pfnShowTimedMessage = &ShowTimedThroughApp;
  UiAppServices().pfnIsLoggedIn = &IsAppLoggedIn;
  UiAppServices().pfnFindChannel = &FindAppChannel;
  UiAppServices().pfnChannels = &AppChannels;
  UiAppServices().pfnClosePopup = &CloseAppPopup;
  // The exit question of the main menu is answered to the application, whose 确定 ends the program.
  UiAppServices().pfnExitListener = &AppExitListener;
  SetQuickTipsSettings(m_pSettings);

  if (!CAppFrame::Init(window, bitmap, dc, bits, width, height, depth, extra)) return 0;

  m_pChannel = CPortalChannel::Create(this, ETimer_AppChannel1, nullptr, 1);
  m_pChannel2 = CPortalChannel::Create(this, ETimer_AppChannel2, nullptr, 1);
  m_pChannel3 = CPortalChannel::Create(this, ETimer_AppChannel3, nullptr, 1);
  // The catalogue pages send through the main channel and read the sign-on answer kept here.
  CatalogEnv().channel = m_pChannel;
  CatalogEnv().loginInfo = &m_loginInfo;
  CatalogEnv().pfnSuggestedKeyword = &SuggestedKeyword;
  CatalogEnv().pfnDropSuggestedKeyword = &DropAppSuggestion;
  InstallCatalogChannelServices();
  PersonalEnv().channel = m_pChannel;
  // The reading pages and the content opener: the main channel, the second one for bookmarks.
  ReadingEnv().channel = m_pChannel;
  ReadingEnv().secondChannel = m_pChannel2;
  ReadingEnv().frame = this;
  InstallReadingRoads();
  m_pDownloadSession = CreateDownloadSession(window, nullptr, ETimer_AppDownloader);
  m_pImeBar = CreateInputMethodBar(this);
  if (m_pImeBar) {
    m_pImeBar->LoadMethods();
    m_pImeBar->SelectByIndex(0);
    UiSetImeBar(m_pImeBar);
  }

  // Portal base address: an address the person set (LECTORIA_PORTAL) wins; without one, the address
  // a "moved" answer stored in the data folder wins over the built-in one. Only a web address is
  // taken from the file.
  const char* explicitPortal = std::getenv("LECTORIA_PORTAL");
  char16_t* stored = explicitPortal && *explicitPortal ? nullptr : ReadUtf16File(m_szAppFolder, u"serverurl.txt", 1);
  if (stored && IsWebAddress(stored)) SetPortalUrl(stored);
  else SetPortalUrl(DefaultPortalUrl().c_str());
  delete[] stored;

  PalCheckApn();
  g_nScrollTrackColor = GetPaletteColor(20);
  g_nScrollThumbColor = GetPaletteColor(22);
  m_localBookmarks.Load(m_szAppFolder);
  // The reminder mode the portal holds for the user is asked for once a run, when the settings are
  // first opened after sign-on.
  g_bUpdateTypePending = 1;
  g_bLargeScreen = (width > 320 && height >= 480) ? 1 : 0;
  return 1;
}

CReaderApp::~CReaderApp() {
  // Pages go first: they hold the sign-on, fonts and images of the objects released below.
  // The popup leaves the current page's popup list while the pages still exist.
  delete m_pPopup;
  m_pPopup = nullptr;
  delete m_pPageManager;
  m_pPageManager = nullptr;
  FlushDeferred();
  delete m_pDownloadSession;
  m_pDownloadSession = nullptr;
  delete m_pSettings;
  m_pSettings = nullptr;
  delete m_pMessageBox;
  m_pMessageBox = nullptr;
  delete m_pToast;
  m_pToast = nullptr;
  delete m_pLoadingView;
  m_pLoadingView = nullptr;
  CatalogEnv() = tagCatalogEnv();
  CContentFetcher::Reset();
  ReadingEnv() = tagReadingEnv();
  PersonalEnv() = tagPersonalEnv();
  FeeHooks() = tagFeeHooks();
  DownloadOpenHooks() = tagDownloadOpenHooks();
  delete m_pChannel2;
  delete m_pChannel3;
  delete m_pChannel;
  m_pChannel = m_pChannel2 = m_pChannel3 = nullptr;
  delete[] m_pStorageCardRoot;
  SetSkin(nullptr);
  delete m_pSkinManager;
  m_pSkinManager = nullptr;
  delete[] m_pHotKeywords;
  CSkinManager::SettingsLink() = tagSkinSettingsLink();
  UiSetPendingInputField(nullptr);
  if (UiGetImeBar() == m_pImeBar) UiSetImeBar(nullptr);
  delete m_pImeBar;
  m_pImeBar = nullptr;
  ClearFontCache();
  delete[] m_pUpgradePackage;
  UiAppServices() = tagAppServices();
  if (GetQuickTipsSettings() == m_pSettings) SetQuickTipsSettings(nullptr);
  g_channelTable.clear();
  ReleaseAuthenticateResult(&m_loginInfo);
  CRootView::Hooks().pfnCancelMainChannel = nullptr;
  SetEmptyListPainter(nullptr);
  if (GetPortalApp() == this) SetPortalApp(nullptr);
  if (g_app == this) g_app = nullptr;
}

CPageManager* CReaderApp::CreatePageManager() { return CreateRootView(this); }

void CReaderApp::OnInit() {
  m_pMessageBox = CreateMessageBox(this);
  if (m_pMessageBox) {
    m_pMessageBox->SetSoftKeyLabels(u"确定", u"取消");
    m_pMessageBox->SetColors(0x353B3D, 0x353B3D, 0x353B3D);
    m_pMessageBox->SetTextColors(0x353B3D);
  }
  m_pToast = CreateToastPopup(this);
  if (m_pToast) {
    m_pToast->SetCanFocus(1);
    m_pToast->SetPicture(u"\\loading.png");
    m_pToast->SetPosition((m_nScreenWidth - m_pToast->GetWidth()) / 2, (m_nScreenHeight - m_pToast->GetHeight()) / 2);
    SetUpAppToast(m_pToast);
  }
  m_pLoadingView = CreateLoadingIndicator(this);
  if (m_pLoadingView) m_pLoadingView->SetCanFocus(1);
}

int CReaderApp::PostEvent(int code, intptr_t a, intptr_t b) {
  DispatchEvent(code, a, b);
  return 0;
}

// ------------------------------------------------------------------------------------------------
// Message box

void CReaderApp::ShowBox(IDialogListener* listener, IPortalDialogListener* portalListener, int style,
                         const char16_t* title, const char16_t* text, const char16_t* left, const char16_t* right,
                         int milliseconds) {
  if (!m_pMessageBox) return;
  m_portalAdapter.m_pTarget = portalListener;
  if (portalListener) listener = &m_portalAdapter;
  m_messageText = text ? text : u"";
  m_pMessageBox->ShowFor(listener, style, title, text, left, right, milliseconds > 0 ? milliseconds : -1);
  // The box answers through the adapter: it lives as long as the portal listener does.
  if (portalListener) {
    CWidget* widget = dynamic_cast<CWidget*>(portalListener);
    m_pMessageBox->SetListenerOwner(widget ? static_cast<const void*>(widget) : portalListener);
  }
}

void CReaderApp::ShowMessageA(IDialogListener* listener, const char* title, const char* text, const char* left,
                              const char* right) {
  std::u16string t = Widen(title), x = Widen(text), l = Widen(left), r = Widen(right);
  ShowBox(listener, nullptr, EMsgStyle_IconLeft, title ? t.c_str() : nullptr, x.c_str(),
          left ? l.c_str() : nullptr, right ? r.c_str() : nullptr, 0);
}

void CReaderApp::ShowMessageW(IDialogListener* listener, const char16_t* title, const char16_t* text,
                              const char16_t* left, const char16_t* right) {
  ShowBox(listener, nullptr, EMsgStyle_IconLeft, title, text, left, right, 0);
}

void CReaderApp::ShowMessageExA(IDialogListener* listener, const char* title, const char* text, const char* left,
                                const char* right) {
  std::u16string t = Widen(title), x = Widen(text), l = Widen(left), r = Widen(right);
  ShowBox(listener, nullptr, EMsgStyle_TextOnly, title ? t.c_str() : nullptr, x.c_str(),
          left ? l.c_str() : nullptr, right ? r.c_str() : nullptr, 0);
}

void CReaderApp::ShowMessageExW(IDialogListener* listener, const char16_t* title, const char16_t* text,
                                const char16_t* left, const char16_t* right) {
  ShowBox(listener, nullptr, EMsgStyle_TextOnly, title, text, left, right, 0);
}

void CReaderApp::ShowTimedMessage(IDialogListener* listener, const char16_t* title, const char16_t* text,
                                  const char16_t* left, const char16_t* right, int milliseconds) {
  ShowBox(listener, nullptr, EMsgStyle_TextOnly, title, text, left, right, milliseconds > 0 ? milliseconds : 1);
}

void CReaderApp::ShowMessage(IPortalDialogListener* listener, const char16_t* title, const char16_t* text,
                             const char16_t* left, const char16_t* right) {
  ShowBox(nullptr, listener, EMsgStyle_IconLeft, title, text, left, right, 0);
}

void CReaderApp::ShowTimedMessage(IPortalDialogListener* listener, const char16_t* text, const char16_t* left,
                                  const char16_t* right, int milliseconds) {
  ShowBox(nullptr, listener, EMsgStyle_TextOnly, nullptr, text, left, right, milliseconds > 0 ? milliseconds : 1);
}

int CReaderApp::IsTimedMessageShown() { return m_pMessageBox && m_pMessageBox->IsVisible() && m_pMessageBox->IsTimed(); }

void CReaderApp::HideMessage() {
  if (m_pMessageBox) m_pMessageBox->Dismiss();
}

int CReaderApp::IsMessageShown() { return m_pMessageBox ? m_pMessageBox->IsVisible() : 0; }

CWidget* CReaderApp::GetShownMessage() {
  return m_pMessageBox && m_pMessageBox->IsVisible() ? m_pMessageBox : nullptr;
}

void CReaderApp::SetMessageText(const char16_t* text, int) {
  if (!m_pMessageBox || !m_pMessageBox->IsVisible() || !text || !text[0]) return;
  m_messageText = text;
  m_pMessageBox->SetText(text, 0);
}

const char16_t* CReaderApp::GetMessageText() const {
  return m_pMessageBox ? m_messageText.c_str() : nullptr;
}

// ------------------------------------------------------------------------------------------------
// Toast and popup window (the quick operation tips).

void CReaderApp::ShowFlowerSentToast() {
  if (m_pToast) m_pToast->ShowImageAndText(u"送花成功!", u"\\right.png");
}

void CReaderApp::HideToast() {
  if (m_pToast) m_pToast->SetVisible(0);
  PalSendMessage(m_pWindow, EMsg_Refresh, 0, 0);
}

void CReaderApp::RecreatePopup() {
  if (m_pPopup) DeleteWidgetObject(m_pPopup);
  // The tips' option row reads and saves the login-tips setting in our settings record.
  SetQuickTipsSettings(m_pSettings);
  m_pPopup = CreatePopupWindow(this, 1);
}

int CReaderApp::ShowPopupIfEnabled() {
  if (!m_pPopup || !m_pSettings || !m_pSettings->m_bShowTips) return 0;
  m_pPopup->SetVisible(1);
  PostRedraw();  // the tips go over the page at the next frame, whatever else happens meanwhile
  return 1;
}

void CReaderApp::ClosePopup(int, int) {
  if (m_pPopup) {
    DeleteWidgetObject(m_pPopup);
    m_pPopup = nullptr;
  }
  if (m_bMessagePending) {
    ShowMessageW(this, u"信息", u"请稍候", nullptr, u"取消");
    m_bMessagePending = 0;
  }
}

void CReaderApp::PostRedraw() { PalPostMessageThrottled(m_pWindow, EMsg_Refresh, 0, 0); }

// ------------------------------------------------------------------------------------------------
// Exit

void CReaderApp::ShowAppMessage(IDialogListener* listener) {
  std::u16string text = u"确定退出掌上书苑?\r\n" + SiteAddress();
  ShowMessageExW(listener, u"掌上书苑", text.c_str(), u"确定", u"取消");
}

void CReaderApp::OnDialogResult(CWidget*, int result) {
  if (result == EDlg_Left) Exit();
}

void CReaderApp::FinishRun() {
  if (m_bRunFinished) return;
  m_bRunFinished = 1;
  m_localBookmarks.Save();
  std::u16string readol = std::u16string(m_szAppFolder) + u"\\readol";
  PalDeletePath(readol.c_str(), 1);
}

void CReaderApp::OnExit() {
  FinishRun();
  if (m_pPageManager) m_pPageManager->Quit(0, 0);
}

int CReaderApp::CollectOverlays(CPtrArray* list) {
  // The quick-tips window is drawn over the page while it is up, except while the message box is: the
  // box takes every tap, so it must not lie hidden under the tips. The input-method bar goes over
  // everything.
  int n = 0;
  if (list && m_pPopup && m_pPopup->IsVisible() && !IsMessageShown()) {
    list->Add(m_pPopup);
    ++n;
  }
  return n + UiCollectImeBar(list);
}

void CReaderApp::OnTick() {
  UiResumePendingInput();
  if (HasPendingBook()) OpenPendingBook(m_pPageManager, &m_localBookmarks);
}

void CReaderApp::OpenCommandLine(const char16_t* text) {
  if (IsPackageBookPath(text)) SetPendingBook(text);
  else PassCommandLine(text);
}

// ------------------------------------------------------------------------------------------------
// Images

COrvoImage* CReaderApp::GetImageVariant(COrvoImage* image, int flags, int cx, int cy) {
  return m_pSkinManager ? m_pSkinManager->GetImageVariant(image, flags, cx, cy) : nullptr;
}

COrvoImage* CReaderApp::LoadImageEx(const char16_t* path, int flags, int cx, int cy) {
  return (m_pSkinManager && path) ? m_pSkinManager->LoadImage(path, flags, cx, cy) : nullptr;
}

COrvoImage* CReaderApp::LoadImage(const char16_t* path) { return LoadImageEx(path, 0, 0, 0); }

// ------------------------------------------------------------------------------------------------
// Sign-on data

void CReaderApp::LoadUserId() {
  char16_t* id = ReadUtf16File(m_szAppFolder, u"userid.txt", 0);
  // A stored id that could split a request header is not used: the device registers again.
  if (id) {
    size_t n = 0;
    while (id[n]) ++n;
    if (!portal_support::IsHeaderSafe(id, n)) {
      delete[] id;
      id = nullptr;
    }
  }
  delete[] m_pUserId;
  m_pUserId = id;
}

int CReaderApp::SaveUserId(int alsoUpdate) {
  return m_pUserId ? SaveUserIdFiles(m_szAppFolder, m_pUserId, alsoUpdate) : 0;
}

const char16_t* CReaderApp::SetUpgradePackageName(const char16_t* url) {
  char16_t name[260] = {};
  MakeUpgradePackageName(url, name, 260);
  delete[] m_pUpgradePackage;
  m_pUpgradePackage = Dup(name);
  return m_pUpgradePackage;
}

// ------------------------------------------------------------------------------------------------
// Helpers of the pages

int CReaderApp::Md5Base64(const char* text, int length, char* output, int outputSize) {
  if (!text || !output || outputSize <= 0) return 0;
  size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  CMd5 md5;
  md5.Update(text, n);
  unsigned char digest[16];
  md5.GetDigest(digest);
  char b64[32] = {0};
  int written = CBase64().Encode(digest, sizeof digest, b64, sizeof b64);
  if (written < 0) written = 0;
  int copy = written < outputSize - 1 ? written : outputSize - 1;
  std::memcpy(output, b64, static_cast<size_t>(copy));
  output[copy] = 0;
  return 1;
}

void CReaderApp::DrawEmptyListText(COrvoFont* font, int x, int y, int width, int height) {
  if (!font || !m_pEngine) return;
  static const char16_t kFirst[] = u"青禾通信掌上书苑";
  static const char16_t kSecond[] = u"免流量畅读海量图书";
  int fh = UiFontHeight(font);
  int top = y + (height - 2 * fh - 5) / 2;
  uint32_t colour = GetPaletteColor(2);
  UiDrawString(m_pEngine, x + (width - UiTextWidth(font, kFirst)) / 2, top, colour, font, kFirst);
  UiDrawString(m_pEngine, x + (width - UiTextWidth(font, kSecond)) / 2, top + fh + 5, colour, font, kSecond);
}

void CReaderApp::SplitContentArea(tagUiRect* upper, tagUiRect* lower, int top, int bottom) {
  if (!upper || !lower) return;
  int g = UiMetrics().m_nLen4a;
  int start = top <= 0 ? 0 : top + g;
  if (bottom != m_nScreenHeight) bottom -= g;
  int h = (bottom - g - start) >> 1;
  *upper = tagUiRect{0, start, m_nScreenWidth, start + h};
  *lower = tagUiRect{0, bottom - h, m_nScreenWidth, bottom};
}

tagChannelInfo* CReaderApp::FindChannel(const char16_t* id) {
  if (!id) return nullptr;
  CPtrArray& list = m_loginInfo.catalogList.channels;
  for (int i = 0; i < list.m_nCount; ++i) {
    tagChannelInfo* c = static_cast<tagChannelInfo*>(list.m_ppData[i]);
    if (c && c->channelID && std::u16string(c->channelID) == id) return c;
  }
  return nullptr;
}
