// Engine blits, boxes and scaling beside pixman doing the same composite, fill or scale in the same run:
// 48 x 48 icons and whole 480 x 800 frames on an RGB565 back buffer, a 240 x 320 to 480 x 640 stretch,
// and the magazine's page-turn frame (the fold cut, the next page copied, the turned page blended).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "bench/ratio_reporter.h"
#include "gfx/glintor.h"

namespace {

// Times engine drawing calls against pixman calls of the same kind and hands the pairs to a
// reporter. Each benchmark builds its pictures and buffers before its timed loop, draws inside it,
// then sets an item count, which is pixels for blits, fills and scaling but frames for page turns.
// Screen gives both libraries the same back buffer, and PixmanPicture converts an engine image
// into a form pixman reads. The table in main joins the runs by their registered names, so
// renaming a benchmark means changing its rows there too.
constexpr int kW = 480, kH = 800;

// One pixel buffer with two drawing front ends. The member order matters: bits must be built first
// because the initialisers of engine and pix both take its address. The destructor body releases
// both before bits is freed.
struct Screen {
  std::vector<uint16_t> bits = std::vector<uint16_t>(kW * kH, 0x39E7);
  COrvoGfxEngine* engine = COrvoGfxEngine::CreateORVOGfxEngine(reinterpret_cast<unsigned char*>(bits.data()), kW,
                                                               kH, nullptr, nullptr, 16);
  // pixman takes the row stride in bytes here, 480 * 2 = 960, and draws straight into bits without
  // copying it.
  pixman_image_t* pix = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, reinterpret_cast<uint32_t*>(bits.data()),
                                                 kW * 2);
  // Runs after the member initialisers, so the engine already exists. The call is static and names
  // no engine instance.
  Screen() { COrvoGfxEngine::CancelClipRect(nullptr); }
  ~Screen() {
    pixman_image_unref(pix);
    COrvoGfxEngine::DeleteGfxEngine(engine);
  }
};

// An image with an alpha ramp (a third transparent, a third translucent, a third opaque).
COrvoImage* MakeImage(int w, int h, int depth) {
  // The caller owns the image and must release it with DeleteAImage. The alpha plane is sized
  // before the loop writes to it.
  COrvoImage* im = COrvoImage::CreateImage(w, h, depth);
  im->ResizeAlpha(w, h);
  im->SetTrans(1);
  // Rows are padded to a multiple of four pixels: a width of 50 would give 52, while the 48, 240
  // and 480 used here stay as they are. Colour and alpha share the index i, so both planes have
  // the same padded width.
  const int pad = (w + 3) & ~3;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int i = y * pad + x;
      if (depth == 16) {
        // The cast keeps the low 16 bits, so on wide images the pattern wraps: x = 479, y = 799
        // gives 649252, stored as 59428.
        reinterpret_cast<uint16_t*>(im->m_pData)[i] = static_cast<uint16_t>(x * 1237 + y * 71);
      } else {
        // Bytes go in as blue, green, red, the order in which PixmanPicture reads them back.
        im->m_pData[i * 3] = static_cast<uint8_t>(x), im->m_pData[i * 3 + 1] = static_cast<uint8_t>(y);
        im->m_pData[i * 3 + 2] = static_cast<uint8_t>(x + y);
      }
      // For w = 48, x 0 to 15 is band 0, 16 to 31 band 1 and 32 to 47 band 2.
      const int band = (x * 3) / w;
      // In the middle band alpha climbs by 7 per pixel, from 112 to 217 on a 48-pixel icon. On a
      // 480-pixel frame it wraps past 255 several times and is 0 at x = 256.
      im->m_pAlphaData[i] = static_cast<uint8_t>(band == 0 ? 0 : (band == 1 ? (x * 7) & 0xFF : 255));
    }
  }
  return im;
}

