// The frame: engine and page manager ownership, the frame timer, the modal stack, event dispatch in
// the order modal entries, popup, overlays, page, and the deferred deletion of pages and controls.
#include "ui/framework/app_frame.h"

#include <cstdlib>
#include <new>

#include "ui/framework/container_widget.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/titled_box.h"
#include "ui/framework/ui_metrics.h"

// Receives window events and timer ticks and passes them to the widgets that should act on them.
// Init sets up the engine and the page manager, then DispatchEvent serves as the single entry for
// events. Widgets may ask for deletion while one of their own methods is running, so DestroyWidget
// queues them as long as m_nDispatchDepth is above zero and the queue is emptied when the
// outermost scope ends. A screen size change that arrives during dispatch is kept in the pending
// fields and applied afterwards.
CAppFrame::CAppFrame()
    : m_bTimerStopped(0), m_nCallbackTimerId(0), m_pfnTimerCallback(nullptr), m_nScreenWidth(0),
      m_nScreenHeight(0), m_pPixels(nullptr), m_nBitsPerPixel(0), m_nCallerValue(0), m_nTimerInterval(100),
      m_bInDispatch(0), m_bPendingSize(0), m_hPendingBitmap(nullptr), m_hPendingDC(nullptr),
      m_pPendingPixels(nullptr), m_nPendingWidth(0), m_nPendingHeight(0), m_nPenDownX(0), m_nPenDownY(0),
      m_bPenInTolerance(0), m_pEngine(nullptr), m_pPageManager(nullptr), m_pWindow(nullptr),
      m_hBitmap(nullptr), m_hDC(nullptr), m_bDispatchEnabled(1), m_bClosing(0), m_pSkin(nullptr),
      m_nDispatchDepth(0) {
  UiInitPtrArray(m_modals, 5);
  UiInitPtrArray(m_deferred, 5);
}

// Timers stop first, so no tick is started while the parts are taken down. The engine goes after
// the page manager and the queued widgets.
CAppFrame::~CAppFrame() {
  if (m_pfnTimerCallback) {
    if (m_nCallbackTimerId) UiStopCallbackTimer(m_nCallbackTimerId);
    m_nCallbackTimerId = 0;
  } else {
    UiKillWindowTimer(m_pWindow, EUiTimer_FrameTick);
  }
  UiKillWindowTimer(m_pWindow, EUiTimer_ComicAutoTurn);
  // With the depth at zero, DestroyWidget calls made while the pages are deleted free at once
  // instead of queueing.
  m_nDispatchDepth = 0;
  FlushDeferred();
  delete m_pPageManager;
  m_pPageManager = nullptr;
  // Picks up whatever was queued while the page manager was being deleted.
  FlushDeferred();
  m_deferred.RemoveAll();
  UiDeleteEngine(m_pEngine);
  m_pEngine = nullptr;
  m_modals.RemoveAll();
}

CPageManager* CAppFrame::CreatePageManager() { return new (std::nothrow) CPageManager(this); }
void CAppFrame::ShowMessageA(IDialogListener*, const char*, const char*, const char*, const char*) {}
void CAppFrame::ShowMessageW(IDialogListener*, const char16_t*, const char16_t*, const char16_t*, const char16_t*) {}
void CAppFrame::ShowMessageExA(IDialogListener*, const char*, const char*, const char*, const char*) {}
void CAppFrame::ShowMessageExW(IDialogListener*, const char16_t*, const char16_t*, const char16_t*, const char16_t*) {}
void CAppFrame::HideMessage() {}
void CAppFrame::HideMessage2() { HideMessage(); }
int CAppFrame::IsMessageShown() { return 0; }
int CAppFrame::IsMessageShown2() { return IsMessageShown(); }
void CAppFrame::OnInit() {}
CWidget* CAppFrame::GetShownMessage() { return nullptr; }
// From here on DispatchEvent returns 0 without reaching a widget.
void CAppFrame::Exit() { m_bClosing = 1; }
void CAppFrame::ShowAppMessage(IDialogListener*) {}
int CAppFrame::CollectOverlays(CPtrArray*) { return 0; }
void CAppFrame::OnTick() {}
COrvoImage* CAppFrame::GetImageVariant(COrvoImage*, int, int, int) { return nullptr; }
COrvoImage* CAppFrame::LoadImageEx(const char16_t*, int, int, int) { return nullptr; }
COrvoImage* CAppFrame::LoadImage(const char16_t*) { return nullptr; }

