// The splash page, the program's first screen: the login background, a rotating slogan, the dot
// animation and the status line, a command bar with "离线" and "退出", and the sign-on it drives. It
// opens the books channel after a successful sign-on, else the downloaded books (while that page is
// not there, a message says so and offers another sign-on).
#pragma once
#include "app/sign_on.h"
#include "ui/framework/command_event.h"
#include "ui/framework/container_widget.h"
#include "ui/controls/message_box.h"

class IReaderServices;
class CRootView;
class COrvoFont;
class COrvoImage;
class CSplashCommandBar;

enum TSplashState { ESplash_SetUp = 1, ESplash_Ready = 2, ESplash_SigningOn = 3, ESplash_Done = 4 };
enum TSplashPrompt { ESplashPrompt_None = 0, ESplashPrompt_Exit = 1, ESplashPrompt_Network = 2, ESplashPrompt_NoOffline = 3 };

// Shown when sign-on did not succeed (or the user chose to go offline) while the downloaded books
// page is not there to go to; its keys are "重试" and "退出".
extern const char16_t kSplashNoOfflineText[];

class CSplashPage : public CContainerWidget, public IDialogListener, public ISignOnTarget, public ICommandListener {
 public:
  explicit CSplashPage(CPageManager* manager);
  ~CSplashPage() override;

  void LoadSkin(CAppFrame* frame);
  void LoadBackgrounds();
  void OnDraw() override;
  int OnPen(int action, int x, int y) override;
  void OnCreate() override;
  int OnPenUp(int x, int y) override;

  void OnPageShow(intptr_t argument, CContainerWidget* page) override;
  void OnPageHide() override;
  void OnPageReturn(CContainerWidget* closedPage, intptr_t argument) override;

  void OnDialogResult(CWidget* dialog, int result) override;
  void OnSignOnResult(int success, const char16_t* text, int code) override;
  int OnCommandEvent(CWidget* sender, const tagCommandEvent& event) override;

  static int s_nState;

  CSignOn* GetSignOn() const { return m_pSignOn; }
  CWidget* GetCommandBar() const;
  int GetPrompt() const { return m_nPrompt; }
  int GetStep() const { return m_nStep; }
  int GetSloganTicks() const { return m_nSloganTicks; }
  int GetFrameCount() const { return m_frames.m_nCount; }
  int GetPositionX(int k) const { return (k >= 0 && k < 6) ? m_aPosX[k] : 0; }
  const char16_t* GetLoginBackgroundName() const { return m_pBackgroundName; }
  // The slogan shown at the current counter value.
  const char16_t* CurrentSlogan() const;

 private:
  CPtrArray m_frames;
  int m_aPosX[6];
  int m_aHeights[5];
  int m_nStep;
  CSplashCommandBar* m_pCmdBar;
  int m_nPrompt;
  COrvoFont* m_pFont;
  int m_nTicks;
  COrvoImage* m_pBackground;
  const char16_t* m_pBackgroundName;
  int m_nSloganTicks;
  CSignOn* m_pSignOn;
  IReaderServices* App() const;
  void GoOffline();
  // Goes to the downloaded books, or explains that it cannot and offers another sign-on.
  void OpenOffline();
};

// The page factory's creator of the splash page.
CContainerWidget* CreateSplashPageForRoot(CAppFrame* frame, CRootView* rootView, int kind);
CSplashPage* CreateSplashPage(CAppFrame* frame, CPageManager* manager);
// The login background picture for a screen size.
const char16_t* LoginBackgroundFor(int width, int height);
