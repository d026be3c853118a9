// The list items with text, badges and buttons: the choice row's height, its widened button hit test
// and the record it writes, activation by pen and key through a list, a clone that outlives its
// original; the badge rows' layout order and the parts they report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/controls_fixture.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/image_button.h"
#include "ui/controls/labels.h"
#include "ui/controls/list_items.h"

namespace {

// Builds rows by hand, lays them out or draws them on the test frame, then sends pen points worked
// out from the same metrics and image sizes the rows use, so the checks follow the skin instead of
// fixed pixels. Choice items show their result in their own state, in an attached record and
// through the list's listener. Badge rows report to an owner, which receives the row's data
// pointer and tag with the part. Positions are read after layout or drawing, and tests that draw
// away from the origin take them from the child controls.
struct PartRecorder : IListItemOwner {
  void OnItemPart(void* data, intptr_t tag, int part) override { parts.push_back({data, tag, part}); }
  struct Part {
    void* data;
    intptr_t tag;
    int part;
  };
  std::vector<Part> parts;
};

struct Activations : IListListener {
  int OnItemActivated(CListCtrl*, int index, CListItem*) override {
    indexes.push_back(index);
    return 0;
  }
  std::vector<int> indexes;
};

// Holds one font reference for the whole test, taken after the base set-up and given back before
// the base tear-down. The two images come from the frame and are not released here.
class ListItemsTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    font = GetCachedFont(16, 0, 0, nullptr);
    normal = frame->LoadImage(u"\\Control\\button_22.png");
    hi = frame->LoadImage(u"\\Control\\button_21.png");
    // The tap points are computed from this width; with a zero width the button rectangles would
    // collapse and the hit checks would mean little.
    ASSERT_GT(hi->Width(), 0);
  }
  void TearDown() override {
    ReleaseCachedFont(font);
    ControlsTest::TearDown();
  }
  // Wraps at 200, the width the direct Draw calls also use. The flags say which buttons exist: 1,
  // 1 gives two and 1, 0 a single centred one. The fonts go in with a last argument of 0, so the
  // fixture keeps its reference. The caller gets a raw pointer to put in a unique_ptr or a list.
  CChoiceItem* MakeChoice(const char16_t* text, int first, int second) {
    CChoiceItem* item = new CChoiceItem();
    item->SetTitleFont(font, 0, 0);
    item->SetDetailFont(font, 0, 0);
    item->SetImages(normal, hi);
    item->SetWrappedText(text, 200);
    item->SetButtons(first, second);
    return item;
  }
  COrvoFont* font = nullptr;
  COrvoImage* normal = nullptr;
  COrvoImage* hi = nullptr;
};

