// Check box, tip rows and the option row of the quick tips.
#include "ui/controls/quick_tips.h"

#include <new>

#include "app/user_settings.h"
#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/controls/paged_list.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/image_button.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// Builds and runs the quick tips list: centred text rows followed by a row with a check box and a
// done button. CQuickTipsPanel::Build copies these strings into m_tips, makes a row for each copy
// and appends the option row, which gets the popup pointer. Ticking the box changes only the row's
// own state; releasing the pen on the done button writes it to the shared settings record and
// hides the popup. Entry 0 is drawn without an arrow and the option row measures entry 1 to place
// its check box, so the order of the texts matters.
const char16_t* const kQuickTipTexts[5] = {u"快捷操作提示", u"点击底部按钮可切换频道", u"点击顶部按钮可切换分类",
                                           u"从左向右滑动返回上一页", u"点击圆形按钮可查看更多"};

namespace {
// Borrowed, not deleted here. Null until SetQuickTipsSettings installs a record, so the option row
// tests it before reading or saving.
CUserSettings* g_tipsSettings = nullptr;
// A missing image counts as zero wide, so the layout sums below still work when a skin image did
// not load.
int ImageW(const COrvoImage* image) { return image ? image->Width() : 0; }
int ImageH(const COrvoImage* image) { return image ? image->Height() : 0; }
}  // namespace

void SetQuickTipsSettings(CUserSettings* settings) { g_tipsSettings = settings; }
CUserSettings* GetQuickTipsSettings() { return g_tipsSettings; }

// ---- CCheckBox --------------------------------------------------------------------------------------

CCheckBox::CCheckBox()
    : m_pUnchecked(nullptr), m_pChecked(nullptr), m_bChecked(0), m_pLabel(nullptr), m_pHeader(nullptr),
      m_pFont(nullptr) {}

// Gives back the font Init took from the cache; the images from the frame's LoadImage are not
// deleted here.
CCheckBox::~CCheckBox() { ReleaseCachedFont(m_pFont); }

CCheckBox* CreateCheckBox(CAppFrame* frame) {
  CCheckBox* box = new (std::nothrow) CCheckBox();
  if (box) box->Init(frame);
  return box;
}

void CCheckBox::Init(CAppFrame* frame) {
  Create(frame, 1);
  SetCanFocus(1);
  if (frame) {
    m_pUnchecked = frame->LoadImage(u"\\checkbox.png");
    m_pChecked = frame->LoadImage(u"\\checkboxchecked.png");
  }
  m_pFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
}

// Follows the layout of OnDraw: image, gap, label. The unchecked image stands for both states, so
// the width does not change with the tick.
int CCheckBox::GetContentWidth() {
  int w = ImageW(m_pUnchecked);
  if (m_pLabel) w += UiMetrics().m_nLen4a + UiTextWidth(m_pFont, m_pLabel);
  return w;
}

void CCheckBox::OnDraw() {
  if (!m_pEngine) return;
  const auto& m = UiMetrics();
  int y = m_nY;
  if (m_pHeader) {
    // The header strip is 240 by 18 on every screen.
    m_pEngine->FillRect(0, y, 240, y + 18, 0x7F7F78);
    UiDrawString(m_pEngine, m_nX, y + 1, 0, m_pFont, m_pHeader);
    // Moves the image and label below the header; the focus frame still starts at m_nY and so
    // encloses the header too.
    y += 18;
  }
  COrvoImage* image = m_bChecked ? m_pChecked : m_pUnchecked;
  if (image && ImageW(image) > 0) m_pEngine->DrawBitBlt(m_nX + m.m_nLen2e, y, image);
  if (m_bFocus) m_pEngine->DrawRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, GetPaletteColor(0), 1);
  // Starts from the unchecked image's width in both states, so the label stays put when the box is
  // ticked.
  if (m_pLabel) UiDrawString(m_pEngine, m_nX + ImageW(m_pUnchecked) + m.m_nLen4a, y, GetPaletteColor(145), m_pFont, m_pLabel);
}

// Toggles on pen down. Inside the option row this handler is not used: COptionRow::OnPenEvent
// flips the box itself on pen up.
int CCheckBox::OnPen(int action, int x, int y) {
  if (action != EPenAction_Down) return 0;
  if (HitTest(tagUiPoint{x, y})) {
    SetFocus(1);
    m_bChecked = !m_bChecked;
    return 1;
  }
  SetFocus(0);
  return 0;
}

// ---- CTipRow ----------------------------------------------------------------------------------------

CTipRow::CTipRow(CAppFrame* frame, COrvoFont* font, const char16_t* text, int style, void* panel)
    : CListRow(font, 0), m_pArrow(frame ? frame->LoadImage(u"\\arrow.png") : nullptr) {
  // The tag holds the text pointer itself, so the string must outlive the row; ClearTips removes
  // the rows before the texts for this reason.
  m_nTag = reinterpret_cast<intptr_t>(text);
  // The base row's flag doubles as the style: DrawContent reads 0 as the title and anything else
  // as a hint.
  m_bAbsolutePen = style;
  m_pData = panel;
}

