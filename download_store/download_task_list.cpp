// The task store shared by the download queue and the downloaded books: folders, task files, making,
// finding, deleting and opening tasks, finishing a download and acknowledging it to the portal.
#include "download_store/download_task_list.h"

#include <algorithm>

#include "core/gzip_decoder.h"
#include "download_store/store_files.h"
#include "platform/pal.h"

namespace {

// Folds the ASCII letters A to Z and leaves other characters as they are, which is enough to match
// file name endings such as ".IFO" against ".ifo".
std::u16string Lowered(const std::u16string& s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return out;
}

// The vector is built on first use. Its order is the order of registration, which Instance depends
// on.
std::vector<CDownloadedBooksList*>& Registered() {
  static std::vector<CDownloadedBooksList*> lists;
  return lists;
}

}  // namespace

// The constructing thread is taken as the UI thread, so build the list on the thread that may call
// the host. A null folder becomes an empty text.
CDownloadTaskList::CDownloadTaskList(const char16_t* dataFolder, IDownloadListHost* host)
    : m_dataFolder(dataFolder ? dataFolder : u""), m_pHost(host), m_uiThread(std::this_thread::get_id()) {}

// The list owns the tasks in m_tasks and frees them here, so a task handed elsewhere must leave
// m_tasks first.
CDownloadTaskList::~CDownloadTaskList() {
  for (tagDownloadTask* t : m_tasks) FreeDownloadTask(t, 1);
  m_tasks.clear();
}

// Without a host the call is dropped. On the UI thread it runs at once, often while the caller
// holds m_lock, which is not recursive. A host call must therefore not enter a method of the same
// list that locks.
void CDownloadTaskList::Host(std::function<void()> call) {
  if (!m_pHost) return;
  if (OnUiThread()) {
    call();
    return;
  }
  // The deferred calls have a lock of their own because callers often hold m_lock already.
  std::lock_guard<std::mutex> guard(m_deferredLock);
  m_deferred.push_back(std::move(call));
}

void CDownloadTaskList::RunDeferred() {
  if (!OnUiThread()) return;
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard<std::mutex> guard(m_deferredLock);
    // The calls are swapped out and run after the lock is released, in the order they were queued.
    // Another thread can queue more meanwhile, and those wait for the next entry.
    calls.swap(m_deferred);
  }
  for (auto& c : calls) c();
}

// The pointers are captured, not the texts, and a deferred call may run much later. Pass string
// literals or texts that outlive the wait.
void CDownloadTaskList::ShowMessage(const char16_t* title, const char16_t* text, const char16_t* left,
                                    const char16_t* right) {
  Host([this, title, text, left, right] { m_pHost->ShowTaskMessage(title, text, left, right); });
}

// Compares addresses without reading the task, so a remembered pointer can be tested even after
// its task was freed. Gives -1 for null or a task no longer listed.
int CDownloadTaskList::IndexOf(const tagDownloadTask* task) const {
  for (size_t i = 0; i < m_tasks.size(); ++i) {
    if (m_tasks[i] == task) return static_cast<int>(i);
  }
  return -1;
}

std::u16string CDownloadTaskList::TaskFilePath(const tagDownloadTask& task) const {
  return TaskFolder() + u"\\" + (task.taskId ? task.taskId : u"") + u".ifo";
}

// With no host the phone storage is assumed. The folder is asked for again at each call, so a
// changed storage setting affects new paths while existing tasks keep their own filePath.
std::u16string CDownloadTaskList::BooksFolder() {
  char16_t buffer[260] = {0};
  int internal = m_pHost ? m_pHost->GetStorageLocation() == 1 : 1;
  PalGetBooksFolder(buffer, 260, internal);
  return buffer;
}

bool CDownloadTaskList::WriteTaskFile(const tagDownloadTask& task) {
  if (!task.taskId) return false;
  std::string bytes;
  // While the book is open, a count ahead of the disk is cut in the record alone: with
  // downloadedSize 5000 and m_nSynced 4096 the file says 4096 and the task in memory keeps 5000.
  if (&task == m_pBookTask && task.downloadedSize > m_nSynced) {
    tagDownloadTask recorded = task;
    recorded.downloadedSize = static_cast<int>(m_nSynced);
    bytes = BuildTaskFileBytes(recorded);
  } else {
    bytes = BuildTaskFileBytes(task);
  }
  std::u16string path = TaskFilePath(task);
  // The new text goes beside the task file, whole, and is then renamed over it: a crash leaves the
  // old task file, or the new one beside it, which loading puts in its place.
  std::u16string next = path + u".new";
  return StoreWriteWhole(next.c_str(), bytes.data(), static_cast<int>(bytes.size()), EStore_TaskWrite) &&
         StoreRename(next.c_str(), path.c_str(), EStore_TaskRename);
}

