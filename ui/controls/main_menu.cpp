// The main menu: its sections and their entries, the button row, the bottom-up layout, painting, the
// pen and the reports of choices.
#include "ui/controls/main_menu.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "gfx/glintor.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/app_services.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/image_button.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Builds a popup of section bands and a button row, stacks them upward from a given bottom edge
// and turns a pen release into a choice. BuildMainMenu has to run before PlaceMainMenu, and
// placing before painting, because the buttons paint and are hit where placing put them. The popup
// passes a pen event to the item under it. In a section, a press focuses a button and a release on
// it calls back into the popup, which reports the choice, deselects the item and hides itself. A
// hidden section has height 0 and so drops out of placing, drawing and pen handling.
int ImageW(const COrvoImage* image) { return image ? image->m_nWidth : 0; }
int ImageH(const COrvoImage* image) { return image ? image->m_nHeight : 0; }

// Zone catalogues the menu lists at most: two rows of four.
const int kMaxSectionEntries = 8;

// The band behind a section or the button row: the second colour fading into the first from left to
// right. The first palette entry is a fill colour (0x00RRGGBB); the second one is kept in the GDI
// order (0x00BBGGRR) of its text and GDI consumers and is turned round for the fill.
// The fade spans the whole band whatever its width, in columns a few pixels wide, so a wide screen
// shows no edge where a fixed-width fade would end.
void PaintBand(COrvoGfxEngine* engine, int x, int y, int width, int height, int first, int second) {
  if (!engine || width <= 0 || height <= 0) return;
  const uint32_t gdi = GetPaletteColor(second);
  const uint32_t to = GetPaletteColor(first);
  // At most a little over 120 fills are needed at common widths: 480 gives columns of 4 pixels,
  // and anything below 240 falls back to 1, since a step of 0 would never end the loop.
  const int step = std::max(1, width / 120);
  for (int cx = 0; cx < width; cx += step) {
    // The share is taken at the middle of the column. For a width of 480 the first column gets 255
    // - 255 * 2 / 480 = 254 and the last one, at 476, gets 2, so neither end is quite a pure
    // colour.
    const int a = 255 - 255 * (cx + step / 2) / width;  // share of the second colour
    uint32_t c = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      // At shift 0 this reads bits 16 to 23, which hold blue in the GDI order, and the result goes
      // into the low byte, where the fill colour keeps its blue. Green stays in the middle.
      const int from = static_cast<int>((gdi >> (16 - shift)) & 0xFF);  // GDI order turned round
      const int base = static_cast<int>((to >> shift) & 0xFF);
      c |= static_cast<uint32_t>((from * a + base * (255 - a)) / 255) << shift;
    }
    engine->DrawFillRect(x + cx, y, x + std::min(width, cx + step), y + height, c);
  }
}

}  // namespace

// ---- Header and entry buttons -----------------------------------------------------------------------

CMainMenuHeaderButton::CMainMenuHeaderButton(CAppFrame* frame, COrvoImage* normalBg, COrvoImage* pressedBg,
                                             COrvoImage* icon, const char16_t* title)
    : m_pNormalBg(normalBg), m_pPressedBg(pressedBg), m_pIcon(icon), m_pTitle(UiCopyText(title)),
      m_pFullNormalBg(normalBg), m_pFullPressedBg(pressedBg), m_pFullIcon(icon) {
  Create(frame, 1);
  SetCanFocus(1);
  SetSize(ImageW(normalBg), ImageH(normalBg));
}

// Each call starts from the full-size pictures, never from the ones already scaled, so repeated
// layouts lose no quality and can grow the button again. A height of 0 or less, a missing
// background or a missing frame also restores the full size.
void CMainMenuHeaderButton::FitHeight(int height) {
  const int full = ImageH(m_pFullNormalBg);
  CAppFrame* frame = GetFrame();
  if (full <= 0 || height >= full || height <= 0 || !frame) {
    m_pNormalBg = m_pFullNormalBg;
    m_pPressedBg = m_pFullPressedBg;
    m_pIcon = m_pFullIcon;
    SetSize(ImageW(m_pFullNormalBg), full);
    return;
  }
  auto shrink = [&](COrvoImage* image) -> COrvoImage* {
    if (!image || ImageH(image) <= 0) return image;
    // Everything scales by the background's ratio, so the icon keeps its proportion to it: with a
    // background 80 high and a target of 60, a 48 by 48 icon becomes 36 by 36. The lower bound of
    // 1 avoids asking for an empty picture.
    const int h = std::max(1, ImageH(image) * height / full), w = std::max(1, ImageW(image) * height / full);
    COrvoImage* small = frame->GetImageVariant(image, EImage_Scale, w, h);
    // When no scaled variant can be had, the full picture is used, so the button may stay taller
    // than asked. Layout therefore reads the height back after the call.
    return small ? small : image;
  };
  m_pNormalBg = shrink(m_pFullNormalBg);
  m_pPressedBg = shrink(m_pFullPressedBg);
  m_pIcon = shrink(m_pFullIcon);
  SetSize(ImageW(m_pNormalBg), ImageH(m_pNormalBg));
}

