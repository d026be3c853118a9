// The back buffer and its presenters: an SDL window with an RGB565 streaming texture, or the
// headless keeper of the last presented frame. SDL events are translated in the message loop's wait.
#include "host/display.h"

#include <cstring>
#include <mutex>

#include "host/edit_view.h"
#include "host/input.h"
#include "host/messages.h"
#include "host/sdl_library.h"
#include "host/text.h"

extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace host {

namespace {

struct DisplayState {
  bool open = false;
  bool headless = true;
  int width = 0, height = 0, zoom = 1;
  std::vector<uint8_t> pixels;
  HostBitmap back;
  std::vector<uint16_t> lastFrame;
  uint64_t presents = 0;
  InputTranslator input;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  const SdlLibrary* sdl = nullptr;  // opened with the first window
  uint32_t wakeEvent = 0;
};

DisplayState g;

void HandleSdlEvent(const SDL_Event& e) {
  InputTranslator& in = g.input;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      in.Key(e.type == SDL_KEYDOWN, e.key.keysym.sym, e.key.keysym.scancode, (e.key.keysym.mod & KMOD_SHIFT) != 0,
             e.key.repeat != 0, (e.key.keysym.mod & KMOD_CTRL) != 0);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) in.PenDown(e.button.x, e.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) in.PenUp(e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION:
      in.PenMove(e.motion.x, e.motion.y);
      break;
    case SDL_TEXTINPUT:
      QueueTextInput(in.target(), Utf8ToUtf16(std::string(e.text.text)));
      break;
    case SDL_TEXTEDITING: {
      // The cursor comes in characters; the edit box counts UTF-16 units.
      std::u16string text = Utf8ToUtf16(std::string(e.edit.text));
      int cursor = 0;
      for (int chars = 0; cursor < static_cast<int>(text.size()) && chars < e.edit.start; ++chars)
        cursor += (text[static_cast<size_t>(cursor)] >= 0xD800 && text[static_cast<size_t>(cursor)] < 0xDC00) ? 2 : 1;
      QueueTextComposition(in.target(), text, cursor);
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) in.Focus(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.Focus(false);
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) in.Exposed();
      break;
    case SDL_QUIT:  // the close button, or an interrupt signal
      in.CloseRequested();
      break;
    default:
      break;
  }
}

void Pump(uint32_t timeoutMs) {
  SDL_Event e;
  bool got;
  {
      got = g.sdl->WaitEventTimeout(&e, static_cast<int>(timeoutMs));
  }
  if (!got) return;
  HandleSdlEvent(e);
  while (g.sdl->PollEvent(&e)) HandleSdlEvent(e);
}

void Wake() {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = g.wakeEvent;
  g.sdl->PushEvent(&e);
}

bool OpenSdl(std::string* error) {
  // Starting the video system connects to the session bus, whose library keeps a block for the life
  // of the process by design; a leak checker, when present, is told not to count it.
  g.sdl = Sdl(error);
  if (!g.sdl) return false;
  if (__lsan_disable) __lsan_disable();
  int started = g.sdl->InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (__lsan_enable) __lsan_enable();
  if (started != 0) {
    if (error) *error = std::string("cannot start the display: ") + g.sdl->GetError();
    return false;
  }
  g.sdl->SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  g.window = g.sdl->CreateWindow("\xE6\x8E\x8C\xE4\xB8\x8A\xE4\xB9\xA6\xE8\x8B\x91", SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, g.width * g.zoom, g.height * g.zoom, 0);
  // The software renderer: a 16-bit frame scaled by a whole number needs no graphics driver.
  if (g.window) g.renderer = g.sdl->CreateRenderer(g.window, -1, SDL_RENDERER_SOFTWARE);
  if (g.renderer) {
    g.sdl->RenderSetLogicalSize(g.renderer, g.width, g.height);
    g.sdl->RenderSetIntegerScale(g.renderer, SDL_TRUE);
    g.texture = g.sdl->CreateTexture(g.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, g.width, g.height);
  }
  if (!g.texture) {
    if (error) *error = std::string("cannot open the window: ") + g.sdl->GetError();
    return false;
  }
  g.sdl->StopTextInput();
  g.wakeEvent = g.sdl->RegisterEvents(1);
  SetEventPump(Pump, g.wakeEvent != static_cast<uint32_t>(-1) ? Wake : nullptr);
  return true;
}

}  // namespace

