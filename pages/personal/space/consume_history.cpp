// The consumption history panel, its rows and its date arithmetic.
#include "pages/personal/space/consume_history.h"

#include <new>

#include "pages/personal/personal_env.h"
#include "pages/personal/personal_metrics.h"
#include "pages/personal/personal_widgets.h"
#include "portal/portal_channel.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/labels.h"
#include "ui/controls/multiline_label.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/push_button.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

const char16_t kNote[] = u"该消费记录仅供参考,如有疑问,请以营业厅话费详单为准.";

// Two digits keep the request dates at a fixed eight characters: month 3 gives "03", month 11
// stays "11".
std::u16string Pad2(int month) {
  std::u16string s = DecimalText(month);
  return month < 10 ? u"0" + s : s;
}

}  // namespace

// ---- date functions ---------------------------------------------------------------------------------

void ParseServerDate(const char16_t* text, tagServerDate* out) {
  // The result is reset before the text is looked at, so each early return below leaves year and
  // month at 0, which Request treats as no usable date.
  if (!out) return;
  out->date[0] = 0;
  out->year = out->month = 0;
  if (!text) return;
  int n = 0;
  // Stopping at 11 characters leaves the last of the 12 elements for the terminating zero, however
  // long the text is.
  while (text[n] && text[n] != u' ' && n < 11) {
    out->date[n] = text[n];
    ++n;
  }
  out->date[n] = 0;
  const char16_t* d = out->date;
  // A "-" anywhere wins over ":", which is tried only when there is no "-". One separator is then
  // used for both splits, so mixed forms are not recognised.
  char16_t sep = 0;
  for (const char16_t* p = d; *p; ++p)
    if (*p == u'-') sep = u'-';
  if (!sep)
    for (const char16_t* p = d; *p; ++p)
      if (*p == u':') sep = u':';
  if (!sep) return;
  const char16_t* first = d;
  while (*first && *first != sep) ++first;
  // The chosen separator is known to occur in the text, so first stands on it and first + 1 is at
  // worst the terminating zero.
  const char16_t* second = first + 1;
  while (*second && *second != sep) ++second;
  // With a single separator, as in "2011-05", the date text is kept but year and month stay 0.
  if (!*first || !*second) return;
  // Each number is read from where it starts, with the rest of the date still behind it, so this
  // relies on TextToInt stopping at the separator. "2011-05-09 10:20:30" is cut to "2011-05-09"
  // and gives year 2011 and month 5.
  out->year = TextToInt(d);
  out->month = TextToInt(first + 1);
}

int GetDaysInMonth(int year, int month) {
  switch (month) {
    // Century years are leap years only when divisible by 400: February has 29 days in 2000 and 28
    // in 1900.
    case 2: return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    default: return 0;
  }
}

// At most one year boundary is crossed, which covers the chooser's 0 to 5 months back. A larger k
// needs to stay below m + 12, or the month drops under 1.
tagMonthRange GetMonthRange(int y, int m, int k) {
  tagMonthRange r;
  if (k < m) {
    r.year = y;
    r.month = m - k;
  } else {
    // k equal to m belongs here too, since m - k would be month 0. From February 2011, 2 months
    // back is December 2010 and 3 months back is 2 - 3 + 12 = 11, November 2010.
    r.year = y - 1;
    r.month = m - k + 12;
  }
  const int days = GetDaysInMonth(r.year, r.month);
  r.begin = DecimalText(r.year) + Pad2(r.month) + u"01";
  // The day count needs no padding because a valid month has 28 to 31 days. November 2010 runs
  // from "20101101" to "20101130".
  r.end = DecimalText(r.year) + Pad2(r.month) + DecimalText(days);
  return r;
}

// The position in this list is later used as the months-back value for GetMonthRange, so both must
// count months the same way. From February 2011, entry 1 is January 2011 and entry 2 is December
// 2010.
std::vector<std::u16string> MonthTexts(int y, int m) {
  std::vector<std::u16string> out;
  if (y == 0) return out;
  for (int k = 0; k < 6; ++k) {
    int year = y, month = m - k;
    if (month < 1) {
      month += 12;
      year -= 1;
    }
    out.push_back(DecimalText(year) + u"年" + DecimalText(month) + u"月");
  }
  return out;
}

std::u16string TotalsText(int totalFen, int couponFen) {
  return u"总计:" + YuanText(totalFen) + u"元(含书券" + YuanText(couponFen) + u"元)";
}

