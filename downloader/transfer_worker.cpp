// The transfer worker: one thread per instance that sends each request over libcurl and reads the
// answer, raising the response header events and one data event per chunk of at most 4096 bytes,
// and leaving the outcome in the instance's phase for the tick. Also the URL split it connects by.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>

#include "downloader/curl_library.h"
#include "downloader/download_instance.h"

namespace {

using Clock = std::chrono::steady_clock;

// Header texts longer than this are treated as absent: they do not fit the query buffer.
constexpr size_t kHeaderQueryChars = 1024;

bool IsHostChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'-' || c == u'.' || c == u':';
}

char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Leading decimal digits as a number; 0 without any. Saturates instead of overflowing.
int64_t ParseDecimal(const std::u16string& text, size_t from = 0) {
  size_t i = from;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > (int64_t{1} << 53)) return int64_t{1} << 53;
  }
  return value;
}

// The libcurl of a transfer under way: RunTransfer opened it before anything else touches it.
const CurlLibrary& Lib() { return *Curl(); }

bool EqualsNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Characters a request target may carry as they are; the rest is percent-encoded.
bool IsPlainTargetByte(unsigned char c) {
  if (c <= 0x20 || c >= 0x7f) return false;
  return std::strchr("\"<>\\^`{|}", c) == nullptr;
}

// State of one transfer, shared by the worker loop and libcurl's callbacks on the same thread.
struct Transfer {
  DownloadInstance* self = nullptr;
  RequestNode* node = nullptr;
  std::vector<std::pair<std::string, std::string>> lines;
  int status = -1;
  bool headersDone = false;
  int abortPhase = 0;
  int64_t total = 0;
  int64_t ceiling = 0;
  int64_t uploaded = 0;
  Clock::time_point lastActivity;
};

}  // namespace

// ---- URL split ------------------------------------------------------------------------------

UrlParts SplitUrlParts(const std::u16string& url) {
  UrlParts parts;
  std::u16string folded(url);
  for (char16_t& c : folded) c = Fold(c);
  size_t start = 0;
  size_t colon = folded.find(u':');
  if (colon != std::u16string::npos) start = colon + 1;
  if (folded.compare(start, 2, u"//") == 0) start += 2;
  size_t end = start;
  std::u16string portText;
  if (start < folded.size() && folded[start] == u'[') {
    // An IPv6 literal: the address inside the brackets, then an optional ":port".
    size_t close = folded.find(u']', start);
    if (close == std::u16string::npos) return parts;
    std::u16string address = folded.substr(start + 1, close - start - 1);
    bool valid = !address.empty() && std::all_of(address.begin(), address.end(), [](char16_t c) {
      return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || c == u':' || c == u'.';
    });
    if (!valid) return parts;
    parts.host = address;
    end = close + 1;
    if (end < folded.size() && folded[end] == u':') {
      size_t digits = end + 1;
      while (digits < folded.size() && IsHostChar(folded[digits])) ++digits;
      portText = folded.substr(end, digits - end);
      end = digits;
    }
  } else {
    while (end < folded.size() && IsHostChar(folded[end])) ++end;
    parts.host = folded.substr(start, end - start);
    size_t portColon = parts.host.find(u':');
    if (portColon != std::u16string::npos) {
      portText = parts.host.substr(portColon);
      parts.host.resize(portColon);
    }
  }
  // The path follows the host's '/'; a query may follow the host directly and keeps its '?'.
  if (end < url.size()) parts.path = url[end] == u'?' ? url.substr(end) : url.substr(end + 1);
  if (!portText.empty()) {
    int64_t port = ParseDecimal(portText, 1);
    parts.port = port > INT_MAX ? INT_MAX : static_cast<int>(port);
    parts.explicitPort = true;
  }
  return parts;
}

