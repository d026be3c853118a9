// Lectoria's entry point: starts the host, opens the screen (white until something draws), and runs the
// message loop until the program is closed.
#include <cstdio>
#include <string>

#include "host/display.h"
#include "host/messages.h"
#include "host/queue.h"
#include "host/runtime.h"

namespace {

intptr_t MainWindowProc(host::Window* window, uint32_t msg, host::WPARAM wParam, host::LPARAM lParam) {
  switch (msg) {
    case host::WM_DESTROY:
      host::PostQuitMessage(0);
      return 0;
    case host::WM_PAINT:
    case host::WM_TIMER:
      host::PresentBackBuffer();
      return 0;
    default:
      return host::DefWindowProc(window, msg, wParam, lParam);
  }
}

}  // namespace

int main() {
  host::HostConfig config;
  std::string error;
  if (!host::StartHost(&config, &error)) {
    fprintf(stderr, "lectoria: %s\n", error.c_str());
    return 2;
  }
  host::Window* window = host::CreateWindow(MainWindowProc);
  host::SingleInstance instance;
  if (!host::ClaimSingleInstance(config, window, u"", &instance)) return 0;
  if (!host::OpenDisplay(config.width, config.height, config.zoom, config.headless, window, &error)) {
    fprintf(stderr, "lectoria: %s\n", error.c_str());
    return 2;
  }
  host::PresentBackBuffer();
  int code = host::RunHostLoop(config, &error);
  if (!error.empty()) fprintf(stderr, "lectoria: %s\n", error.c_str());
  host::CloseDisplay();
  host::DestroyWindow(window);
  return code;
}
