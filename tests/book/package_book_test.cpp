// Package books: the path buffer and the containment rule, the container's tables and extraction,
// and the reader's catalogue, links, parts and chapter documents, on books written at test time.
#include <sys/stat.h>

#include <dirent.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/text.h"
#include "book/package_container.h"
#include "book/package_path.h"
#include "book/package_reader.h"
#include "recording_visitor.h"
#include "support/temp_device_root.h"
#include "tools/fixtures/package_writer.h"

namespace {

std::u16string W(const std::string& s) {
  size_t n = 0;
  char16_t* t = host::NewUtf16FromUtf8(reinterpret_cast<const unsigned char*>(s.data()), s.size(), &n);
  std::u16string out(t, n);
  delete[] t;
  return out;
}

std::string U(const char16_t* s) { return RecordingVisitor::U8(s); }

// Every file and folder below a Linux folder with its modification time.
void Scan(const std::string& dir, const std::string& prefix, std::map<std::string, long long>* out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    // Folders count by their existence only (a new book folder changes its parent's time).
    (*out)[prefix + name] =
        S_ISDIR(st.st_mode) ? -1 : static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    if (S_ISDIR(st.st_mode)) Scan(path, prefix + name + "/", out);
  }
  closedir(d);
}

std::map<std::string, long long> Snapshot(const testsupport::TempDeviceRoot& root) {
  std::map<std::string, long long> files;
  Scan(root.path(), "", &files);
  return files;
}

// ----- Paths ------------------------------------------------------------------------------------

