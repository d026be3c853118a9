// Line breaking speed: 1 MB of Chinese text (512 K UTF-16 code units in paragraphs, with punctuation,
// numbers and a few Latin words) broken into lines of one 240-pixel screen width with the real default
// font at an em size of 16 pixels, beside Pango laying out the same paragraphs at the same width and
// size in the same run.
#include <benchmark/benchmark.h>

#include <pango/pangoft2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/orvo_font.h"
#include "host/text_render.h"
#include "ui/framework/text_layout.h"

namespace {

constexpr int kWidth = 240;
constexpr int kEm = 16;

struct Corpus {
  std::u16string text;                 // paragraphs separated by line feeds
  std::vector<std::string> paragraphs;  // the same paragraphs in UTF-8
};

void AppendUtf8(std::string& out, char16_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

const Corpus& TheCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    const std::u16string punct = u"，。、；：？！“”《》（）";
    const char16_t* words[] = {u"Pagoro ", u"2024年", u"3.14", u"e-book ", u"OK "};
    uint32_t seed = 20240601;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
    std::u16string para;
    while (c.text.size() < 512 * 1024) {
      const uint32_t r = next() % 1000;
      if (r < 880) para += static_cast<char16_t>(0x4E00 + (next() % 3500) * 5);
      else if (r < 975) para += punct[next() % punct.size()];
      else para += words[next() % 5];
      if (para.size() > 200 + next() % 400) {
        std::string utf8;
        for (char16_t ch : para) AppendUtf8(utf8, ch);
        c.paragraphs.push_back(utf8);
        c.text += para;
        c.text += u'\n';
        para.clear();
      }
    }
    return c;
  }();
  return corpus;
}

class CountingSink : public ITextLineSink {
 public:
  long long lines = 0;
  int AddLine(const tagTextLine&, intptr_t, const tagBreakParams&) override {
    ++lines;
    return 1;
  }
};

void BM_BreakTextLines(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  COrvoFont* font = COrvoFont::CreateAFont(-kEm, 0, 0, nullptr);
  long long lines = 0;
  for (auto _ : state) {
    CountingSink sink;
    BreakTextLines(c.text.data(), static_cast<int>(c.text.size()), kWidth, font, &sink, 0);
    lines = sink.lines;
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.text.size() * 2));
  COrvoFont::DeleteAFont(font);
}
BENCHMARK(BM_BreakTextLines)->Unit(benchmark::kMillisecond);

// Baseline: Pango with FreeType, one layout per paragraph, wrapping at words and characters.
void BM_PangoLayout(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  PangoFontMap* map = pango_ft2_font_map_new();
  pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 96, 96);
  PangoContext* context = pango_font_map_create_context(map);
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* desc = pango_font_description_from_string("WenQuanYi Zen Hei");
  pango_font_description_set_absolute_size(desc, kEm * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_width(layout, kWidth * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  long long lines = 0;
  for (auto _ : state) {
    lines = 0;
    for (const std::string& p : c.paragraphs) {
      pango_layout_set_text(layout, p.data(), static_cast<int>(p.size()));
      lines += pango_layout_get_line_count(layout);
    }
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.text.size() * 2));
  pango_font_description_free(desc);
  g_object_unref(layout);
  g_object_unref(context);
  g_object_unref(map);
}
BENCHMARK(BM_PangoLayout)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
