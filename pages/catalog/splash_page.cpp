// The splash page: set-up of the animation frames and the login background, the paint that steps the
// sign-on state, the slogan and the dots, the sign-on outcome, the network prompt and the command bar.
#include "pages/catalog/splash_page.h"

#include <cstring>
#include <new>

#include "app/reader_services.h"
#include "app/sign_on.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "app/user_settings.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Shows the first screen and drives the sign-on from its own paint calls. LoadBackgrounds resets
// the shared s_nState and gets the pictures and the sign-on object; OnDraw then steps from set-up
// to ready to signing on, one paint each, and starts the sign-on on the way. The result arrives at
// OnSignOnResult, which opens the books channel, asks about the network or goes on to OpenOffline.
// Soft keys travel from CSplashCommandBar to OnCommandEvent, and message box answers come to
// OnDialogResult, where m_nPrompt tells which question was answered.
const char16_t* const kSlogans[3] = {u"享受随身阅读的乐趣", u"免流量畅读海量图书", u"品鉴时尚杂志与漫画"};

// Lengths of the splash layout by screen: text height T, logo shifts P and Q, slogan offset S, row
// offset R and status offset U.
struct SplashLengths {
  int T, P, Q, S, R, U;
};

// Two sizes are matched exactly, then any width from 480 up, and the rest share the last row:
// 320x480 gets T = 20, while 320x240 falls through to T = 16.
SplashLengths LengthsFor(int w, int h) {
  if (w == 320 && h == 480) return {20, 80, 133, 6, 40, 13};
  if (w == 360 && h == 640) return {24, 90, 200, 8, 45, 15};
  if (w >= 480) return {32, 120, 200, 10, 60, 20};
  return {16, 60, 100, 5, 30, 10};
}

}  // namespace

const char16_t kSplashNoOfflineText[] = u"未能登录书城。已下载图书页面暂未开放,无法离线阅读,请重试或退出。";

// Only exact pairs get a picture of their own; 480x640, for example, gets the plain LoginBG.png.
const char16_t* LoginBackgroundFor(int width, int height) {
  if ((width == 240 && height == 400) || (width == 480 && height == 720)) return u"\\LoginBG1.png";
  if (width == 480 && height == 800) return u"\\LoginBG2.png";
  return u"\\LoginBG.png";
}

// The splash page's command bar: the skin's bar image with a left and a right soft-key title; a tap on
// either half reports the soft key to the page.
class CSplashCommandBar : public CWidget {
 public:
  CSplashCommandBar() : m_pImage(nullptr), m_pFont(nullptr), m_nTextColor(163), m_pListener(nullptr) {
    m_left[0] = m_right[0] = 0;
  }
  ~CSplashCommandBar() override { ReleaseCachedFont(m_pFont); }

  // Skin values come first and fallbacks after: without a bar image OnDraw fills a plain
  // rectangle, and without a height the bar is placed along the bottom of the screen. The titles
  // set here are defaults that the owner may replace afterwards.
  void Make(CAppFrame* frame) {
    CreateFromSkin(frame, u"CmdBar", 0);
    CSkinBase* skin = frame ? frame->GetSkin() : nullptr;
    if (skin && skin->SelectSection(u"CmdBar")) {
      ApplySkinGeometry(0);
      char16_t path[SKIN_PATH_MAX];
      if (skin->GetString(u"BkImg", path, SKIN_PATH_MAX) && path[0]) m_pImage = frame->LoadImage(path);
      uint32_t c = 0;
      if (skin->GetColor(u"TextClr", &c)) m_nTextColor = static_cast<int>(c);
    }
    if (m_nHeight <= 0 && frame) {
      int h = UiMetrics().m_nLen30;
      SetSize(frame->GetScreenWidth(), h);
      SetPosition(0, frame->GetScreenHeight() - h);
    }
    m_pFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
    SetTitles(u"菜单", u"返回");
  }
  void SetTitles(const char16_t* left, const char16_t* right) {
    Copy(m_left, left);
    Copy(m_right, right);
  }
  // Takes a palette index, not a colour value; OnDraw looks the colour up at each paint.
  void SetTitleColor(int index) { m_nTextColor = index; }
  void SetCommandListener(ICommandListener* listener) { m_pListener = listener; }

