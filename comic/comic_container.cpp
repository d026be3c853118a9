// The comic container reader. Offsets from the file are checked in 64 bits against the block that
// holds them, so a hostile header can neither wrap an addition nor read past a block.
#include "comic/comic_container.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "comic/comic_observer.h"
#include "host/paths.h"

namespace {

// Splits a comic file into four length-prefixed blocks and decodes the tables inside them, with
// all numbers little-endian. Parse must succeed first: it copies the blocks, notes where the page
// data begins and reads the book header from block 2. GetPageRange then looks pages up in the
// index in block 1, and ReadPage uses it to load one record from the file. The remaining readers
// decode block 3, whose layout depends on GetClass, and they test a range with Fits before they
// read from it. Block 0 holds the settings.
int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

CComicContainer::CComicContainer(host::Window* window, IComicEngineObserver* observer)
    : m_hWnd(window), m_pObserver(observer), m_pBlock{}, m_nBlockLength{}, m_nBase(0), m_nVersion(0), m_nMinor(0),
      m_nPageCount(0), m_nAreaW(0), m_nAreaH(0), m_nLayoutW(0), m_nLayoutH(0), m_bLayout(0) {}

CComicContainer::~CComicContainer() { Release(); }

void CComicContainer::Release() {
  for (int i = 0; i < 4; ++i) {
    delete[] m_pBlock[i];
    m_pBlock[i] = nullptr;
    m_nBlockLength[i] = 0;
  }
}

// Offsets come in as 64-bit values so that the sum cannot wrap. A block that was not loaded fits
// nothing, which makes the readers fail cleanly before Parse.
int CComicContainer::Fits(int block, int64_t offset, int64_t size) const {
  return m_pBlock[block] && offset >= 0 && size >= 0 && offset + size <= m_nBlockLength[block];
}
// This reader and the three below do not check the range themselves, so the caller must have
// passed the same bytes to Fits.
unsigned CComicContainer::U8(int b, int o) const { return m_pBlock[b][o]; }
unsigned CComicContainer::U16(int b, int o) const { return m_pBlock[b][o] | (m_pBlock[b][o + 1] << 8); }
unsigned CComicContainer::U24(int b, int o) const { return U16(b, o) | (m_pBlock[b][o + 2] << 16); }
// The unsigned result matters: an offset with its top bit set stays a large positive number when
// widened to 64 bits, and Fits then rejects it.
uint32_t CComicContainer::U32(int b, int o) const { return static_cast<uint32_t>(ReadI32(m_pBlock[b] + o)); }

// Returns 1 with all four blocks copied, so the buffer is not needed afterwards, or 0 with none
// held and a format error reported. For a skip of 0 and block lengths 10, 8, 16 and 20, the
// position moves from 8 to 22, 34, 54 and 78, and 78 becomes the base of the page data.
int CComicContainer::Parse(const uint8_t* buffer, int length) {
  Release();
  m_nVersion = m_nMinor = m_nPageCount = 0;
  m_bLayout = 0;
  auto fail = [this]() {
    Release();
    if (m_pObserver) m_pObserver->OnEngineError(EComicError_Format);
    return 0;
  };
  if (!buffer || length < 8) return fail();
  if (ReadI32(buffer) <= 0) return fail();
  const int64_t skip = ReadI32(buffer + 4);
  int64_t pos = 8 + skip;
  if (skip + 4 <= 0 || pos >= length) return fail();
  for (int b = 0; b < 4; ++b) {
    if (pos + 4 > length) return fail();
    const int64_t len = ReadI32(buffer + pos);
    // An empty block is refused, and so is one that ends exactly at the end of the buffer: at
    // least one byte has to follow each block.
    if (len < 1 || pos + 4 + len >= length) return fail();
    uint8_t* copy = new (std::nothrow) uint8_t[static_cast<size_t>(len)];
    if (!copy) return fail();
    std::memcpy(copy, buffer + pos + 4, static_cast<size_t>(len));
    m_pBlock[b] = copy;
    m_nBlockLength[b] = static_cast<int>(len);
    pos += 4 + len;
  }
  m_nBase = static_cast<int>(pos);

  // Book header.
  if (Fits(2, 4, 2)) {
    m_nVersion = static_cast<int>(U8(2, 4));
    m_nMinor = static_cast<int>(U8(2, 5));
  }
  if (Fits(2, 12, 2)) m_nPageCount = static_cast<int16_t>(U16(2, 12));
  // The four bytes cover both 16-bit values read below. The first is the position of a record in
  // the same block whose bytes 8 to 15 hold the two sizes. Without a usable record m_bLayout stays
  // 0, and GetLayout answers with the view size.
  if (m_nVersion >= 4 && Fits(2, 44, 4)) {
    const int q = static_cast<int>(U16(2, 44));
    if (q != 0 && U16(2, 46) != 0 && Fits(2, q + 8, 8)) {
      m_bLayout = 1;
      m_nAreaW = static_cast<int16_t>(U16(2, q + 8));
      m_nAreaH = static_cast<int16_t>(U16(2, q + 10));
      m_nLayoutW = static_cast<int16_t>(U16(2, q + 12));
      m_nLayoutH = static_cast<int16_t>(U16(2, q + 14));
    }
  }
  return 1;
}

// Maps the version to the record layout used in block 3. Versions 3.0 to 3.2 still use layout 2,
// 3.3 and later 3.x use layout 3, and anything from 4 up uses layout 4.
int CComicContainer::GetClass() const {
  if (m_nVersion < 2) return 1;
  if (m_nVersion == 2 || (m_nVersion == 3 && m_nMinor < 3)) return 2;
  if (m_nVersion == 3) return 3;
  return 4;
}

void CComicContainer::GetLayout(int viewW, int viewH, int* areaW, int* areaH, int* layoutW, int* layoutH) const {
  *areaW = m_bLayout ? m_nAreaW : viewW;
  *areaH = m_bLayout ? m_nAreaH : viewH;
  *layoutW = m_bLayout ? m_nLayoutW : viewW;
  *layoutH = m_bLayout ? m_nLayoutH : viewH;
}

void CComicContainer::GetSettings(int* soundsAllowed, int* noPause) const {
  *soundsAllowed = 1;
  *noPause = 0;
  const uint8_t* s = m_pBlock[0];
  const int len = m_nBlockLength[0];
  if (!s) return;
  // Bytes 4 and 5 choose which signature and flag positions apply. A block that is too short or
  // has the wrong signature leaves the defaults set above, and the other layout is not tried.
  if (len >= 6 && s[4] == 4 && s[5] == 3) {
    if (len >= 37 && std::memcmp(s, "BS40", 4) == 0) {
      *soundsAllowed = s[34] != 0;
      *noPause = s[36] != 0;
    }
  } else if (len >= 24 && std::memcmp(s, "CS40", 4) == 0) {
    *soundsAllowed = s[21] != 0;
    *noPause = s[23] != 0;
  }
}

// Each index entry takes 8 bytes: a byte that must not be zero, the size at byte 2 and the offset
// at byte 5, both 24 bits wide. For page 3 the entry starts at 24, with its size at 26 and its
// offset at 29. The offset counts from m_nBase. Only a page above the count is reported here;
// other failures just return 0.
int CComicContainer::GetPageRange(int page, int* offset, int* size) {
  if (page > m_nPageCount) {
    if (m_pObserver) m_pObserver->OnEngineError(EComicError_Format);
    return 0;
  }
  if (page < 0 || !Fits(1, static_cast<int64_t>(page) * 8, 8)) return 0;
  const int at = page * 8;
  const unsigned entrySize = U24(1, at + 2);
  if (U8(1, at) == 0 || entrySize == 0) return 0;
  *offset = m_nBase + static_cast<int>(U24(1, at + 5));
  *size = static_cast<int>(entrySize);
  return 1;
}

// Hands the caller a new array through data and frees the one it held, so data must point to null
// or to an array from new[]. On failure both outputs keep their old values, and one error is
// reported if there is an observer. The file is opened before the index is consulted, so a missing
// file is reported as an open error even for a bad page.
int CComicContainer::ReadPage(const char16_t* path, int page, uint8_t** data, int* size) {
  std::string linuxPath;
  int fd = -1;
  if (path && host::MapPath(path, &linuxPath)) fd = ::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    if (m_pObserver) m_pObserver->OnEngineError(EComicError_Open);
    return 0;
  }
  int offset = 0, length = 0;
  if (!GetPageRange(page, &offset, &length)) {
    ::close(fd);
    // A page beyond the count was reported by the lookup; an unusable entry is reported here.
    if (page <= m_nPageCount && m_pObserver) m_pObserver->OnEngineError(EComicError_Format);
    return 0;
  }
  // A record that does not lie wholly inside the file is a malformed index, not a short buffer.
  if (static_cast<int64_t>(offset) + length > static_cast<int64_t>(st.st_size)) {
    ::close(fd);
    if (m_pObserver) m_pObserver->OnEngineError(EComicError_Format);
    return 0;
  }
  uint8_t* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(length)];
  if (!buffer) {
    ::close(fd);
    if (m_pObserver) m_pObserver->OnEngineError(EComicError_Memory);
    return 0;
  }
  size_t done = 0;
  while (done < static_cast<size_t>(length)) {
    ssize_t n = ::pread(fd, buffer + done, static_cast<size_t>(length) - done, static_cast<off_t>(offset) + done);
    // A signal can interrupt the read before any byte arrives, and that is no reason to give up.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (done != static_cast<size_t>(length)) {
    // A short read would leave the tail of the record undefined.
    delete[] buffer;
    if (m_pObserver) m_pObserver->OnEngineError(EComicError_Format);
    return 0;
  }
  // The old record is released only now, when the new one is complete.
  delete[] *data;
  *data = buffer;
  *size = length;
  return 1;
}