void SplitUrl(const char16_t* url, char16_t* host, int hostLength, char16_t* path, int pathLength,
              int* port) {
  if (host && hostLength > 0) host[0] = 0;
  if (path && pathLength > 0) path[0] = 0;
  if (port) *port = 80;
  if (!url) return;
  UrlParts parts = SplitUrlParts(url);
  auto copy = [](const std::u16string& text, char16_t* out, int capacity) {
    if (!out || capacity <= 0) return;
    size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::copy(text.begin(), text.begin() + n, out);
    out[n] = 0;
  };
  copy(parts.host, host, hostLength);
  copy(parts.path, path, pathLength);
  if (port) *port = parts.port;
}

// The address libcurl is given: only http and https; false for any other scheme.
static bool BuildRequestUrl(const std::u16string& url, std::string* out) {
  std::string scheme = "http";
  size_t colon = url.find(u':');
  if (colon != std::u16string::npos) {
    std::string prefix;
    for (size_t i = 0; i < colon; ++i) prefix += static_cast<char>(Fold(url[i]) & 0x7f);
    bool schemeLike = !prefix.empty() && std::all_of(prefix.begin(), prefix.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
    if (schemeLike) {
      if (prefix != "http" && prefix != "https") return false;
      scheme = prefix;
    }
  }
  UrlParts parts = SplitUrlParts(url);
  if (parts.host.empty() || parts.port < 0 || parts.port > 65535) return false;
  std::string host = ToUtf8(parts.host);
  if (host.find(':') != std::string::npos) host = "[" + host + "]";  // an IPv6 literal
  std::string result = scheme + "://" + host;
  if (parts.explicitPort && parts.port != 0) result += ":" + std::to_string(parts.port);
  result += "/";
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : ToUtf8(parts.path)) {
    if (IsPlainTargetByte(c)) {
      result += static_cast<char>(c);
    } else {
      result += '%';
      result += kHex[c >> 4];
      result += kHex[c & 15];
    }
  }
  *out = std::move(result);
  return true;
}

// ---- worker thread ----------------------------------------------------------------------------

static void* WorkerTrampoline(void* instance) {
  static_cast<DownloadInstance*>(instance)->WorkerMain();
  return nullptr;
}

bool DownloadInstance::StartWorker(RequestNode* node) {
  // A worker that ignored a stop still owns the thread and its handles: the instance takes no
  // further transfer.
  if (m_bAbandoned) return false;
  {
    std::lock_guard<std::mutex> lock(m_workerMutex);
    m_pWorkerNode = node;
    m_bWorkerFinished = false;
    m_bWorkerPending = true;
  }
  host::BeginOutsideWork();
  if (!m_bWorkerThread) {
    if (pthread_create(&m_hWorker, nullptr, WorkerTrampoline, this) != 0) {
      {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_bWorkerPending = false;
        m_bWorkerFinished = true;
      }
      host::EndOutsideWork();
      return false;
    }
    m_bWorkerThread = true;
  }
  sem_post(&m_workerWake);
  m_bWorkerStarted = true;
  return true;
}

void DownloadInstance::WorkerMain() {
  for (;;) {
    // One post per request handed over and one for the end: a semaphore wakes the worker with
    // one system call and no lock to meet the tick on.
    while (sem_wait(&m_workerWake) != 0) {
    }
    RequestNode* node = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_workerMutex);
      if (!m_bWorkerPending) {
        if (m_bWorkerQuit) break;
        continue;
      }
      m_bWorkerPending = false;
      node = m_pWorkerNode;
    }
    MarkWorkerThread(this);
    int phase = RunTransfer(node);
    MarkWorkerThread(nullptr);
    m_nStep = EStep_None;
    m_nPhase = phase;
    {
      std::lock_guard<std::mutex> lock(m_workerMutex);
      m_bWorkerFinished = true;
    }
    m_workerDone.notify_all();
    // The window's loop reports the outcome now rather than on the next tick; by then the join
    // finds the request ended and does not wait. The instance stays until this thread is joined.
    PostStepTo(m_hWnd, m_nTimerId);
    host::EndOutsideWork();
  }
  if (m_pMulti && m_pEasy) Lib().MultiRemoveHandle(static_cast<CURLM*>(m_pMulti), static_cast<CURL*>(m_pEasy));
  if (m_pEasy) Lib().EasyCleanup(static_cast<CURL*>(m_pEasy));
  if (m_pMulti) Lib().MultiCleanup(static_cast<CURLM*>(m_pMulti));
  m_pEasy = m_pMulti = nullptr;
}

