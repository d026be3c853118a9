// The book detail page with its tab view and the three tabs' panels.
#include "pages/catalog/content/book_detail_page.h"

#include <new>

#include "pages/magazine/magazine_reading_page.h"
#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/catalog/content/content_rows.h"
#include "pages/catalog/content/series_more_page.h"
#include "platform/pal.h"
#include "pages/reading/content_fetcher.h"
#include "portal/reply_frame.h"
#include "portal/signon_replies.h"
#include "ui/controls/tab_bar.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/text_layout.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {
// Null and empty texts both count as absent, which lets the row builders leave out a line with one
// test.
bool Has(const char16_t* s) { return s && s[0]; }
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }
// A short decimal text as a number; 0 for anything else.
int DecimalOf(const char16_t* s) {
  int v = 0;
  for (int n = 0; s && s[n]; ++n) {
    // A seventh character gives 0 just as a non-digit does, so the result is at most 999999 and
    // cannot overflow. "12" gives 12, while "1.5" and "1234567" give 0.
    if (s[n] < u'0' || s[n] > u'9' || n >= 6) return 0;
    v = v * 10 + (s[n] - u'0');
  }
  return v;
}
std::u16string Num(int v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}
// The text before the first CR or LF.
std::u16string FirstLine(const char16_t* s) {
  std::u16string t = Str(s);
  size_t at = t.find_first_of(u"\r\n");
  return at == std::u16string::npos ? t : t.substr(0, at);
}
}  // namespace

// Splits an introduction into the part beside its label and at most five full-width lines below,
// so the row is never taller than six lines. The label itself is not part of the result, and the
// caller draws it.
tagIntroLines WrapIntroduction(COrvoFont* font, const std::u16string& label, const std::u16string& text, int room) {
  tagIntroLines out;
  // The first line: as much as fits beside the label, up to a line break.
  const int beside = room - UiTextWidth(font, label.c_str());
  // Grows the first line one character at a time and measures the whole prefix each time, because
  // character widths differ. It stops at a line break or at the first character that no longer
  // fits.
  size_t n = 0;
  while (n < text.size() && text[n] != u'\r' && text[n] != u'\n' &&
         UiTextWidth(font, text.substr(0, n + 1).c_str()) <= beside)
    ++n;
  // When the label leaves no room, one character is still taken, so that the first line is not
  // empty while there is text for it. A text that begins with a line break keeps an empty first
  // line.
  if (n == 0 && !text.empty() && text[0] != u'\r' && text[0] != u'\n') n = 1;
  out.first = text.substr(0, n);
  // Exactly one line break after the first line is swallowed, be it CR, LF or both. For "ab\r\ncd"
  // with n = 2 the rest starts at 4, with "cd". A second break stays and gives a blank line.
  size_t rest = n;
  if (rest < text.size() && text[rest] == u'\r') ++rest;
  if (rest < text.size() && text[rest] == u'\n') ++rest;
  if (rest >= text.size()) return out;
  CTextLayout layout;
  layout.SetFont(font);
  // A room of zero or less, as before the panel has a size, is raised to 1 so that the layout gets
  // a positive width.
  layout.SetWidth(room > 1 ? room : 1);
  const std::u16string tail = text.substr(rest);
  layout.SetText(tail.c_str());
  const int count = layout.GetLineCount();
  const int kMaxBelow = 5;
  for (int i = 0; i < count && i < kMaxBelow; ++i) {
    const CWideString* line = layout.GetLine(i);
    out.below.push_back(line && line->m_pText ? std::u16string(line->m_pText, line->m_nLength) : u"");
  }
  if (count > kMaxBelow) {
    // Characters are dropped from the fifth line until it fits together with the dots. In a very
    // narrow room only the dots remain.
    std::u16string& last = out.below.back();
    while (!last.empty() && UiTextWidth(font, (last + u"...").c_str()) > room) last.pop_back();
    last += u"...";
  }
  return out;
}

// The introduction row: its label and the description's first line beside it, the rest below.
class CDetailIntroRow : public CListRow {
 public:
  // The width -1 marks the text as not wrapped yet; the lines are made when the row is first
  // measured or drawn.
  CDetailIntroRow(COrvoFont* font, std::u16string label, std::u16string text)
      : CListRow(font, 1), m_label(std::move(label)), m_text(std::move(text)), m_nWrapWidth(-1) {}

  int MeasureHeight(int width) override {
    Wrap(width);
    // Counts the first line plus the lines below, and adds one padding shared between top and
    // bottom. Three lines below make four line steps. DrawContent must use the same steps, or the
    // text would leave the row.
    return static_cast<int>(1 + m_lines.below.size()) * LineStep() + UiMetrics().m_nLen8a;
  }

  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override {
    if (!engine) return;
    // The width may have changed since the row was measured. With an unchanged width this returns
    // at once.
    Wrap(width);
    if (selected) engine->DrawFillRect(x, y, x + width, y + GetHeight(), GetPaletteColor(15));
    const int left = x + m_nLeftMargin;
    // Half of the padding that MeasureHeight added goes above the text, and the other half remains
    // below it.
    int ty = y + UiMetrics().m_nLen8a / 2;
    UiDrawString(engine, left, ty, GetPaletteColor(33), m_pFont, m_label.c_str());
    UiDrawString(engine, left + UiTextWidth(m_pFont, m_label.c_str()), ty, GetPaletteColor(32), m_pFont,
                 m_lines.first.c_str());
    for (const std::u16string& line : m_lines.below) {
      ty += LineStep();
      UiDrawString(engine, left, ty, GetPaletteColor(32), m_pFont, line.c_str());
    }
  }

 private:
  std::u16string m_label, m_text;
  tagIntroLines m_lines;
  int m_nWrapWidth;

  int LineStep() const { return UiFontHeight(m_pFont) + UiMetrics().m_nLen3a; }
  void Wrap(int width) {
    const int room = width - m_nLeftMargin - m_nRightMargin;
    // Font, label and text do not change after construction, so the room alone decides whether the
    // wrapped lines are still good. This spares measuring every prefix again on each paint.
    if (room == m_nWrapWidth) return;
    m_nWrapWidth = room;
    m_lines = WrapIntroduction(m_pFont, m_label, m_text, room);
  }
};

