// The page bar (page navigator) and the paged list: bar layout and drawing, button commands, the
// page arithmetic of the commands and the check of a typed page number.
#include "ui/controls/paged_list.h"

#include <climits>
#include <initializer_list>
#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/push_button.h"
#include "ui/framework/skin_manager.h"
#include "ui/controls/tap_edit_field.h"
#include "ui/framework/ui_metrics.h"

// Digits are collected lowest first in a local buffer and copied out in reverse once the length is
// known to fit. For -305 the buffer holds "503", length is 4 and out becomes "-305". A null out or
// a capacity below 2 returns 0 and leaves out untouched.
int FormatDecimal(char16_t* out, int capacity, int value) {
  if (!out || capacity < 2) return 0;
  char16_t digits[16];
  int n = 0;
  // Work on the negative side so INT_MIN has a representation.
  int v = value > 0 ? -value : value;
  // The body runs before the test, so 0 still yields one digit.
  do {
    // The remainder of a negative number is zero or negative in C++, so it is subtracted from '0':
    // v = -42 leaves -2 and gives '2'.
    digits[n++] = static_cast<char16_t>(u'0' - v % 10);
    v /= 10;
  } while (v != 0);
  const int length = n + (value < 0 ? 1 : 0);
  // The terminator needs a place too, so 1234 needs a capacity of 5. A number that is too long
  // leaves an empty string instead of its leading digits.
  if (length + 1 > capacity) {
    out[0] = 0;
    return 0;
  }
  int k = 0;
  if (value < 0) out[k++] = u'-';
  while (n > 0) out[k++] = digits[--n];
  out[k] = 0;
  return k;
}

// Skips blanks and tabs, takes one optional sign and stops at the first character that is no
// digit: "12a" gives 12, "abc" and null give 0. A result of 0 therefore does not prove that a 0
// was typed.
int ParseDecimal(const char16_t* text) {
  if (!text) return 0;
  while (*text == u' ' || *text == u'\t') ++text;
  int sign = 1;
  if (*text == u'-' || *text == u'+') {
    if (*text == u'-') sign = -1;
    ++text;
  }
  long long v = 0;
  while (*text >= u'0' && *text <= u'9') {
    v = v * 10 + (*text - u'0');
    // Tested after each digit, so the wider v cannot overflow however long the text is. Both
    // directions saturate, and the negative limit is -INT_MAX, not INT_MIN.
    if (v > INT_MAX) return sign * INT_MAX;
    ++text;
  }
  return static_cast<int>(sign * v);
}

// p and the result are 0-based, while value is the 1-based number the user typed. Previous and
// next stop at the ends: with n = 12, next from 11 stays 11 and previous from 0 stays 0. Go is not
// clamped here, so CheckTypedPage must have accepted value first.
int PageForCommand(int code, int value, int p, int n) {
  switch (code) {
    case EPageCmd_First: return 0;
    case EPageCmd_Prev: return p - 1 < 0 ? 0 : p - 1;
    case EPageCmd_Next: return p + 1 < n ? p + 1 : n - 1;
    case EPageCmd_Last: return n - 1;
    case EPageCmd_Go: return value - 1;
    // The chapter commands land here as well and keep the page, since they have no page
    // arithmetic.
    default: return p;
  }
}

// The current page is tested first, so typing it again stays silent. With p = 2 and n = 12, 3
// gives 0, 13 shows the message and gives -1, and 7 gives 1.
int CheckTypedPage(CAppFrame* frame, int value, int p, int n) {
  if (value == p + 1) return 0;
  const char16_t* text = nullptr;
  // The code for an empty entry is negative, so it has to be tested before the range check, which
  // would catch it and choose the other text.
  if (value == EPageValue_Empty) text = u"没有输入页码";
  else if (value <= 0 || value > n) text = u"请输入正确的页号!!!";
  if (!text) return 1;
  // Without a frame no message appears, but the result is still -1 and the page does not change.
  if (frame) frame->ShowMessageExW(nullptr, u"错误", text, u"确定", nullptr);
  return -1;
}

// ---- CPageNavigator ---------------------------------------------------------------------------------

