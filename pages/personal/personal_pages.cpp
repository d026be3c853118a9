// The personal pages' creators.
#include "pages/personal/personal_pages.h"

#include "pages/personal/feedback/feedback_page.h"
#include "pages/personal/space/message_page.h"
#include "pages/personal/space/space_page.h"
#include "ui/framework/root_view.h"

// Links three page ids to their creator functions; it has to run before the root view is asked to
// build one of these pages.
void RegisterPersonalPages() {
  CRootView::SetCreator(EPage_Feedback, CreateFeedbackPage);
  CRootView::SetCreator(EPage_Space, CreateSpacePage);
  CRootView::SetCreator(EPage_MessageContent, CreateMessageContentPage);
}
