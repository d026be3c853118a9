// The catalogue pages' link to the application: channel, sign-on answer, keyword file and messages.
#include "pages/catalog/catalog_env.h"

#include <vector>

#include "portal/portal_app.h"
#include "platform/pal.h"
#include "portal/portal_support.h"
#include "portal/catalog_replies.h"
#include "portal/signon_replies.h"
#include "ui/framework/app_services.h"

namespace {
// Keeps the one environment record that the catalogue pages share through CatalogEnv, and derives
// channel lists, the search keyword and message boxes from it. The channel functions read the
// sign-on answer afresh on each call and hand out pointers into two shared vectors, so a result
// lasts only until the next call that refills its vector. GetHotKeywords fills the keyword cache
// from the data folder, and SaveHotKeywords writes the file and empties that cache.
tagCatalogEnv g_env;
std::vector<tagAppChannel> g_channels;
std::vector<tagAppChannel> g_catalogs;

// Compares ids by content, skipping null records and ids. The result points into the sign-on
// answer; it is null before sign-on.
tagChannelInfo* FindChannelInfo(const char16_t* id) {
  const tagAuthenticateResult* login = g_env.loginInfo;
  if (!login || !id) return nullptr;
  for (int i = 0; i < login->catalogList.channels.GetCount(); ++i) {
    auto* c = static_cast<tagChannelInfo*>(login->catalogList.channels.GetAt(i));
    if (c && c->channelID && std::u16string(c->channelID) == id) return c;
  }
  return nullptr;
}

// Rebuilds g_channels, which invalidates pointers from earlier calls. An empty list gives null and
// a count of 0.
const tagAppChannel* Channels(int* count) {
  g_channels.clear();
  const tagAuthenticateResult* login = g_env.loginInfo;
  for (int i = 0; login && i < login->catalogList.channels.GetCount(); ++i) {
    auto* c = static_cast<tagChannelInfo*>(login->catalogList.channels.GetAt(i));
    if (c) g_channels.push_back(tagAppChannel{c->channelID, c->channelName});
  }
  if (count) *count = static_cast<int>(g_channels.size());
  return g_channels.empty() ? nullptr : g_channels.data();
}

// Goes through Channels, so it too replaces any list handed out before.
const tagAppChannel* FindChannel(const char16_t* id) {
  int n = 0;
  const tagAppChannel* all = Channels(&n);
  for (int i = 0; id && i < n; ++i)
    if (all[i].pId && std::u16string(all[i].pId) == id) return &all[i];
  return nullptr;
}

// Uses its own vector, so a record obtained from FindChannel stays valid while that channel's
// catalogues are listed.
const tagAppChannel* ChannelCatalogs(const char16_t* id, int* count) {
  g_catalogs.clear();
  if (tagChannelInfo* c = FindChannelInfo(id)) {
    for (int i = 0; i < c->catalogs.GetCount(); ++i) {
      auto* cat = static_cast<tagCatalogInfo*>(c->catalogs.GetAt(i));
      if (cat) g_catalogs.push_back(tagAppChannel{cat->catalogID, cat->catalogName});
    }
  }
  if (count) *count = static_cast<int>(g_catalogs.size());
  return g_catalogs.empty() ? nullptr : g_catalogs.data();
}
}  // namespace

void InstallCatalogChannelServices() {
  tagAppServices& s = UiAppServices();
  // The first two services are set only when empty, so ones already installed stay; the catalogue
  // service is always replaced.
  if (!s.pfnChannels) s.pfnChannels = &Channels;
  if (!s.pfnFindChannel) s.pfnFindChannel = &FindChannel;
  s.pfnChannelCatalogs = &ChannelCatalogs;
}

tagCatalogEnv& CatalogEnv() { return g_env; }
CPortalApp* CatalogApp() { return GetPortalApp(); }

std::u16string CatalogDataFolder() {
  CPortalApp* app = GetPortalApp();
  return app ? app->GetDataFolder() : std::u16string();
}

// Tries the suggestion, then the cache, then the file. A missing or too short file is not cached,
// so the next call tries it again.
std::u16string GetHotKeywords() {
  if (g_env.pfnSuggestedKeyword) {
    const char16_t* suggested = g_env.pfnSuggestedKeyword();
    if (suggested && suggested[0]) return suggested;
  }
  if (g_env.hasHotKeyword) return g_env.hotKeyword;
  std::u16string folder = CatalogDataFolder();
  if (folder.empty()) return std::u16string();
  std::vector<uint8_t> bytes;
  if (!portal_support::ReadFileBytes(folder + u"\\keyword.dat", &bytes) || bytes.size() < 2) return std::u16string();
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The low byte comes first: 0x41 0x00 gives "A". An odd last byte is ignored.
    char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  g_env.hotKeyword = text;
  // The flag, not the text, marks the cache as filled, so an empty keyword read from the file
  // counts as cached too.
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
  // The cache is emptied rather than set to the new keyword, so the next GetHotKeywords without a
  // suggestion reads the file again.
  g_env.hotKeyword.clear();
  g_env.hasHotKeyword = 0;
  // Saving an empty keyword keeps the portal's suggestion.
  if (!keyword.empty() && g_env.pfnDropSuggestedKeyword) g_env.pfnDropSuggestedKeyword();
}

void CatalogAsk(IPortalDialogListener* listener, const char16_t* title, const char16_t* text, const char16_t* left,
                const char16_t* right) {
  if (CPortalApp* app = GetPortalApp()) app->ShowMessage(listener, title, text, left, right);
}

void CatalogShowTimed(IPortalDialogListener* listener, const char16_t* text, int milliseconds) {
  if (CPortalApp* app = GetPortalApp()) app->ShowTimedMessage(listener, text, nullptr, nullptr, milliseconds);
}
