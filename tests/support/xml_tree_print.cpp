// Compact tree printer used by tests that compare parsed trees.
#include "support/xml_tree_print.h"

#include <vector>

#include "host/text.h"
#include "core/wide_string.h"
#include "core/xml_document.h"

// Renders a parsed XML tree as one line of UTF-8 that tests can compare as a string. XmlTreeString
// walks the tree depth first with its own stack, sends names and attribute values through
// Utf16ToUtf8String, and text nodes through Quote, which adds the escapes. Attribute values are
// written without quotes or escapes.
std::string Utf16ToUtf8String(const char16_t* text) {
  if (!text) return "<null>";
  size_t len = 0;
  char* s = host::NewUtf8FromUtf16(text, WcsLen(text), &len);
  std::string out(s ? s : "", len);
  delete[] s;
  return out;
}

namespace {

std::string Quote(const char16_t* text) {
  std::string raw = Utf16ToUtf8String(text);
  std::string out = "\"";
  for (char c : raw) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string XmlTreeString(const CXmlElement* root) {
  if (!root) return "null";
  std::string out;
  // Iterative, so very deep trees print too.
  struct Frame { const CXmlElement* e; int next; };
  std::vector<Frame> stack;
  // Writes the start of a node and returns true only if it left a "(" open. The caller must then
  // push a frame, whose end writes the matching ")"; leaves and text nodes get neither.
  auto open = [&](const CXmlElement* e) {
    if (e->IsTextNode()) {
      out += Quote(e->m_pText);
      return false;
    }
    out += e->m_pName ? Utf16ToUtf8String(e->m_pName) : "<null>";
    if (e->m_arrAttributes.m_nCount) {
      out += "{";
      for (int i = 0; i < e->m_arrAttributes.m_nCount; ++i) {
        const tagXmlAttribute* a = e->m_arrAttributes.m_ppData[i];
        if (i) out += ",";
        out += Utf16ToUtf8String(a->m_pName) + "=" + Utf16ToUtf8String(a->m_pValue);
      }
      out += "}";
    }
    if (e->GetChildCount() == 0) return false;
    out += "(";
    return true;
  };
  if (open(root)) stack.push_back({root, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next < f.e->GetChildCount()) {
      if (f.next) out += " ";
      // The index moves on before the push below, because push_back may reallocate the stack and
      // leave f dangling.
      const CXmlElement* c = f.e->GetChild(f.next++);
      if (open(c)) stack.push_back({c, 0});
    } else {
      out += ")";
      stack.pop_back();
    }
  }
  return out;
}
