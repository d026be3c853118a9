// The package books of the fixture tools: mkrmbook writes books the package reader opens, and the
// local portal serves the demo catalogue's books at the size its download replies announce.
#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/text.h"
#include "book/markup_visitor.h"
#include "book/package_reader.h"
#include "support/temp_device_root.h"
#include "tools/fixtures/package_writer.h"
#include "tools/portal/local_portal.h"

namespace {

// Checks the book tools from the outside: one test runs the mkrmbook program and opens its output
// with CBookPackage, the other fetches books from a LocalPortal and compares them with the fixture
// replies. In the first, each book goes by two names: the tool gets the Linux path from root /
// "plain.rm", while the reader gets the device path "\plain.rm", which leads to the same file. The
// TempDeviceRoot must therefore be in place before any Open.
std::string Mkrmbook() { return std::string(LECTORIA_BINARY_DIR) + "/tools/fixtures/mkrmbook"; }

// Output is discarded and the raw status of system() is returned, so callers should only compare
// it with 0.
int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::string Title(const CBookPackage& package) {
  size_t n = 0;
  const char16_t* t = package.m_catalog.title;
  while (t && t[n]) ++n;
  // n goes in by value as the UTF-16 length and comes back through the pointer as the UTF-8 byte
  // length, which sizes the string below.
  char* utf8 = host::NewUtf8FromUtf16(t, n, &n);
  std::string s(utf8 ? utf8 : "", n);
  delete[] utf8;
  return s;
}

TEST(PackageBookTools, MkrmbookWritesBooksTheReaderOpens) {
  testsupport::TempDeviceRoot root;
  ASSERT_EQ(0, Shell(Mkrmbook() + " sample " + (root / "plain.rm")));
  ASSERT_EQ(0, Shell(Mkrmbook() + " sample " + (root / "parts.rm") + " --form 2"));
  // A book packed from a folder.
  root.WriteFile("src/META-INF/container.xml",
                 "<container><rootfiles><rootfile full-path=\"content.opf\"/></rootfiles></container>");
  root.WriteFile("src/META-INF/book.ncx",
                 "<ncx><docTitle><text>packed</text></docTitle><rootpath>/OEBPS/</rootpath><navMap>"
                 "<navPoint id=\"a\"><content src=\"t/a.html\"/></navPoint></navMap></ncx>");
  root.WriteFile("src/t/a.html", "<html><p>a</p></html>");
  ASSERT_EQ(0, Shell(Mkrmbook() + " pack " + (root / "src") + " " + (root / "packed.rm") + " --gzip all"));
  EXPECT_NE(0, Shell(Mkrmbook() + " nonsense"));

  CBookPackage plain, parts, packed;
  ASSERT_EQ(1, plain.Open(u"\\plain.rm"));
  EXPECT_EQ(12, plain.m_catalog.count);
  ASSERT_EQ(1, parts.Open(u"\\parts.rm"));
  EXPECT_EQ(4500, parts.FindChapter(u"p1")->totalCount);
  ASSERT_EQ(1, packed.Open(u"\\packed.rm"));
  EXPECT_EQ("packed", Title(packed));
  // Counts each callback that delivers content. OnPageEnd is left out, so the total does not
  // depend on paging.
  struct Count : IMarkupVisitor {
    int calls = 0;
    void OnText(const char16_t*) override { ++calls; }
    void OnLinkText(const char16_t*, const char16_t*) override { ++calls; }
    void OnImage(const char16_t*, int, int, const char16_t*, const char16_t*) override { ++calls; }
    void OnLineBreak() override { ++calls; }
    void OnPageEnd() override {}
  } visitor;
  // The chapter is found by "a", the navPoint id in the book.ncx written above.
  EXPECT_EQ(1, packed.LoadChapterPart(packed.FindChapter(u"a"), &visitor, 0));
  EXPECT_EQ(2, visitor.calls);

  ASSERT_EQ(0, Shell(Mkrmbook() + " hostile " + (root / "hostile")));
  std::ifstream one(root / "hostile/path_parent.rm", std::ios::binary);
  EXPECT_TRUE(one.good());
}

TEST(PackageBookTools, LocalPortalServesTheDemoBooks) {
  portal_tool::LocalPortal portal;
  ASSERT_GT(portal.Start(), 0);
  httplib::Client client("127.0.0.1", portal.Port());
  for (const char* id : {"B1003", "B1004"}) {
    SCOPED_TRACE(id);
    auto res = client.Get((std::string("/files/") + id + ".rm").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(200, res->status);
    std::ifstream in(portal_tool::LocalPortal::DefaultFixtureDir() + "/downloadContent." + id + ".xml");
    std::stringstream reply;
    reply << in.rdbuf();
    // The size is taken from the bytes served, so a change to a demo book's length also needs a
    // new <size> in its downloadContent fixture.
    EXPECT_NE(std::string::npos, reply.str().find("<size>" + std::to_string(res->body.size()) + "</size>"));
    EXPECT_EQ(0, res->body.compare(0, 4, "XKYT"));
  }
  auto missing = client.Get("/files/B9999.rm");
  // The result is true once a response has arrived, whatever its status, so a 404 passes here and
  // is checked next.
  ASSERT_TRUE(missing);
  EXPECT_EQ(404, missing->status);
  portal.Stop();
}

}  // namespace