int CDownloadTaskList::Count() {
  Lock lock(m_lock);
  return static_cast<int>(m_tasks.size());
}

bool CDownloadTaskList::TaskAt(int index, tagDownloadTask* copy) {
  Lock lock(m_lock);
  if (index < 0 || index >= static_cast<int>(m_tasks.size())) return false;
  tagDownloadTask* c = CopyDownloadTask(m_tasks[static_cast<size_t>(index)]);
  if (!c) return false;
  *copy = *c;
  // The assignment passed the copy's text pointers to the caller, so the struct is dropped with a
  // plain delete and not with FreeDownloadTask.
  delete c;
  return true;
}

void CDownloadTaskList::Open(const tagDownloadRequest* request) {
  RunDeferred();
  {
    std::u16string folder = TaskFolder();
    if (!PalPathExists(folder.c_str())) PalCreateFolder(folder.c_str());
    BooksFolder();
  }
  // Loading comes before the request so that a task already on disk is found and not made a second
  // time. Both calls take m_lock themselves, so it must not be held here.
  if (!m_bLoaded) LoadTasks();
  AddRequest(request);
}

int CDownloadTaskList::LoadTasks() {
  Lock lock(m_lock);
  if (!m_tasks.empty()) return 0;
  m_bLoaded = true;
  std::u16string folder = TaskFolder();
  // Must run before the listing, or a task whose text exists solely as ".ifo.new" would be missed
  // in this load.
  RecoverTaskFiles();
  int count = 0;
  // The first listing, without a name array, gives the count for the array; the second fills it.
  // The names it returns are freed here one by one.
  int total = PalListFolder(folder.c_str(), &count, u".ifo", nullptr, ESort_Created, 1, 0);
  if (total <= 0) {
    RemoveEarlierReplacements({});
    return 0;
  }
  std::vector<char16_t*> names(static_cast<size_t>(total) + 1, nullptr);
  int listed = PalListFolder(folder.c_str(), &count, u".ifo", names.data(), ESort_Created, 1, total);
  int loaded = 0;
  std::vector<std::u16string> bookFolders;
  for (int i = 0; i < listed; ++i) {
    std::u16string name = names[static_cast<size_t>(i)] ? names[static_cast<size_t>(i)] : u"";
    delete[] names[static_cast<size_t>(i)];
    // A name needs at least one character before the ending: "7.ifo" passes and ".ifo" alone does
    // not.
    if (name.size() <= 4 || Lowered(name.substr(name.size() - 4)) != u".ifo") continue;
    std::u16string id = name.substr(0, name.size() - 4);
    if (!IsPlainTaskId(id)) continue;
    std::u16string path = folder + u"\\" + name;
    uint8_t* bytes = nullptr;
    int size = PalReadFile(path.c_str(), &bytes);
    tagDownloadTask* task = size > 0 ? ParseTaskFileBytes(bytes, size) : nullptr;
    delete[] bytes;
    if (!task) continue;
    // The file's name decides the id, whatever its text says, so later writes and deletes reach
    // this same file.
    SetTaskText(&task->taskId, id.c_str());
    if (task->filePath) {
      std::u16string book(task->filePath);
      size_t slash = book.rfind(u'\\');
      // The folder is taken from the task because a book may lie outside the current books folder,
      // for example after the storage setting changed. "\books\7.kyt" gives "\books".
      if (slash != std::u16string::npos && slash > 0) bookFolders.push_back(book.substr(0, slash));
    }
    // Must come before AddTask, since the downloaded books free an unfinished task there. For the
    // same reason the number returned can exceed the rows added.
    RecoverBookFile(task);
    AddTask(task, 0);
    ++loaded;
  }
  RemoveEarlierReplacements(std::move(bookFolders));
  ++m_nGeneration;
  return loaded;
}

