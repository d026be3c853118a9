// The row base: controls, the common building steps (title bar, item rows, more button), pen
// routing to the controls, scrolling by moving the controls, and the block factory.
#include "pages/catalog/blocks/block_row.h"

#include <algorithm>
#include <new>
#include <vector>

#include "pages/catalog/blocks/block_widgets.h"
#include "portal/catalog_replies.h"
#include "portal/portal_support.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// Turns one block record into a row of widgets. A layout drops the old controls, fixes the content
// column (m_x0, m_w) and runs the building steps in order, each moving a running y downwards; the
// distance covered becomes the row height. The Make helpers return null when a widget cannot be
// made and AddControl lets null through, so most steps need no checks. A pen event goes from OnPen
// to one control and on to the sink, together with the payload m_data. Control payloads are raw
// pointers into the block record, which must therefore outlive the layout built from it.
std::u16string FirstChars(const std::u16string& text, size_t n) { return text.substr(0, std::min(n, text.size())); }

// Spaces are skipped wherever they stand, so " 1 7" gives 17, while any other non-digit makes the
// whole text 0, as in "12a". The limit is checked after each digit, so a long run of digits ends
// as 0 before the int can overflow.
int BlockTypeOf(const tagBlockInfo* block) {
  if (!block || !block->blockType) return 0;
  int n = 0;
  for (const char16_t* p = block->blockType; *p; ++p) {
    if (*p == u' ') continue;
    if (*p < u'0' || *p > u'9') return 0;
    n = n * 10 + (*p - u'0');
    if (n > 100000) return 0;
  }
  return n;
}

CBookListBlock::CBookListBlock(CAppFrame* frame, tagBlockInfo* block, int type, COrvoFont* fontA, COrvoFont* fontB,
                               IBlockEventSink* sink)
    : m_pFrame(frame), m_pBlock(block), m_nType(type), m_pSink(sink), m_pFontA(fontA), m_pFontB(fontB),
      m_pBarBg(nullptr), m_pFocusImage(nullptr), m_pMoreImage(nullptr), m_controls(5), m_nHeight(0),
      m_pFocused(nullptr), m_pPressed(nullptr), m_bNoTitle(0), m_nTag(0), m_nX(0), m_nY(0), m_nWidth(0), m_x0(0), m_w(0),
      m_nRowHeight(0) {
  if (frame) {
    m_pBarBg = frame->LoadImage(u"\\realNew\\barBg.png");
    m_pFocusImage = frame->LoadImage(u"\\selecteditem.png");
    m_pMoreImage = frame->LoadImage(u"\\Control\\more.png");
  }
  // A text row is as tall as the focus picture, so the highlight fits it exactly. Without that
  // picture the height is the font height plus a gap above and below, for example 16 + 2 * 4 = 24.
  m_nRowHeight = m_pFocusImage && m_pFocusImage->Height() > 0 ? m_pFocusImage->Height()
                                                              : UiFontHeight(fontA) + 2 * BlockMetrics().gap;
}

CBookListBlock::~CBookListBlock() { ClearControls(); }

// The focused and pressed pointers refer to entries of this list, so they are cleared together
// with it. A new layout therefore starts with no focus and forgets a press in progress.
void CBookListBlock::ClearControls() {
  for (int i = 0; i < m_controls.GetCount(); ++i) {
    tagBlockControl* c = GetControl(i);
    if (!c) continue;
    delete c->widget;
    delete c;
  }
  m_controls.RemoveAll();
  m_pFocused = nullptr;
  m_pPressed = nullptr;
}

// Takes ownership of the widget in every case: when the record cannot be allocated or added, the
// widget is deleted here and the caller gets null. The payload pointers are stored as they are,
// without copying what they point to.
tagBlockControl* CBookListBlock::AddControl(int kind, CBlockWidget* widget, const void* p0, const void* p1,
                                            const void* p2) {
  if (!widget) return nullptr;
  tagBlockControl* c = new (std::nothrow) tagBlockControl;
  if (!c) {
    delete widget;
    return nullptr;
  }
  c->kind = kind;
  c->widget = widget;
  c->payload[0] = p0;
  c->payload[1] = p1;
  c->payload[2] = p2;
  if (!m_controls.Add(c)) {
    delete widget;
    delete c;
    return nullptr;
  }
  return c;
}

