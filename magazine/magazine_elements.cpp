// Parsing of every magazine element: texts in all their encodings, pictures, JPEG 2000 pictures,
// sounds, links and values, media references, and the property lists of pages, hot spots and the
// magazine info. Every read goes through ByteStreamReader and stays inside its payload.
#include "magazine/magazine_elements.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/gzip_decoder.h"
#include "gfx/orvo_image.h"
#include "magazine/byte_stream_reader.h"
#include "magazine/magazine_document.h"
#include "platform/pal.h"

namespace {

// UTF-16 little-endian: the first length / 2 code units, zero-terminated.
char16_t* Utf16FromBytes(const uint8_t* data, uint32_t length, int* count) {
  // An odd last byte is dropped: 5 bytes give 2 characters. No bytes give an empty text, not null,
  // which is left for running out of memory.
  const uint32_t n = length / 2;
  char16_t* text = new (std::nothrow) char16_t[n + 1];
  if (!text) return nullptr;
  // Joined byte by byte, since the data may start at an odd address, as in CMagValueString, where
  // the text begins behind one leading byte.
  for (uint32_t i = 0; i < n; ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  text[n] = 0;
  if (count) *count = static_cast<int>(n);
  return text;
}

// One property record of a list: kind, id and, for kind 2, the inline bytes. False at the end of the
// list (nothing left, or kind 2 with fewer inline bytes than announced).
struct PropertyRecord {
  uint8_t kind = 0;
  uint16_t id = 0;
  // Points into the payload being read and owns nothing, so it is good only while that payload
  // lives. It stays null for kinds other than 2.
  const uint8_t* inlineData = nullptr;
  uint16_t inlineLength = 0;
};

bool NextRecord(ByteStreamReader& r, PropertyRecord* rec) {
  // The shortest record is 3 bytes: one for the kind, two for the id.
  if (r.Remaining() < 3) return false;
  *rec = PropertyRecord();
  r.ReadU8(rec->kind).ReadU16(rec->id);
  // The bytes 02 05 00 02 00 AA BB give kind 2, id 5 and the inline bytes AA BB. The pointer is
  // set only after the announced length has been checked against what is left.
  if (rec->kind == 2) {
    if (r.Remaining() < 2) return false;
    r.ReadU16(rec->inlineLength);
    if (r.Remaining() < rec->inlineLength) return false;
    rec->inlineData = r.Cursor();
    r.Skip(rec->inlineLength);
  }
  return true;
}

// Depends on the media types having consecutive numbers. Callers cast to CMagMediaRef on a true
// result, so a type put into this range must be made as a class derived from it.
bool IsMediaType(uint16_t t) { return t >= EMagElem_MediaValue && t <= EMagElem_GifRef; }

// Counts one level of element making inside another element's parsing.
struct NestingScope {
  explicit NestingScope(CMagazineDocument* d) : doc(d) {
    if (doc) ++doc->m_nNesting;
  }
  ~NestingScope() {
    // Runs on each way out of the scope, so an early return in a Parse cannot leave the count
    // raised.
    if (doc) --doc->m_nNesting;
  }
  CMagazineDocument* doc;
};

}  // namespace

// ---- Base ----

int CMagazineElement::Parse(const uint8_t*, uint32_t, const MagazineIndex*, const MagazineIndexEntry*) { return 0; }
int CMagazineElement::ParseInline(const uint8_t*, uint32_t, const MagazineIndex*) { return 0; }

uint16_t CMagazineElement::EntryType() const { return m_pEntry ? m_pEntry->m_nType : 0; }
uint16_t CMagazineElement::EntryId() const { return m_pEntry ? m_pEntry->m_nId : 0; }

// Reads the whole payload, hands it to Parse and frees it again, so Parse must copy whatever it
// wants to keep. An empty payload gives 0 without reaching Parse, because ReadRange delivers
// nothing for length 0.
int CMagazineElement::Load(CMagazineDocument* document) {
  m_pDocument = document;
  if (!document || !m_pEntry) return 0;
  uint8_t* data = nullptr;
  const uint32_t got = document->ReadRange(m_pEntry->m_nOffset, m_pEntry->m_nLength, &data);
  if (got == 0 || got != m_pEntry->m_nLength) {
    delete[] data;
    return 0;
  }
  int result;
  {
    // Elements made inside this Parse see a nesting above 0, which is how CreateMagazineElement
    // tells an inner page from one opened by the document.
    NestingScope scope(document);
    result = Parse(data, got, &document->Index(), m_pEntry);
  }
  delete[] data;
  return result;
}

// Gives the payload as it stands in the file, without parsing. The buffer belongs to the caller,
// who frees it with delete[].
uint32_t CMagazineElement::ReadRaw(uint8_t** out) const {
  if (!out) return 0;
  *out = nullptr;
  if (!m_pDocument || !m_pEntry) return 0;
  return m_pDocument->ReadRange(m_pEntry->m_nOffset, m_pEntry->m_nLength, out);
}

// Chooses the class by the entry's type and binds it. The caller owns the result; null means no
// entry, an unknown type or no memory.
CMagazineElement* CreateMagazineElement(CMagazineDocument* document, const MagazineIndexEntry* entry) {
  if (!entry) return nullptr;
  const uint16_t type = entry->m_nType;
  CMagazineElement* e = nullptr;
  // True for the types that are parsed at once. Texts, pictures, data blocks and media references
  // other than the colour are only bound and wait for a Load by whoever needs them.
  bool eager = false;
  switch (type) {
    case EMagElem_TextLocal: case EMagElem_TextLocalZ: case EMagElem_TextUtf16: case EMagElem_TextUtf16Z:
    case EMagElem_TextUtf8: case EMagElem_TextUtf8Z: case EMagElem_TextLocal2: case EMagElem_TextLocal2Z:
      e = new (std::nothrow) CMagText;
      break;
    case EMagElem_PictureFile: case EMagElem_PictureFile2: case EMagElem_PictureFile3:
      e = new (std::nothrow) CMagPicture;
      break;
    case EMagElem_RawData: case EMagElem_RawData2:
      e = new (std::nothrow) CMagRawData;
      break;
    case EMagElem_Jp2Picture:
      e = new (std::nothrow) CMagJp2Picture;
      break;
    case EMagElem_ByteAndData:
      e = new (std::nothrow) CMagByteData;
      break;
    case EMagElem_SoundData: case EMagElem_SoundData2: case EMagElem_SoundData3:
      e = new (std::nothrow) CMagSoundData;
      break;
    case EMagElem_SoundRef:
      e = new (std::nothrow) CMagSoundRef;
      eager = true;
      break;
    case EMagElem_OtherData: case EMagElem_OtherData2: case EMagElem_OtherData3:
      e = new (std::nothrow) CMagOtherData;
      break;
    case EMagElem_Page:
      e = new (std::nothrow) CMagazinePage;
      eager = true;
      break;
    case EMagElem_HotSpot:
      e = new (std::nothrow) CMagHotSpot;
      eager = true;
      break;
    case EMagElem_PageLink: case EMagElem_PageLinkValue:
      e = new (std::nothrow) CMagPageLink;
      eager = true;
      break;
    case EMagElem_ValueU32:
      e = new (std::nothrow) CMagValue;
      eager = true;
      break;
    case EMagElem_ValueString: case EMagElem_ValueString2:
      e = new (std::nothrow) CMagValueString;
      eager = true;
      break;
    case EMagElem_MediaValue:
      e = new (std::nothrow) CMagColour;
      eager = true;
      break;
    case EMagElem_PictureRef:
      e = new (std::nothrow) CMagPictureRef;
      break;
    case EMagElem_TileRef:
      e = new (std::nothrow) CMagTileRef;
      break;
    case EMagElem_DataRef: case EMagElem_SwfRef: case EMagElem_ByteDataRef: case EMagElem_GifRef:
      e = new (std::nothrow) CMagDataRef;
      break;
    default:
      return nullptr;
  }
  if (!e) return nullptr;
  // Set before any parsing, because CMagDataRef::ParseInline picks its class by this type and
  // CMagHotSpot::GetPicture tests it before a cast.
  if (IsMediaType(type)) static_cast<CMagMediaRef*>(e)->m_nType = type;
  // Load fails on an element without an entry, so binding has to come first.
  e->Bind(entry, document);
  if (eager && entry->m_nLength > 0) {
    // A page made while another element is being parsed is not parsed itself: a page that names
    // itself (directly, or through a hot spot's target) would otherwise recurse without end, and a
    // page property is discarded by its page anyway. Any other nesting is bounded as well.
    const int nesting = document ? document->m_nNesting : 0;
    // The result is dropped: an element that could not be parsed is still returned, with the
    // values it has.
    if (!(type == EMagElem_Page && nesting > 0) && nesting < kMaxElementNesting) e->Load(document);
  }
  return e;
}

// ---- Raw data and texts ----

CMagRawData::~CMagRawData() { FreeData(); }

void CMagRawData::FreeData() {
  delete[] m_pData;
  m_pData = nullptr;
  m_nLength = 0;
}

int CMagRawData::Parse(const uint8_t* data, uint32_t length, const MagazineIndex*, const MagazineIndexEntry*) {
  // A second Load keeps the data already held, so pointers to it stay good. FreeData makes room
  // for a new one.
  if (m_pData) return 1;
  if (!data || length == 0) return 0;
  m_pData = new (std::nothrow) uint8_t[length];
  if (!m_pData) return 0;
  std::memcpy(m_pData, data, length);
  m_nLength = static_cast<int>(length);
  return 1;
}

int CMagByteData::Parse(const uint8_t* data, uint32_t length, const MagazineIndex*, const MagazineIndexEntry*) {
  // The leading byte, then the rest; an empty payload has neither.
  if (m_pData) return 1;
  if (!data || length == 0) return 0;
  // A payload of one byte sets m_nByte and still gives 0, as there is no data behind it. The byte
  // can therefore be valid although the result says failure.
  m_nByte = data[0];
  if (length == 1) return 0;
  m_pData = new (std::nothrow) uint8_t[length - 1];
  if (!m_pData) return 0;
  // The payload 07 AA BB gives the byte 7 and the data AA BB with length 2.
  std::memcpy(m_pData, data + 1, length - 1);
  m_nLength = static_cast<int>(length - 1);
  return 1;
}

CMagText::~CMagText() { delete[] m_pText; }

int CMagText::Parse(const uint8_t* data, uint32_t length, const MagazineIndex*, const MagazineIndexEntry* entry) {
  if (m_pText) return 1;
  if (!data || length == 0) return 0;
  // The entry that is passed in decides the encoding; the bound one is asked only when none is
  // given.
  const uint16_t type = entry ? entry->m_nType : EntryType();
  const bool compressed = type == EMagElem_TextLocalZ || type == EMagElem_TextLocal2Z ||
                          type == EMagElem_TextUtf16Z || type == EMagElem_TextUtf8Z;
  const uint8_t* bytes = data;
  uint32_t count = length;
  unsigned char* inflated = nullptr;
  if (compressed) {
    CGzipDecoder gzip;
    // The limit must be set before Decompress, since a small payload can inflate to far more than
    // its own size.
    gzip.SetMaxOutput(kMaxInflatedText);
    int n = gzip.Decompress(data, length, &inflated);
    gzip.Release();
    if (n <= 0 || !inflated) return 0;
    bytes = inflated;
    count = static_cast<uint32_t>(n);
  }
  int chars = 0;
  char16_t* text = nullptr;
  // From here on bytes is either the payload or the inflated copy, so a compressed type shares the
  // branch of its plain one. Types not named here are read in the system code page.
  switch (type) {
    case EMagElem_TextUtf16: case EMagElem_TextUtf16Z:
      text = Utf16FromBytes(bytes, count, &chars);
      break;
    case EMagElem_TextUtf8: case EMagElem_TextUtf8Z:
      // The conversion takes an int, so a count above its range is not converted and text stays
      // null.
      if (count <= 0x7FFFFFFF) PalUtf8ToWide(reinterpret_cast<const char*>(bytes), static_cast<int>(count), &text, &chars);
      break;
    default:
      if (count <= 0x7FFFFFFF) PalAnsiToWide(reinterpret_cast<const char*>(bytes), static_cast<int>(count), &text, &chars);
      break;
  }
  // Only after the conversion, because bytes may point into this buffer. For a plain text it is
  // null and nothing happens.
  delete[] inflated;
  m_pText = text;
  m_nTextLength = text ? chars : 0;
  return m_pText ? 1 : 0;
}

// ---- Pictures ----

CMagPicture::~CMagPicture() {
  if (m_pImage) COrvoImage::DeleteAImage(m_pImage);
}

int CMagPicture::Parse(const uint8_t* data, uint32_t length, const MagazineIndex*, const MagazineIndexEntry*) {
  // Unlike a text, a picture is replaced by a second parse, so an image pointer obtained earlier
  // is dead afterwards.
  if (m_pImage) {
    COrvoImage::DeleteAImage(m_pImage);
    m_pImage = nullptr;
  }
  // Made before the payload is looked at: after a failure m_pImage can be an image of 0 by 0, so a
  // pointer that is not null does not prove there is a picture.
  m_pImage = COrvoImage::CreateImage(0, 0, 24);
  if (!m_pImage || !data || length == 0) return 0;
  // Decoded straight from the payload: no staging file is needed for a picture already in memory.
  COrvoImage::LoadAImageFromMemory(data, length, m_pImage);
  // Whether decoding worked is read from the image itself: both sides above zero and pixels
  // present.
  return m_pImage->Width() > 0 && m_pImage->Height() > 0 && m_pImage->DataAddress() ? 1 : 0;
}

CMagJp2Picture::~CMagJp2Picture() { delete[] m_pszStagingPath; }

// The head is 1 + 1 + 2 + 2 + 2 = 8 bytes, and the stream begins right behind it. The bytes 00 01
// in a size field mean 256. The tile sizes place each tile in CMagazineDocument::DecodeTile.
void CMagJp2Picture::ReadHead(const uint8_t* head, uint32_t length) {
  ByteStreamReader r(head, length);
  r.ReadU8(m_nHead1).ReadU8(m_nHead2).ReadU16(m_nHeadValue).ReadU16(m_nTileWidth).ReadU16(m_nTileHeight);
}

void CMagJp2Picture::SetStagingPath(const char16_t* widePath) {
  // The old path goes first, so a failed conversion leaves null, which DecodeTile takes as "no
  // stream".
  delete[] m_pszStagingPath;
  m_pszStagingPath = nullptr;
  if (!widePath) return;
  char* narrow = nullptr;
  int n = 0;
  if (PalWideToAnsi(widePath, -1, &narrow, &n)) m_pszStagingPath = narrow;
}

int CMagJp2Picture::Parse(const uint8_t* data, uint32_t length, const MagazineIndex*, const MagazineIndexEntry*) {
  if (!data || length < 8) return 0;
  ReadHead(data, 8);
  // The tile sizes are already set at this point, even though a head without a stream gives 0.
  if (!m_pDocument || length == 8) return 0;
  // Writes the stream from the payload in memory, while EnsureTilePicture copies it from the
  // magazine file in chunks. Both name the file by the entry id, so they end in the same staging
  // file.
  char16_t* staged = m_pDocument->StageJp2FromMemory(EntryId(), data + 8, length - 8);
  if (!staged) return 0;
  SetStagingPath(staged);
  delete[] staged;
  return m_pszStagingPath ? 1 : 0;
}

// ---- Sound reference ----

CMagSoundRef::~CMagSoundRef() { delete m_pSoundData; }

int CMagSoundRef::Parse(const uint8_t* data, uint32_t length, const MagazineIndex*, const MagazineIndexEntry*) {
  if (!m_pDocument) return 0;
  ByteStreamReader r(data, length);
  uint8_t kind = 0;
  uint16_t id = 0;
  // Eight bytes: loop 1, delay 4, kind 1, id 2. Loop and delay keep what was read here even when
  // the checks below give 0.
  r.ReadU8(m_nLoop).ReadU32(m_nStartDelay).ReadU8(kind).ReadU16(id);
  if (kind == 2) return 0;
  const MagazineIndexEntry* e = m_pDocument->FindEntry(id);
  // Only EMagElem_SoundData is taken; the two other sound data types are refused.
  if (!e || e->m_nType != EMagElem_SoundData) return 0;
  CMagSoundData* sound = new (std::nothrow) CMagSoundData;
  if (!sound) return 0;
  // The sound is bound but not loaded, so its bytes stay in the file until somebody loads it.
  sound->Bind(e, m_pDocument);
  // The old sound is deleted only once the new one exists; a failure above leaves it in place.
  delete m_pSoundData;
  m_pSoundData = sound;
  return 1;
}

// ---- Links and values ----

int CMagPageLink::ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex*) {
  // Signed 16 bits: FF FF gives -1. With any length other than 2 the value stays as it was, and
  // the result is still 1.
  if (data && length == 2) m_nValue = static_cast<int16_t>(data[0] | (data[1] << 8));
  return 1;
}

