// The seed containers of the comic fuzzer: the hostile header set and a few good comics. Each committed
// seed must still be read as its case says. With LECTORIA_WRITE_SEEDS set they are written again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "comic/comic_container.h"
#include "tools/fixtures/qx_builder.h"

namespace {

const std::string kSeedDir = std::string(LECTORIA_SOURCE_DIR) + "/fuzz/corpus/fuzz_comic_container/";

std::vector<fixtures::QxHostile> Seeds() {
  std::vector<fixtures::QxHostile> seeds = fixtures::HostileComics();
  seeds.push_back({"demo", fixtures::BuildComic(fixtures::DemoComic(2, 24, 20)), true});
  seeds.push_back({"transitions", fixtures::BuildComic(fixtures::TransitionComic({7, 146, 95}, 24, 20, 2)), true});
  for (auto& s : seeds) {
    for (char& c : s.name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
  }
  return seeds;
}

}  // namespace

TEST(ComicFuzzSeeds, EverySeedReadsAsItsCaseSays) {
  const auto seeds = Seeds();
  if (std::getenv("LECTORIA_WRITE_SEEDS") != nullptr) {
    for (const auto& s : seeds) std::ofstream(kSeedDir + s.name + ".qx", std::ios::binary) << s.bytes;
  }
  for (const auto& s : seeds) {
    SCOPED_TRACE(s.name);
    std::ifstream in(kSeedDir + s.name + ".qx", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CComicContainer c(nullptr, nullptr);
    const int len = static_cast<int>(std::min<size_t>(bytes.size(), COMIC_HEADER_BYTES));
    EXPECT_EQ(c.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), len), s.parses ? 1 : 0);
  }
}
