// The row classes of the block types: text lists, catalogue texts with their buttons, grids and
// tagged lists, picture-and-text and recommendation rows, the search row, the cover shelf, the
// picture list and the welcome block of the home catalogue.
#include <algorithm>
#include <new>

#include "pages/catalog/blocks/block_row.h"
#include "pages/catalog/blocks/block_widgets.h"
#include "portal/catalog_replies.h"
#include "portal/chapter_replies.h"
#include "portal/signon_replies.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Widens char by char, so it is right just for 7-bit text; the callers here pass it digits and a
// decimal point from snprintf.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The match is exact and case-sensitive: a missing parameter, "1" or "True" all count as false.
bool IsTrue(const char16_t* v) { return v && std::u16string(v) == u"true"; }

// A picture that did not load counts as size 0, which lets the layout sums below run without null
// checks.
int Width(COrvoImage* i) { return i ? i->Width() : 0; }
int Height(COrvoImage* i) { return i ? i->Height() : 0; }

}  // namespace

// ----- Text list (18) -------------------------------------------------------------------------

void CTextListBlock::Layout(int x, int y, int width, int, int withTopMargin) {
  // Layout builds its controls anew on every call, so those of the previous call have to go first.
  ClearControls();
  const tagBlockMetrics& m = BlockMetrics();
  m_nX = x;
  m_nY = y;
  m_nWidth = width;
  m_x0 = x + m.leftMargin;
  m_w = width - m.leftMargin - m.rightMargin;
  // cy is the running y of the row. Every step moves it down by what it used, and the height is cy
  // - y at the end, top margin included.
  int cy = withTopMargin ? y + m.topMargin : y;
  TitleBar(&cy, 0);
  FillActionData();
  // Keeps the y where the rows begin; MoreButton needs it together with the y where they end.
  int rowsTop = cy;
  if (const char16_t* content = BlockParam(u"content")) {
    if (CBlockWidget* l = MakeMultiLabel(m_x0, cy, m_w, content, 0)) {
      cy += l->GetHeight() + m.lineGap;
      AddControl(ECtl_Text, l);
    }
  }
  ItemRows(&cy, u"catalogName", nullptr, nullptr);
  MoreButton(&cy, rowsTop);
  BottomMargin(&cy);
  m_nHeight = cy - y;
}

// ----- Catalogue text (12, 21) ----------------------------------------------------------------

void CCatalogTextBlock::Layout(int x, int y, int width, int, int withTopMargin) {
  ClearControls();
  const tagBlockMetrics& m = BlockMetrics();
  m_nX = x;
  m_nY = y;
  m_nWidth = width;
  m_x0 = x + m.leftMargin;
  m_w = width - m.leftMargin - m.rightMargin;
  int cy = withTopMargin ? y + m.topMargin : y;
  // The buttons are collected first and placed later, because their spacing depends on how many
  // there are and how wide they are together.
  CBlockWidget* buttons[2] = {nullptr, nullptr};
  int kinds[2] = {0, 0};
  int n = 0;
  // This type has neither a title bar nor a "more" button; the other type served here gets both.
  if (m_nType == EBlock_UpdateText) {
    FillActionData();
    if (const char16_t* content = BlockParam(u"content")) {
      if (CBlockWidget* l = MakeMultiLabel(m_x0, cy, m_w, content, 0)) {
        cy += l->GetHeight() + m.lineGap;
        AddControl(ECtl_Text, l);
      }
    }
    if (IsTrue(BlockParam(u"showUpdate"))) {
      buttons[n] = MakeCaptionButton(u"预订更新");
      kinds[n++] = ECtl_BookUpdate;
    }
  } else {
    TitleBar(&cy, 0);
    FillActionData();
    // Written after FillActionData so that the block's own catalogId is the target that stays in
    // the action data.
    if (const char16_t* id = BlockParam(u"catalogId")) {
      m_data.targetId = id;
      m_data.hasTargetId = true;
    }
    if (const char16_t* content = BlockParam(u"content")) {
      // The text is narrowed by MoreWidth() to keep clear of the room for the "more" button.
      if (CBlockWidget* l = MakeMultiLabel(m_x0, cy, m_w - MoreWidth(), content, 0)) {
        cy += l->GetHeight() + m.lineGap;
        AddControl(ECtl_Text, l);
      }
    }
    int order = 0;
    if (IsTrue(BlockParam(u"showOrder"))) {
      order = 1;
      // The owner is asked with event 2 whether the order button may show. order goes in as 1, so
      // the button appears when there is no sink or the sink leaves the value alone; writing 0
      // hides it.
      if (m_pSink) m_pSink->OnBlockEvent(this, &m_data, 2, nullptr, &order);
    }
    if (order) {
      buttons[n] = MakeCaptionButton(u"我要办理");
      kinds[n++] = ECtl_Order;
    }
    if (IsTrue(BlockParam(u"showMore"))) {
      buttons[n] = MakeCaptionButton(u"查看全部");
      kinds[n++] = ECtl_ViewAll;
    }
  }
  int rowsTop = cy;
  // Buttons spread evenly over the width.
  int total = 0, bh = 0;
  // A button that could not be made adds no width here but still counts in n, so its place in the
  // row stays empty and the others keep their slots.
  for (int i = 0; i < n; ++i)
    if (buttons[i]) {
      total += buttons[i]->GetWidth();
      bh = std::max(bh, buttons[i]->GetHeight());
    }
  if (n > 0) {
    // b is the average width, and the free space is split into n + 1 gaps. With m_w 220 and
    // buttons of 60 and 80: b = 70, gap = (220 - 140) / 3 = 26, so they start at 26 and at 26 + 96
    // = 122.
    int b = n ? total / n : 0;
    int gap = (m_w - n * b) / (n + 1);
    for (int i = 0; i < n; ++i) {
      if (!buttons[i]) continue;
      buttons[i]->SetPosition(m_x0 + gap + i * (b + gap), cy);
      AddControl(kinds[i], buttons[i]);
    }
    cy += bh;
  }
  if (m_nType == EBlock_CatalogText) MoreButton(&cy, rowsTop);
  BottomMargin(&cy);
  m_nHeight = cy - y;
}

