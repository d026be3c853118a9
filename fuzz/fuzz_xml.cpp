// Feeds arbitrary bytes to the XML reader (as UTF-8 and as raw UTF-16), then walks, looks up and
// writes whatever tree comes out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/xml_document.h"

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
  }
  Exercise(doc);
  return 0;
}
