// List items of the content lists: CChoiceItem (a wrapped description over one or two image buttons,
// the order and confirmation rows, remembering which button was tapped), CBadgeTextItem (a text with an
// optional icon, "[下载]" link, badge and more button) and CBadgeBookItem (the chapter row of two or three
// labels with a badge and a more button). The badge rows report the tapped part to their owner.
#pragma once
#include <cstdint>

#include "ui/controls/list_ctrl.h"
#include "ui/controls/order_option.h"

class COrvoFont;
class COrvoImage;
class CImageButton;
class CTextLayout;
class CTextLabel;

// Badge kinds of the badge rows.
enum TBadgeType { EBadge_None = 0, EBadge_Free = 1, EBadge_New = 2, EBadge_Hot = 3, EBadge_Fire = 4 };
// The skin image of a badge kind, null for none.
const char16_t* BadgeImagePath(int type);

// Parts a badge row reports: the first label, the second (the link of a text row), the more button.
enum TItemPart { EItemPart_Text = 0, EItemPart_Link = 1, EItemPart_More = 2 };

class IListItemOwner {
 public:
  virtual void OnItemPart(void* data, intptr_t tag, int part) = 0;

 protected:
  ~IListItemOwner() = default;
};

class CChoiceItem : public CListItem {
 public:
  CChoiceItem();
  ~CChoiceItem() override;

  int Draw(int x, int y, COrvoGfxEngine* engine, int width) override;
  int DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) override;
  // A new row with the same colours, selectable and indent words, data, tag, caption and fonts; it
  // keeps copies and font references of its own, so it outlives the row it came from.
  CListItem* Clone() override;
  int GetHeight() override;
  int GetSelectedHeight() override { return GetHeight(); }
  int IsSelectable() override { return m_nSelectable == 1; }
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;

  void SetTitleFont(COrvoFont* font, int colour, int owned);
  void SetDetailFont(COrvoFont* font, int colour, int owned);
  void SetImages(COrvoImage* normal, COrvoImage* highlighted);
  void SetWrappedText(const char16_t* text, int width);
  // The first button's caption; owned captions are freed with the row.
  void SetCaption(const char16_t* text, int owned);
  void SetShowButtons(int flag) { m_bShowButtons = flag; }
  void SetButtons(int first, int second) {
    m_bFirstButton = first;
    m_bSecondButton = second;
  }
  void SetSelectable(int flag) { m_nSelectable = static_cast<int16_t>(flag); }
  void SetIndent(int units) { m_nIndent = static_cast<int16_t>(units); }
  // The owner's record; the row owns it from now on.
  void SetRecord(tagOrderOption* record);

  int GetChosen() const { return m_nChosen; }
  int IsPressed() const { return m_bPressed; }
  tagOrderOption* GetRecord() const { return m_pRecord; }
  const char16_t* GetCaption() const { return m_pCaption; }
  COrvoFont* GetTitleFont() const { return m_pTitleFont; }
  int GetButtonsX() const { return m_nButtonsX; }
  int GetButtonsY() const { return m_nButtonsY; }

 private:
  int m_bOwnCaption;
  char16_t* m_pCaption;
  int m_bOwnTitleFont;
  COrvoFont* m_pTitleFont;
  int m_bOwnDetailFont;
  COrvoFont* m_pDetailFont;
  int16_t m_nSelectable;
  int16_t m_nIndent;
  int m_nTitleColor;
  int m_nDetailColor;
  COrvoImage* m_pHiImage;
  COrvoImage* m_pImage;
  int m_nHeight;
  int m_nDetailLineHeight;
  CTextLayout* m_pLayout;
  int m_bShowButtons;
  int m_nChosen;
  int m_nWrapWidth;
  int m_nButtonsX, m_nButtonsY;
  tagOrderOption* m_pRecord;
  int m_bFirstButton;
  int m_bSecondButton;
  int m_bPressed;

  int DrawRow(int x, int y, COrvoGfxEngine* engine, int width, int selected);
  const char16_t* SecondCaption() const;
};

class CBadgeTextItem : public CListItem {
 public:
  CBadgeTextItem(CAppFrame* frame, COrvoFont* font, IListItemOwner* owner, int rowHeight);
  ~CBadgeTextItem() override;