namespace {
// The page manager says itself when the program has no such page.
void ShowPageKeepingHistory(CPageManager* manager, int id, intptr_t argument) {
  if (manager) manager->ShowPage(id, -1, argument, 0);
}
}  // namespace

std::vector<int> BookMenuIds(const char16_t* chargeMode) {
  std::vector<int> ids = {EBookMenu_Comment, EBookMenu_Recommend, EBookMenu_Feedback, EBookMenu_Settings};
  // The charge mode must be exactly "1" for the present entry; "10" or a missing mode leaves the
  // four common entries.
  if (chargeMode && chargeMode[0] == u'1' && chargeMode[1] == 0) ids.push_back(EBookMenu_Present);
  return ids;
}

// ------------------------------------------------------------------------------------------------
// Row lists

std::vector<tagDetailRow> BuildDetailRows(const tagContentInfo& info) {
  // The rows carry pointers into the content record, not copies, so the record must outlive them.
  // Rows whose text or data is missing are left out, which makes row positions differ from item to
  // item.
  std::vector<tagDetailRow> rows;
  const bool magazine = info.contentType == 3;
  auto add = [&](std::u16string text, int kind, int selectable) {
    tagDetailRow r;
    r.text = std::move(text);
    r.kind = kind;
    r.selectable = selectable;
    rows.push_back(r);
    // The pointer is good only until the next add, since growing the vector may move its rows.
    // Callers finish setting the row up before they add another.
    return &rows.back();
  };
  if (magazine ? Has(info.contentName) : Has(info.authorName))
    add((magazine ? u"[杂志介绍]" : u"[作者]") + Str(magazine ? info.serialName : info.authorName), EDetailRow_Author, 1);
  if (Has(info.chargeDesc)) add(u"[资费]" + Str(info.chargeDesc), EDetailRow_Charge, 0);
  if (Has(info.fascicleDesc)) add(Str(info.fascicleDesc), EDetailRow_Fascicle, 1);
  // The state applies to serial books and comics; for a magazine it is left out even when the
  // serial mark is set.
  if (info.isSerial && !magazine) add(info.isFinished ? u"[状态]已完结" : u"[状态]连载中", EDetailRow_State, 0);
  if (info.count && info.contentType == 1)
    add(u"[字数]" + Num(info.count) + u"字  共" + Num(info.totalChapterCount) + u"章", EDetailRow_WordCount, 0);
  if (Has(info.description)) {
    const std::u16string label = magazine ? u"[本期导读] " : u"[查看简介]";
    // The label's length is kept with the joined text so that Build can cut the two apart again
    // for their different colours. "[查看简介]" gives 6, and the magazine's label gives 7 with its
    // trailing space.
    add(label + Str(info.description), EDetailRow_Intro, 1)->labelLength = label.size();
  }
  if (info.lastestChapter) {
    add(u"[最新章节]", EDetailRow_Header, 0);
    tagDetailRow* r = add(Str(info.lastestChapter->chapterName), EDetailRow_LatestChapter, 1);
    r->badge = EBadge_New;
    r->data = info.lastestChapter;
  }
  if (info.volumes.m_nCount > 0) {
    add(u"[目录]", EDetailRow_Header, 0);
    // The count runs across volumes, so a first volume with two chapters is followed by one
    // chapter from the second. Both loops stop at three.
    int shown = 0;
    for (int v = 0; v < info.volumes.m_nCount && shown < 3; ++v) {
      auto* volume = static_cast<tagVolumnInfo*>(info.volumes.m_ppData[v]);
      for (int c = 0; volume && c < volume->chapters.m_nCount && shown < 3; ++c) {
        auto* chapter = static_cast<tagChapterItem*>(volume->chapters.m_ppData[c]);
        if (!chapter) continue;
        tagDetailRow* r = add(Str(chapter->chapterName), EDetailRow_Chapter, 1);
        // Type 0 is the chapter type that gets the free badge; the others carry none.
        r->badge = chapter->type == 0 ? EBadge_Free : 0;
        r->data = chapter;
        ++shown;
        // The more button sits on the third chapter, and only when the whole item has at least
        // four. With a total of exactly three there is nothing further to open.
        if (shown == 3 && info.totalChapterCount >= 4) r->more = 1;
      }
    }
  }
  return rows;
}

std::vector<tagDetailRow> BuildCommentRows(const tagContentInfo& info) {
  std::vector<tagDetailRow> rows;
  // At most the first ten comment records are looked at. An empty record makes no row but still
  // uses up one of the ten places.
  for (int i = 0; i < info.comments.m_nCount && i < 10; ++i) {
    auto* c = static_cast<tagCommentInfo*>(info.comments.m_ppData[i]);
    if (!c) continue;
    tagDetailRow r;
    // A comment shows its floor number and its first line only, cut to 259 characters including
    // the number. The full text is reached through the record kept in data.
    r.text = (Num(c->order) + u"楼   " + FirstLine(c->content)).substr(0, 259);
    r.kind = EDetailRow_Comment;
    r.selectable = 1;
    r.data = c;
    // Ten comments give no more button; eleven put it on the tenth row.
    r.more = (i == 9 && info.comments.m_nCount > 10) ? 1 : 0;
    rows.push_back(r);
  }
  return rows;
}