// ----- Grids and tagged lists (9, 10, 15, 16, 19) and picture-and-text rows (3) ---------------

CCatalogGridBlock::CCatalogGridBlock(CAppFrame* frame, tagBlockInfo* block, int type, COrvoFont* fontA,
                                     COrvoFont* fontB, IBlockEventSink* sink, int columns)
    : CBookListBlock(frame, block, type, fontA, fontB, sink), m_nColumns(columns > 0 ? columns : 2) {}

// Fills the grid row by row, left to right. An item without the name parameter leaves its cell
// empty; later items don't move up.
void CCatalogGridBlock::Grid(int* y, const char16_t* nameKey, int kind) {
  const tagBlockMetrics& m = BlockMetrics();
  int c = m_nColumns;
  int w = m_w - MoreWidth();
  int column = (w - m.columnGap * (c + 1)) / c;
  int count = ItemCount();
  // Rounds up so that a last, partly filled row counts: 7 items in 3 columns give (7 + 2) / 3 = 3
  // rows, and no items give 0. The constructor replaces a column count below 1 by 2, so the
  // division cannot be by zero.
  int rows = (count + c - 1) / c;
  for (int r = 0; r < rows; ++r) {
    for (int j = 0; j < c; ++j) {
      tagBlockContent* item = Item(r * c + j);
      if (!item) continue;
      const char16_t* name = ItemParam(item, nameKey);
      if (!name) continue;
      CBlockWidget* l =
          MakeLabel(m_x0 + m.columnGap + j * column, *y, column, m_nRowHeight, name, 1, CBlockWidget::EAlign_Centre);
      if (kind == ECtl_CatalogLink) {
        const char16_t* id = ItemParam(item, u"catalogID");
        // The parameter occurs under two spellings; the second is tried when the first is missing.
        // The author id below is handled the same way.
        if (!id) id = ItemParam(item, u"catalogId");
        // The payload order is id, type, name. The words are plain pointers, so the strings behind
        // them must live as long as the control.
        AddControl(kind, l, id, ItemParam(item, u"catalogType"), ItemParam(item, u"catalogName"));
      } else {
        const char16_t* id = ItemParam(item, u"authorId");
        if (!id) id = ItemParam(item, u"authorID");
        AddControl(kind, l, id);
      }
    }
    *y += m_nRowHeight + m.lineGap;
  }
}

// Makes one line per item: a bracketed tag that is a link of its own, then the item's name in the
// width that is left, up to the room kept for the "more" button.
void CCatalogGridBlock::TaggedList(int* y, const char16_t* tagKey, int shortTag, int tagKind,
                                   const char16_t* nameKey, const char16_t* suffixKey, const char16_t* iconKey) {
  const tagBlockMetrics& m = BlockMetrics();
  int right = m_x0 + m_w - MoreWidth();
  for (int i = 0; i < ItemCount(); ++i) {
    tagBlockContent* item = Item(i);
    int x = m_x0;
    if (const char16_t* tagValue = ItemParam(item, tagKey)) {
      std::u16string v = tagValue;
      // With shortTag set, a value longer than two characters is cut to its first two, so
      // "History" becomes "[Hi]"; a value of one or two stays whole.
      std::u16string tag = u"[" + ((shortTag && v.size() > 2) ? FirstChars(v, 2) : v) + u"]";
      // Measured with the brackets in place, plus one gap, because x moves on by this same width
      // to where the name starts.
      int tw = UiTextWidth(m_pFontA, tag.c_str()) + m.gap;
      CBlockWidget* l = MakeLabel(x, *y, tw, m_nRowHeight, tag, 1, CBlockWidget::EAlign_Centre);
      if (tagKind == ECtl_CatalogLink) {
        const char16_t* id = ItemParam(item, u"catalogID");
        if (!id) id = ItemParam(item, u"catalogId");
        AddControl(tagKind, l, id, ItemParam(item, u"catalogType"), ItemParam(item, u"catalogName"));
      } else {
        AddControl(tagKind, l, ItemParam(item, u"authorId"));
      }
      // Without a tag x stays at the left edge and the name gets the full line.
      x += tw;
    }
    bool hasName = false;
    std::u16string text = ItemText(i, item, nameKey, suffixKey, &hasName);
    // A tag as wide as the line leaves no room, and then the name is left out. The line keeps its
    // height in either case, so the items below don't shift.
    if (hasName && right > x) {
      CBlockWidget* l = MakeLabel(x, *y, right - x, m_nRowHeight, text, 1, CBlockWidget::EAlign_Left);
      if (l) l->SetIcon(BadgeFor(item, iconKey));
      AddControl(ECtl_ContentLink, l, item->contentID);
    }
    *y += m_nRowHeight + m.lineGap;
  }
}

