// The element and document model: children in document order, lookups by name, position,
// n-th name and "->" paths, null-tolerant accessors, tree replacement and loading from bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/xml_document.h"
#include "support/temp_device_root.h"
#include "support/xml_tree_print.h"

namespace {

std::string U8(const char16_t* s) { return Utf16ToUtf8String(s); }

TEST(XmlDocument, TextNodesAreChildrenInOrder) {
  CXmlDocument doc;
  ASSERT_EQ(doc.Parse(u"<a>hello<b k=\"v\"/>world</a>", 0), 1);
  CXmlElement* a = doc.GetRoot();
  EXPECT_EQ(CXmlDocument::GetChildCount(a), 3);
  EXPECT_EQ(U8(CXmlDocument::GetText(a)), "hello");
  EXPECT_EQ(U8(CXmlDocument::GetName(CXmlDocument::GetChild(a, 0))), "Text");
  CXmlElement* b = CXmlDocument::GetChild(a, 1);
  EXPECT_EQ(U8(CXmlDocument::GetAttribute(b, u"k")), "v");
  EXPECT_EQ(CXmlDocument::GetAttribute(b, u"K"), nullptr);
  EXPECT_EQ(CXmlDocument::GetParent(b), a);
  EXPECT_EQ(U8(CXmlDocument::GetText(CXmlDocument::GetChild(a, 2))), "world");
  EXPECT_EQ(CXmlDocument::GetChild(a, 3), nullptr);
  EXPECT_EQ(CXmlDocument::GetChild(a, -1), nullptr);
}

TEST(XmlDocument, PathLookupAndNthChild) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.Parse(u"<r><s><x>1</x></s><s><t>2</t></s><u/>mid<s><t>3</t></s></r>", 0));
  CXmlElement* r = doc.GetRoot();
  // No backtracking: the first s has no t.
  EXPECT_EQ(CXmlDocument::FindElement(r, u"s->t"), nullptr);
  EXPECT_EQ(U8(CXmlDocument::GetText(CXmlDocument::FindElement(r, u"s->x"))), "1");
  EXPECT_EQ(XmlTreeString(CXmlDocument::GetNthChildNamed(r, 1, u"s")), "s(t(\"2\"))");
  EXPECT_EQ(XmlTreeString(CXmlDocument::GetNthChildNamed(r, 2, u"s")), "s(t(\"3\"))");
  EXPECT_EQ(CXmlDocument::GetNthChildNamed(r, 3, u"s"), nullptr);
  for (const char16_t* bad : {u"", u"->s", u"s->", u"s->->x", u"S", u"s-", u"Text->x"}) {
    EXPECT_EQ(CXmlDocument::FindElement(r, bad), nullptr) << U8(bad);
  }
  EXPECT_EQ(CXmlDocument::FindElement(r, nullptr), nullptr);
  EXPECT_EQ(U8(CXmlDocument::FindElement(r, u"Text")->m_pText), "mid");
}

TEST(XmlDocument, AccessorsTolerateNull) {
  EXPECT_EQ(CXmlDocument::GetName(nullptr), nullptr);
  EXPECT_EQ(CXmlDocument::GetParent(nullptr), nullptr);
  EXPECT_EQ(CXmlDocument::GetChildCount(nullptr), 0);
  EXPECT_EQ(CXmlDocument::GetChild(nullptr, 0), nullptr);
  EXPECT_EQ(CXmlDocument::GetNthChildNamed(nullptr, 0, u"a"), nullptr);
  EXPECT_EQ(CXmlDocument::GetText(nullptr), nullptr);
  EXPECT_EQ(CXmlDocument::GetAttribute(nullptr, u"a"), nullptr);
  EXPECT_EQ(CXmlDocument::FindElement(nullptr, u"a"), nullptr);
}

TEST(XmlDocument, ParseReplacesTheTree) {
  CXmlDocument* doc = CXmlDocument::Create();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Parse(u"<a><b/></a>", 0), 1);
  EXPECT_EQ(doc->Parse(u"no tags at all", 0), 0);
  EXPECT_EQ(doc->GetRoot(), nullptr);
  EXPECT_EQ(doc->Parse(u"<c/>", 0), 1);
  EXPECT_EQ(XmlTreeString(doc->GetRoot()), "c");
  delete doc;
}

