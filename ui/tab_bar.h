// The strip of labelled items that tab-like controls derive from (items, skin images, fonts and
// colours, selection, the command listener), and the three strips the page classes make: the top tab
// bar of tab containers ("Tab2"), the sliding title strip ("TitleTab") and the bottom navigation bar
// ("NaviTab"). These are the plain forms: equal tabs, no overflow menu.
#pragma once
#include "ui/command_listener.h"
#include "ui/ui_base.h"
#include "ui/widget.h"

class COrvoFont;
class COrvoImage;

struct tagTabItem {
  char16_t* text;
  char16_t* subtext;
  int left, top, right, bottom;
  int key;
  int flag;
  int value;
  COrvoImage* normalImage;
  COrvoImage* selectedImage;
};

class CTabBar : public CWidget {
 public:
  CTabBar();
  ~CTabBar() override;

  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  int ApplySkin(const char16_t* name, intptr_t value) override;

  // Places the items; the plain strips divide the bar's width equally.
  virtual void Layout(int reserved, int resize);
  virtual int Select(int index);
  virtual int SelectByKey(int key);
  virtual int GetCurSel() const { return m_nCurSel; }
  virtual void NotifySelection(int userFlag);
  // Appends an item (text cut to the label length) and tells the listener (kind 1).
  virtual int AddItem(const char16_t* text, const char16_t* subtext, int key, int flag, COrvoImage* normal,
                      COrvoImage* selected);

  // Makes the strip from a skin element of the current section; the defaults fill what it lacks.
  int Create(CAppFrame* frame, const char16_t* element);

  int GetCount() const { return m_items.m_nCount; }
  tagTabItem* GetItem(int i) const;
  tagTabItem* FindItemByKey(int key) const;
  void RemoveAllItems();
  void SetCommandListener(ICommandListener* listener) { m_pCmdListener = listener; }
  ICommandListener* GetCommandListener() const { return m_pCmdListener; }
  COrvoImage* GetNormalImage() const { return m_pNormalImage; }
  COrvoFont* GetFont() const { return m_pFont; }
  int GetTextColor() const { return m_nTextColor; }
  int GetTextHiColor() const { return m_nTextHiColor; }
  // Takes the strip's font of that height from the font cache.
  void SetFontHeight(int height);

 protected:
  CPtrArray m_items;
  COrvoImage* m_pNormalImage;
  COrvoImage* m_pSelectedImage;
  COrvoFont* m_pFont;
  int m_nCurSel;
  int m_nPrevSel;
  int m_nItemWidth, m_nItemHeight;
  int m_nTextLen;
  int m_nTextColor, m_nTextHiColor;
  int m_nTabCount;
  ICommandListener* m_pCmdListener;

  void DrawItem(const tagTabItem* item, int selected);
};

class CTopTabBar : public CTabBar {};
class CLeftTabBar : public CTabBar {};
class CBottomTabBar : public CTabBar {};

// Factories: null when out of memory.
CTopTabBar* CreateTopTabBar(CAppFrame* frame, const char16_t* element);
CLeftTabBar* CreateLeftTabBar(CAppFrame* frame, const char16_t* element);
CBottomTabBar* CreateBottomTabBar(CAppFrame* frame, const char16_t* element);