TEST_F(ListItemsTest, ChoiceHeightCountsLinesAndTheButtonRow) {
  const int step = 16 + UiMetrics().m_nLen3a;
  std::unique_ptr<CChoiceItem> empty(MakeChoice(u"", 1, 1));
  // Empty text counts as no line at all, so only the button row and its spacing remain.
  EXPECT_EQ(empty->GetHeight(), hi->Height() + UiMetrics().m_nLen3a);
  // 30 box glyphs of 8 pixels in 200: two lines.
  std::unique_ptr<CChoiceItem> two(MakeChoice(u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十", 1, 1));
  EXPECT_EQ(two->GetHeight(), 2 * step + hi->Height() + UiMetrics().m_nLen3a);
  two->SetShowButtons(0);
  EXPECT_EQ(two->GetHeight(), 2 * step);
  EXPECT_EQ(two->OnPen(EPenAction_Down, 50, 50), EResult_Handled);  // no buttons: taken, nothing chosen
  EXPECT_EQ(two->GetChosen(), -1);
}

TEST_F(ListItemsTest, ChoiceButtonsHitWithinTheMarginAndWriteTheRecord) {
  const int margin = UiMetrics().m_nLen10b, iw = hi->Width(), ih = hi->Height();
  std::unique_ptr<CChoiceItem> item(MakeChoice(u"", 1, 1));
  tagOrderOption* record = new tagOrderOption{};
  record->productID = UiCopyText(u"p1");
  // Neither button writes 7, so the first hit proves that the record was really changed.
  record->pressedButton = 7;
  item->SetRecord(record);
  // Drawing at 0, 0 makes row offsets and pen coordinates the same, which the tap points below
  // rely on.
  item->Draw(0, 0, frame->GetEngine(), 200);
  // Row offsets: indent 4, below the (empty) text at 1; gap (200 - 2 * iw) / 3.
  EXPECT_EQ(item->GetButtonsX(), 4);
  EXPECT_EQ(item->GetButtonsY(), 1);
  // The free width is split into three equal gaps: left, between and right. With images 50 wide
  // the gap is (200 - 100) / 3 = 33, so the buttons start at 4 + 33 = 37 and 4 + 66 + 50 = 120.
  const int gap = (200 - 2 * iw) / 3;
  const int first = 4 + gap, second = 4 + 2 * gap + iw, y = 1 + ih / 2;
  struct Tap {
    int x, y, chosen, result;
  } taps[] = {
      {first + 2, y, 0, 0},
      {second + iw + margin, y, 1, 0},  // just inside the widened rectangle
      {second + iw + margin + 1, y, -1, EResult_Handled},
      {first - margin, y, 0, 0},
      {first + 2, 1 + ih + margin + 1, -1, EResult_Handled},
  };
  // The item is reused between taps, so a miss after a hit also shows that the old choice is reset
  // to -1. A hit returns 0 and a miss EResult_Handled; a pen-up alone is enough to choose.
  for (const Tap& t : taps) {
    SCOPED_TRACE(std::to_string(t.x) + "," + std::to_string(t.y));
    EXPECT_EQ(item->OnPen(EPenAction_Up, t.x, t.y), t.result);
    EXPECT_EQ(item->GetChosen(), t.chosen);
    if (t.chosen >= 0) {
      EXPECT_EQ(record->pressedButton, t.chosen);
    }
  }

  // One button, centred: pressed on the pen-down, released on the pen-up, a miss resets.
  std::unique_ptr<CChoiceItem> one(MakeChoice(u"", 1, 0));
  one->Draw(0, 0, frame->GetEngine(), 200);
  // The centre of the single button: 4 + 75 + 25 = 104 for an image 50 wide. The height y still
  // fits, since this item has the same empty text and images.
  const int mid = 4 + (200 - iw) / 2 + iw / 2;
  EXPECT_EQ(one->OnPen(EPenAction_Down, mid, y), 0);
  EXPECT_EQ(one->IsPressed(), 1);
  EXPECT_EQ(one->GetChosen(), 0);
  EXPECT_EQ(one->OnPen(EPenAction_Up, mid, y), 0);
  EXPECT_EQ(one->IsPressed(), 0);
  one->OnPen(EPenAction_Down, mid, y);
  EXPECT_EQ(one->OnPen(EPenAction_Up, 2, y), EResult_Handled);
  EXPECT_EQ(one->IsPressed(), 0);
  EXPECT_EQ(one->GetChosen(), -1);
}

TEST_F(ListItemsTest, ChoiceInAListActivatesByPenAndKey) {
  Activations listener;
  CListCtrl list;
  CreateFocusableWidget(&list, frame.get());
  list.SetItemListener(&listener);
  list.SetPosition(0, 40);
  list.SetSize(220, 200);
  list.AddItem(MakeChoice(u"第一项", 1, 1), 1);
  list.AddItem(MakeChoice(u"第二项", 1, 1), 1);
  list.Relayout(0);
  // Relayout and Paint come before the pen, because the row's m_nTop and button offsets are read
  // just below to find the tap point.
  list.Paint();
  CChoiceItem* second = static_cast<CChoiceItem*>(list.GetItem(1));
  // The second row's second button, in screen coordinates.
  const int top = 40 + second->m_nTop + second->GetButtonsY() + hi->Height() / 2;
  // Inside a list the gap follows the list's item draw width, not the 200 the text was wrapped at.
  const int gap = (list.GetItemDrawWidth() - 2 * hi->Width()) / 3;
  const int x = second->GetButtonsX() + 2 * gap + hi->Width() + 3;
  list.OnPenEvent(EPenAction_Down, x, top);
  list.OnPenEvent(EPenAction_Up, x, top);
  EXPECT_EQ(second->GetChosen(), 1);
  EXPECT_EQ(listener.indexes, std::vector<int>{1});
  // The select key activates the selected row; the choice stays as the pen left it.
  list.OnKeyEvent(EUiKey_Up, EKeyAction_Release, 0);
  // The up key has moved the selection from row 1 to row 0, so select adds index 0. That row was
  // never touched by the pen and its choice stays -1.
  list.OnKeyEvent(EUiKey_Select, EKeyAction_Release, 0);
  EXPECT_EQ(listener.indexes, (std::vector<int>{1, 0}));
  EXPECT_EQ(static_cast<CChoiceItem*>(list.GetItem(0))->GetChosen(), -1);
}

TEST_F(ListItemsTest, CloneKeepsItsOwnCaptionAndFontAfterTheOriginalGoes) {
  CChoiceItem* original = MakeChoice(u"说明", 1, 1);
  COrvoFont* owned = GetCachedFont(20, 0, 0, nullptr);
  // The last argument 1 hands the reference over to the item, so this test never releases the font
  // itself. Size 20 keeps it apart from the fixture's font, which leaves the count to the original
  // and its clone.
  original->SetTitleFont(owned, 5, 1);
  char16_t* caption = UiCopyText(u"马上订购");
  // With 0 the caption stays the caller's, so the test deletes the array itself further down.
  original->SetCaption(caption, 0);
  original->m_pData = reinterpret_cast<void*>(3);
  std::unique_ptr<CListItem> clone(original->Clone());
  ASSERT_TRUE(clone);
  EXPECT_EQ(GetFontCacheRefCount(owned), 2);
  // Original and caption both go before the copy is read; a clone that had only copied the
  // pointers would now hold dangling ones. The font count falls from 2 to 1, the clone's own
  // reference.
  delete original;
  delete[] caption;
  CChoiceItem* copy = static_cast<CChoiceItem*>(clone.get());
  EXPECT_EQ(GetFontCacheRefCount(owned), 1);
  EXPECT_EQ(copy->GetTitleFont(), owned);
  EXPECT_EQ(std::u16string(copy->GetCaption()), u"马上订购");
  EXPECT_EQ(copy->m_pData, reinterpret_cast<void*>(3));
  copy->Draw(0, 0, frame->GetEngine(), 200);  // draws with the copy's own caption and font
}

TEST_F(ListItemsTest, BadgeTextRowOrdersTextLinkBadgeAndReportsParts) {
  PartRecorder owner;
  std::unique_ptr<CBadgeTextItem> row(new CBadgeTextItem(frame.get(), font, &owner, 0));
  row->SetContent(u"第一章", EBadge_New, 1, 1, 1, 1, 0);
  row->m_pData = reinterpret_cast<void*>(9);
  row->m_nTag = 4;
  row->Layout(220, 0);
  row->Draw(0, 50, frame->GetEngine(), 220);
  CTextLabel* text = row->GetTextLabel();
  CTextLabel* link = row->GetLinkLabel();
  ASSERT_TRUE(link);
  EXPECT_EQ(std::u16string(link->GetText()), u"[下载]");
  // The parts form a chain with 2 pixels between neighbours: text, link, badge. The more button is
  // placed from the right edge instead, so the check below makes sure the two sides do not
  // overlap.
  EXPECT_EQ(link->GetLeft(), text->GetRight() + 2);
  EXPECT_EQ(row->GetBadge(), frame->LoadImage(u"\\readbookinfo\\new.png"));
  EXPECT_EQ(row->GetBadgeX(), link->GetRight() + 2);
  CImageButton* more = row->GetMoreButton();
  ASSERT_TRUE(more);
  EXPECT_EQ(more->GetLeft(), 220 - (more->GetWidth() + 2));
  EXPECT_GE(more->GetLeft(), row->GetBadgeX() + row->GetBadge()->Width());

  struct Tap {
    int x, y, part;
  } taps[] = {{text->GetLeft() + 5, 55, EItemPart_Text},
              {link->GetLeft() + 2, 55, EItemPart_Link},
              {more->GetLeft() + 2, more->GetTop() + 2, EItemPart_More}};
  // The pen-down is taken but reports nothing; the pen-up reports exactly one part, and the text
  // label no longer has focus after it. The height 55 lies 5 pixels into the row drawn at 50.
  for (const Tap& t : taps) {
    owner.parts.clear();
    EXPECT_EQ(row->OnPen(EPenAction_Down, t.x, t.y), EResult_Handled);
    EXPECT_TRUE(owner.parts.empty());
    EXPECT_EQ(row->OnPen(EPenAction_Up, t.x, t.y), EResult_Handled);
    ASSERT_EQ(owner.parts.size(), 1u);
    EXPECT_EQ(owner.parts[0].part, t.part);
    EXPECT_EQ(owner.parts[0].data, reinterpret_cast<void*>(9));
    EXPECT_EQ(owner.parts[0].tag, 4);
    EXPECT_FALSE(text->HasFocus());
  }
  // Tag 0: the pen is ignored.
  owner.parts.clear();
  row->m_nTag = 0;
  EXPECT_EQ(row->OnPen(EPenAction_Up, text->GetLeft() + 5, 55), 0);
  EXPECT_TRUE(owner.parts.empty());

  // Without the link the badge becomes the text label's icon and nothing is drawn after the text.
  row->SetContent(u"第一章", EBadge_New, 0, 1, 1, 0, 0);
  EXPECT_EQ(row->GetBadge(), nullptr);
  EXPECT_EQ(row->GetLinkLabel(), nullptr);
  EXPECT_EQ(row->GetMoreButton(), nullptr);
  row->Layout(220, 0);
  // With no link and no more button, nothing is reserved at the right and the label takes the full
  // 220.
  EXPECT_EQ(text->GetWidth(), 220);
  EXPECT_GT(text->GetTextExtent(), 3 * 8);  // the text and the badge after it
}

TEST_F(ListItemsTest, BadgeBookRowLayoutAndPartsWhenTheFirstLabelCannotFocus) {
  PartRecorder owner;
  std::unique_ptr<CBadgeBookItem> row(
      new CBadgeBookItem(frame.get(), font, u"第1章", &owner, 0, 0, 0, EBadge_Hot, 1, nullptr));
  // The flag says whether the line can take focus. The constructor's text is label 0, so these
  // become labels 1 and 2, and only label 1 is focusable.
  row->AddLine(u"开端", 1);
  row->AddLine(u"免费", 0);
  row->m_nTag = 1;
  EXPECT_TRUE(row->IsSelectable());
  row->SetWidth(220);
  const tagScreenMetrics& m = UiMetrics();
  const int w0 = 3 * 8 + m.m_nLen8a, g = m.m_nLen2e;
  EXPECT_EQ(row->GetLabelX(0), 0);
  EXPECT_EQ(row->GetLabel(0)->GetWidth(), w0);
  EXPECT_EQ(row->GetLabelX(1), w0 + g);
  const int badge = frame->LoadImage(u"\\readbookinfo\\hot.png")->Width();
  const int moreW = row->GetMoreButton()->GetWidth();
  // The middle label gets what is left of 220 after the first label, the two-glyph third one (2 *
  // 8 = 16), the badge, the more button and the gaps. It is then made 2 narrower, and label 2
  // moves left with it.
  const int w1 = 220 - m.m_nLen5a - moreW - g - 2 * 8 - w0 - g - m.m_nLen3a - (badge + 2);
  EXPECT_EQ(row->GetLabel(1)->GetWidth(), w1 - 2);
  EXPECT_EQ(row->GetLabelX(2), w0 + g + w1 - 2 + g);
  EXPECT_EQ(row->GetMoreX(), row->GetLabelX(2) + 2 * 8 + badge + 2 + m.m_nLen3a);  // after the badge
  row->Draw(0, 10, frame->GetEngine(), 220);

  CTextLabel* second = row->GetLabel(1);
  row->OnPen(EPenAction_Down, second->GetLeft() + 3, 15);
  EXPECT_TRUE(second->HasFocus());
  row->OnPen(EPenAction_Up, second->GetLeft() + 3, 15);
  ASSERT_EQ(owner.parts.size(), 1u);
  EXPECT_EQ(owner.parts[0].part, 0);  // the second label counts as the first part
  CImageButton* more = row->GetMoreButton();
  row->OnPen(EPenAction_Down, more->GetLeft() + 1, more->GetTop() + 1);
  row->OnPen(EPenAction_Up, more->GetLeft() + 1, more->GetTop() + 1);
  ASSERT_EQ(owner.parts.size(), 2u);
  EXPECT_EQ(owner.parts[1].part, EItemPart_More);
  // Selection focuses the first focusable label under the last pen point.
  row->OnPen(EPenAction_Move, second->GetLeft() + 3, 15);
  // Selecting passes no position, so the row has to remember the point of the move just before.
  // Without that move the last point would still be on the more button.
  row->SetSelected(1, 1);
  EXPECT_TRUE(second->HasFocus());
  row->SetSelected(0, 1);
  EXPECT_FALSE(second->HasFocus());

  // Without a more button and with no focusable label the row cannot be selected.
  CBadgeBookItem plain(frame.get(), font, u"a", &owner, 0, 0, 1, EBadge_Free, 0, nullptr);
  plain.AddLine(u"b", 0);
  EXPECT_FALSE(plain.IsSelectable());
}

}  // namespace