bool DownloadInstance::JoinWorker(uint32_t waitMs) {
  if (!m_bWorkerStarted) return true;
  // Usually the worker has ended already (its step brought the tick here): no need to meet it on
  // its lock, which it takes again to wait for the next request.
  if (m_bWorkerFinished.load(std::memory_order_acquire)) {
    m_bWorkerStarted = false;
    return true;
  }
  {
    std::unique_lock<std::mutex> lock(m_workerMutex);
    if (!m_workerDone.wait_for(lock, std::chrono::milliseconds(waitMs),
                               [this] { return m_bWorkerFinished.load(); }))
      return false;
  }
  m_bWorkerStarted = false;
  return true;
}

void DownloadInstance::EndWorker() {
  if (!m_bWorkerThread) return;
  {
    std::lock_guard<std::mutex> lock(m_workerMutex);
    m_bWorkerQuit = true;
  }
  sem_post(&m_workerWake);
  if (m_bAbandoned) {
    // Still inside a transfer that ignored its stop: it leaves on its own once that ends.
    pthread_detach(m_hWorker);
  } else {
    pthread_join(m_hWorker, nullptr);
  }
  m_bWorkerThread = false;
}

void DownloadInstance::WakeWorker() {
  std::lock_guard<std::mutex> lock(m_workerMutex);
  if (m_pWakeHandle) Lib().MultiWakeup(static_cast<CURLM*>(m_pWakeHandle));
}

// ---- response headers ---------------------------------------------------------------------------

