// Start-up and main loop of the host, for the program's entry: settings, the private device root, the
// clock, the single-instance rule, and the loop that runs until the program quits (the SDL window's
// loop, a headless event script on the virtual clock, or a headless run until SIGTERM).
#pragma once
#include <string>

#include "host/config.h"
#include "host/queue.h"
#include "host/single_instance.h"

namespace host {

// Reads the settings, makes files private (umask 077), creates the device root, and chooses the clock:
// virtual for a headless run with a script (the script is read and checked here, so a bad line fails
// before anything starts), real otherwise. False with a message for the user.
bool StartHost(HostConfig* config, std::string* error);

// Windowed runs keep one instance per data folder: false when another instance already runs (the
// command line has then been handed to it and this start should end with 0). Headless runs share
// nothing and always get true.
bool ClaimSingleInstance(const HostConfig& config, Window* mainWindow, const std::u16string& commandLine,
                         SingleInstance* instance);

// Runs until the program quits and returns its exit code. With a script: runs it; a step that fails
// gives 1 and the message; a script that ends without `quit` closes the program as `quit` does.
// Headless without a script: the real clock, until SIGTERM or SIGINT.
int RunHostLoop(const HostConfig& config, std::string* error);

}  // namespace host