  int Draw(int x, int y, COrvoGfxEngine* engine, int width) override;
  int DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) override { return Draw(x, y, engine, width); }
  CListItem* Clone() override { return nullptr; }
  int GetHeight() override { return m_nRowHeight; }
  int GetSelectedHeight() override { return m_nRowHeight; }
  int IsSelectable() override { return m_bSelectable; }
  int OnKey(int, int) override { return 0; }
  void SetSelected(int flag, int redraw) override;
  int OnPen(int action, int x, int y) override;
  virtual void Layout(int width, int reserveMore);

  void SetContent(const char16_t* text, int badgeType, int withLink, int selectable, int withLine, int withMore,
                  int moreReserve);
  void SetIcon(COrvoImage* image, const char16_t* path);
  void SetMetrics(int textInset, int unused, int topSpacing, int bottomSpacing);
  void SetFreeBadgeReserve(int flag) { m_bFreeBadgeReserve = flag; }

  CTextLabel* GetTextLabel() const { return m_pTextLabel; }
  CTextLabel* GetLinkLabel() const { return m_pLinkLabel; }
  CImageButton* GetMoreButton() const { return m_pMoreButton; }
  COrvoImage* GetBadge() const { return m_pBadge; }
  int GetBadgeX() const { return m_nBadgeX; }

 private:
  CAppFrame* m_pFrame;
  IListItemOwner* m_pOwner;
  COrvoImage* m_pLine;
  COrvoImage* m_pBadge;
  COrvoImage* m_pIcon;
  CTextLabel* m_pTextLabel;
  CTextLabel* m_pLinkLabel;
  CImageButton* m_pMoreButton;
  int m_bSelectable;
  int m_bMoreReserve;
  int m_nRowHeight;
  COrvoFont* m_pFont;
  int m_nTextInset;
  int m_nRightSpacing;
  int m_nTopSpacing;
  int m_nBottomSpacing;
  int m_nPenX, m_nPenY;
  int m_bFreeBadgeReserve;
  int m_nMoreX;    // laid-out x of the more button, from the row's left
  int m_nBadgeX;   // where the badge was last drawn
  int m_bPenSeen;  // selection focuses the part under the last pen point, once there was one

  void FocusParts(int flag);
};

class CBadgeBookItem : public CListItem {
 public:
  CBadgeBookItem(CAppFrame* frame, COrvoFont* font, const char16_t* firstText, IListItemOwner* owner, int selectable,
                 int rowHeight, int badgeAsIcon, int badgeType, int withMore, const char16_t* moreElement);
  ~CBadgeBookItem() override;

  int Draw(int x, int y, COrvoGfxEngine* engine, int width) override;
  int DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) override { return Draw(x, y, engine, width); }
  CListItem* Clone() override { return nullptr; }
  int GetHeight() override { return m_nRowHeight; }
  int GetSelectedHeight() override { return m_nRowHeight; }
  int IsSelectable() override;
  int OnKey(int, int) override { return 0; }
  void SetSelected(int flag, int redraw) override;
  int SetWidth(int width) override;
  int OnPen(int action, int x, int y) override;

  void AddLine(const char16_t* text, int selectable);
  void SetShowLine(int flag) { m_bShowLine = flag; }

  int GetLabelCount() const { return m_labels.m_nCount; }
  CTextLabel* GetLabel(int i) const;
  int GetLabelX(int i) const;
  CImageButton* GetMoreButton() const { return m_pMoreButton; }
  int GetMoreX() const { return m_nMoreX; }

 private:
  struct tagLabelSlot {
    CTextLabel* label;
    int x, y;
  };

  CAppFrame* m_pFrame;
  IListItemOwner* m_pOwner;
  COrvoImage* m_pLine;
  COrvoImage* m_pBadge;
  COrvoImage* m_pIcon;
  CPtrArray m_labels;  // tagLabelSlot records, owned
  int m_nRowHeight;
  COrvoFont* m_pFont;
  int m_nMoreWidth;
  CImageButton* m_pMoreButton;
  int m_nSpacing;
  int m_nSpacing2;
  int m_nMoreX;
  int m_bShowLine;
  int m_nPenX, m_nPenY;
  int m_bPenSeen;

  tagLabelSlot* Slot(int i) const;
  CTextLabel* MakeLabel(const char16_t* text, int selectable);
  void FocusLabels(int flag);
};
