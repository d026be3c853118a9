// Pointer array: growth by step, insertion positions, removal, and the three clearing families.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/ptr_array.h"

namespace {

// Checks CPtrArray through its fields as well as its methods, since count, capacity and block
// address show when it reallocates. Outside the clearing test the items are small integers cast to
// pointers, compared but never dereferenced, so only the array's own block has to be released. The
// clearing test stores heap objects and counts their destruction in two globals, which it resets
// before use.
int* P(intptr_t v) { return reinterpret_cast<int*>(v); }

struct Counted {
  static int destroyed;
  virtual ~Counted() { ++destroyed; }
};
int Counted::destroyed = 0;

struct Widgetish {
  virtual ~Widgetish() = default;
  int id = 0;
};
int g_widgetDeletes = 0;

// The widget delete operation that DeleteAllObjects finds next to this item type.
void DeleteWidgetObject(Widgetish* w) {
  ++g_widgetDeletes;
  delete w;
}

struct PlainRecord {
  int a;
  char name[8];
};

}  // namespace

TEST(PtrArray, GrowsByStepKeepingOrder) {
  CPtrArray a(5);
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(a.Add(P(i)), 1);
  EXPECT_EQ(a.m_nCapacity, 5);
  // Kept to show that growth moves the items to another block, so a saved m_ppData does not
  // survive an Add that grows the array.
  void** first = a.m_ppData;
  ASSERT_EQ(a.Add(P(6)), 1);
  EXPECT_EQ(a.m_nCapacity, 10);
  EXPECT_NE(a.m_ppData, first);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a.GetAt(i), P(i + 1));
  for (int i = 6; i < 10; ++i) EXPECT_EQ(a.m_ppData[i], nullptr);  // zero-filled
  a.RemoveAll();
}

TEST(PtrArray, InsertPositions) {
  CPtrArray a(5);
  for (int i = 1; i <= 4; ++i) a.Add(P(i));
  a.InsertAt(P(9), -3);
  a.InsertAt(P(8), 10);
  a.InsertAt(P(7), 2);  // crosses the capacity of 5: the copy path
  // From 1 2 3 4, the negative position puts 9 in front, position 10 lies past the end and appends
  // 8, and 7 then goes in at index 2.
  int expect[] = {9, 1, 7, 2, 3, 4, 8};
  ASSERT_EQ(a.m_nCount, 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(a.GetAt(i), P(expect[i])) << i;
  a.RemoveAll();
}

TEST(PtrArray, RemoveFindPop) {
  CPtrArray a(5);
  EXPECT_EQ(a.Pop(), nullptr);
  a.RemoveAt(0);  // no block: nothing
  EXPECT_EQ(a.Find(P(1)), -1);
  a.Add(P(1));
  a.Add(P(2));
  a.Add(P(1));
  a.Add(P(3));
  EXPECT_EQ(a.Find(P(1)), 0);
  a.RemoveAt(4);  // index == count
  EXPECT_EQ(a.m_nCount, 4);
  // Only the first match goes: 1 2 1 3 becomes 2 1 3.
  a.Remove(P(1));
  ASSERT_EQ(a.m_nCount, 3);
  EXPECT_EQ(a.GetAt(0), P(2));
  EXPECT_EQ(a.GetAt(1), P(1));
  EXPECT_EQ(a.m_ppData[3], nullptr);  // vacated slot cleared
  EXPECT_EQ(a.Pop(), P(3));
  EXPECT_EQ(a.m_nCount, 2);
  a.RemoveAll();
  EXPECT_EQ(a.Find(P(2)), -1);
  EXPECT_EQ(a.Add(P(5)), 1);
  EXPECT_EQ(a.m_nCapacity, 5);
  a.RemoveAll();
}

TEST(PtrArray, AllocationFailureLeavesArrayUnchanged) {
  CPtrArray a(5);
  for (int i = 1; i <= 5; ++i) a.Add(P(i));
  void** block = a.m_ppData;
  // The hook is static and shared by all arrays, so it must be reset to null before later tests
  // allocate. The array is full here, which makes both insertions ask for memory.
  CPtrArray::s_pfnAllowAlloc = [](size_t) { return false; };
  EXPECT_EQ(a.Add(P(6)), 0);
  EXPECT_EQ(a.InsertAt(P(6), 0), 0);
  CPtrArray::s_pfnAllowAlloc = nullptr;
  EXPECT_EQ(a.m_nCount, 5);
  EXPECT_EQ(a.m_nCapacity, 5);
  EXPECT_EQ(a.m_ppData, block);
  EXPECT_EQ(a.GetAt(0), P(1));
  a.RemoveAll();
}

TEST(PtrArray, ClearingFamiliesDestroyTheRightWay) {
  Counted::destroyed = 0;
  CPtrArray objects(5);
  for (int i = 0; i < 3; ++i) objects.Add(new Counted);
  objects.Add(nullptr);
  objects.DeleteAt<Counted>(0);
  EXPECT_EQ(Counted::destroyed, 1);
  EXPECT_EQ(objects.m_nCount, 3);
  objects.DeleteAll<Counted>();
  // One from DeleteAt plus the two objects left; the null item is passed over.
  EXPECT_EQ(Counted::destroyed, 3);
  EXPECT_EQ(objects.m_nCount, 0);
  EXPECT_EQ(objects.m_nCapacity, 0);
  EXPECT_EQ(objects.m_ppData, nullptr);
  EXPECT_EQ(objects.Add(new Counted), 1);
  objects.Destroy<Counted>();
  EXPECT_EQ(Counted::destroyed, 4);

  g_widgetDeletes = 0;
  CPtrArray widgets(5);
  widgets.Add(new Widgetish);
  widgets.Add(new Widgetish);
  widgets.DeleteAllObjects<Widgetish>();
  EXPECT_EQ(g_widgetDeletes, 2);
  EXPECT_EQ(widgets.m_nCount, 0);

  CPtrArray records(5);
  for (int i = 0; i < 3; ++i) records.Add(new PlainRecord{i, "x"});
  records.FreeAt<PlainRecord>(1);
  EXPECT_EQ(records.m_nCount, 2);
  // The record with a == 2 has moved from index 2 to 1 to close the gap.
  EXPECT_EQ(static_cast<PlainRecord*>(records.GetAt(1))->a, 2);
  records.FreeAll<PlainRecord>();
  EXPECT_EQ(records.m_nCount, 0);
  EXPECT_EQ(records.m_ppData, nullptr);
}

TEST(PtrArray, FreeDataKeepsFieldsAndReuseStartsAFreshBlock) {
  CPtrArray a(5);
  a.Add(P(1));
  a.Add(P(2));
  a.FreeData();
  EXPECT_EQ(a.m_ppData, nullptr);
  EXPECT_EQ(a.m_nCapacity, 5);
  EXPECT_EQ(a.Find(P(1)), -1);
  EXPECT_EQ(a.Add(P(3)), 1);  // capacity suffices, no block: a block of the current capacity
  // Counting restarts with the new block, so the item lands at index 0 and not behind the two old
  // ones.
  EXPECT_EQ(a.m_nCount, 1);
  EXPECT_EQ(a.GetAt(0), P(3));
  a.RemoveAll();
}
