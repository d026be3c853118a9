// JPEG 2000 rectangles through OpenJPEG: a stream over a file range or a memory block, the decode area
// set to the rectangle clamped to the picture, and the components written as 8-bit blue, green, red.
#include "host/jpeg2000.h"

#include "host/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openjpeg.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {
namespace {

// Both public decode entries wrap their input in a Source and pass it to Decode, which has
// OpenDecoder choose a codec from the first bytes, attach the read, skip and seek callbacks and
// read the header before any pixel is decoded. ReadJpeg2000Info stops after that header step. The
// Source sits on the caller's stack and must outlive the Decoder, whose destructor releases the
// OpenJPEG objects on every return. The decodes share nothing but the thread count, which
// OpenDecoder reads once per decode.
std::atomic<int> g_threads{1};

// Where the bytes come from: a file descriptor (read with pread) or a memory block; base and size
// bound the JP2 data inside it.
struct Source {
  // Used only while memory is null; the descriptor is opened and closed by DecodeJpeg2000Region,
  // not by Source.
  int fd = -1;
  const unsigned char* memory = nullptr;
  uint64_t base = 0;
  uint64_t size = 0;
  // Relative to base, not to the start of the file or block; the callbacks keep it within 0 and
  // size.
  uint64_t position = 0;
};

OPJ_SIZE_T ReadFn(void* buffer, OPJ_SIZE_T bytes, void* user) {
  Source* s = static_cast<Source*>(user);
  // OpenJPEG takes -1, not 0, as the end of the stream.
  if (s->position >= s->size) return static_cast<OPJ_SIZE_T>(-1);
  uint64_t n = std::min<uint64_t>(bytes, s->size - s->position);
  if (s->memory) {
    std::memcpy(buffer, s->memory + s->base + s->position, static_cast<size_t>(n));
  } else {
    uint64_t done = 0;
    while (done < n) {
      ssize_t got = ::pread(s->fd, static_cast<unsigned char*>(buffer) + done, static_cast<size_t>(n - done),
                            static_cast<off_t>(s->base + s->position + done));
      // An error or early end after some bytes still delivers those bytes; only a read that got
      // nothing reports the end.
      if (got <= 0) break;
      done += static_cast<uint64_t>(got);
    }
    if (done == 0) return static_cast<OPJ_SIZE_T>(-1);
    n = done;
  }
  s->position += n;
  return static_cast<OPJ_SIZE_T>(n);
}

OPJ_OFF_T SkipFn(OPJ_OFF_T bytes, void* user) {
  Source* s = static_cast<Source*>(user);
  // A backward skip stops at the start and returns the distance really moved as a negative number:
  // from position 10, a skip of -30 moves to 0 and returns -10.
  if (bytes < 0) {
    uint64_t back = static_cast<uint64_t>(-bytes);
    if (back > s->position) back = s->position;
    s->position -= back;
    return -static_cast<OPJ_OFF_T>(back);
  }
  // A forward skip stops at the end: with size 100 and position 90, a skip of 20 moves 10 and
  // returns 10.
  uint64_t room = s->size - std::min(s->size, s->position);
  uint64_t step = std::min<uint64_t>(static_cast<uint64_t>(bytes), room);
  s->position += step;
  return static_cast<OPJ_OFF_T>(step);
}

OPJ_BOOL SeekFn(OPJ_OFF_T to, void* user) {
  Source* s = static_cast<Source*>(user);
  // Seeking exactly to size is allowed; the next read then reports the end.
  if (to < 0 || static_cast<uint64_t>(to) > s->size) return OPJ_FALSE;
  s->position = static_cast<uint64_t>(to);
  return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

bool LooksLikeJp2(const unsigned char* head, size_t n) {
  static const unsigned char kSig[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  return n >= 12 && std::memcmp(head, kSig, 12) == 0;
}

bool LooksLikeCodestream(const unsigned char* head, size_t n) {
  return n >= 4 && head[0] == 0xFF && head[1] == 0x4F && head[2] == 0xFF && head[3] == 0x51;
}

// The first bytes of the source, to pick the codec.
size_t PeekHead(const Source& s, unsigned char* head, size_t want) {
  // Leaves position untouched, so the codec still reads from the first byte. A short source gives
  // a smaller count, which the signature tests check before they compare.
  size_t n = static_cast<size_t>(std::min<uint64_t>(want, s.size));
  if (s.memory) {
    std::memcpy(head, s.memory + s.base, n);
    return n;
  }
  ssize_t got = ::pread(s.fd, head, n, static_cast<off_t>(s.base));
  return got > 0 ? static_cast<size_t>(got) : 0;
}

// The codec and stream of one decode, released together.
struct Decoder {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  // Each pointer is tested because OpenDecoder can fail with only some of them set.
  ~Decoder() {
    if (image) opj_image_destroy(image);
    if (codec) opj_destroy_codec(codec);
    if (stream) opj_stream_destroy(stream);
  }
};

bool OpenDecoder(Source* src, Decoder* d) {
  unsigned char head[12];
  size_t n = PeekHead(*src, head, sizeof head);
  OPJ_CODEC_FORMAT format;
  if (LooksLikeJp2(head, n)) format = OPJ_CODEC_JP2;
  else if (LooksLikeCodestream(head, n)) format = OPJ_CODEC_J2K;
  else return false;
  d->codec = opj_create_decompress(format);
  if (!d->codec) return false;
  opj_set_info_handler(d->codec, Quiet, nullptr);
  opj_set_warning_handler(d->codec, Quiet, nullptr);
  opj_set_error_handler(d->codec, Quiet, nullptr);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  if (!opj_setup_decoder(d->codec, &params)) return false;
  int threads = g_threads.load();
  // OpenJPEG accepts a thread count only between decoder setup and the reading of the header.
  if (threads > 1) opj_codec_set_threads(d->codec, threads);
  // The stream's read buffer: the library's 1 MB for large sources, the source's own size for the
  // small tiles that make most pictures (a buffer per decoding, allocated whole).
  const size_t chunk = src->size < 4096 ? 4096 : (src->size < OPJ_J2K_STREAM_CHUNK_SIZE ? src->size : OPJ_J2K_STREAM_CHUNK_SIZE);
  d->stream = opj_stream_create(chunk, OPJ_TRUE);
  if (!d->stream) return false;
  // The null free function leaves the Source with the caller when the stream is destroyed.
  opj_stream_set_user_data(d->stream, src, nullptr);
  opj_stream_set_user_data_length(d->stream, src->size);
  opj_stream_set_read_function(d->stream, ReadFn);
  opj_stream_set_skip_function(d->stream, SkipFn);
  opj_stream_set_seek_function(d->stream, SeekFn);
  if (!opj_read_header(d->stream, d->codec, &d->image) || !d->image) return false;
  if (d->image->numcomps == 0 || d->image->x1 <= d->image->x0 || d->image->y1 <= d->image->y0) return false;
  // One tile of a hostile header could ask for gigabytes before a single pixel is decoded.
  opj_codestream_info_v2_t* cs = opj_get_cstr_info(d->codec);
  if (!cs) return false;
  uint64_t tilePixels = static_cast<uint64_t>(cs->tdx) * cs->tdy;
  opj_destroy_cstr_info(&cs);
  // The limit is 67,108,864 samples per tile, whatever the size of the whole picture: a 4096 x
  // 4096 tile with three components (50,331,648) passes, 8192 x 4096 with three (100,663,296) does
  // not.
  return tilePixels > 0 && tilePixels * d->image->numcomps <= 4 * kMaxJpeg2000Pixels;
}

// Brings a sample of 1 to 31 bits to 0-255. Signed values are first shifted up by half their
// range, so -128 in 8 bits becomes 0. Deeper samples lose their low bits (12-bit 4095 >> 4 = 255);
// shallower ones are stretched so that their maximum reaches 255 (4-bit 7 * 255 / 15 = 119).
int Sample(const opj_image_comp_t& c, OPJ_INT32 v) {
  int prec = static_cast<int>(c.prec);
  if (prec <= 0 || prec > 31) return 0;
  int64_t x = v;
  if (c.sgnd) x += int64_t{1} << (prec - 1);
  if (prec > 8) x >>= (prec - 8);
  else if (prec < 8) x = x * 255 / ((int64_t{1} << prec) - 1);
  return static_cast<int>(std::clamp<int64_t>(x, 0, 255));
}

bool SameGrid(const opj_image_comp_t& a, const opj_image_comp_t& b) {
  // Precision is not compared, since each component is scaled by its own when written.
  return a.dx == b.dx && a.dy == b.dy && a.w == b.w && a.h == b.h && a.sgnd == b.sgnd && b.data != nullptr;
}

bool Decode(Source* src, const Jpeg2000Rect& rect, Jpeg2000Region* out) {
  const int64_t w = int64_t{rect.x1} - rect.x0;
  const int64_t h = int64_t{rect.y1} - rect.y0;
  // The side limits are tested before the product, so w * h stays small enough for 64 bits. 16384
  // x 1024 is exactly the largest pixel count allowed.
  if (rect.x0 < 0 || rect.y0 < 0 || w <= 0 || h <= 0 || w > kMaxJpeg2000Side || h > kMaxJpeg2000Side ||
      static_cast<uint64_t>(w * h) > kMaxJpeg2000Pixels) {
    return false;
  }
  Decoder d;
  if (!OpenDecoder(src, &d)) return false;
  opj_image_t* img = d.image;
  const int64_t picW = int64_t{img->x1} - img->x0;
  const int64_t picH = int64_t{img->y1} - img->y0;
  if (rect.x0 >= picW || rect.y0 >= picH) return false;
  // The rectangle counts from the picture's corner, but OpenJPEG wants positions on its reference
  // grid, where the picture may start elsewhere: with img->x0 = 100, columns 0 to 50 become 100 to
  // 150.
  const int64_t ax0 = img->x0 + int64_t{rect.x0}, ay0 = img->y0 + int64_t{rect.y0};
  const int64_t ax1 = img->x0 + std::min<int64_t>(rect.x1, picW), ay1 = img->y0 + std::min<int64_t>(rect.y1, picH);
  if (!opj_set_decode_area(d.codec, img, static_cast<OPJ_INT32>(ax0), static_cast<OPJ_INT32>(ay0),
                           static_cast<OPJ_INT32>(ax1), static_cast<OPJ_INT32>(ay1))) {
    return false;
  }
  if (!opj_decode(d.codec, d.stream, img) || !opj_end_decompress(d.codec, d.stream)) return false;
  const opj_image_comp_t& c0 = img->comps[0];
  if (!c0.data) return false;
  // With fewer than three components, or when the first three differ in size, spacing or sign,
  // only component 0 is used, as grey. Components after the third are ignored.
  const bool colour = img->numcomps >= 3 && SameGrid(c0, img->comps[1]) && SameGrid(c0, img->comps[2]);
  // A width of 5 rounds up to 8 pixels, so a row takes 24 bytes, the last 9 of them padding.
  const size_t stride = static_cast<size_t>((w + 3) / 4 * 4) * 3;
  // The zero fill matters: the loops below write only decoded samples, so padding and any part
  // beyond the picture's right or bottom edge stay black.
  unsigned char* pixels = static_cast<unsigned char*>(std::calloc(stride * static_cast<size_t>(h), 1));
  if (!pixels) return false;
  // The rectangle may reach past the picture, so the copy stops at whichever is smaller, the
  // decoded component or the rectangle.
  const int cw = static_cast<int>(std::min<int64_t>(c0.w, w));
  const int ch = static_cast<int>(std::min<int64_t>(c0.h, h));
  // Component c of each pixel goes to byte 2 - c (red last); grey fills all three.
  const int planes = colour ? 3 : 1;
  for (int c = 0; c < planes; ++c) {
    const opj_image_comp_t& comp = img->comps[c];
    const bool plain = comp.prec == 8 && !comp.sgnd;
    for (int y = 0; y < ch; ++y) {
      unsigned char* row = pixels + stride * static_cast<size_t>(y) + (colour ? 2 - c : 0);
      const OPJ_INT32* in = comp.data + static_cast<size_t>(y) * comp.w;
      for (int x = 0; x < cw; ++x) {
        const OPJ_INT32 v = in[x];
        row[x * 3] = plain ? static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v)
                           : static_cast<unsigned char>(Sample(comp, v));
      }
    }
  }
  if (!colour) {
    for (int y = 0; y < ch; ++y) {
      unsigned char* row = pixels + stride * static_cast<size_t>(y);
      for (int x = 0; x < cw; ++x) row[x * 3 + 1] = row[x * 3 + 2] = row[x * 3];
    }
  }
  // The region is filled only once nothing more can fail; the caller then owns the pixels.
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(h);
  out->pixels = pixels;
  return true;
}

}  // namespace

// Counts below 1 become 1. A decoder that is already open keeps the count it was set up with.
void SetJpeg2000Threads(int threads) { g_threads.store(threads < 1 ? 1 : threads); }

bool DecodeJpeg2000Region(const char16_t* path, uint64_t offset, const Jpeg2000Rect& rect, Jpeg2000Region* out) {
  if (!out) return false;
  *out = Jpeg2000Region();
  std::string p;
  if (!path || !MapPath(path, &p)) return false;
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = false;
  // An offset at or past the end is refused, so the subtraction below cannot wrap and size is at
  // least 1.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && offset < static_cast<uint64_t>(st.st_size)) {
    Source src;
    src.fd = fd;
    src.base = offset;
    src.size = static_cast<uint64_t>(st.st_size) - offset;
    // The descriptor must stay open until Decode returns, as the callbacks read from it
    // throughout.
    ok = Decode(&src, rect, out);
  }
  ::close(fd);
  return ok;
}

bool DecodeJpeg2000RegionFromMemory(const unsigned char* data, size_t size, const Jpeg2000Rect& rect,
                                    Jpeg2000Region* out) {
  if (!out) return false;
  *out = Jpeg2000Region();
  if (!data || size == 0) return false;
  Source src;
  src.memory = data;
  src.size = size;
  return Decode(&src, rect, out);
}

bool ReadJpeg2000Info(const unsigned char* data, size_t size, Jpeg2000Info* info) {
  if (!data || !info || size == 0) return false;
  Source src;
  src.memory = data;
  src.size = size;
  Decoder d;
  // A header whose tiles exceed the decode limit fails here too, not only an unreadable one.
  if (!OpenDecoder(&src, &d)) return false;
  info->width = static_cast<int>(d.image->x1 - d.image->x0);
  info->height = static_cast<int>(d.image->y1 - d.image->y0);
  info->components = static_cast<int>(d.image->numcomps);
  return true;
}

void FreeJpeg2000Region(Jpeg2000Region* region) {
  if (!region) return;
  // Must be free, to match the calloc in Decode. The reset that follows makes a second call
  // harmless.
  std::free(region->pixels);
  *region = Jpeg2000Region();
}

}  // namespace host
