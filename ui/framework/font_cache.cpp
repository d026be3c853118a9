// The font cache: a list of {font, reference count} made on the first request and deleted when empty.
#include "ui/framework/font_cache.h"

#include <new>

#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Fonts are shared through one process-wide list that pairs each font with a count of its users.
// GetCachedFont builds a key, then adds a reference to a matching entry or creates one that starts
// at 1, so each successful call needs its own ReleaseCachedFont. The release that brings the count
// to 0 deletes the font and its entry, and the list goes with its last entry.
struct tagFontCacheEntry {
  COrvoFont* font;
  int refs;
};

CPtrArray* g_fontCache = nullptr;

tagFontCacheEntry* EntryAt(int i) {
  return (g_fontCache && i >= 0 && i < g_fontCache->m_nCount) ? static_cast<tagFontCacheEntry*>(g_fontCache->m_ppData[i])
                                                              : nullptr;
}

bool SameFace(const char16_t* a, const char16_t* b) {
  // A null name matches only another null, not an empty string.
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

bool SameKey(const tagFontAttribute& a, const tagFontAttribute& b) {
  return a.nHeight == b.nHeight && a.bBold == b.bBold && a.bItalic == b.bItalic &&
         SameFace(UiFaceName(a), UiFaceName(b));
}

int IndexOf(const COrvoFont* font) {
  for (int i = 0; g_fontCache && i < g_fontCache->m_nCount; ++i) {
    tagFontCacheEntry* e = EntryAt(i);
    if (e && e->font == font) return i;
  }
  return -1;
}

void DropListIfEmpty() {
  if (g_fontCache && g_fontCache->m_nCount == 0) {
    UiDeletePtrArray(g_fontCache);
    g_fontCache = nullptr;
  }
}

}  // namespace

COrvoFont* FindCachedFont(const tagFontAttribute& attribute, int addReference) {
  for (int i = 0; g_fontCache && i < g_fontCache->m_nCount; ++i) {
    tagFontCacheEntry* e = EntryAt(i);
    if (!e || !e->font) continue;
    // The key is read back from the font, since the entry stores no copy of it.
    tagFontAttribute key = UiFontAttribute(e->font);
    if (SameKey(key, attribute)) {
      if (addReference) ++e->refs;
      return e->font;
    }
  }
  return nullptr;
}

// Does not look for an existing match, so a direct call with a key already held adds a second
// entry; call FindCachedFont first to share.
COrvoFont* CreateCachedFont(const tagFontAttribute& attribute) {
  if (!g_fontCache) {
    g_fontCache = UiNewPtrArray(5);
    if (!g_fontCache) return nullptr;
  }
  tagFontCacheEntry* entry = new (std::nothrow) tagFontCacheEntry{nullptr, 1};
  if (!entry) {
    DropListIfEmpty();
    return nullptr;
  }
  entry->font = UiCreateFont(attribute);
  if (!entry->font) {
    delete entry;
    DropListIfEmpty();
    return nullptr;
  }
  int before = g_fontCache->m_nCount;
  g_fontCache->Add(entry);
  // An unchanged count means the entry was not added, so the font and entry are undone here rather
  // than handed out untracked.
  if (g_fontCache->m_nCount == before) {
    UiDeleteFont(entry->font);
    delete entry;
    DropListIfEmpty();
    return nullptr;
  }
  return entry->font;
}

COrvoFont* GetCachedFont(int height, int bold, int italic, const char16_t* faceName) {
  tagFontAttribute attribute = UiMakeFontAttribute(height, bold, italic, faceName);
  COrvoFont* font = FindCachedFont(attribute, 1);
  return font ? font : CreateCachedFont(attribute);
}

void ReleaseCachedFont(COrvoFont* font) {
  if (!font || !g_fontCache) return;
  int i = IndexOf(font);
  if (i < 0) return;
  tagFontCacheEntry* e = EntryAt(i);
  // With two users the first release goes from 2 to 1 and stops here; the second reaches 0 and
  // deletes.
  if (--e->refs > 0) return;
  g_fontCache->RemoveAt(i);
  UiDeleteFont(e->font);
  delete e;
  DropListIfEmpty();
}

// Deletes the fonts whatever their counts, so pointers handed out earlier must not be used
// afterwards.
void ClearFontCache() {
  for (int i = 0; g_fontCache && i < g_fontCache->m_nCount; ++i) {
    tagFontCacheEntry* e = EntryAt(i);
    if (!e) continue;
    UiDeleteFont(e->font);
    delete e;
  }
  if (g_fontCache) {
    g_fontCache->RemoveAll();
    UiDeletePtrArray(g_fontCache);
  }
  g_fontCache = nullptr;
}

int GetFontCacheSize() { return g_fontCache ? g_fontCache->m_nCount : 0; }

int GetFontCacheRefCount(const COrvoFont* font) {
  int i = IndexOf(font);
  return i >= 0 ? EntryAt(i)->refs : 0;
}
