// The page manager: the current page, the home page and the history stack (at most three instances of
// one page id), showing pages by id, going back, and telling pages through their page interface.
#pragma once
#include <cstdint>
#include "ui/framework/ui_base.h"

class CAppFrame;
class CContainerWidget;
class CWidget;

// The text shown for a road that leads to a page or operation the program does not have yet.
extern const char16_t kUnsupportedOperationText[];
// Shows that text as a timed message of the shared message box (3000 ms).
void ShowUnsupportedOperation(CAppFrame* frame);

class CPageManager {
 public:
  enum { INSTANCE_LIMIT = 3 };

  explicit CPageManager(CAppFrame* frame);
  virtual void ShowPage(int id, int reserved, intptr_t argument, int clearHistory);
  virtual void GoBack(intptr_t argument);
  virtual void* NoOpHookA();
  virtual void NotifyPage(int ignored, CContainerWidget* page, int code);
  virtual void SendToPage(int id, intptr_t a, intptr_t b, intptr_t c);
  virtual CContainerWidget* GetCurrentPage();
  virtual CWidget* GetActivePopup();
  virtual void Quit(int ignored, int keepRunning);
  virtual ~CPageManager();
  virtual CContainerWidget* CreatePage(int id, int reserved, intptr_t argument);
  virtual void OnCommandLine(const char16_t* text);
  virtual void OnManagerNotify(intptr_t value);
  virtual void* NoOpHookB();
  virtual void OnScreenSizeChanged(int flag);
  virtual void DestroyPage(CContainerWidget* page);
  virtual void OnStackChanged(CContainerWidget* next, CContainerWidget* page, int reason);
  // Whether the factory has a page for the id; a request for another id changes nothing and shows
  // the unsupported-operation message.
  virtual int CanCreatePage(int id);

  void SetHomePage(CContainerWidget* page, int makeCurrent);
  void ClearHistory();
  void DeliverPending(CContainerWidget* page);

  CAppFrame* GetFrame() const { return m_pFrame; }
  CContainerWidget* GetHomePage() const { return m_pHomePage; }
  int GetStackCount() const { return m_stack.m_nCount; }
  CContainerWidget* GetStackPage(int i) const;

 protected:
  CAppFrame* m_pFrame;
  CContainerWidget* m_pCurrentPage;
  CContainerWidget* m_pHomePage;
  CPtrArray m_stack;
  int m_nInstanceLimit;

  // Sets the current page; the root view also uses it when its factory made a page.
  void SetCurrentPage(CContainerWidget* page) { m_pCurrentPage = page; }
  // Sends the refresh message to the frame's window synchronously.
  void SendRefresh(int force);

 private:
  void ShowPageInScope(int id, int reserved, intptr_t argument, int clearHistory);
  void GoBackInScope(intptr_t argument);
};
