// The choice row (wrapped text over one or two buttons), the badge text row and the badge book row:
// measuring, layout, drawing and the pen handling that reports a chosen button or a tapped part.
#include "ui/controls/list_items.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/image_button.h"
#include "ui/controls/labels.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/text_layout.h"
#include "ui/framework/ui_metrics.h"

// The option owns its four strings, so each must come from new[] or be null. Null is accepted for
// the option as well, which lets CChoiceItem call this when no record was set.
void FreeOrderOption(tagOrderOption* option) {
  if (!option) return;
  delete[] option->productID;
  delete[] option->catalogID;
  delete[] option->catalogName;
  delete[] option->fascicleID;
  delete option;
}

// The null for an unlisted type means "no badge": LoadBadge passes it on as a null image, and the
// rows then reserve and draw nothing.
const char16_t* BadgeImagePath(int type) {
  switch (type) {
    case EBadge_Free: return u"\\readbookinfo\\free.png";
    case EBadge_New: return u"\\readbookinfo\\new.png";
    case EBadge_Hot: return u"\\readbookinfo\\hot.png";
    case EBadge_Fire: return u"\\readbookinfo\\fire.png";
    default: return nullptr;
  }
}

namespace {

// A missing picture measures 0, so the layout sums below need no null checks of their own.
inline int ImageW(const COrvoImage* image) { return image ? image->Width() : 0; }
inline int ImageH(const COrvoImage* image) { return image ? image->Height() : 0; }

// Rows keep the returned pointer but do not delete it; their destructors free labels and buttons
// alone.
COrvoImage* LoadBadge(CAppFrame* frame, int type) {
  const char16_t* path = BadgeImagePath(type);
  return (frame && path) ? frame->LoadImage(path) : nullptr;
}

// The small "more" arrow of rows: created from the skin element, with the more images.
CImageButton* MakeMoreButton(CAppFrame* frame, const char16_t* element) {
  CImageButton* b = new (std::nothrow) CImageButton();
  if (!b) return nullptr;
  b->CreateFromSkin(frame, element, 1);
  b->SetImages(u"\\Control\\more.png", u"\\Control\\more2.png");
  return b;
}

// The label starts with zero position and size. The row's Layout or SetWidth must run before it is
// painted.
CTextLabel* MakeRowLabel(CAppFrame* frame, const char16_t* text, COrvoFont* font) {
  return CreateTextLabel(frame, nullptr, 0, 0, 0, 0, text, nullptr, u"\\selected.png", UiFontHeight(font), 0,
                         EAnchor_HCenter | EAnchor_VCenter, 1);
}

void DrawImage(COrvoGfxEngine* engine, int x, int y, COrvoImage* image) {
  if (engine && image && ImageW(image) > 0) engine->DrawTransImage(x, y, image, 0);
}

// The point and the widget's position must be in the same coordinates. Badge rows keep both in
// screen coordinates once they have been drawn.
bool Contains(const CWidget* w, int x, int y) { return w && w->HitTest(tagUiPoint{x, y}); }

}  // namespace

// ---- CChoiceItem ------------------------------------------------------------------------------------

CChoiceItem::CChoiceItem()
    : m_bOwnCaption(0), m_pCaption(nullptr), m_bOwnTitleFont(0), m_pTitleFont(nullptr), m_bOwnDetailFont(0),
      m_pDetailFont(nullptr), m_nSelectable(1), m_nIndent(1), m_nTitleColor(0), m_nDetailColor(0xFFFFFF),
      m_pHiImage(nullptr), m_pImage(nullptr), m_nHeight(0), m_nDetailLineHeight(1), m_pLayout(nullptr),
      m_bShowButtons(1), m_nChosen(-1), m_nWrapWidth(0), m_nButtonsX(0), m_nButtonsY(0), m_pRecord(nullptr),
      m_bFirstButton(1), m_bSecondButton(1), m_bPressed(0) {}

// Frees what the ownership flags mark, plus the layout and the record, which belong to the item
// unconditionally. The two button pictures are borrowed and stay alive.
CChoiceItem::~CChoiceItem() {
  if (m_bOwnCaption) delete[] m_pCaption;
  if (m_bOwnTitleFont && m_pTitleFont) ReleaseCachedFont(m_pTitleFont);
  if (m_bOwnDetailFont && m_pDetailFont) ReleaseCachedFont(m_pDetailFont);
  delete m_pLayout;
  FreeOrderOption(m_pRecord);
}

