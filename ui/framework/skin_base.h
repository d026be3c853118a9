// The skin document with its current section and element cursors and typed value readers, and the
// skin base with its image cache: every skin image is loaded, mirrored, flipped and scaled once and
// shared; a skin change reloads the cached images in place so widgets keep their pointers.
#pragma once
#include <cstdint>

#include "ui/framework/ui_base.h"

class CAppFrame;
class COrvoImage;

enum TImageFlags { EImage_Mirror = 1, EImage_Flip = 2, EImage_Scale = 16 };

enum { SKIN_PATH_MAX = 260, SKIN_TEXT_MAX = 256 };

class CSkinDocument;

// Decimal text to int the way the skin and settings files write numbers: optional white space and
// sign, digits up to the first other character, clamped to the int range.
int UiParseInt(const char16_t* text);
// Hexadecimal digits after an optional 0x, up to the first other character.
uint32_t UiParseHex(const char16_t* text);

struct tagSkinImage {
  COrvoImage* image;
  char16_t* path;
  int flags;
  int cx;
  int cy;
};

struct tagSkinEntry {
  CWideString Title;
  CWideString Path;
  CWideString url;
  CWideString ID;
};

class CSkinBase {
 public:
  explicit CSkinBase(CAppFrame* frame);
  virtual ~CSkinBase();

  int SelectSection(const char16_t* path);
  int SelectElement(const char16_t* path);
  int GetInt(const char16_t* key, int* out);
  int GetString(const char16_t* key, char16_t* out, int capacity);
  int GetColor(const char16_t* key, uint32_t* out);
  int SelectSectionA(const char* path);
  int SelectElementA(const char* path);
  int GetIntA(const char* key, int* out);
  const char16_t* GetSkinsRoot() const { return m_szSkinsRoot; }
  const char16_t* GetFolder() const { return m_szFolder; }
  CSkinDocument* GetDocument() const { return m_pDocument; }
  int GetCurrentIndex() const { return m_nCurrent; }

  COrvoImage* LoadImage(const char16_t* path, int flags, int cx, int cy);
  COrvoImage* GetImageVariant(COrvoImage* image, int flags, int cx, int cy);
  int FindImage(const char16_t* path, int flags, int cx, int cy) const;
  int FindImageEntry(const COrvoImage* image) const;
  void ReloadImages();
  void ClearImages();
  int GetImageCount() const { return m_arrImages.m_nCount; }

 protected:
  int m_nFolderLength;
  char16_t m_szFolder[SKIN_PATH_MAX];
  CSkinDocument* m_pDocument;
  CAppFrame* m_pFrame;
  CPtrArray m_arrImages;
  CPtrArray m_arrSkins;
  char16_t m_szSkinsRoot[SKIN_PATH_MAX];
  int m_nRootLength;
  int m_nCurrent;

  int ScreenHeight() const;
  // Finds the file of a skin-relative image path: the current skin folder, then installed skin 0.
  // A path that would leave the skin folder finds nothing. 1 with the full path in out.
  int LocateImageFile(const char16_t* path, char16_t* out, int capacity) const;
  // Loads the file into the image and applies the flip or mirror and the scaling of the entry.
  void DecodeInto(tagSkinImage* entry, const char16_t* file, int rescale);
  static void FreeSkinList(CPtrArray& list);
};

// Joins device path parts into out (capacity characters); 0 when the result would not fit.
int UiJoinPath(char16_t* out, int capacity, const char16_t* a, const char16_t* b, const char16_t* c = nullptr);
// 1 when a skin-relative path is safe: starts with a backslash, and no component is empty, ".", ".."
// or holds ':' or '/'.
int UiIsContainedSkinPath(const char16_t* path);
