// The comic reading view's stream: byte ranges, waiting, fetch errors, the end rule of automatic play.
#include "pages/comic/comic_viewer.h"

#include <cstdio>

#include "pages/comic/comic_engine_proxy.h"
#include "platform/pal.h"

const char16_t kComicDataErrorText[] = u"数据错误";
const char16_t kComicNetworkErrorText[] = u"网络连接失败";

CComicStream::CComicStream(IComicViewHost* host, IComicRangeChannel* channel) : m_pHost(host), m_pChannel(channel) {}

void CComicStream::Attach(CComicEngineProxy* engine, int pageShownLatch) {
  m_pEngine = engine;
  m_bPageShownLatch = pageShownLatch;
  m_bRangeReplyDone = 0;
  m_bWaiting = 0;
  m_bAtEnd = m_nEndTicks = 0;
  m_nEngineError = 0;
  m_nFailedStart = m_nFailedEnd = -1;
  m_nFailures = 0;
}

void CComicStream::Detach(int cancel) {
  if (cancel && m_pEngine) CancelFetch();
  m_pEngine = nullptr;
  m_bWaiting = 0;
  m_bAutoPlay = 0;
}

void CComicStream::CancelFetch() {
  if (!m_pChannel) return;
  m_bCancelling = 1;
  m_pChannel->Cancel();
  m_bCancelling = 0;
  m_bRangeReplyDone = 1;
  m_bWaiting = 0;
}

void CComicStream::RequestByteRange(const char16_t* path, int pathLength, int start, int end, int notCurrent) {
  if (!m_pEngine) return;
  if (!path && pathLength == 0 && start == 0 && end == 0) {
    // The page the engine wants has no data yet (or its data came).
    if (m_bRangeReplyDone && m_bWaiting) {
      m_bWaiting = 0;
      m_pHost->RequestRepaint();
    } else if (!m_bRangeReplyDone && !notCurrent && !m_bWaiting) {
      m_bWaiting = 1;
      m_pHost->RequestRepaint();
    }
    return;
  }
  if (!m_pChannel || !path || end <= start) return;
  if (m_nFailures > 0 && start == m_nFailedStart && end == m_nFailedEnd) {
    // A range that failed is asked again only after its pause; meanwhile the engine hears "no data"
    // at once and asks again at a later tick.
    if (static_cast<int32_t>(PalGetTickCount() - m_nRetryAt) < 0) {
      if (!notCurrent && !m_bWaiting) {
        m_bWaiting = 1;
        m_pHost->RequestRepaint();
      }
      m_pEngine->SupplyPageData(0, nullptr, 0);
      return;
    }
  }
  if (m_bRangeChannelUsed) {
    const int latch = m_bPageShownLatch;
    m_bCancelling = 1;
    m_pChannel->Cancel();
    m_bCancelling = 0;
    m_bPageShownLatch = latch;
  }
  m_bWaiting = notCurrent ? 0 : 1;
  char line[64];
  std::snprintf(line, sizeof line, "Range: bytes=%d-%d\r\n", start, end - 1);
  std::u16string headers(line, line + std::char_traits<char>::length(line));
  std::u16string url(path, pathLength > 0 ? pathLength : std::char_traits<char16_t>::length(path));
  m_nRangeStart = start;
  m_nRangeEnd = end;
  m_bRangeReplyDone = 0;
  m_pChannel->SendRange(url.c_str(), headers.c_str());
  if (!notCurrent) m_pHost->RequestRepaint();
}

void CComicStream::DataError(const char16_t* text) {
  if (!m_bPageShownLatch) m_pHost->ShowFetchError(text);
  m_bPageShownLatch = 1;
}