// An owned font is one cached reference that this item must give back. Setting the same pointer
// again skips the release, so the font in use is not dropped. The height stored here lasts until
// GetHeight replaces it with the measured one.
void CChoiceItem::SetTitleFont(COrvoFont* font, int colour, int owned) {
  if (m_bOwnTitleFont && m_pTitleFont && m_pTitleFont != font) ReleaseCachedFont(m_pTitleFont);
  m_pTitleFont = font;
  m_nTitleColor = colour;
  m_bOwnTitleFont = owned;
  m_nHeight = UiFontHeight(font) + 4;
}

void CChoiceItem::SetDetailFont(COrvoFont* font, int colour, int owned) {
  if (m_bOwnDetailFont && m_pDetailFont && m_pDetailFont != font) ReleaseCachedFont(m_pDetailFont);
  m_pDetailFont = font;
  m_nDetailColor = colour;
  m_bOwnDetailFont = owned;
  m_nDetailLineHeight = UiFontHeight(font) + 4;
}

// The highlighted picture also decides whether the row has buttons at all: GetHeight, DrawRow and
// OnPen treat a null one as a row of plain text.
void CChoiceItem::SetImages(COrvoImage* normal, COrvoImage* highlighted) {
  m_pImage = normal;
  m_pHiImage = highlighted;
}

// Wraps with the title font of this moment, so SetTitleFont has to come first; a later font change
// does not wrap the text again. The new layout is complete before the old one is deleted, so a
// failed creation keeps the previous text.
void CChoiceItem::SetWrappedText(const char16_t* text, int width) {
  if (text && width != 0) {
    CTextLayout* layout = CTextLayout::Create();
    if (layout) {
      layout->SetFont(m_pTitleFont);
      layout->SetWidth(width);
      layout->SetText(text);
      delete m_pLayout;
      m_pLayout = layout;
    }
  }
  // Stored even when no text was wrapped, because OnPen computes the button positions from it.
  // Taps match the drawn buttons only if the row is drawn with this same width.
  m_nWrapWidth = width;
}

// With owned set the text is copied, not taken over, and the caller keeps its buffer. Otherwise
// the pointer is borrowed and must outlive the item. The old caption is freed before the copy, so
// text must not point into it. A failed copy leaves a null caption, for which DrawRow uses the
// default one.
void CChoiceItem::SetCaption(const char16_t* text, int owned) {
  if (m_bOwnCaption) delete[] m_pCaption;
  m_pCaption = owned ? UiCopyText(text) : const_cast<char16_t*>(text);
  m_bOwnCaption = (owned && m_pCaption) ? 1 : 0;
}

// Takes ownership of the record. Passing the current one again changes nothing; passing null frees
// it.
void CChoiceItem::SetRecord(tagOrderOption* record) {
  if (record != m_pRecord) FreeOrderOption(m_pRecord);
  m_pRecord = record;
}

// Copies colours, flags, tag, data pointer, caption and fonts. The record stays with the original,
// so it keeps a single owner and is freed once.
CListItem* CChoiceItem::Clone() {
  CChoiceItem* copy = new (std::nothrow) CChoiceItem();
  if (!copy) return nullptr;
  copy->m_nTitleColor = m_nTitleColor;
  copy->m_nDetailColor = m_nDetailColor;
  copy->m_nSelectable = m_nSelectable;
  copy->m_nIndent = m_nIndent;
  copy->m_pData = m_pData;
  copy->m_nTag = m_nTag;
  // The copy holds its own caption and font references: the original may go first.
  if (m_pCaption) copy->SetCaption(m_pCaption, 1);
  // If no cached reference can be taken, a font the original merely borrows is borrowed by the
  // copy too. An owned one is left out, because the original will release it and the copy's
  // pointer would dangle.
  if (COrvoFont* f = AddCachedFontRef(m_pTitleFont)) copy->SetTitleFont(f, m_nTitleColor, 1);
  else if (m_pTitleFont && !m_bOwnTitleFont) copy->SetTitleFont(m_pTitleFont, m_nTitleColor, 0);
  if (COrvoFont* f = AddCachedFontRef(m_pDetailFont)) copy->SetDetailFont(f, m_nDetailColor, 1);
  else if (m_pDetailFont && !m_bOwnDetailFont) copy->SetDetailFont(m_pDetailFont, m_nDetailColor, 0);
  return copy;
}

// Adds one font height plus gap per non-empty line, then the picture height plus gap if buttons
// show. With font 20, gap 3, picture 30 and three lines of which one is empty: 2 * 23 + 33 = 79.
// DrawRow skips the same empty lines, and the two must stay in step.
int CChoiceItem::GetHeight() {
  const int step = UiFontHeight(m_pTitleFont) + UiMetrics().m_nLen3a;
  int h = 0;
  if (m_pLayout)
    for (int i = 0; i < m_pLayout->GetLineCount(); ++i) {
      const CWideString* line = m_pLayout->GetLine(i);
      if (line && line->m_nLength > 0) h += step;
    }
  if (m_bShowButtons && m_pHiImage) h += ImageH(m_pHiImage) + UiMetrics().m_nLen3a;
  m_nHeight = h;
  return h;
}

