// The host's start-up sequence and main loop.
#include "host/runtime.h"

#include <signal.h>
#include <sys/stat.h>

#include <vector>

#include "host/display.h"
#include "host/event_script.h"
#include "host/input.h"
#include "host/messages.h"
#include "host/paths.h"
#include "host/text.h"

namespace host {

namespace {

// Filled by StartHost and played by RunHostLoop; it stays empty unless the run is headless with a
// script.
std::vector<ScriptStep> g_script;

// Runs in signal context, where only async-signal-safe work is allowed, so it just passes the
// request on.
void OnTerminate(int) { RequestQuitFromSignal(); }

}  // namespace

bool StartHost(HostConfig* config, std::string* error) {
  if (!LoadHostConfig(config, error)) return false;
  // Must come before the device root is created: the mask strips group and other bits, so a file
  // asked for as 0666 becomes 0600.
  umask(077);
  // Writing to a closed pipe or socket then fails with EPIPE and no longer ends the process.
  signal(SIGPIPE, SIG_IGN);
  if (!EnsureDeviceRoot()) {
    if (error) *error = "cannot create the device root " + config->deviceRoot;
    return false;
  }
  g_script.clear();
  if (config->headless && !config->script.empty()) {
    std::string why;
    if (!LoadEventScript(config->script, config->width, config->height, &g_script, &why)) {
      if (error) *error = config->script + ": " + why;
      return false;
    }
    UseVirtualClock();
  } else {
    UseRealClock();
  }
  return true;
}

bool ClaimSingleInstance(const HostConfig& config, Window* mainWindow, const std::u16string& commandLine,
                         SingleInstance* instance) {
  if (config.headless) return true;
  std::string folder, error;
  // Without a data folder there is nowhere to keep a lock, so the program runs as though it were
  // first.
  if (!MapPath(kDataFolder, &folder)) return true;
  switch (instance->Acquire(folder, mainWindow, &error)) {
    case InstanceRole::kSecond:
      // The result is ignored: this start ends whether or not the delivery worked.
      instance->SendCommandLine(commandLine);  // an empty one still brings the first forward
      return false;
    case InstanceRole::kFailed:  // no lock possible: run anyway
    case InstanceRole::kFirst:
      return true;
  }
  return true;
}

int RunHostLoop(const HostConfig& config, std::string* error) {
  if (config.headless && !config.script.empty()) {
    int code = 0;
    if (!RunEventScript(g_script, config.shots, &code, error)) {
      if (error) *error = config.script + ": " + *error;
      return 1;
    }
    // The script may end without a quit. The window is then asked to close, and 0 is posted only
    // if the program still has not quit.
    if (!IsQuitPosted(&code)) {
      DisplayInput().CloseRequested();
      DrainMessages();
      if (!IsQuitPosted(&code)) PostQuitMessage(0);
    }
    // Let the program see its quit through the loop's usual end.
    Message m;
    while (PeekMessage(&m, true) && m.msg != WM_QUIT) DispatchMessage(m);
    return code;
  }
  if (config.headless) {
    // With sa_flags left at 0 there is no SA_RESTART, so a signal can make a blocking call return
    // EINTR.
    struct sigaction sa = {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
  }
  return RunMessageLoop();
}

}  // namespace host