tagBlockControl* CBookListBlock::FindControl(int kind, int nth) const {
  for (int i = 0; i < m_controls.GetCount(); ++i) {
    tagBlockControl* c = GetControl(i);
    // The count goes down only on a control of the right kind, because the && stops earlier for
    // the others; nth = 1 thus gives the second control of that kind.
    if (c && c->kind == kind && nth-- == 0) return c;
  }
  return nullptr;
}

const char16_t* CBookListBlock::BlockParam(const char16_t* name) const {
  if (!m_pBlock || !name) return nullptr;
  for (int i = 0; i < m_pBlock->parameters.GetCount(); ++i) {
    auto* p = static_cast<tagBlockParameter*>(m_pBlock->parameters.GetAt(i));
    if (p && p->name && std::u16string(p->name) == name) return p->value;
  }
  return nullptr;
}

// The second spelling is also used when the first parameter exists but has no value.
const char16_t* CBookListBlock::BlockParam2(const char16_t* first, const char16_t* second) const {
  const char16_t* v = BlockParam(first);
  return v ? v : BlockParam(second);
}

// Gives the record and not just its value, so that callers can also reach the decoded picture kept
// in it.
tagBlockParameter* CBookListBlock::ItemParamRecord(const tagBlockContent* item, const char16_t* name) {
  if (!item || !name) return nullptr;
  for (int i = 0; i < item->parameters.GetCount(); ++i) {
    auto* p = static_cast<tagBlockParameter*>(item->parameters.GetAt(i));
    if (p && p->name && std::u16string(p->name) == name) return p;
  }
  return nullptr;
}

const char16_t* CBookListBlock::ItemParam(const tagBlockContent* item, const char16_t* name) {
  tagBlockParameter* p = ItemParamRecord(item, name);
  return p ? p->value : nullptr;
}

int CBookListBlock::ItemCount() const { return m_pBlock ? m_pBlock->contents.GetCount() : 0; }

tagBlockContent* CBookListBlock::Item(int i) const {
  return m_pBlock ? static_cast<tagBlockContent*>(m_pBlock->contents.GetAt(i)) : nullptr;
}

void CBookListBlock::PicturesDone() {
  m_bPicturesDone = 1;
  for (int i = 0; i < GetControlCount(); ++i) {
    tagBlockControl* c = GetControl(i);
    auto* w = c ? static_cast<CBlockWidget*>(c->widget) : nullptr;
    // Setting the same placeholder again with 0 ends the waiting state. The cast holds because
    // AddControl takes nothing but CBlockWidget.
    if (w && !w->GetImage() && w->IsWaiting()) w->SetPlaceholder(w->GetPlaceholder(), 0);
  }
}

// Search and entry rows show something of their own, so they count as filled even with no items.
int CBookListBlock::HasContent() const {
  if (m_nType == EBlock_Search || m_nType == EBlock_Entry) return 1;
  return ItemCount() > 0 ? 1 : 0;
}

// A column squeezed to zero or less gives null, so the label is simply left out of the row.
CBlockWidget* CBookListBlock::MakeLabel(int x, int y, int w, int h, const std::u16string& text, int focusable,
                                        int align) {
  if (w <= 0 || h <= 0) return nullptr;
  CBlockWidget* l = new (std::nothrow) CBlockWidget(m_pFrame, CBlockWidget::EStyle_Label);
  if (!l) return nullptr;
  l->SetSize(w, h);
  l->SetPosition(x, y);
  l->SetText(text);
  l->SetFont(m_pFontA);
  l->SetAlign(align);
  if (focusable) {
    l->SetFocusImage(m_pFocusImage);
    l->SetCanFocus(1);
  }
  return l;
}

CBlockWidget* CBookListBlock::MakeImage(int x, int y, int w, int h, COrvoImage* image) {
  if (w <= 0 || h <= 0) return nullptr;
  CBlockWidget* c = new (std::nothrow) CBlockWidget(m_pFrame, CBlockWidget::EStyle_Image);
  if (!c) return nullptr;
  c->SetSize(w, h);
  c->SetPosition(x, y);
  c->SetImage(image, 0);
  return c;
}