int CMagPageLink::Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index,
                        const MagazineIndexEntry* entry) {
  const uint16_t type = entry ? entry->m_nType : EntryType();
  // Only this type carries its value in the payload. A plain page link gets it from the inline
  // bytes of the page's record, so Parse gives 0 for it.
  if (type == EMagElem_PageLinkValue) return ParseInline(data, length, index);
  return 0;
}

int CMagValue::Parse(const uint8_t* data, uint32_t length, const MagazineIndex*, const MagazineIndexEntry*) {
  // Fewer than 4 bytes leave the value unchanged, and the result is 1 all the same.
  ByteStreamReader(data, length).ReadU32(m_nValue);
  return 1;
}

CMagValueString::~CMagValueString() { delete[] m_pText; }

int CMagValueString::Parse(const uint8_t* data, uint32_t length, const MagazineIndex*, const MagazineIndexEntry*) {
  if (!data || length == 0) return m_pText ? 1 : 0;
  // The leading byte is taken anew on each parse, while the text of the first parse is kept. A
  // payload of one byte gives an empty text.
  m_nByte = data[0];
  if (!m_pText) m_pText = Utf16FromBytes(data + 1, length - 1, nullptr);
  return m_pText ? 1 : 0;
}

// ---- Media references ----

int CMagColour::ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex*) {
  if (data && length == 4) {
    // The fourth byte goes to the top and the first three follow in order: 11 22 33 44 gives
    // 0x44112233.
    m_nColour = (static_cast<uint32_t>(data[3]) << 24) | (static_cast<uint32_t>(data[0]) << 16) |
                (static_cast<uint32_t>(data[1]) << 8) | data[2];
  } else {
    // Any other length resets the colour instead of keeping the old one.
    m_nColour = 0;
  }
  return 1;
}

