// Tab bars: CTabBar, the strip of labelled items every tab-like control derives from (items, skin
// images and fonts, selection and its notifications), and CTopTabBar with a fixed number of equal tabs
// whose last one becomes a "more" tab opening a command menu of the hidden items when they overflow.
#pragma once
#include <cstdint>

#include "ui/framework/command_event.h"
#include "ui/controls/popup_menu.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/widget.h"

// Defines the item record, the base strip and the top bar built on it. Items are addressed by
// index inside the classes and by key towards the listener. A derived bar changes its look and
// behaviour by overriding Layout, OnDraw and HitSelect, which work together through the rectangles
// in the items. The Select methods move the selection silently, while SelectNext, SelectPrevious
// and NotifySelection also tell the listener.
class COrvoFont;
class COrvoImage;

// The bar allocates these and frees them with both texts; the two picture pointers are not freed
// with the item.
struct tagTabItem {
  CWideString* pText;
  CWideString* pSubText;
  // Written by Layout without the scroll offset; the base bar subtracts that when drawing and hit
  // testing.
  int left, top, right, bottom;
  int key;
  int flag;
  intptr_t value;
  COrvoImage* pNormalImage;
  COrvoImage* pSelectedImage;
};

class CTabBar : public CWidget {
 public:
  CTabBar();
  ~CTabBar() override;

  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;
  int ApplySkin(const char16_t* name, intptr_t value) override;

  // Tests a point and may change the selection; it returns EResult_Handled when another item
  // became current and 0 when the current one was hit again.
  virtual int HitSelect(int type, int x, int y);
  virtual void FillMenu() {}
  // Puts a key and its texts on the swappable tab (images cleared) and selects it.
  virtual void SetMoreSlotItem(int key, const char16_t* text, const char16_t* subText);
  virtual void Reserved4() {}
  virtual void Layout(int reserved, int resize);
  virtual void Select(int index);
  virtual int SelectByKey(int key);
  virtual int GetCurSel() { return m_nCurSel; }
  virtual void SelectNext();
  virtual void SelectPrevious();
  virtual void NotifySelection(int userFlag);
  // Counted twice in Select, once for each end, when it works out the room for items.
  virtual int GetEndMargin() { return 0; }

  tagTabItem* AddItem(const char16_t* text, const char16_t* subText, int key, COrvoImage* normal,
                      COrvoImage* selected);
  void InsertItem(int index, const char16_t* text, const char16_t* subText, int key, int flag, intptr_t value);
  void SetItem(int index, const char16_t* text, const char16_t* subText, int key, COrvoImage* normal,
               COrvoImage* selected);
  tagTabItem* GetItem(int index) const;
  tagTabItem* FindItemByKey(int key) const;
  void RemoveAllItems();
  int GetItemCount() const { return m_items.m_nCount; }
  int GetPrevSel() const { return m_nPrevSel; }
  void SetCommandListener(ICommandListener* listener) { m_pCmdListener = listener; }
  int GetTextLen() const { return m_nTextLen; }
  COrvoImage* GetNormalImage() const { return m_pNormalImage; }
  COrvoImage* GetSelectedImage() const { return m_pSelectedImage; }

 protected:
  tagTabItem* NewItem(const char16_t* text, const char16_t* subText, int key);
  static void FreeItem(tagTabItem* item);
  void Send(int first, int second, int userFlag);
  int KeyOf(int index) const;

  CPtrArray m_items;
  COrvoImage* m_pNormalImage;
  COrvoImage* m_pSelectedImage;
  // Both are references to cached fonts, given back in the destructor and before a skin replaces
  // them.
  COrvoFont* m_pFont;
  COrvoFont* m_pBoldFont;
  int m_nScrollOffset, m_nCurSel, m_nFitCount, m_nFitRight;
  int m_nPrevSel;
  int m_nItemWidth, m_nItemHeight;
  int m_bFrameSelection;
  int m_nTextLen;
  // Palette indexes, turned into colours only when drawing.
  int m_nTextColor, m_nTextHiColor;
  // Not owned and may be null, in which case events are dropped.
  ICommandListener* m_pCmdListener;
};

class CTopTabBar : public CTabBar, public IMenuOwner {
 public:
  CTopTabBar();
  ~CTopTabBar() override;

  void OnDraw() override;
  int OnPen(int action, int x, int y) override;
  int OnPenEvent(int action, int x, int y) override;
  int ApplySkin(const char16_t* name, intptr_t value) override;
  int OnTap(int x, int y) override;
  int HitSelect(int type, int x, int y) override;
  void FillMenu() override;
  void Layout(int reserved, int resize) override;
  int SelectByKey(int key) override;
  void SetMoreSlotItem(int key, const char16_t* text, const char16_t* subText) override;
  int OnMenuChoice(CListCtrl* menu, int index, intptr_t value, CListItem* entry) override;

  virtual int Create(CAppFrame* frame, const char16_t* element);
  virtual void ShowMenu(int show);
  // Hides the base AddItem, which is not virtual: a call through a CTabBar pointer adds the item
  // without the overflow handling.
  virtual tagTabItem* AddItem(const char16_t* text, const char16_t* subText, int key, int flag, COrvoImage* normal,
                              COrvoImage* selected);
  virtual void DrawSelectedItem(tagTabItem* item, int labelX, int labelY);
  virtual void SetMoreItem(const tagTabItem* item);

  int IsOverflow() const { return m_bOverflow; }
  int GetTabCount() const { return m_nTabCount; }
  // Call this before adding items, since overflow is detected when the item count is exactly one
  // more than this number.
  void SetTabCount(int n) { m_nTabCount = n; }
  int GetMoreSlot() const { return m_nMoreSlot; }
  CCommandMenu* GetMenu() const { return m_pMenu; }

 protected:
  int m_bOverflow;
  int m_nTabCount;
  COrvoImage* m_pArrowImage;
  // Owned by the bar and null until Layout first runs on an overflowing bar.
  CCommandMenu* m_pMenu;
  // Index of the swappable tab that shows the item chosen from the menu. It is not the "more" tab,
  // which sits at m_nTabCount - 1; with the initial values these are 2 and 3.
  int m_nMoreSlot;
};

CTopTabBar* CreateTopTabBar(CAppFrame* frame, const char16_t* element);