// Tests the pointer alone, so an empty but non-null fascicleID also selects the first caption.
// Without a record the second one is used.
const char16_t* CChoiceItem::SecondCaption() const {
  return (m_pRecord && m_pRecord->fascicleID) ? u"更多分册" : u"办理包月";
}

// Draws the text lines from the top, then the buttons right below the last line, and leaves the
// button offsets behind for OnPen. A row that has not been drawn yet therefore has no usable
// button positions.
int CChoiceItem::DrawRow(int x, int y, COrvoGfxEngine* engine, int width, int selected) {
  const tagScreenMetrics& m = UiMetrics();
  const int fh = UiFontHeight(m_pTitleFont);
  x += 4 * m_nIndent;
  int ly = y + 1;
  if (m_pLayout)
    for (int i = 0; i < m_pLayout->GetLineCount(); ++i) {
      const CWideString* line = m_pLayout->GetLine(i);
      if (!line || line->m_nLength <= 0) continue;
      UiDrawString(engine, x, ly, GetPaletteColor(2), m_pTitleFont, line->m_pText);
      ly += fh + m.m_nLen3a;
    }
  const int e = ly;
  const int height = GetHeight();
  if (!m_bShowButtons || !m_pHiImage) return height;
  // Offsets from the row's own corner rather than screen positions: OnPen compares them with
  // item-relative coordinates, and they stay valid when the list scrolls.
  m_nButtonsX = 4 * m_nIndent;
  m_nButtonsY = e - y;
  const int iw = ImageW(m_pHiImage), ih = ImageH(m_pHiImage);
  // The caption is centred on its picture both ways. One wider than the picture gives a negative
  // offset and sticks out equally on both sides.
  auto button = [&](int bx, const char16_t* caption, bool highlighted) {
    DrawImage(engine, bx, e, highlighted ? m_pHiImage : m_pImage);
    const int cx = bx + (iw - UiTextWidth(m_pTitleFont, caption)) / 2;
    UiDrawString(engine, cx, e + (ih - fh) / 2, GetPaletteColor(highlighted ? 38 : 37), m_pTitleFont, caption);
  };
  const char16_t* first = m_pCaption ? m_pCaption : u"确认订购";
  if (m_bFirstButton && m_bSecondButton) {
    // Splits the free width into three equal gaps. For width 240 and pictures of 60 the gap is 40,
    // so the buttons start at 40 and 140 and 40 remain on the right. OnPen repeats this formula
    // and must change with it.
    const int gap = (width - 2 * iw) / 3;
    button(x + gap, first, selected && m_nChosen == 0);
    button(x + 2 * gap + iw, SecondCaption(), selected && m_nChosen == 1);
  } else {
    // A lone second button is always drawn highlighted while the row is selected.
    const bool highlighted = selected && (m_bPressed || !m_bFirstButton);
    button(x + (width - iw) / 2, m_bFirstButton ? first : u"办理包月", highlighted);
  }
  return height;
}

int CChoiceItem::Draw(int x, int y, COrvoGfxEngine* engine, int width) { return DrawRow(x, y, engine, width, 0); }
int CChoiceItem::DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) {
  return DrawRow(x, y, engine, width, 1);
}

// Works out which button the point hits. A miss returns EResult_Handled, which ends the tap here;
// a hit returns 0 so that the list can activate the row with m_nChosen already set.
int CChoiceItem::OnPen(int action, int x, int y) {
  if (!m_bShowButtons || !m_pHiImage) return EResult_Handled;
  const int iw = ImageW(m_pHiImage), ih = ImageH(m_pHiImage);
  const int margin = UiMetrics().m_nLen10b;
  const int bx = m_nButtonsX, by = m_nButtonsY;
  // The touch area is larger than the picture by the margin on all sides, edges included. A
  // picture 60 wide at 40 with margin 5 accepts x from 35 to 105. Where two enlarged areas
  // overlap, the first button wins because it is tested first.
  auto hits = [&](int left) {
    return x >= left - margin && x <= left + iw + margin && y >= by - margin && y <= by + ih + margin;
  };
  if (m_bFirstButton && m_bSecondButton) {
    const int gap = (m_nWrapWidth - 2 * iw) / 3;
    if (hits(bx + gap)) m_nChosen = 0;
    else if (hits(bx + 2 * gap + iw)) m_nChosen = 1;
    else {
      m_nChosen = -1;
      return EResult_Handled;
    }
  } else {
    // Sliding off a lone button also drops its pressed state, so the next draw no longer
    // highlights it on that account.
    if (!hits(bx + (m_nWrapWidth - iw) / 2)) {
      m_bPressed = 0;
      m_nChosen = -1;
      return EResult_Handled;
    }
    // Actions other than down and up leave the flag alone, which keeps the highlight while the pen
    // moves within the button.
    if (action == EPenAction_Down) m_bPressed = 1;
    else if (action == EPenAction_Up) m_bPressed = 0;
    m_nChosen = 0;
  }
  // Written before the list activates the row, so the activation handler can read the choice from
  // the record. A lone button reports 0 whichever of the two it is. A miss returns earlier and
  // leaves the previous value in the record.
  if (m_pRecord) m_pRecord->pressedButton = m_nChosen;
  // The list goes on with its own tap handling.
  return 0;
}