// Modes 1, 2 and 4 share one text. An unknown mode gives an empty text, so its label stays in the
// row without words.
std::u16string ChargeTypeText(int chargeMode) {
  switch (chargeMode) {
    case 1: case 2: case 4: return u"类型:点播";
    case 3: return u"类型:包月";
    case 15: return u"类型:赠送";
    default: return u"";
  }
}

// The coupon share is mentioned only when there is one; the first amount is the fee in both forms.
std::u16string AmountText(int fee, int couponFee) {
  if (couponFee != 0) return u"金额:" + YuanText(fee) + u"元(其中书券" + YuanText(couponFee) + u"元)";
  return u"金额:" + YuanText(fee) + u"元";
}

// ---- rows ---------------------------------------------------------------------------------------------

CConsumeRowBase::CConsumeRowBase(CAppFrame* frame, COrvoFont* font)
    : CListRow(font, 0), m_pFrame(frame), m_pLine(frame ? frame->LoadImage(u"\\userspace\\line.png") : nullptr),
      m_nGap(PersonalMetrics().consumeGap) {
  m_nLeftMargin = PersonalMetrics().consumeMargin;
  m_pData = LIST_ITEM_INERT;
}

int CConsumeRowBase::LineHeight() const { return ImageHeight(m_pLine); }

void CConsumeRowBase::DrawLine(COrvoGfxEngine* engine, int x, int y) {
  if (engine && m_pLine) engine->DrawTransImage(x, y, m_pLine, 0);
}

CConsumeCouponRow::CConsumeCouponRow(CAppFrame* frame, COrvoFont* font, const char16_t* text)
    : CConsumeRowBase(frame, font), m_pLabel(nullptr) {
  // Without a frame the layout falls back to a width of 240. The margin is taken off on both
  // sides.
  const int sw = frame ? frame->GetScreenWidth() : 240;
  m_pLabel = MakeWrappedLabel(frame, text, sw - 2 * m_nLeftMargin, PersonalMetrics().listFont);
}

CConsumeCouponRow::~CConsumeCouponRow() { delete m_pLabel; }

int CConsumeCouponRow::MeasureHeight(int width) {
  if (!m_pLabel) return m_nGap + LineHeight();
  // The label is given the new width and refreshed before its text height is read, because the
  // height depends on where the lines wrap. The width is held at 1 or more when the margins use up
  // the row.
  m_pLabel->SetSize(width - 2 * m_nLeftMargin > 0 ? width - 2 * m_nLeftMargin : 1, m_pLabel->GetHeight());
  m_pLabel->Refresh(1);
  return m_nGap + LineHeight() + m_pLabel->GetTextHeight();
}

void CConsumeCouponRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int) {
  // Half the gap goes above the text and the rest below it. The separator is placed from the
  // bottom edge, so m_nHeight must already hold the row's height.
  if (m_pLabel) DrawWidgetAt(m_pLabel, x + m_nLeftMargin, y + m_nGap / 2);
  DrawLine(engine, x, y + m_nHeight - LineHeight());
}

CConsumeMonthRow::CConsumeMonthRow(CAppFrame* frame, COrvoFont* font, CConsumeHistoryPanel* panel)
    : CConsumeRowBase(frame, font), m_pPanel(panel), m_pCombo(nullptr), m_pButton(nullptr), m_pNote(nullptr),
      m_pTotal(nullptr) {
  const auto& pm = PersonalMetrics();
  const int sw = frame ? frame->GetScreenWidth() : 240;
  m_bAbsolutePen = 1;
  m_pCombo = CreateComboBox(frame, 0, nullptr);
  if (m_pCombo) {
    const int fh = UiFontHeight(font);
    // The chooser is never lower than a line of the font: a row height of 18 with a font height of
    // 20 gives 20.
    int h = m_pCombo->GetRowHeight() > fh ? m_pCombo->GetRowHeight() : fh;
    m_pCombo->SetSize(pm.monthDropWidth + 2 * pm.textLeft, h);
  }
  // The row passes itself to the button, whose press comes back through OnEditDone. Picking a
  // month in the chooser alone sends no request.
  m_pButton = CreatePushButton(frame, this, nullptr);
  if (m_pButton) m_pButton->SetCaption(u"查询");
  m_pNote = MakeWrappedLabel(frame, kNote, sw - 2 * m_nLeftMargin, pm.listFont);
  m_pTotal = MakeRowLabel(frame, u"", sw - 2 * m_nLeftMargin, pm.listFont, 2, 0);
}

CConsumeMonthRow::~CConsumeMonthRow() {
  delete m_pCombo;
  delete m_pButton;
  delete m_pNote;
  delete m_pTotal;
}