std::vector<tagDetailRow> BuildRelatedRows(const tagContentInfo& info) {
  std::vector<tagDetailRow> rows;
  auto header = [&](const char16_t* text) {
    tagDetailRow r;
    r.text = Str(text);
    r.kind = EDetailRow_Header;
    rows.push_back(r);
  };
  if (info.serialContents.m_nCount > 0) {
    header(u"同系列");
    for (int i = 0; i < info.serialContents.m_nCount; ++i) {
      auto* item = static_cast<tagSerialContentItem*>(info.serialContents.m_ppData[i]);
      if (!item) continue;
      tagDetailRow r;
      r.text = Str(item->contentName);
      r.kind = EDetailRow_Series;
      r.selectable = 1;
      r.data = item;
      rows.push_back(r);
    }
    // This has to come before the blocks are added, while the last row still belongs to the
    // series. TapRow asks for the series list only from a row of that kind.
    if (info.serialIsMore && !rows.empty()) rows.back().more = 1;
  }
  for (int b = 0; b < info.blocks.m_nCount; ++b) {
    auto* block = static_cast<tagContentBlock*>(info.blocks.m_ppData[b]);
    if (!block) continue;
    // The block's header goes in before its contents are looked at, so a block without contents
    // still shows its name.
    header(block->blockName);
    for (int i = 0; i < block->contents.m_nCount; ++i) {
      auto* item = static_cast<tagContentRef*>(block->contents.m_ppData[i]);
      if (!item) continue;
      tagDetailRow r;
      r.text = Str(item->contentName);
      r.kind = EDetailRow_Block;
      r.selectable = 1;
      r.data = item;
      rows.push_back(r);
    }
  }
  return rows;
}

// ------------------------------------------------------------------------------------------------
// Tab panels

CDetailTabPanel::CDetailTabPanel(int key, CBookDetailTabView* owner) : m_nKey(key), m_pOwner(owner), m_pGrid(nullptr) {
  if (key == 1) SetEmptyText(u"暂无评论!");
}

CDetailTabPanel::~CDetailTabPanel() {
  CPortalChannel* ch = CatalogEnv().channel;
  // A request made from this panel may still be open when the panel goes, and its reply must not
  // reach a deleted object.
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
}

void CDetailTabPanel::Build() {
  // Rebuilds everything from the owner's present content. The old rows go before m_rows is
  // cleared, because they refer to it by index, and the grid pointer is dropped because the grid
  // was one of those rows.
  ClearAndReset(0);
  if (m_pList) m_pList->DeleteAllItems();
  m_pGrid = nullptr;
  m_rows.clear();
  tagContentInfo* info = m_pOwner ? m_pOwner->Content() : nullptr;
  if (!info) return;
  // The key decides which rows are built: 0 for the details, 1 for the comments, 2 for the related
  // items. These are the keys that AddTabs gives out.
  m_rows = m_nKey == 0 ? BuildDetailRows(*info) : m_nKey == 1 ? BuildCommentRows(*info) : BuildRelatedRows(*info);
  EnsureList();
  int width = m_nWidth;
  int rowHeight = UiFontHeight(m_pFont) + UiMetrics().m_nLen8a;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const tagDetailRow& r = m_rows[i];
    // The charges, the issue description with its button and the introduction are text blocks.
    CListRow* block = nullptr;
    if (r.kind == EDetailRow_Charge) {
      block = new (std::nothrow) CTextBlockRow(m_pFrame, m_pFont, r.text, 32, 0);
    } else if (r.kind == EDetailRow_Fascicle) {
      auto* row = new (std::nothrow) CTextBlockRow(m_pFrame, m_pFont, r.text, 32, 1);
      if (row) row->SetButton(u"点击查看", u"\\Control\\button_2.png", u"\\Control\\button_1.png");
      block = row;
    } else if (r.kind == EDetailRow_Intro) {
      // The text is cut at labelLength into the label and the description, the reverse of the
      // joining in BuildDetailRows.
      block = new (std::nothrow) CDetailIntroRow(m_pFont, r.text.substr(0, r.labelLength), r.text.substr(r.labelLength));
    }
    if (block) {
      // Each list row stores its index in m_rows as its data. The tap handlers turn it back into
      // an index, so m_rows must not be reordered after this loop.
      block->m_pData = reinterpret_cast<void*>(static_cast<intptr_t>(i));
      block->SetMargins(UiMetrics().m_nLen8a, UiMetrics().m_nLen8a);  // in line with the badge rows' text
      block->SetWidth(width);
      AddRow(block);
      continue;
    }
    CBadgeTextItem* item = new (std::nothrow) CBadgeTextItem(m_pFrame, m_pFont, this, rowHeight);
    // Stops adding rows when memory runs out. The rows already in the list keep valid indexes,
    // since m_rows itself is complete.
    if (!item) break;
    item->m_pData = reinterpret_cast<void*>(static_cast<intptr_t>(i));
    // A comic's chapters can be downloaded from their rows.
    const int link = m_nKey == 0 && info->contentType == 2 &&
                     (r.kind == EDetailRow_Chapter || r.kind == EDetailRow_LatestChapter) ? 1 : 0;
    // The more mark is passed both here and to Layout, so that the row has the button and also
    // leaves room for it.
    item->SetContent(r.text.c_str(), r.badge, link, r.selectable, 1, r.more, r.more);
    // A row with a link or a more button takes its own taps, so that its text, its link and its more
    // button are told apart.
    if (link || r.more) item->m_nTag = 1;
    item->Layout(width, r.more);
    AddRow(item);
  }
  // The grid comes after the other rows, as it appends its own header to m_rows and would
  // otherwise shift their indexes.
  if (m_nKey == 2) AddCatalogGrid(*info, width, rowHeight);
  if (m_pList) m_pList->UpdateLayout();
}

