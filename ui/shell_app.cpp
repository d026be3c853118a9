// The application shell: settings, metrics, skin manager, then the frame and its root view.
#include "ui/shell_app.h"

#include <new>

#include "app/user_settings.h"
#include "platform/Pal.h"
#include "platform/ScreenMetrics.h"
#include "ui/font_cache.h"
#include "ui/input_method_bar.h"
#include "ui/page_manager.h"
#include "ui/root_view.h"
#include "ui/skin_manager.h"
#include "ui/text_entry.h"

namespace {

// Builds the running application in a fixed order: settings, their link to the skin manager,
// metrics, skin manager, frame and finally the input-method bar. The destructor takes these apart
// so that users go before what they use. This pointer gives the two plain callback functions below
// access to the settings, since they receive no context argument.
CUserSettings* g_settings = nullptr;

int StoredSkinIndex() { return g_settings ? g_settings->m_nSkinIndex : 0; }

// Saves at once, so a skin choice is written without waiting for shutdown.
void StoreSkinIndex(int index) {
  if (!g_settings) return;
  g_settings->m_nSkinIndex = index;
  g_settings->Save(1, 1);
}

}  // namespace

IMainApp* CShellApp::Create(host::Window* window, void* bitmap, void* dc, void* bits, int width, int height, int depth,
                            intptr_t extra) {
  CShellApp* app = new (std::nothrow) CShellApp();
  if (!app) return nullptr;
  PalGetAppFolder(app->m_szAppFolder, 260);
  char16_t* cards[4] = {};
  int cardCount = PalListStorageCards(cards, 4);
  // Only the count is wanted. The array starts out null, so deleting unused entries has no effect.
  for (char16_t* c : cards) delete[] c;
  app->m_pSettings = new (std::nothrow) CUserSettings(app->m_szAppFolder, cardCount > 0);
  // The link is in place before the skin manager is created, so a read of the stored index during
  // its creation reaches these settings. If they could not be allocated, the index reads as 0.
  g_settings = app->m_pSettings;
  CSkinManager::SettingsLink().pfnGetSkinIndex = StoredSkinIndex;
  CSkinManager::SettingsLink().pfnSetSkinIndexAndSave = StoreSkinIndex;
  InitScreenMetrics(width, height);
  // The skin manager reads the screen size from the frame, which Init fills in below; the metrics
  // already hold it.
  app->m_pSkinManager = CreateSkinManager(app->m_szAppFolder, app);
  app->SetSkin(app->m_pSkinManager);
  if (!app->Init(window, bitmap, dc, bits, width, height, depth, extra)) {
    // The destructor copes with a half-built shell, because the members not yet made are still
    // null.
    delete app;
    return nullptr;
  }
  app->m_pImeBar = CreateInputMethodBar(app);
  // The bar is optional: without it the shell still starts.
  if (app->m_pImeBar) {
    app->m_pImeBar->LoadMethods();
    UiSetImeBar(app->m_pImeBar);
  }
  return app;
}

CShellApp::~CShellApp() {
  // Pages go first: they hold fonts and images of the caches released below.
  delete m_pPageManager;
  m_pPageManager = nullptr;
  // The shared links to the pending field and the bar are cut before the bar is deleted, so
  // neither outlives its target.
  UiSetPendingInputField(nullptr);
  if (UiGetImeBar() == m_pImeBar) UiSetImeBar(nullptr);
  delete m_pImeBar;
  m_pImeBar = nullptr;
  // The frame lets go of the skin before its manager is destroyed.
  SetSkin(nullptr);
  delete m_pSkinManager;
  m_pSkinManager = nullptr;
  if (g_settings == m_pSettings) g_settings = nullptr;
  delete m_pSettings;
  m_pSettings = nullptr;
  CSkinManager::SettingsLink() = tagSkinSettingsLink();
  // Comes after the pages are gone, since their widgets return cached fonts as they are destroyed.
  ClearFontCache();
}

CPageManager* CShellApp::CreatePageManager() { return CreateRootView(this); }

int CShellApp::CollectOverlays(CPtrArray* list) { return UiCollectImeBar(list); }

void CShellApp::OnTick() { UiResumePendingInput(); }

COrvoImage* CShellApp::GetImageVariant(COrvoImage* image, int flags, int cx, int cy) {
  return m_pSkinManager ? m_pSkinManager->GetImageVariant(image, flags, cx, cy) : nullptr;
}

COrvoImage* CShellApp::LoadImageEx(const char16_t* path, int flags, int cx, int cy) {
  return (m_pSkinManager && path) ? m_pSkinManager->LoadImage(path, flags, cx, cy) : nullptr;
}

COrvoImage* CShellApp::LoadImage(const char16_t* path) { return LoadImageEx(path, 0, 0, 0); }

// Goes straight to DispatchEvent; the 0 returned says nothing about the outcome.
int CShellApp::PostEvent(int code, intptr_t a, intptr_t b) {
  DispatchEvent(code, a, b);
  return 0;
}