// Finds the page through an offset table in block 3, with 2-byte entries in layouts 1 and 2 and
// 3-byte entries in the later ones. In layout 3, page 2 has its entry at 14 + 3 * 2 = 20. Fields
// that a layout lacks stay 0 from the memset.
int CComicContainer::ReadPageDescription(int page, tagComicPageDesc* d) const {
  std::memset(d, 0, sizeof *d);
  const int cls = GetClass();
  if (page < 0) return 0;
  int64_t p = 0;
  if (cls <= 2) {
    const int64_t at = (cls == 1 ? 2 : 6) + 2 * static_cast<int64_t>(page);
    if (!Fits(3, at, 2)) return 0;
    p = U16(3, static_cast<int>(at));
  } else {
    const int64_t at = (cls == 3 ? 14 : 22) + 3 * static_cast<int64_t>(page);
    if (!Fits(3, at, 3)) return 0;
    p = U24(3, static_cast<int>(at));
  }
  // This header length is repeated in ReadFrame and ReadOverlayPosition, and the three must agree,
  // or frames and overlays are read from the wrong place.
  const int head = cls == 1 ? 7 : (cls == 4 ? 13 : 10);
  if (!Fits(3, p, head)) return 0;
  const int o = static_cast<int>(p);
  d->nOffset = o;
  d->nFlags = static_cast<int>(U8(3, o));
  d->crBackground = U8(3, o + 1) | (U8(3, o + 2) << 8) | (U8(3, o + 3) << 16);
  d->nRows = static_cast<int>(U8(3, o + 4) >> 4);
  d->nCols = static_cast<int>(U8(3, o + 4) & 15);
  d->nFrameCount = static_cast<int>(U8(3, o + 5));
  d->nOverlayCount = static_cast<int>(U8(3, o + 6));
  if (cls >= 2) {
    d->nTransition = static_cast<int>(U8(3, o + 7));
    d->nDuration = static_cast<int>(U8(3, o + 8));
  }
  if (cls >= 4) {
    d->nRepeat = static_cast<int>(U8(3, o + 10) & 15);
    d->nAnchorBase = static_cast<int>(U16(3, o + 11));
  }
  return 1;
}

