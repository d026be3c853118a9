// The application's page registrations: every folder of pages hands its creators to the page
// factory from here, and the splash page opens the program.
#include "app/app_pages.h"

#include "pages/catalog/catalog_pages.h"
#include "pages/catalog/splash_page.h"
#include "pages/comic/comic_reading_page.h"
#include "pages/personal/download_pages.h"
#include "pages/personal/personal_pages.h"
#include "pages/personal/settings_panels.h"
#include "pages/reading/book_reading_page.h"
#include "pages/magazine/magazine_reading_page.h"
#include "ui/framework/root_view.h"

namespace {

void RegisterStartPages() { CRootView::SetCreator(EPage_Splash, &CreateSplashPageForRoot); }

}  // namespace

void RegisterApplicationPages() {
  CRootView::AddPageRegistrar(&RegisterCatalogPages);
  CRootView::AddPageRegistrar(&RegisterReaderPages);
  CRootView::AddPageRegistrar(&RegisterDownloadPages);
  CRootView::AddPageRegistrar(&RegisterSettingsPages);
  CRootView::AddPageRegistrar(&RegisterStartPages);
  CRootView::AddPageRegistrar(&RegisterPersonalPages);
  CRootView::AddPageRegistrar(&RegisterComicPages);
  CRootView::AddPageRegistrar(&RegisterMagazinePages);
}
