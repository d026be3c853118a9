// The package book container: tables, chunks, META-INF files and on-demand extraction.
#include "book/package_container.h"

#include <cstring>
#include <new>

#include "core/file_utils.h"
#include "core/gzip_decoder.h"
#include "platform/pal.h"

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// offset + size <= limit, in 64 bits.
bool Fits(uint64_t offset, uint64_t size, uint64_t limit) { return offset <= limit && size <= limit - offset; }

int Len(const char16_t* s) {
  int n = 0;
  while (s && s[n]) ++n;
  return n;
}

// Converts n bytes of the system code page into a new text. Null for no bytes, a NUL or other
// control byte among them (such a name could not be used as a file name), or bytes that do not
// convert. ASCII needs no conversion.
char16_t* DecodeName(const uint8_t* bytes, int n, int* outLength) {
  *outLength = 0;
  if (n <= 0) return nullptr;
  bool ascii = true;
  for (int i = 0; i < n; ++i) {
    if (bytes[i] < 0x20 || bytes[i] == 0x7F) return nullptr;
    if (bytes[i] >= 0x80) ascii = false;
  }
  if (ascii) {
    char16_t* text = new (std::nothrow) char16_t[n + 1];
    if (!text) return nullptr;
    for (int i = 0; i < n; ++i) text[i] = bytes[i];
    text[n] = 0;
    *outLength = n;
    return text;
  }
  char16_t* text = nullptr;
  int count = 0;
  if (!PalAnsiToWide(reinterpret_cast<const char*>(bytes), n, &text, &count) || !text || count <= 0) {
    delete[] text;
    return nullptr;
  }
  for (int i = 0; i < count; ++i) {
    if (text[i] < 0x20) {
      delete[] text;
      return nullptr;
    }
  }
  *outLength = count;
  return text;
}

// The name without one leading separator.
const char16_t* SkipLeadingSeparator(const char16_t* s) {
  return (s && (*s == u'/' || *s == u'\\')) ? s + 1 : s;
}

bool SamePath(const char16_t* a, const char16_t* b) {
  a = SkipLeadingSeparator(a);
  b = SkipLeadingSeparator(b);
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    char16_t x = *a == u'\\' ? u'/' : *a, y = *b == u'\\' ? u'/' : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

bool FileExists(const char16_t* path) { return PalPathExists(path) != 0; }

}  // namespace

int PackageBookFolder(const char16_t* container, char16_t* out, int capacity) {
  if (!out || capacity <= 0) return 0;
  out[0] = 0;
  PackagePath path;
  path.Set(container);
  int before = path.Length();
  path.CutExtension();
  if (!path.IsValid() || path.Length() == before || path.Length() + 1 > capacity) return 0;
  std::memcpy(out, path.Get(), (path.Length() + 1) * sizeof(char16_t));
  return path.Length();
}

CPackageUnpacker::CPackageUnpacker()
    : m_nFileCount(0),
      m_pFiles(nullptr),
      m_nChunkCount(0),
      m_pChunkRefs(nullptr),
      m_pChunks(nullptr),
      m_pFoundEntry(nullptr),
      m_nFilesWritten(0) {
  std::memset(m_header, 0, sizeof(m_header));
  m_szBookFolder[0] = 0;
}

CPackageUnpacker::~CPackageUnpacker() { Release(); }

void CPackageUnpacker::Release() {
  for (int i = 0; i < m_nFileCount; ++i) {
    delete[] m_pFiles[i].name;
    delete[] m_pFiles[i].data;
  }
  delete[] m_pFiles;
  m_pFiles = nullptr;
  m_nFileCount = 0;
  if (m_pChunks) {
    for (int c = 0; c < m_nChunkCount; ++c) {
      tagPackageChunk& chunk = m_pChunks[c];
      for (int e = 0; chunk.entries && e < chunk.entryCount; ++e) {
        delete[] chunk.entries[e].path;
        delete[] chunk.entries[e].data;
      }
      delete[] chunk.entries;
    }
  }
  delete[] m_pChunks;
  m_pChunks = nullptr;
  delete[] m_pChunkRefs;
  m_pChunkRefs = nullptr;
  m_nChunkCount = 0;
  m_pFoundEntry = nullptr;
  std::memset(m_header, 0, sizeof(m_header));
}