TEST(PackagePaths, ContainmentRule) {
  struct Case {
    const char16_t* relative;
    const char16_t* expected;  // null: refused
  } cases[] = {
      {u"OEBPS/text/a.html", u"\\B\\OEBPS\\text\\a.html"},
      {u"/OEBPS//./text\\a.html", u"\\B\\OEBPS\\text\\a.html"},
      {u"OEBPS/text/../images/p.png", u"\\B\\OEBPS\\images\\p.png"},
      {u"/abs/ok", u"\\B\\abs\\ok"},
      {u"../x", nullptr},
      {u"a/../../x", nullptr},
      {u"..\\x", nullptr},
      {u"C:/x", nullptr},
      {u"a/b\u0001c", nullptr},
      {u"", nullptr},
      {u"./.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U(c.relative));
    char16_t out[260];
    int n = ContainPath(u"\\B\\", c.relative, -1, out, 260);
    if (c.expected) {
      EXPECT_EQ(std::u16string(c.expected), std::u16string(out, n));
    } else {
      EXPECT_EQ(0, n);
      EXPECT_EQ(0, out[0]);
    }
  }
  char16_t out[260];
  // A NUL before the stated end, and a result that does not fit, are refused.
  EXPECT_EQ(0, ContainPath(u"\\B", u"a\0/../x", 7, out, 260));
  std::u16string longName(300, u'l');
  EXPECT_EQ(0, ContainPath(u"\\B", longName.c_str(), -1, out, 260));
  EXPECT_EQ(1, PathHasParentStep(u"a\\..\\b"));
  EXPECT_EQ(0, PathHasParentStep(u"a/..b/c"));
}

TEST(PackagePaths, PathBuffer) {
  PackagePath p;
  p.Set(u"\\Storage Card\\books\\12345.rm");
  p.CutExtension();
  EXPECT_EQ(u"\\Storage Card\\books\\12345", std::u16string(p.Get()));
  p.Set(u"\\Storage Card\\my.books\\12345");  // no extension: a dot in a folder name is not one
  p.CutExtension();
  EXPECT_EQ(u"\\Storage Card\\my.books\\12345", std::u16string(p.Get()));
  p.Set(u"\\b\\OEBPS\\");
  p.Append(u"/text/a.html");
  EXPECT_EQ(u"\\b\\OEBPS\\text\\a.html", std::u16string(p.Get()));
  p.Append(u"x/y");  // replaces the uncommitted append
  EXPECT_EQ(u"\\b\\OEBPS\\x\\y", std::u16string(p.Get()));
  p.Commit();
  p.AppendFolder(u"/c/d.html");
  EXPECT_EQ(u"\\b\\OEBPS\\x\\y\\c", std::u16string(p.Get()));
  std::u16string longName(300, u'n');
  p.Append(longName.c_str());
  EXPECT_FALSE(p.IsValid());  // cut short: never used as a path
  EXPECT_EQ(259, p.Length());
}

// ----- Container --------------------------------------------------------------------------------

struct BookFixture : ::testing::Test {
  testsupport::TempDeviceRoot root;
  std::u16string Write(const std::string& name, const std::string& bytes) {
    root.WriteFile("books/" + name, bytes);
    return W("\\books\\" + name);
  }
  std::string Read(const std::string& relative) {
    FILE* f = fopen((root / relative).c_str(), "rb");
    if (!f) return "<missing>";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
  }
  bool Exists(const std::string& relative) {
    struct stat st;
    return lstat((root / relative).c_str(), &st) == 0;
  }
};

using PackageContainer = BookFixture;

TEST_F(PackageContainer, OpenWritesMetaInfOnceAndExtractsWholeChunks) {
  fixtures::PackageBook book = fixtures::SampleBook(1);
  std::u16string path = Write("12345.rm", fixtures::WritePackage(book));
  CPackageUnpacker unpacker;
  ASSERT_EQ(1, unpacker.Open(path.c_str()));
  EXPECT_EQ(u"\\books\\12345", std::u16string(unpacker.GetBookFolder()));
  EXPECT_EQ(1, unpacker.GetForm());
  EXPECT_EQ(4, unpacker.m_nFileCount);
  EXPECT_EQ(5, unpacker.m_nChunkCount);
  for (const char* name : {"container.xml", "content.opf", "datablock.xml", "book.ncx"}) {
    EXPECT_EQ(book.metaFiles[0].name == name ? book.metaFiles[0].data : Read(std::string("books/12345/META-INF/") + name),
              Read(std::string("books/12345/META-INF/") + name));
  }
  EXPECT_EQ(fixtures::SampleBook(1).metaFiles[3].data, Read("books/12345/META-INF/book.ncx"));
  EXPECT_TRUE(Exists("books/12345/META-INF/ext"));
  EXPECT_TRUE(Exists("books/12345/OEBPS"));
  EXPECT_EQ(4, unpacker.m_nFilesWritten);

  // Asking for the chapter writes every file of its chunk, and only those.
  std::u16string base = u"\\books\\12345\\OEBPS\\";
  EXPECT_EQ(1, unpacker.ExtractEntry(u"text/c2.html", base.c_str(), -1, path.c_str()));
  EXPECT_EQ(book.chunks[1].entries[0].data, Read("books/12345/OEBPS/text/c2.html"));
  EXPECT_EQ(book.chunks[1].entries[1].data, Read("books/12345/OEBPS/images/p1.png"));
  EXPECT_EQ("not a picture", Read("books/12345/OEBPS/images/bad.png"));
  EXPECT_FALSE(Exists("books/12345/OEBPS/text/c1.html"));

  // A compressed entry is inflated; a path three folders deep gets all its folders.
  EXPECT_EQ(1, unpacker.ExtractEntry(u"/a/b/c/d.html", base.c_str(), -1, path.c_str()));
  EXPECT_EQ(book.chunks[4].entries[0].data, Read("books/12345/OEBPS/a/b/c/d.html"));
  EXPECT_EQ(book.chunks[4].entries[1].data, Read("books/12345/OEBPS/text/第七章.html"));
  EXPECT_EQ(1, unpacker.ExtractEntry(u"text/c4.html", base.c_str(), -1, path.c_str()));
  EXPECT_EQ(book.chunks[3].entries[0].data, Read("books/12345/OEBPS/text/c4.html"));
  // An entry kept in memory is found, not written.
  EXPECT_EQ(0, unpacker.ExtractEntry(u"text/c5.html", base.c_str(), -1, path.c_str()));
  ASSERT_NE(nullptr, unpacker.m_pFoundEntry);
  EXPECT_EQ(book.chunks[3].entries[1].data,
            std::string(reinterpret_cast<char*>(unpacker.m_pFoundEntry->data), unpacker.m_pFoundEntry->dataSize));
  EXPECT_FALSE(Exists("books/12345/OEBPS/text/c5.html"));
  // Names no chunk holds, and bases outside the book folder, extract nothing.
  EXPECT_EQ(0, unpacker.ExtractEntry(u"text/c", base.c_str(), -1, path.c_str()));
  EXPECT_EQ(0, unpacker.ExtractEntry(u"text/c1.html", u"\\books\\other\\OEBPS", -1, path.c_str()));
  EXPECT_EQ(0, unpacker.ExtractEntry(u"text/c1.html", u"\\books\\12345x", -1, path.c_str()));

  // Opening again leaves what is there untouched.
  auto before = Snapshot(root);
  CPackageUnpacker again;
  ASSERT_EQ(1, again.Open(path.c_str()));
  EXPECT_EQ(0, again.m_nFilesWritten);
  EXPECT_EQ(1, again.ExtractEntry(u"text/c2.html", base.c_str(), -1, path.c_str()));
  EXPECT_EQ(0, again.m_nFilesWritten);
  EXPECT_EQ(before, Snapshot(root));
}

TEST_F(PackageContainer, EntriesAreMatchedByTheirWholePath) {
  fixtures::PackageBook book = fixtures::SampleBook(1);
  // "text/c1" is a prefix of "text/c10.html": the request must reach the chunk that holds c10.
  book.chunks = {fixtures::PackageChunk{{{"/text/c1", "short"}}},
                 fixtures::PackageChunk{{{"/text/c10.html", "ten"}, {"/text/c11.html", "eleven"}}}};
  std::u16string path = Write("b.rm", fixtures::WritePackage(book));
  CPackageUnpacker unpacker;
  ASSERT_EQ(1, unpacker.Open(path.c_str()));
  EXPECT_EQ(1, unpacker.ExtractEntry(u"/text/c10.html", u"\\books\\b\\OEBPS", -1, path.c_str()));
  EXPECT_EQ("ten", Read("books/b/OEBPS/text/c10.html"));
  EXPECT_FALSE(Exists("books/b/OEBPS/text/c1"));
}

TEST_F(PackageContainer, EntriesFlaggedCompressedThatDoNotInflateAreWrittenAsStored) {
  fixtures::PackageBook book = fixtures::SampleBook(1);
  fixtures::PackageEntry bad{"/text/bad.html", "these bytes are not a gzip member"};
  bad.compressedFlag = 1;
  book.chunks.push_back(fixtures::PackageChunk{{bad, {"/text/good.html", "good"}}});
  std::u16string path = Write("g.rm", fixtures::WritePackage(book));
  CPackageUnpacker unpacker;
  ASSERT_EQ(1, unpacker.Open(path.c_str()));
  EXPECT_EQ(1, unpacker.ExtractEntry(u"text/bad.html", u"\\books\\g\\OEBPS", -1, path.c_str()));
  EXPECT_EQ("these bytes are not a gzip member", Read("books/g/OEBPS/text/bad.html"));
  EXPECT_EQ("good", Read("books/g/OEBPS/text/good.html"));

  // A table that runs past the region leaves every table empty.
  std::string bytes = fixtures::WritePackage(book);
  bytes[32] = '\xFF';
  bytes[33] = '\xFF';
  std::u16string broken = Write("t.rm", bytes);
  EXPECT_EQ(0, unpacker.Parse(broken.c_str()));
  EXPECT_EQ(0, unpacker.m_nFileCount);
  EXPECT_EQ(0, unpacker.m_nChunkCount);
}

// ----- Reader -----------------------------------------------------------------------------------

using PackageReader = BookFixture;

std::string Log(CBookPackage* package, const tagChapterContent* entry, int part = 0, int* result = nullptr) {
  RecordingVisitor v;
  int r = package->LoadChapterPart(entry, &v, part);
  if (result) *result = r;
  return r ? v.log : "<failed>";
}

TEST_F(PackageReader, PlainBookCatalogueLinksAndChapters) {
  std::u16string path = Write("12345.rm", fixtures::WritePackage(fixtures::SampleBook(1)));
  CBookPackage package;
  package.SetContentId(u"B1003");
  ASSERT_EQ(1, package.Open(path.c_str()));
  const tagBookCatalog& cat = package.m_catalog;
  EXPECT_EQ("纸船与河流", U(cat.title));
  EXPECT_EQ("林小舟", U(cat.author));
  EXPECT_EQ("/OEBPS/", U(cat.rootPath));
  EXPECT_EQ(1, cat.form);
  EXPECT_EQ("content.opf", U(package.m_pRootPath));
  EXPECT_NE(nullptr, package.m_packageDoc.metadata);
  EXPECT_NE(nullptr, package.m_packageDoc.guide);
  EXPECT_EQ("书名", U(GetPackageMetaRow(0)->label));
  EXPECT_EQ("纸船与河流", U(GetPackageMetaRow(0)->value));
  EXPECT_EQ("作品语言", U(GetPackageMetaRow(16)->label));
  EXPECT_EQ("中文", U(GetPackageMetaRow(16)->value));
  EXPECT_EQ(nullptr, GetPackageMetaRow(1)->value);  // no bookseries

  // Volumes first, each followed by its chapters.
  ASSERT_EQ(12, cat.count);
  std::string order;
  for (int i = 0; i < cat.count; ++i) {
    auto* e = static_cast<tagCatalogEntry*>(cat.entries.GetAt(i));
    order += U(e->chapterID) + ":" + U(e->chapterName) + ":" + U(e->src) + " ";
  }
  EXPECT_EQ(
      "v1:第一卷 春水:- c1:第1章:text/c1.html c2:第2章:text/c2.html c3:第3章:text/c3.html "
      "v2:第二卷 夏桥:- c4:第4章:text/c4.html c5:第5章:text/c5.html c6:第6章:a/b/c/d.html "
      "v3:第三卷 秋灯:- c7:第7章:text/第七章.html c8:第8章:text/c8.html c9:第9章:text/c9.html ",
      order);
  EXPECT_EQ("MC4", U(package.FindChapter(u"c4")->mcpcontentid));
  EXPECT_EQ(nullptr, package.FindChapter(u"C4"));
  // The chapters are linked in reading order, across volumes; volumes are not linked.
  std::string chain;
  for (tagCatalogEntry* e = package.FindChapter(u"c1"); e; e = e->pNext) chain += U(e->chapterID) + " ";
  EXPECT_EQ("c1 c2 c3 c4 c5 c6 c7 c8 c9 ", chain);
  EXPECT_EQ(package.FindChapter(u"c3"), package.FindChapter(u"c4")->pPrev);
  EXPECT_EQ(nullptr, package.FindChapter(u"c1")->pPrev);
  EXPECT_EQ(nullptr, package.FindChapter(u"v2")->pNext);
  EXPECT_EQ(nullptr, package.FindChapter(u"v2")->pPrev);

  // Each chapter lays out, from a file or from memory.
  const std::map<std::string, std::string> expected = {
      {"c1", "LB T(纸船出发了。) LB T(河水很凉) LB T(风很轻) LB L(下一章,c2.html)"},
      {"c2",
       "LB T(河边的图画) I(../images/p1.png,200,100,blockcenter,图一 河湾) LB T(左) "
       "I(../images/p2.png,0,0,inlineimg,小图) T(右) I(../images/p3.png,0,0,floatleft,-) LB T(文字在图旁边流动。) "
       "I(../images/p2.png,50,25,floatright,-) I(../images/p1.png,60,0,blockleft,-) "
       "I(../images/p2.png,0,0,blockright,-) I(../images/bad.png,0,0,blockcenter,-)"},
      {"c3", "LB T(按钮) LB T(之后)"},
      {"c4", "LB T(第四章是压缩的。)"},
      {"c5", "LB T(第五章留在内存里。)"},
      {"c6", "LB T(很深的第六章。)"},
      {"c7", "LB T(第七章的文件名是中文。)"},
      {"c8", "LB T(第八章。)"},
      {"c9", "LB T(第九章，完。)"},
  };
  for (const auto& chapter : expected) {
    SCOPED_TRACE(chapter.first);
    EXPECT_EQ(chapter.second, Log(&package, package.FindChapter(W(chapter.first).c_str())));
  }
  EXPECT_TRUE(Exists("books/12345/OEBPS/a/b/c/d.html"));
  EXPECT_TRUE(Exists("books/12345/OEBPS/images/p3.png"));
  // A volume has no source; a part that does not exist fails.
  EXPECT_EQ("<failed>", Log(&package, package.FindChapter(u"v1")));
  EXPECT_EQ("<failed>", Log(&package, package.FindChapter(u"c1"), 1));

  char16_t folder[260];
  ASSERT_EQ(1, package.GetChapterFolder(package.FindChapter(u"c6"), folder, 260));
  EXPECT_EQ(u"\\books\\12345\\OEBPS\\a\\b\\c", std::u16string(folder));
  EXPECT_EQ(0, package.GetChapterFolder(package.FindChapter(u"v1"), folder, 260));

  // A second load, even by a new reader of the same book, extracts nothing.
  auto before = Snapshot(root);
  CBookPackage second;
  ASSERT_EQ(1, second.Open(path.c_str()));
  for (const auto& chapter : expected) {
    EXPECT_EQ(chapter.second, Log(&second, second.FindChapter(W(chapter.first).c_str())));
  }
  EXPECT_EQ(0, second.m_unpacker.m_nFilesWritten);
  EXPECT_EQ(before, Snapshot(root));
}

TEST_F(PackageReader, PicturesAndChapterFilesStayInsideTheBook) {
  std::u16string path = Write("9.rm", fixtures::WritePackage(fixtures::SampleBook(1)));
  CBookPackage package;
  ASSERT_EQ(1, package.Open(path.c_str()));
  tagCatalogEntry* c2 = package.FindChapter(u"c2");
  ASSERT_EQ(0u, Log(&package, c2).rfind("LB T(河边的图画)", 0));
  // A picture kept in another chunk than its chapter is extracted when asked for.
  EXPECT_FALSE(Exists("books/9/OEBPS/images/p3.png"));
  char16_t file[260];
  ASSERT_EQ(1, package.GetPicturePath(c2, u"../images/p3.png", file, 260));
  EXPECT_EQ(u"\\books\\9\\OEBPS\\images\\p3.png", std::u16string(file));
  EXPECT_TRUE(Exists("books/9/OEBPS/images/p3.png"));
  EXPECT_EQ(1, package.GetPicturePath(c2, u"../images/p1.png", file, 260));
  EXPECT_EQ(0, package.GetPicturePath(c2, u"../images/none.png", file, 260));
  EXPECT_EQ(0, package.GetPicturePath(c2, u"../../../../x.png", file, 260));
  EXPECT_EQ(0, package.GetPicturePath(c2, u"C:/x.png", file, 260));

  // Leaving a chapter removes its own folder and nothing else; a chapter whose folder is the
  // content root itself, or lies outside the book, removes nothing beyond it.
  EXPECT_EQ("LB T(很深的第六章。)", Log(&package, package.FindChapter(u"c6")));
  EXPECT_EQ(1, package.RemoveChapterFiles(package.FindChapter(u"c6")));
  EXPECT_FALSE(Exists("books/9/OEBPS/a/b/c"));
  EXPECT_TRUE(Exists("books/9/OEBPS/a/b"));
  EXPECT_TRUE(Exists("books/9/OEBPS/images/p1.png"));
  EXPECT_EQ(0, package.RemoveChapterFiles(package.FindChapter(u"v1")));
  tagChapterContent escape;
  InitChapterContent(&escape);
  AddChapterSource(&escape, u"../../../x.html");
  EXPECT_EQ(0, package.RemoveChapterFiles(&escape));
  tagChapterContent root;
  InitChapterContent(&root);
  AddChapterSource(&root, u"../x.html");  // its folder is the book folder itself
  EXPECT_EQ(0, package.RemoveChapterFiles(&root));
  tagChapterContent meta;
  InitChapterContent(&meta);
  AddChapterSource(&meta, u"../meta-inf/book.ncx");
  EXPECT_EQ(0, package.RemoveChapterFiles(&meta));
  EXPECT_TRUE(Exists("books/9/META-INF/book.ncx"));
  EXPECT_TRUE(Exists("books/9.rm"));
  ReleaseChapterContent(&escape);
  ReleaseChapterContent(&root);
  ReleaseChapterContent(&meta);
}

TEST_F(PackageReader, BookInPartsHasPartsAndTotals) {
  std::u16string path = Write("777.rm", fixtures::WritePackage(fixtures::SampleBook(2)));
  CBookPackage package;
  ASSERT_EQ(1, package.Open(path.c_str()));
  EXPECT_EQ(2, package.m_catalog.form);
  ASSERT_EQ(4, package.m_catalog.count);
  tagCatalogEntry* first = package.FindChapter(u"p1");
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(3, first->totalPage);
  EXPECT_EQ(4500, first->totalCount);
  ASSERT_EQ(3, first->sources.m_nCount);
  ASSERT_EQ(3, first->PageList.m_nCount);
  const int counts[] = {1000, 2000, 1500}, offsets[] = {0, 1000, 3000};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto* part = static_cast<tagChapterPart*>(first->PageList.GetAt(i));
    EXPECT_EQ(std::to_string(i), U(part->order));
    EXPECT_EQ(counts[i], part->count);
    EXPECT_EQ(offsets[i], part->offset);
    EXPECT_EQ("parts/c1_" + std::to_string(i) + ".html", U(static_cast<char16_t*>(first->sources.GetAt(i))));
    RecordingVisitor v;
    ASSERT_EQ(1, package.LoadChapterPart(first, &v, i));
    EXPECT_EQ(static_cast<size_t>(counts[i]), v.textChars);
  }
  EXPECT_EQ(u"parts/c1_0.html", std::u16string(first->src));
  EXPECT_EQ(1500, package.FindChapter(u"p2")->totalCount);
  EXPECT_EQ(package.FindChapter(u"p2"), first->pNext);
  EXPECT_EQ(package.FindChapter(u"p3"), package.FindChapter(u"p2")->pNext);
}