CMainMenuHeaderButton::~CMainMenuHeaderButton() { delete[] m_pTitle; }

void CMainMenuHeaderButton::OnDraw() {
  if (!m_pEngine) return;
  const int shift = m_bFocus ? UiMetrics().m_nLen2e : 0;
  if (m_bFocus) {
    if (m_pPressedBg) m_pEngine->DrawTransImage(m_nX + shift, m_nY + shift, m_pPressedBg, 0);
  } else if (m_pNormalBg) {
    m_pEngine->DrawTransImage(m_nX, m_nY, m_pNormalBg, 0);
  }
  // The icon is centred on the pressed background in both states, then lifted a little. Using one
  // reference keeps it from jumping between states by more than the shift it shares with the
  // pressed background.
  if (m_pIcon)
    m_pEngine->DrawTransImage(m_nX + (ImageW(m_pPressedBg) - ImageW(m_pIcon)) / 2 + shift,
                              m_nY + (ImageH(m_pPressedBg) - ImageH(m_pIcon)) / 2 - UiMetrics().m_nLen2e + shift,
                              m_pIcon, 0);
}

CMainMenuEntryButton::CMainMenuEntryButton(CAppFrame* frame, const char16_t* text, int index,
                                           tagMenuEntryParam* record)
    : m_pText(UiCopyText(text)), m_pFont(GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr)), m_nIndex(index),
      m_pRecord(record) {
  Create(frame, 1);
  SetCanFocus(1);
}

// The button owns its record and the name inside it, so the name has to go before the record. A
// listener that is handed the record must not free it, nor keep it longer than the menu lives.
CMainMenuEntryButton::~CMainMenuEntryButton() {
  if (m_pRecord) delete[] m_pRecord->pName;
  delete m_pRecord;
  delete[] m_pText;
  if (m_pFont) ReleaseCachedFont(m_pFont);
}

int CMainMenuEntryButton::TextWidth() const {
  return m_pText && m_pFont ? UiTextWidth(m_pFont, m_pText) : 0;
}

void CMainMenuEntryButton::OnDraw() {
  if (!m_pEngine) return;
  int colour = 150;
  if (m_bFocus) {
    m_pEngine->DrawFillRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, GetPaletteColor(152));
    colour = 151;
  }
  if (m_pText && m_pFont)
    m_pEngine->DrawString(m_nX + (m_nWidth - UiTextWidth(m_pFont, m_pText)) / 2,
                          m_nY + (m_nHeight - UiFontHeight(m_pFont)) / 2, GetPaletteColor(colour),
                          m_pFont->GetFontHandle(), m_pText, -1);
}

// ---- CMainMenuSection -------------------------------------------------------------------------------

CMainMenuSection::CMainMenuSection(CAppFrame* frame, COrvoImage* normalBg, COrvoImage* pressedBg,
                                   COrvoImage* icon, const char16_t* title, int pageId, COrvoImage* dockIcon,
                                   COrvoImage* dockIconSelected)
    : m_nRowHeight(UiMetrics().m_nLen50b), m_nSideGap(UiMetrics().m_nLen5a), m_nEntryGap(UiMetrics().m_nLen1b),
      m_nTopInset(UiMetrics().m_nLen10b), m_nSelected(-2), m_pHeader(nullptr), m_pOwner(nullptr),
      m_nPageId(pageId), m_pDockIcon(dockIcon), m_pDockIconSelected(dockIconSelected), m_bHidden(0),
      m_nBandTop(0) {
  UiInitPtrArray(m_entries, 5);
  m_pHeader = new (std::nothrow) CMainMenuHeaderButton(frame, normalBg, pressedBg, icon, title);
}

CMainMenuSection::~CMainMenuSection() {
  for (int i = 0; i < m_entries.m_nCount; ++i) delete GetEntry(i);
  m_entries.FreeData();
  delete m_pHeader;
}

