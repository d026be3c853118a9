// The main menu that opens above the bottom navigation bar: four sections (bookshelf, zone, rankings,
// user space), each a band with a large icon button and up to two rows of four text entries that open
// the section's page on a tab, and a bottom row of seven buttons (search, settings, recommend,
// feedback, refresh, help, exit). The section docked on the bar's swappable tab is hidden. Every
// choice goes to one choice listener (the bottom bar) and the menu hides itself.
#pragma once
#include <cstdint>

#include "ui/controls/popup_menu.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/widget.h"

class CCaptionButton;
class CMainMenuButtonRow;
class CMainMenuSection;
class COrvoFont;
class COrvoImage;

// The record an entry hands to the choice listener: the tab key first; a zone entry carries its
// catalogue name as its third word (and tab key 0).
struct tagMenuEntryParam {
  intptr_t nTabKey;
  intptr_t nReserved;
  const char16_t* pName;
  intptr_t nReserved2;
};

// What a choice reports: the user flag (1 for a section's entry or header, 0 for a button), the
// page id (-1 refresh), the tab index (-1 for the header and the buttons), the entry's record and the
// section's icons for docking.
class IMainMenuChoiceListener {
 public:
  virtual void OnMainMenuChoice(int userFlag, int pageId, int tabIndex, tagMenuEntryParam* record,
                                COrvoImage* icon, COrvoImage* iconSelected) = 0;

 protected:
  ~IMainMenuChoiceListener() = default;
};

class IMainMenuSectionOwner {
 public:
  virtual void OnSectionChoice(CMainMenuSection* section, int tabIndex, tagMenuEntryParam* record) = 0;

 protected:
  ~IMainMenuSectionOwner() = default;
};

class IMainMenuButtonOwner {
 public:
  virtual void OnButtonChoice(CMainMenuButtonRow* row, int index) = 0;

 protected:
  ~IMainMenuButtonOwner() = default;
};

// Page ids the menu opens.
enum TMainMenuPage {
  EMenuPage_Feedback = 1, EMenuPage_RecommandFriends = 3, EMenuPage_BookShelf = 8, EMenuPage_Search = 9,
  EMenuPage_Space = 11, EMenuPage_Rank = 12, EMenuPage_Settings = 14, EMenuPage_Help = 17, EMenuPage_Zone = 43,
};

enum TMenuButtonAction { EMenuAction_Open = 0, EMenuAction_Refresh = 1, EMenuAction_Exit = 2 };

struct tagMenuButton {
  CCaptionButton* pButton;
  int32_t nPageId;
  int32_t nAction;
};

// The section's big icon button: the section icon over "\Control\channel.png", or over the pressed
// background "\Control\channel2.png" shifted down and right while focused.
class CMainMenuHeaderButton : public CWidget {
 public:
  CMainMenuHeaderButton(CAppFrame* frame, COrvoImage* normalBg, COrvoImage* pressedBg, COrvoImage* icon,
                        const char16_t* title);
  ~CMainMenuHeaderButton() override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int, int, int) override { return 0; }
  const char16_t* GetTitle() const { return m_pTitle; }
  // Shrinks the button and its pictures to the given height when its pictures are taller (a short
  // landscape band); a height of at least the pictures' restores them.
  void FitHeight(int height);

 private:
  COrvoImage* m_pNormalBg;
  COrvoImage* m_pPressedBg;
  COrvoImage* m_pIcon;
  char16_t* m_pTitle;
  COrvoImage* m_pFullNormalBg;
  COrvoImage* m_pFullPressedBg;
  COrvoImage* m_pFullIcon;
};

class CMainMenuEntryButton : public CWidget {
 public:
  CMainMenuEntryButton(CAppFrame* frame, const char16_t* text, int index, tagMenuEntryParam* record);
  ~CMainMenuEntryButton() override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int, int, int) override { return 0; }
  const char16_t* GetText() const { return m_pText; }
  // Width of the entry's name in its font.
  int TextWidth() const;
  int GetIndex() const { return m_nIndex; }
  tagMenuEntryParam* GetRecord() { return m_pRecord; }

 private:
  char16_t* m_pText;
  COrvoFont* m_pFont;
  int m_nIndex;
  tagMenuEntryParam* m_pRecord;
};

class CMainMenuSection : public CListItem {
 public:
  CMainMenuSection(CAppFrame* frame, COrvoImage* normalBg, COrvoImage* pressedBg, COrvoImage* icon,
                   const char16_t* title, int pageId, COrvoImage* dockIcon, COrvoImage* dockIconSelected);
  ~CMainMenuSection() override;