namespace {

// The caller owns the button and has to cope with null. Buttons that depend on the current page
// are made with penEnabled 0 and turned on later through EnableButton.
CPushButton* MakeBarButton(CAppFrame* frame, IWidgetListener* listener, const char16_t* caption, int penEnabled) {
  CPushButton* b = CreatePushButton(frame, listener, nullptr);
  if (!b) return nullptr;
  b->SetCaption(caption);
  b->SetFocus(0);
  b->SetPenEnabled(penEnabled);
  return b;
}

// A missing control counts as size 0, so the layout arithmetic needs no null checks.
inline int WidthOf(const CWidget* w) { return w ? w->GetWidth() : 0; }
inline int HeightOf(const CWidget* w) { return w ? w->GetHeight() : 0; }

}  // namespace

// Makes the page and the chapter buttons whatever the mode, then puts four of them into the layout
// row. A control that cannot be made leaves a null member and construction goes on, so the creator
// has to ask IsComplete before using the bar. The font is borrowed and not released by the
// destructor.
CPageNavigator::CPageNavigator(CAppFrame* frame, COrvoFont* font, int selectable, void* data, int* currentPage,
                               int withClear, int chapterMode)
    : m_layout{}, m_nLayoutCount(0), m_children{}, m_nChildCount(0), m_pGoButton(nullptr), m_pFirstButton(nullptr),
      m_pPrevButton(nullptr), m_pNextButton(nullptr), m_pLastButton(nullptr), m_pClearButton(nullptr),
      m_pPrevChapterButton(nullptr), m_pNextChapterButton(nullptr), m_pEntry(nullptr), m_pToText(nullptr),
      m_pCountText(nullptr), m_nFocus(0), m_pFrame(frame), m_pFont(font), m_bSelectable(selectable), m_nDrawX(0),
      m_nDrawY(0), m_nHeight(0), m_nSelHeight(0), m_bChapterMode(chapterMode), m_pListener(nullptr),
      m_pPressed(nullptr) {
  const tagScreenMetrics& m = UiMetrics();
  m_pData = data;
  // The tag holds the address of the owner's page variable, not the page number, so it is valid
  // only while that variable exists.
  m_nTag = reinterpret_cast<intptr_t>(currentPage);

  m_pEntry = CreateTapEditField(frame);
  if (m_pEntry) {
    m_pEntry->SetPrompt(u"请输入跳转页号");
    m_pEntry->SetMaxLength(6);
    m_pEntry->SetEditMode(EInputMode_PageNumber);
    m_pEntry->SetVisible(1);
    m_pEntry->SetCanFocus(1);
    m_pEntry->SetFocus(0);
    const int sw = frame ? frame->GetScreenWidth() : 0, sh = frame ? frame->GetScreenHeight() : 0;
    // Portrait and square screens take the first width, landscape screens the second. Without a
    // frame both sides are 0 and the first applies.
    m_pEntry->SetSize(sh >= sw ? m.m_nLen40 : m.m_nLen50b, m.m_nLen20a);
    char16_t number[16];
    // The owner's page is 0-based and shown 1-based: page 0 appears as "1", and so does a null
    // pointer.
    FormatDecimal(number, 16, (currentPage ? *currentPage : 0) + 1);
    m_pEntry->SetValue(number);
  }

  // Go and clear start enabled. The six movement buttons start disabled, because the page count
  // that decides about them is not known here.
  m_pGoButton = MakeBarButton(frame, this, u"跳转", 1);
  m_pFirstButton = MakeBarButton(frame, this, u"首页", 0);
  m_pPrevButton = MakeBarButton(frame, this, u"上页", 0);
  m_pNextButton = MakeBarButton(frame, this, u"下页", 0);
  m_pLastButton = MakeBarButton(frame, this, u"末页", 0);
  if (withClear) m_pClearButton = MakeBarButton(frame, this, u"清空", 1);
  m_pPrevChapterButton = MakeBarButton(frame, this, u"上章", 0);
  m_pNextChapterButton = MakeBarButton(frame, this, u"下章", 0);

  // Focus positions count the layout row first and these children after it: with four layout
  // buttons the entry is position 4, go is 5 and clear is 6. ControlAt relies on this order.
  m_children[m_nChildCount++] = m_pEntry;
  m_children[m_nChildCount++] = m_pGoButton;
  if (withClear) m_children[m_nChildCount++] = m_pClearButton;

  m_pToText = CWideString::CreateFrom(u"至", -1);
  m_pCountText = CWideString::Create();

  // The order here is the drawing order from left to right. Buttons left out of the row still
  // exist, but are neither drawn nor asked about pen events.
  m_layout[m_nLayoutCount++] = {EPageCmd_Next, m_pNextButton};
  m_layout[m_nLayoutCount++] = {EPageCmd_Prev, m_pPrevButton};
  if (chapterMode) {
    m_layout[m_nLayoutCount++] = {EPageCmd_NextChapter, m_pNextChapterButton};
    m_layout[m_nLayoutCount++] = {EPageCmd_PrevChapter, m_pPrevChapterButton};
  } else {
    m_layout[m_nLayoutCount++] = {EPageCmd_First, m_pFirstButton};
    m_layout[m_nLayoutCount++] = {EPageCmd_Last, m_pLastButton};
  }
}

