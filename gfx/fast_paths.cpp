// The fast-path switch and the processor check behind the vector rows.
#include "gfx/fast_paths.h"

#include <atomic>

#include "host/fast_path_ceiling.h"

namespace glintor {

namespace {
// Holds two process-wide flags, read with relaxed order because they guard no other data. Each
// query combines them with the ceiling from the environment, which neither flag can lift.
std::atomic<bool> g_fastPaths{true};
std::atomic<bool> g_sse2Only{false};
}  // namespace

void SetFastPathsForTest(bool on) { g_fastPaths.store(on, std::memory_order_relaxed); }

bool FastPathsOn() {
  return g_fastPaths.load(std::memory_order_relaxed) && host::FastPathCeilingFromEnvironment() >= host::kPathsSse2;
}

void LimitToSse2ForTest(bool on) { g_sse2Only.store(on, std::memory_order_relaxed); }

bool HasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  // Worked out on the first call and kept, so later only the SSE2 limit can change the answer.
  static const bool has =
      __builtin_cpu_supports("avx2") && host::FastPathCeilingFromEnvironment() >= host::kPathsAvx2;
  return has && !g_sse2Only.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

}  // namespace glintor
