// The input-method bar: a thin bar near the bottom of the screen naming the device's current input
// method while the user types; a tap on it switches to the next method. One bar exists, owned by the
// application and offered to the frame as an overlay; showing it stops the frame timer.
#pragma once
#include "platform/pal.h"
#include "ui/framework/widget.h"

class COrvoFont;

class CInputMethodBar : public CWidget {
 public:
  CInputMethodBar();
  ~CInputMethodBar() override;

  int SetVisible(int flag) override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;

  // Flag 0: the entry at the stored current index becomes current. Any other flag, or no list: nothing.
  void SelectByIndex(int flag);
  // Fills the list from the platform and selects its current method (what the application does once).
  void LoadMethods();

  PalInputMethod** GetListHead() { return &m_pList; }
  int* GetCurrentIndexRef() { return &m_nCurrentIndex; }
  const PalInputMethod* GetCurrent() const { return m_pCurrent; }
  const uint8_t* GetCurrentId() const { return m_aCurrentId; }
  int Init(CAppFrame* frame);
  // Stands the bar on the input panel; run again whenever the bar is shown.
  void Place();

 private:
  PalInputMethod* m_pList;
  int m_nCurrentIndex;
  COrvoFont* m_pFont;
  PalInputMethod* m_pCurrent;
  uint8_t m_aCurrentId[16];
};

CInputMethodBar* CreateInputMethodBar(CAppFrame* app);
