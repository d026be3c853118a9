// The application's shared message box: a titled box with wrapped text and up to two soft keys,
// shown over the pages, answered with the pen or the keys, or hidden by itself after a set time.
// It reports to a dialog listener or to a portal channel's wait listener.
#pragma once
#include <string>

#include "portal/portal_app.h"
#include "ui/dialog_listener.h"
#include "ui/titled_box.h"

class CAppMessageBox : public CTitledBox {
 public:
  enum TStyle { EStyle_IconLeft = 0, EStyle_TextOnly = 4 };

  explicit CAppMessageBox(CAppFrame* frame);
  ~CAppMessageBox() override;

  void DrawBody(int left, int top, int right, int bottom) override;
  void OnDraw() override;
  int OnKeyEvent(int key, int action, int extra) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int, int, int) override { return 0; }

  void SetListeners(IDialogListener* listener, IPortalDialogListener* portalListener);
  void SetStyle(int style) { m_nStyle = style; }
  int GetStyle() const { return m_nStyle; }
  void Show(const char16_t* text);
  void ShowTimed(const char16_t* text, int milliseconds);
  void Hide();
  void SetText(const char16_t* text);
  const std::u16string& GetText() const { return m_text; }
  int IsTimed() const { return m_timer.GetId() != 0; }
  // Ends the box with a result: hidden first, then the listener is told.
  void Answer(int result);

 private:
  std::u16string m_text;
  int m_nStyle;
  IDialogListener* m_pListener;
  IPortalDialogListener* m_pPortalListener;
  CTimer m_timer;
  void Place();
  static void OnTimeout(host::Window*, uint32_t, host::TimerId, uint32_t);
};
