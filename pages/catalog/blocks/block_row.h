// The block rows: CBookListBlock, the base of every row class, holds the block record, the row's
// controls and its action payload, lays out the plain book-list blocks and routes pen events to its
// controls; one derived class per kind of block lays out its own widgets. CreateBlockItem makes the
// row that fits a block's type.
#pragma once
#include <string>

#include "core/ptr_array.h"
#include "pages/catalog/blocks/block_types.h"

class CAppFrame;
class COrvoFont;
class COrvoImage;
class COrvoGfxEngine;
class CBlockWidget;
struct tagBlockContent;
struct tagBlockParameter;
struct tagBookmark;
struct tagAuthenticateResult;

class CBookListBlock {
 public:
  CBookListBlock(CAppFrame* frame, tagBlockInfo* block, int type, COrvoFont* fontA, COrvoFont* fontB,
                 IBlockEventSink* sink);
  virtual ~CBookListBlock();

  // Draws every control; returns the row height.
  virtual int DrawNormal(COrvoGfxEngine* engine, int x, int y, int width);
  virtual int DrawSelected(COrvoGfxEngine* engine, int x, int y, int width);
  virtual int GetHeight() const { return m_nHeight; }
  virtual int GetSelectedHeight() const { return m_nHeight; }
  virtual int IsSelectable() const { return 1; }
  // Gives or takes the focus of the focused control.
  virtual void Select(int flag, int redraw);
  virtual int OnPen(int type, int x, int y);
  void SetTag(int tag) { m_nTag = tag; }
  int GetTag() const { return m_nTag; }
  // Lays the row out at (x, y) with the width; ends by storing the row height.
  virtual void Layout(int x, int y, int width, int unused, int withTopMargin);
  // Taps on controls the row handles itself (the cover shelf's arrows).
  virtual void OnControlEvent(tagBlockControl* control, int arrow);
  // Moves every control down by dy (the list scrolled).
  virtual void MoveBy(int dy);
  virtual int HasContent() const;
  virtual void Draw(int selected, int x, int y, COrvoGfxEngine* engine, int width);
  // Cover rows: the folder the page's pictures are downloaded into, and the picture refresh.
  virtual void SetImageFolder(const std::u16string& folder) { m_imageFolder = folder; }
  virtual int RefreshImages() { return 0; }
  // Search rows: the keyword shown in the field.
  virtual void SetSearchText(const std::u16string&) {}

  int GetType() const { return m_nType; }
  tagBlockInfo* GetBlock() const { return m_pBlock; }
  int GetTop() const { return m_nY; }
  int GetLeft() const { return m_nX; }
  int GetWidth() const { return m_nWidth; }
  tagBlockActionData* GetActionData() { return &m_data; }
  int GetControlCount() const { return m_controls.GetCount(); }
  tagBlockControl* GetControl(int i) const { return static_cast<tagBlockControl*>(m_controls.GetAt(i)); }
  tagBlockControl* GetFocusedControl() const { return m_pFocused; }
  // Every picture of the page that could be had has arrived: a picture still missing stays the
  // placeholder, without the waiting animation.
  void PicturesDone();
  int ArePicturesDone() const { return m_bPicturesDone; }
  // The first control of that kind, or null.
  tagBlockControl* FindControl(int kind, int nth = 0) const;
  void SetNoTitle(int flag) { m_bNoTitle = flag; }
  int GetNoTitle() const { return m_bNoTitle; }
  void SetSink(IBlockEventSink* sink) { m_pSink = sink; }
  // The bottom of the view the row is first shown in (0: none): a cover row that starts inside the
  // view but would run past its bottom is made lower to fit.
  void SetRoomBottom(int y) { m_nRoomBottom = y; }

