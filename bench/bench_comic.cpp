// One full-screen step of a comic page transition (480 x 800, RGB565), one code of every family, beside
// a plain memcpy of the same frame in the same run (x_memcpy: the step's time over the memcpy's; the
// memcpy runs first). The step measured is the one at half time, where the moving families copy the
// most.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "comic/comic_surface.h"
#include "comic/comic_transition.h"

namespace {

constexpr int kW = 480, kH = 800, kD = 1600;
using Clock = std::chrono::steady_clock;

// Nanoseconds of one frame memcpy, measured first; each step reports its time as a multiple of it.
double g_memcpyNs = 0;

void Fill(CComicSurface* s, uint16_t seed) {
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) s->SetPixel(x, y, static_cast<uint16_t>(seed + x * 31 + y * 7));
  }
}

void BM_FrameMemcpy(benchmark::State& state) {
  std::vector<uint16_t> a(kW * kH, 0x1234), b(kW * kH, 0x4321);
  const auto start = Clock::now();
  for (auto _ : state) {
    std::memcpy(a.data(), b.data(), a.size() * 2);
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  g_memcpyNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / state.iterations();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_FrameMemcpy);

void BM_TransitionStep(benchmark::State& state) {
  const int code = static_cast<int>(state.range(0));
  std::unique_ptr<CComicSurface> screen(CComicSurface::Create(kW, kH));
  Fill(screen.get(), 0x1000);
  tagComicZoomGeometry zoom{};
  zoom.bValid = 1;
  zoom.nFlags = 0x1B;
  zoom.nT1 = kD / 2;
  zoom.nT2 = kD / 2;
  const int r1[4] = {kW / 4, kH / 4, kW / 2, kH / 2}, r2[4] = {0, 0, kW / 2, kH / 2};
  std::copy(r1, r1 + 4, zoom.r1);
  std::copy(r2, r2 + 4, zoom.r2);
  CComicTransition t;
  t.Begin(screen.get(), code, kD, 1, 0x4208, &zoom);
  Fill(t.NewPicture(), 0x8000);
  t.PreparePass();
  const int T = kD / 2 - 80;  // the zoom's first phase at its largest; the others at about half time
  const auto start = Clock::now();
  for (auto _ : state) {
    t.DrawStep(T - 80, T);
    benchmark::DoNotOptimize(screen->Row(0));
    benchmark::ClobberMemory();
  }
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / state.iterations();
  if (g_memcpyNs > 0) state.counters["x_memcpy"] = ns / g_memcpyNs;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 2);
}
// slide, push, uncover, wipe, staggered wipe, door, comb, blinds, growing box, shrinking rectangle,
// corner uncover, swap, squeeze, checkerboard, 8 x 8 cells, dissolve, random strips, random blocks, zoom.
BENCHMARK(BM_TransitionStep)->ArgName("code")->Arg(7)->Arg(17)->Arg(55)->Arg(68)->Arg(59)->Arg(130)->Arg(119)
    ->Arg(87)->Arg(13)->Arg(94)->Arg(62)->Arg(141)->Arg(109)->Arg(111)->Arg(50)->Arg(127)->Arg(51)->Arg(53)->Arg(95)
    ->Arg(146);

}  // namespace

BENCHMARK_MAIN();
