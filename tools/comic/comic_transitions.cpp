// lectoria-comic-transitions: runs page transitions between two drawn pages and writes what a person
// needs to judge them: for one code every step as PNG plus a contact sheet of the steps; for all codes
// one contact sheet of every code at half time, each cell labelled with its code.
// Usage: lectoria-comic-transitions (--code N | --all) [--size WxH] [--duration MS] --out DIR
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "comic/comic_surface.h"
#include "comic/comic_transition.h"
#include "host/display.h"

namespace {

// The two pages: the old one blue with diagonal bands and a ring, the new one warm with a grid and a
// filled disc, so every part of a step shows where it came from.
void DrawOld(CComicSurface* s) {
  const int W = s->Width(), H = s->Height();
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const int dx = x - W / 3, dy = y - H / 3, r2 = dx * dx + dy * dy, r = std::min(W, H) / 4;
      uint16_t v = ((x + y) / 12) % 2 ? 0x2A7F : 0x14D5;
      if (r2 < r * r && r2 > (r - 8) * (r - 8)) v = 0xFFFF;
      s->SetPixel(x, y, v);
    }
  }
}

void DrawNew(CComicSurface* s) {
  const int W = s->Width(), H = s->Height();
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const int dx = x - 2 * W / 3, dy = y - 2 * H / 3, r = std::min(W, H) / 5;
      uint16_t v = (x % 20 < 2 || y % 20 < 2) ? 0x7800 : 0xFD20;
      if (dx * dx + dy * dy < r * r) v = 0xFFE0;
      s->SetPixel(x, y, v);
    }
  }
}

// A 3 x 5 digit font for the cell labels.
const char* kDigits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                           "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                           "111101111101111", "111101111001111"};

void Label(CComicSurface* sheet, int x, int y, int number) {
  const std::string text = std::to_string(number);
  sheet->Fill(x, y, x + 4 * static_cast<int>(text.size()) * 2 + 2, y + 12, 0x0000);
  for (size_t i = 0; i < text.size(); ++i) {
    const char* g = kDigits[text[i] - '0'];
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 3; ++c) {
        if (g[r * 3 + c] == '1') {
          const int px = x + 1 + static_cast<int>(i) * 8 + c * 2, py = y + 1 + r * 2;
          sheet->Fill(px, py, px + 2, py + 2, 0xFFFF);
        }
      }
    }
  }
}

// Copies src scaled down by an integer factor to (x, y) of the sheet.
void Thumb(CComicSurface* sheet, int x, int y, const CComicSurface* src, int factor) {
  for (int j = 0; j < src->Height() / factor; ++j) {
    for (int i = 0; i < src->Width() / factor; ++i) {
      const int sx = x + i, sy = y + j;
      if (sx < sheet->Width() && sy < sheet->Height()) sheet->SetPixel(sx, sy, src->Pixel(i * factor, j * factor));
    }
  }
}

struct Run {
  std::unique_ptr<CComicSurface> screen;
  CComicTransition t;
  bool running = false;
  Run(int code, int W, int H, int duration) : screen(CComicSurface::Create(W, H)) {
    DrawOld(screen.get());
    tagComicZoomGeometry zoom{};
    zoom.bValid = 1;
    zoom.nFlags = 0x09;
    zoom.nT1 = duration / 2;
    zoom.nT2 = duration - duration / 2;
    const int r1[4] = {W / 4, H / 4, W / 2, H / 2}, r2[4] = {0, 0, W / 2, H / 2};
    std::copy(r1, r1 + 4, zoom.r1);
    std::copy(r2, r2 + 4, zoom.r2);
    if (!t.Begin(screen.get(), code, duration, 1, 0x4208, &zoom)) return;
    DrawNew(t.NewPicture());
    running = t.PreparePass() != 0;
  }
  void Step() {
    int drew = 0;
    running = t.Step(&drew) != 0;
  }
};

