// The frame of the user interface: owner of the graphics engine, the page manager, the frame timer and
// the modal stack, and the dispatcher that turns framework events into calls on the modal entries, the
// active popup, the overlay widgets and the current page. Pages and controls destroyed while an event
// is being dispatched are deleted when the outermost dispatch ends.
#pragma once
#include <cstdint>
#include "ui/framework/frame_events.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_platform.h"

class COrvoGfxEngine;
class COrvoImage;
class CPageManager;
class CContainerWidget;
class CSkinBase;
class CTitledBox;
class CWidget;
class IDialogListener;

class CAppFrame {
 public:
  CAppFrame();
  virtual ~CAppFrame();

  // Slots the application object replaces.
  virtual CPageManager* CreatePageManager();
  virtual void ShowMessageA(IDialogListener* listener, const char* title, const char* text, const char* left, const char* right);
  virtual void ShowMessageW(IDialogListener* listener, const char16_t* title, const char16_t* text, const char16_t* left, const char16_t* right);
  virtual void NoOpHookA() {}
  virtual void NoOpHookB() {}
  virtual void ShowMessageExA(IDialogListener* listener, const char* title, const char* text, const char* left, const char* right);
  virtual void ShowMessageExW(IDialogListener* listener, const char16_t* title, const char16_t* text, const char16_t* left, const char16_t* right);
  virtual void HideMessage();
  virtual void HideMessage2();
  virtual int IsMessageShown();
  virtual int IsMessageShown2();
  virtual void OnInit();
  virtual CWidget* GetShownMessage();
  virtual void Exit();
  virtual void ShowAppMessage(IDialogListener* listener);
  virtual int CollectOverlays(CPtrArray* list);
  virtual void OnTick();
  virtual COrvoImage* GetImageVariant(COrvoImage* image, int flags, int cx, int cy);
  virtual COrvoImage* LoadImageEx(const char16_t* path, int flags, int cx, int cy);
  virtual COrvoImage* LoadImage(const char16_t* path);
  virtual void NoOpHookC() {}

  int Init(UiWindow* window, void* bitmap, void* dc, void* pixels, int width, int height, int bitsPerPixel, intptr_t value);
  void StartTimer(int interval, TUiTimerCallback callback);
  void StopTimer();
  void ResumeTimer();
  void OnScreenSizeChanged(void* bitmap, void* dc, void* pixels, int width, int height);
  void PassCommandLine(const char16_t* text);
  int GetScreenBits() const { return m_nBitsPerPixel; }
  int GetScreenWidth() const { return m_nScreenWidth; }
  int GetScreenHeight() const { return m_nScreenHeight; }
  CSkinBase* GetSkin() const { return m_pSkin; }
  void SetSkin(CSkinBase* skin) { m_pSkin = skin; }
  void PushModal(CTitledBox* entry);
  void RemoveModal(CTitledBox* entry);
  void PaintModalPages();
  int DispatchEvent(int code, intptr_t a1, intptr_t a2);
  void SendIdleTick();

  COrvoGfxEngine* GetEngine() const { return m_pEngine; }
  CPageManager* GetPageManager() const { return m_pPageManager; }
  UiWindow* GetWindow() const { return m_pWindow; }
  void* GetPixels() const { return m_pPixels; }
  int IsTimerStopped() const { return m_bTimerStopped; }
  int GetTimerInterval() const { return m_nTimerInterval; }
  int IsClosing() const { return m_bClosing; }
  void SetClosing() { m_bClosing = 1; }
  int IsDispatchEnabled() const { return m_bDispatchEnabled; }
  void SetDispatchEnabled(int flag) { m_bDispatchEnabled = flag; }
  int IsInDispatch() const { return m_bInDispatch; }
  CPtrArray* GetModalStack() { return &m_modals; }
  // Lets a page manager made during Init be reached before Init has stored it (the root view shows
  // its first page from inside CreatePageManager).
  void AttachPageManager(CPageManager* manager) { m_pPageManager = manager; }

  // Deletes a page or control now, or at the end of the outermost dispatch when one is running.
  void DestroyWidget(CWidget* widget);
  // Brackets work that may destroy pages (page switches); deferred deletions run when the outermost
  // bracket or dispatch ends.
  void BeginDispatchScope() { ++m_nDispatchDepth; }
  void EndDispatchScope();
  int GetPendingDeletionCount() const { return m_deferred.m_nCount; }
  // The refresh message, sent synchronously to the window (force 1: tick and copy; 0: only while
  // the frame timer is stopped).
  void SendRefreshMessage(int force);
  void RequestExit();

 protected:
  int m_bTimerStopped;
  UiTimerId m_nCallbackTimerId;
  TUiTimerCallback m_pfnTimerCallback;
  int m_nScreenWidth, m_nScreenHeight;
  void* m_pPixels;
  int m_nBitsPerPixel;
  intptr_t m_nCallerValue;
  int m_nTimerInterval;
  int m_bInDispatch;
  int m_bPendingSize;
  void* m_hPendingBitmap;
  void* m_hPendingDC;
  void* m_pPendingPixels;
  int m_nPendingWidth, m_nPendingHeight;
  int m_nPenDownX, m_nPenDownY;
  int m_bPenInTolerance;
  COrvoGfxEngine* m_pEngine;
  CPageManager* m_pPageManager;
  UiWindow* m_pWindow;
  void* m_hBitmap;
  void* m_hDC;
  int m_bDispatchEnabled;
  int m_bClosing;
  CSkinBase* m_pSkin;
  CPtrArray m_modals;
  int m_nDispatchDepth;
  CPtrArray m_deferred;

  void ApplyScreenSize(void* bitmap, void* dc, void* pixels, int width, int height);
  void FlushDeferred();
  void StartFrameTimer();
};
