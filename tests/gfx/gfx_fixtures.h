// Small helpers of the Glintor tests: canvases of either depth bound to an engine, pixel probes, and
// picture files written at test time with the same libraries' encoders (PNG, JPEG, GIF).
#pragma once
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "gfx/glintor.h"

namespace gfxtest {

// A canvas buffer with an engine drawing into it. Starts with no clip rectangle.
struct Canvas {
  // The engine draws straight into this buffer, so it must not be reallocated while the engine
  // lives; assigning contents of the same size is fine.
  std::vector<uint8_t> bits;
  int width, height, depth;
  COrvoGfxEngine* engine;

  // Rows are packed without padding, unlike those of images. The 16 extra bytes let a comparison
  // of the whole vector notice writes past the last row: 53 x 21 at 16 bits is 2226 + 16 = 2242
  // bytes.
  Canvas(int w, int h, int d, uint8_t fill = 0) : bits(static_cast<size_t>(w) * h * (d == 16 ? 2 : 3) + 16, fill),
                                                  width(w), height(h), depth(d) {
    engine = COrvoGfxEngine::CreateORVOGfxEngine(bits.data(), w, h, nullptr, nullptr, d);
    // The clip rectangle is set through static calls, not per engine, so it is cleared here and
    // again in the destructor to keep one test's clip out of the next.
    COrvoGfxEngine::CancelClipRect(nullptr);
  }
  ~Canvas() {
    COrvoGfxEngine::DeleteGfxEngine(engine);
    COrvoGfxEngine::CancelClipRect(nullptr);
  }
  // A copy would delete the same engine twice, and its engine would still draw into the first
  // canvas.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  uint16_t P16(int x, int y) const {
    uint16_t v;
    std::memcpy(&v, &bits[(static_cast<size_t>(y) * width + x) * 2], 2);
    return v;
  }
  void Set16(int x, int y, uint16_t v) { std::memcpy(&bits[(static_cast<size_t>(y) * width + x) * 2], &v, 2); }
  const uint8_t* P24(int x, int y) const { return &bits[(static_cast<size_t>(y) * width + x) * 3]; }
  void Fill16(uint16_t v) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Set16(x, y, v);
  }
  // Columns of row y that differ from v.
  std::vector<int> ColumnsNot16(int y, uint16_t v) const {
    std::vector<int> out;
    for (int x = 0; x < width; ++x)
      if (P16(x, y) != v) out.push_back(x);
    return out;
  }
};

// Rounds a width up to a multiple of four pixels, the row length of image and alpha planes: 5
// gives 8, 8 stays 8.
inline int Pad(int w) { return (w + 3) & ~3; }

// Rows step by the padded width: in an image 5 wide, pixel (1, 2) is element 2 x 8 + 1 = 17. The
// image must be 16-bit; coordinates are not checked.
inline uint16_t& Px16(COrvoImage* im, int x, int y) {
  return reinterpret_cast<uint16_t*>(im->m_pData)[static_cast<size_t>(y) * Pad(im->m_nWidth) + x];
}
inline uint8_t* Px24(COrvoImage* im, int x, int y) {
  return im->m_pData + (static_cast<size_t>(y) * Pad(im->m_nWidth) + x) * 3;
}
// The step comes from the alpha plane's own width, not the image's, and the plane must already
// exist.
inline uint8_t& Alpha(COrvoImage* im, int x, int y) {
  return im->m_pAlphaData[static_cast<size_t>(y) * Pad(im->m_nAlphaWidth) + x];
}

// An image filled with one 16-bit value or 24-bit colour, optionally with an alpha plane of one value.
inline COrvoImage* Image16(int w, int h, uint16_t v) {
  COrvoImage* im = COrvoImage::CreateImage(w, h, 16);
  // The padding columns are filled as well, so no undefined values remain in the buffer. The
  // caller releases the image with DeleteAImage.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < Pad(w); ++x) Px16(im, x, y) = v;
  return im;
}
inline COrvoImage* Image24(int w, int h, uint8_t b0, uint8_t b1, uint8_t b2) {
  COrvoImage* im = COrvoImage::CreateImage(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < Pad(w); ++x) {
      Px24(im, x, y)[0] = b0;
      Px24(im, x, y)[1] = b1;
      Px24(im, x, y)[2] = b2;
    }
  return im;
}
inline void GiveAlpha(COrvoImage* im, uint8_t a) {
  // The plane must have the image's size before the memset, which covers the row padding too.
  im->ResizeAlpha(im->m_nWidth, im->m_nHeight);
  std::memset(im->m_pAlphaData, a, static_cast<size_t>(Pad(im->m_nWidth)) * im->m_nHeight);
  im->SetTrans(1);
}

