// The frame of the chapter layout tests.
#include "layout_fixture.h"

#include <gtest/gtest.h>

#include "host/display.h"
#include "host/paths.h"
#include "host/queue.h"
#include "host/text_render.h"
#include "platform/screen_metrics.h"
#include "ui/framework/frame_events.h"

namespace {

// Counts refresh requests on the frame that the constructor hands to CreateWindow; a window
// without frame data is ignored.
intptr_t LayoutWindowProc(host::Window* window, uint32_t msg, host::WPARAM, host::LPARAM) {
  LayoutTestFrame* frame = static_cast<LayoutTestFrame*>(host::GetWindowData(window));
  if (frame && msg == EUiMsg_Refresh) ++frame->refreshes;
  return 0;
}

COrvoImage* SolidImage(int w, int h, uint16_t colour) {
  COrvoImage* image = COrvoImage::CreateImage(w, h, 16);
  if (!image) return nullptr;
  for (int y = 0; y < h; ++y) {
    // Steps by the image's own scan line length in bytes, which need not equal w * 2.
    uint16_t* row = reinterpret_cast<uint16_t*>(image->DataAddress() + static_cast<size_t>(y) * image->GetScanLineLength());
    for (int x = 0; x < w; ++x) row[x] = colour;
  }
  return image;
}

}  // namespace

LayoutTestFrame::LayoutTestFrame(int w, int h, int advance)
    : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xFFFF) {
  InitScreenMetrics(w, h);
  // The box font is set outside this object, so it outlives the frame unless the destructor resets
  // it with 0.
  host::UseBoxFont(advance);
  // The bitmap and Init keep raw pointers into pixels, so the vector must not be resized
  // afterwards; Fill keeps its size.
  bitmap.bits = reinterpret_cast<uint8_t*>(pixels.data());
  bitmap.width = w;
  bitmap.height = h;
  bitmap.depth = 16;
  bitmap.strideBytes = w * 2;
  window = host::CreateWindow(LayoutWindowProc, this);
  Init(window, &bitmap, nullptr, pixels.data(), w, h, 16, 0);
}

LayoutTestFrame::~LayoutTestFrame() {
  // The frame owns the skin pictures and callers only borrow them, so a layout using them should
  // be destroyed first; the fixtures declare it after the frame.
  for (auto& entry : images_) COrvoImage::DeleteAImage(entry.second);
  host::DestroyWindow(window);
  host::UseBoxFont(0);
}

void LayoutTestFrame::ShowMessageExW(IDialogListener*, const char16_t*, const char16_t* text, const char16_t*,
                                     const char16_t*) {
  // HideMessage clears only messageShown, so the last text can still be read after the box is
  // gone.
  messageShown = true;
  messageText = text ? text : u"";
}

COrvoImage* LayoutTestFrame::LoadImageEx(const char16_t* path, int flags, int cx, int cy) {
  // Counted before any lookup, so cached and failed requests count too.
  ++skinLoads;
  if (skinMissing || !path) return nullptr;
  std::u16string p = path;
  int w = 0, h = 0;
  uint16_t colour = 0;
  if (p == u"\\LoadingImage.png") w = h = 16, colour = 0x07E0;
  else if (p == u"\\ErrorImage.png") w = h = 32, colour = 0xF800;
  else return nullptr;
  // With flag 16 the caller's size replaces the natural one. Size is part of the key: the loading
  // picture at 16x16 and at 10x16 are two entries.
  if (flags & 16) w = cx, h = cy;
  auto key = std::make_pair(p, std::make_pair(w, h));
  auto found = images_.find(key);
  if (found != images_.end()) return found->second;
  COrvoImage* image = SolidImage(w, h, colour);
  images_[key] = image;
  return image;
}

std::string LayoutTestFrame::Dump(const std::string& name) const {
  std::string folder = std::string(LECTORIA_BINARY_DIR) + "/test-dumps";
  host::MakeFolderTree(folder);
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string path = folder + "/" + (info ? std::string(info->test_suite_name()) + "." + info->name() + "-" : "") +
                     name + ".png";
  // Parameterised test names contain slashes, which would otherwise act as subfolders; the scan
  // starts after the folder's own separator.
  for (size_t i = folder.size() + 1; i < path.size(); ++i)
    if (path[i] == '/') path[i] = '_';
  return host::WritePng565(path, reinterpret_cast<const uint8_t*>(pixels.data()), width, height, width * 2) ? path
                                                                                                             : "";
}

// The caller owns the result. Size and font come before InitMetrics, which derives the line
// metrics from them: height 300 at font size 16 gives 24-pixel lines.
CRichTextLayout* MakeLayout(LayoutTestFrame& frame, int x, int y, int w, int h, int fs) {
  CRichTextLayout* layout = CRichTextLayout::CreateRichTextLayout(&frame, -1);
  layout->SetPosition(x, y);
  layout->SetSize(w, h);
  layout->SetFontPixels(fs);
  layout->InitMetrics();
  return layout;
}

// The run has 24 characters, so n = 28 gives it once plus its first four.
std::u16string Cjk(int n) {
  static const char16_t kRun[] = u"天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏";
  std::u16string s;
  for (int i = 0; i < n; ++i) s += kRun[i % 24];
  return s;
}

// Blue, unlike the green loading and red error pictures, so a pixel shows which was drawn. Names
// must be ASCII, as each byte becomes one UTF-16 unit.
std::u16string WritePicture(const std::string& deviceRoot, const std::string& name, int w, int h) {
  std::vector<uint16_t> px(static_cast<size_t>(w) * h, 0x001F);
  host::WritePng565(deviceRoot + "/" + name, reinterpret_cast<const uint8_t*>(px.data()), w, h, w * 2);
  std::u16string path = u"\\";
  for (char c : name) path += static_cast<char16_t>(c);
  return path;
}
