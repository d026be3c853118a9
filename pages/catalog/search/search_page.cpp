// The search page, its result panel and rows.
#include "pages/catalog/search/search_page.h"

#include <new>

#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/personal/download_list_panel.h"
#include "download_store/download_task.h"
#include "download_store/download_task_list.h"
#include "platform/pal.h"
#include "portal/list_replies.h"
#include "ui/controls/control_support.h"
#include "ui/controls/input_field.h"
#include "ui/controls/push_button.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/text_layout.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Shown in the empty field, and also compared with the field's text in OnEditConfirm, so that the
// prompt itself is refused as a keyword.
constexpr char16_t kHint[] = u"请输入关键字";
constexpr uint32_t kRed = 255;  // the GDI value of pure red

std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

int ImageW(COrvoImage* image) { return image ? image->Width() : 0; }
int ImageH(COrvoImage* image) { return image ? image->Height() : 0; }

int IsLoggedIn() {
  CPortalApp* app = GetPortalApp();
  return app && app->m_bLoggedIn ? 1 : 0;
}

// The returned function keeps the font pointer, so it must not be used after the font is released.
TTextMeasure MeasureWith(COrvoFont* font) {
  return [font](const std::u16string& text) { return UiTextWidth(font, text.c_str()); };
}

// Folds only A to Z. A null on either side is unequal, even to another null, and the final
// comparison rejects a text that is merely the beginning of the other.
bool EqualsIgnoringCase(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b) {
    char16_t x = *a >= u'A' && *a <= u'Z' ? static_cast<char16_t>(*a + 32) : *a;
    char16_t y = *b >= u'A' && *b <= u'Z' ? static_cast<char16_t>(*b + 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// An empty keyword matches nothing here, although find would report it at position 0 of any text.
bool Contains(const char16_t* field, const std::u16string& keyword) {
  return field && !keyword.empty() && std::u16string(field).find(keyword) != std::u16string::npos;
}

// The panel keeps the record in m_results and frees it with FreeDownloadTask(r, 1). Null means
// that no record could be made, and the caller leaves that entry out.
tagDownloadTask* NewResult(const tagContentSummary& item) {
  tagDownloadTask* r = NewDownloadTask();
  if (!r) return nullptr;
  SetTaskText(&r->contentName, item.name);
  SetTaskText(&r->authorName, item.authorName);
  SetTaskText(&r->authorID, item.authorID);
  SetTaskText(&r->contentID, item.contentID);
  SetTaskText(&r->description, item.description);
  return r;
}

// The selection band of a row part: the skin's row selection fill, as tall as the selection picture.
void DrawSelection(COrvoGfxEngine* engine, COrvoImage* picture, int x, int y, int width, int height) {
  if (!engine || width <= 0) return;
  const int h = ImageH(picture) > 0 ? ImageH(picture) : height;
  UiDrawFillRect(engine, x, y, x + width, y + h, GetPaletteColor(15));
}

// Draws an image across [x, x + width), repeated when it is narrower.
void DrawBand(COrvoGfxEngine* engine, COrvoImage* image, int x, int y, int width) {
  // The loop advances by the image width, so a width of 0 would never reach the end.
  if (!engine || !image || ImageW(image) <= 0) return;
  for (int bx = x; bx < x + width; bx += ImageW(image)) {
    // The last piece is clipped to what is left: an image 30 wide over a width of 100 is drawn
    // three times in full and once with 10.
    const int w = x + width - bx < ImageW(image) ? x + width - bx : ImageW(image);
    engine->DrawClipImage(bx, y, image, 0, 0, w, ImageH(image), 0);
  }
}

}  // namespace

// The values are filled in by position, so their order must stay that of the fields in
// tagSearchMetrics.
tagSearchMetrics SearchMetrics() {
  const tagScreenMetrics& m = UiMetrics();
  return tagSearchMetrics{m.m_nLen1a, m.m_nLen2b, m.m_nLen3a, m.m_nLen4a,       m.m_nLen5a, m.m_nLen8a,
                          m.m_nLen9,  m.m_nLen10b, m.m_nFontNormal, m.m_nLen30, m.m_nLen1b};
}

// Without a type the query covers the three content types and names no catalogue. "2" and "3"
// serve as both catalogue id and content type; any other text is a catalogue id within content
// type "1".
tagSiteQuery MakeSiteQuery(const std::u16string& typeText, int pageIndex) {
  tagSiteQuery q;
  if (typeText.empty()) {
    q.contentType = u"1;2;3";
  } else {
    q.catalogId = typeText;
    q.contentType = (typeText == u"2" || typeText == u"3") ? typeText : u"1";
  }
  // The page index counts from 0 but the first record is number 1, so page index 2 starts at
  // record 21.
  q.start = pageIndex * 10 + 1;
  q.count = 10;
  return q;
}

// Ten results or fewer give 0, which leaves the list without a page bar. 11 and 20 give 2, 21
// gives 3.
int SearchPageCount(int total) { return total > 10 ? (total + 9) / 10 : 0; }

// ---- result rows ------------------------------------------------------------------------------------

CSearchResultRow::CSearchResultRow(CAppFrame* frame, COrvoFont* font, CSearchResultPanel* owner,
                                   const tagDownloadTask* record)
    : m_pFrame(frame), m_pFont(font), m_pOwner(owner), m_pRecord(record),
      m_pSelected(frame ? frame->LoadImage(u"\\selected.png") : nullptr),
      m_pLine(frame ? frame->LoadImage(u"\\userspace\\line.png") : nullptr), m_nBandHeight(0), m_nTextOffset(0),
      m_nFocus(0), m_nAuthorLeft(0), m_nAuthorRight(0) {
  m_bAbsolutePen = 0;
  // Both the title and the author get a band of this height. Without a selection picture the row
  // body height stands in, so the layout still works.
  m_nBandHeight = ImageH(m_pSelected) >= 1 ? ImageH(m_pSelected) : SearchMetrics().rowBody;
  // Centres the text in its band: a band of 40 and a font height of 20 give an offset of 10.
  m_nTextOffset = (m_nBandHeight - UiFontHeight(m_pFont)) / 2;
}

CSearchResultRow::~CSearchResultRow() = default;

// Lays out the abstract and prepares the runs once, for GetHeight and DrawRow to read afterwards.
// It has to run before the row is added to the list, since the row's height depends on the number
// of abstract lines found here.
void CSearchResultRow::SetContent(const std::u16string& keyword) {
  const tagSearchMetrics sm = SearchMetrics();
  const int w = UiMetrics().m_nScreenWidth;
  const TTextMeasure measure = MeasureWith(m_pFont);
  m_title.clear();
  m_author.clear();
  for (auto& l : m_lines) l.clear();
  m_abstract = tagAbstractLines();
  // The old content is already cleared at this point, so a row without a record keeps no runs from
  // an earlier call.
  if (!m_pRecord) return;
  m_titleText = Str(m_pRecord->contentName);
  const std::u16string author = Str(m_pRecord->authorName);
  m_authorText = EllipsizeToWidth(author, w - sm.space9, measure);
  const std::u16string description = Str(m_pRecord->description);
  if (!description.empty()) {
    CTextLayout layout;
    layout.SetFont(m_pFont);
    layout.SetWidth(w - 2 * sm.space9);
    layout.SetText(description.c_str());
    const int count = layout.GetLineCount();
    for (int i = 0; i < count && i < 3; ++i) {
      const CWideString* line = layout.GetLine(i);
      m_abstract.lines[i] = line && line->m_pText ? std::u16string(line->m_pText) : std::u16string();
    }
    m_abstract.count = count < 3 ? count : 3;
    if (count > 3) {
      m_abstract.more = 1;
      // The ellipsis replaces a character instead of being appended. The line keeps its length,
      // and MarkAbstract relies on that when it counts positions of the description onto the
      // lines.
      if (!m_abstract.lines[2].empty()) m_abstract.lines[2].back() = u'\u2026';
    }
  }
  m_title = MarkTitle(m_titleText, keyword, w - sm.space9, measure);
  // Searches the full name, not the shortened m_authorText, so an occurrence beyond the cut is
  // still found.
  m_author = MarkAuthor(author, keyword, measure);
  MarkAbstract(description, m_abstract, keyword, w - sm.space9, measure, m_lines);
}

// Adds up the same steps that DrawRow takes downwards, so the two must change together. With
// rowBase 4, bands of 40, a font height of 20, two abstract lines and a separator of 1, the height
// is 4 + 80 + 48 + 1 = 133.
int CSearchResultRow::GetHeight() {
  const tagSearchMetrics sm = SearchMetrics();
  int h = sm.rowBase + 2 * m_nBandHeight;
  for (int i = 0; i < 3; ++i)
    if (i < m_abstract.count || !m_lines[i].empty()) h += UiFontHeight(m_pFont) + sm.rowBase;
  if (m_pLine) h += ImageH(m_pLine);
  return h;
}

// m_nFocus is 0 for no part, 2 for the title and 3 for the author. Selecting the row changes only
// 0, so a focus that the pen has put on the author survives.
void CSearchResultRow::SetSelected(int flag, int) {
  // A row is entered at its title; the author line takes the focus by pen.
  if (!flag) m_nFocus = 0;
  else if (m_nFocus == 0) m_nFocus = 2;
}

// Returns the right edge of the last run, or x when there are no runs. DrawRow stores it as the
// end of the author's pen area.
int CSearchResultRow::DrawRuns(COrvoGfxEngine* engine, const std::vector<tagKeywordRun>& runs, int x, int y,
                               uint32_t plain, uint32_t matched) {
  int right = x;
  for (const auto& r : runs) {
    UiDrawString(engine, x + r.x, y, r.matched ? matched : plain, m_pFont, r.text.c_str());
    right = x + r.x + UiTextWidth(m_pFont, r.text.c_str());
  }
  return right;
}

int CSearchResultRow::DrawRow(int, int x, int y, COrvoGfxEngine* engine, int width) {
  // The height is returned even when nothing can be drawn, so the row takes up the same space
  // either way.
  if (!m_pRecord || !m_pOwner || !engine) return GetHeight();
  const tagSearchMetrics sm = SearchMetrics();
  const int w = UiMetrics().m_nScreenWidth;
  const int fh = UiFontHeight(m_pFont);
  const uint32_t c0 = GetPaletteColor(0), c1 = GetPaletteColor(1), c2 = GetPaletteColor(2),
                 c51 = GetPaletteColor(51);
  // Title band.
  const int titleWidth = UiTextWidth(m_pFont, m_titleText.c_str());
  const bool titleFits = titleWidth <= w - sm.rowPad - sm.space9 - x;
  if (m_nFocus == 2) {
    DrawSelection(engine, m_pSelected, x, y, width, m_nBandHeight);
    // The runs have fixed places on the line, so a focused title that is too wide scrolls as one
    // plain text and loses its keyword colours while it has the focus.
    if (!titleFits) {
      UiDrawScrollString(engine, 2, x + sm.rowPad, y + m_nTextOffset, c1, m_pFont, m_titleText.c_str(),
                         w - sm.space9);
    } else if (!m_title.empty()) {
      DrawRuns(engine, m_title, x + sm.rowPad, y + m_nTextOffset, c1, c51);
    } else {
      UiDrawString(engine, x + sm.rowPad, y + m_nTextOffset, c0, m_pFont, m_titleText.c_str());
    }
  } else if (!m_title.empty()) {
    // These runs were already shortened by MarkTitle. The branch below starts from the full title
    // and has to cut it itself.
    DrawRuns(engine, m_title, x + sm.rowPad, y + m_nTextOffset, c0, c51);
  } else {
    const std::u16string shown = EllipsizeToWidth(m_titleText, w - sm.rowPad - sm.space9 - x, MeasureWith(m_pFont));
    UiDrawString(engine, x + sm.rowPad, y + m_nTextOffset, c0, m_pFont, shown.c_str());
  }
  // Author band: the author link works only for a signed-in user.
  const int ay = y + m_nBandHeight + m_nTextOffset;
  const char16_t* label = u"作者:";
  UiDrawString(engine, x + sm.rowPad, ay, c2, m_pFont, label);
  const int labelWidth = UiTextWidth(m_pFont, label);
  const int ax = x + labelWidth + sm.rowPad;
  const uint32_t authorColour = IsLoggedIn() ? c0 : c2;
  if (m_nFocus == 3 && IsLoggedIn() && !m_authorText.empty()) {
    const int aw = UiTextWidth(m_pFont, m_authorText.c_str());
    DrawSelection(engine, m_pSelected, ax, y + m_nBandHeight, aw, m_nBandHeight);
  }
  if (!m_author.empty()) {
    // The edges stored in these branches are what OnPen tests, so the author can be hit only after
    // the row has been drawn, and only over the width last drawn.
    m_nAuthorLeft = ax;
    m_nAuthorRight = DrawRuns(engine, m_author, ax, ay, authorColour, kRed);
  } else if (!m_authorText.empty()) {
    const std::u16string shown =
        EllipsizeToWidth(m_authorText, w - labelWidth - sm.rowPad - sm.space9 - x, MeasureWith(m_pFont));
    UiDrawString(engine, ax, ay, authorColour, m_pFont, shown.c_str());
    m_nAuthorLeft = ax;
    m_nAuthorRight = ax + UiTextWidth(m_pFont, shown.c_str());
  } else {
    // OnPen compares strictly with both edges, so two equal edges make an area that no point can
    // hit.
    m_nAuthorLeft = m_nAuthorRight = 0;
  }
  // Abstract.
  int top = y + 2 * m_nBandHeight + sm.rowBase;
  // A line with runs is drawn from them, any other laid-out line as plain text. Lines that do not
  // exist take no height, by the same test as in GetHeight.
  for (int i = 0; i < 3; ++i) {
    if (!m_lines[i].empty()) {
      DrawRuns(engine, m_lines[i], x + sm.rowPad, top, c2, kRed);
    } else if (i < m_abstract.count) {
      UiDrawString(engine, x + sm.rowPad, top, c2, m_pFont, m_abstract.lines[i].c_str());
    } else {
      continue;
    }
    top += fh + sm.rowBase;
  }
  // The separator starts at 0 instead of x. Adding x to the width makes it still end at the row's
  // right edge.
  if (m_pLine) DrawBand(engine, m_pLine, 0, top, width + x);
  return GetHeight();
}

// Expects y counted from the top of the row: the first band is the title, the second the author.
// Pressing only moves the focus and returns 0; the record is opened on release.
int CSearchResultRow::OnPen(int action, int x, int y) {
  if (!m_pOwner) return 0;
  const int ih = m_nBandHeight;
  const bool inTitle = x >= 0 && y >= 0 && y <= ih - 1;
  const bool inAuthor = x > m_nAuthorLeft && x < m_nAuthorRight && y > ih && y < 2 * ih;
  if (inTitle) {
    m_nFocus = 2;
    if (action == EPenAction_Down) return 0;
    if (action == EPenAction_Up) {
      // A local result opens without a login. A site result needs one, and without it the release
      // leaves the title focused and sends no request.
      if (m_pOwner->Mode() == ESearchMode_Local) {
        m_pOwner->OpenLocalResult(m_pRecord);
        m_nFocus = 0;
      } else if (IsLoggedIn()) {
        // A missing record or id may be passed on as null, because OpenContentInfo ignores a null
        // or empty id.
        m_pOwner->OpenContentInfo(m_pRecord ? m_pRecord->contentID : nullptr);
        m_nFocus = 0;
      }
    }
    return EResult_Handled;
  }
  if (inAuthor) {
    m_nFocus = IsLoggedIn() ? 3 : 0;
    if (action == EPenAction_Down) return 0;
    if (action == EPenAction_Up && IsLoggedIn()) {
      m_pOwner->OpenAuthorInfo(m_pRecord);
      m_nFocus = 0;
    }
    return EResult_Handled;
  }
  // A pen action outside both parts takes the focus away from the title or author.
  m_nFocus = 0;
  return EResult_Handled;
}

// ---- hot-search groups ------------------------------------------------------------------------------

CHotSearchGroupRow::CHotSearchGroupRow(CAppFrame* frame, COrvoFont* font, CSearchResultPanel* owner, int group,
                                       const char16_t* header)
    : m_pFrame(frame), m_pFont(font), m_pOwner(owner), m_nGroup(group), m_nChosen(-1), m_nHeight(0),
      m_header(Str(header)), m_pHeaderImage(frame ? frame->LoadImage(u"\\realNew\\barBg.png") : nullptr),
      m_pSelected(frame ? frame->LoadImage(u"\\selected.png") : nullptr) {
  m_bAbsolutePen = 0;
}

// Copies both texts, with null becoming empty, so the source may be released afterwards. The item
// has no place until Layout runs, which therefore has to follow the last AddItem.
void CHotSearchGroupRow::AddItem(const char16_t* text, const char16_t* contentId) {
  tagHotSearchItem item;
  item.text = Str(text);
  item.contentId = Str(contentId);
  m_items.push_back(item);
}

// Flows the items from left to right and wraps at the right margin. With width 200, margin 10 and
// a line width of 1, items of 80, 80 and 50 start at 11 and 101, and the third wraps back to 11
// because 191 + 50 passes 190.
void CHotSearchGroupRow::Layout(int width) {
  const tagSearchMetrics sm = SearchMetrics();
  const int fh = UiFontHeight(m_pFont);
  const int left = sm.lineWidth + sm.margin;
  int top = ImageH(m_pHeaderImage) + sm.space8;
  int x = left;
  bool lineHasItems = false;
  for (auto& item : m_items) {
    const int w = UiTextWidth(m_pFont, item.text.c_str());
    // The first item of a line is never wrapped. Otherwise an item wider than the row would leave
    // an empty line above it.
    if (lineHasItems && !(x + w < width - sm.margin)) {
      x = left;
      top += fh + sm.space8;
    }
    item.left = x;
    item.top = top;
    item.right = x + w;
    item.bottom = top + fh;
    x += w + sm.margin;
    lineHasItems = true;
  }
  // top is still the upper edge of the last line, so one font height is added. A group without
  // items gets the height of one line.
  m_nHeight = top + fh + 2 * sm.space8;
}

// The edges belong to the item, the first match wins, and -1 means that no item was hit.
int CHotSearchGroupRow::HitItem(int x, int y) const {
  for (size_t i = 0; i < m_items.size(); ++i) {
    const auto& it = m_items[i];
    if (x >= it.left && x <= it.right && y >= it.top && y <= it.bottom) return static_cast<int>(i);
  }
  return -1;
}

int CHotSearchGroupRow::DrawRow(int selected, int x, int y, COrvoGfxEngine* engine, int width) {
  if (!engine) return m_nHeight;
  const tagSearchMetrics sm = SearchMetrics();
  const int fh = UiFontHeight(m_pFont);
  // Half of rowBase stays above the bar, rounded up for an odd value: 5 gives 3.
  const int barTop = y + sm.rowBase - sm.rowBase / 2;
  if (m_pHeaderImage) DrawBand(engine, m_pHeaderImage, x, barTop, width);
  const int sw = UiMetrics().m_nScreenWidth;
  // The header is centred on the screen width, not on the row's own width.
  UiDrawString(engine, sw / 2 - UiTextWidth(m_pFont, m_header.c_str()) / 2,
               barTop + (ImageH(m_pHeaderImage) - fh) / 2, GetPaletteColor(2), m_pFont, m_header.c_str());
  for (size_t i = 0; i < m_items.size(); ++i) {
    const auto& it = m_items[i];
    // The chosen index outlives the row's selection, so it counts only while the row is selected.
    const bool chosen = selected && static_cast<int>(i) == m_nChosen;
    if (chosen && m_pSelected) {
      DrawSelection(engine, m_pSelected, x + it.left - sm.rowPad,
                    y + it.top + (fh - ImageH(m_pSelected)) / 2 + sm.rowBase, it.right - it.left + sm.margin, fh);
    }
    UiDrawString(engine, x + it.left, y + it.top + sm.rowBase, GetPaletteColor(chosen ? 1 : 0), m_pFont,
                 it.text.c_str());
  }
  return m_nHeight;
}

int CHotSearchGroupRow::OnPen(int action, int x, int y) {
  if (action == EPenAction_Down) {
    m_nChosen = HitItem(x, y);
  } else if (action == EPenAction_Up) {
    // The item is looked up again on release, so the one under the pen at that moment is opened,
    // even if the press was on another.
    m_nChosen = HitItem(x, y);
    if (m_nChosen >= 0 && m_pOwner) {
      // Works on a copy, so the text stays valid even if the list drops this row while the panel
      // handles the item.
      const tagHotSearchItem item = m_items[m_nChosen];
      m_pOwner->OnHotItem(item, m_nGroup);
    }
  }
  return EResult_Handled;
}

// ---- the panel --------------------------------------------------------------------------------------

CSearchResultPanel::CSearchResultPanel()
    : m_pPage(nullptr), m_pRowFont(nullptr), m_nFieldType(ESearchField_Any), m_nMode(ESearchMode_Local),
      m_nTotal(-1), m_nShown(-1), m_nPageShown(1), m_nPageRequested(1), m_pLocalList(nullptr) {}

CSearchResultPanel::~CSearchResultPanel() {
  CPortalChannel* ch = CatalogEnv().channel;
  // The channel is detached only if it still reports to this panel. Otherwise a late reply would
  // be delivered to a deleted object, while another listener must be left in place.
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
  // The rows point at the records: they go first.
  if (m_pList) m_pList->DeleteAllItems();
  for (tagDownloadTask* r : m_results) FreeDownloadTask(r, 1);
  // The rows draw and measure with this font, so it is released after they are gone.
  if (m_pRowFont) ReleaseCachedFont(m_pRowFont);
}

void CSearchResultPanel::SetTypeText(const char16_t* text) {
  m_typeText = Str(text);
  if (m_typeText.size() > 31) m_typeText.resize(31);
}

void CSearchResultPanel::OnListShownWith(intptr_t a, intptr_t) {
  auto* args = reinterpret_cast<const tagSearchPageArgs*>(a);
  if (!args) return;
  // An empty keyword leaves the previous one in force, whereas the field type is taken over in any
  // case.
  if (args->keyword && args->keyword[0]) m_keyword = args->keyword;
  m_nFieldType = args->fieldType;
}

// Rows go before records because each row keeps a bare pointer to its record. After the call the
// list has no rows and no pages, and AddResultRows can fill it again.
void CSearchResultPanel::ClearResults() {
  if (m_pList) m_pList->DeleteAllItems();
  for (tagDownloadTask* r : m_results) FreeDownloadTask(r, 1);
  m_results.clear();
  if (m_pList) {
    m_pList->SetPageCount(0);
    m_pList->UpdateLayout();
  }
  // -1 stands for "no search answered yet" and hides the page's count bar. 0 is a real answer and
  // is shown as such.
  m_nTotal = -1;
  m_nShown = -1;
}

// Meant to be called after the rows have been added, since it looks for the first row that can be
// selected.
void CSearchResultPanel::ResetListTop() {
  if (!m_pList) return;
  m_pList->SetFocus(0);
  m_pList->SelectFirstSelectable();
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
}

// Only sends the request for a page index counted from 0. The results arrive later in
// OnPortalReply as RT_SEARCH_CONTENT, so the old rows stay until then.
void CSearchResultPanel::SearchSite(const std::u16string& keyword, int pageIndex) {
  CPortalChannel* ch = CatalogEnv().channel;
  if (!ch) return;
  const tagSiteQuery q = MakeSiteQuery(m_typeText, pageIndex);
  ch->SearchContent(this, keyword.c_str(), q.contentType.c_str(), q.start, q.count,
                    q.catalogId.empty() ? nullptr : q.catalogId.c_str(), 6, 0, 1, 1);
}

int CSearchResultPanel::OnPageChanged(CListCtrl*, int page) {
  // The list counts pages from 0, this field from 1. It becomes m_nPageShown only once the reply
  // has been loaded, so a failed request leaves the shown page number alone.
  m_nPageRequested = page + 1;
  SearchSite(m_keyword, page);
  return 1;
}

// Builds the results at once from the download list, with no request and no page bar. Without a
// list the search still counts as answered, with a total of 0.
void CSearchResultPanel::SearchLocal(const std::u16string& keyword) {
  ClearResults();
  if (m_pLocalList) {
    const int n = m_pLocalList->Count();
    for (int i = 0; i < n; ++i) {
      tagDownloadTask task{};
      if (!m_pLocalList->TaskAt(i, &task)) continue;
      bool match = false;
      // Only finished downloads can match. The names are compared as stored, before a comic's
      // title and chapter name change places in the copy below.
      if (task.state == ETask_Complete) {
        if (m_nFieldType == ESearchField_Any)
          match = Contains(task.contentName, keyword) || Contains(task.authorName, keyword) ||
                  Contains(task.description, keyword);
        else if (m_nFieldType == ESearchField_Name)
          match = Contains(task.contentName, keyword);
        else
          match = Contains(task.authorName, keyword);
      }
      if (match) {
        // The list's task is released at the end of each turn, so the result needs a copy of its
        // own, which m_results then owns.
        tagDownloadTask* copy = CopyDownloadTask(&task);
        if (copy) {
          // A downloaded comic is one chapter: its row shows the chapter's name as the title.
          if (EqualsIgnoringCase(copy->fileKind, u".qx") && copy->chapterName) std::swap(copy->contentName, copy->chapterName);
          m_results.push_back(copy);
        }
      }
      // The task itself lives on the stack, hence 0 here, where the records held by m_results are
      // freed with 1.
      FreeDownloadTask(&task, 0);
    }
  }
  m_nTotal = m_nShown = static_cast<int>(m_results.size());
  AddResultRows();
  ResetListTop();
}

// Adds a row for each record in m_results without looking at the rows already there, so
// ClearResults must have run since the last call.
void CSearchResultPanel::AddResultRows() {
  for (tagDownloadTask* r : m_results) {
    CSearchResultRow* row = new (std::nothrow) CSearchResultRow(m_pFrame, m_pRowFont ? m_pRowFont : m_pFont, this, r);
    // If memory runs out the remaining records have no row, but m_results still owns and frees
    // them.
    if (!row) break;
    // Marks m_keyword, so the keyword of the search has to be stored there before the results are
    // loaded.
    row->SetContent(m_keyword);
    AddRow(row);
  }
}

int CSearchResultPanel::LoadSearchResults(const void* data, int length) {
  tagSearchResult reply;
  InitSystemBookmarkList(&reply);
  // The reply is parsed before anything is cleared, so a failed or empty one leaves the current
  // results on the screen. The reply structure is released on this path too.
  if (!data || length <= 0 || !ParseSearchContentRsp(data, length, &reply)) {
    ReleaseSearchResult(&reply);
    return 0;
  }
  ClearResults();
  m_nTotal = reply.totalRecordCount > 0 ? reply.totalRecordCount : 0;
  // No more records are taken than the reported total: a total of 3 with five entries yields
  // three, and a total of 0 yields none.
  for (int i = 0; i < reply.results.m_nCount && i < m_nTotal; ++i) {
    auto* item = static_cast<const tagContentSummary*>(reply.results.m_ppData[i]);
    if (!item) continue;
    if (tagDownloadTask* r = NewResult(*item)) m_results.push_back(r);
  }
  // Counts the records of this page, while m_nTotal covers all pages. A total of 25 comes with at
  // most ten records per request.
  m_nShown = static_cast<int>(m_results.size());
  ReleaseSearchResult(&reply);
  return 1;
}

// Turns a hot-search reply into one row per non-empty group. As in LoadSearchResults, a reply that
// cannot be parsed changes nothing. The total stays at -1 after ClearResults, so no count bar
// appears above the groups.
int CSearchResultPanel::LoadHotSearch(const void* data, int length) {
  tagHotSearchInfo info;
  InitHotSearchInfo(&info);
  if (!data || length <= 0 || !ParseGetHotSearchInfoRsp(data, length, &info)) {
    ReleaseHotSearchInfo(&info);
    return 0;
  }
  ClearResults();
  COrvoFont* font = m_pRowFont ? m_pRowFont : m_pFont;
  // The items are wrapped to this width, so the panel should have its final size before the reply
  // is loaded.
  const int width = m_pList && m_pList->GetItemDrawWidth() > 0 ? m_pList->GetItemDrawWidth() : GetWidth();
  // The group number travels with each row back to OnHotItem, where 0 opens the content directly
  // and the other numbers start a search.
  struct Group {
    const CPtrArray* list;
    const char16_t* header;
    int group;
  } groups[] = {{&info.topContents, u"搜索 TOP10", 0},
                {&info.contentSearches, u"热词搜索", 1},
                {&info.authorSearches, u"名家搜索", 2}};
  for (const Group& g : groups) {
    if (g.list->m_nCount <= 0) continue;
    CHotSearchGroupRow* row = new (std::nothrow) CHotSearchGroupRow(m_pFrame, font, this, g.group, g.header);
    if (!row) continue;
    for (int i = 0; i < g.list->m_nCount; ++i) {
      if (g.group == 0) {
        auto* ref = static_cast<const tagContentRef*>(g.list->m_ppData[i]);
        // An entry of the first group is opened by its id, so one without an id or a name is left
        // out.
        if (ref && ref->contentID && ref->contentName) row->AddItem(ref->contentName, ref->contentID);
      } else {
        auto* text = static_cast<const char16_t*>(g.list->m_ppData[i]);
        if (text && text[0]) row->AddItem(text, nullptr);
      }
    }
    // The row's height is known only after Layout, so this comes before the row is handed to the
    // list.
    row->Layout(width);
    AddRow(row);
  }
  ReleaseHotSearchInfo(&info);
  return 1;
}

void CSearchResultPanel::OnHotItem(const tagHotSearchItem& item, int group) {
  if (group == 0) {
    OpenContentInfo(item.contentId.c_str());
    return;
  }
  // Stored as the panel's keyword because the marking of the results and later page changes read
  // it from there.
  m_keyword = item.text;
  m_nPageRequested = 1;
  SearchSite(m_keyword, 0);
  if (m_pPage) m_pPage->ShowKeyword(item.text);
}

// The answer comes back through OnPortalReply, which opens the detail page. Without a channel or
// an id nothing is sent.
void CSearchResultPanel::OpenContentInfo(const char16_t* contentId) {
  CPortalChannel* ch = CatalogEnv().channel;
  if (ch && contentId && contentId[0]) ch->GetContentInfo(this, contentId, nullptr, 4, 11, 1, 1, 1);
}

void CSearchResultPanel::OpenAuthorInfo(const tagDownloadTask* record) {
  CPortalChannel* ch = CatalogEnv().channel;
  if (ch && record && record->authorID && record->authorID[0]) ch->GetAuthorInfo(this, record->authorID, 1, 20, 1, 1, 1);
}

void CSearchResultPanel::OpenLocalResult(const tagDownloadTask* record) {
  if (!record) return;
  // The file may have been removed, or its storage taken out, since the download was finished, so
  // it is looked for before anything is opened.
  if (!record->filePath || !PalPathExists(record->filePath)) {
    CatalogAsk(nullptr, u"读写权限被设置为不允许,下载与离线阅读将不可使用", u"访问受限，请检查储存卡是否正常", u"确定", nullptr);
    return;
  }
  // The extension picks the kind: .ql is 3, .qx is 2. Anything else is 1, including a record with
  // no extension at all.
  const int kind = EqualsIgnoringCase(record->fileKind, u".ql") ? 3 : EqualsIgnoringCase(record->fileKind, u".qx") ? 2 : 1;
  // The open hook reads the task as stored: a comic's names go back to their own fields.
  tagDownloadTask* task = CopyDownloadTask(record);
  if (!task) return;
  // Done on the copy, so the row's own record keeps the chapter name as its title.
  if (kind == 2 && task->chapterName) std::swap(task->contentName, task->chapterName);
  if (DownloadOpenHooks().pfnOpenDownloaded) DownloadOpenHooks().pfnOpenDownloaded(m_pFrame, *task, kind, IsLoggedIn() ? 96 : 97);
  else ShowUnsupportedOperation(m_pFrame);
  // The task is freed as soon as the hook returns, so a hook must copy whatever it needs for
  // longer.
  FreeDownloadTask(task, 1);
}

// Handles live replies as well as answers that OnShow passes in from its arguments, so both kinds
// take the same path into the list.
void CSearchResultPanel::OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                                       const char16_t* file) {
  // OnShow passes a null channel, since its data has already been received; only a live reply has
  // a result code to check.
  if (channel && channel->GetResultCode() != 0) return;
  CPageManager* pages = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  switch (requestType) {
    case RT_GET_CONTENT_INFO:
      if (data && length > 0 && pages) {
        // The arguments live on the stack, so the detail page can use this pointer only during
        // ShowPage.
        tagReplyPageArgs args{data, length, file};
        pages->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
      }
      break;
    case RT_GET_AUTHOR_INFO:
      if (length > 0 && pages) {
        tagAuthorPageArgs args{data, length, 0, 0, 0};
        pages->ShowPage(EPage_AuthorDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
      }
      break;
    case RT_GET_HOT_SEARCH_INFO:
      if (LoadHotSearch(data, length)) ResetListTop();
      break;
    case RT_SEARCH_CONTENT:
      // The order matters: loading clears the old rows and stores the new total, from which the
      // page bar is then built. ResetListTop comes last, when rows, page bar and panel position
      // are settled.
      if (!LoadSearchResults(data, length)) break;
      m_nPageShown = m_nPageRequested;
      AddResultRows();
      if (m_pList) {
        const int pages = SearchPageCount(m_nTotal);
        m_pList->SetPageCount(pages);
        // BuildPageBar gets the page counted from 0, so the requested page is reduced by one.
        if (pages > 0) m_pList->BuildPageBar(m_nPageRequested - 1, 0);
      }
      if (m_pPage) m_pPage->LayoutBelowCountBar();
      ResetListTop();
      break;
    default:
      break;
  }
}

// ---- the page ---------------------------------------------------------------------------------------

CSearchPage::CSearchPage(CPageManager* manager)
    : CPanelContentPage(manager), m_pField(nullptr), m_pButton(nullptr), m_bCountBarRoom(0) {}

CSearchPage::~CSearchPage() {
  if (m_pField) {
    // Taken out of the container first, so that it keeps no pointer to a deleted widget.
    RemoveChild(m_pField);
    delete m_pField;
  }
  if (m_pButton) {
    RemoveChild(m_pButton);
    delete m_pButton;
  }
}

void CSearchPage::OnCreate() {
  CTitledPage::OnCreate();
  // A page that has no size yet fills the screen, because the panel below takes its width from the
  // page.
  if (m_pFrame && (GetWidth() <= 0 || GetHeight() <= 0)) {
    SetPosition(0, 0);
    SetSize(m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight());
  }
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"搜索", 0);
  const tagSearchMetrics sm = SearchMetrics();
  const int sw = m_pFrame ? m_pFrame->GetScreenWidth() : GetWidth();
  const int titleBottom = m_pTitleBar ? m_pTitleBar->GetBottom() : 0;
  // The button comes first because the field's width and vertical position are derived from it.
  m_pButton = CreatePushButtonAlt(m_pFrame, this, nullptr);
  if (m_pButton) {
    m_pButton->SetCaption(u"搜索");
    m_pButton->SetPosition(sw - m_pButton->GetWidth() - sm.rowPad, titleBottom + sm.space3 - 1);
    m_pButton->SetFocus(0);
  }
  m_pField = CreateInputField(m_pFrame, tagInputFieldParams{0, 0, 65}, nullptr);
  if (m_pField) {
    COrvoImage* image = m_pFrame ? m_pFrame->LoadImage(u"\\control\\button_21.png") : nullptr;
    const int left = m_pButton ? m_pButton->GetLeft() : sw;
    const int fieldHeight = (image ? image->Height() : sm.rowBody) - sm.editExtra;
    // Leaves one rowPad on each side of the field: with the button at 400 and a rowPad of 10, the
    // field is 380 wide and ends at 390.
    m_pField->SetSize(left - 2 * sm.rowPad, fieldHeight);
    const int bt = m_pButton ? m_pButton->GetTop() : titleBottom;
    const int bh = m_pButton ? m_pButton->GetHeight() : fieldHeight;
    // Centres the field on the button: heights of 40 and 30 put it 5 below the button's top.
    m_pField->SetPosition(sm.rowPad, bt + (bh - fieldHeight) / 2);
    m_pField->SetFocus(0);
    m_pField->SetHint(kHint);
  }
  m_keywordBuffer.clear();
  if (m_pField) AddChild(m_pField, 0, 20, 51, 0, 0);
  if (m_pButton) AddChild(m_pButton, 0, 25, 52, 0, 0);
  auto* panel = new (std::nothrow) CSearchResultPanel();
  if (panel) {
    // PlaceInnerView works on the page's panel, so the panel must be set before it is placed.
    SetPanel(panel);
    PlaceInnerView();
  }
}