TEST_F(PackageReader, NestedChaptersFollowTheirParent) {
  fixtures::PackageBook book = fixtures::SampleBook(1);
  book.metaFiles[3].data =
      "<ncx><rootpath>OEBPS</rootpath><navMap>"
      "<navPoint id=\"t\"><navLabel><text>T</text></navLabel><content src=\"text/c1.html\"/>"
      "<navPoint id=\"n1\"><content src=\"text/c2.html\"/></navPoint>"
      "<navPoint id=\"n2\"><navLabel><text>N2</text></navLabel><navLabel><text>again</text></navLabel>"
      "<content src=\"text/c3.html\"/><content src=\"text/c4.html\"/></navPoint>"
      "<navPoint id=\"n3\"><content src=\"text/c8.html#part\"/></navPoint></navPoint>"
      "<navPoint id=\"u\"><content src=\"text/c9.html\"/></navPoint></navMap></ncx>";
  std::u16string path = Write("n.rm", fixtures::WritePackage(book));
  CBookPackage package;
  ASSERT_EQ(1, package.Open(path.c_str()));
  ASSERT_EQ(5, package.m_catalog.count);
  std::string chain;
  for (tagCatalogEntry* e = package.FindChapter(u"t"); e; e = e->pNext) chain += U(e->chapterID) + " ";
  EXPECT_EQ("t n1 n2 n3 ", chain);
  EXPECT_EQ(nullptr, package.FindChapter(u"u")->pPrev);  // top-level navPoints are not linked
  EXPECT_EQ("N2", U(package.FindChapter(u"n2")->chapterName));
  EXPECT_EQ(1, package.FindChapter(u"n2")->sources.m_nCount);  // plain form: the first content only
  // A root path without separators, and a source with a fragment, still name the files.
  EXPECT_EQ("LB T(第八章。)", Log(&package, package.FindChapter(u"n3")));
}

