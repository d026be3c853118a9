// The XML element and document model: construction and non-recursive destruction of trees,
// lookups by name, position and "->" paths, and loading a document from bytes or a file.
#include "core/xml_document.h"

#include <cstring>
#include <new>
#include <utility>

#include "host/text.h"
#include "core/wide_string.h"
#include "core/xml_parser.h"
#include "platform/pal.h"

// "Text" nodes share one name buffer instead of a copy each.
char16_t kXmlTextName[] = u"Text";

namespace {

bool IsWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

char16_t* CopyText(const char16_t* text, size_t length) {
  char16_t* p = new (std::nothrow) char16_t[length + 1];
  if (!p) return nullptr;
  if (length) std::memcpy(p, text, length * sizeof(char16_t));
  p[length] = 0;
  return p;
}


// Output of one write may not exceed this many characters (indentation grows with depth, so a
// deeply nested tree would otherwise ask for gigabytes).
// The largest UTF-8 input read (as much as the converter takes in one piece).
const size_t kMaxLoadBytes = static_cast<size_t>(1) << 30;

const size_t kMaxWriteChars = static_cast<size_t>(1) << 24;

// Growable or fixed UTF-16 output for the writer.
struct WriteSink {
  char16_t* buf;
  size_t len;
  size_t cap;  // characters available, terminator included
  bool growable;
  bool failed;

  bool Ensure(size_t extra) {
    if (failed) return false;
    if (len + extra + 1 <= cap) return true;
    if (!growable || len + extra + 1 > kMaxWriteChars) {
      failed = true;
      return false;
    }
    size_t want = cap < 256 ? 256 : cap;
    while (want < len + extra + 1) want *= 2;
    char16_t* p = new (std::nothrow) char16_t[want];
    if (!p) {
      failed = true;
      return false;
    }
    if (len) std::memcpy(p, buf, len * sizeof(char16_t));
    delete[] buf;
    buf = p;
    cap = want;
    return true;
  }
  void Put(const char16_t* s, size_t n) {
    if (!Ensure(n)) return;
    std::memcpy(buf + len, s, n * sizeof(char16_t));
    len += n;
  }
  void Put(const char16_t* s) { Put(s, WcsLen(s)); }
  void PutIndent(int depth) {
    size_t n = 2 + 2 * static_cast<size_t>(depth < 0 ? 0 : depth);
    if (!Ensure(n)) return;
    buf[len++] = u'\r';
    buf[len++] = u'\n';
    for (size_t i = 2; i < n; ++i) buf[len++] = u' ';
  }
  void PutEscaped(const char16_t* s) {
    if (!s) return;
    const char16_t* run = s;
    for (; *s; ++s) {
      const char16_t* rep = nullptr;
      switch (*s) {
        case u'"': rep = u"&quot;"; break;
        case u'&': rep = u"&amp;"; break;
        case u'\'': rep = u"&apos;"; break;
        case u'<': rep = u"&lt;"; break;
        case u'>': rep = u"&gt;"; break;
        default: continue;
      }
      Put(run, static_cast<size_t>(s - run));
      Put(rep);
      run = s + 1;
    }
    Put(run, static_cast<size_t>(s - run));
  }
};

// Writes the start of an element; returns true when it has children (and so stays open).
bool WriteOpen(WriteSink& out, const CXmlElement* e, int depth) {
  out.PutIndent(depth);
  out.Put(u"<");
  out.Put(e->m_pName ? e->m_pName : u"");
  for (int i = 0; i < e->m_arrAttributes.m_nCount; ++i) {
    const tagXmlAttribute* a = e->m_arrAttributes.m_ppData[i];
    out.Put(u" ");
    out.Put(a->m_pName ? a->m_pName : u"");
    out.Put(u"=\"");
    out.PutEscaped(a->m_pValue);
    out.Put(u"\"");
  }
  if (e->GetChildCount() == 0) {
    out.Put(u"/>");
    return false;
  }
  out.Put(u">");
  return true;
}

// The writer walks the tree with an explicit stack, so nesting depth never exhausts the C stack.
int WriteTree(WriteSink& out, const CXmlElement* root, int depth) {
  if (root->IsTextNode()) {
    out.PutEscaped(root->m_pText);
    return 0;
  }
  struct Frame {
    const CXmlElement* e;
    int next;
    bool lastWasElement;
  };
  if (!WriteOpen(out, root, depth)) return 1;
  Frame* stack = nullptr;
  size_t count = 0, cap = 0;
  auto push = [&](const CXmlElement* e) {
    if (count == cap) {
      size_t ncap = cap ? cap * 2 : 16;
      Frame* p = new (std::nothrow) Frame[ncap];
      if (!p) return false;
      if (count) std::memcpy(p, stack, count * sizeof(Frame));
      delete[] stack;
      stack = p;
      cap = ncap;
    }
    stack[count++] = Frame{e, 0, false};
    return true;
  };
  if (!push(root)) {
    out.failed = true;
    return 1;
  }
  while (count > 0 && !out.failed) {
    Frame& f = stack[count - 1];
    int level = depth + static_cast<int>(count) - 1;
    if (f.next < f.e->GetChildCount()) {
      const CXmlElement* child = f.e->GetChild(f.next++);
      if (!child) continue;
      if (child->IsTextNode()) {
        out.PutEscaped(child->m_pText);
        f.lastWasElement = false;
        continue;
      }
      f.lastWasElement = true;
      if (WriteOpen(out, child, level + 1) && !push(child)) out.failed = true;
      continue;
    }
    if (f.lastWasElement) out.PutIndent(level);
    out.Put(u"</");
    out.Put(f.e->m_pName ? f.e->m_pName : u"");
    out.Put(u">");
    --count;
  }
  delete[] stack;
  return 1;
}

bool NameIs(const CXmlElement* e, const char16_t* name, size_t nameLen) {
  const char16_t* n = e->m_pName;
  if (!n) return false;
  for (size_t i = 0; i < nameLen; ++i) {
    if (n[i] != name[i]) return false;
  }
  return n[nameLen] == 0;
}

CXmlElement* FindNamed(const CXmlElement* e, const char16_t* name, size_t nameLen) {
  for (int i = 0; i < e->m_arrChildren.m_nCount; ++i) {
    CXmlElement* c = e->m_arrChildren.m_ppData[i];
    if (c && NameIs(c, name, nameLen)) return c;
  }
  return nullptr;
}

}  // namespace

