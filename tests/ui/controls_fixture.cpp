// The skinned frame of the control tests.
#include "controls_fixture.h"

#include <png.h>

#include <cstdio>

#include "host/messages.h"

namespace {

// The window procedure of the program as far as the controls see it: refresh ticks and copies,
// repaint is counted.
intptr_t SkinnedWindowProc(host::Window* window, uint32_t msg, host::WPARAM wParam, host::LPARAM) {
  // The constructor hands the frame to CreateWindow as the window's data; a message that finds no
  // frame there is answered with 0.
  SkinnedFrame* frame = static_cast<SkinnedFrame*>(host::GetWindowData(window));
  if (!frame) return 0;
  if (msg == EUiMsg_Refresh) {
    ++frame->refreshes;
    // With wParam 0 and the frame timer running, a refresh is only counted: the next WM_TIMER tick
    // draws and copies. Once the timer has stopped no tick would come, so the refresh has to draw
    // itself.
    if (wParam || frame->IsTimerStopped()) {
      frame->DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0);
      ++frame->copies;
    }
  } else if (msg == EUiMsg_Repaint) {
    ++frame->repaints;
  } else if (msg == host::WM_TIMER && wParam == EUiTimer_FrameTick) {
    frame->DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0);
    ++frame->copies;
  }
  return 0;
}

}  // namespace

SkinnedFrame::SkinnedFrame(int width, int height) : TestFrame(width, height) {
  // The inherited window goes before its pointer is overwritten; the new one routes messages to
  // SkinnedWindowProc.
  host::DestroyWindow(window);
  window = host::CreateWindow(SkinnedWindowProc, this);
  // Only the skins root of this screen size: the whole set is large.
  const char16_t *root = nullptr, *config = nullptr;
  CSkinManager::NamesForScreen(width, height, &root, &config);
  std::string name;
  // The first character of root is not part of the folder name. The cast to char suits ASCII names
  // only.
  for (const char16_t* p = root + 1; *p; ++p) name += static_cast<char>(*p);
  // Comes before CreateSkinManager, so that the manager finds the files in place. A missing source
  // folder throws here instead of clearing ok.
  fs::copy(fs::path(LECTORIA_BINARY_DIR) / "skins" / name, dev.data / name, fs::copy_options::recursive);
  skin.reset(CreateSkinManager(DataFolder(), this));
  SetSkin(skin.get());
  ok = Start() && skin != nullptr;
}

SkinnedFrame::~SkinnedFrame() {
  // The box goes while frame and skin still exist, and the frame lets go of the skin before the
  // manager is freed.
  delete box;
  SetSkin(nullptr);
  skin.reset();
}

COrvoImage* SkinnedFrame::LoadImage(const char16_t* path) { return skin ? skin->LoadImage(path, 0, 0, 0) : nullptr; }
COrvoImage* SkinnedFrame::LoadImageEx(const char16_t* path, int flags, int cx, int cy) {
  return skin ? skin->LoadImage(path, flags, cx, cy) : nullptr;
}
COrvoImage* SkinnedFrame::GetImageVariant(COrvoImage* image, int flags, int cx, int cy) {
  return skin ? skin->GetImageVariant(image, flags, cx, cy) : nullptr;
}

void SkinnedFrame::ShowMessageW(IDialogListener* listener, const char16_t* title, const char16_t* text,
                                const char16_t* left, const char16_t* right) {
  // Until MakeMessageBox has run the request is dropped and the listener hears nothing.
  if (box) box->ShowFor(listener, EMsgStyle_IconLeft, title, text, left, right);
}

void SkinnedFrame::ShowMessageExW(IDialogListener* listener, const char16_t* title, const char16_t* text,
                                  const char16_t* left, const char16_t* right) {
  if (box) box->ShowFor(listener, EMsgStyle_TextOnly, title, text, left, right);
}

void SkinnedFrame::HideMessage() {
  if (box) box->Dismiss();
}

int SkinnedFrame::IsMessageShown() { return box && box->IsVisible(); }

CMessageBox* SkinnedFrame::MakeMessageBox() {
  // A second call frees the earlier box, so pointers returned before become invalid; the frame
  // stays the owner.
  delete box;
  box = CreateMessageBox(this);
  if (!box) return nullptr;
  box->SetSoftKeyLabels(u"确定", u"取消");
  box->SetColors(0x353B3D, 0x353B3D, 0x353B3D);
  box->SetTextColors(0x353B3D);
  return box;
}

void SkinnedFrame::Clear(uint16_t colour) { std::fill(pixels.begin(), pixels.end(), colour); }

bool SkinnedFrame::WritePng(const std::string& file) const {
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports a later write error by jumping back to this setjmp, so such errors share the
  // cleanup of a failed setup.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, bitmap.width, bitmap.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(bitmap.width) * 3);
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      uint16_t p = Pixel(x, y);
      // Multiplying before dividing stretches 5 or 6 bits to the full byte: red 31 gives 255, red
      // 16 gives 4080 / 31 = 131.
      row[x * 3] = static_cast<uint8_t>(((p >> 11) & 0x1F) * 255 / 31);
      row[x * 3 + 1] = static_cast<uint8_t>(((p >> 5) & 0x3F) * 255 / 63);
      row[x * 3 + 2] = static_cast<uint8_t>((p & 0x1F) * 255 / 31);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
  return std::fclose(f) == 0;
}