  // The value of a block parameter by exact name, or null.
  const char16_t* BlockParam(const char16_t* name) const;
  // The first of two spellings that exists.
  const char16_t* BlockParam2(const char16_t* first, const char16_t* second) const;
  static const char16_t* ItemParam(const tagBlockContent* item, const char16_t* name);
  static tagBlockParameter* ItemParamRecord(const tagBlockContent* item, const char16_t* name);
  int ItemCount() const;
  tagBlockContent* Item(int i) const;
  int TextRowHeight() const { return m_nRowHeight; }

 protected:
  int m_bPicturesDone = 0;
  int m_nRoomBottom = 0;
  tagBlockControl* AddControl(int kind, CBlockWidget* widget, const void* p0 = nullptr, const void* p1 = nullptr,
                              const void* p2 = nullptr);
  CBlockWidget* MakeLabel(int x, int y, int w, int h, const std::u16string& text, int focusable, int align);
  CBlockWidget* MakeImage(int x, int y, int w, int h, COrvoImage* image);
  CBlockWidget* MakeMultiLabel(int x, int y, int w, const std::u16string& text, int maxLines);
  CBlockWidget* MakeCaptionButton(const char16_t* caption);
  // The common building steps.
  void TitleBar(int* y, int withTag);
  void FillActionData();
  void ItemRows(int* y, const char16_t* nameKey, const char16_t* suffixKey, const char16_t* iconKey);
  void MoreButton(int* y, int rowsTop);
  void BottomMargin(int* y);
  int MoreWidth() const;
  COrvoImage* BadgeFor(const tagBlockContent* item, const char16_t* iconKey) const;
  std::u16string ItemText(int index, const tagBlockContent* item, const char16_t* nameKey, const char16_t* suffixKey,
                          bool* hasName) const;
  void ClearControls();
  // The picture of an item's logo: its decoded image, else the cached file "<folder>/<key>.img"
  // decoded and stretched to the size (kept in the parameter). Null while neither exists.
  COrvoImage* LogoImage(const tagBlockContent* item, int w, int h);

  CAppFrame* m_pFrame;
  tagBlockInfo* m_pBlock;
  int m_nType;
  IBlockEventSink* m_pSink;
  COrvoFont* m_pFontA;
  COrvoFont* m_pFontB;
  COrvoImage* m_pBarBg;
  COrvoImage* m_pFocusImage;
  COrvoImage* m_pMoreImage;
  CPtrArray m_controls;
  int m_nHeight;
  tagBlockControl* m_pFocused;
  tagBlockControl* m_pPressed;  // the control the pen went down on
  int m_bNoTitle;
  int m_nTag;
  int m_nX, m_nY, m_nWidth;
  int m_x0, m_w;
  int m_nRowHeight;
  tagBlockActionData m_data;
  std::u16string m_imageFolder;
  std::u16string m_tag;  // the two-character catalogue tag
};

class CTextListBlock : public CBookListBlock {
 public:
  using CBookListBlock::CBookListBlock;
  void Layout(int x, int y, int width, int unused, int withTopMargin) override;
};

class CCatalogTextBlock : public CBookListBlock {
 public:
  using CBookListBlock::CBookListBlock;
  void Layout(int x, int y, int width, int unused, int withTopMargin) override;
};

class CCatalogGridBlock : public CBookListBlock {
 public:
  CCatalogGridBlock(CAppFrame* frame, tagBlockInfo* block, int type, COrvoFont* fontA, COrvoFont* fontB,
                    IBlockEventSink* sink, int columns);
  void Layout(int x, int y, int width, int unused, int withTopMargin) override;

 protected:
  void Grid(int* y, const char16_t* nameKey, int kind);
  void TaggedList(int* y, const char16_t* tagKey, int shortTag, int tagKind, const char16_t* nameKey,
                  const char16_t* suffixKey, const char16_t* iconKey);
  int m_nColumns;
};

class CPictureTextBlock : public CCatalogGridBlock {
 public:
  CPictureTextBlock(CAppFrame* frame, tagBlockInfo* block, int type, COrvoFont* fontA, COrvoFont* fontB,
                    IBlockEventSink* sink)
      : CCatalogGridBlock(frame, block, type, fontA, fontB, sink, 2) {}
  void Layout(int x, int y, int width, int unused, int withTopMargin) override;
};