CMagPictureRef::~CMagPictureRef() { delete m_pPicture; }

int CMagPictureRef::ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex*) {
  if (!data || length < 2 || !m_pDocument) return 0;
  const uint16_t id = static_cast<uint16_t>(data[0] | (data[1] << 8));
  const MagazineIndexEntry* e = m_pDocument->FindEntry(id);
  if (!e) return 0;
  CMagPicture* picture = new (std::nothrow) CMagPicture;
  if (!picture) return 0;
  picture->Bind(e, m_pDocument);
  // The result is dropped: the reference keeps the picture even when nothing could be decoded, so
  // its image has to be checked before use.
  picture->Load(m_pDocument);
  // Replaced only now, so a missing entry or lack of memory leaves the former picture in place.
  delete m_pPicture;
  m_pPicture = picture;
  return 1;
}

// Records are 4 bytes long and each overwrites the one before: of 8 bytes, the last 4 count. The
// result is 0 even when a record was read, and the parsers of pages and hot spots do not look at
// it.
int CMagTileRef::ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex*) {
  ByteStreamReader r(data, length);
  while (r.Remaining() >= 4) r.ReadU8(m_nRow).ReadU8(m_nColumn).ReadU16(m_nPictureId);
  return 0;
}

// Ignores the payload and works with the picture id that ParseInline has stored; a page therefore
// parses the inline bytes before it loads the element.
int CMagTileRef::Parse(const uint8_t*, uint32_t, const MagazineIndex*, const MagazineIndexEntry*) {
  if (!m_pDocument) return 0;
  // Looked up first, so the tiles of one picture share a single staged stream.
  if (!m_pDocument->FindTilePicture(m_nPictureId)) m_pDocument->EnsureTilePicture(m_nPictureId);
  return 1;
}

