// The skin manager: size table, skin lists, selection with fallback, and the colour table.
#include "ui/framework/skin_document.h"
#include "ui/framework/skin_manager.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/ui_files.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Reads an XML file of the device through the platform layer into the document.
int LoadXml(CXmlDocument* doc, const char16_t* path) {
  // Starts null so that the delete[] below is harmless when the read fails without setting it. The
  // last argument caps the file at 8 MiB, and an empty or failed read counts as a load failure
  // without reaching the parser.
  uint8_t* data = nullptr;
  int64_t size = UiReadWholeFile(path, &data, 8 * 1024 * 1024);
  int ok = size > 0 ? doc->LoadBytes(data, static_cast<size_t>(size), 1) : 0;
  delete[] data;
  return ok;
}

// Both function pointers are null until the application installs them, and each use tests them
// first. Without them the manager starts at skin 0 and saves nothing.
tagSkinSettingsLink g_settingsLink;

void Copy(char16_t* out, int capacity, const char16_t* s) { UiJoinPath(out, capacity, s, nullptr); }

// A skin folder name from a list file must be one plain folder name inside the skins root.
bool IsPlainFolderName(const char16_t* s) {
  if (!s || !s[0]) return false;
  int n = 0;
  // Any separator or colon ends the check at once, so "a\b" is refused at index 1. Such a name
  // could lead outside the skins root once joined to it.
  for (; s[n]; ++n)
    if (s[n] == u'\\' || s[n] == u'/' || s[n] == u':') return false;
  // "." would name the skins root itself and ".." its parent. The length test keeps longer names
  // that merely begin with a dot valid.
  if ((n == 1 && s[0] == u'.') || (n == 2 && s[0] == u'.' && s[1] == u'.')) return false;
  return true;
}

}  // namespace

tagSkinSettingsLink& CSkinManager::SettingsLink() { return g_settingsLink; }

CSkinManager::CSkinManager(CAppFrame* frame) : CSkinBase(frame), m_szConfigName{} {
  UiInitPtrArray(m_arrNewSkins, 5);
}

CSkinManager::~CSkinManager() { FreeSkinList(m_arrNewSkins); }

// Returns null only when the allocation fails. Load reports nothing, so a manager that found no
// usable skin is still returned.
CSkinManager* CreateSkinManager(const char16_t* dataFolder, CAppFrame* frame) {
  CSkinManager* m = new (std::nothrow) CSkinManager(frame);
  if (m) m->Load(dataFolder);
  return m;
}

// Treats both lists as one index range, installed skins first. With 3 installed and 2 downloaded,
// index 2 is the last installed skin, 3 and 4 are downloaded entries 0 and 1, and 5 gives null.
const tagSkinEntry* CSkinManager::SkinAt(int index) const {
  if (index < 0) return nullptr;
  if (index < m_arrSkins.m_nCount) return static_cast<const tagSkinEntry*>(m_arrSkins.m_ppData[index]);
  index -= m_arrSkins.m_nCount;
  if (index < m_arrNewSkins.m_nCount) return static_cast<const tagSkinEntry*>(m_arrNewSkins.m_ppData[index]);
  return nullptr;
}

// Here the index counts within the chosen list, unlike the combined index that SkinAt takes.
const tagSkinEntry* CSkinManager::ListEntry(int index, int list) const {
  const CPtrArray& a = list ? m_arrNewSkins : m_arrSkins;
  return (index >= 0 && index < a.m_nCount) ? static_cast<const tagSkinEntry*>(a.m_ppData[index]) : nullptr;
}

// Load, IsSkinInstalled and SelectSkin get their folders here, so a list entry with a null, empty
// or non-plain Path is never opened. A nonzero result means that the path was built, not that the
// folder exists.
int CSkinManager::SkinFolder(int index, char16_t* out, int capacity) const {
  const tagSkinEntry* e = SkinAt(index);
  if (!e || !IsPlainFolderName(e->Path.m_pText)) return 0;
  return UiJoinPath(out, capacity, m_szSkinsRoot, u"\\", e->Path.m_pText);
}

