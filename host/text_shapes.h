// The host's rectangle and rounded-rectangle drawing with a one-pixel pen and a solid brush, on the
// same pixel surface as the text. Colours are 0x00BBGGRR; kNoColor (or any value with bit 31 set)
// means no pen or no brush.
//
// Pixel rule (the phone's rule for its rectangle call, fixed here once):
//   - the shape covers columns left..right-1 and rows top..bottom-1 (right and bottom edges excluded);
//   - with a pen, the outermost ring of that area is the pen colour and the brush fills the inside;
//   - without a pen the brush alone fills one pixel less in width and height: columns left..right-2,
//     rows top..bottom-2;
//   - swapped edges are put in order first; the clip (when given) and the surface bound every write.
#pragma once
#include <cstdint>

#include "host/text_render.h"

namespace host {

constexpr uint32_t kNoColor = 0xFFFFFFFFu;

void DrawRectangleShape(const TextSurface& surface, int left, int top, int right, int bottom, uint32_t pen,
                        uint32_t brush, const TextRect* clip);

// Rounded rectangle whose corners are quarters of an ellipse cornerWidth wide and cornerHeight high,
// under the same pixel rule.
void DrawRoundRectShape(const TextSurface& surface, int left, int top, int right, int bottom, int cornerWidth,
                        int cornerHeight, uint32_t pen, uint32_t brush, const TextRect* clip);

}  // namespace host
