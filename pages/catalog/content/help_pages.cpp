// The help index and help text pages, and the reader of the help document.
#include "pages/catalog/content/help_pages.h"

#include <new>

#include "core/xml_document.h"
#include "gfx/orvo_gfx_engine.h"
#include "gfx/orvo_image.h"
#include "pages/catalog/catalog_env.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/text_layout.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Reads a help XML file into a tree of topics, lists the top-level topics as bars and shows a
// chosen one as lines of text. The index panel reads the tree once and owns it; activating a bar
// hands the page manager a raw pointer to the topic, which the content page uses for its title and
// the content panel for its rows. That pointer is borrowed, so the topics must stay alive while
// the content page is being filled. Text is wrapped before its rows are made, so a help text row
// is a single line high.
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

bool Named(const CXmlElement* e, const char16_t* name) { return Str(CXmlDocument::GetName(e)) == name; }

bool HasChildNamed(const CXmlElement* e, const char16_t* name) {
  for (int i = 0; i < CXmlDocument::GetChildCount(e); ++i)
    if (Named(CXmlDocument::GetChild(e, i), name)) return true;
  return false;
}

std::unique_ptr<tagHelpItem> ReadItem(const CXmlElement* e) {
  auto item = std::make_unique<tagHelpItem>();
  item->id = Str(CXmlDocument::GetAttribute(e, u"id"));
  item->title = Str(CXmlDocument::GetAttribute(e, u"title"));
  item->text = Str(CXmlDocument::GetText(e));
  const int n = CXmlDocument::GetChildCount(e);
  // The test is per list, not per child: once one "line" child exists, every child becomes a line,
  // and likewise every child becomes a sub-item below when one is an "item". A mixed list
  // therefore fills both vectors with an entry for each child.
  if (HasChildNamed(e, u"line")) {
    for (int i = 0; i < n; ++i) {
      const CXmlElement* c = CXmlDocument::GetChild(e, i);
      tagHelpLine line;
      line.text = Str(CXmlDocument::GetText(c));
      // A blank line is kept as one space, so its text is not empty when it reaches the wrapping.
      if (line.text.empty()) line.text = u" ";
      const CXmlElement* align = CXmlDocument::FindElement(c, u"align");
      const std::u16string a = align ? Str(CXmlDocument::GetText(align)) : u"";
      line.align = 0;
      for (char16_t ch : a) {
        // Reads leading digits and stops at the first other character, so "2px" gives 2 and
        // "right" gives 0. The bound stops the growth long before an overflow: the largest result
        // is 1000 * 10 + 9 = 10009.
        if (ch < u'0' || ch > u'9' || line.align > 1000) break;
        line.align = line.align * 10 + (ch - u'0');
      }
      item->lines.push_back(line);
    }
  }
  if (HasChildNamed(e, u"item")) {
    for (int i = 0; i < n; ++i) item->items.push_back(ReadItem(CXmlDocument::GetChild(e, i)));
  }
  return item;
}

// The width help text is wrapped to: the screen less the row margins and the scroll bar's room.
int HelpTextWidth(int screenWidth) {
  // The first four widths equal the default formula, which keeps 222 parts of 240 and rounds to
  // nearest; 540 gives (119880 + 120) / 240 = 500. Only 800 departs from it, with 764 where the
  // formula would give 740.
  switch (screenWidth) {
    case 240: return 222;
    case 320: return 296;
    case 360: return 333;
    case 480: return 444;
    case 800: return 764;
    default: return (screenWidth * 222 + 120) / 240;
  }
}

// Wraps a text with the panel font to the help text width.
std::vector<std::u16string> WrapWith(COrvoFont* font, int width, const std::u16string& text) {
  std::vector<std::u16string> out;
  CTextLayout layout;
  layout.SetFont(font);
  layout.SetWidth(width);
  layout.SetText(text.c_str());
  for (int i = 0; i < layout.GetLineCount(); ++i) {
    const CWideString* line = layout.GetLine(i);
    out.push_back(line && line->m_pText ? std::u16string(line->m_pText, line->m_nLength) : u"");
  }
  // A layout that yields no lines still returns the text as one entry, so callers get at least one
  // part.
  if (out.empty()) out.push_back(text);
  return out;
}

