// The frame every portal reply reader shares: decoding the UTF-8 reply, finding the reply element
// under the document element, the text and number reading rules, and the single-value replies.
#pragma once

#include <initializer_list>
#include <new>
#include <string>

#include "core/ptr_array.h"
#include "core/xml_document.h"
#include "portal/reply_pool.h"

// Converts UTF-8 bytes to a new zero-terminated UTF-16 text; returns its length in characters, or 0
// (storing nothing) when the conversion fails. The caller frees the text with delete[].
int DecodeUtf8Reply(const void* bytes, int length, char16_t** text);
// Reads a whole reply file and decodes it; 0 when the path is null, the file cannot be read or
// decoding fails.
int ReadReplyFile(const char16_t* path, char16_t** text);

// The first child of the document element with exactly that name, or null.
CXmlElement* FindReplyElement(const CXmlDocument& document, const char16_t* name);
// A new copy of the character data of the named child, or null when the child or its data is absent.
char16_t* CopyChildText(const CXmlElement* element, const char16_t* name);
// The number at the start of the named child's data, as _wtoi reads it; 0 when absent.
int ReadChildNumber(const CXmlElement* element, const char16_t* name);
// The three flag rules of the replies; an absent element or one without data gives 0.
// 1 when the named child's data equals "TRUE" without regard to case.
int ReadChildTrueFlag(const CXmlElement* element, const char16_t* name);
// 1 when the named child's data is exactly "1".
int ReadChildOneFlag(const CXmlElement* element, const char16_t* name);
// 1 when the named child has data other than "0".
int ReadChildNonZeroFlag(const CXmlElement* element, const char16_t* name);
// One field of an item for ReadChildFields: the name of the child it comes from, how that child is
// read and where the result goes. Made by the functions below; the name is a plain child name.
struct tagChildField {
  enum Kind : unsigned char { kText, kNumber, kTrueFlag, kOneFlag, kNonZeroFlag, kElement };
  const char16_t* name;
  void* out;
  Kind kind;
  char16_t first;  // the name's first character, the cheap first test against a child's name
};
inline tagChildField ChildField(const char16_t* name, void* out, tagChildField::Kind kind) {
  return {name, out, kind, name ? name[0] : u'\0'};
}
// A new copy of the child's data, as CopyChildText (char16_t*).
inline tagChildField TextField(const char16_t* name, char16_t** out) { return ChildField(name, out, tagChildField::kText); }
// The number at the start of the child's data, as ReadChildNumber.
inline tagChildField NumberField(const char16_t* name, int* out) { return ChildField(name, out, tagChildField::kNumber); }
// The flag rules of ReadChildTrueFlag, ReadChildOneFlag and ReadChildNonZeroFlag.
inline tagChildField TrueFlagField(const char16_t* name, int* out) {
  return ChildField(name, out, tagChildField::kTrueFlag);
}
inline tagChildField OneFlagField(const char16_t* name, int* out) { return ChildField(name, out, tagChildField::kOneFlag); }
inline tagChildField NonZeroFlagField(const char16_t* name, int* out) {
  return ChildField(name, out, tagChildField::kNonZeroFlag);
}
// The child element itself, for the reader to go on with (a nested list, a test of presence).
inline tagChildField ElementField(const char16_t* name, const CXmlElement** out) {
  return ChildField(name, out, tagChildField::kElement);
}

// Reads the fields of an item in one pass over its children, where one call per field would scan the
// children from the start again each time. Every field gets what its own call would give: the FIRST
// child with its name is read and later ones are ignored; a field without such a child (or a null
// item, or a null or empty name) gets null text, 0 or a null element. "Text" children and names the
// table lacks are passed over. A table names each child at most once (a second entry of a name would
// take the next child of that name). Fields listed in the order the replies carry them are matched soonest.
// With a pool, the texts are copied into it (and freed with it) instead of onto the heap.
void ReadChildFields(const CXmlElement* item, const tagChildField* fields, int count, CReplyPool* pool = nullptr);
inline void ReadChildFields(const CXmlElement* item, std::initializer_list<tagChildField> fields,
                            CReplyPool* pool = nullptr) {
  ReadChildFields(item, fields.begin(), static_cast<int>(fields.size()), pool);
}
// The flag rules on a text itself; null counts as absent.
int IsTrueText(const char16_t* text);
int IsOneText(const char16_t* text);
int IsNonZeroText(const char16_t* text);

// A new copy of the element's own character data (its first text child, or the text of a text
// node), or null.
char16_t* CopyElementText(const CXmlElement* element);
// A new copy of a text, or null for a null text or when memory runs out.
char16_t* CopyWideText(const char16_t* text);
// _wtoi: optional sign and decimal digits at the start of the text; 0 without digits.
int WToI(const char16_t* text);
// Frees a text and nulls the pointer.
void FreeText(char16_t** text);

