// gzip decoding of 256 KB, 1 MB and 8 MB bodies: our decoder (header rules, growing output,
// trailer check) beside zlib's own gzip inflate into a buffer of the recorded size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/gzip_decoder.h"

namespace {

// Text-like body: portal XML and chapter text compress about 4:1 to 6:1.
std::vector<unsigned char> Body(size_t size) {
  static const char* const kPieces[] = {"<ContentInfo id=\"", "\">", "</ContentName>", "第一回 ", "话说天下大势 ",
                                        "reader ", "chapter ", "\n", "<p>", "</p>"};
  std::vector<unsigned char> out;
  out.reserve(size + 64);
  uint32_t x = 99;
  while (out.size() < size) {
    x = x * 1103515245u + 12345u;
    const char* p = kPieces[(x >> 16) % 10];
    out.insert(out.end(), p, p + std::strlen(p));
    std::string n = std::to_string((x >> 8) % 100000);
    out.insert(out.end(), n.begin(), n.end());
  }
  out.resize(size);
  return out;
}

const std::vector<unsigned char>& Member(size_t size) {
  static std::map<size_t, std::vector<unsigned char>> cache;
  auto it = cache.find(size);
  if (it != cache.end()) return it->second;
  std::vector<unsigned char> body = Body(size);
  z_stream zs{};
  deflateInit2(&zs, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> gz(deflateBound(&zs, body.size()) + 64);
  zs.next_in = body.data();
  zs.avail_in = static_cast<uInt>(body.size());
  zs.next_out = gz.data();
  zs.avail_out = static_cast<uInt>(gz.size());
  deflate(&zs, Z_FINISH);
  gz.resize(zs.total_out);
  deflateEnd(&zs);
  return cache[size] = gz;
}

void Ours(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::vector<unsigned char>& gz = Member(size);
  for (auto _ : state) {
    CGzipDecoder dec;
    dec.Init();
    unsigned char* out = nullptr;
    int n = dec.Decompress(gz.data(), gz.size(), &out);
    if (n != static_cast<int>(size)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out);
    delete[] out;
    dec.Release();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void Zlib(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::vector<unsigned char>& gz = Member(size);
  for (auto _ : state) {
    const unsigned char* t = gz.data() + gz.size() - 4;
    size_t isize = t[0] | t[1] << 8 | t[2] << 16 | static_cast<size_t>(t[3]) << 24;
    unsigned char* out = static_cast<unsigned char*>(std::malloc(isize));
    z_stream zs{};
    inflateInit2(&zs, 31);
    zs.next_in = const_cast<unsigned char*>(gz.data());
    zs.avail_in = static_cast<uInt>(gz.size());
    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(isize);
    if (inflate(&zs, Z_FINISH) != Z_STREAM_END || zs.total_out != size) state.SkipWithError("zlib failed");
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

BENCHMARK(Ours)->Arg(256 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(Zlib)->Arg(256 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

// Freed memory stays with the allocator, so every parser is measured without the cost of the
// kernel handing out fresh pages on each iteration (very high on virtual machines).
int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