CTipRow::~CTipRow() {}

int CTipRow::MeasureHeight(int) { return UiFontHeight(m_pFont) + UiMetrics().m_nLen3a; }

void CTipRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int width) {
  if (!engine) return;
  const auto& m = UiMetrics();
  const char16_t* text = reinterpret_cast<const char16_t*>(m_nTag);
  const int tw = UiTextWidth(m_pFont, text);
  const uint32_t colour = GetPaletteColor(9);
  if (m_bAbsolutePen == 0) {
    // Centres the text: with a width of 240 and a text 100 wide it starts at x + 70.
    UiDrawString(engine, x + ((width - tw) >> 1), y, colour, m_pFont, text);
    return;
  }
  const int tx = x + ((width - tw) >> 1);
  // The arrow hangs to the left of the centred text instead of being centred with it, so a missing
  // arrow does not shift the text.
  if (m_pArrow && ImageW(m_pArrow) > 0)
    engine->DrawTransImage(tx - ImageW(m_pArrow) - m.m_nLen2e, y + m.m_nLen5a + ((m_nHeight - ImageH(m_pArrow)) >> 1),
                           m_pArrow, 0);
  UiDrawString(engine, tx, y + m.m_nLen5a, colour, m_pFont, text);
}

// ---- COptionRow -------------------------------------------------------------------------------------

COptionRow::COptionRow(CAppFrame* frame, COrvoFont* font, void* panel, CWidget* popup)
    : CListRow(font, 0), m_pCheckBox(CreateCheckBox(frame)), m_pButton(nullptr),
      m_pArrow(frame ? frame->LoadImage(u"\\arrow.png") : nullptr), m_nCheckState(0), m_nLastX(0), m_nLastY(0) {
  m_bAbsolutePen = 1;
  m_pData = panel;
  m_nTag = reinterpret_cast<intptr_t>(popup);
  if (m_pCheckBox) {
    // Without a settings record the box starts unticked. From here on m_nCheckState is the value
    // that gets saved, and the check box only shows it.
    m_nCheckState = g_tipsSettings ? g_tipsSettings->m_bShowTips : 0;
    m_pCheckBox->SetLabel(u"每次登录时都显示");
    m_pCheckBox->SetHeader(nullptr);
    m_pCheckBox->SetChecked(m_nCheckState == 1);
  }
  m_pButton = CreateImageButton(frame, nullptr, nullptr);
  if (m_pButton) m_pButton->SetImagesAndText(u"完成", u"\\Control\\button_2.png", u"\\Control\\button_1.png");
}

// The row owns its two child widgets; the popup in the tag and the panel are only borrowed.
COptionRow::~COptionRow() {
  delete m_pCheckBox;
  delete m_pButton;
}

int COptionRow::MeasureHeight(int) { return UiFontHeight(m_pFont) + UiMetrics().m_nLen3a; }

// Places the children as well as drawing them. OnPenEvent hit-tests the button and check box at
// the positions set here, so the row must have been drawn before pen input can find them.
void COptionRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int width) {
  const auto& m = UiMetrics();
  m_nLastX = x;
  m_nLastY = y;
  // Repeats CTipRow's arithmetic for the first hint, so the check box starts at the same x as that
  // hint's arrow. With a width of 240 and a text 120 wide, the text starts at x + 60, and the gap
  // and arrow width are taken off that.
  const int c = UiTextWidth(m_pFont, kQuickTipTexts[1]);
  const int left = x + ((width - c) >> 1) - m.m_nLen2e - ImageW(m_pArrow);
  int boxW = 0;
  if (m_pCheckBox) {
    boxW = m_pCheckBox->GetContentWidth();
    m_pCheckBox->SetPosition(left, y + 2 * m.m_nLen3a);
    m_pCheckBox->SetSize(boxW, m_nHeight > 0 ? m_nHeight : 1);
    m_pCheckBox->OnDraw();
  }
  if (m_pButton) {
    m_pButton->SetPosition(left + boxW + m.m_nLen3a, y + m.m_nLen3a);
    m_pButton->OnDraw();
  }
}

