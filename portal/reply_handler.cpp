// The request channel's receiving half: collects each request's reply in memory or in its target
// file, keeps the service headers, follows redirections, inflates gzip bodies, checks the result code
// against the table and ends every request with exactly one reply event for the listener.
#include "core/xml_document.h"
#include "platform/pal.h"
#include "portal/portal_channel.h"
#include "portal/portal_support.h"

using namespace portal_support;

namespace {

const int kMaxRedirects = 5;

// _wtoi of a header text given with its size in bytes.
int HeaderNumber(const void* data, int byteLength) {
  const char16_t* text = static_cast<const char16_t*>(data);
  int n = byteLength / 2;
  int i = 0;
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  while (i < n && text[i] >= u'0' && text[i] <= u'9') {
    value = value * 10 + (text[i++] - u'0');
    if (value > 0x7fffffff) value = 0x7fffffff;
  }
  return static_cast<int>(negative ? -value : value);
}

int TextLength(const void* data, int length) {
  const char16_t* text = static_cast<const char16_t*>(data);
  int n = 0;
  while (n < length && text[n]) ++n;
  return n;
}

bool PassCode(int code, int requestType) {
  if (code == 0 || code == 2016 || code == 2022 || code == 6406) return true;
  return code == 2017 && (requestType == 60 || requestType == 68 || requestType == 95);
}

// What a ranged reply keeps in memory: the range's end and room for gzip framing of that much.
int64_t RangeKeep(int64_t rangeEnd) { return rangeEnd + rangeEnd / 64 + 64; }

bool EqualsGzip(const char16_t* text) {
  const char16_t* want = u"gzip";
  for (int i = 0; i < 4; ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != want[i]) return false;
  }
  return text[4] == 0;
}

}  // namespace

std::unique_ptr<CPortalChannel::PendingRequest> CPortalChannel::TakeHead() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_pending.empty()) return nullptr;
  std::unique_ptr<PendingRequest> head = std::move(m_pending.front());
  m_pending.pop_front();
  return head;
}

void CPortalChannel::CloseTarget(PendingRequest* request) {
  if (request && request->file) {
    PalCloseFile(request->file);
    request->file = nullptr;
  }
}

int CPortalChannel::DropPending() {
  std::deque<std::unique_ptr<PendingRequest>> dropped;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    dropped.swap(m_pending);
  }
  for (auto& request : dropped) {
    CloseTarget(request.get());
    if (!request->targetFile.empty()) DeleteFileAt(request->targetFile);
  }
  return dropped.empty() ? 0 : dropped.front()->requestType;
}

void CPortalChannel::EndProgress(const char16_t* text, int failed) { EndProgressFor(m_bShowProgress != 0, text, failed); }

void CPortalChannel::EndProgressFor(bool showProgress, const char16_t*, int failed) {
  if (!failed || !showProgress) return;
  m_nWaitState = 1;
  if (m_pApp) {
    m_pApp->HideMessage();
    m_pApp->ShowMessage(nullptr, nullptr, u"网络连接失败", u"确定", nullptr);
  }
}

void CPortalChannel::ShowResultCode(int code) {
  if (!m_pApp) return;
  if (code == 0) {
    m_pApp->ShowMessage(nullptr, nullptr, u"服务器错误", u"确定", nullptr);
    return;
  }
  int mode = 1;
  const char16_t* text = GetResultMessage(code, &mode);
  if (mode == 2) {
    m_pApp->ShowMessage(nullptr, nullptr, text, u"确定", nullptr);
  } else {
    m_pApp->ShowTimedMessage(nullptr, text, nullptr, nullptr, 3000);
  }
}

void CPortalChannel::DeliverFailure(int requestType) {
  m_nRequestType = 0;
  Deliver(EPortal_Failed, nullptr, 0, requestType, nullptr);
}

