// The download session and the platform functions that are the program's only calls into the
// download engine library: making and freeing downloaders, the access point check and the user
// agent of every request.
#include "platform/download_session.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>

#include "host/ui_call.h"
#include "platform/pal.h"

namespace {
const char16_t kDefaultUserAgent[] = u"WindowsMobile_PPC_5.0/240*320/OtherInfomation";
}

// Hands a session's events to its observer on the window's thread (see EDeliver_WindowThread).
class CSessionRelay : public IDownLoadObserver {
 public:
  explicit CSessionRelay(host::Window* window);
  ~CSessionRelay() override;

  void OnDownloadEvent(int code, void* data, int length, int tag, int extra) override;
  IDownLoadObserver* Target() const { return m_target.load(); }
  // Window's thread. A new observer does not hear what was raised for the one before.
  void SetTarget(IDownLoadObserver* observer);
  // Forgets the events still waiting.
  void DropWaiting();
  // The session is going: nothing more is delivered.
  void Close();
  // Window's thread: delivers the waiting events, oldest first.
  void DeliverWaiting();
  // Lists the relay under a token of its own for the calls it posts.
  void Register(const std::shared_ptr<CSessionRelay>& self);

 private:
  struct Event {
    int code;
    int length;
    int tag;
    int extra;
    bool hasData;
    std::u16string bytes;  // the event's data, copied (UTF-16 storage keeps texts aligned and ended)
  };
  bool OnWindowThread() const { return std::this_thread::get_id() == m_windowThread; }

  host::Window* m_hWnd;
  std::thread::id m_windowThread;
  uintptr_t m_nToken;
  std::atomic<IDownLoadObserver*> m_target{nullptr};
  std::mutex m_lock;
  std::deque<Event> m_waiting;
  bool m_bPosted = false;
  bool m_bClosed = false;
};

namespace {

// The relays alive, by the token their posted calls carry: a call that comes after its session went
// finds nothing.
std::mutex g_relaysLock;
std::unordered_map<uintptr_t, std::weak_ptr<CSessionRelay>>& Relays() {
  static auto* relays = new std::unordered_map<uintptr_t, std::weak_ptr<CSessionRelay>>();
  return *relays;
}
uintptr_t g_nNextToken = 1;

void DeliverRelayed(uintptr_t token) {
  std::shared_ptr<CSessionRelay> relay;
  {
    std::lock_guard<std::mutex> lock(g_relaysLock);
    auto it = Relays().find(token);
    if (it != Relays().end()) relay = it->second.lock();
  }
  if (relay) relay->DeliverWaiting();
}

}  // namespace

CSessionRelay::CSessionRelay(host::Window* window)
    : m_hWnd(window), m_windowThread(std::this_thread::get_id()), m_nToken(0) {}

CSessionRelay::~CSessionRelay() {
  std::lock_guard<std::mutex> lock(g_relaysLock);
  if (m_nToken) Relays().erase(m_nToken);
}

void CSessionRelay::Register(const std::shared_ptr<CSessionRelay>& self) {
  std::lock_guard<std::mutex> relays(g_relaysLock);
  uintptr_t token = g_nNextToken++;
  Relays()[token] = self;
  std::lock_guard<std::mutex> lock(m_lock);
  m_nToken = token;
}

void CSessionRelay::SetTarget(IDownLoadObserver* observer) {
  if (observer != m_target.load()) DropWaiting();
  m_target.store(observer);
}

void CSessionRelay::DropWaiting() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_waiting.clear();
}

void CSessionRelay::Close() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_bClosed = true;
  m_waiting.clear();
  m_target.store(nullptr);
}

void CSessionRelay::DeliverWaiting() {
  // One at a time: an observer may cancel, close or change the session from inside an event, which
  // drops the rest.
  for (;;) {
    Event e;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_bClosed || m_waiting.empty()) {
        m_bPosted = false;
        return;
      }
      e = std::move(m_waiting.front());
      m_waiting.pop_front();
    }
    IDownLoadObserver* target = m_target.load();
    if (target)
      target->OnDownloadEvent(e.code, e.hasData ? const_cast<char16_t*>(e.bytes.data()) : nullptr, e.length, e.tag,
                              e.extra);
  }
}

