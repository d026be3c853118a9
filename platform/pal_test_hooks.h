// What the platform layer records of the requests it cannot or must not carry out (starting
// programs), for tests and diagnostics.
#pragma once
#include <string>
#include <vector>

struct PalLaunchRecord {
  std::u16string document;
  std::u16string program;
  int background;
  int started;  // 1 when a player was started on the document
};

// Launch requests since the last call, oldest first.
std::vector<PalLaunchRecord> PalTakeLaunchRecords();
// 1 while a player started by PalLaunch is running.
int PalIsPlayerRunning();
