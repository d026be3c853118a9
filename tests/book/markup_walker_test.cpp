// The chapter markup walker: the call log of small markup strings (node rules, letter cases, the
// text clean-up before parsing) and a very deep nesting walked without recursion.
#include <string>

#include <gtest/gtest.h>

#include "core/xml_document.h"
#include "book/markup_walker.h"
#include "recording_visitor.h"

namespace {

std::string Walk(const std::u16string& markup) {
  RecordingVisitor v;
  EXPECT_EQ(1, ParseAndWalkMarkup(markup.c_str(), static_cast<int>(markup.size()), &v)) << v.log;
  return v.log;
}

struct Case {
  const char16_t* markup;
  const char* log;
};

TEST(MarkupWalker, CallLogOfSmallMarkup) {
  const Case cases[] = {
      {u"<p>a<br/>b</p>", "LB T(a) LB T(b)"},
      {u"<body><a href=\"u\">x</a></body>", "L(x,u)"},
      {u"<body><a>x</a></body>", "L(x,-)"},
      {u"<body><a href=\"u\"><b>x</b></a></body>", "T(x)"},
      {u"<body><smsbilling>x<br/></smsbilling><anchor>y<p/></anchor></body>", "LB LB"},
      {u"<body><div><img src=\"s\" class=\"blockcenter\" width=\"100\"/><p>cap</p></div>z</body>",
       "I(s,100,0,blockcenter,cap) T(z)"},
      {u"<body><div>text<br/><p>x</p></div></body>", ""},
      {u"<body><img src=\"s\"/></body>", ""},
      {u"<body><img src=\"s\" class=\"inlineimg\" tag=\"t\"/></body>", "I(s,0,0,inlineimg,t)"},
      {u"<body><Img src=\"s\" class=\"floatleft\" width=\"3x\" height=\"-4\">q</Img></body>",
       "I(s,3,-4,floatleft,-) T(q)"},
      // Names in other letter cases are transparent: their children are still visited.
      {u"<body><BR/><Div>d</Div><IMG src=\"s\" class=\"c\"/><span>e</span></body>", "T(d) T(e)"},
      // A div takes its first img, else its first Img; the caption is its first p, else P.
      {u"<DIV><Img src=\"b\" class=\"k\"/><img src=\"a\" class=\"k\"/><P>P1</P><p>p1</p></DIV>",
       "I(a,0,0,k,p1)"},
      {u"<div><Img src=\"b\" class=\"k\"/><P>cap</P></div>", "I(b,0,0,k,cap)"},
      // The first direct img lacks class: the div still consumes everything.
      {u"<div><img src=\"a\"/><img src=\"b\" class=\"k\"/>t</div>", ""},
      // Only direct div children count.
      {u"<div><span><img src=\"a\" class=\"k\"/></span>t</div>", ""},
      // Mixed-case end tags match.
      {u"<body><P>one</p><p>two</P></body>", "LB T(one) LB T(two)"},
      // Siblings follow the whole subtree of the element before them.
      {u"<body><span><p>a<span>b</span></p>c</span>d</body>", "LB T(a) T(b) T(c) T(d)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RecordingVisitor::U8(c.markup));
    EXPECT_EQ(c.log, Walk(c.markup));
  }
}

TEST(MarkupWalker, TextCleanUpBeforeParsing) {
  // After an XML declaration only the declaration goes; the DOCTYPE stays and is tolerated.
  EXPECT_EQ("LB T(a)", Walk(u"<?xml version=\"1.0\"?><!DOCTYPE html><html><p>a</p></html>"));
  // Upper-case META tags go with their attributes; lower-case ones stay (and are transparent).
  std::u16string text = u"<!DOCTYPE html>\n<html><META http-equiv=\"x\" content=\"y\"><meta name=\"k\"/><p>b</p></html>";
  EXPECT_EQ("LB T(b)", Walk(text));
  std::u16string buffer = u"<x><META a=1>t<META>u</x><META never closed";
  int n = PrepareMarkupText(&buffer[0], static_cast<int>(buffer.size()));
  EXPECT_EQ(u"<x>tu</x>", buffer.substr(0, n));
  buffer = u"no tag at all";
  EXPECT_EQ(13, PrepareMarkupText(&buffer[0], 13));
}

TEST(MarkupWalker, NodesWithoutNamesOrParents) {
  RecordingVisitor v;
  WalkMarkup(nullptr, nullptr, &v);
  CXmlElement* lone = CXmlElement::CreateTextNode(u"alone", 5);
  ASSERT_NE(nullptr, lone);
  WalkMarkup(nullptr, lone, &v);  // a text node without a parent shows nothing
  delete lone;
  EXPECT_EQ("", v.log);
}

TEST(MarkupWalker, VeryDeepNestingIsWalkedWithoutRecursion) {
  const int depth = 100000;
  std::u16string markup;
  markup.reserve(depth * 12 + 32);
  markup += u"<body>";
  for (int i = 0; i < depth; ++i) markup += (i % 2) ? u"<span>" : u"<p>";
  markup += u"x";
  for (int i = depth - 1; i >= 0; --i) markup += (i % 2) ? u"</span>" : u"</p>";
  markup += u"<br/></body>";
  RecordingVisitor v;
  ASSERT_EQ(1, ParseAndWalkMarkup(markup.c_str(), static_cast<int>(markup.size()), &v));
  EXPECT_EQ(depth / 2 + 2, v.calls);  // one line break per p, the text, the closing br
  EXPECT_EQ(1u, v.textChars);
}

}  // namespace
