// Compact one-line rendering of an XML element tree for test expectations:
//   element     name{attr=value,attr2=value2}(child child ...)
//   Text node   "text" (UTF-8; \r, \n, \t, " and \ escaped)
// A null element prints as "null".
#pragma once

#include <string>

class CXmlElement;

std::string XmlTreeString(const CXmlElement* element);
// UTF-8 form of a UTF-16 text, "<null>" for null.
std::string Utf16ToUtf8String(const char16_t* text);