int CPackageUnpacker::GetForm() const { return U16(m_header + 4); }

int CPackageUnpacker::Parse(const char16_t* container) {
  Release();
  m_nFilesWritten = 0;
  PackageBookFolder(container, m_szBookFolder, PackagePath::kCapacity);
  if (!container || !FileExists(container)) return 0;
  PalFile* file = PalOpenFile(container, 0, 0);
  if (!file) return 0;
  int result = ParseOpen(file);
  PalCloseFile(file);
  return result;
}

namespace {

// A new block of size bytes read at offset, or null when the file does not hold them all.
uint8_t* ReadBlock(PalFile* file, uint64_t offset, uint32_t size) {
  uint8_t* block = new (std::nothrow) uint8_t[size > 0 ? size : 1];
  if (!block) return nullptr;
  if (size > 0 && PalReadFileAt(file, static_cast<int64_t>(offset), block, static_cast<int>(size)) != static_cast<int>(size)) {
    delete[] block;
    return nullptr;
  }
  return block;
}

}  // namespace

int CPackageUnpacker::ParseOpen(PalFile* file) {
  int64_t fileSize = PalGetOpenFileSize(file);
  if (fileSize < 36) return 0;
  uint8_t header[32];
  if (PalReadFileAt(file, 0, header, 32) != 32) return 0;
  uint32_t regionEnd = U32(header + 24);
  if (regionEnd < 36 || regionEnd > static_cast<uint64_t>(fileSize) || regionEnd - 32 > kMaxRegion) return 0;
  uint32_t regionLength = regionEnd - 32;
  uint8_t* region = ReadBlock(file, 32, regionLength);
  int ok = region != nullptr;
  if (ok) {
    std::memcpy(m_header, header, 32);
    ok = ParseRegion(region, regionLength);
  }
  delete[] region;
  if (!ok) {
    Release();
    return 0;
  }
  // The chunk directory is known; read each chunk's entry list.
  m_pChunks = new (std::nothrow) tagPackageChunk[m_nChunkCount > 0 ? m_nChunkCount : 1]();
  if (!m_pChunks) {
    Release();
    return 0;
  }
  for (int c = 0; c < m_nChunkCount; ++c) {
    const tagPackageChunkRef& ref = m_pChunkRefs[c];
    if (ref.size < 6 || ref.size > kMaxChunk) {
      Release();
      return 0;
    }
    // A chunk that runs past the end of the file (a copy cut short) is left without entries: the
    // chapters in front of the cut still open, those behind it fail when they are asked for.
    if (!Fits(ref.offset, ref.size, static_cast<uint64_t>(fileSize))) continue;
    // Only the entry list is needed here: read the chunk's start, and more while the list goes on.
    uint32_t want = ref.size < 16384 ? ref.size : 16384;
    int parsed = -1;
    while (parsed < 0) {
      uint8_t* bytes = ReadBlock(file, ref.offset, want);
      parsed = bytes ? ParseChunk(bytes, want, ref.size, &m_pChunks[c]) : 0;
      delete[] bytes;
      if (parsed < 0) {
        if (want == ref.size) {
          parsed = 0;
        } else {
          want = ref.size - want < want * 3 ? ref.size : want * 4;
        }
      }
    }
    if (!parsed) {
      Release();
      return 0;
    }
  }
  return 1;
}

