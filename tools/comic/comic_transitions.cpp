// lectoria-comic-transitions: runs page transitions in the comic engine on a generated two-page comic
// (the second page arrives with the transition) and writes what a person needs to judge them: for one
// code every painted step as PNG plus a contact sheet of the steps; for all codes one contact sheet of
// every code at half time, each cell labelled with its code.
// Usage: lectoria-comic-transitions (--code N | --all) [--size WxH] [--duration MS] --out DIR
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "comic/comic_api.h"
#include "comic/comic_observer.h"
#include "comic/comic_surface.h"
#include "comic/comic_transition.h"
#include "host/audio.h"
#include "host/display.h"
#include "host/paths.h"
#include "tools/fixtures/qx_builder.h"

namespace {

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

class Recorder : public IComicEngineObserver {
 public:
  void RequestByteRange(const char16_t*, int, int, int, int) override {}
  int IsSoundEnabled() override { return 0; }
  int IsVibrationEnabled() override { return 0; }
  void RequestRepaint() override { ++repaints; }
  void OnEngineError(int code) override {
    if (!error) error = code;
  }
  void OnTransition(int state) override { transitions.push_back(state); }
  int repaints = 0;
  int error = 0;
  std::vector<int> transitions;
};

// Runs the engine on a generated comic whose second page arrives with the code; keeps every picture
// painted from the jump to the end of the transition (the first is the page before).
bool RecordTransition(int code, int W, int H, int duration, std::vector<std::unique_ptr<CComicSurface>>* steps) {
  fixtures::QxComic comic = fixtures::DemoComic(2, W, H);
  comic.pages[1].transition = static_cast<uint8_t>(code);
  comic.pages[1].duration = static_cast<uint8_t>(code == 146 ? 1 : duration / 100);
  comic.zooms[0].t1 = static_cast<uint8_t>(duration / 200);
  comic.zooms[0].t2 = static_cast<uint8_t>(duration / 100 - duration / 200);
  const std::string bytes = fixtures::BuildComic(comic);
  if (!host::WriteFileAtomically(host::DeviceRoot() + "/comic.qx", bytes.data(), bytes.size())) return false;
  Recorder recorder;
  void** slot = new void*(nullptr);
  ComicOpen(slot, nullptr, &recorder, 0, 0, W, H);
  ComicSetSource(slot, u"\\comic.qx", 1);
  ComicStart(slot);
  std::unique_ptr<CComicSurface> shown(CComicSurface::Create(W, H));
  host::HostBitmap target = shown->AsBitmap();
  auto keep = [&]() {
    steps->emplace_back(CComicSurface::Create(W, H));
    ComicBlit(steps->back().get(), 0, 0, W, H, shown.get(), 0, 0);
  };
  for (int i = 0; i < 5; ++i) {
    ComicRunTick(slot);
    ComicPaint(slot, &target);
  }
  keep();
  ComicGoToPage(slot, 1);
  for (int i = 0; i < 1000 && recorder.transitions.size() < 2 && !recorder.error; ++i) {
    const int before = recorder.repaints;
    ComicRunTick(slot);
    if (recorder.repaints != before) {
      ComicPaint(slot, &target);
      keep();
    }
    if (i > 3 && recorder.transitions.empty()) break;  // the jump was not taken
  }
  const bool ok = !recorder.error && ComicGetCurrentPage(slot) == 1;
  ComicClose(slot);
  if (!ok) std::fprintf(stderr, "lectoria-comic-transitions: code %d did not run\n", code);
  return ok;
}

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

  // The engine reads the comic through the device's paths: a private folder for this run.
  char folder[] = "/tmp/lectoria-transitions-XXXXXX";
  if (!::mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  host::SetDeviceRoot(folder);
  host::UseNullAudio(true);
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      ::unlink((dir + "/comic.qx").c_str());
      ::rmdir(dir.c_str());
    }
  } cleanup{folder};

  if (!all) {
    std::vector<std::unique_ptr<CComicSurface>> steps;
    if (!RecordTransition(code, W, H, duration, &steps)) return 1;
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
    std::printf("code %d: %zu pictures (the page before, %zu painted steps) and %s\n", code, steps.size(), steps.size() - 1,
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
    std::vector<std::unique_ptr<CComicSurface>> steps;
    if (!RecordTransition(codes[i], W, H, duration, &steps)) return 1;
    // The step nearest to half time (the first picture is the page before).
    const size_t half = std::min(steps.size() - 1, static_cast<size_t>(duration / 80 / 2 + 1));
    const int x = gap + static_cast<int>(i % cols) * (tw + gap), y = gap + static_cast<int>(i / cols) * (th + gap);
    Thumb(sheet.get(), x, y, steps[half].get(), factor);
    Label(sheet.get(), x, y, codes[i]);
  }
  if (!Write(out + "/all_codes_half_time.png", sheet.get())) return 1;
  std::printf("%zu codes at half time: %s\n", codes.size(), (out + "/all_codes_half_time.png").c_str());
  return 0;
}