  void OnDraw() override {
    COrvoGfxEngine* e = m_pEngine;
    if (!e) return;
    if (m_pImage && m_pImage->Width() > 0) {
      // The image is repeated from the left edge until the bar's width is covered. The width test
      // above matters, because a step of 0 would never end this loop.
      for (int x = m_nX; x < m_nX + m_nWidth; x += m_pImage->Width()) e->DrawTransImage(x, m_nY, m_pImage, 0);
    } else {
      e->DrawFillRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, 0x2F3B4C);
    }
    int th = UiFontHeight(m_pFont), y = m_nY + (m_nHeight - th) / 2, gap = UiMetrics().m_nLen5a * 2;
    uint32_t colour = GetPaletteColor(m_nTextColor);
    UiDrawString(e, m_nX + gap, y, colour, m_pFont, m_left);
    UiDrawString(e, m_nX + m_nWidth - gap - UiTextWidth(m_pFont, m_right), y, colour, m_pFont, m_right);
  }
  int OnKey(int, int) override { return 0; }
  // Only claims a pen inside the bar; the command itself is sent by OnTap when the pen goes up.
  int OnPen(int, int x, int y) override {
    tagUiPoint p{x, y};
    return HitTest(p) ? EResult_Handled : 0;
  }
  int OnTap(int x, int y) override {
    tagUiPoint p{x, y};
    if (!HitTest(p) || !m_pListener) return 0;
    // The bar splits at its middle: at x = 0 and 240 wide, a tap at 119 is the left key and one at
    // 120 the right. A half with an empty title sends nothing.
    bool left = x < m_nX + m_nWidth / 2;
    if ((left && !m_left[0]) || (!left && !m_right[0])) return 0;
    tagCommandEvent e = {0, static_cast<int16_t>(left ? ESoftKey_Left : ESoftKey_Right), 0, 0, 1};
    return m_pListener->OnCommandEvent(this, e);
  }

 private:
  // The target must hold 16 characters: at most 15 are copied and the terminator follows. A longer
  // title is cut, and a null one becomes empty.
  static void Copy(char16_t* out, const char16_t* text) {
    int n = 0;
    while (text && text[n] && n < 15) {
      out[n] = text[n];
      ++n;
    }
    out[n] = 0;
  }
  COrvoImage* m_pImage;
  COrvoFont* m_pFont;
  int m_nTextColor;
  ICommandListener* m_pListener;
  char16_t m_left[16];
  char16_t m_right[16];
};

// One value for the whole class, so a new page must go through LoadBackgrounds to start again from
// set-up.
int CSplashPage::s_nState = ESplash_SetUp;

CSplashPage::CSplashPage(CPageManager* manager)
    : CContainerWidget(manager), m_aPosX{}, m_aHeights{}, m_nStep(0), m_pCmdBar(nullptr), m_nPrompt(0),
      m_pFont(nullptr), m_nTicks(0), m_pBackground(nullptr), m_pBackgroundName(nullptr), m_nSloganTicks(0),
      m_pSignOn(nullptr) {
  UiInitPtrArray(m_frames, 5);
}

// The page owns its command bar and sign-on object and holds a reference to a cached font. The
// pictures are only taken out of the array, not deleted here.
CSplashPage::~CSplashPage() {
  m_frames.RemoveAll();
  ReleaseCachedFont(m_pFont);
  delete m_pCmdBar;
  delete m_pSignOn;
}

IReaderServices* CSplashPage::App() const { return GetReaderServices(); }

CWidget* CSplashPage::GetCommandBar() const { return m_pCmdBar; }

CSplashPage* CreateSplashPage(CAppFrame* frame, CPageManager* manager) {
  CSplashPage* page = new (std::nothrow) CSplashPage(manager);
  if (page) page->LoadSkin(frame);
  return page;
}

// LoadSkin has already run LoadBackgrounds once. The second run resets the counters and state
// again but keeps loaded frames and an existing sign-on object.
CContainerWidget* CreateSplashPageForRoot(CAppFrame* frame, CRootView* rootView, int) {
  CSplashPage* page = new (std::nothrow) CSplashPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  page->LoadBackgrounds();
  return page;
}

