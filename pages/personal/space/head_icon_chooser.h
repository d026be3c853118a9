// The head icon chooser: a popup showing up to nine head icons in three columns and three rows over a
// background picture, framing the selected one; releasing the pen after touching an icon closes it
// with the answer 0.
#pragma once
#include <string>
#include <vector>

#include "ui/framework/titled_box.h"

class CContainerWidget;

class COrvoFont;
class COrvoImage;
class IDialogListener;

// One head icon of the skin's list: its image name, its id and the loaded picture (null without a name).
struct tagHeadIcon {
  std::u16string image;
  int id = 0;
  COrvoImage* picture = nullptr;  // the skin's cache holds it
};

// The chooser's rectangle and icon cells for a screen and scale factor.
struct tagChooserGeometry {
  tagUiRect box;
  tagUiRect area;
  int cellWidth;
  int cellHeight;
  tagUiRect Cell(int i) const;
};
tagChooserGeometry ChooserGeometry(int screenWidth, int screenHeight, float scale);

class CHeadIconChooser : public CTitledBox {
 public:
  CHeadIconChooser();
  ~CHeadIconChooser() override;

  int SetVisible(int flag) override;
  void DrawBody(int left, int top, int right, int bottom) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  int OnPenEvent(int action, int x, int y) override { return OnPen(action, x, y); }

  void CreateChooser(CAppFrame* frame);
  // The list is the owner's; the chooser shows its first nine icons.
  void SetIcons(const std::vector<tagHeadIcon>* icons) { m_pIcons = icons; }
  void SetDialogListener(IDialogListener* listener) { m_pDialogListener = listener; }
  int GetSelectedIndex() const { return m_nSelected; }
  void SetSelectedIndex(int index) { m_nSelected = index; }
  int IsPressed() const { return m_bPressedIcon; }
  const tagChooserGeometry& GetGeometry() const { return m_geometry; }
  int IconCount() const;

 private:
  const std::vector<tagHeadIcon>* m_pIcons;
  int m_nSelected;
  int m_bPressedIcon;
  COrvoImage* m_pBackground;
  COrvoFont* m_pFont;
  IDialogListener* m_pDialogListener;
  tagChooserGeometry m_geometry;
  CContainerWidget* m_pJoinedPage;  // the page whose popup list holds the chooser while it is shown
  void Answer(int result);
};
