// The XML tree model every structured text is read into: elements with attributes, children in
// document order and a parent link, character data as child elements named "Text", and the
// document that owns one tree and builds it from text, bytes or a file.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

#include "host/text.h"

class CXmlParser;
class CXmlArena;

// Memory of the XML model: blocks from the heap (arena null) or carved from a parser's arena.
// Either kind is freed by XmlFree. XmlAlloc returns null when out of memory.
void* XmlAlloc(size_t bytes, CXmlArena* arena);
void XmlFree(void* block);
// A parser's working block of at least minBytes (its size in *bytes), the one last given back on
// this thread when it is large enough; null when out of memory. Given back with XmlGiveScratch.
void* XmlTakeScratch(size_t minBytes, size_t* bytes);
void XmlGiveScratch(void* block, size_t bytes);

// Ordered list of pointers used inside the XML model. It grows geometrically, since a chapter may
// hold tens of thousands of paragraphs under one element; out of memory leaves it unchanged. Its
// first slots may be borrowed from the block of the node that holds the list (a negative
// capacity): those are never freed, and growing moves the items to a block of the list's own.
template <class T>
struct CXmlPtrList {
  int m_nCount = 0;
  int m_nCapacity = 0;
  T** m_ppData = nullptr;

  CXmlPtrList() = default;
  CXmlPtrList(const CXmlPtrList&) = delete;
  CXmlPtrList& operator=(const CXmlPtrList&) = delete;
  ~CXmlPtrList() { FreeData(); }

  int Capacity() const { return m_nCapacity < 0 ? -m_nCapacity : m_nCapacity; }
  // Starts the empty list on n slots that belong to someone else.
  void Borrow(T** slots, int n) {
    m_ppData = slots;
    m_nCapacity = -n;
  }
  T* GetAt(int i) const { return i >= 0 && i < m_nCount ? m_ppData[i] : nullptr; }
  bool Reserve(int capacity, CXmlArena* arena = nullptr);
  bool Add(T* item, CXmlArena* arena = nullptr) {
    if (m_nCount < Capacity()) {
      m_ppData[m_nCount++] = item;
      return true;
    }
    return InsertAt(item, m_nCount, arena);
  }
  bool InsertAt(T* item, int index, CXmlArena* arena = nullptr);
  T* RemoveAt(int index);
  T* Pop() { return m_nCount > 0 ? m_ppData[--m_nCount] : nullptr; }
  int Find(const T* item) const;
  void RemoveAll() {
    FreeData();
    m_ppData = nullptr;
    m_nCount = m_nCapacity = 0;
  }

 private:
  void FreeData() {
    if (m_nCapacity > 0) XmlFree(m_ppData);
  }
};

// One attribute: local name, namespace prefix (or null) and the decoded value, trimmed and with
// runs of spaces, tabs and carriage returns folded to their first character (a tab as a space).
// The record and its three texts are one block (XmlNewAttribute), freed together by XmlFree.
struct tagXmlAttribute {
  char16_t* m_pName;
  char16_t* m_pPrefix;
  char16_t* m_pValue;
};

// A new attribute with copies of the given texts (prefix may be null); the value is stored trimmed
// and folded. Null when out of memory.
tagXmlAttribute* XmlNewAttribute(const char16_t* name, size_t nameLen, const char16_t* prefix, size_t prefixLen,
                                 const char16_t* value, size_t valueLen, CXmlArena* arena);

class CXmlArena;

// The name every "Text" node shares.
extern char16_t kXmlTextName[];

// Nodes are allocated with a small header so that the parser can place them (with their name or
// text) in shared, reference-counted chunks; deleting a node works the same either way. A node has
// no virtual functions (nothing derives from CXmlElement), which keeps it at 64 bytes.
class CXmlNode {
 public:
  CXmlNode() : m_pText(nullptr), m_nBlockFlags(0), m_nParseFlags(0), m_nPlainNameUnits(0) {}
  ~CXmlNode();
  CXmlNode(const CXmlNode&) = delete;
  CXmlNode& operator=(const CXmlNode&) = delete;

