// The list panels of the downloads: the queue of unfinished downloads ("正在下载") and the downloaded
// books ("已下载"), one row per task with its state, name, progress, sizes and speed, and a delete
// button; the questions and messages of the task store go through the shared message box.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "download_store/download_queue.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"
#include "ui/controls/message_box.h"
#include "ui/framework/listener_link.h"

class CAppFrame;
class COrvoImage;
class CDownloadSession;
class CDownloadListPanel;

// How a finished download is opened for reading (kind 1 book, 2 comic, 3 magazine; whatCode 96
// bookmark-aware, 97 local copy). The registration of the download pages installs the opener of
// OpenDownloadedContent; the comic and magazine viewers set their own openers, and a kind without
// one says "不支持的操作".
struct tagDownloadOpenHooks {
  void (*pfnOpenDownloaded)(CAppFrame* frame, const tagDownloadTask& task, int kind, int whatCode) = nullptr;
  void (*pfnOpenComic)(CAppFrame* frame, const tagDownloadTask& task, int whatCode) = nullptr;
  void (*pfnOpenMagazine)(CAppFrame* frame, const tagDownloadTask& task, int whatCode) = nullptr;
};
tagDownloadOpenHooks& DownloadOpenHooks();
// Books open on the book reading page from their file; comics and magazines through their hooks.
void OpenDownloadedContent(CAppFrame* frame, const tagDownloadTask& task, int kind, int whatCode);

class CDownloadRow : public CListRow {
 public:
  CDownloadRow(CDownloadListPanel* owner, COrvoFont* font, const tagDownloadTask& task, int index, int speed);
  ~CDownloadRow() override;

  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int MeasureHeight(int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnKey(int key, int action) override;

  const tagDownloadTask& Task() const { return m_task; }
  // Takes the task's newer state, sizes and texts (and the queue's rate); the row and its pressed
  // delete button stay.
  void Update(const tagDownloadTask& task, int speed);
  // The texts the row shows under the name: "%dK/%dK", and "%dK/S" for a running task once its
  // rate is known (empty otherwise).
  std::u16string SizeText() const;
  std::u16string SpeedText() const;
  int Index() const { return m_nIndex; }
  // Left edge of the delete button within the row.
  int DeleteLeft() const;

 private:
  CDownloadListPanel* m_pOwner;
  tagDownloadTask m_task;  // a copy, made at the last rebuild
  int m_nIndex;
  int m_nSpeed;
  int m_nWidth;
  int m_bDeletePressed;
};

class CDownloadListPanel : public CListPanel, public IDownloadListHost, public IDialogListener {
 public:
  enum TKind { EKind_Downloaded = 0, EKind_Queue = 1 };

  explicit CDownloadListPanel(int kind);
  ~CDownloadListPanel() override;

  // Makes the panel on the frame with its list model (the queue with its own downloader).
  static CDownloadListPanel* Create(CAppFrame* frame, int kind);

  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnListShown(intptr_t a) override;
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;
  int OnPageBarCommand(CListCtrl* list, int command) override;
  void OnDraw() override;

  // IDownloadListHost
  void ShowTaskMessage(const char16_t* title, const char16_t* text, const char16_t* left,
                       const char16_t* right) override;
  void HideTaskMessage() override;
  void SendDownloadAck(const tagDownloadAck& ack) override;
  void RequestRefresh(int dataEvent) override;
  int GetStorageLocation() override;
  int IsLoggedIn() override;
  void OpenDownloadedContent(const tagDownloadTask& task, int kind, int whatCode) override;
  void ShowDownloadedBooks(int index) override;
  void OpenStorageSettings() override;
  void GoBack() override;
  void SetQueueButtons(int startAll, int pauseAll) override;

  // IDialogListener
  void OnDialogResult(CWidget* dialog, int result) override;

  int Kind() const { return m_nKind; }
  CDownloadTaskList* Model() const { return m_pModel.get(); }
  CDownloadQueue* Queue() const { return m_nKind == EKind_Queue ? static_cast<CDownloadQueue*>(m_pModel.get()) : nullptr; }
  // Rows are made again from the tasks when they changed.
  void SyncRows();
  void OpenRow(int index);
  void AskDeleteRow(int index);
  COrvoImage* Image(const char16_t* path);
  // The skin picture stretched to the size (the picture itself when it has that size already).
  COrvoImage* ImageSized(const char16_t* path, int width, int height);

  // Bound by the tab that holds the panel (index; startAll, pauseAll); emptied as the tab goes.
  CListenerCall<int> m_onShowDownloaded;
  CListenerCall<int, int> m_onButtons;

 private:
  int m_nKind;
  std::unique_ptr<CDownloadTaskList> m_pModel;
  CDownloadSession* m_pSession;
  CPortalChannel* m_pAckChannel;  // the acknowledgements' own channel: they never disturb a page's request
  int m_nShownGeneration;
};
