// The forgiving single-pass XML reader that builds the element tree from UTF-16 text. It reads
// strict XML and the loose HTML of book chapters alike: it never rejects input and recovers from
// missing or misplaced end tags by dropping the elements left open.
#pragma once

#include <cstddef>

#include "core/xml_document.h"

// A piece of the input or of a working buffer; p is null for "none" (for example no prefix).
struct tagXmlSpan {
  const char16_t* p;
  size_t n;
};

// One attribute as the lexer reports it: local name, prefix and decoded value (not yet folded).
struct tagXmlAttrSpan {
  tagXmlSpan name;
  tagXmlSpan prefix;
  tagXmlSpan value;
};

// An attribute read straight from UTF-8 bytes: a plain ASCII name and a value without references;
// blank when the value holds white space (it is then trimmed and folded as it is stored).
struct tagXmlByteAttr {
  const unsigned char* name;
  size_t nameLen;
  const unsigned char* value;
  size_t valueLen;
  bool blank;
  bool ascii;  // the value is all ASCII
};

struct tagXmlEntity {
  char16_t name[8];  // up to 7 characters and a terminator
  char16_t value;
};

class CXmlParser;

// Walks the text with a position and a mark and reports tags, character data and comments. It
// reads UTF-16 text, or UTF-8 bytes directly: every character the lexer acts on is ASCII, so
// each name, text and value is converted to UTF-16 once, when it is reported, and the result is
// the same as converting the whole input first.
class CXmlLexer {
 public:
  explicit CXmlLexer(CXmlParser* parser);
  ~CXmlLexer();
  CXmlLexer(const CXmlLexer&) = delete;
  CXmlLexer& operator=(const CXmlLexer&) = delete;

  void Run(const char16_t* text, size_t length);
  void RunUtf8(const unsigned char* bytes, size_t length);

  // Decodes character and entity references in place; returns the new length. A reference that
  // is not closed by ";" (the text ends, another "&" or white space comes first) stays as written;
  // numbers above U+FFFF become surrogate pairs.
  size_t DecodeEntities(char16_t* text, size_t length) const;
  // Converts n UTF-8 bytes with nothing to fold into at most n units at out, decoding their
  // references (the first '&' at m_nFirstReference) and trimming white space they made at either
  // end. Returns the units written.
  size_t ConvertWithReferences(const unsigned char* t, size_t n, char16_t* out);

  tagXmlEntity m_entities[6];

 private:
  template <class C>
  void RunText(const C* t, size_t len);
  template <class C>
  size_t ReadSimpleTag(const C* t, size_t lt, size_t len);
  void FinishSimpleTag(const char16_t* name, size_t n, bool end);
  // A start tag of plain attributes after its plain name (name[0, n), ending at t[q]); 0 for any
  // other tag.
  size_t ReadPlainAttributes(const unsigned char* t, const char16_t* name, size_t n, size_t q, size_t len);
  void DeliverText(const char16_t* t, size_t from, size_t to);
  void DeliverText(const unsigned char* t, size_t from, size_t to);
  // t[limit - 1] is the last unit readable (t[to] always is).
  void DeliverFolded(const char16_t* t, size_t from, size_t i, size_t to, size_t limit);
  void ReadTagAfter(const char16_t* t, size_t mark, size_t end);
  void ReadTagAfter(const unsigned char* t, size_t mark, size_t end);
  void ReadTag(const char16_t* t, size_t from, size_t to);
  void ReportComment(const char16_t* t, size_t n);
  void ReportComment(const unsigned char* t, size_t n);
  void ReportRawText(const char16_t* t, size_t n);
  void ReportRawText(const unsigned char* t, size_t n);
  bool ReadAttributes(const char16_t* t, size_t from, size_t to, size_t* outCount);
  int DecodeReference(const char16_t* body, size_t n, char16_t* out) const;
  bool Reserve(char16_t*& buf, size_t& cap, size_t need);
  // Converts n bytes into the wide working buffer (terminated); null when out of memory.
  const char16_t* Widen(const unsigned char* bytes, size_t n, size_t* outN);
  void ReleaseBuffers();

