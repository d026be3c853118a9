// MD5 (RFC 1321) and the table-driven CRC-32 of polynomial 0xEDB88320.
#include "core/digest.h"

#include <cstring>
#include <new>

#include "core/codecs.h"
#include "host/text.h"
#include "core/wide_string.h"

namespace {

// Computes two digests over data that may arrive in pieces. MD5 collects input into 64-byte
// blocks, mixes each into four state words, and caches its digest until the next update. CRC-32
// takes one byte at a time through a table filled during static initialisation, so no checksum may
// be computed before that has run. The file name helper chains the pieces: UTF-8 conversion, CRC
// object, big-endian bytes, then hexadecimal digits widened to UTF-16.
struct CrcTable {
  uint32_t v[256];
  CrcTable() : v() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Each pass shifts out one bit and applies the polynomial if that bit was set. For n = 128,
      // seven shifts leave 1 and the eighth gives 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      v[n] = c;
    }
  }
};
const CrcTable kCrcTable;

// c must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined; the amounts in
// kMd5R run from 4 to 23.
inline uint32_t Rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

const uint32_t kMd5K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// Each round of 16 steps repeats its own four rotation amounts.
const int kMd5R[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
                       14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                       4,  11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

}  // namespace

CMd5::CMd5() : m_state{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u}, m_nBits(0), m_buffer(), m_digest(), m_bFinal(0) {}

void CMd5::Transform(const unsigned char block[64]) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) {
    // Words are assembled from bytes, low byte first, so the result depends neither on the host's
    // byte order nor on the alignment of the block.
    m[i] = static_cast<uint32_t>(block[4 * i]) | static_cast<uint32_t>(block[4 * i + 1]) << 8 |
           static_cast<uint32_t>(block[4 * i + 2]) << 16 | static_cast<uint32_t>(block[4 * i + 3]) << 24;
  }
  uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // Each round visits the 16 message words in a different order, and the mask wraps the index:
      // step 17 gives 86 & 15 = 6.
      g = (5 * i + 1) & 15;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) & 15;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) & 15;
    }
    // The old d is kept until the end because a is still needed for the new b, and c must take the
    // old b before b changes.
    uint32_t tmp = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + kMd5K[i] + m[g], kMd5R[i]);
    a = tmp;
  }
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
}

void CMd5::Update(const void* data, size_t length) {
  // Any update, even an empty one, drops the cached digest, so the next read computes it again.
  m_bFinal = 0;
  if (!data || !length) return;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  // The fill of m_buffer is not stored but derived from the bit count: after 70 bytes the count is
  // 560 and 6 bytes are waiting. It must be read before the count grows.
  size_t used = static_cast<size_t>((m_nBits >> 3) & 63);
  m_nBits += static_cast<uint64_t>(length) << 3;
  if (used) {
    size_t take = 64 - used < length ? 64 - used : length;
    std::memcpy(m_buffer + used, p, take);
    p += take;
    length -= take;
    // A block still short of 64 bytes waits for more input. With 60 bytes waiting and 10 new ones,
    // 4 complete the block and the other 6 start the next.
    if (used + take < 64) return;
    Transform(m_buffer);
  }
  // Whole blocks are hashed straight from the caller's memory; m_buffer holds only the remainder.
  for (; length >= 64; p += 64, length -= 64) Transform(p);
  if (length) std::memcpy(m_buffer, p, length);
}

void CMd5::Finalise() {
  // The padding is processed on saved copies, so the message can be continued afterwards.
  uint32_t savedState[4];
  std::memcpy(savedState, m_state, sizeof savedState);
  uint64_t savedBits = m_nBits;
  unsigned char savedBuffer[64];
  std::memcpy(savedBuffer, m_buffer, sizeof savedBuffer);

  unsigned char length[8];
  // The length comes from the saved count, since the padding below passes through Update and
  // increases m_nBits.
  for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(savedBits >> (8 * i));
  size_t used = static_cast<size_t>((savedBits >> 3) & 63);
  static const unsigned char kPad[64] = {0x80};
  // Padding must end 8 bytes before a block boundary. With 3 bytes waiting it takes 53; with 60
  // there is no room for the length, so it takes 60 and runs into the next block.
  Update(kPad, used < 56 ? 56 - used : 120 - used);
  // These 8 bytes complete the last block, so Transform has run on everything before m_state is
  // read.
  Update(length, 8);
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) m_digest[4 * i + k] = static_cast<unsigned char>(m_state[i] >> (8 * k));
  }
  std::memcpy(m_state, savedState, sizeof savedState);
  m_nBits = savedBits;
  std::memcpy(m_buffer, savedBuffer, sizeof savedBuffer);
  // Set last, because the two padding calls to Update clear it.
  m_bFinal = 1;
}

void CMd5::GetDigest(unsigned char out[16]) {
  if (!m_bFinal) Finalise();
  std::memcpy(out, m_digest, 16);
}

char* CMd5::GetHexDigest() {
  if (!m_bFinal) Finalise();
  char* out = new (std::nothrow) char[33];
  if (!out) return nullptr;
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    out[2 * i] = kHex[m_digest[i] >> 4];
    out[2 * i + 1] = kHex[m_digest[i] & 15];
  }
  out[32] = 0;
  return out;
}

CCrc32* CCrc32::Create() { return new (std::nothrow) CCrc32(); }

uint32_t CCrc32::Compute(uint32_t crc, const void* data, size_t length) {
  if (!data) return crc;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  // The inversions on entry and exit cancel between calls, so passing one result as the next crc
  // equals a single call over the joined data.
  uint32_t c = ~crc;
  for (size_t i = 0; i < length; ++i) c = kCrcTable.v[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

void CCrc32::Update(const void* data, size_t length) {
  if (!data) return;
  // The register holds the value before the final inversion, while Compute takes and returns
  // inverted values, hence an inversion on each side.
  m_nRegister = ~Compute(~m_nRegister, data, length);
}

unsigned char* CCrc32::Final(int* length) {
  unsigned char* out = new (std::nothrow) unsigned char[5];
  if (!out) {
    if (length) *length = 0;
    return nullptr;
  }
  uint32_t v = ~m_nRegister;
  out[0] = static_cast<unsigned char>(v >> 24);
  out[1] = static_cast<unsigned char>(v >> 16);
  out[2] = static_cast<unsigned char>(v >> 8);
  out[3] = static_cast<unsigned char>(v);
  out[4] = 0;
  if (length) *length = 4;
  // The object is ready for a new message after this; when the allocation above fails, the
  // register keeps its value.
  Reset();
  return out;
}

void MakeCrc32Name(const char16_t* text, char16_t* output) {
  if (!text || !output) return;
  size_t len = 0;
  char* utf8 = host::NewUtf8FromUtf16(text, WcsLen(text), &len);
  if (!utf8) return;
  CCrc32* crc = CCrc32::Create();
  if (!crc) {
    delete[] utf8;
    return;
  }
  crc->Update(utf8, len);
  delete[] utf8;
  int n = 0;
  unsigned char* digest = crc->Final(&n);
  delete crc;
  if (!digest) return;
  char hex[260];
  int written = HexEncode(digest, n, hex, sizeof hex);
  delete[] digest;
  // Four digest bytes give eight digits; any other count leaves output untouched.
  if (written != 8) return;
  // Index 8 copies the terminator that HexEncode left by clearing its buffer.
  for (int i = 0; i <= 8; ++i) output[i] = static_cast<char16_t>(hex[i]);
}
