// Popups of the application besides the message box: the toast (a short message with an icon that
// goes away after 3000 ms or at the next pen release) and the loading indicator ("请稍候", a spinner
// and "取消"), both on CPictureFrame, which joins the modal stack without dimming the screen; and
// CPictureHolder, a popup of the current page holding one picture.
#pragma once
#include "ui/controls/message_box.h"

class CImageCtrl;
class CPushButton;
class CQuickTipsPanel;
class CTextLabel;

class CPictureFrame : public CTitledBox {
 public:
  CPictureFrame();
  ~CPictureFrame() override;

  int SetPosition(int x, int y) override;
  int SetVisible(int flag) override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;
  int IsModal() override { return 0; }
  virtual void SetPicture(const char16_t* skinPath);
  virtual void SetOwner(IDialogListener* owner) {
    m_pOwner = owner;
    SetListenerOwner(ListenerOwnerOf(owner));
  }
  void OnListenerGone() override {
    m_pOwner = nullptr;
    CTitledBox::OnListenerGone();
  }

  CImageCtrl* GetPicture() const { return m_pPicture; }

 protected:
  IDialogListener* m_pOwner;
  CImageCtrl* m_pPicture;
};

class CPictureHolder : public CTitledBox {
 public:
  CPictureHolder();
  ~CPictureHolder() override;

  int SetPosition(int x, int y) override;
  int SetVisible(int flag) override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int, int, int) override { return EResult_Handled; }
  int IsModal() override { return 1; }
  virtual void SetPicture(const char16_t* skinPath);
  // Scales the picture to the height; the box keeps its top and width.
  void FitPictureHeight(int height);

 protected:
  CImageCtrl* m_pPicture;
};

class CToastPopup : public CPictureFrame {
 public:
  CToastPopup();
  ~CToastPopup() override;

  int SetVisible(int flag) override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }

  void ShowImageAndText(const char16_t* text, const char16_t* iconPath);
  CTextLabel* GetLabel() const { return m_pLabel; }
  CImageCtrl* GetIcon() const { return m_pIcon; }
  int HasTimer() const { return m_pTimer != nullptr; }

  // The application's toast (the last one made); hiding it sends a refresh to the window.
  static CToastPopup* GetAppToast();
  static void HideAppToast();

 private:
  CTimer* m_pTimer;
  CImageCtrl* m_pIcon;
  CTextLabel* m_pLabel;

  void StopTimer();
  static void OnTimeout(UiWindow* window, uint32_t msg, UiTimerId id, uint32_t tick);
};

CToastPopup* CreateToastPopup(CAppFrame* frame);
// The application's toast set-up after creation: focusable, "\loading.png" picture, centred.
void SetUpAppToast(CToastPopup* toast);

class CLoadingIndicator : public CPictureFrame {
 public:
  CLoadingIndicator();
  ~CLoadingIndicator() override;

  int SetVisible(int flag) override;
  void OnDraw() override;
  int OnPen(int action, int x, int y) override;
  int OnEditDone(CWidget* sender) override;

  void Init(CAppFrame* frame);
  CImageCtrl* GetAnimation() const { return m_pAnimation; }
  CTextLabel* GetLabel() const { return m_pLabel; }
  CPushButton* GetButton() const { return m_pButton; }

 private:
  CImageCtrl* m_pAnimation;
  CTextLabel* m_pLabel;
  CPushButton* m_pButton;
};

CLoadingIndicator* CreateLoadingIndicator(CAppFrame* frame);

// The window of the quick operation tips ("\popmessage.png", centred): a pen release that leaves it
// hidden (the tips' done button hides it) makes the application close it when close-on-hide is set.
class CPopupWindow : public CPictureHolder {
 public:
  CPopupWindow();
  ~CPopupWindow() override;

  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;

  void Init(CAppFrame* frame, int closeOnHide);
  CQuickTipsPanel* GetTipsPanel() const { return m_pTips; }
  int IsCloseOnHide() const { return m_bCloseOnHide; }

 private:
  CQuickTipsPanel* m_pTips;
  int m_bCloseOnHide;
};

CPopupWindow* CreatePopupWindow(CAppFrame* frame, int closeOnHide);

// Popups join the popup list of the page that is current when they show and leave it, and any other
// page's list, when they hide or go away.
void JoinPagePopupList(CWidget* popup);
void LeavePagePopupLists(CWidget* popup);
