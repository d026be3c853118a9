// Off-screen images: buffer placement (heap below the mapping threshold, anonymous page mapping from it
// on), resizing, raw copies, and decoding of picture files through the host imaging service into 16-bit
// RGB565 or 24-bit pixels with an optional alpha plane.
#include <cstdlib>
#include <cstring>
#include <new>

#include "gfx/orvo_image.h"
#include "gfx/pixel_math.h"
#include "host/imaging.h"
#include "host/page_mapping.h"

using glintor::Padded;

// Shared by all images and held only while at least one exists: the first constructor acquires it
// and the last destructor releases it. The decoding functions never acquire it themselves. They
// give up when it is null, so an image has to be alive before even GetImageInfo can answer.
void* COrvoImage::m_pImageFactory = nullptr;
int COrvoImage::m_nInstanceCount = 0;

// Depths other than 16 are kept as 24: every reader of the pixels takes them so.
static int NormalDepth(int bitsPerPixel) { return bitsPerPixel == 16 ? 16 : 24; }

// Works in 64 bits because the product can pass 32: 40000 x 40000 at 3 bytes is at least
// 4,800,000,000. A zero or negative side gives 0, which AllocBuffer turns into a null buffer.
static uint64_t PaddedBytes(int width, int height, int bytesPerPixel) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<uint64_t>(Padded(width)) * static_cast<uint64_t>(bytesPerPixel) * static_cast<uint64_t>(height);
}

// Largest buffer an image may hold; sizes beyond it leave the buffer null.
static constexpr uint64_t kMaxBufferBytes = 256u * 1024u * 1024u;

COrvoImage::COrvoImage()
    : m_nPixBits(0),
      m_pData(nullptr),
      m_hDataMapping(nullptr),
      m_pAlphaData(nullptr),
      m_hAlphaMapping(nullptr),
      m_hBitmap(nullptr),
      m_hBitmapDC(nullptr),
      m_nWidth(0),
      m_nHeight(0),
      m_nAlphaWidth(0),
      m_nAlphaHeight(0),
      m_bTrans(0) {
  if (m_nInstanceCount == 0) m_pImageFactory = host::AcquireImagingService();
  ++m_nInstanceCount;
}

COrvoImage::~COrvoImage() {
  FreeData();
  FreeAlpha();
  // The count drops first, so only the last image releases the service; the next image created
  // after that acquires it anew.
  if (--m_nInstanceCount == 0) {
    if (m_pImageFactory != nullptr) host::ReleaseImagingService(m_pImageFactory);
    m_pImageFactory = nullptr;
  }
}

// The placement count is separate from the byte size because callers measure differently:
// CreateImage and LoadDecoded pass the pixel count, Resize and ResizeAlpha the byte count. A
// 24-bit image can therefore sit on the heap when created and in a mapping after a resize to the
// same size. The old handle in *mapping is overwritten, so the caller must free the old buffer
// first. Heap memory comes back uninitialised.
unsigned char* COrvoImage::AllocBuffer(uint64_t bytes, uint64_t placementCount, void** mapping) {
  *mapping = nullptr;
  if (bytes == 0 || bytes > kMaxBufferBytes) return nullptr;
  if (placementCount >= static_cast<uint64_t>(kMappingThreshold)) {
    host::PageMapping* m = host::CreatePageMapping(static_cast<size_t>(bytes));
    if (m == nullptr) return nullptr;
    *mapping = m;
    return host::PageMappingAddress(m);
  }
  return new (std::nothrow) unsigned char[static_cast<size_t>(bytes)];
}

// The mapping handle alone tells how the buffer was obtained: non-null means a page mapping, null
// means new[]. Both references end up null, so a second call does nothing.
static void FreeBuffer(unsigned char*& data, void*& mapping) {
  if (mapping != nullptr) {
    host::ClosePageMapping(static_cast<host::PageMapping*>(mapping));
    mapping = nullptr;
    data = nullptr;
  } else {
    delete[] data;
    data = nullptr;
  }
}

