// Pooled storage of the items and texts of one reply's long list. A comment page or a catalogue list
// of a hundred thousand items would otherwise make half a million small allocations, whose fresh
// 4 KB pages the first long list a user opens faults in one by one. A pool carves its items from the
// front of a block and its texts from the back, and is freed whole by the record that owns it: its
// items and texts are never freed one by one (nor with delete[]). Blocks grow with the list; from
// 2 MB on they are large blocks, and the thread keeps a few of those for its next long reply, as
// the XML chunks are kept.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

class CReplyPool {
 public:
  // A pool whose first block holds about `bytes` (the reader's estimate of the list); null when out
  // of memory.
  static CReplyPool* Create(size_t bytes);
  // Gives every block back; null does nothing.
  static void Free(CReplyPool* pool);

  // A zeroed block of bytes aligned for any item of the records; null when out of memory.
  void* Take(size_t bytes);
  // A copy of a zero-terminated text in the pool; null for a null text or when out of memory.
  char16_t* CopyText(const char16_t* text);

  // Blocks this thread keeps for its next pool (for tests).
  static int KeptBlocksForTest();

 private:
  struct Block;
  CReplyPool() = default;
  ~CReplyPool() = default;
  // Makes room for at least bytes in a new block; false when out of memory.
  bool Grow(size_t bytes);

  Block* m_pBlocks = nullptr;
  char* m_pFront = nullptr;  // where the next item goes
  char* m_pBack = nullptr;   // the end of the free room (texts are carved below it)
  size_t m_nNextBytes = 0;   // size of the next block
};

// Allocates a zeroed item in the pool (on the heap when pool is null, as AppendNewItem does) and
// appends it; null (nothing appended) when memory runs out.
template <class T, class List>
T* AppendPooledItem(List* list, CReplyPool* pool) {
  static_assert(std::is_trivially_destructible<T>::value, "a pool frees its items without destroying them");
  if (!pool) {
    T* item = new (std::nothrow) T{};
    if (item && !list->Add(item)) {
      delete item;
      return nullptr;
    }
    return item;
  }
  void* at = pool->Take(sizeof(T));
  if (!at) return nullptr;
  T* item = ::new (at) T{};
  return list->Add(item) ? item : nullptr;  // a pooled item is freed with its pool
}
