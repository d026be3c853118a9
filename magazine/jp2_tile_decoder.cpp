// JPEG 2000 rectangles for the magazine pages, through the host's JPEG 2000 service.
#include "magazine/jp2_tile_decoder.h"

#include <cstdlib>

#include "host/jpeg2000.h"
#include "platform/pal.h"

void FreeJp2Output(tagJp2Output* out) {
  if (!out) return;
  std::free(out->pData);
  out->pData = nullptr;
  out->nWidth = 0;
  out->nHeight = 0;
}

int CJp2TileDecoder::DecodeRegion(const char* path, uint32_t offset, const tagJp2Rect& rect, tagJp2Output* out) {
  if (!out) return 0;
  FreeJp2Output(out);
  if (!path || !path[0]) return 0;
  char16_t* wide = nullptr;
  int n = 0;
  if (!PalAnsiToWide(path, -1, &wide, &n) || !wide) return 0;
  int result = DecodeRegionWide(wide, offset, rect, out);
  delete[] wide;
  return result;
}

int CJp2TileDecoder::DecodeRegionWide(const char16_t* path, uint32_t offset, const tagJp2Rect& rect,
                                      tagJp2Output* out) {
  if (!out) return 0;
  FreeJp2Output(out);
  host::Jpeg2000Rect r;
  r.x0 = rect.x0;
  r.y0 = rect.y0;
  r.x1 = rect.x1;
  r.y1 = rect.y1;
  host::Jpeg2000Region region;
  if (!host::DecodeJpeg2000Region(path, offset, r, &region)) return 0;
  out->pData = region.pixels;
  out->nWidth = region.width;
  out->nHeight = region.height;
  // Rows were placed from the end of the buffer towards its start; all of them are written now.
  m_nWritePosition = 0;
  return 1;
}