  static void* operator new(size_t size) noexcept;
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;

  CXmlPtrList<tagXmlAttribute> m_arrAttributes;  // owned
  // Character data of a "Text" node, else null. Owned; replace it only through SetText.
  char16_t* m_pText;

 protected:
  friend class CXmlArena;
  friend class CXmlParser;
  // kNameShared: the name is a block of its own carved by the parse, shared by the elements of that
  // name; each of them holds a reference on the name's chunk.
  enum : unsigned char { kTextInBlock = 1, kNameInBlock = 2, kNameShared = 4 };
  unsigned char m_nBlockFlags;  // which texts live in the node's own block (never freed alone)
  unsigned char m_nParseFlags;  // the parser's bookkeeping: which of its lists holds the element
  // The length of a name the parser knows to hold no NUL character, else 0 (the parser then
  // compares names unit by unit).
  unsigned int m_nPlainNameUnits;
};

class CXmlElement : public CXmlNode {
 public:
  explicit CXmlElement(const char16_t* name);
  // Deletes the whole subtree without recursion, so any depth of nesting is safe.
  ~CXmlElement();

  static CXmlElement* Create(const char16_t* name);
  // A new "Text" node holding a copy of length characters of text (null when out of memory).
  static CXmlElement* CreateTextNode(const char16_t* text, size_t length);

  void SetText(const char16_t* text);
  // Notes that the tree no longer holds only what its parse made (see XmlFreeWholeTree).
  void MarkChanged() const;
  // Appends the child; the caller sets the child's parent. Returns 0 when out of memory.
  int AddChild(CXmlElement* child);
  // Takes the child out of the list (closing the gap) without deleting it; null for a bad index.
  CXmlElement* RemoveChildAt(int index);
  CXmlElement* GetChild(int index) const { return m_arrChildren.GetAt(index); }
  int GetChildCount() const { return m_arrChildren.m_nCount; }
  bool IsTextNode() const;
  const char16_t* GetName() const { return m_pName; }
  const char16_t* GetText() const;
  const char16_t* GetAttribute(const char16_t* name) const;
  CXmlElement* FindChild(const char16_t* path) const;
  // Adds an attribute with copies of name, prefix and value (value stored trimmed and folded).
  int AddAttribute(const char16_t* name, const char16_t* prefix, const char16_t* value);

  // Appends the element (or the text of a "Text" node) to the zero-terminated buffer of capacity
  // characters, elements on new lines indented two spaces per depth. Returns 1 for an element,
  // 0 for a "Text" node, and -1 when the output did not fit (the buffer is then left as it was).
  int Write(char16_t* buffer, int capacity, int depth) const;
  // The same output in a new[] text of its own; length receives its character count.
  char16_t* WriteToText(int depth, size_t* length) const;

  CXmlPtrList<CXmlElement> m_arrChildren;  // owned, document order
  CXmlElement* m_pParent;                  // not owned
  char16_t* m_pName;                       // local name, or null; owned, never replaced

 private:
  friend class CXmlParser;
  friend class CXmlArena;
  struct TextTag {};
  explicit CXmlElement(TextTag) : m_pParent(nullptr), m_pName(kXmlTextName) {}
  struct NamedTag {};  // the arena sets the name
  explicit CXmlElement(NamedTag) : m_pParent(nullptr), m_pName(nullptr) {}
};

class CXmlDocument {
 public:
  CXmlDocument();
  virtual ~CXmlDocument();
  CXmlDocument(const CXmlDocument&) = delete;
  CXmlDocument& operator=(const CXmlDocument&) = delete;

  static CXmlDocument* Create();

