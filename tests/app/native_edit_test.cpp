// The native edit box on the headless screen: keys, typed text and input-method compositions reach
// the focused box instead of the program, the pen on a shown box is the box's, the box is drawn over
// the presented frame only, focus reports and the input panel follow the focus, and the proxy answers
// without a box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_app.h"
#include "app/main_window.h"
#include "app/main_window_state.h"
#include "host/display.h"
#include "host/edit_view.h"
#include "host/input.h"
#include "host/messages.h"
#include "host/paths.h"
#include "platform/native_edit.h"

namespace {

class CountingApp : public IMainApp {
 public:
  static CountingApp* last;
  static IMainApp* Create(host::Window*, void*, void*, void*, int, int, int, intptr_t) { return last = new CountingApp; }
  ~CountingApp() override {
    if (last == this) last = nullptr;
  }
  int PostEvent(int code, intptr_t, intptr_t) override {
    if (code != EFrame_Timer) codes.push_back(code);
    return 0;
  }
  void OpenCommandLine(const char16_t*) override {}
  void Start(int) override {}
  void Pause() override {}
  int IsTimerStopped() override { return 1; }
  std::vector<int> codes;
};
CountingApp* CountingApp::last = nullptr;

class FocusRecorder : public IEditFocusListener {
 public:
  void OnEditFocus(CNativeEdit*, int code) override { codes.push_back(code); }
  std::vector<int> codes;
};

class NativeEditTest : public testing::Test {
 protected:
  void SetUp() override {
    host::ResetMessageQueue();
    host::UseVirtualClock();
    host::ClearTextInput();
    char tmpl[] = "/tmp/lectoria-edit-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    host::SetDeviceRoot(root_);
    SetMainAppFactory(&CountingApp::Create);
    tagEntryOptions options;
    ASSERT_EQ(InitInstance(options, u""), 1);
    app_ = CountingApp::last;
    ASSERT_NE(app_, nullptr);
  }
  void TearDown() override {
    ShutdownMainWindow();
    SetMainAppFactory(nullptr);
    host::ResetMessageQueue();
    host::SetDeviceRoot("");
    std::filesystem::remove_all(root_);
  }
  void Post(uint32_t msg, host::WPARAM w, host::LPARAM l) {
    host::PostMessage(g_mainWnd.hWnd, msg, w, l);
    PumpMessages();
  }
  void Key(uint32_t vk) {
    Post(host::WM_KEYDOWN, vk, 1);
    Post(host::WM_KEYUP, vk, static_cast<host::LPARAM>(0xC0000001u));
  }
  void Tap(int x, int y) {
    Post(host::WM_LBUTTONDOWN, 1, host::MakePointParam(x, y));
    Post(host::WM_LBUTTONUP, 0, host::MakePointParam(x, y));
  }
  std::u16string Text(CEditBox* box) {
    char16_t buffer[64];
    box->GetText(buffer, 64);
    return buffer;
  }
  std::string root_;
  CountingApp* app_ = nullptr;
};

TEST_F(NativeEditTest, FocusedBoxTakesKeysTextAndACompositionTheProgramNeverSees) {
  CEditBox* box = CEditBox::Create(g_mainWnd.hWnd, EEdit_Text, 0, 0, 0);
  ASSERT_NE(box->GetNativeEdit(), nullptr);
  FocusRecorder owner;
  box->SetOwner(&owner);
  box->SetRect(20, 40, 220, 64);
  box->Show(1);
  box->SetFocus(1);
  EXPECT_EQ(owner.codes, std::vector<int>{EEditFocus_Gained});
  EXPECT_EQ(PalIsInputPanelShown(), 1);
  int state = 0;
  EXPECT_EQ(PalGetFocusedEdit(&state), box->GetNativeEdit());
  EXPECT_EQ(state, 2);

  // An input method composes pinyin, then commits the Chinese text.
  host::QueueTextComposition(g_mainWnd.hWnd, u"zhong'wen", 9);
  PumpMessages();
  EXPECT_EQ(Text(box), u"");
  EXPECT_EQ(box->GetNativeEdit()->GetView()->model().composition(), u"zhong'wen");
  host::QueueTextComposition(g_mainWnd.hWnd, u"", 0);
  host::QueueTextInput(g_mainWnd.hWnd, u"中文");
  PumpMessages();
  EXPECT_EQ(Text(box), u"中文");
  EXPECT_TRUE(box->GetNativeEdit()->GetView()->model().composition().empty());

  // Editing keys, digits and the Back key are the box's: the program hears nothing of them.
  Key(host::VK_BACK);
  Key('5');
  Key(host::VK_LEFT);
  host::QueueTextInput(g_mainWnd.hWnd, u"ab");
  PumpMessages();
  EXPECT_EQ(Text(box), u"ab中");
  EXPECT_TRUE(app_->codes.empty());

  // A tap outside the box goes to the program; a tap inside stays with the box.
  Tap(10, 200);
  EXPECT_EQ(app_->codes, (std::vector<int>{EFrame_PenDown, EFrame_PenUp}));
  app_->codes.clear();
  Tap(30, 50);
  EXPECT_TRUE(app_->codes.empty());

  // Hidden, the box no longer takes keys even though it keeps the focus.
  box->Show(0);
  Key(host::VK_UP);
  EXPECT_EQ(app_->codes, (std::vector<int>{EFrame_KeyDown, EFrame_KeyUp}));

  box->SetFocus(0);
  EXPECT_EQ(owner.codes, (std::vector<int>{EEditFocus_Gained, EEditFocus_Lost}));
  EXPECT_EQ(PalIsInputPanelShown(), 0);
  EXPECT_EQ(PalGetFocusedEdit(nullptr), nullptr);
  delete box;
}

TEST_F(NativeEditTest, BoxIsDrawnOverThePresentedFrameOnly) {
  host::HostBitmap* back = host::GetBackBuffer();
  for (int i = 0; i < back->strideBytes * back->height; ++i) back->bits[i] = 0;  // black screen
  CEditBox* box = CEditBox::Create(g_mainWnd.hWnd, EEdit_SecretDigits, 0, 6, 0);
  box->SetRect(20, 40, 220, 64);
  box->Show(1);
  box->SetFocus(1);
  host::QueueTextInput(g_mainWnd.hWnd, u"12x34");
  PumpMessages();
  EXPECT_EQ(Text(box), u"1234");
  const std::vector<uint16_t>& frame = host::LastPresentedFrame();
  ASSERT_FALSE(frame.empty());
  // White box on the screen copy, the back buffer still black underneath; outside the box, black.
  EXPECT_EQ(frame[static_cast<size_t>(62 * 240 + 210)], 0xFFFF);
  EXPECT_EQ(host::Pixel565(*back, 210, 62), 0);
  EXPECT_EQ(frame[static_cast<size_t>(30 * 240 + 210)], 0);
  // The secret digits are drawn as masks: the drawn ink equals that of "****", not "1234".
  auto ink = [&]() {
    int n = 0;
    for (int y = 40; y < 64; ++y)
      for (int x = 22; x < 120; ++x) n += frame[static_cast<size_t>(y * 240 + x)] != 0xFFFF;
    return n;
  };
  box->SetFocus(0);  // no caret
  host::PresentBackBuffer();
  int masked = ink();
  box->GetNativeEdit()->GetView()->model().Configure(EEdit_Text, false, 0, false);
  box->SetText(u"****");
  host::PresentBackBuffer();
  EXPECT_EQ(ink(), masked);
  EXPECT_GT(masked, 0);
  delete box;
  host::PresentBackBuffer();
  EXPECT_EQ(host::LastPresentedFrame()[static_cast<size_t>(62 * 240 + 210)], 0);
}

TEST_F(NativeEditTest, ReadOnlyBoxNeverRaisesTheInputPanel) {
  CEditBox* box = CEditBox::Create(g_mainWnd.hWnd, EEdit_Text, 1, 0, 0);
  box->SetRect(0, 0, 100, 20);
  box->Show(1);
  box->SetText(u"只读");
  box->SetFocus(1);
  EXPECT_EQ(box->HasFocus(), 1);
  EXPECT_EQ(PalIsInputPanelShown(), 0);
  Tap(10, 10);
  box->ShowInputPanel(1);
  EXPECT_EQ(PalIsInputPanelShown(), 0);
  host::QueueTextInput(g_mainWnd.hWnd, u"x");
  PumpMessages();
  EXPECT_EQ(Text(box), u"只读");
  delete box;
}

TEST_F(NativeEditTest, LosingFocusInTheBackgroundHidesThePanelWithoutAReport) {
  CEditBox* box = CEditBox::Create(g_mainWnd.hWnd, EEdit_Text, 0, 0, 0);
  FocusRecorder owner;
  box->SetOwner(&owner);
  box->Show(1);
  box->SetFocus(1);
  Post(host::WM_ACTIVATE, host::WA_INACTIVE, 0);
  box->SetFocus(0);
  EXPECT_EQ(PalIsInputPanelShown(), 0);
  EXPECT_EQ(owner.codes, std::vector<int>{EEditFocus_Gained});
  // The record still names the box, which gets the focus back when the program returns.
  EXPECT_EQ(PalGetFocusedEdit(nullptr), box->GetNativeEdit());
  Post(host::WM_ACTIVATE, host::WA_ACTIVE, 0);
  EXPECT_EQ(box->HasFocus(), 1);
  EXPECT_EQ(owner.codes, (std::vector<int>{EEditFocus_Gained, EEditFocus_Gained}));
  delete box;
  EXPECT_EQ(PalGetFocusedEdit(nullptr), nullptr);
}

TEST_F(NativeEditTest, SelectionOperationsAndTextReads) {
  CEditBox* box = CEditBox::Create(g_mainWnd.hWnd, EEdit_Text, 0, 0, 0);
  box->SelectAll();  // empty: nothing
  EXPECT_EQ(box->GetSelectionLength(), 0);
  box->SetText(u"abcdefgh");
  box->GetNativeEdit()->GetView()->model().SetSelection(2, 5);
  EXPECT_EQ(box->GetSelectionLength(), 3);
  box->DeleteSelection();
  EXPECT_EQ(Text(box), u"abfgh");
  char16_t small[4];
  EXPECT_EQ(box->GetText(small, 4), 3);
  EXPECT_EQ(std::u16string(small), u"abf");
  EXPECT_EQ(box->GetTextLength(), 5);
  box->SetText(nullptr);  // the proxy forwards only a text
  EXPECT_EQ(box->GetTextLength(), 5);
  delete box;
}

TEST(EditBoxProxy, WithoutANativeEditEveryOperationAnswersEmpty) {
  CEditBox* box = CEditBox::Create(nullptr, 0, 0, 0, 0);
  ASSERT_NE(box, nullptr);
  box->Release();
  EXPECT_EQ(box->GetNativeEdit(), nullptr);
  EXPECT_EQ(box->HasFocus(), 0);
  EXPECT_EQ(box->Show(1), box);
  EXPECT_EQ(box->SetText(u"x"), box);
  EXPECT_EQ(box->GetText(nullptr, 0), 0);
  EXPECT_EQ(box->Reserved16(), -1);
  box->SetRect(1, 2, 3, 4);
  int l, t, r, b;
  box->GetRect(&l, &t, &r, &b);
  EXPECT_EQ(l + t + r + b, 10);
  delete box;
}

}  // namespace
