// The pooled storage of long replies' records: blocks that grow with the list, the large ones kept
// by the thread for its next reply.
#include "portal/reply_pool.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/pal.h"

struct CReplyPool::Block {
  Block* next;
  bool large;  // a large block (kept by the thread when freed), else one from the heap
};

namespace {

const size_t kAlign = alignof(std::max_align_t) > 16 ? 16 : alignof(std::max_align_t);
const size_t kFirstBytes = 4 * 1024;
const size_t kLargeBytes = PAL_LARGE_BLOCK_ALIGN;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// Large blocks freed by this thread: a long list's worth as they are, some more resting (the system
// may take their pages back when it runs short).
const int kKeptLarge = 16;
const int kRestingLarge = 32;
struct KeptLargeBlocks {
  void* kept[kKeptLarge];
  int keptCount = 0;
  void* resting[kRestingLarge];
  int restingCount = 0;
  ~KeptLargeBlocks() {
    while (keptCount > 0) PalFreeLargeBlock(kept[--keptCount], kLargeBytes);
    while (restingCount > 0) PalFreeLargeBlock(resting[--restingCount], kLargeBytes);
  }
};
thread_local KeptLargeBlocks t_large;

void* TakeLarge() {
  if (t_large.keptCount > 0) return t_large.kept[--t_large.keptCount];
  if (t_large.restingCount > 0) return t_large.resting[--t_large.restingCount];
  return PalAllocLargeBlock(kLargeBytes);
}

void GiveLarge(void* block) {
  if (t_large.keptCount < kKeptLarge) {
    t_large.kept[t_large.keptCount++] = block;
  } else if (t_large.restingCount < kRestingLarge) {
    PalRestLargeBlock(block, kLargeBytes);
    t_large.resting[t_large.restingCount++] = block;
  } else {
    PalFreeLargeBlock(block, kLargeBytes);
  }
}

}  // namespace

CReplyPool* CReplyPool::Create(size_t bytes) {
  CReplyPool* pool = new (std::nothrow) CReplyPool;
  if (!pool) return nullptr;
  pool->m_nNextBytes = bytes < kFirstBytes ? kFirstBytes : bytes;
  return pool;
}

void CReplyPool::Free(CReplyPool* pool) {
  if (!pool) return;
  for (Block* b = pool->m_pBlocks; b;) {
    Block* next = b->next;
    if (b->large) {
      GiveLarge(b);
    } else {
      ::operator delete(b);
    }
    b = next;
  }
  delete pool;
}

bool CReplyPool::Grow(size_t bytes) {
  const size_t header = RoundUp(sizeof(Block), kAlign);
  size_t size = m_nNextBytes;
  if (size < header + bytes) size = header + bytes;
  // From half a large block on, every block is a large one: a list that long goes on growing.
  Block* b = nullptr;
  bool large = false;
  if (size >= kLargeBytes / 2 && header + bytes <= kLargeBytes) {
    b = static_cast<Block*>(TakeLarge());
    if (b) size = kLargeBytes, large = true;
  }
  if (!b) {
    b = static_cast<Block*>(::operator new(size, std::nothrow));
    if (!b) return false;
  }
  b->next = m_pBlocks;
  b->large = large;
  m_pBlocks = b;
  m_pFront = reinterpret_cast<char*>(b) + header;
  m_pBack = reinterpret_cast<char*>(b) + size;
  m_nNextBytes = size >= kLargeBytes / 2 ? kLargeBytes : size * 2;
  return true;
}

void* CReplyPool::Take(size_t bytes) {
  bytes = RoundUp(bytes ? bytes : 1, kAlign);
  if (static_cast<size_t>(m_pBack - m_pFront) < bytes && !Grow(bytes)) return nullptr;
  void* at = m_pFront;
  m_pFront += bytes;
  std::memset(at, 0, bytes);
  return at;
}

char16_t* CReplyPool::CopyText(const char16_t* text) {
  if (!text) return nullptr;
  const size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
  if (static_cast<size_t>(m_pBack - m_pFront) < bytes && !Grow(bytes)) return nullptr;
  m_pBack -= bytes;
  std::memcpy(m_pBack, text, bytes);
  return reinterpret_cast<char16_t*>(m_pBack);
}

int CReplyPool::KeptBlocksForTest() { return t_large.keptCount + t_large.restingCount; }