void COrvoImage::FreeData() { FreeBuffer(m_pData, m_hDataMapping); }
void COrvoImage::FreeAlpha() { FreeBuffer(m_pAlphaData, m_hAlphaMapping); }

// Returns null only when the object itself can't be allocated. With a zero or negative side, or
// when the buffer is refused, the image still comes back with m_pData null, so callers have to
// test that field. The depth set here is the one LoadDecoded later converts to.
COrvoImage* COrvoImage::CreateImage(int width, int height, int bitsPerPixel) {
  COrvoImage* image = new (std::nothrow) COrvoImage();
  if (image == nullptr) return nullptr;
  image->m_nWidth = width;
  image->m_nHeight = height;
  image->m_nPixBits = NormalDepth(bitsPerPixel);
  if (width != 0 && height != 0) {
    // The sign test comes before the cast, since a negative width would turn into a huge unsigned
    // count.
    const uint64_t pixels = width > 0 && height > 0 ? static_cast<uint64_t>(width) * height : 0;
    image->m_pData = AllocBuffer(PaddedBytes(width, height, image->m_nPixBits / 8), pixels, &image->m_hDataMapping);
  }
  return image;
}

void COrvoImage::DeleteAImage(COrvoImage* image) { delete image; }

// Bytes from one row to the next, padding included; stepping by the plain width would skew every
// row after the first whenever the width needs padding.
int COrvoImage::GetScanLineLength() const { return Padded(m_nWidth) * (m_nPixBits / 8); }

int COrvoImage::GetAlphaScanLineLength() const { return Padded(m_nAlphaWidth); }

bool COrvoImage::HasUsableAlpha() const {
  if (!m_bTrans || m_pAlphaData == nullptr || m_nWidth <= 0 || m_nHeight <= 0) return false;
  // Compares total padded bytes, not the shapes, so a plane larger than the image also passes.
  return PaddedBytes(m_nAlphaWidth, m_nAlphaHeight, 1) >= PaddedBytes(m_nWidth, m_nHeight, 1);
}

// Neither keeps nor scales the old pixels, and leaves the alpha plane and m_bTrans alone. The size
// and depth are stored before allocating, so after a failed allocation they describe the new size
// while m_pData is null.
void COrvoImage::Resize(int width, int height, int bitsPerPixel) {
  const int depth = NormalDepth(bitsPerPixel);
  const uint64_t bytes = PaddedBytes(width, height, depth / 8);
  m_nWidth = width;
  m_nHeight = height;
  m_nPixBits = depth;
  // A mapping of exactly the new size is kept: its content is as undefined as a new one's, and the
  // page faults of a fresh mapping are the larger part of resizing a big picture again and again.
  if (m_hDataMapping != nullptr && bytes >= static_cast<uint64_t>(kMappingThreshold) &&
      host::PageMappingSize(static_cast<host::PageMapping*>(m_hDataMapping)) == bytes) {
    return;
  }
  // Must come before AllocBuffer, which clears the mapping handle and would leak the old mapping.
  FreeData();
  m_pData = AllocBuffer(bytes, bytes, &m_hDataMapping);
}

void COrvoImage::Resize(const SSIZE& size, int bitsPerPixel) { Resize(size.cx, size.cy, bitsPerPixel); }

// Does not touch m_bTrans: HasUsableAlpha stays false until that flag is set as well.
void COrvoImage::ResizeAlpha(int width, int height) {
  FreeAlpha();
  m_nAlphaWidth = width;
  m_nAlphaHeight = height;
  const uint64_t bytes = PaddedBytes(width, height, 1);
  m_pAlphaData = AllocBuffer(bytes, bytes, &m_hAlphaMapping);
}

void COrvoImage::ResizeAlpha(const SSIZE& size) { ResizeAlpha(size.cx, size.cy); }

