// The small widgets block rows are built of: text labels (with focus image and icon), image controls
// (placeholder, waiting animation, selection frame), caption and more buttons, multi-line labels and
// the keyword field. They sit at screen positions and are moved, not re-laid out, when a list scrolls.
#pragma once
#include <cstdint>
#include <string>

#include "platform/native_edit.h"
#include "ui/framework/widget.h"

class COrvoFont;
class COrvoImage;

class CBlockWidget : public CWidget, public IEditFocusListener {
 public:
  enum TStyle { EStyle_Label, EStyle_Image, EStyle_Button, EStyle_More, EStyle_MultiLabel, EStyle_Input };
  // Text alignment: 33 left and vertically centred, 36 centred both ways.
  enum { EAlign_Left = 33, EAlign_Centre = 36 };

  CBlockWidget(CAppFrame* frame, int style);
  ~CBlockWidget() override;

  int GetStyle() const { return m_nStyle; }
  void SetText(const char16_t* text);
  void SetText(const std::u16string& text) { m_text = text; }
  const std::u16string& GetTextValue() const { return m_text; }
  void SetFont(COrvoFont* font) { m_pFont = font; }
  COrvoFont* GetFont() const { return m_pFont; }
  void SetAlign(int align) { m_nAlign = align; }
  int GetAlign() const { return m_nAlign; }
  void SetFocusImage(COrvoImage* image) { m_pFocusImage = image; }
  void SetIcon(COrvoImage* image) { m_pIcon = image; }
  COrvoImage* GetIcon() const { return m_pIcon; }
  void SetColors(uint32_t normal, uint32_t focused) { m_nColor = normal; m_nFocusColor = focused; }
  // Image controls: the picture (owned when asked), the placeholder shown until it exists with the
  // waiting animation over it, and a frame drawn over the picture.
  void SetImage(COrvoImage* image, int owned);
  COrvoImage* GetImage() const { return m_pImage; }
  void SetPlaceholder(COrvoImage* image, int waiting) { m_pPlaceholder = image; m_bWaiting = waiting; }
  int IsWaiting() const { return m_bWaiting; }
  COrvoImage* GetPlaceholder() const { return m_pPlaceholder; }
  void SetFrameImage(COrvoImage* image) { m_pFrameImage = image; }
  // Buttons: normal and pressed pictures, stretched to the button.
  void SetButtonImages(COrvoImage* normal, COrvoImage* pressed) { m_pNormal = normal; m_pPressedImage = pressed; }
  // Multi-line labels: wrap to the width, keep at most n lines (0: all), the last ending in "...".
  void SetMaxLines(int lines) { m_nMaxLines = lines; }
  int LineCount();
  // Keyword field: the hint shown while empty; the text typed into its edit box.
  void SetHint(const char16_t* hint) { m_hint = hint ? hint : u""; }
  std::u16string GetFieldText();
  // Brings up the edit box over the field (the field was tapped).
  void BeginEdit();
  void EndEdit();
  void SetEditListener(IEditFocusListener* listener) { m_pEditListener = listener; }
  CEditBox* GetEditBox() const { return m_pEdit; }

  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  int OnPenEvent(int action, int x, int y) override;
  int SetPosition(int x, int y) override;

  // IEditFocusListener
  void OnEditFocus(CNativeEdit* edit, int code) override;

 private:
  void DrawText(int x, int y, int w, int h, const std::u16string& text, uint32_t colour);
  void Wrap(int width, std::u16string* lines, int maxLines, int* count);

  int m_nStyle;
  std::u16string m_text;
  std::u16string m_hint;
  COrvoFont* m_pFont;
  int m_nAlign;
  COrvoImage* m_pFocusImage;
  COrvoImage* m_pIcon;
  COrvoImage* m_pImage;
  int m_bOwnsImage;
  COrvoImage* m_pPlaceholder;
  int m_bWaiting;
  int m_nWaitFrame;
  COrvoImage* m_pFrameImage;
  COrvoImage* m_pNormal;
  COrvoImage* m_pPressedImage;
  uint32_t m_nColor;
  uint32_t m_nFocusColor;
  int m_nMaxLines;
  CEditBox* m_pEdit;
  IEditFocusListener* m_pEditListener;
};

// Draws an image stretched (or cut) to a rectangle: images of the exact size are drawn as they are.
void DrawImageFitted(COrvoGfxEngine* engine, COrvoImage* image, int x, int y, int w, int h);
