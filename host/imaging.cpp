// Picture decoding for the host imaging service: libpng (simplified reader), libjpeg-turbo and giflib,
// all from memory, with the picture size checked in 64 bits before any pixel buffer is made.
#include "host/imaging.h"

#include "host/paths.h"

#include <csetjmp>
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace host {

namespace {
// One string per thread, so a refusal on one thread never shows up in another thread's
// PictureError. DecodePicture empties it at its start.
thread_local std::string g_pictureError;
void SetPictureError(const std::string& text) { g_pictureError = text; }
}  // namespace

// The pointer is into the thread's own string, so it holds only until the next DecodePicture on
// the same thread changes that string.
const char* PictureError() { return g_pictureError.c_str(); }

// The sides are checked before the product is formed, so it stays within 16384 x 16384 and cannot
// overflow. A 2048 x 1024 screen is exactly 2097152 pixels and passes; 2048 x 1025 does not.
bool IsGifScreenAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxGifScreenPixels;
}

// Takes 64-bit sides so that a decoder's unsigned 32-bit size arrives unchanged instead of turning
// negative. 4096 x 4096 is exactly the limit and passes, while 16384 x 1025 fails on the count
// although both sides are allowed.
bool IsPictureSizeAllowed(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return false;
  if (width > kMaxPictureSide || height > kMaxPictureSide) return false;
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxPicturePixels;
}

namespace {

enum class Kind { kUnknown, kPng, kJpeg, kGif };

// Picks the decoder from the leading bytes alone. Each length test comes before its compare, so a
// short buffer is never read past its end.
Kind Sniff(const unsigned char* d, size_t n) {
  if (d == nullptr) return Kind::kUnknown;
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return Kind::kPng;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return Kind::kJpeg;
  if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return Kind::kGif;
  return Kind::kUnknown;
}

// Every decoder gets its pixel buffer here, so none can exceed the size limit (at most 16777216 x
// 4 bytes). The memory is zeroed, which gives GIF composition its black start, and must be
// released with std::free.
unsigned char* AllocPixels(int width, int height) {
  if (!IsPictureSizeAllowed(width, height)) return nullptr;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  return static_cast<unsigned char*>(std::calloc(bytes, 1));
}

// ---- PNG ----

bool PngInfo(const unsigned char* data, size_t size, PictureInfo* info) {
  png_image img;
  // The simplified reader requires a zeroed structure with its version set before the first call.
  std::memset(&img, 0, sizeof(img));
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) return false;
  // Sizes are only reported here, not refused, so the value is capped to keep the int from going
  // negative.
  info->width = static_cast<int>(img.width > 0x7FFFFFFF ? 0x7FFFFFFF : img.width);
  info->height = static_cast<int>(img.height > 0x7FFFFFFF ? 0x7FFFFFFF : img.height);
  info->hasAlpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  info->frameCount = 1;
  png_image_free(&img);
  return true;
}

// The common case read without the simplified reader's general conversions: eight bits or fewer
// per sample and no gamma of its own (sRGB, so the simplified reader would change no value either).
// The compressed stream's own checksum is not computed again: every chunk carries a CRC, which is
// checked. Returns false with *handled false when the picture is of another kind.
struct PngSource {
  const unsigned char* data;
  size_t size;
  // Never exceeds size; PngReadFromMemory relies on that when it subtracts.
  size_t at;
};

// libpng wants exactly n bytes or an error. The remaining length is compared by subtraction, as at
// + n could wrap, and png_error does not return, so the copy runs only when the bytes exist.
void PngReadFromMemory(png_structp png, png_bytep to, png_size_t n) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > source->size - source->at) png_error(png, "truncated");
  std::memcpy(to, source->data + source->at, n);
  source->at += n;
}

// An error handler must not return to libpng; this one jumps to the setjmp in PngDecodeDirect,
// which does the cleaning up.
void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngQuiet(png_structp, png_const_charp) {}

