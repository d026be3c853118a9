// The local portal serves the demo catalogue's generated magazines, whole and by byte ranges, and what
// it serves opens as a magazine.
#include <httplib.h>

#include <string>

#include "gfx/orvo_image.h"
#include "magazine_fixture.h"
#include "tools/portal/demo_magazines.h"

TEST_F(MagazineTest, LocalPortalServesGeneratedMagazines) {
  portal_tool::LocalPortal portal;
  const std::vector<std::string> paths = portal_tool::AddDemoMagazines(portal);
  // This has to stop the test when it fails, because the next lines index into the list.
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[3], "/files/Z3006.ql");
  EXPECT_EQ(paths[1], "/files/Z3002.ql");
  const int port = portal.Start();
  ASSERT_GT(port, 0);
  httplib::Client client("127.0.0.1", port);
  auto whole = client.Get("/files/Z3002.ql");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  // Both ends of an HTTP byte range are included, so 0-7 asks for 8 bytes, exactly the magic. The
  // answer must be 206, as 200 would mean that the range was ignored.
  auto head = client.Get("/files/Z3002.ql", httplib::Headers{{"Range", "bytes=0-7"}});
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 206);
  EXPECT_EQ(head->body, "qlbx2002");
  // The portal is stopped before its journal is read. Entry 0 is then the whole download and entry
  // 1 the range request.
  portal.Stop();
  ASSERT_EQ(portal.Journal().size(), 2u);
  EXPECT_EQ(portal.Journal()[1].Header("Range"), "bytes=0-7");

  CMagazineDocument doc;
  ASSERT_EQ(OpenBytes(doc, whole->body), 1);
  EXPECT_EQ(doc.GetPageCount(), 4);
  EXPECT_EQ(std::u16string(doc.GetInfo().GetString(10002)), u"城市生活");
  CMagTileRef* tile = static_cast<CMagTileRef*>(doc.GetCurrentPage()->GetMedia());
  ASSERT_NE(tile, nullptr);
  // The cast above is unchecked, so the type must be confirmed before the object is used as a tile
  // reference.
  ASSERT_EQ(tile->m_nType, 9002);
  COrvoImage* image = COrvoImage::CreateImage(0, 0, 24);
  // A failed decode is reported without leaving the test, so the image is still deleted below.
  EXPECT_EQ(doc.DecodeTile(tile, image), 1);
  EXPECT_EQ(image->Width(), 120);
  COrvoImage::DeleteAImage(image);
}
