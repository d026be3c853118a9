// Where the harnesses that write files per run keep their private device root: memory-backed
// /dev/shm when the machine has it (a run then costs no disk writes), else /tmp.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <string>

// A fresh folder named after the harness; aborts when none can be made.
inline std::string MakeFuzzRoot(const char* name) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/lectoria-" + name + "-XXXXXX";
  if (!mkdtemp(&pattern[0])) std::abort();
  return pattern;
}