void CDownloadTaskList::RecoverTaskFiles() {
  // A task file whose new text was written but not yet renamed over it: the new text is the newer.
  std::u16string folder = TaskFolder();
  int count = 0;
  int total = PalListFolderUnsorted(folder.c_str(), &count, u".new", nullptr, 0);
  if (total <= 0) return;
  std::vector<char16_t*> names(static_cast<size_t>(total) + 1, nullptr);
  int listed = PalListFolderUnsorted(folder.c_str(), &count, u".new", names.data(), total);
  for (int i = 0; i < listed; ++i) {
    std::u16string name = names[static_cast<size_t>(i)] ? names[static_cast<size_t>(i)] : u"";
    delete[] names[static_cast<size_t>(i)];
    // The ending has 8 characters and the rest must be a plain id, so unrelated ".new" files in
    // the folder are left alone.
    if (name.size() <= 8 || Lowered(name.substr(name.size() - 8)) != u".ifo.new" ||
        !IsPlainTaskId(name.substr(0, name.size() - 8)))
      continue;
    std::u16string from = folder + u"\\" + name;
    // Drops the last four characters: "7.ifo.new" becomes "7.ifo".
    std::u16string to = from.substr(0, from.size() - 4);
    PalRenamePath(from.c_str(), to.c_str());
  }
}

void CDownloadTaskList::RemoveEarlierReplacements(std::vector<std::u16string> bookFolders) {
  // A run killed inside a whole-file write leaves its new text under a temporary name beside the
  // file; the file itself is whole (old or new), so those names only take room.
  std::u16string tasks = TaskFolder();
  PalRemoveEarlierReplacements(tasks.c_str(), u".ifo");
  PalRemoveEarlierReplacements(tasks.c_str(), u".ifo.new");
  // The current books folder joins those named by tasks, and sorting with unique makes sure a
  // shared folder is swept once.
  bookFolders.push_back(BooksFolder());
  std::sort(bookFolders.begin(), bookFolders.end());
  bookFolders.erase(std::unique(bookFolders.begin(), bookFolders.end()), bookFolders.end());
  for (const std::u16string& f : bookFolders) {
    PalRemoveEarlierReplacements(f.c_str(), u".kyt");
    PalRemoveEarlierReplacements(f.c_str(), u".kyt.new");
  }
}

bool CDownloadTaskList::OpenBook(tagDownloadTask* t) {
  // A file already open for this task and path is kept, together with its synced count. Any other
  // book is first closed with its bytes kept.
  if (m_book.IsOpen() && m_pBookTask == t && m_szFilePath == m_book.Path()) return true;
  CloseBook(true);
  if (!m_book.Open(m_szFilePath.c_str())) return false;
  m_pBookTask = t;
  // Starts from the rule that downloadedSize bytes are already on the disk. m_szFilePath must name
  // this task's book before the call.
  m_nSynced = t->downloadedSize;
  m_nCheckpointTick = PalGetTickCount();
  return true;
}

void CDownloadTaskList::CloseBook(bool keep) {
  // The remembered task may have left the list, so it is looked up before its fields are touched.
  tagDownloadTask* t = IndexOf(m_pBookTask) >= 0 ? m_pBookTask : nullptr;
  if (t && t->downloadedSize > m_nSynced && keep && !m_book.Gone() && m_book.Sync()) m_nSynced = t->downloadedSize;
  // Reached with unsynced bytes when keep is false, the file is gone or the sync failed. With 9000
  // counted and 8000 synced the task falls back to 8000, so a resume leaves no gap.
  if (t && t->downloadedSize > m_nSynced) t->downloadedSize = static_cast<int>(m_nSynced);
  m_book.Close();
  m_pBookTask = nullptr;
}

void CDownloadTaskList::RecoverBookFile(const tagDownloadTask* task) {
  // An unpacked book written beside the download: it replaces the book once the task file says
  // complete, and is made again from the download otherwise.
  if (!task->filePath || !*task->filePath) return;
  std::u16string unpacked = std::u16string(task->filePath) + u".new";
  if (!PalPathExists(unpacked.c_str())) return;
  // FinishDownload writes the task file before it renames the book, so a complete task with a
  // ".new" book means the run stopped between those two steps.
  if (task->state == ETask_Complete) {
    PalRenamePath(unpacked.c_str(), task->filePath);
  } else {
    PalDeleteFile(unpacked.c_str());
  }
}

