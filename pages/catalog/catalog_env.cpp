// The catalogue pages' link to the application: channel, sign-on answer, keyword file and messages.
#include "pages/catalog/catalog_env.h"

#include <vector>

#include "portal/portal_app.h"
#include "platform/pal.h"
#include "portal/portal_support.h"

namespace {
tagCatalogEnv g_env;
}

tagCatalogEnv& CatalogEnv() { return g_env; }
CPortalApp* CatalogApp() { return GetPortalApp(); }

std::u16string CatalogDataFolder() {
  CPortalApp* app = GetPortalApp();
  return app ? app->GetDataFolder() : std::u16string();
}

std::u16string GetHotKeywords() {
  if (g_env.hasHotKeyword) return g_env.hotKeyword;
  std::u16string folder = CatalogDataFolder();
  if (folder.empty()) return std::u16string();
  std::vector<uint8_t> bytes;
  if (!portal_support::ReadFileBytes(folder + u"\\keyword.dat", &bytes) || bytes.size() < 2) return std::u16string();
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  g_env.hotKeyword = text;
  g_env.hasHotKeyword = 1;
  return text;
}

void SaveHotKeywords(const std::u16string& keyword) {
  std::u16string folder = CatalogDataFolder();
  if (!folder.empty()) {
    std::vector<uint8_t> bytes;
    bytes.reserve(keyword.size() * 2);
    for (char16_t c : keyword) {
      bytes.push_back(static_cast<uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    // The whole file is replaced through a temporary name: a failed write leaves the old keyword.
    PalWriteFile((folder + u"\\keyword.dat").c_str(), bytes.data(), static_cast<int>(bytes.size()), 0, 0, 0);
  }
  g_env.hotKeyword.clear();
  g_env.hasHotKeyword = 0;
}

void CatalogAsk(IPortalDialogListener* listener, const char16_t* title, const char16_t* text, const char16_t* left,
                const char16_t* right) {
  if (CPortalApp* app = GetPortalApp()) app->ShowMessage(listener, title, text, left, right);
}

void CatalogShowTimed(IPortalDialogListener* listener, const char16_t* text, int milliseconds) {
  if (CPortalApp* app = GetPortalApp()) app->ShowTimedMessage(listener, text, nullptr, nullptr, milliseconds);
}
