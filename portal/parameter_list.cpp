// The name and value list of account parameters and the reply item release functions.
#include "portal/parameter_list.h"

#include <cstring>
#include <new>
#include <string>

#include "portal/account_replies.h"

namespace {

// Needs a non-null, zero-terminated text. The terminator is copied along: "ab" takes 3 units, 6
// bytes. Returns null when memory runs out; the caller owns the copy.
char16_t* CopyText(const char16_t* text) {
  size_t n = std::char_traits<char16_t>::length(text);
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (copy) std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

// The array stores bare pointers, so the texts are freed before the entries are dropped.
void FreeTexts(CPtrArray* array) {
  for (int i = 0; i < array->GetCount(); ++i) delete[] static_cast<char16_t*>(array->GetAt(i));
  array->RemoveAll();
}

// Frees the text in the given 1-based slots of an item, then the item.
void FreeSlots(void* item, int freeSelf, std::initializer_list<int> slots) {
  if (!item) return;
  // The item is viewed as a row of pointers; slot 1 is fields[0], slot 3 is fields[2]. A slot that
  // holds a number must not be listed, or its value would be freed as an address.
  void** fields = static_cast<void**>(item);
  for (int slot : slots) {
    delete[] static_cast<char16_t*>(fields[slot - 1]);
    fields[slot - 1] = nullptr;
  }
  // The item's type is unknown here, so its raw memory is released without a destructor, which
  // suits plain records.
  if (freeSelf) ::operator delete(item);
}

}  // namespace

CParameterList::CParameterList() : CPtrArray(5), m_values(5) {}

// The array bases know nothing of the texts behind their pointers, so these must be freed before
// the arrays themselves go.
CParameterList::~CParameterList() { Destroy(); }

int CParameterList::Find(const char16_t* name) const {
  if (!name) return -1;
  for (int i = 0; i < GetCount(); ++i) {
    const char16_t* n = NameAt(i);
    // Lengths are compared first, so "id" does not match "idx".
    if (n && std::char_traits<char16_t>::length(n) == std::char_traits<char16_t>::length(name) &&
        std::char_traits<char16_t>::compare(n, name, std::char_traits<char16_t>::length(name)) == 0) {
      return i;
    }
  }
  return -1;
}

// The text stays owned by the list: it is valid until that name is set again or the list is
// cleared.
const char16_t* CParameterList::Get(const char16_t* name) const {
  int i = Find(name);
  return i < 0 ? nullptr : ValueAt(i);
}

void CParameterList::Set(const char16_t* name, const char16_t* value) {
  if (!name || !value) return;
  int i = Find(name);
  if (i >= 0) {
    delete[] static_cast<char16_t*>(GetAt(i));
    delete[] static_cast<char16_t*>(m_values.GetAt(i));
    // Removing index i from both arrays keeps the pairs aligned. Setting b in a, b, c gives a, c,
    // b, and names added through Set stay unique.
    RemoveAt(i);
    m_values.RemoveAt(i);
  }
  char16_t* nameCopy = CopyText(name);
  char16_t* valueCopy = nameCopy ? CopyText(value) : nullptr;
  // At most the name was copied when this is reached. Any earlier entry of that name has already
  // been removed.
  if (!nameCopy || !valueCopy) {
    delete[] nameCopy;
    return;
  }
  if (!Add(nameCopy)) {
    delete[] nameCopy;
    delete[] valueCopy;
    return;
  }
  if (!m_values.Add(valueCopy)) {
    // Both arrays keep the same length: take the name back out.
    RemoveAt(GetCount() - 1);
    delete[] nameCopy;
    delete[] valueCopy;
  }
}

void CParameterList::Clear() {
  FreeTexts(this);
  FreeTexts(&m_values);
}

void CParameterList::Destroy() { Clear(); }

// Clears first, so texts already held are freed; the list must be a constructed object, not raw
// memory.
void InitListPair(CParameterList* list) {
  if (!list) return;
  list->Clear();
  list->m_nGrowBy = 5;
  list->GetValues()->m_nGrowBy = 5;
}

void FreeTwoStringItem(void* item, int freeSelf) { FreeSlots(item, freeSelf, {1, 2}); }
void FreeThreeStringItem(void* item, int freeSelf) { FreeSlots(item, freeSelf, {1, 2, 3}); }
// Starts at slot 2 because slot 1 holds a leading number, not a text.
void FreeSkinInfoItem(void* item, int freeSelf) { FreeSlots(item, freeSelf, {2, 3}); }
void FreeConsumeRecordItem(void* item, int freeSelf) { FreeSlots(item, freeSelf, {2, 3, 4}); }
void FreeFourStringItem(void* item, int freeSelf) { FreeSlots(item, freeSelf, {1, 2, 3, 4}); }
void FreeSubscribedCatalogItem(void* item, int freeSelf) { FreeSlots(item, freeSelf, {2, 3, 4, 5}); }
void FreeFiveStringItem(void* item, int freeSelf) { FreeSlots(item, freeSelf, {1, 2, 3, 4, 5}); }
// A message keeps two numbers side by side after its id, which share one slot here: free its texts
// by name instead of by slot.
void FreeMessageItem(void* item, int freeSelf) {
  if (!item) return;
  auto* m = static_cast<tagMessage*>(item);
  // Walks the addresses of the fields rather than their values, so that each pointer can be nulled
  // and a second call with freeSelf 0 does no harm.
  for (char16_t** text : {&m->messageID, &m->fromUser, &m->fromUserName, &m->time, &m->content, &m->head, &m->tail,
                          &m->linkTarget, &m->linkText, &m->leaveWord}) {
    delete[] *text;
    *text = nullptr;
  }
  if (freeSelf) delete m;
}
