// The little-endian payload reader of the magazine file.
#include "magazine/byte_stream_reader.h"

#include <cstring>

// Compares n with what is left before moving, so the cursor stays between begin and end: with 3
// bytes left, Skip(5) stops at the end instead of forming a pointer beyond it.
ByteStreamReader& ByteStreamReader::Skip(size_t n) {
  m_pCursor = n >= Remaining() ? m_pEnd : m_pCursor + n;
  return *this;
}

ByteStreamReader& ByteStreamReader::Rewind() {
  m_pCursor = m_pBegin;
  return *this;
}

ByteStreamReader& ByteStreamReader::SeekEnd() {
  m_pCursor = m_pEnd;
  return *this;
}

ByteStreamReader& ByteStreamReader::Read(void* destination, size_t n) {
  if (n > Remaining()) {
    m_pCursor = m_pEnd;
    return *this;
  }
  // A reader built on null data has a null cursor, and memcpy must not get a null pointer even for
  // zero bytes.
  if (n) std::memcpy(destination, m_pCursor, n);
  m_pCursor += n;
  return *this;
}

ByteStreamReader& ByteStreamReader::Apply(IStreamReadable& record) {
  record.Read(*this);
  return *this;
}

namespace {
// Puts the value together from single bytes, so neither the machine's byte order nor the alignment
// of the payload matters. The size is checked first because Read does not report whether it filled
// b.
template <class T>
bool TakeLittleEndian(ByteStreamReader& r, T& value) {
  uint8_t b[sizeof(T)];
  if (r.Remaining() < sizeof(T)) {
    r.SeekEnd();
    return false;
  }
  r.Read(b, sizeof(T));
  uint64_t v = 0;
  // Runs from the last byte to the first: the bytes 34 12 give 0x12, then 0x1234.
  for (size_t i = sizeof(T); i-- > 0;) v = (v << 8) | b[i];
  value = static_cast<T>(v);
  return true;
}
}  // namespace

ByteStreamReader& ByteStreamReader::ReadI8(int8_t& value) {
  TakeLittleEndian(*this, value);
  return *this;
}
ByteStreamReader& ByteStreamReader::ReadI16(int16_t& value) {
  TakeLittleEndian(*this, value);
  return *this;
}
ByteStreamReader& ByteStreamReader::ReadI32(int32_t& value) {
  TakeLittleEndian(*this, value);
  return *this;
}
ByteStreamReader& ByteStreamReader::ReadU8(uint8_t& value) {
  TakeLittleEndian(*this, value);
  return *this;
}
ByteStreamReader& ByteStreamReader::ReadU16(uint16_t& value) {
  TakeLittleEndian(*this, value);
  return *this;
}
ByteStreamReader& ByteStreamReader::ReadU32(uint32_t& value) {
  TakeLittleEndian(*this, value);
  return *this;
}
