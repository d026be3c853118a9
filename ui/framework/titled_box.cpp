// The titled box: title buffer, soft-key labels and their rectangles, title bar and label drawing.
#include "ui/framework/titled_box.h"

#include <algorithm>
#include <new>
#include <vector>

#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/listener_link.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Draws pop-up boxes and keeps their shared state: an owned title buffer, two owned label copies,
// cached fonts and soft-key geometry. Each box enters a static list in its constructor and leaves
// it in its destructor; ForgetListener walks that list when a listener's owner goes, and
// OnListenerGone then hides the box and removes it from the frame's modals. OnDraw works out the
// body rectangle, hands it to the DrawBody hook and adds the labels; a derived box that wants a
// title bar calls DrawTitleBar itself. A timer holder at the end keeps at most one callback timer.
int TextLength(const char16_t* s) {
  int n = 0;
  while (s && s[n]) ++n;
  return n;
}

// The caller owns the result and frees it with delete[]. Null text and a failed allocation both
// give null, which the box treats as no label.
char16_t* CopyText(const char16_t* s) {
  if (!s) return nullptr;
  int n = TextLength(s);
  char16_t* p = new (std::nothrow) char16_t[n + 1];
  if (!p) return nullptr;
  for (int i = 0; i <= n; ++i) p[i] = s[i];
  return p;
}

// The boxes alive; few at once (message box, toast, loading indicator, popups). Never destroyed, so
// widgets that outlive the statics at exit still find it.
std::vector<CTitledBox*>& LiveBoxes() {
  static std::vector<CTitledBox*>* boxes = new std::vector<CTitledBox*>();
  return *boxes;
}

}  // namespace

void ForgetListener(const void* owner) {
  if (!owner) return;
  // Links are emptied before the early return below, since an owner may have links without having
  // a box.
  DropListenerLinks(owner);
  // Every widget comes here as it goes: most hold no box, so look before copying anything.
  const std::vector<CTitledBox*>& all = LiveBoxes();
  if (std::none_of(all.begin(), all.end(), [owner](const CTitledBox* b) { return b->GetListenerOwner() == owner; }))
    return;
  // A box may close others as it closes: walk a copy and skip boxes gone meanwhile.
  std::vector<CTitledBox*> boxes = all;
  for (CTitledBox* box : boxes) {
    // The live list is read again on each turn because OnListenerGone is virtual and may destroy
    // other boxes; until found there, the copied pointer is only compared.
    const std::vector<CTitledBox*>& live = LiveBoxes();
    if (std::find(live.begin(), live.end(), box) == live.end()) continue;
    if (box->GetListenerOwner() != owner) continue;
    // Cleared first, so a nested ForgetListener for the same owner does not pick this box again.
    box->SetListenerOwner(nullptr);
    box->OnListenerGone();
  }
}

CTitledBox::CTitledBox()
    : m_pTitle(new (std::nothrow) char16_t[INITIAL_TITLE_CAPACITY + 1]()),
      m_nTitleCapacity(INITIAL_TITLE_CAPACITY), m_pLeftLabel(nullptr), m_pRightLabel(nullptr),
      m_nTriggerAction(2), m_pResultListener(nullptr), m_pListenerOwner(nullptr), m_aColors{0xdcdcdc, 0xffffff, 0xeff0ff},
      m_pImage(nullptr), m_pTitleFont(nullptr), m_pSoftKeyFont(nullptr), m_nTitleTextColor(0x031b5b),
      m_nLabelColor(0xffffff), m_nPressedLabelColor(0xffffff), m_bLeftPressed(0), m_bRightPressed(0),
      m_bLabelsHidden(0) {
  if (!m_pTitle) m_nTitleCapacity = 0;
  int h = UiMetrics().m_nFontNormal;
  m_pTitleFont = GetCachedFont(h, 0, 0, nullptr);
  m_pSoftKeyFont = GetCachedFont(h, 0, 0, nullptr);
  SetVisible(0);
  LiveBoxes().push_back(this);
}

CTitledBox::~CTitledBox() {
  std::vector<CTitledBox*>& boxes = LiveBoxes();
  boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
  if (m_pFrame) m_pFrame->RemoveModal(this);
  delete[] m_pTitle;
  delete[] m_pLeftLabel;
  delete[] m_pRightLabel;
  ReleaseCachedFont(m_pTitleFont);
  ReleaseCachedFont(m_pSoftKeyFont);
}

void CTitledBox::OnListenerGone() {
  m_pResultListener = nullptr;
  SetVisible(0);
  if (m_pFrame) m_pFrame->RemoveModal(this);
}

void CTitledBox::SetTitle(const char16_t* text) {
  if (!text) return;
  int n = TextLength(text);
  // Capacity leaves out the terminator: 10 characters fit the first buffer of 11 units, while 11
  // characters get a new one of 12. If that allocation fails, the old title stays.
  if (n > m_nTitleCapacity || !m_pTitle) {
    // Room for the text and its terminator.
    char16_t* buffer = new (std::nothrow) char16_t[n + 1];
    if (!buffer) return;
    delete[] m_pTitle;
    m_pTitle = buffer;
    m_nTitleCapacity = n;
  }
  for (int i = 0; i <= n; ++i) m_pTitle[i] = text[i];
}

