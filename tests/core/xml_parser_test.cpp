// The forgiving XML reader: strict documents, references, recovery from loose markup, and the
// writer. Expected trees use the compact form of support/xml_tree_print.h.
#include <gtest/gtest.h>

#include <string>

#include "alloc_failure.h"
#include "core/xml_document.h"
#include "core/xml_parser.h"
#include "support/xml_tree_print.h"

namespace {

// Feeds markup to the parser and compares the printed tree, so a table row is an input and the
// tree it must give. ParseToString prints before it deletes the document, because the tree belongs
// to the document; a parse without a result prints as null. The result need not be the outermost
// element: input that ends inside open elements gives the innermost one. The writer tests go the
// other way, from tree to text, and the last tests strain memory and depth.
std::string ParseToString(const char16_t* text, int caseSensitive = 1) {
  CXmlDocument* doc = CXmlDocument::Create();
  doc->SetCaseSensitive(caseSensitive);
  doc->Parse(text, 0);
  std::string s = XmlTreeString(doc->GetRoot());
  delete doc;
  return s;
}

struct TreeCase {
  const char* what;
  const char16_t* input;
  // Written as name{attributes}(children), with text nodes in quotes; empty parts are left out.
  const char* tree;
};

// Spaces and tabs fold to one space and the ends are trimmed, but line breaks stay: "  x \t y\r\n
// z  " becomes "x y\r\n z". CDATA goes through neither folding nor decoding.
TEST(XmlParser, WellFormedDocuments) {
  const TreeCase cases[] = {
      {"declaration, comment, attributes, nesting",
       u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- note -->\n<root a=\"1\" b='2'>\n  <x>hi</x>\n  <y/>tail\n</root>",
       "root{a=1,b=2}(x(\"hi\") y \"tail\")"},
      {"text, element, text", u"<a>hello<b c=\"d\"/>world</a>", "a(\"hello\" b{c=d} \"world\")"},
      {"white space only has no children", u"<a> \r\n\t </a>", "a"},
      {"prefixes are split off", u"<ns:a p:x=\"1\" xmlns:q=\"u\">t</ns:a>", "a{x=1,q=u}(\"t\")"},
      {"tag split over lines after its name", u"<a\nx=\"1\"\r\ny=\"2\">t</a>", "a{x=1,y=2}(\"t\")"},
      {"self-closing forms", u"<a><br/>1<br />2<img src=\"i\"/></a>", "a(br \"1\" br \"2\" img{src=i})"},
      {"CDATA is kept unchanged", u"<a><![CDATA[ <b>&amp;  x ]]></a>", "a(\" <b>&amp;  x \")"},
      {"empty CDATA", u"<a><![CDATA[]]></a>", "a(\"\")"},
      {"comment between text runs", u"<a>x<!-- <b> -- -->y</a>", "a(\"x\" \"y\")"},
      {"processing instruction inside", u"<a><?pi x?>y</a>", "a(\"y\")"},
      {"folding keeps line feeds", u"<a>  x \t y\r\n z  </a>", "a(\"x y\\r\\n z\")"},
      {"text outside the root is dropped", u"lead<a>x</a>tail", "a(\"x\")"},
      {"empty tag ignored", u"<a><>x</a>", "a(\"x\")"},
      {"quotes protect nothing in text", u"<a>say \"hi\" it's</a>", "a(\"say \\\"hi\\\" it's\")"},
      {"CJK text", u"<书 名=\"红楼梦\">第一回</书>", "书{名=红楼梦}(\"第一回\")"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(ParseToString(c.input), c.tree) << c.what;
}

// Text is decoded once, then folded. So &amp;lt; ends as &lt; and not as <, and an &nbsp; at an
// edge is trimmed like a space. Hex references are accepted here with two, four or five digits,
// while three add nothing. 128512 and 0x1F600 are the same character, which takes two UTF-16
// units.
TEST(XmlParser, References) {
  const TreeCase cases[] = {
      {"decoding is not repeated", u"<a>&amp;lt;</a>", "a(\"&lt;\")"},
      {"the six names", u"<a>&lt;&gt;&amp;&quot;&apos;x&nbsp;y</a>", "a(\"<>&\\\"'x y\")"},
      {"nbsp at an edge is trimmed", u"<a>&nbsp;x&nbsp;</a>", "a(\"x\")"},
      {"hex, four digits", u"<a>&#x4E2D;</a>", "a(\"中\")"},
      {"hex, two digits", u"<a>&#x41;</a>", "a(\"A\")"},
      {"hex, three digits give nothing", u"<a>x&#x41B;y</a>", "a(\"xy\")"},
      {"decimal", u"<a>&#65;&#20013;</a>", "a(\"A中\")"},
      {"decimal above U+FFFF", u"<a>&#128512;</a>", "a(\"😀\")"},
      {"hex above U+FFFF", u"<a>&#x1F600;</a>", "a(\"😀\")"},
      {"value 0 adds nothing", u"<a>x&#0;y</a>", "a(\"xy\")"},
      {"no digits give nothing", u"<a>x&#;y</a>", "a(\"xy\")"},
      {"unknown name gives an empty text", u"<a>&bogus;</a>", "a(\"\")"},
      {"unterminated reference stays", u"<a>Q&A session</a>", "a(\"Q&A session\")"},
      {"ampersand at the end stays", u"<a>fish &</a>", "a(\"fish &\")"},
      {"a later ampersand restarts", u"<a>a&b&lt;c</a>", "a(\"a&b<c\")"},
      {"long plain stretches between references",
       u"<a>first plain stretch &amp; a second one, longer &lt; and an unfinished &amp the end</a>",
       "a(\"first plain stretch & a second one, longer < and an unfinished &amp the end\")"},
      {"semicolon outside a reference", u"<a>a;b</a>", "a(\"a;b\")"},
      {"attribute references", u"<a v=\"&lt;&amp;&gt;\" w=\"&#x4E2D;\"/>", "a{v=<&>,w=中}"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(ParseToString(c.input), c.tree) << c.what;
}

// A malformed attribute ends the list but not the element: w=3 has no quotes, so q="4" after it is
// lost too, and the element is still created. A name runs up to the equals sign, spaces included,
// which is how "checked x" becomes one name. Either kind of quote closes a value, so "it's" yields
// it.
TEST(XmlParser, Attributes) {
  const TreeCase cases[] = {
      {"space before the equals sign stays in the name", u"<a x =\"1\"/>", "a{x =1}"},
      {"one space after the equals sign", u"<a x=  \"1\"/>", "a{x=1}"},
      {"a tab after the equals sign ends the list", u"<a x=\t\"1\" y=\"2\"></a>", "a"},
      {"unquoted value ends the list", u"<a w=3 q=\"4\"></a>", "a"},
      {"values are folded after decoding", u"<a v=\" x  y \t z&nbsp;\"/>", "a{v=x y z}"},
      {"line feeds stay in values", u"<a v=\"x\n\ny\"/>", "a{v=x\n\ny}"},
      {"an apostrophe closes a double-quoted value", u"<a v=\"it's\"></a>", "a{v=it}"},
      {"a name without value is dropped", u"<a checked x=\"1\"/>", "a{checked x=1}"},
      {"a quote inside a name ends the list", u"<a x\"y=\"1\"></a>", "a"},
      {"equals sign in a value", u"<a href=\"p?a=1&amp;b=2\"/>", "a{href=p?a=1&b=2}"},
      {"colon at the edges splits nothing", u"<:a b:=\"1\"></:a>", ":a{b:=1}"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(ParseToString(c.input), c.tree) << c.what;
}

// An end tag closes the nearest open element of its name and drops those still open inside it. In
// <a><b><c>x</b>y</a>, </b> discards c along with x, and y then goes to a, giving a(b "y"). An end
// tag that matches no open element discards them all and leaves no result.
TEST(XmlParser, LooseMarkupRecovery) {
  const TreeCase cases[] = {
      {"unclosed br drops the text after it", u"<p>a<br>b</p>", "p(\"a\")"},
      {"unescaped greater-than loses the run", u"<p>a > b</p>", "p"},
      {"closing an outer element drops the inner ones", u"<a><b><c>x</b>y</a>", "a(b \"y\")"},
      {"unclosed paragraphs", u"<div><p>one<p>two</div>", "div"},
      {"end tag matching nothing drops every open element", u"<a><b>x</c></b></a>", "null"},
      {"stray end tag after the root", u"<a/></b>", "null"},
      {"repeated end tag of the root", u"<a>x</a></a>", "a(\"x\")"},
      {"several top-level elements: the last", u"<a/><b>x</b>", "b(\"x\")"},
      {"input ends inside open elements", u"<a><b><c>text", "c"},
      {"document type stays open around the root", u"<!DOCTYPE html><html><body>x</body></html>",
       "!DOCTYPE(html(body(\"x\")))"},
      {"unterminated comment", u"<a>x<!-- never", "a(\"x\")"},
      {"tag contents starting with white space", u"<a>< b>x</a>", "a"},
      {"greater-than before the first tag", u"ab>c<r/>", "b(r)"},
      {"slash followed by more is not self-closing", u"<a><br/ x>y</a>", "a"},
      {"tab does not end a name", u"<a\tx=\"1\">t</a>", "null"},
      {"upper-case end tag in the default mode", u"<div><p>x</P></div>", "null"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(ParseToString(c.input), c.tree) << c.what;
}

// The flag governs how end tags are matched; the element keeps the spelling of its start tag.
TEST(XmlParser, CaseInsensitiveEndTags) {
  EXPECT_EQ(ParseToString(u"<div><p>x</P></DIV>", 0), "div(p(\"x\"))");
  EXPECT_EQ(ParseToString(u"<div><p>x</P></DIV>", 1), "null");
}

// The title is added as a text child in front of the other children, and only when the anchor has
// no text of its own. An empty title adds nothing.
TEST(XmlParser, AnchorTitleBecomesText) {
  const TreeCase cases[] = {
      {"title without text", u"<anchor title=\"Go\"></anchor>", "anchor{title=Go}(\"Go\")"},
      {"title before child elements", u"<anchor title=\"Go\"><b/></anchor>", "anchor{title=Go}(\"Go\" b)"},
      {"own text wins", u"<anchor title=\"Go\">own</anchor>", "anchor{title=Go}(\"own\")"},
      {"empty title", u"<anchor title=\"\"></anchor>", "anchor{title=}"},
      {"only the exact name", u"<Anchor title=\"Go\"></Anchor>", "Anchor{title=Go}"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(ParseToString(c.input), c.tree) << c.what;
}

TEST(XmlParser, OpenAncestorsOfTheResultStayReachable) {
  CXmlDocument* doc = CXmlDocument::Create();
  ASSERT_TRUE(doc->Parse(u"<a><b x=\"1\"><c>", 0));
  CXmlElement* c = doc->GetRoot();
  EXPECT_EQ(XmlTreeString(c), "c");
  ASSERT_NE(c->m_pParent, nullptr);
  // The link only goes upward: c points to b, but b does not list c as a child, because c was
  // never closed.
  EXPECT_EQ(XmlTreeString(c->m_pParent), "b{x=1}");
  EXPECT_EQ(XmlTreeString(c->m_pParent->m_pParent), "a");
  // Parsing again releases both the old result and its ancestors (checked by the leak checker).
  EXPECT_TRUE(doc->Parse(u"<z/>", 0));
  EXPECT_EQ(XmlTreeString(doc->GetRoot()), "z");
  delete doc;
}

TEST(XmlParser, ParserUsedDirectlyIsReusable) {
  CXmlParser parser;
  // A length of 0 reads up to the terminator. The tree for <a/> stays with the parser and only the
  // last one is returned.
  CXmlElement* first = parser.Parse(u"<a/><b/>", 0);
  EXPECT_EQ(XmlTreeString(first), "b");
  CXmlElement* second = parser.Parse(u"<c>x</c>", 3);  // length counts characters: "<c>"
  EXPECT_EQ(XmlTreeString(second), "c");
  // Returned trees belong to the caller and must still be valid after the parser has been used
  // again.
  delete first;
  delete second;
}

TEST(XmlWriter, LayoutAndEscaping) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.Parse(u"<r a=\"x&amp;y\" q='say &quot;hi&quot;'><c>t&lt;u</c><d/><e><f>1</f></e>tail</r>", 0));
  // Has to start as an empty string, because Write appends to the text already there.
  char16_t buf[512] = u"";
  // Write returns 1 for an element, 0 for a text node and -1 when the output does not fit.
  EXPECT_EQ(doc.GetRoot()->Write(buf, 512, 0), 1);
  // An element holding only text stays on one line. Child elements start a new line, indented two
  // spaces per level, and text follows directly, so </r> comes right after "tail". The value read
  // in single quotes is written in double quotes, with its own quotes escaped.
  EXPECT_EQ(Utf16ToUtf8String(buf),
            "\r\n<r a=\"x&amp;y\" q=\"say &quot;hi&quot;\">"
            "\r\n  <c>t&lt;u</c>\r\n  <d/>\r\n  <e>\r\n    <f>1</f>\r\n  </e>tail</r>");

  // Round trip: the written text parses back to the same tree.
  std::string before = XmlTreeString(doc.GetRoot());
  CXmlDocument again;
  ASSERT_TRUE(again.Parse(buf, 0));
  EXPECT_EQ(XmlTreeString(again.GetRoot()), before);
  EXPECT_EQ(Utf16ToUtf8String(again.GetRoot()->GetAttribute(u"a")), "x&y");

  // A text node writes only its escaped text; writing appends to what the buffer holds.
  char16_t small[64] = u"[";
  EXPECT_EQ(doc.GetRoot()->GetChild(0)->GetChild(0)->Write(small, 64, 3), 0);
  EXPECT_EQ(Utf16ToUtf8String(small), "[t&lt;u");
}

TEST(XmlWriter, RefusesOutputThatDoesNotFit) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.Parse(u"<r><c>text</c></r>", 0));
  size_t len = 0;
  // len leaves out the terminator. Here it is 7 + 17 + 8 = 32 characters, so a capacity of 32 is
  // refused and 33 is enough.
  char16_t* full = doc.GetRoot()->WriteToText(1, &len);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(Utf16ToUtf8String(full), "\r\n  <r>\r\n    <c>text</c>\r\n  </r>");
  // Filled with a marker so that a write beyond the stated capacity would show in the last
  // element.
  std::u16string buf(len + 1, u'#');
  buf[0] = 0;
  EXPECT_EQ(doc.GetRoot()->Write(&buf[0], static_cast<int>(len), 1), -1);  // no room for the terminator
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[len], u'#');  // nothing written past the capacity
  EXPECT_EQ(doc.GetRoot()->Write(&buf[0], static_cast<int>(len) + 1, 1), 1);
  EXPECT_EQ(std::u16string(buf.c_str()), std::u16string(full));
  delete[] full;
}

TEST(XmlParser, OutOfMemoryAnywhereDropsPiecesButNeverCrashes) {
  const char16_t* text =
      u"<r a=\"1\" b=\"x &amp; y\"><p>one&lt;two</p><q>  folded   text </q><anchor title=\"t\"/>"
      u"<![CDATA[raw]]><x><y>unclosed</x><z/></r>";
  CXmlDocument reference;
  ASSERT_TRUE(reference.Parse(text, 0));
  std::string full = XmlTreeString(reference.GetRoot());
  bool sawFull = false;
  // succeed is the number of allocations let through before they start to fail. Raising it by one
  // moves the failure through every allocation of the parse in turn, until the whole tree comes
  // out; 200 only bounds the search.
  for (int succeed = 0; succeed < 200 && !sawFull; ++succeed) {
    CXmlDocument* doc = CXmlDocument::Create();
    if (!doc) continue;
    std::string got;
    {
      // Begins after the document exists, so the count is spent on the parse and not on Create.
      ScopedAllocFailure fail(succeed);
      doc->Parse(text, 0);
      got = XmlTreeString(doc->GetRoot());
    }
    // Partial trees are not compared with anything; they only have to survive being printed and
    // deleted.
    sawFull = got == full;
    delete doc;
  }
  EXPECT_TRUE(sawFull);
}

TEST(XmlParser, DeepNestingIsSafe) {
  // Deep enough that one stack frame per level could exhaust the stack, so parsing, writing and
  // freeing have to manage without recursion over the levels.
  const int depth = 100000;
  std::u16string open, close;
  for (int i = 0; i < depth; ++i) open += u"<a>";
  for (int i = 0; i < depth; ++i) close += u"</a>";

  CXmlDocument doc;
  ASSERT_TRUE(doc.Parse((open + u"x" + close).c_str(), 0));  // closed: one deep tree
  int levels = 0;
  // Follows first children down to the text node x, which is not counted.
  for (const CXmlElement* e = doc.GetRoot(); e && !e->IsTextNode(); e = e->GetChild(0)) ++levels;
  EXPECT_EQ(levels, depth);
  // Indentation makes the written form quadratic in depth: far too large here, so it fails.
  size_t len = 0;
  // At this depth the indentation alone would be about 20 billion characters.
  EXPECT_EQ(doc.GetRoot()->WriteToText(0, &len), nullptr);

  const int writable = 2000;
  std::u16string text;
  for (int i = 0; i < writable; ++i) text += u"<a>";
  for (int i = 0; i < writable; ++i) text += u"</a>";
  ASSERT_TRUE(doc.Parse(text.c_str(), 0));
  char16_t* out = doc.GetRoot()->WriteToText(0, &len);
  ASSERT_NE(out, nullptr);
  // Level d takes 2 + 2d characters of line break and indentation before "<a>" and before "</a>";
  // the innermost level writes "<a/>" once.
  const size_t n = writable;
  // Two levels give 4 + 7 + 4 + 4 = 19, which matches line breaks plus <a>, an indented <a/> and
  // </a>. For 2000 levels it is 8,013,997.
  EXPECT_EQ(len, 2 * n * (n - 1) + 7 * (n - 1) + 2 * n + 4);
  delete[] out;

  // The result is the innermost element, with its open ancestors above it, and the next Parse has
  // to free that whole chain.
  ASSERT_TRUE(doc.Parse((open + u"x").c_str(), 0));  // never closed: open elements everywhere
  // </b> matches none of the 100000 open elements, so all of them are dropped and Parse returns 0.
  ASSERT_TRUE(doc.Parse((open + u"</b>").c_str(), 0) == 0);
}

}  // namespace