// Returns 0 if the engine or the page manager cannot be made; an engine already created stays in
// m_pEngine for the destructor to delete.
int CAppFrame::Init(UiWindow* window, void* bitmap, void* dc, void* pixels, int width, int height,
                    int bitsPerPixel, intptr_t value) {
  m_pWindow = window;
  m_hBitmap = bitmap;
  m_hDC = dc;
  m_pPixels = pixels;
  m_nScreenWidth = width;
  m_nScreenHeight = height;
  m_nBitsPerPixel = bitsPerPixel;
  m_nCallerValue = value;
  m_bTimerStopped = 0;
  m_pEngine = UiCreateEngine(pixels, width, height, bitmap, dc, bitsPerPixel);
  if (!m_pEngine) return 0;
  CPageManager* manager = CreatePageManager();
  if (!manager) return 0;
  // Stored before OnInit, so that code run from there can already reach the page manager.
  m_pPageManager = manager;
  OnInit();
  return 1;
}

// Uses exactly one timer kind: the callback timer if a callback was ever given, else the window
// timer. StopTimer makes the same choice, so the kind that was started is the one stopped.
void CAppFrame::StartFrameTimer() {
  if (m_pfnTimerCallback) m_nCallbackTimerId = UiStartCallbackTimer(m_nTimerInterval, m_pfnTimerCallback);
  else UiSetWindowTimer(m_pWindow, EUiTimer_FrameTick, m_nTimerInterval);
}

void CAppFrame::StartTimer(int interval, TUiTimerCallback callback) {
  m_nTimerInterval = interval;
  // A null callback keeps the one set earlier, so a later call can change just the interval.
  if (callback) m_pfnTimerCallback = callback;
  StartFrameTimer();
  m_bTimerStopped = 0;
}

void CAppFrame::StopTimer() {
  if (m_pfnTimerCallback) {
    if (m_nCallbackTimerId) UiStopCallbackTimer(m_nCallbackTimerId);
    m_nCallbackTimerId = 0;
  } else {
    UiKillWindowTimer(m_pWindow, EUiTimer_FrameTick);
  }
  m_bTimerStopped = 1;
}

void CAppFrame::ResumeTimer() {
  // Does nothing unless StopTimer ran before, which keeps a second timer from being started beside
  // a running one.
  if (!m_bTimerStopped) return;
  StartFrameTimer();
  m_bTimerStopped = 0;
}

void CAppFrame::ApplyScreenSize(void* bitmap, void* dc, void* pixels, int width, int height) {
  m_nScreenWidth = width;
  m_nScreenHeight = height;
  // Events are refused while the engine and the pages change size, so no widget handles one with
  // only part of the new sizes in place.
  m_bDispatchEnabled = 0;
  m_hBitmap = bitmap;
  m_hDC = dc;
  m_pPixels = pixels;
  if (m_pEngine) {
    UiEngineScreenSizeChanged(m_pEngine, bitmap, dc, pixels, width, height);
    if (m_pPageManager) m_pPageManager->OnScreenSizeChanged(1);
  }
  m_bDispatchEnabled = 1;
}

void CAppFrame::OnScreenSizeChanged(void* bitmap, void* dc, void* pixels, int width, int height) {
  // Changing the surface in the middle of an event would pull it from under the running handler,
  // so the values wait for the end of DispatchEvent. A second change during the same event
  // overwrites the first, and only the latest is applied.
  if (m_bInDispatch) {
    m_bPendingSize = 1;
    m_hPendingBitmap = bitmap;
    m_hPendingDC = dc;
    m_pPendingPixels = pixels;
    m_nPendingWidth = width;
    m_nPendingHeight = height;
    return;
  }
  ApplyScreenSize(bitmap, dc, pixels, width, height);
}

void CAppFrame::PassCommandLine(const char16_t* text) {
  if (m_pPageManager) m_pPageManager->OnCommandLine(text);
}

void CAppFrame::PushModal(CTitledBox* entry) {
  if (!entry) return;
  // Removing first moves an entry that is already stacked to the top instead of listing it twice.
  m_modals.Remove(entry);
  m_modals.Add(entry);
}

void CAppFrame::RemoveModal(CTitledBox* entry) {
  if (entry) m_modals.Remove(entry);
}

// Paints from the bottom up and dims the screen once, just below the topmost modal entry. With
// modal A, modal B and non-modal C, the order is A, dimming, B, C, so only A is darkened. If no
// entry is modal there is no dimming.
void CAppFrame::PaintModalPages() {
  if (m_modals.m_nCount == 0) return;
  int topModal = -1;
  for (int i = m_modals.m_nCount - 1; i >= 0; --i) {
    CTitledBox* e = static_cast<CTitledBox*>(m_modals.m_ppData[i]);
    if (e && e->IsModal()) {
      topModal = i;
      break;
    }
  }
  for (int i = 0; i < m_modals.m_nCount; ++i) {
    CTitledBox* e = static_cast<CTitledBox*>(m_modals.m_ppData[i]);
    if (!e) continue;
    if (i == topModal && m_pEngine)
      UiDrawTransBox(m_pEngine, 0, 0, m_nScreenWidth, m_nScreenHeight, 0x505050, 100);
    e->Paint();
  }
}

