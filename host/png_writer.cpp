// PNG output of RGB565 frames (screen shots, test dumps).
#include <fcntl.h>
#include <png.h>
#include <stdio.h>
#include <unistd.h>

#include <vector>

#include "host/display.h"
#include "host/paths.h"

namespace host {

bool WritePng565(const std::string& path, const uint8_t* bits, int width, int height, int strideBytes) {
  if (!bits || width <= 0 || height <= 0 || width > 32767 || height > 32767 || strideBytes < width * 2) return false;
  std::string temp = path + ".tmp" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
  FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!f) {
    if (fd >= 0) close(fd);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = false;  // set after setjmp: must survive a longjmp
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screens are flat colours and smooth runs: one filter and quick compression keep them small
    // at a fraction of the default adaptive filtering's and level's cost.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      const uint8_t* src = bits + static_cast<size_t>(y) * static_cast<size_t>(strideBytes);
      for (int x = 0; x < width; ++x) {
        unsigned p = src[2 * x] | (src[2 * x + 1] << 8);
        unsigned r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        row[3 * x] = static_cast<uint8_t>((r << 3) | (r >> 2));
        row[3 * x + 1] = static_cast<uint8_t>((g << 2) | (g >> 4));
        row[3 * x + 2] = static_cast<uint8_t>((b << 3) | (b >> 2));
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (fclose(f) != 0) ok = false;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace host