const char16_t* CMainMenuSection::GetTitle() const { return m_pHeader ? m_pHeader->GetTitle() : nullptr; }

// The limit matches Layout, which wraps once, after the fourth entry. The count before adding
// becomes the entry's index. A section without a header takes no entries, because the header
// supplies the frame.
int CMainMenuSection::AddEntry(const char16_t* text, int tabKey, const char16_t* name) {
  if (!m_pHeader || m_entries.m_nCount >= kMaxSectionEntries) return 0;
  tagMenuEntryParam* record = new (std::nothrow) tagMenuEntryParam{};
  if (!record) return 0;
  record->nTabKey = tabKey;
  record->pName = name ? UiCopyText(name) : nullptr;
  CMainMenuEntryButton* entry =
      new (std::nothrow) CMainMenuEntryButton(m_pHeader->GetFrame(), text, m_entries.m_nCount, record);
  if (!entry) {
    delete[] record->pName;
    delete record;
    return 0;
  }
  if (!m_entries.Add(entry)) {
    // From here on the entry owns the record, so deleting the entry frees both; freeing the record
    // as in the branch above would free it twice.
    delete entry;
    return 0;
  }
  return 1;
}

void CMainMenuSection::Layout(int width, int x, int bottom) {
  if (!m_pHeader) return;
  // A band lower than the header's pictures (short landscape screens) shows them smaller, so the
  // round icons of neighbouring bands keep apart.
  m_pHeader->FitHeight(m_nRowHeight - 2 * UiMetrics().m_nLen1b);
  const int hw = m_pHeader->GetWidth(), hh = m_pHeader->GetHeight();
  m_nBandTop = bottom - m_nRowHeight;
  m_pHeader->SetPosition(x + m_nSideGap, bottom - m_nRowHeight + (m_nRowHeight - hh) / 2);
  const int n = m_entries.m_nCount;
  int entryH;
  if (n < 5) {
    const int fontH = UiMetrics().m_nFontNormal;
    // One row of entries is inset from the header's top and bottom, but less on a low header so
    // that the text still fits. With a header of 30, a font of 16 and m_nLen2e at 2 the inset is
    // at most 5, which leaves entries 20 high.
    m_nTopInset = std::max(0, std::min(UiMetrics().m_nLen10b, (hh - fontH) / 2 - UiMetrics().m_nLen2e));
    entryH = hh - 2 * m_nTopInset;
  } else {
    // Two rows need the whole header height, so each takes half of it with no inset.
    m_nTopInset = 0;
    entryH = hh / 2;
  }
  const int room = width - 2 * (m_nSideGap + 2) - hw;
  int entryW = room / 4;
  if (n > 0 && n < 4) {
    // A single short row of long names (zone names from the catalogue) shares the whole room, so the
    // names keep apart instead of running into each other.
    int widest = 0;
    for (int i = 0; i < n; ++i) widest = std::max(widest, GetEntry(i)->TextWidth());
    // The normal width is a quarter of the room, which lines entries up across the sections. With
    // 400 of room, two entries and a gap of 2, a name 110 wide exceeds the quarter of 100, and
    // both entries become 400 / 2 - 2 = 198 wide. Four entries or more have no spare columns to
    // share.
    if (widest + 2 * m_nEntryGap > entryW) entryW = room / n - m_nEntryGap;
  }
  const int firstX = x + m_nSideGap + hw + m_nEntryGap;
  int ex = firstX, ey = m_pHeader->GetTop() + m_nTopInset;
  for (int i = 0; i < n; ++i) {
    if (i == 4) {
      ex = firstX;
      ey += m_nTopInset + entryH;
    }
    CMainMenuEntryButton* e = GetEntry(i);
    e->SetSize(entryW, entryH);
    e->SetPosition(ex, ey);
    ex += entryW + m_nEntryGap;
  }
}

void CMainMenuSection::FitRowHeight(int room) {
  const int full = UiMetrics().m_nLen50b;
  // Never lower than a line of the menu's text with a little air.
  const int least = UiMetrics().m_nFontNormal + 2 * UiMetrics().m_nLen4a;
  // The full height caps the result even against the lower bound. With a full height of 90 and a
  // least of 26, a room of 10 gives 26, 50 gives 50 and 200 gives 90.
  m_nRowHeight = room <= 0 ? full : std::min(full, std::max(room, least));
}