// One bar of the help index: the bar picture, the fold icon and the title centred on it.
class CHelpBarRow : public CListRow {
 public:
  CHelpBarRow(CAppFrame* frame, COrvoFont* font, const std::u16string& title)
      : CListRow(font, 1), m_title(title),
        m_pBar(frame ? frame->LoadImage(u"\\realNew\\barBg.png") : nullptr),
        m_pIcon(frame ? frame->LoadImage(u"\\FoldIcon1.png") : nullptr) {}
  int MeasureHeight(int) override {
    // The extra 5 is the gap under the bar; DrawContent takes it off again to get the bar's
    // height.
    return (m_pBar ? m_pBar->Height() : UiFontHeight(GetFont()) + UiMetrics().m_nLen8a) + 5;
  }
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override {
    if (!engine) return;
    const int h = GetHeight() - 5;
    if (m_pBar) {
      COrvoImage* bar = m_pBar;
      // The picture is repeated across the row. A picture of zero width would never advance the
      // loop, so the step falls back to the row's width.
      for (int bx = x; bx < x + width; bx += bar->Width() > 0 ? bar->Width() : width) engine->DrawTransImage(bx, y, bar, 0);
    } else {
      engine->DrawFillRect(x, y, x + width, y + h, GetPaletteColor(45));
    }
    // The highlight goes over the bar but before the icon and title, which are drawn on top of it.
    if (selected) engine->DrawFillRect(x, y, x + width, y + h, GetPaletteColor(15));
    const int iw = m_pIcon ? m_pIcon->Width() : 0;
    const int tw = UiTextWidth(GetFont(), m_title.c_str());
    // Icon, gap and title are centred as one group: with width 240, icon 16 and title 60, the icon
    // starts at 79 and the title at 100.
    int tx = x + (width - iw - tw - 5) / 2;
    if (m_pIcon) {
      engine->DrawTransImage(tx, y + (h - m_pIcon->Height()) / 2, m_pIcon, 0);
      tx += iw + 5;
    }
    UiDrawString(engine, tx, y + (h - UiFontHeight(GetFont())) / 2, GetPaletteColor(0), GetFont(), m_title.c_str());
  }

 private:
  std::u16string m_title;
  COrvoImage* m_pBar;   // skin images: the frame owns them
  COrvoImage* m_pIcon;
};

// One line of a help text, left- or right-aligned.
class CHelpLineRow : public CListRow {
 public:
  CHelpLineRow(COrvoFont* font, const tagHelpLine& line) : CListRow(font, 0), m_line(line) {}
  int IsSelectable() override { return 0; }
  int MeasureHeight(int) override { return UiFontHeight(GetFont()); }
  void DrawContent(int, int x, int y, COrvoGfxEngine* engine, int width) override {
    const int tw = UiTextWidth(GetFont(), m_line.text.c_str());
    // Only 2 aligns right; other values, 0 included, start at the left margin.
    const int tx = m_line.align == 2 ? x + width - m_nRightMargin - tw : x + m_nLeftMargin;
    UiDrawString(engine, tx, y, GetPaletteColor(2), GetFont(), m_line.text.c_str());
  }

 private:
  tagHelpLine m_line;
};

void SizeToScreen(CPanelContentPage* page, CAppFrame* frame) {
  // Acts only when the page has no usable width or height yet, so a size given by the skin is
  // kept.
  if (frame && (page->GetWidth() <= 0 || page->GetHeight() <= 0)) {
    page->SetPosition(0, 0);
    page->SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  }
}

}  // namespace

int LoadHelpDocument(std::vector<std::unique_ptr<tagHelpItem>>* items, const std::u16string& path) {
  if (!items) return 0;
  std::unique_ptr<CXmlDocument> doc(CXmlDocument::Create());
  if (!doc || !doc->LoadFile(path.c_str(), 1)) return 0;
  const CXmlElement* root = doc->GetRoot();
  if (!root || !HasChildNamed(root, u"item")) return 0;
  items->clear();
  for (int i = 0; i < CXmlDocument::GetChildCount(root); ++i) items->push_back(ReadItem(CXmlDocument::GetChild(root, i)));
  return 1;
}