namespace {

const std::string* FindHeader(const Transfer& t, const char* name) {
  for (const auto& line : t.lines)
    if (EqualsNoCase(line.first, name)) return &line.second;
  return nullptr;
}

// The header as UTF-16 text, or false when it is absent or too long for the query buffer.
bool HeaderText(const Transfer& t, const char* name, std::u16string* text) {
  const std::string* value = FindHeader(t, name);
  if (!value) return false;
  std::u16string wide = FromHeaderBytes(value->data(), value->size());
  if (wide.size() >= kHeaderQueryChars) return false;
  *text = std::move(wide);
  return true;
}

void ReadResponseHeaders(DownloadInstance* self, Transfer& t) {
  int tag = t.node->tag;
  std::u16string location, cookie, encoding, text;
  bool hasCookie = HeaderText(t, "Set-Cookie", &cookie);
  bool hasEncoding = HeaderText(t, "Encoding-Type", &encoding);
  int64_t contentLength = 0;
  if (HeaderText(t, "Content-Length", &text)) contentLength = ParseDecimal(text);
  {
    std::lock_guard<std::mutex> lock(self->m_responseMutex);
    self->m_szLocation.clear();
    if (t.status >= 0) self->m_nStatusCode = t.status;
    if (self->m_nStatusCode >= 300 && self->m_nStatusCode <= 399 &&
        HeaderText(t, "Location", &location))
      self->m_szLocation = location;
    self->m_setCookie = cookie;
    self->m_bHasSetCookie = hasCookie;
    self->m_encodingType = encoding;
    self->m_bHasEncodingType = hasEncoding;
    self->m_nContentLength = contentLength;
  }
  auto chars = [](const std::u16string& s) { return static_cast<int>(s.size()); };
  auto bytes = [](const std::u16string& s) { return static_cast<int>(s.size() * 2); };
  if (hasCookie)
    self->Raise(IDownLoadObserver::EDl_SetCookie, &cookie[0], chars(cookie), tag, 0, true);
  if (hasEncoding)
    self->Raise(IDownLoadObserver::EDl_EncodingType, &encoding[0], chars(encoding), tag, 0, false);
  if (HeaderText(t, "result-code", &text))
    self->Raise(IDownLoadObserver::EDl_ResultCode, &text[0], bytes(text), tag, 0, false);
  if (HeaderText(t, "TimeStamp", &text))
    self->Raise(IDownLoadObserver::EDl_TimeStamp, &text[0], bytes(text), tag, 0, false);
  if (HeaderText(t, "Request-URL", &text))
    self->Raise(IDownLoadObserver::EDl_RequestUrl, &text[0], bytes(text), tag, 0, false);
  if (HeaderText(t, "Content-Type", &text))
    self->Raise(IDownLoadObserver::EDl_ContentType, &text[0], bytes(text), tag, 0, false);
  if (contentLength != 0) {
    int extra = static_cast<int>(std::min<int64_t>(contentLength, INT_MAX));
    self->Raise(IDownLoadObserver::EDl_ContentLength, nullptr, 0, tag, extra, true);
  }
}

size_t OnHeaderLine(char* buffer, size_t size, size_t count, void* data) {
  Transfer& t = *static_cast<Transfer*>(data);
  DownloadInstance* self = t.self;
  size_t length = size * count;
  t.lastActivity = Clock::now();
  if (self->m_bStop) {
    t.abortPhase = EPhase_Stopped;
    return 0;
  }
  if (t.headersDone) return length;  // trailers: not read
  std::string line(buffer, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.compare(0, 5, "HTTP/") == 0) {
    // A status line starts a new header block (after an interim 1xx one, say).
    t.lines.clear();
    t.status = -1;
    size_t space = line.find(' ');
    if (space != std::string::npos) {
      int code = 0, digits = 0;
      for (size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 3;
           ++i, ++digits)
        code = code * 10 + (line[i] - '0');
      if (digits == 3) t.status = code;
    }
    return length;
  }
  if (line.empty()) {
    if (t.status >= 100 && t.status <= 199) {
      t.lines.clear();
      return length;
    }
    t.headersDone = true;
    self->m_nStep = EStep_Read;
    ReadResponseHeaders(self, t);
    if (self->m_bStop) {
      t.abortPhase = EPhase_Stopped;
      return 0;
    }
    if (self->m_bDataHasError.exchange(0)) {
      t.abortPhase = EPhase_SendFailed;
      return 0;
    }
    int64_t announced;
    {
      std::lock_guard<std::mutex> lock(self->m_responseMutex);
      announced = self->m_nContentLength;
    }
    // A body announced larger than any answer may be is not read at all.
    if (announced > t.ceiling) {
      t.abortPhase = EPhase_TransferFailed;
      return 0;
    }
    return length;
  }
  size_t colon = line.find(':');
  if (colon == std::string::npos) return length;
  size_t valueStart = colon + 1;
  while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t'))
    ++valueStart;
  size_t valueEnd = line.size();
  while (valueEnd > valueStart && (line[valueEnd - 1] == ' ' || line[valueEnd - 1] == '\t'))
    --valueEnd;
  t.lines.emplace_back(line.substr(0, colon), line.substr(valueStart, valueEnd - valueStart));
  return length;
}

size_t OnBodyData(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  DownloadInstance* self = t.self;
  size_t length = size * count;
  t.lastActivity = Clock::now();
  int extra = self->ContentLengthExtra();
  for (size_t offset = 0; offset < length;) {
    if (self->m_bStop) {
      t.abortPhase = EPhase_Stopped;
      return 0;
    }
    size_t n = std::min(length - offset, sizeof(self->m_readBuffer));
    std::memcpy(self->m_readBuffer, data + offset, n);
    offset += n;
    t.total += static_cast<int64_t>(n);
    // Without a length (or with a lying one) the body is counted as it arrives.
    if (t.total > t.ceiling) {
      t.abortPhase = EPhase_TransferFailed;
      return 0;
    }
    IDownLoadObserver* observer = self->m_pObserver.load();
    if (observer)
      observer->OnDownloadEvent(IDownLoadObserver::EDl_Data, self->m_readBuffer,
                                static_cast<int>(n), t.node->tag, extra);
    if (self->m_bDataHasError.exchange(0)) {
      t.abortPhase = EPhase_TransferFailed;
      return 0;
    }
  }
  return length;
}

int OnConnected(void* user, char*, char*, int, int) {
  Transfer& t = *static_cast<Transfer*>(user);
  t.lastActivity = Clock::now();
  t.self->m_nStep = EStep_Request;
  return CURL_PREREQFUNC_OK;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
  Transfer& t = *static_cast<Transfer*>(user);
  if (ulnow != t.uploaded) {
    t.uploaded = ulnow;
    t.lastActivity = Clock::now();
  }
  return 0;
}

}  // namespace