// No length is passed: the source must hold as many bytes as this buffer, with rows padded the
// same way and pixels in the image's depth.
void COrvoImage::CopyImageData(const unsigned char* data) {
  if (m_pData == nullptr || data == nullptr) return;
  std::memcpy(m_pData, data, static_cast<size_t>(PaddedBytes(m_nWidth, m_nHeight, m_nPixBits / 8)));
}

void COrvoImage::CopyImageAlphaData(const unsigned char* data) {
  if (m_pAlphaData == nullptr || data == nullptr) return;
  // The plane may be smaller than the image's own size; never copy past it.
  uint64_t bytes = PaddedBytes(m_nWidth, m_nHeight, 1);
  const uint64_t plane = PaddedBytes(m_nAlphaWidth, m_nAlphaHeight, 1);
  // Cuts the byte total, not each row, so the copy stays a straight run from the start of the
  // data.
  if (bytes > plane) bytes = plane;
  std::memcpy(m_pAlphaData, data, static_cast<size_t>(bytes));
}

// ---- Decoding ----

// Takes a decoded picture into the image: frees both buffers, makes an alpha plane for pictures with
// alpha, and converts the pixels to the image's depth. On failure the image keeps the picture's size but
// no pixels.
int COrvoImage::LoadDecoded(const void* decoded) {
  const host::Picture& pic = *static_cast<const host::Picture*>(decoded);
  m_nWidth = pic.width;
  m_nHeight = pic.height;
  // The old buffers go before the new ones are requested, so a failed load does not bring the
  // previous picture back.
  FreeData();
  FreeAlpha();
  m_bTrans = 0;
  const uint64_t pixels = static_cast<uint64_t>(pic.width) * pic.height;
  if (pic.hasAlpha) {
    m_pAlphaData = AllocBuffer(PaddedBytes(pic.width, pic.height, 1), pixels, &m_hAlphaMapping);
    m_nAlphaWidth = pic.width;
    m_nAlphaHeight = pic.height;
    if (m_pAlphaData != nullptr) m_bTrans = 1;
  }
  const int bpp = m_nPixBits / 8;
  m_pData = AllocBuffer(PaddedBytes(pic.width, pic.height, bpp), pixels, &m_hDataMapping);
  if (m_pData == nullptr) return 0;
  // Without its plane the picture would lose its transparency, so the load counts as failed; the
  // pixel buffer stays allocated but zeroed.
  if (pic.hasAlpha && m_pAlphaData == nullptr) {
    std::memset(m_pData, 0, static_cast<size_t>(PaddedBytes(pic.width, pic.height, bpp)));
    return 0;
  }
  // Decoded rows are tightly packed at 4 bytes a pixel, while both destination planes use padded
  // rows, hence the two different steps below.
  const int pad = Padded(pic.width);
  for (int y = 0; y < pic.height; ++y) {
    const unsigned char* s = pic.pixels + static_cast<size_t>(y) * pic.width * 4;
    unsigned char* d = m_pData + static_cast<size_t>(y) * pad * bpp;
    unsigned char* a = m_pAlphaData ? m_pAlphaData + static_cast<size_t>(y) * pad : nullptr;
    for (int x = 0; x < pic.width; ++x, s += 4) {
      if (m_nPixBits == 16) {
        // Packs 5, 6 and 5 bits, with s[0] lowest. For s = 255, 128, 255: 31 | 0x400 | 0xF800 =
        // 0xFC1F. The 0xFC mask keeps the low two bits of s[1] out of the field below.
        glintor::Store16(d + x * 2, static_cast<uint16_t>((s[0] >> 3) | ((s[1] & 0xFC) << 3) | ((s[2] >> 3) << 11)));
      } else {
        d[x * 3] = s[0];
        d[x * 3 + 1] = s[1];
        d[x * 3 + 2] = s[2];
      }
      if (a != nullptr && m_bTrans) a[x] = s[3];
    }
    // Padding entries are no picture content; keep them defined.
    std::memset(d + static_cast<size_t>(pic.width) * bpp, 0, static_cast<size_t>(pad - pic.width) * bpp);
    if (a != nullptr && m_bTrans) std::memset(a + pic.width, 0, static_cast<size_t>(pad - pic.width));
  }
  return 1;
}

