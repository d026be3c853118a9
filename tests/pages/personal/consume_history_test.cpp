// The consumption history: the date arithmetic, the texts, the month and page requests against the
// local portal, and no request without a server date.
#include <gtest/gtest.h>

#include "pages/personal/space/consume_history.h"
#include "pages/personal/space/space_page.h"
#include "personal_test_support.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/push_button.h"

namespace {

// The date text runs up to the first space and is cut at eleven characters, so fourteen bare
// digits leave 20240101120. Year and month need two separators, dashes or colons, inside that
// part: in 2012-02 08:00 the colon comes after the space and does not count. Otherwise both are 0,
// and MonthTexts answers that with an empty list.
TEST(ConsumeDatesTest, ServerDateTable) {
  struct Case {
    const char16_t* text;
    int year, month;
    const char16_t* date;
  } cases[] = {
      {u"2012-02-10 08:00:00", 2012, 2, u"2012-02-10"},
      {u"2012:02:10", 2012, 2, u"2012:02:10"},
      {u"2024-12-31", 2024, 12, u"2024-12-31"},
      {u"20240101120000", 0, 0, u"20240101120"},  // no separator: no month
      {u"2012-02 08:00", 0, 0, u"2012-02"},       // one separator only
      {nullptr, 0, 0, u""},
  };
  for (const Case& c : cases) {
    tagServerDate d;
    ParseServerDate(c.text, &d);
    SCOPED_TRACE(c.text ? U8(c.text) : "null");
    EXPECT_EQ(d.year, c.year);
    EXPECT_EQ(d.month, c.month);
    // The copy into a string makes this compare characters; c.date is a pointer, and two pointers
    // would compare by address.
    EXPECT_EQ(std::u16string(d.date), c.date);
  }
}

// A year divisible by 100 is a leap year only if 400 divides it too: 2000 has a 29th of February,
// 1900 and 2100 do not. Months outside 1 to 12 give 0 days.
TEST(ConsumeDatesTest, DaysInMonthFollowTheGregorianRule) {
  struct Case {
    int year, month, days;
  } cases[] = {{2012, 2, 29}, {2011, 2, 28}, {2000, 2, 29}, {2100, 2, 28}, {1900, 2, 28},
               {2024, 4, 30}, {2024, 12, 31}, {2024, 0, 0},  {2024, 13, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// k counts months back from the given one. Four back from 2012-3 is month -1, which becomes 11 of
// 2011; five back from 2024-5 lands exactly on 0 and must become December 2023, not month 0. The
// last day follows the month reached, not the starting one.
TEST(ConsumeDatesTest, MonthRangesGoBackAcrossTheYearEnd) {
  struct Case {
    int y, m, k;
    const char16_t *begin, *end;
  } cases[] = {
      {2012, 2, 0, u"20120201", u"20120229"}, {2012, 3, 4, u"20111101", u"20111130"},
      {2024, 1, 1, u"20231201", u"20231231"}, {2024, 3, 2, u"20240101", u"20240131"},
      {2024, 12, 0, u"20241201", u"20241231"}, {2100, 3, 1, u"21000201", u"21000228"},
      {2024, 5, 5, u"20231201", u"20231231"},
  };
  for (const Case& c : cases) {
    tagMonthRange r = GetMonthRange(c.y, c.m, c.k);
    EXPECT_EQ(r.begin, c.begin) << c.y << "-" << c.m << " k" << c.k;
    EXPECT_EQ(r.end, c.end) << c.y << "-" << c.m << " k" << c.k;
  }
}

// The newest month comes first, so an entry's index is also its number of months back, the k of
// GetMonthRange. The texts carry the month without a leading zero, unlike the dates in the
// requests.
TEST(ConsumeDatesTest, ChooserListsSixMonthsBack) {
  EXPECT_EQ(MonthTexts(2012, 4), (std::vector<std::u16string>{u"2012年4月", u"2012年3月", u"2012年2月", u"2012年1月",
                                                              u"2011年12月", u"2011年11月"}));
  EXPECT_EQ(MonthTexts(2012, 8).back(), u"2012年3月");
  EXPECT_TRUE(MonthTexts(0, 0).empty());
}

// Fees are whole hundredths: 560 reads 5.60. The totals keep the coupon part even at zero, while a
// single amount drops it. Charge modes 1, 2 and 4 share one text, and the unlisted modes 0 and 5
// give an empty one.
TEST(ConsumeTextsTest, TotalsAmountsAndTypes) {
  EXPECT_EQ(TotalsText(560, 30), u"总计:5.60元(含书券0.30元)");
  EXPECT_EQ(TotalsText(0, 0), u"总计:0.00元(含书券0.00元)");
  EXPECT_EQ(AmountText(500, 150), u"金额:5.00元(其中书券1.50元)");
  EXPECT_EQ(AmountText(20, 0), u"金额:0.20元");
  struct Case {
    int mode;
    const char16_t* text;
  } types[] = {{1, u"类型:点播"}, {2, u"类型:点播"}, {4, u"类型:点播"}, {3, u"类型:包月"},
               {15, u"类型:赠送"}, {5, u""},          {0, u""}};
  for (const Case& c : types) EXPECT_EQ(ChargeTypeText(c.mode), c.text) << c.mode;
}

// The total and the number of records sent are set apart, so a page of ten can belong to a list of
// eleven. The fee totals are fixed and do not add up from the records, which shows that the panel
// displays the server's sums.
std::string Records(int total, int count) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetConsumeHistoryListRsp>"
                    "<totalFee>1000</totalFee><totalCouponFee>150</totalCouponFee><totalRecordCount>" +
                    std::to_string(total) + "</totalRecordCount><ConsumeRecordList>";
  // The day is written behind a fixed 0, so i % 9 + 1 keeps it to one digit: the tenth record is
  // dated 01 again.
  for (int i = 0; i < count; ++i)
    xml += "<Record><chargeMode>3</chargeMode><contentName>书" + std::to_string(i) +
           "</contentName><fee>500</fee><couponFee>150</couponFee><time>2024-03-0" + std::to_string(i % 9 + 1) +
           "</time></Record>";
  return xml + "</ConsumeRecordList></GetConsumeHistoryListRsp></Response>";
}

// The space page must be the current one, as the casts are unchecked. The tab holds the panel
// inside a holder page; without a holder the result is null, which callers assert on before going
// further.
CConsumeHistoryPanel* ConsumePanel(PersonalBench& b) {
  auto* page = static_cast<CSpacePage*>(b.Current());
  auto* holder = static_cast<CTabHolderPage*>(page->FindTabPage(ESpaceTab_Consumption));
  return holder ? static_cast<CConsumeHistoryPanel*>(holder->GetInner()) : nullptr;
}

TEST(ConsumeHistoryPanelTest, AsksTheServersMonthAndPagesByTen) {
  PersonalBench b;
  // The reply is in place before the page opens, because opening it already sends the first
  // request.
  b.portal.SetReply("getConsumeHistoryList", XmlReply(Records(11, 10)));
  b.Show(EPage_Space);
  b.Run();
  auto asked = b.Requests("getConsumeHistoryList");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("begintime"), "20240301");
  EXPECT_EQ(asked[0].Param("endtime"), "20240331");
  EXPECT_EQ(asked[0].Param("start"), "1");
  EXPECT_EQ(asked[0].Param("count"), "10");

  CConsumeHistoryPanel* panel = ConsumePanel(b);
  ASSERT_NE(panel, nullptr);
  // Month row, ten records, the page bar of two pages.
  CPagedList* list = panel->GetList();
  EXPECT_EQ(list->GetItemCount(), 12);
  EXPECT_EQ(panel->GetPageCount(), 2);
  ASSERT_NE(list->GetPageBar(), nullptr);
  EXPECT_EQ(std::u16string(panel->GetMonthRow()->GetTotalText()), u"总计:10.00元(含书券1.50元)");
  auto* record = static_cast<CConsumeRecordRow*>(list->GetItem(1));
  EXPECT_EQ(std::u16string(record->GetLineText(1)), u"类型:包月");
  EXPECT_EQ(std::u16string(record->GetLineText(2)), u"金额:5.00元(其中书券1.50元)");
  EXPECT_EQ(panel->GetMonthRow()->GetCombo()->GetItemCount(), 6);

  b.portal.ClearJournal();
  // The page index counts from 0 while start counts records from 1: index 1 gives 1 * 10 + 1 = 11.
  panel->OnPageChanged(list, 1);
  b.Run();
  asked = b.Requests("getConsumeHistoryList");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("start"), "11");

  // Another month starts again at its first page; the choice stays over a reload.
  b.portal.SetReply("getConsumeHistoryList", XmlReply(Records(10, 10)));
  b.portal.ClearJournal();
  // Entry 2 is two months before March 2024, hence January. The panel is on its second page here,
  // so a start of 1 shows that the query resets the paging.
  panel->GetMonthRow()->GetCombo()->SetSelection(2);
  panel->GetMonthRow()->Query();
  b.Run();
  asked = b.Requests("getConsumeHistoryList");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("begintime"), "20240101");
  EXPECT_EQ(asked[0].Param("endtime"), "20240131");
  EXPECT_EQ(asked[0].Param("start"), "1");
  // Ten records fit on one page, and the panel then reports 0 pages, not 1, and has no page bar.
  EXPECT_EQ(panel->GetPageCount(), 0);
  EXPECT_EQ(panel->GetList()->GetPageBar(), nullptr);
  EXPECT_EQ(panel->GetMonthRow()->GetCombo()->GetSelection(), 2);
  b.DumpPng("consume-240x320");
}