// Inside a dispatch scope the widget may still have a method on the call stack, so it is only
// queued. The Find check keeps a widget asked for twice from being freed twice.
void CAppFrame::DestroyWidget(CWidget* widget) {
  if (!widget) return;
  if (m_nDispatchDepth > 0) {
    if (m_deferred.Find(widget) < 0) m_deferred.Add(widget);
    return;
  }
  FreeWidget(widget);
}

void CAppFrame::FlushDeferred() {
  // Deleting a page may queue more (its children); take them one at a time until none is left.
  while (m_deferred.m_nCount > 0) {
    CWidget* w = static_cast<CWidget*>(m_deferred.m_ppData[0]);
    // Taken off the queue before it is freed, so a nested flush during the deletion cannot meet it
    // again.
    m_deferred.RemoveAt(0);
    FreeWidget(w);
  }
}

// Each call must pair with a BeginDispatchScope. Only the end of the outermost scope frees the
// queue; at depth 2 the count just falls to 1.
void CAppFrame::EndDispatchScope() {
  if (m_nDispatchDepth > 0) --m_nDispatchDepth;
  if (m_nDispatchDepth == 0) FlushDeferred();
}

void CAppFrame::SendRefreshMessage(int force) {
  // The scope holds back deletions requested during the send until it has returned.
  BeginDispatchScope();
  UiSendMessage(m_pWindow, EUiMsg_Refresh, static_cast<uintptr_t>(force), 0);
  EndDispatchScope();
}

void CAppFrame::RequestExit() { UiRequestExit(m_pWindow); }

namespace {

CWidget* ModalAt(CPtrArray& modals, int i) {
  // The stack holds untyped pointers to CTitledBox, so each must be cast back to that type before
  // it becomes a CWidget. The range check covers handlers that shorten the stack during a loop.
  return (i >= 0 && i < modals.m_nCount) ? static_cast<CWidget*>(static_cast<CTitledBox*>(modals.m_ppData[i])) : nullptr;
}

}  // namespace

