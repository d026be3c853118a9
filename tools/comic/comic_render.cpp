// lectoria-comic-render: shows one page (and frame) of a comic container with the comic engine and
// writes the engine's picture as PNG.
// Usage: lectoria-comic-render (--in FILE.qx | --demo) [--page N] [--frame F] [--size WxH] --out PNG
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comic/comic_api.h"
#include "comic/comic_engine.h"
#include "comic/comic_observer.h"
#include "host/audio.h"
#include "host/display.h"
#include "host/paths.h"
#include "tools/fixtures/qx_builder.h"

namespace {

// Renders one comic page to a PNG by running the comic engine without a screen, sound or user. The
// main function parses the options, stages the comic in a temporary folder that serves as the
// device root, and opens the engine on it. It then ticks the engine until the page has had time to
// settle, steps to the wanted frame and writes the pixels out. The observer ignores the engine's
// requests and keeps only an error code.
class QuietObserver : public IComicEngineObserver {
 public:
  void RequestByteRange(const char16_t*, int, int, int, int) override {}
  int IsSoundEnabled() override { return 0; }
  int IsVibrationEnabled() override { return 0; }
  void RequestRepaint() override {}
  void OnEngineError(int code) override {
    // Keeps the first error; later ones do not overwrite it, and 0 means there was none.
    if (!error) error = code;
  }
  void OnTransition(int) override {}
  int error = 0;
};

int Usage() {
  std::fprintf(stderr,
               "usage: lectoria-comic-render (--in FILE.qx | --demo) [--page N] [--frame F] [--size WxH] --out PNG\n");
  // Wrong usage exits with 2, a failure while working with 1.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string in, out;
  bool demo = false;
  int page = 0, frame = 0, width = 240, height = 320;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it. At the end of the list it gives an empty
    // string, which atoi turns into 0 and the size check rejects.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--in") {
      in = value();
    } else if (a == "--demo") {
      demo = true;
    } else if (a == "--page") {
      page = std::atoi(value().c_str());
    } else if (a == "--frame") {
      frame = std::atoi(value().c_str());
    } else if (a == "--size") {
      if (std::sscanf(value().c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 || width > 4096 ||
          height > 4096) {
        return Usage();
      }
    } else if (a == "--out") {
      out = value();
    } else {
      return Usage();
    }
  }
  // Exactly one source is allowed: the two sides are equal both when neither --in nor --demo is
  // given and when both are.
  if (out.empty() || (in.empty() == !demo)) return Usage();

  // The engine reads through the device's paths: a private folder holds the comic.
  char folder[] = "/tmp/lectoria-comic-XXXXXX";
  // mkdtemp replaces the X's in the array, so folder holds the real name from here on.
  if (!::mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  std::string bytes;
  if (demo) {
    bytes = fixtures::BuildComic(fixtures::DemoComic(4, width, height));
  } else if (!host::ReadWholeFile(in, &bytes, 256u << 20)) {
    std::fprintf(stderr, "lectoria-comic-render: cannot read %s\n", in.c_str());
    ::rmdir(folder);
    return 1;
  }
  // Must come before the engine opens its source: with this root the device path \comic.qx leads
  // to the file staged below.
  host::SetDeviceRoot(folder);
  const std::string file = std::string(folder) + "/comic.qx";
  int status = 0;
  if (!host::WriteFileAtomically(file, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "lectoria-comic-render: cannot stage the comic\n");
    status = 1;
  } else {
    host::UseNullAudio(true);
    QuietObserver observer;
    void** slot = new void*(nullptr);
    ComicOpen(slot, nullptr, &observer, 0, 0, width, height);
    ComicSetSource(slot, u"\\comic.qx", 1);
    ComicSetStartPage(slot, page);
    ComicStart(slot);
    // Let the page arrive and settle (transitions, scrolls and effects run their course), then step to
    // the frame.
    std::vector<uint16_t> shown(static_cast<size_t>(width) * height);
    // The target draws straight into shown, two bytes per pixel, so a 240 pixel row takes 480
    // bytes.
    host::HostBitmap target{reinterpret_cast<uint8_t*>(shown.data()), width, height, 16, width * 2};
    // Runs a fixed 2000 ticks with no early exit and paints only while a repaint is outstanding.
    // Asking for frame 3 settles four times, 8000 ticks in all.
    auto settle = [&]() {
      for (int i = 0; i < 2000; ++i) {
        ComicRunTick(slot);
        if (!ComicIsRepaintDone(slot)) ComicPaint(slot, &target);
      }
    };
    settle();
    for (int f = 0; f < frame; ++f) {
      ComicSetNavigationKey(slot, 40);
      settle();
    }
    // An engine error is only printed; the exit status depends on the page check and on writing
    // the picture.
    if (observer.error) std::fprintf(stderr, "lectoria-comic-render: engine error %d\n", observer.error);
    // Checked after the frame steps, so a step that leads off the page fails as well.
    if (ComicGetCurrentPage(slot) != page) {
      std::fprintf(stderr, "lectoria-comic-render: page %d could not be shown (%d pages)\n", page,
                   ComicGetPageCount(slot));
      status = 1;
    } else {
      // Paints once more whatever the repaint state, so that the target holds the engine's current
      // picture.
      ComicPaint(slot, &target);
      if (!host::WritePng565(out, target.bits, width, height, target.strideBytes)) {
        std::fprintf(stderr, "lectoria-comic-render: cannot write %s\n", out.c_str());
        status = 1;
      } else {
        int count = 0, index = 0;
        // The frame printed is the one the engine reports, which can differ from the number asked
        // for.
        ComicGetFrameInfo(slot, &count, &index);
        std::printf("page %d of %d, frame %d of %d -> %s\n", page, ComicGetPageCount(slot), index, count, out.c_str());
      }
    }
    // Closed while the observer and the target still exist, and before the comic file and its
    // folder are removed.
    ComicClose(slot);
  }
  ::unlink(file.c_str());
  ::rmdir(folder);
  return status;
}