// Fits the panel between the button and the navigation bar, or the screen bottom if there is no
// bar. With belowCountBar set, it starts lower by one text line and rowBase, the room in which
// OnDraw paints the count.
void CSearchPage::PlacePanel(int belowCountBar) {
  if (!m_pPanel) return;
  if (!m_pPanel->GetFrame()) InitPanelWithDefaultFont(m_pPanel, m_pFrame);
  const int titleBottom = m_pTitleBar ? m_pTitleBar->GetBottom() : m_nY;
  int top = titleBottom;
  // Repeats the gap above the button below it: a title bar ending at 50 and a button from 60 to
  // 100 put the panel at 110.
  if (m_pButton) top = m_pButton->GetBottom() + (m_pButton->GetTop() - titleBottom);
  if (belowCountBar) top += UiFontHeight(Panel()->RowFont() ? Panel()->RowFont() : m_pPanel->GetFont()) +
                            SearchMetrics().rowBase;
  const int bottom = m_pNaviBar ? m_pNaviBar->GetTop() : (m_pFrame ? m_pFrame->GetScreenHeight() : m_nY + m_nHeight);
  m_pPanel->SetPosition(m_nX, top);
  m_pPanel->SetSize(m_nWidth, bottom - top);
  m_pPanel->ClearAndReset(0);
  m_bCountBarRoom = belowCountBar;
}