  int Draw(int x, int y, COrvoGfxEngine* engine, int width) override;
  int DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) override;
  CListItem* Clone() override { return nullptr; }
  int GetHeight() override { return m_bHidden ? 0 : m_nRowHeight; }
  int IsSelectable() override { return m_bHidden ? 0 : 1; }
  int OnKey(int, int) override { return 0; }
  void SetSelected(int flag, int redraw) override;
  // Pen events in screen coordinates.
  int OnPen(int action, int x, int y) override;

  // Adds an entry with its tab key (the record takes a copy of the name when one is given). 1 or 0.
  int AddEntry(const char16_t* text, int tabKey, const char16_t* name);
  // Places the header and the entries in the band of width w whose left is x and bottom b.
  void Layout(int width, int x, int bottom);
  // Shrinks the band to the room a short screen leaves it (never below a line of text with a little
  // air); 0 gives back the full height.
  void FitRowHeight(int room);
  void SetListener(IMainMenuSectionOwner* owner) { m_pOwner = owner; }
  void SetHidden(int flag) { m_bHidden = flag; }

  int IsHidden() const { return m_bHidden; }
  int GetPageId() const { return m_nPageId; }
  const char16_t* GetTitle() const;
  int GetSelectedEntry() const { return m_nSelected; }
  int GetEntryCount() const { return m_entries.m_nCount; }
  CMainMenuEntryButton* GetEntry(int index) const {
    return static_cast<CMainMenuEntryButton*>(m_entries.GetAt(index));
  }
  CMainMenuHeaderButton* GetHeader() const { return m_pHeader; }
  COrvoImage* GetDockIcon() const { return m_pDockIcon; }
  COrvoImage* GetDockIconSelected() const { return m_pDockIconSelected; }
  int GetBandTop() const { return m_nBandTop; }

 private:
  void Paint(int selected, int x, int y, COrvoGfxEngine* engine, int width);

  int m_nRowHeight, m_nSideGap, m_nEntryGap, m_nTopInset;
  int m_nSelected;
  CMainMenuHeaderButton* m_pHeader;
  CPtrArray m_entries;
  IMainMenuSectionOwner* m_pOwner;
  int m_nPageId;
  COrvoImage* m_pDockIcon;
  COrvoImage* m_pDockIconSelected;
  int m_bHidden;
  int m_nBandTop;
};

class CMainMenuButtonRow : public CListItem {
 public:
  explicit CMainMenuButtonRow(CAppFrame* frame);
  ~CMainMenuButtonRow() override;

  int Draw(int x, int y, COrvoGfxEngine* engine, int width) override;
  int DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) override;
  CListItem* Clone() override { return nullptr; }
  int GetHeight() override { return m_nRowHeight; }
  int IsSelectable() override { return 1; }
  int OnKey(int, int) override { return 0; }
  void SetSelected(int flag, int redraw) override;
  int OnPen(int action, int x, int y) override;

  int AddButton(CCaptionButton* button, int pageId, int action);
  // Puts every button on one line when the width holds them all, else four to a line.
  void FitToWidth(int width);
  void ResetRowHeight();
  void Layout(int width, int x, int bottom);
  void SetListener(IMainMenuButtonOwner* owner) { m_pOwner = owner; }
  int GetButtonCount() const { return m_buttons.m_nCount; }
  tagMenuButton* GetButton(int index) const { return static_cast<tagMenuButton*>(m_buttons.GetAt(index)); }
  int GetSelectedButton() const { return m_nSelected; }

 private:
  void Paint(int selected, int x, int y, COrvoGfxEngine* engine, int width);

  int m_nRowHeight;
  int m_nRowGap;
  int m_nPerLine;
  int m_nSelected;
  CPtrArray m_buttons;
  IMainMenuButtonOwner* m_pOwner;
  int m_nBandTop;
};

class CMainMenuPopup : public CCommandMenu, public IMainMenuSectionOwner, public IMainMenuButtonOwner {
 public:
  enum { SECTION_COUNT = 4, BUTTON_ROW = 4 };

  CMainMenuPopup();
  ~CMainMenuPopup() override;

  int SetVisible(int flag) override;
  int SetFocus(int flag) override;
  int SetOwnFocus(int flag) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPenEvent(int action, int x, int y) override;
  // 1 when the event hit an item (or the scroll bar), -1 for a point outside the menu, 0 otherwise.
  int OnPen(int action, int x, int y) override;
  int DrawSelectedItem(CListItem* item, int x, int y) override;
  int DrawItem(CListItem* item, int x, int y) override;
  void UpdateLayout() override;
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;

  void OnSectionChoice(CMainMenuSection* section, int tabIndex, tagMenuEntryParam* record) override;
  void OnButtonChoice(CMainMenuButtonRow* row, int index) override;

  void BuildMainMenu();
  // Places the menu with its bottom edge at bottom and lays the items out from the bottom up. The menu
  // reaches up to the bottom of a page's top strip and never above it: bands shrink when they do not
  // fit, and the room they leave at the top is an empty band, so no sliver of the page shows.
  void PlaceMainMenu(int x, int bottom);
  // The top strip's height the menu leaves free at the top of the screen.
  static int TopStripHeight();
  void RelayoutMainMenu();
  void SetChoiceListener(IMainMenuChoiceListener* listener) { m_pChoiceListener = listener; }

  CMainMenuSection* GetSection(int index) const {
    return index >= 0 && index < SECTION_COUNT ? static_cast<CMainMenuSection*>(GetItem(index)) : nullptr;
  }
  CMainMenuButtonRow* GetButtonRow() const { return static_cast<CMainMenuButtonRow*>(GetItem(BUTTON_ROW)); }
  // The section whose page id is the given one, or -1.
  int FindSection(int pageId) const;

 private:
  void DeselectAll();

  IMainMenuChoiceListener* m_pChoiceListener;
};

CMainMenuPopup* CreateMainMenuPopup(CAppFrame* frame);
