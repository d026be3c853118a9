// The streaming side of the comic reading view: the engine's byte-range requests become Range requests
// on the fetch channel, the replies go back into the engine, the waiting animation follows the missing
// page, a failed fetch is reported once until a page was shown (and asked again after a growing
// pause, the comic staying open), and automatic play ends with the end
// menu on the third draw after the last panel. An engine error is recorded and acted on at the next
// draw, never from inside the engine's own call.
#pragma once
#include <cstdint>
#include <string>

#include "comic/comic_observer.h"

class CComicEngineProxy;

// What the stream needs of the fetch channel: a ranged GET of a full URL, and a cancel.
class IComicRangeChannel {
 public:
  virtual ~IComicRangeChannel() = default;
  virtual int SendRange(const char16_t* url, const char16_t* headers) = 0;
  virtual void Cancel() = 0;
};

// What the stream asks of the page that hosts it.
class IComicViewHost {
 public:
  virtual ~IComicViewHost() = default;
  virtual void RequestRepaint() = 0;
  virtual void ShowFetchError(const char16_t* text) = 0;
  virtual void StartEndTimer() = 0;
  virtual void KillEndTimer() = 0;
  virtual void ShowEndMenu() = 0;
  // The engine failed with the code: the host shows its message and leaves the comic.
  virtual void CloseWithEngineError(int code) = 0;
  virtual int IsSoundEnabled() { return 1; }
  virtual int IsVibrationEnabled() { return 1; }
};

// Reply events of the fetch channel.
enum TComicFetchEvent { EComicFetch_Data = 13, EComicFetch_Cancelled = 15, EComicFetch_Failed = 16 };

class CComicStream : public IComicEngineObserver {
 public:
  CComicStream(IComicViewHost* host, IComicRangeChannel* channel);

  void Attach(CComicEngineProxy* engine, int pageShownLatch);
  // Forgets the engine; cancel 0 leaves the fetch channel's request in flight (a bookmark on its way).
  void Detach(int cancel = 1);
  // Cancels the request in flight; the cancel the channel reports for it is not taken as a reply.
  void CancelFetch();

  // The engine's requests.
  void RequestByteRange(const char16_t* path, int pathLength, int start, int end, int notCurrent) override;
  int IsSoundEnabled() override { return m_pHost->IsSoundEnabled(); }
  int IsVibrationEnabled() override { return m_pHost->IsVibrationEnabled(); }
  void RequestRepaint() override { m_pHost->RequestRepaint(); }
  void OnEngineError(int code) override;
  void OnTransition(int state) override;

  // A reply of the fetch channel: status is the HTTP status (0 when unknown). A 200 answer to a Range
  // request carries the whole file, from which the asked range is cut.
  void OnRangeReply(int event, const void* data, int length, int status);

  // Called at each draw after the engine painted (the end rule) and before it (a pending error).
  // Returns 1 when the stream closed the view for an engine error.
  int BeforeDraw();
  void AfterPaint();

  void SetAutoPlay(int on) {
    m_bAutoPlay = on;
    if (!on) m_bAtEnd = m_nEndTicks = 0;
  }
  int IsAutoPlay() const { return m_bAutoPlay; }
  int IsTransitionRunning() const { return m_bTransitionRunning; }
  void ClearAtEnd() { m_bAtEnd = 0; }
  void SetWaiting(int on) { m_bWaiting = on; }
  int IsWaiting() const { return m_bWaiting; }
  int PageShownLatch() const { return m_bPageShownLatch; }
  void SetPageShownLatch(int v) { m_bPageShownLatch = v; }
  // The pause before the first retry of a failed range; it doubles with each failure of the same
  // range, up to the longest pause.
  enum { kFirstRetryPauseMs = 500, kLongestRetryPauseMs = 16000 };
  int RangeFailures() const { return m_nFailures; }

 private:
  void DataError(const char16_t* text);

  IComicViewHost* m_pHost;
  IComicRangeChannel* m_pChannel;
  CComicEngineProxy* m_pEngine = nullptr;
  int m_bRangeReplyDone = 0;
  int m_bRangeChannelUsed = 0;
  int m_bCancelling = 0;
  int m_bWaiting = 0;
  int m_bPageShownLatch = 0;
  int m_nRangeStart = 0, m_nRangeEnd = 0;
  int m_bAutoPlay = 0;
  int m_bAtEnd = 0;
  int m_nEndTicks = 0;
  int m_bTransitionRunning = 0;
  int m_nEngineError = 0;
  // A range that failed: asked again after a pause that doubles with each failure (the comic stays
  // open and keeps asking; only the first failure before a page was shown is told).
  int m_nFailedStart = -1, m_nFailedEnd = -1;
  int m_nFailures = 0;
  uint32_t m_nRetryAt = 0;
  void RangeFailed();
};
