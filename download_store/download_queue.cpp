// The download queue: starting, pausing and switching transfers, and every transfer event of the
// downloader, so that the book file never holds bytes its task file does not account for.
#include "download_store/download_queue.h"

#include <cstring>

#include "download_store/store_files.h"
#include "platform/pal.h"

namespace {

// An absolute http or https address (the scheme compared without regard to case).
bool IsWebAddress(const char16_t* url) {
  auto starts = [url](const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
      char16_t c = url[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      if (c != static_cast<char16_t>(prefix[i])) return false;
    }
    return true;
  };
  return starts("http://") || starts("https://");
}

}  // namespace

CDownloadQueue::CDownloadQueue(const char16_t* dataFolder, IDownloadListHost* host, IDownload* session)
    : CDownloadTaskList(dataFolder, host), m_pSession(session) {}

CDownloadQueue::~CDownloadQueue() {
  if (m_pSession) {
    bool stopped = StoreStopped();
    if (!stopped && m_bRunning) m_pSession->CancelDownload();
    m_pSession->SetObserver(nullptr);
    if (stopped) m_pSession->CancelDownload();
  }
}

int CDownloadQueue::IsRunning() {
  Lock lock(m_lock);
  return m_bRunning;
}

int CDownloadQueue::RunningIndex() {
  Lock lock(m_lock);
  return m_nRunningIndex;
}

int CDownloadQueue::Speed() {
  Lock lock(m_lock);
  return m_nSpeed;
}

tagDownloadTask* CDownloadQueue::Running() {
  if (m_nRunningIndex < 0 || m_nRunningIndex >= static_cast<int>(m_tasks.size())) return nullptr;
  return m_tasks[static_cast<size_t>(m_nRunningIndex)];
}

void CDownloadQueue::CancelRunning(Lock& lock) {
  if (!m_pSession) return;
  // The downloader reports the cancel (and the flush of the buffered bytes) synchronously and may
  // wait for its worker, which may be waiting for the lock: let it go meanwhile.
  lock.unlock();
  m_pSession->CancelDownload();
  lock.lock();
  CloseBook(true);
}

void CDownloadQueue::AddTask(tagDownloadTask* task, int atFront) {
  if (task->state == ETask_Complete) {
    FreeDownloadTask(task, 1);
    return;
  }
  task->state = ETask_Paused;
  CDownloadTaskList::AddTask(task, atFront);
}

int CDownloadQueue::FindTask(const tagDownloadRequest* request, int* state, int* index) {
  CDownloadedBooksList* books = CDownloadedBooksList::Instance();
  if (books && books->FindTask(request, state, index) == 0) {
    if (state) *state = ETask_Complete;
    return 0;
  }
  return CDownloadTaskList::FindTask(request, state, index);
}

void CDownloadQueue::AfterAddRequest() {
  UpdateButtons();
  ++m_nGeneration;
  if (m_pHost) m_pHost->RequestRefresh(0);
}

void CDownloadQueue::StartTask(Lock& /*lock*/, int i) {
  if (m_tasks.empty() || StoreStopped()) return;
  tagDownloadTask* t = (i >= 0 && i < static_cast<int>(m_tasks.size())) ? m_tasks[static_cast<size_t>(i)] : nullptr;
  CloseBook(true);
  if (t && t->filePath && *t->filePath) {
    if (!PalPathExists(t->filePath)) {
      std::u16string books = BooksFolder();
      std::u16string lowerPath(t->filePath), lowerBooks(books);
      for (char16_t& c : lowerPath) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
      for (char16_t& c : lowerBooks) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
      if (lowerPath.find(lowerBooks) != std::u16string::npos) {
        t->state = ETask_Failed;
        m_nAckReason = EAckReason_Failed;
        SendDownloadAck(t, 1);
        WriteTaskFile(*t);
        ShowMessage(u"下载失败,请稍后重试", u"存储空间不足", u"确定", nullptr);
        return;
      }
      // The file lay on the other storage: start over in the current books folder.
      std::u16string path = books + u"\\" + (t->taskId ? t->taskId : u"") + u".kyt";
      SetTaskText(&t->filePath, path.c_str());
      ForgetBody(t);
      StoreCreateEmpty(path.c_str(), EStore_BookCreate);
    }
    // The resume continues exactly where the book file and its task file agree: bytes written after
    // the task file was last recorded (a crash between the two) are cut, and a file shorter than the
    // recorded offset (its last blocks never reached the disk) is taken at its real length.
    if (t->downloadedSize < 0) t->downloadedSize = 0;
    int64_t real = PalGetFileSize(t->filePath);
    if (real < t->downloadedSize) {
      t->downloadedSize = static_cast<int>(real);
    } else if (real > t->downloadedSize && !StoreTruncate(t->filePath, t->downloadedSize)) {
      ForgetBody(t);
      StoreCreateEmpty(t->filePath, EStore_BookCreate);
    }
    t->state = ETask_Downloading;
    WriteTaskFile(*t);
    m_bRunning = 1;
    m_nRunningIndex = i;
    m_nSpeed = kSpeedUnknown;
    m_nStartTick = PalGetTickCount();
    m_nLastTick = m_nStartTick;
    m_szFilePath = t->filePath;
    m_nRangeStart = t->downloadedSize;
    m_bHeadersSeen = false;
    m_nExpectedEnd = -1;
    m_nRedirects = 0;
    m_encodingType.clear();
    if (m_pSession) {
      m_pSession->AddNewDownload(t->url ? t->url : u"", static_cast<IDownLoadObserver::TDownloadType>(kTag),
                                 IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, t->downloadedSize);
    }
    return;
  }
  if (t) {
    t->state = ETask_Failed;
    m_nAckReason = EAckReason_Failed;
    SendDownloadAck(t, 1);
    WriteTaskFile(*t);
  }
  ShowMessage(u"下载失败,请稍后重试", u"存储空间不足", u"确定", nullptr);
}

