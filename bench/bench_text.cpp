// Text speed: measuring 1 MB of CJK text at 16 px with the cached advances against a plain FreeType
// advance loop over the same text, and a full screen of thirty 16-px lines drawn on a 480x800 canvas.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

#include "host/text.h"

namespace {

// 512 K code units (1 MB) of common ideographs with Chinese punctuation, the same every run.
const std::vector<char16_t>& CjkText() {
  static const std::vector<char16_t> text = [] {
    std::vector<char16_t> t;
    t.reserve(512 * 1024);
    uint32_t seed = 12345;
    while (t.size() < 512 * 1024) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t r = (seed >> 8) % 3600;
      if (r < 3500) {
        t.push_back(char16_t(0x4E00 + r * 5));  // spread over the common block
      } else {
        t.push_back(r % 2 ? u'，' : u'。');
      }
    }
    return t;
  }();
  return text;
}

constexpr int kChunk = 32;  // layout measures a line's worth at a time

void BM_MeasureCached(benchmark::State& state) {
  const std::vector<char16_t>& text = CjkText();
  host::TextFont* font = host::CreateTextFont(nullptr, 16, false, false);
  host::MeasureText(font, text.data(), int(text.size()));  // fill the cache once
  for (auto _ : state) {
    long long total = 0;
    for (size_t i = 0; i < text.size(); i += kChunk) total += host::MeasureText(font, text.data() + i, kChunk);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
  host::DeleteTextFont(font);
}
BENCHMARK(BM_MeasureCached)->Unit(benchmark::kMillisecond);

// Baseline: the advance of every character straight from FreeType, at the same em size.
void BM_MeasureFreeTypeLoop(benchmark::State& state) {
  const std::vector<char16_t>& text = CjkText();
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, host::DefaultFontPath(), 0, &face) != 0) {
    state.SkipWithError("no font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 13);  // the em of a 16-pixel cell in the default font
  for (auto _ : state) {
    long long total = 0;
    for (char16_t c : text) {
      if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_DEFAULT) == 0) total += face->glyph->advance.x >> 6;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_MeasureFreeTypeLoop)->Unit(benchmark::kMillisecond);

void BM_DrawScreenOf30Lines(benchmark::State& state) {
  const int width = 480, height = 800;
  std::vector<uint8_t> pixels(size_t(width) * height * 2, 0xFF);
  host::HostBitmap bitmap;
  bitmap.bits = pixels.data();
  bitmap.width = width;
  bitmap.height = height;
  bitmap.depth = 16;
  bitmap.strideBytes = width * 2;
  host::TextFont* font = host::CreateTextFont(nullptr, 16, false, false);
  const std::vector<char16_t>& text = CjkText();
  const int perLine = 444 / host::MeasureText(font, u"王", 1);
  for (auto _ : state) {
    for (int line = 0; line < 30; ++line) {
      host::TextRect box{18, 10 + line * 26, 18 + 444, 10 + line * 26 + 16};
      host::DrawText(&bitmap, font, text.data() + line * perLine, perLine, &box, 0x840, 0x202020, nullptr);
    }
    benchmark::ClobberMemory();
  }
  host::DeleteTextFont(font);
}
BENCHMARK(BM_DrawScreenOf30Lines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
