// JPEG 2000 page pictures: staging in the private folder, exact tile decoding, the row layout, damaged
// pictures and the staging copy.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "host/paths.h"

#include "gfx/orvo_image.h"
#include "magazine/jp2_tile_decoder.h"
#include "magazine_fixture.h"
#include "tools/fixtures/fixture_media.h"

using namespace fixtures;

namespace {

// Gives the colour expected at a picture position. Below 256 red is x and green is y, so a shifted
// tile or swapped channels show up as wrong bytes. Pattern(3, 5) is red 3, green 5, blue 3 * 7 + 5
// * 3 = 36.
Rgb Pattern(int x, int y) {
  Rgb c;
  c.r = static_cast<uint8_t>(x & 255);
  c.g = static_cast<uint8_t>(y & 255);
  c.b = static_cast<uint8_t>((x * 7 + y * 3) & 255);
  return c;
}

// A magazine whose page shows tile (row, column) of a 50 x 40 lossless picture tiled 20 x 16.
std::string TiledMagazine(uint8_t row, uint8_t column, const std::string& jp2) {
  QlBuilder q;
  // Info entry 1 names page 100, and entry 92 gives the page's media its type, 9002. Picture 300
  // holds the bytes passed in.
  q.Root(1).Add(10000, 1, PropRef(100)).Add(9002, 92, "t").Add(2003, 300, Jp2Payload(20, 16, jp2));
  // The page carries the tile group inline, and the group names picture 300, so opening the
  // magazine at this page already reaches the picture.
  q.Add(5001, 100, PropInline(92, TileGroup(row, column, 300)));
  // The page does not refer to picture 301. The damaged-picture test asks for it by id.
  q.Add(2003, 301, Jp2Payload(20, 16, "not a jpeg 2000 file at all"));
  return q.Build();
}

// 50 x 40 in tiles of 20 x 16 gives three columns and three rows. The last column covers 10 pixels
// and the last row 8, which is what the edge case needs.
std::string LosslessPicture() {
  Jp2Options o;
  o.tileWidth = 20;
  o.tileHeight = 16;
  return EncodeJp2(50, 40, Pattern, o);
}

}  // namespace

TEST_F(MagazineTest, LosslessTilesDecodeToExactBytes) {
  const std::string jp2 = LosslessPicture();
  ASSERT_FALSE(jp2.empty());
  struct TileCase {
    uint8_t row, column;
    int width, height;  // the rectangle is a whole tile; at the picture's edge only part is covered
  };
  // Tile (2, 2) starts at picture position (40, 32), so 10 x 8 of its 20 x 16 pixels lie inside
  // the picture and the rest must come out black.
  const TileCase cases[] = {{0, 0, 20, 16}, {1, 1, 20, 16}, {2, 2, 20, 16}};
  for (const TileCase& c : cases) {
    CMagazineDocument doc;
    ASSERT_EQ(OpenBytes(doc, TiledMagazine(c.row, c.column, jp2)), 1);
    CMagTileRef* tile = static_cast<CMagTileRef*>(doc.GetCurrentPage()->GetMedia());
    ASSERT_NE(tile, nullptr);
    // The image starts at 0 x 0, so the size checked below can come only from DecodeTile.
    COrvoImage* image = COrvoImage::CreateImage(0, 0, 24);
    ASSERT_EQ(doc.DecodeTile(tile, image), 1);
    EXPECT_EQ(image->Width(), c.width);
    EXPECT_EQ(image->Height(), c.height);
    const int stride = image->GetScanLineLength();
    // 20 pixels of 3 bytes make 60, already a multiple of four, so these rows carry no padding.
    EXPECT_EQ(stride, 20 * 3);
    const unsigned char* bits = image->DataAddress();
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // Tile position to picture position: in tile (1, 1), x = 2 and y = 3 are picture pixel
        // (22, 19).
        const int px = c.column * 20 + x, py = c.row * 16 + y;
        const unsigned char* p = bits + y * stride + x * 3;
        Rgb want = px < 50 && py < 40 ? Pattern(px, py) : Rgb();
        // Pixels are stored blue, green, red. Mismatches are counted, so a broken tile gives one
        // message instead of hundreds.
        if (p[0] != want.b || p[1] != want.g || p[2] != want.r) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "tile " << int(c.row) << "," << int(c.column)
                        << " (pixels past the picture's edge are black)";
    COrvoImage::DeleteAImage(image);
  }
}

