// The request channel's sending half: the sign-on gate, composing the URL and the header block,
// asking the response cache, handing the request to the transport and showing the wait message.
#include "portal/portal_channel.h"

#include "core/codecs.h"
#include "host/text.h"
#include "portal/portal_support.h"

using host::Utf8ToUtf16;

namespace {

const char16_t kClientAgent[] = u"PAGORO_Windowsmobile_WH_V1.50_110124/240*320/Quorl_KYT";
const char16_t kApiVersion[] = u"1.0.0";
const char16_t kContentType[] = u"application/xml";
const char16_t kCrLf[] = u"\r\n";

}  // namespace

CPortalChannel::CPortalChannel()
    : m_pListener(nullptr),
      m_pTransport(nullptr),
      m_pApp(nullptr),
      m_bShowProgress(1),
      m_nStateFlag(1),
      m_nWaitState(-1),
      m_bReportCancel(1),
      m_nResultCode(0),
      m_nRequestType(0) {}

namespace {

// One past the last byte a "Range: bytes=A-B" line among the headers asks for; 0 without one.
int64_t RangeEndOf(const std::u16string& headers) {
  static const std::u16string kRange = u"Range: bytes=";
  size_t at = headers.find(kRange);
  if (at == std::u16string::npos) return 0;
  at = headers.find(u'-', at + kRange.size());
  if (at == std::u16string::npos) return 0;
  int64_t last = 0;
  size_t i = at + 1;
  for (; i < headers.size() && headers[i] >= u'0' && headers[i] <= u'9' && last < (int64_t{1} << 40); ++i)
    last = last * 10 + (headers[i] - u'0');
  return i > at + 1 ? last + 1 : 0;
}

}  // namespace

CPortalChannel* CPortalChannel::Create(CPortalApp* app, int timerId, IPortalListener* listener, int showProgress) {
  CPortalChannel* channel = new (std::nothrow) CPortalChannel();
  if (!channel) return nullptr;
  channel->m_pApp = app;
  channel->m_pListener = listener;
  channel->m_bShowProgress = showProgress;
  // The transport: a download session of its own, driven by a timer with this id on the main window.
  // The channel keeps the worker's bytes under its own lock and hands pages only what the window's
  // thread delivers, so its events come on the thread that raises them.
  channel->m_pTransport = CreateDownloadSession(app ? app->GetMainWindow() : nullptr, channel,
                                                static_cast<host::TimerId>(timerId), EDeliver_AnyThread);
  return channel;
}

CPortalChannel::~CPortalChannel() {
  if (m_pTransport) {
    // The transport stops its transfers before it goes; no event reaches a listener from here on.
    m_pListener = nullptr;
    m_bReportCancel = 0;
    delete m_pTransport;
    m_pTransport = nullptr;
  }
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto& request : m_pending) CloseTarget(request.get());
  m_pending.clear();
}

std::u16string CPortalChannel::GetContentType() const { return m_pContentType; }

int CPortalChannel::PendingCount() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return static_cast<int>(m_pending.size());
}

void CPortalChannel::ResetReply() {
  // Replies of requests in flight are their own; what is reset here is the target that the cache
  // lookup prepared for the next request.
  if (!m_pTargetFile.empty()) {
    portal_support::DeleteFileAt(m_pTargetFile);
    m_pTargetFile.clear();
  }
}

void CPortalChannel::Cancel() {
  if (m_pTransport) m_pTransport->CancelDownload();
}

void CPortalChannel::Abandon() {
  m_pListener = nullptr;
  if (!m_pTransport) return;
  m_bReportCancel = 0;
  m_pTransport->CancelDownload();
  m_bReportCancel = 1;
  m_nRequestType = 0;
}

const char16_t* CPortalChannel::GetCancelLabel(int requestType) {
  switch (requestType) {
    case 59:
    case 60:
    case 61:
    case 62:
    case 68:
    case 82:
      return nullptr;
    default:
      return u"取消";
  }
}