// With *handled false the caller should try the simplified reader; with it true the result is
// final. An error raised by libpng after the setjmp counts as handled, so a broken file is not
// decoded a second time.
bool PngDecodeDirect(const unsigned char* data, size_t size, Picture* out, bool* handled) {
  *handled = false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  PngSource source{data, size, 0};
  // Both pointers change after setjmp and are read after a longjmp, where a plain local would have
  // an indeterminate value. Starting at null lets the error branch free them at any stage.
  unsigned char* volatile pixels = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    std::free(pixels);
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    *handled = true;
    return false;
  }
  png_set_read_fn(png, &source, PngReadFromMemory);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_IGNORE_ADLER32)
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
  // An sRGB chunk takes precedence over gAMA, so a gamma value counts only when it stands alone.
  const bool ownGamma = png_get_valid(png, info, PNG_INFO_gAMA) && !png_get_valid(png, info, PNG_INFO_sRGB);
  if (depth > 8 || ownGamma || png_get_valid(png, info, PNG_INFO_iCCP)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;  // the simplified reader's conversions apply
  }
  *handled = true;
  // Tested before the casts to int and the allocation below, both of which depend on the bounded
  // size.
  if (!IsPictureSizeAllowed(width, height)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Taken from the file's own type, since after the transformations every pixel has a fourth byte
  // whether or not the picture had alpha.
  const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || trns;
  // From here the transformations bring each colour type to four bytes in blue, green, red, alpha
  // order: palette entries and grey samples become three colour samples, and transparency becomes
  // an alpha channel.
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (trns) png_set_tRNS_to_alpha(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  // Pictures without alpha still need a fourth byte; it is set to 255 so they come out opaque.
  if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Makes png_read_image run all the passes of an interlaced picture over the same rows.
  png_set_interlace_handling(png);
  // Has to follow the last transformation, because the row size checked next is computed from
  // them.
  png_read_update_info(png, info);
  // The row pointers are spaced width x 4 bytes apart, so a longer row would run into the next one
  // and, at the end, out of the buffer. A picture 100 pixels wide must give 400.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "unexpected row size");
  pixels = AllocPixels(static_cast<int>(width), static_cast<int>(height));
  rows = new (std::nothrow) png_bytep[height];
  // Jumps to the error branch above, which frees whichever of the two was obtained.
  if (pixels == nullptr || rows == nullptr) png_error(png, "out of memory");
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + static_cast<size_t>(y) * width * 4;
  png_read_image(png, rows);
  delete[] rows;
  png_destroy_read_struct(&png, &info, nullptr);
  // The result is filled in only after all rows are read, so a failure leaves *out untouched.
  // Ownership of the pixels passes to it.
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->hasAlpha = alpha;
  out->pixels = pixels;
  return true;
}

// Tries the direct reader first. Sixteen-bit samples, a gamma of the file's own or an embedded
// colour profile come back unhandled and go through the simplified reader, which starts again from
// the first byte.
bool PngDecode(const unsigned char* data, size_t size, Picture* out) {
  bool handled = false;
  const bool decoded = PngDecodeDirect(data, size, out, &handled);
  if (handled) return decoded;
  png_image img;
  std::memset(&img, 0, sizeof(img));
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) return false;
  if (!IsPictureSizeAllowed(img.width, img.height)) {
    png_image_free(&img);
    return false;
  }
  // Must be read before the format is replaced, since the requested BGRA format has the alpha flag
  // set for every picture.
  const bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  img.format = PNG_FORMAT_BGRA;
  unsigned char* pixels = AllocPixels(static_cast<int>(img.width), static_cast<int>(img.height));
  if (pixels == nullptr) {
    png_image_free(&img);
    return false;
  }
  // The stride is in bytes here, as the samples are eight bits wide. The size check keeps the
  // width at 16384 or less, so the product fits.
  if (!png_image_finish_read(&img, nullptr, pixels, static_cast<png_int_32>(img.width * 4), nullptr)) {
    std::free(pixels);
    png_image_free(&img);
    return false;
  }
  out->width = static_cast<int>(img.width);
  out->height = static_cast<int>(img.height);
  out->hasAlpha = alpha;
  out->pixels = pixels;
  return true;
}

// ---- JPEG ----

