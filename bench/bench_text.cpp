// Text and page-turn speed: measuring 1 MB of CJK text at 16 px with the cached advances against
// FreeType's advance-only call over the same text (and, for scale, FreeType loading and hinting each
// glyph); a full screen of thirty 16-px lines drawn by the engine on a 480x800 back buffer; the fold
// cut of a 480x800 page beside a memcpy of one frame's bytes (the whole magazine turn frame, with the
// screen drawing, is in bench_gfx beside pixman).
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/ratio_reporter.h"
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

// Baseline: the advance of every character from FreeType's advance-only call at the same em size,
// unhinted and from the metrics table alone where the font allows (the glyph loaded otherwise).
void BM_MeasureFreeTypeAdvances(benchmark::State& state) {
  const std::vector<char16_t>& text = CjkText();
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, host::DefaultFontPath(), 0, &face) != 0) {
    state.SkipWithError("no font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 13);  // the em of a 16-pixel cell in the default font
  long long slow = 0;
  for (auto _ : state) {
    long long total = 0;
    for (char16_t c : text) {
      const FT_UInt index = FT_Get_Char_Index(face, c);
      FT_Fixed advance = 0;
      if (FT_Get_Advance(face, index, FT_LOAD_NO_HINTING | FT_ADVANCE_FLAG_FAST_ONLY, &advance) != 0) {
        ++slow;
        FT_Get_Advance(face, index, FT_LOAD_NO_HINTING, &advance);
      }
      total += (advance + 0x8000) >> 16;
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["slow_share"] = double(slow) / double(state.iterations()) / double(text.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_MeasureFreeTypeAdvances)->Unit(benchmark::kMillisecond);

// For scale: FreeType loading and hinting every glyph for its advance, what an uncached measure costs.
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

// For scale: a memcpy of one 480x800 RGB565 frame, the cheapest way any frame can reach the screen.
void BM_PageTurnMemcpyBaseline(benchmark::State& state) {
  const size_t bytes = size_t(480) * 800 * 2;
  std::vector<uint8_t> from(bytes, 0x80), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PageTurnMemcpyBaseline)->Unit(benchmark::kMicrosecond);

// The fold cut alone on a 480x800 24-bit page: the reading view's forward turn at fold position 200
// and 60 degrees (0), and the corner-painting form that derives its angle (1). The screen drawing of a
// turn frame is timed in bench_gfx.
void BM_PageTurnCut(benchmark::State& state) {
  std::vector<uint8_t> screen(16);
  host::HostBitmap bitmap;
  COrvoGfxEngine* engine = COrvoGfxEngine::CreateORVOGfxEngine(screen.data(), 2, 2, &bitmap, nullptr, 16);
  COrvoImage* page = COrvoImage::CreateImage(480, 800, 24);
  std::memset(page->m_pData, 0x80, size_t(page->GetScanLineLength()) * 800);
  for (auto _ : state) {
    if (state.range(0) == 0) {
      engine->FlipPageRight(page, 200, 60, 480, 800);
    } else {
      engine->FlipPageRight(page, 200, 480, 800);
    }
    benchmark::ClobberMemory();
  }
  COrvoImage::DeleteAImage(page);
  COrvoGfxEngine::DeleteGfxEngine(engine);
}
BENCHMARK(BM_PageTurnCut)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(
      argc, argv,
      {
          {"measure 1 MB CJK", "BM_MeasureCached", "BM_MeasureFreeTypeAdvances", "FreeType advance-only", 1.0},
          {"measure 1 MB CJK", "BM_MeasureCached", "BM_MeasureFreeTypeLoop", "FreeType load and hint", 0},
          {"page-turn cut, given angle", "BM_PageTurnCut/0", "BM_PageTurnMemcpyBaseline", "memcpy of a frame", 0},
          {"page-turn cut, derived angle", "BM_PageTurnCut/1", "BM_PageTurnMemcpyBaseline", "memcpy of a frame", 0},
      });
}
