// The download queue: starting, pausing and switching transfers, and every transfer event of the
// downloader, so that the book file never holds bytes its task file does not account for.
#include "download_store/download_queue.h"

#include <cstring>

#include "platform/pal.h"

CDownloadQueue::CDownloadQueue(const char16_t* dataFolder, IDownloadListHost* host, IDownload* session)
    : CDownloadTaskList(dataFolder, host), m_pSession(session) {}

CDownloadQueue::~CDownloadQueue() {
  if (m_pSession) {
    if (!m_bDead && m_bRunning) m_pSession->CancelDownload();
    m_pSession->SetObserver(nullptr);
    if (m_bDead) m_pSession->CancelDownload();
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

bool CDownloadQueue::TruncateTo(const char16_t* path, int64_t size) {
  int64_t have = PalGetFileSize(path);
  if (have <= size) return true;
  if (size <= 0) return PalWriteFile(path, nullptr, 0, 0, 0, 0) == 1;
  std::vector<uint8_t> head(static_cast<size_t>(size));
  if (PalReadFileRangeInto(path, 0, head.data(), static_cast<int>(size)) != static_cast<int>(size)) return false;
  return PalWriteFile(path, head.data(), static_cast<int>(size), 0, 0, 0) == 1;
}

void CDownloadQueue::StartTask(Lock& /*lock*/, int i) {
  if (m_tasks.empty() || m_bDead) return;
  tagDownloadTask* t = (i >= 0 && i < static_cast<int>(m_tasks.size())) ? m_tasks[static_cast<size_t>(i)] : nullptr;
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
      t->downloadedSize = 0;
      PalWriteFile(path.c_str(), nullptr, 0, 0, 0, 0);
    }
    // The file may hold bytes written after the task file was last recorded (a crash between the
    // two): those are cut so that the resumed range continues exactly at downloadedSize.
    if (t->downloadedSize < 0) t->downloadedSize = 0;
    if (!TruncateTo(t->filePath, t->downloadedSize)) {
      t->downloadedSize = 0;
      PalWriteFile(t->filePath, nullptr, 0, 0, 0, 0);
    }
    t->state = ETask_Downloading;
    WriteTaskFile(*t);
    m_bRunning = 1;
    m_nRunningIndex = i;
    m_nSpeed = 0;
    m_nStartTick = PalGetTickCount();
    m_nLastTick = m_nStartTick;
    m_szFilePath = t->filePath;
    m_nRangeStart = t->downloadedSize;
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

bool CDownloadQueue::WriteOut(tagDownloadTask* t, const uint8_t* first, int firstLength, const uint8_t* second,
                              int secondLength) {
  std::vector<uint8_t> block;
  block.reserve(static_cast<size_t>(firstLength) + static_cast<size_t>(secondLength));
  if (firstLength > 0) block.insert(block.end(), first, first + firstLength);
  if (secondLength > 0) block.insert(block.end(), second, second + secondLength);
  if (block.empty()) return true;
  if (PalAppendFile(m_szFilePath.c_str(), block.data(), static_cast<int>(block.size())) != 1) return false;
  if (m_afterAppendForTest && m_afterAppendForTest()) {
    m_bDead = true;
    return true;
  }
  t->downloadedSize += static_cast<int>(block.size());
  WriteTaskFile(*t);
  return true;
}

void CDownloadQueue::OnWriteFailed(tagDownloadTask* t) {
  // Nothing of the block is counted; the resume asks for it again.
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
  if (m_pSession) m_pSession->SetDataHasError(1);
}

void CDownloadQueue::OnDownloadEvent(int code, void* data, int length, int tag, int extra) {
  if (m_bDead) return;
  RunDeferred();
  Lock lock(m_lock);
  if (m_bDead) return;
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
  bool complete = t->downloadedSize == t->totalSize && t->totalSize > 0 && PalPathExists(t->filePath) &&
                  PalGetFileSize(t->filePath) == t->totalSize;
  if (complete) {
    t->state = ETask_Complete;
    SendDownloadAck(t, 0);
    t->elapsedSeconds = 0;
  } else {
    FailTask(t);
  }
  WriteTaskFile(*t);
  // Buffered bytes were never counted: the resume fetches them again.
  m_writeBuffer.clear();
  m_bHaveBuffer = false;
  if (complete) {
    FinishDownload(lock, t, 0);
  } else {
    m_bRunning = 0;
    StartNext(lock);
  }
  UpdateButtons();
}

void CDownloadQueue::OnHeaders(Lock& lock, int contentLength) {
  (void)lock;
  tagDownloadTask* t = Running();
  if (!m_pSession) return;
  if (!t) {
    m_pSession->SetDataHasError(1);
    return;
  }
  int status = m_pSession->GetStatusCode();
  if (status >= 400) {
    FailTask(t);
    m_bRunning = 0;
    m_pSession->SetDataHasError(1);
    return;
  }
  // A ranged request answered with the whole body: the stored part is replaced, never extended.
  if (status == 200 && m_nRangeStart > 0) {
    m_nRangeStart = 0;
    t->downloadedSize = 0;
    if (!TruncateTo(m_szFilePath.c_str(), 0)) {
      OnWriteFailed(t);
      return;
    }
    WriteTaskFile(*t);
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
    PalDeleteFile(m_szFilePath.c_str());
    t->downloadedSize = 0;
    FailTask(t);
    m_bRunning = 0;
    m_pSession->SetDataHasError(1);
    return;
  }
  m_nStartTick = PalGetTickCount();
  m_nLastTick = m_nStartTick;
  m_nSessionBytes = 0;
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
    PalDeleteFile(m_szFilePath.c_str());
    t->downloadedSize = 0;
    FailTask(t);
    m_bRunning = 0;
    if (m_pSession) m_pSession->SetDataHasError(1);
    return;
  }
  if (!PalPathExists(m_szFilePath.c_str())) {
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
  if (elapsed > 0) m_nSpeed = static_cast<int>((m_nSessionBytes * 1000 / elapsed) / 1024) & 0xFFFF;
  if (m_bHaveBuffer) {
    int n = static_cast<int>(m_writeBuffer.size()) + length;
    if (n < kWriteBlock) {
      m_writeBuffer.insert(m_writeBuffer.end(), data, data + length);
      if (static_cast<int64_t>(t->downloadedSize) + static_cast<int64_t>(m_writeBuffer.size()) >= t->totalSize) {
        if (!WriteOut(t, m_writeBuffer.data(), static_cast<int>(m_writeBuffer.size()), nullptr, 0)) {
          OnWriteFailed(t);
          return;
        }
        m_writeBuffer.clear();
      }
    } else {
      if (!WriteOut(t, m_writeBuffer.data(), static_cast<int>(m_writeBuffer.size()), data, length)) {
        OnWriteFailed(t);
        return;
      }
      m_writeBuffer.clear();
    }
  } else {
    if (!WriteOut(t, data, length, nullptr, 0)) OnWriteFailed(t);
  }
}

void CDownloadQueue::OnFinished(Lock& lock) {
  int status = m_pSession ? m_pSession->GetStatusCode() : 0;
  tagDownloadTask* t = Running();
  if (status == 200 || status == 206) {
    // The tail below one block is written before the task counts as complete.
    if (t && !m_writeBuffer.empty()) {
      if (!WriteOut(t, m_writeBuffer.data(), static_cast<int>(m_writeBuffer.size()), nullptr, 0)) {
        m_writeBuffer.clear();
        m_bHaveBuffer = false;
        FailTask(t);
        m_bRunning = 0;
        StartNext(lock);
        return;
      }
      if (m_bDead) return;
    }
    m_writeBuffer.clear();
    m_bHaveBuffer = false;
    if (t) {
      if (t->downloadedSize > t->totalSize) t->totalSize = t->downloadedSize;
      t->state = ETask_Complete;
      SendDownloadAck(t, 1);
      t->elapsedSeconds = 0;
      char16_t encoding[260] = {0};
      if (m_pSession) m_pSession->GetHeaderInfo(IDownload::EHeader_EncodingType, encoding, 260);
      if (encoding[0]) {
        m_encodingType.clear();
        for (int i = 0; encoding[i]; ++i) m_encodingType.push_back(static_cast<char>(encoding[i] & 0x7F));
      }
      FinishDownload(lock, t, 1);
    } else {
      m_bRunning = 0;
      StartNext(lock);
    }
  } else if (status >= 300 && status <= 399) {
    char16_t location[1024] = {0};
    if (m_pSession) m_pSession->GetHeaderInfo(IDownload::EHeader_Location, location, 1024);
    m_writeBuffer.clear();
    m_bHaveBuffer = false;
    if (location[0] && t && m_pSession) {
      m_nRangeStart = t->downloadedSize;
      m_pSession->AddNewDownload(location, static_cast<IDownLoadObserver::TDownloadType>(kTag),
                                 IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, t->downloadedSize);
    }
  } else {
    m_writeBuffer.clear();
    m_bHaveBuffer = false;
    if (t) {
      PalDeleteFile(m_szFilePath.c_str());
      t->downloadedSize = 0;
      FailTask(t);
    }
    m_bRunning = 0;
    StartNext(lock);
  }
}

void CDownloadQueue::OnCancelled() {
  tagDownloadTask* t = Running();
  if (t && !m_writeBuffer.empty()) {
    if (!WriteOut(t, m_writeBuffer.data(), static_cast<int>(m_writeBuffer.size()), nullptr, 0)) {
      // Not counted: the next start asks for these bytes again.
    }
  }
  m_writeBuffer.clear();
  m_bHaveBuffer = false;
  UpdateButtons();
}
