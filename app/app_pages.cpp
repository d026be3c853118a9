// The application's page registrations: the splash page opens the program.
#include "app/app_pages.h"

#include "pages/catalog/splash_page.h"
#include "pages/personal/personal_pages.h"
#include "ui/framework/root_view.h"

void RegisterApplicationPages() {
  CRootView::SetCreator(EPage_Splash, &CreateSplashPageForRoot);
  RegisterPersonalPages();
}
