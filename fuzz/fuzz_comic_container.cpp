// Fuzzes the comic container: the header parse with every page-table reader, then the engine itself
// streaming the bytes as a container (pages, frames, overlays, effects, transitions), on a small view.
#include <cstddef>
#include <cstdint>
#include <string>

#include "comic/comic_api.h"
#include "comic/comic_container.h"
#include "comic/comic_engine.h"
#include "comic/comic_observer.h"

namespace {

// Runs the same input down two paths: straight through the container's table readers, then through
// a whole engine that asks for the bytes by range. Host only notes the latest range asked for, and
// the tick loop answers it before the next tick and paint. Silent takes the device calls without
// effect; it is installed before the engine opens and removed after it closes. A header that does
// not parse skips the first path only.
class Host : public IComicEngineObserver {
 public:
  void RequestByteRange(const char16_t* path, int, int start, int end, int) override {
    if (!path) return;
    pending = true;
    this->start = start;
    this->end = end;
  }
  int IsSoundEnabled() override { return 1; }
  int IsVibrationEnabled() override { return 1; }
  void RequestRepaint() override {}
  void OnEngineError(int) override {}
  void OnTransition(int) override {}
  bool pending = false;
  int start = 0, end = 0;
};

class Silent : public IComicDevices {
 public:
  void PlayClip(const uint8_t*, int) override {}
  void StopClip() override {}
  int GetLedCount(int* count) override {
    *count = 2;
    return 1;
  }
  void SetLed(int, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Silent silent;
  CComicEngine::SetDevices(&silent);
  const int header = static_cast<int>(size < COMIC_HEADER_BYTES ? size : COMIC_HEADER_BYTES);
  CComicContainer container(nullptr, nullptr);
  if (container.Parse(data, header)) {
    const int pages = container.GetPageCount() < 16 ? container.GetPageCount() : 16;
    // Both ends go one past the valid pages, so the readers' range checks are exercised too; the
    // frame, anchor and overlay loops overshoot likewise.
    for (int p = -1; p <= pages; ++p) {
      int offset = 0, length = 0;
      container.GetPageRange(p, &offset, &length);
      tagComicPageDesc d;
      if (!container.ReadPageDescription(p, &d)) continue;
      for (int f = 0; f <= d.nFrameCount; ++f) {
        tagComicFrameRecord r;
        container.ReadFrame(d, f, &r);
        int dx, dy, type;
        container.ReadAnchor(d.nAnchorBase - 1 + f, &dx, &dy, &type);
        container.RegionExists(r.nRegion);
      }
      int x, y;
      for (int o = 0; o <= d.nOverlayCount; ++o) container.ReadOverlayPosition(d, o, &x, &y);
      tagComicZoomEntry z;
      container.ReadZoomEntry(d.nDuration, &z);
    }
  }

  // The engine over the same bytes, served by ranges.
  Host host;
  void** slot = new void*(nullptr);
  ComicOpen(slot, nullptr, &host, 0, 0, 24, 20);
  ComicSetSource(slot, u"fuzz.qx", 2);
  ComicStart(slot);
  uint16_t pixels[24 * 20];
  // 48 bytes per row is 24 pixels of 16 bits, matching the buffer with no padding.
  host::HostBitmap target{reinterpret_cast<uint8_t*>(pixels), 24, 20, 16, 48};
  for (int tick = 0; tick < 120; ++tick) {
    if (host.pending) {
      // Cleared before supplying, so that a request raised from inside the supply call is kept for
      // the next tick.
      host.pending = false;
      const int64_t s = host.start < 0 ? 0 : host.start;
      int64_t e = host.end;
      if (e > static_cast<int64_t>(size)) e = static_cast<int64_t>(size);
      // The end is exclusive and clipped to the input: with 100 bytes, 80 to 200 supplies 20, and
      // 150 to 200 supplies null with length 0.
      const int n = e > s ? static_cast<int>(e - s) : 0;
      ComicSupplyPageData(slot, 0, n ? data + s : nullptr, n);
    }
    if (tick % 7 == 3) ComicSetNavigationKey(slot, 40);
    // Tick 90 is not one of the ticks that send 40 (87, 94), so the two keys never share a tick.
    if (tick == 90) ComicSetNavigationKey(slot, 38);
    ComicRunTick(slot);
    ComicPaint(slot, &target);
  }
  // Must come before the return, as the engine was given a pointer to the local host.
  ComicClose(slot);
  CComicEngine::SetDevices(nullptr);
  return 0;
}