// The list owns the task from here. Adding at the front moves the other rows down, and the caller
// must adjust m_nSelected and m_nRunningIndex.
void CDownloadTaskList::AddTask(tagDownloadTask* task, int atFront) {
  if (atFront) {
    m_tasks.insert(m_tasks.begin(), task);
  } else {
    m_tasks.push_back(task);
  }
}

tagDownloadTask* CDownloadTaskList::CreateTask(const tagDownloadRequest* r) {
  std::u16string id = TaskIdFor(r->fileKind, r->chapterID, r->contentID);
  // An id that is not a plain name would place files outside their folders: no task.
  if (id.empty()) return nullptr;
  tagDownloadTask* t = NewDownloadTask();
  if (!t) return nullptr;
  t->totalSize = r->size;
  SetTaskText(&t->taskId, id.c_str());
  SetTaskText(&t->contentID, r->contentID);
  std::u16string path = BooksFolder() + u"\\" + id + u".kyt";
  SetTaskText(&t->filePath, path.c_str());
  // The book file is made empty at once because OpenBook fails when the file is missing.
  StoreCreateEmpty(path.c_str(), EStore_BookCreate);
  SetTaskText(&t->url, r->url);
  SetTaskText(&t->smallLogo, r->smallLogo);
  SetTaskText(&t->contentName, r->contentName);
  SetTaskText(&t->authorName, r->authorName);
  SetTaskText(&t->authorID, r->authorID);
  SetTaskText(&t->reservedText, r->reservedText);
  SetTaskText(&t->description, r->description);
  SetTaskText(&t->fileKind, r->fileKind);
  SetTaskText(&t->chapterID, r->chapterID);
  SetTaskText(&t->transactionId, r->transactionId);
  SetTaskText(&t->chapterName, r->chapterName);
  return t;
}

// Takes m_lock, so code that already holds it must use FindTaskLocked.
int CDownloadTaskList::FindTask(const tagDownloadRequest* request, int* state, int* index) {
  Lock lock(m_lock);
  return FindTaskLocked(request, state, index);
}

int CDownloadTaskList::FindTaskLocked(const tagDownloadRequest* r, int* state, int* index) {
  if (!r) return 1;
  for (size_t i = 0; i < m_tasks.size(); ++i) {
    const tagDownloadTask* t = m_tasks[i];
    bool match;
    // When both sides are ".qx" the chapter decides, so chapters 1 and 2 of content 5 are two
    // tasks. Any other pairing compares contentID. An empty or null id in the task matches
    // nothing, and the topmost match wins.
    if (TaskTextEquals(r->fileKind, u".qx") && TaskTextEquals(t->fileKind, u".qx")) {
      match = t->chapterID && *t->chapterID && TaskTextEquals(t->chapterID, r->chapterID);
    } else {
      match = t->contentID && *t->contentID && TaskTextEquals(t->contentID, r->contentID);
    }
    if (match) {
      if (state) *state = t->state;
      if (index) *index = static_cast<int>(i);
      return 0;
    }
  }
  return 1;
}

void CDownloadTaskList::AddRequest(const tagDownloadRequest* request) {
  RunDeferred();
  Lock lock(m_lock);
  AddRequestLocked(lock, request);
}