void CCatalogGridBlock::Layout(int x, int y, int width, int, int withTopMargin) {
  ClearControls();
  const tagBlockMetrics& m = BlockMetrics();
  m_nX = x;
  m_nY = y;
  m_nWidth = width;
  m_x0 = x + m.leftMargin;
  m_w = width - m.leftMargin - m.rightMargin;
  int cy = withTopMargin ? y + m.topMargin : y;
  TitleBar(&cy, 0);
  FillActionData();
  int rowsTop = cy;
  // The two grid types and the author list are named; any other type given to this class gets the
  // catalogue-tagged list.
  switch (m_nType) {
    case EBlock_CatalogGrid: Grid(&cy, u"catalogName", ECtl_CatalogLink); break;
    case EBlock_AuthorGrid: Grid(&cy, u"authorName", ECtl_IdLink); break;
    case EBlock_AuthorTagged: TaggedList(&cy, u"authorName", 0, ECtl_IdLink, u"name", nullptr, nullptr); break;
    default: TaggedList(&cy, u"catalogName", 0, ECtl_CatalogLink, u"name", nullptr, nullptr); break;
  }
  MoreButton(&cy, rowsTop);
  BottomMargin(&cy);
  m_nHeight = cy - y;
}

void CPictureTextBlock::Layout(int x, int y, int width, int, int withTopMargin) {
  ClearControls();
  const tagBlockMetrics& m = BlockMetrics();
  m_nX = x;
  m_nY = y;
  m_nWidth = width;
  m_x0 = x + m.leftMargin;
  m_w = width - m.leftMargin - m.rightMargin;
  int cy = withTopMargin ? y + m.topMargin : y;
  TitleBar(&cy, 1);
  FillActionData();
  int rowsTop = cy;
  // Differs from the plain tagged lists in three ways: tags are cut to two characters, the
  // "recommend" parameter is passed as the name's suffix, and "image" selects the badge.
  TaggedList(&cy, u"catalogName", 1, ECtl_CatalogLink, u"name", u"recommend", u"image");
  MoreButton(&cy, rowsTop);
  // No BottomMargin call here, unlike the grids, so the height ends right after the rows and the
  // "more" button.
  m_nHeight = cy - y;
}

// ----- Recommendation rows (2, 11) ------------------------------------------------------------

void CRecommendBlock::Layout(int x, int y, int width, int, int withTopMargin) {
  ClearControls();
  const tagBlockMetrics& m = BlockMetrics();
  m_nX = x;
  m_nY = y;
  m_nWidth = width;
  m_x0 = x + m.leftMargin;
  m_w = width - m.leftMargin - m.rightMargin;
  int cy = withTopMargin ? y + m.topMargin : y;
  TitleBar(&cy, 1);
  FillActionData();
  int rowsTop = cy;
  ItemRows(&cy, u"name", u"recommend", u"image");
  MoreButton(&cy, rowsTop);
  m_nHeight = cy - y;
}

// ----- Search row (6) -------------------------------------------------------------------------

CSearchBlock::CSearchBlock(CAppFrame* frame, tagBlockInfo* block, int type, COrvoFont* fontA, COrvoFont* fontB,
                           IBlockEventSink* sink)
    : CBookListBlock(frame, block, type, fontA, fontB, sink), m_pPicture(nullptr), m_pButton1(nullptr),
      m_pButton2(nullptr), m_pField(nullptr) {
  // Without a frame the pictures stay null, count as size 0, and the button and field sizes then
  // come from the fonts alone.
  if (frame) {
    m_pPicture = frame->LoadImage(u"\\liveshop\\08.png");
    m_pButton1 = frame->LoadImage(u"\\control\\button_1.png");
    m_pButton2 = frame->LoadImage(u"\\control\\button_2.png");
  }
}

