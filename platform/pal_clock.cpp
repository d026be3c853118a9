// The wall clock of the platform layer: local date and time for the program, and "now" for file
// ages. Tests install a fixed clock.
#include <time.h>

#include <atomic>
#include <chrono>

#include "platform/pal.h"
#include "platform/pal_internal.h"

namespace {

std::atomic<int64_t (*)()> g_wallClock{nullptr};

}  // namespace

namespace pal_internal {

int64_t WallClockMs() {
  if (auto clock = g_wallClock.load()) return clock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace pal_internal

void PalSetWallClock(int64_t (*nowMs)()) { g_wallClock.store(nowMs); }

void PalGetCurrentTime(PalSystemTime* out) {
  if (!out) return;
  int64_t ms = pal_internal::WallClockMs();
  time_t seconds = static_cast<time_t>(ms / 1000);
  struct tm local;
  if (!localtime_r(&seconds, &local)) return;
  out->wYear = static_cast<uint16_t>(local.tm_year + 1900);
  out->wMonth = static_cast<uint16_t>(local.tm_mon + 1);
  out->wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
  out->wDay = static_cast<uint16_t>(local.tm_mday);
  out->wHour = static_cast<uint16_t>(local.tm_hour);
  out->wMinute = static_cast<uint16_t>(local.tm_min);
  out->wSecond = static_cast<uint16_t>(local.tm_sec);
  out->wMilliseconds = static_cast<uint16_t>(ms % 1000);
}
