// A frame for the chapter layout tests: an in-memory RGB565 screen, box glyphs as wide as the font is
// high (text widths are exact), skin pictures made in memory (a 16x16 loading picture and a 32x32
// error picture), and a record of the shared message box and of refresh messages.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/glintor.h"
#include "reading_layout/rich_layout.h"
#include "ui/framework/app_frame.h"

class LayoutTestFrame : public CAppFrame {
 public:
  // Box glyphs of `advance` pixels for every character.
  LayoutTestFrame(int width = 240, int height = 320, int advance = 16);
  ~LayoutTestFrame() override;

  void ShowMessageExW(IDialogListener*, const char16_t*, const char16_t* text, const char16_t*,
                      const char16_t*) override;
  void HideMessage() override { messageShown = false; }
  COrvoImage* LoadImage(const char16_t* path) override { return LoadImageEx(path, 0, 0, 0); }
  COrvoImage* LoadImageEx(const char16_t* path, int flags, int cx, int cy) override;

  uint16_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Fill(uint16_t colour) { pixels.assign(pixels.size(), colour); }
  // Writes the screen as PNG into the build's test-dumps folder; returns the path.
  std::string Dump(const std::string& name) const;

  int width, height;
  std::vector<uint16_t> pixels;
  host::HostBitmap bitmap{};
  host::Window* window = nullptr;
  bool messageShown = false;
  std::u16string messageText;
  int refreshes = 0;
  int skinLoads = 0;
  bool skinMissing = false;

 private:
  std::map<std::pair<std::u16string, std::pair<int, int>>, COrvoImage*> images_;
};

// A layout widget of the frame placed at (x, y) with the size, metrics chosen, at font size fs.
CRichTextLayout* MakeLayout(LayoutTestFrame& frame, int x, int y, int w, int h, int fs);

// n CJK characters (a repeating run of common characters).
std::u16string Cjk(int n);

// Writes a w x h picture file (PNG, solid colour) into the device root; returns its device path.
std::u16string WritePicture(const std::string& deviceRoot, const std::string& name, int w, int h);