void CSearchBlock::Layout(int x, int y, int width, int, int) {
  ClearControls();
  // The field widget belongs to the controls just cleared. The pointer must go with it, or
  // SetSearchText would write to a widget that is no longer there.
  m_pField = nullptr;
  const tagBlockMetrics& m = BlockMetrics();
  m_nX = x;
  m_nY = y;
  m_nWidth = width;
  m_x0 = x + m.leftMargin;
  m_w = width - m.leftMargin - m.rightMargin;
  FillActionData();
  // The button takes the larger of its picture and its caption with a gap on both sides: picture
  // 40, caption 30 and gap 4 give max(40, 38) = 40.
  int bw = std::max(Width(m_pButton1), UiTextWidth(m_pFontB, u"搜索") + 2 * m.gap);
  int bh = std::max(Height(m_pButton1), UiFontHeight(m_pFontB) + m.gap);
  // One height serves the whole row: the tallest of the background picture, the button, and a line
  // of text with a gap above and below.
  int h = std::max(std::max(Height(m_pPicture), bh), UiFontHeight(m_pFontA) + 2 * m.gap);
  int c = m_w - m.gap - bw;
  int cy = y + m.topMargin;
  COrvoImage* picture = m_pPicture;
  if (picture && m_pFrame && bw != picture->Width()) {
    COrvoImage* variant = m_pFrame->GetImageVariant(picture, 16, c, h);
    // When no variant can be had, the picture as loaded stays in use.
    if (variant) picture = variant;
  }
  AddControl(ECtl_Decoration, MakeImage(m_x0, cy, c, h, picture));
  CBlockWidget* field = new (std::nothrow) CBlockWidget(m_pFrame, CBlockWidget::EStyle_Input);
  if (field) {
    field->SetSize(c, h);
    field->SetPosition(m_x0, cy);
    field->SetFont(m_pFontA);
    field->SetHint(u"请输入关键字");
    // Every layout makes a new field, so the text kept in m_search is what carries the keyword
    // over.
    field->SetText(m_search);
    // Remembered once AddControl has accepted the widget, so m_pField refers to a control of this
    // row or is null.
    if (AddControl(ECtl_SearchField, field)) m_pField = field;
  }
  if (CBlockWidget* b = new (std::nothrow) CBlockWidget(m_pFrame, CBlockWidget::EStyle_Button)) {
    b->SetButtonImages(m_pButton1, m_pButton2);
    b->SetFont(m_pFontB);
    b->SetText(u"搜索");
    b->SetSize(bw, bh);
    // Centres the lower of the two against the row: h 40 and bh 30 put the button 5 pixels down.
    b->SetPosition(m_x0 + c + m.gap, cy + (h - bh) / 2);
    AddControl(ECtl_SearchButton, b);
  }
  // The margin counts above and below. This row ignores the caller's top-margin flag and starts at
  // y + topMargin in every case.
  m_nHeight = m.topMargin + h + m.topMargin;
}

// The text is stored even before the first layout, which then picks it up. The edit box, where one
// exists, is set as well as the widget so that both show the same keyword.
void CSearchBlock::SetSearchText(const std::u16string& text) {
  m_search = text;
  if (m_pField) {
    m_pField->SetText(text);
    if (CEditBox* edit = m_pField->GetEditBox()) edit->SetText(text.c_str());
  }
}

// ----- Covers ---------------------------------------------------------------------------------

CBookCoverItem::CBookCoverItem(CAppFrame* frame, tagBlockInfo* block, int type, COrvoFont* fontA, COrvoFont* fontB,
                               IBlockEventSink* sink)
    : CBookListBlock(frame, block, type, fontA, fontB, sink), m_pPlaceholder(nullptr) {
  if (frame) m_pPlaceholder = frame->LoadImage(u"\\liveshop\\book.png");
}

CCoverShelfBlock::CCoverShelfBlock(CAppFrame* frame, tagBlockInfo* block, int type, COrvoFont* fontA,
                                   COrvoFont* fontB, IBlockEventSink* sink)
    : CBookCoverItem(frame, block, type, fontA, fontB, sink), m_pNameBg(nullptr), m_pArrowLeft(nullptr),
      m_pArrowRight(nullptr), m_pSelFrame(nullptr), m_nCurrent(0), m_apCovers{nullptr, nullptr, nullptr},
      m_pName(nullptr) {
  if (frame) {
    m_pNameBg = frame->LoadImage(u"\\liveshop\\bookNameBg.png");
    // The skin's arrow points to the left, as the navigation strips use it: its mirror is the right one.
    m_pArrowLeft = frame->LoadImage(u"\\realNew\\leftbutton.png");
    m_pArrowRight = frame->LoadImageEx(u"\\realNew\\leftbutton.png", 1, 0, 0);
    m_pSelFrame = frame->LoadImage(u"\\liveshop\\bookselbk.png");
  }
}

