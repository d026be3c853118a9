// Engine blits, boxes and scaling beside pixman doing the same composite, fill or scale in the same run:
// 48 x 48 icons and whole 480 x 800 frames on an RGB565 back buffer, a 240 x 320 to 480 x 640 stretch.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gfx/glintor.h"

namespace {

constexpr int kW = 480, kH = 800;

struct Screen {
  std::vector<uint16_t> bits = std::vector<uint16_t>(kW * kH, 0x39E7);
  COrvoGfxEngine* engine = COrvoGfxEngine::CreateORVOGfxEngine(reinterpret_cast<unsigned char*>(bits.data()), kW,
                                                               kH, nullptr, nullptr, 16);
  pixman_image_t* pix = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, reinterpret_cast<uint32_t*>(bits.data()),
                                                 kW * 2);
  Screen() { COrvoGfxEngine::CancelClipRect(nullptr); }
  ~Screen() {
    pixman_image_unref(pix);
    COrvoGfxEngine::DeleteGfxEngine(engine);
  }
};

// An image with an alpha ramp (a third transparent, a third translucent, a third opaque).
COrvoImage* MakeImage(int w, int h, int depth) {
  COrvoImage* im = COrvoImage::CreateImage(w, h, depth);
  im->ResizeAlpha(w, h);
  im->SetTrans(1);
  const int pad = (w + 3) & ~3;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int i = y * pad + x;
      if (depth == 16) {
        reinterpret_cast<uint16_t*>(im->m_pData)[i] = static_cast<uint16_t>(x * 1237 + y * 71);
      } else {
        im->m_pData[i * 3] = static_cast<uint8_t>(x), im->m_pData[i * 3 + 1] = static_cast<uint8_t>(y);
        im->m_pData[i * 3 + 2] = static_cast<uint8_t>(x + y);
      }
      const int band = (x * 3) / w;
      im->m_pAlphaData[i] = static_cast<uint8_t>(band == 0 ? 0 : (band == 1 ? (x * 7) & 0xFF : 255));
    }
  }
  return im;
}

// The same picture as pixman sees it: r5g6b5 with an a8 mask, or premultiplied a8r8g8b8.
struct PixmanPicture {
  std::vector<uint32_t> argb;
  std::vector<uint16_t> rgb565;
  std::vector<uint8_t> mask;
  pixman_image_t* src = nullptr;
  pixman_image_t* maskImage = nullptr;

  PixmanPicture(COrvoImage* im) {
    const int w = im->m_nWidth, h = im->m_nHeight, pad = (w + 3) & ~3;
    if (im->m_nPixBits == 16) {
      rgb565.assign(static_cast<size_t>(pad) * h, 0);
      mask.assign(static_cast<size_t>(pad) * h, 0);
      std::memcpy(rgb565.data(), im->m_pData, rgb565.size() * 2);
      std::memcpy(mask.data(), im->m_pAlphaData, mask.size());
      src = pixman_image_create_bits(PIXMAN_r5g6b5, w, h, reinterpret_cast<uint32_t*>(rgb565.data()), pad * 2);
      maskImage = pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(mask.data()), pad);
    } else {
      argb.assign(static_cast<size_t>(w) * h, 0);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = im->m_pData + (y * pad + x) * 3;
          const uint32_t a = im->m_pAlphaData[y * pad + x];
          argb[y * w + x] = (a << 24) | ((p[2] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[0] * a / 255);
        }
      }
      src = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, argb.data(), w * 4);
    }
  }
  ~PixmanPicture() {
    pixman_image_unref(src);
    if (maskImage) pixman_image_unref(maskImage);
  }
};

void IconPositions(std::vector<std::pair<int, int>>& out) {
  for (int i = 0; i < 100; ++i) out.push_back({(i * 37) % (kW - 48), (i * 91) % (kH - 48)});
}

