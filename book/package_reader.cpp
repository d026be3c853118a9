// The package book reader: container.xml, the package document, book.ncx and chapter documents.
#include "book/package_reader.h"

#include <cstring>
#include <new>

#include "core/file_utils.h"
#include "host/text.h"
#include "core/xml_document.h"
#include "platform/pal.h"
#include "portal/reply_frame.h"
#include "book/markup_walker.h"

namespace {

// Opening a book unpacks its container, takes the package document's path from container.xml,
// fills the metadata rows below from that document and builds the catalogue from book.ncx.
// Chapters and pictures come later: SourcePath turns a catalogue source into a file path below the
// book folder, and the chunk holding it is extracted only when that file is absent. The metadata
// table is shared by the whole process rather than held by each CBookPackage, so reading or
// destroying one package also changes what callers see for another.
tagPackageMetaRow g_meta[] = {
    {u"bookname", u"书名", nullptr},          {u"bookseries", u"书部", nullptr},
    {u"type", u"类型", nullptr},              {u"author", u"作者", nullptr},
    {u"authordescription", u"作者简介", nullptr}, {u"nominateinfor", u"书名推荐语", nullptr},
    {u"longdescription", u"长简介", nullptr}, {u"shortdescription", u"短简介", nullptr},
    {u"publishflag", u"是否出版", nullptr},   {u"publisherdate", u"出版日期", nullptr},
    {u"publisher", u"出版社", nullptr},       {u"isbn", u"ISBN号", nullptr},
    {u"finishflag", u"是否完本", nullptr},    {u"fristissueflag", u"是否首发", nullptr},
    {u"downloadflag", u"是否允许下载", nullptr}, {u"keyword", u"关键字", nullptr},
    {u"language", u"作品语言", nullptr},
};
const int kMetaRows = sizeof(g_meta) / sizeof(g_meta[0]);

int Len(const char16_t* s) {
  int n = 0;
  while (s && s[n]) ++n;
  return n;
}

bool Same(const char16_t* a, const char16_t* b) { return SameName(a, b); }

// Loads an XML file of the book; 0 when it is missing (the file is never created by looking).
int LoadXml(CXmlDocument* document, const char16_t* path) {
  if (!path || !PalPathExists(path)) return 0;
  return document->LoadFile(path, 1) && document->GetRoot();
}

// A content root the reader accepts: no "..", no drive, no control characters. Empty is the book
// folder itself.
bool SafeRootPath(const char16_t* root) {
  if (!root) return true;
  // Stricter than ContainPath on purpose of use: "a/../b" stays inside the book and would pass
  // there, but as a content root it is refused.
  if (PathHasParentStep(root)) return false;
  for (const char16_t* p = root; *p; ++p) {
    if (*p == u':' || *p < 0x20) return false;
  }
  return true;
}

// The text of the named child's character data, or null.
const char16_t* ChildText(const CXmlElement* element, const char16_t* path) {
  return CXmlDocument::GetText(CXmlDocument::FindElement(element, path));
}

}  // namespace

int GetPackageMetaRowCount() { return kMetaRows; }

// The row belongs to the shared table. Its value is freed when a package document with metadata is
// read or a package is destroyed, so callers must not keep that pointer across either.
const tagPackageMetaRow* GetPackageMetaRow(int index) {
  return index >= 0 && index < kMetaRows ? &g_meta[index] : nullptr;
}

void ClearPackageMetadata() {
  for (int i = 0; i < kMetaRows; ++i) FreeText(&g_meta[i].value);
}

CBookPackage::CBookPackage()
    : m_pRootPath(nullptr), m_pMediaType(nullptr), m_packageDoc{}, m_pPackageFile(nullptr), m_pContentId(nullptr) {
  InitBookCatalog(&m_catalog);
}

CBookPackage::~CBookPackage() {
  FreeText(&m_pPackageFile);
  FreeText(&m_pContentId);
  m_unpacker.Release();
  DestroyBookCatalog(&m_catalog);
  m_packageDoc = tagPackageDoc{};
  ClearPackageMetadata();
  FreeText(&m_pRootPath);
  FreeText(&m_pMediaType);
}

void CBookPackage::SetContentId(const char16_t* id) {
  // The old id is freed before the new one is copied, so the argument must not point into the id
  // held here.
  FreeText(&m_pContentId);
  m_pContentId = CopyWideText(id);
}

