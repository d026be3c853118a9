// gzip member framing around zlib's raw inflate. The size in the last four bytes of the input is
// only a hint for the first buffer: output past it is counted up to a limit before anything more is
// allocated, and the member's own trailer (CRC-32 and length) must match what was decoded.
#include "core/gzip_decoder.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

namespace {

const unsigned char kFlagHeaderCrc = 0x02;
const unsigned char kFlagExtra = 0x04;
const unsigned char kFlagName = 0x08;
const unsigned char kFlagComment = 0x10;
const unsigned char kFlagsRefused = 0x20 | 0x40 | 0x80 | kFlagHeaderCrc;

// Output is checksummed in slices of this size while it is still in the cache.
const size_t kSlice = static_cast<size_t>(1) << 20;

uint32_t ReadLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Position of the first byte after the member header, or 0 when the header is refused or cut.
size_t SkipHeader(const unsigned char* in, size_t len) {
  if (len < 10) return 0;
  if (in[2] != 8) return 0;  // deflate only; the identification bytes are not compared
  unsigned char flags = in[3];
  if (flags & kFlagsRefused) return 0;
  size_t pos = 10;  // method, flags, modification time, extra flags, operating system
  if (flags & kFlagExtra) {
    if (len - pos < 2) return 0;
    size_t xlen = static_cast<size_t>(in[pos]) | static_cast<size_t>(in[pos + 1]) << 8;
    pos += 2;
    if (len - pos < xlen) return 0;
    pos += xlen;
  }
  for (unsigned char f : {kFlagName, kFlagComment}) {
    if (!(flags & f)) continue;
    const void* nul = pos < len ? std::memchr(in + pos, 0, len - pos) : nullptr;
    if (!nul) return 0;
    pos = static_cast<size_t>(static_cast<const unsigned char*>(nul) - in) + 1;
  }
  return pos;
}

}  // namespace

void CGzipDecoder::Init() {
  m_pInput = nullptr;
  m_nInputLength = 0;
  m_nReadPos = 0;
  m_pWork = nullptr;
  m_nWorkCapacity = 0;
  m_nCount = 0;
  m_nMaxOutput = kDefaultMaxOutput;
}

void CGzipDecoder::Release() {
  delete[] m_pWork;
  m_pWork = nullptr;
  m_nWorkCapacity = 0;
}

namespace {

// Inflates the DEFLATE data of one member into out, or only counts and checksums it when out is
// null. Stops with an error once more than limit bytes come out. The result tells how it ended;
// *count, *crc and *consumed (input bytes used) describe what was decoded.
enum class Inflated { kEnd, kBadData, kTooLarge, kNoMemory };

Inflated InflateMember(const unsigned char* input, size_t length, size_t pos, unsigned char* out, size_t limit,
                       size_t* count, uLong* crc, size_t* consumed) {
  *count = 0;
  *crc = crc32(0L, Z_NULL, 0);
  *consumed = pos;
  std::unique_ptr<unsigned char[]> scratch;
  if (!out) {
    scratch.reset(new (std::nothrow) unsigned char[kSlice]);
    if (!scratch) return Inflated::kNoMemory;
  }
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit2(&zs, -15) != Z_OK) return Inflated::kNoMemory;
  zs.next_in = const_cast<unsigned char*>(input + pos);
  size_t inLeft = length - pos;
  Inflated result = Inflated::kBadData;
  for (;;) {
    if (zs.avail_in == 0 && inLeft > 0) {
      uInt take = inLeft > 0x40000000u ? 0x40000000u : static_cast<uInt>(inLeft);
      zs.avail_in = take;
      inLeft -= take;
    }
    if (*count == limit) {
      result = Inflated::kTooLarge;  // more output than allowed
      break;
    }
    size_t room = limit - *count;
    if (room > kSlice) room = kSlice;
    unsigned char* slice = out ? out + *count : scratch.get();
    zs.next_out = slice;
    zs.avail_out = static_cast<uInt>(room);
    int r = inflate(&zs, Z_NO_FLUSH);
    size_t produced = room - zs.avail_out;
    *crc = crc32(*crc, slice, static_cast<uInt>(produced));
    *count += produced;
    if (r == Z_STREAM_END) {
      result = Inflated::kEnd;
      break;
    }
    if (r == Z_OK) continue;
    if (r == Z_BUF_ERROR && zs.avail_out > 0 && zs.avail_in == 0 && inLeft > 0) continue;
    break;  // invalid data, or the input ended inside the DEFLATE data
  }
  *consumed = static_cast<size_t>(zs.next_in - input);
  inflateEnd(&zs);
  return result;
}

}  // namespace