TEST_F(MagazineTest, StagingGoesToThePrivateFolder) {
  const std::string staged = root_ / "Program Files/Pagoro/Lectoria/temp/300.jp2";
  {
    // The inner scope ends this document's life before the second stat, which is how the test sees
    // that destruction removes the staged file.
    CMagazineDocument other;
    ASSERT_EQ(OpenBytes(other, TiledMagazine(0, 0, LosslessPicture())), 1);
    struct stat st;
    ASSERT_EQ(stat(staged.c_str(), &st), 0);
  }
  struct stat gone;
  EXPECT_NE(stat(staged.c_str(), &gone), 0) << "a closed magazine leaves no staging files";
  CMagazineDocument doc;
  ASSERT_EQ(OpenBytes(doc, TiledMagazine(0, 0, LosslessPicture())), 1);
  CMagJp2Picture* pic = doc.FindTilePicture(300);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->m_nTileWidth, 20);
  EXPECT_EQ(pic->m_nTileHeight, 16);
  EXPECT_EQ(pic->m_nHeadValue, 0x0304);
  ASSERT_NE(pic->m_pszStagingPath, nullptr);
  EXPECT_EQ(std::string(pic->m_pszStagingPath), "\\Program Files\\Pagoro\\Lectoria\\temp\\300.jp2");
  struct stat folder, file;
  ASSERT_EQ(stat((root_ / "Program Files/Pagoro/Lectoria/temp").c_str(), &folder), 0);
  // lstat does not follow a symbolic link, so the regular-file check below is about the directory
  // entry itself and not about something it points to.
  ASSERT_EQ(lstat((root_ / "Program Files/Pagoro/Lectoria/temp/300.jp2").c_str(), &file), 0);
  // The mask drops the file type bits and keeps the permissions: the owner alone may enter the
  // folder, and the owner alone may read or write the file.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_TRUE(S_ISREG(file.st_mode));
  // The staged copy is the bare picture without the head that Jp2Payload puts before it. The
  // comparison encodes the picture again, so it relies on the encoder giving the same size each
  // time.
  EXPECT_EQ(static_cast<size_t>(file.st_size), LosslessPicture().size());
}

TEST_F(MagazineTest, DamagedOrMissingPicturesLeaveTheImageUnchanged) {
  const std::string good = LosslessPicture();
  std::string damaged = good;
  // The first half stays intact, so the start of the file still looks like a good picture and the
  // fault comes later. The cast keeps the low byte of the XOR, so the filler varies from byte to
  // byte.
  for (size_t i = damaged.size() / 2; i < damaged.size(); ++i) damaged[i] = static_cast<char>(0xA5 ^ i);
  struct Case {
    const char* name;
    std::string jp2;
    bool ensure;
    uint16_t picture;
  };
  // The first two cases spoil picture 300 itself. The last two keep it good and ask for another
  // id: 301 holds plain text, and 302 has no entry in the magazine.
  const Case cases[] = {
      {"damaged code stream", damaged, true, 300},
      {"truncated file", good.substr(0, 60), true, 300},
      {"not a JPEG 2000 file", good, true, 301},
      {"picture never ensured", good, false, 302},
  };
  for (const Case& c : cases) {
    CMagazineDocument doc;
    ASSERT_EQ(OpenBytes(doc, TiledMagazine(0, 0, c.jp2)), 1) << c.name;
    if (c.ensure) doc.EnsureTilePicture(c.picture);
    // The reference is built by hand instead of being taken from the page, so that a case can name
    // a picture the page does not show.
    CMagTileRef tile;
    tile.m_nPictureId = c.picture;
    COrvoImage* image = COrvoImage::CreateImage(3, 2, 24);
    // Both rows are filled with a known byte. A DecodeTile that resized or cleared the image
    // before finding the fault would be caught by the width or the first byte.
    std::memset(image->DataAddress(), 0x5A, static_cast<size_t>(image->GetScanLineLength()) * 2);
    EXPECT_EQ(doc.DecodeTile(&tile, image), 0) << c.name;
    EXPECT_EQ(image->Width(), 3) << c.name;
    EXPECT_EQ(image->DataAddress()[0], 0x5A) << c.name;
    COrvoImage::DeleteAImage(image);
  }
}

