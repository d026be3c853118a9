// Start-up, the message loop with its input block, and the main window procedure with the redraw
// rules: a window-timer tick always copies the back buffer to the screen; input and the refresh
// message with argument 0 tick and copy only while the frame timer is stopped (with it running the
// next tick paints); the refresh message with argument 1 always ticks and copies in the foreground.
#include "app/main_window.h"

#include "app/reader_app.h"
#include "app/main_app.h"
#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include "host/display.h"
#include "host/event_script.h"
#include "host/messages.h"
#include "host/paths.h"
#include "host/single_instance.h"
#include "host/text.h"
#include "host/text_render.h"
#include "ui/framework/container_widget.h"
#include "ui/framework/page_manager.h"
#include "platform/pal.h"

namespace {

MainAppFactory g_appFactory = nullptr;
std::unique_ptr<host::SingleInstance> g_instance;

// The data folder as a Linux path: the single-instance lock lives there.
std::string DataFolder() {
  char16_t folder[PAL_MAX_PATH];
  std::string path;
  if (!PalGetAppFolder(folder, PAL_MAX_PATH) || !host::MapPath(folder, &path)) return std::string();
  return path;
}

// 1 when this is the only running program (or the rule is off); 0 after handing the command line to
// the one that runs.
int ClaimSingleInstance(host::Window* window, const char16_t* commandLine) {
  g_instance = std::make_unique<host::SingleInstance>();
  std::string error;
  std::string folder = DataFolder();
  if (folder.empty()) return 1;
  host::InstanceRole role = g_instance->Acquire(folder, window, &error);
  if (role != host::InstanceRole::kSecond) return 1;  // first, or no lock possible: run alone
  g_instance->SendCommandLine(commandLine ? std::u16string(commandLine) : std::u16string());
  g_instance.reset();
  return 0;
}

// Virtual key -> framework key code, searched from the last pair to the first.
struct tagKeyMap {
  int nVirtualKey;
  int nKeyCode;
};
const tagKeyMap kKeyMap[25] = {
    {-1, -1},  {38, EKey_Up},     {40, EKey_Down}, {37, EKey_Left},  {39, EKey_Right},
    {33, EKey_PageUp}, {34, EKey_PageDown}, {13, EKey_Select}, {1, 8}, {1, 9},
    {8, EKey_Back}, {48, 48}, {49, 49}, {50, 50}, {51, 51},
    {52, 52}, {53, 53}, {54, 54}, {55, 55}, {56, 56},
    {57, 57}, {111, EKey_Star}, {106, EKey_Pound}, {9998, 9998}, {9999, 9999},
};

bool IsInputMessage(uint32_t msg) {
  return msg == host::WM_KEYDOWN || msg == host::WM_KEYUP ||
         (msg >= host::WM_MOUSEMOVE && msg <= host::WM_LBUTTONDBLCLK);
}

IMainApp* MakeApp(int depth) {
  host::HostBitmap* back = host::GetBackBuffer();
  if (!back || !back->bits) return nullptr;
  MainAppFactory factory = GetMainAppFactory();
  return factory(g_mainWnd.hWnd, back, nullptr, back->bits, back->width, back->height, depth, 0);
}

// When the frame timer is stopped (idle screen), input is drawn at once: one tick and a copy.
void InputFollowUp(IMainApp* app) {
  if (app->IsTimerStopped()) {
    app->PostEvent(EFrame_Timer, ETimer_FrameTick, 0);
    BlitBackBuffer();
  }
}

void OnActivate(host::WPARAM wParam) {
  IMainApp* app = g_mainWnd.pApp;
  uint32_t state = static_cast<uint32_t>(wParam & 0xFFFF);
  // Activation by a tap is activation too; only WA_INACTIVE deactivates.
  if (state == host::WA_ACTIVE || state == host::WA_CLICKACTIVE) {
    g_mainWnd.bForeground = 1;
    PalRestoreEditFocus();
    PalCloseMediaPlayerWindow(nullptr);
    // The display is never rotated here, so there is nothing to reset.
    if (!app) return;
    if (g_mainWnd.bTickOnResume) {
      app->PostEvent(EFrame_Timer, ETimer_FrameTick, 0);
      g_mainWnd.bTickOnResume = 0;
    }
    app->PostEvent(EFrame_Activate, 0, 1);
  } else {
    g_mainWnd.bForeground = 0;
    if (!app) return;
    if (!app->IsTimerStopped()) {
      app->Pause();
      g_mainWnd.bTickOnResume = 1;
    }
    app->PostEvent(EFrame_Activate, 0, 0);
  }
}

}  // namespace