  // Replaces the tree by one parsed from UTF-16 text (length 0: up to the terminator).
  // Returns 1 when a root element was built.
  int Parse(const char16_t* text, int length);
  // Converts bytes (encoding 1: UTF-8; any other value: the system code page) and parses them.
  // Records no character count (m_nTextLength is 0 after it).
  int LoadBytes(const unsigned char* bytes, size_t length, int encoding);
  // Reads a whole file and parses it as LoadBytes does, recording the characters its bytes convert
  // to in m_nTextLength. Returns 0 for a missing or empty file.
  int LoadFile(const char16_t* path, int encoding);
  CXmlElement* GetRoot() const { return m_pRoot; }
  void SetCaseSensitive(int flag);

  static const char16_t* GetName(const CXmlElement* element);
  static CXmlElement* GetParent(const CXmlElement* element);
  static int GetChildCount(const CXmlElement* element);
  static CXmlElement* GetChild(const CXmlElement* element, int index);
  static CXmlElement* GetNthChildNamed(const CXmlElement* element, int n, const char16_t* name);
  static const char16_t* GetText(const CXmlElement* element);
  static const char16_t* GetAttribute(const CXmlElement* element, const char16_t* name);
  static CXmlElement* FindElement(const CXmlElement* element, const char16_t* path);
  // Deletes the tree (in one go where the parser can vouch for it) and leaves no root.
  void DeleteRoot();

  CXmlParser* m_pParser;
  CXmlElement* m_pRoot;
  int m_nTextLength;  // characters of the text last loaded from a file

 private:
  int Load(const unsigned char* bytes, size_t length, int encoding, bool count);
};

// Every block carved by an arena starts with a pointer to this header of the chunk it was carved
// from (null for a block of its own from the heap).
struct tagXmlChunk {
  size_t m_nLive;  // nodes carved from the chunk and not yet deleted, plus the arena's reference
  // 1 for a chunk of the standard size, which may be kept for reuse; 2 for a large one; 3 for a
  // block of one very large node from the thread's kept working blocks (XmlTakeScratch)
  size_t m_nStandard;
  size_t m_nBytes;  // the size of a block of kind 3
  // The chunks of one parse form a group, so that a tree nobody has changed can be freed whole.
  struct tagXmlGroup* m_pGroup;
  tagXmlChunk* m_pPrev;
  tagXmlChunk* m_pNext;
};

// Converts n bytes into at most n units at out and returns the units written.
typedef size_t (*XmlTextConvert)(void* context, const unsigned char* bytes, size_t n, char16_t* out);

// Short names and texts are copied and compared in a few moves, two overlapping ones for each
// length class, rather than through a call.
template <size_t kBytes>
inline void XmlCopyEnds(char* to, const char* from, size_t bytes) {
  char a[kBytes], b[kBytes];
  std::memcpy(a, from, kBytes);
  std::memcpy(b, from + bytes - kBytes, kBytes);
  std::memcpy(to, a, kBytes);
  std::memcpy(to + bytes - kBytes, b, kBytes);
}

inline void XmlCopyUnits(char16_t* to, const char16_t* from, size_t n) {
  const size_t bytes = n * sizeof(char16_t);
  char* d = reinterpret_cast<char*>(to);
  const char* s = reinterpret_cast<const char*>(from);
  if (bytes >= 16 && bytes <= 32) {
    XmlCopyEnds<16>(d, s, bytes);
  } else if (bytes >= 8 && bytes < 16) {
    XmlCopyEnds<8>(d, s, bytes);
  } else if (bytes >= 4 && bytes < 8) {
    XmlCopyEnds<4>(d, s, bytes);
  } else if (bytes == 2) {
    to[0] = from[0];
  } else if (bytes > 32) {
    std::memcpy(to, from, bytes);
  }
}

template <size_t kBytes>
inline bool XmlSameEnds(const char* a, const char* b, size_t bytes) {
  return std::memcmp(a, b, kBytes) == 0 && std::memcmp(a + bytes - kBytes, b + bytes - kBytes, kBytes) == 0;
}

