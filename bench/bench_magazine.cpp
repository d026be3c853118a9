// JPEG 2000 page tiles: a magazine page's tile decoded through the document (staged picture, region
// decode, 24-bit rows, copy into the page image) beside OpenJPEG decoding the same area of the same
// staged code stream directly, as its own expander would.
#include <benchmark/benchmark.h>
#include <openjpeg.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/orvo_image.h"
#include "host/paths.h"
#include "magazine/magazine_document.h"
#include "tools/fixtures/fixture_media.h"
#include "tools/fixtures/ql_builder.h"

namespace {

// The sizes divide evenly into a 5 by 5 grid, so tile (2, 2) is a whole inner tile covering x 480
// to 720 and y 640 to 960.
constexpr int kWidth = 1200, kHeight = 1600, kTileW = 240, kTileH = 320;

struct Page {
  CMagazineDocument doc;
  std::string stagedPath;   // Linux path of the staged JP2 file
};

// Depends on the coordinates alone, so both encodings start from identical pixels; the masks keep
// each channel in 0 to 255.
fixtures::Rgb Photo(int x, int y) {
  fixtures::Rgb c;
  c.r = static_cast<uint8_t>((x * 3 + y) & 255);
  c.g = static_cast<uint8_t>(((x ^ y) * 5) & 255);
  c.b = static_cast<uint8_t>((x * y / 97) & 255);
  return c;
}

// One magazine per kind of picture, made once: a page showing tile (2, 2) of a 1200 x 1600 picture
// tiled 240 x 320.
Page& Magazine(bool lossless) {
  static Page* pages[2] = {nullptr, nullptr};
  // A reference to the static slot, so the assignment further down fills the cache. Pages are
  // never deleted, which keeps returned references valid until exit.
  Page*& page = pages[lossless ? 1 : 0];
  if (page) return *page;
  static std::string root = [] {
    // Static because mkdtemp writes the final name into this array and the exit handler, which
    // captures nothing, reads it after this function has returned.
    static char pattern[] = "/tmp/lectoria-bench-magazine-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    host::SetDeviceRoot(made);
    std::atexit([] {
      // The error code overload reports a failed removal here instead of throwing out of an exit
      // handler, which would terminate the process.
      std::error_code ec;
      std::filesystem::remove_all(pattern, ec);
    });
    return std::string(made);
  }();
  fixtures::Jp2Options o;
  o.tileWidth = kTileW;
  o.tileHeight = kTileH;
  o.lossless = lossless;
  o.rate = 20.0f;
  using namespace fixtures;
  QlBuilder q;
  // The id also names the staged file, so different ids keep the two pictures apart in the shared
  // temp directory.
  const uint16_t pictureId = lossless ? 301 : 300;
  q.Root(1).Add(10000, 1, PropRef(100)).Add(9002, 92, "t");
  q.Add(2003, pictureId, Jp2Payload(kTileW, kTileH, EncodeJp2(kWidth, kHeight, Photo, o)));
  q.Add(5001, 100, PropInline(92, TileGroup(2, 2, pictureId)));
  const std::string bytes = q.Build();
  const std::string name = lossless ? "lossless.ql" : "lossy.ql";
  host::WriteFileAtomically(root + "/" + name, bytes.data(), bytes.size());
  page = new Page;
  // Widening char by char is enough because both names are ASCII.
  std::u16string path = u"\\" + std::u16string(name.begin(), name.end());
  if (!page->doc.Open(path.c_str())) std::abort();
  page->stagedPath = root + "/Program Files/Pagoro/Lectoria/temp/" + std::to_string(pictureId) + ".jp2";
  return *page;
}

void Quiet(const char*, void*) {}

void Ours(benchmark::State& state) {
  Page& page = Magazine(state.range(0) != 0);
  CMagTileRef* tile = static_cast<CMagTileRef*>(page.doc.GetCurrentPage()->GetMedia());
  // Created once and passed to every decode, so whatever storage it holds carries over between
  // iterations.
  COrvoImage* image = COrvoImage::CreateImage(0, 0, 24);
  for (auto _ : state) {
    if (!page.doc.DecodeTile(tile, image)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image->DataAddress());
  }
  COrvoImage::DeleteAImage(image);
  state.SetLabel(state.range(0) ? "lossless" : "lossy 20:1");
}

void OpenJpegAlone(benchmark::State& state) {
  Page& page = Magazine(state.range(0) != 0);
  for (auto _ : state) {
    // Stream and codec are rebuilt for each decode, so opening the file and parsing its header
    // count in the measured time, as does the teardown below.
    opj_stream_t* stream = opj_stream_create_default_file_stream(page.stagedPath.c_str(), OPJ_TRUE);
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_JP2);
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_error_handler(codec, Quiet, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    opj_setup_decoder(codec, &params);
    opj_image_t* image = nullptr;
    // The order matters: reading the header creates the image that the area call then narrows to
    // 480,640 through 720,960, and a failure stops the chain.
    bool ok = opj_read_header(stream, codec, &image) &&
              opj_set_decode_area(codec, image, 2 * kTileW, 2 * kTileH, 3 * kTileW, 3 * kTileH) &&
              opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
    if (!ok) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image->comps[0].data);
    opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
  }
  state.SetLabel(state.range(0) ? "lossless" : "lossy 20:1");
}

}  // namespace

// Argument 0 selects the lossy picture and 1 the lossless one, in both benchmarks.
BENCHMARK(Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenJpegAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
