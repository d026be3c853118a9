// The seed pictures of the image fuzzer: each committed seed must decode. With LECTORIA_WRITE_SEEDS set
// the seeds are first written again from the encoders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gfx_fixtures.h"

using namespace gfxtest;

namespace {
// This is the source tree, not the build directory, so writing the seeds changes the committed
// files.
const std::string kSeedDir = std::string(LECTORIA_SOURCE_DIR) + "/fuzz/corpus/fuzz_image/";

std::vector<std::pair<std::string, std::vector<uint8_t>>> MakeSeeds() {
  std::vector<uint8_t> rgba;
  // Six RGBA pixels serve both the 3 x 2 and the 2 x 3 picture. The last one is 200, 55, 128, 250,
  // so no channel wraps.
  for (int i = 0; i < 6; ++i) rgba.insert(rgba.end(), {uint8_t(40 * i), uint8_t(255 - 40 * i), 128, uint8_t(50 * i)});
  std::vector<uint8_t> rgb(8 * 8 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
  // Frame a covers the whole 3 x 2 screen without transparency. Frame b starts at column 1, just
  // fits (1 + 2 = 3), and has index 3 clear in two opposite corners.
  GifFrame a{0, 0, 3, 2, {0, 1, 2, 2, 1, 0}, 5, -1, 2};
  GifFrame b{1, 0, 2, 2, {3, 1, 1, 3}, 5, 3, 1};
  return {
      {"alpha.png", EncodePng(3, 2, rgba, true)},
      {"opaque.png", EncodePng(2, 3, rgba, false)},
      {"tiny.jpg", EncodeJpeg(8, 8, rgb, 60)},
      {"anim.gif", EncodeGif(3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}, {a, b}, 0)},
  };
}
}  // namespace

TEST(FuzzSeeds, EverySeedDecodes) {
  const auto seeds = MakeSeeds();
  if (std::getenv("LECTORIA_WRITE_SEEDS") != nullptr) {
    for (const auto& s : seeds) {
      // The temporary stream closes at the end of this statement, so the reads below find the
      // complete file.
      std::ofstream(kSeedDir + s.first, std::ios::binary).write(reinterpret_cast<const char*>(s.second.data()),
                                                                static_cast<std::streamsize>(s.second.size()));
    }
  }
  // One image takes every seed in turn, so each load also has to replace the picture before it.
  COrvoImage* im = COrvoImage::CreateImage(0, 0, 16);
  for (const auto& s : seeds) {
    std::ifstream in(kSeedDir + s.first, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A seed that is missing on disk reads as empty and stops here, apart from a decoding failure.
    ASSERT_FALSE(bytes.empty()) << s.first;
    EXPECT_EQ(1, COrvoImage::LoadAImageFromMemory(bytes.data(), bytes.size(), im)) << s.first;
  }
  COrvoImage::DeleteAImage(im);
}