int CPortalChannel::ComposeRequest(std::u16string* url, std::u16string* headers, const char16_t* action,
                                   const char16_t* query, int requestType, int hasBody, const tagRequestInfo* info) {
  url->clear();
  if (m_pApp && m_pApp->m_pPortalUrl) *url = m_pApp->m_pPortalUrl;
  if (query) *url += query;

  std::u16string& h = *headers;
  h.clear();
  h += u"Client-Agent:";
  h += kClientAgent;
  h += kCrLf;
  h += u"APIVersion:";
  h += kApiVersion;
  h += kCrLf;
  if (hasBody == 1) {
    h += u"Content-Type:";
    h += kContentType;
    h += kCrLf;
  }
  h += u"Action:";
  if (action) h += action;
  h += kCrLf;
  if (m_pApp) {
    std::u16string cookie = m_pApp->GetCookie();
    if (!cookie.empty()) {
      h += u"Cookie:" + cookie;
      h += kCrLf;
    }
    if (m_pApp->m_pUserId) {
      h += u"user-id:";
      h += m_pApp->m_pUserId;
      h += kCrLf;
    }
  }
  bool signOn = requestType == RT_REGISTER || requestType == RT_AUTHENTICATE;
  if (!signOn) {
    if (m_pApp && m_pApp->m_pClientHash) {
      h += u"ClientHash:";
      h += m_pApp->m_pClientHash;
      h += kCrLf;
    }
    if (info && info->extraHeaders) h += info->extraHeaders;
  }
  if (info && info->body) {
    h += u"Content-Length:" + Utf8ToUtf16(std::to_string(info->bodyLength));
    h += kCrLf;
  }
  return signOn ? 0 : 1;
}

int CPortalChannel::SendRequest(const char16_t* action, const char16_t* query, int hasBody, int requestType,
                                int allowCache, int store, const tagRequestInfo* info, int deleteStale,
                                int cacheMode) {
  // Sign-on gate: nothing but the two sign-on operations leaves before the user is signed in.
  if (requestType != RT_REGISTER && requestType != RT_AUTHENTICATE && !(m_pApp && m_pApp->IsLoggedIn())) {
    Deliver(EPortal_Cancelled, nullptr, 0, requestType, nullptr);
    return 0;
  }
  m_nResultCode = 0;
  m_nRequestType = requestType;
  if (!m_pTransport) {
    m_nRequestType = 0;
    return 0;
  }
  if (!info || info->cancelPending) {
    m_bReportCancel = 0;
    m_pTransport->CancelDownload();
    m_bReportCancel = 1;
  }
  ResetReply();

  int sent;
  if (action) {
    std::u16string url, headers;
    int storable = ComposeRequest(&url, &headers, action, query, requestType, hasBody, info);
    if (storable && LookupCache(store, url.c_str(), action, requestType, info, allowCache, deleteStale, cacheMode)) {
      if (m_pApp) m_pApp->ShowPopupIfEnabled();
      m_nRequestType = 0;
      return 1;
    }
    sent = Dispatch(url, requestType, hasBody, headers, info ? info->body : nullptr, info ? info->bodyLength : 0,
                    true);
  } else {
    if (!query) {
      m_nRequestType = 0;
      return 0;
    }
    std::u16string url = query;
    std::u16string headers;
    if (info && info->extraHeaders) {
      headers = info->extraHeaders;
    } else {
      // The last path segment goes out URL-encoded, unless it already carries a query or escapes.
      size_t slash = url.rfind(u'/');
      size_t start = slash == std::u16string::npos ? 0 : slash + 1;
      std::u16string segment = url.substr(start);
      if (!segment.empty() && segment.find(u'?') == std::u16string::npos &&
          segment.find(u'%') == std::u16string::npos) {
        char* encoded = UrlEncode(segment.c_str());
        if (encoded) url = url.substr(0, start) + Utf8ToUtf16(std::string(encoded));
        delete[] encoded;
      }
    }
    if (LookupCache(store, url.c_str(), nullptr, requestType, info, allowCache, deleteStale, cacheMode)) {
      m_nRequestType = 0;
      return 1;
    }
    sent = Dispatch(url, requestType, hasBody, headers, nullptr, 0, false);
  }
  if (!sent) return 0;

  if (!m_bShowProgress) return 1;
  m_nWaitState = 0;
  if (m_pApp && !m_pApp->ShowPopupIfEnabled()) {
    m_pApp->ShowMessage(this, u"信息", u"请稍候", nullptr, GetCancelLabel(requestType));
  }
  return 1;
}