void SetMainAppFactory(MainAppFactory factory) { g_appFactory = factory; }
MainAppFactory GetMainAppFactory() { return g_appFactory ? g_appFactory : &CReaderApp::Create; }

int IsSmartphone() { return 0; }

int TranslateKeyCode(int virtualKey) {
  for (int i = 24; i >= 0; --i)
    if (kKeyMap[i].nVirtualKey == virtualKey) return kKeyMap[i].nKeyCode;
  return 0;
}

void PalBlockInput(int resume) {
  uint32_t now = PalGetTickCount();
  if (now == 0) now = 1;  // 0 means "not set"
  if (resume) g_mainWnd.blockUntilStamp = now;
  else g_mainWnd.blockAllStamp = now;
}

int PassesInputBlock(uint32_t messageTime) {
  if (g_mainWnd.blockUntilStamp) {
    if (messageTime <= g_mainWnd.blockUntilStamp) return 0;
    g_mainWnd.blockUntilStamp = 0;
    g_mainWnd.blockAllStamp = 0;
    return 1;
  }
  return g_mainWnd.blockAllStamp ? 0 : 1;
}

void CreateBackBuffer() {
  host::HostBitmap* back = host::GetBackBuffer();
  if (!back || !back->bits) {
    g_mainWnd.pBackBits = nullptr;
    return;
  }
  for (size_t i = 0, n = static_cast<size_t>(back->strideBytes) * static_cast<size_t>(back->height); i < n; ++i)
    back->bits[i] = 0xFF;
  g_mainWnd.pBackBits = back->bits;
  g_mainWnd.nBackStride = back->strideBytes;
  g_mainWnd.nBackDepth = 16;
}

int BlitBackBuffer() {
  if (g_mainWnd.pBackBits) host::PresentBackBuffer();
  return 1;
}

void ReleaseDisplay() {
  // Every end of the program comes here as its window goes: the application's exit work first.
  if (g_mainWnd.pApp) g_mainWnd.pApp->OnProgramEnd();
  delete g_mainWnd.pApp;
  g_mainWnd.pApp = nullptr;
  g_mainWnd.pBackBits = nullptr;
}

