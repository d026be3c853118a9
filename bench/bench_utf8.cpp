// UTF-8 reading speed: the length count and the conversion to UTF-16 over 1 MB of a chapter (mostly
// Chinese text, three-byte sequences, with some ASCII) and over 1 MB of ASCII, on each path the
// processor has (0 one sequence at a time, 1 SSE2, 2 AVX2, 3 AVX-512); the baseline is the C
// library's iconv converting the same bytes. Read bytes_per_second as input bytes.
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/text.h"

namespace {

// About 1 MB in paragraphs as a chapter has them: an indent of two ideographic spaces, sentences of
// common ideographs ended by Chinese punctuation, now and then a number or a Latin word.
const std::string& ChapterText() {
  static const std::string text = [] {
    std::string t;
    uint32_t seed = 7;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return seed >> 8;
    };
    auto put = [&t](uint32_t c) {
      if (c < 0x80) {
        t += static_cast<char>(c);
      } else {
        t += static_cast<char>(0xE0 | (c >> 12));
        t += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        t += static_cast<char>(0x80 | (c & 0x3F));
      }
    };
    while (t.size() < (1u << 20)) {
      put(0x3000);
      put(0x3000);
      const unsigned sentences = 2 + next() % 6;
      for (unsigned s = 0; s < sentences; ++s) {
        const unsigned chars = 8 + next() % 30;
        for (unsigned c = 0; c < chars; ++c) {
          const unsigned r = next() % 100;
          if (r < 2) {
            t += std::to_string(next() % 2000);
          } else if (r < 3) {
            t += " Lectoria ";
          } else if (r < 9) {
            put(0xFF0C);  // full-width comma
          } else {
            put(0x4E00 + next() % 0x5000);
          }
        }
        put(next() % 4 ? 0x3002 : 0xFF01);  // full stop or exclamation mark
      }
      t += '\n';
    }
    t.resize(1u << 20);
    while (static_cast<unsigned char>(t.back()) >= 0x80) t.pop_back();  // no sequence cut at the end
    return t;
  }();
  return text;
}

const std::string& AsciiText() {
  static const std::string text = [] {
    std::string t;
    const std::string line = "Chapter one. The quick brown fox jumps over the lazy dog, 1234567890 times.\n";
    while (t.size() < (1u << 20)) t += line;
    t.resize(1u << 20);
    return t;
  }();
  return text;
}

const std::string& Text(int which) { return which ? AsciiText() : ChapterText(); }

const char* const kPathNames[] = {"plain", "sse2", "avx2", "avx512"};

bool UsePath(benchmark::State& state, int level) {
  if (host::LimitUtf8PathsForTest(level) != level) {
    state.SkipWithError("this processor lacks the path");
    host::LimitUtf8PathsForTest(3);
    return false;
  }
  state.SetLabel(std::string(kPathNames[level]) + (state.range(1) ? " ascii" : " chapter"));
  return true;
}

void BM_Utf8Length(benchmark::State& state) {
  const std::string& text = Text(static_cast<int>(state.range(1)));
  if (!UsePath(state, static_cast<int>(state.range(0)))) return;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (auto _ : state) benchmark::DoNotOptimize(host::Utf8ToUtf16Length(bytes, text.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  host::LimitUtf8PathsForTest(3);
}
BENCHMARK(BM_Utf8Length)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_Utf8ToUtf16(benchmark::State& state) {
  const std::string& text = Text(static_cast<int>(state.range(1)));
  if (!UsePath(state, static_cast<int>(state.range(0)))) return;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::vector<char16_t> out(text.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(host::Utf8ToUtf16(bytes, text.size(), out.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  host::LimitUtf8PathsForTest(3);
}
BENCHMARK(BM_Utf8ToUtf16)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Baseline: iconv from UTF-8 to UTF-16 (little-endian, no byte-order mark) over the same bytes.
void BM_IconvUtf8ToUtf16(benchmark::State& state) {
  const std::string& text = Text(static_cast<int>(state.range(0)));
  state.SetLabel(state.range(0) ? "ascii" : "chapter");
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  std::vector<char16_t> out(text.size());
  for (auto _ : state) {
    char* in = const_cast<char*>(text.data());
    size_t left = text.size();
    char* dst = reinterpret_cast<char*>(out.data());
    size_t room = out.size() * 2;
    iconv(cd, &in, &left, &dst, &room);
    benchmark::ClobberMemory();
  }
  iconv_close(cd);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_IconvUtf8ToUtf16)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
