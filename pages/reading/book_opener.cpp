// The book named on the command line.
#include "pages/reading/book_opener.h"

#include <string>

#include "app/local_bookmarks.h"
#include "pages/reading/chapter_list_view.h"
#include "pages/reading/reader_page.h"
#include "ui/framework/container_widget.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace {

std::u16string g_pendingPath;
// The book being opened: its file, content id and last reading position.
std::u16string g_openPath;
std::u16string g_openId;
std::u16string g_openChapter;

}  // namespace

int IsPackageBookPath(const char16_t* text) {
  if (!text) return 0;
  std::u16string s = text;
  while (!s.empty() && (s.back() == u' ' || s.back() == u'"')) s.pop_back();
  if (s.size() < 4) return 0;
  for (char16_t c : s)
    if (c < 0x20) return 0;
  std::u16string ext = s.substr(s.size() - 3);
  return (ext[0] == u'.' && (ext[1] == u'r' || ext[1] == u'R') && (ext[2] == u'm' || ext[2] == u'M')) ? 1 : 0;
}

void SetPendingBook(const char16_t* path) {
  g_pendingPath.clear();
  if (!IsPackageBookPath(path)) return;
  std::u16string s = path;
  while (!s.empty() && (s.back() == u' ' || s.back() == u'"')) s.pop_back();
  size_t start = 0;
  while (start < s.size() && (s[start] == u' ' || s[start] == u'"')) ++start;
  g_pendingPath = s.substr(start);
}

int HasPendingBook() { return g_pendingPath.empty() ? 0 : 1; }

int OpenPendingBook(CPageManager* manager, CLocalBookmarks* history) {
  if (g_pendingPath.empty() || !manager) return 0;
  CContainerWidget* current = manager->GetCurrentPage();
  if (!current || current->GetPageId() == EPage_Splash) return 0;
  g_openPath = g_pendingPath;
  g_pendingPath.clear();
  // The content id is the file's name without its folder and extension, as the download queue names
  // the books it keeps.
  size_t slash = g_openPath.find_last_of(u"\\/");
  std::u16string name = slash == std::u16string::npos ? g_openPath : g_openPath.substr(slash + 1);
  g_openId = name.substr(0, name.size() - 3);
  // The book opens on its chapter catalogue, which offers the position last read to continue.
  tagOpenBookRequest request{nullptr, g_openId.c_str(), g_openPath.c_str(), 1, 0, 0, {}};
  const char16_t* chapter = nullptr;
  int position = 0;
  g_openChapter.clear();
  if (history && history->Find(g_openId.c_str(), nullptr, &chapter, &position, nullptr) && chapter) {
    g_openChapter = chapter;
    request.bookmark.chapterID = g_openChapter.c_str();
    request.bookmark.position = position;
  }
  OpenChapterCatalog(manager->GetFrame(), request, 0);
  return 1;
}
