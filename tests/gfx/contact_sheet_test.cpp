// Draws a contact sheet of primitives, boxes and blits on a 240 x 320 back buffer and writes it as
// gfx_contact_sheet.png in the build folder, for a person to look at.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx_fixtures.h"

using namespace gfxtest;

namespace {

// A round icon: a colour ramp with an alpha plane that fades towards the rim, and a magenta key corner.
COrvoImage* MakeIcon(int size, int depth) {
  COrvoImage* im = COrvoImage::CreateImage(size, size, depth);
  im->ResizeAlpha(size, size);
  im->SetTrans(1);
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int r = 255 * x / size, g = 255 * y / size, b = 200;
      if (depth == 16) {
        Px16(im, x, y) = static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
      } else {
        Px24(im, x, y)[0] = b, Px24(im, x, y)[1] = g, Px24(im, x, y)[2] = r;
      }
      const double d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / c;
      Alpha(im, x, y) = static_cast<uint8_t>(d >= 1 ? 0 : (d < 0.6 ? 255 : 255 * (1 - d) / 0.4));
      if (x < 4 && y < 4) {
        if (depth == 16) Px16(im, x, y) = 0xF81F;
        else Px24(im, x, y)[0] = 0xFF, Px24(im, x, y)[1] = 0, Px24(im, x, y)[2] = 0xFF;
        Alpha(im, x, y) = 255;
      }
    }
  }
  return im;
}

bool WritePng(const std::string& path, const Canvas& c) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const uint16_t v = c.P16(x, y);
      rgba.insert(rgba.end(), {uint8_t((v >> 8) & 0xF8), uint8_t((v >> 3) & 0xFC), uint8_t((v << 3) & 0xF8), 255});
    }
  }
  const std::vector<uint8_t> png = EncodePng(c.width, c.height, rgba, false);
  return !WriteTemp(path, png).empty() && !png.empty();
}

}  // namespace

TEST(ContactSheet, PrimitivesAndBlits) {
  Canvas c(240, 320, 16);
  COrvoGfxEngine* e = c.engine;
  e->DrawFillRect(0, 0, 240, 320, 0xF0F0E8);                // background, RGB order
  e->DrawVStepBox(0, 0, 240, 24, 0x3060C0, 0);              // title band fading in
  e->DrawHStepBox(0, 24, 240, 34, 0x000000, 40);            // shadow band, solid in the middle
  // Lines: solid, thick, dashed (GDI order: 0x0000FF is red).
  e->DrawHLine(8, 44, 232, 1, 0x0000FF, 255, 0, 0);
  e->DrawHLine(8, 48, 232, 3, 0x008000, 255, 0, 0);
  e->DrawHLine(8, 56, 232, 1, 0x000000, 3, 2, 0);
  e->DrawVLine(6, 40, 60, 2, 0xFF0000, 4, 2, 0);
  // Frames and fills.
  e->FillTransRect(8, 66, 70, 106, 0, 0x202020, 0x80FFFF, 2);
  e->FillTransRect(78, 66, 140, 106, 100, 0x0000C0, 0xC00000, 3);
  e->FillTransRoundRect(148, 66, 232, 106, 0, 0x404040, 0x60C060, 2, 8, 6);
  e->DrawTransRoundRect(150, 68, 230, 104, 0, 0xFFFFFF, 1, 6, 5);
  // Icons: 16 and 24 bits, alpha, fade, grey, colour key, clip of a part, a paler one.
  COrvoImage* icon16 = MakeIcon(48, 16);
  COrvoImage* icon24 = MakeIcon(48, 24);
  e->DrawTransImage(8, 114, icon16, 0);
  e->DrawTransImage(64, 114, icon24, 0);
  e->DrawTransImage(120, 114, icon24, 80);
  e->DrawTransGrayImage(176, 114, icon16, 0);
  e->DrawFastImage(8, 168, icon16);
  e->DrawGrayImage(64, 168, icon24, 30);
  e->DrawClipImage(120, 168, icon24, 12, 12, 36, 36, 0);
  e->DrawBitBlt(176, 168, icon24);
  // Scaled and turned copies.
  COrvoImage* big = COrvoImage::CreateImage(0, 0, 24);
  e->StretchImage(icon24, big, SSIZE(96, 64));
  e->DrawTransImage(8, 222, big, 0);
  COrvoImage* turned = COrvoImage::CreateImage(0, 0, 24);
  e->RotateImageR(big, turned);
  e->DrawTransImage(112, 222, turned, 0);
  // Dimming box over the lower right corner, and a clipped fill.
  e->DrawTransBox(120, 290, 240, 320, 0x000000, 150);
  COrvoGfxEngine::SetClipRect(SRECT(180, 296, 230, 312), nullptr);
  e->DrawFillRect(0, 0, 240, 320, 0xFFD040);
  COrvoGfxEngine::CancelClipRect(nullptr);

  for (COrvoImage* im : {icon16, icon24, big, turned}) COrvoImage::DeleteAImage(im);
  EXPECT_EQ(0xFFFF & ((0xF0 & 0xF8) << 8 | (0xF0 & 0xFC) << 3 | 0xE8 >> 3), c.P16(239, 60));
  EXPECT_TRUE(WritePng("contact_sheet.png", c));
}
