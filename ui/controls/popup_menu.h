// Menus: the numbered popup menu (CPopupMenu) over a dimmed screen, with digit keys choosing entries
// and arrow bands scrolling, and the command menu (CCommandMenu) built on it with its own images and
// painters. Their entries are CCommandMenuItem: at most 7 characters of text, a value and a hidden flag.
#pragma once
#include <cstdint>

#include "ui/controls/list_ctrl.h"

class COrvoFont;
class COrvoImage;

// How a menu reports to its owner. The value is pointer-sized: owners pass records through it.
class IMenuOwner {
 public:
  virtual int OnMenuChoice(CListCtrl* menu, int index, intptr_t value, CListItem* entry) = 0;
  virtual void OnMenuShown(CListCtrl* menu, int a, int lastRow) { (void)menu; (void)a; (void)lastRow; }
  virtual void OnMenuHidden(CListCtrl* menu, int a, int lastRow) { (void)menu; (void)a; (void)lastRow; }

 protected:
  ~IMenuOwner() = default;
};

class CCommandMenuItem : public CListItem {
 public:
  enum { TEXT_CAPACITY = 8 };
  CCommandMenuItem(const char16_t* text, intptr_t value, int hidden, int height);
  int Draw(int, int, COrvoGfxEngine*, int) override { return GetHeight(); }
  int DrawSelected(int, int, COrvoGfxEngine*, int) override { return GetHeight(); }
  CListItem* Clone() override;
  int GetHeight() override { return m_bHidden ? 0 : m_nHeight; }
  int IsSelectable() override { return m_bHidden ? 0 : 1; }
  int OnKey(int, int) override { return 0; }

  const char16_t* GetText() const { return m_szText; }
  void SetFirstChar(char16_t c) { m_szText[0] = c; }
  intptr_t GetValue() const { return m_nValue; }
  int IsHidden() const { return m_bHidden; }
  void SetHidden(int flag) { m_bHidden = flag; }
  void SetHeight(int h) { m_nHeight = h; }

 private:
  char16_t m_szText[TEXT_CAPACITY];
  intptr_t m_nValue;
  int m_nHeight;
  int m_bHidden;
};

class CPopupMenu : public CListCtrl, public IListListener {
 public:
  CPopupMenu();
  ~CPopupMenu() override;

  int SetVisible(int flag) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  int OnTap(int x, int y) override;
  int DrawSelectedItem(CListItem* item, int x, int y) override;
  int DrawItem(CListItem* item, int x, int y) override;
  void UpdateLayout() override;
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;

  virtual int Init(CAppFrame* frame, IMenuOwner* owner);
  // Appends an entry of the menu's row height; a text starting with "-" gives an entry without text.
  // Returns its index.
  virtual int AddMenuItem(const char16_t* text, intptr_t value, int hidden);
  virtual int EntryHeight() const;
  void Show();
  void Hide();
  void SetDimArea(int width, int height) {
    m_nDimWidth = width;
    m_nDimHeight = height;
  }
  void SetNoOrigin(int flag) { m_bNoOrigin = flag; }
  int GetRows() const { return m_nRows; }
  void SetRows(int rows) { m_nRows = rows; }
  IMenuOwner* GetOwner() const { return m_pOwner; }
  void SetOwner(IMenuOwner* owner) { m_pOwner = owner; }
  void ClearSelection() { m_nSel = -1; }
  CCommandMenuItem* GetEntry(int index) const { return static_cast<CCommandMenuItem*>(GetItem(index)); }

 protected:
  // Reports entry index to the owner and hides the menu.
  int Choose(int index);
  void ChooseByDigit(int key);
  int ImageWidth(COrvoImage* image) const;
  int ImageHeight(COrvoImage* image) const;

  COrvoImage* m_pBgUp;
  COrvoImage* m_pBgMiddle;
  COrvoImage* m_pBgDown;
  COrvoImage* m_pSelImage;
  COrvoImage* m_pArrowUp;
  COrvoImage* m_pArrowDown;
  COrvoFont* m_pFont;
  COrvoFont* m_pSelFont;
  int m_nDimWidth, m_nDimHeight;
  int m_bNoOrigin;
  IMenuOwner* m_pOwner;
  int m_nRows;
};

CPopupMenu* CreatePopupMenu(CAppFrame* frame, IMenuOwner* owner, const char16_t* name);

class CCommandMenu : public CPopupMenu {
 public:
  CCommandMenu();
  ~CCommandMenu() override;

  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  int OnTap(int, int) override { return 0; }
  int DrawSelectedItem(CListItem* item, int x, int y) override;
  int DrawItem(CListItem* item, int x, int y) override;
  void UpdateLayout() override;
  int EntryHeight() const override;

  int InitCommandMenu(CAppFrame* frame, IMenuOwner* owner, intptr_t valueA, intptr_t valueB);
  virtual void RemoveAllItems();
  void ResetTopMargin();
  int TopBandHeight() const { return ImageHeight(m_pUnsel1); }
  // The width of the rows' strip picture (0 without one).
  int StripWidth() const;

 protected:
  COrvoImage* m_pUnsel1;
  COrvoImage* m_pUnsel2;
  COrvoImage* m_pUnsel3;
  COrvoImage* m_pMenuSelected;
  intptr_t m_nValueA, m_nValueB;
};

CCommandMenu* CreateCommandMenu(CAppFrame* frame, IMenuOwner* owner, intptr_t valueA, intptr_t valueB);