void CComicStream::OnRangeReply(int event, const void* data, int length, int status) {
  m_bWaiting = 0;
  if (m_bCancelling || !m_pEngine) return;
  m_bRangeChannelUsed = 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (event == EComicFetch_Data) {
    // An error status carries an error page, never the bytes asked for.
    if (status >= 300) {
      bytes = nullptr;
      length = 0;
    }
    if (bytes && length > 0 && status == 200) {
      // The server ignored the range and sent the whole file: cut the asked bytes out of it.
      if (m_nRangeStart >= 0 && m_nRangeStart < length) {
        const int last = m_nRangeEnd < length ? m_nRangeEnd : length;
        bytes += m_nRangeStart;
        length = last - m_nRangeStart;
      } else {
        bytes = nullptr;
        length = 0;
      }
    }
    // A page answer shorter than its range lost bytes on the way; only the header range may run past
    // the end of a small file. A partial answer longer than its range is not the range asked.
    if (bytes && length > 0 &&
        ((m_nRangeStart > 0 && length < m_nRangeEnd - m_nRangeStart) || length > m_nRangeEnd - m_nRangeStart)) {
      bytes = nullptr;
      length = 0;
    }
    if (bytes && length > 0) {
      if (m_pEngine->SupplyPageData(0, bytes, length) != 1) {
        DataError(kComicDataErrorText);
        RangeFailed();
      } else if (m_nRangeStart == m_nFailedStart && m_nRangeEnd == m_nFailedEnd) {
        m_nFailures = 0;
      }
    } else {
      m_pEngine->SupplyPageData(0, nullptr, 0);
      m_bRangeReplyDone = 1;
      DataError(kComicDataErrorText);
      RangeFailed();
    }
  } else if (event == EComicFetch_Cancelled) {
    m_pEngine->SupplyPageData(0, nullptr, 0);
    m_bRangeReplyDone = 1;
  } else if (event == EComicFetch_Failed) {
    m_pEngine->SupplyPageData(0, nullptr, 0);
    m_bRangeReplyDone = 1;
    DataError(kComicNetworkErrorText);
    RangeFailed();
  }
  m_bRangeChannelUsed = 1;
}

void CComicStream::RangeFailed() {
  if (!m_pEngine) return;
  if (m_nRangeStart != m_nFailedStart || m_nRangeEnd != m_nFailedEnd) {
    m_nFailedStart = m_nRangeStart;
    m_nFailedEnd = m_nRangeEnd;
    m_nFailures = 0;
  }
  if (m_nFailures < 30) ++m_nFailures;
  uint32_t pause = kFirstRetryPauseMs;
  for (int i = 1; i < m_nFailures && pause < kLongestRetryPauseMs; ++i) pause *= 2;
  if (pause > kLongestRetryPauseMs) pause = kLongestRetryPauseMs;
  m_nRetryAt = PalGetTickCount() + pause;
}

void CComicStream::OnEngineError(int code) {
  // Closing here would free the engine that is calling us; the next draw does it.
  if (!m_nEngineError) m_nEngineError = code + 1;
  m_pHost->RequestRepaint();
}

void CComicStream::OnTransition(int state) {
  m_bTransitionRunning = state == 0 ? 1 : 0;
  if (state == 1 && m_bAutoPlay) m_pHost->RequestRepaint();
}

int CComicStream::BeforeDraw() {
  if (!m_nEngineError) return 0;
  const int code = m_nEngineError - 1;
  m_nEngineError = 0;
  m_pHost->CloseWithEngineError(code);
  return 1;
}

void CComicStream::AfterPaint() {
  if (!m_pEngine) return;
  // Once a page was shown, later fetch failures stay silent.
  if (!m_bPageShownLatch) m_bPageShownLatch = m_pEngine->IsPageReady() ? 1 : 0;
  if (!m_bAutoPlay) return;
  const int count = m_pEngine->GetPageCount();
  const int current = m_pEngine->GetCurrentPage();
  if (count > 0 && current == count - 1) {
    int panels = 0, panel = 0;
    m_pEngine->GetFrameInfo(&panels, &panel);
    if (panels == 0 || (panel == panels - 1 && !m_bTransitionRunning)) m_bAtEnd = 1;
  } else {
    m_bAtEnd = 0;
  }
  if (!m_bAtEnd) return;
  if (m_nEndTicks == 0) {
    m_pHost->StartEndTimer();
    m_nEndTicks = 1;
  } else if (m_nEndTicks == 1) {
    m_nEndTicks = 2;
  } else {
    m_bAutoPlay = 0;
    m_bAtEnd = 0;
    m_nEndTicks = 0;
    m_pHost->KillEndTimer();
    m_pHost->ShowEndMenu();
  }
}
