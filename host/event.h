// Auto-reset event: Set wakes one waiter (or the next one to wait) and the event resets itself.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace host {

class AutoResetEvent {
 public:
  void Set();
  // Waits until set; timeoutMs 0 waits without limit. True when the event was set (and is now reset).
  bool Wait(uint32_t timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool signalled_ = false;
};

}  // namespace host
