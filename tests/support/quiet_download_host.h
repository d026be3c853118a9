// The download store's host for runs without a screen: no messages, no pages, storage on the device,
// a signed-in user. Tests that watch what the store tells its host override the calls they watch.
#pragma once
#include "download_store/download_task_list.h"

class QuietDownloadHost : public IDownloadListHost {
 public:
  void ShowTaskMessage(const char16_t*, const char16_t*, const char16_t*, const char16_t*) override {}
  void HideTaskMessage() override {}
  void SendDownloadAck(const tagDownloadAck&) override {}
  void RequestRefresh(int) override {}
  int GetStorageLocation() override { return 1; }
  int IsLoggedIn() override { return 1; }
  void OpenDownloadedContent(const tagDownloadTask&, int, int) override {}
  void ShowDownloadedBooks(int) override {}
  void OpenStorageSettings() override {}
  void GoBack() override {}
  void SetQueueButtons(int, int) override {}
};
