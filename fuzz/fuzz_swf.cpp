// Fuzzes the SWF reader and player: any movie must be refused or played for a number of frames, its
// display list drawn into the player's canvas, without harm.
#include <cstdint>
#include <vector>

#include "gfx/orvo_gfx_engine.h"
#include "host/bitmap.h"
#include "magazine/animation_players.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> screen(64 * 64 * 2);
  static host::HostBitmap bitmap = [] {
    host::HostBitmap b;
    b.bits = screen.data();
    b.width = 64;
    b.height = 64;
    b.depth = 16;
    b.strideBytes = 128;
    return b;
  }();
  static COrvoGfxEngine* engine = COrvoGfxEngine::CreateORVOGfxEngine(screen.data(), 64, 64, &bitmap, nullptr, 16);
  CSwfAnimator player(engine);
  if (!player.Load(data, static_cast<uint32_t>(size))) return 0;
  for (int i = 0; i < 12; ++i) player.Tick();
  player.Stop();
  player.Reset();
  return 0;
}