void CDownloadQueue::StartNext(Lock& lock) {
  if (m_bRunning) return;
  for (int i = static_cast<int>(m_tasks.size()) - 1; i >= 0; --i) {
    if (m_tasks[static_cast<size_t>(i)]->state == ETask_Waiting) {
      StartTask(lock, i);
      return;
    }
  }
  m_bRunning = 0;
  m_nRunningIndex = -1;
}

void CDownloadQueue::OpenTask(Lock& lock, tagDownloadTask* t) {
  if (t->state == ETask_Complete) {
    HandOver(t);
    m_bRunning = 0;
    StartNext(lock);
    if (!m_bRunning && CDownloadedBooksList::Instance()) Host([this] { m_pHost->ShowDownloadedBooks(0); });
  } else {
    CDownloadTaskList::OpenTask(lock, t);
  }
  UpdateButtons();
}

void CDownloadQueue::HandOver(tagDownloadTask* t) {
  int i = IndexOf(t);
  CDownloadedBooksList* books = CDownloadedBooksList::Instance();
  if (books) {
    tagDownloadTask* copy = NewDownloadTask();
    if (copy) {
      *copy = *t;  // the strings now belong to the copy
      std::memset(t, 0, sizeof *t);
      books->TakeFinished(copy);
    } else {
      FreeDownloadTask(t, 0);
    }
  } else {
    FreeDownloadTask(t, 0);
  }
  if (i >= 0) m_tasks.erase(m_tasks.begin() + i);
  if (m_nRunningIndex == i) {
    m_nRunningIndex = -1;
  } else if (m_nRunningIndex > i && i >= 0) {
    --m_nRunningIndex;
  }
  if (m_nSelected >= static_cast<int>(m_tasks.size())) m_nSelected = static_cast<int>(m_tasks.size()) - 1;
  delete t;
}

void CDownloadQueue::PauseOrResumeAll(int pause) {
  RunDeferred();
  Lock lock(m_lock);
  if (pause == 0) {
    for (size_t i = 0; i < m_tasks.size(); ++i) {
      tagDownloadTask* t = m_tasks[i];
      if (t->state == ETask_Complete || t->state == ETask_Downloading) continue;
      if (m_bRunning) {
        t->state = ETask_Waiting;
      } else {
        StartTask(lock, static_cast<int>(i));
      }
    }
  } else if (pause == 1 && m_bRunning) {
    m_bRunning = 0;
    for (tagDownloadTask* t : m_tasks) {
      if (t->state == ETask_Downloading || t->state == ETask_Waiting) t->state = ETask_Paused;
    }
    CancelRunning(lock);
  }
  UpdateButtons();
  ++m_nGeneration;
  if (m_pHost) m_pHost->RequestRefresh(0);
}

