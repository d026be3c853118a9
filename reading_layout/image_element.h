// Picture elements of the chapter layout: a loading picture from the skin until the owner delivers
// the real one, then the picture scaled down to the size the markup declares, or the skin's error
// picture; a caption wrapped to the picture's width below it. The six picture classes differ only in
// how they are placed beside the text and how they line up with a following picture.
#pragma once
#include "core/wide_string.h"
#include "reading_layout/layout_element.h"

class COrvoFont;
class COrvoImage;
class CTextLayout;

enum TImageClass {
  EImageClass_BlockLeft = 0,
  EImageClass_BlockCenter = 1,
  EImageClass_BlockRight = 2,
  EImageClass_Inline = 3,
  EImageClass_FloatLeft = 4,
  EImageClass_FloatRight = 5,
};

class CInlineImageItem : public CLayoutElement {
 public:
  CInlineImageItem(CLayoutContext* context, const char16_t* src, int width, int height, int imageClass,
                   const char16_t* caption, int captionFontSize);
  ~CInlineImageItem() override;

  void Paint(COrvoGfxEngine* engine, int x, int y, int windowTop, int windowBottom) override;
  int GetKind() override { return EElem_Image; }

  int GetBoxWidth() const { return m_nBoxWidth; }
  int GetBoxHeight() const { return m_nBoxHeight; }
  const char16_t* GetSource() const { return m_src.m_pText; }
  const char16_t* GetLocalPath() const { return m_localPath.m_pText; }
  int GetClass() const { return m_nClass; }

  // The file that holds the picture (a device path).
  void SetLocalPath(const char16_t* path);
  // Loads the stored file. 1 when the picture was loaded; a file that cannot be decoded shows the
  // error picture and gives 0; a missing file changes nothing and gives 0.
  int LoadPicture();
  void ShowErrorPicture();

  int IsLoaded() const { return m_bLoaded; }
  int GetImageWidth() const { return m_nImageWidth; }
  int GetImageHeight() const { return m_nImageHeight; }
  COrvoImage* GetPicture() const { return m_pImage; }
  tagLayoutPoint GetImagePos() const { return m_ptImage; }
  tagLayoutPoint GetCaptionPos() const { return m_ptCaption; }
  int GetCaptionLineCount() const { return m_nCaptionLines; }

 protected:
  // The box of the element for the current line height (the first step of every Layout).
  void Measure();
  // A skin picture, scaled like a real one when both sizes are declared and it is larger.
  COrvoImage* SkinPicture(const char16_t* path);
  void DropLoaded();

  CWideString m_localPath;
  CWideString m_src;
  CWideString m_caption;
  int m_bLoaded;
  int m_nBoxWidth, m_nBoxHeight;
  int m_nImageWidth, m_nImageHeight;
  int m_nDeclaredWidth, m_nDeclaredHeight;
  COrvoFont* m_pCaptionFont;
  COrvoImage* m_pImage;
  int m_nClass;
  int m_nGap;
  int m_nPad;
  tagLayoutPoint m_ptImage;
  tagLayoutPoint m_ptCaption;
  CTextLayout* m_pCaptionLayout;
  int m_nCaptionLines;
};

class CBlockImage : public CInlineImageItem {
 public:
  using CInlineImageItem::CInlineImageItem;
  void Layout() override;
  void AlignWith(CLayoutElement* image) override;
};

class CBlockLeftImage : public CBlockImage {
 public:
  using CBlockImage::CBlockImage;
};
class CBlockCenterImage : public CBlockImage {
 public:
  using CBlockImage::CBlockImage;
};
class CBlockRightImage : public CBlockImage {
 public:
  using CBlockImage::CBlockImage;
};

class CInlineImage : public CInlineImageItem {
 public:
  using CInlineImageItem::CInlineImageItem;
  void Layout() override;
  void AlignWith(CLayoutElement* image) override;
};

class CFloatImage : public CInlineImageItem {
 public:
  using CInlineImageItem::CInlineImageItem;
  void Layout() override;
};

class CFloatLeftImage : public CFloatImage {
 public:
  using CFloatImage::CFloatImage;
};
class CFloatRightImage : public CFloatImage {
 public:
  using CFloatImage::CFloatImage;
};

// The element of a picture class 0 to 5; null for any other class or when out of memory.
CInlineImageItem* CreateImageItem(CLayoutContext* context, const char16_t* src, int width, int height,
                                  int imageClass, const char16_t* caption, int captionFontSize);