void CSearchPage::PlaceInnerView() { PlacePanel(0); }

void CSearchPage::LayoutBelowCountBar() {
  if (m_pPanel) PlacePanel(1);
}

// A total of -1 hides the bar. The button is required because OnDraw measures the bar's place from
// its bottom edge.
int CSearchPage::CountBarShown() const { return Panel() && Panel()->Total() >= 0 && m_pField && m_pButton; }

std::u16string CSearchPage::CountBarText() const {
  if (!CountBarShown()) return u"";
  std::string n = std::to_string(Panel()->Total());
  // The number consists of ASCII digits and has no sign here, so each char can be widened to one
  // char16_t.
  return std::u16string(n.begin(), n.end()) + u"项符合搜索条件";
}

void CSearchPage::OnDraw() {
  CPanelContentPage::OnDraw();
  if (!CountBarShown() || !m_pEngine) return;
  const tagSearchMetrics sm = SearchMetrics();
  COrvoFont* font = Panel()->RowFont() ? Panel()->RowFont() : Panel()->GetFont();
  const int fh = UiFontHeight(font);
  // The space left between button and panel once the bar's height is taken off. With the button
  // ending at 100, the panel at 134 and a font height of 20, it is 14, and the bar starts at 107.
  const int room = m_pPanel->GetTop() - fh - m_pButton->GetBottom();
  // Without reserved room the value can be zero or negative, and a fixed small gap is used
  // instead.
  const int gap = room < 2 ? sm.space1 : room / 2;
  const int top = m_pButton->GetBottom() + gap;
  const int sw = m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth;
  UiDrawFillRect(m_pEngine, 0, top, sw, top + fh, GetPaletteColor(49));
  m_pEngine->DrawRect(0, top, sw, top + fh, GetPaletteColor(50), sm.lineWidth);
  UiDrawString(m_pEngine, sm.rowPad, top, GetPaletteColor(2), font, CountBarText().c_str());
}