void CDownloadQueue::UpdateButtons() {
  int active = 0;
  int others = 0;
  for (tagDownloadTask* t : m_tasks) {
    if (t->state == ETask_Waiting || t->state == ETask_Downloading) {
      ++active;
    } else {
      ++others;
    }
  }
  int start = 0, pauseAll = 0;
  if (m_tasks.empty()) {
  } else if (others == 0) {
    pauseAll = 1;
  } else if (active == 0) {
    start = 1;
  } else {
    start = pauseAll = 1;
  }
  Host([this, start, pauseAll] { m_pHost->SetQueueButtons(start, pauseAll); });
}

void CDownloadQueue::FailTask(tagDownloadTask* t) {
  t->state = ETask_Failed;
  m_nAckReason = EAckReason_Failed;
  SendDownloadAck(t, 1);
  WriteTaskFile(*t);
}

void CDownloadQueue::ForgetBody(tagDownloadTask* t) {
  CloseBook(false);
  t->downloadedSize = 0;
  // Whatever comes next says again how it is encoded.
  if (t->packedBody && t->unpackedSize > 0) t->totalSize = t->unpackedSize;
  t->packedBody = 0;
  t->unpackedSize = 0;
}

void CDownloadQueue::FailTransfer(Lock& lock, tagDownloadTask* t, bool keepBytes) {
  CloseBook(true);
  if (!keepBytes) {
    StoreTruncate(m_szFilePath.c_str(), 0);
    ForgetBody(t);
  }
  FailTask(t);
  m_bRunning = 0;
  StartNext(lock);
}

bool CDownloadQueue::WriteOut(tagDownloadTask* t, const uint8_t* data, int length) {
  if (length <= 0) return true;
  if (!m_book.IsOpen() && !OpenBook(t)) return false;
  if (!m_book.Append(data, length)) return StoreStopped();
  t->downloadedSize += length;
  if (t->downloadedSize - m_nSynced >= m_nCheckpointBytes || PalGetTickCount() - m_nCheckpointTick >= kCheckpointMs) {
    return Checkpoint(t);
  }
  return true;
}

bool CDownloadQueue::Checkpoint(tagDownloadTask* t) {
  if (!m_book.IsOpen() && !OpenBook(t)) return StoreStopped();
  // The bytes are on the disk before the task file counts them: a power cut never leaves a task
  // file that accounts for bytes the book lost.
  if (m_book.Gone() || !m_book.Sync()) return StoreStopped();
  m_nSynced = t->downloadedSize;
  m_nCheckpointTick = PalGetTickCount();
  WriteTaskFile(*t);
  return true;
}

void CDownloadQueue::OnWriteFailed(tagDownloadTask* t, bool stopTransfer) {
  // Nothing that is not on the disk is counted; the resume asks for it again.
  CloseBook(false);
  if (t) t->state = ETask_Failed;
  m_nAckReason = EAckReason_Failed;
  if (t) {
    SendDownloadAck(t, 1);
    WriteTaskFile(*t);
  }
  m_bRunning = 0;
  m_writeBuffer.clear();
  m_bHaveBuffer = false;
  m_nPrompt = ETaskPrompt_WriteFailed;
  ShowMessage(u"下载失败,请稍后重试", u"存储空间不足", u"确定", nullptr);
  if (stopTransfer && m_pSession) m_pSession->SetDataHasError(1);
}

void CDownloadQueue::OnDownloadEvent(int code, void* data, int length, int tag, int extra) {
  if (StoreStopped()) return;
  RunDeferred();
  Lock lock(m_lock);
  if (StoreStopped()) return;
  switch (code) {
    case EDl_ConnectionFailed:
    case EDl_ConnectionUnavailable:
    case EDl_SendFailed:
    case EDl_StepTimeout:
    case EDl_TransferFailed:
    case EDl_ReadTimeout:
    case 16:
      OnError(lock);
      break;
    case EDl_ContentLength:
      OnHeaders(lock, extra);
      break;
    case EDl_Data:
      if (!data || length <= 0) return;
      OnData(static_cast<const uint8_t*>(data), length);
      break;
    case EDl_Finished:
      if (tag != kTag) return;
      OnFinished(lock);
      break;
    case EDl_Cancelled:
      OnCancelled();
      break;
    case EDl_EncodingType:
      if (data && length > 0) {
        const char16_t* text = static_cast<const char16_t*>(data);
        m_encodingType.clear();
        for (int i = 0; i < length && text[i]; ++i) m_encodingType.push_back(static_cast<char>(text[i] & 0x7F));
      }
      return;
    default:
      return;
  }
  ++m_nGeneration;
  if (m_pHost) m_pHost->RequestRefresh(code == EDl_Data ? 1 : 0);
}