// Drops the container tables and the catalogue only. The container path, the content id and the
// metadata rows stay until they are replaced or the destructor runs.
void CBookPackage::Release() {
  m_unpacker.Release();
  ReleaseBookCatalog(&m_catalog);
}

int CBookPackage::Open(const char16_t* container) {
  if (!container || !PalPathExists(container) || PalGetFileSize(container) <= 0) return 0;
  Release();
  m_catalog.form = 1;
  // The result is not tested. From here on the opening depends on a book folder having been named
  // and on the META-INF files found on disk, which may date from an earlier opening.
  m_unpacker.Open(container, 0);
  const char16_t* bookFolder = m_unpacker.GetBookFolder();
  if (!bookFolder[0]) return 0;
  FreeText(&m_pPackageFile);
  m_pPackageFile = CopyWideText(container);
  char16_t metaInf[PackagePath::kCapacity];
  if (!ContainPath(bookFolder, u"META-INF", -1, metaInf, PackagePath::kCapacity)) return 0;
  if (!ReadPackageContainer(metaInf)) return 0;
  // The form has to be in the catalogue before book.ncx is read, because ReadNavPoint uses it to
  // decide whether content elements become parts.
  m_catalog.form = static_cast<uint16_t>(m_unpacker.GetForm());
  // This result does not count: a book without a readable package document still opens, and
  // book.ncx alone decides what Open returns.
  ReadPackageOpf(metaInf);
  return ReadPackageNcx(metaInf);
}

int CBookPackage::ReadPackageContainer(const char16_t* metaInf) {
  // Both values are dropped before anything can fail, so a failed read never leaves the previous
  // book's root path behind.
  FreeText(&m_pRootPath);
  FreeText(&m_pMediaType);
  char16_t path[PackagePath::kCapacity];
  if (!ContainPath(metaInf, u"container.xml", -1, path, PackagePath::kCapacity)) return 0;
  CXmlDocument document;
  if (!LoadXml(&document, path)) return 0;
  const CXmlElement* rootfile = CXmlDocument::FindElement(document.GetRoot(), u"rootfiles->rootfile");
  // A rootfile element is enough for success, whatever its attributes hold; ReadPackageOpf tests
  // the path itself.
  if (!rootfile) return 0;
  m_pRootPath = CopyWideText(CXmlDocument::GetAttribute(rootfile, u"full-path"));
  m_pMediaType = CopyWideText(CXmlDocument::GetAttribute(rootfile, u"media-type"));
  return 1;
}

int CBookPackage::ReadPackageOpf(const char16_t* metaInf) {
  char16_t path[PackagePath::kCapacity];
  // The package document is named relative to the META-INF folder and must stay inside it.
  if (!m_pRootPath || !ContainPath(metaInf, m_pRootPath, -1, path, PackagePath::kCapacity)) return 0;
  CXmlDocument document;
  if (!LoadXml(&document, path)) return 0;
  const CXmlElement* root = document.GetRoot();
  if (const CXmlElement* metadata = CXmlDocument::FindElement(root, u"metadata")) {
    ClearPackageMetadata();
    for (int i = 0; i < kMetaRows; ++i) {
      g_meta[i].value = CopyWideText(ChildText(metadata, g_meta[i].element));
    }
    // The members of m_packageDoc act as marks that a section exists. They point back at the
    // struct and own nothing, which is why the destructor resets them without freeing.
    m_packageDoc.metadata = &m_packageDoc;
  }
  if (CXmlDocument::FindElement(root, u"manifest")) m_packageDoc.manifest = &m_packageDoc;
  if (CXmlDocument::FindElement(root, u"spine")) m_packageDoc.spine = &m_packageDoc;
  if (CXmlDocument::FindElement(root, u"guide")) m_packageDoc.guide = &m_packageDoc;
  return 1;
}

