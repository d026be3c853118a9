// The shared message box: one modal box for messages, questions and progress texts. It shows one
// centred line or a wrapped, scrollable text view, optionally an eight-frame waiting animation left of
// the text, and up to two push buttons captioned with the soft-key labels; it closes by button, soft
// key or time-out and tells its IDialogListener how. CDialogBase holds what dialogs with a text, an
// icon animation and a text view share.
#pragma once
#include "ui/framework/titled_box.h"
#include "ui/framework/ui_base.h"

class COrvoFont;
class COrvoImage;
class CPushButton;
class CTextView;

enum TDialogResult { EDlg_Left = 0, EDlg_Right = 2, EDlg_TimedOut = 3 };
enum TMessageStyle { EMsgStyle_IconLeft = 0, EMsgStyle_TextOnly = 4 };

class IDialogListener {
 public:
  // Called after the dialog has hidden itself; dialog may be null.
  virtual void OnDialogResult(CWidget* dialog, int result) = 0;

 protected:
  ~IDialogListener() = default;
};

// What a box keeps as the owner of its listener: the widget the listener is, or the listener itself.
const void* ListenerOwnerOf(IDialogListener* listener);

class CDialogBase : public CTitledBox {
 public:
  enum { INITIAL_TEXT_CAPACITY = 50, FRAME_COUNT = 8 };

  CDialogBase();
  ~CDialogBase() override;

  int SetVisible(int flag) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  void DrawBody(int left, int top, int right, int bottom) override;
  int IsModal() override { return 1; }

  virtual void ShowNarrow(const char* title, const char* text);
  virtual void Show(const char16_t* title, const char16_t* text);
  virtual void ShowTimed(const char16_t* title, const char16_t* text, int milliseconds);
  virtual void SizeForText(const char16_t* text) { (void)text; }

  void SetStyle(int style) { m_nStyle = style; }
  int GetStyle() const { return m_nStyle; }
  const char16_t* GetOwnText() const { return m_pText; }
  int GetTextCapacity() const { return m_nTextCapacity; }
  int GetFrameIndex() const { return m_nFrameIndex; }
  int IsTimed() const { return m_bTimed; }
  int HasTimeoutTimer() const { return m_pTimeoutTimer != nullptr; }
  int HasAnimationTimer() const { return m_pAnimTimer != nullptr; }
  CTextView* GetTextView() const { return m_pTextView; }
  COrvoFont* GetFont() const { return m_pFont; }
  tagUiPoint GetTextPoint() const { return m_textPoint; }
  tagUiPoint GetIconPoint() const { return m_iconPoint; }

  // What the application's hide operation does: the listener word cleared, the box hidden, both
  // timers stopped and deleted, the timed flag cleared.
  void Dismiss();
  void OnListenerGone() override;

 protected:
  char16_t* m_pText;
  int m_nTextCapacity;
  CPtrArray m_frames;
  int m_nFrameIndex;
  int m_nTextTag;
  int m_bRelayout;
  CTimer* m_pTimeoutTimer;
  int m_bTimed;
  CTimer* m_pAnimTimer;
  int m_nStyle;
  COrvoFont* m_pFont;
  CTextView* m_pTextView;
  tagUiPoint m_textPoint;
  tagUiPoint m_iconPoint;

  // Copies the text into the own buffer, growing it (capacity + 1 characters) for a longer text.
  void StoreText(const char16_t* text);
  void ClearOwnText();
  // Hides the box and its text view and tells the listener.
  void CloseWith(int result);
  IDialogListener* Listener() const { return static_cast<IDialogListener*>(GetResultListener()); }
  void StartAnimation();
  void StartTimeout(int milliseconds);
  static void KillTimer(CTimer*& timer);
  static void OnAnimationTick(UiWindow* window, uint32_t msg, UiTimerId id, uint32_t tick);
  static void OnTimeout(UiWindow* window, uint32_t msg, UiTimerId id, uint32_t tick);
};

class CMessageBox : public CDialogBase {
 public:
  CMessageBox();
  ~CMessageBox() override;

  void OnDraw() override;
  int OnPen(int action, int x, int y) override;
  void Show(const char16_t* title, const char16_t* text) override;
  void ShowTimed(const char16_t* title, const char16_t* text, int milliseconds) override;
  void SizeForText(const char16_t* text) override;
  virtual void Layout();

  void Init(CAppFrame* frame);
  // While shown: the text is replaced and the box re-measured at its next draw. Null or empty: no change.
  void SetText(const char16_t* text, int tag);
  void SetTextColors(uint32_t colour);

  // The application's showing sequence: reset, listener, style, labels, then one of the show forms
  // (timedMs < 0: untimed).
  void ShowFor(IDialogListener* listener, int style, const char16_t* title, const char16_t* text,
               const char16_t* left, const char16_t* right, int timedMs = -1);
  void ShowForA(IDialogListener* listener, int style, const char* title, const char* text, const char16_t* left,
                const char16_t* right);

  int IsCompact() const { return m_bCompact; }
  CPushButton* GetLeftButton() const { return m_pLeftButton; }
  CPushButton* GetRightButton() const { return m_pRightButton; }
  COrvoImage* GetCentreImage() const { return m_pCentre; }
  COrvoImage* GetBottomCapImage() const { return m_pBottomCap; }
  COrvoImage* GetBackground() const { return static_cast<COrvoImage*>(m_pImage); }

 private:
  COrvoImage* m_pCentre;
  COrvoImage* m_pTopCap;
  COrvoImage* m_pBottomCap;
  CPushButton* m_pLeftButton;
  CPushButton* m_pRightButton;
  int m_bCompact;

  int HasLabel() const { return m_pLeftLabel || m_pRightLabel; }
};

CMessageBox* CreateMessageBox(CAppFrame* frame);