TEST(XmlDocument, BuiltByHand) {
  CXmlElement* root = CXmlElement::Create(u"list");
  CXmlElement* item = CXmlElement::Create(u"item");
  item->m_pParent = root;
  EXPECT_EQ(item->AddAttribute(u"id", nullptr, u"  7 \t 8 "), 1);
  CXmlElement* text = CXmlElement::Create(u"Text");
  text->SetText(u"x");
  text->SetText(nullptr);
  item->AddChild(text);
  root->AddChild(item);
  EXPECT_EQ(XmlTreeString(root), "list(item{id=7 8}(\"x\"))");
  EXPECT_EQ(root->RemoveChildAt(1), nullptr);
  CXmlElement* taken = root->RemoveChildAt(0);
  EXPECT_EQ(taken, item);
  EXPECT_EQ(root->GetChildCount(), 0);
  delete taken;
  delete root;
}

TEST(XmlDocument, NodesTakenFromAParsedTreeOutliveTheDocument) {
  CXmlDocument* doc = CXmlDocument::Create();
  ASSERT_TRUE(doc->Parse(u"<r><a x=\"1\">t</a><b/></r>", 0));
  CXmlElement* a = doc->GetRoot()->RemoveChildAt(0);
  a->GetChild(0)->SetText(u"changed");
  EXPECT_EQ(a->AddAttribute(u"y", nullptr, u"2"), 1);
  CXmlElement* c = CXmlElement::Create(u"c");
  c->m_pParent = a;
  a->AddChild(c);
  delete doc;
  EXPECT_EQ(XmlTreeString(a), "a{x=1,y=2}(\"changed\" c)");
  delete a;
}

// A long document fills standard chunks first and large ones after; nodes taken from either kind
// keep their memory after the document is gone.
TEST(XmlDocument, NodesTakenFromALongDocumentOutliveIt) {
  std::string text = "<r>";
  for (int i = 0; i < 40000; ++i) text += "<p n=\"" + std::to_string(i) + "\">\xE4\xB8\xAD" + std::to_string(i) + "</p>";
  text += "</r>";
  CXmlDocument* doc = CXmlDocument::Create();
  ASSERT_EQ(doc->LoadBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 1), 1);
  ASSERT_EQ(doc->GetRoot()->GetChildCount(), 40000);
  CXmlElement* last = doc->GetRoot()->RemoveChildAt(39999);
  CXmlElement* first = doc->GetRoot()->RemoveChildAt(0);
  delete doc;
  EXPECT_EQ(XmlTreeString(first), "p{n=0}(\"中0\")");
  EXPECT_EQ(XmlTreeString(last), "p{n=39999}(\"中39999\")");
  delete first;
  delete last;
}

// Very long lists: a child table of more than a quarter of a large chunk takes a large chunk of its
// own, and one longer than a large chunk a block the thread keeps for its parsers; a document read
// after another reuses them, freed whole or node by node.
TEST(XmlDocument, VeryLongListsReuseTheirMemory) {
  for (int children : {70000, 300000}) {
    std::string text = "<r>";
    for (int i = 0; i < children; ++i) text += "<p>" + std::to_string(i) + "</p>";
    text += "</r>";
    for (int round = 0; round < 2; ++round) {
      CXmlDocument* doc = CXmlDocument::Create();
      ASSERT_EQ(doc->LoadBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 1), 1);
      ASSERT_EQ(doc->GetRoot()->GetChildCount(), children);
      EXPECT_EQ(XmlTreeString(doc->GetRoot()->GetChild(children / 2)), "p(\"" + std::to_string(children / 2) + "\")");
      CXmlElement* last = round == 1 ? doc->GetRoot()->RemoveChildAt(children - 1) : nullptr;
      delete doc;
      if (last) {
        EXPECT_EQ(XmlTreeString(last), "p(\"" + std::to_string(children - 1) + "\")");
        delete last;
      }
    }
  }
}