void Ours_TransImage(benchmark::State& state, int depth, int w, int h) {
  Screen s;
  COrvoImage* im = MakeImage(w, h, depth);
  std::vector<std::pair<int, int>> at;
  if (w == 48) IconPositions(at); else at.push_back({0, 0});
  for (auto _ : state) {
    for (auto& p : at) s.engine->DrawTransImage(p.first, p.second, im, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(at.size()) * w * h);
  COrvoImage::DeleteAImage(im);
}

void Pixman_TransImage(benchmark::State& state, int depth, int w, int h) {
  Screen s;
  COrvoImage* im = MakeImage(w, h, depth);
  PixmanPicture pic(im);
  std::vector<std::pair<int, int>> at;
  if (w == 48) IconPositions(at); else at.push_back({0, 0});
  for (auto _ : state) {
    for (auto& p : at) {
      pixman_image_composite32(PIXMAN_OP_OVER, pic.src, pic.maskImage, s.pix, 0, 0, 0, 0, p.first, p.second, w, h);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(at.size()) * w * h);
  COrvoImage::DeleteAImage(im);
}

void Ours_FillRect(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.engine->DrawFillRect(0, 0, kW, kH, 0x336699);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void Pixman_Fill(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    pixman_fill(reinterpret_cast<uint32_t*>(s.bits.data()), kW / 2, 16, 0, 0, kW, kH, 0x34D3);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void Ours_TransBox(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.engine->DrawTransBox(0, 0, kW, kH, 0x000000, 150);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void Pixman_TransBox(benchmark::State& state) {
  Screen s;
  // Black at opacity (256 - 150) / 256 over the frame.
  pixman_color_t colour = {0, 0, 0, static_cast<uint16_t>(106 * 257)};
  pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, s.pix, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(solid);
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void Ours_Stretch(benchmark::State& state) {
  Screen s;
  COrvoImage* src = MakeImage(240, 320, 24);
  src->SetTrans(0);
  COrvoImage* dst = COrvoImage::CreateImage(0, 0, 24);
  for (auto _ : state) {
    s.engine->StretchImage(src, dst, SSIZE(480, 640));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 480 * 640);
  COrvoImage::DeleteAImage(src);
  COrvoImage::DeleteAImage(dst);
}

void Pixman_Stretch(benchmark::State& state) {
  std::vector<uint32_t> srcBits(240 * 320, 0xFF336699), dstBits(480 * 640);
  for (size_t i = 0; i < srcBits.size(); ++i) srcBits[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, 240, 320, srcBits.data(), 240 * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 480, 640, dstBits.data(), 480 * 4);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 480, 640);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 480 * 640);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

}  // namespace

BENCHMARK_CAPTURE(Ours_TransImage, Icon48_16on16, 16, 48, 48);
BENCHMARK_CAPTURE(Pixman_TransImage, Icon48_16on16, 16, 48, 48);
BENCHMARK_CAPTURE(Ours_TransImage, Icon48_24on16, 24, 48, 48);
BENCHMARK_CAPTURE(Pixman_TransImage, Icon48_24on16, 24, 48, 48);
BENCHMARK_CAPTURE(Ours_TransImage, Frame_16on16, 16, kW, kH);
BENCHMARK_CAPTURE(Pixman_TransImage, Frame_16on16, 16, kW, kH);
BENCHMARK_CAPTURE(Ours_TransImage, Frame_24on16, 24, kW, kH);
BENCHMARK_CAPTURE(Pixman_TransImage, Frame_24on16, 24, kW, kH);
BENCHMARK(Ours_FillRect);
BENCHMARK(Pixman_Fill);
BENCHMARK(Ours_TransBox);
BENCHMARK(Pixman_TransBox);
BENCHMARK(Ours_Stretch);
BENCHMARK(Pixman_Stretch);

namespace {

// The console table as usual, and each run's time kept by name, so that every pair can be printed
// as one ratio at the end. With --benchmark_repetitions the median of the repetitions is used.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      std::string name = run.run_name.str();
      if (median || !m_fromMedian[name]) m_seconds[name] = run.GetAdjustedCPUTime();
      if (median) m_fromMedian[name] = true;
    }
  }

  // Our time over pixman's for each pair, with its goal.
  void PrintRatios() {
    struct Pair {
      const char* label;
      const char* ours;
      const char* theirs;
      double goal;
    };
    const Pair pairs[] = {
        {"48x48 icon, 16 on 16", "Ours_TransImage/Icon48_16on16", "Pixman_TransImage/Icon48_16on16", 1.0},
        {"48x48 icon, 24 on 16", "Ours_TransImage/Icon48_24on16", "Pixman_TransImage/Icon48_24on16", 1.0},
        {"480x800 frame, 16 on 16", "Ours_TransImage/Frame_16on16", "Pixman_TransImage/Frame_16on16", 1.0},
        {"480x800 frame, 24 on 16", "Ours_TransImage/Frame_24on16", "Pixman_TransImage/Frame_24on16", 1.0},
        {"fill", "Ours_FillRect", "Pixman_Fill", 1.0},
        {"translucent box", "Ours_TransBox", "Pixman_TransBox", 1.0},
        {"stretch 240x320 to 480x640", "Ours_Stretch", "Pixman_Stretch", 1.5},
    };
    for (const Pair& p : pairs) {
      auto a = m_seconds.find(p.ours), b = m_seconds.find(p.theirs);
      if (a == m_seconds.end() || b == m_seconds.end() || b->second <= 0) continue;
      std::printf("%s: ratio to pixman %.2f (goal %.2f)\n", p.label, a->second / b->second, p.goal);
    }
  }

 private:
  std::map<std::string, double> m_seconds;
  std::map<std::string, bool> m_fromMedian;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
