// The exported downloader handle, the download instance with its request queue, the instance
// table, the user agent and the library settings. Every operation of CDownloader forwards to the
// instance; a handle without one answers 0 or does nothing.
#include "downloader/downloader.h"

#include <algorithm>
#include <climits>
#include <new>

#include "downloader/download_instance.h"
#include "downloader/downloader_settings.h"

// Turns calls on a handle into queued requests and keeps each instance alive for as long as its
// events are being delivered. AddNewDownload copies its arguments and the current settings into a
// RequestNode, pushes it on the session's queue and posts a step; DownloadTimerProc later finds
// the instance by window and timer id and runs OnTimer. Calls arriving on the instance's own
// transfer worker only mark a cancel, close or destroy, which a later tick completes. Settings,
// the instance table and the response members each have their own lock. Destruction goes in a
// fixed order: close, unlist, then free.
IDownLoadObserver::TConnectType CDownloader::m_nConnectType = IDownLoadObserver::EConnect_Direct;

namespace {

const char16_t kBuiltInAgent[] =
    u"QUORLMAG/532012000323 Platform/PPC Channel/Quorl Screen/240x320 Profile/MIDP-2.0 "
    u"Configuration/CLDC-1.0";

std::mutex g_settingsMutex;
std::u16string g_userAgent;
bool g_hasUserAgent = false;
std::string g_gateway;
// In member order: step, read, connect, stop. FetchorSetTimeoutsForTest repeats these numbers as
// its fallbacks, so both places must change together.
TimeoutSettings g_timeouts{30000, 30000, 60000, 30000};
// 1073741824 bytes (1 GiB); the shift is done in 64 bits.
constexpr int64_t kDefaultBodyCeiling = int64_t{1} << 30;
int64_t g_bodyCeiling = kDefaultBodyCeiling;

// Guards the list itself, not the instances in it.
std::mutex g_tableMutex;
std::vector<DownloadInstance*> g_instances;

// The instance whose transfer worker runs on this thread, if any.
thread_local const DownloadInstance* t_workerOf = nullptr;

// Counts the units before the terminator; the text must not be null.
size_t Length16(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

// ---- settings -------------------------------------------------------------------------------

void FetchorSetGateway(const char* hostAndPort) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  // Null clears the gateway, and requests added afterwards carry no proxy.
  g_gateway = hostAndPort ? hostAndPort : "";
}

void FetchorSetTimeoutsForTest(const FetchorTimeouts& t) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  // A zero member means the default, not "no time-out", so a test can shorten one value and leave
  // the others at 0.
  g_timeouts.stepMs = t.stepMs ? t.stepMs : 30000;
  g_timeouts.readMs = t.readMs ? t.readMs : 30000;
  g_timeouts.connectMs = t.connectMs ? t.connectMs : 60000;
  g_timeouts.stopMs = t.stopMs ? t.stopMs : 30000;
}

TimeoutSettings CurrentTimeouts() {
  // Handed out as a copy, so the caller works on one consistent set without holding the lock.
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  return g_timeouts;
}

void FetchorSetBodyCeiling(int64_t bytes) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  // Zero or a negative number restores the default ceiling.
  g_bodyCeiling = bytes > 0 ? bytes : kDefaultBodyCeiling;
}

int64_t CurrentBodyCeiling() {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  return g_bodyCeiling;
}

// "A: b\r\nC: d" passes, while "A: b\nC: d" is refused, because a LF is accepted only directly
// after a CR. A null block counts as whole.
bool IsWholeHeaderBlock(const char16_t* headers) {
  if (!headers) return true;
  for (const char16_t* p = headers; *p; ++p) {
    if (*p == u'\r') {
      // Looking one unit ahead stays inside the text: after a final CR it meets the terminator,
      // which is not LF, and the block is refused.
      if (p[1] != u'\n') return false;
      // Steps over the LF, which the control character test below would otherwise reject.
      ++p;
      continue;
    }
    if ((*p < 0x20 && *p != u'\t') || *p == 0x7f) return false;
  }
  return true;
}

std::string CurrentGateway() {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  return g_gateway;
}

SharedConnection& Shared() {
  // Built on the first call and shared by reference, so a change made by one caller is seen by
  // all.
  static SharedConnection shared;
  return shared;
}