TEST_F(MagazineTest, RectangleRowsArePaddedToFourPixels) {
  const std::string jp2 = LosslessPicture();
  root_.WriteFile("p.jp2", jp2);
  CJp2TileDecoder decoder;
  tagJp2Output out;
  // Right and bottom are exclusive: 3 to 8 gives a width of 5, and 5 to 7 a height of 2.
  ASSERT_EQ(decoder.DecodeRegion("\\p.jp2", 0, tagJp2Rect{3, 5, 8, 7}, &out), 1);
  EXPECT_EQ(out.nWidth, 5);
  EXPECT_EQ(out.nHeight, 2);
  for (int y = 0; y < 2; ++y) {
    // A width of 5 is rounded up to 8 pixels, so rows start 8 * 3 = 24 bytes apart, although
    // nWidth still says 5.
    const unsigned char* row = out.pData + y * 8 * 3;
    for (int x = 0; x < 5; ++x) {
      Rgb want = Pattern(3 + x, 5 + y);
      EXPECT_EQ(row[x * 3], want.b);
      EXPECT_EQ(row[x * 3 + 1], want.g);
      EXPECT_EQ(row[x * 3 + 2], want.r);
    }
    // Five pixels use bytes 0 to 14, which leaves 15 to 23 as padding that must be zero.
    for (int i = 15; i < 24; ++i) EXPECT_EQ(row[i], 0) << "padding of row " << y;
  }
  // The same picture after 100 other bytes of a file; a rectangle starting outside the picture fails.
  root_.WriteFile("q.bin", std::string(100, 'x') + jp2);
  ASSERT_EQ(decoder.DecodeRegion("\\q.bin", 100, tagJp2Rect{3, 5, 8, 7}, &out), 1);
  // Byte 2 is the red of the first pixel, 3 here. It matches only if the decoder began reading at
  // offset 100.
  EXPECT_EQ(out.pData[2], Pattern(3, 5).r);
  // The picture is 50 wide, so its last column is 49 and a left edge of 50 is already outside. A
  // failed call must also leave no data pointer from the earlier success.
  EXPECT_EQ(decoder.DecodeRegion("\\p.jp2", 0, tagJp2Rect{50, 0, 60, 10}, &out), 0);
  EXPECT_EQ(out.pData, nullptr);
  // Left equals right, so the rectangle is empty, and that is a failure rather than an empty
  // result.
  EXPECT_EQ(decoder.DecodeRegion("\\p.jp2", 0, tagJp2Rect{5, 5, 5, 9}, &out), 0);
  EXPECT_EQ(decoder.DecodeRegion("\\missing.jp2", 0, tagJp2Rect{0, 0, 4, 4}, &out), 0);
  FreeJp2Output(&out);
}

TEST_F(MagazineTest, GreyPicturesFillAllThreeChannels) {
  Jp2Options o;
  o.components = 1;
  root_.WriteFile("g.jp2", EncodeJp2(8, 8, Pattern, o));
  CJp2TileDecoder decoder;
  tagJp2Output out;
  ASSERT_EQ(decoder.DecodeRegion("\\g.jp2", 0, tagJp2Rect{0, 0, 4, 4}, &out), 1);
  // The rectangle is 4 pixels wide and needs no padding, so a row is 12 bytes and pixel (2, 1)
  // starts at byte 12 + 6 = 18.
  const unsigned char* p = out.pData + 1 * 12 + 2 * 3;  // pixel (2, 1)
  // The grey value comes from the pattern's red, which is 2 at this pixel, and is repeated in all
  // three bytes.
  EXPECT_EQ(p[0], Pattern(2, 1).r);
  EXPECT_EQ(p[1], Pattern(2, 1).r);
  EXPECT_EQ(p[2], Pattern(2, 1).r);
  FreeJp2Output(&out);
}

TEST_F(MagazineTest, CopyRangeToFileInChunks) {
  std::string source(51200 * 2 + 7, '\0');
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>(i * 31);
  root_.WriteFile("src.bin", source);
  // The source has 102407 bytes. Starting at 7 and asking for 102400 ends exactly at its last
  // byte, so the full count comes back.
  EXPECT_EQ(CopyRangeToFile(u"\\src.bin", u"\\exact.bin", 7, 51200 * 2), 51200 * 2);
  // From offset 51200 only 51207 bytes are left of the 51300 asked for. The result is the number
  // copied, not an error.
  EXPECT_EQ(CopyRangeToFile(u"\\src.bin", u"\\tail.bin", 51200, 51200 + 100), 51207) << "a short read ends the copy";
  // The folder of the destination does not exist. Failure to create the file is -1, which callers
  // can tell from a copy of zero bytes.
  EXPECT_EQ(CopyRangeToFile(u"\\src.bin", u"\\none\\x.bin", 0, 10), -1);
  std::string exact, tail;
  ASSERT_TRUE(host::ReadWholeFile(root_ / "exact.bin", &exact));
  ASSERT_TRUE(host::ReadWholeFile(root_ / "tail.bin", &tail));
  EXPECT_EQ(exact, source.substr(7, 51200 * 2));
  EXPECT_EQ(tail, source.substr(51200));
  // The destination is made anew.
  EXPECT_EQ(CopyRangeToFile(u"\\src.bin", u"\\tail.bin", 0, 3), 3);
  // tail.bin held 51207 bytes before. Finding just 3 shows that the old contents were cut off and
  // not merely overwritten at the start.
  ASSERT_TRUE(host::ReadWholeFile(root_ / "tail.bin", &tail));
  EXPECT_EQ(tail, source.substr(0, 3));
}