TEST(ConsumeHistoryPanelTest, ChoosingAMonthWithThePenThenQuery) {
  PersonalBench b;
  b.portal.SetReply("getConsumeHistoryList", XmlReply(Records(3, 3)));
  b.Show(EPage_Space);
  b.Run();
  CConsumeHistoryPanel* panel = ConsumePanel(b);
  ASSERT_NE(panel, nullptr);
  CComboBox* combo = panel->GetMonthRow()->GetCombo();
  b.Tap(combo->GetLeft() + 4, combo->GetTop() + 4);
  b.Paint();
  ASSERT_TRUE(combo->IsOpen());
  // The open list lies over the record rows: its second entry is taken, nothing is asked yet.
  tagUiRect list = combo->GetListRect();
  b.portal.ClearJournal();
  // One and a half row heights below the top is the middle of the second row, which has index 1.
  b.Tap(list.left + 4, list.top + combo->GetRowHeight() + combo->GetRowHeight() / 2);
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(combo->GetSelection(), 1);
  b.Run();
  EXPECT_TRUE(b.Requests("getConsumeHistoryList").empty());
  CWidget* query = reinterpret_cast<CWidget*>(panel->GetMonthRow()->GetButton());
  b.Tap(query->GetLeft() + 4, query->GetTop() + 4);
  b.Run();
  auto asked = b.Requests("getConsumeHistoryList");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("begintime"), "20240201");
  // One month back from March 2024 is February of a leap year, so the range ends on the 29th.
  EXPECT_EQ(asked[0].Param("endtime"), "20240229");
  EXPECT_EQ(panel->GetMonthsBack(), 1);
}

TEST(ConsumeHistoryPanelTest, WithoutAServerDateNothingIsAsked) {
  PersonalBench b;
  // Set before the page opens, since the first request would go out then. Without separators the
  // text yields no year or month, so there is no range to ask for.
  b.app.SetServerTime(u"20240101120000", 14);
  b.Show(EPage_Space);
  b.Run();
  EXPECT_TRUE(b.Requests("getConsumeHistoryList").empty());
  CConsumeHistoryPanel* panel = ConsumePanel(b);
  ASSERT_NE(panel, nullptr);
  // The month row with an empty chooser and the empty month.
  ASSERT_EQ(panel->GetList()->GetItemCount(), 2);
  EXPECT_EQ(panel->GetMonthRow()->GetCombo()->GetItemCount(), 0);
  EXPECT_FALSE(static_cast<CConsumeRecordRow*>(panel->GetList()->GetItem(1))->HasRecord());
}

}  // namespace