void CSplashPage::LoadSkin(CAppFrame* frame) {
  CreateFromSkin(frame, u"Splash", 0);
  if (frame && (m_nWidth <= 0 || m_nHeight <= 0)) SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  int w = frame ? frame->GetScreenWidth() : 240, h = frame ? frame->GetScreenHeight() : 320;
  m_pFont = GetCachedFont(LengthsFor(w, h).T, 0, 0, nullptr);
  LoadBackgrounds();
}

// Make has to run before SetTitles and SetTitleColor, since it sets its own titles and may take a
// text colour from the skin. The left key leads to GoOffline and the right one to the exit
// question.
void CSplashPage::OnCreate() {
  CContainerWidget::OnCreate();
  m_pCmdBar = new (std::nothrow) CSplashCommandBar();
  if (!m_pCmdBar) return;
  m_pCmdBar->Make(m_pFrame);
  m_pCmdBar->SetCommandListener(this);
  m_pCmdBar->SetTitles(u"离线", u"退出");
  m_pCmdBar->SetTitleColor(44);
}

// Puts state, prompt and counters back to the start, so the next two paints lead to a fresh
// sign-on. Without a frame it stops there, with no pictures and no sign-on object.
void CSplashPage::LoadBackgrounds() {
  s_nState = ESplash_SetUp;
  m_nTicks = 0;
  m_nPrompt = 0;
  m_nSloganTicks = 0;
  if (m_pCmdBar) m_pCmdBar->SetVisible(1);
  if (!m_pFrame) return;
  if (m_frames.m_nCount == 0) {
    for (int n = 1; n <= 4; ++n) {
      // The frames are named "\\" "splash" <n> ".png".
      char16_t name[16] = {u'\\', u's', u'p', u'l', u'a', u's', u'h', static_cast<char16_t>(u'0' + n), u'.', u'p', u'n', u'g', 0};
      COrvoImage* image = m_pFrame->LoadImage(name);
      if (!image || image->Width() <= 0) continue;
      m_frames.Add(image);
      // Heights are stored under the picture's number, from 1, while the array counts from 0: with
      // all four loaded, entry 1 has its height in m_aHeights[2].
      m_aHeights[n] = image->Height();
    }
    if (m_frames.m_nCount >= 2) {
      int W = m_pFrame->GetScreenWidth();
      int d = static_cast<COrvoImage*>(m_frames.m_ppData[1])->Width();
      // Six dots of width d share a centred row 12 * d wide. With W = 240 and d = 10, x0 is 60 and
      // the gap g is (240 - 180) / 5 = 12, so the dots start at 60, 82, 104, 126, 148 and 170, and
      // the last ends at 180.
      int x0 = (W - 12 * d) / 2;
      int g = (W - 2 * (x0 + 3 * d)) / 5;
      for (int k = 0; k < 6; ++k) m_aPosX[k] = x0 + k * (d + g);
    }
  }
  m_pBackgroundName = LoginBackgroundFor(m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight());
  m_pBackground = m_pFrame->LoadImage(m_pBackgroundName);
  if (!m_pSignOn) m_pSignOn = App() ? App()->CreateSignOn() : nullptr;
}

const char16_t* CSplashPage::CurrentSlogan() const {
  int t = m_nSloganTicks;
  if (t >= 30 || t < 10) return kSlogans[0];
  return t < 20 ? kSlogans[1] : kSlogans[2];
}