size_t XmlTrimFold(char16_t* text, size_t length) {
  size_t a = 0, b = length;
  while (a < b && IsWhite(text[a])) ++a;
  while (b > a && IsWhite(text[b - 1])) --b;
  size_t o = 0;
  for (size_t i = a; i < b;) {
    char16_t c = text[i];
    if (c == u' ' || c == u'\t' || c == u'\r') {
      text[o++] = c == u'\t' ? u' ' : c;
      ++i;
      while (i < b && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r')) ++i;
    } else {
      text[o++] = c;
      ++i;
    }
  }
  return o;
}

// ----- CXmlNode / CXmlElement --------------------------------------------------------------------

// The live chunks of one parse. A tree whose nodes own nothing outside these chunks and of which
// nothing was taken away can be freed chunk by chunk, without visiting its nodes; any change that
// brings in memory of its own or lets part of the tree go elsewhere marks the group as changed.
struct tagXmlGroup {
  tagXmlChunk* m_pFirst;
  bool m_bChanged;
  bool m_bFilling;      // the arena still adds chunks to it
  const void* m_pRoot;  // the tree the parse gave its caller
  int m_nOthers;        // trees of the parse that its parser still holds (dropped by recovery)
};

namespace {

struct NodeHeader {
  tagXmlChunk* chunk;
};

static_assert(sizeof(NodeHeader) == sizeof(tagXmlChunk*), "a block starts with its chunk pointer");

const size_t kChunkBytes = 64 * 1024;

// A long document goes on in large chunks once it has filled this many standard ones: their pages
// are faulted in 2 MB at a time, where fresh 4 KB pages would cost a fault each on every parse.
const size_t kChunksBeforeLarge = 16;
const size_t kLargeChunkBytes = PAL_LARGE_BLOCK_ALIGN;

// Standard chunks freed by a thread are kept (up to a few megabytes) for its next parse: a reply
// read again and again would otherwise hand its pages back to the system and fault them in anew.
const int kKeptChunks = 48;
struct KeptChunks {
  tagXmlChunk* chunks[kKeptChunks];
  int count = 0;
  ~KeptChunks() {
    while (count > 0) ::operator delete(chunks[--count]);
  }
};
thread_local KeptChunks t_kept;

// Likewise the large chunks: the tree of a 10 MB chapter's worth (about 50 MB) as they are, so that
// reading such documents one after the other does not fault their pages in anew each time; beyond
// those, up to a long list's worth resting (the system may take their pages back when it runs
// short). A tree of a hundred thousand items then costs the same per item as one of a thousand,
// parse after parse. Resting costs too: giving the pages up and taking them back splits their
// large pages, which made each megabyte of a 10 MB chapter cost 1.3 to 1.5 times that of a 1 MB one.
const int kKeptLargeChunks = 32;
const int kRestingLargeChunks = 192;  // 384 MB of address space at most
struct KeptLargeChunks {
  tagXmlChunk* chunks[kKeptLargeChunks];
  int count = 0;
  tagXmlChunk* resting[kRestingLargeChunks];
  int restingCount = 0;
  ~KeptLargeChunks() {
    while (count > 0) PalFreeLargeBlock(chunks[--count], PAL_LARGE_BLOCK_ALIGN);
    while (restingCount > 0) PalFreeLargeBlock(resting[--restingCount], PAL_LARGE_BLOCK_ALIGN);
  }
  void* Take() {
    if (count > 0) return chunks[--count];
    if (restingCount > 0) return resting[--restingCount];
    return nullptr;
  }
};
thread_local KeptLargeChunks t_keptLarge;

thread_local size_t t_wholeTreeFrees = 0;

// Working blocks of parsers (the pending children of the open elements, a quarter of a million of
// them in a long chapter) and the child tables of very long lists, kept per thread: the largest
// few given back, so that the next parse, by any parser of the thread, starts with the room the
// last one needed instead of growing it step by step in fresh memory.
const size_t kScratchRound = 64 * 1024;
const int kKeptScratchBlocks = 4;
struct KeptScratch {
  void* blocks[kKeptScratchBlocks] = {};
  size_t bytes[kKeptScratchBlocks] = {};
  static void Free(void* p, size_t n) {
    if (n % PAL_LARGE_BLOCK_ALIGN == 0) {
      PalFreeLargeBlock(p, n);
    } else {
      ::operator delete(p);
    }
  }
  ~KeptScratch() {
    for (int i = 0; i < kKeptScratchBlocks; ++i) {
      if (blocks[i]) Free(blocks[i], bytes[i]);
      blocks[i] = nullptr;
      bytes[i] = 0;
    }
  }
};
thread_local KeptScratch t_scratch;

void FreeChunk(tagXmlChunk* c) {
  if (c->m_nStandard == 3) {
    XmlGiveScratch(c, c->m_nBytes);
  } else if (c->m_nStandard == 2) {
    if (t_keptLarge.count < kKeptLargeChunks) {
      t_keptLarge.chunks[t_keptLarge.count++] = c;
    } else if (t_keptLarge.restingCount < kRestingLargeChunks) {
      PalRestLargeBlock(c, kLargeChunkBytes);
      t_keptLarge.resting[t_keptLarge.restingCount++] = c;
    } else {
      PalFreeLargeBlock(c, kLargeChunkBytes);
    }
  } else if (c->m_nStandard && t_kept.count < kKeptChunks) {
    t_kept.chunks[t_kept.count++] = c;
  } else {
    ::operator delete(c);
  }
}

void LinkChunk(tagXmlChunk* c, tagXmlGroup* g) {
  c->m_pGroup = g;
  c->m_pPrev = nullptr;
  c->m_pNext = g ? g->m_pFirst : nullptr;
  if (!g) return;
  if (g->m_pFirst) g->m_pFirst->m_pPrev = c;
  g->m_pFirst = c;
}

void UnlinkChunk(tagXmlChunk* c) {
  tagXmlGroup* g = c->m_pGroup;
  if (!g) return;
  if (c->m_pPrev) {
    c->m_pPrev->m_pNext = c->m_pNext;
  } else {
    g->m_pFirst = c->m_pNext;
  }
  if (c->m_pNext) c->m_pNext->m_pPrev = c->m_pPrev;
  if (!g->m_pFirst && !g->m_bFilling) delete g;
}

void ReleaseChunk(tagXmlChunk* c) {
  if (--c->m_nLive != 0) return;
  UnlinkChunk(c);
  FreeChunk(c);
}

void* NewStandardChunk() {
  if (t_kept.count > 0) return t_kept.chunks[--t_kept.count];
  return ::operator new(kChunkBytes, std::nothrow);
}

NodeHeader* HeaderOf(void* block) {
  return reinterpret_cast<NodeHeader*>(static_cast<char*>(block) - sizeof(NodeHeader));
}

// The parse group of a node carved by an arena, or null.
tagXmlGroup* GroupOf(const CXmlElement* node) {
  const tagXmlChunk* chunk = HeaderOf(const_cast<CXmlElement*>(node))->chunk;
  return chunk ? chunk->m_pGroup : nullptr;
}

}  // namespace

void* XmlTakeScratch(size_t minBytes, size_t* bytes) {
  *bytes = 0;
  int best = -1;  // the smallest kept block that is large enough
  for (int i = 0; i < kKeptScratchBlocks; ++i) {
    if (t_scratch.blocks[i] && t_scratch.bytes[i] >= minBytes && (best < 0 || t_scratch.bytes[i] < t_scratch.bytes[best])) {
      best = i;
    }
  }
  if (best >= 0) {
    void* p = t_scratch.blocks[best];
    *bytes = t_scratch.bytes[best];
    t_scratch.blocks[best] = nullptr;
    t_scratch.bytes[best] = 0;
    return p;
  }
  size_t want = (minBytes + kScratchRound - 1) / kScratchRound * kScratchRound;
  if (want == 0) want = kScratchRound;
  void* p = nullptr;
  if (want > kLargeChunkBytes / 8) {
    // Past a quarter of a megabyte the block is a large one: its pages come in 2 MB at a time
    // where the heap's would fault in one by one on the first long parse of the process.
    want = (want + kLargeChunkBytes - 1) / kLargeChunkBytes * kLargeChunkBytes;
    p = PalAllocLargeBlock(want);
  } else {
    p = ::operator new(want, std::nothrow);
  }
  if (p) *bytes = want;
  return p;
}

void XmlGiveScratch(void* block, size_t bytes) {
  if (!block) return;
  int slot = 0;  // an empty slot, else the smallest kept block
  for (int i = 0; i < kKeptScratchBlocks; ++i) {
    if (!t_scratch.blocks[i]) {
      slot = i;
      break;
    }
    if (t_scratch.bytes[i] < t_scratch.bytes[slot]) slot = i;
  }
  if (t_scratch.blocks[slot] && t_scratch.bytes[slot] >= bytes) {
    KeptScratch::Free(block, bytes);
    return;
  }
  std::swap(block, t_scratch.blocks[slot]);
  std::swap(bytes, t_scratch.bytes[slot]);
  if (block) KeptScratch::Free(block, bytes);
}

void* XmlAlloc(size_t bytes, CXmlArena* arena) {
  if (arena) return arena->Take(bytes);
  void* raw = ::operator new(sizeof(NodeHeader) + bytes, std::nothrow);
  if (!raw) return nullptr;
  static_cast<NodeHeader*>(raw)->chunk = nullptr;
  return static_cast<char*>(raw) + sizeof(NodeHeader);
}

void XmlFree(void* p) {
  if (!p) return;
  NodeHeader* h = reinterpret_cast<NodeHeader*>(static_cast<char*>(p) - sizeof(NodeHeader));
  if (h->chunk) {
    ReleaseChunk(h->chunk);
  } else {
    ::operator delete(h);
  }
}

tagXmlAttribute* XmlNewAttribute(const char16_t* name, size_t nameLen, const char16_t* prefix, size_t prefixLen,
                                 const char16_t* value, size_t valueLen, CXmlArena* arena) {
  size_t chars = (nameLen + 1) + (prefix ? prefixLen + 1 : 0) + (valueLen + 1);
  void* block = XmlAlloc(sizeof(tagXmlAttribute) + chars * sizeof(char16_t), arena);
  if (!block) return nullptr;
  tagXmlAttribute* a = static_cast<tagXmlAttribute*>(block);
  char16_t* at = reinterpret_cast<char16_t*>(a + 1);
  auto put = [&at](const char16_t* s, size_t n) {
    char16_t* start = at;
    if (n) std::memcpy(at, s, n * sizeof(char16_t));
    at[n] = 0;
    at += n + 1;
    return start;
  };
  a->m_pName = put(name ? name : u"", name ? nameLen : 0);
  a->m_pPrefix = prefix ? put(prefix, prefixLen) : nullptr;
  a->m_pValue = put(value ? value : u"", value ? valueLen : 0);
  a->m_pValue[XmlTrimFold(a->m_pValue, value ? valueLen : 0)] = 0;
  return a;
}

void* CXmlNode::operator new(size_t size) noexcept { return XmlAlloc(size, nullptr); }

void* CXmlNode::operator new(size_t size, const std::nothrow_t&) noexcept { return XmlAlloc(size, nullptr); }

void CXmlNode::operator delete(void* p) noexcept { XmlFree(p); }

void* CXmlArena::TakeNewChunk(size_t bytes) {
  bytes = XmlBlockBytes(bytes);
  tagXmlChunk* chunk;
  char* at;
  const bool large = m_nChunks >= kChunksBeforeLarge;
  if (bytes > kLargeChunkBytes / 4 || (bytes > kChunkBytes / 4 && !large)) {
    // A large node gets a chunk of its own, freed with it. The child table of a long list (up to
    // a quarter of a million children) takes a kept large chunk, so that reading such lists one
    // after the other does not fault its pages in anew each time.
    void* raw = nullptr;
    size_t standard = 0, got = 0;
    if (bytes > kLargeChunkBytes / 4 && sizeof(tagXmlChunk) + bytes <= kLargeChunkBytes) {
      raw = t_keptLarge.Take();
      if (!raw) raw = PalAllocLargeBlock(kLargeChunkBytes);
      if (raw) standard = 2;
    } else if (bytes > kLargeChunkBytes / 4) {
      raw = XmlTakeScratch(sizeof(tagXmlChunk) + bytes, &got);
      if (raw) standard = 3;
    }
    if (!raw) raw = ::operator new(sizeof(tagXmlChunk) + bytes, std::nothrow);
    if (!raw) return nullptr;
    chunk = static_cast<tagXmlChunk*>(raw);
    chunk->m_nLive = 0;
    chunk->m_nStandard = standard;
    chunk->m_nBytes = got;
    LinkChunk(chunk, Group());
    at = static_cast<char*>(raw) + sizeof(tagXmlChunk);
  } else {
    // Past the first standard chunks, nodes of up to a quarter of a large chunk are carved from
    // large chunks like the small ones.
    size_t size = kChunkBytes;
    void* raw = nullptr;
    if (large) {
      raw = t_keptLarge.Take();
      if (!raw) raw = PalAllocLargeBlock(kLargeChunkBytes);
      if (raw) size = kLargeChunkBytes;
    }
    if (!raw) raw = NewStandardChunk();
    if (!raw) return nullptr;
    if (m_pChunk) ReleaseChunk(m_pChunk);
    chunk = static_cast<tagXmlChunk*>(raw);
    chunk->m_nLive = 1;  // the arena's own reference
    chunk->m_nStandard = size == kChunkBytes ? 1 : 2;
    LinkChunk(chunk, Group());
    m_pChunk = chunk;
    ++m_nChunks;
    at = static_cast<char*>(raw) + sizeof(tagXmlChunk);
    m_pNext = at + bytes;
    m_nLeft = size - sizeof(tagXmlChunk) - bytes;
  }
  ++chunk->m_nLive;
  NodeHeader* h = reinterpret_cast<NodeHeader*>(at);
  h->chunk = chunk;
  return at + sizeof(NodeHeader);
}

tagXmlGroup* CXmlArena::Group() {
  // Made with the parse's first chunk, or never: a group must hold every chunk of its tree.
  if (!m_pGroup && !m_bGroupTried) m_pGroup = new (std::nothrow) tagXmlGroup{nullptr, false, true, nullptr, 0};
  m_bGroupTried = true;
  return m_pGroup;
}

void CXmlArena::Finish(const CXmlElement* root, int others) {
  if (m_pGroup) {
    m_pGroup->m_pRoot = root;
    m_pGroup->m_nOthers = others;
  }
  Drop();
}

void XmlForgetOther(const CXmlElement* element) {
  tagXmlGroup* g = GroupOf(element);
  if (g && g->m_nOthers > 0) --g->m_nOthers;
}

const char16_t* CXmlArena::NewSharedName(const char16_t* name, size_t n, size_t slot) {
  void* block = Take((n + 1) * sizeof(char16_t));
  if (!block) return nullptr;
  char16_t* copy = static_cast<char16_t*>(block);
  XmlCopyUnits(copy, name, n);
  copy[n] = 0;
  // The block's own reference goes to the caller; the slot takes one more.
  NameSlot& s = m_names[slot];
  if (s.name) ReleaseChunk(XmlChunkOf(s.name));
  ++XmlChunkOf(copy)->m_nLive;
  s.name = copy;
  s.n = n;
  return copy;
}

void CXmlArena::DropNames() {
  for (NameSlot& s : m_names) {
    if (s.name) ReleaseChunk(XmlChunkOf(s.name));
    s.name = nullptr;
    s.n = 0;
  }
}

void CXmlArena::Drop() {
  DropNames();
  if (m_pChunk) ReleaseChunk(m_pChunk);
  if (m_pGroup) {
    m_pGroup->m_bFilling = false;
    if (!m_pGroup->m_pFirst) delete m_pGroup;
    m_pGroup = nullptr;
  }
  m_bGroupTried = false;
  m_pChunk = nullptr;
  m_pNext = nullptr;
  m_nLeft = 0;
  m_nChunks = 0;
}

CXmlNode::~CXmlNode() {
  if (!(m_nBlockFlags & kTextInBlock)) delete[] m_pText;
  for (int i = 0; i < m_arrAttributes.m_nCount; ++i) XmlFree(m_arrAttributes.m_ppData[i]);
}

CXmlElement::CXmlElement(const char16_t* name) : m_pParent(nullptr), m_pName(nullptr) {
  if (name) m_pName = CopyText(name, WcsLen(name));
}

CXmlElement::~CXmlElement() {
  // Every descendant is unlinked from its parent before it is deleted, so each delete below
  // sees an element without children. The pending elements are chained through m_pParent,
  // which needs no memory of its own.
  CXmlElement* pending = nullptr;
  for (int i = 0; i < m_arrChildren.m_nCount; ++i) {
    CXmlElement* c = m_arrChildren.m_ppData[i];
    if (c) {
      c->m_pParent = pending;
      pending = c;
    }
  }
  m_arrChildren.m_nCount = 0;
  while (pending) {
    CXmlElement* e = pending;
    pending = e->m_pParent;
    for (int i = 0; i < e->m_arrChildren.m_nCount; ++i) {
      CXmlElement* c = e->m_arrChildren.m_ppData[i];
      if (c) {
        c->m_pParent = pending;
        pending = c;
      }
    }
    e->m_arrChildren.m_nCount = 0;
    tagXmlChunk* chunk = HeaderOf(e)->chunk;
    if (chunk) {
      e->CXmlElement::~CXmlElement();
      ReleaseChunk(chunk);
    } else {
      delete e;
    }
  }
  if (m_nBlockFlags & kNameShared) {
    XmlFree(m_pName);
  } else if (m_pName != kXmlTextName && !(m_nBlockFlags & kNameInBlock)) {
    delete[] m_pName;
  }
}

CXmlElement* CXmlElement::Create(const char16_t* name) { return new (std::nothrow) CXmlElement(name); }

CXmlElement* CXmlElement::CreateTextNode(const char16_t* text, size_t length) {
  char16_t* copy = CopyText(text, length);
  if (!copy) return nullptr;
  CXmlElement* e = new (std::nothrow) CXmlElement(TextTag{});
  if (!e) {
    delete[] copy;
    return nullptr;
  }
  e->m_pText = copy;
  return e;
}

void CXmlElement::MarkChanged() const {
  if (tagXmlGroup* g = GroupOf(this)) g->m_bChanged = true;
}

bool XmlFreeWholeTree(CXmlElement* root) {
  if (!root) return true;
  tagXmlGroup* g = GroupOf(root);
  if (!g || g->m_bChanged || g->m_bFilling || g->m_pRoot != root || g->m_nOthers != 0 || root->m_pParent) return false;
  // Nothing in the tree owns memory outside the group's chunks, and no other node of the group
  // is alive.
  while (tagXmlChunk* c = g->m_pFirst) {
    g->m_pFirst = c->m_pNext;
    FreeChunk(c);
  }
  delete g;
  ++t_wholeTreeFrees;
  return true;
}

size_t XmlWholeTreeFreesForTest() { return t_wholeTreeFrees; }

void CXmlElement::SetText(const char16_t* text) {
  MarkChanged();
  if (!text) return;
  char16_t* copy = CopyText(text, WcsLen(text));
  if (!copy) return;
  if (!(m_nBlockFlags & kTextInBlock)) delete[] m_pText;
  m_pText = copy;
  m_nBlockFlags &= static_cast<unsigned char>(~kTextInBlock);
}

int CXmlElement::AddChild(CXmlElement* child) {
  MarkChanged();
  return m_arrChildren.Add(child) ? 1 : 0;
}

CXmlElement* CXmlElement::RemoveChildAt(int index) {
  MarkChanged();
  return m_arrChildren.RemoveAt(index);
}

bool CXmlElement::IsTextNode() const {
  return m_pName == kXmlTextName || (m_pName && WcsCmp(m_pName, kXmlTextName) == 0);
}

const char16_t* CXmlElement::GetText() const {
  if (IsTextNode()) return m_pText;
  for (int i = 0; i < m_arrChildren.m_nCount; ++i) {
    const CXmlElement* c = m_arrChildren.m_ppData[i];
    if (c && c->IsTextNode()) return c->m_pText;
  }
  return nullptr;
}

const char16_t* CXmlElement::GetAttribute(const char16_t* name) const {
  if (!name) return nullptr;
  for (int i = 0; i < m_arrAttributes.m_nCount; ++i) {
    const tagXmlAttribute* a = m_arrAttributes.m_ppData[i];
    if (a->m_pName && WcsCmp(a->m_pName, name) == 0) return a->m_pValue;
  }
  return nullptr;
}

CXmlElement* CXmlElement::FindChild(const char16_t* path) const {
  if (!path || !*path) return nullptr;
  const CXmlElement* at = this;
  const char16_t* step = path;
  for (;;) {
    const char16_t* sep = step;
    while (*sep && !(sep[0] == u'-' && sep[1] == u'>')) ++sep;
    size_t n = static_cast<size_t>(sep - step);
    if (n == 0) return nullptr;
    CXmlElement* found = FindNamed(at, step, n);
    if (!found) return nullptr;
    if (!*sep) return found;
    at = found;
    step = sep + 2;
  }
}

int CXmlElement::AddAttribute(const char16_t* name, const char16_t* prefix, const char16_t* value) {
  MarkChanged();
  tagXmlAttribute* a = XmlNewAttribute(name, WcsLen(name), prefix, WcsLen(prefix), value, WcsLen(value), nullptr);
  if (!a) return 0;
  if (!m_arrAttributes.Add(a)) {
    XmlFree(a);
    return 0;
  }
  return 1;
}

int CXmlElement::Write(char16_t* buffer, int capacity, int depth) const {
  if (!buffer || capacity <= 0) return -1;
  size_t start = 0;
  while (start < static_cast<size_t>(capacity) && buffer[start]) ++start;
  if (start >= static_cast<size_t>(capacity)) return -1;
  WriteSink out{buffer, start, static_cast<size_t>(capacity), false, false};
  int r = WriteTree(out, this, depth);
  if (out.failed) {
    buffer[start] = 0;
    return -1;
  }
  buffer[out.len] = 0;
  return r;
}

char16_t* CXmlElement::WriteToText(int depth, size_t* length) const {
  if (length) *length = 0;
  WriteSink out{nullptr, 0, 0, true, false};
  out.Ensure(0);
  WriteTree(out, this, depth);
  if (out.failed) {
    delete[] out.buf;
    return nullptr;
  }
  out.buf[out.len] = 0;
  if (length) *length = out.len;
  return out.buf;
}

// ----- CXmlDocument ------------------------------------------------------------------------------

CXmlDocument::CXmlDocument() : m_pParser(new (std::nothrow) CXmlParser()), m_pRoot(nullptr), m_nTextLength(0) {}

CXmlDocument::~CXmlDocument() {
  DeleteRoot();  // before the parser, which may still hold the root's open ancestors
  delete m_pParser;
}

void CXmlDocument::DeleteRoot() {
  if (!XmlFreeWholeTree(m_pRoot)) delete m_pRoot;
  m_pRoot = nullptr;
}

CXmlDocument* CXmlDocument::Create() {
  CXmlDocument* d = new (std::nothrow) CXmlDocument();
  if (d && !d->m_pParser) {
    delete d;
    return nullptr;
  }
  return d;
}

int CXmlDocument::Parse(const char16_t* text, int length) {
  DeleteRoot();
  if (!m_pParser || !text) return 0;
  m_pRoot = m_pParser->Parse(text, length);
  return m_pRoot ? 1 : 0;
}

int CXmlDocument::LoadBytes(const unsigned char* bytes, size_t length, int encoding) {
  return Load(bytes, length, encoding, false);
}

int CXmlDocument::Load(const unsigned char* bytes, size_t length, int encoding, bool count) {
  DeleteRoot();
  m_nTextLength = 0;
  if (!bytes || length == 0) return 0;
  if (encoding == 1) {
    // UTF-8 is read as it is, without a converted copy of the whole input; only a file's
    // characters are counted, in a pass of their own.
    if (!m_pParser || length > kMaxLoadBytes) return 0;
    if (count) m_nTextLength = static_cast<int>(host::Utf8ToUtf16Length(bytes, length));
    m_pRoot = m_pParser->ParseUtf8(bytes, length);
    return m_pRoot ? 1 : 0;
  }
  size_t chars = 0;
  char16_t* text = nullptr;
  if (length <= 0x7FFFFFFF) {
    int n = 0;
    if (PalAnsiToWide(reinterpret_cast<const char*>(bytes), static_cast<int>(length), &text, &n) && n > 0) {
      chars = static_cast<size_t>(n);
    }
  }
  if (!text || chars == 0 || chars > 0x7FFFFFFF) {
    delete[] text;
    return 0;
  }
  if (count) m_nTextLength = static_cast<int>(chars);
  int r = Parse(text, static_cast<int>(chars));
  delete[] text;
  return r;
}

int CXmlDocument::LoadFile(const char16_t* path, int encoding) {
  if (!path) return 0;
  uint8_t* data = nullptr;
  int size = PalReadFile(path, &data);
  if (size <= 0 || !data) {
    delete[] data;
    DeleteRoot();
    m_nTextLength = 0;
    return 0;
  }
  int r = Load(data, static_cast<size_t>(size), encoding, true);
  delete[] data;
  return r;
}

void CXmlDocument::SetCaseSensitive(int flag) {
  if (m_pParser) m_pParser->m_nCaseSensitive = flag;
}

const char16_t* CXmlDocument::GetName(const CXmlElement* e) { return e ? e->m_pName : nullptr; }
CXmlElement* CXmlDocument::GetParent(const CXmlElement* e) { return e ? e->m_pParent : nullptr; }
int CXmlDocument::GetChildCount(const CXmlElement* e) { return e ? e->GetChildCount() : 0; }
CXmlElement* CXmlDocument::GetChild(const CXmlElement* e, int index) { return e ? e->GetChild(index) : nullptr; }

CXmlElement* CXmlDocument::GetNthChildNamed(const CXmlElement* e, int n, const char16_t* name) {
  if (!e || !name || n < 0) return nullptr;
  for (int i = 0; i < e->m_arrChildren.m_nCount; ++i) {
    CXmlElement* c = e->m_arrChildren.m_ppData[i];
    if (c && c->m_pName && WcsCmp(c->m_pName, name) == 0 && n-- == 0) return c;
  }
  return nullptr;
}

const char16_t* CXmlDocument::GetText(const CXmlElement* e) { return e ? e->GetText() : nullptr; }

const char16_t* CXmlDocument::GetAttribute(const CXmlElement* e, const char16_t* name) {
  return e ? e->GetAttribute(name) : nullptr;
}

CXmlElement* CXmlDocument::FindElement(const CXmlElement* e, const char16_t* path) {
  return e ? e->FindChild(path) : nullptr;
}