void CPortalChannel::OnDownloadEvent(int code, void* data, int length, int tag, int extra) {
  switch (code) {
    case 2:
    case 4:
    case 7:
    case 8:
    case 11:
    case 12:
    case 16: {
      std::unique_ptr<PendingRequest> request = TakeHead();
      m_bReplyUnusable = 0;
      bool showProgress = request ? request->showProgress : m_bShowProgress != 0;
      int requestType = request ? request->requestType : tag;
      if (request) {
        CloseTarget(request.get());
        if (!request->targetFile.empty()) DeleteFileAt(request->targetFile);
      }
      if (code == 2 || code == 4) {
        // A lost connection closes the engine's session: the requests queued behind the head are
        // dropped there without events of their own, so their records go too.
        DropPending();
      }
      EndProgressFor(showProgress, u"网络连接失败", 1);
      DeliverFailure(requestType);
      if (m_pApp) m_pApp->PostRedraw();
      return;
    }
    case 6: {
      // An announced body larger than the reply may be is not read at all.
      bool refuse = false;
      {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_pending.empty()) {
          PendingRequest* head = m_pending.front().get();
          if (extra > head->ceiling) refuse = head->tooLarge = true;
        }
      }
      if (refuse && m_pTransport) m_pTransport->SetDataHasError(1);
      if (m_pApp) m_pApp->PostRedraw();
      return;
    }
    case 10: {
      if (!data || length <= 0) return;
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_pending.empty()) return;
      PendingRequest* head = m_pending.front().get();
      if (head->tooLarge) return;
      head->received += length;
      if (head->received > head->ceiling) {
        // Counted as the bytes arrive, with or without a length: past the ceiling nothing more is
        // kept and the transfer ends as a failure, which removes the partial file.
        head->tooLarge = true;
        head->reply.clear();
        head->reply.shrink_to_fit();
        if (m_pTransport) m_pTransport->SetDataHasError(1);
        return;
      }
      const uint8_t* bytes = static_cast<const uint8_t*>(data);
      if (head->targetFile.empty()) {
        // A ranged reply is bounded by the range asked: a whole file sent instead is kept only up to
        // the range's end (with room for a compressed body's framing); the rest is never needed.
        size_t take = static_cast<size_t>(length);
        if (head->rangeEnd > 0) {
          const size_t keep = static_cast<size_t>(RangeKeep(head->rangeEnd));
          const size_t have = head->reply.size();
          take = have >= keep ? 0 : (keep - have < take ? keep - have : take);
        }
        head->reply.insert(head->reply.end(), bytes, bytes + take);
        return;
      }
      if (!head->file && !head->writeFailed) {
        head->file = PalOpenFile(head->targetFile.c_str(), 1, 1);
        if (!head->file) head->writeFailed = true;
      }
      if (head->file && !PalWriteFileAt(head->file, bytes, length, -1, 0, 0)) head->writeFailed = true;
      return;
    }
    case 15: {
      int headType = DropPending();
      if (m_bReportCancel == 1) {
        int requestType = headType ? headType : tag;
        m_nRequestType = 0;
        Deliver(EPortal_Cancelled, nullptr, 0, requestType, nullptr);
      }
      if (m_pApp) m_pApp->PostRedraw();
      return;
    }
    case 17: {
      // The session cookie is taken only from portal operations answered by the portal host.
      if (!data || !m_pApp) return;
      bool fromPortal;
      {
        std::lock_guard<std::mutex> lock(m_lock);
        fromPortal = !m_pending.empty() && m_pending.front()->portalOp;
      }
      int n = TextLength(data, length);
      // A value holding CR, LF or another control character would add headers to every later
      // request: it is not taken.
      if (fromPortal && IsHeaderSafe(static_cast<const char16_t*>(data), static_cast<size_t>(n))) {
        m_pApp->SetCookie(static_cast<const char16_t*>(data), n);
      }
      return;
    }
    case 20: {
      if (!data) return;
      std::lock_guard<std::mutex> lock(m_lock);
      if (!m_pending.empty()) m_pending.front()->resultCode = HeaderNumber(data, length);
      return;
    }
    case 21:
      if (data && m_pApp) m_pApp->SetServerTime(static_cast<const char16_t*>(data), TextLength(data, length / 2));
      return;
    case 22: {
      if (!data) return;
      std::lock_guard<std::mutex> lock(m_lock);
      if (!m_pending.empty()) {
        m_pending.front()->contentType.assign(static_cast<const char16_t*>(data), TextLength(data, length / 2));
      }
      return;
    }
    case 23: {
      if (!data || !m_pApp) return;
      bool fromPortal;
      {
        std::lock_guard<std::mutex> lock(m_lock);
        fromPortal = !m_pending.empty() && m_pending.front()->portalOp;
      }
      if (fromPortal) m_pApp->SetRequestUrl(static_cast<const char16_t*>(data), TextLength(data, length / 2));
      return;
    }
    case 13:
      Finished(TakeHead());
      if (m_pApp) m_pApp->PostRedraw();
      return;
    default:
      return;
  }
}