int CBookPackage::ReadPackageNcx(const char16_t* metaInf) {
  char16_t path[PackagePath::kCapacity];
  if (!ContainPath(metaInf, u"book.ncx", -1, path, PackagePath::kCapacity)) return 0;
  CXmlDocument document;
  if (!LoadXml(&document, path)) return 0;
  const CXmlElement* root = document.GetRoot();
  FreeText(&m_catalog.title);
  FreeText(&m_catalog.author);
  FreeText(&m_catalog.rootPath);
  m_catalog.title = CopyWideText(ChildText(root, u"docTitle->text"));
  m_catalog.author = CopyWideText(ChildText(root, u"docAuthor->text"));
  m_catalog.rootPath = CopyWideText(ChildText(root, u"rootpath"));
  // A content root that climbs out of the book or names a drive refuses the whole book.
  if (!SafeRootPath(m_catalog.rootPath)) return 0;
  const CXmlElement* navMap = CXmlDocument::FindElement(root, u"navMap");
  if (!navMap) return 0;
  int n = CXmlDocument::GetChildCount(navMap);
  for (int i = 0; i < n; ++i) {
    const CXmlElement* child = CXmlDocument::GetChild(navMap, i);
    // Element names are not compared here: any named child of navMap that is not a text node is
    // read as a navPoint.
    if (!CXmlDocument::GetName(child) || child->IsTextNode()) continue;
    // A chapter that cannot be read for lack of memory does not stop the ones after it.
    ReadNavPoint(child);
  }
  // Nested navPoints are catalogue entries of their own, so the count covers all depths, not just
  // the top level.
  m_catalog.count = m_catalog.entries.m_nCount;
  return 1;
}

