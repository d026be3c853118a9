// The offline home page (page 48) in the running program: with the portal down the sign-on gives
// up and the page lists only the complete downloads, newest first; a tap on a book opens it on the
// reading page, a missing file explains; "退出" asks before leaving; shots at two screen sizes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "ui/framework/app_frame.h"
#include "host/display.h"
#include "host/input.h"
#include "host/messages.h"
#include "host/queue.h"
#include "pages/personal/download_list_panel.h"
#include "pages/personal/offline_home_page.h"
#include "platform/pal.h"
#include "support/temp_device_root.h"
#include "ui/framework/page_base.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "download_app_fixture.h"
#include "tools/fixtures/package_writer.h"

namespace fs = std::filesystem;

namespace {

// A task file and its book; a complete task with `package` holds that package book.
void WriteTask(const std::u16string& id, const char16_t* name, int state, int size, const std::string& package = "") {
  if (!package.empty()) size = static_cast<int>(package.size());
  tagDownloadTask* t = NewDownloadTask();
  std::u16string book = u"\\books\\" + id + u".kyt";
  SetTaskText(&t->contentID, id.c_str());
  SetTaskText(&t->contentName, name);
  SetTaskText(&t->filePath, book.c_str());
  SetTaskText(&t->fileKind, state == ETask_Complete ? u".rm" : u"application/octet-stream");
  t->state = state;
  t->totalSize = size;
  t->downloadedSize = state == ETask_Complete ? size : size / 3;
  std::string bytes = BuildTaskFileBytes(*t);
  std::u16string ifo = std::u16string(u"\\Program Files\\Pagoro\\Lectoria\\downcatch\\") + id + u".ifo";
  PalCreateFolder(u"\\Program Files\\Pagoro\\Lectoria\\downcatch");
  PalCreateFolder(u"\\books");
  ASSERT_EQ(PalWriteFile(ifo.c_str(), bytes.data(), static_cast<int>(bytes.size()), 0, 0, 0), 1);
  std::string body =
      package.empty() ? "xkyt" + std::string(static_cast<size_t>(t->downloadedSize - 4), 'b') : package;
  ASSERT_EQ(PalWriteFile(book.c_str(), body.data(), static_cast<int>(body.size()), 0, 0, 0), 1);
  FreeDownloadTask(t, 1);
  // Distinct creation times: the list is ordered by them.
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

class OfflineHomeTest : public downloadtest::AppFixture {
 protected:
  // Nothing listens there: the portal is down.
  void Launch(int width, int height) { AppFixture::Launch("http://127.0.0.1:9", width, height); }
  CDownloadedBooksPage* Page() {
    return CurrentId() == EPage_DownloadedBooks ? static_cast<CDownloadedBooksPage*>(Current()) : nullptr;
  }
};

TEST_F(OfflineHomeTest, PortalDownListsOnlyCompleteBooksNewestFirst) {
  WriteTask(u"K1", u"旧书", ETask_Complete, 20480);
  WriteTask(u"P1", u"未完", ETask_Paused, 30000);
  WriteTask(u"F1", u"失败", ETask_Failed, 30000);
  WriteTask(u"K2", u"新书", ETask_Complete, 0, fixtures::WritePackage(fixtures::SampleBook(1, "新书")));
  Launch(240, 320);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_DownloadedBooks; }, 60));
  CDownloadTaskList* list = Page()->GetList()->Model();
  ASSERT_EQ(list->Count(), 2);
  tagDownloadTask t{};
  ASSERT_TRUE(list->TaskAt(0, &t));
  EXPECT_EQ(std::u16string(t.contentID), u"K2");
  FreeDownloadTask(&t, 0);
  ASSERT_TRUE(list->TaskAt(1, &t));
  EXPECT_EQ(std::u16string(t.contentID), u"K1");
  FreeDownloadTask(&t, 0);
  Shot("offline-240x320");

  // The row of a book whose file went missing stays and explains.
  fs::remove(root_.path() + "/books/K1.kyt");
  Page()->GetList()->OpenRow(1);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Prompt(), ETaskPrompt_MissingFile);
  App()->AppFrame()->HideMessage();
  // A finished book opens offline on the book reading page, from its own file.
  Page()->GetList()->OpenRow(0);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookReading; }, 30));
  Shot("offline-opened-240x320");
}

TEST_F(OfflineHomeTest, KeysFromTheWindowMoveTheListAndOpenABook) {
  WriteTask(u"K1", u"旧书", ETask_Complete, 20480);
  WriteTask(u"K2", u"新书", ETask_Complete, 0, fixtures::WritePackage(fixtures::SampleBook(1, "新书")));
  Launch(240, 320);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_DownloadedBooks; }, 60));
  CPagedList* list = Page()->GetList()->GetList();
  ASSERT_TRUE(list->HasFocus());
  auto key = [](uint32_t vk) {
    host::DisplayInput().VirtualKey(true, vk);
    host::DisplayInput().VirtualKey(false, vk);
    host::AdvanceClock(100);
  };
  const int first = list->GetSelectedIndex();
  key(host::VK_DOWN);
  EXPECT_EQ(list->GetSelectedIndex(), first + 1);
  key(host::VK_UP);
  EXPECT_EQ(list->GetSelectedIndex(), first);
  // The newest book is the first row: the select key opens it as a tap does.
  key(host::VK_RETURN);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookReading; }, 30));
}

TEST_F(OfflineHomeTest, DeleteAsksAndRemovesTheBookWithItsFiles) {
  WriteTask(u"K1", u"旧书", ETask_Complete, 20480);
  WriteTask(u"K2", u"新书", ETask_Complete, 4096);
  Launch(480, 800);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_DownloadedBooks; }, 60));
  Shot("offline-480x800");
  CDownloadListPanel* panel = Page()->GetList();
  panel->AskDeleteRow(1);
  ASSERT_TRUE(App()->AppFrame()->IsMessageShown());
  EXPECT_EQ(std::u16string(App()->GetMessageText()), u"确定删除?");
  panel->OnDialogResult(nullptr, 0);
  EXPECT_EQ(panel->Model()->Count(), 1);
  EXPECT_FALSE(fs::exists(root_.path() + "/books/K1.kyt"));
  EXPECT_FALSE(fs::exists(data_ / "downcatch" / "K1.ifo"));
  EXPECT_TRUE(fs::exists(root_.path() + "/books/K2.kyt"));
}

}  // namespace
