// Fuzzes the package book's XML and the chapter markup path: the input is laid out as a chapter
// (clean-up, case-insensitive parse, walk), read as a chapter content reply, and read as the
// navigation document of a book.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/text.h"
#include "platform/pal.h"
#include "book/chapter_content_reply.h"
#include "book/chapter_records.h"
#include "book/markup_visitor.h"
#include "book/markup_walker.h"
#include "book/package_reader.h"
#include "tools/fixtures/package_writer.h"
#include "fuzz_root.h"

namespace {

struct CountingVisitor : IMarkupVisitor {
  size_t calls = 0;
  void OnText(const char16_t* t) override { calls += t ? 1 : 0; }
  void OnLinkText(const char16_t*, const char16_t*) override { ++calls; }
  void OnImage(const char16_t*, int, int, const char16_t*, const char16_t*) override { ++calls; }
  void OnLineBreak() override { ++calls; }
  void OnPageEnd() override {}
};

// A small book with the given bytes as its book.ncx. The book is written once; each call puts the
// bytes in place of its navigation document (the last META-INF file, just before the chunk
// directory) and moves the offsets that follow it, instead of compressing the whole book again.
std::string BookWithNcx(const uint8_t* data, size_t size) {
  static const fixtures::PackageBook kBook = fixtures::SampleBook(2);
  static const fixtures::PackageImage kImage = fixtures::WritePackageImage(kBook);
  const size_t ncxEnd = kImage.table2;
  const size_t ncxStart = ncxEnd - kBook.metaFiles[3].data.size();
  std::string bytes;
  bytes.reserve(kImage.bytes.size() + size);
  bytes.append(kImage.bytes, 0, ncxStart);
  bytes.append(reinterpret_cast<const char*>(data), size);
  bytes.append(kImage.bytes, ncxEnd, std::string::npos);
  const size_t shift = size - (ncxEnd - ncxStart);  // modulo 2^64: added back as it was taken
  auto put32 = [&bytes](size_t at, size_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  };
  auto get32 = [&bytes](size_t at) {
    size_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<size_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return v;
  };
  put32(kImage.metaEntries[3] + 6, size);
  put32(20, kImage.table2 + shift);
  put32(24, kImage.regionEnd + shift);
  for (size_t ref : kImage.chunkRefs) put32(ref + shift + 2, get32(ref + shift + 2) + shift);
  return bytes;
}

// The splice gives what the writer would: checked once at start.
const bool kSpliceChecked = [] {
  static const char kOther[] = "<ncx><navMap/></ncx>";
  fixtures::PackageBook book = fixtures::SampleBook(2);
  book.metaFiles[3].data = kOther;
  if (BookWithNcx(reinterpret_cast<const uint8_t*>(kOther), sizeof kOther - 1) != fixtures::WritePackage(book)) {
    std::abort();
  }
  return true;
}();

const std::string& Root() {
  static const std::string root = [] {
    static std::string folder = MakeFuzzRoot("fuzz-package-xml");
    setenv("LECTORIA_DEVICE_ROOT", folder.c_str(), 1);
    std::atexit([] { std::system(("rm -rf '" + folder + "'").c_str()); });
    return folder;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t n = 0;
  char16_t* text = host::NewUtf16FromUtf8(data, size, &n);
  if (text && n > 0 && n < 0x7FFFFFFF) {
    CountingVisitor v;
    ParseAndWalkMarkup(text, static_cast<int>(n), &v);
    tagChapterContent record;
    InitChapterContent(&record);
    ReadGetChapterInfo2Rsp(text, static_cast<int>(n), &record, &v, 0);
    ReleaseChapterContent(&record);
    tagBookCatalog catalog;
    InitBookCatalog(&catalog);
    ReadChapterList(&catalog, text, static_cast<int>(n));
    DestroyBookCatalog(&catalog);
  }
  delete[] text;

  // The same bytes as book.ncx of a small book.
  const std::string bytes = BookWithNcx(data, size);
  std::string path = Root() + "/n.rm";
  if (!WriteFuzzFile(path, bytes.data(), bytes.size())) return 0;
  {
    CBookPackage package;
    if (package.Open(u"\\n.rm")) {
      CountingVisitor v;
      for (int i = 0; i < package.m_catalog.entries.m_nCount && i < 16; ++i) {
        package.LoadChapterPart(static_cast<tagCatalogEntry*>(package.m_catalog.entries.GetAt(i)), &v, 0);
      }
    }
  }
  PalDeletePath(u"\\n", 1);
  return 0;
}