CMagDataRef::~CMagDataRef() { delete m_pData; }

int CMagDataRef::ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex*) {
  if (!data || length < 2 || !m_pDocument) return 0;
  const uint16_t id = static_cast<uint16_t>(data[0] | (data[1] << 8));
  const MagazineIndexEntry* e = m_pDocument->FindEntry(id);
  if (!e) return 0;
  // A byte-data reference needs the class that splits off the leading byte; the others keep the
  // payload whole. Both are held through the base pointer m_pData.
  CMagRawData* made = m_nType == EMagElem_ByteDataRef ? new (std::nothrow) CMagByteData
                                                      : new (std::nothrow) CMagRawData;
  if (!made) return 0;
  made->Bind(e, m_pDocument);
  // As with pictures, the data object is kept even when it could not be filled.
  made->Load(m_pDocument);
  delete m_pData;
  m_pData = made;
  return 1;
}

// ---- Hot spots ----

CMagHotSpot::~CMagHotSpot() {
  delete m_pTarget;
  delete m_pMedia;
  delete m_pSound;
}

void CMagHotSpot::GetRect(int* left, int* top, int* right, int* bottom) const {
  if (left) *left = m_nLeft;
  if (top) *top = m_nTop;
  if (right) *right = m_nRight;
  if (bottom) *bottom = m_nBottom;
}

