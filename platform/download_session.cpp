// The download session and the platform functions that are the program's only calls into the
// download engine library: making and freeing downloaders, the access point check and the user
// agent of every request.
#include "platform/download_session.h"

#include <new>

#include "platform/pal.h"

namespace {
const char16_t kDefaultUserAgent[] = u"WindowsMobile_PPC_5.0/240*320/OtherInfomation";
}

CDownloadSession::CDownloadSession(CDownloader* downloader, host::Window* window,
                                   host::TimerId timerId)
    : m_pDownloader(downloader), m_nTimerId(timerId), m_hWnd(window) {}

CDownloadSession::~CDownloadSession() { PalDestroyDownloader(m_pDownloader); }

int CDownloadSession::InitDownload(IDownLoadObserver::TConnectType type, int value) {
  m_nInitType = type;
  m_nInitValue = value;
  return m_pDownloader ? m_pDownloader->InitDownload(type, value) : 0;
}

int CDownloadSession::AddNewDownload(const char16_t* url, IDownLoadObserver::TDownloadType tag,
                                     IDownLoadObserver::TDownloadMethod method,
                                     const char16_t* extra, const char16_t* headers,
                                     const uint8_t* body, int bodyLength, int rangeStart) {
  if (!m_pDownloader) return 0;
  return m_pDownloader->AddNewDownload(url, tag, method, extra, headers, body, bodyLength,
                                       rangeStart);
}

int CDownloadSession::CancelDownload() {
  return m_pDownloader ? m_pDownloader->CancelDownload() : 0;
}

int CDownloadSession::CloseDownload() { return m_pDownloader ? m_pDownloader->CloseDownload() : 0; }

int CDownloadSession::GetStatusCode() { return m_pDownloader ? m_pDownloader->GetStatusCode() : 0; }

void CDownloadSession::GetHeaderInfo(THeaderField field, char16_t* buffer, int length) {
  if (m_pDownloader) m_pDownloader->GetHeaderInfo(field, buffer, length);
}

void CDownloadSession::SetObserver(IDownLoadObserver* observer, int flag) {
  if (m_pDownloader) m_pDownloader->SetObserver(observer, flag);
}

void CDownloadSession::SetCallbackFunction(DownloadCallback callback) {
  if (m_pDownloader) m_pDownloader->SetCallbackFunction(callback);
}

IDownLoadObserver::TConnectType CDownloadSession::GetConnectType() {
  return m_pDownloader ? m_pDownloader->GetConnectType() : IDownLoadObserver::EConnect_Direct;
}

const char16_t* CDownloadSession::GetLastUrl() {
  return m_pDownloader ? m_pDownloader->GetLastUrl() : nullptr;
}

void CDownloadSession::SetDataHasError(int flag) {
  if (m_pDownloader) m_pDownloader->SetDataHasError(flag);
}

void CDownloadSession::SetUseMultiThread(int flag) {
  if (m_pDownloader) m_pDownloader->SetUseMultiThread(flag);
}

CDownloadSession* CreateDownloadSession(host::Window* window, IDownLoadObserver* observer,
                                        host::TimerId timerId) {
  CDownloader* downloader = PalCreateDownloader(window, timerId, observer);
  CDownloadSession* session = new (std::nothrow) CDownloadSession(downloader, window, timerId);
  if (!session) PalDestroyDownloader(downloader);
  return session;
}

CDownloader* PalCreateDownloader(PalWindow* window, host::TimerId timerId,
                                 IDownLoadObserver* observer) {
  CDownloader* downloader = new (std::nothrow) CDownloader;
  if (!downloader) return nullptr;
  if (!downloader->CreateDownloadInstance(window, static_cast<int>(timerId), observer)) {
    delete downloader;
    return nullptr;
  }
  return downloader;
}

void PalDestroyDownloader(CDownloader* downloader) {
  if (!downloader) return;
  downloader->DestroyDownloadInstance();
  delete downloader;
}

int PalCheckApn() { return CDownloader::CheckApn(1); }

void PalSetUserAgent(const char16_t* agent) {
  CDownloader::SetUserAgent(agent ? agent : kDefaultUserAgent);
}

void PalDeleteUserAgent() { CDownloader::DeleteUserAgent(); }
