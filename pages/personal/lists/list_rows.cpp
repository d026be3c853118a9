// The bookshelf lists' row: lines, mark, button, selection band and separator.
#include "pages/personal/lists/list_rows.h"

#include <algorithm>
#include <new>

#include "gfx/glintor.h"
#include "pages/personal/personal_metrics.h"
#include "pages/personal/personal_widgets.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/labels.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// Builds, measures, draws and handles input for a list row of text lines with an optional mark,
// button and separator. The look passed in decides which widgets exist. MeasureHeight sizes the
// labels, DrawContent places them and the button, and pen handling relies on the button position
// left by that drawing. m_bButtonPressed links a press on the button to its release and hides the
// selection band meanwhile. Taps elsewhere and the select key end in m_onOpen, button taps in
// m_onButton.
CUserListRow::CUserListRow(CAppFrame* frame, COrvoFont* font, const tagListRowLook& look)
    : CListRow(font, 0), m_pFrame(frame), m_look(look), m_pClose(nullptr), m_pPush(nullptr), m_pLine(nullptr),
      m_pNew(nullptr), m_pBand(nullptr), m_nWidth(0), m_bButtonPressed(0) {
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  if (frame) {
    m_pLine = frame->LoadImage(u"\\userspace\\line.png");
    m_pNew = frame->LoadImage(u"\\readbookinfo\\new.png");
    m_pBand = look.bandImage ? frame->LoadImage(look.bandImage) : nullptr;
  }
  const int fs = PersonalMetrics().listFont;
  for (size_t i = 0; i < look.lines.size(); ++i) {
    if (look.lines[i].empty()) continue;
    // The width of 1 is a placeholder; MeasureHeight sets the real one once the row's width is
    // known.
    CTextLabel* label = MakeRowLabel(frame, look.lines[i].c_str(), 1, fs, 33, i == 0 ? 1 : 0);
    if (label) m_labels.push_back(label);
    if (static_cast<int>(i) == look.newMarkLine) m_look.newMarkLine = static_cast<int>(m_labels.size()) - 1;
  }
  if (look.button == ERowButton_Close) {
    m_pClose = CRowButton::Create(frame, this, nullptr);
  } else if (look.button == ERowButton_Caption) {
    m_pPush = CStretchButton::Make(frame, this, look.buttonImage, look.buttonSelImage, look.caption.c_str());
    if (m_pPush && look.buttonGreyImage) m_pPush->SetGreyImage(look.buttonGreyImage);
    if (m_pPush) m_pPush->FitCaption(PersonalMetrics().smallGap);
  }
}

CUserListRow::~CUserListRow() {
  // Labels and buttons belong to the row; the images were loaded through the frame and are not
  // deleted here.
  for (CTextLabel* l : m_labels) delete l;
  delete m_pClose;
  delete m_pPush;
}

// The index counts the labels that were kept, not the lines of the look. Outside that range the
// result is null.
const char16_t* CUserListRow::LineText(int i) const {
  return (i >= 0 && i < LineCount() && m_labels[static_cast<size_t>(i)]) ? m_labels[static_cast<size_t>(i)]->GetText()
                                                                         : nullptr;
}

CWidget* CUserListRow::Button() const {
  if (m_pClose) return m_pClose;
  return m_pPush;
}

tagUiRect CUserListRow::ButtonRect() const {
  CWidget* b = Button();
  if (!b) return tagUiRect{0, 0, 0, 0};
  return tagUiRect{b->GetLeft(), b->GetTop(), b->GetRight(), b->GetBottom()};
}

int CUserListRow::MeasureHeight(int width) {
  const auto& pm = PersonalMetrics();
  m_nWidth = width;
  const int bw = Button() ? Button()->GetWidth() + pm.buttonGap : 0;
  const int mark = ImageWidth(m_pNew) + pm.smallGap;
  int lines = 0;
  for (size_t i = 0; i < m_labels.size(); ++i) {
    CTextLabel* l = m_labels[i];
    if (!l) continue;
    // Room left for the text: a width of 240, margins of 5, and a button of 40 with a gap of 5
    // leave 185. An indent of 10 makes it 175 on later lines, and a mark of 20 on such a line
    // makes it 155.
    int lw = width - 2 * m_nLeftMargin - bw - (i > 0 ? m_look.indent : 0);
    if (static_cast<int>(i) == m_look.newMarkLine) lw -= mark;
    // Short texts keep their own width so the mark can follow them.
    const int text = UiTextWidth(m_pFont, l->GetText()) + 2;
    // The title takes all the room whatever its length; the other lines take their text width up
    // to that room. The lower limit of 1 keeps a narrow row from giving a zero or negative size.
    l->SetSize(std::max(1, std::min(lw, std::max(text, i == 0 ? lw : text))), pm.listFont + pm.lineGap);
    l->Refresh(1);
    ++lines;
  }
  // Three lines with a font of 16, a line gap of 4, a small gap of 3 and a row padding of 5 give
  // 60 + 6 + 10 = 76. A tall button can raise this below.
  int h = lines * (pm.listFont + pm.lineGap) + (lines > 1 ? (lines - 1) * pm.smallGap : 0) + 2 * pm.rowPad;
  if (m_look.centred) h = std::max(h, 3 * pm.listFont);
  if (Button()) h = std::max(h, Button()->GetHeight() + 2 * pm.smallGap);
  return h + (m_look.lineImage ? ImageHeight(m_pLine) : 0);
}