void CPortalChannel::Finished(std::unique_ptr<PendingRequest> request) {
  if (!request || !m_pTransport) return;
  CloseTarget(request.get());
  m_nResultCode = request->resultCode;
  m_bReplyUnusable = 0;
  m_pContentType = request->contentType;
  const int requestType = request->requestType;
  const bool fileReply = !request->targetFile.empty();
  bool deleteTarget = fileReply && !request->keepFile;
  bool deliveredFile = false;
  int status = m_pTransport->GetStatusCode();

  if (status >= 300 && status <= 399) {
    char16_t location[1024] = {0};
    m_pTransport->GetHeaderInfo(IDownload::EHeader_Location, location, 1024);
    // Redirections are followed a bounded number of times, so a loop of them ends as a failure.
    if (location[0] && request->redirects < kMaxRedirects) {
      // The request goes on at the new address with the same listener and type; its reply still
      // lands in the same target file.
      auto next = std::make_unique<PendingRequest>();
      next->requestType = requestType;
      next->showProgress = request->showProgress;
      next->keepFile = request->keepFile;
      next->url = location;
      next->targetFile = request->targetFile;
      next->redirects = request->redirects + 1;
      next->ceiling = request->ceiling;
      if (fileReply) DeleteFileAt(next->targetFile);
      {
        std::lock_guard<std::mutex> lock(m_lock);
        m_pending.push_back(std::move(next));
      }
      if (m_pTransport->AddNewDownload(location, static_cast<IDownLoadObserver::TDownloadType>(requestType),
                                       IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0)) {
        return;
      }
      std::lock_guard<std::mutex> lock(m_lock);
      if (!m_pending.empty()) m_pending.pop_back();
    }
    EndProgressFor(request->showProgress, u"服务器错误", 1);
    DeliverFailure(requestType);
  } else if (status != 200 && status != 206) {
    if (status == 401) m_nResultCode = 401;
    if (request->showProgress && m_nResultCode != 0) {
      ShowResultCode(m_nResultCode);
    } else {
      EndProgressFor(request->showProgress, u"服务器错误", 1);
    }
    DeliverFailure(requestType);
  } else {
    const int code = m_nResultCode;
    const bool pass = PassCode(code, requestType);
    bool failed = false;
    if (request->showProgress) {
      m_nWaitState = -1;
      if (m_pApp && !m_pApp->IsTimedMessageShown()) m_pApp->HideMessage();
      if (!pass) {
        ShowResultCode(code);
        DeliverFailure(requestType);
        failed = true;
      }
    }
    char16_t encoding[260] = {0};
    m_pTransport->GetHeaderInfo(IDownload::EHeader_EncodingType, encoding, 260);
    const bool gzip = EqualsGzip(encoding);
    if (!failed && (request->writeFailed || request->tooLarge)) {
      EndProgressFor(request->showProgress, u"服务器错误", 1);
      DeliverFailure(requestType);
      failed = true;
    }
    if (!failed && fileReply) {
      // A reply whose code is not let through is never kept as a stored reply: it would be served as
      // a fresh success later.
      std::u16string finalName = request->targetFile;
      if (pass && !request->keepFile) {
        std::u16string stripped = finalName.substr(0, finalName.size() - 4);
        if (MoveFileOver(finalName, stripped)) {
          finalName = stripped;
          deleteTarget = false;
        }
      }
      std::vector<uint8_t> bytes;
      bool haveData = false;
      bool inflateFailed = false;
      if (gzip) {
        std::vector<uint8_t> inflated;
        if (ReadFileBytes(finalName, &bytes) &&
            GzipInflate(bytes.data(), bytes.size(), &inflated, request->ceiling)) {
          PalWriteFile(finalName.c_str(), inflated.data(), static_cast<int>(inflated.size()), 0, 0, 0);
          bytes.swap(inflated);
          haveData = true;
        } else {
          inflateFailed = true;
        }
      }
      // A stored portal answer that is not a document at all is not kept either.
      bool unreadable = false;
      if (!inflateFailed && code == 0 && requestType < RT_RANGE_DOWNLOAD && requestType != RT_GET_RESOURCES) {
        if (!haveData) haveData = ReadFileBytes(finalName, &bytes);
        CXmlDocument document;
        unreadable = !haveData || bytes.empty() || !document.LoadBytes(bytes.data(), bytes.size(), 1);
      }
      m_nRequestType = 0;
      if (inflateFailed || unreadable) {
        // A stored reply that cannot be inflated or read would be served as a fresh one later: it
        // goes, and the request has failed.
        DeleteFileAt(finalName);
        deleteTarget = false;
        m_bReplyUnusable = unreadable ? 1 : 0;
        EndProgressFor(request->showProgress, u"服务器错误", 1);
        DeliverFailure(requestType);
      } else if (m_pListener) {
        if (requestType >= 91 && requestType <= 94) {
          Deliver(EPortal_Reply, nullptr, 0, requestType, finalName.c_str());
        } else {
          // An order prompt (2016) is delivered with its bytes, then not kept.
          if (!haveData && (code == 0 || code == 2016)) haveData = ReadFileBytes(finalName, &bytes);
          if (code == 2016) DeleteFileAt(finalName);
          if (haveData) bytes.push_back(0);
          Deliver(EPortal_Reply, haveData ? bytes.data() : nullptr,
                  haveData ? static_cast<int>(bytes.size() - 1) : 0, requestType, finalName.c_str());
        }
        deliveredFile = true;
        m_nStateFlag = 0;
      }
    } else if (!failed) {
      m_nRequestType = 0;
      if (m_pListener) {
        if (gzip) {
          std::vector<uint8_t> inflated;
          // A ranged body inflates to the range at most, any other to the reply's ceiling.
          const int64_t bound =
              request->rangeEnd > 0 && request->rangeEnd < request->ceiling ? request->rangeEnd : request->ceiling;
          if (GzipInflate(request->reply.data(), request->reply.size(), &inflated, bound)) {
            inflated.push_back(0);
            Deliver(EPortal_Reply, inflated.data(), static_cast<int>(inflated.size() - 1), requestType, nullptr);
          } else {
            // A body that cannot be inflated is a failed request, not a silent one.
            EndProgressFor(request->showProgress, u"服务器错误", 1);
            DeliverFailure(requestType);
          }
        } else {
          request->reply.push_back(0);
          Deliver(EPortal_Reply, request->reply.data(), static_cast<int>(request->reply.size() - 1), requestType,
                  nullptr);
        }
      }
    }
  }
  if (deleteTarget) DeleteFileAt(request->targetFile);
  if (!deliveredFile) m_nStateFlag = 1;
}
