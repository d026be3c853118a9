// An engine on a small white RGB565 screen for the text, shape and effect tests. The clip rectangle is
// shared by every engine, so it is cleared when the canvas is made and when it goes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/orvo_gfx_engine.h"
#include "host/bitmap.h"

struct EngineCanvas {
  EngineCanvas(int width, int height) : pixels(size_t(width) * size_t(height) * 2, 0xFF) {
    bitmap.bits = pixels.data();
    bitmap.width = width;
    bitmap.height = height;
    bitmap.depth = 16;
    bitmap.strideBytes = width * 2;
    COrvoGfxEngine::CancelClipRect(nullptr);
    engine = COrvoGfxEngine::CreateORVOGfxEngine(pixels.data(), width, height, &bitmap, nullptr, 16);
  }
  ~EngineCanvas() {
    COrvoGfxEngine::DeleteGfxEngine(engine);
    COrvoGfxEngine::CancelClipRect(nullptr);
  }
  EngineCanvas(const EngineCanvas&) = delete;
  EngineCanvas& operator=(const EngineCanvas&) = delete;

  uint16_t At(int x, int y) const { return uint16_t(pixels[(size_t(y) * bitmap.width + x) * 2] |
                                                    (pixels[(size_t(y) * bitmap.width + x) * 2 + 1] << 8)); }
  // Rows as text: '#' where a pixel is no longer white; trailing dots and empty rows trimmed.
  std::vector<std::string> Ink() const {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height; ++y) {
      std::string row;
      for (int x = 0; x < bitmap.width; ++x) row += At(x, y) != 0xFFFF ? '#' : '.';
      row.erase(row.find_last_not_of('.') + 1);
      rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  void Clear() { std::fill(pixels.begin(), pixels.end(), 0xFF); }

  std::vector<uint8_t> pixels;
  host::HostBitmap bitmap;
  COrvoGfxEngine* engine = nullptr;
};
