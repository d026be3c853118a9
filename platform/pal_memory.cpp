// Large blocks of the platform layer: anonymous mappings aligned to 2 MB and offered large pages.
#include <sys/mman.h>

#include <cstdint>

#include "platform/pal.h"

void* PalAllocLargeBlock(size_t bytes) {
  if (bytes == 0 || bytes % PAL_LARGE_BLOCK_ALIGN != 0) return nullptr;
  // Map one alignment more than asked, then unmap the unaligned head and the tail.
  size_t span = bytes + PAL_LARGE_BLOCK_ALIGN;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = (start + PAL_LARGE_BLOCK_ALIGN - 1) & ~(static_cast<uintptr_t>(PAL_LARGE_BLOCK_ALIGN) - 1);
  if (aligned > start) munmap(raw, aligned - start);
  uintptr_t end = aligned + bytes;
  if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
#if defined(MADV_HUGEPAGE)
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);  // a hint: small pages work too
#endif
  return reinterpret_cast<void*>(aligned);
}

void PalFreeLargeBlock(void* block, size_t bytes) {
  if (block) munmap(block, bytes);
}

void PalRestLargeBlock(void* block, size_t bytes) {
  if (!block) return;
#if defined(MADV_FREE)
  madvise(block, bytes, MADV_FREE);
#else
  (void)bytes;
#endif
}
