// The gzip decoder against members written by zlib at test time.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/gzip_decoder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds gzip members in memory with zlib, alters them where a case needs it, and checks what
// CGzipDecoder returns, hands out and records. Sample makes repeatable text, Gzip compresses it
// under the chosen header fields, and Decode runs one decompression with a new decoder. Tests that
// look at the error code, the work buffer or reuse hold a decoder themselves. A positive result is
// the byte count of a block the caller must delete[]; 0 stands for a refusal and also for an empty
// member.
struct HeaderOptions {
  bool text = false;
  const char* name = nullptr;
  const char* comment = nullptr;
  // A std::string, unlike the two pointers above, so that the field can hold zero bytes. Empty
  // means no extra field, as null does for the others.
  std::string extra;
  bool headerCrc = false;
};

Bytes Gzip(const std::string& data, const HeaderOptions& opt = HeaderOptions()) {
  z_stream zs{};
  // The window argument 31 is 15 + 16: a 32 KB window, with a gzip wrapper in place of the zlib
  // one.
  EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
  gz_header h{};
  h.text = opt.text;
  h.os = 3;
  h.name = reinterpret_cast<Bytef*>(const_cast<char*>(opt.name));
  h.comment = reinterpret_cast<Bytef*>(const_cast<char*>(opt.comment));
  if (!opt.extra.empty()) {
    h.extra = reinterpret_cast<Bytef*>(const_cast<char*>(opt.extra.data()));
    h.extra_len = static_cast<uInt>(opt.extra.size());
  }
  h.hcrc = opt.headerCrc;
  // zlib keeps this pointer, so h and the strings it refers to must stay alive until deflate has
  // written the header.
  deflateSetHeader(&zs, &h);
  // One Z_FINISH call has to fit the whole member, or deflate would not return Z_STREAM_END. The
  // 256 bytes are spare room.
  Bytes out(deflateBound(&zs, data.size()) + 256);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  // Trimmed to the bytes written, because the tests find the CRC and the length by counting back
  // from the end.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Returns exactly n bytes, the same ones on each run, so a failure can be repeated. A shorter
// sample is a prefix of a longer one.
std::string Sample(size_t n) {
  std::string s;
  uint32_t x = 12345;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += "chapter " + std::to_string(x % 1000) + (x & 0x100 ? " 第一回 " : " text ");
  }
  // The cut is by bytes and may split a multi-byte character, so samples are compared as bytes and
  // not as text.
  s.resize(n);
  return s;
}

// Decodes with a fresh decoder; returns the result and fills out with the bytes.
int Decode(const Bytes& in, std::string* out, size_t maxOutput = 0) {
  CGzipDecoder dec;
  dec.Init();
  // With 0 the decoder keeps whatever limit it has of its own.
  if (maxOutput) dec.SetMaxOutput(maxOutput);
  // Starts as a non-null address, so the null check after a failure shows that Decompress cleared
  // the pointer itself.
  unsigned char* block = reinterpret_cast<unsigned char*>(1);
  int n = dec.Decompress(in.data(), in.size(), &block);
  if (n > 0 && block) out->assign(reinterpret_cast<char*>(block), static_cast<size_t>(n));
  if (n <= 0) {
    EXPECT_EQ(block, nullptr);
  }
  delete[] block;
  dec.Release();
  return n;
}

TEST(GzipDecoder, HeaderFlags) {
  const std::string data = Sample(5000);
  struct Case {
    const char* what;
    HeaderOptions opt;
    int expect;  // 1: decodes to data, 0: refused
  } cases[] = {
      {"plain", {}, 1},
      {"file name", {false, "book.txt", nullptr, "", false}, 1},
      {"comment", {false, nullptr, "a comment", "", false}, 1},
      {"extra field", {false, nullptr, nullptr, std::string("AB\x04\x00wxyz", 8), false}, 1},
      {"text flag", {true, nullptr, nullptr, "", false}, 1},
      {"all skippable fields", {true, "n", "c", "xy", false}, 1},
      {"header CRC refused", {false, "book.txt", nullptr, "", true}, 0},
  };
  for (const Case& c : cases) {
    Bytes gz = Gzip(data, c.opt);
    std::string out;
    int n = Decode(gz, &out);
    if (c.expect) {
      EXPECT_EQ(n, static_cast<int>(data.size())) << c.what;
      EXPECT_TRUE(out == data) << c.what;
      // The last four bytes hold the uncompressed length, low byte first: 5000 is 0x1388, stored
      // as 88 13 00 00.
      uint32_t isize = gz[gz.size() - 4] | gz[gz.size() - 3] << 8 | gz[gz.size() - 2] << 16 | gz[gz.size() - 1] << 24;
      EXPECT_EQ(static_cast<uint32_t>(n), isize) << c.what;
    } else {
      EXPECT_EQ(n, 0) << c.what;
    }
  }
}