struct JpegError {
  // Must stay the first member: JpegFail casts the manager's address back to the whole structure
  // to reach the jump buffer.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces the library's default handler, which would end the process.
void JpegFail(j_common_ptr common) { std::longjmp(reinterpret_cast<JpegError*>(common->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}

// Reads the header and, when out is given, the pixels. The picture size is checked between the two.
bool JpegRead(const unsigned char* data, size_t size, PictureInfo* info, Picture* out) {
  jpeg_decompress_struct cinfo;
  JpegError error;
  // The handlers and the jump target are set up before jpeg_create_decompress, because that call
  // can already report an error through them.
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFail;
  error.manager.output_message = JpegQuiet;
  unsigned char* volatile pixels = nullptr;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::free(pixels);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (info != nullptr) {
    info->width = static_cast<int>(cinfo.image_width);
    info->height = static_cast<int>(cinfo.image_height);
    info->hasAlpha = false;
    info->frameCount = 1;
  }
  // A header-only call ends here without a size check, so ReadPictureInfo also reports pictures
  // that DecodePicture would refuse.
  if (out == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  if (!IsPictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // The library writes the output layout itself, with 255 in the alpha byte, so no conversion pass
  // follows.
  cinfo.out_color_space = JCS_EXT_BGRA;
  // Limits the decoder's own working memory, which is separate from the pixel buffer. Progressive
  // files need it most, as their coefficients are held for the whole picture.
  cinfo.mem->max_memory_to_use = 256L * 1024 * 1024;
  jpeg_start_decompress(&cinfo);
  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  pixels = AllocPixels(width, height);
  if (pixels == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // jpeg_read_scanlines advances output_scanline, so the row address is worked out afresh on each
  // turn.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels + static_cast<size_t>(cinfo.output_scanline) * width * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  out->width = width;
  out->height = height;
  out->hasAlpha = false;
  out->pixels = pixels;
  return true;
}

// ---- GIF ----

struct MemoryReader {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

// Hands out what is left when less than the requested length remains; giflib sees the short count
// and fails the read.
int GifRead(GifFileType* gif, GifByteType* buffer, int length) {
  MemoryReader* r = static_cast<MemoryReader*>(gif->UserData);
  if (length <= 0) return 0;
  size_t n = static_cast<size_t>(length);
  if (n > r->size - r->pos) n = r->size - r->pos;
  std::memcpy(buffer, r->data + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

constexpr int kMaxGifFrames = 4096;

struct GifControl {
  int disposal = 0;
  // A colour index is 0 to 255, so -1 matches no pixel and means no transparency.
  int transparent = -1;
};

// Walks a GIF record by record. With a canvas it composes frames up to and including frameIndex into
// it; without one it only counts frames and reads the first delay and the loop count.
bool GifWalk(const unsigned char* data, size_t size, PictureInfo* info, int frameIndex, Picture* out) {
  // ReadPictureInfo calls this with info only and frame -1, DecodePicture with out only. The
  // reader lives on this stack frame, so gif must be closed before returning.
  MemoryReader reader{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, GifRead, &error);
  if (gif == nullptr) return false;
  const int sw = gif->SWidth;
  const int sh = gif->SHeight;
  bool ok = true;
  bool done = false;
  // Frames completed so far, which is also the index of the frame being read.
  int frames = 0;
  GifControl control;
  unsigned char* canvas = nullptr;
  unsigned char* saved = nullptr;
  GifByteType* line = nullptr;
  if (info != nullptr) {
    info->width = sw;
    info->height = sh;
    info->hasAlpha = false;
  }
  if (out != nullptr) {
    // The screen is allocated and converted whole once per decoding: a few header bytes must not
    // make that millions of pixels.
    if (!IsGifScreenAllowed(sw, sh)) {
      SetPictureError("GIF logical screen " + std::to_string(sw) + "x" + std::to_string(sh) + " is over the limit of " +
                      std::to_string(kMaxGifScreenPixels) + " pixels");
      ok = false;
    } else {
      canvas = AllocPixels(sw, sh);
      if (canvas == nullptr) {
        SetPictureError("no memory for the GIF screen");
        ok = false;
      }
    }
    // Alpha is set to 255 once for the whole canvas; drawing and disposal below write only the
    // three colour bytes, so it stays opaque.
    const size_t count = canvas ? static_cast<size_t>(sw) * sh : 0;
    for (size_t i = 0; i < count; ++i) canvas[i * 4 + 3] = 255;
  }
  while (ok && !done) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      ok = false;
      break;
    }
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
        ok = false;
        break;
      }
      bool netscape = false;
      bool first = true;
      // Each sub-block starts with its length in ext[0], so its data begins at ext[1]. The length
      // is tested before the data is used.
      while (ext != nullptr) {
        if (code == GRAPHICS_EXT_FUNC_CODE && first && ext[0] >= 4) {
          // The packed byte holds the disposal in bits 2 to 4 and the transparency flag in bit 0.
          // For example, 9 gives disposal 2 with ext[4] as the transparent index.
          control.disposal = (ext[1] >> 2) & 7;
          control.transparent = (ext[1] & 1) ? ext[4] : -1;
          if (info != nullptr && frames == 0 && !info->hasFrameDelay) {
            info->hasFrameDelay = true;
            // Low byte first: 44 and 1 give 44 + 256 = 300 hundredths, three seconds.
            info->frameDelay = ext[2] | (ext[3] << 8);
          }
        } else if (code == APPLICATION_EXT_FUNC_CODE && first && ext[0] == 11) {
          // The loop count is in a later sub-block of the same extension, so the match is
          // remembered until that block, marked by a 1 in ext[1], arrives.
          netscape = std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(ext + 1, "ANIMEXTS1.0", 11) == 0;
        } else if (netscape && !first && ext[0] >= 3 && ext[1] == 1 && info != nullptr) {
          info->hasLoopCount = true;
          info->loopCount = ext[2] | (ext[3] << 8);
        }
        first = false;
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
          ok = false;
          break;
        }
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
      ok = false;
      break;
    }
    const GifImageDesc& d = gif->Image;
    if (out == nullptr || frames > frameIndex) {
      // Skip the picture data without decoding it.
      int codeSize = 0;
      GifByteType* block = nullptr;
      if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) {
        ok = false;
        break;
      }
      // The blocks have to be read to their end, or the next record would be looked for inside the
      // picture data.
      while (block != nullptr) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) {
          ok = false;
          break;
        }
      }
    } else {
      if (!IsGifScreenAllowed(d.Width, d.Height)) {
        SetPictureError("GIF frame " + std::to_string(d.Width) + "x" + std::to_string(d.Height) + " is over the limit of " +
                        std::to_string(kMaxGifScreenPixels) + " pixels");
        ok = false;
        break;
      }
      // Frames differ in width, so the line is allocated anew. It holds the full frame width even
      // when part lies off the screen, as rows are decoded whole.
      std::free(line);
      line = static_cast<GifByteType*>(std::malloc(static_cast<size_t>(d.Width)));
      if (line == nullptr) {
        ok = false;
        break;
      }
      // The part of the screen this frame covers; only it is drawn, saved and disposed of, so a
      // small frame costs its own size whatever the screen.
      const int x0 = d.Left < 0 ? 0 : (d.Left > sw ? sw : d.Left);
      const int y0 = d.Top < 0 ? 0 : (d.Top > sh ? sh : d.Top);
      // With a screen 100 wide, a frame at left 90 of width 20 covers columns 90 to 99, so
      // rowBytes is 40. A frame wholly outside gives zero and draws nothing.
      const int x1 = d.Left + d.Width > sw ? sw : d.Left + d.Width;
      const int y1 = d.Top + d.Height > sh ? sh : d.Top + d.Height;
      const size_t rowBytes = x1 > x0 ? static_cast<size_t>(x1 - x0) * 4 : 0;
      const int rows = y1 > y0 ? y1 - y0 : 0;
      bool restore = false;
      // Disposal 3 puts back what was there before the frame, so the area is copied before
      // drawing. The requested frame is never disposed of and needs no copy.
      if (control.disposal == 3 && frames < frameIndex && rowBytes > 0 && rows > 0) {
        std::free(saved);
        saved = static_cast<unsigned char*>(std::malloc(rowBytes * rows));
        for (int r = 0; saved != nullptr && r < rows; ++r) {
          std::memcpy(saved + rowBytes * r, canvas + (static_cast<size_t>(y0 + r) * sw + x0) * 4, rowBytes);
        }
        restore = saved != nullptr;
      }
      // A frame's own colour table takes precedence over the one shared by the file.
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      static const int kStart[4] = {0, 4, 2, 1};
      static const int kStep[4] = {8, 8, 4, 2};
      // Interlaced rows arrive in four passes: for ten rows the order is 0, 8, then 4, then 2, 6,
      // then 1, 3, 5, 7, 9.
      const int passes = d.Interlace ? 4 : 1;
      for (int pass = 0; pass < passes && ok; ++pass) {
        const int start = d.Interlace ? kStart[pass] : 0;
        const int step = d.Interlace ? kStep[pass] : 1;
        for (int row = start; row < d.Height; row += step) {
          // Rows off the screen are decoded too, since the compressed data can only be read in
          // sequence.
          if (DGifGetLine(gif, line, d.Width) == GIF_ERROR) {
            ok = false;
            break;
          }
          const int y = d.Top + row;
          if (y < y0 || y >= y1) continue;
          for (int x = x0; x < x1; ++x) {
            const int index = line[x - d.Left];
            // Leaves the pixel composed by the earlier frames showing through.
            if (index == control.transparent) continue;
            unsigned char* p = canvas + (static_cast<size_t>(y) * sw + x) * 4;
            // An index beyond the colour table, or a frame with no table at all, is drawn black.
            if (map != nullptr && index < map->ColorCount) {
              p[0] = map->Colors[index].Blue;
              p[1] = map->Colors[index].Green;
              p[2] = map->Colors[index].Red;
            } else {
              p[0] = p[1] = p[2] = 0;
            }
          }
        }
      }
      if (ok && frames < frameIndex) {
        // Dispose of this frame before the next one is drawn.
        if (control.disposal == 2) {
          for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
              unsigned char* p = canvas + (static_cast<size_t>(y) * sw + x) * 4;
              p[0] = p[1] = p[2] = 0;
            }
          }
        } else if (control.disposal == 3 && restore) {
          for (int r = 0; r < rows; ++r) {
            std::memcpy(canvas + (static_cast<size_t>(y0 + r) * sw + x0) * 4, saved + rowBytes * r, rowBytes);
          }
        }
      }
      // Stops after the requested frame, so later damage does not matter. With info given, the
      // walk goes on to count the remaining frames.
      if (frames == frameIndex && info == nullptr) done = true;
    }
    // A graphics control block applies only to the image that follows it.
    control = GifControl();
    ++frames;
    if (frames > kMaxGifFrames) ok = false;
  }
  DGifCloseFile(gif, &error);
  std::free(line);
  std::free(saved);
  if (info != nullptr) info->frameCount = frames;
  if (out != nullptr) {
    // Reached with ok still true when the file ends before the requested frame. The canvas may be
    // null here, which free accepts.
    if (!ok || frameIndex >= frames) {
      std::free(canvas);
      return false;
    }
    out->width = sw;
    out->height = sh;
    out->hasAlpha = false;
    out->pixels = canvas;
  }
  // A count-only walk tolerates a damaged tail: once one frame has been passed, the values
  // gathered so far are reported.
  return ok || (info != nullptr && out == nullptr && frames > 0);
}

}  // namespace

