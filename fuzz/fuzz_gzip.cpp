// Feeds arbitrary bytes to the gzip decoder, once with the normal output limit and once with a
// small one, reusing the decoder between the two.
#include <cstddef>
#include <cstdint>

#include "core/gzip_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CGzipDecoder dec;
  dec.Init();
  unsigned char* out = nullptr;
  int n = dec.Decompress(data, size, &out);
  if (n > 0 && out) {
    volatile unsigned char sink = out[n - 1];
    (void)sink;
  }
  delete[] out;
  dec.SetMaxOutput(4096);
  out = nullptr;
  dec.Decompress(data, size, &out);
  delete[] out;
  dec.Release();
  return 0;
}
