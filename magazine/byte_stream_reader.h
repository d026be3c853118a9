// The little-endian reader that every magazine payload is parsed with. A read that does not fit in
// what is left moves the cursor to the end and leaves its destination as it was, so a short payload
// reads as the fields' initial values.
#pragma once
#include <cstddef>
#include <cstdint>

class ByteStreamReader;

// A record that reads itself from a stream (the file header and the index entries).
class IStreamReadable {
 public:
  virtual ~IStreamReadable() {}
  virtual void Read(ByteStreamReader& reader) = 0;
};

class ByteStreamReader {
 public:
  ByteStreamReader(const void* data, size_t length)
      : m_pBegin(static_cast<const uint8_t*>(data)),
        m_pEnd(static_cast<const uint8_t*>(data) + (data ? length : 0)),
        m_pCursor(static_cast<const uint8_t*>(data)) {}
  virtual ~ByteStreamReader() {}

  virtual bool AtEnd() const { return m_pCursor == m_pEnd; }
  virtual bool AtBegin() const { return m_pCursor == m_pBegin; }
  virtual ByteStreamReader& Skip(size_t n);
  virtual ByteStreamReader& Rewind();
  virtual ByteStreamReader& SeekEnd();
  virtual ByteStreamReader& Self() { return *this; }
  virtual ByteStreamReader& Read(void* destination, size_t n);
  virtual ByteStreamReader& Apply(IStreamReadable& record);
  virtual ByteStreamReader& ReadI8(int8_t& value);
  virtual ByteStreamReader& ReadI16(int16_t& value);
  virtual ByteStreamReader& ReadI32(int32_t& value);
  virtual ByteStreamReader& ReadU8(uint8_t& value);
  virtual ByteStreamReader& ReadU16(uint16_t& value);
  virtual ByteStreamReader& ReadU32(uint32_t& value);

  size_t Remaining() const { return static_cast<size_t>(m_pEnd - m_pCursor); }
  size_t Position() const { return static_cast<size_t>(m_pCursor - m_pBegin); }
  const uint8_t* Cursor() const { return m_pCursor; }

 private:
  const uint8_t* m_pBegin;
  const uint8_t* m_pEnd;
  const uint8_t* m_pCursor;
};
