// The process-wide font cache: one font per face, height, bold and italic, shared by reference count.
#pragma once

class COrvoFont;
struct tagFontAttribute;

COrvoFont* GetCachedFont(int height, int bold, int italic, const char16_t* faceName);
COrvoFont* CreateCachedFont(const tagFontAttribute& attribute);
COrvoFont* FindCachedFont(const tagFontAttribute& attribute, int addReference);
void ReleaseCachedFont(COrvoFont* font);
void ClearFontCache();
// Number of fonts held (0 when the cache list does not exist).
int GetFontCacheSize();
// Reference count of a cached font, 0 when it is not in the cache.
int GetFontCacheRefCount(const COrvoFont* font);