// Keeps the buffer and the field alike; OnShow takes the keyword for a local search from the
// buffer.
void CSearchPage::ShowKeyword(const std::u16string& keyword) {
  m_keywordBuffer = keyword;
  if (m_pField) m_pField->SetText(keyword.c_str());
}

// Starts from an empty panel and then takes one of four ways: no arguments requests the hot
// searches, hotFlag loads a hot-search reply already received, local mode searches the downloads,
// and anything else loads a received site result. The type, mode and keyword are set before the
// data is loaded, because loading and later searches read them from the panel.
void CSearchPage::OnShow(intptr_t argument) {
  CContentPage::OnShow(argument);
  CSearchResultPanel* panel = Panel();
  if (panel) {
    panel->ClearResults();
    panel->SetPage(this);
  }
  if (m_pField) m_pField->SetFocus(0);
  if (m_pButton) m_pButton->SetFocus(0);
  auto* args = reinterpret_cast<const tagSearchPageArgs*>(argument);
  if (!panel) return;
  auto* title = static_cast<CTitleBar*>(m_pTitleBar);
  // Without a last keyword the field stays empty and shows its hint: the hint is never searched for.
  const std::u16string last = GetHotKeywords();
  if (!args) {
    // Opened from the menu without an answer: the page asks for the hot searches itself.
    if (title) title->SetZoneText(u"全站搜索", 0);
    PlacePanel(0);
    ShowKeyword(last);
    panel->SetTypeText(nullptr);
    panel->SetMode(ESearchMode_HotList);
    // The reply goes to the panel, which fills itself in OnPortalReply; until then the list is
    // empty.
    if (CPortalChannel* ch = CatalogEnv().channel) ch->GetHotSearchInfo(panel, 1, 1, 1);
    return;
  }
  panel->SetTypeText(args->typeText);
  if (args->hotFlag) {
    if (title) title->SetZoneText(u"全站搜索", 0);
    // Placed before the reply is loaded, since the groups wrap their items to the panel's width.
    PlacePanel(0);
    ShowKeyword(last);
    panel->SetMode(ESearchMode_HotList);
    panel->OnPortalReply(nullptr, args->data, args->length, RT_GET_HOT_SEARCH_INFO, nullptr);
    return;
  }
  PlacePanel(1);
  if (args->keyword && args->keyword[0]) {
    // Set before the reply is handed over below, because the rows mark this keyword while they are
    // being built.
    panel->SetKeyword(args->keyword);
    ShowKeyword(args->keyword);
  } else {
    ShowKeyword(last);
  }
  panel->SetMode(args->mode);
  panel->SetFieldType(args->fieldType);
  if (args->mode == ESearchMode_Local) {
    if (title) title->SetZoneText(u"本地搜索", 0);
    panel->SetFieldType(ESearchField_Any);
    // The panel only borrows the list, so it has to exist for as long as local searches can be
    // made.
    panel->SetLocalList(static_cast<CDownloadTaskList*>(const_cast<void*>(args->localList)));
    SearchLocalBooks(m_keywordBuffer);
    return;
  }
  const std::u16string type = panel->TypeText();
  const char16_t* caption = type == u"1" ? u"图书搜索" : type == u"2" ? u"漫画搜索" : type == u"3" ? u"杂志搜索" : u"全站搜索";
  if (title) title->SetZoneText(caption, 0);
  panel->OnPortalReply(nullptr, args->data, args->length, RT_SEARCH_CONTENT, nullptr);
}