CBlockWidget* CBookListBlock::MakeMultiLabel(int x, int y, int w, const std::u16string& text, int maxLines) {
  if (w <= 0) return nullptr;
  CBlockWidget* c = new (std::nothrow) CBlockWidget(m_pFrame, CBlockWidget::EStyle_MultiLabel);
  if (!c) return nullptr;
  c->SetFont(m_pFontB);
  c->SetText(text);
  c->SetMaxLines(maxLines);
  c->SetColors(GetPaletteColor(143), GetPaletteColor(143));
  // The width has to be set before LineCount can tell how the text wraps, so the widget first gets
  // the height of one line. The final height then follows from the count: 3 lines of a 16-pixel
  // font give 3 * 18 = 54. An empty text still keeps one line.
  c->SetSize(w, UiFontHeight(m_pFontB) + 2);
  c->SetPosition(x, y);
  int lines = c->LineCount();
  c->SetSize(w, std::max(1, lines) * (UiFontHeight(m_pFontB) + 2));
  return c;
}

// The button grows to the largest of its picture, its caption with a gap on both sides, and the
// text row height. It gets no position here; the caller has to place it.
CBlockWidget* CBookListBlock::MakeCaptionButton(const char16_t* caption) {
  CBlockWidget* b = new (std::nothrow) CBlockWidget(m_pFrame, CBlockWidget::EStyle_Button);
  if (!b) return nullptr;
  COrvoImage* normal = m_pFrame ? m_pFrame->LoadImage(u"\\Control\\button_1.png") : nullptr;
  COrvoImage* pressed = m_pFrame ? m_pFrame->LoadImage(u"\\Control\\button_2.png") : nullptr;
  b->SetButtonImages(normal, pressed);
  b->SetFont(m_pFontB);
  b->SetText(caption);
  int tw = UiTextWidth(m_pFontB, caption) + 2 * BlockMetrics().gap;
  int w = std::max(normal ? normal->Width() : 0, tw), h = std::max(normal ? normal->Height() : 0, m_nRowHeight);
  b->SetSize(w, h);
  return b;
}

// The strip that ItemRows leaves free on the right. It is 0 under the same conditions that make
// MoreButton add nothing, and also when the picture failed to load.
int CBookListBlock::MoreWidth() const {
  return (m_pBlock && m_pBlock->isMore && !m_bNoTitle && m_pMoreImage) ? m_pMoreImage->Width() : 0;
}

void CBookListBlock::TitleBar(int* y, int withTag) {
  if (m_bNoTitle) return;
  int screenW = m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth;
  int barW = m_pBarBg ? m_pBarBg->Width() : screenW;
  int barH = m_pBarBg && m_pBarBg->Height() > 0 ? m_pBarBg->Height() : m_nRowHeight;
  // The bar picture is centred on the screen, not on the row's own column.
  if (m_pBarBg) AddControl(ECtl_Decoration, MakeImage((screenW - barW) / 2, *y, barW, barH, m_pBarBg));
  int tagW = 0;
  if (withTag) {
    const char16_t* name = BlockParam(u"catalogName");
    if (name && *name) {
      std::u16string tag = name;
      // The label shows at most two characters, while the action payload gets the full catalogue
      // name.
      if (tag.size() >= 3) tag = FirstChars(tag, 2);
      m_tag = tag;
      tagW = UiTextWidth(m_pFontA, tag.c_str()) + 2 * BlockMetrics().gap;
      AddControl(ECtl_CatalogTag, MakeLabel(m_x0 + m_w - tagW, *y, tagW, barH, tag, 1, CBlockWidget::EAlign_Centre));
      m_data.title = name;
      if (const char16_t* id = BlockParam(u"catalogid")) {
        m_data.targetId = id;
        m_data.hasTargetId = true;
      }
    }
  }
  std::u16string title = m_pBlock && m_pBlock->blockName ? m_pBlock->blockName : u"";
  // One and a half tag widths are kept free on both sides, so the title stays centred in the
  // column and clear of the tag. With m_w = 227 and tagW = 40 it starts 60 in, is 107 wide and
  // leaves 60 on the right, of which the tag takes the last 40.
  int tx = tagW ? m_x0 + tagW * 3 / 2 : m_x0;
  int tw = m_w - 3 * tagW;
  if (CBlockWidget* t = MakeLabel(tx, *y, tw, barH, title, 0, CBlockWidget::EAlign_Centre)) {
    t->SetColors(GetPaletteColor(142), GetPaletteColor(142));
    AddControl(ECtl_Text, t);
  }
  *y += barH;
  // A block without items gets no gap, so its row ends right at the bar.
  if (ItemCount() > 0) *y += BlockMetrics().titleGap;
}

