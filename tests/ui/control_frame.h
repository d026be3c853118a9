// A test frame standing for the application object of the controls: it owns the input-method bar
// (offered as an overlay), starts a pending field's editing on each tick, and sets distinctive
// palette colours so pixel probes can tell the parts of a control apart.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "gfx/orvo_image.h"

#include "ui/controls/input_method_bar.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/text_entry.h"
#include "ui_test_support.h"

class ControlFrame : public TestFrame {
 public:
  explicit ControlFrame(int width = 240, int height = 320) : TestFrame(width, height) {}
  ~ControlFrame() override {
    if (page && GetPageManager()) GetPageManager()->SetHomePage(nullptr, 1);
    delete page;
    if (UiGetImeBar() == bar) UiSetImeBar(nullptr);
    UiSetPendingInputField(nullptr);
    delete bar;
    for (auto& kv : images) COrvoImage::DeleteAImage(kv.second);
  }
  // Skin images of known sizes, solid in one colour: the controls take their sizes from them. The
  // path compares without regard to case, as skin paths do.
  void AddImage(const std::u16string& path, int w, int h, uint16_t colour = 0x7BEF) {
    COrvoImage* img = COrvoImage::CreateImage(w, h, 16);
    const int row = img->GetScanLineLength() / 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) reinterpret_cast<uint16_t*>(img->m_pData)[y * row + x] = colour;
    images[Lower(path)] = img;
  }
  COrvoImage* LoadImage(const char16_t* path) override {
    if (!path) return nullptr;
    auto it = images.find(Lower(path));
    return it == images.end() ? nullptr : it->second;
  }
  COrvoImage* LoadImageEx(const char16_t* path, int, int, int) override { return LoadImage(path); }
  static std::u16string Lower(std::u16string s) {
    for (auto& c : s)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return s;
  }
  std::map<std::u16string, COrvoImage*> images;
  // Starts the frame and makes the bar with the given input methods (the second current).
  bool StartWithBar(const std::vector<std::u16string>& methods = {u"拼音", u"笔画", u"键盘"}, int current = 1) {
    makeManager = [](CAppFrame* f) -> CPageManager* { return new CPageManager(f); };
    if (!Start()) return false;
    page = new RecordingPage(GetPageManager(), &log, "page");
    page->LoadSkin(this);
    page->SetSize(bitmap.width, bitmap.height);
    GetPageManager()->SetHomePage(page, 1);
    bar = CreateInputMethodBar(this);
    PalInputMethod** tail = bar->GetListHead();
    for (size_t i = 0; i < methods.size(); ++i) {
      PalInputMethod* m = new PalInputMethod{};
      for (size_t k = 0; k < methods[i].size() && k < 259; ++k) m->szName[k] = methods[i][k];
      m->clsid[0] = static_cast<uint8_t>(i + 1);
      *tail = m;
      tail = &m->pNext;
    }
    *bar->GetCurrentIndexRef() = current;
    bar->SelectByIndex(0);
    UiSetImeBar(bar);
    return true;
  }
  void OnTick() override { UiResumePendingInput(); }
  int CollectOverlays(CPtrArray* list) override {
    TestFrame::CollectOverlays(list);
    return UiCollectImeBar(list);
  }
  void Tick() { DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0); }
  void Tap(int x, int y) {
    DispatchEvent(EFrame_PenDown, x, y);
    DispatchEvent(EFrame_PenUp, x, y);
  }
  // Colours 0x00BBGGRR as GDI reads them; their RGB565 forms for probes.
  static uint16_t Gdi565(uint32_t bgr) {
    uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  }
  static uint16_t Rgb565(uint32_t rgb) {
    uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  }
  void SetDistinctPalette() {
    for (int i = 0; i < 165; ++i) SetPaletteColor(i, 0x010101u * static_cast<uint32_t>(i));
  }
  CInputMethodBar* bar = nullptr;
  RecordingPage* page = nullptr;
  EventLog log;
};