// The coordinates place the band alone; the header and entries paint themselves where Layout last
// put them. Both must therefore come from the same placement, or the buttons would part from their
// band.
void CMainMenuSection::Paint(int selected, int x, int y, COrvoGfxEngine* engine, int width) {
  if (m_bHidden) return;
  PaintBand(engine, x, y, width, m_nRowHeight, 15, selected ? 13 : 45);
  if (m_pHeader) m_pHeader->Paint();
  for (int i = 0; i < m_entries.m_nCount; ++i) GetEntry(i)->Paint();
}

int CMainMenuSection::Draw(int x, int y, COrvoGfxEngine* engine, int width) {
  Paint(0, x, y, engine, width);
  return GetHeight();
}

int CMainMenuSection::DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) {
  Paint(1, x, y, engine, width);
  return GetHeight();
}

// Selecting focuses nothing, since the press has already focused the button it hit. Deselecting
// clears every focus, which also takes away the pressed look and cancels a press that has not been
// released yet.
void CMainMenuSection::SetSelected(int flag, int) {
  if (flag) {
    m_nSelected = 0;
    return;
  }
  if (m_pHeader) m_pHeader->SetFocus(0);
  for (int i = 0; i < m_entries.m_nCount; ++i) GetEntry(i)->SetFocus(0);
  m_nSelected = -2;
}

// A release counts for a button only if it still has the focus from the press and lies under the
// pen, so sliding off before letting go chooses nothing. Actions other than press and release are
// left unhandled.
int CMainMenuSection::OnPen(int action, int x, int y) {
  if (!m_pHeader) return 0;
  const tagUiPoint p{x, y};
  if (action == EPenAction_Down) {
    int hit = 0;
    if (m_pHeader->HitTest(p)) {
      m_pHeader->SetFocus(1);
      hit = 1;
    }
    for (int i = 0; i < m_entries.m_nCount; ++i) {
      if (GetEntry(i)->HitTest(p)) {
        GetEntry(i)->SetFocus(1);
        hit = 1;
      }
    }
    return hit ? EResult_Handled : 0;
  }
  if (action != EPenAction_Up) return 0;
  if (m_pHeader->HasFocus() && m_pHeader->HitTest(p)) {
    m_nSelected = -1;
    // The popup's callback deselects this section and puts m_nSelected back to -2, so nothing
    // after the call may rely on the choice stored above.
    if (m_pOwner) m_pOwner->OnSectionChoice(this, -1, nullptr);
    return EResult_Handled;
  }
  for (int i = 0; i < m_entries.m_nCount; ++i) {
    CMainMenuEntryButton* e = GetEntry(i);
    if (!e->HasFocus() || !e->HitTest(p)) continue;
    m_nSelected = i;
    for (int k = 0; k < m_entries.m_nCount; ++k)
      if (k != i) GetEntry(k)->SetFocus(0);
    m_pHeader->SetFocus(0);
    if (m_pOwner) m_pOwner->OnSectionChoice(this, i, e->GetRecord());
    return EResult_Handled;
  }
  return 0;
}

// ---- CMainMenuButtonRow -----------------------------------------------------------------------------

CMainMenuButtonRow::CMainMenuButtonRow(CAppFrame*)
    : m_nRowHeight(UiMetrics().m_nLen70), m_nRowGap(UiMetrics().m_nLen10b), m_nPerLine(4), m_nSelected(-1),
      m_pOwner(nullptr),
      m_nBandTop(0) {
  UiInitPtrArray(m_buttons, 5);
}

CMainMenuButtonRow::~CMainMenuButtonRow() {
  for (int i = 0; i < m_buttons.m_nCount; ++i) {
    tagMenuButton* b = GetButton(i);
    delete b->pButton;
    delete b;
  }
  m_buttons.FreeData();
}

// The row takes the button over as soon as it is passed in: on failure it is deleted here, and the
// caller must not touch it again. The destructor frees both the button and its small record.
int CMainMenuButtonRow::AddButton(CCaptionButton* button, int pageId, int action) {
  if (!button) return 0;
  tagMenuButton* b = new (std::nothrow) tagMenuButton{button, pageId, action};
  if (!b || !m_buttons.Add(b)) {
    delete b;
    delete button;
    return 0;
  }
  return 1;
}

void CMainMenuButtonRow::ResetRowHeight() {
  m_nPerLine = 4;
  m_nRowHeight = UiMetrics().m_nLen70;
}

