// Fuzzes the package book container and reader: any container must open or fail cleanly, every
// chapter of an opened book must load or fail, and nothing may be written outside the book's folder.
// Containers are written into a private device root; the book folder is removed after each run.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/pal.h"
#include "book/markup_visitor.h"
#include "book/package_reader.h"
#include "fuzz_root.h"

namespace {

struct NullVisitor : IMarkupVisitor {
  void OnText(const char16_t*) override {}
  void OnLinkText(const char16_t*, const char16_t*) override {}
  void OnImage(const char16_t*, int, int, const char16_t*, const char16_t*) override {}
  void OnLineBreak() override {}
  void OnPageEnd() override {}
};

const std::string& Root() {
  static const std::string root = [] {
    static std::string folder = MakeFuzzRoot("fuzz-package");
    setenv("LECTORIA_DEVICE_ROOT", folder.c_str(), 1);
    std::string books = folder + "/books";
    mkdir(books.c_str(), 0700);
    std::atexit([] { std::system(("rm -rf '" + folder + "'").c_str()); });
    return folder;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = Root() + "/books/f.rm";
  if (!WriteFuzzFile(path, data, size)) return 0;
  {
    CBookPackage package;
    if (package.Open(u"\\books\\f.rm")) {
      NullVisitor visitor;
      for (int i = 0; i < package.m_catalog.entries.m_nCount && i < 64; ++i) {
        auto* entry = static_cast<tagCatalogEntry*>(package.m_catalog.entries.GetAt(i));
        for (int part = 0; part < entry->sources.m_nCount && part < 4; ++part) {
          package.LoadChapterPart(entry, &visitor, part);
        }
        char16_t folder[260];
        package.GetChapterFolder(entry, folder, 260);
      }
    }
  }
  // Nothing may appear beside the book and its folder.
  struct stat st;
  if (stat((Root() + "/x.html").c_str(), &st) == 0 || stat((Root() + "/books/x.html").c_str(), &st) == 0) {
    std::abort();
  }
  PalDeletePath(u"\\books\\f", 1);
  return 0;
}
