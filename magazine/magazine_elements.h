// The elements of the magazine model: one small class per payload kind of the magazine file (texts,
// pictures, JPEG 2000 pictures, sounds, pages, hot spots, links, values, media references, the
// magazine info) and the factory that makes them from index entries. Pages, hot spots and the info are
// property lists that name other entries by id; containers own the elements they made.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ptr_array.h"

class CMagazineDocument;
class COrvoImage;
struct MagazineIndex;
struct MagazineIndexEntry;

enum TMagazineElementType : uint16_t {
  EMagElem_TextLocal = 1000,
  EMagElem_TextLocalZ = 1010,
  EMagElem_TextUtf16 = 1100,
  EMagElem_TextUtf16Z = 1110,
  EMagElem_TextUtf8 = 1200,
  EMagElem_TextUtf8Z = 1210,
  EMagElem_TextLocal2 = 1400,
  EMagElem_TextLocal2Z = 1410,
  EMagElem_PictureFile = 2000,
  EMagElem_RawData = 2001,
  EMagElem_PictureFile2 = 2002,
  EMagElem_Jp2Picture = 2003,
  EMagElem_PictureFile3 = 2004,
  EMagElem_RawData2 = 2005,
  EMagElem_ByteAndData = 2006,
  EMagElem_SoundData = 3000,
  EMagElem_SoundData2 = 3001,
  EMagElem_SoundData3 = 3002,
  EMagElem_SoundRef = 3003,
  EMagElem_OtherData = 4000,
  EMagElem_OtherData2 = 4001,
  EMagElem_OtherData3 = 4002,
  EMagElem_Page = 5001,
  EMagElem_HotSpot = 6011,
  EMagElem_PageLink = 7000,
  EMagElem_ValueU32 = 7001,
  EMagElem_PageLinkValue = 7002,
  EMagElem_ValueString = 7003,
  EMagElem_ValueString2 = 7004,
  EMagElem_MediaValue = 9000,
  EMagElem_PictureRef = 9001,
  EMagElem_TileRef = 9002,
  EMagElem_DataRef = 9003,
  EMagElem_SwfRef = 9004,
  EMagElem_ByteDataRef = 9005,
  EMagElem_GifRef = 9006,
};

// Type code of the magazine info entry (named by the index's root info id; never made by the factory).
constexpr uint16_t kMagazineInfoType = 10000;
// Largest inflated size of one compressed text.
constexpr size_t kMaxInflatedText = 16u << 20;
// How deep elements may be made inside the parsing of other elements.
constexpr int kMaxElementNesting = 8;

class CMagazineElement {
 public:
  CMagazineElement() : m_pEntry(nullptr), m_pDocument(nullptr) {}
  virtual ~CMagazineElement() {}
  // Parses the element's own payload; 1 or 0.
  virtual int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry);
  // Parses inline data given by a referring property list; 1 or 0.
  virtual int ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex* index);

  // Reads the entry's payload through the document and parses it.
  int Load(CMagazineDocument* document);
  // The whole payload in a new[] buffer the caller frees; its length, or 0 and null.
  uint32_t ReadRaw(uint8_t** out) const;

  void Bind(const MagazineIndexEntry* entry, CMagazineDocument* document) {
    m_pEntry = entry;
    m_pDocument = document;
  }
  uint16_t EntryType() const;
  uint16_t EntryId() const;

  const MagazineIndexEntry* m_pEntry;   // not owned
  CMagazineDocument* m_pDocument;       // not owned

 private:
  CMagazineElement(const CMagazineElement&) = delete;
  CMagazineElement& operator=(const CMagazineElement&) = delete;
};

// Makes the element of the entry's type bound to the entry and the document; eager types are parsed
// now. Null for other type codes.
CMagazineElement* CreateMagazineElement(CMagazineDocument* document, const MagazineIndexEntry* entry);

class CMagRawData : public CMagazineElement {
 public:
  ~CMagRawData() override;
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  void FreeData();
  uint8_t* m_pData = nullptr;   // new[]
  int m_nLength = 0;
};

// Texts of every encoding; the entry's type decides how the payload is decoded.
class CMagText : public CMagRawData {
 public:
  ~CMagText() override;
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  virtual const char16_t* GetText() const { return m_pText; }
  virtual const char16_t* GetTextAgain() const { return m_pText; }
  char16_t* m_pText = nullptr;  // new[], zero-terminated
  int m_nTextLength = 0;
};

class CMagPicture : public CMagRawData {
 public:
  ~CMagPicture() override;
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  COrvoImage* m_pImage = nullptr;
};

class CMagJp2Picture : public CMagRawData {
 public:
  ~CMagJp2Picture() override;
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  // Reads the 8-byte head from its start.
  void ReadHead(const uint8_t* head, uint32_t length);
  void SetStagingPath(const char16_t* widePath);
  uint8_t m_nHead1 = 0;
  uint8_t m_nHead2 = 0;
  uint16_t m_nHeadValue = 0;
  uint16_t m_nTileWidth = 0;
  uint16_t m_nTileHeight = 0;
  char* m_pszStagingPath = nullptr;  // new[], system code page
};

class CMagByteData : public CMagRawData {
 public:
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  uint8_t m_nByte = 0;
};

class CMagSoundData : public CMagRawData {
 public:
  int Parse(const uint8_t*, uint32_t, const MagazineIndex*, const MagazineIndexEntry*) override { return 0; }
};

