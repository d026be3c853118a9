// The reply parsing frame and the replies that carry a single value.
#include "portal/reply_frame.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/text.h"
#include "platform/pal.h"
#include "portal/portal_support.h"

// Turns UTF-8 reply bytes into UTF-16 text, parses that as XML and reads values by name from the
// reply element under the root. Replies with one text share a single path: decode, parse, find the
// reply, copy the child's text, delete the decoded text. Records with many fields go through
// ReadChildFields, which fills a table of targets in a pass over the children. Decoding and
// parsing return 0 on failure, and texts handed out through a char16_t** are new[] blocks that the
// caller must delete[].
int DecodeUtf8Reply(const void* bytes, int length, char16_t** text) {
  if (!bytes || length <= 0 || !text) return 0;
  // Converted once, straight into the block handed to the caller.
  size_t n = 0;
  char16_t* wide = host::NewUtf16FromUtf8(static_cast<const unsigned char*>(bytes), static_cast<size_t>(length), &n);
  if (!wide || n == 0) {
    delete[] wide;
    return 0;
  }
  *text = wide;
  return static_cast<int>(n);
}

namespace {
// Texts from this size on go into large blocks.
const size_t kLargeReplyTextBytes = 2 * PAL_LARGE_BLOCK_ALIGN;
}  // namespace

// A non-zero m_nBlockBytes marks text from the large block allocator, which must go back there
// with the same size; any other text came from new[].
CReplyText::~CReplyText() {
  if (m_nBlockBytes) {
    PalFreeLargeBlock(m_pText, m_nBlockBytes);
  } else {
    delete[] m_pText;
  }
}

// Fills the object once: while a text is held, another call returns 0 and leaves it alone. The
// result is the length in UTF-16 units, and the object keeps ownership.
int CReplyText::Decode(const void* bytes, int length) {
  if (m_pText || !bytes || length <= 0) return 0;
  size_t need = (static_cast<size_t>(length) + 1) * sizeof(char16_t);  // never fewer bytes than units
  if (need < kLargeReplyTextBytes) {
    return DecodeUtf8Reply(bytes, length, &m_pText);
  }
  // Rounds up to whole blocks: with alignment A, a need of 2A stays 2A and 2A + 2 becomes 3A.
  size_t block = (need + PAL_LARGE_BLOCK_ALIGN - 1) / PAL_LARGE_BLOCK_ALIGN * PAL_LARGE_BLOCK_ALIGN;
  void* p = PalAllocLargeBlock(block);
  // Without a large block the ordinary heap serves; m_nBlockBytes is left unset so that the
  // destructor picks delete[].
  if (!p) return DecodeUtf8Reply(bytes, length, &m_pText);
  m_pText = static_cast<char16_t*>(p);
  m_nBlockBytes = block;
  size_t n = host::Utf8ToUtf16(static_cast<const unsigned char*>(bytes), static_cast<size_t>(length), m_pText);
  m_pText[n] = 0;
  return static_cast<int>(n);
}

int ReadReplyFile(const char16_t* path, char16_t** text) {
  if (!path || !text) return 0;
  std::vector<uint8_t> bytes;
  // The decoder takes its length as an int, so larger files are refused before the cast could
  // wrap.
  if (!portal_support::ReadFileBytes(path, &bytes) || bytes.empty() || bytes.size() > 0x7fffffff) return 0;
  return DecodeUtf8Reply(bytes.data(), static_cast<int>(bytes.size()), text);
}

CXmlElement* FindReplyElement(const CXmlDocument& document, const char16_t* name) {
  CXmlElement* root = document.GetRoot();
  if (!root || !name) return nullptr;
  return CXmlDocument::GetNthChildNamed(root, 0, name);
}

char16_t* CopyChildText(const CXmlElement* element, const char16_t* name) {
  return CopyWideText(CXmlDocument::GetText(CXmlDocument::FindElement(element, name)));
}

// Skips leading blanks, takes one optional sign and stops at the first non-digit: "-12abc" gives
// -12. Null text or text without digits gives 0.
int WToI(const char16_t* text) {
  if (!text) return 0;
  while (*text == u' ' || *text == u'\t' || *text == u'\n' || *text == u'\r') ++text;
  bool negative = false;
  if (*text == u'-' || *text == u'+') negative = *text++ == u'-';
  long long value = 0;
  while (*text >= u'0' && *text <= u'9') {
    value = value * 10 + (*text++ - u'0');
    // Holding the value at 2^31 keeps long runs of digits from overflowing, yet still lets
    // -2147483648 through; the positive side is cut to 2147483647 below.
    if (value > 0x80000000LL) value = 0x80000000LL;
  }
  if (negative) value = -value;
  if (value > 0x7fffffff) value = 0x7fffffff;
  return static_cast<int>(value);
}

int ReadChildNumber(const CXmlElement* element, const char16_t* name) {
  return WToI(CXmlDocument::GetText(CXmlDocument::FindElement(element, name)));
}