// True when the n units at a and at b are the same.
inline bool XmlSameUnits(const char16_t* a, const char16_t* b, size_t n) {
  const size_t bytes = n * sizeof(char16_t);
  const char* x = reinterpret_cast<const char*>(a);
  const char* y = reinterpret_cast<const char*>(b);
  if (bytes >= 16 && bytes <= 32) return XmlSameEnds<16>(x, y, bytes);
  if (bytes >= 8 && bytes < 16) return XmlSameEnds<8>(x, y, bytes);
  if (bytes >= 4 && bytes < 8) return XmlSameEnds<4>(x, y, bytes);
  if (bytes == 2) return a[0] == b[0];
  return bytes == 0 || std::memcmp(x, y, bytes) == 0;
}

// Bytes an arena takes for a block of `bytes`: the chunk pointer before it, rounded to pointer
// alignment (the model holds nothing aligned wider than a pointer).
inline size_t XmlBlockBytes(size_t bytes) {
  return (sizeof(tagXmlChunk*) + bytes + alignof(void*) - 1) & ~(alignof(void*) - 1);
}

// Places parsed nodes, each with its name or text in the same block, in shared chunks. A chunk is
// freed when its last node is deleted; the arena holds a reference on the chunk it is filling
// until Drop.
class CXmlArena {
 public:
  CXmlArena() : m_pChunk(nullptr), m_pNext(nullptr), m_nLeft(0), m_nChunks(0), m_pGroup(nullptr), m_bGroupTried(false) {}
  ~CXmlArena() { Drop(); }
  CXmlArena(const CXmlArena&) = delete;
  CXmlArena& operator=(const CXmlArena&) = delete;

  // An element named by n characters of name (null name when name is null); plain when the name
  // surely holds no NUL character. Its block holds room for `attributes` attribute slots.
  CXmlElement* NewElement(const char16_t* name, size_t n, bool plain = false, int attributes = 0);
  // Carves a block of the given size; the caller frees it with XmlFree.
  void* Take(size_t bytes) {
    size_t need = XmlBlockBytes(bytes);
    if (need > m_nLeft) return TakeNewChunk(bytes);
    char* at = m_pNext;
    m_pNext += need;
    m_nLeft -= need;
    ++m_pChunk->m_nLive;
    *reinterpret_cast<tagXmlChunk**>(at) = m_pChunk;
    return at + sizeof(tagXmlChunk*);
  }
  // A "Text" node holding n characters of text.
  CXmlElement* NewTextNode(const char16_t* text, size_t n);
  // A "Text" node holding n bytes of UTF-8 converted to UTF-16, by convert when it is given.
  CXmlElement* NewTextNodeUtf8(const unsigned char* bytes, size_t n, XmlTextConvert convert = nullptr,
                               void* context = nullptr);
  // Lets go of the chunk being filled and of the names shared so far; the next parse starts again
  // with standard chunks.
  void Drop();
  // Drop at the end of a parse that gave its caller root and left `others` trees of its own with
  // its parser (each announced by XmlForgetOther before it is deleted).
  void Finish(const CXmlElement* root, int others);

 private:
  // Gives back the tail of the block last carved when it needs only `bytes` of its `taken`.
  void Shrink(void* block, size_t taken, size_t bytes);
  void* TakeNewChunk(size_t bytes);
  // The shared copy of a name not found among the recent ones (null when out of memory); it takes
  // the slot's place and gives the caller one reference.
  const char16_t* NewSharedName(const char16_t* name, size_t n, size_t slot);
  void DropNames();
  // Names of the recent elements, by a hash of their text: elements of a name seen before share
  // its copy. Each slot holds a reference on the chunk of its name.
  static constexpr size_t kNameSlots = 64;
  static constexpr size_t kLongestSharedName = 64;
  struct NameSlot {
    const char16_t* name;
    size_t n;
  };
  NameSlot m_names[kNameSlots] = {};
  static size_t NameSlotOf(const char16_t* name, size_t n) {
    size_t h = n * 0x9E3779B1u + name[0] * 31u + name[n - 1] * 7u + name[n / 2];
    return (h ^ (h >> 7)) % kNameSlots;
  }
  struct tagXmlChunk* m_pChunk;
  char* m_pNext;
  size_t m_nLeft;
  size_t m_nChunks;  // chunks taken since the last Drop
  // The chunks taken since the last Drop (null when the group could not be made).
  struct tagXmlGroup* Group();
  struct tagXmlGroup* m_pGroup;
  bool m_bGroupTried;
};