// ---- instance table ---------------------------------------------------------------------------
// Entries are reused: a timer id finds its instance however many were made before.

void ListInstance(DownloadInstance* instance) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  g_instances.push_back(instance);
}

void UnlistInstance(DownloadInstance* instance) {
  bool last = false;
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    auto it = std::find(g_instances.begin(), g_instances.end(), instance);
    // An instance that is not listed ends here, so unlisting twice cannot release the shared
    // connection a second time.
    if (it == g_instances.end()) return;
    g_instances.erase(it);
    // Decided under the lock, acted on after it, so the connection manager is not called with the
    // table locked.
    last = g_instances.empty();
  }
  if (last) {
    // The last instance is gone: give the shared connection back.
    SharedConnection& shared = Shared();
    if (shared.handle) host::ConnMgrReleaseConnection(shared.handle, 0);
    shared.handle = 0;
    shared.connected = 0;
  }
}

void DownloadTimerProc(host::Window* window, uint32_t, host::TimerId id, uint32_t) {
  DownloadInstance* instance = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    for (DownloadInstance* candidate : g_instances) {
      // Both must match, because different windows may use the same timer id.
      if (static_cast<host::TimerId>(candidate->TimerId()) == id && candidate->Window() == window) {
        instance = candidate;
        break;
      }
    }
  }
  // The table lock is already released here. OnTimer can raise events that create or destroy
  // instances, and those calls take the same non-recursive lock.
  if (!instance) return;
  if (instance->m_bDestroyFromEvent) {
    // Destroyed from inside one of its worker's events: finish it here, where the worker can be
    // waited for.
    instance->CloseDownload();
    UnlistInstance(instance);
    // RequestDestroy refuses while a dispatch is under way; the EndDispatch that brings the depth
    // back to 0 then tells its caller to delete.
    if (instance->RequestDestroy()) delete instance;
    return;
  }
  // Example: the depth goes to 1, an event raised by OnTimer destroys the instance, RequestDestroy
  // only notes it, and EndDispatch returns to 0 and answers true, so the delete happens here,
  // after OnTimer has finished with the members.
  instance->BeginDispatch();
  instance->OnTimer();
  if (instance->EndDispatch()) delete instance;
}

// ---- the instance: queue and simple operations ------------------------------------------------

DownloadInstance::DownloadInstance(host::Window* window, int timerId, IDownLoadObserver* observer)
    : m_hWnd(window), m_nTimerId(timerId), m_pObserver(observer) {
  std::fill(std::begin(m_readBuffer), std::end(m_readBuffer), 0);
  // Shared between threads of this process and starting at 0, so a wait on it blocks until the
  // first post.
  sem_init(&m_workerWake, 0, 0);
}

DownloadInstance::~DownloadInstance() {
  // Must come first: the worker waits on the semaphore and uses the session, both of which go away
  // below.
  EndWorker();
  sem_destroy(&m_workerWake);
  delete m_pSession;
}

// The mark belongs to the calling thread, so OnWorkerThread is true only for the instance that
// this very thread serves. Another instance's worker counts as an outside caller.
void MarkWorkerThread(const DownloadInstance* instance) { t_workerOf = instance; }

bool DownloadInstance::OnWorkerThread() const { return t_workerOf == this; }

// Needs a session, which both callers check. A cancel after a close leaves the close in place, yet
// each call counts the queue anew: marked with 3 requests queued, the stop covers 3, and a fourth
// added later is outside it.
void DownloadInstance::MarkStopFromEvent(int kind) {
  {
    std::lock_guard<std::mutex> lock(m_pSession->queueMutex);
    int current = m_nStopFromEvent.load();
    // A close outweighs a cancel; the stop covers what is queued now, not what is added later.
    if (current == EStopNone || kind == EStopClose) m_nStopFromEvent = kind;
    m_nStopCovers = m_pSession->queue.size();
  }
  // Set last, when kind and count are in place; from here on Raise drops events coming from the
  // worker.
  m_bStop = 1;
}

bool DownloadInstance::RequestDestroy() {
  if (m_nDispatchDepth > 0) {
    m_bDestroyPending = true;
    return false;
  }
  // An abandoned instance has a worker that did not end when told to and may still use the
  // members, so the caller must not free it.
  return !m_bAbandoned;
}

