// The application object: the frame specialised for this program. It owns the settings, the skin
// manager, the root view (through the frame), the shared message box, the three portal request
// channels and its own download session, the sign-on state and login record, the portal address,
// the offline bookmarks and the hot-search keyword, and it ends the program through the exit question.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/main_app.h"
#include "app/local_bookmarks.h"
#include "app/reader_services.h"
#include "downloader/downloader.h"
#include "portal/portal_app.h"
#include "portal/signon_replies.h"
#include "ui/framework/app_frame.h"
#include "ui/controls/message_box.h"
#include "ui/framework/widget.h"

class CInputMethodBar;
class CLoadingIndicator;
class CToastPopup;
class CDownloadSession;
class COrvoFont;
class CPortalChannel;
class CSkinManager;
class CUserSettings;
struct tagChannelInfo;

// Timer ids of the application's transfers.
enum TAppTimer {
  ETimer_AppDownloader = 105,
  ETimer_AppChannel1 = 111,
  ETimer_AppChannel2 = 112,
  ETimer_AppChannel3 = 113,
};

// Set while a portal hot-search keyword is waiting for the search box to take it.
extern int g_bHotKeywordFromPortal;
// The large-screen flag, set at start-up.
extern int g_bLargeScreen;

class CReaderApp : public CAppFrame,
                   public CPortalApp,
                   public IMainApp,
                   public IDialogListener,
                   public IDownLoadObserver,
                   public IReaderServices {
 public:
  static IMainApp* Create(host::Window* window, void* bitmap, void* dc, void* bits, int width, int height, int depth,
                          intptr_t extra);
  CReaderApp();
  ~CReaderApp() override;
  int Init(host::Window* window, void* bitmap, void* dc, void* bits, int width, int height, int depth, intptr_t extra);

  // CAppFrame
  CPageManager* CreatePageManager() override;
  void ShowMessageA(IDialogListener* listener, const char* title, const char* text, const char* left,
                    const char* right) override;
  void ShowMessageW(IDialogListener* listener, const char16_t* title, const char16_t* text, const char16_t* left,
                    const char16_t* right) override;
  void ShowMessageExA(IDialogListener* listener, const char* title, const char* text, const char* left,
                      const char* right) override;
  void ShowMessageExW(IDialogListener* listener, const char16_t* title, const char16_t* text,
                      const char16_t* left, const char16_t* right) override;
  void HideMessage() override;
  int IsMessageShown() override;
  void OnInit() override;
  CWidget* GetShownMessage() override;
  void Exit() override { OnExit(); }
  void ShowAppMessage(IDialogListener* listener) override;
  int CollectOverlays(CPtrArray* list) override;
  void OnTick() override;
  COrvoImage* GetImageVariant(COrvoImage* image, int flags, int cx, int cy) override;
  COrvoImage* LoadImageEx(const char16_t* path, int flags, int cx, int cy) override;
  COrvoImage* LoadImage(const char16_t* path) override;

  // IMainApp: the thin operations of the entry.
  int PostEvent(int code, intptr_t a, intptr_t b) override;
  // A package book's path opens the book once start-up is done; other texts go to the pages.
  void OpenCommandLine(const char16_t* text) override;
  void Start(int intervalMs) override { StartTimer(intervalMs, nullptr); }
  void Pause() override { StopTimer(); }
  int IsTimerStopped() override { return m_bTimerStopped; }
  void OnProgramEnd() override { FinishRun(); }

  // IDialogListener: the exit question.
  void OnDialogResult(CWidget* dialog, int result) override;
  // IDownLoadObserver: the hot-search and login-background downloads.
  void OnDownloadEvent(int event, void* data, int length, int tag, int extra) override;

  // CPortalApp: the portal client's view of the screen services.
  void ShowMessage(IPortalDialogListener* listener, const char16_t* title, const char16_t* text, const char16_t* left,
                   const char16_t* right) override;
  void ShowTimedMessage(IPortalDialogListener* listener, const char16_t* text, const char16_t* left,
                        const char16_t* right, int milliseconds) override;
  int IsTimedMessageShown() override;
  int ShowPopupIfEnabled() override;
  void PostRedraw() override;
  host::Window* GetMainWindow() override { return m_pWindow; }

  int IsLoggedIn() const { return m_bLoggedIn; }
  void ShowTimedMessage(IDialogListener* listener, const char16_t* title, const char16_t* text, const char16_t* left,
                        const char16_t* right, int milliseconds) override;
  void SetMessageText(const char16_t* text, int flag) override;
  const char16_t* GetMessageText() const override;
  void ShowFlowerSentToast() override;
  void HideToast();
  void RecreatePopup() override;
  void ClosePopup(int ignored, int a) override;

  // IReaderServices
  CAppFrame* AppFrame() override { return this; }
  CPortalApp* PortalApp() override { return this; }
  CUserSettings* Settings() override { return m_pSettings; }
  CSkinManager* Skins() override { return m_pSkinManager; }
  CLocalBookmarks* Bookmarks() override { return &m_localBookmarks; }
  CDownloadSession* SharedDownloadSession() override { return m_pDownloadSession; }
  IDownLoadObserver* SharedDownloadObserver() override { return this; }
  CPortalChannel* Channel(int number) override {
    return number == 1 ? m_pChannel : number == 2 ? m_pChannel2 : number == 3 ? m_pChannel3 : nullptr;
  }
  const char16_t* AppFolder() const override { return m_szAppFolder; }
  CSignOn* CreateSignOn() override;
  CWidget* QuickTipsPopup() override { return m_pPopup; }
  CMessageBox* SharedMessageBox() override { return m_pMessageBox; }
  int IsMessagePending() const override { return m_bMessagePending; }
  void SetMessagePending(int pending) override { m_bMessagePending = pending; }
  IDialogListener* ExitListener() override { return this; }
  // The exit: the work every end of the program does (FinishRun), then the window goes.
  void OnExit();

  // Sign-on data.
  void LoadUserId();
  int SaveUserId(int alsoUpdate);
  // The upgrade package's file name, "\" + name, kept by the application.
  const char16_t* SetUpgradePackageName(const char16_t* url) override;
  const char16_t* GetUpgradePackageName() const { return m_pUpgradePackage; }
  // The portal base address from the settings (LECTORIA_PORTAL) with the portal path.
  static std::u16string DefaultPortalUrl();

  // The hot-search keyword and the last search keyword.
  void RequestHotKeywords(int cancel, int b) override;
  void DownloadLoginBackground(int cancel);
  char16_t* GetHotKeywords(int* outAllocated);
  void SaveHotKeywords(const char16_t* text);
  // The user's own keyword was saved: the portal's suggestion goes.
  void DropSuggestedKeyword();
  const char16_t* GetPortalHotKeyword() const override { return m_pHotKeywords; }

  static int Md5Base64(const char* text, int length, char* output, int outputSize);
  void DrawEmptyListText(COrvoFont* font, int x, int y, int width, int height);
  void SplitContentArea(tagUiRect* upper, tagUiRect* lower, int top, int bottom) override;
  tagChannelInfo* FindChannel(const char16_t* id);

  CSkinManager* m_pSkinManager;
  CDownloadSession* m_pDownloadSession;
  CUserSettings* m_pSettings;
  CPortalChannel* m_pChannel;
  CPortalChannel* m_pChannel2;
  CPortalChannel* m_pChannel3;
  CMessageBox* m_pMessageBox;
  CToastPopup* m_pToast;
  CLoadingIndicator* m_pLoadingView;
  CInputMethodBar* m_pImeBar;
  CWidget* m_pPopup;
  int m_bMessagePending;
  tagAuthenticateResult m_loginInfo;
  CWidget* m_pPendingInputField;
  char16_t m_szAppFolder[260];
  char16_t* m_pStorageCardRoot;
  char16_t* m_pHotKeywords;
  CLocalBookmarks m_localBookmarks;
  char16_t* m_pUpgradePackage;

 private:
  // The portal channels' wait messages answer through this: the time-out arrives as 4.
  class CPortalDialogAdapter : public IDialogListener {
   public:
    IPortalDialogListener* m_pTarget = nullptr;
    void OnDialogResult(CWidget*, int result) override {
      if (m_pTarget) m_pTarget->OnDialogResult(result == EDlg_TimedOut ? 4 : result);
    }
  };
  CPortalDialogAdapter m_portalAdapter;
  // The text the shared box shows (the box hands long texts to its text view).
  std::u16string m_messageText;
  std::vector<uint8_t> m_hotData;  // the reply collected so far (events come on the window's thread)
  bool m_bHotOverflow = false;     // the reply passed its ceiling: the rest is dropped, the answer fails
  int m_nHotRedirects;
  void ShowBox(IDialogListener* listener, IPortalDialogListener* portalListener, int style, const char16_t* title,
               const char16_t* text, const char16_t* left, const char16_t* right, int milliseconds);
  void FreeHotData();
  void FinishHotDownload(int tag);
  // What every end of the program does, once: the reading positions are written to
  // LocalBookmark.xml and the online chapter cache is removed.
  void FinishRun();
  int m_bRunFinished = 0;
};

// The application object; null before it exists and after it is deleted.
CReaderApp* GetReaderApp();