// The chunk a block carved by an arena (or a heap block, null) belongs to.
inline tagXmlChunk* XmlChunkOf(const void* block) {
  return *reinterpret_cast<tagXmlChunk* const*>(static_cast<const char*>(block) - sizeof(tagXmlChunk*));
}

inline CXmlElement* CXmlArena::NewElement(const char16_t* name, size_t n, bool plain, int attributes) {
  // The block holds the element, the slot of its first child (most elements have one) and the
  // slots of its attributes. A short name (the usual, repeated ones) is shared with the other
  // elements of that name; a long one, or a name holding a NUL, goes into the block too.
  static_assert(sizeof(CXmlElement) % alignof(CXmlElement*) == 0, "the slots follow the element");
  const size_t slots = 1 + static_cast<size_t>(attributes > 0 ? attributes : 0);
  const size_t head = sizeof(CXmlElement) + slots * sizeof(CXmlElement*);
  const char16_t* shared = nullptr;
  if (name && plain && n > 0 && n <= kLongestSharedName) {
    const size_t slot = NameSlotOf(name, n);
    const NameSlot& known = m_names[slot];
    if (known.name && known.n == n && XmlSameUnits(known.name, name, n)) {
      shared = known.name;
      ++XmlChunkOf(shared)->m_nLive;
    } else {
      shared = NewSharedName(name, n, slot);
      if (!shared) return nullptr;
    }
  }
  size_t extra = name && !shared ? (n + 1) * sizeof(char16_t) : 0;
  void* at = Take(head + extra);
  if (!at) {
    if (shared) XmlFree(const_cast<char16_t*>(shared));
    return nullptr;
  }
  CXmlElement* e = ::new (at) CXmlElement(CXmlElement::NamedTag{});
  e->m_arrChildren.Borrow(reinterpret_cast<CXmlElement**>(static_cast<char*>(at) + sizeof(CXmlElement)), 1);
  if (attributes > 0) {
    e->m_arrAttributes.Borrow(
        reinterpret_cast<tagXmlAttribute**>(static_cast<char*>(at) + sizeof(CXmlElement) + sizeof(CXmlElement*)),
        attributes);
  }
  if (shared) {
    e->m_pName = const_cast<char16_t*>(shared);
    e->m_nBlockFlags |= CXmlNode::kNameShared;
    if (n <= 0xFFFFFFFFu) e->m_nPlainNameUnits = static_cast<unsigned int>(n);
  } else if (name) {
    char16_t* copy = reinterpret_cast<char16_t*>(static_cast<char*>(at) + head);
    XmlCopyUnits(copy, name, n);
    copy[n] = 0;
    e->m_pName = copy;
    e->m_nBlockFlags |= CXmlNode::kNameInBlock;
    if (plain && n <= 0xFFFFFFFFu) e->m_nPlainNameUnits = static_cast<unsigned int>(n);
  }
  return e;
}

inline CXmlElement* CXmlArena::NewTextNode(const char16_t* text, size_t n) {
  void* at = Take(sizeof(CXmlElement) + (n + 1) * sizeof(char16_t));
  if (!at) return nullptr;
  CXmlElement* e = ::new (at) CXmlElement(CXmlElement::TextTag{});
  char16_t* copy = reinterpret_cast<char16_t*>(static_cast<char*>(at) + sizeof(CXmlElement));
  XmlCopyUnits(copy, text, n);
  copy[n] = 0;
  e->m_pText = copy;
  e->m_nBlockFlags |= CXmlNode::kTextInBlock;
  return e;
}

