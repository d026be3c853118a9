// The page manager's history rules: reuse of kept pages and of the third instance of an id, back links,
// show / hide / return notifications and the synchronous refresh after every page switch.
#include "ui/framework/page_manager.h"

#include "ui/framework/app_frame.h"
#include "ui/framework/app_services.h"
#include "ui/framework/container_widget.h"

const char16_t kUnsupportedOperationText[] = u"不支持的操作";

void ShowUnsupportedOperation(CAppFrame* frame) {
  UiShowTimedMessage(frame, nullptr, nullptr, kUnsupportedOperationText, nullptr, nullptr, 3000);
}

CPageManager::CPageManager(CAppFrame* frame)
    : m_pFrame(frame), m_pCurrentPage(nullptr), m_pHomePage(nullptr), m_nInstanceLimit(INSTANCE_LIMIT) {
  UiInitPtrArray(m_stack, 5);
}

CPageManager::~CPageManager() { m_stack.RemoveAll(); }

CContainerWidget* CPageManager::GetStackPage(int i) const {
  return (i >= 0 && i < m_stack.m_nCount) ? static_cast<CContainerWidget*>(m_stack.m_ppData[i]) : nullptr;
}

void CPageManager::SendRefresh(int force) {
  if (m_pFrame) m_pFrame->SendRefreshMessage(force);
}

void CPageManager::ShowPage(int id, int reserved, intptr_t argument, int clearHistory) {
  // Pages dropped here are deleted when the outermost dispatch (or this call) ends, never while a
  // handler of theirs may still be running.
  if (m_pFrame) m_pFrame->BeginDispatchScope();
  ShowPageInScope(id, reserved, argument, clearHistory);
  if (m_pFrame) m_pFrame->EndDispatchScope();
}

void CPageManager::ShowPageInScope(int id, int reserved, intptr_t argument, int clearHistory) {
  // 1. A page to reuse: the first kept page of that id, or the instance that reaches the limit.
  CContainerWidget* reused = nullptr;
  int reusedIndex = -1, count = 0;
  for (int i = 0; i < m_stack.m_nCount; ++i) {
    CContainerWidget* p = GetStackPage(i);
    if (!p || p->GetPageId() != id) continue;
    ++count;
    if (!p->IsTransient() || count == m_nInstanceLimit) {
      reused = p;
      reusedIndex = i;
      break;
    }
  }
  // A request for an id the factory makes nothing for changes nothing: no page is hidden, stamped or
  // pushed twice. The user learns that the road leads nowhere yet.
  if (!reused && !CanCreatePage(id)) {
    ShowUnsupportedOperation(m_pFrame);
    return;
  }

  // 2. The entry above the reused page takes over its back link.
  if (reused) {
    if (reusedIndex < m_stack.m_nCount - 1) {
      CContainerWidget* above = GetStackPage(reusedIndex + 1);
      if (above && reused->GetPrevPage() != above) above->SetPrevPage(reused->GetPrevPage());
      OnStackChanged(above, reused, 3);
    }
    m_stack.RemoveAt(reusedIndex);
  }

  // 3. The current page is hidden.
  CContainerWidget* previous = m_pCurrentPage;
  if (previous) {
    previous->GetPageEvents()->OnPageHide();
    OnStackChanged(nullptr, previous, 0);
  }

  // 4. The reused page or a new one becomes current and is stamped with the id.
  if (reused) {
    m_pCurrentPage = reused;
  } else {
    m_pCurrentPage = nullptr;
    CreatePage(id, reserved, argument);
    if (!m_pCurrentPage) {
      // The factory could not make the page: the old page, still on top of the stack, is shown again.
      m_pCurrentPage = previous;
      if (previous) previous->GetPageEvents()->OnPageShow(0, previous);
      SendRefresh(1);
      return;
    }
  }
  CContainerWidget* page = m_pCurrentPage;
  page->SetPageId(id);

  // 5. Push; with the clear-history flag everything below is dropped.
  m_stack.Add(page);
  if (clearHistory) {
    ClearHistory();
    previous = nullptr;
  }
  // 6.
  DeliverPending(page);
  // 7. Back link, unless the page shown is the one that was current.
  if (clearHistory) page->SetPrevPage(nullptr);
  else if (page != previous) page->SetPrevPage(previous);
  // 8., 9.
  page->GetPageEvents()->OnPageShow(argument, page);
  SendRefresh(1);
}