COrvoImage* CMagHotSpot::GetPicture() const {
  // The type test makes the cast below valid. The image belongs to the hot spot's media and must
  // not be freed by the caller.
  if (!m_pMedia || m_pMedia->m_nType != EMagElem_PictureRef) return nullptr;
  CMagPicture* p = static_cast<CMagPictureRef*>(m_pMedia)->m_pPicture;
  return p ? p->m_pImage : nullptr;
}

// Reads the properties, sound and media, from the hot spot's own payload; rectangle, action and
// target come through ParseInline from the record in the page.
int CMagHotSpot::Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry*) {
  if (!m_pDocument) return 0;
  ByteStreamReader r(data, length);
  PropertyRecord rec;
  while (NextRecord(r, &rec)) {
    const MagazineIndexEntry* e = m_pDocument->FindEntry(rec.id);
    // An unknown id ends the list with 0 and keeps what was set before it, whereas a page skips
    // such a record and goes on.
    if (!e) return 0;
    if (e->m_nType == EMagElem_SoundRef) {
      CMagazineElement* made = CreateMagazineElement(m_pDocument, e);
      if (made) {
        // Of several sounds the last one made wins, and the same goes for the media below.
        delete m_pSound;
        m_pSound = static_cast<CMagSoundRef*>(made);
      }
    } else if (IsMediaType(e->m_nType)) {
      CMagazineElement* made = CreateMagazineElement(m_pDocument, e);
      if (!made) continue;
      delete m_pMedia;
      m_pMedia = static_cast<CMagMediaRef*>(made);
      m_pMedia->Load(m_pDocument);
      if (rec.inlineData) m_pMedia->ParseInline(rec.inlineData, rec.inlineLength, index);
    }
  }
  return 1;
}

