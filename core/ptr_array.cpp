// CPtrArray: growth by a fixed step into a new zero-filled block, order-keeping removal, and the
// operations that release the block.
#include "core/ptr_array.h"

#include <cstdlib>
#include <cstring>
#include <limits>

// Keeps an ordered list of pointers in one zeroed block, which moves to a larger one when an
// insertion finds it full. Appending is an insertion at the count; removal by value or from the
// end goes through RemoveAt, which closes the gap. The items themselves are not read or freed
// here. A null block means an empty list whatever the count says, so the methods test it before
// indexing.
bool (*CPtrArray::s_pfnAllowAlloc)(size_t bytes) = nullptr;

void** CPtrArray::AllocBlock(int slots) {
  if (slots <= 0) return nullptr;
  size_t bytes = static_cast<size_t>(slots) * sizeof(void*);
  if (s_pfnAllowAlloc && !s_pfnAllowAlloc(bytes)) return nullptr;
  return static_cast<void**>(std::calloc(static_cast<size_t>(slots), sizeof(void*)));
}

void CPtrArray::FreeBlock(void** block) { std::free(block); }

int CPtrArray::Add(void* item) { return InsertAt(item, m_nCount); }

int CPtrArray::InsertAt(void* item, int index) {
  if (!m_ppData) m_nCount = 0;  // a released block leaves nothing to keep
  if (index < 0) index = 0;
  if (index > m_nCount) index = m_nCount;
  int step = m_nGrowBy > 0 ? m_nGrowBy : 1;
  if (m_nCount == std::numeric_limits<int>::max()) return 0;
  int newCount = m_nCount + 1;

  // After FreeData the old capacity still stands and is allocated again if it suffices. Otherwise
  // it grows by one step: with step 5, a full list of 5 moves to 10 slots.
  if (newCount > m_nCapacity || !m_ppData) {
    int newCapacity = m_nCapacity;
    if (newCount > m_nCapacity) {
      if (m_nCapacity > std::numeric_limits<int>::max() - step) return 0;
      newCapacity = m_nCapacity + step;
    }
    void** block = AllocBlock(newCapacity);
    if (!block) return 0;
    if (m_ppData) {
      // The two parts are copied around the open slot, and the fields change only once the
      // allocation has succeeded.
      if (index > 0) std::memcpy(block, m_ppData, static_cast<size_t>(index) * sizeof(void*));
      if (m_nCount > index)
        std::memcpy(block + index + 1, m_ppData + index, static_cast<size_t>(m_nCount - index) * sizeof(void*));
      FreeBlock(m_ppData);
    }
    block[index] = item;
    m_ppData = block;
    m_nCapacity = newCapacity;
    m_nCount = newCount;
    return 1;
  }
  if (m_nCount > index)
    std::memmove(m_ppData + index + 1, m_ppData + index, static_cast<size_t>(m_nCount - index) * sizeof(void*));
  m_ppData[index] = item;
  m_nCount = newCount;
  return 1;
}

int CPtrArray::Find(const void* item) const {
  if (!m_ppData) return -1;
  for (int i = 0; i < m_nCount; ++i)
    if (m_ppData[i] == item) return i;
  return -1;
}

void CPtrArray::RemoveAt(int index) {
  if (!m_ppData || index < 0 || index >= m_nCount) return;
  if (index < m_nCount - 1)
    std::memmove(m_ppData + index, m_ppData + index + 1, static_cast<size_t>(m_nCount - 1 - index) * sizeof(void*));
  m_ppData[m_nCount - 1] = nullptr;
  --m_nCount;
}

// An absent item gives -1, which RemoveAt ignores; of duplicates only the first goes.
void CPtrArray::Remove(const void* item) { RemoveAt(Find(item)); }

void* CPtrArray::Pop() {
  if (!m_ppData || m_nCount <= 0) return nullptr;
  void* item = m_ppData[m_nCount - 1];
  RemoveAt(m_nCount - 1);
  return item;
}

void CPtrArray::RemoveAll() {
  FreeBlock(m_ppData);
  m_ppData = nullptr;
  m_nCount = 0;
  m_nCapacity = 0;
}

void CPtrArray::FreeData() {
  FreeBlock(m_ppData);
  m_ppData = nullptr;
}
