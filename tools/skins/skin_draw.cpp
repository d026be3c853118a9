// Drawing of the shipped skin images: each template picture drawn with Glintor on a 24-bit canvas
// with its own alpha plane, and written as an RGBA PNG with libpng.
#include "skin_draw.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/text.h"

namespace skins {

// Each channel is scaled by itself and rounded down: 0x80 at 70 percent is 128 * 70 / 100 = 89.
// Percent must stay within 0 to 100, as a larger result could spill into the neighbouring channel.
uint32_t Darken(uint32_t rgb, int percent) {
  auto ch = [&](int shift) { return ((((rgb >> shift) & 0xFF) * static_cast<uint32_t>(percent)) / 100) << shift; };
  return ch(16) | ch(8) | ch(0);
}

// Weights are in 256ths: 0 gives a unchanged and 256 gives exactly b. White mixed with black at 40
// gives 255 * 216 >> 8 = 215 in each channel.
uint32_t Mix(uint32_t a, uint32_t b, int weightB) {
  auto ch = [&](int shift) {
    int x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    return static_cast<uint32_t>((x * (256 - weightB) + y * weightB) >> 8) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

// The dark skin: light colours become dark and the other way round, hues kept.
uint32_t DarkVariant(uint32_t rgb) {
  // The weighted brightness picks one of three targets. White has luma 255, so it moves 220/256 of
  // the way to the dark tone and becomes 0x3B4046. Part of the source colour remains in each case,
  // which is what carries the hue over.
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int luma = (r * 30 + g * 59 + b * 11) / 100;
  if (luma > 160) return Mix(rgb, 0x1C2128, 220);
  if (luma < 80) return Mix(rgb, 0xE0E4EA, 200);
  return Mix(rgb, 0x10141A, 90);
}

// Exchanges the lowest and highest channels and leaves green alone: 0x112233 becomes 0x332211.
// Applying it twice restores the colour.
uint32_t Swap(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

// The engine is created on a tiny 16 by 16 canvas of its own; Paint swaps in an image of the real
// size before anything is drawn.
Painter::Painter() : screen_(16 * 16 * 2, 0) {
  engine_ = COrvoGfxEngine::CreateORVOGfxEngine(screen_.data(), 16, 16, nullptr, nullptr, 16);
}

Painter::~Painter() { COrvoGfxEngine::DeleteGfxEngine(engine_); }

// Returns the finished image, which the caller must release with DeleteAImage, or null when no
// pixel buffer could be had. On success alpha holds w * h values, row by row without padding; on
// failure it is left as it was.
COrvoImage* Painter::Paint(const ImageSpec& item, int w, int h, bool dark, std::vector<uint8_t>* alpha) {
  COrvoImage* image = COrvoImage::CreateImage(w, h, 24);
  if (!image || !image->DataAddress()) {
    COrvoImage::DeleteAImage(image);
    return nullptr;
  }
  // Every pixel starts opaque. The shapes cut their outlines by lowering values in this plane,
  // never by changing colours.
  alpha->assign(static_cast<size_t>(w) * h, 255);
  // Text goes through a bitmap of the canvas: its rows are the canvas width long, unpadded.
  host::HostBitmap bitmap;
  bitmap.bits = image->DataAddress();
  bitmap.width = w;
  bitmap.height = h;
  bitmap.depth = 24;
  bitmap.strideBytes = w * 3;
  image->m_hBitmap = &bitmap;
  engine_->ChangScreenCanvas(image);
  COrvoGfxEngine::SetClipRect(SRECT(0, 0, 0, 0), nullptr);
  uint32_t c = dark ? DarkVariant(item.colour) : item.colour;
  Draw(item, w, h, c, dark, *alpha);
  engine_->ResetScreenCanvas();
  // The bitmap lives on this function's stack, so the returned image must not keep pointing to it.
  image->m_hBitmap = nullptr;
  return image;
}

// The image is released whether or not the file could be written, and false covers a failure of
// either step.
bool Painter::Write(const ImageSpec& item, int w, int h, bool dark, const std::string& file) {
  std::vector<uint8_t> alpha;
  COrvoImage* image = Paint(item, w, h, dark, &alpha);
  if (!image) return false;
  bool ok = WritePng(image, alpha, file);
  COrvoImage::DeleteAImage(image);
  return ok;
}

// Right and bottom are exclusive, so Box(0, y, w, y + 1, ...) fills exactly one row.
void Painter::Box(int l, int t, int r, int b, uint32_t rgb) { engine_->DrawFillRect(l, t, r, b, rgb); }

void Painter::RoundCorners(std::vector<uint8_t>& alpha, int w, int h, int radius) {
  for (int y = 0; y < radius && y < h; ++y)
    for (int x = 0; x < radius && x < w; ++x) {
      // Only the top left corner is tested, and the result is mirrored to the other three. With
      // radius 5, pixel (1,1) gives 16 + 16 = 32, more than 25, and is cleared; (2,1) gives 9 + 16
      // = 25 and stays.
      int dx = radius - x, dy = radius - y;
      if (dx * dx + dy * dy > radius * radius) {
        alpha[static_cast<size_t>(y) * w + x] = 0;
        alpha[static_cast<size_t>(y) * w + (w - 1 - x)] = 0;
        alpha[static_cast<size_t>(h - 1 - y) * w + x] = 0;
        alpha[static_cast<size_t>(h - 1 - y) * w + (w - 1 - x)] = 0;
      }
    }
}

// Returns false without drawing when the text would be 4 pixels high or less, or no font can be
// made, so that the caller can draw something in its place. A badge of 40 by 20 gives two
// characters a height of min(16, 19) = 16, but four characters only min(16, 9) = 9.
bool Painter::Label(const char16_t* text, int w, int h) {
  const int length = static_cast<int>(host::Utf16Length(text));
  // As tall as the badge allows, and narrow enough that every character fits across it.
  const int height = std::min(h * 4 / 5, (w - 2) / std::max(1, length));
  COrvoFont* font = height > 4 ? COrvoFont::CreateAFont(height, 1, 0, nullptr) : nullptr;
  if (!font) return false;
  engine_->SetAlignStyle(4 | 32);
  engine_->DrawString(w / 2, h / 2, 0xFFFFFF, font->GetFontHandle(), text, length);
  // The engine is shared by all pictures of this painter, so the alignment must not outlast the
  // label.
  engine_->ResetAlignStyle();
  COrvoFont::DeleteAFont(font);
  return true;
}

// Clears the pixels outside the circle when keepInside is true, or those inside it when false. It
// never raises a value, so earlier cuts survive.
void Painter::Disc(std::vector<uint8_t>& alpha, int w, int h, int cx, int cy, int r, bool keepInside) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool inside = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
      if (inside != keepInside) alpha[static_cast<size_t>(y) * w + x] = 0;
    }
}

void Painter::Draw(const ImageSpec& item, int w, int h, uint32_t c, bool dark, std::vector<uint8_t>& alpha) {
  // The basic measure for borders and gaps, a twelfth of the shorter side: 20 on a 240 by 320
  // screen. The lower bound of 1 keeps details from vanishing in tiny pictures.
  int unit = std::max(1, std::min(w, h) / 12);
  switch (item.shape) {
    case Shape::Background: {
      uint32_t top = dark ? 0x1C2430 : 0xF4F8FC, bottom = dark ? 0x0E1218 : 0xC8D8EC;
      // One box per row makes the gradient. The weight runs from 0 at the top to just under 256 at
      // the last row; at 320 rows, row 160 gets 128, an even mix.
      for (int y = 0; y < h; ++y) Box(0, y, w, y + 1, Mix(top, bottom, y * 256 / std::max(1, h)));
      // A soft band of rounded "cards" so the screen reads as a phone home screen.
      uint32_t card = dark ? 0x2A3340 : 0xFFFFFF;
      int m = w / 12;
      // On 240 by 320 the cards start at rows 80, 133 and 186 and are 40 rows tall, which leaves
      // 13 rows between them.
      for (int i = 0; i < 3; ++i) {
        int t = h / 4 + i * (h / 6), b = t + h / 8;
        engine_->DrawTransBox(m, t, w - m, b, card, 90);
        Box(m, b - 2, w - m, b, Mix(card, 0x000000, 40));
      }
      break;
    }
    case Shape::Login: {
      uint32_t top = dark ? 0x1C2430 : 0xFFFFFF, bottom = dark ? 0x0E1218 : 0xD6E4F5;
      for (int y = 0; y < h; ++y) Box(0, y, w, y + 1, Mix(top, bottom, y * 256 / std::max(1, h)));
      // The logo: an open book on a rounded tile in the upper half, above the slogan; on a landscape
      // screen a smaller one clear of the top edge.
      int s = std::min(w, h) / 4, cx = w / 2, cy = h / 2 - s;
      if (w > h) {
        // With the portrait sizes, a 320 by 240 screen would have s = 60 and cy = 60, putting the
        // tile right against the top edge. Here s is 40 and cy is 72, so the tile starts at row
        // 32.
        s = h / 6;
        cy = h * 3 / 10;
      }
      engine_->DrawTransBox(cx - s, cy - s, cx + s, cy + s, c, 40);
      uint32_t page = dark ? 0xC8D4E4 : 0xFFFFFF;
      Box(cx - s * 3 / 4, cy - s / 2, cx - unit / 2, cy + s / 2, page);
      Box(cx + unit / 2, cy - s / 2, cx + s * 3 / 4, cy + s / 2, page);
      for (int i = 1; i <= 3; ++i) {
        int ly = cy - s / 2 + i * s / 4;
        Box(cx - s * 5 / 8, ly, cx - unit * 2, ly + std::max(1, unit / 2), Mix(c, page, 120));
        Box(cx + unit * 2, ly, cx + s * 5 / 8, ly + std::max(1, unit / 2), Mix(c, page, 120));
      }
      // The spine fills the gap of about one unit left between the two pages.
      Box(cx - unit / 2, cy - s / 2, cx + unit / 2, cy + s / 2, Darken(c, 80));
      // A band along the bottom behind the command bar.
      Box(0, h - h / 12, w, h, Mix(bottom, c, 40));
      break;
    }
    case Shape::Dot:
      // The whole square is painted and the circle is then cut out in the alpha plane, so the
      // colour reaches right up to the edge.
      Box(0, 0, w, h, c);
      Disc(alpha, w, h, w / 2, h / 2, std::max(1, std::min(w, h) / 2), true);
      break;
    case Shape::Bar:
    case Shape::Line:
      for (int y = 0; y < h; ++y) Box(0, y, w, y + 1, Mix(c, Darken(c, 70), y * 256 / std::max(1, h)));
      break;
    case Shape::Button:
    case Shape::Tab: {
      for (int y = 0; y < h; ++y) Box(0, y, w, y + 1, Mix(Mix(c, 0xFFFFFF, 90), Darken(c, 80), y * 256 / std::max(1, h)));
      // Painted after the gradient, as it replaces the last row with a darker edge.
      Box(0, h - 1, w, h, Darken(c, 60));
      // Frame 0 is a plain tab, and a button never gets a pictogram whatever its frame.
      if (item.shape == Shape::Tab && item.frame > 0) {
        // Pictograms: the bottom bar's channel icons and more tab, the reading menu's handle.
        int s = std::min(w, h) / 3;
        int cx = w / 2, cy = h / 2 - unit;
        uint32_t ink = dark ? 0x10141A : 0xFFFFFF;
        // The handle and "more" frames have to be tested before the remainder by 4 below, which
        // would otherwise turn them into one of the ordinary channel icons.
        if (item.frame == kHandleDownFrame || item.frame == kHandleUpFrame) {
          // A chevron, rows narrowing towards its point.
          const int half = std::max(2, std::min(w, h) / 4);
          // Each row loses one pixel on both sides. In a 48 by 48 picture half is 12, so the down
          // handle runs from row 18, 24 pixels wide, to row 29, 2 pixels wide; the up handle runs
          // from row 30 back to row 19.
          for (int i = 0; i < half; ++i) {
            const int y = item.frame == kHandleDownFrame ? h / 2 - half / 2 + i : h / 2 + half / 2 - i;
            Box(w / 2 - (half - i), y, w / 2 + (half - i), y + 1, ink);
          }
        } else if (item.frame == kMoreIconFrame) {
          // The "more" tab: three dots.
          for (int i = -1; i <= 1; ++i) Box(cx + i * s - s / 4, cy - s / 4, cx + i * s + s / 4, cy + s / 4, ink);
        } else switch (item.frame % 4) {
          // Icons repeat every four frames: 5 looks like 1, and multiples of 4 take the default.
          // The line down the middle is drawn in the tab's colour to split the box in two.
          case 1: Box(cx - s, cy - s / 2, cx + s, cy + s / 2, ink); Box(cx - 1, cy - s / 2, cx + 1, cy + s / 2, c); break;
          case 2: Box(cx - s / 2, cy - s, cx + s / 2, cy + s, ink); break;
          case 3: for (int i = 0; i < 3; ++i) Box(cx - s, cy - s + i * s * 2 / 3, cx + s, cy - s + i * s * 2 / 3 + unit, ink); break;
          default: Box(cx - s, cy - s / 3, cx + s, cy + s / 3, ink); Box(cx - s / 3, cy - s, cx + s / 3, cy + s, ink); break;
        }
      }
      RoundCorners(alpha, w, h, std::max(2, h / 5));
      break;
    }
    case Shape::Frame:
      Box(0, 0, w, h, Darken(c, 75));
      // The inner area covers all but the border, which is unit / 2 + 1 wide: 6 pixels at 120 by
      // 120, and still 1 in the smallest picture.
      Box(unit / 2 + 1, unit / 2 + 1, w - unit / 2 - 1, h - unit / 2 - 1, c);
      RoundCorners(alpha, w, h, std::max(3, std::min(w, h) / 10));
      break;
    case Shape::Outline: {
      // A selection frame: a thin border around a transparent middle.
      Box(0, 0, w, h, c);
      int b = std::max(2, unit / 2);
      // Only the alpha is cleared, so the colour stays underneath. A picture no wider or taller
      // than two borders has no middle and remains solid.
      for (int y = b; y < h - b; ++y)
        for (int x = b; x < w - b; ++x) alpha[static_cast<size_t>(y) * w + x] = 0;
      break;
    }
    case Shape::Icon:
      Box(0, 0, w, h, c);
      Box(w / 3, h / 3, w - w / 3, h - h / 3, Mix(c, 0xFFFFFF, 160));
      Disc(alpha, w, h, w / 2, h / 2, std::min(w, h) / 2, true);
      break;
    case Shape::Badge:
      Box(0, 0, w, h, c);
      // The label is tried first; a white bar across the middle stands in when there is no text or
      // it would be too small to draw.
      if (!item.label || !Label(item.label, w, h)) Box(unit, h / 2 - unit / 2, w - unit, h / 2 + unit / 2 + 1, 0xFFFFFF);
      RoundCorners(alpha, w, h, std::max(2, h / 3));
      break;
    case Shape::Arrow:
      Box(0, 0, w, h, c);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // d counts rows from the nearer of the top and bottom edges, and a row is kept up to d *
          // w / half. At 20 by 10, row 0 keeps only column 0, while row 4 keeps columns 0 to 16,
          // which forms the point.
          int half = h / 2, d = y < half ? y : h - 1 - y;
          // Variant 1 points left (the strip's left button), the others right.
          const int from = item.frame == 1 ? w - 1 - x : x;
          if (from > d * w / std::max(1, half)) alpha[static_cast<size_t>(y) * w + x] = 0;
        }
      break;
    case Shape::Check:
    case Shape::CheckOn:
      Box(0, 0, w, h, Darken(c == 0xFFFFFF ? 0xA0A8B4 : c, 80));
      Box(unit, unit, w - unit, h - unit, item.shape == Shape::CheckOn ? c : 0xFFFFFF);
      if (item.shape == Shape::CheckOn || c != 0xFFFFFF)
        for (int i = 0; i < w / 2; ++i) {
          // The stroke goes down for w / 5 columns and then up for the rest. At 20 by 20 it covers
          // columns 4 to 13, falling from row 10 to row 14 and rising again to row 9.
          int x = w / 5 + i, y = (i < w / 5) ? h / 2 + i : h / 2 + w / 5 - (i - w / 5);
          Box(x, y - unit / 2, x + 1, y + unit / 2 + 1, 0xFFFFFF);
        }
      break;
    case Shape::Spinner: {
      Box(0, 0, w, h, c);
      // Starts fully transparent, unlike the plane passed in, so that only the dots show once it
      // replaces alpha.
      std::vector<uint8_t> keep(alpha.size(), 0);
      for (int dot = 0; dot < 8; ++dot) {
        // Dots sit an eighth of a turn apart, and each frame advances them by one place: dot 0 of
        // frame 1 is where dot 1 was in frame 0.
        double a = (dot + item.frame) * 3.14159265 / 4;
        int dx = static_cast<int>(w / 2 + std::cos(a) * w * 0.36), dy = static_cast<int>(h / 2 + std::sin(a) * h * 0.36);
        int r = std::max(1, w / 10 + (dot == 0 ? w / 20 : 0));
        // Opacity rises in steps of 22 from 80 to 234, which still fits a byte. Where dots
        // overlap, the later one wins.
        uint8_t level = static_cast<uint8_t>(80 + dot * 22);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if ((x - dx) * (x - dx) + (y - dy) * (y - dy) <= r * r) keep[static_cast<size_t>(y) * w + x] = level;
      }
      alpha = keep;
      break;
    }
    case Shape::Cover:
      Box(0, 0, w, h, c);
      Box(unit, unit, w - unit, h / 3, Mix(c, 0xFFFFFF, 140));
      // The darker strip takes the first unit of columns, just where the light title panel leaves
      // off. Covers stay fully opaque.
      Box(0, 0, unit, h, Darken(c, 70));
      break;
  }
}

// Needs one alpha value per pixel, as Paint supplies. Returns false when the file cannot be opened
// or libpng or the final close reports an error; a partly written file may then remain on disk.
bool WritePng(COrvoImage* image, const std::vector<uint8_t>& alpha, const std::string& file) {
  int w = image->Width(), h = image->Height();
  // Glintor draws on an image canvas in rows of exactly the canvas width, whatever padding the
  // image's buffer has.
  const size_t stride = static_cast<size_t>(w) * 3;
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this point, so the one cleanup path serves both a
  // failed setup and any later write error.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
  const uint8_t* data = image->DataAddress();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
      // The canvas keeps blue first and PNG wants red first, so the outer two bytes change places.
      row[x * 4] = p[2];
      row[x * 4 + 1] = p[1];
      row[x * 4 + 2] = p[0];
      row[x * 4 + 3] = alpha[static_cast<size_t>(y) * w + x];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only on closing, so a full disk can show up here for the
  // first time.
  return std::fclose(f) == 0;
}

}  // namespace skins
