// Sign-on: registering on the first start and signing in later on the main channel, coping with a
// server that has moved and with an operator gateway page answering instead of the service, storing
// the user id, and the client version check with the mandatory upgrade: its prompt, the package
// download with progress, and where the package was kept. Downloaded packages are never run.
// It belongs to the application: it drives the application's dialogs and settings over the portal channel.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "downloader/downloader.h"
#include "portal/portal_channel.h"
#include "ui/controls/message_box.h"

class CReaderApp;
class CDownloadSession;
struct tagClientInfo;
struct tagUserInfo;

// Told once per sign-on run: code 6000 when the service reports its server unreachable, otherwise
// when sign-on ended (success shows in the application's signed-in flag). The sign-on also sets the status text.
class ISignOnTarget {
 public:
  virtual void OnSignOnResult(int success, const char16_t* text, int code) = 0;
  void SetStatusText(const char16_t* text) { m_pStatusText = text; }
  const char16_t* GetStatusText() const { return m_pStatusText; }

 protected:
  ~ISignOnTarget() = default;
  const char16_t* m_pStatusText = u"正在初始化数据";
};

class CSignOn : public IDownLoadObserver, public IPortalListener {
 public:
  enum TPromptState { EPrompt_None = 0, EPrompt_Update = 1, EPrompt_Ready = 3, EPrompt_Failed = 4, EPrompt_Saved = 5 };
  // Sign-on resends at most this many times after a "server moved" answer.
  enum { MAX_SERVER_MOVES = 2, MAX_PACKAGE_REDIRECTS = 5 };

  static CSignOn* Create(CReaderApp* app);
  ~CSignOn() override;

  void Attach(CReaderApp* app);
  void SetNotifyTarget(ISignOnTarget* target) { m_pNotify = target; }
  void Start(int cancelPending);
  void Register(int cancelPending);
  void Authenticate(int cancelPending);
  // Count a failure; with no retry left the target is told "register failed" or "authenticate failed".
  void RetryRegister();
  void RetryAuthenticate();
  void Cancel();

  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  void OnDownloadEvent(int code, void* data, int length, int tag, int extra) override;
  void OnPromptResult(int result);

  int GetPromptState() const { return m_nPromptState; }
  int GetFailures() const { return m_nFailures; }
  // The package file where the download keeps it (device path); empty before the name is known.
  std::u16string PackagePath() const;

  // Free bytes of a volume (path null: the phone); tests replace it.
  static int64_t (*s_pfnFreeSpace)(const char16_t* path);

 private:
  CSignOn();
  void OnSignedIn(tagUserInfo* user, tagClientInfo* client);
  int CheckVersion(tagClientInfo* client);
  void Resend(int requestType);
  void Retry(int requestType);
  void Notify(int success, const char16_t* text, int code);
  void StartPackageDownload();
  void EndWithFailure();
  void DeletePackage();
  // The upgrade's events come on the window's thread (the application's session delivers them there):
  // the progress goes straight into the shown box; no room stops the download with its message.
  void ShowProgress(const std::u16string& text);
  void StopForNoRoom();

  class PromptListener : public IDialogListener {
   public:
    explicit PromptListener(CSignOn* owner) : m_pOwner(owner) {}
    void OnDialogResult(CWidget*, int result) override { m_pOwner->OnPromptResult(result); }

   private:
    CSignOn* m_pOwner;
  };

  int m_nFailures;
  ISignOnTarget* m_pNotify;
  CReaderApp* m_pApp;
  CPortalChannel* m_pChannel;
  CDownloadSession* m_pTransport;
  tagClientInfo* m_pUpdate;
  std::atomic<int64_t> m_nReceived;
  std::atomic<int64_t> m_nContentLength;
  std::atomic<int> m_bOnCard;
  int m_bGatewaySeen;
  int m_nPromptState;
  int m_nMoves;
  int m_nPackageRedirects;
  std::u16string m_oldPortalUrl;   // the address before a move; restored when sign-on fails there
  std::u16string m_movedUrl;       // the new address, written to the override file after sign-on
  PromptListener m_prompt;
  bool m_bNoRoom;      // this download was stopped for want of room: what it still brings is dropped
  bool m_bObserving;  // the application's session reports to the sign-on (upgrade download)
  std::atomic<int64_t> m_nWritten{0};       // package bytes written by this download
  std::atomic<bool> m_bDownloading{false};  // a package download is under way: its file is partial
  std::u16string m_packagePath;             // where the partial package lies, for the clean-up
};