// Reads a navPoint and the navPoints nested in it, without recursion: each open navPoint keeps its
// entry, the next child to read, and the entry that was last with a source before the nested
// navPoint being read began.
int CBookPackage::ReadNavPoint(const void* top) {
  struct Frame {
    const CXmlElement* element;
    tagCatalogEntry* entry;
    int index;  // the entry's place in the catalogue
    int next;
    tagCatalogEntry* remembered;
  };
  Frame* frames = nullptr;
  int depth = 0, capacity = 0;
  // The catalogue's last entry with a source, kept as it changes.
  tagCatalogEntry* lastWithSource = nullptr;
  int lastWithSourceIndex = -1;
  // Each call handles one top navPoint, so the starting point is looked up among the entries of
  // earlier calls. A nested chapter under a heading without a source can then follow the last
  // chapter of the previous part.
  for (int i = m_catalog.entries.m_nCount; i-- > 0;) {
    tagCatalogEntry* e = static_cast<tagCatalogEntry*>(m_catalog.entries.m_ppData[i]);
    if (e && e->sources.m_nCount > 0) {
      lastWithSource = e;
      lastWithSourceIndex = i;
      break;
    }
  }
  // Adds the entry to the catalogue before any of its children is read, which keeps the catalogue
  // in document order with parents first. Once Add succeeds the catalogue owns the entry, so a
  // later failure to grow the frames must not release it.
  auto begin = [&](const CXmlElement* element) -> bool {
    tagCatalogEntry* entry = new (std::nothrow) tagCatalogEntry;
    if (!entry) return false;
    InitCatalogEntry(entry);
    entry->chapterID = CopyWideText(CXmlDocument::GetAttribute(element, u"id"));
    entry->mcpcontentid = CopyWideText(CXmlDocument::GetAttribute(element, u"mcpcontentid"));
    // The list doubles its room, so a book of many chapters is read in linear time.
    CPtrArray& entries = m_catalog.entries;
    if (entries.m_nCount == entries.m_nCapacity) ReserveListSlots(&entries, entries.m_nCount + 5);
    if (!entries.Add(entry)) {
      ReleaseCatalogEntry(entry);
      return false;
    }
    if (depth == capacity) {
      int grown = capacity < 16 ? 16 : capacity * 2;
      Frame* more = new (std::nothrow) Frame[grown];
      if (!more) return false;
      // Frames hold only pointers and integers, so a byte copy moves them. The room grows 16, 32,
      // 64 and so on.
      if (depth) std::memcpy(more, frames, sizeof(Frame) * depth);
      delete[] frames;
      frames = more;
      capacity = grown;
    }
    frames[depth++] = Frame{element, entry, m_catalog.entries.m_nCount - 1, 0, nullptr};
    return true;
  };
  const int form = m_catalog.form;
  if (!begin(static_cast<const CXmlElement*>(top))) {
    delete[] frames;
    return 0;
  }
  tagCatalogEntry* finished = nullptr;  // the entry whose navPoint was read completely just now
  while (depth > 0) {
    Frame& f = frames[depth - 1];
    if (finished) {
      // A nested navPoint ended: link it after the entry that had a source before it began.
      if (f.remembered && f.remembered->sources.m_nCount > 0 && finished->sources.m_nCount > 0) {
        // If navPoint 1 has its content first and then holds 1.1 and 1.2, all with sources, the
        // remembered entries are 1 and then 1.1, which gives the chain 1, 1.1, 1.2. The top
        // navPoint gets no link here, because no frame is left once it ends.
        f.remembered->pNext = finished;
        finished->pPrev = f.remembered;
      }
      f.remembered = nullptr;
      finished = nullptr;
    }
    int count = CXmlDocument::GetChildCount(f.element);
    if (f.next >= count) {
      finished = f.entry;
      --depth;
      continue;
    }
    // The index moves on before the child is handled, so this frame resumes after a nested
    // navPoint instead of reading it again.
    const CXmlElement* child = CXmlDocument::GetChild(f.element, f.next++);
    const char16_t* name = CXmlDocument::GetName(child);
    tagCatalogEntry* entry = f.entry;
    if (Same(name, u"navLabel")) {
      if (!entry->chapterName) entry->chapterName = CopyWideText(ChildText(child, u"text"));
    } else if (Same(name, u"content")) {
      const char16_t* src = CXmlDocument::GetAttribute(child, u"src");
      bool hadSource = entry->sources.m_nCount > 0;
      // In form 1 only the first content element with a src supplies a source; later ones change
      // nothing.
      if (src && !hadSource) AddChapterSource(entry, src);
      if (form != 1) {
        int i = entry->totalPage;
        // The first content element was already added above, so with i = 0 and one source this
        // does nothing. For the second, i = 1 and there is still one source, so its src is added
        // here.
        if (src && entry->sources.m_nCount <= i) AddChapterSource(entry, src);
        int len = WToI(CXmlDocument::GetAttribute(child, u"len"));
        entry->totalCount += len;
        tagChapterPart* part = new (std::nothrow) tagChapterPart{nullptr, WToI(CXmlDocument::GetAttribute(child, u"offset")), len};
        if (part) {
          char16_t order[16];
          int n = 0;
          char16_t digits[16];
          int v = i;
          // Digits come out lowest first and are reversed below: 12 is collected as "21" and
          // stored as "12". The do loop runs at least once, so part 0 gets "0" and not an empty
          // text.
          do {
            digits[n++] = static_cast<char16_t>(u'0' + v % 10);
            v /= 10;
          } while (v && n < 15);
          for (int k = 0; k < n; ++k) order[k] = digits[n - 1 - k];
          order[n] = 0;
          part->order = CopyWideText(order);
          // Once added, the part and its order text belong to PageList; only a failed Add leaves
          // them to be freed here.
          if (!entry->PageList.Add(part)) {
            delete[] part->order;
            delete part;
          }
        }
        entry->totalPage = i + 1;
      }
      // Places in the catalogue are compared because a parent's content element may come after its
      // nested navPoints. The parent stands earlier in the catalogue and must not replace the
      // later child as the last entry with a source.
      if (entry->sources.m_nCount > 0 && f.index > lastWithSourceIndex) {
        lastWithSource = entry;
        lastWithSourceIndex = f.index;
      }
    } else if (Same(name, u"navPoint")) {
      // This must be stored before begin runs, since begin may move the frames to a larger array
      // and leave f dangling. The loop takes the reference anew on each pass for the same reason.
      f.remembered = lastWithSource;
      // When memory runs out, reading stops but the entries gathered so far stay in the catalogue
      // and the call still returns 1.
      if (!begin(child)) break;
    }
  }
  delete[] frames;
  return 1;
}