void CDetailTabPanel::AddCatalogGrid(const tagContentInfo& info, int width, int rowHeight) {
  m_pGrid = nullptr;
  const tagAuthenticateResult* login = CatalogEnv().loginInfo;
  // The content type doubles as the channel id, so a type outside 1 to 3 has no channel to take
  // catalogues from. Without a sign-on answer there is no catalogue list either.
  if (!login || info.contentType < 1 || info.contentType > 3) return;
  const std::u16string key = Num(info.contentType);
  const tagChannelInfo* channel = nullptr;
  // The ids are compared as text: content type 2 becomes "2" and matches the channel with that id.
  // The search ends at the first match.
  for (int i = 0; i < login->catalogList.channels.GetCount() && !channel; ++i) {
    auto* c = static_cast<const tagChannelInfo*>(login->catalogList.channels.GetAt(i));
    if (c && c->channelID && key == c->channelID) channel = c;
  }
  for (int i = 0; channel && i < channel->catalogs.m_nCount; ++i) {
    auto* cat = static_cast<const tagCatalogInfo*>(channel->catalogs.m_ppData[i]);
    if (!cat || !Has(cat->catalogName) || !cat->isRecommend) continue;
    // Header and grid are made when the first recommended catalogue turns up, so a channel without
    // any shows neither.
    if (!m_pGrid) {
      tagDetailRow header;
      header.text = u"分类推荐";
      header.kind = EDetailRow_Header;
      m_rows.push_back(header);
      CBadgeTextItem* item = new (std::nothrow) CBadgeTextItem(m_pFrame, m_pFont, this, rowHeight);
      if (!item) return;
      // The header was just appended, so its index is the last one: with five rows before it, it
      // gets 5. This keeps the link between list rows and m_rows intact.
      item->m_pData = reinterpret_cast<void*>(static_cast<intptr_t>(m_rows.size() - 1));
      item->SetContent(header.text.c_str(), 0, 0, 0, 1, 0, 0);
      item->Layout(width, 0);
      AddRow(item);
      m_pGrid = new (std::nothrow) CGridSelector(m_pFrame, m_pFont, this, 3, 0);
      if (!m_pGrid) return;
    }
    // The cell shows just two characters of the name. The full name and the id go along with it,
    // because the channel page needs both to open the catalogue.
    const std::u16string cell = Str(cat->catalogName).substr(0, 2);
    m_pGrid->AddCell(cell.c_str(), cat->catalogName, cat->catalogID, 1);
  }
  if (!m_pGrid) return;
  // The grid has no entry in m_rows, so it carries the inert mark in place of an index. Its cells
  // report their taps through OnCellChosen.
  m_pGrid->m_pData = LIST_ITEM_INERT;
  m_pGrid->Layout(width);
  AddRow(m_pGrid);
}

void CDetailTabPanel::OnCellChosen(const char16_t* text, const char16_t* value, int, int, int) {
  tagContentInfo* info = m_pOwner ? m_pOwner->Content() : nullptr;
  if (!info || !Has(text) || !Has(value)) return;
  // Indexed by content type; the first entry is a filler, as types start at 1. The range check
  // below must stay ahead of the lookup.
  static const int kPages[] = {0, EPage_BookChannel, EPage_ComicChannel, EPage_MagazineChannel};
  if (info->contentType < 1 || info->contentType > 3) return;
  tagChannelPageArgs args{};
  args.catalogName = text;
  args.catalogId = value;
  ShowPageKeepingHistory(Pages(), kPages[info->contentType], reinterpret_cast<intptr_t>(&args));
}

// The rows are made again at each showing, because the same panel serves whatever content the tab
// view was last given.
void CDetailTabPanel::OnListShownWith(intptr_t, intptr_t) { Build(); }
void CDetailTabPanel::OnListShown(intptr_t) { Build(); }

void CDetailTabPanel::OnDraw() {
  if (m_nKey == 1 && m_rows.empty() && m_pEngine) {
    int fh = UiFontHeight(m_pFont);
    const char16_t* text = u"暂无评论!";
    int tw = UiTextWidth(m_pFont, text);
    // Centres the text across the width, and a little above the middle in height: a panel 100 high
    // with a 20 high font puts it (100 - 40 - 5) / 2 = 27 below the top. The list is not painted
    // in this case.
    UiDrawString(m_pEngine, m_nX + (m_nWidth - tw) / 2, m_nY + (m_nHeight - 2 * fh - 5) / 2, GetPaletteColor(2),
                 m_pFont, text);
    return;
  }
  CListPanel::OnDraw();
}

int CDetailTabPanel::OnItemActivated(CListCtrl*, int index, CListItem* item) {
  if (!item) return 0;
  // The row is found by the index stored in the item, not by the list's own index. Part 0 stands
  // for a tap on the row as a whole.
  TapRow(static_cast<int>(reinterpret_cast<intptr_t>(item->m_pData)), 0);
  (void)index;
  return EResult_Handled;
}

void CDetailTabPanel::OnItemPart(void* data, intptr_t, int part) {
  TapRow(static_cast<int>(reinterpret_cast<intptr_t>(data)), part);
}

// A chapter row of the details: a book's chapter is read online, a comic's shown on the comic page
// (its "[下载]" link downloads it instead), a magazine's article opens the magazine; the more button
// opens the whole catalogue.
void CDetailTabPanel::OpenChapterRow(const tagContentInfo& info, const tagDetailRow& r, int part) {
  const int kind = info.contentType;
  // A magazine is opened as a whole whichever article or button was tapped, so this comes before
  // the chapter record is looked at.
  if (kind == 3) {
    if (Pages() && Pages()->CanCreatePage(EPage_MagazineReading)) ShowOnlineMagazine(Pages(), info.contentID, info.contentName);
    else ShowUnsupportedOperation(m_pFrame);
    return;
  }
  // The more button opens the catalogue of the whole item and needs no chapter record; the other
  // parts do.
  if (part != EItemPart_More && !r.data) return;
  tagContentItem item{};
  // The item borrows the strings of the content record and copies none of them, so it is valid
  // only while that record stays unchanged.
  item.smallLogo = info.smallLogo;
  item.contentName = info.contentName;
  item.authorName = info.authorName;
  item.authorID = info.authorID;
  item.contentID = info.contentID;
  item.description = info.description;
  if (part == EItemPart_More) {
    CContentFetcher::OpenContent(&item, 25, 1, kind, 1, nullptr, nullptr, nullptr, nullptr, 0);
    return;
  }
  // The row's kind tells which of two record types data points to. The cast must follow the kind
  // set in BuildDetailRows, since the two types are unrelated.
  if (r.kind == EDetailRow_LatestChapter) {
    auto* c = static_cast<const tagLastestChapter*>(r.data);
    item.chapterID = c->chapterID;
    item.chapterName = c->chapterName;
  } else {
    auto* c = static_cast<const tagChapterItem*>(r.data);
    item.chapterID = c->chapterID;
    item.chapterName = c->chapterName;
  }
  if (!item.chapterID) return;
  if (kind == 2) {
    // The link and the row itself differ only in the third argument: 0 for the download link, 1
    // for showing the chapter.
    CContentFetcher::OpenContent(&item, 38, part == EItemPart_Link ? 0 : 1, kind, 1, nullptr, nullptr, nullptr,
                                 nullptr, 0);
    return;
  }
  CContentFetcher::OpenContent(&item, 32, 1, kind, 1, nullptr, nullptr, nullptr, nullptr, 0);
}