bool OpenDisplay(int width, int height, int zoom, bool headless, Window* target, std::string* error) {
  CloseDisplay();
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || zoom < 1 || zoom > 8) {
    if (error) *error = "bad screen size or zoom";
    return false;
  }
  g.width = width;
  g.height = height;
  g.zoom = zoom;
  g.headless = headless;
  int stride = Stride565(width);
  // White, as the phone's back buffer starts.
  g.pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0xFF);
  g.back = HostBitmap{g.pixels.data(), width, height, 16, stride};
  g.lastFrame.clear();
  g.presents = 0;
  // The window's renderer has the screen as its logical size, so SDL already reports mouse
  // positions in screen pixels: the translator must not divide them by the zoom again.
  g.input.Configure(target, width, height, 1);
  if (!headless && !OpenSdl(error)) {
    CloseDisplay();
    return false;
  }
  g.open = true;
  return true;
}

void CloseDisplay() {
  if (g.texture) g.sdl->DestroyTexture(g.texture);
  if (g.renderer) g.sdl->DestroyRenderer(g.renderer);
  if (g.window) g.sdl->DestroyWindow(g.window);
  if (!g.headless) {
    SetEventPump(nullptr, nullptr);
    // SDL's video system stays up until the process ends: shutting it down would unload the system
    // libraries it opened (display, session bus) while they still hold blocks of their own.
  }
  g.texture = nullptr;
  g.renderer = nullptr;
  g.window = nullptr;
  g.open = false;
  g.headless = true;
  g.pixels.clear();
  g.pixels.shrink_to_fit();
  g.back = HostBitmap{};
  g.lastFrame.clear();
}

bool IsDisplayOpen() { return g.open; }
bool IsDisplayHeadless() { return g.headless; }
HostBitmap* GetBackBuffer() { return g.open ? &g.back : nullptr; }

bool PresentBackBuffer() {
  if (!g.open) return false;
  g.lastFrame.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
  for (int y = 0; y < g.height; ++y) {
    std::memcpy(&g.lastFrame[static_cast<size_t>(y) * static_cast<size_t>(g.width)],
                g.back.bits + static_cast<size_t>(y) * static_cast<size_t>(g.back.strideBytes),
                static_cast<size_t>(g.width) * 2);
  }
  // Edit boxes lie over the program's drawing: they go onto the presented copy only.
  HostBitmap frame{reinterpret_cast<uint8_t*>(g.lastFrame.data()), g.width, g.height, 16, g.width * 2};
  PaintEditViews(frame);
  ++g.presents;
  if (g.texture) {
    g.sdl->UpdateTexture(g.texture, nullptr, g.lastFrame.data(), g.width * 2);
    g.sdl->RenderClear(g.renderer);
    g.sdl->RenderCopy(g.renderer, g.texture, nullptr, nullptr);
    g.sdl->RenderPresent(g.renderer);
  }
  return true;
}

uint64_t PresentCount() { return g.presents; }
const std::vector<uint16_t>& LastPresentedFrame() { return g.lastFrame; }

bool WriteLastFramePng(const std::string& path) {
  if (g.lastFrame.empty()) return false;
  return WritePng565(path, reinterpret_cast<const uint8_t*>(g.lastFrame.data()), g.width, g.height, g.width * 2);
}

bool WriteBackBufferPng(const std::string& path) {
  if (!g.open) return false;
  return WritePng565(path, g.back.bits, g.width, g.height, g.back.strideBytes);
}

void RaiseDisplayWindow() {
  if (g.window) {
    g.sdl->ShowWindow(g.window);
    g.sdl->RaiseWindow(g.window);
  }
}

intptr_t DefWindowProc(Window*, uint32_t msg, WPARAM, LPARAM) {
  if (msg == WM_HOST_RAISE) RaiseDisplayWindow();
  return 0;
}

InputTranslator& DisplayInput() { return g.input; }

void SetDisplayTarget(Window* target) { g.input.Configure(target, g.width, g.height, 1); }

void SetTextInputRect(int left, int top, int right, int bottom) {
  if (!g.window) return;
  SDL_Rect r{left * g.zoom, top * g.zoom, (right - left) * g.zoom, (bottom - top) * g.zoom};
  g.sdl->SetTextInputRect(&r);
}

void SetTextInputActive(bool active) {
  if (!g.window) return;
  if (active) {
    g.sdl->StartTextInput();
  } else {
    g.sdl->StopTextInput();
  }
}

}  // namespace host