// Ignores ASCII case but wants the whole text: "True" gives 1, "true " gives 0. A shorter text
// fails at its terminator, so nothing beyond it is read.
int IsTrueText(const char16_t* text) {
  if (!text) return 0;
  const char16_t* want = u"true";
  for (int i = 0; i < 4; ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != want[i]) return 0;
  }
  return text[4] == 0;
}

int IsOneText(const char16_t* text) { return text && text[0] == u'1' && text[1] == 0 ? 1 : 0; }

// Only null, empty and exactly "0" give 0; "00" and even "false" give 1.
int IsNonZeroText(const char16_t* text) {
  if (!text || !text[0]) return 0;
  return text[0] == u'0' && text[1] == 0 ? 0 : 1;
}

int ReadChildTrueFlag(const CXmlElement* element, const char16_t* name) {
  return IsTrueText(CXmlDocument::GetText(CXmlDocument::FindElement(element, name)));
}

void FreeText(char16_t** text) {
  if (!text) return;
  delete[] *text;
  *text = nullptr;
}

// A result of 1 means the reply element was found, not that it had a value. *out is written only
// when there is a text, so the caller should set it to null first.
int ReadSingleTextRsp(const char16_t* text, int length, const char16_t* replyName, const char16_t* childName,
                      char16_t** out) {
  CXmlDocument document;
  if (!text || !document.Parse(text, length)) return 0;
  CXmlElement* reply = FindReplyElement(document, replyName);
  if (!reply) return 0;
  char16_t* value = CopyChildText(reply, childName);
  if (value && out) {
    *out = value;
  } else {
    delete[] value;
  }
  return 1;
}

namespace {
int ParseSingle(const void* bytes, int length, const char16_t* replyName, const char16_t* childName,
                char16_t** out) {
  char16_t* text = nullptr;
  int n = DecodeUtf8Reply(bytes, length, &text);
  if (!n) return 0;
  int result = ReadSingleTextRsp(text, n, replyName, childName, out);
  delete[] text;
  return result;
}
}  // namespace

int ParseBookUpdateRsp(const void* bytes, int length, char16_t** message) {
  return ParseSingle(bytes, length, u"BookUpdateRsp", u"message", message);
}
int ParseSubscribeContentRsp(const void* bytes, int length, char16_t** description) {
  return ParseSingle(bytes, length, u"SubscribeContentRsp", u"description", description);
}
int ParseGetPresentBookInfoRsp(const void* bytes, int length, char16_t** description) {
  return ParseSingle(bytes, length, u"GetPresentBookInfoRsp", u"description", description);
}
int ParsePresentBookReqRsp(const void* bytes, int length, char16_t** description) {
  return ParseSingle(bytes, length, u"PresentBookReqRsp", u"description", description);
}

int ParseAddFavoriteRsp(const void* bytes, int length, int* favoriteValue) {
  char16_t* text = nullptr;
  int n = DecodeUtf8Reply(bytes, length, &text);
  if (!n) return 0;
  CXmlDocument document;
  int result = 0;
  if (document.Parse(text, n)) {
    CXmlElement* reply = FindReplyElement(document, u"AddFavoriteRsp");
    if (reply) {
      const char16_t* value = CXmlDocument::GetText(CXmlDocument::FindElement(reply, u"favoriteValue"));
      // With no value text the caller's number keeps what it held, and the result is still 1.
      if (value && favoriteValue) *favoriteValue = WToI(value);
      result = 1;
    }
  }
  delete[] text;
  return result;
}

int ReadChildOneFlag(const CXmlElement* element, const char16_t* name) {
  return IsOneText(CXmlDocument::GetText(CXmlDocument::FindElement(element, name)));
}

int ReadChildNonZeroFlag(const CXmlElement* element, const char16_t* name) {
  return IsNonZeroText(CXmlDocument::GetText(CXmlDocument::FindElement(element, name)));
}

namespace {

// What a field gets from its child, or (child null) when the item has no such child.
void FillField(const tagChildField& field, const CXmlElement* child, CReplyPool* pool) {
  const char16_t* text = child ? child->GetText() : nullptr;
  // The kind fixes what type `out` must point to, since the cast checks nothing. An old text
  // pointer is overwritten without being freed, and kElement stores the element itself, not a
  // copy.
  switch (field.kind) {
    case tagChildField::kText:
      *static_cast<char16_t**>(field.out) = pool ? pool->CopyText(text) : CopyWideText(text);
      break;
    case tagChildField::kNumber:
      *static_cast<int*>(field.out) = WToI(text);
      break;
    case tagChildField::kTrueFlag:
      *static_cast<int*>(field.out) = IsTrueText(text);
      break;
    case tagChildField::kOneFlag:
      *static_cast<int*>(field.out) = IsOneText(text);
      break;
    case tagChildField::kNonZeroFlag:
      *static_cast<int*>(field.out) = IsNonZeroText(text);
      break;
    case tagChildField::kElement:
      *static_cast<const CXmlElement**>(field.out) = child;
      break;
  }
}

// The lowest open field at or after `from` (wrapping round), or -1 when none is open.
inline int NextOpen(uint64_t open, int from) {
  // Shifting right and back clears the bits below `from`: open fields 0 and 3 with `from` 1 give
  // 3, with `from` 4 wrap to 0. Shifting by 64 would be undefined, hence the test.
  uint64_t ahead = from < 64 ? open >> from << from : 0;
  if (ahead) return __builtin_ctzll(ahead);
  return open ? __builtin_ctzll(open) : -1;
}

// The fields are kept open in one word; a table of more is read in runs of this many.
const int kFieldsPerPass = 64;

}  // namespace

