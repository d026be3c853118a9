// A list of name and value texts (the user's account parameters), and the release functions that
// free a fixed set of text fields of a reply list item.
#pragma once

#include "core/ptr_array.h"

// Two arrays of equal length: the list itself holds the names, m_values the values; entry i of one
// belongs to entry i of the other. Both own UTF-16 copies.
class CParameterList : public CPtrArray {
 public:
  CParameterList();
  ~CParameterList();
  CParameterList(const CParameterList&) = delete;
  CParameterList& operator=(const CParameterList&) = delete;

  // Index of the first entry of that name (case-sensitive); -1 when the name is null or absent.
  int Find(const char16_t* name) const;
  // The value of that name, or null.
  const char16_t* Get(const char16_t* name) const;
  // Nothing when either is null; else the entry moves to the end with the new value.
  void Set(const char16_t* name, const char16_t* value);
  void Clear();
  void Destroy();
  CPtrArray* GetValues() { return &m_values; }
  const CPtrArray* GetValues() const { return &m_values; }
  int GetSize() const { return GetCount(); }
  const char16_t* NameAt(int i) const { return static_cast<const char16_t*>(GetAt(i)); }
  const char16_t* ValueAt(int i) const { return static_cast<const char16_t*>(m_values.GetAt(i)); }

 private:
  CPtrArray m_values;
};

// Sets both arrays of a two-list record empty with grow step 5.
void InitListPair(CParameterList* list);

// Item release functions: nothing for a null item; else free the listed text fields and then, with
// freeSelf, the item. Fields are counted from 1 in memory order, one pointer-sized slot each: every
// record they serve keeps its texts in their own slots, a leading number padded to a full slot
// (each record's file checks this at compile time). The message item, whose two numbers share a
// slot, is freed field by field. Items are plain records allocated with new.
void FreeTwoStringItem(void* item, int freeSelf);          // 1, 2
void FreeThreeStringItem(void* item, int freeSelf);        // 1, 2, 3
void FreeSkinInfoItem(void* item, int freeSelf);           // 2, 3
void FreeConsumeRecordItem(void* item, int freeSelf);      // 2, 3, 4
void FreeFourStringItem(void* item, int freeSelf);         // 1 to 4
void FreeSubscribedCatalogItem(void* item, int freeSelf);  // 2 to 5
void FreeFiveStringItem(void* item, int freeSelf);         // 1 to 5
void FreeMessageItem(void* item, int freeSelf);            // 1 and 4 to 12
