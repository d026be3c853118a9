// What pages ask of the application object beyond the frame's own operations (CAppFrame) and the
// portal state (CPortalApp): the settings, the skins, the offline bookmarks, the shared download
// session, the request channels, the data folder, the shared message box's timed message and text,
// the toasts and the quick-tips popup, sign-on, hot keywords and the upgrade package's name. The
// application object implements it; pages reach it through GetReaderServices() and never name the
// application class itself.
#pragma once
#include <cstdint>

class CAppFrame;
class CDownloadSession;
class CLocalBookmarks;
class CMessageBox;
class CPortalApp;
class CPortalChannel;
class CSignOn;
class CSkinManager;
class CUserSettings;
class CWidget;
class IDialogListener;
class IDownLoadObserver;
struct tagUiRect;

class IReaderServices {
 public:
  virtual CAppFrame* AppFrame() = 0;
  virtual CPortalApp* PortalApp() = 0;
  virtual CUserSettings* Settings() = 0;
  virtual CSkinManager* Skins() = 0;
  virtual CLocalBookmarks* Bookmarks() = 0;
  // The application's own download session and the observer it reports to (the application).
  virtual CDownloadSession* SharedDownloadSession() = 0;
  virtual IDownLoadObserver* SharedDownloadObserver() = 0;
  // The request channels: 1 the main one, 2 the second (system bookmarks, comic pages), 3 the third.
  virtual CPortalChannel* Channel(int number) = 0;
  // The program's data folder as a device path ("\Program Files\...").
  virtual const char16_t* AppFolder() const = 0;
  // A sign-on run for the splash page (owned by the caller).
  virtual CSignOn* CreateSignOn() = 0;

  // The shared message box with a time-out (0: none); its text; the toasts and the quick tips.
  virtual void ShowTimedMessage(IDialogListener* listener, const char16_t* title, const char16_t* text,
                                const char16_t* left, const char16_t* right, int milliseconds) = 0;
  virtual void SetMessageText(const char16_t* text, int flag) = 0;
  virtual const char16_t* GetMessageText() const = 0;
  virtual void ShowFlowerSentToast() = 0;
  virtual void RecreatePopup() = 0;
  virtual void ClosePopup(int ignored, int a) = 0;
  virtual CWidget* QuickTipsPopup() = 0;
  // The shared message box itself, and the "please wait" box owed once the quick tips close.
  virtual CMessageBox* SharedMessageBox() = 0;
  virtual int IsMessagePending() const = 0;
  virtual void SetMessagePending(int pending) = 0;
  // The listener of the exit question (the application itself).
  virtual IDialogListener* ExitListener() = 0;

  virtual void RequestHotKeywords(int cancel, int b) = 0;
  // The hot-search keyword the portal gave at sign-on, or null.
  virtual const char16_t* GetPortalHotKeyword() const = 0;
  virtual const char16_t* SetUpgradePackageName(const char16_t* url) = 0;
  // The upper and lower tap zones of a reading page between top and bottom.
  virtual void SplitContentArea(tagUiRect* upper, tagUiRect* lower, int top, int bottom) = 0;

 protected:
  ~IReaderServices() = default;
};

// Palette colours of the scroll bars: set at start-up and again when a skin is chosen.
extern uint32_t g_nScrollTrackColor;
extern uint32_t g_nScrollThumbColor;

// The application object's services; null before it exists and after it is deleted.
IReaderServices* GetReaderServices();
// 1 when no storage card was found at start-up.
int IsStorageCardMissing();