int CPackageUnpacker::ParseRegion(const uint8_t* region, uint32_t length) {
  if (length < 4) return 0;
  uint32_t count = U16(region);
  // Each file takes at least 12 bytes of the region: a count it cannot hold is refused before the
  // table is allocated (and zeroed).
  if (4 + static_cast<uint64_t>(count) * 12 > length) return 0;
  m_pFiles = new (std::nothrow) tagPackageFile[count > 0 ? count : 1]();
  if (!m_pFiles) return 0;
  uint64_t pos = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (!Fits(pos, 12, length)) return 0;
    const uint8_t* p = region + pos;
    tagPackageFile& file = m_pFiles[i];
    ++m_nFileCount;
    file.id = U16(p);
    file.offset = U32(p + 2);
    file.size = U32(p + 6);
    uint32_t nameBytes = U16(p + 10);
    if (!Fits(pos + 12, nameBytes, length) || !Fits(file.offset, file.size, length)) return 0;
    file.name = DecodeName(p + 12, static_cast<int>(nameBytes), &file.nameLength);
    file.data = new (std::nothrow) uint8_t[file.size > 0 ? file.size : 1];
    if (!file.data) return 0;
    if (file.size) std::memcpy(file.data, region + file.offset, file.size);
    pos += 12 + nameBytes;
  }
  uint32_t table2 = U32(m_header + 20);
  if (table2 < 32 || !Fits(table2 - 32, 4, length)) return 0;
  uint64_t at = table2 - 32;
  uint32_t chunks = U16(region + at);
  if (!Fits(at + 4, static_cast<uint64_t>(chunks) * 10, length)) return 0;
  m_pChunkRefs = new (std::nothrow) tagPackageChunkRef[chunks > 0 ? chunks : 1]();
  if (!m_pChunkRefs) return 0;
  for (uint32_t i = 0; i < chunks; ++i) {
    const uint8_t* p = region + at + 4 + 10 * i;
    m_pChunkRefs[i].id = U16(p);
    m_pChunkRefs[i].offset = U32(p + 2);
    m_pChunkRefs[i].size = U32(p + 6);
  }
  m_nChunkCount = static_cast<int>(chunks);
  return 1;
}

int CPackageUnpacker::ParseChunk(const uint8_t* bytes, uint32_t available, uint32_t length, tagPackageChunk* chunk) {
  // A list cut short by the available bytes is parsed again from the start with more of them.
  auto more = [&]() {
    for (int e = 0; e < chunk->entryCount; ++e) delete[] chunk->entries[e].path;
    delete[] chunk->entries;
    chunk->entries = nullptr;
    chunk->entryCount = 0;
    return -1;
  };
  chunk->id = U16(bytes);
  uint32_t count = U16(bytes + 2);
  chunk->third = U16(bytes + 4);
  // Each entry takes at least 38 bytes: a count the chunk cannot hold is refused before allocating.
  if (static_cast<uint64_t>(count) * 38 > length - 6) return 0;
  chunk->entries = new (std::nothrow) tagPackageEntry[count > 0 ? count : 1]();
  if (!chunk->entries) return 0;
  uint64_t pos = 6;
  for (uint32_t i = 0; i < count; ++i) {
    if (!Fits(pos, 38, length)) return 0;
    if (!Fits(pos, 38, available)) return more();
    const uint8_t* p = bytes + pos;
    tagPackageEntry& e = chunk->entries[i];
    chunk->entryCount = static_cast<uint16_t>(i + 1);
    e.id = U16(p);
    e.compressed = p[2];
    e.keepInMemory = p[3];
    int nameLength = 0;
    while (nameLength < 24 && p[4 + nameLength]) ++nameLength;
    int wide = 0;
    char16_t* name = DecodeName(p + 4, nameLength, &wide);
    if (name) {
      int n = wide < 24 ? wide : 24;
      std::memcpy(e.name, name, n * sizeof(char16_t));
      delete[] name;
    }
    e.offset = U32(p + 28);
    e.size = U32(p + 32);
    uint32_t pathBytes = U16(p + 36);
    if (!Fits(pos + 38, pathBytes, length) || !Fits(e.offset, e.size, length)) return 0;
    if (!Fits(pos + 38, pathBytes, available)) return more();
    e.path = DecodeName(p + 38, static_cast<int>(pathBytes), &e.pathLength);
    pos += 38 + pathBytes;
  }
  chunk->entryCount = static_cast<uint16_t>(count);
  return 1;
}

