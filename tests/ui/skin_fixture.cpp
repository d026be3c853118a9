// The solid PNG writer of the skin fixtures.
#include "skin_fixture.h"

#include <png.h>

#include <cstdio>

// Writes an opaque single-colour PNG by building one row and sending it once per line of the
// image. Missing parent folders are created first; if the file cannot be opened the function
// returns silently.
void WriteSolidPng(const fs::path& file, int width, int height, uint32_t rgb) {
  fs::create_directories(file.parent_path());
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this branch has to release its structures and
  // close the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int x = 0; x < width; ++x) {
    // 0x336699 gives the bytes 0x33, 0x66, 0x99.
    row[x * 4] = (rgb >> 16) & 0xFF;
    row[x * 4 + 1] = (rgb >> 8) & 0xFF;
    row[x * 4 + 2] = rgb & 0xFF;
    row[x * 4 + 3] = 255;
  }
  for (int y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}