void CDownloadQueue::OnError(Lock& lock) {
  tagDownloadTask* t = Running();
  if (!t) {
    m_bRunning = 0;
    StartNext(lock);
    UpdateButtons();
    return;
  }
  // Buffered bytes were never counted: the resume fetches them again. Those written are kept.
  m_writeBuffer.clear();
  m_bHaveBuffer = false;
  CloseBook(true);
  if (IsWhole(t)) {
    // Every byte arrived (or the server said there are no more): the download is complete. The task
    // file is written once the book is typed, so it never records a complete task of the wrong kind.
    Complete(lock, t, 0);
  } else {
    FailTask(t);
    m_bRunning = 0;
    StartNext(lock);
  }
  UpdateButtons();
}

bool CDownloadQueue::IsWhole(const tagDownloadTask* t) {
  return t->totalSize > 0 && t->downloadedSize == t->totalSize && PalPathExists(t->filePath) &&
         PalGetFileSize(t->filePath) == t->totalSize;
}

void CDownloadQueue::Complete(Lock& lock, tagDownloadTask* t, int addElapsed) {
  int written = t->downloadedSize;
  CloseBook(true);
  if (t->downloadedSize != written) {
    OnWriteFailed(t, false);
    return;
  }
  if (t->packedBody) {
    int unpacked = UnpackBook(t);
    if (unpacked == 0) {
      // No whole gzip member, or not the stated book: nothing of it can be trusted.
      FailTransfer(lock, t, false);
      return;
    }
    if (unpacked < 0) {
      OnFinishFailed(lock, t);
      return;
    }
  }
  t->state = ETask_Complete;
  SendDownloadAck(t, addElapsed);
  t->elapsedSeconds = 0;
  FinishDownload(lock, t);
}

bool CDownloadQueue::CheckStatus(Lock& lock, tagDownloadTask* t, int status, bool finished) {
  if (status < 400) return true;
  if (status == 416) {
    // Nothing past the asked start: when that start is the whole book's size and the file holds it
    // all, the book is complete (a crash after its last block); otherwise the stored part does not
    // belong to what the server has, and the next start begins again from the first byte.
    if (m_nRangeStart > 0 && m_nRangeStart == t->totalSize && IsWhole(t)) {
      if (finished) {
        Complete(lock, t, 1);
      } else if (m_pSession) {
        m_pSession->SetDataHasError(1);  // the error event that follows completes it
      }
      return false;
    }
    ForgetBody(t);
    StoreTruncate(m_szFilePath.c_str(), 0);
  }
  FailTask(t);
  m_bRunning = 0;
  if (finished) {
    StartNext(lock);
  } else if (m_pSession) {
    m_pSession->SetDataHasError(1);
  }
  return false;
}

