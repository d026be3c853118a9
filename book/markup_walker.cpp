// The chapter markup walker and the clean-up of chapter texts before they are parsed.
#include "book/markup_walker.h"

#include <cstring>
#include <new>

#include "core/xml_document.h"
#include "book/markup_visitor.h"

namespace {

bool Same(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Leading decimal digits with an optional sign; 0 when the text is not a number or is absent.
int ReadInt(const char16_t* text) {
  if (!text) return 0;
  while (*text == u' ' || *text == u'\t') ++text;
  bool negative = false;
  if (*text == u'-' || *text == u'+') negative = *text++ == u'-';
  long long value = 0;
  while (*text >= u'0' && *text <= u'9') {
    value = value * 10 + (*text++ - u'0');
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<int>(negative ? -value : value);
}

// OnImage for an img element that has both class and src; nothing otherwise.
void OfferImage(const CXmlElement* img, const char16_t* caption, IMarkupVisitor* visitor) {
  const char16_t* cls = CXmlDocument::GetAttribute(img, u"class");
  const char16_t* src = CXmlDocument::GetAttribute(img, u"src");
  if (!cls || !src) return;
  visitor->OnImage(src, ReadInt(CXmlDocument::GetAttribute(img, u"width")),
                   ReadInt(CXmlDocument::GetAttribute(img, u"height")), cls, caption);
}

// Stacks of the walk: the elements whose children are being visited and, beside each, the index of
// the child being visited. Both grow geometrically, so any depth costs linear time.
struct WalkStack {
  const CXmlElement** nodes = nullptr;
  int* cursors = nullptr;
  int count = 0;
  int capacity = 0;

  ~WalkStack() {
    delete[] nodes;
    delete[] cursors;
  }
  bool Push(const CXmlElement* node, int cursor) {
    if (count == capacity) {
      int grown = capacity < 16 ? 16 : capacity * 2;
      if (grown < capacity) return false;
      const CXmlElement** n = new (std::nothrow) const CXmlElement*[grown];
      int* c = new (std::nothrow) int[grown];
      if (!n || !c) {
        delete[] n;
        delete[] c;
        return false;
      }
      if (count) {
        std::memcpy(n, nodes, sizeof(*n) * count);
        std::memcpy(c, cursors, sizeof(*c) * count);
      }
      delete[] nodes;
      delete[] cursors;
      nodes = n;
      cursors = c;
      capacity = grown;
    }
    nodes[count] = node;
    cursors[count] = cursor;
    ++count;
    return true;
  }
};

}  // namespace

int VisitMarkupNode(const CXmlDocument*, const CXmlElement* node, IMarkupVisitor* visitor) {
  const char16_t* name = CXmlDocument::GetName(node);
  if (!name) return 0;
  if (Same(name, u"Text")) {
    const CXmlElement* parent = CXmlDocument::GetParent(node);
    const char16_t* parentName = CXmlDocument::GetName(parent);
    if (!parentName) return 0;
    const char16_t* text = CXmlDocument::GetText(node);
    if (Same(parentName, u"a")) {
      if (text) visitor->OnLinkText(text, CXmlDocument::GetAttribute(parent, u"href"));
    } else if (Same(parentName, u"anchor") || Same(parentName, u"smsbilling")) {
      // not shown
    } else if (text) {
      visitor->OnText(text);
    }
    return 0;
  }
  if (Same(name, u"Img") || Same(name, u"img")) {
    OfferImage(node, CXmlDocument::GetAttribute(node, u"tag"), visitor);
    return 0;
  }
  if (Same(name, u"div") || Same(name, u"DIV")) {
    const CXmlElement* img = CXmlDocument::GetNthChildNamed(node, 0, u"img");
    if (!img) img = CXmlDocument::GetNthChildNamed(node, 0, u"Img");
    if (img) {
      const CXmlElement* p = CXmlDocument::GetNthChildNamed(node, 0, u"p");
      if (!p) p = CXmlDocument::GetNthChildNamed(node, 0, u"P");
      OfferImage(img, p ? CXmlDocument::GetText(p) : nullptr, visitor);
    }
    return 1;
  }
  if (Same(name, u"br") || Same(name, u"p") || Same(name, u"P")) {
    visitor->OnLineBreak();
    return 0;
  }
  return 0;
}

void WalkMarkup(const CXmlDocument* document, const CXmlElement* root, IMarkupVisitor* visitor) {
  if (!root || !visitor) return;
  WalkStack stack;
  const CXmlElement* current = root;
  for (;;) {
    while (current) {
      if (VisitMarkupNode(document, current, visitor)) break;
      if (CXmlDocument::GetChildCount(current) <= 0) break;
      // Out of memory: the subtree below this node is left out, the rest of the walk goes on.
      if (!stack.Push(current, 0)) break;
      current = CXmlDocument::GetChild(current, 0);
    }
    current = nullptr;
    // Resume the innermost element that still has children to visit.
    while (stack.count > 0) {
      int top = stack.count - 1;
      int next = stack.cursors[top] + 1;
      if (next < CXmlDocument::GetChildCount(stack.nodes[top])) {
        stack.cursors[top] = next;
        current = CXmlDocument::GetChild(stack.nodes[top], next);
        break;
      }
      --stack.count;
    }
    if (!current) return;
  }
}

namespace {

int Find(const char16_t* text, int length, int from, const char16_t* what) {
  int n = 0;
  while (what[n]) ++n;
  for (int i = from; i + n <= length; ++i) {
    if (std::memcmp(text + i, what, n * sizeof(char16_t)) == 0) return i;
  }
  return -1;
}

int FindChar(const char16_t* text, int length, int from, char16_t c) {
  for (int i = from; i < length; ++i) {
    if (text[i] == c) return i;
  }
  return -1;
}

}  // namespace

int PrepareMarkupText(char16_t* text, int length) {
  if (!text || length <= 0) return 0;
  if (Find(text, length, 0, u"!DOCTYPE") >= 0 || Find(text, length, 0, u"!doctype") >= 0) {
    int gt = FindChar(text, length, 0, u'>');
    if (gt >= 0) {
      std::memmove(text, text + gt + 1, (length - gt - 1) * sizeof(char16_t));
      length -= gt + 1;
    }
  }
  // One pass: copy everything but the META tags; where a tag has no closing '>', the text ends.
  int out = 0;
  int i = 0;
  while (i < length) {
    int meta = Find(text, length, i, u"<META");
    if (meta < 0) {
      std::memmove(text + out, text + i, (length - i) * sizeof(char16_t));
      out += length - i;
      break;
    }
    std::memmove(text + out, text + i, (meta - i) * sizeof(char16_t));
    out += meta - i;
    int gt = FindChar(text, length, meta, u'>');
    if (gt < 0) break;
    i = gt + 1;
  }
  text[out] = 0;
  return out;
}

int ParseAndWalkMarkup(const char16_t* text, int length, IMarkupVisitor* visitor) {
  if (!text || length <= 0) return 0;
  char16_t* copy = new (std::nothrow) char16_t[static_cast<size_t>(length) + 1];
  if (!copy) return 0;
  std::memcpy(copy, text, static_cast<size_t>(length) * sizeof(char16_t));
  copy[length] = 0;
  int n = PrepareMarkupText(copy, length);
  int result = 0;
  CXmlDocument* document = n > 0 ? CXmlDocument::Create() : nullptr;
  if (document) {
    document->SetCaseSensitive(0);
    if (document->Parse(copy, n)) {
      WalkMarkup(document, document->GetRoot(), visitor);
      result = 1;
    }
    delete document;
  }
  delete[] copy;
  return result;
}