class CMagOtherData : public CMagRawData {
 public:
  int Parse(const uint8_t*, uint32_t, const MagazineIndex*, const MagazineIndexEntry*) override { return 0; }
};

class CMagSoundRef : public CMagazineElement {
 public:
  ~CMagSoundRef() override;
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  uint8_t m_nLoop = 0;
  uint32_t m_nStartDelay = 0;   // seconds
  CMagSoundData* m_pSoundData = nullptr;
};

class CMagPageLink : public CMagazineElement {
 public:
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  int ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex* index) override;
  // The linked page id (the value read as unsigned 16-bit; 0xFFFF for none).
  uint16_t PageId() const { return static_cast<uint16_t>(m_nValue); }
  int16_t m_nValue = -1;
};

class CMagValue : public CMagazineElement {
 public:
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  uint32_t m_nValue = 0;
};

class CMagValueString : public CMagazineElement {
 public:
  ~CMagValueString() override;
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  const char16_t* GetText() const { return m_pText; }
  uint8_t m_nByte = 0;
  char16_t* m_pText = nullptr;
};

// Media references 9000-9006 keep their own type code, by which the viewer dispatches.
class CMagMediaRef : public CMagazineElement {
 public:
  uint16_t m_nType = 0;
};

class CMagColour : public CMagMediaRef {
 public:
  int Parse(const uint8_t*, uint32_t, const MagazineIndex*, const MagazineIndexEntry*) override { return 0; }
  int ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex* index) override;
  uint32_t m_nColour = 0;
};

class CMagPictureRef : public CMagMediaRef {
 public:
  ~CMagPictureRef() override;
  int Parse(const uint8_t*, uint32_t, const MagazineIndex*, const MagazineIndexEntry*) override { return 0; }
  int ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex* index) override;
  CMagPicture* m_pPicture = nullptr;
};

class CMagTileRef : public CMagMediaRef {
 public:
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  int ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex* index) override;
  uint8_t m_nRow = 0;
  uint8_t m_nColumn = 0;
  uint16_t m_nPictureId = 0;
};

class CMagDataRef : public CMagMediaRef {
 public:
  ~CMagDataRef() override;
  int Parse(const uint8_t*, uint32_t, const MagazineIndex*, const MagazineIndexEntry*) override { return 0; }
  int ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex* index) override;
  CMagRawData* m_pData = nullptr;   // a CMagByteData for 9005
};

class CMagHotSpot : public CMagazineElement {
 public:
  ~CMagHotSpot() override;
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  int ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex* index) override;
  void GetRect(int* left, int* top, int* right, int* bottom) const;
  int Contains(int x, int y) const { return x >= m_nLeft && x <= m_nRight && y >= m_nTop && y <= m_nBottom; }
  int GetAction() const { return m_nAction; }
  int HasTarget() const { return m_pTarget != nullptr; }
  CMagazineElement* GetTarget() const { return m_pTarget; }
  COrvoImage* GetPicture() const;
  int HasPicture() const { return GetPicture() != nullptr; }
  uint16_t m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
  uint16_t m_nAction = 0;
  CMagazineElement* m_pTarget = nullptr;
  CMagMediaRef* m_pMedia = nullptr;
  CMagSoundRef* m_pSound = nullptr;
};

class CMagazinePage : public CMagazineElement {
 public:
  CMagazinePage() : m_hotSpots(5) {}
  ~CMagazinePage() override;
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  int ParseInline(const uint8_t*, uint32_t, const MagazineIndex*) override { return 1; }
  void Clear();
  int HasHotSpots() const { return m_hotSpots.GetCount() > 0; }
  int HotSpotCount() const { return m_hotSpots.GetCount(); }
  CMagHotSpot* GetSelectedHotSpot() const;
  CMagHotSpot* GetHotSpot(int index, int select);
  int HotSpotAt(int x, int y) const;
  int IsFirstPage() const { return m_pPrevious && m_pPrevious->m_nValue == -1; }
  int IsLastPage() const { return m_pNext && m_pNext->m_nValue == -1; }
  CMagSoundRef* GetSound() const { return m_pSound; }
  CMagPageLink* GetPreviousLink() const { return m_pPrevious; }
  CMagPageLink* GetNextLink() const { return m_pNext; }
  CMagPageLink* GetNumberLink() const { return m_pNumber; }
  CMagMediaRef* GetMedia() const { return m_pMedia; }

  CMagPageLink* m_pPrevious = nullptr;
  CMagPageLink* m_pNext = nullptr;
  CMagPageLink* m_pNumber = nullptr;
  CMagMediaRef* m_pMedia = nullptr;
  CMagSoundRef* m_pSound = nullptr;
  CPtrArray m_hotSpots;
  int m_nSelected = 0;
};

class CMagazineInfo : public CMagazineElement {
 public:
  ~CMagazineInfo() override;
  int Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry* entry) override;
  void Release();
  // Strings of properties 10002-10008 (index = type - 10002); the date of 10009.
  const char16_t* GetString(uint16_t type) const;
  char16_t* m_pStrings[7] = {};
  char16_t m_szDate[20] = {};
  uint32_t m_nValue = 0;          // 10010
  uint8_t m_aBytes[4] = {};       // 10011
  uint8_t* m_pCover = nullptr;    // 2002 payload, new[]
  uint32_t m_nCoverLength = 0;
  uint16_t m_nFirstPageId = 0xFFFF;
  CMagSoundRef* m_pBackgroundSound = nullptr;
};