void CTitledBox::SetSoftKeyLabels(const char16_t* left, const char16_t* right) {
  // The old copies go first, so the arguments must not be this box's own label pointers. A null
  // argument removes that label.
  delete[] m_pLeftLabel;
  delete[] m_pRightLabel;
  m_pLeftLabel = CopyText(left);
  m_pRightLabel = CopyText(right);
}

void CTitledBox::SetColors(uint32_t titleBar, uint32_t second, uint32_t third) {
  m_aColors[0] = titleBar;
  m_aColors[1] = second;
  m_aColors[2] = third;
}

void CTitledBox::GetBodyRect(tagUiRect* out) const {
  const auto& m = UiMetrics();
  out->left = m_nX;
  out->right = m_nX + m_nWidth;
  out->top = m_nY + m.m_nLen4a + m.m_nLen20a;
  out->bottom = m_nY + m_nHeight - ((m_pLeftLabel || m_pRightLabel) ? m.m_nLen20a : 0);
}

void CTitledBox::GetSoftKeyBarRect(tagUiRect* out) const {
  out->left = m_nX;
  out->right = m_nX + m_nWidth;
  out->bottom = m_nY + m_nHeight;
  out->top = out->bottom - UiMetrics().m_nLen20a;
}

int CTitledBox::GetSoftKeyRect(tagUiRect* out, int side) const {
  // Side 0 is left and 2 is right; other values return 0 and leave the rectangle untouched,
  // whereas a missing font or label zeroes it.
  if (side != 0 && side != 2) return 0;
  const char16_t* label = side == 0 ? m_pLeftLabel : m_pRightLabel;
  if (!m_pSoftKeyFont || !label) {
    *out = tagUiRect{0, 0, 0, 0};
    return 0;
  }
  tagUiRect bar;
  GetSoftKeyBarRect(&bar);
  int fh = UiFontHeight(m_pSoftKeyFont);
  int w = UiTextWidth(m_pSoftKeyFont, label);
  // Centres the text in the bar: a bar 40 high with a font 16 high puts the text 12 below the
  // bar's top. DrawSoftKeys repeats this sum, so change both together.
  out->top = bar.top + (bar.bottom - bar.top - fh) / 2;
  out->bottom = out->top + fh;
  int gap = UiMetrics().m_nLen6;
  if (side == 0) {
    out->left = bar.left + gap;
    out->right = out->left + w;
  } else {
    out->right = bar.right - gap;
    out->left = out->right - w;
  }
  return 1;
}

void CTitledBox::OnDraw() {
  if (!m_pEngine || !m_bVisible) return;
  tagUiRect body;
  GetBodyRect(&body);
  DrawBody(body.left, body.top, body.right, body.bottom);
  if (m_pLeftLabel || m_pRightLabel) DrawSoftKeys();
}

void CTitledBox::DrawTitleBar(int left, int top, int right, int bottom) {
  UiDrawFillRect(m_pEngine, left, top, right, bottom, m_aColors[0]);
  if (m_pTitle && m_pTitle[0] && m_pTitleFont) {
    const auto& m = UiMetrics();
    int y = m_nY + (m.m_nLen4a + m.m_nLen20a - UiFontHeight(m_pTitleFont)) / 2;
    UiDrawScrollString(m_pEngine, m.m_nLen100a, m_nX + m.m_nLen5a, y, m_nTitleTextColor, m_pTitleFont, m_pTitle,
                       m_nX + m_nWidth);
  }
}

void CTitledBox::DrawBody(int, int, int, int) {}

void CTitledBox::DrawSoftKeys() {
  if (!m_pSoftKeyFont || m_bLabelsHidden) return;
  tagUiRect bar;
  GetSoftKeyBarRect(&bar);
  int fh = UiFontHeight(m_pSoftKeyFont);
  int y = bar.top + (bar.bottom - bar.top - fh) / 2;
  int gap = UiMetrics().m_nLen6;
  if (m_pLeftLabel)
    UiDrawString(m_pEngine, bar.left + gap, y, m_bLeftPressed ? m_nPressedLabelColor : m_nLabelColor, m_pSoftKeyFont,
                 m_pLeftLabel);
  if (m_pRightLabel) {
    int w = UiTextWidth(m_pSoftKeyFont, m_pRightLabel);
    UiDrawString(m_pEngine, bar.right - gap - w, y, m_bRightPressed ? m_nPressedLabelColor : m_nLabelColor,
                 m_pSoftKeyFont, m_pRightLabel);
  }
}

int CTitledBox::IsModal() { return 1; }

void CTimer::Start(int intervalMs, TUiTimerCallback callback) {
  // Stopping first keeps a restart from leaving the earlier timer running with its id lost.
  Stop();
  m_nId = UiStartCallbackTimer(intervalMs, callback);
}

void CTimer::Stop() {
  if (m_nId) {
    UiStopCallbackTimer(m_nId);
    // Zero means no timer, so a second Stop, or the destructor after one, does nothing.
    m_nId = 0;
  }
}
