// A frame for the common controls: the generated skin set in a temporary device root, images and the
// colour table from it, and the shared message box wired the way the application wires it.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "skin_fixture.h"
#include "ui/controls/message_box.h"
#include "ui/framework/skin_manager.h"
#include "ui_test_support.h"

class SkinnedFrame : public TestFrame {
 public:
  SkinnedFrame(int width = 240, int height = 320);
  ~SkinnedFrame() override;

  COrvoImage* LoadImage(const char16_t* path) override;
  COrvoImage* LoadImageEx(const char16_t* path, int flags, int cx, int cy) override;
  COrvoImage* GetImageVariant(COrvoImage* image, int flags, int cx, int cy) override;
  void ShowMessageW(IDialogListener* listener, const char16_t* title, const char16_t* text, const char16_t* left,
                    const char16_t* right) override;
  void ShowMessageExW(IDialogListener* listener, const char16_t* title, const char16_t* text,
                      const char16_t* left, const char16_t* right) override;
  void HideMessage() override;
  int IsMessageShown() override;

  // Makes the shared message box as the application does at start.
  CMessageBox* MakeMessageBox();
  // Fills the screen with one colour.
  void Clear(uint16_t colour = 0xFFFF);
  // Writes the screen as a PNG.
  bool WritePng(const std::string& file) const;

  TempDeviceRoot dev;
  std::unique_ptr<CSkinManager> skin;
  CMessageBox* box = nullptr;
  bool ok = false;
  int repaints = 0;
};

// A test with a skinned frame of the given size, on the virtual clock.
class ControlsTest : public ::testing::Test {
 protected:
  void MakeFrame(int width = 240, int height = 320) {
    frame.reset();
    host::UseVirtualClock();
    host::ResetMessageQueue();
    frame = std::make_unique<SkinnedFrame>(width, height);
    ASSERT_TRUE(frame->ok);
  }
  void SetUp() override { MakeFrame(); }
  void TearDown() override { frame.reset(); }
  std::unique_ptr<SkinnedFrame> frame;
};

// Records dialog results.
class DialogRecorder : public IDialogListener {
 public:
  void OnDialogResult(CWidget* dialog, int result) override { results.push_back({dialog, result}); }
  std::vector<std::pair<CWidget*, int>> results;
};

// RGB565 of a 0xRRGGBB colour.
inline uint16_t Rgb565(uint32_t rgb) {
  return static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
}