std::vector<tagHelpLine> HelpTextEntries(const tagHelpItem& item,
                                         const std::function<std::vector<std::u16string>(const std::u16string&)>& wrap) {
  std::vector<tagHelpLine> out;
  auto addLines = [&](const tagHelpItem& from) {
    // Each wrapped part inherits the alignment of the line it came from.
    for (const tagHelpLine& line : from.lines)
      for (const std::u16string& part : wrap(line.text)) out.push_back({part, line.align});
  };
  if (!item.text.empty()) {
    std::vector<std::u16string> parts = wrap(item.text);
    for (size_t i = 0; i < parts.size() && i < 3; ++i) out.push_back({parts[i], 0});
  } else if (item.items.empty()) {
    addLines(item);
  } else {
    for (const auto& sub : item.items) {
      // Titles are added unwrapped, and a sub-item's own text and deeper items are not read here.
      if (!sub->title.empty()) out.push_back({sub->title, 0});
      addLines(*sub);
    }
  }
  return out;
}

// ------------------------------------------------------------------------------------------------

CHelpPanel::~CHelpPanel() = default;

void CHelpPanel::OnListShownWith(intptr_t, intptr_t) {
  ClearAndReset(0);
  if (m_pList) m_pList->DeleteAllItems();
  if (!m_bLoaded) {
    // Set before the read, so the file is tried once per panel and a failed load is not repeated
    // on the next showing.
    m_bLoaded = 1;
    const std::u16string folder = CatalogDataFolder();
    if (!folder.empty()) LoadHelpDocument(&m_items, folder + u"\\help\\help.xml");
  }
  // One bar per topic in the same order, so OnItemActivated can use the row index as the index
  // into m_items.
  for (const auto& item : m_items) {
    CHelpBarRow* row = new (std::nothrow) CHelpBarRow(m_pFrame, m_pFont, item->title);
    if (!row) break;
    row->SetWidth(m_pList ? m_pList->GetWidth() : m_nWidth);
    AddRow(row);
  }
  if (m_pList) m_pList->UpdateLayout();
}

void CHelpPanel::OpenTopic(int index) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return;
  CPageManager* pages = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  if (pages) pages->ShowPage(EPage_HelpContent, -1, reinterpret_cast<intptr_t>(m_items[index].get()), 0);
}

int CHelpPanel::OnItemActivated(CListCtrl*, int index, CListItem*) {
  OpenTopic(index);
  return 1;
}

void CHelpContentPanel::OnListShownWith(intptr_t a, intptr_t) {
  auto* item = reinterpret_cast<const tagHelpItem*>(a);
  if (!item) return;
  ClearAndReset(0);
  if (m_pList) m_pList->DeleteAllItems();
  const int width = HelpTextWidth(m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth);
  // The wrapped lines are copied into m_entries, so the rows no longer need the topic once they
  // are built.
  m_entries = HelpTextEntries(*item, [&](const std::u16string& text) { return WrapWith(m_pFont, width, text); });
  for (const tagHelpLine& line : m_entries) {
    CHelpLineRow* row = new (std::nothrow) CHelpLineRow(m_pFont, line);
    if (!row) break;
    row->SetWidth(m_pList ? m_pList->GetWidth() : m_nWidth);
    AddRow(row);
  }
  if (m_pList) m_pList->UpdateLayout();
}

void CHelpPage::OnCreate() {
  CTitledPage::OnCreate();
  SizeToScreen(this, m_pFrame);
  SetPanel(new (std::nothrow) CHelpPanel());
  PlaceInnerView();
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"帮助", 0);
  GetTitle().Assign(u"帮助", -1);
}

void CHelpContentPage::OnCreate() {
  CTitledPage::OnCreate();
  SizeToScreen(this, m_pFrame);
  SetPanel(new (std::nothrow) CHelpContentPanel());
  PlaceInnerView();
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"帮助", 0);
  GetTitle().Assign(u"帮助", -1);
}

void CHelpContentPage::AttachInnerView(intptr_t argument) {
  // Replaces the general heading set in OnCreate with the topic's title; without a topic the
  // heading stays.
  auto* item = reinterpret_cast<const tagHelpItem*>(argument);
  if (item && m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(item->title.c_str(), 0);
  CPanelContentPage::AttachInnerView(argument);
}

CContainerWidget* CreateHelpPage(CAppFrame* frame, CRootView* rootView, int) {
  CHelpPage* page = new (std::nothrow) CHelpPage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"Help", 0);
  return page;
}

CContainerWidget* CreateHelpContentPage(CAppFrame* frame, CRootView* rootView, int) {
  CHelpContentPage* page = new (std::nothrow) CHelpContentPage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"HelpContent", 0);
  return page;
}