void CDownloadTaskList::AddRequestLocked(Lock& lock, const tagDownloadRequest* r) {
  // A null request, or one without kind, chapter and content, runs just the follow-up step.
  // OnCommand uses this after deletions.
  if (!r || (!r->fileKind && !r->chapterID && !r->contentID)) {
    AfterAddRequest();
    return;
  }
  int state = 0;
  int index = -1;
  // FindTask is virtual and locks for itself, so the lock must be let go. The list can change
  // meanwhile, which is why the index is checked against the size again below.
  lock.unlock();
  int found = FindTask(r, &state, &index);  // the queue also asks the downloaded books
  lock.lock();
  if (found != 0) {
    tagDownloadTask* t = CreateTask(r);
    if (!t) {
      m_nPrompt = ETaskPrompt_NoStorage;
      ShowMessage(u"错误", u"手机无存储卡", u"设置", u"取消");
      return;
    }
    WriteTaskFile(*t);
    m_tasks.insert(m_tasks.begin(), t);
    // The new row pushes the running one down: index 0 becomes 1.
    if (m_bRunning) ++m_nRunningIndex;
    m_nSelected = 0;
    ++m_nGeneration;
  if (m_pHost) m_pHost->RequestRefresh(0);
    if (!m_bRunning) StartTask(lock, 0);
  } else if (state == ETask_Complete) {
    Host([this, index] { m_pHost->ShowDownloadedBooks(index); });
  } else if ((state == ETask_Failed || state == ETask_Paused) && index >= 0 &&
             index < static_cast<int>(m_tasks.size())) {
    m_nSelected = index;
    // With a transfer running, the found task is merely marked as waiting and the transfer goes
    // on. OpenTask, in contrast, switches to the tapped task.
    if (m_bRunning) {
      m_tasks[static_cast<size_t>(index)]->state = ETask_Waiting;
    } else {
      StartTask(lock, index);
    }
  }
  AfterAddRequest();
}

void CDownloadTaskList::AskDelete(tagDownloadTask* task) {
  Lock lock(m_lock);
  if (m_tasks.empty()) return;
  // The answer deletes this task wherever its row is by then.
  m_pDeleteTarget = task ? task : (m_nSelected >= 0 && m_nSelected < static_cast<int>(m_tasks.size())
                                       ? m_tasks[static_cast<size_t>(m_nSelected)]
                                       : nullptr);
  // OnCommand reads m_nPrompt to learn which question was answered, so it is set before the
  // message is shown.
  m_nPrompt = ETaskPrompt_DeleteOne;
  ShowMessage(u"掌上书苑", u"确定删除?", u"确定", u"取消");
}

void CDownloadTaskList::AskDeleteAt(int index) {
  tagDownloadTask* task = nullptr;
  {
    // The lock ends with this block because AskDelete takes it again.
    Lock lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_tasks.size())) return;
    task = m_tasks[static_cast<size_t>(index)];
  }
  AskDelete(task);
}

void CDownloadTaskList::AskDeleteAll() {
  Lock lock(m_lock);
  m_nPrompt = ETaskPrompt_DeleteAll;
  ShowMessage(u"掌上书苑", u"确定全部删除?", u"确定", u"取消");
}

void CDownloadTaskList::DeleteTaskFiles(const tagDownloadTask& t) {
  if (!t.contentID) return;
  std::u16string ifo = TaskFilePath(t);
  if (t.taskId && PalPathExists(ifo.c_str())) StoreDelete(ifo.c_str(), EStore_TaskDelete);
  // The cover is named by contentID, not taskId, so that text gets its own check before it becomes
  // part of a path.
  if (IsPlainTaskId(t.contentID)) {
    std::u16string cover = m_dataFolder + u"\\books\\" + t.contentID + u".img";
    if (PalPathExists(cover.c_str())) PalDeleteFile(cover.c_str());
  }
  if (t.filePath && PalPathExists(t.filePath)) StoreDelete(t.filePath, EStore_BookDelete);
}