void DownloadInstance::Raise(int code, void* data, int length, int tag, int extra,
                             bool callbackAllowed) {
  // Once a stop is marked the worker raises nothing more: the receiver may be gone already.
  if (m_bStop && OnWorkerThread()) return;
  // Loaded once into a local, so the pointer tested is the pointer called even if
  // SetCallbackFunction changes it meanwhile. An event goes to the callback or to the observer,
  // not to both.
  DownloadCallback callback = m_pfnCallback.load();
  if (callbackAllowed && callback) {
    callback(code, data, static_cast<uint32_t>(length), static_cast<uint32_t>(tag),
             static_cast<uint32_t>(extra));
    return;
  }
  IDownLoadObserver* observer = m_pObserver.load();
  if (observer) observer->OnDownloadEvent(code, data, length, tag, extra);
}

int DownloadInstance::InitDownload(IDownLoadObserver::TConnectType type, int) {
  // Only noted here; AddNewDownload reads it when it decides on a proxy.
  m_nRequestConnectType = type;
  return 0;
}

int DownloadInstance::AddNewDownload(const char16_t* url, int tag, int method,
                                     const char16_t* extra, const char16_t* headers,
                                     const uint8_t* body, int bodyLength, int rangeStart) {
  // A missing or empty address is refused: nothing would ever answer it.
  if (!url || !*url) return 0;
  // A header line holding a lone CR or LF would become two headers on the wire: refused whole.
  if (!IsWholeHeaderBlock(headers)) return 0;
  if (!m_pSession) {
    // The request that opens the session goes by the WAP type, whatever type was stored before.
    m_nRequestConnectType = IDownLoadObserver::EConnect_Wap;
    if (!OpenSession(1, static_cast<int>(CurrentTimeouts().connectMs))) return 0;
  }

  std::unique_ptr<RequestNode> node(new (std::nothrow) RequestNode);
  if (!node) return 0;
  node->url = url;
  node->verb = method == 0 ? "GET" : "POST";
  // Only method 2 with a non-null extra gets the longer time; extra is tested here and not stored
  // in the request.
  uint32_t timeout = (method == 2 && extra) ? 60000 : 40000;
  node->timeout1 = node->timeout2 = timeout;
  node->tag = tag;
  if (m_nRequestConnectType == IDownLoadObserver::EConnect_Wap) {
    std::string gateway = CurrentGateway();
    if (!gateway.empty()) {
      node->proxyHost.assign(gateway.begin(), gateway.end());
      node->proxyPort = u"80";
      // A gateway given with its port keeps it.
      size_t colon = node->proxyHost.rfind(u':');
      // "gw:8080" gives host "gw" and port "8080"; plain "gw" keeps port "80". The port must be
      // copied out before the host is cut at the colon.
      if (colon != std::u16string::npos) {
        node->proxyPort = node->proxyHost.substr(colon + 1);
        node->proxyHost.resize(colon);
      }
    }
  }
  {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    // Copied into the request, so a later SetUserAgent or DeleteUserAgent affects only requests
    // added after it.
    node->userAgent = g_hasUserAgent ? g_userAgent : std::u16string(kBuiltInAgent);
  }
  if (headers) node->headers = headers;
  if (rangeStart > 0) {
    // IsWholeHeaderBlock lets the last line lack its CR LF; without adding it the Range line would
    // run on from that header.
    if (!node->headers.empty() && node->headers.back() != u'\n') node->headers += u"\r\n";
    // A rangeStart of 500 gives "Range: bytes=500-", that is, everything from byte 500 on.
    std::string line = "Range: bytes=" + std::to_string(rangeStart) + "-\r\n";
    node->headers.append(line.begin(), line.end());
  }
  if (body && bodyLength > 0) {
    node->body.assign(body, body + bodyLength);
    node->bodyLength = bodyLength;
  }
  // The extra zero is not counted in bodyLength: a 5-byte body is stored as 6 bytes with length 5,
  // and a request without a body holds one byte with length 0.
  node->body.push_back(0);

  if (OnWorkerThread()) {
    // Added from a worker's event: a request is running, so the machine starts this one after it.
    m_pSession->Push(std::move(node));
    return 1;
  }
  m_pSession->Push(std::move(node));
  // The push comes first, so the queue has a head when the start phase is seen. While a transfer
  // runs the phase is left alone, as it describes that transfer.
  if (m_pSession->connected && !m_pSession->running) m_nPhase = EPhase_Start;
  // A new session notes its connection, a connected one starts the request, on the next step.
  PostStep();
  return 1;
}