intptr_t MainWndProc(host::Window* window, uint32_t msg, host::WPARAM wParam, host::LPARAM lParam) {
  IMainApp* app = g_mainWnd.pApp;
  switch (msg) {
    case host::WM_CREATE:
      return 0;
    case host::WM_DESTROY:
      host::PostQuitMessage(0);
      ReleaseDisplay();
      return 0;
    case host::WM_ACTIVATE:
      OnActivate(wParam);
      return 0;
    case host::WM_PAINT:
      if (app) BlitBackBuffer();
      return 0;
    case host::WM_ERASEBKGND:
    case host::WM_SETTINGCHANGE:
    case host::WM_COPYDATA:
    case host::WM_IME_SETCONTEXT:
    case host::WM_HOTKEY:
      return 0;
    case host::WM_CANCELMODE:
      if (app) app->Pause();
      return 0;
    case host::WM_KEYDOWN:
    case host::WM_KEYUP: {
      // Input the message loop would drop (it may also arrive through a direct drain).
      if (!PassesInputBlock(host::GetMessageTime()) || !app) return 0;
      // Keys belong to the edit box that holds the focus.
      if (PalRouteEditInput(msg, wParam, lParam)) {
        BlitBackBuffer();
        return 0;
      }
      int code = TranslateKeyCode(static_cast<int>(wParam));
      if (!code) return 0;
      app->PostEvent(msg == host::WM_KEYDOWN ? EFrame_KeyDown : EFrame_KeyUp, code, 0);
      InputFollowUp(app);
      return 0;
    }
    case host::WM_TIMER:
      if (!app) return 0;
      app->PostEvent(EFrame_Timer, static_cast<intptr_t>(wParam), 0);
      BlitBackBuffer();
      return 0;
    case host::WM_LBUTTONDOWN:
    case host::WM_LBUTTONUP:
    case host::WM_LBUTTONDBLCLK:
    case host::WM_MOUSEMOVE: {
      if (!PassesInputBlock(host::GetMessageTime()) || !app) return 0;
      // The pen on a shown edit box is the box's.
      if (PalRouteEditInput(msg, wParam, lParam)) {
        BlitBackBuffer();
        return 0;
      }
      int code = msg == host::WM_LBUTTONDOWN ? EFrame_PenDown
                 : msg == host::WM_LBUTTONUP ? EFrame_PenUp
                 : msg == host::WM_LBUTTONDBLCLK ? EFrame_PenDoubleClick
                                                   : EFrame_PenMove;
      app->PostEvent(code, host::PointParamX(lParam), host::PointParamY(lParam));
      InputFollowUp(app);
      return 0;
    }
    case host::WM_HOST_TEXTINPUT:
      // Typed text and input-method compositions for the focused edit box.
      if (PalRouteEditInput(msg, wParam, lParam)) BlitBackBuffer();
      return 0;
    case EMsg_RecreateApp:
      if (app) {
        delete app;
        g_mainWnd.pApp = nullptr;
        // The back buffer is 16-bit, so the new application object draws in 16 bits too.
        g_mainWnd.pApp = MakeApp(16);
        if (g_mainWnd.pApp) g_mainWnd.pApp->Start(100);
      }
      return 0;
    case EMsg_Refresh:
      if (app && g_mainWnd.bForeground && (wParam != 0 || app->IsTimerStopped())) {
        app->PostEvent(EFrame_Timer, ETimer_FrameTick, 0);
        BlitBackBuffer();
      }
      return 0;
    case EMsg_Repaint:
      if (app) {
        app->PostEvent(EFrame_Repaint, 0, 0);
        BlitBackBuffer();
      }
      return 0;
    default:
      return host::DefWindowProc(window, msg, wParam, lParam);
  }
}

int InitInstance(const tagEntryOptions& options, const char16_t* commandLine) {
  g_mainWnd = tagMainWindowState{};
  g_mainWnd.nScreenWidth = options.nWidth;
  g_mainWnd.nScreenHeight = options.nHeight;
  host::Window* window = host::CreateWindow(&MainWndProc);
  if (!window) return 0;
  g_mainWnd.hWnd = window;
  if (options.bSingleInstance && !ClaimSingleInstance(window, commandLine)) {
    host::DestroyWindow(window);
    g_mainWnd.hWnd = nullptr;
    return 0;
  }
  std::string error;
  if (!host::OpenDisplay(options.nWidth, options.nHeight, options.nZoom, options.bHeadless, window, &error)) {
    host::DestroyWindow(window);
    g_mainWnd.hWnd = nullptr;
    return 0;
  }
  g_mainWnd.bForeground = 1;
  CreateBackBuffer();
  if (g_mainWnd.pBackBits) {
    g_mainWnd.pApp = MakeApp(16);
    if (IMainApp* app = g_mainWnd.pApp) {
      if (commandLine && commandLine[0]) app->OpenCommandLine(commandLine);
      app->Start(100);
      app->PostEvent(EFrame_Timer, ETimer_FrameTick, 0);
      BlitBackBuffer();
    }
  }
  return 1;
}

int RunMessageLoop() {
  host::Message m;
  while (host::GetMessage(&m)) {
    if (IsInputMessage(m.msg) && !PassesInputBlock(m.time)) continue;
    host::DispatchMessage(m);
  }
  return static_cast<int>(static_cast<intptr_t>(m.wParam));
}

int PumpMessages() {
  int count = 0;
  host::Message m;
  while (!host::IsQuitPosted() && host::PeekMessage(&m, true)) {
    if (m.msg == host::WM_QUIT) {
      host::PostQuitMessage(static_cast<int>(static_cast<intptr_t>(m.wParam)));  // leave it for the loop
      break;
    }
    if (IsInputMessage(m.msg) && !PassesInputBlock(m.time)) continue;
    host::DispatchMessage(m);
    ++count;
  }
  return count;
}