void CSessionRelay::OnDownloadEvent(int code, void* data, int length, int tag, int extra) {
  if (OnWindowThread()) {
    // What the worker raised before comes first; a cancel ends its request instead.
    if (code == IDownLoadObserver::EDl_Cancelled) {
      DropWaiting();
    } else {
      DeliverWaiting();
    }
    IDownLoadObserver* target = m_target.load();
    if (target) target->OnDownloadEvent(code, data, length, tag, extra);
    return;
  }
  if (!m_target.load()) return;
  Event e{code, length, tag, extra, data != nullptr, std::u16string()};
  if (data && length > 0) {
    // Set-Cookie and Encoding-Type count characters, the other texts and the data count bytes.
    size_t bytes = (code == IDownLoadObserver::EDl_SetCookie || code == IDownLoadObserver::EDl_EncodingType)
                       ? static_cast<size_t>(length) * 2
                       : static_cast<size_t>(length);
    e.bytes.assign((bytes + 1) / 2, u'\0');
    std::memcpy(&e.bytes[0], data, bytes);
  }
  bool post = false;
  uintptr_t token = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_bClosed) return;
    m_waiting.push_back(std::move(e));
    post = !m_bPosted;
    m_bPosted = true;
    token = m_nToken;
  }
  if (post && !host::PostUiCall(m_hWnd, &DeliverRelayed, token)) {
    // The queue is full: the events wait for the next one of the window's thread.
    std::lock_guard<std::mutex> lock(m_lock);
    m_bPosted = false;
  }
}

CDownloadSession::CDownloadSession(CDownloader* downloader, host::Window* window,
                                   host::TimerId timerId, std::shared_ptr<CSessionRelay> relay)
    : m_pDownloader(downloader), m_nTimerId(timerId), m_hWnd(window), m_pRelay(std::move(relay)) {}

CDownloadSession::~CDownloadSession() {
  // The downloader stops its worker first: after that nothing raises an event.
  PalDestroyDownloader(m_pDownloader);
  if (m_pRelay) m_pRelay->Close();
}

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
  int result = m_pDownloader ? m_pDownloader->CancelDownload() : 0;
  if (m_pRelay) m_pRelay->DropWaiting();
  return result;
}

int CDownloadSession::CloseDownload() {
  int result = m_pDownloader ? m_pDownloader->CloseDownload() : 0;
  if (m_pRelay) m_pRelay->DropWaiting();
  return result;
}

int CDownloadSession::GetStatusCode() { return m_pDownloader ? m_pDownloader->GetStatusCode() : 0; }

void CDownloadSession::GetHeaderInfo(THeaderField field, char16_t* buffer, int length) {
  if (m_pDownloader) m_pDownloader->GetHeaderInfo(field, buffer, length);
}

void CDownloadSession::SetObserver(IDownLoadObserver* observer, int flag) {
  if (m_pRelay) {
    m_pRelay->SetTarget(observer);
    // Without an observer the downloader has none either, and refuses requests as it would.
    if (m_pDownloader) m_pDownloader->SetObserver(observer ? m_pRelay.get() : nullptr, flag);
    return;
  }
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
                                        host::TimerId timerId, TEventDelivery delivery) {
  std::shared_ptr<CSessionRelay> relay;
  if (delivery == EDeliver_WindowThread) {
    relay.reset(new (std::nothrow) CSessionRelay(window));
    if (!relay) return nullptr;
    relay->SetTarget(observer);
  }
  CDownloader* downloader = PalCreateDownloader(window, timerId, relay && observer ? relay.get() : observer);
  CDownloadSession* session = new (std::nothrow) CDownloadSession(downloader, window, timerId, relay);
  if (!session) PalDestroyDownloader(downloader);
  if (session && relay) relay->Register(relay);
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
