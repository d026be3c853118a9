// The magazine file: header and index, page look-ups and links, payload ranges, and the JPEG 2000 page
// pictures staged in the program's private folder and decoded tile by tile.
#include "magazine/magazine_document.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "core/file_utils.h"
#include "gfx/orvo_image.h"
#include "magazine/jp2_tile_decoder.h"
#include "platform/pal.h"

namespace {

// Open accepts either of these two. The arrays carry no terminating zero, so they can be compared
// with memcmp over 8 bytes but not used as strings.
const char kMagic2000[8] = {'q', 'l', 'b', 'x', '2', '0', '0', '0'};
const char kMagic2002[8] = {'q', 'l', 'b', 'x', '2', '0', '0', '2'};
const uint32_t kIndexTag = 0x46495845;  // "EXIF" read little-endian
const uint16_t kTrailer = 0x2323;

int WideLength(const char16_t* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

// The copy includes the terminating zero and belongs to the caller, who frees it with delete[].
// Null means that memory ran out; s itself must not be null, since its length is counted at once.
char16_t* WideCopy(const char16_t* s) {
  int n = WideLength(s);
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (copy) std::memcpy(copy, s, sizeof(char16_t) * (n + 1));
  return copy;
}

}  // namespace

// ---- Header and index records ----

void MagazineHeader::Read(ByteStreamReader& reader) {
  // The fields add up to 8 + 8 + 4 + 128 + 356 + 8 = 512 bytes, exactly the block that Open hands
  // over. A changed size would shift every field behind it.
  reader.Read(m_magic, sizeof m_magic)
      .Read(m_reserved1, sizeof m_reserved1)
      .ReadU32(m_nValue)
      .Read(m_reserved2, sizeof m_reserved2)
      .Read(m_reserved3, sizeof m_reserved3)
      .Read(m_reserved4, sizeof m_reserved4);
}

void MagazineIndexEntry::Read(ByteStreamReader& reader) {
  // Twelve bytes in the file, 2 + 2 + 4 + 4, which is the unit of the index size arithmetic in
  // AddEntry and ReadIndex.
  reader.ReadU16(m_nType).ReadU16(m_nId).ReadU32(m_nOffset).ReadU32(m_nLength);
}

MagazineIndexEntry* MagazineIndexEntry::Clone() const {
  MagazineIndexEntry* copy = new (std::nothrow) MagazineIndexEntry;
  if (copy) {
    copy->m_nType = m_nType;
    copy->m_nId = m_nId;
    copy->m_nOffset = m_nOffset;
    copy->m_nLength = m_nLength;
  }
  return copy;
}

// Stores a heap copy, so the caller's entry may live on the stack as it does in ReadIndex. The
// list owns the copy until Clear; a copy that the list refuses is deleted here.
int MagazineIndex::AddEntry(const MagazineIndexEntry& entry) {
  MagazineIndexEntry* copy = entry.Clone();
  if (!copy) return 0;
  if (!m_entries.Add(copy)) {
    delete copy;
    return 0;
  }
  m_nEntryCount = static_cast<uint16_t>(m_entries.GetCount());
  // Twelve bytes for each entry, plus 8 for the tag, count and size in front and 4 for the root id
  // and trailer behind: 3 entries give 48.
  m_nIndexSize = static_cast<uint16_t>(12 * m_entries.GetCount() + 12);
  return 1;
}

// Pointers that At and FindEntry handed out are dead after this.
void MagazineIndex::Clear() { m_entries.DeleteAll<MagazineIndexEntry>(); }

// ---- Document ----

CMagazineDocument::CMagazineDocument() : m_tilePictures(5) { m_pDecoder = new (std::nothrow) CJp2TileDecoder; }

CMagazineDocument::~CMagazineDocument() {
  // Must come first: it still needs the picture list to find the staging files, and it closes the
  // magazine file.
  Reset();
  delete[] m_pPath;
  delete m_pDecoder;
  m_tilePictures.FreeData();
}

void CMagazineDocument::Reset() {
  // The page and the info give up their elements and bindings before the index entries they refer
  // to are deleted further down.
  m_page.Clear();
  m_page.Bind(nullptr, nullptr);
  m_info.Release();
  m_info.Bind(nullptr, nullptr);
  // The staged picture streams are needed only while this magazine is open.
  for (int i = 0; i < m_tilePictures.GetCount(); ++i) {
    CMagJp2Picture* p = static_cast<CMagJp2Picture*>(m_tilePictures.GetAt(i));
    char16_t* wide = nullptr;
    int n = 0;
    // The path is held in the system code page and has to be widened for the delete. This must
    // happen before DeleteAll below, which frees the path along with its picture.
    if (p->m_pszStagingPath && PalAnsiToWide(p->m_pszStagingPath, -1, &wide, &n) && wide) PalDeletePath(wide, 0);
    delete[] wide;
  }
  m_tilePictures.DeleteAll<CMagJp2Picture>();
  m_index.Clear();
  m_index.m_nTag = 0;
  m_index.m_nEntryCount = 0;
  m_index.m_nIndexSize = 0;
  m_nRootInfoId = 0;
  m_nTrailer = 0;
  // Zero stands for "not counted yet", so GetPageCount counts afresh for the next magazine.
  m_nPageCount = 0;
  m_nNesting = 0;
  PalCloseFile(m_pFile);
  m_pFile = nullptr;
}

// Each step needs the one before: the header proves the format, the index makes ids findable, the
// info names the first page, and LoadPage reads that page. A failure returns 0 at once and leaves
// what was set up so far for the next Open or the destructor, both of which call Reset.
int CMagazineDocument::Open(const char16_t* path) {
  Reset();
  delete[] m_pPath;
  m_pPath = path ? WideCopy(path) : nullptr;
  if (!m_pPath) return 0;
  m_pFile = PalOpenFile(m_pPath, 0, 0);
  if (!m_pFile) return 0;

  uint8_t* head = nullptr;
  // ReadRange delivers the full count or nothing, so a file shorter than the header ends here.
  if (ReadRange(0, 512, &head) != 512) return 0;
  ByteStreamReader reader(head, 512);
  reader.Apply(m_header);
  delete[] head;
  if (std::memcmp(m_header.m_magic, kMagic2000, 8) != 0 && std::memcmp(m_header.m_magic, kMagic2002, 8) != 0) return 0;

  if (!ReadIndex()) return 0;

  const MagazineIndexEntry* infoEntry = FindEntry(m_nRootInfoId);
  if (!infoEntry) return 0;
  m_info.Bind(infoEntry, this);
  if (!m_info.Load(this)) return 0;
  // An info that names no page leaves m_nFirstPageId at 0xFFFF. The result of Open is that of the
  // first page, so a readable index alone is not enough.
  return LoadPage(m_info.m_nFirstPageId);
}

int CMagazineDocument::ReadIndex() {
  uint8_t* head = nullptr;
  // The index starts right behind the header. Its 8-byte head is read alone because it tells how
  // long the rest is.
  if (ReadRange(512, 8, &head) != 8) return 0;
  ByteStreamReader top(head, 8);
  top.ReadU32(m_index.m_nTag).ReadU16(m_index.m_nEntryCount).ReadU16(m_index.m_nIndexSize);
  delete[] head;
  if (m_index.m_nTag != kIndexTag) return 0;
  // Kept in a local because AddEntry rewrites m_nEntryCount from the first entry on; a loop that
  // ran to the member would stop after one round.
  const uint16_t count = m_index.m_nEntryCount;
  // The size field is 16 bits: an entry count whose index would not fit makes it wrap, and a wrapped
  // size would let the entries be read from bytes that were never read. Compare without wrapping.
  const uint32_t size = 12u * count + 12u;
  // 5460 entries give 65532, which the field can hold; 5461 give 65544, which it cannot, so such
  // an index is refused.
  if (m_index.m_nIndexSize != size) return 0;
  uint8_t* body = nullptr;
  // Even with no entries the body is 4 bytes long, enough for the root id and the trailer.
  if (ReadRange(520, size - 8, &body) != size - 8) return 0;
  ByteStreamReader reader(body, size - 8);
  int ok = 1;
  for (uint16_t i = 0; i < count && ok; ++i) {
    MagazineIndexEntry entry;
    reader.Apply(entry);
    ok = m_index.AddEntry(entry);
  }
  // When an add failed, the loop ended early and the reader still stands among the entries, so
  // these two values mean nothing then. The return statement tests ok before it looks at the
  // trailer.
  reader.ReadU16(m_nRootInfoId).ReadU16(m_nTrailer);
  delete[] body;
  return ok && m_nTrailer == kTrailer ? 1 : 0;
}

// Counts on the first call and keeps the result. A magazine without pages is counted again on each
// call, because its result is also the "not counted" value.
int CMagazineDocument::GetPageCount() {
  if (m_nPageCount == 0) {
    for (int i = 0; i < m_index.Count(); ++i)
      if (m_index.At(i)->m_nType == EMagElem_Page) ++m_nPageCount;
  }
  return m_nPageCount;
}

uint16_t CMagazineDocument::GetPageId(int n) const {
  int seen = 0;
  for (int i = 0; i < m_index.Count(); ++i) {
    const MagazineIndexEntry* e = m_index.At(i);
    // The type test comes first, so seen rises for page entries only. With the entries page, text,
    // page, n = 2 gives the third entry; n = 0 or an n beyond the last page matches nothing.
    if (e->m_nType == EMagElem_Page && ++seen == n) return e->m_nId;
  }
  return kNoMagazinePage;
}

int CMagazineDocument::GetPagePlace(uint16_t id) const {
  // The first entry of an id is the one lookups find.
  int seen = 0;
  for (int i = 0; i < m_index.Count(); ++i) {
    const MagazineIndexEntry* e = m_index.At(i);
    if (e->m_nType == EMagElem_Page) ++seen;
    if (e->m_nId == id) return e->m_nType == EMagElem_Page ? seen : 0;
  }
  return 0;
}

// The old page is cleared before the id is looked up, so a failed load leaves an empty page, not
// the previous one. When the id is no page, the binding to the former entry stays, and a step to
// the neighbour still starts from there.
int CMagazineDocument::LoadPage(uint16_t id) {
  m_page.Clear();
  if (!m_pPath) return 0;
  const MagazineIndexEntry* e = FindEntry(id);
  if (!e || e->m_nType != EMagElem_Page) return 0;
  m_page.Bind(e, this);
  // A page entry without payload is an empty page: nothing on it, no links.
  if (e->m_nLength == 0) return 1;
  return m_page.Load(this);
}

namespace {
// The page next to the current one in index order: the way on from a page that names no neighbour.
uint16_t NeighbourInIndex(const CMagazineDocument& doc, const CMagazinePage& page, int step) {
  if (!page.m_pEntry) return kNoMagazinePage;
  const int place = doc.GetPagePlace(page.m_pEntry->m_nId);
  // On the first page, place 1 with step -1 asks for page 0, and on the last page step 1 asks for
  // one too many; GetPageId answers kNoMagazinePage to both.
  return place > 0 ? doc.GetPageId(place + step) : kNoMagazinePage;
}
}  // namespace

CMagazinePage* CMagazineDocument::NextPage() {
  CMagPageLink* link = m_page.GetNextLink();
  // A link takes precedence over the index order. The id is copied out here because LoadPage
  // clears the page and thereby deletes the link.
  const uint16_t id = link ? link->PageId() : NeighbourInIndex(*this, m_page, 1);
  // A link that itself gives kNoMagazinePage ends the way on; the index order is not tried in that
  // case.
  if (id == kNoMagazinePage) return nullptr;
  return LoadPage(id) ? &m_page : nullptr;
}

CMagazinePage* CMagazineDocument::PreviousPage() {
  CMagPageLink* link = m_page.GetPreviousLink();
  const uint16_t id = link ? link->PageId() : NeighbourInIndex(*this, m_page, -1);
  if (id == kNoMagazinePage) return nullptr;
  // Null after a failed load does not mean that the old page is still there: LoadPage has cleared
  // it by then.
  return LoadPage(id) ? &m_page : nullptr;
}

// Searches in index order, so the first of several entries with the same id wins. The entry
// belongs to the index and must not be kept beyond Reset.
const MagazineIndexEntry* CMagazineDocument::FindEntry(uint16_t id) const {
  for (int i = 0; i < m_index.Count(); ++i)
    if (m_index.At(i)->m_nId == id) return m_index.At(i);
  return nullptr;
}

uint32_t CMagazineDocument::ReadRange(uint32_t offset, uint32_t length, uint8_t** out) const {
  if (!out) return 0;
  *out = nullptr;
  // The length comes from the file: check it against the file before anything is allocated.
  if (!m_pFile || length == 0 || length > static_cast<uint32_t>(INT_MAX)) return 0;
  const int64_t size = PalGetOpenFileSize(m_pFile);
  // Added in 64 bits: offset 0xFFFFFFF0 with length 32 would wrap to 16 in 32 bits and pass the
  // test.
  if (static_cast<int64_t>(offset) + static_cast<int64_t>(length) > size) return 0;
  uint8_t* data = new (std::nothrow) uint8_t[length];
  if (!data) return 0;
  // A short read counts as a failure, so a caller never gets a partly filled buffer.
  if (PalReadFileAt(m_pFile, offset, data, static_cast<int>(length)) != static_cast<int>(length)) {
    delete[] data;
    return 0;
  }
  *out = data;
  return length;
}

// ---- JPEG 2000 page pictures ----

int MagazineStagingFolder(char16_t* buffer, int capacity) {
  char16_t folder[PAL_MAX_PATH];
  if (!buffer || capacity <= 0 || !PalGetAppFolder(folder, PAL_MAX_PATH)) return 0;
  std::u16string path = std::u16string(folder) + u"\\temp\\";
  // The size does not count the terminating zero, which is copied below, so a path of exactly
  // capacity characters is already too long.
  if (static_cast<int>(path.size()) >= capacity) return 0;
  if (!PalPathExists(path.substr(0, path.size() - 1).c_str())) {
    std::u16string tree = path + u"x";
    CreateFolderTree(&tree[0], 1);
    // The result of CreateFolderTree is not looked at; whether the folder exists afterwards
    // decides.
    if (!PalPathExists(path.substr(0, path.size() - 1).c_str())) return 0;
  }
  std::memcpy(buffer, path.c_str(), sizeof(char16_t) * (path.size() + 1));
  return 1;
}

int64_t CopyRangeToFile(const char16_t* source, const char16_t* destination, uint32_t offset, uint32_t length) {
  PalFile* out = PalOpenFile(destination, 1, 0);
  if (!out) return -1;
  uint8_t* chunk = new (std::nothrow) uint8_t[kMagazineCopyChunk];
  if (!chunk) {
    PalCloseFile(out);
    return -1;
  }
  int64_t copied = 0;
  int64_t position = offset;
  // For 120000 bytes, whole is 2 and rest 17600: rounds 0 and 1 ask for 51200 bytes each, round 2
  // for the rest. An exact multiple makes the last round ask for 0 bytes.
  const uint32_t whole = length / kMagazineCopyChunk;
  const uint32_t rest = length % kMagazineCopyChunk;
  bool stop = false;
  for (uint32_t i = 0; i <= whole && !stop; ++i) {
    const uint32_t want = i < whole ? kMagazineCopyChunk : rest;
    int got = PalReadFileRangeInto(source, position, chunk, static_cast<int>(want));
    if (got <= 0) break;
    if (!PalWriteFileAt(out, chunk, got, -1, 0, 0)) stop = true;
    position += got;
    copied += got;
  }
  delete[] chunk;
  PalCloseFile(out);
  return copied;
}

namespace {
// Id 12 gives "12.jp2" in the folder. The name depends on the id alone, so staging the same id
// again writes to the same path. The digits are ASCII and can be widened character by character.
std::u16string StagingName(const char16_t* folder, uint16_t id) {
  std::string digits = std::to_string(id);
  return std::u16string(folder) + std::u16string(digits.begin(), digits.end()) + u".jp2";
}
}  // namespace

char16_t* CMagazineDocument::StageJp2FromFile(uint16_t id, uint32_t offset, uint32_t length) {
  char16_t folder[PAL_MAX_PATH];
  if (!m_pPath || !MagazineStagingFolder(folder, PAL_MAX_PATH)) return nullptr;
  std::u16string target = StagingName(folder, id);
  // The magazine is read through its path here, not through m_pFile. Only a negative result, no
  // destination file, counts as a failure.
  if (CopyRangeToFile(m_pPath, target.c_str(), offset, length) < 0) return nullptr;
  return WideCopy(target.c_str());
}

char16_t* CMagazineDocument::StageJp2FromMemory(uint16_t id, const uint8_t* data, uint32_t length) {
  char16_t folder[PAL_MAX_PATH];
  if (!MagazineStagingFolder(folder, PAL_MAX_PATH) || length > static_cast<uint32_t>(INT_MAX)) return nullptr;
  std::u16string target = StagingName(folder, id);
  PalFile* out = PalOpenFile(target.c_str(), 1, 0);
  if (!out) return nullptr;
  // A stream of no bytes counts as success and leaves an empty file.
  bool ok = length == 0 || PalWriteFileAt(out, data, static_cast<int>(length), -1, 0, 0);
  PalCloseFile(out);
  return ok ? WideCopy(target.c_str()) : nullptr;
}

// The picture is added even when its head or stream cannot be read. It then has no staging path,
// DecodeTile returns 0 for its tiles, and CMagTileRef::Parse finds it in the list and does not try
// to stage it again.
void CMagazineDocument::EnsureTilePicture(uint16_t pictureId) {
  const MagazineIndexEntry* e = FindEntry(pictureId);
  if (!e) return;
  CMagJp2Picture* picture = new (std::nothrow) CMagJp2Picture;
  if (!picture) return;
  picture->Bind(e, this);
  uint8_t* head = nullptr;
  if (ReadRange(e->m_nOffset, 8, &head) == 8) {
    picture->ReadHead(head, 8);
    // A payload shorter than its head has no stream to stage; one that runs past the file neither.
    if (e->m_nLength > 8 &&
        static_cast<int64_t>(e->m_nOffset) + e->m_nLength <= PalGetOpenFileSize(m_pFile)) {
      // The 8-byte head is left out, so the staged file begins with the stream itself; DecodeTile
      // therefore decodes it at offset 0.
      char16_t* staged = StageJp2FromFile(e->m_nId, e->m_nOffset + 8, e->m_nLength - 8);
      if (staged) {
        picture->SetStagingPath(staged);
        // SetStagingPath has made its own narrow copy by now.
        delete[] staged;
      }
    }
  }
  delete[] head;
  if (!m_tilePictures.Add(picture)) delete picture;
}

CMagJp2Picture* CMagazineDocument::FindTilePicture(uint16_t pictureId) const {
  for (int i = 0; i < m_tilePictures.GetCount(); ++i) {
    CMagJp2Picture* p = static_cast<CMagJp2Picture*>(m_tilePictures.GetAt(i));
    if (p->m_pEntry && p->m_pEntry->m_nId == pictureId) return p;
  }
  return nullptr;
}

// The tile's picture must have been staged by EnsureTilePicture before; without it, or without its
// staging file, the image stays untouched and the result is 0.
int CMagazineDocument::DecodeTile(const CMagTileRef* tile, COrvoImage* image) {
  if (!tile || !image || !m_pDecoder || m_tilePictures.GetCount() == 0) return 0;
  CMagJp2Picture* picture = FindTilePicture(tile->m_nPictureId);
  if (!picture || !picture->m_pszStagingPath) return 0;
  tagJp2Rect rect;
  // Column 2, row 1 of a picture with tiles of 256 by 128 gives x from 512 to 768 and y from 128
  // to 256. Column and row are bytes and the sides 16 bits, so the products fit an int.
  rect.x0 = tile->m_nColumn * picture->m_nTileWidth;
  rect.y0 = tile->m_nRow * picture->m_nTileHeight;
  rect.x1 = rect.x0 + picture->m_nTileWidth;
  rect.y1 = rect.y0 + picture->m_nTileHeight;
  char16_t* wide = nullptr;
  int n = 0;
  if (!PalAnsiToWide(picture->m_pszStagingPath, -1, &wide, &n) || !wide) return 0;
  int exists = PalPathExists(wide);
  delete[] wide;
  if (!exists) return 0;
  tagJp2Output out;
  if (!m_pDecoder->DecodeRegion(picture->m_pszStagingPath, 0, rect, &out)) return 0;
  // CopyImageData is given no size, so the image must have the decoded size and depth before the
  // copy. A null DataAddress after Resize shows that there is no room for the pixels.
  image->Resize(out.nWidth, out.nHeight, 24);
  if (!image->DataAddress()) {
    FreeJp2Output(&out);
    return 0;
  }
  image->CopyImageData(out.pData);
  FreeJp2Output(&out);
  return 1;
}