// When a name repeats among the children, the first one fills the field, because a filled field is
// no longer open.
void ReadChildFields(const CXmlElement* item, const tagChildField* fields, int count, CReplyPool* pool) {
  if (!fields || count <= 0) return;
  if (count > kFieldsPerPass) {
    // The tail is handled first by recursion, and each run walks the children again: 150 fields
    // are read as runs of 22, 64 and 64.
    ReadChildFields(item, fields + kFieldsPerPass, count - kFieldsPerPass, pool);
    count = kFieldsPerPass;
  }
  uint64_t open = 0;
  for (int i = 0; i < count; ++i) {
    if (fields[i].first && fields[i].out) open |= uint64_t{1} << i;
  }
  // One bit per table entry, so a count of 3 gives binary 111; a full run needs its own case
  // because a shift by 64 is undefined.
  uint64_t unfilled = count == kFieldsPerPass ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
  const int n = item ? item->GetChildCount() : 0;
  // Items carry their fields in the table's order as a rule: the search for the next child's field
  // starts after the last one found.
  int from = 0;
  for (int c = 0; c < n && open; ++c) {
    const CXmlElement* child = item->GetChild(c);
    const char16_t* name = child ? child->GetName() : nullptr;
    if (!name || !name[0]) continue;
    const char16_t first = name[0];
    // Each open field once, from `from` to the end and then from the start.
    uint64_t left = open;
    for (int i = NextOpen(left, from); i >= 0; i = NextOpen(left, i)) {
      const uint64_t bit = uint64_t{1} << i;
      // Clearing the bit before the comparison makes the search move on after a mismatch and end
      // at -1 once each open field was tried.
      left &= ~bit;
      const tagChildField& field = fields[i];
      if (field.first != first || !SameName(name + 1, field.name + 1)) continue;
      FillField(field, child, pool);
      open &= ~bit;
      unfilled &= ~bit;
      from = i + 1;
      break;
    }
  }
  // The fields without a child get what a missing child gives.
  for (; unfilled; unfilled &= unfilled - 1) {
    // Numbers and flags become 0 and elements null here, so targets don't keep old values. Entries
    // without `out` were never opened but are still in this mask, hence the test.
    const tagChildField& field = fields[__builtin_ctzll(unfilled)];
    if (field.out) FillField(field, nullptr, pool);
  }
}

// Returns null for null text or failed allocation, whereas empty text gives a block holding just
// the terminator.
char16_t* CopyWideText(const char16_t* text) {
  if (!text) return nullptr;
  size_t n = std::char_traits<char16_t>::length(text);
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (copy) std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

char16_t* CopyElementText(const CXmlElement* element) { return CopyWideText(CXmlDocument::GetText(element)); }

// Makes room for `more` further items without changing the count; 0 means that the room could not
// be had.
int ReserveListSlots(CPtrArray* list, int more) {
  if (!list || more <= 0) return 1;
  long long step = list->m_nGrowBy > 0 ? list->m_nGrowBy : 1;
  long long count = list->m_ppData ? list->GetCount() : 0;
  long long need = count + more;
  long long base = list->m_nCapacity;
  // A capacity without an array behind it is not room yet, so that case goes on to allocate.
  if (list->m_ppData && need <= base) return 1;
  long long capacity = base;
  // Grows in whole steps: capacity 10, step 8 and need 23 give 10 + 16 = 26.
  if (need > capacity) capacity = base + (need - base + step - 1) / step * step;
  if (capacity > 0x7fffffffLL) return 0;
  // One Add grows a full array by the grow step: let it take the whole growth at once, then give
  // the placeholder slot back.
  int savedCapacity = list->m_nCapacity;
  int savedGrowBy = list->m_nGrowBy;
  // Setting capacity to the count makes the list look full, so Add must grow it; with 9 items and
  // a target of 26 the grow step becomes 17.
  list->m_nCapacity = static_cast<int>(count);
  list->m_nGrowBy = static_cast<int>(capacity - count);
  int added = list->Add(nullptr);
  list->m_nGrowBy = savedGrowBy;
  if (!added) {
    // The grow step is put back either way, but the old capacity only on failure, since a
    // successful Add has set a new one.
    list->m_nCapacity = savedCapacity;
    return 0;
  }
  list->RemoveAt(list->GetCount() - 1);
  return 1;
}