int CPackageUnpacker::Open(const char16_t* container, int extractAll) {
  int parsed = Parse(container);
  if (!m_szBookFolder[0]) return 0;
  char16_t metaInf[PackagePath::kCapacity];
  if (!ContainPath(m_szBookFolder, u"META-INF", -1, metaInf, PackagePath::kCapacity)) return 0;
  // The book folder is mapped once; its folders and META-INF files are made through it, as the
  // chunks are, instead of looking each name up from the device root.
  PalCreateFolder(m_szBookFolder);
  PalFolder* bookFolder = PalOpenFolder(m_szBookFolder);
  if (bookFolder) {
    PalFolderCreateFolder(bookFolder, u"META-INF");
    PalFolderCreateFolder(bookFolder, u"META-INF/ext");
    PalFolderCreateFolder(bookFolder, u"OEBPS");
  }
  const int folderLength = Len(m_szBookFolder);
  for (int i = 0; bookFolder && i < m_nFileCount; ++i) {
    const tagPackageFile& file = m_pFiles[i];
    if (!file.name) continue;
    bool plain = true;
    for (int k = 0; k < file.nameLength; ++k) {
      if (file.name[k] == u'/' || file.name[k] == u'\\') plain = false;
    }
    char16_t target[PackagePath::kCapacity];
    if (!plain || PathHasParentStep(file.name) ||
        !ContainPath(metaInf, file.name, file.nameLength, target, PackagePath::kCapacity)) {
      continue;
    }
    // The file below the book folder ("META-INF\\name"); one that is there already is kept.
    const char16_t* below = target + folderLength + 1;
    if (PalFolderFileExists(bookFolder, below)) continue;
    if (PalFolderCreateFile(bookFolder, below, file.data, static_cast<int>(file.size))) ++m_nFilesWritten;
  }
  PalCloseFolder(bookFolder);
  if (parsed && extractAll) {
    PalFile* file = PalOpenFile(container, 0, 0);
    PalFolder* folder = PalOpenFolder(m_szBookFolder);
    for (int c = 0; file && folder && c < m_nChunkCount; ++c) ExtractChunk(c, u"OEBPS", file, folder, nullptr);
    PalCloseFolder(folder);
    PalCloseFile(file);
  }
  return parsed;
}

int CPackageUnpacker::ExtractEntry(const char16_t* name, const char16_t* base, int baseLength,
                                   const char16_t* container) {
  m_pFoundEntry = nullptr;
  if (!name || !base || !m_szBookFolder[0]) return 0;
  // The base must be the book folder or a folder inside it; what follows the book folder is the
  // base's part below it.
  int folderLength = Len(m_szBookFolder);
  int n = baseLength >= 0 ? baseLength : Len(base);
  if (n < folderLength) return 0;
  for (int i = 0; i < folderLength; ++i) {
    char16_t a = base[i] == u'/' ? u'\\' : base[i];
    if (a != m_szBookFolder[i]) return 0;
  }
  if (n > folderLength && base[folderLength] != u'\\' && base[folderLength] != u'/') return 0;
  char16_t relativeBase[PackagePath::kCapacity];
  int relativeLength = n - folderLength;
  if (relativeLength >= PackagePath::kCapacity) return 0;
  std::memcpy(relativeBase, base + folderLength, relativeLength * sizeof(char16_t));
  relativeBase[relativeLength] = 0;

  for (int c = 0; c < m_nChunkCount; ++c) {
    const tagPackageChunk& chunk = m_pChunks[c];
    for (int e = 0; e < chunk.entryCount; ++e) {
      if (chunk.entries[e].path && SamePath(chunk.entries[e].path, name)) {
        if (!container || !FileExists(container)) return 0;
        PalFile* file = PalOpenFile(container, 0, 0);
        // Files are written through the book folder opened once: nothing below it is looked up again.
        PalFolder* folder = PalOpenFolder(m_szBookFolder);
        int extracted = file && folder ? ExtractChunk(c, relativeBase, file, folder, name) : 0;
        PalCloseFolder(folder);
        PalCloseFile(file);
        if (m_pFoundEntry) return 0;
        return extracted;
      }
    }
  }
  return 0;
}

