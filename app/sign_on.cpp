// Sign-on and the client upgrade: the authenticate4 conversation with its resends (server moved,
// gateway page), the signed-in bookkeeping, the version check, and the package download kept in the
// data folder (or on the storage card when the phone lacks room).
#include "app/sign_on.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "app/reader_app.h"
#include "app/user_settings.h"
#include "platform/download_session.h"
#include "platform/pal.h"
#include "portal/portal_support.h"
#include "portal/signon_replies.h"

namespace {

const char16_t kTitle[] = u"掌上书苑";
const char16_t kServerFailed[] = u"获取服务器失败";

int64_t DefaultFreeSpace(const char16_t* path) { return PalGetFreeSpace(0, path); }

bool IsWebAddress(const std::u16string& url) { return url.rfind(u"http://", 0) == 0 || url.rfind(u"https://", 0) == 0; }

bool EqualsNoCase(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b) {
    char16_t x = (*a >= u'a' && *a <= u'z') ? *a - 32 : *a, y = (*b >= u'a' && *b <= u'z') ? *b - 32 : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

bool Contains(const void* data, int length, const char* marker) {
  if (!data || length <= 0) return false;
  size_t n = std::strlen(marker);
  const char* p = static_cast<const char*>(data);
  for (int i = 0; i + static_cast<int>(n) <= length; ++i)
    if (std::memcmp(p + i, marker, n) == 0) return true;
  return false;
}

// A user id travels in a header of every later request: one holding CR, LF or another control
// character is not taken (the answer counts as unusable).
bool IsUsableUserId(const tagUserInfo* user) {
  if (!user || !user->userID) return true;
  const char16_t* id = user->userID;
  size_t n = 0;
  while (id[n]) ++n;
  return portal_support::IsHeaderSafe(id, n);
}

std::u16string ProgressText(int percent) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%3d", percent);
  std::u16string text = u"正在下载升级包:\r\n已下载";
  for (const char* d = digits; *d; ++d) text += static_cast<char16_t>(*d);
  return text + u"%";
}

}  // namespace

int64_t (*CSignOn::s_pfnFreeSpace)(const char16_t* path) = &DefaultFreeSpace;

CSignOn::CSignOn()
    : m_nFailures(0), m_pNotify(nullptr), m_pApp(nullptr), m_pChannel(nullptr), m_pTransport(nullptr),
      m_pUpdate(nullptr), m_nReceived(0), m_nContentLength(0), m_bOnCard(0), m_bGatewaySeen(0),
      m_nPromptState(EPrompt_None), m_nMoves(0), m_nPackageRedirects(0), m_prompt(this), m_bNoRoom(false),
      m_bObserving(false) {}

CSignOn* CSignOn::Create(CReaderApp* app) {
  CSignOn* s = new (std::nothrow) CSignOn();
  if (s) s->Attach(app);
  return s;
}

CSignOn::~CSignOn() {
  // A prompt still up answers nobody once the sign-on is gone.
  ForgetListener(static_cast<IDialogListener*>(&m_prompt));
  // The application's session goes on serving others: it forgets the sign-on only when it still
  // reports to it.
  if (m_pTransport && m_bObserving) {
    m_pTransport->CancelDownload();
    m_pTransport->SetObserver(nullptr);
  }
  // Quitting in the middle of a package download leaves no partial package behind.
  if (m_bDownloading && !m_packagePath.empty()) PalDeletePath(m_packagePath.c_str(), 0);
  if (m_pChannel && m_pChannel->m_pListener == this) m_pChannel->SetListener(nullptr);
}

void CSignOn::Attach(CReaderApp* app) {
  m_pApp = app;
  if (!app) return;
  app->LoadUserId();
  if (app->m_pUserId || !app->m_pSettings) return;
  // First run: the storage location follows where the program's data folder lies.
  int onCard = 0;
  if (app->m_pStorageCardRoot) {
    std::u16string folder(app->m_szAppFolder), card(app->m_pStorageCardRoot);
    std::u16string bare = card.size() > 1 && card[0] == u'\\' ? card.substr(1) : card;
    onCard = folder.rfind(card, 0) == 0 || folder.rfind(bare, 0) == 0;
  }
  int location = onCard ? 0 : 1;
  if (app->m_pSettings->m_nStorageLocation != location) {
    app->m_pSettings->m_nStorageLocation = location;
    app->m_pSettings->Save(1, 1);
  }
}