int CAppFrame::DispatchEvent(int code, intptr_t a1, intptr_t a2) {
  if (m_bClosing || !m_bDispatchEnabled) return 0;
  m_bInDispatch = 1;
  ++m_nDispatchDepth;
  int result = 1;
  CContainerWidget* page = m_pPageManager ? m_pPageManager->GetCurrentPage() : nullptr;
  CWidget* popup = m_pPageManager ? m_pPageManager->GetActivePopup() : nullptr;
  const int x = static_cast<int>(a1), y = static_cast<int>(a2);

  // Offers an event from the newest entry down and stops only at a result of EResult_Handled; any
  // other value passes it on to the next entry.
  auto offerModals = [&](auto&& call) -> bool {
    for (int i = m_modals.m_nCount - 1; i >= 0; --i) {
      CWidget* e = ModalAt(m_modals, i);
      if (e && call(e) == EResult_Handled) return true;
    }
    return false;
  };
  // Calls call on every overlay of the current page in order; stops at the first that takes the
  // event (call returns non-zero) and says whether one did.
  auto offerOverlays = [&](auto&& call) -> bool {
    CPtrArray overlays;
    UiInitPtrArray(overlays, 5);
    CollectOverlays(&overlays);
    bool taken = false;
    for (int i = 0; i < overlays.m_nCount && !taken; ++i) {
      CWidget* w = static_cast<CWidget*>(overlays.m_ppData[i]);
      if (w && call(w)) taken = true;
    }
    overlays.RemoveAll();
    return taken;
  };
  // The callback returns 0 so that no overlay counts as taking the event and each one is painted.
  auto paintOverlays = [&]() { offerOverlays([](CWidget* w) { w->Paint(); return 0; }); };

  switch (code) {
    case EFrame_Timer:
      if (a1 != EUiTimer_FrameTick && a1 != EUiTimer_ComicAutoTurn) {
        result = 0;
        break;
      }
      if (!page) break;
      OnTick();
      // OnTick may have switched or closed the page, so the pointer fetched at the start is not
      // reused.
      page = m_pPageManager ? m_pPageManager->GetCurrentPage() : nullptr;
      if (page) page->Paint();
      paintOverlays();
      break;
    case EFrame_ManagerNotify:
      if (m_pPageManager) m_pPageManager->OnManagerNotify(a1);
      break;
    case EFrame_Repaint:
      if (page) {
        page->Redraw();
        paintOverlays();
      }
      break;
    // A key that no modal entry handles goes on to the popup, or else to the page. Overlays are
    // not asked on a press, only on a release when there is no popup.
    case EFrame_KeyDown: {
      int key = static_cast<int>(a1), extra = static_cast<int>(a2);
      if (offerModals([&](CWidget* e) { return e->OnKeyEvent(key, EKeyAction_Press, extra); })) break;
      if (popup) popup->OnKeyEvent(key, EKeyAction_Press, extra);
      else if (page) page->OnKeyEvent(key, EKeyAction_Press, extra);
      break;
    }
    case EFrame_KeyUp: {
      int key = static_cast<int>(a1), extra = static_cast<int>(a2);
      if (offerModals([&](CWidget* e) { return e->OnKeyEvent(key, EKeyAction_Release, extra); })) break;
      if (popup) {
        popup->OnKeyEvent(key, EKeyAction_Release, extra);
        break;
      }
      if (!page) break;
      if (!offerOverlays([&](CWidget* w) { return w->OnKeyEvent(key, EKeyAction_Release, extra); }))
        page->OnKeyEvent(key, EKeyAction_Release, extra);
      break;
    }
    case EFrame_PenDown:
    case EFrame_PenUp:
    case EFrame_PenDoubleClick:
    // Small moves are swallowed so that a shaky tap stays a tap. With a tolerance of 20 and a
    // press at (100, 100), a move to (110, 95) is dropped and the release is then reported at
    // (100, 100). A move to (130, 100) clears the flag and is passed on, and a release right after
    // it keeps its own position.
    case EFrame_PenMove: {
      int px = x, py = y, action = EPenAction_Down;
      if (code == EFrame_PenDown) {
        m_nPenDownX = px;
        m_nPenDownY = py;
        // A new gesture starts without the previous gesture's tolerance state.
        m_bPenInTolerance = 0;
      } else if (code == EFrame_PenMove) {
        action = EPenAction_Move;
        int tol = UiMetrics().m_nLen20a;
        if (std::abs(m_nPenDownX - px) <= tol && std::abs(m_nPenDownY - py) <= tol) {
          m_bPenInTolerance = 1;
          result = 0;
          break;
        }
        m_bPenInTolerance = 0;
      } else if (code == EFrame_PenUp) {
        action = EPenAction_Up;
        if (m_bPenInTolerance) {
          px = m_nPenDownX;
          py = m_nPenDownY;
        }
      } else {
        action = EPenAction_DoubleTap;
      }
      // Unlike keys, pen events stop here whenever the modal stack has an entry, even if no entry
      // handles them.
      if (m_modals.m_nCount > 0) {
        offerModals([&](CWidget* e) { return e->OnPenEvent(action, px, py); });
        break;
      }
      if (popup) {
        popup->OnPenEvent(action, px, py);
        break;
      }
      if (!page) break;
      if (!offerOverlays([&](CWidget* w) { return w->OnPenEvent(action, px, py); })) page->OnPenEvent(action, px, py);
      break;
    }
    case EFrame_WidgetNotify:
      if (m_modals.m_nCount > 0) {
        // Each entry in the stack is notified; no result is looked at, so none can keep the notice
        // from the others.
        for (int i = m_modals.m_nCount - 1; i >= 0; --i) {
          CWidget* e = ModalAt(m_modals, i);
          if (e) e->OnExtraEvent(static_cast<int>(a2));
        }
      } else if (popup) {
        popup->OnExtraEvent(static_cast<int>(a2));
      } else if (page) {
        page->OnExtraEvent(static_cast<int>(a2));
      }
      break;
    case EFrame_Ignored:
      break;
    case EFrame_Activate:
      if (page) page->GetPageEvents()->OnAppActivate(static_cast<int>(a1), static_cast<int>(a2));
      break;
    default:
      result = 0;
      break;
  }

  m_bInDispatch = 0;
  if (m_nDispatchDepth > 0) --m_nDispatchDepth;
  // Widgets queued during the event are freed here, once no outer dispatch is running, and before
  // a waiting size change reaches the pages.
  if (m_nDispatchDepth == 0) FlushDeferred();
  if (m_bPendingSize) {
    // Cleared before applying, so that a new request stored meanwhile is not wiped out.
    m_bPendingSize = 0;
    ApplyScreenSize(m_hPendingBitmap, m_hPendingDC, m_pPendingPixels, m_nPendingWidth, m_nPendingHeight);
  }
  return result;
}

// Even if the timer case turns away id 0, the end of DispatchEvent still runs, so queued widgets
// can be freed and a waiting screen size applied.
void CAppFrame::SendIdleTick() {
  if (!m_bClosing) DispatchEvent(EFrame_Timer, 0, 0);
}