int CPackageUnpacker::ExtractChunk(int chunkIndex, const char16_t* relativeBase, PalFile* file, PalFolder* folder,
                                   const char16_t* exactName) {
  tagPackageChunk& chunk = m_pChunks[chunkIndex];
  const tagPackageChunkRef* ref = nullptr;
  for (int r = 0; r < m_nChunkCount; ++r) {
    if (m_pChunkRefs[r].id == chunk.id) {
      ref = &m_pChunkRefs[r];
      break;
    }
  }
  // The file may have changed since it was parsed: the chunk must still be there whole, and every
  // entry was checked against the chunk's size.
  if (!ref || ref->size < 6 || ref->size > kMaxChunk ||
      !Fits(ref->offset, ref->size, static_cast<uint64_t>(PalGetOpenFileSize(file)))) {
    return 0;
  }
  uint8_t* bytes = ReadBlock(file, ref->offset, ref->size);
  if (!bytes) return 0;
  for (int e = 0; e < chunk.entryCount; ++e) {
    tagPackageEntry* entry = &chunk.entries[e];
    if (!Fits(entry->offset, entry->size, ref->size)) continue;
    ExtractOne(entry, bytes, relativeBase, folder);
    if (exactName && !m_pFoundEntry && entry->keepInMemory == 1 && entry->data && entry->path &&
        SamePath(entry->path, exactName)) {
      m_pFoundEntry = entry;
    }
  }
  delete[] bytes;
  return 1;
}

void CPackageUnpacker::ExtractOne(tagPackageEntry* entry, const uint8_t* chunk, const char16_t* relativeBase,
                                  PalFolder* folder) {
  if (!entry->path || PathHasParentStep(entry->path, entry->pathLength)) return;
  for (int i = 0; i < entry->pathLength; ++i) {
    if (entry->path[i] == u':') return;
  }
  const uint8_t* stored = chunk + entry->offset;
  if (entry->keepInMemory == 1) {
    uint8_t* copy = new (std::nothrow) uint8_t[entry->size > 0 ? entry->size : 1];
    if (!copy) return;
    if (entry->size) std::memcpy(copy, stored, entry->size);
    delete[] entry->data;
    entry->data = copy;
    entry->dataSize = entry->size;
    return;
  }
  // The target: the base below the book folder, then the entry's path, inside the book folder.
  char16_t relative[PackagePath::kCapacity * 2];
  int baseLength = Len(relativeBase);
  if (baseLength + 1 + entry->pathLength >= static_cast<int>(sizeof(relative) / sizeof(relative[0]))) return;
  std::memcpy(relative, relativeBase, baseLength * sizeof(char16_t));
  relative[baseLength] = u'/';
  std::memcpy(relative + baseLength + 1, entry->path, entry->pathLength * sizeof(char16_t));
  int relativeLength = baseLength + 1 + entry->pathLength;
  relative[relativeLength] = 0;
  char16_t target[PackagePath::kCapacity];
  int targetLength = ContainPath(m_szBookFolder, relative, relativeLength, target, PackagePath::kCapacity);
  if (!targetLength || !folder) return;
  // The target below the book folder; missing folders on the way are made as the file is written.
  const char16_t* below = target + Len(m_szBookFolder) + 1;
  if (entry->compressed == 1) {
    if (PalFolderFileExists(folder, below)) return;  // no need to inflate what is there
    CGzipDecoder decoder;
    decoder.SetMaxOutput(kMaxEntryOutput);
    unsigned char* out = nullptr;
    int n = decoder.Decompress(stored, entry->size, &out);
    // A member that does not inflate is written as stored: a producer may flag plain data.
    const bool inflated = n > 0 && out;
    if (PalFolderCreateFile(folder, below, inflated ? out : stored,
                            inflated ? n : static_cast<int>(entry->size))) {
      ++m_nFilesWritten;
    }
    delete[] out;
    return;
  }
  if (PalFolderCreateFile(folder, below, stored, static_cast<int>(entry->size))) ++m_nFilesWritten;
}