void CDownloadTaskList::OnCommand(int result) {
  RunDeferred();
  Lock lock(m_lock);
  int prompt = m_nPrompt;
  // Prompt and target are taken and cleared together, so one answer acts once and a repeated one
  // finds nothing to do.
  m_nPrompt = ETaskPrompt_None;
  tagDownloadTask* target = m_pDeleteTarget;
  m_pDeleteTarget = nullptr;
  if (result == 0 && prompt == ETaskPrompt_DeleteOne) {
    int i = IndexOf(target);
    if (i >= 0) {
      tagDownloadTask* t = target;
      bool startNext = false;
      if (m_bRunning && t->state == ETask_Downloading) {
        // Set before CancelRunning, which lets the lock go while it stops the transfer.
        t->state = ETask_Paused;
        CancelRunning(lock);
        m_nRunningIndex = -1;
        m_bRunning = 0;
        startNext = true;
      }
      // The row is looked up again since the list may have changed while the lock was released.
      i = IndexOf(t);
      // The book is about to be deleted, so its bytes need no sync. It must be closed before its
      // file is deleted and its task freed.
      if (m_pBookTask == t) CloseBook(false);
      if (t->contentID) DeleteTaskFiles(*t);
      if (t->downloadedSize < t->totalSize) SendDownloadAck(t, 0);
      m_tasks.erase(m_tasks.begin() + i);
      FreeDownloadTask(t, 1);
      // Removing row 1 while row 3 runs makes the running row 2.
      if (m_bRunning && i < m_nRunningIndex) --m_nRunningIndex;
      // Deleting the last remaining row gives -1, the value for no selection.
      if (m_nSelected >= static_cast<int>(m_tasks.size())) m_nSelected = static_cast<int>(m_tasks.size()) - 1;
      // Waits until the task is out of the list, so that it cannot be picked as the next one.
      if (startNext) StartNext(lock);
    }
    AddRequestLocked(lock, nullptr);
  } else if (result == 0 && prompt == ETaskPrompt_DeleteAll) {
    std::u16string folder = TaskFolder();
    if (!PalPathExists(folder.c_str())) PalCreateFolder(folder.c_str());
    std::u16string covers = m_dataFolder + u"\\books";
    if (!PalPathExists(covers.c_str())) PalCreateFolder(covers.c_str());
    if (m_bRunning) {
      CancelRunning(lock);
      m_nRunningIndex = -1;
      m_bRunning = 0;
    }
    // Has to come before the loop, because it may still write to the task whose book is open.
    CloseBook(false);
    for (tagDownloadTask* t : m_tasks) {
      DeleteTaskFiles(*t);
      FreeDownloadTask(t, 1);
    }
    m_tasks.clear();
    m_nSelected = -1;
    AddRequestLocked(lock, nullptr);
  } else if (result == 0 && prompt == ETaskPrompt_WriteFailed) {
    StartNext(lock);
  } else if (result == 0 && prompt == ETaskPrompt_NoStorage) {
    Host([this] { m_pHost->OpenStorageSettings(); });
  } else if (result != 0 && prompt == ETaskPrompt_NoStorage) {
    Host([this] { m_pHost->GoBack(); });
  }
  ++m_nGeneration;
  if (m_pHost) m_pHost->RequestRefresh(0);
}

void CDownloadTaskList::OpenTaskAt(int index) {
  RunDeferred();
  Lock lock(m_lock);
  if (index < 0 || index >= static_cast<int>(m_tasks.size())) return;
  m_nSelected = index;
  OpenTask(lock, m_tasks[static_cast<size_t>(index)]);
  ++m_nGeneration;
  if (m_pHost) m_pHost->RequestRefresh(0);
}

void CDownloadTaskList::OpenTask(Lock& lock, tagDownloadTask* t) {
  if (t->state == ETask_Complete) {
    if (t->filePath && PalPathExists(t->filePath)) {
      // The host call may be deferred until after the task is freed, so it gets a copy of its own
      // and frees it when done.
      tagDownloadTask* copy = CopyDownloadTask(t);
      if (!copy) return;
      int kind = ContentKindOf(t->fileKind);
      Host([this, copy, kind] {
        m_pHost->OpenDownloadedContent(*copy, kind, m_pHost->IsLoggedIn() ? 96 : 97);
        FreeDownloadTask(copy, 1);
      });
    } else {
      m_nPrompt = ETaskPrompt_MissingFile;
      ShowMessage(u"读写权限被设置为不允许,下载与离线阅读将不可使用", u"访问受限，请检查储存卡是否正常", u"确定",
                  nullptr);
    }
    return;
  }
  int i = IndexOf(t);
  if (m_bRunning && i == m_nRunningIndex) {
    CancelRunning(lock);
    m_nRunningIndex = -1;
    m_bRunning = 0;
    t->state = ETask_Paused;
    // The ticks are milliseconds, so 12500 adds 12 seconds. The unsigned difference stays right
    // when the tick counter wraps between the two readings.
    t->elapsedSeconds += static_cast<int>((m_nLastTick - m_nStartTick) / 1000);
    m_nAckReason = EAckReason_Paused;
    WriteTaskFile(*t);
    StartNext(lock);
  } else if (m_bRunning) {
    // The pointer is kept because the index is reset below, and it is looked up again after
    // CancelRunning, which may let the lock go.
    tagDownloadTask* running = (m_nRunningIndex >= 0 && m_nRunningIndex < static_cast<int>(m_tasks.size()))
                                   ? m_tasks[static_cast<size_t>(m_nRunningIndex)]
                                   : nullptr;
    CancelRunning(lock);
    m_nRunningIndex = -1;
    m_bRunning = 0;
    if (running && IndexOf(running) >= 0) {
      // The interrupted transfer becomes waiting, not paused, since the user chose another task
      // and did not stop this one.
      running->state = ETask_Waiting;
      WriteTaskFile(*running);
    }
    i = IndexOf(t);
    if (i >= 0) StartTask(lock, i);
  } else if (m_pHost && m_pHost->IsLoggedIn()) {
    StartTask(lock, i);
  }
}