// Fills the part of the payload that belongs to the whole block. The has-flags are set only when
// the parameter exists, so a receiver can tell a missing value from an empty one. Catalogue ids
// occur in two spellings, and both are tried.
void CBookListBlock::FillActionData() {
  if (!m_pBlock) return;
  if (m_pBlock->blockID) m_data.blockID = m_pBlock->blockID;
  if (m_pBlock->blockName) m_data.blockName = m_pBlock->blockName;
  auto target = [this](const char16_t* v) {
    if (v) {
      m_data.targetId = v;
      m_data.hasTargetId = true;
    }
  };
  auto extra = [this](const char16_t* v) {
    if (v) {
      m_data.extra = v;
      m_data.hasExtra = true;
    }
  };
  switch (m_nType) {
    case EBlock_Search:
      target(BlockParam(u"searchRange"));
      break;
    case EBlock_RankList:
      target(BlockParam(u"rankTime"));
      extra(BlockParam(u"rankType"));
      if (const char16_t* r = BlockParam(u"rankRange")) m_data.rankRange = r;
      break;
    case EBlock_CatalogList:
    case EBlock_CatalogTagged:
    case EBlock_NewsList:
    case EBlock_NewsTagged:
      target(BlockParam2(u"catalogId", u"catalogID"));
      m_data.title = m_data.blockName;
      break;
    case EBlock_Recommend2:
      target(BlockParam2(u"catalogID", u"catalogId"));
      m_data.title = m_data.blockName;
      extra(BlockParam(u"catalogType"));
      break;
    case EBlock_AuthorShelf:
      target(BlockParam2(u"authorID", u"authorId"));
      break;
    default:
      break;
  }
}

// A picture already decoded in the parameter wins over its value; otherwise the values 1, 2 and 3
// choose one of the built-in badges, and any other value shows none.
COrvoImage* CBookListBlock::BadgeFor(const tagBlockContent* item, const char16_t* iconKey) const {
  if (!iconKey || !m_pFrame) return nullptr;
  tagBlockParameter* p = ItemParamRecord(item, iconKey);
  if (!p) return nullptr;
  if (p->image) return p->image;
  if (!p->value) return nullptr;
  std::u16string v = p->value;
  if (v == u"1") return m_pFrame->LoadImage(u"\\readbookinfo\\new.png");
  if (v == u"2") return m_pFrame->LoadImage(u"\\readbookinfo\\fire.png");
  if (v == u"3") return m_pFrame->LoadImage(u"\\readbookinfo\\hot.png");
  return nullptr;
}

// Builds texts such as "3.Name(suffix)", the number only in rank lists, and keeps them within 259
// characters. Without a name just the number comes back and hasName is false, which tells the
// caller to add no label.
std::u16string CBookListBlock::ItemText(int index, const tagBlockContent* item, const char16_t* nameKey,
                                        const char16_t* suffixKey, bool* hasName) const {
  const size_t kRoom = 259;
  std::u16string text;
  if (m_nType == EBlock_RankList) {
    std::string n = std::to_string(index + 1) + ".";
    text.assign(n.begin(), n.end());
  }
  const char16_t* name = ItemParam(item, nameKey);
  *hasName = name != nullptr;
  if (!name) return text;
  text += FirstChars(name, m_nType == EBlock_RankList ? 257 : 259);
  // A long rank number can still push the text over the limit: "10." plus 257 characters is 260,
  // so one is cut off.
  if (text.size() > kRoom) text.resize(kRoom);
  const char16_t* suffix = suffixKey ? ItemParam(item, suffixKey) : nullptr;
  if (suffix) {
    // The brackets count as part of the room. After a 250-character name 9 remain, so the suffix
    // is cut to 7; with fewer than 2 left it is dropped.
    size_t room = kRoom - text.size();
    if (room >= 2) text += u"(" + FirstChars(suffix, room - 2) + u")";
  }
  return text;
}

