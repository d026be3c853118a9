// The interaction tips list of the reading view: a title line and up to four suggestions (give the
// book, recommend it, send flowers, write a comment), each with an icon and an action word to tap, and
// a bottom row with "关闭" and "不再提示", which turns the tips off in the user settings at once. The
// owner reads which action was pressed with GetChosenKind.
#pragma once
#include <cstdint>

#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"

class CImageButton;
class COrvoImage;
class CPopupOptionList;
class CPushButton;
class CTextLabel;

// Kinds of the options; 5 stands for a button of the bottom row.
enum TPopupOptionKind {
  EOption_Title = 0, EOption_Give = 1, EOption_Recommend = 2, EOption_Flowers = 3, EOption_Comment = 4,
  EOption_Button = 5,
};

struct tagPopupOption {
  int32_t nKind;
  char16_t* pTitle;   // owned
  char16_t* pAction;  // owned, null for the title line
};

class CPopupOptionRow : public CListRow {
 public:
  CPopupOptionRow(CAppFrame* frame, COrvoFont* font, CPopupOptionList* owner, tagPopupOption* option);
  ~CPopupOptionRow() override;

  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int MeasureHeight(int width) override;
  int MeasureSelectedHeight(int width) override { return MeasureHeight(width); }
  int OnPenEvent(int action, int x, int y) override;
  void SetSelected(int flag, int redraw) override;
  int IsSelectable() override { return m_nKind != EOption_Title; }

  int GetKind() const { return m_nKind; }
  CTextLabel* GetLabel() const { return m_pLabel; }

 private:
  int m_nKind;
  CTextLabel* m_pLabel;
  COrvoImage* m_pIcon;
  COrvoImage* m_pSelected;
  CPopupOptionList* m_pOwner;
  tagPopupOption* m_pOption;
};

class CPopupOptionButtonRow : public CListRow {
 public:
  CPopupOptionButtonRow(CAppFrame* frame, COrvoFont* font, CPopupOptionList* owner, intptr_t word);
  ~CPopupOptionButtonRow() override;

  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int MeasureHeight(int width) override;
  int MeasureSelectedHeight(int width) override { return MeasureHeight(width); }
  int OnPenEvent(int action, int x, int y) override;
  void SetSelected(int flag, int redraw) override;

  CImageButton* GetCloseButton() const { return m_pClose; }
  CPushButton* GetOffButton() const { return m_pOff; }
  CAppFrame* GetFrame() const { return m_pFrame; }
  intptr_t GetWord() const { return m_nWord; }

 private:
  CImageButton* m_pClose;
  CPushButton* m_pOff;
  CAppFrame* m_pFrame;
  CPopupOptionList* m_pOwner;
  intptr_t m_nWord;
};

class CPopupOptionList : public CListPanel {
 public:
  CPopupOptionList();
  ~CPopupOptionList() override;

  void OnListShownWith(intptr_t, intptr_t) override {}
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}
  int SetFocus(int flag) override;
  // Makes the paged list when there is none, at the stored place, with its scroll bar.
  void EnsureList() override;

  // Where the paged list goes (set before EnsureList).
  void SetListRect(int x, int y, int width, int height);
  // Fills the list anew: the title, the suggestions (giving the book only with the gift flag) and the
  // button row; the list is laid out, scrolled to the top and focused.
  void Rebuild(int gift);
  int GetChosenKind() const { return m_nChosenKind; }
  // The kind of the row the list holds as selected (the buttons' row: EOption_Button; none: 0).
  int GetSelectedKind() const;
  void SetChosenKind(int kind) { m_nChosenKind = kind; }
  int GetOptionCount() const { return m_options.m_nCount; }
  const tagPopupOption* GetOption(int index) const {
    return static_cast<const tagPopupOption*>(m_options.GetAt(index));
  }
  CPopupOptionButtonRow* GetButtonRow() const { return m_pButtonRow; }

 private:
  void FreeOptions();

  CPtrArray m_options;
  int m_nListX, m_nListY, m_nListWidth, m_nListHeight;
  int m_nChosenKind;
  CPopupOptionButtonRow* m_pButtonRow;  // owned by the list
};

CPopupOptionList* CreatePopupOptionList(CAppFrame* frame, intptr_t reserved);
