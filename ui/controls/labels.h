// Display controls: CStaticLabel (one text with optional normal and selected background images),
// CTextLabel (single-line text shortened with "..." when too long, a marquee while focused, alignment,
// underline, icon after the text) and CImageCtrl (a picture in an optional frame, or a placeholder and
// a waiting animation while the picture loads; a tap sends command 7).
#pragma once
#include "ui/framework/ui_base.h"
#include "ui/framework/widget.h"

class COrvoFont;
class COrvoImage;
class CWaitingAnimation;

class CStaticLabel : public CWidget {
 public:
  CStaticLabel();
  ~CStaticLabel() override;

  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;
  int ApplySkin(const char16_t* name, intptr_t value) override;
  virtual int GetFontHeight();
  virtual int GetContentHeight();
  // Re-measures after a change of text, font or alignment; the concrete labels provide it.
  virtual void Refresh(int flag) { (void)flag; }

  // Places the label (from the element, else at x, y, cx, cy), copies the text, takes the cached font
  // and loads the given images scaled to cx x cy.
  void Construct(CAppFrame* frame, const char16_t* element, int x, int y, int cx, int cy, const char16_t* text,
                 const char16_t* normalImage, const char16_t* selectedImage, int fontSize, int bold, int align);
  void SetText(const char16_t* text);
  const char16_t* GetText() const { return m_text.m_pText; }
  void SetFont(int size, int bold);
  void SetAlignment(int flags);
  void SetHiTextColorIndex(int index) { m_nStaticColor = index; }
  void SetNormalColorIndex(int index) { m_nUnfocusedColor = index; }
  void SetFocusedColorIndex(int index) { m_nFocusedColor = index; }
  void SetRightMargin(int pixels) { m_nRightMargin = pixels; }
  void SetLeftMargin(int pixels) { m_nLeftMargin = pixels; }
  void SetSelImage(const char16_t* path);
  COrvoFont* GetFont() const { return m_pFont; }
  int GetTextOffsetX() const { return m_nTextX; }
  int GetTextOffsetY() const { return m_nTextY; }
  int GetAlignment() const { return m_nAlign; }
  int GetStaticColorIndex() const { return m_nStaticColor; }

 protected:
  CWideString m_text;
  COrvoFont* m_pFont;
  int m_nTextX, m_nTextY;
  int m_nAlign;
  int m_nStaticColor;
  int m_nFocusedColor;
  int m_nUnfocusedColor;
  int m_nLeftMargin, m_nRightMargin;
  COrvoImage* m_pNormalImage;
  COrvoImage* m_pSelImage;
};

class CTextLabel : public CStaticLabel {
 public:
  CTextLabel();
  ~CTextLabel() override;

  int SetFocus(int flag) override;
  void OnDraw() override;
  int ApplySkin(const char16_t* name, intptr_t value) override;
  void Refresh(int flag) override;

  void SetIconImage(COrvoImage* image, int owned);
  int GetTextExtent();
  void SetUnderline(int flag) { m_bUnderline = flag; }
  void SetMarquee(int flag) { m_bMarquee = flag; }
  const char16_t* GetDisplayText() const { return m_display.m_pText; }
  const char16_t* GetFullText() const { return m_full.m_pText; }
  int GetIconX() const { return m_nX + m_nIconX; }

 private:
  friend CTextLabel* CreateTextLabel(CAppFrame*, const char16_t*, int, int, int, int, const char16_t*,
                                     const char16_t*, const char16_t*, int, int, int, int);
  CWideString m_display;
  CWideString m_full;
  int m_bMarquee;
  COrvoImage* m_pIcon;
  int m_bIconOwned;
  int m_nIconX, m_nIconY;
  int m_nIconGap;
  int m_bUnderline;
};

CTextLabel* CreateTextLabel(CAppFrame* frame, const char16_t* element, int x, int y, int cx, int cy,
                            const char16_t* text, const char16_t* normalImage, const char16_t* selectedImage,
                            int fontSize, int bold, int align, int marquee);

class CImageCtrl : public CWidget {
 public:
  CImageCtrl();
  ~CImageCtrl() override;

  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;
  int ApplySkin(const char16_t* name, intptr_t value) override;
  int OnSelectKey(int key, int action) override;

  // A file path decoded into an owned picture (owned 1), or a skin image (owned 0).
  void LoadImage(const char16_t* path, int owned);
  COrvoImage* SetImage(COrvoImage* image, int owned);
  void SetFrameImages(COrvoImage* normal, COrvoImage* selected, int centre);
  void SetWaitingAnimation(COrvoImage* placeholder, CWaitingAnimation* animation, int make);
  void SetLoadingImage(const char16_t* path, CWaitingAnimation* animation, int make);
  void FitToImage(int resize);
  void SetGrey(int flag) { m_bGrey = flag; }
  void SetBorderValue(intptr_t value) { m_nBorder = static_cast<int>(value); }

  COrvoImage* GetImage() const { return m_pImage; }
  COrvoImage* GetPlaceholder() const { return m_pPlaceholder; }
  CWaitingAnimation* GetAnimation() const { return m_pAnimation; }
  int IsPressedFlag() const { return m_bCtrlPressed; }

 private:
  COrvoImage* m_pImage;
  int m_bImageOwned;
  COrvoImage* m_pFrameImage;
  COrvoImage* m_pSelFrameImage;
  int m_nBorder;
  COrvoImage* m_pPlaceholder;
  CWaitingAnimation* m_pAnimation;
  int m_bAnimationOwned;
  int m_bCtrlPressed;
  int m_nImageX, m_nImageY;
  int m_nAnimX, m_nAnimY;
  int m_bGrey;

  void DrawPicture(int x, int y, COrvoImage* image);
};

CImageCtrl* CreateImageCtrl(CAppFrame* frame, const char16_t* element, intptr_t value);