class CRecommendBlock : public CBookListBlock {
 public:
  using CBookListBlock::CBookListBlock;
  void Layout(int x, int y, int width, int unused, int withTopMargin) override;
};

class CSearchBlock : public CBookListBlock {
 public:
  CSearchBlock(CAppFrame* frame, tagBlockInfo* block, int type, COrvoFont* fontA, COrvoFont* fontB,
               IBlockEventSink* sink);
  void Layout(int x, int y, int width, int unused, int withTopMargin) override;
  void SetSearchText(const std::u16string& text) override;
  CBlockWidget* GetField() const { return m_pField; }
  const std::u16string& GetSearchText() const { return m_search; }

 private:
  COrvoImage* m_pPicture;
  COrvoImage* m_pButton1;
  COrvoImage* m_pButton2;
  CBlockWidget* m_pField;
  std::u16string m_search;
};

// The cover placeholder and waiting animation shared by the cover shelf and the picture list.
class CBookCoverItem : public CBookListBlock {
 public:
  CBookCoverItem(CAppFrame* frame, tagBlockInfo* block, int type, COrvoFont* fontA, COrvoFont* fontB,
                 IBlockEventSink* sink);

 protected:
  COrvoImage* m_pPlaceholder;
};

class CCoverShelfBlock : public CBookCoverItem {
 public:
  CCoverShelfBlock(CAppFrame* frame, tagBlockInfo* block, int type, COrvoFont* fontA, COrvoFont* fontB,
                   IBlockEventSink* sink);
  void Layout(int x, int y, int width, int unused, int withTopMargin) override;
  void OnControlEvent(tagBlockControl* control, int arrow) override;
  int RefreshImages() override;
  int GetCurrentIndex() const { return m_nCurrent; }
  // The item index each cover shows (-1: none), left, centre, right.
  int CoverItem(int cover) const;

 private:
  void ShowCovers();
  COrvoImage* m_pNameBg;
  COrvoImage* m_pArrowLeft;
  COrvoImage* m_pArrowRight;
  COrvoImage* m_pSelFrame;
  int m_nCurrent;
  tagBlockControl* m_apCovers[3];
  tagBlockControl* m_pName;
};

class CPictureListBlock : public CBookCoverItem {
 public:
  using CBookCoverItem::CBookCoverItem;
  void Layout(int x, int y, int width, int unused, int withTopMargin) override;
  int RefreshImages() override;
};

// The welcome block made from the sign-on answer (no block record).
class CEntryBlock : public CBookListBlock {
 public:
  CEntryBlock(CAppFrame* frame, const tagAuthenticateResult* login, COrvoFont* fontA, COrvoFont* fontB,
              IBlockEventSink* sink);
  void Layout(int x, int y, int width, int unused, int withTopMargin) override;
  int HasContent() const override { return 1; }

  // The run's first-layout flag: 0 never laid out, 1 laid out once (long form), 2 later layouts.
  static int& FirstLayoutFlag();
  int LineCount() const { return m_nLines; }

 private:
  const tagAuthenticateResult* m_pLogin;
  int m_nLines;
  std::u16string m_catalogId, m_catalogName;
};

// Makes the row of a block (null block: the entry block of the sign-on answer); mode 1 makes
// block-content rows (no title bars, type 1 as a picture list). Null for types without a row.
CBookListBlock* CreateBlockItem(CAppFrame* frame, tagBlockInfo* block, COrvoFont* fontA, COrvoFont* fontB,
                                IBlockEventSink* sink, int mode, const tagAuthenticateResult* login = nullptr);

// The int value of a block's type text (0 when missing).
int BlockTypeOf(const tagBlockInfo* block);
// The first n characters of a text (UTF-16 units).
std::u16string FirstChars(const std::u16string& text, size_t n);