CPageManager* CDetailTabPanel::Pages() const { return m_pFrame ? m_pFrame->GetPageManager() : nullptr; }

void CDetailTabPanel::TapRow(int index, int part) {
  CPageManager* pages = Pages();
  tagContentInfo* info = m_pOwner ? m_pOwner->Content() : nullptr;
  // Indexes outside m_rows are ignored, which also covers a tap that comes after the content was
  // taken away.
  if (!info || index < 0 || index >= static_cast<int>(m_rows.size())) return;
  const tagDetailRow& r = m_rows[index];
  CPortalChannel* ch = CatalogEnv().channel;
  switch (r.kind) {
    case EDetailRow_Author:
      if (!ch) return;
      // Most taps here only send a request; the page opens later, when OnPortalReply gets the
      // answer. A magazine asks for its series where the other types ask for the author.
      if (info->contentType == 3) ch->GetSerialInfo(this, info->serialID, 1, 20, 1, 1, 1);
      else ch->GetAuthorInfo(this, info->authorID, 1, 20, 1, 1, 1);
      break;
    case EDetailRow_Intro:
      // The row shows the short description, but the page needs the long one. Without it a tap
      // does nothing.
      if (Has(info->longDescription)) {
        tagIntroductionArgs args{info->contentType, info->longDescription};
        ShowPageKeepingHistory(pages, EPage_Introduction, reinterpret_cast<intptr_t>(&args));
      }
      break;
    case EDetailRow_Comment:
      if (part == EItemPart_More) {
        // The page is checked before the request, so the portal is not asked for comments that
        // could not be shown.
        if (!pages || !pages->CanCreatePage(EPage_Remark)) {
          ShowUnsupportedOperation(m_pFrame);
        } else if (ch) {
          ch->GetComment(this, info->contentID, 1, 20, 0, 1, 1);
        }
      } else {
        // The comment page receives the record itself, which stays the property of the content
        // record.
        ShowPageKeepingHistory(pages, EPage_RemarkDetail, reinterpret_cast<intptr_t>(r.data));
      }
      break;
    case EDetailRow_Series:
    case EDetailRow_Block: {
      const char16_t* id = r.kind == EDetailRow_Series ? static_cast<const tagSerialContentItem*>(r.data)->contentID
                                                       : static_cast<const tagContentRef*>(r.data)->contentID;
      // A more button exists only on the last series row and asks for the whole series by this
      // item's id. Any other tap asks for the tapped item's own details.
      if (part == EItemPart_More && r.kind == EDetailRow_Series) {
        if (ch) ch->GetSerialContentInfo(this, info->contentID, 1, 20, 1, 1, 1);
      } else if (ch && Has(id)) {
        ch->GetContentInfo(this, id, nullptr, 4, 11, 1, 1, 1);
      }
      break;
    }
    case EDetailRow_LatestChapter:
    case EDetailRow_Chapter:
      OpenChapterRow(*info, r, part);
      break;
    case EDetailRow_Fascicle:
      // "点击查看": the issues, shown on the fee page's issue list.
      if (ch && Has(info->contentID)) ch->GetFascicleList(this, info->contentID, 1, 20, 0, 1, 1);
      break;
    default:
      break;
  }
}

void CDetailTabPanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                    const char16_t* file) {
  CPageManager* pages = Pages();
  tagContentInfo* info = m_pOwner ? m_pOwner->Content() : nullptr;
  // A reply that comes after the content is gone, or without data, is dropped. The cases below use
  // the content's id and type, which the reply is not relied on to repeat.
  if (!info || !data || length <= 0 || !pages) return;
  switch (requestType) {
    case RT_GET_AUTHOR_INFO:
    case RT_GET_SERIAL_INFO: {
      // The content type tells the author page which of the two replies it gets, since 3 makes it
      // read the data as a series.
      tagAuthorPageArgs args{data, length, 0, 0, info->contentType};
      ShowPageKeepingHistory(pages, EPage_AuthorDetail, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case RT_GET_COMMENT: {
      tagRemarkPageArgs args{info->contentID, data, length};
      ShowPageKeepingHistory(pages, EPage_Remark, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case RT_GET_CONTENT_INFO: {
      tagReplyPageArgs args{data, length, file};
      ShowPageKeepingHistory(pages, EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case RT_GET_SERIAL_CONTENT_INFO: {
      tagSeriesPageArgs args{data, length, info->contentID};
      ShowPageKeepingHistory(pages, EPage_SeriesMore, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case RT_GET_FASCICLE_LIST: {
      if (!pages->CanCreatePage(EPage_FeeProcess)) {
        ShowUnsupportedOperation(m_pFrame);
        break;
      }
      // The issues are handed to the fee process before its page is shown. The request that
      // follows describes the item they belong to, again with borrowed strings on the stack.
      OpenFeeProcess(pages, data, length, EFeeReply_Issues);
      tagFeeRequest request{};
      request.contentKind = info->contentType;
      request.contentId = info->contentID;
      request.contentName = info->contentName;
      request.authorName = info->authorName;
      request.authorId = info->authorID;
      request.coverUrl = info->smallLogo;
      request.description = info->description;
      ShowPageKeepingHistory(pages, EPage_FeeProcess, reinterpret_cast<intptr_t>(&request));
      break;
    }
    default:
      break;
  }
}

// ------------------------------------------------------------------------------------------------
// Tab view

void CBookDetailTabView::LoadSkin(CAppFrame* frame) {
  // The section is selected beforehand because CreateFromSkin is called without a name.
  if (frame && frame->GetSkin()) frame->GetSkin()->SelectSection(u"BookDetail");
  CreateFromSkin(frame, nullptr, 0);  // makes the tab bar and its tabs (OnCreate)
}

void CBookDetailTabView::AddTabs() {
  AddTab(u"摘要", 0);
  AddTab(u"评论", 1);
  AddTab(u"推荐", 2);
}

CListPanel* CBookDetailTabView::MakePanel(int key, tagTabRecord*) {
  if (key < 0 || key > 2) return nullptr;
  // A panel made earlier is used again, so each tab keeps one panel. One that has no frame yet is
  // initialised here before it is returned.
  if (CListPanel* panel = FindPanel(key)) {
    if (!panel->GetFrame()) InitPanelWithDefaultFont(panel, m_pFrame);
    return panel;
  }
  CDetailTabPanel* panel = new (std::nothrow) CDetailTabPanel(key, this);
  if (!panel) return nullptr;
  InitPanelWithDefaultFont(panel, m_pFrame);
  AttachPanel(panel, key);
  // Looks the panel up again to see whether its tab really took it. If not, nobody else holds it,
  // so it is deleted here instead of being returned.
  if (FindPanel(key) != panel) {
    delete panel;
    return nullptr;
  }
  return panel;
}

void CBookDetailTabView::OnPageShow(intptr_t argument, CContainerWidget* page) {
  // The content is set before the base show, because the panels read it through Content() when
  // they build their rows. The page owns the record, and this view only points to it.
  m_pContent = reinterpret_cast<tagContentInfo*>(argument);
  // The current panel is detached first, so that the base show starts without one and the panel is
  // shown anew with the new content.
  if (m_pCurrentPanel) DetachPanel(m_pCurrentPanel);
  m_pCurrentPanel = nullptr;
  CTabContainerPage::OnPageShow(argument, page);
}

void CBookDetailTabView::SelectTab(int key) {
  tagCommandEvent event{};
  event.kind = 0;
  // Imitates the command the tab bar sends: first is the key of the tab being left, or -1 when
  // none is shown, and second is the key of the new one. The switch then takes the same road as a
  // tap.
  event.first = -1;
  for (int i = 0; i < m_tabs.m_nCount; ++i)
    if (GetTabRecord(i) && GetTabRecord(i)->page == m_pCurrentPanel) event.first = GetTabRecord(i)->key;
  event.second = key;
  OnCommandEvent(nullptr, event);
}

// ------------------------------------------------------------------------------------------------
// Page

CBookDetailPage::CBookDetailPage(CPageManager* manager)
    : CSubViewPage(manager), m_pInfoPanel(nullptr), m_pMenu(nullptr) {
  InitContentInfo(&m_contentInfo);
}

CBookDetailPage::~CBookDetailPage() {
  CPortalChannel* ch = CatalogEnv().channel;
  // Requests sent by the page register the page itself, separately from those of its panels, so it
  // has to sign off as well.
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
  // The info panel was given the address of m_contentInfo, so it goes before the record is
  // released.
  delete m_pInfoPanel;
  m_pInfoPanel = nullptr;
  if (m_pMenu) {
    // The popup list holds a plain pointer to the menu, so the menu is taken out of it before it
    // is deleted.
    GetPopupList()->Remove(m_pMenu);
    delete m_pMenu;
    m_pMenu = nullptr;
  }
  ReleaseContentInfo(&m_contentInfo);
}

CContainerWidget* CreateBookDetailPage(CAppFrame* frame, CRootView* rootView, int) {
  CBookDetailPage* page = new (std::nothrow) CBookDetailPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}

void CBookDetailPage::LoadSkin(CAppFrame* frame) {
  CreateFromSkin(frame, u"BookDetail", 0);
  int w = frame ? frame->GetScreenWidth() : 0, h = frame ? frame->GetScreenHeight() : 0;
  // The screen's size is a fallback for a skin that gives the page none. A missing frame leaves
  // the size as it is.
  if (w > 0 && h > 0 && (m_nWidth <= 0 || m_nHeight <= 0)) {
    SetPosition(0, 0);
    SetSize(w, h);
  }
  if (m_pSubView) {
    // The tab view was made before the page had its size.
    CreateSubView();
  }
  // Menu and info panel both start at the lower edge of the title bar, or at 0 when there is none.
  int top = m_pTitleBar ? m_pTitleBar->GetBottom() : 0;
  // The menu: a popup grid under the title bar, filled at every show.
  m_pMenu = CIconButtonGrid::Create(frame);
  if (m_pMenu) {
    m_pMenu->SetListener(this);
    m_pMenu->SetPosition(m_nX, top);
    m_pMenu->SetHeaderImage(nullptr);
    m_pMenu->SetCanFocus(1);
    // The qualified call reaches the base widget directly, so hiding the new menu runs no code of
    // the grid's own SetVisible.
    m_pMenu->CWidget::SetVisible(0);
  }
  m_pInfoPanel = CreateBookInfoPanel(frame, m_pPageManager, this);
  if (m_pInfoPanel) {
    m_pInfoPanel->SetPosition(m_nX, top);
    int bottom = GetViewValue();
    // The height runs from the title bar to the view's edge and is held at 0 or more: top 40 and
    // edge 140 give 100, while edge 30 gives 0.
    m_pInfoPanel->SetSize(w, (bottom > top ? bottom : top) - top);
  }
}

void CBookDetailPage::OnCreate() {
  CTitledPage::OnCreate();
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"菜单", -1);
  // Made only when there is none, so a second call does not replace a tab view already in use.
  if (!m_pSubView) m_pSubView = new (std::nothrow) CBookDetailTabView(m_pPageManager);
}

void CBookDetailPage::OnDraw() {
  // The order of painting is the order of depth: the page with its tabs, then the info panel, then
  // an open menu.
  CSubViewPage::OnDraw();
  if (!m_pInfoPanel) return;
  // The panel's paint must not clear the engine's changed mark.
  const int changed = m_pEngine ? m_pEngine->m_bChanged : 0;
  m_pInfoPanel->Paint();
  // The mark is only ever put back to set. If it was clear before, whatever the panel's paint left
  // is kept.
  if (changed && m_pEngine) m_pEngine->m_bChanged = 1;
  // The open menu is a popup of the page and is drawn over the panel.
  if (m_pMenu && m_pMenu->IsVisible()) m_pMenu->Paint();
}

int CBookDetailPage::OnKeyEvent(int key, int action, int extra) {
  // While the menu is open, keys are swallowed here and do not reach the info panel below it.
  if (m_pMenu && m_pMenu->IsVisible()) return EResult_Handled;
  return m_pInfoPanel ? m_pInfoPanel->OnKeyEvent(key, action, extra) : 0;
}

int CBookDetailPage::OnPenEvent(int action, int x, int y) {
  // The open grid takes every pen event: a tap outside closes it and goes nowhere else.
  if (m_pMenu && m_pMenu->IsVisible()) return m_pMenu->OnPenEvent(action, x, y);
  if (m_pInfoPanel) {
    tagUiPoint p{x, y};
    tagUiRect r{m_pInfoPanel->GetLeft(), m_pInfoPanel->GetTop(), m_pInfoPanel->GetLeft() + m_pInfoPanel->GetWidth(),
                m_pInfoPanel->GetTop() + m_pInfoPanel->GetHeight()};
    // Inside its area the info panel is asked first. What it does not handle goes on to the tabs
    // and bars.
    if (PointInRect(0, p, r) && m_pInfoPanel->OnPenEvent(action, x, y) == EResult_Handled) {
      // Only one side may hold the focus: a press taken by the info panel removes it from the
      // tabs, and a press elsewhere removes it from the panel further down.
      if (action == EPenAction_Down) CSubViewPage::SetFocus(0);
      return EResult_Handled;
    }
  }
  CSubViewPage::OnPenEvent(action, x, y);
  if (action == EPenAction_Down && m_pInfoPanel) m_pInfoPanel->SetFocus(0);
  return EResult_Handled;
}

int CBookDetailPage::OnRightSoftKey(CWidget*, const tagCommandEvent&) {
  if (!m_pMenu) return 0;
  m_pMenu->SetVisible(1);
  // Neither the info panel nor the tabs keep the focus while the menu is open.
  if (m_pInfoPanel) m_pInfoPanel->SetFocus(0);
  CSubViewPage::SetFocus(0);
  return 0;
}

void CBookDetailPage::BuildMenu() {
  if (!m_pMenu) return;
  static const struct {
    int id;
    const char16_t* caption;
    const char16_t* icon;
  } kEntries[] = {{EBookMenu_Comment, u"评论", u"\\readbookinfo\\comment.png"},
                  {EBookMenu_Recommend, u"推荐", u"\\readbookinfo\\recommend.png"},
                  {EBookMenu_Feedback, u"反馈", u"\\realNew\\messagenew.png"},
                  {EBookMenu_Settings, u"设置", u"\\readbookinfo\\set.png"},
                  {EBookMenu_Present, u"赠书", u"\\readbookinfo\\present.png"}};
  // The grid is filled afresh, as the entries depend on the item. Their order comes from m_menuIds
  // and not from the table, and an id missing from the table adds nothing.
  m_pMenu->RemoveAllItems();
  for (int id : m_menuIds)
    for (const auto& e : kEntries)
      if (e.id == id) m_pMenu->AddItem(e.caption, e.icon, id);
  m_pMenu->Layout();
}

int CBookDetailPage::OnMenuSelect(CWidget*, int id) {
  // The listener's form only passes the id on to the overload that does the work.
  OnMenuSelect(id);
  return 0;
}

void CBookDetailPage::OnMenuSelect(int id) {
  CPortalChannel* ch = CatalogEnv().channel;
  switch (id) {
    case EBookMenu_Comment:
      if (!m_pPageManager || !m_pPageManager->CanCreatePage(EPage_Remark)) {
        ShowUnsupportedOperation(m_pFrame);
      } else if (ch) {
        // The answer comes back to OnPortalResponse, which opens the comment page with it.
        ch->GetComment(this, m_contentInfo.contentID, 1, 20, 0, 1, 1);
      }
      break;
    case EBookMenu_Recommend: {
      tagRecommendPageArgs args{m_contentInfo.contentID, nullptr};
      ShowPageKeepingHistory(m_pPageManager, EPage_RecommandFriends, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case EBookMenu_Present:
      if (!m_pPageManager || !m_pPageManager->CanCreatePage(EPage_DonateBook)) {
        ShowUnsupportedOperation(m_pFrame);
      } else if (ch) {
        // Here too the page opens only with the reply, which brings the description to show.
        ch->GetPresentBookInfo(this, m_contentInfo.contentID, 1, 1);
      }
      break;
    case EBookMenu_Settings: {
      // Through the content opener with an all-zero item and what-code 7: it asks for the user
      // information (when signed in) and its reply opens the settings page.
      tagContentItem none{};
      CContentFetcher::OpenContent(&none, 7, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, -1);
      break;
    }
    case EBookMenu_Feedback:
      ShowPageKeepingHistory(m_pPageManager, EPage_Feedback, 0);
      break;
    default:
      break;
  }
}

void CBookDetailPage::OnHide(intptr_t value) {
  CSubViewPage::OnHide(value);
  // The info panel is not reached by the base page's hide, so it is told separately.
  if (m_pInfoPanel) m_pInfoPanel->OnPageLeft();
}

void CBookDetailPage::OnPageShow(intptr_t argument, CContainerWidget*) {
  // The page object is used again for other items, so the former record and file name go before
  // the new reply is read.
  ClearContentInfo(&m_contentInfo);
  m_replyFile.clear();
  auto* args = reinterpret_cast<const tagReplyPageArgs*>(argument);
  int parsed = 0;
  // Without data nothing is parsed and the result stays 0, which leads to the refusal below.
  if (args && args->data && args->length > 0) parsed = ParseGetContentInfoRsp(args->data, args->length, &m_contentInfo);
  // A reply without a content element leaves an empty record, which the reader marks as a book:
  // without an id there is nothing to show either.
  const int type = parsed && m_contentInfo.contentID ? m_contentInfo.contentType : 0;
  if (type < 1 || type > 3) {
    CatalogAsk(nullptr, nullptr, u"暂不支持该功能", u"确定", nullptr);
    // Nothing touches the page after it asked to be closed.
    if (m_pPageManager) m_pPageManager->GoBack(0);
    return;
  }
  // The info panel keeps working with the page's own record, while the file name is passed on from
  // the caller's arguments.
  if (m_pInfoPanel) m_pInfoPanel->Update(&m_contentInfo, args ? args->file : nullptr);
  if (m_pTitleBar) m_pTitleBar->SetCommandListener(this);
  if (m_pNaviBar) m_pNaviBar->SetCommandListener(this);
  // From here on the argument is the parsed record, no longer the reply: the tab view's OnPageShow
  // casts it to tagContentInfo. Parsing therefore has to be finished by now.
  OnShow(reinterpret_cast<intptr_t>(&m_contentInfo));
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(m_contentInfo.contentName, 0);
  if (m_contentInfo.contentName) GetTitle().Assign(m_contentInfo.contentName, -1);
  // The name is copied, because the arguments belong to the caller and DeleteReplyFile needs it
  // later.
  if (args && args->file) m_replyFile = args->file;
  m_menuIds = BookMenuIds(m_contentInfo.chargeMode);
  // A menu left open with the previous item is closed before its entries are replaced.
  if (m_pMenu) m_pMenu->SetVisible(0);
  BuildMenu();
}

void CBookDetailPage::OnPageMessage(intptr_t, intptr_t code, intptr_t record) {
  auto* message = reinterpret_cast<const tagCountMessage*>(record);
  if (!message || !message->contentID || !m_contentInfo.contentID) return;
  // The ids are compared by their text, since the two pointers come from different records. A
  // count for another item is ignored.
  if (Str(message->contentID) != Str(m_contentInfo.contentID)) return;
  if ((code == RT_ADD_FAVORITE || code == RT_SUBMIT_VOTE) && m_pInfoPanel)
    m_pInfoPanel->SetCount(static_cast<int>(code), message->countText);
}

void CBookDetailPage::DeleteReplyFile() {
  // Without a file name, as when the reply came from memory alone, there is nothing to delete.
  if (!m_replyFile.empty()) PalDeletePath(m_replyFile.c_str(), 0);
}

void CBookDetailPage::OpenContent(int whatCode) {
  CPortalChannel* ch = CatalogEnv().channel;
  // Downloading the whole item: the portal answers with the file, or with the offer when it must be
  // bought first (the fee page).
  if (whatCode == 38 && ch && m_contentInfo.contentID && m_pPageManager) {
    // The answer reaches OnPortalResponse as RT_DOWNLOAD_CONTENT and goes on to OnDownloadReply.
    ch->DownloadContent(this, m_contentInfo.contentID, nullptr, nullptr, m_contentInfo.contentType, 0, 1, 1);
    return;
  }
  // A magazine is read at once: its reading page asks the portal for the file.
  if (m_contentInfo.contentType == 3 && m_contentInfo.contentID && m_pPageManager &&
      m_pPageManager->CanCreatePage(EPage_MagazineReading)) {
    ShowOnlineMagazine(m_pPageManager, m_contentInfo.contentID, m_contentInfo.contentName);
    return;
  }
  // Reading goes through the program's content opener; without one the road leads nowhere yet.
  if (!CatalogEnv().pfnOpenContent) {
    ShowUnsupportedOperation(m_pFrame);
    return;
  }
  // The request borrows the record's strings and lives on the stack, so the opener has to finish
  // with it, or copy it, before returning.
  tagLastReadRequest request{m_contentInfo.contentID, m_contentInfo.contentName, nullptr, nullptr,
                             m_contentInfo.contentType, 0};
  CatalogEnv().pfnOpenContent(&request, whatCode);
}

void CBookDetailPage::OnDownloadReply(CPortalChannel* channel, const void* data, int length) {
  const tagContentInfo& c = m_contentInfo;
  tagFeeContent content{c.smallLogo, c.contentName, c.authorName, c.authorID, c.contentID, c.description, nullptr,
                        nullptr};
  // On result 2016 the data is first offered to the fee page. A nonzero return means that page has
  // taken over; otherwise the same data goes on to the download below.
  if (channel && channel->GetResultCode() == 2016) {
    tagFeeRequest request{};
    request.contentKind = c.contentType;
    request.contentId = c.contentID;
    request.contentName = c.contentName;
    // The record holds the mode as text and the fee request wants a number: "2" becomes 2, and a
    // missing or odd text becomes 0.
    request.chargeMode = DecimalOf(c.chargeMode);
    request.authorName = c.authorName;
    request.authorId = c.authorID;
    request.coverUrl = c.smallLogo;
    request.description = c.description;
    // Nothing to buy after all: the answer's body is taken as the download.
    if (ShowFeeProcessFor(m_pPageManager, data, length, request, EPage_BookDetail) != 0) return;
  }
  if (!StartContentDownload(m_pPageManager, data, length, content, c.contentType, 0, nullptr, EPage_BookDetail, 0, 0))
    ShowUnsupportedOperation(m_pFrame);
}

void CBookDetailPage::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length,
                                       int requestType, const char16_t*) {
  // Events other than 13 carry no reply for this page and are ignored.
  if (event != 13) return;
  if (requestType == RT_DOWNLOAD_CONTENT) {
    OnDownloadReply(channel, data, length);
  } else if (requestType == RT_GET_COMMENT) {
    tagRemarkPageArgs args{m_contentInfo.contentID, data, length};
    ShowPageKeepingHistory(m_pPageManager, EPage_Remark, reinterpret_cast<intptr_t>(&args));
  } else if (requestType == RT_GET_PRESENT_BOOK_INFO) {
    // The parser fills in an array that this method owns. It is freed after ShowPage returns, so
    // the page must copy the text if it keeps it. If nothing was filled in, the pointer stays null
    // and deleting it does nothing.
    char16_t* description = nullptr;
    ParseGetPresentBookInfoRsp(data, length, &description);
    tagDonatePageArgs args{description, m_contentInfo.contentID};
    ShowPageKeepingHistory(m_pPageManager, EPage_DonateBook, reinterpret_cast<intptr_t>(&args));
    delete[] description;
  }
}