int DownloadInstance::CancelDownload() {
  if (OnWorkerThread()) {
    if (m_pSession) MarkStopFromEvent(EStopCancel);
    return 0;
  }
  // Event 15 is raised from inside StopTransfers, and its receiver may cancel again; that nested
  // call returns here.
  if (m_bCancelling) return 0;
  m_bCancelling = 1;
  if (m_bCancelAllowed && m_pSession) StopTransfers(1);
  // Still a valid access if event 15 destroyed the instance, because CDownloader::CancelDownload
  // holds a dispatch around this call.
  m_bCancelling = 0;
  return 0;
}

int DownloadInstance::CloseDownload() {
  if (!m_pSession) return 0;
  if (OnWorkerThread()) {
    MarkStopFromEvent(EStopClose);
    return 0;
  }
  CloseSession();
  return 0;
}

int DownloadInstance::GetStatusCode() {
  // The worker writes the response members while it reads headers, so they are read under the same
  // lock.
  std::lock_guard<std::mutex> lock(m_responseMutex);
  return m_nStatusCode;
}

void DownloadInstance::GetHeaderInfo(int field, char16_t* buffer, int length) {
  if (!buffer || length <= 0) return;
  std::lock_guard<std::mutex> lock(m_responseMutex);
  const std::u16string* text = nullptr;
  switch (field) {
    case IDownload::EHeader_Location: text = &m_szLocation; break;
    case IDownload::EHeader_SetCookie: text = m_bHasSetCookie ? &m_setCookie : nullptr; break;
    case IDownload::EHeader_EncodingType:
      text = m_bHasEncodingType ? &m_encodingType : nullptr;
      break;
    default: break;
  }
  // Text is never cut short: 10 characters need a length of 11. For a missing header, an unknown
  // field or too small a buffer nothing is written, so a caller should preset the buffer to notice
  // it.
  if (!text || text->size() >= static_cast<size_t>(length)) return;
  std::copy(text->begin(), text->end(), buffer);
  buffer[text->size()] = 0;
}

void DownloadInstance::SetObserver(IDownLoadObserver* observer) { m_pObserver = observer; }
void DownloadInstance::SetCallbackFunction(DownloadCallback callback) { m_pfnCallback = callback; }
IDownLoadObserver::TConnectType DownloadInstance::GetConnectType() {
  return CDownloader::m_nConnectType;
}
const char16_t* DownloadInstance::GetLastUrl() {
  // Points into m_lastUrl, so it holds only until that text changes or the instance is freed.
  return m_bHasLastUrl ? m_lastUrl.c_str() : nullptr;
}
void DownloadInstance::SetDataHasError(int) { m_bDataHasError = 1; }
void DownloadInstance::SetUseMultiThread(int) {}

int DownloadInstance::ContentLengthExtra() {
  std::lock_guard<std::mutex> lock(m_responseMutex);
  // Clamped for the int it is returned as: 3000000000 becomes 2147483647.
  return static_cast<int>(std::min<int64_t>(m_nContentLength, INT_MAX));
}

int DownloadInstance::HeadTag() const {
  RequestNode* head = m_pSession ? m_pSession->Front() : nullptr;
  // 0 stands for an empty queue as well as for a request tagged 0.
  return head ? head->tag : 0;
}

// ---- CDownloader ------------------------------------------------------------------------------

CDownloader::CDownloader() : m_pInstance(nullptr) {}
// Copies share one instance, and no destructor frees it; it lives until DestroyDownloadInstance is
// called through one of the handles.
CDownloader::CDownloader(const CDownloader& other) : IDownload(), m_pInstance(other.m_pInstance) {}
CDownloader& CDownloader::operator=(const CDownloader& other) {
  m_pInstance = other.m_pInstance;
  return *this;
}
CDownloader::~CDownloader() {}