// A parsed tree nobody changed is freed whole; one that was given memory of its own, lost part of
// itself, or shares its parse with trees the parser still holds is freed node by node, and nothing
// leaks or is freed twice either way (the sanitizers watch).
TEST(XmlDocument, TreesAreFreedWholeOnlyWhenNothingElseHoldsTheirMemory) {
  struct Case {
    const char* name;
    const char16_t* text;
    void (*change)(CXmlElement* root);
    bool whole;
  };
  const Case cases[] = {
      {"untouched", u"<r><a x=\"1\">t</a><b/></r>", [](CXmlElement*) {}, true},
      {"child added", u"<r><a>t</a></r>",
       [](CXmlElement* r) {
         CXmlElement* c = CXmlElement::Create(u"c");
         c->m_pParent = r;
         r->GetChild(0)->AddChild(c);
       },
       false},
      {"text replaced", u"<r><a>t</a></r>", [](CXmlElement* r) { r->GetChild(0)->GetChild(0)->SetText(u"new"); }, false},
      {"attribute added", u"<r><a>t</a></r>", [](CXmlElement* r) { r->GetChild(0)->AddAttribute(u"k", nullptr, u"v"); },
       false},
      {"child removed and deleted", u"<r><a>t</a><b/></r>", [](CXmlElement* r) { delete r->RemoveChildAt(0); }, false},
      // Recovery leaves the unclosed outer elements with the parser: the result has a parent.
      {"open ancestors", u"<r><s><a>t</a>", [](CXmlElement*) {}, false},
      // Two top-level elements: the parser keeps the first one.
      {"earlier top-level tree", u"<x>1</x><r>2</r>", [](CXmlElement*) {}, false},
  };
  for (const Case& c : cases) {
    CXmlDocument* doc = CXmlDocument::Create();
    ASSERT_TRUE(doc->Parse(c.text, 0)) << c.name;
    c.change(doc->GetRoot());
    size_t before = XmlWholeTreeFreesForTest();
    doc->Parse(u"<next/>", 0);  // replacing the tree frees the old one
    EXPECT_EQ(XmlWholeTreeFreesForTest() - before, c.whole ? 1u : 0u) << c.name;
    delete doc;
  }
}

// A root moved to another document while its parser still holds trees of the same parse is not
// freed whole by the other document.
TEST(XmlDocument, MovedRootIsFreedSafely) {
  CXmlDocument* first = CXmlDocument::Create();
  CXmlDocument* second = CXmlDocument::Create();
  ASSERT_TRUE(first->Parse(u"<x><y>kept by the parser</y></x><r><a>t</a></r>", 0));
  second->m_pRoot = first->m_pRoot;
  first->m_pRoot = nullptr;
  delete second;
  delete first;
  CXmlDocument* third = CXmlDocument::Create();
  ASSERT_TRUE(third->Parse(u"<r><a>t</a></r>", 0));
  CXmlDocument* fourth = CXmlDocument::Create();
  fourth->m_pRoot = third->m_pRoot;
  third->m_pRoot = nullptr;
  delete third;
  size_t before = XmlWholeTreeFreesForTest();
  delete fourth;
  EXPECT_EQ(XmlWholeTreeFreesForTest() - before, 1u);
}

TEST(XmlDocument, LoadsUtf8BytesAndFiles) {
  CXmlDocument doc;
  const char bom[] = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a t=\"\xE4\xB8\xAD\">\xE6\x96\x87</a>";
  EXPECT_EQ(doc.LoadBytes(reinterpret_cast<const unsigned char*>(bom), sizeof bom - 1, 1), 1);
  EXPECT_EQ(XmlTreeString(doc.GetRoot()), "a{t=中}(\"文\")");
  EXPECT_EQ(doc.m_nTextLength, 0);  // counted for files only
  EXPECT_EQ(doc.LoadBytes(nullptr, 0, 1), 0);
  EXPECT_EQ(doc.GetRoot(), nullptr);

  // Files are read through the platform layer, inside the device root.
  testsupport::TempDeviceRoot root;
  root.WriteFile("Skins/Skins.xml", std::string(bom, sizeof bom - 1));
  EXPECT_EQ(doc.LoadFile(u"\\Skins\\Skins.xml", 1), 1);
  EXPECT_EQ(XmlTreeString(doc.GetRoot()), "a{t=中}(\"文\")");
  EXPECT_EQ(doc.m_nTextLength, static_cast<int>(sizeof bom - 1) - 6);  // three 3-byte characters
  EXPECT_EQ(doc.LoadFile(u"\\skins\\SKINS.xml", 1), 1);  // found without regard to case
  // Climbing out of the root is refused, even on the way back in.
  const std::string rootName = root.path().substr(root.path().rfind('/') + 1);
  const std::string climbing = "\\..\\" + rootName + "\\Skins\\Skins.xml";
  EXPECT_EQ(doc.LoadFile(std::u16string(climbing.begin(), climbing.end()).c_str(), 1), 0);
  EXPECT_EQ(doc.GetRoot(), nullptr);
  EXPECT_EQ(doc.LoadFile(u"\\Skins\\Missing.xml", 1), 0);
  EXPECT_EQ(doc.GetRoot(), nullptr);
  EXPECT_EQ(doc.m_nTextLength, 0);

  // Any other encoding is the system code page (GBK).
  root.WriteFile("gbk.xml", "<a>\xD6\xD0\xCE\xC4</a>");
  EXPECT_EQ(doc.LoadFile(u"\\gbk.xml", 0), 1);
  EXPECT_EQ(XmlTreeString(doc.GetRoot()), "a(\"中文\")");
  EXPECT_EQ(doc.m_nTextLength, 9);
}

}  // namespace