void CSignOn::Start(int cancelPending) {
  if (!m_pApp) return;
  m_pChannel = m_pApp->m_pChannel;
  m_pTransport = m_pApp->m_pDownloadSession;
  m_bGatewaySeen = 0;
  m_nMoves = 0;
  m_nFailures = 0;
  m_oldPortalUrl.clear();
  m_movedUrl.clear();
  if (m_pApp->m_pUserId && m_pApp->m_pUserId[0] && std::u16string(m_pApp->m_pUserId) != u"0") Authenticate(cancelPending);
  else Register(cancelPending);
}

void CSignOn::Register(int cancelPending) {
  if (!m_pChannel) {
    Notify(0, u"register failed", 0);
    return;
  }
  m_pChannel->Authenticate4(this, 1, cancelPending);
}

void CSignOn::Authenticate(int cancelPending) {
  if (m_pNotify) m_pNotify->SetStatusText(u"正在连接网络");
  if (!m_pChannel) {
    Notify(0, u"authenticate failed", 0);
    return;
  }
  m_pChannel->Authenticate4(this, 0, cancelPending);
}

// The failures of a sign-on run are counted from 0, so the first one is reported at once: the user
// is not kept waiting through a second attempt at a portal that just failed.
void CSignOn::RetryRegister() {
  if (++m_nFailures < 1) Register(0);
  else Notify(0, u"register failed", 0);
}

void CSignOn::RetryAuthenticate() {
  if (++m_nFailures < 1) Authenticate(0);
  else Notify(0, u"authenticate failed", 0);
}

void CSignOn::Resend(int requestType) {
  if (requestType == RT_REGISTER) Register(0);
  else Authenticate(0);
}

void CSignOn::Retry(int requestType) {
  if (requestType == RT_REGISTER) RetryRegister();
  else RetryAuthenticate();
}

void CSignOn::Notify(int success, const char16_t* text, int code) {
  // A sign-on that did not end signed in leaves the address it started from.
  if (m_pApp && !m_pApp->m_bLoggedIn && !m_oldPortalUrl.empty()) {
    m_pApp->SetPortalUrl(m_oldPortalUrl.c_str());
    m_oldPortalUrl.clear();
    m_movedUrl.clear();
  }
  if (m_pNotify) m_pNotify->OnSignOnResult(success, text, code);
}

void CSignOn::Cancel() {
  if (m_pChannel) {
    if (m_pChannel->m_pListener == this) m_pChannel->SetListener(nullptr);
    m_pChannel->Cancel();
  }
  if (m_pTransport) m_pTransport->CancelDownload();
}

void CSignOn::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                               const char16_t*) {
  if (requestType != RT_REGISTER && requestType != RT_AUTHENTICATE) return;
  if (event == EPortal_Failed) {
    // The portal could not be reached at all: a failed sign-on, which takes the user to the
    // downloaded books.
    Retry(requestType);
    return;
  }
  if (event != EPortal_Reply || !m_pApp) return;
  if (m_pNotify) m_pNotify->SetStatusText(u"正在处理数据");
  int code = channel ? channel->GetResultCode() : 0;
  if (code == 6000) {
    Notify(0, kServerFailed, 6000);
    return;
  }
  if (code == 4003) {
    std::u16string moved = m_pApp->GetRequestUrl();
    m_pApp->SetRequestUrl(u"", 0);
    if (moved.empty() || !IsWebAddress(moved) || m_nMoves >= MAX_SERVER_MOVES) {
      Retry(requestType);
      return;
    }
    ++m_nMoves;
    if (m_oldPortalUrl.empty() && m_pApp->m_pPortalUrl) m_oldPortalUrl = m_pApp->m_pPortalUrl;
    m_movedUrl = moved;
    m_pApp->SetPortalUrl(moved.c_str());
    Resend(requestType);
    return;
  }
  if (!data || length <= 0) {
    Retry(requestType);
    return;
  }
  if (Contains(data, length, "WAPFORUM")) {
    if (!m_bGatewaySeen) {
      m_bGatewaySeen = 1;
      Resend(requestType);
    } else {
      Notify(0, kServerFailed, 0);
    }
    return;
  }
  ReleaseAuthenticateResult(&m_pApp->m_loginInfo);
  InitAuthenticateResult(&m_pApp->m_loginInfo);
  if (ParseAuthenticate4Rsp(data, length, &m_pApp->m_loginInfo) &&
      (m_pApp->m_loginInfo.userInfo || m_pApp->m_loginInfo.clientInfo) &&
      IsUsableUserId(m_pApp->m_loginInfo.userInfo)) {
    OnSignedIn(m_pApp->m_loginInfo.userInfo, m_pApp->m_loginInfo.clientInfo);
  } else {
    Retry(requestType);
  }
}

