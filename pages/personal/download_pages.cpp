// Registration of the download and bookshelf pages.
#include "pages/personal/download_pages.h"

#include "pages/personal/bookshelf_page.h"
#include "pages/personal/download_list_panel.h"
#include "pages/personal/offline_home_page.h"
#include "ui/framework/root_view.h"

void RegisterDownloadPages() {
  CRootView::SetCreator(EPage_BookShelf, CreateBookShelfPage);
  CRootView::SetCreator(EPage_DownloadedBooks, CreateDownloadedBooksPage);
  // An opener installed earlier is kept, so a caller may set its own before registering, and a
  // second registration does not replace it.
  if (!DownloadOpenHooks().pfnOpenDownloaded) DownloadOpenHooks().pfnOpenDownloaded = OpenDownloadedContent;
}
