// Small buttons on the image button: CIconButton (an icon and a caption side by side over a normal or
// focused background, grey while the pen is disabled), CRowButton (the close or "more" button inside
// list rows) and the one shared multi-line label that rows borrow for measuring and drawing text.
#pragma once
#include <cstdint>

#include "ui/controls/image_button.h"

class CMultiLineLabel;
class COrvoFont;
class COrvoImage;

class CIconButton : public CImageButton {
 public:
  CIconButton();
  ~CIconButton() override;

  void OnDraw() override;

  static CIconButton* Create(CAppFrame* frame, IWidgetListener* listener, const char16_t* element);

  using CImageButton::SetImages;
  // The caption beside the icon: a copy; null clears it.
  void SetCaption(const char16_t* text) override;
  // Skin paths of the four images; null leaves that image empty. The button takes the size of the
  // focused background when there is one.
  void SetImages(const char16_t* normalIcon, const char16_t* focusedIcon, const char16_t* normalBg,
                 const char16_t* focusedBg);
  // Widens the three backgrounds (and the button) to hold the icon and the whole caption with a
  // margin on each side; a button that holds them already is left as it is.
  void FitToCaption(int margin);
  void SetCaptionColorIndex(int index) { m_nCaptionColor = index; }
  void SetPressedCaptionColorIndex(int index) { m_nPressedCaptionColor = index; }

  const char16_t* GetIconCaption() const { return m_pCaption; }
  COrvoImage* GetIcon() const { return m_pNormalIcon; }
  // Where the last drawing put the icon and the caption (for tests and owners that align to them).
  int GetIconX() const { return m_nIconX; }
  int GetIconY() const { return m_nIconY; }
  int GetLabelX() const { return m_nLabelX; }
  int GetLabelY() const { return m_nLabelY; }

 private:
  COrvoImage* m_pNormalBg;
  COrvoImage* m_pFocusedBg;
  COrvoImage* m_pFocusedIcon;
  COrvoImage* m_pNormalIcon;
  COrvoFont* m_pCaptionFont;
  char16_t* m_pCaption;
  int m_nCaptionColor;
  int m_nPressedCaptionColor;
  int m_nIconX, m_nIconY, m_nLabelX, m_nLabelY;
};

// The close button of list rows ("\userspace\close.png", pressed "\userspace\close2.png"); the "more"
// button of rows is the same class with the more images (CreateMoreButton). Its pen handling is the
// widget's own event path.
class CRowButton : public CImageButton {
 public:
  CRowButton();
  ~CRowButton() override;

  int OnPenEvent(int action, int x, int y) override { return CWidget::OnPenEvent(action, x, y); }

  static CRowButton* Create(CAppFrame* frame, IWidgetListener* listener, const char16_t* element);
};

// The process-wide label the rows of the present-a-book page share; made on first use.
struct CSharedLabel {
  intptr_t nUserWord;
  CMultiLineLabel* pLabel;
};

// The shared label holder, made when there is none (the holder keeps the first caller's word); null
// when memory runs out.
CSharedLabel* GetSharedLabel(CAppFrame* frame, intptr_t userWord);
// Deletes the label and its holder; nothing when there is none.
void ReleaseSharedLabel();