// Frame records follow the page header directly, and f counts from 0. In layout 4, frame 2 of a
// page at 100 starts at 100 + 13 + 2 * 16 = 145. The description must come from
// ReadPageDescription on the same container, since its offset and frame count are used here.
int CComicContainer::ReadFrame(const tagComicPageDesc& d, int f, tagComicFrameRecord* r) const {
  std::memset(r, 0, sizeof *r);
  const int cls = GetClass();
  const int head = cls == 1 ? 7 : (cls == 4 ? 13 : 10);
  const int size = cls == 1 ? 8 : (cls == 2 ? 12 : (cls == 3 ? 14 : 16));
  if (f < 0 || f >= d.nFrameCount) return 0;
  const int64_t at = static_cast<int64_t>(d.nOffset) + head + static_cast<int64_t>(f) * size;
  if (!Fits(3, at, size)) return 0;
  const int o = static_cast<int>(at);
  r->x = static_cast<int16_t>(U16(3, o));
  r->y = static_cast<int16_t>(U16(3, o + 2));
  r->nOverlay = static_cast<int>(U8(3, o + 5));
  r->nScroll = static_cast<int>(U8(3, o + 7));
  if (cls == 1) {
    r->nEffectI = static_cast<int>(U8(3, o + 6));
  } else {
    r->nClip = static_cast<int>(U8(3, o + 8));
    r->nSoundFlags = static_cast<int>(U8(3, o + 9));
    r->nEffect = static_cast<int>(U8(3, o + 10));
    r->nParamLow = static_cast<int>(U8(3, o + 11));
  }
  if (cls >= 3) r->nRegion = static_cast<int>(U8(3, o + 12));
  if (cls >= 4) {
    r->nDelay = static_cast<int>(U8(3, o + 14));
    r->nParamHigh = static_cast<int>(U8(3, o + 15));
  }
  return 1;
}

