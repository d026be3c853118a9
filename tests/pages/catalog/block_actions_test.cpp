// What a tap on each control kind of each block type asks of the block view.
#include <gtest/gtest.h>

#include "pages/catalog/blocks/block_list.h"

namespace {

// Checks BlockActionFor as a plain table: a block type and a control kind go in, together with the
// block's action data, and an action code comes out. No page, device or portal is needed, so a
// wrong entry shows up here apart from the screen tests. Rows are independent of each other, and
// the failure text names the type and kind.
TEST(BlockActionTable, EveryControlKindLeadsToItsAction) {
  struct Case {
    int type, kind, action;
    const char16_t* extra;
  };
  // Action 0 means the tap asks nothing of the view. Only the more button of type 11 is tried with
  // different extras: "3" and "6" lead to the catalogue's blocks, while "2" and no extra lead to
  // its content.
  const Case cases[] = {
      {1, ECtl_CoverCentre, EAct_ContentDetail, nullptr}, {1, ECtl_CoverLeft, 0, nullptr},
      {14, ECtl_CoverRight, 0, nullptr},                  {2, ECtl_ContentLink, EAct_ContentDetail, nullptr},
      {17, ECtl_ContentLink, EAct_News, nullptr},         {19, ECtl_ContentLink, EAct_News, nullptr},
      {3, ECtl_CatalogTag, EAct_CatalogInChannel, nullptr},
      // More buttons.
      {6, ECtl_More, 0, nullptr},  {12, ECtl_More, 0, nullptr}, {20, ECtl_More, 0, nullptr},
      {22, ECtl_More, 0, nullptr}, {0, ECtl_More, 0, nullptr},   {7, ECtl_More, EAct_Rank, nullptr},
      {9, ECtl_More, EAct_CategoryTab, nullptr},                 {11, ECtl_More, EAct_CatalogBlocks, u"3"},
      {11, ECtl_More, EAct_CatalogBlocks, u"6"},                 {11, ECtl_More, EAct_CatalogContent, u"2"},
      {11, ECtl_More, EAct_CatalogContent, nullptr},             {14, ECtl_More, EAct_Author, nullptr},
      {19, ECtl_More, EAct_ZoneChannel, nullptr},                {8, ECtl_More, EAct_ZoneChannel, nullptr},
      {16, ECtl_More, EAct_ZoneChannel, nullptr},                {21, ECtl_More, EAct_CatalogContent, nullptr},
      {1, ECtl_More, EAct_BlockMore, nullptr},                   {4, ECtl_More, EAct_BlockMore, nullptr},
      // Buttons and links.
      {12, ECtl_Order, EAct_SubscribePackage, nullptr}, {12, ECtl_ViewAll, EAct_CatalogContent, nullptr},
      {8, ECtl_CatalogLink, EAct_CatalogBlocks, nullptr}, {16, ECtl_CatalogLink, EAct_CatalogBlocks, nullptr},
      {18, ECtl_CatalogLink, EAct_CatalogBlocks, nullptr}, {19, ECtl_CatalogLink, EAct_BlockMore, nullptr},
      {9, ECtl_CatalogLink, EAct_CatalogInChannel, nullptr}, {10, ECtl_IdLink, EAct_Author, nullptr},
      {6, ECtl_SearchField, 0, nullptr}, {21, ECtl_BookUpdate, EAct_BookUpdate, nullptr},
      {23, ECtl_TextAdvert, EAct_AdvertDetail, nullptr}, {23, ECtl_LastReading, EAct_LastReading, nullptr},
      {23, ECtl_MessageCount, EAct_UserSpace, nullptr}, {23, ECtl_WelcomeCatalog, EAct_CatalogBlocks, nullptr},
      {23, ECtl_Ticket, 0, nullptr}, {2, ECtl_Text, 0, nullptr}, {2, ECtl_Decoration, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Fresh data for each row, so an extra set for one case cannot leak into the next.
    tagBlockActionData data;
    if (c.extra) {
      data.extra = c.extra;
      data.hasExtra = true;
    }
    EXPECT_EQ(c.action, BlockActionFor(c.type, c.kind, &data)) << "type " << c.type << " kind " << c.kind;
  }
}

}  // namespace
