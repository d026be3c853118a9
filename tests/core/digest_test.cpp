// MD5 and CRC-32.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/digest.h"
#include "support/xml_tree_print.h"

namespace {

// Checks MD5 and CRC-32 against known values, with input given whole or in pieces. Md5Hex copies
// the digest text, frees the array and turns null into "<null>", so a failure shows as a mismatch.
// Reading an MD5 digest leaves the message open for more data, whereas the CRC object starts
// afresh after Final.
std::string Md5Hex(CMd5& md5) {
  char* s = md5.GetHexDigest();
  std::string r = s ? s : "<null>";
  delete[] s;
  return r;
}

// MD5 works in 64-byte blocks. The 62-character input leaves no room for the padding and length in
// its block, and the 80-character one spans two.
TEST(Md5, Rfc1321Vectors) {
  const char* cases[][2] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (auto& c : cases) {
    CMd5 md5;
    md5.Update(c[0], std::strlen(c[0]));
    EXPECT_EQ(Md5Hex(md5), c[1]) << c[0];
  }
}

TEST(Md5, DigestCanBeReadAndTheMessageContinued) {
  CMd5 md5;
  md5.Update("message ", 8);
  std::string first = Md5Hex(md5);
  EXPECT_EQ(Md5Hex(md5), first);
  md5.Update("digest", 6);
  // This matches the one-piece digest of "message digest", so the two earlier reads left the
  // running state alone.
  EXPECT_EQ(Md5Hex(md5), "f96b697d7cb7938d525a2f31aaf161d0");
  // Updates in odd pieces across block boundaries give the digest of the whole.
  CMd5 pieces;
  std::string digits = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
  // The piece starting at 63 straddles the 64-byte boundary, and the last one has only 3
  // characters.
  for (size_t i = 0; i < digits.size(); i += 7) pieces.Update(digits.data() + i, std::min<size_t>(7, digits.size() - i));
  EXPECT_EQ(Md5Hex(pieces), "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Crc32, FinalResetsAndNamesFiles) {
  CCrc32* crc = CCrc32::Create();
  ASSERT_NE(crc, nullptr);
  crc->Update("abc", 3);
  // A null pointer adds nothing, even with length 5: the result below is still that of "abc".
  crc->Update(nullptr, 5);
  int len = 0;
  unsigned char* d = crc->Final(&len);
  ASSERT_EQ(len, 4);
  EXPECT_EQ(d[0], 0x35);
  EXPECT_EQ(d[1], 0x24);
  EXPECT_EQ(d[2], 0x41);
  EXPECT_EQ(d[3], 0xC2);
  EXPECT_EQ(d[4], 0);
  delete[] d;
  d = crc->Final(&len);  // register was reset: the CRC of nothing
  EXPECT_EQ(d[0] | d[1] | d[2] | d[3], 0);
  delete[] d;
  delete crc;

  // 0xCBF43926 is the well-known check value of this CRC for these nine digits.
  EXPECT_EQ(CCrc32::Compute(0, "123456789", 9), 0xCBF43926u);

  // Eight hexadecimal digits and the terminator.
  char16_t name[9];
  MakeCrc32Name(u"abc", name);
  EXPECT_EQ(Utf16ToUtf8String(name), "352441C2");
  // CJK text is checksummed over its UTF-8 bytes.
  MakeCrc32Name(u"中", name);
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", CCrc32::Compute(0, "\xE4\xB8\xAD", 3));
  EXPECT_EQ(Utf16ToUtf8String(name), hex);
  char16_t untouched[9] = u"keep";
  // Null text leaves the buffer as it was.
  MakeCrc32Name(nullptr, untouched);
  EXPECT_EQ(Utf16ToUtf8String(untouched), "keep");
}

}  // namespace
