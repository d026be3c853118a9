// The skin document's cursors and readers and the skin base's image cache.
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_document.h"

#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "platform/pal.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/ui_files.h"
#include "ui/framework/ui_metrics.h"

namespace {

// A null string counts as length 0, so Dup can take null without a check of its own.
int Len(const char16_t* s) {
  int n = 0;
  while (s && s[n]) ++n;
  return n;
}

// Two nulls are equal and a null differs from any string, even an empty one.
bool Equal(const char16_t* a, const char16_t* b) {
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  // The loop stops at the first difference or at the end of a, so this last comparison also
  // settles prefixes: "ab" against "abc" ends with the terminator against 'c' and gives false.
  return *a == *b;
}

// Null is copied as an empty string, so a null result means that the allocation failed. The caller
// owns the copy and frees it with delete[].
char16_t* Dup(const char16_t* s) {
  int n = Len(s);
  char16_t* p = new (std::nothrow) char16_t[n + 1];
  if (!p) return nullptr;
  for (int i = 0; i <= n; ++i) p[i] = s ? s[i] : 0;
  return p;
}

// 8-bit names are plain ASCII section and key names; anything else is widened byte by byte.
void Widen(const char* in, char16_t* out, int capacity) {
  int i = 0;
  // The cast keeps bytes above 0x7F from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
  // Longer names are cut to capacity - 1 characters, and a null input gives an empty string.
  for (; in && in[i] && i < capacity - 1; ++i) out[i] = static_cast<unsigned char>(in[i]);
  out[i] = 0;
}

}  // namespace