int CMagHotSpot::ParseInline(const uint8_t* data, uint32_t length, const MagazineIndex*) {
  ByteStreamReader r(data, length);
  // A record is 12 bytes: four edges, action and target. The first record whose target has an
  // entry ends the search. When none has, the result is 0, but rectangle and action hold the last
  // record read.
  while (r.Remaining() >= 12) {
    uint16_t target = 0;
    r.ReadU16(m_nLeft).ReadU16(m_nTop).ReadU16(m_nRight).ReadU16(m_nBottom).ReadU16(m_nAction).ReadU16(target);
    const MagazineIndexEntry* e = m_pDocument ? m_pDocument->FindEntry(target) : nullptr;
    if (e) {
      // Raises the nesting while the target is made, so a target page is only bound and not
      // parsed, even if this method is called outside a Load.
      NestingScope scope(m_pDocument);
      delete m_pTarget;
      m_pTarget = CreateMagazineElement(m_pDocument, e);
      return 1;
    }
  }
  return 0;
}

// ---- Page ----

CMagazinePage::~CMagazinePage() {
  // Deletes the hot spots; FreeData then releases the storage of the list itself.
  Clear();
  m_hotSpots.FreeData();
}

void CMagazinePage::Clear() {
  delete m_pPrevious;
  delete m_pNext;
  delete m_pNumber;
  delete m_pMedia;
  delete m_pSound;
  // The document uses one page object again and again, so the pointers must be null before the
  // next parse deletes or tests them.
  m_pPrevious = m_pNext = m_pNumber = nullptr;
  m_pMedia = nullptr;
  m_pSound = nullptr;
  m_hotSpots.DeleteAll<CMagHotSpot>();
  m_nSelected = 0;
}