// Overlay numbers start at 1, and their 4-byte positions come after the last frame record. In
// layout 2, overlay 2 of a page at 100 with 3 frames lies at 100 + 10 + 3 * 12 + 4 = 150.
int CComicContainer::ReadOverlayPosition(const tagComicPageDesc& d, int o, int* x, int* y) const {
  *x = *y = 0;
  if (o < 1 || o > d.nOverlayCount) return 0;
  const int cls = GetClass();
  const int head = cls == 1 ? 7 : (cls == 4 ? 13 : 10);
  const int size = cls == 1 ? 8 : (cls == 2 ? 12 : (cls == 3 ? 14 : 16));
  const int64_t at = static_cast<int64_t>(d.nOffset) + head + static_cast<int64_t>(d.nFrameCount) * size +
                     4 * static_cast<int64_t>(o - 1);
  if (!Fits(3, at, 4)) return 0;
  *x = static_cast<int16_t>(U16(3, static_cast<int>(at)));
  *y = static_cast<int16_t>(U16(3, static_cast<int>(at) + 2));
  return 1;
}

// The table's offset is stored at byte 14 of block 3, and 0 there means that the book has no
// table.
int CComicContainer::HasAnchorTable() const {
  return GetClass() >= 4 && m_nBlockLength[3] >= 14 && Fits(3, 14, 4) && U32(3, 14) != 0;
}

int CComicContainer::ReadAnchor(int entry, int* dx, int* dy, int* type) const {
  *dx = *dy = *type = 0;
  if (!HasAnchorTable() || entry < 0) return 0;
  const int64_t at = static_cast<int64_t>(U32(3, 14)) + 5 * static_cast<int64_t>(entry);
  if (!Fits(3, at, 5)) return 0;
  *dx = static_cast<int16_t>(U16(3, static_cast<int>(at)));
  *dy = static_cast<int16_t>(U16(3, static_cast<int>(at) + 2));
  *type = static_cast<int>(U8(3, static_cast<int>(at) + 4));
  return 1;
}

// Regions are numbered from 1, and each is bounded by its own offset and the next one, which is
// why 8 bytes must fit. Region 3 compares the values at table + 8 and table + 12; equal values
// mean an empty region, which counts as absent.
int CComicContainer::RegionExists(int r) const {
  if (GetClass() < 3 || r < 1 || !Fits(3, 10, 4)) return 0;
  const int64_t table = U32(3, 10);
  const int64_t at = table + 4 * static_cast<int64_t>(r - 1);
  if (!Fits(3, at, 8)) return 0;
  return U32(3, static_cast<int>(at)) < U32(3, static_cast<int>(at) + 4) ? 1 : 0;
}

// Goes through two levels: byte 18 of block 3 leads to a table of 4-byte offsets, and each of
// those leads to an entry. A zero at either level means there is none. The entry takes 19 bytes:
// flags, then twice a single byte followed by four signed 16-bit values, so 1 + 2 * (1 + 8).
int CComicContainer::ReadZoomEntry(int index, tagComicZoomEntry* e) const {
  std::memset(e, 0, sizeof *e);
  if (GetClass() < 4 || index < 0 || !Fits(3, 18, 4)) return 0;
  const int64_t table = U32(3, 18);
  if (table == 0) return 0;
  const int64_t at = table + 4 * static_cast<int64_t>(index);
  if (!Fits(3, at, 4)) return 0;
  const int64_t entry = U32(3, static_cast<int>(at));
  if (entry == 0 || !Fits(3, entry, 19)) return 0;
  const int o = static_cast<int>(entry);
  e->nFlags = static_cast<int>(U8(3, o));
  e->nT1 = static_cast<int>(U8(3, o + 1));
  for (int i = 0; i < 4; ++i) e->r1[i] = static_cast<int16_t>(U16(3, o + 2 + 2 * i));
  e->nT2 = static_cast<int>(U8(3, o + 10));
  for (int i = 0; i < 4; ++i) e->r2[i] = static_cast<int16_t>(U16(3, o + 11 + 2 * i));
  return 1;
}