void CBookListBlock::ItemRows(int* y, const char16_t* nameKey, const char16_t* suffixKey, const char16_t* iconKey) {
  int w = m_w - MoreWidth();
  bool catalogue = m_nType == EBlock_CatalogList || m_nType == EBlock_TextList;
  for (int i = 0; i < ItemCount(); ++i) {
    tagBlockContent* item = Item(i);
    bool hasName = false;
    std::u16string text = ItemText(i, item, nameKey, suffixKey, &hasName);
    if (hasName) {
      CBlockWidget* l = MakeLabel(m_x0, *y, w, m_nRowHeight, text, 1, CBlockWidget::EAlign_Left);
      if (l) l->SetIcon(BadgeFor(item, iconKey));
      if (catalogue) {
        const char16_t* type = ItemParam(item, u"catalogType");
        const char16_t* id = ItemParam(item, u"catalogID");
        if (!id) id = ItemParam(item, u"catalogId");
        // Catalogue links carry id, type and name in this payload order; other links carry just
        // the content id in the first slot.
        AddControl(ECtl_CatalogLink, l, id, type, ItemParam(item, u"catalogName"));
        if (type) {
          // The payload of the whole row ends up with the type of the last item that has one; the
          // type of a single link is in its own payload.
          m_data.extra = type;
          m_data.hasExtra = true;
        }
      } else {
        AddControl(ECtl_ContentLink, l, item ? item->contentID : nullptr);
      }
    }
    *y += m_nRowHeight;
  }
}

// Has to run after the item rows, because it hangs the button on the last of them; rowsTop is the
// y at which those rows began.
void CBookListBlock::MoreButton(int* y, int rowsTop) {
  if (m_bNoTitle || !m_pBlock || !m_pBlock->isMore) return;
  CBlockWidget* b = new (std::nothrow) CBlockWidget(m_pFrame, CBlockWidget::EStyle_More);
  if (!b) return;
  COrvoImage* more2 = m_pFrame ? m_pFrame->LoadImage(u"\\Control\\more2.png") : nullptr;
  b->SetButtonImages(m_pMoreImage, more2);
  int bw = m_pMoreImage ? m_pMoreImage->Width() : m_nRowHeight;
  int bh = m_pMoreImage ? m_pMoreImage->Height() : m_nRowHeight;
  // A little taller than the picture, so that the finger finds it: centred on the last row.
  int x = m_nX + BlockMetrics().leftMargin + BlockMetrics().rightMargin + m_w - bw;
  // With y = 200, a row height of 24 and a button height of 20 the top is 200 - 20 - 2 = 178,
  // which leaves 2 pixels above and below within the last row.
  int top = *y - bh - (m_nRowHeight > bh ? (m_nRowHeight - bh) / 2 : 0);
  // With few or no rows the button would climb into the title bar. It is held at the first row
  // instead, and the row is then made longer below if the button sticks out.
  if (top < rowsTop) top = rowsTop;
  b->SetSize(bw, bh);
  b->SetPosition(x, top);
  AddControl(ECtl_More, b);
  if (top + bh > *y) *y = top + bh;
}

void CBookListBlock::BottomMargin(int* y) {
  if (HasContent()) *y += BlockMetrics().topMargin;
}

// The column must be set before any step runs, as all of them place their widgets by it. On a
// 240-pixel row with margins 11 and 2 it starts 11 in and is 227 wide.
void CBookListBlock::Layout(int x, int y, int width, int, int withTopMargin) {
  ClearControls();
  m_nX = x;
  m_nWidth = width;
  const tagBlockMetrics& m = BlockMetrics();
  m_x0 = x + m.leftMargin;
  m_w = width - m.leftMargin - m.rightMargin;
  int start = withTopMargin ? y + m.topMargin : y;
  m_nY = y;
  int cy = start;
  TitleBar(&cy, 0);
  FillActionData();
  int rowsTop = cy;
  const char16_t* key = m_nType == EBlock_CatalogList ? u"catalogName" : m_nType == EBlock_NameList ? u"contentName" : u"name";
  ItemRows(&cy, key, nullptr, nullptr);
  MoreButton(&cy, rowsTop);
  // Measured from y and not from start, so the optional top margin is part of the height.
  m_nHeight = cy - y;
}

void CBookListBlock::Draw(int selected, int x, int y, COrvoGfxEngine* engine, int width) {
  if (selected) DrawSelected(engine, x, y, width);
  else DrawNormal(engine, x, y, width);
}

// The passed position is not used: the widgets paint where Layout and MoveBy put them. The focused
// control is painted last, so its highlight lies over its neighbours.
int CBookListBlock::DrawNormal(COrvoGfxEngine*, int, int, int) {
  for (int i = 0; i < m_controls.GetCount(); ++i) {
    tagBlockControl* c = GetControl(i);
    if (c && c->widget && c != m_pFocused) c->widget->Paint();
  }
  if (m_pFocused && m_pFocused->widget) m_pFocused->widget->Paint();
  return m_nHeight;
}