// The bar owns its buttons, its entry and the two strings. Deleting null is harmless, so an
// incomplete bar is taken down by the same path.
CPageNavigator::~CPageNavigator() {
  for (CPushButton* b : {m_pFirstButton, m_pPrevButton, m_pNextButton, m_pLastButton, m_pPrevChapterButton,
                         m_pNextChapterButton})
    if (b) b->SetPenEnabled(0);
  delete m_pGoButton;
  delete m_pFirstButton;
  delete m_pPrevButton;
  delete m_pNextButton;
  delete m_pLastButton;
  delete m_pClearButton;
  delete m_pPrevChapterButton;
  delete m_pNextChapterButton;
  delete m_pEntry;
  delete m_pToText;
  delete m_pCountText;
}

int CPageNavigator::IsComplete() const {
  for (const CWidget* w : {static_cast<const CWidget*>(m_pEntry), static_cast<const CWidget*>(m_pGoButton),
                           static_cast<const CWidget*>(m_pFirstButton), static_cast<const CWidget*>(m_pPrevButton),
                           static_cast<const CWidget*>(m_pNextButton), static_cast<const CWidget*>(m_pLastButton),
                           static_cast<const CWidget*>(m_pPrevChapterButton),
                           static_cast<const CWidget*>(m_pNextChapterButton)})
    if (!w) return 0;
  // The clear button is optional. Its slot is counted whenever it was asked for, so a count of 3
  // with a null button means it could not be made, while a count of 2 means it was not wanted.
  if (m_nChildCount == 3 && !m_pClearButton) return 0;
  return m_pToText && m_pCountText ? 1 : 0;
}

// Finds a button whether or not the current layout shows it, so a chapter code gives a button in
// page mode too. A code without a button, such as 7, gives null.
CPushButton* CPageNavigator::GetButton(int code) const {
  switch (code) {
    case EPageCmd_First: return m_pFirstButton;
    case EPageCmd_Prev: return m_pPrevButton;
    case EPageCmd_Next: return m_pNextButton;
    case EPageCmd_Last: return m_pLastButton;
    case EPageCmd_PrevChapter: return m_pPrevChapterButton;
    case EPageCmd_NextChapter: return m_pNextChapterButton;
    case EPageCmd_Go: return m_pGoButton;
    case EPageCmd_Clear: return m_pClearButton;
    default: return nullptr;
  }
}

void CPageNavigator::SetPageCount(int n) {
  // Counts above four digits are shown shortened: "/12345..." for 123456.
  int shown = n;
  // Only the label is shortened; the entry's maximum gets the full count. 123456 is divided to
  // 12345 and then to 1234, which shows "/1234...", while 9999 stays whole and shows "/9999页".
  const bool cut = n > 9999;
  while (shown > 9999) shown /= 10;
  char16_t text[32] = u"/";
  int k = 1 + FormatDecimal(text + 1, 16, shown);
  const char16_t* tail = cut ? u"..." : u"页";
  while (*tail && k < 31) text[k++] = *tail++;
  text[k] = 0;
  if (m_pCountText) m_pCountText->Assign(text, -1);
  if (m_pEntry) {
    m_pEntry->SetMaxValue(n);
    // With one page or none there is nowhere to go, so the entry and the go button both stop
    // taking the pen.
    m_pEntry->SetPenEnabled(n > 1);
  }
  if (m_pGoButton) m_pGoButton->SetPenEnabled(n > 1);
}

// n is 1-based here, unlike the page in PageForCommand, and 0 or less leaves the entry as it is.
// Only the shown text changes: the owner's page variable and the enabled buttons stay as they
// were.
void CPageNavigator::SetCurrentPage(int n) {
  if (n <= 0 || !m_pEntry) return;
  char16_t number[16];
  FormatDecimal(number, 16, n);
  m_pEntry->SetValue(number);
}