// Maps a place (0 left, 1 centre, 2 right) to an item index, or -1 for an empty place. With 5
// items and current 0 the places show items 4, 0 and 1.
int CCoverShelfBlock::CoverItem(int cover) const {
  int n = ItemCount();
  if (n <= 0) return -1;
  // The remainder keeps the index valid if the list has become shorter since the last turn.
  int cur = m_nCurrent % n;
  if (cover == 1) return cur;
  if (n == 1) return -1;
  // With two books the left place stays empty and the other one stands on the right.
  if (n == 2) return cover == 0 ? -1 : (cur + 1) % 2;
  // n is added before stepping back so that the value cannot go negative: (0 + 5 - 1) % 5 = 4.
  return cover == 0 ? (cur + n - 1) % n : (cur + 1) % n;
}

// Refills the existing widgets from m_nCurrent without a new layout. Layout, a turn of the shelf
// and the arrival of pictures all end here.
void CCoverShelfBlock::ShowCovers() {
  for (int k = 0; k < 3; ++k) {
    tagBlockControl* c = m_apCovers[k];
    if (!c) continue;
    auto* w = static_cast<CBlockWidget*>(c->widget);
    int index = CoverItem(k);
    tagBlockContent* item = index >= 0 ? Item(index) : nullptr;
    w->SetVisible(item ? 1 : 0);
    w->SetImage(item ? LogoImage(item, w->GetWidth(), w->GetHeight()) : nullptr, 0);
    // The centre cover and the name line carry the contentID of the current book. The side covers
    // turn the shelf instead, so their payload is left alone.
    if (k == 1) c->payload[0] = item ? item->contentID : nullptr;
  }
  if (m_pName) {
    tagBlockContent* item = Item(CoverItem(1));
    const char16_t* name = ItemParam(item, u"name");
    if (!name) name = ItemParam(item, u"contentName");
    static_cast<CBlockWidget*>(m_pName->widget)->SetText(name);
    m_pName->payload[0] = item ? item->contentID : nullptr;
  }
}

void CCoverShelfBlock::Layout(int x, int y, int width, int unused, int withTopMargin) {
  // With m_bNoTitle set the base class does the whole layout, and the cover code below does not
  // run.
  if (m_bNoTitle) {
    CBookListBlock::Layout(x, y, width, unused, withTopMargin);
    return;
  }
  ClearControls();
  // These point to records of the controls just cleared, so they are reset before ShowCovers can
  // use them.
  m_apCovers[0] = m_apCovers[1] = m_apCovers[2] = nullptr;
  m_pName = nullptr;
  const tagBlockMetrics& m = BlockMetrics();
  m_nX = x;
  m_nY = y;
  m_nWidth = width;
  m_x0 = x + m.leftMargin;
  m_w = width - m.leftMargin - m.rightMargin;
  int cy = withTopMargin ? y + m.topMargin : y;
  TitleBar(&cy, 1);
  FillActionData();
  int rowsTop = cy;
  // The cover size comes from the selection frame, else from the placeholder, else it is 54 by 72.
  COrvoImage* size = m_pSelFrame ? m_pSelFrame : m_pPlaceholder;
  int cw = Width(size) > 0 ? Width(size) : 54, ch = Height(size) > 0 ? Height(size) : 72;
  int lineH = std::max(UiFontHeight(m_pFontA), Height(m_pArrowLeft));
  // On a low screen the covers shrink (down to half their height) so that the whole row, names
  // line included, shows above the bottom of the view; when even that leaves too little, the covers
  // alone fill the room and the names line starts at the bottom edge, shown by scrolling.
  const int below = m.gap + lineH + (HasContent() ? m.topMargin : 0);
  // Shrinks just when the bottom of the view is known, the row starts above it, and covers, names
  // line and margin together would pass it.
  if (m_nRoomBottom > 0 && cy < m_nRoomBottom && cy + ch + below > m_nRoomBottom) {
    // Bottom 300, cy 200, ch 96, below 30: room is 70, at least half of 96, so the covers become
    // 70 high. With cy 230 room is 40, too little, and is taken again without the names line: 300
    // - 230 - 4 = 66 for a gap of 4.
    int room = m_nRoomBottom - cy - below;
    if (room < ch / 2) room = m_nRoomBottom - cy - m.gap;
    // If even the second room is under half the height, the covers keep their full size.
    if (room >= ch / 2 && room < ch) {
      // The width must be scaled before ch is overwritten, since it needs the old height: 80 wide
      // at 96 high becomes 80 * 70 / 96 = 58.
      cw = cw * room / ch;
      ch = room;
    }
  }
  int s = m_pFrame ? m_pFrame->GetScreenWidth() : width;
  // Three covers leave four equal gaps across the screen. With s 240 and cw 54: (240 - 162) / 4 =
  // 19, so the covers start at 19, 92 and 165.
  int spacing = (s - 3 * cw) / 4;
  int xs[3] = {spacing, 2 * spacing + cw, 3 * spacing + 2 * cw};
  for (int k = 0; k < 3; ++k) {
    CBlockWidget* img = MakeImage(x + xs[k], cy, cw, ch, nullptr);
    if (!img) continue;
    img->SetPlaceholder(m_pPlaceholder, m_bPicturesDone ? 0 : 1);
    img->SetCanFocus(1);
    if (k == 1) img->SetFrameImage(m_pSelFrame);
    // Relies on the left, centre and right cover kinds being consecutive values in that order;
    // OnControlEvent tells the covers apart by them.
    m_apCovers[k] = AddControl(ECtl_CoverLeft + k, img);
  }
  cy += ch + m.gap;
  int aw = Width(m_pArrowLeft);
  int n = ItemCount();
  int nx, nw;
  if (n >= 3) {
    // The arrows stand under the middles of the outer covers and the name fits between them. With
    // the covers at 19 and 165, 54 wide, and an arrow of 10, the name runs from 56 for 126 pixels.
    int leftMid = x + xs[0] + cw / 2, rightMid = x + xs[2] + cw / 2;
    nx = leftMid + aw;
    nw = rightMid - aw - nx;
    if (m_pArrowLeft) AddControl(ECtl_Decoration, MakeImage(leftMid, cy + (lineH - Height(m_pArrowLeft)) / 2, aw,
                                                            Height(m_pArrowLeft), m_pArrowLeft));
    if (m_pArrowRight) AddControl(ECtl_Decoration, MakeImage(rightMid - aw, cy + (lineH - Height(m_pArrowRight)) / 2,
                                                             aw, Height(m_pArrowRight), m_pArrowRight));
  } else {
    nx = m_x0 + cw;
    nw = m_w - 2 * aw - 2 * cw;
  }
  if (m_pNameBg && nw > 0) {
    // Centres the background behind the name. One wider than the name's room gives a start left of
    // nx (150 in 126 gives -12), so the start is held at nx and the width at nw.
    int bx = nx + (nw - Width(m_pNameBg)) / 2;
    AddControl(ECtl_Decoration, MakeImage(std::max(nx, bx), cy + (lineH - Height(m_pNameBg)) / 2,
                                          std::min(nw, Width(m_pNameBg)), Height(m_pNameBg), m_pNameBg));
  }
  if (CBlockWidget* name = MakeLabel(nx, cy, nw, lineH, u"", 1, CBlockWidget::EAlign_Centre))
    m_pName = AddControl(ECtl_ContentLink, name);
  cy += lineH;
  // Must follow the creation of the covers and the name label: they were made empty, and this call
  // puts in pictures, text and payload.
  ShowCovers();
  MoreButton(&cy, rowsTop);
  BottomMargin(&cy);
  m_nHeight = cy - y;
}