int CGzipDecoder::Decompress(const unsigned char* input, size_t length, unsigned char** out) {
  if (out) *out = nullptr;
  m_pInput = input;
  m_nInputLength = length;
  m_nReadPos = 0;
  m_nCount = 0;
  m_nError = kFailed;
  if (!input || !out) return 0;
  size_t maxOut = m_nMaxOutput < 0x7FFFFFFF ? m_nMaxOutput : 0x7FFFFFFF;
  size_t pos = SkipHeader(input, length);
  if (pos == 0) {
    m_nError = kHeaderRefused;
    return 0;
  }
  m_nReadPos = pos;

  // The buffer the output goes to: the size recorded at the end of the input when it is plausible
  // (DEFLATE expands at most about 1032 times), else a guess from the compressed size. The member
  // may be followed by other bytes, so that size is only a guess too: when more comes out, the rest
  // is counted and checksummed without being kept, the true trailer is checked, and only then is
  // the member inflated again into a block of the size it has proved. Output beyond the guess thus
  // never costs more memory than the verified result, and a bomb costs only its guess.
  size_t want = ReadLe32(input + length - 4);
  size_t packed = length - pos;
  if (want == 0 || want > maxOut || want / 1032 > packed) {
    size_t guess = packed < (maxOut >> 2) ? packed * 4 : maxOut;
    want = guess < 65536 ? 65536 : guess;
    if (want > maxOut) want = maxOut;
  }
  if (want > m_nWorkCapacity) {
    unsigned char* block = new (std::nothrow) unsigned char[want];
    if (!block) {
      m_nError = kNoMemory;
      return -4;
    }
    delete[] m_pWork;
    m_pWork = block;
    m_nWorkCapacity = want;
  }

  size_t count = 0, consumed = 0;
  uLong crc = 0;
  const size_t first = m_nWorkCapacity < maxOut ? m_nWorkCapacity : maxOut;
  Inflated result = InflateMember(input, length, pos, m_pWork, first, &count, &crc, &consumed);
  const bool beyondGuess = result == Inflated::kTooLarge && first < maxOut;
  if (beyondGuess) result = InflateMember(input, length, pos, nullptr, maxOut, &count, &crc, &consumed);
  m_nCount = count;
  if (result != Inflated::kEnd) {
    m_nError = result == Inflated::kTooLarge ? kTooLarge : result == Inflated::kNoMemory ? kNoMemory : kBadData;
    return result == Inflated::kNoMemory ? -4 : 0;
  }

  // The trailer follows the last DEFLATE byte; bytes after it are ignored.
  m_nError = kBadTrailer;
  if (length - consumed < 8) return 0;
  m_nReadPos = consumed + 8;
  if (ReadLe32(input + consumed) != static_cast<uint32_t>(crc)) return 0;
  if (ReadLe32(input + consumed + 4) != static_cast<uint32_t>(m_nCount)) return 0;
  m_nError = kEmpty;
  if (m_nCount == 0) return 0;

  if (beyondGuess) {
    // Proved whole and of this size: inflated again straight into the result.
    unsigned char* block = new (std::nothrow) unsigned char[m_nCount];
    if (!block) {
      m_nError = kNoMemory;
      return -3;
    }
    size_t again = 0;
    if (InflateMember(input, length, pos, block, m_nCount, &again, &crc, &consumed) != Inflated::kEnd ||
        again != m_nCount) {
      delete[] block;
      m_nError = kBadData;
      return 0;
    }
    *out = block;
  } else if (m_nCount == m_nWorkCapacity) {
    // The buffer is exactly the result: hand it over instead of copying.
    *out = m_pWork;
    m_pWork = nullptr;
    m_nWorkCapacity = 0;
  } else {
    unsigned char* block = new (std::nothrow) unsigned char[m_nCount];
    if (!block) {
      m_nError = kNoMemory;
      return -3;
    }
    std::memcpy(block, m_pWork, m_nCount);
    *out = block;
  }
  m_nError = kNone;
  return static_cast<int>(m_nCount);
}