inline CXmlElement* CXmlArena::NewTextNodeUtf8(const unsigned char* bytes, size_t n, XmlTextConvert convert, void* context) {
  // UTF-8 never takes fewer bytes than the UTF-16 units it becomes; the unused tail is given back.
  size_t taken = sizeof(CXmlElement) + (n + 1) * sizeof(char16_t);
  void* at = Take(taken);
  if (!at) return nullptr;
  CXmlElement* e = ::new (at) CXmlElement(CXmlElement::TextTag{});
  char16_t* copy = reinterpret_cast<char16_t*>(static_cast<char*>(at) + sizeof(CXmlElement));
  size_t m = convert ? convert(context, bytes, n, copy) : host::Utf8ToUtf16(bytes, n, copy);
  copy[m] = 0;
  e->m_pText = copy;
  e->m_nBlockFlags |= CXmlNode::kTextInBlock;
  Shrink(at, taken, sizeof(CXmlElement) + (m + 1) * sizeof(char16_t));
  return e;
}

inline void CXmlArena::Shrink(void* block, size_t taken, size_t bytes) {
  size_t was = XmlBlockBytes(taken);
  size_t now = XmlBlockBytes(bytes);
  char* start = static_cast<char*>(block) - sizeof(tagXmlChunk*);
  if (now < was && m_pChunk && *reinterpret_cast<tagXmlChunk**>(start) == m_pChunk && start + was == m_pNext) {
    m_pNext -= was - now;
    m_nLeft += was - now;
  }
}

// Frees a tree built by the parser in one go when that is safe: its nodes were carved by one
// parse, nothing was added to, removed from or replaced in it since, and it is the root. The
// caller must know that no other node of that parse is alive (the parser's own lists are empty).
// Returns false, having done nothing, when the tree must be deleted node by node.
bool XmlFreeWholeTree(CXmlElement* root);
void XmlForgetOther(const CXmlElement* element);
// How many trees this thread has freed whole (for tests).
size_t XmlWholeTreeFreesForTest();

// Trims space, tab, CR and LF at both ends of the text and folds each inner run of spaces, tabs
// and CRs to its first character (a tab as a space; line feeds stay). Works in place and returns
// the new length; the text is not terminated.
size_t XmlTrimFold(char16_t* text, size_t length);

// ----- CXmlPtrList -------------------------------------------------------------------------------

template <class T>
bool CXmlPtrList<T>::Reserve(int capacity, CXmlArena* arena) {
  if (capacity <= Capacity()) return true;
  T** block = static_cast<T**>(XmlAlloc(static_cast<size_t>(capacity) * sizeof(T*), arena));
  if (!block) return false;
  for (int i = 0; i < m_nCount; ++i) block[i] = m_ppData[i];
  FreeData();
  m_ppData = block;
  m_nCapacity = capacity;
  return true;
}

template <class T>
bool CXmlPtrList<T>::InsertAt(T* item, int index, CXmlArena* arena) {
  if (m_nCount == Capacity()) {
    int have = Capacity();
    if (have > 0x3FFFFFFF) return false;
    // Most elements hold one child (their text): the first slot comes alone.
    if (!Reserve(have == 0 ? 1 : have < 4 ? 4 : have * 2, arena)) return false;
  }
  if (index < 0) index = 0;
  if (index > m_nCount) index = m_nCount;
  for (int i = m_nCount; i > index; --i) m_ppData[i] = m_ppData[i - 1];
  m_ppData[index] = item;
  ++m_nCount;
  return true;
}

template <class T>
T* CXmlPtrList<T>::RemoveAt(int index) {
  if (index < 0 || index >= m_nCount) return nullptr;
  T* item = m_ppData[index];
  for (int i = index; i + 1 < m_nCount; ++i) m_ppData[i] = m_ppData[i + 1];
  m_ppData[--m_nCount] = nullptr;
  return item;
}

template <class T>
int CXmlPtrList<T>::Find(const T* item) const {
  for (int i = 0; i < m_nCount; ++i) {
    if (m_ppData[i] == item) return i;
  }
  return -1;
}