// ---- CBadgeTextItem ---------------------------------------------------------------------------------

CBadgeTextItem::CBadgeTextItem(CAppFrame* frame, COrvoFont* font, IListItemOwner* owner, int rowHeight)
    : m_pFrame(frame), m_pOwner(owner), m_pLine(frame ? frame->LoadImage(u"\\userspace\\line.png") : nullptr),
      m_pBadge(nullptr), m_pIcon(nullptr), m_pTextLabel(MakeRowLabel(frame, nullptr, font)), m_pLinkLabel(nullptr),
      m_pMoreButton(nullptr), m_bSelectable(0), m_bMoreReserve(0),
      m_nRowHeight(rowHeight ? rowHeight : UiFontHeight(font)), m_pFont(font), m_nTextInset(UiMetrics().m_nLen8a),
      m_nRightSpacing(UiMetrics().m_nLen8a), m_nTopSpacing(0), m_nBottomSpacing(0), m_nPenX(0), m_nPenY(0),
      m_bFreeBadgeReserve(0), m_nMoreX(0), m_nBadgeX(0), m_bPenSeen(0) {
  // Draw places the labels at screen positions, so hit tests against them need the pen in screen
  // coordinates too.
  m_bAbsolutePen = 1;
}

CBadgeTextItem::~CBadgeTextItem() {
  delete m_pTextLabel;
  delete m_pLinkLabel;
  delete m_pMoreButton;
}

// Sets which parts the row has; Layout must run afterwards, since the text width depends on the
// link, badge and more button. Parts that already exist are reused, and those no longer wanted are
// deleted. The line image is loaded in the constructor alone, so once dropped here it does not
// return.
void CBadgeTextItem::SetContent(const char16_t* text, int badgeType, int withLink, int selectable, int withLine,
                                int withMore, int moreReserve) {
  if (m_pTextLabel) m_pTextLabel->SetText(text ? text : u"");
  COrvoImage* badge = LoadBadge(m_pFrame, badgeType);
  if (withLink) {
    m_pBadge = badge;
  } else {
    // Without a link the badge sits in the text label, after the text.
    m_pBadge = nullptr;
    if (m_pTextLabel) m_pTextLabel->SetIconImage(badge, 0);
  }
  if (!withLine) m_pLine = nullptr;
  m_bSelectable = selectable;
  m_bMoreReserve = moreReserve;
  if (withLink) {
    if (!m_pLinkLabel) {
      m_pLinkLabel = CreateTextLabel(m_pFrame, nullptr, 0, 0, 0, 0, u"[下载]", nullptr, u"\\selected.png",
                                     UiMetrics().m_nFontNormal, 0, EAnchor_Left | EAnchor_VCenter, 1);
    }
    if (m_pLinkLabel) m_pLinkLabel->SetCanFocus(1);
  } else {
    delete m_pLinkLabel;
    m_pLinkLabel = nullptr;
  }
  if (withMore) {
    if (!m_pMoreButton) m_pMoreButton = MakeMoreButton(m_pFrame, nullptr);
    if (m_pMoreButton) m_pMoreButton->SetCanFocus(1);
  } else {
    delete m_pMoreButton;
    m_pMoreButton = nullptr;
  }
}

// A given image wins over the path; with neither, the icon is removed. Layout must follow, because
// the icon can raise the row height and changes the text alignment.
void CBadgeTextItem::SetIcon(COrvoImage* image, const char16_t* path) {
  if (image) m_pIcon = image;
  else if (path && m_pFrame) m_pIcon = m_pFrame->LoadImage(path);
  else m_pIcon = nullptr;
}