void CSignOn::OnSignedIn(tagUserInfo* user, tagClientInfo* client) {
  if (user && user->userID && user->userID[0]) {
    m_pApp->m_bLoggedIn = 1;
    m_pApp->SetUserId(user->userID);
    m_pApp->SaveUserId(1);
    m_pApp->ComputeClientHash();
    if (!m_movedUrl.empty()) {
      // The new address is kept for later starts only now that sign-on succeeded there.
      WriteUtf16File(m_pApp->m_szAppFolder, u"serverurl.txt", m_movedUrl.c_str());
      m_movedUrl.clear();
      m_oldPortalUrl.clear();
    }
  }
  if (client && client->updateURL && CheckVersion(client)) return;
  Notify(1, nullptr, 0);
}

int CSignOn::CheckVersion(tagClientInfo* client) {
  if (client->updateVersion && std::u16string(client->updateVersion) == kClientVersion) return 0;
  if (!client->updateURL || !client->updateURL[0]) return 0;
  m_pApp->HideMessage();
  m_pUpdate = client;
  if (!EqualsNoCase(client->mustUpdate, u"TRUE")) return 0;
  m_nPromptState = EPrompt_Update;
  const char16_t* text = client->updateMessage && client->updateMessage[0]
                             ? client->updateMessage
                             : u"您的版本过低,您必须下载更新后,才能正常使用!请点击确定升级客户端.";
  m_pApp->ShowMessageW(&m_prompt, kTitle, text, u"确定", u"取消");
  return 1;
}

std::u16string CSignOn::PackagePath() const {
  const char16_t* name = m_pApp ? m_pApp->GetUpgradePackageName() : nullptr;
  if (!name) return u"";
  if (m_bOnCard && m_pApp->m_pStorageCardRoot) return std::u16string(m_pApp->m_pStorageCardRoot) + name;
  return std::u16string(m_pApp->m_szAppFolder) + name;
}

void CSignOn::DeletePackage() {
  std::u16string path = PackagePath();
  if (!path.empty()) PalDeletePath(path.c_str(), 0);
  m_nWritten = 0;
}

void CSignOn::StartPackageDownload() {
  m_pApp->ShowMessageW(&m_prompt, kTitle, u"准备下载升级包", nullptr, u"取消");
  m_pApp->SetUpgradePackageName(m_pUpdate ? m_pUpdate->updateURL : nullptr);
  m_bOnCard = 0;
  DeletePackage();
  m_nReceived = 0;
  m_nContentLength = 0;
  m_nPackageRedirects = 0;
  m_bNoRoom = false;
  if (!m_pTransport || !m_pUpdate || !m_pUpdate->updateURL) {
    EndWithFailure();
    return;
  }
  m_pTransport->CancelDownload();
  m_pTransport->SetObserver(this);
  m_bObserving = true;
  m_packagePath = PackagePath();
  m_bDownloading = true;
  if (!m_pTransport->AddNewDownload(m_pUpdate->updateURL, static_cast<IDownLoadObserver::TDownloadType>(RT_UPGRADE_DOWNLOAD),
                                    IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0))
    EndWithFailure();
}

void CSignOn::EndWithFailure() {
  m_bDownloading = false;
  DeletePackage();
  m_nPromptState = EPrompt_Failed;
  if (m_pApp) m_pApp->Exit();
}

void CSignOn::OnPromptResult(int result) {
  const bool mandatory = m_pUpdate && EqualsNoCase(m_pUpdate->mustUpdate, u"TRUE");
  if (m_nPromptState == EPrompt_Update && result == EDlg_Left) {
    StartPackageDownload();
  } else if (m_nPromptState == EPrompt_Update && result == EDlg_Right) {
    if (m_pTransport) m_pTransport->CancelDownload();
    DeletePackage();
    m_pApp->Exit();
  } else if (m_nPromptState == EPrompt_Ready && result == EDlg_Left) {
    // Downloaded packages are never started here: the user is told where it is and installs it.
    m_nPromptState = EPrompt_Saved;
    std::u16string text = u"升级包已保存到:\r\n" + PackagePath() + u"\r\n请退出后手动安装升级包.";
    m_pApp->ShowMessageW(&m_prompt, kTitle, text.c_str(), u"确定", nullptr);
  } else if (m_nPromptState == EPrompt_Ready && result == EDlg_Right) {
    if (mandatory) m_pApp->Exit();
    else m_nPromptState = EPrompt_None;
  } else if (m_nPromptState == EPrompt_Saved) {
    m_pApp->Exit();
  } else {
    m_nPromptState = EPrompt_None;
  }
}

