// Feeds arbitrary bytes to the UTF-8 converter on each of its paths: the units and the length count
// of every faster path must be those of the plain decoder. The bytes sit in a buffer of exactly
// their size and the output in one of one unit per byte, the room callers give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
  if (size) std::memcpy(bytes.get(), data, size);
  std::unique_ptr<char16_t[]> plain(new char16_t[size]);
  std::unique_ptr<char16_t[]> fast(new char16_t[size]);
  host::LimitUtf8PathsForTest(0);
  const size_t n = host::Utf8ToUtf16(bytes.get(), size, plain.get());
  if (host::Utf8ToUtf16Length(bytes.get(), size) != n) std::abort();
  for (int level = 1; level <= 3; ++level) {
    if (host::LimitUtf8PathsForTest(level) != level) break;
    if (host::Utf8ToUtf16(bytes.get(), size, fast.get()) != n) std::abort();
    if (n && std::memcmp(plain.get(), fast.get(), n * sizeof(char16_t)) != 0) std::abort();
    if (host::Utf8ToUtf16Length(bytes.get(), size) != n) std::abort();
  }
  host::LimitUtf8PathsForTest(3);
  return 0;
}