TEST(GzipDecoder, FramingAndDamage) {
  const std::string data = Sample(5000);
  const Bytes good = Gzip(data, {false, "book.txt", nullptr, "", false});
  // Ten fixed header bytes, then "book.txt" with its terminator, put the first DEFLATE byte at
  // index 19. ORing 0x06 into it sets both block type bits, which gives the reserved type 3. Being
  // a constant, it can be read by lambdas that capture nothing and so still convert to function
  // pointers.
  const size_t deflateStart = 10 + 9;
  struct Case {
    const char* what;
    void (*change)(Bytes&, const Bytes&);
    int expect;  // 1: decodes to data, 0: refused
  } cases[] = {
      {"identification bytes are not compared", [](Bytes& b, const Bytes&) { b[0] = 'P'; b[1] = 'K'; }, 1},
      {"method other than deflate", [](Bytes& b, const Bytes&) { b[2] = 7; }, 0},
      {"flag 0x20", [](Bytes& b, const Bytes&) { b[3] |= 0x20; }, 0},
      {"flag 0x40", [](Bytes& b, const Bytes&) { b[3] |= 0x40; }, 0},
      {"flag 0x80", [](Bytes& b, const Bytes&) { b[3] |= 0x80; }, 0},
      {"a second member after it", [](Bytes& b, const Bytes&) { Bytes more = Gzip("tail"); b.insert(b.end(), more.begin(), more.end()); }, 1},
      {"trailing bytes claiming a huge size", [](Bytes& b, const Bytes&) { b.insert(b.end(), {0, 0, 0, 0x7F}); }, 1},
      {"trailing bytes claiming a tiny size", [](Bytes& b, const Bytes&) { b.insert(b.end(), {1, 0, 0, 0}); }, 1},
      {"cut inside the header", [](Bytes& b, const Bytes&) { b.resize(14); }, 0},
      {"cut inside the DEFLATE data", [](Bytes& b, const Bytes&) { b.resize(b.size() / 2); }, 0},
      {"cut inside the trailer", [](Bytes& b, const Bytes&) { b.resize(b.size() - 3); }, 0},
      {"CRC mismatch", [](Bytes& b, const Bytes&) { b[b.size() - 8] ^= 1; }, 0},
      {"length mismatch", [](Bytes& b, const Bytes&) { b[b.size() - 4] ^= 1; }, 0},
      {"invalid block type", [](Bytes& b, const Bytes&) { b[deflateStart] |= 0x06; }, 0},
  };
  for (const Case& c : cases) {
    // Each case changes its own copy, so damage does not pile up from one case to the next.
    Bytes gz = good;
    c.change(gz, good);
    std::string out;
    int n = Decode(gz, &out);
    if (c.expect) {
      EXPECT_EQ(n, static_cast<int>(data.size())) << c.what;
      EXPECT_TRUE(out == data) << c.what;
    } else {
      EXPECT_EQ(n, 0) << c.what;
    }
  }
}

TEST(GzipDecoder, EmptyMemberAndNothingToRead) {
  std::string out;
  EXPECT_EQ(Decode(Gzip(""), &out), 0);
  EXPECT_EQ(Decode(Bytes(), &out), 0);
  CGzipDecoder dec;
  // Null input with a non-zero length, and nowhere to put the block, still returns 0.
  EXPECT_EQ(dec.Decompress(nullptr, 10, nullptr), 0);
}