// Accepts the movement codes 1 to 6 only; the go button follows the page count and is switched by
// SetPageCount.
void CPageNavigator::EnableButton(int code) {
  if (code < EPageCmd_First || code > EPageCmd_NextChapter) return;
  if (CPushButton* b = GetButton(code)) b->SetPenEnabled(1);
}

void CPageNavigator::DisableButtons() {
  for (int code = EPageCmd_First; code <= EPageCmd_NextChapter; ++code)
    if (CPushButton* b = GetButton(code)) b->SetPenEnabled(0);
  // Forgetting the pressed control keeps the next pen down from taking the focus away from one
  // pressed earlier.
  m_pPressed = nullptr;
}

// Stacks two rows: one margin above, one between and two below. With M = 6, font height 20,
// buttons of 30 and an entry of 28 this gives 6 + 30 + 6 + 30 + 12 = 84.
int CPageNavigator::Measure() {
  const int M = UiMetrics().m_nLen6;
  const int fh = UiFontHeight(m_pFont);
  const int bh = HeightOf(m_pFirstButton);
  const int gh = HeightOf(m_pGoButton), eh = HeightOf(m_pEntry);
  m_nHeight = M + (fh > bh ? fh : bh) + M + (gh > eh ? gh : eh) + M + M;
  m_nSelHeight = m_nHeight;
  return m_nHeight;
}

// The width is ignored because DrawBar spreads the buttons over the screen width. The call is
// still needed, as the height is 0 until it has run.
int CPageNavigator::SetWidth(int) { return Measure(); }

// The controls get their positions while being painted, so they have no place of their own before
// the first paint. The origin is kept because OnPen adds it to its bar-relative coordinates.
void CPageNavigator::DrawBar(int x, int y) {
  const tagScreenMetrics& m = UiMetrics();
  m_nDrawX = x;
  m_nDrawY = y;
  const int M = m.m_nLen6;
  const int bw = WidthOf(m_pFirstButton);
  const int sw = m_pFrame ? m_pFrame->GetScreenWidth() : 0;
  // Four buttons leave three gaps between the two margins: a screen of 320 with bw = 60 and M = 10
  // gives (320 - 240 - 20) / 3 = 20.
  const int gap = (sw - 4 * bw - 2 * M) / 3;
  int cx = x + M;
  for (int i = 0; i < m_nLayoutCount; ++i) {
    if (CPushButton* b = m_layout[i].button) {
      b->SetPosition(cx, y + M);
      b->Paint();
    }
    // The column advances even when a button is missing, so the others keep their places.
    cx += bw + gap;
  }
  const int fh = UiFontHeight(m_pFont);
  const int y2 = y + 3 * M + fh + 2;
  const int step = static_cast<int>(4 * m.m_fScale);
  const int eh = HeightOf(m_pEntry);
  // Centres both texts on the entry: eh = 30 and fh = 20 put them 5 below its top.
  const int textY = y2 + (eh - fh) / 2;
  COrvoGfxEngine* engine = m_pFrame ? m_pFrame->GetEngine() : nullptr;
  const char16_t* to = m_pToText && m_pToText->m_pText ? m_pToText->m_pText : u"";
  UiDrawString(engine, x + M, textY, GetPaletteColor(2), m_pFont, to);
  const int entryX = x + M + UiTextWidth(m_pFont, to) + step;
  if (m_pEntry) {
    m_pEntry->SetPosition(entryX, y2);
    m_pEntry->Paint();
  }
  if (m_pCountText && m_pCountText->m_pText)
    UiDrawString(engine, entryX + WidthOf(m_pEntry) + step, textY, GetPaletteColor(2), m_pFont, m_pCountText->m_pText);
  if (m_pGoButton) {
    // Go stands under the third button of the upper row, two steps of bw + gap from the margin.
    m_pGoButton->SetPosition(x + M + 2 * (bw + gap), y2);
    m_pGoButton->Paint();
    if (m_pClearButton) {
      m_pClearButton->SetPosition(m_pGoButton->GetRight() + gap, y2);
      m_pClearButton->Paint();
    }
  }
}

int CPageNavigator::Draw(int x, int y, COrvoGfxEngine*, int) {
  DrawBar(x, y);
  return m_nHeight;
}