// Makes room for more items in one step, so that filling a long list does not copy the array once
// per grow step. Count, items and grow step stay as they were; the capacity is what adding the items
// one by one would reach. Returns 0 (array unchanged) when memory runs out.
int ReserveListSlots(CPtrArray* list, int more);

// Allocates a zeroed item and appends it; null (nothing appended) when memory runs out.
template <class T>
T* AppendNewItem(CPtrArray* list) {
  T* item = new (std::nothrow) T{};
  if (!item) return nullptr;
  if (!list->Add(item)) {
    delete item;
    return nullptr;
  }
  return item;
}

// Calls read(child) for every child of a list element, in document order, whatever its name.
template <class F>
void ForEachChild(CPtrArray* list, const CXmlElement* listElement, F read) {
  int n = CXmlDocument::GetChildCount(listElement);
  if (n <= 0) return;
  ReserveListSlots(list, n);
  for (int i = 0; i < n; ++i) read(CXmlDocument::GetChild(listElement, i));
}

// Exact, case-sensitive comparison of two names; false when either is null.
inline bool SameName(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Calls read(child) for the children of a list element that carry the given name, in order.
template <class F>
void ForEachChildNamed(CPtrArray* list, const CXmlElement* listElement, const char16_t* name, F read) {
  int n = CXmlDocument::GetChildCount(listElement);
  int named = 0;
  for (int i = 0; i < n; ++i) {
    const char16_t* childName = CXmlDocument::GetName(CXmlDocument::GetChild(listElement, i));
    if (SameName(childName, name)) {
      ++named;
    }
  }
  if (named <= 0) return;
  ReserveListSlots(list, named);
  for (int i = 0; i < n; ++i) {
    const CXmlElement* child = CXmlDocument::GetChild(listElement, i);
    const char16_t* childName = CXmlDocument::GetName(child);
    if (SameName(childName, name)) {
      read(child);
    }
  }
}

// The reader frame: parses the text, finds the reply element under the document element and hands
// it to read, which clears its record and reads it. 0 (read not called) when the text does not parse
// or lacks the reply element.
template <class F>
int ReadReplyText(const char16_t* text, int length, const char16_t* replyName, F read) {
  if (!text || length <= 0) return 0;
  CXmlDocument document;
  if (!document.Parse(text, length)) return 0;
  CXmlElement* reply = FindReplyElement(document, replyName);
  if (!reply) return 0;
  return read(reply);
}

// The decoded text of a reply while it is read. A long reply's text goes into a large block, so
// that reading long lists again and again does not fault fresh pages in one by one each time.
class CReplyText {
 public:
  CReplyText() = default;
  ~CReplyText();
  CReplyText(const CReplyText&) = delete;
  CReplyText& operator=(const CReplyText&) = delete;
  // Converts the UTF-8 bytes; the length in characters, or 0 when there is nothing to read.
  int Decode(const void* bytes, int length);
  const char16_t* Text() const { return m_pText; }

 private:
  char16_t* m_pText = nullptr;
  size_t m_nBlockBytes = 0;  // size of the large block holding the text, 0 for a new[] text
};

// The entry frame: decodes the UTF-8 reply, hands the text to read(text, length) and frees it.
template <class F>
int ParseReplyBytes(const void* bytes, int length, F read) {
  CReplyText text;
  int n = text.Decode(bytes, length);
  if (!n) return 0;
  return read(text.Text(), n);
}

// The entry frame that reads the UTF-8 reply as it is: the parser converts each name and text once
// as it stores it (the tree is the one the decoded text gives), so a long reply costs no UTF-16 copy
// of its whole text. Hands the reply element to read, as ReadReplyText does; 0 (read not called)
// when the bytes do not parse or lack the reply element.
template <class F>
int ParseReplyElement(const void* bytes, int length, const char16_t* replyName, F read) {
  if (!bytes || length <= 0) return 0;
  CXmlDocument document;
  if (!document.LoadBytes(static_cast<const unsigned char*>(bytes), static_cast<size_t>(length), 1)) return 0;
  CXmlElement* reply = FindReplyElement(document, replyName);
  if (!reply) return 0;
  return read(reply);
}

// Single-value replies.
int ReadSingleTextRsp(const char16_t* text, int length, const char16_t* replyName, const char16_t* childName,
                      char16_t** out);
int ParseBookUpdateRsp(const void* bytes, int length, char16_t** message);
int ParseSubscribeContentRsp(const void* bytes, int length, char16_t** description);
int ParseGetPresentBookInfoRsp(const void* bytes, int length, char16_t** description);
int ParsePresentBookReqRsp(const void* bytes, int length, char16_t** description);
int ParseAddFavoriteRsp(const void* bytes, int length, int* favoriteValue);