int CDownloader::CreateDownloadInstance(host::Window* window, int timerId,
                                        IDownLoadObserver* observer) {
  DownloadInstance* instance = new (std::nothrow) DownloadInstance(window, timerId, observer);
  if (!instance) return 0;
  // Must be listed for DownloadTimerProc to find it.
  ListInstance(instance);
  m_pInstance = instance;
  return 1;
}

void CDownloader::DestroyDownloadInstance() {
  DownloadInstance* instance = m_pInstance;
  if (!instance) return;
  // Cleared before closing, so a call made on this handle by an event raised meanwhile finds no
  // instance.
  m_pInstance = nullptr;
  if (instance->OnWorkerThread()) {
    // From inside a header or data event: the worker stops at once and the next tick frees
    // the instance once the worker has ended.
    instance->m_bDestroyFromEvent = true;
    instance->CloseDownload();
    // Leaves the instance listed on purpose: the tick must still find it to finish the job.
    return;
  }
  instance->CloseDownload();
  UnlistInstance(instance);
  if (instance->RequestDestroy()) delete instance;
}

int CDownloader::InitDownload(IDownLoadObserver::TConnectType type, int n) {
  return m_pInstance ? m_pInstance->InitDownload(type, n) : 0;
}

int CDownloader::AddNewDownload(const char16_t* url, IDownLoadObserver::TDownloadType tag,
                                IDownLoadObserver::TDownloadMethod method, const char16_t* extra,
                                const char16_t* headers, const uint8_t* body, int bodyLength,
                                int rangeStart) {
  if (!m_pInstance) return 0;
  return m_pInstance->AddNewDownload(url, static_cast<int>(tag), static_cast<int>(method), extra,
                                     headers, body, bodyLength, rangeStart);
}

int CDownloader::CancelDownload() {
  DownloadInstance* instance = m_pInstance;
  if (!instance) return 0;
  // The dispatch depth is a plain int, so the worker's path does not touch it; there the cancel is
  // only marked.
  if (instance->OnWorkerThread()) return instance->CancelDownload();
  // Event 15 may destroy the instance: keep it alive until the call unwinds.
  instance->BeginDispatch();
  instance->CancelDownload();
  if (instance->EndDispatch()) delete instance;
  return 0;
}

int CDownloader::CloseDownload() { return m_pInstance ? m_pInstance->CloseDownload() : 0; }
int CDownloader::GetStatusCode() { return m_pInstance ? m_pInstance->GetStatusCode() : 0; }
void CDownloader::GetHeaderInfo(THeaderField field, char16_t* buffer, int length) {
  if (m_pInstance) m_pInstance->GetHeaderInfo(field, buffer, length);
}
void CDownloader::SetObserver(IDownLoadObserver* observer, int) {
  if (m_pInstance) m_pInstance->SetObserver(observer);
}
void CDownloader::SetCallbackFunction(DownloadCallback callback) {
  if (m_pInstance) m_pInstance->SetCallbackFunction(callback);
}
IDownLoadObserver::TConnectType CDownloader::GetConnectType() {
  return m_pInstance ? m_pInstance->GetConnectType() : static_cast<IDownLoadObserver::TConnectType>(0);
}
const char16_t* CDownloader::GetLastUrl() {
  return m_pInstance ? m_pInstance->GetLastUrl() : nullptr;
}
void CDownloader::SetDataHasError(int n) {
  if (m_pInstance) m_pInstance->SetDataHasError(n);
}
void CDownloader::SetUseMultiThread(int n) {
  if (m_pInstance) m_pInstance->SetUseMultiThread(n);
}

void CDownloader::SetUserAgent(const char16_t* text) {
  if (!text) return;
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  // An empty text still counts as a set agent and does not bring the built-in one back;
  // DeleteUserAgent does that.
  g_userAgent.assign(text, Length16(text));
  g_hasUserAgent = true;
}

void CDownloader::DeleteUserAgent() {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  g_userAgent.clear();
  g_hasUserAgent = false;
}

int CDownloader::CheckApn(int type) {
  // Types 1 and 2 lead to the same search, as CheckApnInternal ignores the value.
  if (type != 1 && type != 2) return 0;
  return CheckApnInternal(type);
}