bool Write(const std::string& path, CComicSurface* s) {
  host::HostBitmap b = s->AsBitmap();
  if (!host::WritePng565(path, b.bits, b.width, b.height, b.strideBytes)) {
    std::fprintf(stderr, "lectoria-comic-transitions: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: lectoria-comic-transitions (--code N | --all) [--size WxH] [--duration MS] --out DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int code = -1, W = 240, H = 320, duration = 800;
  bool all = false;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--code") {
      code = std::atoi(value().c_str());
    } else if (a == "--all") {
      all = true;
    } else if (a == "--size") {
      if (std::sscanf(value().c_str(), "%dx%d", &W, &H) != 2 || W < 8 || H < 8 || W > 2048 || H > 2048) return Usage();
    } else if (a == "--duration") {
      duration = std::atoi(value().c_str());
      if (duration < 0 || duration > 25500) return Usage();
    } else if (a == "--out") {
      out = value();
    } else {
      return Usage();
    }
  }
  if (out.empty() || (all == (code >= 0)) || code > 255) return Usage();
  ::mkdir(out.c_str(), 0700);

  if (!all) {
    Run run(code, W, H, duration);
    std::vector<std::unique_ptr<CComicSurface>> steps;
    auto keep = [&]() {
      steps.emplace_back(CComicSurface::Create(W, H));
      ComicBlit(steps.back().get(), 0, 0, W, H, run.screen.get(), 0, 0);
    };
    keep();
    while (run.running && steps.size() < 400) {
      run.Step();
      keep();
    }
    for (size_t i = 0; i < steps.size(); ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/code%03d_step%02zu.png", code, i);
      if (!Write(out + name, steps[i].get())) return 1;
    }
    const int factor = 2, cols = 6, gap = 4;
    const int tw = W / factor, th = H / factor;
    const int rows = static_cast<int>((steps.size() + cols - 1) / cols);
    std::unique_ptr<CComicSurface> sheet(CComicSurface::Create(cols * (tw + gap) + gap, rows * (th + gap) + gap));
    sheet->FillAll(0x8410);
    for (size_t i = 0; i < steps.size(); ++i) {
      const int x = gap + static_cast<int>(i % cols) * (tw + gap), y = gap + static_cast<int>(i / cols) * (th + gap);
      Thumb(sheet.get(), x, y, steps[i].get(), factor);
      Label(sheet.get(), x, y, static_cast<int>(i));
    }
    char name[64];
    std::snprintf(name, sizeof name, "/code%03d_sheet.png", code);
    if (!Write(out + name, sheet.get())) return 1;
    std::printf("code %d: %zu pictures (start, %zu steps) and %s\n", code, steps.size(), steps.size() - 1,
                (out + name).c_str());
    return 0;
  }

  // Every animated code at half time.
  std::vector<int> codes;
  for (int c = 0; c < 256; ++c) {
    if (CComicTransition::HasAnimation(c)) codes.push_back(c);
  }
  const int factor = 4, cols = 10, gap = 4;
  const int tw = W / factor, th = H / factor;
  const int rows = static_cast<int>((codes.size() + cols - 1) / cols);
  std::unique_ptr<CComicSurface> sheet(CComicSurface::Create(cols * (tw + gap) + gap, rows * (th + gap) + gap));
  sheet->FillAll(0x8410);
  for (size_t i = 0; i < codes.size(); ++i) {
    Run run(codes[i], W, H, duration);
    while (run.running && run.t.Time() < duration / 2) run.Step();
    const int x = gap + static_cast<int>(i % cols) * (tw + gap), y = gap + static_cast<int>(i / cols) * (th + gap);
    Thumb(sheet.get(), x, y, run.screen.get(), factor);
    Label(sheet.get(), x, y, codes[i]);
  }
  if (!Write(out + "/all_codes_half_time.png", sheet.get())) return 1;
  std::printf("%zu codes at half time: %s\n", codes.size(), (out + "/all_codes_half_time.png").c_str());
  return 0;
}