CMagHotSpot* CMagazinePage::GetSelectedHotSpot() const {
  return static_cast<CMagHotSpot*>(m_hotSpots.GetAt(m_nSelected));
}

CMagHotSpot* CMagazinePage::GetHotSpot(int index, int select) {
  CMagHotSpot* h = static_cast<CMagHotSpot*>(m_hotSpots.GetAt(index));
  // The selection moves only to a hot spot that exists; otherwise it stays where it was.
  if (h && select) m_nSelected = index;
  return h;
}

// Where hot spots overlap, the lowest index wins, which is the one listed first in the page's
// payload.
int CMagazinePage::HotSpotAt(int x, int y) const {
  for (int i = 0; i < m_hotSpots.GetCount(); ++i)
    if (static_cast<CMagHotSpot*>(m_hotSpots.GetAt(i))->Contains(x, y)) return i;
  return -1;
}

int CMagazinePage::Parse(const uint8_t* data, uint32_t length, const MagazineIndex* index, const MagazineIndexEntry*) {
  if (!m_pDocument) return 0;
  ByteStreamReader r(data, length);
  int links = 0;
  while (!r.AtEnd()) {
    PropertyRecord rec;
    if (!NextRecord(r, &rec)) break;
    // A record of another kind ends the list; what was read up to there stays, and the page still
    // counts as parsed.
    if (rec.kind != 1 && rec.kind != 2) break;
    const MagazineIndexEntry* e = m_pDocument->FindEntry(rec.id);
    // A record whose id is not in the index is passed over, so one missing element does not cost
    // the rest of the page.
    if (!e) continue;
    CMagazineElement* made = CreateMagazineElement(m_pDocument, e);
    if (!made) continue;
    // Comes before the Load further down, since a tile reference learns its picture id here and
    // stages that picture when it is loaded.
    if (rec.inlineData) made->ParseInline(rec.inlineData, rec.inlineLength, index);
    const uint16_t type = e->m_nType;
    if (type == EMagElem_PageLink) {
      CMagPageLink* link = static_cast<CMagPageLink*>(made);
      // A link's role follows from its place: the first is the previous page, the second the page
      // number, the third the next page, and a fourth replaces the third. Only links that were
      // made are counted.
      ++links;
      if (links == 1) {
        delete m_pPrevious;
        m_pPrevious = link;
      } else if (links == 2) {
        delete m_pNumber;
        m_pNumber = link;
      } else {
        delete m_pNext;
        m_pNext = link;
      }
    } else if (IsMediaType(type)) {
      delete m_pMedia;
      m_pMedia = static_cast<CMagMediaRef*>(made);
      m_pMedia->Load(m_pDocument);
    } else if (type == EMagElem_SoundRef) {
      delete m_pSound;
      m_pSound = static_cast<CMagSoundRef*>(made);
    } else if (type == EMagElem_HotSpot) {
      // The list takes over the hot spot; when it cannot, the hot spot is deleted here.
      if (!m_hotSpots.Add(made)) delete made;
    } else {
      // Types with no role on a page, such as texts or other pages, are made and dropped again.
      delete made;
    }
  }
  return 1;
}

// ---- Magazine info ----

CMagazineInfo::~CMagazineInfo() { Release(); }