// The same picture as pixman sees it: r5g6b5 with an a8 mask, or premultiplied a8r8g8b8.
struct PixmanPicture {
  // Backing stores for the pixman images, which point into these vectors rather than copying them.
  // They must not be resized once an image is made. Only those the chosen format needs are filled.
  std::vector<uint32_t> argb;
  std::vector<uint16_t> rgb565;
  std::vector<uint8_t> mask;
  pixman_image_t* src = nullptr;
  pixman_image_t* maskImage = nullptr;

  // premultiplied: a 16-bit picture as premultiplied a8r8g8b8 too (pixman's fastest source for OVER
  // onto r5g6b5), each 5- or 6-bit field widened to eight bits.
  explicit PixmanPicture(COrvoImage* im, bool premultiplied = false) {
    // Pixels are copied out of the engine image, so it may be deleted before this object. A 24-bit
    // image is premultiplied whatever the flag says; the flag only chooses between the two 16-bit
    // forms.
    const int w = im->m_nWidth, h = im->m_nHeight, pad = (w + 3) & ~3;
    if (im->m_nPixBits == 16 && premultiplied) {
      argb.assign(static_cast<size_t>(w) * h, 0);
      const uint16_t* px = reinterpret_cast<const uint16_t*>(im->m_pData);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const uint16_t v = px[y * pad + x];
          const uint32_t a = im->m_pAlphaData[y * pad + x];
          // The top bits of each field are repeated in the low bits, so full scale stays full
          // scale: red 31 becomes 248 | 7 = 255, and red 16 becomes 128 | 4 = 132.
          const uint32_t r = ((v >> 11) << 3) | (v >> 13), g = (((v >> 5) & 63) << 2) | ((v >> 9) & 3);
          const uint32_t b = ((v & 31) << 3) | ((v >> 2) & 7);
          // The division rounds down, so no channel exceeds alpha, as premultiplied data requires:
          // 200 at alpha 128 gives 100. The target rows are w wide, without the source's padding.
          argb[y * w + x] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
        }
      }
      src = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, argb.data(), w * 4);
    } else if (im->m_nPixBits == 16) {
      // The padding is kept so that whole planes can be copied at once. It also keeps both
      // strides, pad * 2 and pad bytes, multiples of four, which pixman requires.
      rgb565.assign(static_cast<size_t>(pad) * h, 0);
      mask.assign(static_cast<size_t>(pad) * h, 0);
      std::memcpy(rgb565.data(), im->m_pData, rgb565.size() * 2);
      std::memcpy(mask.data(), im->m_pAlphaData, mask.size());
      src = pixman_image_create_bits(PIXMAN_r5g6b5, w, h, reinterpret_cast<uint32_t*>(rgb565.data()), pad * 2);
      // r5g6b5 has no alpha of its own, so the ramp goes in as a mask that OVER multiplies into
      // the source.
      maskImage = pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(mask.data()), pad);
    } else {
      argb.assign(static_cast<size_t>(w) * h, 0);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = im->m_pData + (y * pad + x) * 3;
          const uint32_t a = im->m_pAlphaData[y * pad + x];
          argb[y * w + x] = (a << 24) | ((p[2] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[0] * a / 255);
        }
      }
      src = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, argb.data(), w * 4);
    }
  }
  ~PixmanPicture() {
    // Every constructor branch sets src, but only the plain 16-bit one sets maskImage.
    pixman_image_unref(src);
    if (maskImage) pixman_image_unref(maskImage);
  }
};

void IconPositions(std::vector<std::pair<int, int>>& out) {
  // The remainders keep x below 432 and y below 752, so each icon lies wholly on the screen and
  // nothing is clipped. For example, i = 12 gives 444 % 432 = 12 and 1092 % 752 = 340.
  for (int i = 0; i < 100; ++i) out.push_back({(i * 37) % (kW - 48), (i * 91) % (kH - 48)});
}