// Each paint moves the state at most one step: the first only shows the page, the second starts
// the sign-on. A finished page draws nothing more.
void CSplashPage::OnDraw() {
  if (s_nState == ESplash_SetUp) {
    s_nState = ESplash_Ready;
  } else if (s_nState == ESplash_Ready) {
    s_nState = ESplash_SigningOn;
    if (m_pSignOn) {
      // The target is set before Start because the result may come back while Start is still
      // running.
      m_pSignOn->SetNotifyTarget(this);
      m_pSignOn->Start(1);
    }
  } else if (s_nState == ESplash_Done) {
    return;
  }
  // The sign-on may have ended the page from inside Start.
  if (s_nState == ESplash_Done || !m_pEngine || !m_pFrame) return;
  COrvoGfxEngine* e = m_pEngine;
  int W = m_pFrame->GetScreenWidth(), H = m_pFrame->GetScreenHeight();
  SplashLengths L = LengthsFor(W, H);
  if (m_pBackground && m_pBackground->Width() > 0) e->DrawTransImage(0, 0, m_pBackground, 0);
  else e->DrawFillRect(0, 0, W, H, 0xE8F0F8);

  int y0 = H / 2 - 20;
  // With pictures present the block moves down by the mean of the two logo shifts: at 240x320, y0
  // = 160 - 20 + (60 + 100) / 2 = 220.
  if (m_frames.m_nCount > 0) y0 += (L.P + L.Q) / 2;
  // On a landscape screen that would put the slogan, the dots and the status line under the command
  // bar: the block ends just above the bar there instead.
  if (W > H) {
    const int barTop = m_pCmdBar && m_pCmdBar->IsVisible() ? m_pCmdBar->GetTop() : H;
    const int blockBottom = y0 + L.R + 2 * L.U + L.T;
    // Lifts the block by just what it overlaps. At 320x240 with the bar's top at 210, y0 is 180
    // and the block would end at 246; the limit is 200, so y0 becomes 134.
    if (blockBottom > barTop - L.U) y0 -= blockBottom - (barTop - L.U);
  }

  // At 30 the counter goes to -1, which shows the first slogan, and the increment below brings it
  // to 0. After the first round a cycle therefore takes 31 paints.
  if (m_nSloganTicks == 30) m_nSloganTicks = -1;
  const char16_t* slogan = m_nSloganTicks < 0 ? kSlogans[0] : CurrentSlogan();
  uint32_t colour = GetPaletteColor(144);
  UiDrawString(e, (W - UiTextWidth(m_pFont, slogan)) / 2, y0 + L.S, colour, m_pFont, slogan);
  ++m_nSloganTicks;

  int y1 = y0 + L.R;
  if (m_frames.m_nCount >= 2) {
    COrvoImage* F[4] = {};
    // Entry 0 is never drawn. Entry 1 is the plain dot, and entries 2 and 3 are the two that
    // travel along the row; a missing one stays null and its place is left blank.
    for (int i = 1; i <= 3 && i < m_frames.m_nCount; ++i) F[i] = static_cast<COrvoImage*>(m_frames.m_ppData[i]);
    int h1 = m_aHeights[2], h2 = m_aHeights[3], h3 = m_aHeights[4];
    for (int k = 0; k < 6; ++k) {
      COrvoImage* image = F[1];
      int y = y1;
      // The remainder wraps the pair around the row: at step 5 the places are 0 and 1. A picture
      // of another height is centred on the plain dot, so heights 12 and 8 move it up by 2.
      if (k == (m_nStep + 1) % 6) {
        image = F[2];
        y = y1 - (h2 - h1) / 2;
      } else if (k == (m_nStep + 2) % 6) {
        image = F[3];
        y = y1 - (h3 - h1) / 2;
      }
      if (image) e->DrawTransImage(m_aPosX[k], y, image, 0);
    }
  }

  const char16_t* status = GetStatusText();
  if (status) UiDrawString(e, (W - UiTextWidth(m_pFont, status)) / 2, y1 + 2 * L.U, colour, m_pFont, status);

  // The dots move on at every fourth paint: the counter runs 0, 1, 2, 3 and goes back to 0.
  if (m_nTicks == 3) {
    m_nTicks = 0;
    m_nStep = (m_nStep + 1) % 6;
  } else {
    ++m_nTicks;
  }
  if (m_pCmdBar && m_pCmdBar->IsVisible()) m_pCmdBar->OnDraw();
  UiSetChanged(e, 1);
}

int CSplashPage::OnPen(int action, int x, int y) {
  if (m_pCmdBar && m_pCmdBar->IsVisible()) return m_pCmdBar->OnPen(action, x, y);
  return 0;
}

int CSplashPage::OnPenUp(int x, int y) {
  if (m_pCmdBar && m_pCmdBar->IsVisible()) m_pCmdBar->OnTap(x, y);
  return EResult_Handled;
}

void CSplashPage::OnPageShow(intptr_t, CContainerWidget*) {
  if (m_pFrame && m_pFrame->IsTimerStopped()) m_pFrame->StartTimer(100, nullptr);
}

void CSplashPage::OnPageHide() {
  if (m_pFrame) m_pFrame->StopTimer();
}

// Ready makes the next paint start the sign-on again.
void CSplashPage::OnPageReturn(CContainerWidget*, intptr_t) { s_nState = ESplash_Ready; }