void CMainMenuButtonRow::FitToWidth(int width) {
  const int n = m_buttons.m_nCount;
  // Starting from the two-line state keeps repeated calls from taking the second line's height off
  // more than once.
  ResetRowHeight();
  if (n <= 4) return;
  const int bw = GetButton(0)->pButton->GetWidth(), bh = GetButton(0)->pButton->GetHeight();
  // One line needs a gap on both sides of every button. Seven buttons 80 wide on a screen of 800
  // need 560 + 8 * 8 = 624 and fit; on 480 they need 560 + 8 * 4 = 592 and stay on two lines.
  if (n * bw + (n + 1) * std::max(2, width / 100) > width) return;
  // A wide screen holds every button on one line, and the row loses its second line.
  m_nPerLine = n;
  m_nRowHeight -= bh + m_nRowGap;
}

void CMainMenuButtonRow::Layout(int width, int x, int bottom) {
  m_nBandTop = bottom - m_nRowHeight;
  const int n = m_buttons.m_nCount;
  if (n == 0) return;
  const int bw = GetButton(0)->pButton->GetWidth(), bh = GetButton(0)->pButton->GetHeight();
  const int perLine = std::max(1, m_nPerLine);
  // The spare width is split evenly between the buttons and the two edges. Four buttons of 60 in a
  // width of 320 leave 80, so the gap is 16 and they start at 16, 92, 168 and 244.
  const int gap = (width - perLine * bw) / (perLine + 1);
  // This is the height left beside one or two lines of buttons; half of it goes above them, which
  // centres the block in the band.
  const int space = n <= perLine ? m_nRowHeight - bh : m_nRowHeight - 2 * bh - m_nRowGap;
  int bx = x + gap, by = bottom - m_nRowHeight + space / 2;
  for (int i = 0; i < n; ++i) {
    // The row wraps once, so the layout holds two lines. Seven buttons at four a line give 4 and
    // 3, the second line using the same columns from the left.
    if (i == perLine) {
      bx = x + gap;
      by += m_nRowGap + bh;
    }
    CCaptionButton* b = GetButton(i)->pButton;
    b->SetPosition(bx, by);
    bx += b->GetWidth() + gap;
  }
}

void CMainMenuButtonRow::Paint(int selected, int x, int y, COrvoGfxEngine* engine, int width) {
  PaintBand(engine, x, y, width, m_nRowHeight, 15, selected ? 13 : 45);
  for (int i = 0; i < m_buttons.m_nCount; ++i) GetButton(i)->pButton->Paint();
}

int CMainMenuButtonRow::Draw(int x, int y, COrvoGfxEngine* engine, int width) {
  Paint(0, x, y, engine, width);
  return m_nRowHeight;
}

int CMainMenuButtonRow::DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) {
  Paint(1, x, y, engine, width);
  return m_nRowHeight;
}

void CMainMenuButtonRow::SetSelected(int flag, int) {
  if (flag) return;
  m_nSelected = -1;
  for (int i = 0; i < m_buttons.m_nCount; ++i) GetButton(i)->pButton->SetFocus(0);
}

int CMainMenuButtonRow::OnPen(int action, int x, int y) {
  for (int i = 0; i < m_buttons.m_nCount; ++i) {
    CCaptionButton* b = GetButton(i)->pButton;
    // A press is offered to every button, even after one has taken it. A release stops at the
    // first button that handles it, and that button becomes the choice.
    if (b->OnPen(action, x, y) != EResult_Handled || action != EPenAction_Up) continue;
    m_nSelected = i;
    for (int k = 0; k < m_buttons.m_nCount; ++k)
      if (k != i) GetButton(k)->pButton->SetFocus(0);
    if (m_pOwner) m_pOwner->OnButtonChoice(this, i);
    return EResult_Handled;
  }
  // The row reports the event as handled even between buttons, so the popup does not fall back to
  // its Select key for a tap on the empty band.
  return EResult_Handled;
}

// ---- CMainMenuPopup ---------------------------------------------------------------------------------

CMainMenuPopup::CMainMenuPopup() : m_pChoiceListener(nullptr) {}

CMainMenuPopup::~CMainMenuPopup() {}

// The menu is initialised before it is filled because BuildMainMenu reads m_pFrame and adds
// nothing when it is null. The caller receives the menu, or null when it cannot be allocated.
CMainMenuPopup* CreateMainMenuPopup(CAppFrame* frame) {
  CMainMenuPopup* menu = new (std::nothrow) CMainMenuPopup();
  if (!menu) return nullptr;
  const int sw = frame ? frame->GetScreenWidth() : UiMetrics().m_nScreenWidth;
  const int sh = frame ? frame->GetScreenHeight() : UiMetrics().m_nScreenHeight;
  menu->InitCommandMenu(frame, nullptr, sw, sh);
  menu->SetInsets(0, 0);
  menu->BuildMainMenu();
  return menu;
}