// ---- the transfer -------------------------------------------------------------------------------

int DownloadInstance::RunTransfer(RequestNode* node) {
  if (m_bStop) return EPhase_Stopped;
  std::string url;
  if (!BuildRequestUrl(node->url, &url)) return EPhase_SendFailed;
  // libcurl is opened here, on the worker, by the first request of the process: loading it and the
  // libraries it brings takes a good part of a second's tenth, which the window's thread would spend
  // before its first frames. Curl() opens it once for all workers; without it nothing can be sent.
  if (!Curl()) return EPhase_SendFailed;
  TimeoutSettings timeouts = CurrentTimeouts();

  // The handles live as long as the worker: each request starts from a reset easy handle on the
  // same multi handle, which keeps the connection cache and resolved names.
  if (!m_pMulti) m_pMulti = Lib().MultiInit();
  if (!m_pEasy) m_pEasy = Lib().EasyInit();
  else Lib().EasyReset(static_cast<CURL*>(m_pEasy));
  CURL* easy = static_cast<CURL*>(m_pEasy);
  CURLM* multi = static_cast<CURLM*>(m_pMulti);
  if (!easy || !multi) return EPhase_SendFailed;

  Transfer t;
  t.self = this;
  t.node = node;
  t.ceiling = CurrentBodyCeiling();
  t.lastActivity = Clock::now();

  // Header block: the library's own lines, then the caller's.
  curl_slist* headers = nullptr;
  bool callerContentType = false;
  auto add = [&headers](const std::string& line) {
    curl_slist* grown = Lib().SlistAppend(headers, line.c_str());
    if (grown) headers = grown;
  };
  add("Accept: */*");
  add("Encoding-Type: gzip");
  add("Pragma: no-cache");
  std::string block = ToUtf8(node->headers);
  for (size_t pos = 0; pos < block.size();) {
    size_t end = block.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = block.size();
    std::string line = block.substr(pos, end - pos);
    if (!line.empty()) {
      size_t colon = line.find(':');
      if (colon != std::string::npos && EqualsNoCase(line.substr(0, colon), "Content-Type"))
        callerContentType = true;
      add(line);
    }
    pos = end + 1;
  }
  add("Expect:");
  bool post = node->verb == "POST";
  if (post && !callerContentType) add("Content-Type:");

  std::string proxy;
  if (!node->proxyHost.empty())
    proxy = "http://" + ToUtf8(node->proxyHost) + ":" +
            (node->proxyPort.empty() ? std::string("80") : ToUtf8(node->proxyPort));
  std::string agent = ToUtf8(node->userAgent);

  Lib().EasySetopt(easy, CURLOPT_URL, url.c_str());
  Lib().EasySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  Lib().EasySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  Lib().EasySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  Lib().EasySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  Lib().EasySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  Lib().EasySetopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  Lib().EasySetopt(easy, CURLOPT_NOSIGNAL, 1L);
  Lib().EasySetopt(easy, CURLOPT_PROXY, proxy.c_str());  // "" also ignores proxy variables
  Lib().EasySetopt(easy, CURLOPT_USERAGENT, agent.c_str());
  Lib().EasySetopt(easy, CURLOPT_HTTPHEADER, headers);
  Lib().EasySetopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  Lib().EasySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.stepMs));
  Lib().EasySetopt(easy, CURLOPT_BUFFERSIZE, 65536L);
  Lib().EasySetopt(easy, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  Lib().EasySetopt(easy, CURLOPT_HEADERDATA, &t);
  Lib().EasySetopt(easy, CURLOPT_WRITEFUNCTION, OnBodyData);
  Lib().EasySetopt(easy, CURLOPT_WRITEDATA, &t);
  Lib().EasySetopt(easy, CURLOPT_PREREQFUNCTION, OnConnected);
  Lib().EasySetopt(easy, CURLOPT_PREREQDATA, &t);
  Lib().EasySetopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
  Lib().EasySetopt(easy, CURLOPT_XFERINFODATA, &t);
  Lib().EasySetopt(easy, CURLOPT_NOPROGRESS, 0L);
  if (post) {
    Lib().EasySetopt(easy, CURLOPT_POST, 1L);
    Lib().EasySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(node->bodyLength));
    Lib().EasySetopt(easy, CURLOPT_POSTFIELDS, node->body.data());
  } else {
    Lib().EasySetopt(easy, CURLOPT_HTTPGET, 1L);
  }

  m_nStep = EStep_Connect;
  Lib().MultiAddHandle(multi, easy);
  {
    std::lock_guard<std::mutex> lock(m_workerMutex);
    m_pWakeHandle = multi;
  }

  int phase = 0;
  const auto stepLimit = std::chrono::milliseconds(timeouts.stepMs);
  const auto readLimit = std::chrono::milliseconds(timeouts.readMs);
  while (!phase) {
    if (m_bStop) {
      phase = EPhase_Stopped;
      break;
    }
    int running = 0;
    Lib().MultiPerform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = Lib().MultiInfoRead(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURLcode result = message->data.result;
      if (t.abortPhase) {
        phase = t.abortPhase;
      } else if (result == CURLE_OK) {
        int64_t expected;
        {
          std::lock_guard<std::mutex> lock(m_responseMutex);
          expected = m_nContentLength;
        }
        // A status that carries no body (1xx, 204, 304) expects none, whatever length it names.
        if (t.status == 204 || t.status == 304 || (t.status >= 100 && t.status <= 199))
          expected = 0;
        if (!t.headersDone) phase = EPhase_SendFailed;
        else if (expected != 0 && expected != t.total) phase = EPhase_TransferFailed;
        else phase = EPhase_Done;
      } else if (result == CURLE_OPERATION_TIMEDOUT) {
        phase = t.headersDone ? EPhase_ReadTimeout : EPhase_StepTimeout;
      } else {
        phase = t.headersDone ? EPhase_TransferFailed : EPhase_SendFailed;
      }
    }
    if (phase) break;
    if (t.abortPhase) {
      phase = t.abortPhase;
      break;
    }
    auto limit = t.headersDone ? readLimit : stepLimit;
    auto idle = Clock::now() - t.lastActivity;
    if (idle >= limit) {
      phase = t.headersDone ? EPhase_ReadTimeout : EPhase_StepTimeout;
      break;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - idle).count() + 1;
    Lib().MultiPoll(multi, nullptr, 0, static_cast<int>(std::min<long long>(left, 100)), nullptr);
  }

  {
    std::lock_guard<std::mutex> lock(m_workerMutex);
    m_pWakeHandle = nullptr;
  }
  Lib().MultiRemoveHandle(multi, easy);
  Lib().EasySetopt(easy, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  Lib().SlistFreeAll(headers);
  return phase;
}
