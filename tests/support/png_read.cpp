// PNG reading for tests, through libpng's simplified interface.
#include "png_read.h"

#include <png.h>

#include <cstring>

namespace testsupport {

// Decodes a PNG in two steps, header for the size and then pixels, returning false if either
// fails.
bool ReadPng(const std::string& path, RgbImage* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set before sizing the buffer, since PNG_IMAGE_SIZE depends on the format; libpng converts
  // other layouts to it.
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace testsupport