int CBookListBlock::DrawSelected(COrvoGfxEngine* engine, int x, int y, int width) {
  return DrawNormal(engine, x, y, width);
}

// m_pFocused is kept when the focus is taken away, so a later call with flag 1 lights up the same
// control again. Leaving a search field also ends its editing.
void CBookListBlock::Select(int flag, int) {
  if (!m_pFocused || !m_pFocused->widget) return;
  m_pFocused->widget->SetFocus(flag ? 1 : 0);
  if (!flag && m_pFocused->kind == ECtl_SearchField) static_cast<CBlockWidget*>(m_pFocused->widget)->EndEdit();
}

void CBookListBlock::OnControlEvent(tagBlockControl*, int) {}

// Shifts m_nY along with the widgets, so that GetTop stays in step with what is on screen without
// a new layout.
void CBookListBlock::MoveBy(int dy) {
  if (dy == 0) return;
  m_nY += dy;
  for (int i = 0; i < m_controls.GetCount(); ++i) {
    tagBlockControl* c = GetControl(i);
    if (c && c->widget) c->widget->SetPosition(c->widget->GetLeft(), c->widget->GetTop() + dy);
  }
}

// Finds the control for the event, moves the focus to it and reports event 0; a completed tap is
// then reported as event 1. Returns 0 when no control takes the event.
int CBookListBlock::OnPen(int type, int x, int y) {
  tagBlockControl* chosen = nullptr;
  for (int i = 0; i < m_controls.GetCount(); ++i) {
    tagBlockControl* c = GetControl(i);
    if (!c || !c->widget) continue;
    CWidget* w = c->widget;
    tagUiPoint p{x, y};
    // The widget gets the event before the hit test, so widgets away from the pen see it too, up
    // to the point where the loop stops.
    if (w->OnPen(type, x, y) != EResult_Handled || !w->HitTest(p)) continue;
    // A cover on the cover shelf is not chosen here: the search ends and the event counts as not
    // handled by the row.
    if (m_nType == EBlock_CoverShelf && c->kind == ECtl_ContentLink) break;
    if (!w->CanFocus()) {
      int out = 0;
      if (m_pSink) m_pSink->OnBlockEvent(this, &m_data, 0, c, &out);
      // A control that cannot take the focus is reported but does not end the search, so a
      // focusable one later in the list that also lies under the pen can still be chosen.
      continue;
    }
    chosen = c;
    break;
  }
  if (!chosen) {
    // Lifting the pen off all controls cancels the press, so it cannot turn a later pen-up into a
    // tap.
    if (type == EPenAction_Up) m_pPressed = nullptr;
    return 0;
  }
  if (type == EPenAction_Down) m_pPressed = chosen;
  if (m_pFocused != chosen) {
    if (m_pFocused && m_pFocused->widget) m_pFocused->widget->SetFocus(0);
    m_pFocused = chosen;
  }
  // Needed even when the control has not changed, because Select may have taken the focus away
  // while m_pFocused stayed.
  chosen->widget->SetFocus(1);
  int out = 0;
  // The chosen control is used again below, so a sink must not lay the row out anew or delete it
  // during event 0.
  if (m_pSink) m_pSink->OnBlockEvent(this, &m_data, 0, chosen, &out);
  tagUiPoint p{x, y};
  // A tap needs the pen to go down and come up on the same control; sliding from one control to
  // another only moves the focus.
  bool tapped = type == EPenAction_Up && chosen == m_pPressed && chosen->widget->HitTest(p);
  if (type == EPenAction_Up) m_pPressed = nullptr;
  if (tapped) {
    // The keyword is read from the field at the moment of the tap, so the sink gets what stands
    // there now. The cast relies on each row of this type being a CSearchBlock.
    if (m_nType == EBlock_Search) {
      if (auto* s = static_cast<CSearchBlock*>(this)) {
        if (CBlockWidget* field = s->GetField()) {
          m_data.extra = field->GetFieldText();
          m_data.hasExtra = true;
        }
      }
    }
    // The search field keeps its focus for typing, while other controls drop their highlight once
    // tapped.
    if (chosen->kind != ECtl_SearchField) chosen->widget->SetFocus(0);
    // The sink may replace the whole screen: nothing of this row is touched afterwards.
    if (m_pSink) m_pSink->OnBlockEvent(this, &m_data, 1, chosen, &out);
  }
  return EResult_Handled;
}

