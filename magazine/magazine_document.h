// The opened magazine file: its 512-byte header, the index of typed entries, the magazine info and the
// current page, and the JPEG 2000 page pictures decoded tile by tile. Payloads are read from the file
// when an element is loaded; the whole file is never held in memory.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ptr_array.h"
#include "magazine/byte_stream_reader.h"
#include "magazine/magazine_elements.h"

class COrvoImage;
class CJp2TileDecoder;

struct MagazineHeader : public IStreamReadable {
  uint8_t m_magic[8] = {};
  uint8_t m_reserved1[8] = {};
  uint32_t m_nValue = 0;
  uint8_t m_reserved2[128] = {};
  uint8_t m_reserved3[356] = {};
  uint8_t m_reserved4[8] = {};
  void Read(ByteStreamReader& reader) override;
};

struct MagazineIndexEntry : public IStreamReadable {
  uint16_t m_nType = 0;
  uint16_t m_nId = 0;
  uint32_t m_nOffset = 0;
  uint32_t m_nLength = 0;
  void Read(ByteStreamReader& reader) override;
  MagazineIndexEntry* Clone() const;
};

struct MagazineIndex {
  MagazineIndex() : m_entries(5) {}
  ~MagazineIndex() { Clear(); }
  int AddEntry(const MagazineIndexEntry& entry);
  void Clear();
  int Count() const { return m_entries.GetCount(); }
  const MagazineIndexEntry* At(int i) const { return static_cast<const MagazineIndexEntry*>(m_entries.GetAt(i)); }
  uint32_t m_nTag = 0;
  uint16_t m_nEntryCount = 0;
  uint16_t m_nIndexSize = 0;
  CPtrArray m_entries;
};

constexpr uint16_t kNoMagazinePage = 0xFFFF;
constexpr uint32_t kMagazineCopyChunk = 51200;

struct PalFile;

class CMagazineDocument {
 public:
  CMagazineDocument();
  ~CMagazineDocument();
  CMagazineDocument(const CMagazineDocument&) = delete;
  CMagazineDocument& operator=(const CMagazineDocument&) = delete;

  int Open(const char16_t* path);
  // Forgets the magazine; the staging files of its pictures are deleted.
  void Reset();
  int GetPageCount();
  uint16_t GetPageId(int n) const;
  // The 1-based place of a page entry among the pages in index order; 0 when id is no page.
  int GetPagePlace(uint16_t id) const;
  int LoadPage(uint16_t id);
  CMagazinePage* NextPage();
  CMagazinePage* PreviousPage();
  CMagazinePage* GetCurrentPage() { return &m_page; }
  CMagSoundRef* GetBackgroundSound() const { return m_info.m_pBackgroundSound; }
  const CMagazineInfo& GetInfo() const { return m_info; }
  const MagazineIndexEntry* FindEntry(uint16_t id) const;
  // Reads exactly length bytes at offset into a new[] buffer; the count, or 0 with *out null.
  uint32_t ReadRange(uint32_t offset, uint32_t length, uint8_t** out) const;
  void EnsureTilePicture(uint16_t pictureId);
  CMagJp2Picture* FindTilePicture(uint16_t pictureId) const;
  int DecodeTile(const CMagTileRef* tile, COrvoImage* image);

  const MagazineIndex& Index() const { return m_index; }
  const char16_t* Path() const { return m_pPath; }
  uint16_t RootInfoId() const { return m_nRootInfoId; }
  const MagazineHeader& Header() const { return m_header; }

  // Staging of a JPEG 2000 stream: its file in the program's private staging folder, written from
  // the magazine file's range or from bytes in memory. A new[] wide path, or null.
  char16_t* StageJp2FromFile(uint16_t id, uint32_t offset, uint32_t length);
  char16_t* StageJp2FromMemory(uint16_t id, const uint8_t* data, uint32_t length);

  // How deep the current element parsing is (elements made while parsing another element).
  int m_nNesting = 0;

 private:
  int ReadIndex();

  MagazineHeader m_header;
  MagazineIndex m_index;
  uint16_t m_nRootInfoId = 0;
  uint16_t m_nTrailer = 0;
  CMagazineInfo m_info;
  CMagazinePage m_page;
  char16_t* m_pPath = nullptr;
  // The magazine file, open for reading while the document is: every element is a range of it.
  PalFile* m_pFile = nullptr;
  CPtrArray m_tilePictures;
  CJp2TileDecoder* m_pDecoder = nullptr;
  int m_nPageCount = 0;
};

// The program's private staging folder (created 0700 when missing), with a trailing backslash: the
// data folder's "temp". Writes into buffer; 0 when it cannot be made.
int MagazineStagingFolder(char16_t* buffer, int capacity);
// Copies length bytes at offset of source into destination (made anew) in chunks of 51200 bytes; a
// read that returns nothing ends the copy. Returns the bytes copied, or -1 when the destination
// cannot be made.
int64_t CopyRangeToFile(const char16_t* source, const char16_t* destination, uint32_t offset, uint32_t length);