int UiParseInt(const char16_t* s) {
  if (!s) return 0;
  while (*s == u' ' || *s == u'\t' || *s == u'\r' || *s == u'\n') ++s;
  bool negative = false;
  if (*s == u'-' || *s == u'+') negative = (*s++ == u'-');
  long long v = 0;
  while (*s >= u'0' && *s <= u'9') {
    v = v * 10 + (*s++ - u'0');
    // Holding the value at INT_MAX + 1 keeps a long run of digits from overflowing, yet leaves
    // room for INT_MIN: "-2147483648" stops at 2147483648 and negates exactly, while the same
    // digits without the sign are clamped to INT_MAX below.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

uint32_t UiParseHex(const char16_t* s) {
  if (!s) return 0;
  if (s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) s += 2;
  uint32_t v = 0;
  for (;; ++s) {
    int d;
    if (*s >= u'0' && *s <= u'9') d = *s - u'0';
    else if (*s >= u'a' && *s <= u'f') d = *s - u'a' + 10;
    else if (*s >= u'A' && *s <= u'F') d = *s - u'A' + 10;
    else break;
    // Each digit pushes the value up by four bits, so with more than eight digits the last eight
    // remain: "123456789" gives 0x23456789. Text without a leading hex digit gives 0.
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return v;
}

// Parts are joined as they stand, with no separator put between them, and null parts are skipped.
// The buffer out may be the same as a, because each character of a is then written onto itself and
// the terminator comes last; it must not be the same as b or c.
int UiJoinPath(char16_t* out, int capacity, const char16_t* a, const char16_t* b, const char16_t* c) {
  int n = 0;
  for (const char16_t* part : {a, b, c}) {
    for (int i = 0; part && part[i]; ++i) {
      // One place is kept for the terminator: a capacity of 4 takes three characters and the
      // fourth fails the join. Out is then emptied, so that no cut path is left to be used by
      // mistake.
      if (n >= capacity - 1) {
        if (capacity > 0) out[0] = 0;
        return 0;
      }
      out[n++] = part[i];
    }
  }
  if (capacity > 0) out[n] = 0;
  return 1;
}

int UiIsContainedSkinPath(const char16_t* path) {
  if (!path || path[0] != u'\\') return 0;
  const char16_t* p = path + 1;
  while (true) {
    const char16_t* start = p;
    while (*p && *p != u'\\') {
      if (*p == u':' || *p == u'/') return 0;
      ++p;
    }
    int n = static_cast<int>(p - start);
    // An empty component comes from a doubled backslash, a trailing one or a path that is just a
    // backslash. In "\a\..\b" the component "a" passes and ".." ends the check with 0.
    if (n == 0) return 0;
    if (n == 1 && start[0] == u'.') return 0;
    if (n == 2 && start[0] == u'.' && start[1] == u'.') return 0;
    if (!*p) return 1;
    ++p;
  }
}

// ---- CSkinDocument --------------------------------------------------------------------------------

CSkinDocument::CSkinDocument(int screenHeight)
    : m_pSection(nullptr), m_pElement(nullptr), m_nScreenHeight(screenHeight) {}

CSkinDocument::~CSkinDocument() {}

// A path that is not found leaves both cursors where they were. On success the element cursor
// moves to the section itself, so keys directly below the section can be read without
// SelectElement.
int CSkinDocument::SelectSection(const char16_t* path) {
  CXmlElement* root = GetRoot();
  CXmlElement* e = (root && path && path[0]) ? root->FindChild(path) : nullptr;
  if (!e) return 0;
  m_pSection = e;
  m_pElement = e;
  return 1;
}

int CSkinDocument::SelectElement(const char16_t* path) {
  // With no section selected yet, the root becomes the section and stays so for later calls.
  if (!m_pSection) m_pSection = GetRoot();
  CXmlElement* e = (m_pSection && path && path[0]) ? m_pSection->FindChild(path) : nullptr;
  // Unlike a failed SelectSection, a failed lookup clears the element cursor: the readers then
  // return 0 instead of reading values from the element selected before.
  m_pElement = e;
  return e ? 1 : 0;
}

// An absent key and an empty one both give null here, which is why the readers return 0 for either
// and leave the caller's default value in place.
const char16_t* CSkinDocument::KeyText(const char16_t* key) {
  if (!m_pElement || !key || !key[0]) return nullptr;
  CXmlElement* e = m_pElement->FindChild(key);
  const char16_t* text = e ? e->GetText() : nullptr;
  return (text && text[0]) ? text : nullptr;
}

int CSkinDocument::GetInt(const char16_t* key, int* out) {
  const char16_t* text = KeyText(key);
  if (!text) return 0;
  int v = UiParseInt(text);
  // With a screen height of 800, "-50" becomes 750. The rule holds for every key read through
  // here, horizontal ones included, and a value below minus the screen height stays negative.
  if (v < 0) v = m_nScreenHeight + v;
  // A null out is allowed; the result then just tells whether the key has text.
  if (out) *out = v;
  return 1;
}

int CSkinDocument::GetString(const char16_t* key, char16_t* out, int capacity) {
  const char16_t* text = KeyText(key);
  if (!text || !out || capacity <= 0) return 0;
  int i = 0;
  for (; text[i] && i < capacity - 1; ++i) out[i] = text[i];
  out[i] = 0;
  return 1;
}

int CSkinDocument::GetColor(const char16_t* key, uint32_t* out) {
  char16_t buffer[SKIN_TEXT_MAX];
  if (!GetString(key, buffer, SKIN_TEXT_MAX)) return 0;
  // The number is parsed here and not through GetInt, so a negative value is not measured from the
  // screen height: "-1" becomes 0xFFFFFFFF. Decimal text is clamped at 2147483647, while the "#"
  // form reaches all 32 bits.
  uint32_t v = buffer[0] == u'#' ? UiParseHex(buffer + 1) : static_cast<uint32_t>(UiParseInt(buffer));
  if (out) *out = v;
  return 1;
}

// The narrow-character forms widen the name and forward it. A null name becomes an empty one,
// which the wide forms refuse with 0.
int CSkinDocument::SelectSectionA(const char* path) {
  char16_t w[SKIN_PATH_MAX];
  Widen(path, w, SKIN_PATH_MAX);
  return SelectSection(w);
}

int CSkinDocument::SelectElementA(const char* path) {
  char16_t w[SKIN_PATH_MAX];
  Widen(path, w, SKIN_PATH_MAX);
  return SelectElement(w);
}

int CSkinDocument::GetIntA(const char* key, int* out) {
  char16_t w[SKIN_PATH_MAX];
  Widen(key, w, SKIN_PATH_MAX);
  return GetInt(w, out);
}


// ---- CSkinBase ------------------------------------------------------------------------------------

CSkinBase::CSkinBase(CAppFrame* frame)
    : m_nFolderLength(0), m_szFolder{}, m_pDocument(nullptr), m_pFrame(frame), m_szSkinsRoot{}, m_nRootLength(0),
      m_nCurrent(-1) {
  UiInitPtrArray(m_arrImages, 5);
  UiInitPtrArray(m_arrSkins, 5);
}

// The images are deleted with the cache, so pointers obtained from LoadImage must not be used
// after this object is gone.
CSkinBase::~CSkinBase() {
  ClearImages();
  FreeSkinList(m_arrSkins);
  delete m_pDocument;
  m_pDocument = nullptr;
}

// The list owns its entries; it is emptied after they are deleted and can be filled again.
void CSkinBase::FreeSkinList(CPtrArray& list) {
  for (int i = 0; i < list.m_nCount; ++i) delete static_cast<tagSkinEntry*>(list.m_ppData[i]);
  list.RemoveAll();
}

int CSkinBase::ScreenHeight() const {
  // A frame height of 0 counts as not known yet, and the general metrics are used instead.
  if (m_pFrame && m_pFrame->GetScreenHeight()) return m_pFrame->GetScreenHeight();
  return UiMetrics().m_nScreenHeight;
}

// Without a document these forwarders return 0 and leave the output untouched, just as for a
// missing key.
int CSkinBase::SelectSection(const char16_t* p) { return m_pDocument ? m_pDocument->SelectSection(p) : 0; }
int CSkinBase::SelectElement(const char16_t* p) { return m_pDocument ? m_pDocument->SelectElement(p) : 0; }
int CSkinBase::GetInt(const char16_t* k, int* o) { return m_pDocument ? m_pDocument->GetInt(k, o) : 0; }
int CSkinBase::GetString(const char16_t* k, char16_t* o, int c) { return m_pDocument ? m_pDocument->GetString(k, o, c) : 0; }
int CSkinBase::GetColor(const char16_t* k, uint32_t* o) { return m_pDocument ? m_pDocument->GetColor(k, o) : 0; }
int CSkinBase::SelectSectionA(const char* p) { return m_pDocument ? m_pDocument->SelectSectionA(p) : 0; }
int CSkinBase::SelectElementA(const char* p) { return m_pDocument ? m_pDocument->SelectElementA(p) : 0; }
int CSkinBase::GetIntA(const char* k, int* o) { return m_pDocument ? m_pDocument->GetIntA(k, o) : 0; }


// Out is also the work buffer for the candidates, so after a result of 0 it may hold a path that
// does not exist.
int CSkinBase::LocateImageFile(const char16_t* path, char16_t* out, int capacity) const {
  if (!UiIsContainedSkinPath(path)) return 0;
  // The check above guarantees a leading backslash on the path, so folder and path join without a
  // separator.
  if (m_nFolderLength > 0 && UiJoinPath(out, capacity, m_szFolder, path) && UiPathExists(out))
    return 1;
  // The fallback is skipped when skin 0 is the current skin.
  if (m_nCurrent != 0 && m_arrSkins.m_nCount > 0) {
    tagSkinEntry* skin0 = static_cast<tagSkinEntry*>(m_arrSkins.m_ppData[0]);
    if (skin0 && skin0->Path.m_pText &&
        UiJoinPath(out, capacity, m_szSkinsRoot, u"\\", skin0->Path.m_pText)) {
      char16_t folder[SKIN_PATH_MAX];
      // The skin's folder moves to its own buffer before out receives the full path: root "\S",
      // skin path "A" and image "\b.png" give "\S\A", then "\S\A\b.png".
      UiJoinPath(folder, SKIN_PATH_MAX, out, nullptr);
      if (UiJoinPath(out, capacity, folder, path) && UiPathExists(out)) return 1;
    }
  }
  return 0;
}

// ---- decoded pictures kept between runs -------------------------------------------------------
// A large skin picture (a full-screen background, say) is kept decoded in the data folder, as the
// image's own planes, under a name made of a digest of the picture file: the next start reads the
// planes back instead of inflating and converting the picture again. Nothing but the file's bytes
// picks the entry, so a changed picture simply gets an entry of its own.

namespace {

// Written to the file as it lies in memory, followed by the colour plane and then the alpha plane.
// The fields up to adler identify the source picture; the rest describe the planes.
struct tagPictureHeader {
  char magic[8];
  uint64_t sourceBytes;
  uint32_t crc, adler;
  int32_t width, height, pixBits, alpha;
  uint64_t dataBytes, alphaBytes;
};
// An entry with another magic is refused and the picture decoded, so a change to the header or the
// plane layout needs a new value here.
const char kPictureMagic[8] = {'L', 'C', 'T', 'P', 'I', 'C', '1', 0};

// The pixel count a PNG file's header names, 0 for any other file.
int64_t PngPixels(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The 24 bytes are the 8-byte signature, the chunk's length and type at 8 and 12, and the
  // big-endian width and height at 16 and 20.
  if (size < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return 0;
  auto be = [](const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (p[2] << 8) | p[3];
  };
  // The product is taken in 64 bits; in 32 bits a picture of 65536 by 65536 would come out as 0
  // pixels.
  return static_cast<int64_t>(be(data + 16)) * be(data + 20);
}

// The entry's path and the header it must carry for the picture file's bytes.
bool PictureEntry(const uint8_t* data, size_t size, char16_t* path, int capacity, tagPictureHeader* header) {
  char16_t folder[SKIN_PATH_MAX];
  if (!UiGetDataFolder(folder, SKIN_PATH_MAX)) return false;
  // The whole header goes to disk, so fields not set here must start at zero; KeepPicture fills in
  // the geometry and plane sizes later.
  std::memset(header, 0, sizeof(*header));
  std::memcpy(header->magic, kPictureMagic, sizeof(kPictureMagic));
  header->sourceBytes = size;
  header->crc = static_cast<uint32_t>(crc32_z(crc32(0L, Z_NULL, 0), data, size));
  header->adler = static_cast<uint32_t>(adler32_z(adler32(0L, Z_NULL, 0), data, size));
  char name[64];
  // Two checksums and the byte count form the name, such as "\1a2b3c4d5e6f7081-1000000.pic".
  // LoadKeptPicture compares the same three values again with those inside the entry.
  std::snprintf(name, sizeof(name), "\\%08x%08x-%llu.pic", header->crc, header->adler,
                static_cast<unsigned long long>(size));
  char16_t wide[64];
  int i = 0;
  for (; name[i] && i < 63; ++i) wide[i] = static_cast<unsigned char>(name[i]);
  wide[i] = 0;
  return UiJoinPath(path, capacity, folder, u"\\Pictures", wide) != 0;
}

uint64_t PlaneBytes(const COrvoImage* image) {
  return static_cast<uint64_t>(image->GetScanLineLength()) * static_cast<uint64_t>(image->Height());
}
// The alpha plane counts only when the image is marked as transparent and has one; KeepPicture
// derives the header's alpha flag from a nonzero result.
uint64_t AlphaBytes(const COrvoImage* image) {
  return image->IsTrans() && image->AlphaDataAddress()
             ? static_cast<uint64_t>(image->GetAlphaScanLineLength()) * static_cast<uint64_t>(image->AlphaHeight())
             : 0;
}

// Reads the entry's planes into the image; false (the image left for decoding) when there is no
// entry or it does not match.
bool LoadKeptPicture(const char16_t* path, const tagPictureHeader& want, COrvoImage* image) {
  const int64_t size = PalPathExists(path) ? PalGetFileSize(path) : 0;
  if (size < static_cast<int64_t>(sizeof(tagPictureHeader))) return false;
  PalFile* file = PalOpenFile(path, 0, 0);
  if (!file) return false;
  tagPictureHeader got;
  // All of this is checked before the image is touched. The exact file size refuses a cut entry,
  // the pixel format must be that of the target image, and each plane must stay below 2^31 - 1
  // bytes because the read takes its count as an int.
  bool ok = PalReadFileAt(file, 0, &got, sizeof(got)) == static_cast<int>(sizeof(got)) &&
            std::memcmp(got.magic, want.magic, sizeof(got.magic)) == 0 && got.sourceBytes == want.sourceBytes &&
            got.crc == want.crc && got.adler == want.adler && got.pixBits == image->PixBits() && got.width > 0 &&
            got.height > 0 && static_cast<int64_t>(sizeof(got) + got.dataBytes + got.alphaBytes) == size &&
            got.dataBytes < 0x7FFFFFFF && got.alphaBytes < 0x7FFFFFFF;
  if (ok) {
    image->Resize(got.width, got.height, got.pixBits);
    // The resized plane must have exactly the size the header names, otherwise the read could run
    // past the buffer.
    ok = image->DataAddress() && PlaneBytes(image) == got.dataBytes &&
         PalReadFileAt(file, sizeof(got), image->DataAddress(), static_cast<int>(got.dataBytes)) ==
             static_cast<int>(got.dataBytes);
  }
  if (ok && got.alpha) {
    image->ResizeAlpha(got.width, got.height);
    // Must come before AlphaBytes, which returns 0 for an image not marked as transparent.
    image->SetTrans(1);
    ok = image->AlphaDataAddress() && AlphaBytes(image) == got.alphaBytes &&
         PalReadFileAt(file, static_cast<int64_t>(sizeof(got) + got.dataBytes), image->AlphaDataAddress(),
                       static_cast<int>(got.alphaBytes)) == static_cast<int>(got.alphaBytes);
  } else if (ok) {
    image->SetTrans(0);
  }
  PalCloseFile(file);
  if (!ok) {
    // Left empty, as a failed decoding leaves it, for the picture to be decoded instead.
    image->Resize(0, 0, image->PixBits());
    image->ResizeAlpha(0, 0);
    image->SetTrans(0);
  }
  return ok;
}

// Writes the decoded image as the entry (under a temporary name first, so that a reader never
// sees half an entry).
void KeepPicture(const char16_t* path, tagPictureHeader header, const COrvoImage* image) {
  header.width = image->Width();
  header.height = image->Height();
  header.pixBits = image->PixBits();
  header.dataBytes = PlaneBytes(image);
  header.alphaBytes = AlphaBytes(image);
  header.alpha = header.alphaBytes ? 1 : 0;
  // Planes above 64 MiB together are not kept. At 24 bits a pixel, 4000 by 4000 takes about 48
  // million bytes and is kept; 5000 by 5000 takes about 75 million and is decoded at each load.
  if (!image->DataAddress() || header.dataBytes + header.alphaBytes > (64u << 20)) return;
  std::vector<uint8_t> bytes(sizeof(header) + header.dataBytes + header.alphaBytes);
  std::memcpy(bytes.data(), &header, sizeof(header));
  std::memcpy(bytes.data() + sizeof(header), image->DataAddress(), header.dataBytes);
  if (header.alphaBytes)
    std::memcpy(bytes.data() + sizeof(header) + header.dataBytes, image->AlphaDataAddress(), header.alphaBytes);
  char16_t folder[SKIN_PATH_MAX], temporary[SKIN_PATH_MAX];
  // Joins in place, which UiJoinPath allows for its first part.
  if (!UiGetDataFolder(folder, SKIN_PATH_MAX) || !UiJoinPath(folder, SKIN_PATH_MAX, folder, u"\\Pictures")) return;
  if (!UiIsFolder(folder)) UiCreateFolder(folder);
  if (!UiJoinPath(temporary, SKIN_PATH_MAX, path, u".new")) return;
  // The entry gets its final name after a complete write. If either step fails the temporary file
  // is removed and nothing is reported, since the caller already has the decoded image.
  if (UiWriteNewFile(temporary, bytes.data(), bytes.size()) && UiRenamePath(temporary, path)) return;
  UiDeleteFile(temporary);
}

}  // namespace

void CSkinBase::DecodeInto(tagSkinImage* entry, const char16_t* file, int rescale) {
  COrvoImage* image = entry->image;
  // The file is read through the platform layer (device paths, containment) and decoded from memory,
  // or a large picture's planes read back from where an earlier run kept them.
  uint8_t* data = nullptr;
  int64_t size = UiReadWholeFile(file, &data, 16 * 1024 * 1024);
  int decoded = 0;
  if (size > 0) {
    char16_t kept[SKIN_PATH_MAX];
    tagPictureHeader header;
    // Kept and header are filled in only when keep is true, so both uses below depend on it.
    const bool keep = PngPixels(data, static_cast<size_t>(size)) >= COrvoImage::kMappingThreshold &&
                      PictureEntry(data, static_cast<size_t>(size), kept, SKIN_PATH_MAX, &header);
    if (keep && LoadKeptPicture(kept, header, image)) {
      decoded = 1;
    } else {
      decoded = COrvoImage::LoadAImageFromMemory(data, static_cast<size_t>(size), image);
      // The picture is kept before any flip, mirror or stretch, so one entry serves every variant
      // of the same file. Moving this below those steps would apply them twice on the next load.
      if (decoded && keep) KeepPicture(kept, header, image);
    }
  }
  delete[] data;
  if (!decoded) return;
  COrvoGfxEngine* engine = m_pFrame ? m_pFrame->GetEngine() : nullptr;
  if (!engine) return;
  // Flip wins when both flags are set: flags of 3 flip the image without mirroring it.
  if (entry->flags & EImage_Flip) engine->FlipImage(image);
  else if (entry->flags & EImage_Mirror) engine->MirroImage(image);
  // A nonzero cy is enough to scale, while cx alone needs EImage_Scale: cx 100 with cy 0 and no
  // flags keeps the picture's size.
  bool scale = rescale ? (((entry->flags & EImage_Scale) && (entry->cx || entry->cy)) || entry->cy != 0)
                       : (((entry->flags & EImage_Scale) && entry->cx != 0) || entry->cy != 0);
  if (scale) {
    // A zero side takes the picture's own size, not a proportional one: a 200 by 80 picture with
    // cx 100 and cy 0 becomes 100 by 80.
    int cx = entry->cx ? entry->cx : image->Width();
    int cy = entry->cy ? entry->cy : image->Height();
    if (cx > 0 && cy > 0) engine->StretchImage(image, SSIZE(cx, cy));
    // The resolved size is stored, so ReloadImages stretches a replacement picture to these
    // dimensions even when its own differ.
    entry->cx = cx;
    entry->cy = cy;
  }
}

// The returned image belongs to the cache: callers share it and must not delete it.
COrvoImage* CSkinBase::LoadImage(const char16_t* path, int flags, int cx, int cy) {
  if (!path) return nullptr;
  int found = FindImage(path, flags, cx, cy);
  if (found >= 0) return static_cast<tagSkinImage*>(m_arrImages.m_ppData[found])->image;
  tagSkinImage* entry = new (std::nothrow) tagSkinImage{nullptr, nullptr, flags, cx, cy};
  if (!entry) return nullptr;
  entry->image = COrvoImage::CreateImage(0, 0, 24);
  entry->path = Dup(path);
  if (!entry->image || !entry->path) {
    COrvoImage::DeleteAImage(entry->image);
    delete[] entry->path;
    delete entry;
    return nullptr;
  }
  char16_t file[SKIN_PATH_MAX];
  // A missing or undecodable file is no failure here: the empty image is cached and returned, and
  // a later ReloadImages can fill it under the same pointer.
  if (LocateImageFile(path, file, SKIN_PATH_MAX)) DecodeInto(entry, file, 0);
  int before = m_arrImages.m_nCount;
  // New entries go to the front and shift the others by one, so an index from FindImage or
  // FindImageEntry holds only until the next insertion.
  m_arrImages.InsertAt(entry, 0);
  // An unchanged count means that the array did not take the entry, which must then be freed here
  // because nothing else refers to it.
  if (m_arrImages.m_nCount == before) {
    COrvoImage::DeleteAImage(entry->image);
    delete[] entry->path;
    delete entry;
    return nullptr;
  }
  return entry->image;
}

COrvoImage* CSkinBase::GetImageVariant(COrvoImage* image, int flags, int cx, int cy) {
  if (!image) return nullptr;
  int i = FindImageEntry(image);
  // An image from outside the cache has no known path to load a variant from, so it is returned as
  // it is, without the flags or size.
  if (i < 0) return image;
  return LoadImage(static_cast<tagSkinImage*>(m_arrImages.m_ppData[i])->path, flags, cx, cy);
}

int CSkinBase::FindImage(const char16_t* path, int flags, int cx, int cy) const {
  for (int i = 0; i < m_arrImages.m_nCount; ++i) {
    const tagSkinImage* e = static_cast<const tagSkinImage*>(m_arrImages.m_ppData[i]);
    // Path, flags and both sizes must all match, so the same file with other flags is a separate
    // image. The path comparison is case-sensitive.
    if (e && e->flags == flags && e->cx == cx && e->cy == cy && Equal(e->path, path)) return i;
  }
  return -1;
}

int CSkinBase::FindImageEntry(const COrvoImage* image) const {
  for (int i = 0; i < m_arrImages.m_nCount; ++i) {
    const tagSkinImage* e = static_cast<const tagSkinImage*>(m_arrImages.m_ppData[i]);
    if (e && e->image == image) return i;
  }
  return -1;
}

void CSkinBase::ReloadImages() {
  for (int i = 0; i < m_arrImages.m_nCount; ++i) {
    tagSkinImage* e = static_cast<tagSkinImage*>(m_arrImages.m_ppData[i]);
    char16_t file[SKIN_PATH_MAX];
    // When the file is not found in the new skin, the image keeps its former picture.
    if (e && LocateImageFile(e->path, file, SKIN_PATH_MAX)) DecodeInto(e, file, 1);
  }
}

// Every pointer handed out by LoadImage becomes invalid here, so holders must drop theirs first;
// ReloadImages is the way to change pictures while they are in use.
void CSkinBase::ClearImages() {
  for (int i = 0; i < m_arrImages.m_nCount; ++i) {
    tagSkinImage* e = static_cast<tagSkinImage*>(m_arrImages.m_ppData[i]);
    if (!e) continue;
    COrvoImage::DeleteAImage(e->image);
    delete[] e->path;
    delete e;
  }
  m_arrImages.RemoveAll();
}