void CMainMenuPopup::BuildMainMenu() {
  CAppFrame* f = m_pFrame;
  if (!f) return;
  COrvoImage* bg = f->LoadImage(u"\\Control\\channel.png");
  COrvoImage* bg2 = f->LoadImage(u"\\Control\\channel2.png");
  struct Entry {
    const char16_t* text;
    int key;
  };
  struct SectionSpec {
    const char16_t* title;
    int pageId;
    const char16_t* icon;
    std::initializer_list<Entry> entries;
  };
  // The order is a contract: GetSection and GetButtonRow cast by index, so the sections must take
  // items 0 to 3 and the button row item 4. An entry's key is separate from its position: the
  // second bookshelf entry reports tab index 1 with a record whose nTabKey is 2.
  const SectionSpec specs[SECTION_COUNT] = {
      {u"书架", EMenuPage_BookShelf, u"\\Control\\BottomTapSel4.png",
       {{u"书签", 0}, {u"下载", 2}, {u"收藏", 6}, {u"订购", 5}, {u"预订", 4}}},
      {u"专区", EMenuPage_Zone, u"\\Control\\BottomTapSel5.png", {}},
      {u"排行", EMenuPage_Rank, u"\\Control\\BottomTapSel6.png", {{u"图书", 1}, {u"漫画", 2}, {u"杂志", 3}}},
      {u"空间", EMenuPage_Space, u"\\Control\\BottomTapSel7.png",
       {{u"消费", 2}, {u"消息", 0}, {u"赠送", 1}, {u"个人", 3}}},
  };
  for (const SectionSpec& s : specs) {
    COrvoImage* icon = f->LoadImage(s.icon);
    CMainMenuSection* section = new (std::nothrow) CMainMenuSection(f, bg, bg2, icon, s.title, s.pageId, icon, icon);
    if (!section) continue;
    if (s.pageId == EMenuPage_Zone) {
      // One entry per child of the sign-on catalogue "4"; without it the two fixed zones.
      int n = 0;
      const tagAppChannel* zones = UiChannelCatalogs(u"4", &n);
      if (zones) {
        // All zone entries have key 0, so the name in the record is what tells them apart.
        // AddEntry refuses names past the eighth, and a catalogue that exists but has no children
        // leaves the section with its header alone.
        for (int i = 0; i < n; ++i) section->AddEntry(zones[i].pName, 0, zones[i].pName);
      } else {
        section->AddEntry(u"包月", 0, u"包月");
        section->AddEntry(u"专题", 0, u"专题");
      }
    } else {
      for (const Entry& e : s.entries) section->AddEntry(e.text, e.key, nullptr);
    }
    section->SetListener(this);
    if (!AddItem(section, 1)) delete section;
  }
  CMainMenuButtonRow* row = new (std::nothrow) CMainMenuButtonRow(f);
  if (!row) return;
  struct ButtonSpec {
    const char16_t* text;
    int pageId;
    int action;
  };
  // The page id of the exit button is not read, as OnButtonChoice tests that action first. Refresh
  // has no branch of its own: the listener recognises it by the page id -1.
  const ButtonSpec buttons[] = {
      {u"搜索", EMenuPage_Search, EMenuAction_Open},   {u"设置", EMenuPage_Settings, EMenuAction_Open},
      {u"推荐", EMenuPage_RecommandFriends, EMenuAction_Open}, {u"反馈", EMenuPage_Feedback, EMenuAction_Open},
      {u"刷新", -1, EMenuAction_Refresh},               {u"帮助", EMenuPage_Help, EMenuAction_Open},
      {u"退出", 0, EMenuAction_Exit},
  };
  COrvoImage* picture = f->LoadImage(u"\\Control\\button_1.png");
  for (const ButtonSpec& b : buttons) {
    CCaptionButton* button = CreateCaptionButton(f, nullptr, nullptr);
    if (!button) continue;
    button->SetCaption(b.text, u"\\Control\\button_2.png", u"\\Control\\button_1.png");
    // Giving the buttons one common size matters because FitToWidth and Layout measure the first
    // button and apply its size to the whole row.
    if (ImageW(picture) > 0 && ImageH(picture) > 0) button->SetSize(ImageW(picture), ImageH(picture));
    row->AddButton(button, b.pageId, b.action);
  }
  row->SetListener(this);
  if (!AddItem(row, 1)) delete row;
}

