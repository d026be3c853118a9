// The chapter layout's hot paths beside Pango with the same font and glyph size in the same run:
// laying out one 6,000-character page at the 240x320 and 480x800 reading sizes (with and without
// floating pictures), a 300,000-character chapter read straight through (collected once, then every
// page of 1,000 characters laid out), and painting one screen into the 16-bit back buffer at each of
// the nine screen sizes with its default reading font (beside pango-cairo drawing the same lines into
// a 16-bit cairo surface; the ratios are printed after the table).
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>
#include <pango/pangoft2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "gfx/glintor.h"
#include "host/queue.h"
#include "host/text.h"
#include "platform/screen_metrics.h"
#include "reading_layout/rich_layout.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"

namespace {

// Paragraphs of Chinese prose with punctuation, numbers and a few Latin words, n characters in all.
std::vector<std::u16string> Paragraphs(int total, uint32_t seed) {
  const std::u16string punct = u"，。、；：？！“”《》（）";
  const char16_t* words[] = {u"Pagoro ", u"2024年", u"3.14", u"e-book ", u"OK "};
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  std::vector<std::u16string> out;
  std::u16string para;
  int count = 0;
  while (count < total) {
    const uint32_t r = next() % 1000;
    if (r < 880) para += static_cast<char16_t>(0x4E00 + (next() % 3500) * 5);
    else if (r < 975) para += punct[next() % punct.size()];
    else para += words[next() % 5];
    if (static_cast<int>(para.size()) > 200 + static_cast<int>(next() % 700) ||
        count + static_cast<int>(para.size()) >= total) {
      count += static_cast<int>(para.size());
      out.push_back(para);
      para.clear();
    }
  }
  return out;
}

intptr_t QuietProc(host::Window*, uint32_t, host::WPARAM, host::LPARAM) { return 0; }

// A frame over an in-memory RGB565 screen of one of the reading sizes.
struct BenchFrame : CAppFrame {
  BenchFrame(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xFFFF) {
    InitScreenMetrics(w, h);
    bitmap.bits = reinterpret_cast<uint8_t*>(pixels.data());
    bitmap.width = w;
    bitmap.height = h;
    bitmap.depth = 16;
    bitmap.strideBytes = w * 2;
    window = host::CreateWindow(QuietProc, this);
    Init(window, &bitmap, nullptr, pixels.data(), w, h, 16, 0);
  }
  ~BenchFrame() override { host::DestroyWindow(window); }
  int width, height;
  std::vector<uint16_t> pixels;
  host::HostBitmap bitmap{};
  host::Window* window = nullptr;
};

// The reading layout as the reading view places it: the text inset on the left, the whole height.
struct Reading {
  Reading(int w, int h, int fs, const std::vector<std::u16string>& paras, int limit, int floats)
      : frame(w, h), layout(CRichTextLayout::CreateRichTextLayout(&frame, -1)) {
    const int inset = g_screenMetrics.m_nLen8a;
    layout->SetPosition(inset, 0);
    layout->SetSize(w - inset, h);
    layout->SetFontPixels(fs);
    layout->InitMetrics();
    layout->SetPageCharLimit(limit);
    const int every = floats > 0 ? static_cast<int>(paras.size()) / floats + 1 : 0;
    for (size_t i = 0; i < paras.size(); ++i) {
      layout->OnLineBreak();
      if (every && i % every == 0)
        layout->OnImage(u"p.png", 80, 60, i % (2 * every) ? u"floatright" : u"floatleft", u"图");
      layout->OnText(paras[i].c_str());
    }
    layout->ClosePage(1);
    layout->LayoutPage();
  }
  int Width() const { return layout->GetContext()->m_rect.right; }
  // The glyph size of the layout's font: the advance of a Chinese character, its em size.
  int Em() const {
    COrvoFont* f = GetCachedFont(layout->GetFontSize(), 0, 0, nullptr);
    const int em = f ? f->GetTextWidth(u"国", 1, 0) : layout->GetFontSize();
    ReleaseCachedFont(f);
    return em;
  }
  BenchFrame frame;
  std::unique_ptr<CRichTextLayout> layout;
};

struct Pango {
  Pango(int em, int width) {
    map = pango_ft2_font_map_new();
    pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 96, 96);
    context = pango_font_map_create_context(map);
    layout = pango_layout_new(context);
    desc = pango_font_description_from_string("WenQuanYi Zen Hei");
    pango_font_description_set_absolute_size(desc, em * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  ~Pango() {
    pango_font_description_free(desc);
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(map);
  }
  long long Lines(const std::vector<std::string>& paras) {
    long long lines = 0;
    for (const std::string& p : paras) {
      pango_layout_set_text(layout, p.data(), static_cast<int>(p.size()));
      lines += pango_layout_get_line_count(layout);
    }
    return lines;
  }
  PangoFontMap* map;
  PangoContext* context;
  PangoLayout* layout;
  PangoFontDescription* desc;
};

std::vector<std::string> Utf8(const std::vector<std::u16string>& paras) {
  std::vector<std::string> out;
  for (const auto& p : paras) out.push_back(host::Utf16ToUtf8(p));
  return out;
}

struct Size {
  int w, h, fs;
};
const Size kSizes[] = {{240, 320, 16}, {480, 800, 32}};

long long LinesOfPage(CRichTextLayout* l) {
  long long lines = 0;
  for (int i = 0; i < l->GetItemCount(); ++i)
    if (l->GetItem(i)->GetKind() == EElem_TextRun) lines += static_cast<CTextRun*>(l->GetItem(i))->GetLineCount();
  return lines;
}

void BM_LayoutPage(benchmark::State& state) {
  const Size s = kSizes[state.range(0)];
  Reading r(s.w, s.h, s.fs, Paragraphs(6000, 7), 6000, static_cast<int>(state.range(1)));
  for (auto _ : state) {
    r.layout->LayoutPage();
    benchmark::ClobberMemory();
  }
  state.counters["lines"] = static_cast<double>(LinesOfPage(r.layout.get()));
  state.counters["width"] = r.Width();
  state.SetItemsProcessed(int64_t(state.iterations()) * 6000);
}
BENCHMARK(BM_LayoutPage)->Args({0, 0})->Args({1, 0})->Args({0, 20})->Args({1, 20})->Unit(benchmark::kMicrosecond);

void BM_PangoPage(benchmark::State& state) {
  const Size s = kSizes[state.range(0)];
  const auto paras = Paragraphs(6000, 7);
  Reading r(s.w, s.h, s.fs, paras, 6000, 0);  // for the width and the glyph size only
  Pango p(r.Em(), r.Width());
  const auto utf8 = Utf8(paras);
  long long lines = 0;
  for (auto _ : state) benchmark::DoNotOptimize(lines = p.Lines(utf8));
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["width"] = r.Width();
  state.counters["em"] = r.Em();
  state.SetItemsProcessed(int64_t(state.iterations()) * 6000);
}
BENCHMARK(BM_PangoPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A plain book of pages of 1,000 characters: the chapter is collected once and every page laid out.
void BM_ChapterStraightThrough(benchmark::State& state) {
  const auto paras = Paragraphs(300000, 11);
  for (auto _ : state) {
    Reading r(240, 320, 16, paras, 1000, 0);
    for (int page = 1; page < r.layout->GetPageCount(); ++page) r.layout->ShowPage(page);
    benchmark::DoNotOptimize(r.layout->GetPageCount());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 300000);
}
BENCHMARK(BM_ChapterStraightThrough)->Unit(benchmark::kMillisecond);

void BM_PangoChapter(benchmark::State& state) {
  const auto paras = Paragraphs(300000, 11);
  Reading r(240, 320, 16, Paragraphs(100, 1), 1000, 0);
  Pango p(r.Em(), r.Width());
  const auto utf8 = Utf8(paras);
  for (auto _ : state) benchmark::DoNotOptimize(p.Lines(utf8));
  state.SetItemsProcessed(int64_t(state.iterations()) * 300000);
}
BENCHMARK(BM_PangoChapter)->Unit(benchmark::kMillisecond);

// The screens the program runs at, each painted at its default reading font size.
const Size kScreens[] = {{240, 320, 0}, {240, 400, 0}, {320, 240, 0}, {320, 480, 0}, {360, 640, 0},
                         {480, 640, 0}, {480, 720, 0}, {480, 800, 0}, {800, 480, 0}};
constexpr int kScreenCount = sizeof(kScreens) / sizeof(kScreens[0]);

void ScreenArgs(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < kScreenCount; ++i) b->Arg(i);
}

void LabelScreen(benchmark::State& state, const Size& s, Reading& r) {
  state.SetLabel(std::to_string(s.w) + "x" + std::to_string(s.h) + " font " + std::to_string(r.layout->GetFontSize()));
}

// One screen painted into the back buffer, every screen of the page in turn.
void BM_PaintScreen(benchmark::State& state) {
  const Size s = kScreens[state.range(0)];
  Reading r(s.w, s.h, s.fs, Paragraphs(6000, 7), 6000, 0);
  for (auto _ : state) {
    r.layout->OnDraw();
    if (r.layout->NextScreen() != EResult_Handled) r.layout->ShowPage(0), r.layout->OnScrollPercent(0);
  }
  LabelScreen(state, s, r);
}
BENCHMARK(BM_PaintScreen)->Apply(ScreenArgs)->Unit(benchmark::kMicrosecond);

// The same lines drawn by pango-cairo into a 16-bit image surface.
void BM_PangoCairoScreen(benchmark::State& state) {
  const Size s = kScreens[state.range(0)];
  Reading r(s.w, s.h, s.fs, Paragraphs(6000, 7), 6000, 0);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, s.w, s.h);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string("WenQuanYi Zen Hei");
  pango_font_description_set_absolute_size(desc, r.Em() * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  // The lines of every screen, as the layout placed them.
  struct Line {
    std::string text;
    int x, y;
  };
  std::vector<std::vector<Line>> screens;
  CRichTextLayout* l = r.layout.get();
  do {
    std::vector<Line> lines;
    for (int i = 0; i < l->GetItemCount(); ++i) {
      if (l->GetItem(i)->GetKind() != EElem_TextRun) continue;
      CTextRun* run = static_cast<CTextRun*>(l->GetItem(i));
      for (int k = 0; k < run->GetLineCount(); ++k) {
        const tagRunLine* line = run->GetLine(k);
        if (line->y < l->GetWindowTop() || line->y >= l->GetWindowBottom() || line->nLength <= 0) continue;
        lines.push_back({host::Utf16ToUtf8(line->pText, line->nLength), line->x, line->y - l->GetWindowTop()});
      }
    }
    screens.push_back(lines);
  } while (l->NextScreen() == EResult_Handled);
  size_t next = 0;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
  for (auto _ : state) {
    for (const Line& line : screens[next]) {
      cairo_move_to(cr, line.x, line.y);
      pango_layout_set_text(layout, line.text.data(), static_cast<int>(line.text.size()));
      pango_cairo_show_layout(cr, layout);
    }
    cairo_surface_flush(surface);
    next = (next + 1) % screens.size();
  }
  LabelScreen(state, s, r);
  pango_font_description_free(desc);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_PangoCairoScreen)->Apply(ScreenArgs)->Unit(benchmark::kMicrosecond);

}  // namespace

// After the table: painting a screen over pango-cairo drawing the same lines, at every screen size
// (goal: at or below 1).
int main(int argc, char** argv) {
  static std::vector<std::string> names;
  names.reserve(3 * kScreenCount);
  std::vector<bench::RatioPair> pairs;
  for (int i = 0; i < kScreenCount; ++i) {
    names.push_back("painting a " + std::to_string(kScreens[i].w) + "x" + std::to_string(kScreens[i].h) + " screen");
    names.push_back("BM_PaintScreen/" + std::to_string(i));
    names.push_back("BM_PangoCairoScreen/" + std::to_string(i));
    const size_t at = names.size() - 3;
    pairs.push_back({names[at].c_str(), names[at + 1].c_str(), names[at + 2].c_str(), "pango-cairo", 1.0});
  }
  return bench::RunWithRatios(argc, argv, pairs);
}