bool ReadPictureInfo(const unsigned char* data, size_t size, PictureInfo* info) {
  if (info == nullptr) return false;
  PictureInfo result;
  bool ok = false;
  switch (Sniff(data, size)) {
    case Kind::kPng: ok = PngInfo(data, size, &result); break;
    case Kind::kJpeg: ok = JpegRead(data, size, &result, nullptr); break;
    case Kind::kGif: ok = GifWalk(data, size, &result, -1, nullptr); break;
    case Kind::kUnknown: break;
  }
  // Copied only on success, so a failure leaves the caller's structure as it was.
  if (ok) *info = result;
  return ok;
}

// Still pictures have only frame 0. On success *picture is overwritten without freeing the pixels
// it held, so a reused structure must go through FreePicture first.
bool DecodePicture(const unsigned char* data, size_t size, int frameIndex, Picture* picture) {
  g_pictureError.clear();
  if (picture == nullptr || frameIndex < 0) return false;
  Picture result;
  bool ok = false;
  switch (Sniff(data, size)) {
    case Kind::kPng: ok = frameIndex == 0 && PngDecode(data, size, &result); break;
    case Kind::kJpeg: ok = frameIndex == 0 && JpegRead(data, size, nullptr, &result); break;
    case Kind::kGif: ok = GifWalk(data, size, nullptr, frameIndex, &result); break;
    case Kind::kUnknown: break;
  }
  if (ok) *picture = result;
  return ok;
}