void Ours_TransImage(benchmark::State& state, int depth, int w, int h) {
  Screen s;
  COrvoImage* im = MakeImage(w, h, depth);
  std::vector<std::pair<int, int>> at;
  // A width of 48 selects the hundred icon positions; any other size is drawn once at the origin.
  if (w == 48) IconPositions(at); else at.push_back({0, 0});
  for (auto _ : state) {
    for (auto& p : at) s.engine->DrawTransImage(p.first, p.second, im, 0);
    // Makes the compiler treat the pixels as read, so it can't drop the drawing. The screen is not
    // reset, so each pass blends over the last one's result.
    benchmark::ClobberMemory();
  }
  // Transparent pixels count too: an icon pass is 100 * 48 * 48 = 230400 items, a whole frame
  // 384000.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(at.size()) * w * h);
  COrvoImage::DeleteAImage(im);
}

void Pixman_TransImage(benchmark::State& state, int depth, int w, int h, bool premultiplied) {
  Screen s;
  COrvoImage* im = MakeImage(w, h, depth);
  PixmanPicture pic(im, premultiplied);
  std::vector<std::pair<int, int>> at;
  if (w == 48) IconPositions(at); else at.push_back({0, 0});
  for (auto _ : state) {
    for (auto& p : at) {
      // maskImage is null for premultiplied pictures, which pixman takes as no mask. The four
      // zeros are the source and mask origins.
      pixman_image_composite32(PIXMAN_OP_OVER, pic.src, pic.maskImage, s.pix, 0, 0, 0, 0, p.first, p.second, w, h);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(at.size()) * w * h);
  COrvoImage::DeleteAImage(im);
}

void Ours_FillRect(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.engine->DrawFillRect(0, 0, kW, kH, 0x336699);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void Pixman_Fill(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    // Works on the raw buffer instead of s.pix. Unlike the image calls, pixman_fill counts its
    // stride in 32-bit words, so 480 two-byte pixels make 240.
    pixman_fill(reinterpret_cast<uint32_t*>(s.bits.data()), kW / 2, 16, 0, 0, kW, kH, 0x34D3);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void Ours_TransBox(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.engine->DrawTransBox(0, 0, kW, kH, 0x000000, 150);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void Pixman_TransBox(benchmark::State& state) {
  Screen s;
  // Black at opacity (256 - 150) / 256 over the frame.
  pixman_color_t colour = {0, 0, 0, static_cast<uint16_t>(106 * 257)};
  // pixman colours have 16 bits per channel, and 257 widens an eight-bit value evenly: 255 * 257 =
  // 65535, 106 * 257 = 27242. Black needs no premultiplying, since its channels are zero at any
  // alpha.
  pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, s.pix, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(solid);
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void Ours_Stretch(benchmark::State& state) {
  Screen s;
  COrvoImage* src = MakeImage(240, 320, 24);
  // MakeImage turned transparency on; the pixman side scales opaque pixels, so it is turned off
  // here.
  src->SetTrans(0);
  COrvoImage* dst = COrvoImage::CreateImage(0, 0, 24);
  for (auto _ : state) {
    s.engine->StretchImage(src, dst, SSIZE(480, 640));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 480 * 640);
  COrvoImage::DeleteAImage(src);
  COrvoImage::DeleteAImage(dst);
}

void Pixman_Stretch(benchmark::State& state) {
  std::vector<uint32_t> srcBits(240 * 320, 0xFF336699), dstBits(480 * 640);
  // Replaces the flat fill with scattered colours, keeping the top byte at 255.
  for (size_t i = 0; i < srcBits.size(); ++i) srcBits[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, 240, 320, srcBits.data(), 240 * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 480, 640, dstBits.data(), 480 * 4);
  pixman_transform_t t;
  // The transform maps destination to source, so enlarging twice takes a factor of 0.5, not 2.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // Bilinear sampling reaches past the edge: the centre of column 479 maps to 239.75 and blends
  // source columns 239 and 240. PAD repeats column 239 for the one that doesn't exist.
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 480, 640);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 480 * 640);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

// The magazine's page turn: a 480 x 800 turn in five frames with the viewer's fold positions and
// angles, forwards (argument 0) or backwards (1). Each frame cuts the turned page's alpha plane along
// the fold, copies the next 24-bit page to the screen and blends the turned page over it with that
// alpha.
constexpr int kFoldAngles[5] = {57, 70, 75, 77, 86};
// Indexed by frame together with kFoldAngles. At a width of 480 the folds fall at 102, 188, 290,
// 436 and 470.
constexpr int kFoldShares[5] = {51, 94, 145, 218, 235};  // in 240ths of the width

// Fills whole scan lines, any padding included, with a pattern that shifts every 2048 bytes; the
// seed makes the two pages differ. It sets up no alpha plane, so a page must go through Cut before
// its alpha is read.
COrvoImage* MakePage(uint8_t seed) {
  COrvoImage* page = COrvoImage::CreateImage(kW, kH, 24);
  const size_t bytes = static_cast<size_t>(page->GetScanLineLength()) * kH;
  for (size_t i = 0; i < bytes; ++i) page->m_pData[i] = static_cast<uint8_t>((i * 7 + seed) ^ (i >> 11));
  return page;
}

// Rewrites the page's single alpha plane, so a caller that needs several folds must copy each one
// out before the next call. frame must be 0 to 4. The width is multiplied before dividing by 240,
// because 51 / 240 alone would be 0 in integers.
void Cut(COrvoGfxEngine* engine, COrvoImage* page, int frame, bool back) {
  if (back) {
    engine->FlipPageRight2(page, kW * kFoldShares[frame] / 240, kFoldAngles[frame], kW, kH);
  } else {
    engine->FlipPageRight(page, kW * kFoldShares[frame] / 240, kFoldAngles[frame], kW, kH);
  }
}

void Ours_PageTurn(benchmark::State& state) {
  Screen s;
  COrvoImage* turned = MakePage(1);
  COrvoImage* next = MakePage(2);
  for (auto _ : state) {
    for (int f = 0; f < 5; ++f) {
      // The cut is part of the timed work here, and the order is fixed: the next page covers the
      // whole screen, so the turned page has to be blended after it.
      Cut(s.engine, turned, f, state.range(0) != 0);
      s.engine->DrawBitBlt(0, 0, next);
      s.engine->DrawTransImage(0, 0, turned, 0);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 5);
  COrvoImage::DeleteAImage(turned);
  COrvoImage::DeleteAImage(next);
}

// pixman drawing the same frames from the same bytes: the next page (r8g8b8) copied onto the screen,
// the turned page (r8g8b8) blended over it through its alpha plane as an a8 mask. The five masks are
// cut by the engine beforehand: pixman only draws.
void Pixman_PageTurn(benchmark::State& state) {
  Screen s;
  COrvoImage* turned = MakePage(1);
  COrvoImage* next = MakePage(2);
  const int stride = turned->GetScanLineLength(), pad = (kW + 3) & ~3;
  // Wraps the page's own bytes, so the page must outlive this image. Cut changes only the alpha
  // plane as far as the drawing here relies on it.
  pixman_image_t* turnedImage =
      pixman_image_create_bits(PIXMAN_r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(turned->m_pData), stride);
  pixman_image_t* nextImage =
      pixman_image_create_bits(PIXMAN_r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(next->m_pData), stride);
  std::vector<std::vector<uint8_t>> masks(5);
  std::vector<pixman_image_t*> maskImages(5);
  for (int f = 0; f < 5; ++f) {
    Cut(s.engine, turned, f, state.range(0) != 0);
    // A copy is needed because the next Cut overwrites the plane. Both outer vectors already have
    // five entries, so the addresses given to pixman stay valid.
    masks[f].assign(turned->m_pAlphaData, turned->m_pAlphaData + static_cast<size_t>(pad) * kH);
    maskImages[f] = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(masks[f].data()), pad);
  }
  for (auto _ : state) {
    for (int f = 0; f < 5; ++f) {
      pixman_image_composite32(PIXMAN_OP_SRC, nextImage, nullptr, s.pix, 0, 0, 0, 0, 0, 0, kW, kH);
      pixman_image_composite32(PIXMAN_OP_OVER, turnedImage, maskImages[f], s.pix, 0, 0, 0, 0, 0, 0, kW, kH);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 5);
  // Images are released before the pages whose pixels they point to.
  for (pixman_image_t* m : maskImages) pixman_image_unref(m);
  pixman_image_unref(turnedImage);
  pixman_image_unref(nextImage);
  COrvoImage::DeleteAImage(turned);
  COrvoImage::DeleteAImage(next);
}

// pixman with the formats it draws fastest, prepared beforehand: both pages as x8r8g8b8 and the turned
// page premultiplied by each frame's alpha as a8r8g8b8 (a copy from x888 and an OVER from 8888, both
// with vector paths onto r5g6b5). A lower bound for pixman: it leaves out making those pictures.
void PixmanPrepared_PageTurn(benchmark::State& state) {
  Screen s;
  COrvoImage* turned = MakePage(1);
  COrvoImage* next = MakePage(2);
  const int stride = turned->GetScanLineLength(), pad = (kW + 3) & ~3;
  // Colour rows advance by stride bytes and alpha rows by pad bytes. A null alpha means 255
  // throughout, which leaves the colours unchanged, since p * 255 / 255 = p.
  auto widen = [&](COrvoImage* page, const uint8_t* alpha) {
    std::vector<uint32_t> out(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const uint8_t* p = page->m_pData + y * stride + x * 3;
        const uint32_t a = alpha ? alpha[y * pad + x] : 255;
        out[y * kW + x] = (a << 24) | ((p[2] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[0] * a / 255);
      }
    }
    return out;
  };
  std::vector<uint32_t> nextBits = widen(next, nullptr);
  pixman_image_t* nextImage = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, nextBits.data(), kW * 4);
  std::vector<std::vector<uint32_t>> turnedBits(5);
  std::vector<pixman_image_t*> turnedImages(5);
  for (int f = 0; f < 5; ++f) {
    Cut(s.engine, turned, f, state.range(0) != 0);
    // Has to run before the next Cut, while the alpha plane still holds this frame's fold.
    turnedBits[f] = widen(turned, turned->m_pAlphaData);
    turnedImages[f] = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, turnedBits[f].data(), kW * 4);
  }
  for (auto _ : state) {
    for (int f = 0; f < 5; ++f) {
      pixman_image_composite32(PIXMAN_OP_SRC, nextImage, nullptr, s.pix, 0, 0, 0, 0, 0, 0, kW, kH);
      // No mask is passed: the fold is already in the source's alpha and premultiplied colours.
      pixman_image_composite32(PIXMAN_OP_OVER, turnedImages[f], nullptr, s.pix, 0, 0, 0, 0, 0, 0, kW, kH);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 5);
  for (pixman_image_t* m : turnedImages) pixman_image_unref(m);
  pixman_image_unref(nextImage);
  COrvoImage::DeleteAImage(turned);
  COrvoImage::DeleteAImage(next);
}

// For scale: a memcpy of the screen's bytes once per frame, the least any frame can cost.
void Memcpy_PageTurn(benchmark::State& state) {
  std::vector<uint16_t> from(static_cast<size_t>(kW) * kH, 0x1234), to(from.size());
  for (auto _ : state) {
    for (int f = 0; f < 5; ++f) {
      std::memcpy(to.data(), from.data(), to.size() * 2);
      // Placed inside the inner loop so that the five identical copies can't be merged into one.
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * 5);
}

}  // namespace

// The second argument becomes the name's suffix, as in Ours_TransImage/Icon48_16on16, which is the
// string main looks for.
BENCHMARK_CAPTURE(Ours_TransImage, Icon48_16on16, 16, 48, 48);
BENCHMARK_CAPTURE(Pixman_TransImage, Icon48_16on16, 16, 48, 48, false);
BENCHMARK_CAPTURE(Pixman_TransImage, Icon48_16on16_premultiplied, 16, 48, 48, true);
BENCHMARK_CAPTURE(Ours_TransImage, Icon48_24on16, 24, 48, 48);
BENCHMARK_CAPTURE(Pixman_TransImage, Icon48_24on16, 24, 48, 48, false);
BENCHMARK_CAPTURE(Ours_TransImage, Frame_16on16, 16, kW, kH);
BENCHMARK_CAPTURE(Pixman_TransImage, Frame_16on16, 16, kW, kH, false);
BENCHMARK_CAPTURE(Pixman_TransImage, Frame_16on16_premultiplied, 16, kW, kH, true);
BENCHMARK_CAPTURE(Ours_TransImage, Frame_24on16, 24, kW, kH);
BENCHMARK_CAPTURE(Pixman_TransImage, Frame_24on16, 24, kW, kH, false);
BENCHMARK(Ours_FillRect);
BENCHMARK(Pixman_Fill);
BENCHMARK(Ours_TransBox);
BENCHMARK(Pixman_TransBox);
BENCHMARK(Ours_Stretch);
BENCHMARK(Pixman_Stretch);
// Arg sets state.range(0) and adds /0 or /1 to the name. Memcpy_PageTurn takes no argument, so its
// name has no suffix.
BENCHMARK(Ours_PageTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman_PageTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanPrepared_PageTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Memcpy_PageTurn)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // One engine run may appear in several rows, each against a different baseline. Both names must
  // match registered benchmarks exactly, suffixes included.
  return bench::RunWithRatios(
      argc, argv,
      {
          {"48x48 icon, 16 on 16", "Ours_TransImage/Icon48_16on16", "Pixman_TransImage/Icon48_16on16",
           "pixman r5g6b5 + a8", 1.0},
          {"48x48 icon, 16 on 16", "Ours_TransImage/Icon48_16on16", "Pixman_TransImage/Icon48_16on16_premultiplied",
           "pixman premultiplied a8r8g8b8", 1.0},
          {"48x48 icon, 24 on 16", "Ours_TransImage/Icon48_24on16", "Pixman_TransImage/Icon48_24on16",
           "pixman premultiplied a8r8g8b8", 1.0},
          {"480x800 frame, 16 on 16", "Ours_TransImage/Frame_16on16", "Pixman_TransImage/Frame_16on16",
           "pixman r5g6b5 + a8", 1.0},
          {"480x800 frame, 16 on 16", "Ours_TransImage/Frame_16on16", "Pixman_TransImage/Frame_16on16_premultiplied",
           "pixman premultiplied a8r8g8b8", 1.0},
          {"480x800 frame, 24 on 16", "Ours_TransImage/Frame_24on16", "Pixman_TransImage/Frame_24on16",
           "pixman premultiplied a8r8g8b8", 1.0},
          {"fill", "Ours_FillRect", "Pixman_Fill", "pixman", 1.0},
          {"translucent box", "Ours_TransBox", "Pixman_TransBox", "pixman", 1.0},
          {"stretch 240x320 to 480x640", "Ours_Stretch", "Pixman_Stretch", "pixman", 1.5},
          {"page-turn frame 480x800, forwards", "Ours_PageTurn/0", "Pixman_PageTurn/0", "pixman r8g8b8 + a8 mask",
           1.0},
          {"page-turn frame 480x800, forwards", "Ours_PageTurn/0", "PixmanPrepared_PageTurn/0",
           "pixman x888 + premultiplied 8888, prepared", 1.0},
          {"page-turn frame 480x800, forwards", "Ours_PageTurn/0", "Memcpy_PageTurn", "memcpy of the frame", 0},
          {"page-turn frame 480x800, backwards", "Ours_PageTurn/1", "Pixman_PageTurn/1", "pixman r8g8b8 + a8 mask",
           1.0},
          {"page-turn frame 480x800, backwards", "Ours_PageTurn/1", "PixmanPrepared_PageTurn/1",
           "pixman x888 + premultiplied 8888, prepared", 1.0},
      });
}