void CDownloadTaskList::SendDownloadAck(tagDownloadTask* t, int addElapsed) {
  int seconds = t->elapsedSeconds + static_cast<int>((m_nLastTick - m_nStartTick) / 1000);
  // With addElapsed the session is added to the task: 30 stored seconds and 5000 ms give 35. A
  // second such call with the same ticks would count the session twice. Without it the stored 30
  // is sent.
  if (addElapsed) {
    t->elapsedSeconds = seconds;
  } else {
    seconds = t->elapsedSeconds;
  }
  tagDownloadAck ack;
  ack.isNormal = m_nAckReason;
  ack.sizeKb = t->downloadedSize / 1024;
  ack.seconds = seconds;
  ack.transactionId = t->transactionId ? t->transactionId : u"";
  ack.contentId = t->contentID ? t->contentID : u"";
  ack.chapterId = (t->chapterID && *t->chapterID) ? t->chapterID : u"-1";
  // The acknowledgement is captured by value, so the caller may free the task right afterwards, as
  // OnCommand does.
  Host([this, ack] { m_pHost->SendDownloadAck(ack); });
}

// Moves the running book to the current books folder when length bytes are free there. The book is
// closed on the way, so it must be opened again before more is written.
bool CDownloadTaskList::MoveTaskFile(tagDownloadTask* t, int length) {
  std::u16string path = BooksFolder() + u"\\" + (t->taskId ? t->taskId : u"") + u".kyt";
  int onCard = 0;
  if (FreeSpaceFor(path.c_str(), &onCard) < length) return false;
  // Copy first and record the new place before the old file goes, so a crash leaves a valid task.
  CloseBook(true);
  std::u16string old = m_szFilePath;
  if (!PalCopyFolder(old.c_str(), path.c_str(), 0)) return false;
  m_szFilePath = path;
  SetTaskText(&t->filePath, path.c_str());
  if (!WriteTaskFile(*t)) return false;
  PalDeleteFile(old.c_str());
  return true;
}

int CDownloadTaskList::UnpackBook(tagDownloadTask* t) {
  m_bUnpacked = false;
  const std::u16string& path = m_szFilePath;
  const std::u16string unpacked = path + u".new";
  uint8_t* bytes = nullptr;
  int size = PalReadFile(path.c_str(), &bytes);
  CGzipDecoder decoder;
  unsigned char* out = nullptr;
  // Zero covers an unreadable or empty download as well as a failed unpacking. The size check that
  // follows is skipped when unpackedSize is 0, meaning none was stated.
  int n = size > 0 ? decoder.Decompress(bytes, static_cast<size_t>(size), &out) : 0;
  delete[] bytes;
  // The member's own trailer was checked by the decoder; the book must also be what was stated.
  if (n <= 0 || !out || (t->unpackedSize > 0 && n != t->unpackedSize)) {
    delete[] out;
    return 0;
  }
  // The unpacked book is written beside the download and takes its place only once the task file
  // says complete: a crash in between leaves either the download or the book.
  bool written = StoreWriteWhole(unpacked.c_str(), out, n, EStore_BookWrite);
  delete[] out;
  if (!written) return -1;
  m_bUnpacked = true;
  // Both sizes change to the unpacked length, so a 40000-byte download that unpacks to 100000
  // still counts as whole.
  t->totalSize = n;
  t->downloadedSize = n;
  return 1;
}

