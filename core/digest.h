// Digests: MD5 (resumable: the digest can be read and the message continued) and CRC-32 as used
// by gzip and zip, which also names cached files by eight upper-case hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>

class CMd5 {
 public:
  CMd5();
  void Update(const void* data, size_t length);
  // The digest of everything updated so far as 32 lower-case hexadecimal digits in a new[] text
  // (caller frees with delete[]); null when out of memory. Later updates continue the message.
  char* GetHexDigest();
  // The same digest as 16 bytes.
  void GetDigest(unsigned char out[16]);

 private:
  void Transform(const unsigned char block[64]);
  void Finalise();

  uint32_t m_state[4];
  uint64_t m_nBits;
  unsigned char m_buffer[64];
  unsigned char m_digest[16];
  int m_bFinal;
};

class IHash {
 public:
  virtual void Update(const void* data, size_t length) = 0;
  // A new[] block holding the digest (caller frees with delete[]); length receives its size.
  virtual unsigned char* Final(int* length) = 0;
  virtual void Reset() = 0;

 protected:
  ~IHash() = default;
};

class CCrc32 : public IHash {
 public:
  CCrc32() : m_nRegister(0xFFFFFFFFu) {}
  virtual ~CCrc32() = default;
  static CCrc32* Create();
  void Update(const void* data, size_t length) override;
  // Five bytes: the CRC most significant byte first and a zero; length 4. Resets the register.
  unsigned char* Final(int* length) override;
  void Reset() override { m_nRegister = 0xFFFFFFFFu; }

  // Plain CRC-32 of a block (the value gzip stores), continuing from crc (0 to start).
  static uint32_t Compute(uint32_t crc, const void* data, size_t length);

 private:
  uint32_t m_nRegister;
};

// Writes the CRC-32 of the text's UTF-8 form as eight upper-case hexadecimal digits and a
// terminator into output (at least nine characters). Writes nothing for a null text or on failure.
void MakeCrc32Name(const char16_t* text, char16_t* output);