void CConsumeMonthRow::FillMonths(int y, int m) {
  if (!m_pCombo) return;
  std::vector<std::u16string> texts = MonthTexts(y, m);
  std::vector<const char16_t*> items;
  // These pointers refer to the strings held in texts, so texts must not be changed or go away
  // before SetItems has run.
  for (auto& t : texts) items.push_back(t.c_str());
  // The old entries go first, so without a server year the chooser ends up empty rather than
  // showing stale months.
  m_pCombo->ClearItems();
  if (!items.empty()) m_pCombo->SetItems(items.data(), static_cast<int>(items.size()));
}

void CConsumeMonthRow::SetTotals(int totalFen, int couponFen) {
  if (m_pTotal) m_pTotal->SetText(TotalsText(totalFen, couponFen).c_str());
}

void CConsumeMonthRow::SelectMonth(int index) {
  // An empty chooser has nothing to select, so FillMonths has to run before this.
  if (m_pCombo && m_pCombo->GetItemCount() > 0) m_pCombo->SetSelection(index);
}

const char16_t* CConsumeMonthRow::GetTotalText() const { return m_pTotal ? m_pTotal->GetText() : nullptr; }

// The sum follows the vertical steps of DrawContent: half a gap, the taller control, the totals,
// the note, half a gap and the separator. A change to one needs the same change in the other.
int CConsumeMonthRow::MeasureHeight(int) {
  const auto& pm = PersonalMetrics();
  int controls = m_pCombo ? m_pCombo->GetHeight() : 0;
  if (m_pButton && m_pButton->GetHeight() > controls) controls = m_pButton->GetHeight();
  const int total = m_pTotal ? m_pTotal->GetHeight() : 0;
  const int note = m_pNote ? m_pNote->GetTextHeight() : 0;
  return m_nGap / 2 + controls + pm.lineGap + total + pm.lineGap + note + m_nGap / 2 + LineHeight();
}

void CConsumeMonthRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int) {
  const auto& pm = PersonalMetrics();
  const int ch = m_pCombo ? m_pCombo->GetHeight() : 0, bh = m_pButton ? m_pButton->GetHeight() : 0;
  // With a chooser 20 high and a button 26 high, tall is 26 and the chooser is drawn 3 lower than
  // the button. The button's x comes from the chooser's width, so it is drawn only when both
  // exist.
  const int tall = ch > bh ? ch : bh;
  const int top = y + m_nGap / 2;
  const int cx = x + m_nLeftMargin;
  // The lower of the two controls is centred against the taller one.
  if (m_pButton && m_pCombo)
    DrawWidgetAt(m_pButton, cx + m_pCombo->GetWidth() + m_nLeftMargin, top + (tall - bh) / 2);
  int ty = top + tall + pm.lineGap;
  if (m_pTotal) {
    DrawWidgetAt(m_pTotal, cx, ty);
    ty += m_pTotal->GetHeight() + pm.lineGap;
  }
  if (m_pNote) DrawWidgetAt(m_pNote, cx, ty);
  DrawLine(engine, x, y + m_nHeight - LineHeight());
  // The drop-down last: its open list lies over the labels.
  if (m_pCombo) DrawWidgetAt(m_pCombo, cx, top + (tall - ch) / 2);
}

int CConsumeMonthRow::OnPenEvent(int action, int x, int y) {
  if (m_pCombo) {
    // The open state is read before OnPen, which may change it.
    const int wasOpen = m_pCombo->IsOpen();
    if (m_pCombo->OnPen(action, x, y) == EResult_Handled) {
      if (m_pButton && m_pCombo->IsOpen()) m_pButton->SetFocus(0);
      return EResult_Handled;
    }
    // A pen event outside a list that was open ends here, so the same tap cannot also press the
    // button.
    if (wasOpen) return EResult_Handled;
  }
  if (m_pButton && m_pButton->OnPenEvent(action, x, y) == EResult_Handled) return EResult_Handled;
  return 0;
}

void CConsumeMonthRow::OnDeselect(int, int) {
  if (m_pCombo) m_pCombo->SetFocus(0);
}

int CConsumeMonthRow::OnEditDone(CWidget* sender) {
  if (sender == m_pButton) Query();
  return 0;
}

// Without a chooser the query is for index 0, the server's current month.
void CConsumeMonthRow::Query() {
  if (m_pPanel) m_pPanel->OnMonthChosen(m_pCombo ? m_pCombo->GetSelection() : 0);
}

CConsumeRecordRow::CConsumeRecordRow(CAppFrame* frame, COrvoFont* font)
    : CConsumeRowBase(frame, font), m_pLabels{}, m_bHasRecord(0) {
  const int sw = frame ? frame->GetScreenWidth() : 240;
  for (auto& l : m_pLabels) l = MakeRowLabel(frame, u"", sw - 2 * m_nLeftMargin, PersonalMetrics().listFont, 33, 0);
}