void CCoverShelfBlock::OnControlEvent(tagBlockControl* control, int) {
  int n = ItemCount();
  // Returning on an empty list also protects the remainders by n below.
  if (!control || n <= 0) return;
  // A tap on a side cover brings that book to the centre, wrapping at the ends. Other controls
  // leave the shelf as it is.
  if (control->kind == ECtl_CoverLeft) m_nCurrent = (m_nCurrent + n - 1) % n;
  else if (control->kind == ECtl_CoverRight) m_nCurrent = (m_nCurrent + 1) % n;
  else return;
  ShowCovers();
}

// Compares how many covers have a picture before and after the refill. 1 means that at least one
// more has appeared; a change that leaves the count equal gives 0.
int CCoverShelfBlock::RefreshImages() {
  int before = 0, after = 0;
  for (auto* c : m_apCovers)
    if (c && static_cast<CBlockWidget*>(c->widget)->GetImage()) ++before;
  ShowCovers();
  for (auto* c : m_apCovers)
    if (c && static_cast<CBlockWidget*>(c->widget)->GetImage()) ++after;
  return after > before ? 1 : 0;
}

void CPictureListBlock::Layout(int x, int y, int width, int, int withTopMargin) {
  ClearControls();
  const tagBlockMetrics& m = BlockMetrics();
  m_nX = x;
  m_nY = y;
  m_nWidth = width;
  m_x0 = x + m.leftMargin;
  m_w = width - m.leftMargin - m.rightMargin;
  int cy = withTopMargin ? y + m.topMargin : y;
  TitleBar(&cy, 0);
  FillActionData();
  int rowsTop = cy;
  int cw = Width(m_pPlaceholder) > 0 ? Width(m_pPlaceholder) : 45;
  int chh = Height(m_pPlaceholder) > 0 ? Height(m_pPlaceholder) : 60;
  int fh = UiFontHeight(m_pFontB);
  // An item is as high as its picture or its text, whichever is more. The text is the name row, a
  // gap and two description lines: with gap 2, font 16 and row 20 that is 54, so a picture of 60
  // decides.
  int u = std::max(chh, m.lineGap + 2 * fh + m_nRowHeight);
  int textX = m_x0 + cw + m.gap;
  int textW = m_w - cw - m.gap - MoreWidth();
  for (int i = 0; i < ItemCount(); ++i) {
    tagBlockContent* item = Item(i);
    if (CBlockWidget* img = MakeImage(m_x0, cy, cw, u, LogoImage(item, cw, chh))) {
      img->SetPlaceholder(m_pPlaceholder, m_bPicturesDone ? 0 : 1);
      // The item in the third payload word marks this decoration as an item's picture;
      // RefreshImages finds it by that and asks for its logo again.
      AddControl(ECtl_Decoration, img, nullptr, nullptr, item);
    }
    const char16_t* name = ItemParam(item, u"name");
    if (!name) name = ItemParam(item, u"contentName");
    if (name) {
      CBlockWidget* l = MakeLabel(textX, cy, textW, m_nRowHeight, name, 1, CBlockWidget::EAlign_Left);
      AddControl(ECtl_ContentLink, l, item->contentID);
    }
    if (const char16_t* d = ItemParam(item, u"description")) {
      if (CBlockWidget* l = MakeMultiLabel(textX, cy + m.lineGap + m_nRowHeight, textW, d, 2)) AddControl(ECtl_Text, l);
    }
    // The step is the same whether or not the name, description or picture exist, so the items
    // stay evenly spaced.
    cy += u + m.lineGap;
  }
  MoreButton(&cy, rowsTop);
  BottomMargin(&cy);
  m_nHeight = cy - y;
}

