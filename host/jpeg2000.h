// The JPEG 2000 service of the host: decodes one rectangle of a JP2 picture (ISO/IEC 15444-1 file
// format, or a bare code stream) at full resolution into 24-bit pixels, blue, green, red, in rows of
// the rectangle's width rounded up to four pixels, top row first, padding zeroed. OpenJPEG does the
// decoding; its messages are kept quiet.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

// Largest rectangle handed out, in pixels (each side and the pixel count).
constexpr int kMaxJpeg2000Side = 16384;
constexpr uint64_t kMaxJpeg2000Pixels = 16u * 1024u * 1024u;

struct Jpeg2000Rect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // whole-picture pixels, right and bottom exclusive
};

// The decoded rectangle: width x height pixels in rows of RoundUp4(width) x 3 bytes. Free with
// FreeJpeg2000Region. Pixels of the rectangle that lie outside the picture are black.
struct Jpeg2000Region {
  int width = 0;
  int height = 0;
  unsigned char* pixels = nullptr;
};

// Size and component count of a JP2 picture; false when the header cannot be read.
struct Jpeg2000Info {
  int width = 0;
  int height = 0;
  int components = 0;
};

// From a file given as a device path (UTF-16, backslashes allowed), the JP2 data starting at byte
// offset. False when the file is missing, the data is damaged or unsupported, the rectangle is empty
// or starts outside the picture, or it is larger than the limits; the region is then left empty.
bool DecodeJpeg2000Region(const char16_t* path, uint64_t offset, const Jpeg2000Rect& rect, Jpeg2000Region* out);
// The same from bytes in memory.
bool DecodeJpeg2000RegionFromMemory(const unsigned char* data, size_t size, const Jpeg2000Rect& rect,
                                    Jpeg2000Region* out);
bool ReadJpeg2000Info(const unsigned char* data, size_t size, Jpeg2000Info* info);
void FreeJpeg2000Region(Jpeg2000Region* region);

// Threads OpenJPEG may use for one decode (1 by default; the UI thread waits for them).
void SetJpeg2000Threads(int threads);

}  // namespace host