void CSkinManager::Load(const char16_t* dataFolder) {
  int width = m_pFrame ? m_pFrame->GetScreenWidth() : 0, height = m_pFrame ? m_pFrame->GetScreenHeight() : 0;
  // If either dimension is zero, both are replaced, so the width and height come from one source.
  if (!width || !height) {
    width = UiMetrics().m_nScreenWidth;
    height = UiMetrics().m_nScreenHeight;
  }
  const char16_t *root, *config;
  NamesForScreen(width, height, &root, &config);
  Copy(m_szConfigName, SKIN_PATH_MAX, config);
  // When the root for this size is not a folder, the general one is used, but the configuration
  // name for the size is kept for now. A 240x400 screen can thus look for SkinsConfig_240_400.xml
  // below \Skins.
  if (!UiJoinPath(m_szSkinsRoot, SKIN_PATH_MAX, dataFolder, root) || !UiIsFolder(m_szSkinsRoot))
    UiJoinPath(m_szSkinsRoot, SKIN_PATH_MAX, dataFolder, u"\\Skins");
  m_nRootLength = static_cast<int>(WcsLen(m_szSkinsRoot));

  char16_t path[SKIN_PATH_MAX];
  // Both lists must be loaded before the stored index is checked, because TotalSkins counts the
  // two together.
  if (UiJoinPath(path, SKIN_PATH_MAX, m_szSkinsRoot, u"\\Skins.xml")) LoadSkinList(path, 0, 1);
  if (UiJoinPath(path, SKIN_PATH_MAX, m_szSkinsRoot, u"\\NewSkins.xml")) LoadSkinList(path, 1, 1);

  int index = g_settingsLink.pfnGetSkinIndex ? g_settingsLink.pfnGetSkinIndex() : 0;
  if (index < 0 || index >= TotalSkins()) {
    // A stored index that names no skin selects installed skin 0 and corrects the settings.
    index = 0;
    if (g_settingsLink.pfnSetSkinIndexAndSave) g_settingsLink.pfnSetSkinIndexAndSave(0);
  }
  char16_t folder[SKIN_PATH_MAX];
  // Recovery runs before the configuration is looked for, since it may bring back the very folder
  // that the next test examines.
  if (SkinFolder(index, folder, SKIN_PATH_MAX)) RecoverInstall(folder);
  // The general configuration name replaces the one for the size when the selected skin lacks the
  // latter. The name is held by the manager, so later selections and installation checks use it
  // too.
  if (!SkinFolder(index, folder, SKIN_PATH_MAX) || !UiJoinPath(path, SKIN_PATH_MAX, folder, m_szConfigName) ||
      !UiPathExists(path))
    Copy(m_szConfigName, SKIN_PATH_MAX, u"\\SkinsConfig.xml");
  SelectSkin(index);
}

// Fills one list from an XML file. The file is parsed before anything is cleared, so a missing or
// broken file leaves the existing list as it was, while a readable file without a Skins element
// empties it if clearFirst is set.
void CSkinManager::LoadSkinList(const char16_t* path, int whichList, int clearFirst) {
  CXmlDocument* doc = CXmlDocument::Create();
  if (!doc) return;
  if (!LoadXml(doc, path) || !doc->GetRoot()) {
    delete doc;
    return;
  }
  CPtrArray& list = whichList ? m_arrNewSkins : m_arrSkins;
  if (clearFirst) FreeSkinList(list);
  CXmlElement* skins = doc->GetRoot()->FindChild(u"Skins");
  for (int i = 0; skins && i < skins->GetChildCount(); ++i) {
    CXmlElement* s = skins->GetChild(i);
    if (!s || !s->GetName() || WcsCmp(s->GetName(), u"Text") == 0) continue;
    tagSkinEntry* e = new (std::nothrow) tagSkinEntry;
    if (!e) break;
    const char16_t* v;
    // Missing attributes do not reject the entry. It keeps its place in the list, and therefore
    // its index, even if SkinFolder later refuses its Path.
    if ((v = s->GetAttribute(u"Title"))) e->Title.Assign(v, -1);
    if ((v = s->GetAttribute(u"Path"))) e->Path.Assign(v, -1);
    if ((v = s->GetAttribute(u"url"))) e->url.Assign(v, -1);
    if ((v = s->GetAttribute(u"ID"))) e->ID.Assign(v, -1);
    // The unchanged count reveals that Add did not store the entry, which would otherwise have no
    // owner.
    int before = list.m_nCount;
    list.Add(e);
    if (list.m_nCount == before) delete e;
  }
  delete doc;
}