// Decodes frame 0. When decoding fails, LoadDecoded is never reached and the image keeps its old
// content.
int COrvoImage::LoadAImageFromMemory(const unsigned char* data, size_t size, COrvoImage* image) {
  if (data == nullptr || image == nullptr || m_pImageFactory == nullptr) return 0;
  host::Picture pic;
  if (!host::DecodePicture(data, size, 0, &pic)) return 0;
  const int result = image->LoadDecoded(&pic);
  // The pixels have been converted into the image's own buffers by now, so the decoded picture can
  // go whether or not the load succeeded.
  host::FreePicture(&pic);
  return result;
}

int COrvoImage::LoadGifImageFromMemory(const unsigned char* data, size_t size, int frameIndex, COrvoImage* image) {
  if (data == nullptr || image == nullptr || frameIndex < 0 || m_pImageFactory == nullptr) return 0;
  host::Picture pic;
  if (!host::DecodePicture(data, size, frameIndex, &pic)) return 0;
  const int result = image->LoadDecoded(&pic);
  host::FreePicture(&pic);
  return result;
}

// Reports no failure: info is simply left as it was. Loop count and frame delay are written only
// if the picture carries them, so callers should preset the fields.
void COrvoImage::GetGifInfoFromMemory(const unsigned char* data, size_t size, tagGifInof& info) {
  if (data == nullptr || m_pImageFactory == nullptr) return;
  host::PictureInfo pi;
  if (!host::ReadPictureInfo(data, size, &pi)) return;
  info.nWidth = pi.width;
  info.nHeight = pi.height;
  if (pi.hasLoopCount) info.nLoopCount = pi.loopCount;
  if (pi.hasFrameDelay) info.nFrameDelay = pi.frameDelay;
  info.nFrameCount = pi.frameCount;
}

int COrvoImage::LoadAImage(const char16_t* path, COrvoImage* image) {
  if (path == nullptr || image == nullptr || m_pImageFactory == nullptr) return 0;
  size_t size = 0;
  unsigned char* data = host::ReadPictureFile(path, &size);
  if (data == nullptr) return 0;
  const int result = LoadAImageFromMemory(data, size, image);
  // The file bytes are needed only during decoding, and are released with free rather than
  // delete[].
  std::free(data);
  return result;
}

int COrvoImage::LoadGifImage(const char16_t* path, int frameIndex, COrvoImage* image) {
  if (path == nullptr || image == nullptr || frameIndex < 0 || m_pImageFactory == nullptr) return 0;
  size_t size = 0;
  unsigned char* data = host::ReadPictureFile(path, &size);
  if (data == nullptr) return 0;
  const int result = LoadGifImageFromMemory(data, size, frameIndex, image);
  std::free(data);
  return result;
}

// The unnamed third reference is never written, and on a return of 0 the others are unchanged too.
int COrvoImage::GetImageInfo(const char16_t* path, int& width, int& height, int&, int& bitsPerPixel) {
  if (path == nullptr || m_pImageFactory == nullptr) return 0;
  size_t size = 0;
  unsigned char* data = host::ReadPictureFile(path, &size);
  if (data == nullptr) return 0;
  host::PictureInfo pi;
  const bool ok = host::ReadPictureInfo(data, size, &pi);
  std::free(data);
  if (!ok) return 0;
  width = pi.width;
  height = pi.height;
  // Describes the file, not a loaded image: that one holds 16 or 24 bits per pixel, with alpha in
  // its own plane.
  bitsPerPixel = pi.hasAlpha ? 32 : 24;
  return 1;
}

void COrvoImage::GetGifInfo(const char16_t* path, tagGifInof& info) {
  if (path == nullptr || m_pImageFactory == nullptr) return;
  size_t size = 0;
  unsigned char* data = host::ReadPictureFile(path, &size);
  if (data == nullptr) return;
  GetGifInfoFromMemory(data, size, info);
  std::free(data);
}
