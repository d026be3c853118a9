// The connection of a session, the state machine that starts each queued request and reports its
// outcome as an event, the stop of a running transfer and the closing of a session. All of it
// runs on the thread that owns the window; the worker hands its outcome over through the phase.
// The machine steps when something happens (a request is queued, the connection is noted, a
// worker ends: each posts a step to the window) and on the 100 ms tick, which stays the clock of
// the connect time-out. A step and a tick run the same code; time is measured, not counted.
#include <cstring>

#include "downloader/download_instance.h"
#include "host/messages.h"

namespace {

constexpr uint32_t kTickMs = 100;

}  // namespace

int DownloadInstance::OpenSession(int retry, int connectTimeout) {
  if (!m_pfnCallback.load() && !m_pObserver.load()) return 0;
  DownloadSession* session = new (std::nothrow) DownloadSession;
  if (!session) return 0;
  session->retry = retry;
  session->connectTimeout = connectTimeout;
  m_pSession = session;
  m_nReconnects = 0;
  m_nPhase = EPhase_Idle;
  m_nPrevConnStatus = 0;
  m_nPrevPhase = 0;
  if (EstablishConnection() < 0) {
    KillTimer();
    m_pSession = nullptr;
    delete session;
    return 0;
  }
  return 1;
}

void DownloadInstance::KillTimer() {
  if (m_nTimer) {
    host::KillTimer(m_hWnd, static_cast<host::TimerId>(m_nTimerId));
    m_nTimer = 0;
  }
}

void DownloadInstance::RestartTimer() {
  KillTimer();
  ResetElapsed();
  if (host::SetTimer(m_hWnd, static_cast<host::TimerId>(m_nTimerId), kTickMs, DownloadTimerProc))
    m_nTimer = 1;
}

int DownloadInstance::EstablishConnection() {
  SharedConnection& shared = Shared();
  if (shared.handle && IsDestinationConnected(shared.destination)) {
    shared.connected = 1;
    if (m_pSession) RestartTimer();
    return 0;
  }
  shared.connected = 0;
  if (shared.handle) {
    host::ConnMgrReleaseConnection(shared.handle, 0);
    shared.handle = 0;
  }
  if (!m_pSession) return 1;
  if (shared.destination.IsZero() && !CheckApnInternal(1)) return host::kHResultFail;

  KillTimer();
  host::ConnectionInfo info;
  info.size = sizeof(info);
  info.params = 1;         // destination network given
  info.flags = 1;          // HTTP proxy allowed
  info.priority = 0x2000;  // user background
  info.exclusive = 0;
  info.disabled = 0;
  info.destination = shared.destination;
  host::ConnectionHandle handle = 0;
  int32_t result = host::ConnMgrEstablishConnection(&info, &handle);
  shared.handle = handle;
  RestartTimer();
  return result;
}

void DownloadInstance::GiveUp() {
  m_bInTick = 0;
  CloseDownload();
}

void DownloadInstance::ResetElapsed() {
  m_nElapsed = 0;
  m_nElapsedFrom = host::GetTickCount();
}

void PostStepTo(host::Window* window, int timerId) {
  // Delivered as a tick of the instance's timer: dropped once the timer is killed, and a step that
  // finds nothing new to do changes nothing.
  host::PostMessage(window, host::WM_TIMER, static_cast<host::WPARAM>(timerId),
                    reinterpret_cast<host::LPARAM>(&DownloadTimerProc));
}

void DownloadInstance::PostStep() const { PostStepTo(m_hWnd, m_nTimerId); }