// The second argument is ignored. The row height is set afresh, for example 4 + 20 + 6 = 30, which
// discards growth from an earlier Layout; the next Layout applies it again.
void CBadgeTextItem::SetMetrics(int textInset, int, int topSpacing, int bottomSpacing) {
  m_nTextInset = textInset;
  m_nTopSpacing = topSpacing;
  m_nBottomSpacing = bottomSpacing;
  m_nRowHeight = topSpacing + UiFontHeight(m_pFont) + bottomSpacing;
}

// Subtracts the fixed parts from the width and gives the rest to the text. With width 240, a badge
// of 20, a more button of 30, no link and right spacing 8: b is 22, m is 32, the text gets 240 -
// 22 - 32 - 8 = 178, and the button starts at 208.
void CBadgeTextItem::Layout(int width, int reserveMore) {
  COrvoImage* more = m_pFrame ? m_pFrame->LoadImage(u"\\Control\\more.png") : nullptr;
  // The height only grows in this method, so laying out again with another width keeps it stable.
  if (m_bMoreReserve && ImageH(more) > m_nRowHeight) m_nRowHeight = ImageH(more);
  if (ImageH(m_pIcon) > m_nRowHeight) m_nRowHeight = ImageH(m_pIcon);
  const int t = m_pLinkLabel ? UiTextWidth(m_pFont, u"[下载]") + 2 : 0;
  int m = 0;
  if (m_pMoreButton) m = m_pMoreButton->GetWidth() + 2;
  else if (reserveMore) m = ImageW(more) + 2;
  int b = 0;
  if (m_pBadge) b = ImageW(m_pBadge) + 2;
  else if (m_bFreeBadgeReserve && m_pFrame) b = ImageW(m_pFrame->LoadImage(BadgeImagePath(EBadge_Free))) + 2;
  if (m_pTextLabel) {
    int w = width - b - m - t;
    // The spacing separates the text from what follows it, so a row with nothing to the right uses
    // the full width.
    if (t || m || b) w -= m_nRightSpacing;
    m_pTextLabel->SetLeftMargin(m_nTextInset);
    m_pTextLabel->SetAlignment(m_pIcon ? (EAnchor_HCenter | EAnchor_VCenter) : (EAnchor_Left | EAnchor_VCenter));
    m_pTextLabel->SetPosition(0, 0);
    // Sizes are held at 1 or more, since the fixed parts can exceed a narrow width and make w
    // negative.
    m_pTextLabel->SetSize(w > 1 ? w : 1, m_nRowHeight > 0 ? m_nRowHeight : 1);
    m_pTextLabel->Refresh(1);
    m_pTextLabel->SetCanFocus(m_bSelectable);
  }
  if (m_pLinkLabel) {
    m_pLinkLabel->SetText(u"[下载]");
    m_pLinkLabel->SetAlignment(EAnchor_Left | EAnchor_VCenter);
    // This position is relative to the row and matters for the chain of widths; Draw moves all
    // parts to screen positions.
    m_pLinkLabel->SetPosition(m_pTextLabel ? m_pTextLabel->GetRight() + 2 : 0, 0);
    m_pLinkLabel->SetSize(t > 1 ? t : 1, m_nRowHeight > 0 ? m_nRowHeight : 1);
    m_pLinkLabel->Refresh(1);
    // Overrides the focus setting made in SetContent, so the link follows the row's selectable
    // flag.
    m_pLinkLabel->SetCanFocus(m_bSelectable);
  }
  m_nMoreX = width - m;
  if (m_pMoreButton) m_pMoreButton->SetPosition(m_nMoreX, 0);
}

// Places the parts from left to right, each one 2 pixels after the right edge of the one before,
// except the more button, which uses the fixed column from Layout. The positions set here are the
// ones later pen hits are tested against.
int CBadgeTextItem::Draw(int x, int y, COrvoGfxEngine* engine, int width) {
  if (m_pIcon) DrawImage(engine, x + (width - ImageW(m_pIcon)) / 2, y, m_pIcon);
  int right = x;
  if (m_pTextLabel) {
    // Centres the label on the icon vertically. A label taller than the icon gets a negative
    // offset: icon 30 and label 40 give y - 5.
    m_pTextLabel->SetPosition(x, m_pIcon ? y + (ImageH(m_pIcon) - m_pTextLabel->GetHeight()) / 2 : y);
    m_pTextLabel->Paint();
    right = m_pTextLabel->GetRight();
  }
  if (m_pLinkLabel) {
    m_pLinkLabel->SetPosition(right + 2, m_pTextLabel ? m_pTextLabel->GetTop() : y);
    m_pLinkLabel->Paint();
    right = m_pLinkLabel->GetRight();
  }
  if (m_pBadge) {
    m_nBadgeX = right + 2;
    DrawImage(engine, m_nBadgeX, y + (m_nRowHeight - ImageH(m_pBadge)) / 2, m_pBadge);
  }
  if (m_pMoreButton) {
    m_pMoreButton->SetPosition(x + m_nMoreX, y - 2);
    m_pMoreButton->Paint();
  }
  // The line starts right below the returned height, so it is not part of it.
  if (m_pLine) DrawImage(engine, x, y + m_nRowHeight, m_pLine);
  return m_nRowHeight;
}