// The null block is handled first, since its type would read as 0 and give no row. The caller owns
// the result and still has to lay it out; null means an unknown type or no memory.
CBookListBlock* CreateBlockItem(CAppFrame* frame, tagBlockInfo* block, COrvoFont* fontA, COrvoFont* fontB,
                                IBlockEventSink* sink, int mode, const tagAuthenticateResult* login) {
  if (!block) return new (std::nothrow) CEntryBlock(frame, login, fontA, fontB, sink);
  int t = BlockTypeOf(block);
  CBookListBlock* row = nullptr;
  switch (t) {
    case 1:
      // Type 1 rows are given the type constant of the class chosen, so later checks on m_nType,
      // such as the one for covers in OnPen, treat them like other rows of that class.
      if (mode == 1) row = new (std::nothrow) CPictureListBlock(frame, block, EBlock_PictureList, fontA, fontB, sink);
      else row = new (std::nothrow) CCoverShelfBlock(frame, block, EBlock_CoverShelf, fontA, fontB, sink);
      break;
    case 2: case 11: row = new (std::nothrow) CRecommendBlock(frame, block, t, fontA, fontB, sink); break;
    case 3: row = new (std::nothrow) CPictureTextBlock(frame, block, t, fontA, fontB, sink); break;
    case 4: row = new (std::nothrow) CPictureListBlock(frame, block, t, fontA, fontB, sink); break;
    case 6: row = new (std::nothrow) CSearchBlock(frame, block, t, fontA, fontB, sink); break;
    case 7: case 8: case 17: case 20: row = new (std::nothrow) CBookListBlock(frame, block, t, fontA, fontB, sink); break;
    case 9: case 10: case 15: case 16: case 19:
      row = new (std::nothrow) CCatalogGridBlock(frame, block, t, fontA, fontB, sink, 2);
      break;
    case 12: case 21: row = new (std::nothrow) CCatalogTextBlock(frame, block, t, fontA, fontB, sink); break;
    case 14: row = new (std::nothrow) CCoverShelfBlock(frame, block, t, fontA, fontB, sink); break;
    case 18: row = new (std::nothrow) CTextListBlock(frame, block, t, fontA, fontB, sink); break;
    default: return nullptr;
  }
  // Has to be set before the first layout, because the title bar, the more button and its free
  // strip all depend on it.
  if (row) row->SetNoTitle(mode == 1 ? 1 : 0);
  return row;
}

// A failure is not remembered, so a call made after the file has arrived can succeed. Once
// decoded, the picture keeps the size asked for first; later calls get it back whatever their w
// and h.
COrvoImage* CBookListBlock::LogoImage(const tagBlockContent* item, int w, int h) {
  tagBlockParameter* p = nullptr;
  if (BlockUsesBigLogo()) p = ItemParamRecord(item, u"bigLogo");
  // The small logo also steps in when the big one is present but has no value.
  if (!p || !p->value) p = ItemParamRecord(item, u"smallLogo");
  if (!p) return nullptr;
  if (p->image) return p->image;
  if (!p->value || m_imageFolder.empty()) return nullptr;
  std::u16string path = m_imageFolder + u"\\" + portal_support::MakeCrc32Name(p->value) + u".img";
  std::vector<uint8_t> bytes;
  if (!portal_support::ReadFileBytes(path, &bytes) || bytes.empty()) return nullptr;
  COrvoImage* image = COrvoImage::CreateImage(0, 0, 24);
  if (!image) return nullptr;
  if (!COrvoImage::LoadAImageFromMemory(bytes.data(), bytes.size(), image) || image->Width() <= 0 ||
      image->Height() <= 0) {
    COrvoImage::DeleteAImage(image);
    return nullptr;
  }
  // Stretches only when a real size was asked for and the picture differs from it; with w or h at
  // 0 it keeps its own size.
  if (m_pFrame && m_pFrame->GetEngine() && w > 0 && h > 0 && (image->Width() != w || image->Height() != h)) {
    m_pFrame->GetEngine()->StretchImage(image, SSIZE{w, h});
  }
  if (image->Width() <= 0 || image->Height() <= 0) {
    COrvoImage::DeleteAImage(image);
    return nullptr;
  }
  p->image = image;
  // From here on the parameter is marked as the owner of the picture, so callers must not delete
  // what they get. The failure paths above delete it themselves, as nothing owns it yet.
  p->ownsImage = 1;
  return image;
}