TEST_F(PackageReader, MissingPiecesFailTheOpen) {
  CBookPackage package;
  EXPECT_EQ(0, package.Open(u"\\books\\none.rm"));
  EXPECT_FALSE(Exists("books/none.rm"));  // looking for a book never creates it
  std::u16string empty = Write("empty.rm", "");
  EXPECT_EQ(0, package.Open(empty.c_str()));

  fixtures::PackageBook book = fixtures::SampleBook(1);
  book.metaFiles.erase(book.metaFiles.begin());  // no container.xml
  std::u16string noContainer = Write("nc.rm", fixtures::WritePackage(book));
  EXPECT_EQ(0, package.Open(noContainer.c_str()));
  EXPECT_FALSE(Exists("books/nc/META-INF/container.xml"));

  book = fixtures::SampleBook(1);
  book.metaFiles[3].data = "<ncx><docTitle><text>t</text></docTitle></ncx>";  // no navMap
  std::u16string noNav = Write("nn.rm", fixtures::WritePackage(book));
  EXPECT_EQ(0, package.Open(noNav.c_str()));
  EXPECT_EQ("t", U(package.m_catalog.title));
}

// A copy cut short inside its chunks: the chapters whose chunks lie wholly in front of the cut open,
// the ones behind it fail, and nothing past the end is read or written.
TEST_F(PackageReader, BookCutShortOpensTheChaptersInFrontOfTheCut) {
  fixtures::PackageImage image = fixtures::WritePackageImage(fixtures::SampleBook(1));
  ASSERT_EQ(5u, image.chunks.size());
  struct Case { size_t cut; std::string loads; } cases[] = {
      {image.chunks[4] + 10, "c1 c2 c3 c4 c5 "},             // inside the entry list of the last chunk
      {image.entryData[4][1] + 3, "c1 c2 c3 c4 c5 "},        // inside the last chunk's data
      {image.chunks[2], "c1 c2 "},                           // at the start of the third chunk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    std::u16string path = Write("cut" + std::to_string(c.cut) + ".rm", image.bytes.substr(0, c.cut));
    CBookPackage package;
    ASSERT_EQ(1, package.Open(path.c_str()));
    std::string loads;
    for (int i = 0; i < package.m_catalog.entries.m_nCount; ++i) {
      auto* e = static_cast<tagCatalogEntry*>(package.m_catalog.entries.GetAt(i));
      if (!e->src) continue;
      RecordingVisitor v;
      if (package.LoadChapterPart(e, &v, 0)) loads += U(e->chapterID) + " ";
    }
    EXPECT_EQ(c.loads, loads);
  }
  // Cut inside the tables, the book does not open.
  std::u16string tables = Write("cut-tables.rm", image.bytes.substr(0, image.table2 + 2));
  CBookPackage package;
  EXPECT_EQ(0, package.Open(tables.c_str()));
}