CConsumeRecordRow::~CConsumeRecordRow() {
  for (auto* l : m_pLabels) delete l;
}

void CConsumeRecordRow::SetRecord(const tagConsumeRecord* r) {
  // A null record only clears the flag and leaves the label texts alone; measuring and drawing
  // then ignore the labels.
  m_bHasRecord = r ? 1 : 0;
  if (!r) return;
  // The identifiers are copied into the row's own strings, with null stored as empty text.
  m_catalogID = r->catalogID ? r->catalogID : u"";
  m_contentID = r->contentID ? r->contentID : u"";
  // The order must match m_pLabels, since text i goes into label i.
  const std::u16string texts[4] = {r->contentName ? r->contentName : u"", ChargeTypeText(r->chargeMode),
                                   AmountText(r->fee, r->couponFee), std::u16string(u"消费时间:") + r->time};
  for (int i = 0; i < 4; ++i)
    if (m_pLabels[i]) m_pLabels[i]->SetText(texts[i].c_str());
}

const char16_t* CConsumeRecordRow::GetLineText(int i) const {
  return (i >= 0 && i < 4 && m_pLabels[i]) ? m_pLabels[i]->GetText() : nullptr;
}

int CConsumeRecordRow::MeasureHeight(int) {
  const int fh = UiFontHeight(m_pFont);
  // The empty row is one line of text and the gap; it has no separator, in line with DrawContent.
  if (!m_bHasRecord) return m_nGap + fh;
  int h = m_nGap + LineHeight();
  for (auto* l : m_pLabels) h += l ? l->GetHeight() : 0;
  return h;
}

void CConsumeRecordRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int width) {
  if (!m_bHasRecord) {
    const char16_t* text = u"暂无消费记录";
    // The text is centred in the row: 84 wide in a row of 240, it starts 78 from the left.
    UiDrawString(engine, x + (width - UiTextWidth(m_pFont, text)) / 2, y + m_nGap / 2, GetPaletteColor(2), m_pFont,
                 text);
    return;
  }
  int ty = y + m_nGap / 2;
  for (auto* l : m_pLabels) {
    if (!l) continue;
    DrawWidgetAt(l, x + m_nLeftMargin, ty);
    ty += l->GetHeight();
  }
  DrawLine(engine, x, y + m_nHeight - LineHeight());
}

// ---- panel --------------------------------------------------------------------------------------------

CConsumeHistoryPanel::CConsumeHistoryPanel()
    : m_nMonthsBack(0), m_nPage(0), m_nPageCount(0), m_pMonthRow(nullptr), m_date{}, m_nYear(0), m_nMonth(0) {
  // The history must be initialised before a reply is parsed into it or the destructor releases
  // it.
  InitConsumeHistory(&m_history);
}

CConsumeHistoryPanel::~CConsumeHistoryPanel() { ReleaseConsumeHistory(&m_history); }

CConsumeHistoryPanel* CreateConsumeHistoryPanel(CAppFrame* frame) {
  CConsumeHistoryPanel* panel = new (std::nothrow) CConsumeHistoryPanel();
  if (!panel) return nullptr;
  panel->Create(frame, 1);
  panel->SetCanFocus(1);
  return panel;
}

// Only the page is reset. The chosen month is kept, so showing the list again asks for the same
// number of months back.
void CConsumeHistoryPanel::LoadFirstPage() {
  m_nPage = 0;
  Request();
}

void CConsumeHistoryPanel::OnPageChosen(int index) {
  m_nPage = index;
  Request();
}

int CConsumeHistoryPanel::OnPageChanged(CListCtrl*, int page) {
  OnPageChosen(page);
  return 1;
}

void CConsumeHistoryPanel::OnMonthChosen(int index) {
  // A page number belongs to the month it was chosen in, so another month starts at its first
  // page.
  m_nPage = 0;
  m_nMonthsBack = index;
  Request();
}