void CDownloadQueue::OnHeaders(Lock& lock, int contentLength) {
  tagDownloadTask* t = Running();
  if (!m_pSession) return;
  if (!t) {
    m_pSession->SetDataHasError(1);
    return;
  }
  m_bHeadersSeen = true;
  int status = m_pSession->GetStatusCode();
  if (!CheckStatus(lock, t, status, false)) return;
  bool redirect = status >= 300 && status <= 399;
  // A ranged request answered with the whole body: the stored part is replaced, never extended.
  if (status == 200 && m_nRangeStart > 0) {
    m_nRangeStart = 0;
    ForgetBody(t);
    if (!StoreTruncate(m_szFilePath.c_str(), 0)) {
      OnWriteFailed(t);
      return;
    }
    WriteTaskFile(*t);
  }
  if (!redirect) {
    m_nExpectedEnd = contentLength > 0 ? static_cast<int64_t>(m_nRangeStart) + contentLength : -1;
    char16_t encoding[260] = {0};
    m_pSession->GetHeaderInfo(IDownload::EHeader_EncodingType, encoding, 260);
    m_encodingType.clear();
    for (int i = 0; encoding[i]; ++i) m_encodingType.push_back(static_cast<char>(encoding[i] & 0x7F));
    bool gzip = m_encodingType.size() == 4 && (m_encodingType[0] | 0x20) == 'g' && (m_encodingType[1] | 0x20) == 'z' &&
                (m_encodingType[2] | 0x20) == 'i' && (m_encodingType[3] | 0x20) == 'p';
    // A packed body: the file holds the packed bytes until the end, so they are its total (the
    // stated size is the unpacked book's). The task file says so before it counts any of them, so
    // that the book is unpacked however the transfer ends, after a restart too. A resumed answer
    // continues the body as it began, whatever it says of its encoding.
    if (m_nRangeStart == 0 && gzip != (t->packedBody != 0)) {
      if (gzip) {
        t->packedBody = 1;
        t->unpackedSize = t->totalSize;
      } else {
        ForgetBody(t);
      }
      if (gzip && contentLength > 0) t->totalSize = contentLength;
      WriteTaskFile(*t);
    } else if (m_nRangeStart == 0 && gzip && contentLength > 0 && t->totalSize != contentLength) {
      t->totalSize = contentLength;
      WriteTaskFile(*t);
    }
  }
  int onCard = 0;
  int64_t free = FreeSpaceFor(m_szFilePath.c_str(), &onCard);
  bool room = contentLength <= free;
  if (!room) {
    int phone = m_pHost ? m_pHost->GetStorageLocation() == 1 : 1;
    if ((onCard && phone) || (!onCard && !phone)) room = MoveTaskFile(t, contentLength);
  }
  if (!room) {
    m_bRunning = 0;
    FailTask(t);
    if (contentLength > t->totalSize) t->totalSize = contentLength;
    WriteTaskFile(*t);
    m_pSession->SetDataHasError(1);
    ShowMessage(u"信息", u"存储空间不足", u"确定", nullptr);
    int phone = m_pHost ? m_pHost->GetStorageLocation() == 1 : 1;
    m_nAckReason = phone ? EAckReason_PhoneFull : EAckReason_Failed;
    SendDownloadAck(t, 0);
    return;
  }
  if (contentLength > t->totalSize) {
    t->totalSize = contentLength;
    WriteTaskFile(*t);
  }
  if (t->downloadedSize > t->totalSize) {
    ForgetBody(t);
    StoreDelete(m_szFilePath.c_str(), EStore_BookDelete);
    FailTask(t);
    m_bRunning = 0;
    m_pSession->SetDataHasError(1);
    return;
  }
  OpenBook(t);
  m_nStartTick = PalGetTickCount();
  m_nLastTick = m_nStartTick;
  m_nSessionBytes = 0;
  m_nSpeed = kSpeedUnknown;
  m_writeBuffer.clear();
  m_writeBuffer.reserve(kWriteBlock);
  m_bHaveBuffer = true;
}

void CDownloadQueue::OnData(const uint8_t* data, int length) {
  tagDownloadTask* t = Running();
  if (!t) {
    if (m_pSession) m_pSession->SetDataHasError(1);
    return;
  }
  // The body of a redirect is no part of the book.
  int status = m_pSession ? m_pSession->GetStatusCode() : 200;
  if (status >= 300 && status <= 399) return;
  if (t->downloadedSize > t->totalSize) {
    ForgetBody(t);
    StoreDelete(m_szFilePath.c_str(), EStore_BookDelete);
    FailTask(t);
    m_bRunning = 0;
    if (m_pSession) m_pSession->SetDataHasError(1);
    return;
  }
  // The book file is asked through its open descriptor, not by its path, at every chunk.
  if (!m_book.IsOpen()) OpenBook(t);
  if (!m_book.IsOpen() || m_book.Gone()) {
    CloseBook(false);
    t->state = ETask_Failed;
    m_bRunning = 0;
    m_nPrompt = ETaskPrompt_WriteFailed;
    ShowMessage(u"下载失败,请稍后重试", u"存储空间不足", u"确定", nullptr);
    if (m_pSession) m_pSession->SetDataHasError(1);
    return;
  }
  m_nSessionBytes += length;
  m_nLastTick = PalGetTickCount();
  uint32_t elapsed = m_nLastTick - m_nStartTick;
  // A rate over a moment says nothing (one chunk in a millisecond reads as a megabyte a second):
  // it is known only after a second of the transfer.
  if (elapsed >= kSpeedWindowMs) m_nSpeed = static_cast<int>((m_nSessionBytes * 1000 / elapsed) / 1024) & 0xFFFF;
  if (m_bHaveBuffer) {
    // Below one block the chunk waits in the buffer, unless it completes the book; a chunk that
    // fills or passes the block goes out together with the buffer.
    m_writeBuffer.insert(m_writeBuffer.end(), data, data + length);
    int n = static_cast<int>(m_writeBuffer.size());
    if (n >= kWriteBlock || static_cast<int64_t>(t->downloadedSize) + n >= t->totalSize) {
      bool ok = WriteOut(t, m_writeBuffer.data(), n);
      m_writeBuffer.clear();
      if (!ok) OnWriteFailed(t);
    }
  } else if (!WriteOut(t, data, length)) {
    OnWriteFailed(t);
  }
}