// Turning focus on affects the part under the last pen position. Before the first pen event the
// stored point is just 0,0, so the call does nothing and a row reached by keys highlights no part.
// Turning it on does not clear other parts; callers clear first.
void CBadgeTextItem::FocusParts(int flag) {
  if (flag && !m_bPenSeen) return;
  if (flag) {
    if (m_pTextLabel && Contains(m_pTextLabel, m_nPenX, m_nPenY)) m_pTextLabel->SetFocus(1);
    if (m_pLinkLabel && Contains(m_pLinkLabel, m_nPenX, m_nPenY)) m_pLinkLabel->SetFocus(1);
    if (m_pMoreButton && Contains(m_pMoreButton, m_nPenX, m_nPenY)) m_pMoreButton->SetFocus(1);
    return;
  }
  if (m_pTextLabel) m_pTextLabel->SetFocus(0);
  if (m_pLinkLabel) m_pLinkLabel->SetFocus(0);
  if (m_pMoreButton) m_pMoreButton->SetFocus(0);
}

void CBadgeTextItem::SetSelected(int flag, int) { FocusParts(flag); }

// Stores the point even for a row with tag 0, because SetSelected uses it to pick the part to
// highlight. Such a row reports no parts and leaves the tap to the list.
int CBadgeTextItem::OnPen(int action, int x, int y) {
  m_nPenX = x;
  m_nPenY = y;
  m_bPenSeen = 1;
  if (m_nTag == 0) return 0;
  // The array index is the part number given to the owner: 0 for the text, 1 for the link.
  CTextLabel* labels[2] = {m_pTextLabel, m_pLinkLabel};
  for (int part = 0; part < 2; ++part) {
    CTextLabel* label = labels[part];
    if (!label || !Contains(label, x, y)) continue;
    FocusParts(0);
    label->SetFocus(1);
    if (action == EPenAction_Up) {
      FocusParts(0);
      // The owner may rebuild the list: nothing of the row is used afterwards.
      if (m_pOwner) m_pOwner->OnItemPart(m_pData, m_nTag, part);
    }
    return EResult_Handled;
  }
  // Reached when neither label was hit. The button judges the hit itself, and the label highlights
  // are cleared before the owner is called, since the row may be gone afterwards.
  if (m_pMoreButton && m_pMoreButton->OnPen(action, x, y) == EResult_Handled) {
    if (m_pTextLabel) m_pTextLabel->SetFocus(0);
    if (m_pLinkLabel) m_pLinkLabel->SetFocus(0);
    if (action == EPenAction_Up && m_pOwner) m_pOwner->OnItemPart(m_pData, m_nTag, EItemPart_More);
    return EResult_Handled;
  }
  return 0;
}

// ---- CBadgeBookItem ---------------------------------------------------------------------------------

CBadgeBookItem::CBadgeBookItem(CAppFrame* frame, COrvoFont* font, const char16_t* firstText, IListItemOwner* owner,
                               int selectable, int rowHeight, int badgeAsIcon, int badgeType, int withMore,
                               const char16_t* moreElement)
    : m_pFrame(frame), m_pOwner(owner), m_pLine(frame ? frame->LoadImage(u"\\userspace\\line.png") : nullptr),
      m_pBadge(nullptr), m_pIcon(nullptr), m_labels(5), m_nRowHeight(rowHeight ? rowHeight : UiFontHeight(font)),
      m_pFont(font), m_nMoreWidth(0), m_pMoreButton(nullptr), m_nSpacing(UiMetrics().m_nLen8a),
      m_nSpacing2(UiMetrics().m_nLen8a), m_nMoreX(0), m_bShowLine(1), m_nPenX(0), m_nPenY(0), m_bPenSeen(0) {
  m_bAbsolutePen = 1;
  COrvoImage* badge = LoadBadge(frame, badgeType);
  // The first text becomes slot 0. SetWidth needs at least one more label from AddLine before it
  // lays anything out.
  CTextLabel* first = MakeLabel(firstText, selectable);
  if (badgeAsIcon) {
    if (first) first->SetIconImage(badge, 0);
  } else {
    // Kept apart from the labels, this badge is drawn after the last one, and SetWidth reserves
    // its room.
    m_pBadge = badge;
  }
  if (withMore) {
    COrvoImage* more = frame ? frame->LoadImage(u"\\Control\\more.png") : nullptr;
    if (ImageH(more) > m_nRowHeight) m_nRowHeight = ImageH(more);
    m_pMoreButton = MakeMoreButton(frame, moreElement);
    if (m_pMoreButton) {
      m_pMoreButton->SetCanFocus(1);
      // Stays 0 if the button could not be created, and SetWidth then reserves neither its width
      // nor its gap.
      m_nMoreWidth = m_pMoreButton->GetWidth();
    }
  }
}