// Takes the combined index. A folder alone is not enough: the configuration file inside it must
// also be non-empty.
int CSkinManager::IsSkinInstalled(int index) {
  char16_t folder[SKIN_PATH_MAX], path[SKIN_PATH_MAX];
  if (!SkinFolder(index, folder, SKIN_PATH_MAX)) return 0;
  if (!UiIsFolder(folder)) return 0;
  if (!UiJoinPath(path, SKIN_PATH_MAX, folder, m_szConfigName)) return 0;
  return UiFileSize(path) > 0 ? 1 : 0;
}

// Returns 0 when nothing changes, 1 when a skin folder is in use, and -1 when there is none. A
// result of 1 can also mean that installed skin 0 was taken instead of the requested one.
int CSkinManager::SelectSkin(int index) {
  if (index == m_nCurrent || index < 0 || index >= TotalSkins()) return 0;
  m_nCurrent = index;
  char16_t folder[SKIN_PATH_MAX], config[SKIN_PATH_MAX];
  bool ok = SkinFolder(index, folder, SKIN_PATH_MAX) && UiIsFolder(folder) &&
            UiJoinPath(config, SKIN_PATH_MAX, folder, m_szConfigName) && UiFileSize(config) > 0;
  if (!ok) {
    m_nCurrent = 0;
    // An empty string marks that even skin 0 has no folder path; the test further down turns this
    // into -1.
    if (!SkinFolder(0, folder, SKIN_PATH_MAX)) folder[0] = 0;
    if (g_settingsLink.pfnSetSkinIndexAndSave) g_settingsLink.pfnSetSkinIndexAndSave(0);
  }
  Copy(m_szFolder, SKIN_PATH_MAX, folder);
  m_nFolderLength = static_cast<int>(WcsLen(m_szFolder));
  if (!folder[0] || !UiIsFolder(folder)) return -1;
  if (UiJoinPath(config, SKIN_PATH_MAX, folder, m_szConfigName)) LoadColorTable(config);
  ReloadImages();
  return 1;
}

int CSkinManager::LoadColorTable(const char16_t* configPath) {
  // The new skin is parsed first; the colour table and the document change only when it loads, so a
  // broken configuration leaves the previous skin's colours in force.
  CSkinDocument* doc = new (std::nothrow) CSkinDocument(ScreenHeight());
  if (!doc) return 0;
  if (!LoadXml(doc, configPath) || !doc->GetRoot()) {
    delete doc;
    return 0;
  }
  // Starting from zeros means that indices the new skin leaves out become 0 instead of keeping the
  // previous skin's colour.
  uint32_t table[PALETTE_SIZE] = {};
  CXmlElement* set = doc->GetRoot()->FindChild(u"ColorSet");
  for (int i = 0; set && i < set->GetChildCount(); ++i) {
    CXmlElement* c = set->GetChild(i);
    const char16_t* name = c ? c->GetAttribute(u"name") : nullptr;
    const char16_t* value = c ? c->GetAttribute(u"value") : nullptr;
    if (!name || !value) continue;
    int index = UiParseInt(name);
    // The name attribute is the palette index: name "12" with value "FF8800" stores 0xFF8800 in
    // entry 12. Indices outside 0 to 164 are dropped, and a repeated index takes the last value.
    if (index >= 0 && index < PALETTE_SIZE) table[index] = UiParseHex(value);
  }
  // Nothing from here on can return early, so the document and the palette always change together.
  delete m_pDocument;
  m_pDocument = doc;
  for (int i = 0; i < PALETTE_SIZE; ++i) SetPaletteColor(i, table[i]);
  return 1;
}

int CSkinManager::GetSkinCount(int list) const { return list ? m_arrNewSkins.m_nCount : m_arrSkins.m_nCount; }

// The text belongs to the list entry, so the pointer must not be kept across a reload that frees
// the list. An index out of range gives null.
const char16_t* CSkinManager::GetSkinTitle(int i, int list) const {
  const tagSkinEntry* e = ListEntry(i, list);
  return e ? e->Title.m_pText : nullptr;
}
const char16_t* CSkinManager::GetSkinPath(int i, int list) const {
  const tagSkinEntry* e = ListEntry(i, list);
  return e ? e->Path.m_pText : nullptr;
}
const char16_t* CSkinManager::GetSkinUrl(int i, int list) const {
  const tagSkinEntry* e = ListEntry(i, list);
  return e ? e->url.m_pText : nullptr;
}
const char16_t* CSkinManager::GetSkinId(int i, int list) const {
  const tagSkinEntry* e = ListEntry(i, list);
  return e ? e->ID.m_pText : nullptr;
}