void CDownloadQueue::OnFinished(Lock& lock) {
  int status = m_pSession ? m_pSession->GetStatusCode() : 0;
  tagDownloadTask* t = Running();
  // An answer without a body raised no headers event: its status is looked at here.
  if (t && !m_bHeadersSeen && status >= 400) {
    m_writeBuffer.clear();
    m_bHaveBuffer = false;
    CheckStatus(lock, t, status, true);
    return;
  }
  if (status == 200 || status == 206) {
    // The tail below one block is written before the task counts as complete.
    if (t && !m_writeBuffer.empty()) {
      bool ok = WriteOut(t, m_writeBuffer.data(), static_cast<int>(m_writeBuffer.size()));
      m_writeBuffer.clear();
      m_bHaveBuffer = false;
      if (!ok) {
        OnWriteFailed(t, false);
        return;
      }
      if (StoreStopped()) return;
    }
    m_writeBuffer.clear();
    m_bHaveBuffer = false;
    if (!t) {
      m_bRunning = 0;
      StartNext(lock);
      return;
    }
    // The end of the body is a checkpoint: from here a crash leaves every byte on the disk and
    // counted, and the restart's resume past the last byte completes the task.
    if (!Checkpoint(t)) {
      OnWriteFailed(t, false);
      return;
    }
    if (StoreStopped()) return;
    CloseBook(true);
    // The book is complete only when the file holds every byte counted, the body is as long as its
    // answer announced, and, unless it comes packed, as long as the book's total.
    int64_t got = t->downloadedSize;
    int64_t real = PalGetFileSize(m_szFilePath.c_str());
    if (real != got) {
      if (real < got) t->downloadedSize = static_cast<int>(real);
      FailTransfer(lock, t, true);
      return;
    }
    bool longer = (m_nExpectedEnd >= 0 && got > m_nExpectedEnd) || (!t->packedBody && t->totalSize > 0 && got > t->totalSize);
    bool shorter = (m_nExpectedEnd >= 0 && got < m_nExpectedEnd) || (!t->packedBody && got < t->totalSize);
    if (got == 0 || longer) {
      FailTransfer(lock, t, false);
    } else if (shorter) {
      FailTransfer(lock, t, true);  // what came is kept: a resume asks for the rest
    } else {
      Complete(lock, t, 1);
    }
  } else if (status >= 300 && status <= 399) {
    char16_t location[1024] = {0};
    if (m_pSession) m_pSession->GetHeaderInfo(IDownload::EHeader_Location, location, 1024);
    m_writeBuffer.clear();
    m_bHaveBuffer = false;
    CloseBook(true);
    if (location[0] && t && m_pSession) {
      // A loop of redirects, or one to anything but a web address, ends the transfer; the bytes
      // stored so far stay for the next start.
      if (!IsWebAddress(location) || m_nRedirects >= kMaxRedirects) {
        FailTransfer(lock, t, true);
        return;
      }
      ++m_nRedirects;
      m_nRangeStart = t->downloadedSize;
      m_bHeadersSeen = false;
      m_nExpectedEnd = -1;
      m_pSession->AddNewDownload(location, static_cast<IDownLoadObserver::TDownloadType>(kTag),
                                 IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, t->downloadedSize);
    }
  } else {
    m_writeBuffer.clear();
    m_bHaveBuffer = false;
    if (t) {
      ForgetBody(t);
      StoreDelete(m_szFilePath.c_str(), EStore_BookDelete);
      FailTask(t);
    }
    m_bRunning = 0;
    StartNext(lock);
  }
}

void CDownloadQueue::OnCancelled() {
  tagDownloadTask* t = Running();
  // The buffered bytes are written out and, with all written before them, put on the disk and
  // recorded: a pause loses nothing.
  if (t && !m_writeBuffer.empty()) WriteOut(t, m_writeBuffer.data(), static_cast<int>(m_writeBuffer.size()));
  m_writeBuffer.clear();
  m_bHaveBuffer = false;
  bool recorded = t && m_pBookTask == t;
  CloseBook(true);
  if (recorded) WriteTaskFile(*t);
  UpdateButtons();
}