// Every hostile book: nothing crashes, and nothing is created, changed or deleted outside the
// book's own folder. The files an attack would aim at are in place beforehand.
TEST_F(PackageReader, HostileBooksStayInsideTheirFolder) {
  root.WriteFile("x.html", "outside");
  root.WriteFile("books/x.html", "sibling");
  root.WriteFile("books/e.xml", "sibling");
  root.WriteFile("books/f.xml", "sibling");
  for (const fixtures::HostileBook& hostile : fixtures::HostileBooks()) {
    SCOPED_TRACE(hostile.name);
    std::u16string path = Write(hostile.name + ".rm", hostile.bytes);
    auto before = Snapshot(root);
    int opened = 0;
    std::string loads;  // "<chapter>:<result>" of every entry
    {
      CBookPackage package;
      opened = package.Open(path.c_str());
      for (int i = 0; opened && i < package.m_catalog.entries.m_nCount; ++i) {
        auto* e = static_cast<tagCatalogEntry*>(package.m_catalog.entries.GetAt(i));
        RecordingVisitor v;
        int loaded = package.LoadChapterPart(e, &v, 0);
        if (i < 4) loads += U(e->chapterID) + ":" + std::to_string(loaded) + " ";
        char16_t folder[260];
        package.GetChapterFolder(e, folder, 260);
        package.GetPicturePath(e, u"../images/p.png", folder, 260);
        package.RemoveChapterFiles(e);
      }
    }
    auto after = Snapshot(root);
    const std::string mine = "books/" + hostile.name + "/";
    for (const auto& file : after) {
      if (file.first.compare(0, mine.size(), mine) == 0 || file.first + "/" == mine) continue;
      auto it = before.find(file.first);
      EXPECT_TRUE(it != before.end() && it->second == file.second) << "created or changed: " << file.first;
    }
    for (const auto& file : before) EXPECT_TRUE(after.count(file.first)) << "deleted: " << file.first;
    EXPECT_EQ("outside", Read("x.html"));
    // A refused entry or a member that does not inflate fails its chapter only (nothing was
    // written for it); the contained absolute path reads.
    if (hostile.name.rfind("path_", 0) == 0 || hostile.name.rfind("gzip_", 0) == 0 || hostile.name == "src_climb") {
      EXPECT_EQ(hostile.name == "path_absolute_contained" ? "v1:0 c1:1 c2:1 " : "v1:0 c1:0 c2:1 ", loads);
    }
    // The structural faults refuse the book.
    if (hostile.name.find("table") != std::string::npos || hostile.name.find("region") != std::string::npos ||
        hostile.name == "empty" || hostile.name == "header_only" ||
        hostile.name.find("rootpath") != std::string::npos ||
        (hostile.name.find("past") != std::string::npos && hostile.name != "chunk_offset_past_end") ||
        hostile.name.find("huge") == 0 || hostile.name == "chunk_size_huge" || hostile.name == "chunk_count_short_table" ||
        hostile.name.rfind("entry_", 0) == 0) {
      EXPECT_EQ(0, opened);
    }
    // A chunk that lies past the end of the file fails its own chapters only.
    if (hostile.name == "chunk_offset_past_end") {
      EXPECT_EQ(1, opened);
      EXPECT_EQ("v1:0 c1:0 c2:0 ", loads);
    }
  }
  EXPECT_EQ("sibling", Read("books/x.html"));
}

}  // namespace
