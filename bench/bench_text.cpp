// Text and page-turn speed: measuring 1 MB of CJK text at 16 px with the cached advances against a plain
// FreeType advance loop over the same text; a full screen of thirty 16-px lines drawn by the engine on a
// 480x800 back buffer; one 480x800 page-turn frame against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/orvo_font.h"
#include "gfx/orvo_gfx_engine.h"

#include "host/text_render.h"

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
  COrvoGfxEngine* engine = COrvoGfxEngine::CreateORVOGfxEngine(pixels.data(), width, height, &bitmap, nullptr, 16);
  COrvoFont* font = COrvoFont::CreateAFont(16, 0, 0, nullptr);
  const std::vector<char16_t>& text = CjkText();
  const int perLine = 444 / font->m_nCharWidth;
  for (auto _ : state) {
    for (int line = 0; line < 30; ++line) {
      engine->DrawString(18, 10 + line * 26, 0x202020, font->GetFontHandle(), text.data() + line * perLine, perLine);
    }
    benchmark::ClobberMemory();
  }
  COrvoFont::DeleteAFont(font);
  COrvoGfxEngine::DeleteGfxEngine(engine);
}
BENCHMARK(BM_DrawScreenOf30Lines)->Unit(benchmark::kMicrosecond);

// Baseline: a memcpy of one 480x800 RGB565 frame, the cheapest way any frame can reach the screen.
// It runs before the page-turn frames, which print their time over it as x_memcpy.
double g_frameMemcpyNs = 0;

void BM_PageTurnMemcpyBaseline(benchmark::State& state) {
  const size_t bytes = size_t(480) * 800 * 2;
  std::vector<uint8_t> from(bytes, 0x80), to(bytes);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  g_frameMemcpyNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    double(state.iterations());
}
BENCHMARK(BM_PageTurnMemcpyBaseline)->Unit(benchmark::kMicrosecond);

// One whole frame of the forward turn the reading view uses (fold position 200 at 60 degrees) on a
// 480x800 24-bit page, and the corner-painting form: the page's alpha plane cut along the fold.
void BM_PageTurnFrame(benchmark::State& state) {
  std::vector<uint8_t> screen(16);
  host::HostBitmap bitmap;
  COrvoGfxEngine* engine = COrvoGfxEngine::CreateORVOGfxEngine(screen.data(), 2, 2, &bitmap, nullptr, 16);
  COrvoImage* page = COrvoImage::CreateImage(480, 800, 24);
  std::memset(page->m_pData, 0x80, size_t(page->GetScanLineLength()) * 800);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (state.range(0) == 0) {
      engine->FlipPageRight(page, 200, 60, 480, 800);
    } else {
      engine->FlipPageRight(page, 200, 480, 800);
    }
    benchmark::ClobberMemory();
  }
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
  if (g_frameMemcpyNs > 0) state.counters["x_memcpy"] = ns / g_frameMemcpyNs;
  COrvoImage::DeleteAImage(page);
  COrvoGfxEngine::DeleteGfxEngine(engine);
}
BENCHMARK(BM_PageTurnFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
