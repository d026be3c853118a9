// The application shell the entry runs: the frame with its skin manager, user settings and root view
// on the back buffer. It stands where the full application object goes and carries what the frame
// needs of it (settings, metrics, skins, image loading, the frame timer for the entry).
#pragma once
#include "app/MainApp.h"
#include "ui/app_frame.h"

class CInputMethodBar;
class CSkinManager;
class CUserSettings;

class CShellApp : public CAppFrame, public IMainApp {
 public:
  static IMainApp* Create(host::Window* window, void* bitmap, void* dc, void* bits, int width, int height, int depth,
                          intptr_t extra);
  ~CShellApp() override;

  // CAppFrame
  CPageManager* CreatePageManager() override;
  COrvoImage* GetImageVariant(COrvoImage* image, int flags, int cx, int cy) override;
  COrvoImage* LoadImageEx(const char16_t* path, int flags, int cx, int cy) override;
  COrvoImage* LoadImage(const char16_t* path) override;
  // Text entry: the input-method bar as an overlay; a field that took the focus edits on the tick.
  int CollectOverlays(CPtrArray* list) override;
  void OnTick() override;

  // IMainApp
  int PostEvent(int code, intptr_t a, intptr_t b) override;
  void OpenCommandLine(const char16_t* text) override { PassCommandLine(text); }
  void Start(int intervalMs) override { StartTimer(intervalMs, nullptr); }
  void Pause() override { StopTimer(); }
  int IsTimerStopped() override { return CAppFrame::IsTimerStopped(); }

  CSkinManager* GetSkinManager() const { return m_pSkinManager; }
  CUserSettings* GetSettings() const { return m_pSettings; }

 private:
  CShellApp() = default;
  CSkinManager* m_pSkinManager = nullptr;
  CUserSettings* m_pSettings = nullptr;
  CInputMethodBar* m_pImeBar = nullptr;
  char16_t m_szAppFolder[260] = {};
};
