// Image buttons: CImageButton draws a normal, a selected (pressed or focused) or a grey (disabled)
// skin image with an optional caption and reports a press through OnEditDone then OnEditConfirm;
// CCaptionButton is the simpler button with a centred caption over images stretched to its size.
#pragma once
#include "ui/framework/widget.h"

class COrvoFont;
class COrvoImage;

class CImageButton : public CWidget {
 public:
  CImageButton();
  ~CImageButton() override;

  int SetSize(int cx, int cy) override;
  int SetPosition(int x, int y) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  int ApplySkin(const char16_t* name, intptr_t value) override;
  int OnSelectKey(int key, int action) override;
  int OnPenUp(int x, int y) override;
  int OnTap(int x, int y) override;
  int OnPenPressed(int x, int y) override;
  int IsTap(int x, int y) override;

  virtual void SetImages(const char16_t* normalPath, const char16_t* selectedPath);
  // A null text keeps the caption; its position is recomputed in every case.
  virtual void SetCaption(const char16_t* text);
  virtual void SetGreyImage(const char16_t* path);
  virtual void SetCaptionAlign(int value) { m_nCaptionAlign = value; }

  void Init(CAppFrame* frame, const char16_t* element);
  void SetImagesAndText(const char16_t* caption, const char16_t* normalPath, const char16_t* selectedPath) {
    SetImages(normalPath, selectedPath);
    SetCaption(caption);
  }
  void SetFaded(int flag) { m_bFaded = flag; }
  void SetTextColors(int normal, int selected) { m_nTextColor = normal; m_nSelTextColor = selected; }

  const char16_t* GetCaption() const { return m_pszCaption; }
  int GetCaptionX() const { return m_nCaptionX; }
  int IsButtonPressed() const { return m_bButtonPressed; }
  COrvoImage* GetImage() const { return m_pImage; }
  COrvoImage* GetSelImage() const { return m_pSelImage; }
  COrvoImage* GetGreyImage() const { return m_pGreyImage; }
  COrvoFont* GetFont() const { return m_pFont; }

 protected:
  COrvoImage* m_pGreyImage;
  COrvoImage* m_pImage;
  COrvoImage* m_pSelImage;
  COrvoFont* m_pFont;
  char16_t* m_pszCaption;
  int m_nTextColor;
  int m_nSelTextColor;
  int m_bButtonPressed;
  int m_nCaptionAlign;
  int m_nCaptionX;
  int m_bFaded;

  void UpdateCaptionX();
};

CImageButton* CreateImageButton(CAppFrame* frame, IWidgetListener* listener, const char16_t* element);

class CCaptionButton : public CWidget {
 public:
  CCaptionButton();
  ~CCaptionButton() override;

  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;
  int OnTap(int x, int y) override;

  void SetCaption(const char16_t* text, const char16_t* normalPath, const char16_t* selectedPath);
  const char16_t* GetCaption() const { return m_pszCaption; }
  COrvoImage* GetShownImage(int focused) const;

 private:
  friend CCaptionButton* CreateCaptionButton(CAppFrame*, IWidgetListener*, const char16_t*);
  int m_nOffsetX, m_nOffsetY;
  COrvoImage* m_pImage;
  COrvoImage* m_pSelImage;
  COrvoImage* m_pDefImage;
  COrvoImage* m_pDefSelImage;
  COrvoFont* m_pFont;
  char16_t* m_pszCaption;
  char16_t* m_pszImagePath;
  char16_t* m_pszSelImagePath;
  char16_t* m_pszDefImagePath;
  char16_t* m_pszDefSelImagePath;
  int m_bButtonPressed;

  // Reloads an image stretched to the button when its size differs.
  COrvoImage* Fit(COrvoImage* image, const char16_t* path);
};

CCaptionButton* CreateCaptionButton(CAppFrame* frame, IWidgetListener* listener, const char16_t* element);
