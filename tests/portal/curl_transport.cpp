// The libcurl transport of the channel tests (see curl_transport.h).
#include "curl_transport.h"

#include <curl/curl.h>
#include <strings.h>

#include <chrono>
#include <cstring>

#include "portal/portal_channel.h"
#include "portal/portal_support.h"

using portal_support::Utf16ToUtf8;
using portal_support::Utf8ToUtf16;

namespace {

// Text of nothing but blanks has no first position and gives an empty string. Otherwise both ends
// are kept: for " a b " the positions are 1 and 3, so three characters are taken.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  size_t e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// HTTP header names do not depend on case, so "set-cookie" has to match "Set-Cookie".
bool IEquals(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

// The worker starts in the body, when all members have been initialised, because it uses the mutex
// and the queue at once.
CurlTransport::CurlTransport(IDownLoadObserver* observer) : observer_(observer) {
  worker_ = std::thread([this] { Worker(); });
}

// Queued requests are dropped without an event. Setting cancel_ makes the progress callback abort
// a running transfer, so the join does not have to wait for its end. Until the join returns the
// worker may still call the observer, which must therefore be alive.
CurlTransport::~CurlTransport() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    cancel_ = true;
    queue_.clear();
  }
  cv_.notify_all();
  worker_.join();
}

// Only queues the request: 1 means accepted, 0 means that no event will follow. The outcome comes
// later through the observer.
int CurlTransport::AddNewDownload(const char16_t* url, IDownLoadObserver::TDownloadType tag,
                                  IDownLoadObserver::TDownloadMethod method, const char16_t*, const char16_t* headers,
                                  const uint8_t* body, int bodyLength, int) {
  if (!url) return 0;
  // The refusal is used up by one call. A call without a URL returns before this and leaves it
  // pending.
  if (refuseNext_) {
    refuseNext_ = false;
    return 0;
  }
  Node node;
  node.url = url;
  node.tag = tag;
  node.method = method;
  if (headers) node.headers = headers;
  // A method other than 0 makes a POST, even when there are no body bytes to send.
  node.hasBody = method != 0;
  if (body && bodyLength > 0) node.body.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(bodyLength));
  lastUrl_ = url;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(node));
  }
  cv_.notify_all();
  return 1;
}

// Drops the queue, waits until the worker has let go of its transfer, and then tells a single
// cancelled event on the calling thread, if there was anything to cancel.
int CurlTransport::CancelDownload() {
  int tag = 0;
  bool any;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    any = running_ || !queue_.empty();
    if (!queue_.empty()) tag = queue_.front().tag;
    cancel_ = true;
    queue_.clear();
    cv_.notify_all();
    // Wait for the worker to give up the running transfer.
    cv_.wait(lock, [&] { return !running_ || !finals_.empty(); });
    finals_.clear();
    running_ = false;
    cancel_ = false;
  }
  cv_.notify_all();
  // Told without the lock, since the observer may call back into this object and the mutex is not
  // recursive.
  if (any && observer_) observer_->OnDownloadEvent(IDownLoadObserver::EDl_Cancelled, nullptr, 0, tag, 0);
  return 0;
}

int CurlTransport::CloseDownload() { return 0; }

int CurlTransport::GetStatusCode() {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

// The buffer stays as it was for an unknown field or when the text and its terminator do not fit:
// 9 characters need a length of at least 10.
void CurlTransport::GetHeaderInfo(THeaderField field, char16_t* buffer, int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::u16string* text = field == EHeader_Location    ? &location_
                               : field == EHeader_SetCookie ? &setCookie_
                               : field == EHeader_EncodingType ? &encoding_
                                                              : nullptr;
  if (!text || !buffer || static_cast<int>(text->size()) >= length) return;
  std::memcpy(buffer, text->c_str(), (text->size() + 1) * sizeof(char16_t));
}

bool CurlTransport::RunUntilIdle(int timeoutMs) {
  // One deadline covers all events of this call; it is not extended after each of them.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Final f{};
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!cv_.wait_until(lock, until, [&] { return !finals_.empty() || (!running_ && queue_.empty()); })) {
        return false;
      }
      // With no final event waiting, the condition can only have ended because nothing is running
      // or queued.
      if (finals_.empty()) return true;
      f = finals_.front();
      finals_.pop_front();
      // The transfer is over before its final event is told: an observer may start (and cancel)
      // the next request from inside the event, as reply handlers do.
      running_ = false;
    }
    // Lets the worker take the next node, which it may do while the observer below is still
    // handling this event.
    cv_.notify_all();
    if (observer_) observer_->OnDownloadEvent(f.code, nullptr, 0, f.tag, f.extra);
  }
}

