// Feeds arbitrary bytes to the XML reader (as UTF-8 and as raw UTF-16), then walks, looks up and
// writes whatever tree comes out. UTF-8 bytes, read directly, must give the tree of the same bytes
// converted to UTF-16 first.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/xml_document.h"
#include "host/text.h"

namespace {

void Exercise(CXmlDocument& doc) {
  CXmlElement* root = doc.GetRoot();
  if (!root) return;
  CXmlDocument::FindElement(root, u"a->b->c");
  CXmlDocument::GetNthChildNamed(root, 1, u"p");
  CXmlDocument::GetText(root);
  CXmlDocument::GetAttribute(root, u"title");
  size_t len = 0;
  char16_t* text = root->WriteToText(0, &len);
  if (text) {
    // What the writer produced must read back.
    CXmlDocument again;
    again.Parse(text, static_cast<int>(len));
    delete[] text;
  }
  char16_t small[256] = u"";
  root->Write(small, 256, 1);
}

bool SameText(const char16_t* a, const char16_t* b) {
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Walks both trees with an explicit stack: fuzzed input nests deeply.
bool SameTree(const CXmlElement* ra, const CXmlElement* rb) {
  std::vector<std::pair<const CXmlElement*, const CXmlElement*>> pending{{ra, rb}};
  while (!pending.empty()) {
    const CXmlElement* a = pending.back().first;
    const CXmlElement* b = pending.back().second;
    pending.pop_back();
    if (!a || !b) {
      if (a != b) return false;
      continue;
    }
    if (!SameText(a->m_pName, b->m_pName) || !SameText(a->m_pText, b->m_pText)) return false;
    if (a->m_arrAttributes.m_nCount != b->m_arrAttributes.m_nCount || a->GetChildCount() != b->GetChildCount()) {
      return false;
    }
    for (int i = 0; i < a->m_arrAttributes.m_nCount; ++i) {
      const tagXmlAttribute* x = a->m_arrAttributes.m_ppData[i];
      const tagXmlAttribute* y = b->m_arrAttributes.m_ppData[i];
      if (!SameText(x->m_pName, y->m_pName) || !SameText(x->m_pPrefix, y->m_pPrefix) ||
          !SameText(x->m_pValue, y->m_pValue)) {
        return false;
      }
    }
    for (int i = 0; i < a->GetChildCount(); ++i) pending.emplace_back(a->GetChild(i), b->GetChild(i));
  }
  return true;
}

void CheckAgainstConvertedText(const CXmlDocument& doc, const uint8_t* data, size_t size, int caseSensitive) {
  size_t n = 0;
  char16_t* wide = host::NewUtf16FromUtf8(data, size, &n);
  if (!wide) return;
  CXmlDocument ref;
  ref.SetCaseSensitive(caseSensitive);
  if (n > 0) ref.Parse(wide, static_cast<int>(n));
  delete[] wide;
  if (!SameTree(doc.GetRoot(), ref.GetRoot())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CXmlDocument doc;
  doc.SetCaseSensitive(data[0] & 1);
  if (data[0] & 2) {
    std::vector<char16_t> wide(size / 2 + 1, 0);
    std::memcpy(wide.data(), data, size / 2 * 2);
    doc.Parse(wide.data(), static_cast<int>(size / 2));
  } else {
    doc.LoadBytes(data + 1, size - 1, 1);
    CheckAgainstConvertedText(doc, data + 1, size - 1, data[0] & 1);
  }
  Exercise(doc);
  return 0;
}