// The array holds plain pointers: each slot owns its label, and the row owns the slots. The label
// has to go before the slot that points to it.
CBadgeBookItem::~CBadgeBookItem() {
  for (int i = 0; i < m_labels.m_nCount; ++i) {
    tagLabelSlot* s = Slot(i);
    if (s) delete s->label;
    delete s;
  }
  m_labels.RemoveAll();
  delete m_pMoreButton;
}

// An index out of range gives null, so SetWidth can ask for a third label without checking the
// count.
CBadgeBookItem::tagLabelSlot* CBadgeBookItem::Slot(int i) const {
  return (i >= 0 && i < m_labels.m_nCount) ? static_cast<tagLabelSlot*>(m_labels.m_ppData[i]) : nullptr;
}

CTextLabel* CBadgeBookItem::GetLabel(int i) const {
  tagLabelSlot* s = Slot(i);
  return s ? s->label : nullptr;
}

int CBadgeBookItem::GetLabelX(int i) const {
  tagLabelSlot* s = Slot(i);
  return s ? s->x : 0;
}

// Creates a label and its slot together. If the slot or the array entry fails, both are deleted,
// so no label exists outside the array. The selectable flag lives in the label's CanFocus, where
// IsSelectable, SetSelected and OnPen read it back.
CTextLabel* CBadgeBookItem::MakeLabel(const char16_t* text, int selectable) {
  CTextLabel* label = MakeRowLabel(m_pFrame, text, m_pFont);
  if (!label) return nullptr;
  label->SetCanFocus(selectable);
  tagLabelSlot* slot = new (std::nothrow) tagLabelSlot{label, 0, 0};
  if (!slot || !m_labels.Add(slot)) {
    delete slot;
    delete label;
    return nullptr;
  }
  return label;
}

// Adds a further column beside the first text, not a line below it. SetWidth places columns 0 to
// 2.
void CBadgeBookItem::AddLine(const char16_t* text, int selectable) { MakeLabel(text, selectable); }

// The more button makes the row selectable even if none of its labels is.
int CBadgeBookItem::IsSelectable() {
  if (m_pMoreButton) return 1;
  for (int i = 0; i < m_labels.m_nCount; ++i)
    if (GetLabel(i) && GetLabel(i)->CanFocus()) return 1;
  return 0;
}

// The first and third columns get their text widths and the second takes the rest. With 235
// available, w0 58, third 40, gaps of 2, more button 30 with gap 3 and no badge, w1 is 100: the
// columns start at 0, 60 and 162, and the button at 205, ending at 235. Below two labels nothing
// is placed and 0 is returned.
int CBadgeBookItem::SetWidth(int width) {
  const tagScreenMetrics& m = UiMetrics();
  if (m_labels.m_nCount < 2) return 0;
  const int avail = width - m.m_nLen5a;
  if (ImageH(m_pIcon) > m_nRowHeight) m_nRowHeight = ImageH(m_pIcon);
  const int badgeGap = m_pBadge ? 2 : 0;
  const int b = m_pBadge ? ImageW(m_pBadge) + badgeGap : 0;
  const int moreGap = m_nMoreWidth ? m.m_nLen3a : 0;
  const int g = m.m_nLen2e;
  CTextLabel* first = GetLabel(0);
  CTextLabel* third = GetLabel(2);
  // Includes the left margin given to the first label further down; without it the text would be
  // cut by that amount.
  const int w0 = UiTextWidth(m_pFont, first ? first->GetText() : nullptr) + m_nSpacing;
  const int thirdGap = third ? g : 0;
  const int w2 = third ? UiTextWidth(m_pFont, third->GetText()) : 0;
  const int w1 = avail - m_nMoreWidth - thirdGap - w2 - w0 - g - moreGap - b;
  const int h = m_nRowHeight > 0 ? m_nRowHeight : 1;
  auto place = [&](int i, int x, int w, int align) {
    tagLabelSlot* s = Slot(i);
    if (!s || !s->label) return;
    s->x = x;
    s->y = 0;
    s->label->SetAlignment(align);
    s->label->SetPosition(x, 0);
    s->label->SetSize(w > 1 ? w : 1, h);
    s->label->Refresh(1);
  };
  if (first) first->SetLeftMargin(m_nSpacing);
  place(0, 0, w0, m_pIcon ? (EAnchor_HCenter | EAnchor_VCenter) : (EAnchor_Left | EAnchor_VCenter));
  place(1, w0 + g, w1 - badgeGap, EAnchor_Left | EAnchor_VCenter);
  // Repeats the minimum width of 1 that place applies, so the third column starts after the real
  // edge of the second when space runs out.
  int lastRight = w0 + g + (w1 - badgeGap > 1 ? w1 - badgeGap : 1);
  if (third) {
    place(2, lastRight + g, w2, EAnchor_Left | EAnchor_VCenter);
    lastRight = Slot(2)->x + third->GetWidth();
  }
  // The badge is drawn right after the last label: the more button follows the badge, not the label.
  m_nMoreX = lastRight + b + moreGap;
  return m_nRowHeight;
}

