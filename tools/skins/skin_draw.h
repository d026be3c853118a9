// Drawing of the shipped skin images, shared by the skin generator and the tests that check what it
// wrote: the template pictures drawn with Glintor, the dark skin's colours, and the PNG writer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/glintor.h"
#include "skin_template.h"

namespace skins {

uint32_t Darken(uint32_t rgb, int percent);
uint32_t Mix(uint32_t a, uint32_t b, int weightB);
// The dark skin: light colours become dark and the other way round, hues kept.
uint32_t DarkVariant(uint32_t rgb);
// 0xRRGGBB <-> 0xBBGGRR.
uint32_t Swap(uint32_t rgb);

class Painter {
 public:
  Painter();
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Draws one picture of the template at w x h on a new 24-bit canvas (the caller deletes it with
  // COrvoImage::DeleteAImage) and fills alpha with its w*h coverage; null when no canvas is made.
  COrvoImage* Paint(const ImageSpec& item, int w, int h, bool dark, std::vector<uint8_t>* alpha);
  // Draws one picture and writes it as PNG; false when the file cannot be written.
  bool Write(const ImageSpec& item, int w, int h, bool dark, const std::string& file);

 private:
  void Box(int l, int t, int r, int b, uint32_t rgb);
  static void RoundCorners(std::vector<uint8_t>& alpha, int w, int h, int radius);
  // A word in white, centred on the canvas; false when no font can be made for it.
  bool Label(const char16_t* text, int w, int h);
  static void Disc(std::vector<uint8_t>& alpha, int w, int h, int cx, int cy, int r, bool keepInside);
  void Draw(const ImageSpec& item, int w, int h, uint32_t c, bool dark, std::vector<uint8_t>& alpha);

  std::vector<unsigned char> screen_;
  COrvoGfxEngine* engine_;
};

// Writes a 24-bit canvas with its alpha plane (w*h bytes) as an RGBA PNG.
bool WritePng(COrvoImage* image, const std::vector<uint8_t>& alpha, const std::string& file);

}  // namespace skins
