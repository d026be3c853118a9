// Fuzzes picture decoding: arbitrary bytes through the same loading entry the program's images use, into
// 16- and 24-bit images, as a second GIF frame and as GIF information.
#include <cstddef>
#include <cstdint>

#include "gfx/orvo_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  COrvoImage* image16 = COrvoImage::CreateImage(0, 0, 16);
  COrvoImage* image24 = COrvoImage::CreateImage(4, 4, 24);
  COrvoImage::LoadAImageFromMemory(data, size, image16);
  COrvoImage::LoadAImageFromMemory(data, size, image24);
  COrvoImage::LoadGifImageFromMemory(data, size, 1, image24);
  tagGifInof info{0, 0, 0, 0, 0};
  COrvoImage::GetGifInfoFromMemory(data, size, info);
  COrvoImage::DeleteAImage(image16);
  COrvoImage::DeleteAImage(image24);
  return 0;
}