void CUserListRow::DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) {
  const auto& pm = PersonalMetrics();
  const int lineH = m_look.lineImage ? ImageHeight(m_pLine) : 0;
  // The separator's height is taken off first, so the band, text and button are laid out in the
  // space above it.
  const int body = m_nHeight - lineH;
  CWidget* button = Button();
  const int bw = button ? button->GetWidth() : 0;
  if (m_look.centred) {
    // The empty item's text stands in the middle of the screen: centred across it, its top at half
    // the screen's height.
    const char16_t* text = LineText(0);
    const int sw = m_pFrame ? m_pFrame->GetScreenWidth() : UiMetrics().m_nScreenWidth;
    const int sh = m_pFrame ? m_pFrame->GetScreenHeight() : UiMetrics().m_nScreenHeight;
    if (text) UiDrawString(engine, (sw - UiTextWidth(m_pFont, text)) / 2, sh / 2, GetPaletteColor(2), m_pFont, text);
    return;
  }
  if (selected && m_look.selectable && engine && m_pBand && !m_bButtonPressed && m_pFrame) {
    // The band stops short of the button.
    const int bandW = width - (button ? bw + pm.buttonGap + pm.smallGap : 0);
    COrvoImage* band = m_pFrame->GetImageVariant(m_pBand, EImage_Scale, std::max(1, bandW), std::max(1, body));
    if (band) engine->DrawTransImage(x, y, band, 0);
  }
  int lines = 0;
  for (CTextLabel* l : m_labels)
    if (l) ++lines;
  // Same sum as in MeasureHeight without the padding. For a body of 76 the text takes 66, so it
  // starts 5 below the top, which is the padding again.
  const int textH = lines * (pm.listFont + pm.lineGap) + (lines > 1 ? (lines - 1) * pm.smallGap : 0);
  int ty = y + (body - textH) / 2;
  for (size_t i = 0; i < m_labels.size(); ++i) {
    CTextLabel* l = m_labels[i];
    if (!l) continue;
    const int lx = x + m_nLeftMargin + (i > 0 ? m_look.indent : 0);
    if (i == 0) l->SetFocus(selected && !m_bButtonPressed ? 1 : 0);
    DrawWidgetAt(l, lx, ty);
    if (static_cast<int>(i) == m_look.newMarkLine && engine && m_pNew) {
      // The title's label is wider than its text, so the mark is placed by the text's width. For a
      // text too long for its label the label's width is the limit, and the mark stays in the room
      // reserved for it.
      const int tw = std::min(l->GetWidth(), UiTextWidth(m_pFont, l->GetText()));
      engine->DrawTransImage(lx + tw + pm.smallGap, ty + (l->GetHeight() - ImageHeight(m_pNew)) / 2, m_pNew, 0);
    }
    ty += l->GetHeight() + pm.smallGap;
  }
  if (button) DrawWidgetAt(button, x + width - bw - pm.buttonGap, y + (body - button->GetHeight()) / 2);
  if (engine && m_pLine && lineH) engine->DrawTransImage(x, y + body, m_pLine, 0);
}

int CUserListRow::OnPenEvent(int action, int x, int y) {
  // Headers, gaps and the empty item take the pen without acting on it.
  if (m_look.centred || !m_look.selectable) return EResult_Handled;
  CWidget* button = Button();
  const int smallGap = PersonalMetrics().smallGap;
  // The button's zone begins a small gap to its left, so a near miss does not open the entry.
  if (button && x >= button->GetLeft() - smallGap) {
    // At or right of the button: only the button acts, and only when the pen is released over it.
    if (!m_labels.empty() && m_labels[0]) m_labels[0]->SetFocus(0);
    const bool over = button->HitTest(tagUiPoint{x, y}) != 0;
    if (action == EPenAction_Down) {
      m_bButtonPressed = over ? 1 : 0;
      button->SetFocus(over ? 1 : 0);
      return EResult_Handled;
    }
    if (action == EPenAction_Up) {
      // Both the press and the release have to be over the button.
      const bool act = m_bButtonPressed && over;
      // The pressed state and the focus are cleared before the callback, so it finds the row at
      // rest.
      m_bButtonPressed = 0;
      button->SetFocus(0);
      if (act && m_onButton) m_onButton();
      return EResult_Handled;
    }
    return EResult_Handled;
  }
  if (button) button->SetFocus(0);
  // Leaving the button's zone cancels the press; sliding back and releasing does nothing without a
  // new press.
  m_bButtonPressed = 0;
  if (action == EPenAction_Down && !m_labels.empty() && m_labels[0]) m_labels[0]->SetFocus(1);
  if (action == EPenAction_Up && m_onOpen) {
    // Opening may show another page: nothing of the row is used afterwards.
    std::function<void()> open = m_onOpen;
    open();
  }
  return EResult_Handled;
}

int CUserListRow::OnKey(int key, int action) {
  if (key == EUiKey_Select && action == EKeyAction_Release && m_look.selectable && m_onOpen) {
    // The local copy keeps the callable alive even if the call removes this row and m_onOpen with
    // it.
    std::function<void()> open = m_onOpen;
    open();
    return EResult_Handled;
  }
  return 0;
}

// Also forgets a started button press, so a release that comes after the row lost its selection
// does not act.
void CUserListRow::OnDeselect(int, int) {
  if (!m_labels.empty() && m_labels[0]) m_labels[0]->SetFocus(0);
  if (Button()) Button()->SetFocus(0);
  m_bButtonPressed = 0;
}