// Pen down only moves the button's focus; the actions wait for pen up. Releasing on the button
// saves and closes and returns 1, while every other path returns 0.
int COptionRow::OnPenEvent(int action, int x, int y) {
  // The row takes absolute pen points, the same coordinates the button and check box were placed in.
  const tagUiPoint p{x, y};
  const bool onButton = m_pButton && m_pButton->HitTest(p);
  if (action == EPenAction_Down) {
    if (onButton) {
      m_pButton->SetFocus(1);
      return 0;
    }
    if (m_pButton && m_pButton->HasFocus()) m_pButton->SetFocus(0);
    return 0;
  }
  if (action == EPenAction_Up) {
    if (onButton) {
      m_pButton->SetFocus(0);
      // The state is stored before the popup is hidden. With no settings record the save is
      // skipped, but the popup still closes.
      if (g_tipsSettings) {
        g_tipsSettings->m_bShowTips = m_nCheckState;
        g_tipsSettings->Save(1, 1);
      }
      if (CWidget* popup = reinterpret_cast<CWidget*>(m_nTag)) popup->SetVisible(0);
      return 1;
    }
    if (m_pButton && m_pButton->HasFocus()) m_pButton->SetFocus(0);
    if (m_pCheckBox && m_pCheckBox->HitTest(p)) {
      m_pCheckBox->SetChecked(!m_pCheckBox->IsChecked());
      // Changes together with the check box. Nothing reaches the settings until the done button is
      // used, so closing the popup another way drops the change.
      m_nCheckState = !m_nCheckState;
    }
    return 0;
  }
  return 0;
}

// Takes the focus off the button when the row is deselected, so it is not left drawn as focused.
void COptionRow::SetSelected(int flag, int redraw) {
  if (!flag && m_pButton && m_pButton->HasFocus()) m_pButton->SetFocus(0);
  CListRow::SetSelected(flag, redraw);
}

// ---- CQuickTipsPanel --------------------------------------------------------------------------------

CQuickTipsPanel::CQuickTipsPanel()
    : m_tips(5), m_nListX(0), m_nListY(0), m_nListWidth(0), m_nListHeight(0), m_pPopup(nullptr) {}

CQuickTipsPanel::~CQuickTipsPanel() { ClearTips(); }

CQuickTipsPanel* CreateQuickTipsPanel(CAppFrame* frame) {
  CQuickTipsPanel* panel = new (std::nothrow) CQuickTipsPanel();
  if (panel) InitPanelWithDefaultFont(panel, frame);
  return panel;
}

// Call before Build: the option row takes the pointer when it is constructed, and a later change
// here does not reach it.
void CQuickTipsPanel::SetPopup(CWidget* popup) {
  m_pPopup = popup;
  SetListener(popup);
}

void CQuickTipsPanel::SetListRect(int x, int y, int width, int height) {
  m_nListX = x;
  m_nListY = y;
  m_nListWidth = width;
  m_nListHeight = height;
}

// Returns null while there is no list or it is empty. The cast is unchecked, so callers rely on
// Build having appended the option row after the tips.
COptionRow* CQuickTipsPanel::GetOptionRow() const {
  // The option row is the last row.
  if (!m_pList || m_pList->GetItemCount() == 0) return nullptr;
  return static_cast<COptionRow*>(m_pList->GetItem(m_pList->GetItemCount() - 1));
}

// Needs the list rectangle and popup set first, since both are read only here. The texts are
// loaded before the rows that point into them, and the option row goes in last.
void CQuickTipsPanel::Build() {
  if (m_pList) return;
  m_pList = CreatePagedList(m_pFrame, this);
  if (!m_pList) return;
  m_pList->SetPosition(m_nListX, m_nListY);
  m_pList->SetSize(m_nListWidth, m_nListHeight);
  m_pList->CreateScrollBar();
  LoadTips();
  FillRows();
  COptionRow* option = new (std::nothrow) COptionRow(m_pFrame, m_pFont, this, m_pPopup);
  if (option && !m_pList->AddItem(option, 1)) delete option;
  // FillRows has already laid out the tips; this is repeated to take in the option row added
  // since.
  m_pList->ScrollToSelection();
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
}

// Appends to m_tips without clearing it, skipping null and empty strings. A copy the array does
// not accept is deleted at once.
void CQuickTipsPanel::LoadTips() {
  for (const char16_t* text : kQuickTipTexts) {
    if (!text || !text[0]) continue;
    CWideStringItem* copy = new (std::nothrow) CWideStringItem(text, -1);
    if (copy && !m_tips.Add(copy)) delete copy;
  }
}

void CQuickTipsPanel::FillRows() {
  if (!m_pList) return;
  for (int i = 0; i < m_tips.m_nCount; ++i) {
    const CWideString* tip = static_cast<CWideStringItem*>(m_tips.m_ppData[i]);
    // The row borrows the text of the copy in m_tips. Index 0 gets style 0, the title; the others
    // are hints.
    CTipRow* row = new (std::nothrow) CTipRow(m_pFrame, m_pFont, tip->m_pText, i == 0 ? 0 : 1, this);
    if (row && !m_pList->AddItem(row, 1)) delete row;
  }
  m_pList->ScrollToSelection();
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
}

void CQuickTipsPanel::Reload() {
  LoadTips();
  FillRows();
}

void CQuickTipsPanel::ClearTips() {
  // The rows point at the tip texts: they go first.
  if (m_pList && m_pList->GetItemCount() > 0) m_pList->RemoveAll();
  m_tips.DeleteAll<CWideStringItem>();
}