namespace {

void OnEndSignal(int) { host::RequestQuitFromSignal(); }

}  // namespace

void EndOnSignals() {
  std::signal(SIGTERM, OnEndSignal);
  std::signal(SIGINT, OnEndSignal);
}

void ShutdownMainWindow() {
  ReleaseDisplay();
  if (g_mainWnd.hWnd) host::DestroyWindow(g_mainWnd.hWnd);
  host::CloseDisplay();
  g_mainWnd = tagMainWindowState{};
  g_instance.reset();
}

int LectoriaMain(const tagEntryOptions& options, const char16_t* commandLine) {
  if (!InitInstance(options, commandLine)) {
    ShutdownMainWindow();
    return 0;
  }
  PalSetUserAgent(nullptr);
  int code = RunMessageLoop();
  PalDeleteUserAgent();
  ShutdownMainWindow();
  return code;
}

// The page on top of the page stack, for the event script's `page` lines.
static int ShownPageId() {
  CReaderApp* app = GetReaderApp();
  CPageManager* pages = app ? app->GetPageManager() : nullptr;
  CContainerWidget* page = pages ? pages->GetCurrentPage() : nullptr;
  return page ? page->GetPageId() : -1;
}

// Where the screen shows a text, for the event script's `tapon` lines: one frame is drawn with the text
// journal on, and the texts that landed on the screen's own pixels are searched.
static bool FindTextOnScreen(const std::u16string& text, int nth, int* x, int* y, std::string* shown) {
  CReaderApp* app = GetReaderApp();
  if (!app) return false;
  host::StartTextJournal();
  app->SendRefreshMessage(1);
  std::vector<host::DrawnText> drawn = host::StopTextJournal();
  host::DropRepeatedTexts(&drawn);
  std::vector<const host::DrawnText*> onScreen, exact, containing;
  for (const host::DrawnText& d : drawn) {
    if (!d.surface || d.surface->bits != app->GetPixels()) continue;
    onScreen.push_back(&d);
    if (d.text == text) exact.push_back(&d);
    else if (d.text.find(text) != std::u16string::npos) containing.push_back(&d);
  }
  std::vector<const host::DrawnText*>& found = exact.empty() ? containing : exact;
  if (found.empty() || nth > static_cast<int>(found.size())) {
    for (const host::DrawnText* d : onScreen) {
      if (shown->size() > 600) {
        *shown += " ...";
        break;
      }
      *shown += (shown->empty() ? "\"" : ", \"") + host::Utf16ToUtf8(d->text) + "\"";
    }
    return false;
  }
  const host::DrawnText* pick = found.back();
  if (nth > 0) {
    std::stable_sort(found.begin(), found.end(), [](const host::DrawnText* a, const host::DrawnText* b) {
      return a->visible.top != b->visible.top ? a->visible.top < b->visible.top : a->visible.left < b->visible.left;
    });
    pick = found[static_cast<size_t>(nth - 1)];
  }
  *x = (pick->visible.left + pick->visible.right) / 2;
  *y = (pick->visible.top + pick->visible.bottom) / 2;
  return true;
}

int LectoriaScriptMain(const tagEntryOptions& options, const char16_t* commandLine, const std::string& scriptPath,
                       const std::string& shotsFolder, std::string* error) {
  std::vector<host::ScriptStep> steps;
  if (!host::LoadEventScript(scriptPath, options.nWidth, options.nHeight, &steps, error)) return 1;
  host::UseVirtualClock();
  host::SetScriptPageProbe(&ShownPageId);
  host::SetScriptTextProbe(&FindTextOnScreen);
  if (!InitInstance(options, commandLine)) {
    ShutdownMainWindow();
    return 0;
  }
  PalSetUserAgent(nullptr);
  int code = 0;
  bool ok = host::RunEventScript(steps, shotsFolder, &code, error);
  if (!host::IsQuitPosted()) {
    // The script is over and the program still runs: close it the way its window's close does.
    host::PostMessage(g_mainWnd.hWnd, host::WM_DESTROY, 0, 0);
    host::DrainMessages();
  }
  host::IsQuitPosted(&code);
  PalDeleteUserAgent();
  ShutdownMainWindow();
  return ok ? code : 1;
}
