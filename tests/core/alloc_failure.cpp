// Replaces the non-throwing forms of operator new for the core test program. Memory still comes
// from the ordinary (throwing) operator new, so delete and the sanitizers see matching pairs.
#include "alloc_failure.h"

#include <atomic>
#include <new>

namespace {
std::atomic<bool> g_armed{false};
std::atomic<int> g_left{0};

bool ShouldFail() {
  if (!g_armed.load()) return false;
  return g_left.fetch_sub(1) <= 0;
}
}  // namespace

ScopedAllocFailure::ScopedAllocFailure(int succeedFirst) {
  g_left.store(succeedFirst);
  g_armed.store(true);
}

ScopedAllocFailure::~ScopedAllocFailure() { g_armed.store(false); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (ShouldFail()) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (ShouldFail()) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
