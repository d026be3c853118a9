// Notification LED stand-in: states kept in memory, switched from the UI thread.
#include "host/notify_led.h"

#include <atomic>

namespace host {

namespace {
// Keeps an on/off flag and a switch-on counter per LED in atomics, without touching any device.
// NotifyLedSet changes both, the queries answer off or 0 for an LED out of range, and
// ResetNotifyLeds clears them.
std::atomic<bool> g_on[kNotifyLedCount];
std::atomic<int> g_onCount[kNotifyLedCount];
}  // namespace

bool NotifyLedCount(int* count) {
  if (!count) return false;
  *count = kNotifyLedCount;
  return true;
}

bool NotifyLedSet(int led, bool on) {
  if (led < 0 || led >= kNotifyLedCount) return false;
  // Counts only changes from off to on: on, on, off, on gives 2.
  if (on && !g_on[led].load()) g_onCount[led].fetch_add(1);
  g_on[led].store(on);
  return true;
}

bool NotifyLedIsOn(int led) { return led >= 0 && led < kNotifyLedCount && g_on[led].load(); }

int NotifyLedOnCount(int led) { return led >= 0 && led < kNotifyLedCount ? g_onCount[led].load() : 0; }

void ResetNotifyLeds() {
  for (int i = 0; i < kNotifyLedCount; ++i) {
    g_on[i].store(false);
    g_onCount[i].store(0);
  }
}

}  // namespace host
