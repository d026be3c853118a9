// The titled box, base of every box shown over the pages (message box, dialogs, toast, loading
// indicator, input dialog): a marquee title bar, two soft-key labels, box colours and fonts; it reports
// itself modal so the frame dims the screen under it. CTimer holds one callback timer.
#pragma once
#include "ui/framework/ui_platform.h"
#include "ui/framework/widget.h"

class COrvoFont;

class CTitledBox : public CWidget {
 public:
  enum { INITIAL_TITLE_CAPACITY = 10 };

  CTitledBox();
  ~CTitledBox() override;

  void OnDraw() override;

  virtual void DrawTitleBar(int left, int top, int right, int bottom);
  virtual void DrawBody(int left, int top, int right, int bottom);
  virtual void DrawSoftKeys();
  virtual int IsModal();

  void SetTitle(const char16_t* text);
  void SetSoftKeyLabels(const char16_t* left, const char16_t* right);
  void ResetState() { m_nTriggerAction = 2; }
  void SetResultListener(void* listener) { m_pResultListener = listener; }
  // The object whose life the result listener shares: the widget the listener is, or the listener
  // itself. When that object goes (ForgetListener), the box drops the listener and closes.
  void SetListenerOwner(const void* owner) { m_pListenerOwner = owner; }
  const void* GetListenerOwner() const { return m_pListenerOwner; }
  // Called when the listener's owner is destroyed: the listener is dropped and the box hidden.
  virtual void OnListenerGone();
  void SetColors(uint32_t titleBar, uint32_t second, uint32_t third);
  void GetBodyRect(tagUiRect* out) const;
  void GetSoftKeyBarRect(tagUiRect* out) const;
  int GetSoftKeyRect(tagUiRect* out, int side) const;

  const char16_t* GetTitleText() const { return m_pTitle; }
  int GetTitleCapacity() const { return m_nTitleCapacity; }
  const char16_t* GetLeftLabel() const { return m_pLeftLabel; }
  const char16_t* GetRightLabel() const { return m_pRightLabel; }
  void SetLabelsHidden(int flag) { m_bLabelsHidden = flag; }
  void SetLeftPressed(int flag) { m_bLeftPressed = flag; }
  void SetRightPressed(int flag) { m_bRightPressed = flag; }
  int GetTriggerAction() const { return m_nTriggerAction; }
  void* GetResultListener() const { return m_pResultListener; }
  uint32_t GetTitleBarColor() const { return m_aColors[0]; }

 protected:
  char16_t* m_pTitle;
  int m_nTitleCapacity;
  char16_t* m_pLeftLabel;
  char16_t* m_pRightLabel;
  int m_nTriggerAction;
  void* m_pResultListener;
  const void* m_pListenerOwner;
  uint32_t m_aColors[3];
  void* m_pImage;
  COrvoFont* m_pTitleFont;
  COrvoFont* m_pSoftKeyFont;
  uint32_t m_nTitleTextColor;
  uint32_t m_nLabelColor;
  uint32_t m_nPressedLabelColor;
  int m_bLeftPressed;
  int m_bRightPressed;
  int m_bLabelsHidden;
};

// Every box that holds a listener, and every listener link (ui/framework/listener_link.h), is told when
// that listener's owner is destroyed: the box drops it and closes, the link empties, so nothing calls
// a freed page or control. FreeWidget calls this before a widget's destructors run, every widget
// again as it is destroyed; listeners that are not widgets call it from their destructors.
void ForgetListener(const void* owner);

class CTimer {
 public:
  CTimer() : m_nId(0) {}
  ~CTimer() { Stop(); }
  void Start(int intervalMs, TUiTimerCallback callback);
  void Stop();
  UiTimerId GetId() const { return m_nId; }

 private:
  UiTimerId m_nId;
  CTimer(const CTimer&) = delete;
  CTimer& operator=(const CTimer&) = delete;
};