int CMainMenuPopup::FindSection(int pageId) const {
  for (int i = 0; i < SECTION_COUNT; ++i)
    if (CMainMenuSection* s = GetSection(i); s && s->GetPageId() == pageId) return i;
  return -1;
}

void CMainMenuPopup::PlaceMainMenu(int x, int bottom) {
  const int sw = m_pFrame ? m_pFrame->GetScreenWidth() : UiMetrics().m_nScreenWidth;
  const int count = GetItemCount();
  // The menu is as tall as its visible items: a band per section, the button row below them.
  CMainMenuButtonRow* row = count > BUTTON_ROW ? GetButtonRow() : nullptr;
  // Both resets undo the shrinking of an earlier placement. Without them a menu once squeezed
  // would stay small after a section is hidden or the screen grows taller.
  if (row) row->ResetRowHeight();
  for (int i = 0; i < SECTION_COUNT && i < count; ++i) GetSection(i)->FitRowHeight(0);
  const auto sum = [&] {
    int h = 0;
    for (int i = 0; i < count; ++i) h += GetItem(i)->GetHeight();
    return h;
  };
  int height = sum();
  // A short screen (320x240, 800x480) would push the full menu past the top strip: the buttons go on
  // one line when the width holds them, then the visible sections share what is left.
  const int topLimit = std::min(bottom, TopStripHeight());
  if (height > bottom - topLimit) {
    if (row) row->FitToWidth(sw);
    height = sum();
  }
  if (height > bottom - topLimit) {
    int visible = 0;
    for (int i = 0; i < SECTION_COUNT && i < count; ++i)
      if (!GetSection(i)->IsHidden()) ++visible;
    const int room = bottom - topLimit - (row ? row->GetHeight() : 0);
    // Hidden sections do not count. With 172 free, a row of 45 and three visible sections, the
    // room is 127 and each section gets 42; the pixel lost in the division stays free above the
    // menu.
    const int share = visible > 0 ? room / visible : 0;
    // FitRowHeight reads 0 as the full height, so a share of nothing is passed as 1 to get the
    // smallest band instead.
    for (int i = 0; i < SECTION_COUNT && i < count; ++i) GetSection(i)->FitRowHeight(share > 0 ? share : 1);
    height = sum();
  }
  CWidget::SetPosition(x, bottom - height);
  CListCtrl::SetSize(sw, height > 0 ? height : 1);
  // SetSize was given at least 1, so the true height is stored afterwards; RelayoutMainMenu and
  // the pen test read it.
  m_nHeight = height;
  // Bottom up: the button row, then each visible section above the one before it.
  int b = bottom;
  for (int i = count - 1; i >= 0; --i) {
    CListItem* item = GetItem(i);
    const int h = item->GetHeight();
    if (i == BUTTON_ROW) static_cast<CMainMenuButtonRow*>(item)->Layout(sw, x, b);
    else if (h > 0) static_cast<CMainMenuSection*>(item)->Layout(sw, x, b);
    item->m_nBottom = b - m_nY;
    item->m_nTop = item->m_nBottom - h;
    b -= h;
  }
  m_nFirstVisible = count > 0 ? 0 : -1;
  m_nLastVisible = count - 1;
  m_nViewTop = 0;
  m_nViewBottom = height;
  m_nItemDrawWidth = sw;
  m_bLaidOut = 1;
}

int CMainMenuPopup::TopStripHeight() {
  // The pages' top strips are 28 pixels high on the smallest screens and grow with the scale.
  const float scale = UiMetrics().m_fScale > 0 ? UiMetrics().m_fScale : 1.0f;
  // Adding a half before the cast rounds to the nearest pixel: a scale of 1.2 gives 33.6 and so
  // 34.
  return static_cast<int>(28 * scale + 0.5f);
}

// The bottom edge stays where it is and the top moves, so the menu keeps resting on whatever lies
// below it when a section is hidden or shown. It has to have been placed once before, or there is
// no edge to keep.
void CMainMenuPopup::RelayoutMainMenu() { PlaceMainMenu(0, m_nY + m_nHeight); }

void CMainMenuPopup::UpdateLayout() { RelayoutMainMenu(); }

int CMainMenuPopup::SetVisible(int flag) {
  // Every item is in view: the menu is as tall as its items.
  m_nFirstVisible = GetItemCount() > 0 ? 0 : -1;
  m_nLastVisible = GetItemCount() - 1;
  return CWidget::SetVisible(flag);
}

void CMainMenuPopup::DeselectAll() {
  for (int i = 0; i < GetItemCount(); ++i) GetItem(i)->SetSelected(0, 0);
}