int CPageNavigator::DrawSelected(int x, int y, COrvoGfxEngine*, int) {
  DrawBar(x, y);
  return m_nSelHeight;
}

// Asks the layout row first and then the children from last to first; the first control that
// handles the event ends the search.
int CPageNavigator::OnPen(int action, int x, int y) {
  const int ax = x + m_nDrawX, ay = y + m_nDrawY;
  for (int i = 0; i < m_nLayoutCount; ++i) {
    CPushButton* b = m_layout[i].button;
    if (!b || b->OnPenEvent(action, ax, ay) != EResult_Handled) continue;
    if (action == EPenAction_Down) {
      if (m_pPressed && m_pPressed != b) m_pPressed->SetFocus(0);
      m_pPressed = b;
    }
    return EResult_Handled;
  }
  for (int i = m_nChildCount - 1; i >= 0; --i) {
    CWidget* c = m_children[i];
    if (!c || c->OnPenEvent(action, ax, ay) != EResult_Handled) continue;
    if (action == EPenAction_Down && m_pPressed) {
      if (m_pPressed != c) m_pPressed->SetFocus(0);
      m_pPressed = c;
    }
    return EResult_Handled;
  }
  return 0;
}

// Identifies the command by comparing the sender with the bar's buttons. Only go carries a value
// of its own, and a sender that matches none is still reported, with 999 as code and value.
// Without a listener the event counts as not handled.
int CPageNavigator::OnEditConfirm(CWidget* sender) {
  if (!m_pListener) return 0;
  int code = EPageValue_None, value = EPageValue_None;
  if (sender && sender == m_pGoButton) {
    code = EPageCmd_Go;
    const char16_t* text = m_pEntry ? m_pEntry->GetValue() : nullptr;
    // An empty entry has to be told apart here, because ParseDecimal would turn it into 0.
    value = (text && text[0]) ? ParseDecimal(text) : EPageValue_Empty;
  } else if (sender) {
    for (int c : {EPageCmd_First, EPageCmd_Prev, EPageCmd_Next, EPageCmd_Last, EPageCmd_Clear, EPageCmd_PrevChapter,
                  EPageCmd_NextChapter})
      if (GetButton(c) == sender) code = c;
  }
  // The listener may rebuild the list that holds this bar: nothing of the bar is used afterwards.
  m_pListener->OnNotify(sender, 0, code, value);
  return EResult_Handled;
}

int CPageNavigator::OnClick(CWidget* sender) {
  for (int i = 0; i < m_nLayoutCount; ++i)
    if (sender && m_layout[i].button == sender) {
      m_nFocus = m_layout[i].code;
      return EResult_Handled;
    }
  return 0;
}

// Positions below the layout count belong to the upper row and give null, so FocusPosition does
// nothing for them.
CWidget* CPageNavigator::ControlAt(int position) const {
  const int k = position - m_nLayoutCount;
  return (k >= 0 && k < m_nChildCount) ? m_children[k] : nullptr;
}

void CPageNavigator::FocusPosition(int position) {
  if (CWidget* c = ControlAt(position)) c->SetFocus(1);
}

int CPageNavigator::OnPageUpSelect() {
  m_nFocus = 0;
  return 0;
}

// Jumps to the last child: with four layout buttons and two children that is position 5, the go
// button. Returns 0 when the focus position was already there.
int CPageNavigator::OnPageDownSelect() {
  const int last = m_nLayoutCount + m_nChildCount - 1;
  if (m_nFocus == last) return 0;
  m_nFocus = last;
  FocusPosition(last);
  return 1;
}

// Selecting focuses one remembered position, but deselecting clears every control, since pen
// presses are tracked in m_pPressed and not in m_nFocus.
void CPageNavigator::SetSelected(int flag, int) {
  if (flag) {
    FocusPosition(m_nFocus);
    return;
  }
  for (int i = 0; i < m_nLayoutCount; ++i)
    if (m_layout[i].button) m_layout[i].button->SetFocus(0);
  for (int i = 0; i < m_nChildCount; ++i)
    if (m_children[i]) m_children[i]->SetFocus(0);
}

// The value passes through unchanged; the call serves to hide the entry's dialog.
intptr_t CPageNavigator::Hook(intptr_t value) {
  if (m_pEntry) m_pEntry->HideDialog();
  return value;
}

// ---- CPagedList -------------------------------------------------------------------------------------