// ---- Encoders ----

// rgba: width x height x 4 bytes R, G, B, A. With alpha false only R, G, B are written.
inline std::vector<uint8_t> EncodePng(int w, int h, const std::vector<uint8_t>& rgba, bool alpha) {
  png_image img;
  // libpng's simplified interface expects a zeroed structure with the version set.
  std::memset(&img, 0, sizeof(img));
  img.version = PNG_IMAGE_VERSION;
  img.width = w;
  img.height = h;
  img.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> src;
  if (alpha) {
    src = rgba;
  } else {
    for (size_t i = 0; i < rgba.size(); i += 4) src.insert(src.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  }
  png_alloc_size_t size = 0;
  // With no buffer this call only reports the size needed; the second one writes, and size then
  // holds the bytes really used.
  png_image_write_to_memory(&img, nullptr, &size, 0, src.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&img, out.data(), &size, 0, src.data(), 0, nullptr);
  out.resize(size);
  return out;
}

inline std::vector<uint8_t> EncodeJpeg(int w, int h, const std::vector<uint8_t>& rgb, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first, and the quality comes after
  // because the defaults would overwrite it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(&rgb[static_cast<size_t>(c.next_scanline) * w * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // The buffer and its size are final only after jpeg_finish_compress. The library allocated it
  // and jpeg_destroy_compress leaves it alone, hence the free below.
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}

struct GifFrame {
  int left, top, width, height;
  std::vector<uint8_t> indexes;   // width x height
  int delay;                      // hundredths
  int transparent;                // -1: none
  int disposal;
};

// Output callback for giflib: UserData is the vector given to EGifOpen, and returning len reports
// that everything was written.
inline int GifWriteBytes(GifFileType* gif, const GifByteType* data, int len) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + len);
  return len;
}

// A GIF with a global palette of colours (R, G, B triples), frames and a loop count (-1: no loop block).
inline std::vector<uint8_t> EncodeGif(int sw, int sh, const std::vector<uint8_t>& palette,
                                      const std::vector<GifFrame>& frames, int loop) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWriteBytes, &error);
  const int colours = static_cast<int>(palette.size() / 3);
  // A GIF palette holds a power of two of entries, so 5 colours take 8 and the spare ones stay
  // black.
  int size = 2;
  while (size < colours) size *= 2;
  std::vector<GifColorType> entries(size);
  for (int i = 0; i < colours; ++i) entries[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
  ColorMapObject* map = GifMakeMapObject(size, entries.data());
  // The version goes out with the header in EGifPutScreenDesc, so it must be chosen before that
  // call.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, sw, sh, 8, 0, map);
  if (loop >= 0) {
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    // The count is stored low byte first: 300 becomes 0x2C, 0x01.
    const uint8_t block[3] = {1, static_cast<uint8_t>(loop & 0xFF), static_cast<uint8_t>(loop >> 8)};
    EGifPutExtensionBlock(gif, 3, block);
    EGifPutExtensionTrailer(gif);
  }
  for (const GifFrame& f : frames) {
    // Disposal sits above the transparency flag: disposal 2 with a clear index packs to (2 << 2) |
    // 1 = 9. The block applies to the image that follows, so it is written before the descriptor.
    const uint8_t gce[4] = {static_cast<uint8_t>((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)),
                            static_cast<uint8_t>(f.delay & 0xFF), static_cast<uint8_t>(f.delay >> 8),
                            static_cast<uint8_t>(f.transparent >= 0 ? f.transparent : 0)};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
    for (int y = 0; y < f.height; ++y) {
      EGifPutLine(gif, const_cast<GifPixelType*>(&f.indexes[static_cast<size_t>(y) * f.width]), f.width);
    }
  }
  // Closing writes the trailer, so out is complete only now. The engine of giflib keeps its own
  // copy of the map, and ours is freed separately.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// A second call with the same name overwrites the file. The path is returned even if it could not
// be opened.
inline std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& data) {
  std::string path = std::string(LECTORIA_BINARY_DIR) + "/gfx_" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f != nullptr) {
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
  return path;
}

// Widens byte by byte, so it suits ASCII text only.
inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace gfxtest