void FreePicture(Picture* picture) {
  if (picture == nullptr) return;
  std::free(picture->pixels);
  // Cleared so that a second call on the same structure frees nothing.
  picture->pixels = nullptr;
  picture->width = picture->height = 0;
}

unsigned char* ReadPictureFile(const char16_t* path, size_t* size) {
  if (path == nullptr || size == nullptr) return nullptr;
  // The path is mapped into the device root; one that would leave it reads nothing.
  std::string native;
  if (!MapPath(path, &native)) return nullptr;
  std::FILE* f = std::fopen(native.c_str(), "rb");
  if (f == nullptr) return nullptr;
  unsigned char* data = nullptr;
  long length = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
  // An empty file, one over the limit or a failed seek leaves data null. The position must go back
  // to the start, as measuring the length left it at the end.
  if (length > 0 && static_cast<uint64_t>(length) <= kMaxPictureFileBytes && std::fseek(f, 0, SEEK_SET) == 0) {
    data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
    if (data != nullptr && std::fread(data, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
      std::free(data);
      data = nullptr;
    }
  }
  std::fclose(f);
  // *size is written only together with a returned buffer.
  if (data != nullptr) *size = static_cast<size_t>(length);
  return data;
}

// The service keeps no state of its own; the token only marks one acquisition.
static int g_users = 0;
static uintptr_t g_generation = 0;

void* AcquireImagingService() {
  // The token changes only when the count leaves zero: two acquisitions in a row both get 1, and
  // after two releases the next one gets 2.
  if (g_users++ == 0) ++g_generation;
  return reinterpret_cast<void*>(g_generation);
}

void ReleaseImagingService(void*) {
  // The token is not looked at, and a release without a matching acquisition leaves the count at
  // zero.
  if (g_users > 0) --g_users;
}

}  // namespace host