int CPictureListBlock::RefreshImages() {
  int changed = 0;
  for (int i = 0; i < GetControlCount(); ++i) {
    tagBlockControl* c = GetControl(i);
    // Skips the decorations without an item, which are not item pictures.
    if (!c || c->kind != ECtl_Decoration || !c->payload[2]) continue;
    auto* w = static_cast<CBlockWidget*>(c->widget);
    // A picture already shown is kept, so repeated calls work just on the gaps.
    if (w->GetImage()) continue;
    COrvoImage* size = m_pPlaceholder;
    // The size asked for, fallback of 45 by 60 included, has to match the one Layout used.
    if (COrvoImage* img = LogoImage(static_cast<const tagBlockContent*>(c->payload[2]), Width(size) > 0 ? Width(size) : 45,
                                    Height(size) > 0 ? Height(size) : 60)) {
      w->SetImage(img, 0);
      changed = 1;
    }
  }
  return changed;
}

// ----- Welcome block (23) ---------------------------------------------------------------------

int& CEntryBlock::FirstLayoutFlag() {
  static int flag = 0;
  return flag;
}

// The sign-on result is kept as a pointer, not copied, and the controls point into it as well, so
// it must outlive the row. There is no block record; the base gets null.
CEntryBlock::CEntryBlock(CAppFrame* frame, const tagAuthenticateResult* login, COrvoFont* fontA, COrvoFont* fontB,
                         IBlockEventSink* sink)
    : CBookListBlock(frame, nullptr, EBlock_Entry, fontA, fontB, sink), m_pLogin(login), m_nLines(0) {}