int CBookPackage::SourcePath(const char16_t* source, char16_t* out, int capacity) const {
  if (!source || !source[0]) return 0;
  const char16_t* bookFolder = m_unpacker.GetBookFolder();
  if (!bookFolder[0] || !SafeRootPath(m_catalog.rootPath)) return 0;
  // root path, '/', the source up to any fragment.
  int rootLength = Len(m_catalog.rootPath);
  int sourceLength = 0;
  while (source[sourceLength] && source[sourceLength] != u'#') ++sourceLength;
  // The joined text may be up to twice the path capacity because "." and ".." components can
  // shorten it; ContainPath applies the real limit to the result.
  if (rootLength + 1 + sourceLength >= PackagePath::kCapacity * 2) return 0;
  char16_t relative[PackagePath::kCapacity * 2];
  if (rootLength) std::memcpy(relative, m_catalog.rootPath, rootLength * sizeof(char16_t));
  // Root "OEBPS" and source "text/c1.html#p3" give "OEBPS/text/c1.html". With an empty root the
  // text starts with '/', which ContainPath skips as an empty component.
  relative[rootLength] = u'/';
  std::memcpy(relative + rootLength + 1, source, sourceLength * sizeof(char16_t));
  int n = rootLength + 1 + sourceLength;
  relative[n] = 0;
  // Containment is measured from the book folder, not the content root, so a source may step out
  // of the root with ".." but not out of the book.
  return ContainPath(bookFolder, relative, n, out, capacity);
}

// Returns 1 also for an empty chapter file, in which case the visitor is not called. 0 means the
// source has no usable path or its text could not be obtained.
int CBookPackage::LoadChapterPart(const tagChapterContent* entry, IMarkupVisitor* visitor, int index) {
  if (!entry || !m_pPackageFile) return 0;
  const char16_t* source = static_cast<const char16_t*>(entry->sources.GetAt(index));
  char16_t path[PackagePath::kCapacity];
  if (!SourcePath(source, path, PackagePath::kCapacity)) return 0;
  if (!PalPathExists(path)) {
    // Extract the chunk holding the source, below the content root.
    char16_t base[PackagePath::kCapacity];
    const char16_t* bookFolder = m_unpacker.GetBookFolder();
    // The entry is looked up by its source without the root path, so the root goes into the base
    // instead. An empty root makes the book folder itself the base.
    int baseLength = Len(m_catalog.rootPath) ? ContainPath(bookFolder, m_catalog.rootPath, -1, base, PackagePath::kCapacity)
                                              : 0;
    if (!baseLength) {
      baseLength = Len(bookFolder);
      std::memcpy(base, bookFolder, (baseLength + 1) * sizeof(char16_t));
    }
    int sourceLength = 0;
    while (source[sourceLength] && source[sourceLength] != u'#') ++sourceLength;
    char16_t name[PackagePath::kCapacity];
    if (sourceLength >= PackagePath::kCapacity) return 0;
    std::memcpy(name, source, sourceLength * sizeof(char16_t));
    name[sourceLength] = 0;
    int extracted = m_unpacker.ExtractEntry(name, base, baseLength, m_pPackageFile);
    if (!extracted) {
      // An entry kept in memory is laid out from its bytes.
      const tagPackageEntry* kept = m_unpacker.m_pFoundEntry;
      if (kept && kept->data) return WalkBytes(kept->data, static_cast<int>(kept->dataSize), visitor);
      return 0;
    }
    // Success above speaks for the chunk as a whole, and an entry without a usable path is not
    // written, so the file is looked for again.
    if (!PalPathExists(path)) return 0;
  }
  int64_t size = PalGetFileSize(path);
  if (size <= 0) return 1;
  // The limit is tested before the file is read into memory.
  if (size > kMaxChapterBytes) return 0;
  uint8_t* bytes = nullptr;
  int n = FileReadAll(path, &bytes);
  int result = n > 0 ? WalkBytes(bytes, n, visitor) : 1;
  delete[] bytes;
  return result;
}

// Treats the bytes as UTF-8. The converted text is freed as soon as the walk ends, so a visitor
// must copy whatever it wants to keep from it.
int CBookPackage::WalkBytes(const unsigned char* bytes, int length, IMarkupVisitor* visitor) {
  if (!bytes || length <= 0) return 1;
  size_t chars = 0;
  char16_t* text = host::NewUtf16FromUtf8(bytes, static_cast<size_t>(length), &chars);
  if (!text) return 0;
  int result = chars == 0 ? 1 : ParseAndWalkMarkup(text, static_cast<int>(chars), visitor);
  delete[] text;
  return result;
}

int CBookPackage::GetChapterFolder(const tagChapterContent* entry, char16_t* out, int capacity) {
  if (!entry || !out || capacity <= 0) return 0;
  out[0] = 0;
  int n = SourcePath(entry->src, out, capacity);
  if (!n) return 0;
  while (n > 0 && out[n - 1] != u'\\') --n;
  if (n <= 1) {
    out[0] = 0;
    return 0;
  }
  out[n - 1] = 0;
  return 1;
}