void CSearchPage::OnHide(intptr_t value) {
  CPanelContentPage::OnHide(value);
  // The next search starts from the first page again, whatever page was last requested.
  if (Panel()) Panel()->SetPageRequested(1);
  if (m_pField) m_pField->SetFocus(0);
  if (m_pButton) m_pButton->SetFocus(0);
}

int CSearchPage::OnEditConfirm(CWidget* sender) {
  // Only the search button starts a search; other senders are left unhandled with 0.
  if (!sender || sender != m_pButton || !Panel()) return 0;
  const char16_t* raw = m_pField ? m_pField->GetText() : nullptr;
  std::u16string text = raw ? raw : u"";
  if (text.empty() || text == kHint) {
    CatalogShowTimed(nullptr, u"请输入有效关键字", 3000);
    return 0;
  }
  Panel()->SetFieldType(ESearchField_Any);
  // Only site searches are remembered as the last keyword. In local mode SearchLocalBooks stores
  // the keyword in the panel itself.
  if (Panel()->Mode() != ESearchMode_Local) {
    Panel()->SetKeyword(text);
    SaveHotKeywords(text);
  }
  SearchLocalBooks(text);
  return 1;
}

// Serves both modes despite its name: outside local mode it sends a site request for the first
// page. An empty keyword repeats the panel's current one.
void CSearchPage::SearchLocalBooks(const std::u16string& keyword) {
  CSearchResultPanel* panel = Panel();
  if (!panel) return;
  const std::u16string k = keyword.empty() ? panel->Keyword() : keyword;
  if (panel->Mode() != ESearchMode_Local) {
    panel->SetPageRequested(1);
    panel->SearchSite(k, 0);
    return;
  }
  // Has to come before the search, whose rows mark the panel's stored keyword and not the
  // argument.
  panel->SetKeyword(k);
  panel->SearchLocal(k);
}

CContainerWidget* CreateSearchPage(CAppFrame* frame, CRootView* rootView, int) {
  CSearchPage* page = new (std::nothrow) CSearchPage(rootView);
  // Null reaches the caller when the page cannot be allocated, so the result has to be tested.
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"Search", 0);
  return page;
}