CPagedList::CPagedList()
    : m_nPageCount(0), m_nCurrentPage(0), m_pBarFont(nullptr), m_bBarAdded(0), m_bBarBuilt(0), m_pBar(nullptr) {}

// The list gives the font back because the bar only borrows it. The bar's destructor does not
// touch the font.
CPagedList::~CPagedList() {
  if (m_pBarFont) ReleaseCachedFont(m_pBarFont);
}

CPagedList* CreatePagedList(CAppFrame* frame, IListListener* listener) {
  CPagedList* list = new (std::nothrow) CPagedList();
  if (!list) return nullptr;
  CreateFocusableWidget(list, frame);
  list->SetItemListener(listener);
  return list;
}

// The page is stored first because AddPageBar reads it to fill the entry and to choose the enabled
// buttons. m_bBarBuilt is set even when no bar was added, so HasPageBar is the one that tells
// whether a bar exists.
void CPagedList::BuildPageBar(int currentPage, int withClear) {
  m_nCurrentPage = currentPage;
  AddPageBar(withClear);
  m_bBarBuilt = 1;
}

// Adds at most one bar, as an ordinary last item. A list without rows gets none, and a single page
// gets one only when the clear button is wanted.
void CPagedList::AddPageBar(int withClear) {
  if (!(m_nPageCount > 1 || withClear) || GetItemCount() < 1 || m_bBarAdded) return;
  if (!m_pBarFont) m_pBarFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
  CPageNavigator* bar =
      new (std::nothrow) CPageNavigator(m_pFrame, m_pBarFont, 1, LIST_ITEM_INERT, &m_nCurrentPage, withClear, 0);
  if (!bar) return;
  // The list does not hold the bar yet, so it is deleted here and the rows simply stay without
  // one.
  if (!bar->IsComplete()) {
    delete bar;
    return;
  }
  bar->SetListener(this);
  bar->SetPageCount(m_nPageCount);
  // The first page leaves first and previous disabled, the last page leaves next and last
  // disabled. On page 1 of 3 all four are enabled.
  if (m_nCurrentPage != 0) {
    bar->EnableButton(EPageCmd_First);
    bar->EnableButton(EPageCmd_Prev);
  }
  if (m_nCurrentPage < m_nPageCount - 1) {
    bar->EnableButton(EPageCmd_Next);
    bar->EnableButton(EPageCmd_Last);
  }
  // Has to come before AddItem, so that the bar enters the list with its real height instead of 0.
  bar->SetWidth(m_nWidth);
  if (!AddItem(bar, 1)) {
    delete bar;
    return;
  }
  m_pBar = bar;
  m_bBarAdded = 1;
}

int CPagedList::OnNotify(CWidget*, int, int code, intptr_t value) {
  const int p = m_nCurrentPage, n = m_nPageCount;
  if (code == EPageCmd_Clear) {
    if (m_pItemListener) m_pItemListener->OnPageBarCommand(this, p);
    return 1;
  }
  // Only go has its value checked: the other commands carry 999, which the range check would
  // refuse in most lists.
  if (code == EPageCmd_Go && CheckTypedPage(m_pFrame, static_cast<int>(value), p, n) <= 0) return 1;
  const int page = PageForCommand(code, static_cast<int>(value), p, n);
  // The listener asks for the page and rebuilds the rows and the bar; the list is not used after it.
  if (m_pItemListener) m_pItemListener->OnPageChanged(this, page);
  return 1;
}

// The bar was one of the items, so flag and pointer are reset with them. If the flag stayed set,
// AddPageBar would refuse to add a new bar.
void CPagedList::RemoveAll() {
  CListCtrl::RemoveAll();
  m_bBarAdded = 0;
  m_pBar = nullptr;
}

void CPagedList::DeleteAllItems() {
  CListCtrl::DeleteAllItems();
  m_bBarAdded = 0;
  m_pBar = nullptr;
}

// The bar is compared before the base call, because afterwards index stands for another item.
// Removing the only row above the bar leaves a count of 1 and empties the list.
void CPagedList::RemoveItem(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  if (m_bBarAdded && GetItem(index) == m_pBar) {
    // The bar itself goes: the list has no bar any more.
    m_bBarAdded = 0;
    m_pBar = nullptr;
  }
  CListCtrl::RemoveItem(index);
  // A bar with no rows above it is no use: the list empties.
  if (GetItemCount() == 1 && m_bBarAdded) DeleteAllItems();
}
