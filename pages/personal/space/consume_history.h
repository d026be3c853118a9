// The consumption history: a coupon note, a chooser of the server's current month and the five before
// it, the month's totals and its consumption records ten to a page. Months are counted from the
// portal's "TimeStamp" date, never the phone's clock.
#pragma once
#include <string>
#include <vector>

#include "portal/account_replies.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"

class CComboBox;
class CMultiLineLabel;
class CPushButton;
class CTextLabel;
class COrvoImage;

// The server date: the text up to the first space (at most 11 characters), its year and month (both
// 0 when the date has no two "-" or ":" separators).
struct tagServerDate {
  char16_t date[12];
  int year;
  int month;
};
void ParseServerDate(const char16_t* text, tagServerDate* out);
// Days of a month of the Gregorian calendar; 0 for a month outside 1 to 12.
int GetDaysInMonth(int year, int month);
// The month k months before the server's (year, month) and its first and last day as YYYYMMDD.
struct tagMonthRange {
  int year;
  int month;
  std::u16string begin;
  std::u16string end;
};
tagMonthRange GetMonthRange(int serverYear, int serverMonth, int monthsBack);
// The six chooser texts "%d年%d月", entry i the month i months back; none without a server year.
std::vector<std::u16string> MonthTexts(int serverYear, int serverMonth);
// "总计:%.2f元(含书券%.2f元)".
std::u16string TotalsText(int totalFen, int couponFen);
// The type and amount lines of a record.
std::u16string ChargeTypeText(int chargeMode);
std::u16string AmountText(int fee, int couponFee);

class CConsumeHistoryPanel;

// The rows: a separator under the content and the panel's gap as vertical spacing.
class CConsumeRowBase : public CListRow {
 public:
  CConsumeRowBase(CAppFrame* frame, COrvoFont* font);
  int IsSelectable() override { return 0; }

 protected:
  CAppFrame* m_pFrame;
  COrvoImage* m_pLine;
  int m_nGap;
  int LineHeight() const;
  void DrawLine(COrvoGfxEngine* engine, int x, int y);
};

class CConsumeCouponRow : public CConsumeRowBase {
 public:
  CConsumeCouponRow(CAppFrame* frame, COrvoFont* font, const char16_t* text);
  ~CConsumeCouponRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  CMultiLineLabel* GetLabel() const { return m_pLabel; }

 private:
  CMultiLineLabel* m_pLabel;
};

class CConsumeMonthRow : public CConsumeRowBase, public IWidgetListener {
 public:
  CConsumeMonthRow(CAppFrame* frame, COrvoFont* font, CConsumeHistoryPanel* panel);
  ~CConsumeMonthRow() override;
  int IsSelectable() override { return 1; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDeselect(int flag, int redraw) override;
  int OnEditDone(CWidget* sender) override;

  void FillMonths(int serverYear, int serverMonth);
  void SetTotals(int totalFen, int couponFen);
  void SelectMonth(int index);
  CComboBox* GetCombo() const { return m_pCombo; }
  CPushButton* GetButton() const { return m_pButton; }
  const char16_t* GetTotalText() const;
  // Sends the chosen month to the panel as "查询" does.
  void Query();

 private:
  CConsumeHistoryPanel* m_pPanel;
  CComboBox* m_pCombo;
  CPushButton* m_pButton;
  CMultiLineLabel* m_pNote;
  CTextLabel* m_pTotal;
};

class CConsumeRecordRow : public CConsumeRowBase {
 public:
  CConsumeRecordRow(CAppFrame* frame, COrvoFont* font);
  ~CConsumeRecordRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  // A null record makes the empty-month row ("暂无消费记录").
  void SetRecord(const tagConsumeRecord* record);
  const char16_t* GetLineText(int i) const;
  int HasRecord() const { return m_bHasRecord; }

 private:
  CTextLabel* m_pLabels[4];  // name, type, amount, time
  int m_bHasRecord;
  std::u16string m_catalogID, m_contentID;
};

class CConsumeHistoryPanel : public CListPanel {
 public:
  CConsumeHistoryPanel();
  ~CConsumeHistoryPanel() override;

  void OnListShownWith(intptr_t, intptr_t) override { LoadFirstPage(); }
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnPageChanged(CListCtrl* list, int page) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDraw() override;

  void LoadFirstPage();
  void OnPageChosen(int index);
  void OnMonthChosen(int index);
  // The request of the current month and page; 0 when nothing was sent (no server date yet).
  int Request();
  void BuildRows();

  int GetMonthsBack() const { return m_nMonthsBack; }
  int GetPage() const { return m_nPage; }
  int GetPageCount() const { return m_nPageCount; }
  const tagConsumeHistory& GetHistory() const { return m_history; }
  CConsumeMonthRow* GetMonthRow() const { return m_pMonthRow; }

 private:
  tagConsumeHistory m_history;
  int m_nMonthsBack;
  int m_nPage;
  int m_nPageCount;
  CConsumeMonthRow* m_pMonthRow;
  tagServerDate m_date;
  int m_nYear, m_nMonth;
};

CConsumeHistoryPanel* CreateConsumeHistoryPanel(CAppFrame* frame);