void CEntryBlock::Layout(int x, int y, int width, int, int withTopMargin) {
  ClearControls();
  const tagBlockMetrics& m = BlockMetrics();
  m_nX = x;
  m_nY = y;
  m_nWidth = width;
  m_x0 = x + m.leftMargin;
  m_w = width - m.leftMargin - m.rightMargin;
  m_nLines = 0;
  int cy = withTopMargin ? y + m.topMargin : y;
  int start = cy;
  int h = m_nRowHeight;
  int right = m_x0 + m_w;
  const tagAuthenticateResult* login = m_pLogin;
  auto icon = [this](const char16_t* path) { return m_pFrame ? m_pFrame->LoadImage(path) : nullptr; };
  // 1. The first advert with a text.
  if (login && login->textAds) {
    for (int i = 0; i < login->textAds->GetCount(); ++i) {
      auto* ad = static_cast<tagTextAd*>(login->textAds->GetAt(i));
      if (!ad || !ad->txtAdContent || !*ad->txtAdContent) continue;
      COrvoImage* speaker = icon(u"\\speaker.png");
      int iw = Width(speaker);
      // Icons are centred on the text line: a line of 24 and an icon of 16 put it 4 pixels down.
      if (speaker) AddControl(ECtl_Decoration, MakeImage(m_x0, cy + (h - Height(speaker)) / 2, iw, Height(speaker), speaker));
      int lx = m_x0 + iw + m.gap;
      AddControl(ECtl_TextAdvert, MakeLabel(lx, cy, right - lx, h, ad->txtAdContent, 1, CBlockWidget::EAlign_Left),
                 ad->txtBookId);
      cy += h;
      ++m_nLines;
      // One advert is enough; null entries and those with no text were passed over before it.
      break;
    }
  }
  // 2. The long form once per run.
  int& flag = FirstLayoutFlag();
  // Only the layout that finds the flag at 0 gets the long form. Later ones, of this same block
  // too, show at most the advert line.
  bool longForm = flag == 0;
  flag = longForm ? 1 : 2;
  if (login && longForm) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", login->messageCount);
    std::u16string message = Ascii(buf) + u"条";
    COrvoImage* msgIcon = icon(u"\\realNew\\messagenew.png");
    // Room for a five-digit count is reserved whatever the real number is, so the column doesn't
    // move as the count changes.
    int reserve = UiTextWidth(m_pFontA, u"99999条") + Width(msgIcon) + m.gap;
    const tagBookmark& bm = login->bookmark;
    int msgX = m_x0;
    // Either an id or a name is enough for the last-reading entry. Without both, the message count
    // starts at the left edge.
    if (bm.contentID || bm.contentName) {
      COrvoImage* history = icon(u"\\history.png");
      int hw = Width(history);
      if (history) AddControl(ECtl_Decoration, MakeImage(m_x0, cy + (h - Height(history)) / 2, hw, Height(history), history));
      std::u16string n = bm.contentName ? bm.contentName : u"";
      std::u16string text;
      bool paged = bm.contentType == 2 || bm.contentType == 3;
      std::snprintf(buf, sizeof buf, "%d", bm.position);
      std::u16string page = u"(第" + Ascii(buf) + u"页)";
      // The parts join as name, space, chapter, page: "A", "B" and position 12 give "A B(第12页)".
      // The page is added for content types 2 and 3 alone.
      if (bm.chapterName && *bm.chapterName) text = n + u" " + bm.chapterName + (paged ? page : u"");
      else text = n + (paged ? page : u"");
      size_t tab = text.find(u'\t');
      if (tab != std::u16string::npos) text[tab] = u' ';
      COrvoImage* fresh = bm.isUpdate ? icon(u"\\readbookinfo\\new.png") : nullptr;
      int lx = m_x0 + hw + m.gap;
      // The label ends where the update icon begins, and the icon ends where the message column
      // begins. With right 230, reserve 60, icon 20 and lx 30 the label is 120 wide.
      int lw = right - reserve - Width(fresh) - lx;
      AddControl(ECtl_LastReading, MakeLabel(lx, cy, lw, h, text, 1, CBlockWidget::EAlign_Left), &login->bookmark);
      if (fresh) AddControl(ECtl_Decoration, MakeImage(lx + lw, cy + (h - Height(fresh)) / 2, Width(fresh), Height(fresh), fresh));
      msgX = right - reserve;
    }
    if (CBlockWidget* l = MakeLabel(msgX, cy, right - msgX, h, message, 1, CBlockWidget::EAlign_Left)) {
      l->SetIcon(msgIcon);
      AddControl(ECtl_MessageCount, l);
    }
    cy += h;
    ++m_nLines;
    bool hasTicket = false;
    double amount = 0;
    if (login->ticketInfo) {
      long long fen = 0;
      bool digits = false;
      // Reads the first run of digits and ignores what stands before and after it. The value
      // counts hundredths: "12345" becomes 123.45.
      for (const char16_t* p = login->ticketInfo; *p; ++p) {
        if (*p >= u'0' && *p <= u'9') {
          digits = true;
          // Digits stop being added once the value has nine of them, so a long string cannot
          // overflow the number.
          if (fen < 100000000) fen = fen * 10 + (*p - u'0');
        } else if (digits) {
          break;
        }
      }
      // Any digit counts as a ticket, so "0" still shows as 0.00.
      hasTicket = digits;
      amount = static_cast<double>(fen) * 0.01;
    }
    if ((login->catalogName && *login->catalogName) || hasTicket) {
      int treserve = UiTextWidth(m_pFontA, u"99999元");
      COrvoImage* ticket = icon(u"\\ticket.png");
      if (login->catalogName && *login->catalogName) {
        // The row keeps its own copies because the control below gets pointers to their
        // characters; they must not change while that control exists.
        m_catalogId = login->catalogID ? login->catalogID : u"";
        m_catalogName = login->catalogName;
        if (CBlockWidget* l = MakeLabel(m_x0, cy, right - treserve - Width(ticket) - m.gap - m_x0, h, m_catalogName, 1,
                                        CBlockWidget::EAlign_Left)) {
          l->SetIcon(icon(u"\\catalog.png"));
          AddControl(ECtl_WelcomeCatalog, l, m_catalogId.c_str(), m_catalogName.c_str());
        }
      }
      if (hasTicket) {
        std::snprintf(buf, sizeof buf, "%.2f", amount);
        // The same sum that ends the catalogue label, so the two share the line without
        // overlapping.
        int tx = right - treserve - Width(ticket) - m.gap;
        if (CBlockWidget* l = MakeLabel(tx, cy, right - tx, h, Ascii(buf) + u"元", 0, CBlockWidget::EAlign_Left)) {
          l->SetIcon(ticket);
          AddControl(ECtl_Ticket, l);
        }
      }
      cy += h;
      ++m_nLines;
    }
  }
  (void)start;
  // Each line moved cy by h, so the count gives the full height. With no lines just the top margin
  // is left, or 0.
  m_nHeight = m_nLines * h + (withTopMargin ? m.topMargin : 0);
}