bool CDownloadTaskList::FinishDownload(Lock& lock, tagDownloadTask* t) {
  Host([this] { m_pHost->HideTaskMessage(); });
  m_writeBuffer.clear();
  m_bHaveBuffer = false;
  // Closing also clears m_pBookTask, so the task file written below records the task's own count
  // without the cut to m_nSynced.
  CloseBook(true);
  const std::u16string path = m_szFilePath;
  const std::u16string unpacked = path + u".new";
  const bool haveUnpacked = m_bUnpacked;
  // Taken and cleared here so that the next download does not inherit it.
  m_bUnpacked = false;
  if (PalPathExists(path.c_str())) {
    uint8_t head[4] = {0};
    // A packed download starts with the gzip header, which says nothing about the book, so the
    // unpacked file is read when there is one.
    int got = PalReadFileRangeInto((haveUnpacked ? unpacked : path).c_str(), 0, head, 4);
    SetTaskText(&t->fileKind, SniffFileKind(head, got));
  }
  // These describe the packed form, which the unpacked book replaces. They are cleared before the
  // task file is written. The state is recorded as the caller set it.
  t->packedBody = 0;
  t->unpackedSize = 0;
  // Written after the kind is known, so that a complete task never carries the download's type.
  if (!WriteTaskFile(*t) || (haveUnpacked && !StoreRename(unpacked.c_str(), path.c_str(), EStore_BookRename))) {
    if (StoreStopped()) return false;
  }
  // The receiver may free the task, as TakeFinished can, so it must not be used after this call.
  HandOver(t);
  m_bRunning = 0;
  StartNext(lock);
  // StartNext may have begun another transfer. The downloaded books come up once nothing is left
  // running.
  if (!m_bRunning) {
    UpdateButtons();
    if (CDownloadedBooksList::Instance()) Host([this] { m_pHost->ShowDownloadedBooks(0); });
  }
  return true;
}

void CDownloadTaskList::OnFinishFailed(Lock& lock, tagDownloadTask* t) {
  // No room for the unpacked book: the download stays, and a later start finds it whole.
  t->state = ETask_Failed;
  WriteTaskFile(*t);
  // The next task is not started here: OnCommand does that when the message is answered with its
  // left button.
  m_bRunning = 0;
  m_nPrompt = ETaskPrompt_WriteFailed;
  ShowMessage(u"下载失败,请稍后重试", u"存储空间不足", u"确定", nullptr);
  (void)lock;
}

// ---------------------------------------------------------------------------------------------
// The downloaded books

CDownloadedBooksList::CDownloadedBooksList(const char16_t* dataFolder, IDownloadListHost* host)
    : CDownloadTaskList(dataFolder, host) {
  Registered().push_back(this);
}

CDownloadedBooksList::~CDownloadedBooksList() {
  auto& lists = Registered();
  // Removes this list wherever it stands, so lists may go in any order and Instance falls back to
  // the latest one left.
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
}

CDownloadedBooksList* CDownloadedBooksList::Instance() {
  auto& lists = Registered();
  return lists.empty() ? nullptr : lists.back();
}

void CDownloadedBooksList::AddTask(tagDownloadTask* task, int atFront) {
  // Both kinds of list read the same folder, so unfinished tasks turn up here too and are freed. A
  // caller must not use the task after adding it.
  if (task->state != ETask_Complete) {
    FreeDownloadTask(task, 1);
    return;
  }
  CDownloadTaskList::AddTask(task, atFront);
}

void CDownloadedBooksList::TakeFinished(tagDownloadTask* task) {
  // Adding the task as well as loading its file would show the book twice, so before the first
  // load the object is dropped and the file alone counts.
  if (!m_bLoaded) {
    // Not shown yet: its first load reads the finished task from the task file written just now.
    FreeDownloadTask(task, 1);
    LoadTasks();
    return;
  }
  Lock lock(m_lock);
  // Calls the base version directly, which adds the task without the check on its state.
  CDownloadTaskList::AddTask(task, 1);
  m_nSelected = 0;
  ++m_nGeneration;
  if (m_pHost) m_pHost->RequestRefresh(0);
}

void CDownloadedBooksList::AfterAddRequest() {
  // Selects the top row when nothing was selected and keeps an existing selection. It runs with
  // the lock held.
  if (m_nSelected < 0 && !m_tasks.empty()) m_nSelected = 0;
}