void CPageManager::GoBack(intptr_t argument) {
  if (m_pFrame) m_pFrame->BeginDispatchScope();
  GoBackInScope(argument);
  if (m_pFrame) m_pFrame->EndDispatchScope();
}

void CPageManager::GoBackInScope(intptr_t argument) {
  if (!m_pCurrentPage) return;
  if (m_stack.m_nCount == 1) {
    if (m_pHomePage && !m_pHomePage->IsTransient() && m_pHomePage != m_pCurrentPage) {
      m_pHomePage->SetPrevPage(nullptr);
      m_stack.InsertAt(m_pHomePage, 0);
    } else {
      return;
    }
  }
  if (m_stack.m_nCount < 2) return;
  CContainerWidget* closed = m_pCurrentPage;
  closed->GetPageEvents()->OnPageHide();
  OnStackChanged(nullptr, closed, 0);
  m_pCurrentPage = GetStackPage(m_stack.m_nCount - 2);
  m_stack.RemoveAt(m_stack.m_nCount - 1);
  m_pCurrentPage->GetPageEvents()->OnPageReturn(closed, argument);
  if (closed->IsTransient() && closed != m_pCurrentPage) DestroyPage(closed);
  DeliverPending(m_pCurrentPage);
  SendRefresh(0);
}

void* CPageManager::NoOpHookA() { return this; }

void CPageManager::NotifyPage(int, CContainerWidget* page, int code) {
  if (page) page->GetPageEvents()->OnPageNotify(code, 1, 0);
}

void CPageManager::SendToPage(int, intptr_t, intptr_t, intptr_t) {}
CContainerWidget* CPageManager::GetCurrentPage() { return m_pCurrentPage; }

CWidget* CPageManager::GetActivePopup() {
  if (!m_pCurrentPage) return nullptr;
  CPtrArray* list = m_pCurrentPage->GetPopupList();
  for (int i = 0; i < list->m_nCount; ++i) {
    CWidget* w = static_cast<CWidget*>(list->m_ppData[i]);
    if (w && w->IsVisible()) return w;
  }
  return nullptr;
}

void CPageManager::Quit(int, int keepRunning) {
  if (keepRunning || !m_pFrame) return;
  m_pFrame->SetClosing();
  m_pFrame->RequestExit();
}

CContainerWidget* CPageManager::CreatePage(int, int, intptr_t) { return nullptr; }
void CPageManager::OnCommandLine(const char16_t*) {}
void CPageManager::OnManagerNotify(intptr_t) {}
void* CPageManager::NoOpHookB() { return this; }
void CPageManager::OnScreenSizeChanged(int) {}
void CPageManager::DestroyPage(CContainerWidget*) {}
void CPageManager::OnStackChanged(CContainerWidget*, CContainerWidget*, int) {}
int CPageManager::CanCreatePage(int) { return 1; }

void CPageManager::SetHomePage(CContainerWidget* page, int makeCurrent) {
  m_pHomePage = page;
  if (makeCurrent) m_pCurrentPage = page;
}

void CPageManager::ClearHistory() {
  while (m_stack.m_nCount > 1) {
    CContainerWidget* p = GetStackPage(0);
    m_stack.RemoveAt(0);
    if (p && p->IsTransient() && p != m_pCurrentPage) DestroyPage(p);
  }
  if (m_pCurrentPage) m_pCurrentPage->SetPrevPage(nullptr);
}

void CPageManager::DeliverPending(CContainerWidget* page) {
  if (!page || !page->GetPendingWord()) return;
  if (m_pFrame) m_pFrame->SetDispatchEnabled(0);
  page->ProcessPending(static_cast<int>(page->GetPendingWord()), 0);
  page->SetPendingWord(0);
  if (m_pFrame) m_pFrame->SetDispatchEnabled(1);
}
