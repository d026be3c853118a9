// Where the harnesses that write files per run keep their private device root: memory-backed
// /dev/shm when the machine has it (a run then costs no disk writes), else /tmp.
#pragma once
#include <fcntl.h>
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

// Writes the run's input as a whole file with plain calls (no stream buffer to allocate and fill):
// the file lives for one run, so it needs neither a flush to disk nor a rename. False when it cannot.
inline bool WriteFuzzFile(const std::string& path, const void* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  bool ok = true;
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return close(fd) == 0 && ok;
}