// Performs one node at a time. As running_ stays set until the final event is taken for delivery,
// the next transfer cannot start before that.
void CurlTransport::Worker() {
  for (;;) {
    Node node;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait(lock, [&] { return stop_ || (!running_ && !queue_.empty()); });
      if (stop_) return;
      node = queue_.front();
      queue_.pop_front();
      running_ = true;
    }
    // Runs without the lock, because the callbacks take it themselves and other threads must be
    // able to queue or cancel meanwhile.
    Perform(node);
  }
}

void CurlTransport::Perform(const Node& node) {
  // Shared by the callbacks through a plain pointer. It can live on the stack because
  // curl_easy_perform returns only when the transfer is over.
  struct State {
    CurlTransport* self;
    const Node* node;
    bool headersDone = false;
    long status = 0;
    long contentLength = 0;
    long received = 0;
  } st{this, &node};

  CURL* curl = curl_easy_init();
  std::string url = Utf16ToUtf8(node.url);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  // Keeps libcurl from using signals for its timeouts, which would not suit a transfer on a worker
  // thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Shorter than the default wait of RunUntilIdle, so a single server that hangs ends in a failure
  // event before that wait runs out.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 8000L);
  curl_slist* list = nullptr;
  list = curl_slist_append(list, "Accept: */*");
  list = curl_slist_append(list, "Encoding-Type: gzip");
  std::string headers = Utf16ToUtf8(node.headers);
  size_t pos = 0;
  // Splits at each line break and skips blank lines. For "A: 1\r\nB: 2" the first end is 4 and the
  // next start 6; the second line has no break and ends the loop.
  while (pos < headers.size()) {
    size_t end = headers.find("\r\n", pos);
    std::string line = headers.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!line.empty()) list = curl_slist_append(list, line.c_str());
    if (end == std::string::npos) break;
    pos = end + 2;
  }
  // A name without a value removes the header that libcurl may add to a POST, so no interim reply
  // is waited for.
  list = curl_slist_append(list, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  if (node.hasBody) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy these bytes, so the node must live until the transfer is over. The
    // size is given apart because the body may contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, node.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(node.body.size()));
  }
  // The plus sign turns the lambda into a plain function pointer, as the variadic curl_easy_setopt
  // needs. Returning anything but the full size would make libcurl abort.
  auto headerFn = +[](char* data, size_t size, size_t n, void* user) -> size_t {
    State* s = static_cast<State*>(user);
    std::string line(data, size * n);
    std::string t = Trim(line);
    // For "HTTP/1.0 200 OK" the number after the first space is 200.
    if (t.rfind("HTTP/", 0) == 0) {
      s->status = std::atol(t.substr(t.find(' ') + 1).c_str());
      return size * n;
    }
    size_t colon = t.find(':');
    IDownLoadObserver* obs = s->self->observer_;
    int tag = s->node->tag;
    // A blank line ends a header block. After a 1xx block the real one is still to come, so only a
    // later block publishes its status.
    if (t.empty()) {
      if (s->status >= 100 && s->status < 200) return size * n;
      s->headersDone = true;
      std::lock_guard<std::mutex> lock(s->self->mutex_);
      s->self->status_ = static_cast<int>(s->status);
      return size * n;
    }
    if (colon == std::string::npos) return size * n;
    std::string name = Trim(t.substr(0, colon));
    std::u16string value = Utf8ToUtf16(Trim(t.substr(colon + 1)));
    // Some events count the length in bytes and others in characters: "2016" is 8 in the first way
    // and 4 in the second.
    auto send = [&](int code, bool bytes) {
      if (obs) {
        obs->OnDownloadEvent(code, const_cast<char16_t*>(value.c_str()),
                             static_cast<int>(bytes ? value.size() * 2 : value.size()), tag, 0);
      }
    };
    // The value is stored before the event, so an observer can already fetch it with
    // GetHeaderInfo. The inner block gives the lock back first, as that call takes it.
    if (IEquals(name, "Set-Cookie")) {
      {
        std::lock_guard<std::mutex> lock(s->self->mutex_);
        s->self->setCookie_ = value;
      }
      send(IDownLoadObserver::EDl_SetCookie, false);
    } else if (IEquals(name, "Encoding-Type")) {
      {
        std::lock_guard<std::mutex> lock(s->self->mutex_);
        s->self->encoding_ = value;
      }
      send(IDownLoadObserver::EDl_EncodingType, false);
    } else if (IEquals(name, "result-code")) {
      send(IDownLoadObserver::EDl_ResultCode, true);
    } else if (IEquals(name, "TimeStamp")) {
      send(IDownLoadObserver::EDl_TimeStamp, true);
    } else if (IEquals(name, "Content-Type")) {
      send(IDownLoadObserver::EDl_ContentType, true);
    } else if (IEquals(name, "Request-URL")) {
      send(IDownLoadObserver::EDl_RequestUrl, true);
    } else if (IEquals(name, "Location")) {
      std::lock_guard<std::mutex> lock(s->self->mutex_);
      s->self->location_ = value;
    } else if (IEquals(name, "Content-Length")) {
      s->contentLength = std::atol(Trim(t.substr(colon + 1)).c_str());
    }
    return size * n;
  };
  // Passes the data on in pieces of at most 4096 bytes: 10000 bytes arrive as 4096, 4096 and 1808.
  auto writeFn = +[](char* data, size_t size, size_t n, void* user) -> size_t {
    State* s = static_cast<State*>(user);
    size_t total = size * n;
    for (size_t off = 0; off < total; off += 4096) {
      size_t chunk = total - off < 4096 ? total - off : 4096;
      if (s->self->observer_) {
        s->self->observer_->OnDownloadEvent(IDownLoadObserver::EDl_Data, data + off, static_cast<int>(chunk),
                                            s->node->tag, static_cast<int>(s->contentLength));
      }
    }
    s->received += static_cast<long>(total);
    return total;
  };
  // A result other than 0 aborts the transfer, which is how a cancel from another thread reaches
  // libcurl.
  auto progressFn = +[](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
    State* s = static_cast<State*>(user);
    std::lock_guard<std::mutex> lock(s->self->mutex_);
    return s->self->cancel_ ? 1 : 0;
  };
  {
    // Headers of the previous reply must not be taken for those of this one when it lacks them.
    std::lock_guard<std::mutex> lock(mutex_);
    location_.clear();
    setCookie_.clear();
    encoding_.clear();
  }
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, headerFn);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &st);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeFn);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &st);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressFn);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &st);
  // libcurl calls the progress callback only when this is 0; without it a cancel would go
  // unnoticed during a transfer.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);

  std::lock_guard<std::mutex> lock(mutex_);
  // A cancelled transfer leaves no final event, and clearing running_ here ends the wait in
  // CancelDownload.
  if (cancel_) {
    running_ = false;
  } else {
    // An HTTP error status still counts as finished, since libcurl reports success for it by
    // default. A failure is told apart by whether the reply's headers were complete.
    int code = rc == CURLE_OK ? IDownLoadObserver::EDl_Finished
               : st.headersDone ? IDownLoadObserver::EDl_TransferFailed
                                : IDownLoadObserver::EDl_SendFailed;
    finals_.push_back(Final{code, node.tag, static_cast<int>(st.contentLength)});
  }
  cv_.notify_all();
}

namespace {
IDownload* CreateCurl(host::Window*, IDownLoadObserver* observer, int) { return new CurlTransport(observer); }
// The cast is right only for transports made by CreateCurl, so both functions are registered as a
// pair.
void DestroyCurl(IDownload* transport) { delete static_cast<CurlTransport*>(transport); }
}  // namespace

void UseCurlTransportForChannels() { SetPortalTransportFactory(PortalTransportFactory{CreateCurl, DestroyCurl}); }