TEST(GzipDecoder, LargeBodiesAndDamageLateInTheData) {
  const std::string data = Sample(3 << 20);
  Bytes gz = Gzip(data);
  std::string out;
  EXPECT_EQ(Decode(gz, &out), static_cast<int>(data.size()));
  EXPECT_TRUE(out == data);

  // A wrong size hint only changes the first buffer: the output grows as needed.
  Bytes hinted = gz;
  // Read low byte first, the hint says 16 bytes for 3 MB of output.
  hinted.insert(hinted.end(), {0x10, 0, 0, 0});
  EXPECT_EQ(Decode(hinted, &out), static_cast<int>(data.size()));
  EXPECT_TRUE(out == data);

  // Damage far into the data (after more than 256 KB of output) fails the whole member.
  Bytes damaged = gz;
  for (size_t i = damaged.size() * 3 / 4; i < damaged.size() * 3 / 4 + 64; ++i) damaged[i] ^= 0x5A;
  EXPECT_EQ(Decode(damaged, &out), 0);

  // Output beyond the limit is refused rather than cut.
  EXPECT_EQ(Decode(gz, &out, 1 << 20), 0);
}

TEST(GzipDecoder, BombsFailAsTooLargeWithinTheirFirstBuffer) {
  // 32 MB of zeros in about 32 KB, against a limit of 8 MB: whatever the closing four bytes claim,
  // nothing past the first buffer is allocated, and the failure says why.
  const Bytes bomb = Gzip(std::string(32u << 20, '\0'));
  // With append false the member's own length field is replaced; with true the member stays intact
  // and four bytes follow it. A size of 1000 is pushed as E8 03 00 00.
  auto withSize = [](Bytes b, uint32_t size, bool append) {
    if (!append) b.resize(b.size() - 4);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(size >> (8 * i)));
    return b;
  };
  struct Case {
    const char* what;
    Bytes input;
    // A true size of 32 MB is over the limit, so that case is bounded by four times the input
    // instead. A claim of 4 MB is below the limit and may be used in full.
    size_t firstBuffer;  // most the work buffer may hold
  } cases[] = {
      {"true size over the limit", bomb, bomb.size() * 4},
      {"size claimed small", withSize(bomb, 1000, false), 1000},
      {"bytes after it claiming 4 MB", withSize(bomb, 4u << 20, true), 4u << 20},
  };
  for (const Case& c : cases) {
    CGzipDecoder dec;
    dec.SetMaxOutput(8u << 20);
    unsigned char* block = nullptr;
    EXPECT_EQ(dec.Decompress(c.input.data(), c.input.size(), &block), 0) << c.what;
    EXPECT_EQ(block, nullptr) << c.what;
    // Replacing the length field also makes the trailer wrong, but the limit is reached first and
    // decides the error.
    EXPECT_EQ(dec.LastError(), CGzipDecoder::kTooLarge) << c.what;
    EXPECT_LE(dec.m_nWorkCapacity, c.firstBuffer) << c.what;
  }
  // The same member under a limit it fits: decoded whole, though its first buffer was too small.
  CGzipDecoder dec;
  dec.SetMaxOutput(64u << 20);
  // Appended, not replaced: the member's own length must stay right for it to decode.
  const Bytes small = withSize(bomb, 1000, true);
  unsigned char* block = nullptr;
  ASSERT_EQ(dec.Decompress(small.data(), small.size(), &block), 32 << 20);
  EXPECT_EQ(dec.LastError(), CGzipDecoder::kNone);
  // Still at most 1000 after 32 MB of output, so this field does not follow the growth.
  EXPECT_LE(dec.m_nWorkCapacity, 1000u);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[(32 << 20) - 1], 0);
  delete[] block;
}

TEST(GzipDecoder, DecoderIsReusable) {
  CGzipDecoder dec;
  dec.Init();
  // Large, then small, then larger again, so a later round meets whatever an earlier one left in
  // the decoder.
  for (size_t size : {100000u, 300u, 70000u}) {
    std::string data = Sample(size);
    Bytes gz = Gzip(data);
    unsigned char* block = nullptr;
    ASSERT_EQ(dec.Decompress(gz.data(), gz.size(), &block), static_cast<int>(size));
    EXPECT_TRUE(std::string(reinterpret_cast<char*>(block), size) == data);
    delete[] block;
  }
  dec.Release();
}

}  // namespace