// Moves the labels from their row offsets to screen positions, which OnPen relies on. SetWidth
// must have run before, as it supplies the offsets and m_nMoreX.
int CBadgeBookItem::Draw(int x, int y, COrvoGfxEngine* engine, int width) {
  int labelY = y;
  if (m_pIcon) {
    DrawImage(engine, x + (width - ImageW(m_pIcon)) / 2, y, m_pIcon);
    labelY = y + (ImageH(m_pIcon) - m_nRowHeight) / 2;
  }
  int lastRight = x;
  for (int i = 0; i < m_labels.m_nCount; ++i) {
    tagLabelSlot* s = Slot(i);
    if (!s || !s->label) continue;
    s->label->SetPosition(x + s->x, labelY + s->y);
    s->label->Paint();
    // After the loop this is the edge of the last label in the array; the badge goes 2 pixels
    // behind it, matching badgeGap in SetWidth.
    lastRight = s->label->GetRight();
  }
  if (m_pBadge) DrawImage(engine, lastRight + 2, y + (m_nRowHeight - ImageH(m_pBadge)) / 2, m_pBadge);
  if (m_pMoreButton) {
    m_pMoreButton->SetPosition(x + m_nMoreX, y + (m_nRowHeight - m_pMoreButton->GetHeight()) / 2);
    m_pMoreButton->Paint();
  }
  if (m_bShowLine && m_pLine) DrawImage(engine, x, y + m_nRowHeight, m_pLine);
  return m_nRowHeight;
}

void CBadgeBookItem::FocusLabels(int flag) {
  for (int i = 0; i < m_labels.m_nCount; ++i)
    if (CTextLabel* l = GetLabel(i)) l->SetFocus(flag);
}

// Highlights the focusable label under the last pen position. Without a pen event so far,
// selecting clears the highlights just as deselecting does.
void CBadgeBookItem::SetSelected(int flag, int) {
  if (!flag || !m_bPenSeen) {
    FocusLabels(0);
    if (m_pMoreButton) m_pMoreButton->SetFocus(0);
    return;
  }
  for (int i = 0; i < m_labels.m_nCount; ++i) {
    CTextLabel* l = GetLabel(i);
    if (l && l->CanFocus() && Contains(l, m_nPenX, m_nPenY)) {
      l->SetFocus(1);
      return;
    }
  }
}

// Stores the point first, so SetSelected can use it even when tag 0 ends the handling here. Labels
// are tested before the more button.
int CBadgeBookItem::OnPen(int action, int x, int y) {
  m_nPenX = x;
  m_nPenY = y;
  m_bPenSeen = 1;
  if (m_nTag == 0) return 0;
  CTextLabel* first = GetLabel(0);
  // If the first label cannot take focus, part numbers start at the second: a tap on label 1
  // reports 0 and on label 2 reports 1. With a focusable first label the numbers equal the
  // indexes.
  const int shift = (first && !first->CanFocus()) ? 1 : 0;
  for (int i = 0; i < m_labels.m_nCount; ++i) {
    CTextLabel* label = GetLabel(i);
    if (!label || !Contains(label, x, y)) continue;
    FocusLabels(0);
    if (m_pMoreButton) m_pMoreButton->SetFocus(0);
    label->SetFocus(1);
    if (action == EPenAction_Up) {
      FocusLabels(0);
      // The owner may rebuild the list: nothing of the row is used afterwards.
      if (m_pOwner) m_pOwner->OnItemPart(m_pData, m_nTag, i - shift);
    }
    return EResult_Handled;
  }
  if (m_pMoreButton && m_pMoreButton->OnPen(action, x, y) == EResult_Handled) {
    FocusLabels(0);
    if (action == EPenAction_Up && m_pOwner) m_pOwner->OnItemPart(m_pData, m_nTag, EItemPart_More);
    return EResult_Handled;
  }
  return 0;
}