int CBookPackage::GetPicturePath(const tagChapterContent* entry, const char16_t* src, char16_t* out, int capacity) {
  if (!entry || !entry->src || !src || !out || capacity <= 0) return 0;
  out[0] = 0;
  // The picture's path below the content root: the chapter's own folder there, then the source.
  int chapterFolder = 0;
  // The scan ends at '#', so a slash inside a fragment cannot be taken for a folder. For
  // "text/c1.html" chapterFolder becomes 5, which keeps "text/" with its separator.
  for (int i = 0; entry->src[i] && entry->src[i] != u'#'; ++i) {
    if (entry->src[i] == u'/' || entry->src[i] == u'\\') chapterFolder = i + 1;
  }
  int srcLength = Len(src);
  if (chapterFolder + srcLength >= PackagePath::kCapacity * 2) return 0;
  char16_t relative[PackagePath::kCapacity * 2];
  std::memcpy(relative, entry->src, chapterFolder * sizeof(char16_t));
  std::memcpy(relative + chapterFolder, src, srcLength * sizeof(char16_t));
  relative[chapterFolder + srcLength] = 0;
  // Normalised below the content root first, so "../images/p.png" names the entry "images/p.png".
  char16_t normalised[PackagePath::kCapacity];
  // The folder "\r" only serves as a root to measure against. "text/../images/p.png" becomes
  // "\r\images\p.png", and a picture that climbs above the content root is refused even if it
  // would still lie in the book folder.
  if (!ContainPath(u"\\r", relative, -1, normalised, PackagePath::kCapacity)) return 0;
  char16_t* name = normalised + 3;  // after "\r\"
  if (!SourcePath(name, out, capacity)) return 0;
  if (PalPathExists(out)) return 1;
  char16_t base[PackagePath::kCapacity];
  const char16_t* bookFolder = m_unpacker.GetBookFolder();
  int baseLength = Len(m_catalog.rootPath) ? ContainPath(bookFolder, m_catalog.rootPath, -1, base, PackagePath::kCapacity)
                                            : 0;
  if (!baseLength) {
    baseLength = Len(bookFolder);
    std::memcpy(base, bookFolder, (baseLength + 1) * sizeof(char16_t));
  }
  // ContainPath joined the components with '\', so they are turned back to '/' before the name is
  // matched against entry paths.
  for (char16_t* p = name; *p; ++p) {
    if (*p == u'\\') *p = u'/';
  }
  // Whether the file exists afterwards decides the result, not this call. A picture that is only
  // kept in memory has no file and so yields 0.
  m_unpacker.ExtractEntry(name, base, baseLength, m_pPackageFile);
  if (PalPathExists(out)) return 1;
  out[0] = 0;
  return 0;
}

// Works on the chapter's folder rather than its single document, so other chapters stored in that
// folder are affected too. A chapter lying directly in the book folder is refused, because its
// folder is the whole book.
int CBookPackage::RemoveChapterFiles(const tagChapterContent* entry) {
  char16_t folder[PackagePath::kCapacity];
  if (!GetChapterFolder(entry, folder, PackagePath::kCapacity)) return 0;
  const char16_t* bookFolder = m_unpacker.GetBookFolder();
  int n = Len(bookFolder);
  // Strictly inside the book folder: its path, a separator, at least one more component.
  for (int i = 0; i < n; ++i) {
    if (folder[i] != bookFolder[i]) return 0;
  }
  if (folder[n] != u'\\' || !folder[n + 1]) return 0;
  const char16_t* rest = folder + n + 1;
  static const char16_t kMeta[] = u"META-INF";
  int k = 0;
  while (kMeta[k] && (rest[k] == kMeta[k] || (rest[k] >= u'a' && rest[k] <= u'z' && rest[k] - 32 == kMeta[k]))) ++k;
  // A full match counts only when the component ends there: "meta-inf\ext" is refused, while
  // "META-INF2" is an ordinary folder and may be removed. Letter case is ignored because
  // lower-case letters are compared after subtracting 32.
  if (!kMeta[k] && (rest[k] == 0 || rest[k] == u'\\')) return 0;
  if (!PalPathExists(folder)) return 0;
  PalDeletePath(folder, 1);
  return 1;
}
