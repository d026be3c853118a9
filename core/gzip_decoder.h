// Inflates one gzip member held in memory. The member header is read by the program's own rules
// (identification bytes not compared; header CRC, encryption and reserved flags refused); the
// DEFLATE data goes through zlib's raw inflate; the trailer's CRC-32 and length are checked.
#pragma once

#include <cstddef>

class CGzipDecoder {
 public:
  // Largest output one decoding may produce unless SetMaxOutput says otherwise.
  static const size_t kDefaultMaxOutput = static_cast<size_t>(128) << 20;

  CGzipDecoder() { Init(); }
  ~CGzipDecoder() { Release(); }
  CGzipDecoder(const CGzipDecoder&) = delete;
  CGzipDecoder& operator=(const CGzipDecoder&) = delete;

  // Clears the record (a decoder that was released may be initialised again).
  void Init();
  // Decodes one member. On success stores a new[] block of exactly the decoded bytes in *out
  // (caller frees with delete[]) and returns their number. Returns 0 and stores nothing when the
  // header is refused, the data is invalid or truncated, the trailer does not match, the output
  // would exceed the limit, or the member is empty; -4 when the work buffer cannot be allocated;
  // -3 when the result block cannot be allocated. LastError tells which. Memory: the first buffer
  // (the input's closing size when plausible, else a guess from the input's size) and the result;
  // output past the first buffer is counted in a 1 MB slice before the result is made, so a member
  // that inflates past the limit never holds more than its first buffer.
  int Decompress(const unsigned char* input, size_t length, unsigned char** out);
  // Frees the work buffer.
  void Release();
  void SetMaxOutput(size_t bytes) { m_nMaxOutput = bytes; }

  // Why the last Decompress failed.
  enum Error { kNone, kFailed, kHeaderRefused, kBadData, kBadTrailer, kTooLarge, kEmpty, kNoMemory };
  Error LastError() const { return m_nError; }

  const unsigned char* m_pInput;
  size_t m_nInputLength;
  size_t m_nReadPos;        // first byte after the member header
  unsigned char* m_pWork;   // output collects here, up to its first size
  size_t m_nWorkCapacity;
  size_t m_nCount;          // bytes decoded
  size_t m_nMaxOutput;
  Error m_nError = kNone;
};
