// The imaging service of the host: decodes PNG (with alpha), JPEG and GIF pictures (frames composed in
// order, frame delay and loop count) from files and from memory into 8-bit blue, green, red, alpha
// pixels. Picture sizes are checked before anything is allocated.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

// Largest picture accepted: each side and the pixel count (64 MB of decoded pixels).
constexpr int kMaxPictureSide = 16384;
constexpr uint64_t kMaxPicturePixels = 16u * 1024u * 1024u;
// Largest picture file read into memory.
constexpr size_t kMaxPictureFileBytes = 64u * 1024u * 1024u;

bool IsPictureSizeAllowed(int64_t width, int64_t height);

// Largest GIF logical screen decoded (2 megapixels, over five times the largest screen drawn on): the
// screen is allocated and converted whole for every frame asked, whatever the size of the frames,
// so a header of a few bytes could otherwise cost a frame of the full picture limit. Frames are held
// to the same count.
constexpr uint64_t kMaxGifScreenPixels = 2u * 1024u * 1024u;
bool IsGifScreenAllowed(int64_t width, int64_t height);

// Why the last DecodePicture on this thread failed, when it refused a size ("" otherwise).
const char* PictureError();

struct PictureInfo {
  int width = 0;            // picture size (for a GIF: its logical screen)
  int height = 0;
  bool hasAlpha = false;    // PNG with an alpha channel or a transparency chunk
  int frameCount = 0;       // 1 for still pictures
  bool hasFrameDelay = false;
  int frameDelay = 0;       // hundredths of a second, first frame
  bool hasLoopCount = false;
  int loopCount = 0;        // 0: forever
};

// One decoded frame: width x height pixels of four bytes (blue, green, red, alpha), rows of width x 4
// bytes, alpha 255 when the picture has none. Free with FreePicture.
struct Picture {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  unsigned char* pixels = nullptr;
};

bool ReadPictureInfo(const unsigned char* data, size_t size, PictureInfo* info);
// Decodes frame frameIndex (0 for still pictures; GIF frames are composed over the earlier ones as their
// disposal asks, transparent pixels showing black where nothing was drawn).
bool DecodePicture(const unsigned char* data, size_t size, int frameIndex, Picture* picture);
void FreePicture(Picture* picture);

// Reads a whole picture file given as a device path (UTF-16, backslashes allowed). Returns a malloc'd
// buffer (free with free()) or null when the file is missing, unreadable or larger than the limit.
unsigned char* ReadPictureFile(const char16_t* path, size_t* size);

// Lifetime of the service: the first user acquires it, the last one releases it. The token differs
// from one acquisition to the next after a release.
void* AcquireImagingService();
void ReleaseImagingService(void* service);

}  // namespace host