  CXmlParser* m_pParser;
  int m_nState;  // 1 before the first tag, 2 inside a tag, 3 in character data after a tag
  size_t m_nLength;  // units of the input being read

  // Working buffers, reused between runs and released at the end of each run.
  char16_t* m_pTextBuf;
  size_t m_nTextCap;
  size_t m_nFirstReference;  // of the text being delivered, for ConvertWithReferences
  char16_t* m_pAttrBuf;
  size_t m_nAttrCap;
  char16_t* m_pWideBuf;
  size_t m_nWideCap;
  tagXmlAttrSpan* m_pAttrs;
  size_t m_nAttrsCap;
};

// Builds the tree from the lexer's reports.
class CXmlParser final {
 public:
  CXmlParser();
  virtual ~CXmlParser();
  CXmlParser(const CXmlParser&) = delete;
  CXmlParser& operator=(const CXmlParser&) = delete;

  // plainName: the names hold no NUL character (the lexer's plain tags).
  virtual void OnStartElement(tagXmlSpan name, tagXmlSpan prefix, const tagXmlAttrSpan* attrs, size_t count,
                              bool plainName = false);
  virtual void OnEndElement(tagXmlSpan name, tagXmlSpan prefix, bool plainName = false);
  virtual void OnText(const char16_t* text, size_t length);
  virtual void OnError(const char16_t* text);
  virtual void OnComment(const char16_t* text, size_t length);

  // Builds a tree from text (length 0: up to the terminator). The caller owns the result.
  CXmlElement* Parse(const char16_t* text, int length);
  // The same from UTF-8 bytes, converting each name, text and value once as it is stored.
  CXmlElement* ParseUtf8(const unsigned char* bytes, size_t length);
  // A start tag read straight from UTF-8 bytes, self-closing or not.
  void OnStartElementUtf8(tagXmlSpan name, const tagXmlByteAttr* attrs, size_t count, bool selfClosing);
  // Character data given as UTF-8 bytes that need no folding, and decoding only when decode is set.
  void OnTextUtf8(const unsigned char* bytes, size_t length, bool decode = false);
  // Deletes what the previous parse left behind and empties the stack.
  void Reset();

  CXmlElement* m_pCurrent;
  CXmlPtrList<CXmlElement> m_arrStack;      // open elements, outermost first; not owned
  // Children of the open elements, innermost element's last; each element gets its list at the
  // final size when it is closed or dropped. Owned until then.
  CXmlPtrList<CXmlElement> m_arrPending;
  CXmlPtrList<CXmlElement> m_arrAbandoned;  // dropped by end-tag recovery; owned
  CXmlPtrList<CXmlElement> m_arrFinished;   // closed top-level elements; owned
  CXmlLexer* m_pLexer;
  int m_nCaseSensitive;
  CXmlArena m_arena;  // nodes of the tree being built

 private:
  CXmlElement* Finish();
  static size_t ConvertDecoding(void* lexer, const unsigned char* bytes, size_t n, char16_t* out);
  void Abandon(CXmlElement* e);
  bool PushOpen(CXmlElement* e);
  // Pushes e as the innermost open element and makes it current; deletes it when out of memory.
  bool Open(CXmlElement* e);
  // True when the current element is the innermost open one.
  bool CurrentOnTop() const;
  // Takes the innermost open element off the stack and gives it its pending children.
  CXmlElement* PopOpen();
  // Appends a closed element or a text to the current element.
  void AddToCurrent(CXmlElement* child);
  // Appends to the pending children; false when out of memory.
  bool AddPending(CXmlElement* child);
  bool GrowPending();
  // Gives the pending list's block back to the thread (the list keeps its count, for an empty list).
  void ReleasePending();
  int* m_pMarks;  // per open element: where its children start in m_arrPending
  int m_nMarksCap;
  bool NameMatches(const CXmlElement* e, tagXmlSpan name, bool plainName) const;
};