// The menu never holds the key focus: taking it away deselects every item, giving it does nothing.
int CMainMenuPopup::SetFocus(int flag) {
  if (!flag) DeselectAll();
  return 0;
}

int CMainMenuPopup::SetOwnFocus(int flag) { return SetFocus(flag); }

int CMainMenuPopup::DrawItem(CListItem* item, int x, int y) {
  const int sw = m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth;
  return item ? item->Draw(x, y, m_pEngine, sw) : 0;
}

int CMainMenuPopup::DrawSelectedItem(CListItem* item, int x, int y) {
  const int sw = m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth;
  return item ? item->DrawSelected(x, y, m_pEngine, sw) : 0;
}

void CMainMenuPopup::OnDraw() {
  if (!m_pEngine) return;
  for (int i = 0; i < GetItemCount(); ++i) {
    CListItem* item = GetItem(i);
    // Every item is painted through Draw, the selected one included, so a press shows on the
    // focused button and not in the colour of the band.
    if (item->GetHeight() > 0) DrawItem(item, m_nX, m_nY + item->m_nTop);
  }
}

int CMainMenuPopup::OnKey(int key, int action) { return CListCtrl::OnKey(key, action); }

// The items are not command menu entries: the list's activation reports nothing.
int CMainMenuPopup::OnItemActivated(CListCtrl*, int, CListItem*) { return 0; }

int CMainMenuPopup::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible || !m_bPenEnabled) return 0;
  SetPenState(action);
  // OnPen returns -1 for a point outside the menu, so the result is compared with 1; a plain truth
  // test would swallow taps meant for the page.
  return OnPen(action, x, y) == 1 ? EResult_Handled : 0;
}

int CMainMenuPopup::OnPen(int action, int x, int y) {
  if (m_pScrollBar && m_pScrollBar->IsVisible() && m_pScrollBar->OnPen(action, x, y)) return 1;
  if (x < m_nX || x >= m_nX + m_nWidth || y < m_nY || y >= m_nY + m_nHeight) return -1;
  // The walk repeats the stacking of PlaceMainMenu by adding up heights from the top, so both have
  // to treat item heights alike.
  int top = m_nY;
  for (int i = 0; i < GetItemCount(); ++i) {
    CListItem* item = GetItem(i);
    const int h = item->GetHeight();
    if (h <= 0) continue;
    if (y < top || y >= top + h || !item->IsSelectable()) {
      top += h;
      continue;
    }
    CListItem* previous = GetSelectedItem();
    if (action == EPenAction_Up) {
      if (previous && previous != item) previous->SetSelected(0, 1);
      m_nSel = i;
      // Selecting comes before the item sees the release, because a choice deselects the item and
      // hides the menu; selecting afterwards would mark it again. A release on another item than
      // the pressed one clears the old item's focus first, so a press in one section cannot choose
      // an entry in another.
      if (previous != item) item->SetSelected(1, 1);
      if (item->OnPen(EPenAction_Up, x, y) != EResult_Handled) OnKey(EUiKey_Select, EKeyAction_Release);
      return 1;
    }
    if (action == EPenAction_Down) {
      item->OnPen(EPenAction_Down, x, y);
      if (previous && previous != item) previous->SetSelected(0, 1);
      m_nSel = i;
      if (previous != item) item->SetSelected(1, 1);
    }
    return 1;
  }
  return 0;
}

void CMainMenuPopup::OnSectionChoice(CMainMenuSection* section, int tabIndex, tagMenuEntryParam* record) {
  // The user flag is 1 for any titled section (the title itself is not a flag).
  if (m_pChoiceListener)
    m_pChoiceListener->OnMainMenuChoice(section->GetTitle() ? 1 : 0, section->GetPageId(), tabIndex, record,
                                        section->GetDockIcon(), section->GetDockIconSelected());
  section->SetSelected(0, 1);
  SetVisible(0);
}

void CMainMenuPopup::OnButtonChoice(CMainMenuButtonRow* row, int index) {
  tagMenuButton* b = row->GetButton(index);
  if (b) {
    // Exit only raises the question and does not reach the listener; the menu is hidden below in
    // either case.
    if (b->nAction == EMenuAction_Exit) UiShowExitQuestion(m_pFrame);
    else if (m_pChoiceListener) m_pChoiceListener->OnMainMenuChoice(0, b->nPageId, -1, nullptr, nullptr, nullptr);
  }
  row->SetSelected(0, 1);
  SetVisible(0);
}
