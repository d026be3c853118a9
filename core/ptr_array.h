// CPtrArray: the one growable array of the program, an ordered list of untyped pointers that grows
// by a fixed step. The owner picks the clearing operation that matches what the items are: objects
// with a virtual destructor, widgets, or plain records released without a destructor.
#pragma once
#include <cstddef>
#include <type_traits>

// Sets both words of a two-integer value (position, size, range) to 0.
inline void ZeroPair(int* pair) {
  if (pair) {
    pair[0] = 0;
    pair[1] = 0;
  }
}

struct CPtrArray {
  int m_nCount = 0;
  int m_nCapacity = 0;
  int m_nGrowBy = 5;
  void** m_ppData = nullptr;

  CPtrArray() = default;
  explicit CPtrArray(int growBy) : m_nGrowBy(growBy > 0 ? growBy : 1) {}
  // The array itself never frees its items: the owner calls the clearing operation that fits them.
  // The block is released here so that an owner that already emptied the array leaks nothing.
  ~CPtrArray() { FreeData(); }
  CPtrArray(const CPtrArray&) = delete;
  CPtrArray& operator=(const CPtrArray&) = delete;

  // Appends; on allocation failure the array is left exactly as it was. Returns 1 or 0.
  int Add(void* item);
  // Inserts before index (negative: first; beyond the count: appended). Returns 1 or 0.
  int InsertAt(void* item, int index);
  // Index of the first slot holding item, -1 when absent or when there is no block.
  int Find(const void* item) const;
  // Closes the gap at index; the item itself is untouched. Out-of-range indexes do nothing.
  void RemoveAt(int index);
  void Remove(const void* item);
  // Last item, removed; null when empty.
  void* Pop();
  // Item i, or null outside 0..count-1.
  void* GetAt(int index) const { return (index >= 0 && index < m_nCount && m_ppData) ? m_ppData[index] : nullptr; }
  int GetCount() const { return m_nCount; }

  // Frees the block without touching the items; count and capacity 0.
  void RemoveAll();
  // Frees the block only, for an owner that already dealt with the items. Count and capacity keep
  // their values; the block pointer is cleared so that a second release is harmless.
  void FreeData();

  // Objects with a virtual destructor: destroyed through it.
  template <class T>
  void DeleteAt(int index) {
    static_assert(std::has_virtual_destructor<T>::value, "DeleteAt needs items with a virtual destructor");
    if (index < 0 || index >= m_nCount || !m_ppData) return;
    T* item = static_cast<T*>(m_ppData[index]);
    RemoveAt(index);
    delete item;
  }
  template <class T>
  void DeleteAll() {
    static_assert(std::has_virtual_destructor<T>::value, "DeleteAll needs items with a virtual destructor");
    ClearWith([](void* p) { delete static_cast<T*>(p); });
  }
  // Same, then the block: the destructor of an owning array.
  template <class T>
  void Destroy() {
    DeleteAll<T>();
    FreeData();
  }

  // Lists of widgets: each item goes through the widget delete operation, a function
  // DeleteWidgetObject(W*) found next to the widget type (the frame may defer the actual delete
  // while an event is being dispatched).
  template <class W>
  void DeleteAllObjects() {
    ClearWith([](void* p) { DeleteWidgetObject(static_cast<W*>(p)); });
  }

  // Plain records: released without a destructor. Only trivially destructible types qualify, so a
  // class with members that own memory can never be released this way.
  template <class T>
  void FreeAt(int index) {
    static_assert(std::is_trivially_destructible<T>::value, "FreeAt is for plain records only");
    if (index < 0 || index >= m_nCount || !m_ppData) return;
    T* item = static_cast<T*>(m_ppData[index]);
    RemoveAt(index);
    delete item;
  }
  template <class T>
  void FreeAtIndex(int index) { FreeAt<T>(index); }
  template <class T>
  void FreeAll() {
    static_assert(std::is_trivially_destructible<T>::value, "FreeAll is for plain records only");
    ClearWith([](void* p) { delete static_cast<T*>(p); });
  }
  template <class T>
  void FreeAllItems() { FreeAll<T>(); }

  // Test hook: when set, block allocation asks it first and fails when it returns false.
  static bool (*s_pfnAllowAlloc)(size_t bytes);

 private:
  void** AllocBlock(int slots);
  // Calls release on every non-null item, then frees the block and resets count and capacity.
  template <class F>
  void ClearWith(F release) {
    if (m_ppData) {
      // Detach first: a destructor that looks at this array again sees it empty.
      void** data = m_ppData;
      int count = m_nCount;
      m_ppData = nullptr;
      m_nCount = 0;
      m_nCapacity = 0;
      for (int i = 0; i < count; ++i)
        if (data[i]) release(data[i]);
      FreeBlock(data);
    } else {
      m_nCount = 0;
      m_nCapacity = 0;
    }
  }
  static void FreeBlock(void** block);
};
