// The keyword entry of the local search: a text input field with the hint "请输入关键字" and, on its
// right, the push button "本地搜索". A press with a keyword reports it to the box's listener; without
// one the user is told to enter a keyword. The first tap on the field only focuses it; later pen
// events go to the field itself, which then starts editing.
#pragma once
#include <cstdint>

#include "ui/framework/widget.h"

class CInputField;
class CPushButton;

// Receives (keyword, 0) when a search is asked for, (null, 0) after every release on the button and
// (null, 1) after a pen event that the focused field took.
class ISearchListener {
 public:
  virtual int OnSearch(const char16_t* keyword, int flag) = 0;

 protected:
  ~ISearchListener() = default;
};

class CSearchBox : public CWidget {
 public:
  CSearchBox();
  ~CSearchBox() override;

  int OnEditDone(CWidget* sender) override;
  int SetPosition(int x, int y) override;
  int SetFocus(int flag) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;

  // Inside the box's preferred area: left <= x < left + width, top < y < top + height.
  int HitTest(const tagUiPoint& point);
  // {button right - box left, the larger of the field's and the button's heights}.
  void GetPreferredSize(int* width, int* height);
  void SetSearchListener(ISearchListener* listener) { m_pSearchListener = listener; }
  // 0 with the image's size; -1 for an empty path or an image that cannot be loaded.
  int MeasureImage(const char16_t* path, int* width, int* height);

  CInputField* GetField() const { return m_pField; }
  CPushButton* GetButton() const { return m_pButton; }

 private:
  friend CSearchBox* CreateSearchBox(CAppFrame* frame, int visible);
  int MakeParts();
  void PlaceParts();

  CInputField* m_pField;
  CPushButton* m_pButton;
  ISearchListener* m_pSearchListener;
};

CSearchBox* CreateSearchBox(CAppFrame* frame, int visible);