void DownloadInstance::OnTimer() {
  // Real time since the connection was requested or the request started, however often the
  // machine stepped in between (the tick's own period stretches on a busy loop).
  m_nElapsed = static_cast<int>(host::GetTickCount() - m_nElapsedFrom);
  if (!m_pSession) return;
  if (m_nStopFromEvent) return FinishStopFromEvent();
  if (m_bStop) return;
  m_bInTick = 1;
  DownloadSession* session = m_pSession;
  int tag = HeadTag();

  // Raises a connection event and tells whether the tick may still touch this session.
  auto raiseConnection = [&](int code) {
    Raise(code, nullptr, 0, tag, 0, true);
    return m_pSession == session;
  };

  if (!session->connected && m_nElapsed > session->connectTimeout) {
    if (raiseConnection(IDownLoadObserver::EDl_ConnectionFailed)) GiveUp();
    m_bInTick = 0;
    return;
  }

  uint32_t status = 0;
  host::ConnMgrConnectionStatus(Shared().handle, &status);
  bool same = status == m_nPrevConnStatus;
  int failure = 0;  // event that ends the session
  switch (status) {
    case host::kConnStatusConnected:
      if (!session->connected && !same) {
        Shared().connected = 1;
        session->connected = 1;
        if (!session->Empty()) {
          m_nPhase = EPhase_Start;
          PostStep();
        }
        m_bInTick = 0;
        return;
      }
      break;
    case host::kConnStatusDisconnected:
      if (!same) failure = IDownLoadObserver::EDl_ConnectionFailed;
      break;
    case host::kConnStatusConnectionFailed:
      failure = IDownLoadObserver::EDl_ConnectionFailed;
      break;
    case host::kConnStatusConnectionCanceled:
      failure = IDownLoadObserver::EDl_ConnectionUnavailable;
      break;
    case host::kConnStatusNoPathToDestination:
      KillTimer();
      if (m_nReconnects < 5 && session->retry == 1) {
        ++m_nReconnects;
        EstablishConnection();
      } else {
        failure = IDownLoadObserver::EDl_ConnectionFailed;
      }
      break;
    case host::kConnStatusWaitingConnection:
      break;
    case host::kConnStatusWaitingDisconnection:
      // The link is going down. The event is raised only while no request is queued: a request
      // that is running or waiting ends with its own final event, and a second, earlier one
      // would tell the caller it failed although it may still complete.
      if (!same && session->Empty()) {
        if (!raiseConnection(IDownLoadObserver::EDl_ConnectionFailed)) {
          m_bInTick = 0;
          return;
        }
      }
      break;
    case host::kConnStatusWaitingConnectionAbort:
      if (!same) failure = IDownLoadObserver::EDl_ConnectionFailed;
      break;
    default:
      if (status != 0 && !same && (status & 0x20))
        failure = IDownLoadObserver::EDl_ConnectionUnavailable;
      break;
  }
  if (failure) {
    if (raiseConnection(failure)) GiveUp();
    m_bInTick = 0;
    return;
  }

  m_nPrevConnStatus = status;
  // The phase this tick saw. The worker may store its outcome at any moment, so the phase is
  // remembered as seen here: a request that fails at once is still reported on the next tick.
  int seen = m_nPhase.load();
  // A stop marked from a worker's event comes before the outcome that worker left.
  if (m_nStopFromEvent) {
    m_bInTick = 0;
    return FinishStopFromEvent();
  }
  switch (seen) {
    case EPhase_Start:
      seen = EPhase_Running;
      ResetElapsed();
      session->running = 1;
      if (RequestNode* node = session->Front()) {
        m_nPhase = EPhase_Running;
        JoinWorker(CurrentTimeouts().stopMs);  // a leftover worker has ended already
        m_lastUrl = node->url;
        m_bHasLastUrl = true;
        if (!StartWorker(node)) m_nPhase = EPhase_SendFailed;
      }
      break;
    case EPhase_SendFailed:
      if (m_nPrevPhase != EPhase_SendFailed) return Report(IDownLoadObserver::EDl_SendFailed);
      break;
    case EPhase_TransferFailed:
      if (m_nPrevPhase != EPhase_TransferFailed)
        return Report(IDownLoadObserver::EDl_TransferFailed);
      break;
    case EPhase_ReadTimeout:
      return Report(IDownLoadObserver::EDl_ReadTimeout);
    case EPhase_Done:
      return Report(IDownLoadObserver::EDl_Finished);
    case EPhase_StepTimeout:
      // The worker has released its own handles; only its thread is left to join.
      return Report(IDownLoadObserver::EDl_StepTimeout);
    default:
      break;
  }
  m_nPrevPhase = seen;
  m_bInTick = 0;
}

// Reports the outcome of the head request and moves on to the next one or closes the session.
void DownloadInstance::Report(int code) {
  DownloadSession* session = m_pSession;
  JoinWorker(CurrentTimeouts().stopMs);
  m_nPhase = EPhase_Reported;
  session->running = 0;
  std::unique_ptr<RequestNode> node = session->PopFront();
  int extra = 0;
  if (code == IDownLoadObserver::EDl_Finished) {
    extra = ContentLengthExtra();
    m_bCancelAllowed = 0;
  }
  Raise(code, nullptr, 0, node->tag, extra, true);
  m_bCancelAllowed = 1;
  node.reset();

  session = m_pSession;  // the observer may have closed or replaced the session
  if (session && session->connected) {
    m_bInTick = 0;
    if (!session->Empty()) {
      m_nPhase = EPhase_Start;
      PostStep();
    } else {
      CloseDownload();
    }
    return;
  }
  m_nPrevPhase = m_nPhase;
  m_bInTick = 0;
}

void DownloadInstance::StopTransfers(int notify, size_t count) {
  // Stopping is for the window's thread: the worker marks its stops (MarkStopFromEvent).
  if (OnWorkerThread()) return;
  m_bStop = 1;
  if (m_bWorkerStarted) {
    WakeWorker();
    if (!JoinWorker(CurrentTimeouts().stopMs)) {
      // The worker ignored the stop. It cannot be killed safely: it is left to finish on its own
      // and leave, and the instance, which it still uses, is never freed.
      m_bWorkerStarted = false;
      m_bAbandoned = true;
      EndWorker();
    }
  }
  // The worker has ended: a stop it marked is the one done here.
  m_nStopFromEvent = EStopNone;
  m_bStop = 0;
  m_bInTick = 0;
  m_nPhase = EPhase_Idle;
  int tag = HeadTag();
  if (m_pSession) {
    m_pSession->running = 0;
    if (!m_bAbandoned) m_pSession->Drop(count);
    // Requests queued after a stop that a worker's event marked run on as usual.
    if (m_pSession->connected && !m_pSession->Empty()) {
      m_nPhase = EPhase_Start;
      PostStep();
    }
  }
  if (notify && m_pObserver.load())
    Raise(IDownLoadObserver::EDl_Cancelled, nullptr, 0, tag, 0, false);
}

void DownloadInstance::FinishStopFromEvent() {
  int kind = m_nStopFromEvent.load();
  size_t covers;
  {
    std::lock_guard<std::mutex> lock(m_pSession->queueMutex);
    covers = m_nStopCovers;
  }
  if (kind == EStopCancel) return StopTransfers(1, covers);
  StopTransfers(0, covers);
  // A close leaves no session unless a request was queued after it.
  if (m_pSession && m_pSession->Empty()) CloseSession();
}

void DownloadInstance::CloseSession() {
  KillTimer();
  m_nPhase = EPhase_Idle;
  StopTransfers(0);
  DownloadSession* session = m_pSession;
  m_pSession = nullptr;
  // An abandoned worker may still read its request: its session is left allocated.
  if (!m_bAbandoned) delete session;
}