// The success value and the text are not used: the portal's login flag decides where to go. Code
// 6000 is handled apart, as it asks the user and leaves the page open.
void CSplashPage::OnSignOnResult(int, const char16_t*, int code) {
  IReaderServices* app = App();
  if (code == 6000) {
    if (app) app->AppFrame()->ShowMessageExW(this, nullptr, u"请使用云帆网苑(QXWAP)接入或检查网络设置", u"离线", u"退出");
    m_nPrompt = ESplashPrompt_Network;
    if (m_pCmdBar) m_pCmdBar->SetVisible(0);
    return;
  }
  const int loggedIn = app && app->PortalApp()->m_bLoggedIn;
  if (loggedIn) app->RequestHotKeywords(1, 0);
  // Set before another page is shown, so a further paint of this page returns at once. OpenOffline
  // puts it back when the splash has to stay.
  s_nState = ESplash_Done;
  if (app) app->AppFrame()->HideMessage();
  CPageManager* manager = m_pPageManager;
  if (!manager) return;
  if (loggedIn) {
    if (app->Settings() && app->Settings()->m_bShowTips) app->RecreatePopup();
    manager->ShowPage(EPage_BookChannel, -1, 0, 1);
  } else {
    OpenOffline();
  }
}

void CSplashPage::OpenOffline() {
  CPageManager* manager = m_pPageManager;
  if (!manager) return;
  if (manager->CanCreatePage(EPage_DownloadedBooks)) {
    manager->ShowPage(EPage_DownloadedBooks, -1, 0, 0);
    return;
  }
  // Nowhere to go offline yet: the splash stays (and goes on painting, without its command bar),
  // says so, and offers another sign-on.
  s_nState = ESplash_SigningOn;
  SetStatusText(u"");
  m_nPrompt = ESplashPrompt_NoOffline;
  if (m_pCmdBar) m_pCmdBar->SetVisible(0);
  if (IReaderServices* app = App()) app->AppFrame()->ShowMessageExW(this, nullptr, kSplashNoOfflineText, u"重试", u"退出");
}

// Cancels the running sign-on and clears the login flag before moving on, so the program counts as
// signed out.
void CSplashPage::GoOffline() {
  IReaderServices* app = App();
  if (m_pSignOn) m_pSignOn->Cancel();
  if (app) {
    app->PortalApp()->m_bLoggedIn = 0;
    app->AppFrame()->HideMessage();
  }
  s_nState = ESplash_Done;
  OpenOffline();
}

void CSplashPage::OnDialogResult(CWidget*, int result) {
  IReaderServices* app = App();
  int prompt = m_nPrompt;
  // Cleared before the answer is acted on, because the calls below may ask a new question and set
  // it again, as OnSignOnResult can through OpenOffline.
  m_nPrompt = 0;
  if (prompt == ESplashPrompt_Exit) {
    if (result == EDlg_Left && app) app->AppFrame()->Exit();
  } else if (prompt == ESplashPrompt_NoOffline) {
    if (result == EDlg_Left) {
      // Another sign-on from the start, at the next paint.
      if (app) app->AppFrame()->HideMessage();
      if (m_pCmdBar) m_pCmdBar->SetVisible(1);
      s_nState = ESplash_Ready;
    } else if (result == EDlg_Right && app) {
      app->AppFrame()->Exit();
    }
  } else if (prompt == ESplashPrompt_Network) {
    if (result == EDlg_Left) {
      if (m_pCmdBar) m_pCmdBar->SetVisible(1);
      // Any code but 6000 takes the ordinary route, so a user who is not logged in ends up in
      // OpenOffline.
      OnSignOnResult(0, nullptr, 0);
    } else if (result == EDlg_Right && app) {
      app->AppFrame()->Exit();
    }
  }
}

int CSplashPage::OnCommandEvent(CWidget*, const tagCommandEvent& event) {
  if (event.kind != 0) return 0;
  if (event.first == ESoftKey_Right) {
    // Exit is only asked about here; the program ends when OnDialogResult gets the left key.
    m_nPrompt = ESplashPrompt_Exit;
    if (IReaderServices* app = App()) app->AppFrame()->ShowAppMessage(this);
    return EResult_Handled;
  }
  if (event.first == ESoftKey_Left) {
    GoOffline();
    return EResult_Handled;
  }
  return 0;
}