// Brings each field back to its starting value, so it can run before a parse, on Reset and in the
// destructor, also several times in a row.
void CMagazineInfo::Release() {
  for (char16_t*& s : m_pStrings) {
    delete[] s;
    s = nullptr;
  }
  std::memset(m_szDate, 0, sizeof m_szDate);
  m_nValue = 0;
  std::memset(m_aBytes, 0, sizeof m_aBytes);
  delete[] m_pCover;
  m_pCover = nullptr;
  m_nCoverLength = 0;
  // The value of kNoMagazinePage: no first page named.
  m_nFirstPageId = 0xFFFF;
  delete m_pBackgroundSound;
  m_pBackgroundSound = nullptr;
}

// Type 10002 is slot 0 and 10008 slot 6. The string belongs to the info and is null when the
// magazine gave none, while the date is at least an empty string.
const char16_t* CMagazineInfo::GetString(uint16_t type) const {
  if (type == 10009) return m_szDate;
  if (type < 10002 || type > 10008) return nullptr;
  return m_pStrings[type - 10002];
}

int CMagazineInfo::Parse(const uint8_t* data, uint32_t length, const MagazineIndex*, const MagazineIndexEntry*) {
  if (!m_pDocument) return 0;
  // Old values go first, so a second parse cannot mix the strings of two payloads.
  Release();
  ByteStreamReader r(data, length);
  PropertyRecord rec;
  while (NextRecord(r, &rec)) {
    const MagazineIndexEntry* e = m_pDocument->FindEntry(rec.id);
    if (!e) continue;
    const uint16_t type = e->m_nType;
    if (type >= 10002 && type <= 10008) {
      char16_t* text = nullptr;
      int n = 0;
      if (rec.inlineData && rec.inlineLength > 0)
        PalUtf8ToWide(reinterpret_cast<const char*>(rec.inlineData), rec.inlineLength, &text, &n);
      // A repeated type replaces the earlier string. A record without inline bytes, or a failed
      // conversion, leaves null.
      delete[] m_pStrings[type - 10002];
      m_pStrings[type - 10002] = text;
    } else if (type == 10009) {
      uint32_t v = 0;
      // Without inline bytes the reader is empty and v stays 0, which makes each of the five parts
      // zero.
      ByteStreamReader(rec.inlineData, rec.inlineLength).ReadU32(v);
      unsigned d[5];
      for (int i = 0; i < 5; ++i) {
        // Takes two decimal digits at a time from the right: 1203151430 gives 30, 14, 15, 3 and 12
        // in d[0] to d[4], so the parts are printed in reverse order.
        d[i] = v % 100;
        v /= 100;
      }
      char text[24];
      std::snprintf(text, sizeof text, "20%02u-%02u-%02u %02u:%02u", d[4], d[3], d[2], d[1], d[0]);
      int i = 0;
      // Each part is below 100, so the text has 16 characters and ends before the limit of 19.
      for (; i < 19 && text[i]; ++i) m_szDate[i] = static_cast<char16_t>(text[i]);
      m_szDate[i] = 0;
    } else if (type == 10010) {
      ByteStreamReader(rec.inlineData, rec.inlineLength).ReadU32(m_nValue);
    } else if (type == 10011) {
      // All four bytes or none: a shorter record leaves the zeros set by Release.
      ByteStreamReader(rec.inlineData, rec.inlineLength).Read(m_aBytes, 4);
    } else if (type == EMagElem_PictureFile2) {
      delete[] m_pCover;
      m_pCover = nullptr;
      // The cover is kept as undecoded file bytes. When the range cannot be read, the pointer is
      // null and the length 0.
      m_nCoverLength = m_pDocument->ReadRange(e->m_nOffset, e->m_nLength, &m_pCover);
    } else if (type == EMagElem_SoundRef) {
      CMagSoundRef* sound = new (std::nothrow) CMagSoundRef;
      if (!sound) continue;
      sound->Bind(e, m_pDocument);
      // The sound is kept even if this fails, so its sound data may be null.
      sound->Load(m_pDocument);
      delete m_pBackgroundSound;
      m_pBackgroundSound = sound;
    } else if (type == EMagElem_Page) {
      // Only the id is kept; Open hands it to LoadPage once the info is complete. Of several page
      // records the last one counts.
      m_nFirstPageId = e->m_nId;
    }
  }
  return 1;
}