int CConsumeHistoryPanel::Request() {
  const std::u16string now = PersonalServerTime();
  // The date is read anew for each request and kept in m_date, from which BuildRows later fills
  // the chooser. The request and the chooser thus count from the same month.
  ParseServerDate(now.empty() ? nullptr : now.c_str(), &m_date);
  if (m_date.year <= 0 || m_date.month < 1 || m_date.month > 12) {
    // Without a usable server date there is no month to ask for: the panel shows the empty month
    // instead of asking for a month of year -1.
    ClearConsumeHistory(&m_history);
    BuildRows();
    return 0;
  }
  tagMonthRange r = GetMonthRange(m_date.year, m_date.month, m_nMonthsBack);
  m_nYear = r.year;
  m_nMonth = r.month;
  CPortalChannel* channel = PersonalChannel();
  // Without a channel the rows on screen stay as they are.
  if (!channel) return 0;
  // Pages count from 0 but records from 1: page 0 starts at record 1 and page 2 at record 21, ten
  // records each.
  return channel->GetConsumeHistoryList(this, r.begin.c_str(), r.end.c_str(), m_nPage * 10 + 1, 10, 0, 1, 1);
}

void CConsumeHistoryPanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                         const char16_t*) {
  if (requestType != RT_GET_CONSUME_HISTORY_LIST) return;
  // The rows are rebuilt only after a successful parse; otherwise the present rows stay on screen.
  if (ParseGetConsumeHistoryListRsp(data, length, &m_history) != 1) return;
  BuildRows();
}

void CConsumeHistoryPanel::BuildRows() {
  if (!m_pList) return;
  m_pList->RemoveAll();
  // The old month row has just left the list, so the pointer is cleared before anything can use
  // it. It stays null if the new row cannot be allocated, which OnPenEvent and OnDraw allow for.
  m_pMonthRow = nullptr;
  if (m_history.couponInfo && m_history.couponInfo[0])
    AddRow(new (std::nothrow) CConsumeCouponRow(m_pFrame, m_pFont, m_history.couponInfo));
  CConsumeMonthRow* month = new (std::nothrow) CConsumeMonthRow(m_pFrame, m_pFont, this);
  if (month) {
    month->FillMonths(m_date.year, m_date.month);
    month->SetTotals(m_history.totalFee, m_history.totalCouponFee);
    // The new chooser knows nothing of the earlier choice, so the month is set again, after
    // FillMonths has given it entries.
    month->SelectMonth(m_nMonthsBack);
    m_pMonthRow = month;
    AddRow(month);
  }
  const int count = m_history.records.GetCount();
  if (count == 0) {
    if (CConsumeRecordRow* row = new (std::nothrow) CConsumeRecordRow(m_pFrame, m_pFont)) {
      row->SetRecord(nullptr);
      AddRow(row);
    }
  }
  for (int i = 0; i < count; ++i) {
    auto* record = static_cast<const tagConsumeRecord*>(m_history.records.GetAt(i));
    if (!record) continue;
    if (CConsumeRecordRow* row = new (std::nothrow) CConsumeRecordRow(m_pFrame, m_pFont)) {
      row->SetRecord(record);
      AddRow(row);
    }
  }
  m_nPageCount = 0;
  // Up to 10 records fit on one page, so there is no page bar and the page count stays 0.
  // Otherwise the division rounds up: 11 records make 2 pages and 25 make 3.
  if (m_history.totalRecordCount > 10) {
    m_nPageCount = (m_history.totalRecordCount + 9) / 10;
    m_pList->SetPageCount(m_nPageCount);
    m_pList->BuildPageBar(m_nPage, 0);
  }
  // Layout and selection come after the last row and the page bar have been added, so that they
  // take in the whole list.
  m_pList->Relayout(0);
  m_pList->SelectFirstSelectable();
  m_pList->UpdateLayout();
  if (m_pFrame) m_pFrame->SendRefreshMessage(0);
}

int CConsumeHistoryPanel::OnPenEvent(int action, int x, int y) {
  // An open drop-down takes the pen first (its list lies over the rows below it) and closes when the
  // pen goes elsewhere.
  CComboBox* combo = m_pMonthRow ? m_pMonthRow->GetCombo() : nullptr;
  if (combo && combo->IsOpen() && m_bVisible) {
    if (combo->OnPen(action, x, y) != EResult_Handled) combo->SetFocus(0);
    if (m_pFrame) m_pFrame->SendRefreshMessage(0);
    // The event is used up even when it only closed the drop-down, so the row under the pen does
    // not react to it.
    return EResult_Handled;
  }
  return CListPanel::OnPenEvent(action, x, y);
}

void CConsumeHistoryPanel::OnDraw() {
  CListPanel::OnDraw();
  // The open list of the month chooser is drawn over the rows after it.
  CComboBox* combo = m_pMonthRow ? m_pMonthRow->GetCombo() : nullptr;
  // The month row draws its chooser before the later rows are drawn, and they would cover the open
  // list; drawing it again after the whole panel puts it on top.
  if (combo && combo->IsOpen() && m_pList && m_pList->GetItemCount() > 0) combo->OnDraw();
}
