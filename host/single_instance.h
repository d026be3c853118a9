// One running program per data folder: the first start holds a lock file and listens on a Unix socket
// beside it; a later start hands its command line over (UTF-16, two bytes per character, no
// terminator) and quits. The first one then brings its window forward; the data itself is not acted on.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "host/queue.h"

namespace host {

enum class InstanceRole { kFirst, kSecond, kFailed };

class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes "<folder>/.lock" (the folder is created 0700 when missing). The first instance starts
  // listening on "<folder>/.socket"; each hand-over then posts WM_HOST_RAISE to target.
  InstanceRole Acquire(const std::string& folder, Window* target, std::string* error);
  // Second instance: sends the command line to the first. False when it could not be delivered.
  bool SendCommandLine(const std::u16string& commandLine);

  // First instance: hand-overs received so far and the bytes of the last one (kept for inspection
  // only; at most 64 KiB are read).
  int handovers() const { return handovers_.load(); }
  std::string lastHandover() const;

 private:
  void Listen();
  void Release();

  std::string folder_;
  Window* target_ = nullptr;
  int lockFd_ = -1;
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::thread listener_;
  std::atomic<int> handovers_{0};
  mutable std::mutex mutex_;
  std::string last_;
};

}  // namespace host
