// Opening a large package book (about 20 MB, 2,000 entries, every other one gzip-compressed) and
// extracting every chunk, beside the same work done with zlib and plain file writes (read each
// chunk, inflate its gzip members into buffers sized from their trailers, write every entry to its
// file), and beside zlib inflating the members alone (the lower bound). The program ends by
// printing the ratio of the package unpacker to the zlib baseline.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/paths.h"
#include "platform/pal.h"
#include "book/package_container.h"
#include "tools/fixtures/package_writer.h"

namespace {

struct Entry {
  std::string path;
  size_t offset;  // file offset of the stored bytes
  size_t size;
  bool gzip;
};

struct Book {
  std::string root;
  std::string file;
  std::vector<std::pair<size_t, size_t>> chunks;  // file offset, size
  std::vector<std::vector<Entry>> entries;        // per chunk
  size_t bytes = 0;
};

const Book& TheBook() {
  static Book book = [] {
    Book b;
    char pattern[] = "/tmp/lectoria-bench-package-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    b.root = made;
    host::SetDeviceRoot(b.root);
    mkdir((b.root + "/books").c_str(), 0700);
    fixtures::PackageBook source = fixtures::LargeBook(2000, 15000);
    fixtures::PackageImage image = fixtures::WritePackageImage(source);
    b.file = b.root + "/books/big.rm";
    FILE* f = std::fopen(b.file.c_str(), "wb");
    std::fwrite(image.bytes.data(), 1, image.bytes.size(), f);
    std::fclose(f);
    b.bytes = image.bytes.size();
    for (size_t c = 0; c < source.chunks.size(); ++c) {
      size_t start = image.chunks[c];
      size_t end = c + 1 < image.chunks.size() ? image.chunks[c + 1] : image.bytes.size();
      b.chunks.push_back({start, end - start});
      b.entries.emplace_back();
      for (size_t e = 0; e < source.chunks[c].entries.size(); ++e) {
        const fixtures::PackageEntry& entry = source.chunks[c].entries[e];
        size_t dataStart = image.entryData[c][e];
        size_t dataEnd = e + 1 < image.entryData[c].size() ? image.entryData[c][e + 1] : end;
        b.entries.back().push_back({entry.path, dataStart - start, dataEnd - dataStart, entry.gzip});
      }
    }
    return b;
  }();
  return book;
}

void RemoveTree(const std::string& path) { std::system(("rm -rf '" + path + "'").c_str()); }

// Ours: parse the container, write META-INF, extract every chunk.
void OpenAndExtract() {
  CPackageUnpacker unpacker;
  if (!unpacker.Open(u"\\books\\big.rm", 1)) std::abort();
}

uint32_t Trailer(const unsigned char* p, size_t n) {
  return static_cast<uint32_t>(p[n - 4]) | (static_cast<uint32_t>(p[n - 3]) << 8) |
         (static_cast<uint32_t>(p[n - 2]) << 16) | (static_cast<uint32_t>(p[n - 1]) << 24);
}

// zlib's gzip inflate of one member into a buffer of its recorded size.
size_t Inflate(const unsigned char* in, size_t n, std::vector<unsigned char>* out) {
  out->resize(Trailer(in, n));
  z_stream zs{};
  inflateInit2(&zs, 31);
  zs.next_in = const_cast<unsigned char*>(in);
  zs.avail_in = static_cast<uInt>(n);
  zs.next_out = out->data();
  zs.avail_out = static_cast<uInt>(out->size());
  inflate(&zs, Z_FINISH);
  size_t got = zs.total_out;
  inflateEnd(&zs);
  return got;
}

// The baseline: the same reads, inflates and writes with zlib and plain POSIX calls.
void ZlibExtract(const std::string& folder) {
  const Book& b = TheBook();
  int fd = open(b.file.c_str(), O_RDONLY);
  std::vector<unsigned char> chunk, out;
  mkdir(folder.c_str(), 0700);
  mkdir((folder + "/text").c_str(), 0700);
  for (size_t c = 0; c < b.chunks.size(); ++c) {
    chunk.resize(b.chunks[c].second);
    if (pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(b.chunks[c].first)) != static_cast<ssize_t>(chunk.size())) {
      std::abort();
    }
    for (const Entry& e : b.entries[c]) {
      const unsigned char* data = chunk.data() + e.offset;
      size_t n = e.size;
      if (e.gzip) {
        n = Inflate(data, e.size, &out);
        data = out.data();
      }
      int w = open((folder + e.path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (w < 0 || write(w, data, n) != static_cast<ssize_t>(n)) std::abort();
      close(w);
    }
  }
  close(fd);
}

void InflateOnly() {
  const Book& b = TheBook();
  int fd = open(b.file.c_str(), O_RDONLY);
  std::vector<unsigned char> chunk, out;
  for (size_t c = 0; c < b.chunks.size(); ++c) {
    chunk.resize(b.chunks[c].second);
    if (pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(b.chunks[c].first)) < 0) std::abort();
    for (const Entry& e : b.entries[c]) {
      if (e.gzip) benchmark::DoNotOptimize(Inflate(chunk.data() + e.offset, e.size, &out));
    }
  }
  close(fd);
}

void BM_PackageOpenAndExtract(benchmark::State& state) {
  const Book& b = TheBook();
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTree(b.root + "/books/big");
    state.ResumeTiming();
    OpenAndExtract();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.bytes));
}

void BM_ZlibInflateAndWrite(benchmark::State& state) {
  const Book& b = TheBook();
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTree(b.root + "/zlib");
    state.ResumeTiming();
    ZlibExtract(b.root + "/zlib");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.bytes));
}

void BM_ZlibInflateOnly(benchmark::State& state) {
  const Book& b = TheBook();
  for (auto _ : state) InflateOnly();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.bytes));
}

BENCHMARK(BM_PackageOpenAndExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ZlibInflateAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ZlibInflateOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The best of rounds runs, each after removing what the last one wrote.
double Best(void (*run)(), const std::string& clean, int rounds) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    RemoveTree(clean);
    auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  // The ratio from alternating rounds, the median of each side, so both meet the same machine state.
  const Book& b = TheBook();
  std::vector<double> ours, zlib;
  for (int i = 0; i < 9; ++i) {
    ours.push_back(Best(OpenAndExtract, b.root + "/books/big", 1));
    zlib.push_back(Best([] { ZlibExtract(TheBook().root + "/zlib"); }, b.root + "/zlib", 1));
  }
  std::sort(ours.begin(), ours.end());
  std::sort(zlib.begin(), zlib.end());
  double o = ours[ours.size() / 2], z = zlib[zlib.size() / 2];
  std::printf("package open and extract: %.1f ms for %.1f MB; zlib inflate and write: %.1f ms; ratio %.2f\n",
              o * 1000, b.bytes / 1048576.0, z * 1000, o / z);
  RemoveTree(b.root);
  benchmark::Shutdown();
  return 0;
}
