// Images: sizes and row lengths, heap versus page mapping, decoding PNG, JPEG and GIF fixtures made
// here with the same libraries' encoders, and hostile picture sizes refused before allocation.
#include <gtest/gtest.h>
#include <zlib.h>

#include "gfx_fixtures.h"
#include "host/imaging.h"
#include "support/temp_device_root.h"

using namespace gfxtest;

namespace {
struct Guard {
  COrvoImage* image;
  explicit Guard(COrvoImage* i) : image(i) {}
  ~Guard() { COrvoImage::DeleteAImage(image); }
  COrvoImage* operator->() const { return image; }
  operator COrvoImage*() const { return image; }
};

// Writes a picture into the test's device root; returns its device path.
std::u16string DeviceFile(const testsupport::TempDeviceRoot& root, const std::string& name,
                          const std::vector<uint8_t>& data) {
  root.WriteFile("Pictures/" + name, std::string(data.begin(), data.end()));
  return U16("\\Pictures\\" + name);
}

std::vector<uint8_t> Rgba(std::initializer_list<uint32_t> pixels) {  // 0xRRGGBBAA each
  std::vector<uint8_t> v;
  for (uint32_t p : pixels) v.insert(v.end(), {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  return v;
}
}  // namespace

TEST(Images, SizesAndRowLengths) {
  Guard empty(COrvoImage::CreateImage(0, 0, 24));
  EXPECT_EQ(nullptr, empty->DataAddress());
  EXPECT_EQ(24, empty->PixBits());
  Guard im(COrvoImage::CreateImage(10, 3, 24));
  EXPECT_EQ(36, im->GetScanLineLength());
  std::memset(im->m_pData, 0xAB, 108);  // the whole padded buffer is writable
  im->ResizeAlpha(10, 3);
  EXPECT_EQ(12, im->GetAlphaScanLineLength());
  std::memset(im->m_pAlphaData, 0xCD, 36);
}

TEST(Images, HeapBelowTheMappingThresholdMappingFromIt) {
  struct Case { int w, h; bool mapped; } creates[] = {{240, 320, false}, {241, 320, true}, {1, 76801, true}};
  for (const Case& k : creates) {
    Guard im(COrvoImage::CreateImage(k.w, k.h, 16));
    EXPECT_NE(nullptr, im->DataAddress());
    EXPECT_EQ(k.mapped, im->DataAddressHandle() != nullptr) << k.w << "x" << k.h;
  }
  // Resize decides by bytes, not pixels.
  struct ResizeCase { int w, h; bool mapped; } resizes[] = {{240, 160, false}, {240, 161, true}};
  for (const ResizeCase& k : resizes) {
    Guard im(COrvoImage::CreateImage(0, 0, 24));
    im->Resize(k.w, k.h, 16);
    EXPECT_EQ(k.mapped, im->DataAddressHandle() != nullptr) << k.w << "x" << k.h;
    im->ResizeAlpha(k.w * 2, k.h);
    EXPECT_EQ(k.mapped, im->AlphaDataAddressHandle() != nullptr);
    std::memset(im->m_pData, 1, static_cast<size_t>(k.w) * 2 * k.h);
  }
}

TEST(Images, ImagingServiceLivesWhileAnyImageLives) {
  ASSERT_EQ(0, COrvoImage::m_nInstanceCount);
  Guard* first = new Guard(COrvoImage::CreateImage(1, 1, 16));
  void* token = COrvoImage::m_pImageFactory;
  EXPECT_NE(nullptr, token);
  delete first;
  EXPECT_EQ(nullptr, COrvoImage::m_pImageFactory);
  Guard again(COrvoImage::CreateImage(1, 1, 16));
  EXPECT_NE(nullptr, COrvoImage::m_pImageFactory);
  EXPECT_NE(token, COrvoImage::m_pImageFactory);
}

TEST(Decode, PngWithAlphaInto24And16Bits) {
  const auto png = EncodePng(2, 2, Rgba({0xFF0000FF, 0x00FF0080, 0x0000FF00, 0xFFFFFFFF}), true);
  testsupport::TempDeviceRoot root;
  const std::u16string path = DeviceFile(root, "alpha.png", png);
  Guard im24(COrvoImage::CreateImage(0, 0, 24));
  ASSERT_EQ(1, COrvoImage::LoadAImage(path.c_str(), im24));
  EXPECT_EQ(2, im24->Width());
  EXPECT_EQ(1, im24->IsTrans());
  EXPECT_EQ((std::vector<int>{0, 0, 255}), (std::vector<int>(Px24(im24, 0, 0), Px24(im24, 0, 0) + 3)));
  EXPECT_EQ(0x80, Alpha(im24, 1, 0));
  EXPECT_EQ(0x00, Alpha(im24, 0, 1));
  EXPECT_EQ(0xFF, Alpha(im24, 1, 1));

  Guard im16(COrvoImage::CreateImage(0, 0, 16));
  ASSERT_EQ(1, COrvoImage::LoadAImageFromMemory(png.data(), png.size(), im16));
  EXPECT_EQ(0xF800, Px16(im16, 0, 0));
  EXPECT_EQ(0x07E0, Px16(im16, 1, 0));
  EXPECT_EQ(0x001F, Px16(im16, 0, 1));
  EXPECT_EQ(0xFFFF, Px16(im16, 1, 1));

  int w = 0, h = 0, fourth = 77, bits = 0;
  EXPECT_EQ(1, COrvoImage::GetImageInfo(path.c_str(), w, h, fourth, bits));
  EXPECT_EQ(32, bits);
  EXPECT_EQ(77, fourth);

  // A picture without alpha drops the previous plane.
  const auto opaque = EncodePng(3, 1, Rgba({0x102030FF, 0x405060FF, 0x708090FF}), false);
  ASSERT_EQ(1, COrvoImage::LoadAImageFromMemory(opaque.data(), opaque.size(), im24));
  EXPECT_EQ(0, im24->IsTrans());
  EXPECT_EQ(nullptr, im24->AlphaDataAddress());
  EXPECT_EQ(3, im24->Width());
  EXPECT_EQ(0x30, Px24(im24, 0, 0)[0]);
}

TEST(Decode, JpegAndFailures) {
  std::vector<uint8_t> rgb(16 * 8 * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 100, rgb[i + 2] = 50;
  testsupport::TempDeviceRoot root;
  const std::vector<uint8_t> jpeg = EncodeJpeg(16, 8, rgb, 100);
  const std::u16string path = DeviceFile(root, "plain.jpg", jpeg);
  Guard im(COrvoImage::CreateImage(0, 0, 24));
  ASSERT_EQ(1, COrvoImage::LoadAImage(path.c_str(), im));
  EXPECT_EQ(16, im->Width());
  EXPECT_EQ(8, im->Height());
  EXPECT_NEAR(200, Px24(im, 5, 5)[2], 3);
  EXPECT_NEAR(50, Px24(im, 5, 5)[0], 3);
  int w, h, f, bits = 0;
  EXPECT_EQ(1, COrvoImage::GetImageInfo(path.c_str(), w, h, f, bits));
  EXPECT_EQ(24, bits);

  // Missing and broken files leave the image as it was.
  EXPECT_EQ(0, COrvoImage::LoadAImage(u"\\Pictures\\no-such-picture.png", im));
  // Paths stay inside the device root: a host path names a file inside it, and climbing out is
  // refused even on the way back in.
  EXPECT_EQ(0, COrvoImage::LoadAImage(U16(WriteTemp("plain.jpg", jpeg)).c_str(), im));
  const std::string rootName = root.path().substr(root.path().rfind('/') + 1);
  EXPECT_EQ(0, COrvoImage::LoadAImage(U16("\\..\\" + rootName + "\\Pictures\\plain.jpg").c_str(), im));
  EXPECT_EQ(1, COrvoImage::LoadAImage(u"\\PICTURES\\Plain.JPG", im));
  const std::vector<uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_EQ(0, COrvoImage::LoadAImageFromMemory(junk.data(), junk.size(), im));
  EXPECT_EQ(16, im->Width());
  EXPECT_NE(nullptr, im->DataAddress());
}

TEST(Decode, GifFramesDelayAndLoop) {
  const std::vector<uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
  GifFrame first{0, 0, 4, 4, std::vector<uint8_t>(16, 0), 7, -1, 1};
  GifFrame second{1, 1, 2, 2, {1, 3, 1, 1}, 9, 3, 1};  // index 3 transparent
  testsupport::TempDeviceRoot root;
  const std::u16string path = DeviceFile(root, "anim.gif", EncodeGif(4, 4, palette, {first, second}, 3));

  Guard im(COrvoImage::CreateImage(0, 0, 24));  // the imaging service lives while an image does
  tagGifInof info{-1, -1, -1, -1, -1};
  COrvoImage::GetGifInfo(path.c_str(), info);
  EXPECT_EQ(4, info.nWidth);
  EXPECT_EQ(4, info.nHeight);
  EXPECT_EQ(2, info.nFrameCount);
  EXPECT_EQ(7, info.nFrameDelay);
  EXPECT_EQ(3, info.nLoopCount);

  ASSERT_EQ(1, COrvoImage::LoadGifImage(path.c_str(), 1, im));
  EXPECT_EQ(0, im->IsTrans());
  EXPECT_EQ(255, Px24(im, 0, 0)[2]);   // red from the first frame
  EXPECT_EQ(255, Px24(im, 1, 1)[1]);   // green from the second
  EXPECT_EQ(255, Px24(im, 2, 1)[2]);   // transparent pixel shows the first frame
  EXPECT_EQ(0, COrvoImage::LoadGifImage(path.c_str(), 2, im));
  EXPECT_EQ(0, COrvoImage::LoadGifImage(path.c_str(), -1, im));

  tagGifInof untouched{11, 12, 13, 14, 15};
  COrvoImage::GetGifInfo(u"\\Pictures\\no-such.gif", untouched);
  EXPECT_EQ(11, untouched.nWidth);
  EXPECT_EQ(13, untouched.nFrameCount);
  EXPECT_EQ(15, untouched.nLoopCount);
}

TEST(Decode, GifFramesDisposeOnlyTheirPartOfTheScreen) {
  // Red, green, blue, white.
  const std::vector<uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  GifFrame red{0, 0, 4, 4, std::vector<uint8_t>(16, 0), 0, -1, 1};
  GifFrame greenRestored{1, 1, 2, 2, {1, 1, 1, 1}, 0, -1, 3};     // restored to red afterwards
  GifFrame blueCleared{0, 0, 1, 2, {2, 2}, 0, -1, 2};             // cleared to black afterwards
  GifFrame whiteOverEdge{3, 3, 3, 3, std::vector<uint8_t>(9, 3), 0, -1, 1};  // mostly off the screen
  const auto gif = EncodeGif(4, 4, palette, {red, greenRestored, blueCleared, whiteOverEdge}, -1);
  Guard im(COrvoImage::CreateImage(0, 0, 24));
  struct Case {
    int frame, x, y;
    uint8_t b, g, r;
  } cases[] = {
      {1, 1, 1, 0, 255, 0},     {1, 0, 0, 0, 0, 255},     {2, 1, 1, 0, 0, 255},   {2, 0, 1, 255, 0, 0},
      {2, 2, 2, 0, 0, 255},     {3, 0, 0, 0, 0, 0},       {3, 0, 1, 0, 0, 0},     {3, 3, 3, 255, 255, 255},
      {3, 2, 3, 0, 0, 255},     {3, 1, 1, 0, 0, 255},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(1, COrvoImage::LoadGifImageFromMemory(gif.data(), gif.size(), c.frame, im)) << c.frame;
    const uint8_t* p = Px24(im, c.x, c.y);
    EXPECT_EQ(c.b, p[0]) << "frame " << c.frame << " at " << c.x << "," << c.y;
    EXPECT_EQ(c.g, p[1]) << "frame " << c.frame << " at " << c.x << "," << c.y;
    EXPECT_EQ(c.r, p[2]) << "frame " << c.frame << " at " << c.x << "," << c.y;
  }
  // A tiny file declaring a screen of millions of pixels is refused before the screen is made, and
  // says why; the same bytes still give their size to the information reader.
  GifFrame dot{0, 0, 1, 1, {0}, 0, -1, 0};
  auto big = EncodeGif(1, 1, palette, {dot}, -1);
  big[6] = 0xA0, big[7] = 0x0F, big[8] = 0xB8, big[9] = 0x0B;  // 4000 x 3000
  EXPECT_EQ(0, COrvoImage::LoadGifImageFromMemory(big.data(), big.size(), 0, im));
  EXPECT_NE(std::string(host::PictureError()).find("GIF logical screen 4000x3000 is over the limit"), std::string::npos)
      << host::PictureError();
  tagGifInof info{0, 0, 0, 0, 0};
  COrvoImage::GetGifInfoFromMemory(big.data(), big.size(), info);
  EXPECT_EQ(4000, info.nWidth);
  EXPECT_EQ(1, info.nFrameCount);
}

namespace {
// Rewrites the width and height of a PNG's header chunk (and its CRC).
std::vector<uint8_t> PngWithSize(uint32_t w, uint32_t h) {
  std::vector<uint8_t> png = EncodePng(1, 1, Rgba({0x000000FF}), false);
  auto put = [&](size_t at, uint32_t v) {
    png[at] = uint8_t(v >> 24), png[at + 1] = uint8_t(v >> 16), png[at + 2] = uint8_t(v >> 8), png[at + 3] = uint8_t(v);
  };
  put(16, w);
  put(20, h);
  put(29, static_cast<uint32_t>(crc32(0, &png[12], 17)));
  return png;
}
}  // namespace

TEST(Decode, HostileSizesAreRefusedBeforeAllocation) {
  Guard im(COrvoImage::CreateImage(2, 2, 16));
  unsigned char* before = im->DataAddress();
  for (auto size : {std::pair<uint32_t, uint32_t>{100000, 100000}, {16385, 1}, {5000, 5000}, {0x7FFFFFFF, 2}}) {
    const auto png = PngWithSize(size.first, size.second);
    EXPECT_EQ(0, COrvoImage::LoadAImageFromMemory(png.data(), png.size(), im)) << size.first;
  }
  // A GIF whose logical screen is enormous.
  GifFrame frame{0, 0, 1, 1, {0}, 0, -1, 0};
  auto gif = EncodeGif(1, 1, {0, 0, 0, 255, 255, 255}, {frame}, -1);
  gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;  // 65535 x 65535
  EXPECT_EQ(0, COrvoImage::LoadGifImageFromMemory(gif.data(), gif.size(), 0, im));
  // A JPEG frame header claiming 60000 x 60000.
  std::vector<uint8_t> rgb(8 * 8 * 3, 128);
  auto jpg = EncodeJpeg(8, 8, rgb, 50);
  for (size_t i = 2; i + 8 < jpg.size(); ++i) {
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
      jpg[i + 5] = 0xEA, jpg[i + 6] = 0x60, jpg[i + 7] = 0xEA, jpg[i + 8] = 0x60;
      break;
    }
  }
  EXPECT_EQ(0, COrvoImage::LoadAImageFromMemory(jpg.data(), jpg.size(), im));
  EXPECT_EQ(before, im->DataAddress());
  EXPECT_EQ(2, im->Width());
}