int CPortalChannel::Dispatch(const std::u16string& url, int requestType, int method, const std::u16string& headers,
                             const uint8_t* body, int bodyLength, bool portalOp) {
  auto request = std::make_unique<PendingRequest>();
  request->requestType = requestType;
  request->portalOp = portalOp && IsPortalHost(url);
  request->showProgress = m_bShowProgress != 0;
  request->url = url;
  request->ceiling = portal_support::ReplyCeiling(requestType);
  request->rangeEnd = RangeEndOf(headers);
  request->targetFile = m_pTargetFile;
  m_pTargetFile.clear();
  if (!request->targetFile.empty()) {
    size_t n = request->targetFile.size();
    request->keepFile = !(n >= 4 && request->targetFile.compare(n - 4, 4, u".tmp") == 0);
  }
  PendingRequest* raw = request.get();
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pending.push_back(std::move(request));
  }
  // An empty address is accepted by the engine but never sent, so no event would end it: refused here.
  int ok = !url.empty() &&
           m_pTransport->AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(requestType),
                                        static_cast<IDownLoadObserver::TDownloadMethod>(method ? 1 : 0), nullptr,
                                        headers.empty() ? nullptr : headers.c_str(), body, body ? bodyLength : 0, 0);
  if (ok) return 1;

  // The transport refused the request: no event will follow, so the listener hears the failure now.
  std::unique_ptr<PendingRequest> refused;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
      if (it->get() == raw) {
        refused = std::move(*it);
        m_pending.erase(it);
        break;
      }
    }
  }
  if (refused && !refused->targetFile.empty() && !refused->keepFile) {
    portal_support::DeleteFileAt(refused->targetFile);
  }
  EndProgressFor(m_bShowProgress != 0, u"网络连接失败", 1);
  m_nRequestType = 0;
  Deliver(EPortal_Failed, nullptr, 0, requestType, nullptr);
  return 0;
}

bool CPortalChannel::IsPortalHost(const std::u16string& url) const {
  if (!m_pApp || !m_pApp->m_pPortalUrl) return false;
  // Scheme, host and port of the portal base address must match exactly.
  auto origin = [](const std::u16string& u) {
    size_t scheme = u.find(u"://");
    if (scheme == std::u16string::npos) return std::u16string();
    size_t end = u.find_first_of(u"/?#", scheme + 3);
    std::u16string o = u.substr(0, end);
    for (auto& c : o) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return o;
  };
  std::u16string portal = origin(m_pApp->m_pPortalUrl);
  return !portal.empty() && portal == origin(url);
}

void CPortalChannel::OnWaitDialogEvent(int result) {
  if (result == 2) {
    if (m_nWaitState == 0) Cancel();
  } else if (result == 4) {
    if (m_nWaitState == 0) {
      Cancel();
      if (m_pApp) {
        m_pApp->HideMessage();
        m_pApp->ShowMessage(nullptr, nullptr, u"由于网络繁忙,请求超时,请稍候重试!", u"确定", nullptr);
      }
    }
  }
  m_nWaitState = -1;
}

void CPortalChannel::Deliver(int event, const void* data, int length, int requestType, const char16_t* file) {
  if (m_pListener) m_pListener->OnPortalResponse(this, event, data, length, requestType, file);
}
