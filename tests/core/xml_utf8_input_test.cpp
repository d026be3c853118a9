// UTF-8 bytes are read directly, converting each piece once as it is stored. The tree must be the
// one the reader builds from the same bytes converted to UTF-16 up front, for any input: broken
// and cut sequences, surrogates, references and CDATA at every offset, empty texts, loose markup.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/xml_document.h"
#include "host/text.h"

namespace {

std::string Show(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

bool SameText(const char16_t* a, const char16_t* b) {
  if (!a || !b) return a == b;
  return std::u16string(a) == std::u16string(b);
}

// Compares two trees unit by unit; describes the first difference.
bool SameTree(const CXmlElement* a, const CXmlElement* b, std::string* why) {
  if (!a || !b) {
    if (a != b) *why = "one tree is missing";
    return a == b;
  }
  if (!SameText(a->m_pName, b->m_pName)) {
    *why = "name " + host::Utf16ToUtf8(a->m_pName) + " / " + host::Utf16ToUtf8(b->m_pName);
    return false;
  }
  if (!SameText(a->m_pText, b->m_pText)) {
    *why = "text \"" + host::Utf16ToUtf8(a->m_pText) + "\" / \"" + host::Utf16ToUtf8(b->m_pText) + "\"";
    return false;
  }
  if (a->m_arrAttributes.m_nCount != b->m_arrAttributes.m_nCount) {
    *why = "attribute count in " + host::Utf16ToUtf8(a->m_pName);
    return false;
  }
  for (int i = 0; i < a->m_arrAttributes.m_nCount; ++i) {
    const tagXmlAttribute* x = a->m_arrAttributes.m_ppData[i];
    const tagXmlAttribute* y = b->m_arrAttributes.m_ppData[i];
    if (!SameText(x->m_pName, y->m_pName) || !SameText(x->m_pPrefix, y->m_pPrefix) ||
        !SameText(x->m_pValue, y->m_pValue)) {
      *why = "attribute " + host::Utf16ToUtf8(x->m_pName) + "=" + host::Utf16ToUtf8(x->m_pValue) + " / " +
             host::Utf16ToUtf8(y->m_pName) + "=" + host::Utf16ToUtf8(y->m_pValue);
      return false;
    }
  }
  if (a->GetChildCount() != b->GetChildCount()) {
    *why = "child count in " + host::Utf16ToUtf8(a->m_pName);
    return false;
  }
  for (int i = 0; i < a->GetChildCount(); ++i) {
    if (a->GetChild(i)->m_pParent != a || b->GetChild(i)->m_pParent != b) {
      *why = "parent link";
      return false;
    }
    if (!SameTree(a->GetChild(i), b->GetChild(i), why)) return false;
  }
  return true;
}

// Reads the bytes directly and through the whole-input conversion, and compares.
void ExpectSameBothWays(const std::string& bytes, int caseSensitive = 1) {
  SCOPED_TRACE(Show(bytes.size() > 300 ? bytes.substr(0, 300) + "..." : bytes));
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = 0;
  char16_t* wide = host::NewUtf16FromUtf8(raw, bytes.size(), &n);
  ASSERT_NE(wide, nullptr);
  CXmlDocument direct, converted;
  direct.SetCaseSensitive(caseSensitive);
  converted.SetCaseSensitive(caseSensitive);
  int r8 = direct.LoadBytes(raw, bytes.size(), 1);
  int r16 = n > 0 ? converted.Parse(wide, static_cast<int>(n)) : 0;
  delete[] wide;
  EXPECT_EQ(r8, r16);
  std::string why;
  EXPECT_TRUE(SameTree(direct.GetRoot(), converted.GetRoot(), &why)) << why;
  // The parent chain of a result left open is kept alike too.
  const CXmlElement* a = direct.GetRoot();
  const CXmlElement* b = converted.GetRoot();
  while (a && b && a->m_pParent && b->m_pParent) {
    a = a->m_pParent;
    b = b->m_pParent;
    EXPECT_TRUE(SameText(a->m_pName, b->m_pName));
  }
  EXPECT_EQ(a && a->m_pParent, b && b->m_pParent);
}

TEST(XmlUtf8Input, EdgeInputsGiveTheTreeOfTheConvertedText) {
  const std::string big(20000, 'x');  // a text larger than a node chunk gets a block of its own
  std::string bigCjk;
  for (int i = 0; i < 7000; ++i) bigCjk += "\xE4\xB8\xAD";
  const std::string cases[] = {
      "<a>plain</a>",
      "<a></a>",
      "<a> \t\r\n </a>",
      "<a/>",
      "\xEF\xBB\xBF<?xml version=\"1.0\"?><a t=\"\xE4\xB8\xAD\">\xE6\x96\x87</a>",
      // Malformed and cut sequences, next to markup and inside names and values.
      "<a>\xC0\xAF \x80 \xFF \xF8\x88\x80\x80\x80</a>",
      "<a>x\xE4\xB8</a>",
      "<a>\xE4</a>",
      "<\xE4\xB8 k=\"\xE4\">\xF0\x9F\x98</\xE4\xB8>",
      "<a k\xE4=\"v\xE4\xB8\" \xE4=\"1\">t</a>",
      "<a>\xE4\xB8\xAD\xE4\xB8",
      "<a>\xE4\xB8\xAD",
      // Surrogates: encoded halves are malformed, four-byte characters become pairs.
      "<a>\xED\xA0\x80\xED\xB0\x80</a>",
      "<a b=\"\xF0\x9F\x98\x80\">\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xF4\x90\x80\x80</a>",
      "<a>&#xD800;&#55357;&#x1F600;&#128512;&#x110000;</a>",
      // References at the edges of texts and values, known, unknown and unclosed.
      "<a>&amp;</a>",
      "<a>&amp;x&lt;</a>",
      "<a>  &nbsp; x &nbsp;  </a>",
      "<a>&unknown; &#20013;&#x4E2D; &amp &</a>",
      // References that decode to nothing or to white space only, and to white space at the ends.
      "<a>&#0;</a>",
      "<a>&#32;&#x20;</a>",
      "<a>&#32;ä¸­&amp;ä¸­&#x9;</a>",
      "<a>\xE4\xB8\xAD&amp;\xE4\xB8\xAD&\xE4\xB8\xAD;&#x\xE4\xB8\xAD;</a>",
      "<a v=\"&amp;&quot;&#x4E2D;&apos;\" w='  a  &amp;  b  ' x=\"&\"/>",
      "<a v=\"\xE4\xB8\xAD  \t\xE4\xB8\xAD\">x\t\ty  \r\r z</a>",
      // CDATA and comments, with converted and broken bytes.
      "<a><![CDATA[ <b>&amp; \xE4\xB8\xAD\xE4 ]]></a>",
      "<a><!-- \xE4\xB8\xAD --> t <!-- unclosed",
      "<a><![CDATA[never closed",
      // Loose markup: stray brackets, unclosed and mismatched tags, NUL bytes.
      "<a>x>y\xE4\xB8\xAD>z</a>",
      // A stray '>' or "!--" right after a tag: the text's first character counts as one unit.
      "<a>\xE4\xB8\xAD" "b>t</a>",
      "<a>\xF0\x9F\x98\x80" "b>t</a>",
      "<a>\xE4\xB8" "b>t</a>",
      "<a>\xE4\xB8\xAD!-- c -->t</a>",
      "<a>\xF0\x9F\x98\x80!-- c -->t</a>",
      "<a>\xC3!-- c -->t</a>",
      "<a>\xE4\xB8\xAD![CDATA[x]]>t</a>",
      "<a><b><c>\xE4\xB8\xAD</a>",
      "<A><b>t</B></a>",
      std::string("<a>x\0y</a\0>", 11),
      "text before <a>in</a> after",
      "no markup at all \xE4\xB8\xAD",
      "<ns:a ns:k=\"1\" :b=\"2\" c:=\"3\"><ns:b/></ns:a>",
      "<anchor title=\"\xE6\xA0\x87\xE9\xA2\x98\"/>",
      "<a>" + big + "</a>",
      "<a>" + bigCjk + "&amp;" + bigCjk + "</a>",
      // Plain names around the width of the name scan, with every kind of name character, and
      // names that stop at something else than '>'.
      "<n2345678901234>a</n2345678901234><n23456789012345>b</n23456789012345>",
      "<r><n_3.5678901234567>c</n_3.5678901234567><N" + std::string(63, 'z') + ">d</N" + std::string(63, 'z') +
          "><m" + std::string(64, 'y') + ">e</m" + std::string(64, 'y') + "></r>",
      "<r><a-b>x</a-b><a:b>y</a:b><aä¸­>z</aä¸­><a/><a >w</a ><a	>v</a	></r>",
      "<r><abcdefghijklmno",
      "<r></abcdefghijklmnop",
      // Attribute lists: the plain ones read straight from the bytes and every kind that is not.
      "<r><a id=\"1\" type='2' data-x=\"\" fee=\" 3  4 \"/><b\nk=\"v\"\r\nw=\"\xE4\xB8\xAD\xE6\x96\x87 long value of cjk\"></b></r>",
      "<r><a\tk=\"v\">t</a><a k=\"it's\">u</a><a k=\"x>y\">v</a><a k=\"x<b>y\">w</a><a k=\"a&amp;b\">x</a></r>",
      "<r><a k = \"v\" w=x z>t</a><a k=\"v\"w=\"u\"/><a k=\"v\" / ><a k=\"v\"/x><a ns:k=\"v\" -k=\"w\"/></r>",
      "<r><a a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"7\" h=\"8\" i=\"9\" j=\"10\" k=\"11\" l=\"12\" "
      "m=\"13\" n=\"14\" o=\"15\" p=\"16\" q=\"17\"/><anchor title=\"t\"></anchor></r>",
      "<r><a k=\"v\t\tw\r\r x\" w=\"1234567890123456\xE4\xB8\xAD\xE4\"/><a k=\"unclosed",
      "<r><a k=\"v\"",
  };
  for (const std::string& c : cases) {
    ExpectSameBothWays(c, 1);
    ExpectSameBothWays(c, 0);
  }
}

// Random documents built from pieces that stress the lexer: every run length around the width of
// the vector scans, references and broken bytes at any offset, loose and mismatched markup.
TEST(XmlUtf8Input, RandomDocumentsGiveTheTreeOfTheConvertedText) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const char* const names[] = {"a", "b", "ContentInfo", "p", "ns:item", "\xE4\xB8\xAD", "A", "anchor"};
  const char* const pieces[] = {"x", "word", " ", "  ", "\t", "\r\n", "\xE4\xB8\xAD", "\xE6\x96\x87\xE5\xAD\x97",
                                "&amp;", "&lt;", "&#x4E2D;", "&#128512;", "&bad;", "&", ";", "\xF0\x9F\x98\x80",
                                "\xE4\xB8", "\x80", "\xFF", "\xED\xA0\x80", ">", "-", "[", "]]>", "\"", "'", "="};
  auto text = [&](int maxPieces) {
    std::string s;
    int n = static_cast<int>(next(static_cast<uint32_t>(maxPieces)));
    for (int i = 0; i < n; ++i) s += pieces[next(sizeof pieces / sizeof pieces[0])];
    return s;
  };
  for (int doc = 0; doc < 1500; ++doc) {
    std::string s;
    if (next(4) == 0) s += "\xEF\xBB\xBF<?xml version=\"1.0\"?>";
    int steps = 1 + static_cast<int>(next(30));
    for (int i = 0; i < steps; ++i) {
      const char* name = names[next(sizeof names / sizeof names[0])];
      switch (next(8)) {
        case 0:
        case 1: {
          s += "<";
          s += name;
          int attrs = static_cast<int>(next(3));
          for (int k = 0; k < attrs; ++k) {
            s += next(2) ? " k" : " \xE5\xB1\x9E";
            const char quote = next(2) ? '"' : '\'';
            s += std::to_string(k) + (next(2) ? "=" : "= ") + quote;
            std::string v = text(6);
            for (char& c : v) {
              if (c == '"' || c == '\'') c = 'q';
            }
            s += v + quote;
          }
          s += next(5) == 0 ? "/>" : ">";
          break;
        }
        case 2:
          s += "</";
          s += name;
          s += ">";
          break;
        case 3:
          s += "<![CDATA[" + text(5) + "]]>";
          break;
        case 4:
          s += "<!--" + text(4) + "-->";
          break;
        default:
          s += text(24);
      }
    }
    ExpectSameBothWays(s, static_cast<int>(next(2)));
    if (HasFailure()) break;
  }
}

}  // namespace