void CSignOn::ShowProgress(const std::u16string& text) {
  if (m_pApp && m_pApp->IsMessageShown()) m_pApp->SetMessageText(text.c_str(), 0);
}

void CSignOn::StopForNoRoom() {
  if (m_pTransport) m_pTransport->CancelDownload();
  DeletePackage();
  m_bNoRoom = true;
  m_bDownloading = false;
  m_pApp->ShowMessageW(&m_prompt, u"信息", u"存储空间不足", u"确定", nullptr);
}

void CSignOn::OnDownloadEvent(int code, void* data, int length, int tag, int extra) {
  if (tag != RT_UPGRADE_DOWNLOAD || !m_pApp) return;
  switch (code) {
    case IDownLoadObserver::EDl_ContentLength: {
      DeletePackage();
      if (!m_pTransport || m_pTransport->GetStatusCode() != 200) return;
      if (extra > portal_support::ReplyCeiling(RT_UPGRADE_DOWNLOAD)) {
        // Larger than any package may be: not read; the download fails.
        m_pTransport->SetDataHasError(1);
        return;
      }
      m_nContentLength = extra > 0 ? extra : 0;
      if (extra > 0 && extra > s_pfnFreeSpace(nullptr)) {
        const char16_t* card = m_pApp->m_pStorageCardRoot;
        if (card && extra <= s_pfnFreeSpace(card)) {
          m_bOnCard = 1;
        } else {
          StopForNoRoom();
          return;
        }
      }
      ShowProgress(ProgressText(0));
      return;
    }
    case IDownLoadObserver::EDl_Data: {
      if (!data || length <= 0 || m_bNoRoom) return;
      if ((m_nWritten += length) > portal_support::ReplyCeiling(RT_UPGRADE_DOWNLOAD)) {
        // Counted as the bytes arrive, with or without a length: the download fails and its
        // partial file goes.
        if (m_pTransport) m_pTransport->SetDataHasError(1);
        return;
      }
      std::u16string path = PackagePath();
      if (!path.empty()) PalAppendFile(path.c_str(), data, length);
      int64_t total = m_nContentLength;
      if (total > 10240) {
        int64_t received = (m_nReceived += length);
        ShowProgress(ProgressText(static_cast<int>(received * 100 / total)));
      }
      return;
    }
    case IDownLoadObserver::EDl_Finished: {
      // The body came in full before the stop for want of room could reach it: nothing is kept.
      if (m_bNoRoom) return;
      int status = m_pTransport ? m_pTransport->GetStatusCode() : 0;
      m_nReceived = 0;
      if (status >= 300 && status <= 399) {
        char16_t location[1025] = {};
        m_pTransport->GetHeaderInfo(IDownload::EHeader_Location, location, 1024);
        std::u16string next(location);
        if (!next.empty() && IsWebAddress(next) && ++m_nPackageRedirects <= MAX_PACKAGE_REDIRECTS) {
          DeletePackage();
          m_pTransport->AddNewDownload(next.c_str(), static_cast<IDownLoadObserver::TDownloadType>(RT_UPGRADE_DOWNLOAD),
                                       IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0);
          return;
        }
        EndWithFailure();
        return;
      }
      if (status == 200 && m_nWritten <= portal_support::ReplyCeiling(RT_UPGRADE_DOWNLOAD)) {
        m_bDownloading = false;
        m_nPromptState = EPrompt_Ready;
        m_pApp->HideMessage();
        m_pApp->ShowMessageW(&m_prompt, kTitle, u"升级包更新成功,已保存到手机中,点确定确认安装", u"确定", u"返回");
        return;
      }
      // Any other answer leaves no package: the same as a failed download.
      EndWithFailure();
      return;
    }
    case 2: case 4: case 7: case 8: case 11: case 12: case 16:
      EndWithFailure();
      return;
    default:
      return;
  }
}
