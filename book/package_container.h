// The package book container and its unpacker: the header, the META-INF file table, the chunk
// directory and the chunks of content entries (stored or gzip), the META-INF files written beside
// the container when a book is opened, and the chunk of a content file extracted when it is needed.
// Every size and offset is checked against the file before it is used, and nothing is written
// outside the book's own folder.
#pragma once

#include <cstdint>

#include "book/package_path.h"

struct PalFile;
struct PalFolder;

// One file of the META-INF table, with its bytes.
struct tagPackageFile {
  uint16_t id;
  uint32_t offset;  // from byte 32 of the container
  uint32_t size;
  int nameLength;   // characters
  char16_t* name;   // owned; null when the stored name cannot be used
  uint8_t* data;    // owned copy
};

// One reference of the chunk directory.
struct tagPackageChunkRef {
  uint16_t id;
  uint32_t offset;  // file offset
  uint32_t size;
};

// One content entry of a chunk.
struct tagPackageEntry {
  uint16_t id;
  uint8_t compressed;    // 1: a gzip member
  uint8_t keepInMemory;  // 1: kept in memory instead of written
  char16_t name[25];     // the stored short name, not used for extraction
  uint32_t offset;       // from the chunk's start
  uint32_t size;
  int pathLength;        // characters
  char16_t* path;        // owned; null when the stored path cannot be used (such an entry is never written)
  uint8_t* data;         // owned; only for entries kept in memory once extracted
  uint32_t dataSize;
};

struct tagPackageChunk {
  uint16_t id;
  uint16_t entryCount;
  uint16_t third;
  tagPackageEntry* entries;  // owned, entryCount of them
};

class CPackageUnpacker {
 public:
  // Limits on what a container may make the unpacker hold at once.
  static const uint32_t kMaxRegion = 16u << 20;       // the table region
  static const uint32_t kMaxChunk = 128u << 20;       // one chunk
  static const uint32_t kMaxEntryOutput = 64u << 20;  // one inflated entry

  CPackageUnpacker();
  virtual ~CPackageUnpacker();
  CPackageUnpacker(const CPackageUnpacker&) = delete;
  CPackageUnpacker& operator=(const CPackageUnpacker&) = delete;

  // Reads the header, the table region (META-INF files and chunk directory) and every chunk's entry
  // list. 1 when the container reads as a whole; 0 when anything in it is out of bounds, in which
  // case every table is left empty.
  int Parse(const char16_t* container);
  // Parse, then prepares the book folder (the container path without its extension) with META-INF,
  // META-INF\ext and OEBPS, and writes each META-INF file that is not there yet. A name holding a
  // separator, a ".." or anything the containment rule refuses is not written. With extractAll every
  // chunk is extracted too. Returns Parse's result (0 also when the book folder cannot be named).
  int Open(const char16_t* container, int extractAll = 0);
  // Extracts the chunk holding the entry whose path is name (one leading separator ignored on both
  // sides): every entry of the chunk is written below base, which must lie inside the book folder.
  // 1 when the chunk was extracted; 0 when no chunk holds the name, the chunk cannot be read, or the
  // named entry is kept in memory (m_pFoundEntry then points to it).
  int ExtractEntry(const char16_t* name, const char16_t* base, int baseLength, const char16_t* container);
  void Release();

  // The package form of the header: 1 plain chapters, other values chapters in parts.
  int GetForm() const;
  const char16_t* GetBookFolder() const { return m_szBookFolder; }

  uint8_t m_header[32];
  int m_nFileCount;
  tagPackageFile* m_pFiles;
  int m_nChunkCount;
  tagPackageChunkRef* m_pChunkRefs;
  tagPackageChunk* m_pChunks;  // one per reference, same order
  tagPackageEntry* m_pFoundEntry;
  char16_t m_szBookFolder[PackagePath::kCapacity];
  int m_nFilesWritten;  // files written since the last Parse

 private:
  int ParseRegion(const uint8_t* region, uint32_t length);
  // Parses the entry list from the first available bytes of a chunk of chunkSize bytes: 1, 0 when
  // the chunk is malformed, -1 when the list runs past the available bytes.
  int ParseChunk(const uint8_t* bytes, uint32_t available, uint32_t chunkSize, tagPackageChunk* chunk);
  int ParseOpen(PalFile* file);
  int ExtractChunk(int chunkIndex, const char16_t* relativeBase, PalFile* file, PalFolder* folder,
                   const char16_t* exactName);
  void ExtractOne(tagPackageEntry* entry, const uint8_t* chunk, const char16_t* relativeBase, PalFolder* folder);
};

// The book folder of a container path: the path without its extension (the extension is what
// follows the last '.' after the last separator). 0 when there is no extension to cut or the
// result would not fit.
int PackageBookFolder(const char16_t* container, char16_t* out, int capacity);
