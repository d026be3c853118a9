// The rank page, its browsing views and top-ten panels, and the rank content page.
#include "pages/catalog/content/rank_pages.h"

#include <new>

#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/content_rows.h"
#include "portal/signon_replies.h"
#include "ui/controls/push_button.h"
#include "ui/controls/tab_bar.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Shows book, comic and magazine rankings: a page of three tabs, in each a view with two combo
// boxes and a top-ten list per rank time, and a second page with the longer, paged list. A view
// first fills the catalogue box, from the login data or the portal, then asks for rank types and
// times, and only then shows a list panel, which reads both boxes to build its request. The panel
// keeps the texts of that request, and the longer list asks for further pages with them. Rows
// carry their entry index in m_pData.
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

std::u16string Decimal(int v) {
  // std::to_string gives only ASCII digits and a minus sign, so widening each char yields correct
  // UTF-16.
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// A text that is a whole decimal number (an optional minus sign and digits only).
bool ReadDecimal(const std::u16string& text, int* value) {
  // The value is written only on success. "-5" gives -5, while "", "-", "+5" and "12a" are
  // refused.
  if (text.empty()) return false;
  size_t i = text[0] == u'-' ? 1 : 0;
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    v = v * 10 + (text[i] - u'0');
    // Checked after each digit, so v cannot outgrow long long however long the text is. The bound
    // applies before the sign, which makes -2147483647 the lowest number accepted.
    if (v > 0x7fffffff) return false;
  }
  *value = static_cast<int>(text[0] == u'-' ? -v : v);
  return true;
}

// The number a text starts with, as "%d" reading would give it (0 when it starts with none).
int LeadingNumber(const std::u16string& text) {
  // Unlike ReadDecimal this never fails: "12ab" gives 12, "+7" gives 7 and "x" gives 0. The loop
  // ends once v passes the int range, and the result is then held at 2147483647 before the sign is
  // applied.
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && v <= 0x7fffffff; ++i) v = v * 10 + (text[i] - u'0');
  if (v > 0x7fffffff) v = 0x7fffffff;
  return static_cast<int>(negative ? -v : v);
}

// Default places of the browsing view's controls by screen class, used where the skin gives none.
struct tagRankLayout {
  int rowBase, space8, smallGap, rowBody, dropListWidth, hintExtra, secondColumn, buttonWidth, buttonExtra;
};

tagRankLayout RankLayout() {
  const int w = UiMetrics().m_nScreenWidth, h = UiMetrics().m_nScreenHeight;
  // The 320 x 240 case must come before the plain 320 one, which would otherwise take it. Widths
  // not named here, 480 for example, get the last set.
  if (w == 240) return {4, 8, 5, 30, 80, 20, 90, 50, 4};
  if (w == 320 && h == 240) return {4, 8, 6, 30, 106, 20, 120, 66, 5};
  if (w == 320) return {5, 10, 6, 40, 106, 26, 120, 66, 5};
  if (w == 360) return {6, 12, 8, 45, 120, 30, 135, 75, 6};
  return {8, 16, 10, 60, 160, 40, 180, 100, 8};
}

CPageManager* PagesOf(CAppFrame* frame) { return frame ? frame->GetPageManager() : nullptr; }

// The record travels as a raw address, and callers in this file pass the address of a local. The
// page shown must copy what it needs before ShowPage returns.
void ShowKeepingHistory(CAppFrame* frame, int id, intptr_t record) {
  if (CPageManager* pages = PagesOf(frame)) pages->ShowPage(id, -1, record, 0);
}

// The detail page of a ranking entry: asked with the rank catalogue text.
void AskContent(IPortalListener* listener, const std::vector<tagRankEntry>& entries, int index) {
  // The reply goes to the given listener as RT_GET_CONTENT_INFO, which both list panels turn into
  // the detail page. An index outside the entries or an entry without an id sends nothing.
  CPortalChannel* ch = CatalogEnv().channel;
  if (!ch || index < 0 || index >= static_cast<int>(entries.size())) return;
  const std::u16string& id = entries[index].contentID;
  if (id.empty()) return;
  ch->GetContentInfo(listener, id.c_str(), u"catalogId=-11", 4, 11, 1, 1, 1);
}

// m_pData holds a number, not a pointer. Entry 0 is stored as a null m_pData, so that field must
// not be tested for null; only a missing item gives -1.
int RowIndex(CListItem* item) {
  return item ? static_cast<int>(reinterpret_cast<intptr_t>(item->m_pData)) : -1;
}

}  // namespace

bool ReadRankEntries(const void* data, int length, std::vector<tagRankEntry>* entries, int* total) {
  // On failure neither output is touched, which lets callers keep the rows they are showing.
  if (!data || length <= 0) return false;
  tagRankContentList list;
  InitRankContentList(&list);
  if (!ParseGetSpecifiedRankRsp(data, length, &list)) {
    ReleaseRankContentList(&list);
    return false;
  }
  entries->clear();
  for (int i = 0; i < list.contents.m_nCount; ++i) {
    auto* c = static_cast<tagRankContent*>(list.contents.m_ppData[i]);
    // Null records are skipped, so the result can be shorter than m_nCount. The strings are copied
    // because the list is released before the function returns.
    if (!c) continue;
    entries->push_back({Str(c->contentID), Str(c->contentName), Str(c->rankValue), Str(c->updateTime)});
  }
  *total = list.totalRecordCount;
  ReleaseRankContentList(&list);
  return true;
}

// ------------------------------------------------------------------------------------------------
// Rows

int CRankRow::RowHeight(CAppFrame* frame) {
  COrvoImage* selected = frame ? frame->LoadImage(u"\\selected.png") : nullptr;
  // The height of the selection picture decides, so the highlight fits the row. Without it a 240 x
  // 320 screen uses 27, and others take the font size plus padding on both sides: font 16 and
  // m_nLen8a 8 give 32.
  if (selected && selected->Height() > 0) return selected->Height();
  if (UiMetrics().m_nScreenWidth == 240 && UiMetrics().m_nScreenHeight == 320) return 27;
  return UiMetrics().m_nFontNormal + 2 * UiMetrics().m_nLen8a;
}

CRankRow::CRankRow(CAppFrame* frame, COrvoFont* font, IListItemOwner* owner, int number, const tagRankEntry& entry,
                   int withMore, int width)
    : CBadgeTextItem(frame, font, owner, RowHeight(frame)), m_nNumber(number) {
  // The rank is part of the text: number 3 and the name "Abc" show as "3.Abc".
  m_text = Decimal(number) + u"." + entry.contentName;
  SetContent(m_text.c_str(), 0, 0, 1, 0, withMore, withMore);
  // Rows answer the pen themselves (the text, the more button).
  m_nTag = 1;
  Layout(width, withMore);
}

// ------------------------------------------------------------------------------------------------
// Value combo box

void CValueComboBox::AddValueItem(const char16_t* text, const char16_t* value) {
  // Texts and values grow together, so an item's index in the box is also the index of its value.
  // Items added through CComboBox::AddItem alone would break that pairing.
  m_values.push_back(Str(value));
  CComboBox::AddItem(text ? text : u"");
}

const char16_t* CValueComboBox::GetValue(int index) const {
  // An index out of range, such as a selection of -1, gives null. The pointer is into m_values and
  // stays valid only until the values change.
  if (index < 0 || index >= static_cast<int>(m_values.size())) return nullptr;
  return m_values[index].c_str();
}

void CValueComboBox::ClearValues() {
  // Both lists are emptied together to keep the pairing of AddValueItem.
  ClearItems();
  m_values.clear();
  SetSelection(0);
  CloseList();
}

// ------------------------------------------------------------------------------------------------
// Top-ten panel

CRankListPanel::CRankListPanel(int rankTime, CRankTabView* view)
    : m_pView(view), m_nRankTime(rankTime), m_nTotal(0), m_bOpenMore(0) {
  SetEmptyText(u"榜单暂无数据");
}

CRankListPanel::~CRankListPanel() {
  CPortalChannel* ch = CatalogEnv().channel;
  // Replies can arrive after the panel is gone, so it takes itself off the channel unless another
  // listener has replaced it.
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
}

std::vector<CRankRow*> RankRows(CListCtrl* list) {
  std::vector<CRankRow*> rows;
  // A null list gives no rows, and list items of other types are left out, so positions here count
  // rank rows only.
  for (int i = 0; list && i < list->GetItemCount(); ++i)
    if (auto* row = dynamic_cast<CRankRow*>(list->GetItem(i))) rows.push_back(row);
  return rows;
}

int CRankListPanel::RowCount() const { return static_cast<int>(RankRows(m_pList).size()); }

CRankRow* CRankListPanel::Row(int index) const {
  std::vector<CRankRow*> rows = RankRows(m_pList);
  return index >= 0 && index < static_cast<int>(rows.size()) ? rows[index] : nullptr;
}

void CRankListPanel::Clear() {
  ClearAndReset(0);
  if (m_pList) m_pList->DeleteAllItems();
  // Entries go together with the rows, because a row's index is meaningless without them.
  m_entries.clear();
  m_nTotal = 0;
}

void CRankListPanel::OnListShownWith(intptr_t, intptr_t) {
  if (m_pList) m_pList->SetFocus(0);
  Request(1);
}

void CRankListPanel::Request(int allowCache) {
  // Ten-row and longer lists come back with the same request type. Clearing the flag makes the
  // next ranking reply fill this panel instead of opening the content page.
  m_bOpenMore = 0;
  CPortalChannel* ch = CatalogEnv().channel;
  if (!ch || !m_pView) return;
  CValueComboBox* c1 = m_pView->Combo1();
  CValueComboBox* c2 = m_pView->Combo2();
  // The catalogue id goes as the portal gave it: ids are not always numbers.
  const char16_t* id = c1 && c1->GetItemCount() > 0 ? c1->GetValue(c1->GetSelection()) : nullptr;
  // The view's tab key stands for the catalogue when the box is empty or its selection has no
  // value.
  m_catalogId = id ? std::u16string(id) : Decimal(m_pView->TabKey());
  m_rankType.clear();
  if (c2 && c2->GetItemCount() > 0) m_rankType = Decimal(LeadingNumber(Str(c2->GetValue(c2->GetSelection()))));
  // All three texts are kept as members, since OpenMore and the content page's paging must repeat
  // this query even if the boxes are changed meanwhile.
  m_rankTimeText = Decimal(m_nRankTime);
  // Asks for ten records from record 1; the reply comes to OnPortalReply.
  ch->GetSpecifiedRank(this, m_catalogId.c_str(), m_rankType.c_str(), m_rankTimeText.c_str(), 1, 10, allowCache, 1, 1);
}

void CRankListPanel::OpenMore() {
  CPortalChannel* ch = CatalogEnv().channel;
  if (m_pList) m_pList->SetFocus(0);
  // An empty rank time text means Request has not yet run, so there is no query to extend.
  if (!ch || m_rankTimeText.empty()) return;
  // Set before the call, so that a reply delivered during it would already be taken as the longer
  // list.
  m_bOpenMore = 1;
  ch->GetSpecifiedRank(this, m_catalogId.c_str(), m_rankType.c_str(), m_rankTimeText.c_str(), 1, 20, 1, 1, 1);
}

void CRankListPanel::OpenContent(int index) { AskContent(this, m_entries, index); }

void CRankListPanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                   const char16_t* file) {
  if (requestType == RT_GET_CONTENT_INFO) {
    if (!data || length <= 0) return;
    // The data is only pointed to, and the struct lives no longer than this call.
    tagReplyPageArgs args{data, length, file};
    ShowKeepingHistory(m_pFrame, EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
    return;
  }
  if (requestType != RT_GET_SPECIFIED_RANK) return;
  if (m_bOpenMore) {
    // Cleared before the data is checked, so an empty reply does not leave the next ranking reply
    // marked as the longer list.
    m_bOpenMore = 0;
    if (!data || length <= 0) return;
    // Passing this lets the content page build its title from this panel's view and request
    // further pages with this panel's texts.
    tagRankPageRequest request{this, data, length};
    ShowKeepingHistory(m_pFrame, EPage_RankContent, reinterpret_cast<intptr_t>(&request));
    return;
  }
  std::vector<tagRankEntry> entries;
  int total = 0;
  if (!ReadRankEntries(data, length, &entries, &total)) return;  // the rows shown stay
  // Clear runs only after a successful parse. It also empties m_entries and m_nTotal, so both are
  // assigned after it.
  Clear();
  m_entries = std::move(entries);
  m_nTotal = total;
  // The selections are recorded once their rows are in, so titles name the ranking on screen
  // rather than a later choice in the boxes.
  if (m_pView) m_pView->RememberSelections();
  EnsureList();
  const int width = m_pList ? m_pList->GetWidth() : m_nWidth;
  for (int i = 0; i < static_cast<int>(m_entries.size()) && i < 10; ++i) {
    // Only the tenth row gets the more button; a ranking with nine entries or fewer shows none.
    CRankRow* row = new (std::nothrow) CRankRow(m_pFrame, m_pFont, this, i + 1, m_entries[i], i == 9, width);
    if (!row) break;
    // The zero-based index into m_entries, one less than the rank shown.
    row->m_pData = reinterpret_cast<void*>(static_cast<intptr_t>(i));
    AddRow(row);
  }
  if (m_pList) {
    m_pList->ScrollToPercent(0);
    m_pList->UpdateLayout();
  }
}

int CRankListPanel::OnItemActivated(CListCtrl*, int, CListItem* item) {
  int index = RowIndex(item);
  if (index < 0) return 0;
  OpenContent(index);
  return EResult_Handled;
}

void CRankListPanel::OnItemPart(void* data, intptr_t, int part) {
  int index = static_cast<int>(reinterpret_cast<intptr_t>(data));
  // The more button ignores the row it sits in and extends the whole ranking; other parts open the
  // row's entry.
  if (part == EItemPart_More) OpenMore();
  else OpenContent(index);
}

// ------------------------------------------------------------------------------------------------
// Browsing view

CRankTabView::CRankTabView(CPageManager* manager, int tabKey)
    : CTabContainerPage(manager), m_nTabKey(tabKey), m_pCombo1(nullptr), m_pCombo2(nullptr), m_pButton(nullptr),
      m_nSelection1(0), m_nSelection2(0), m_bHaveRecord(0), m_record{0, 0, 0, 0, 0} {}

CRankTabView::~CRankTabView() {
  CPortalChannel* ch = CatalogEnv().channel;
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
  // Each control is taken out of the child list before it is deleted, so the base class is not
  // left with a pointer to it.
  for (CWidget* w : {static_cast<CWidget*>(m_pButton), static_cast<CWidget*>(m_pCombo1),
                     static_cast<CWidget*>(m_pCombo2)}) {
    if (!w) continue;
    RemoveChild(w);
    delete w;
  }
}

void CRankTabView::OnCreate() {
  CTabContainerPage::OnCreate();
  // The names select the controls' places in the skin. PlaceControls runs after creation because
  // it tests the places they were given.
  m_pButton = CreatePushButton(m_pFrame, this, u"Button");
  m_pCombo1 = new (std::nothrow) CValueComboBox();
  if (m_pCombo1) m_pCombo1->Create(m_pFrame, 0, u"Combox1");
  m_pCombo2 = new (std::nothrow) CValueComboBox();
  if (m_pCombo2) m_pCombo2->Create(m_pFrame, 0, u"Combox2");
  PlaceControls();
  if (m_pButton) {
    m_pButton->SetCaption(u"查询");
    AddChild(m_pButton, 0, 40, 65, 0, 0);
  }
  if (m_pCombo1) AddChild(m_pCombo1, 0, 20, 60, 0, 0);
  if (m_pCombo2) AddChild(m_pCombo2, 0, 30, 55, 0, 0);
}

void CRankTabView::PlaceControls() {
  const tagRankLayout m = RankLayout();
  // Default places, used only where the skin gives a control none.
  const int top = m_nY;
  // A left edge below 1 counts as not placed. On a 240-wide screen the button then lands at x 180,
  // top + 28, sized 54 x 24, and the boxes at x 5 and 90, top + 30, each 80 x 20.
  if (m_pButton && m_pButton->GetLeft() < 1) {
    m_pButton->SetPosition(2 * m.secondColumn, top + m.hintExtra + m.space8);
    m_pButton->SetSize(m.buttonWidth + m.buttonExtra, m.rowBase + m.hintExtra);
  }
  if (m_pCombo1 && m_pCombo1->GetLeft() < 1) {
    m_pCombo1->SetPosition(m.smallGap, top + m.rowBody);
    m_pCombo1->SetSize(m.dropListWidth, m.hintExtra);
  }
  if (m_pCombo2 && m_pCombo2->GetLeft() < 1) {
    m_pCombo2->SetPosition(m.secondColumn, top + m.rowBody);
    m_pCombo2->SetSize(m.dropListWidth, m.hintExtra);
  }
}

void CRankTabView::OnDraw() {
  CTabContainerPage::OnDraw();
  // An open list lies over the panel: drawn last.
  for (CValueComboBox* c : {m_pCombo2, m_pCombo1})
    if (c && c->IsOpen() && c->IsVisible()) c->Paint();
}

int CRankTabView::OnPenEvent(int action, int x, int y) {
  // An open list takes the pen before the panel under it.
  for (CValueComboBox* c : {m_pCombo1, m_pCombo2}) {
    // The first open and visible list ends the search, whether hit or not.
    if (!c || !c->IsOpen() || !c->IsVisible()) continue;
    if (c->HitZone(x, y) != 0) {
      c->OnPenEvent(action, x, y);
      return EResult_Handled;
    }
    // Outside the list the pen is swallowed, so nothing below reacts; lifting it there closes the
    // list.
    if (action == EPenAction_Up) c->CloseList();
    return EResult_Handled;
  }
  return CTabContainerPage::OnPenEvent(action, x, y);
}

void CRankTabView::CloseDropDowns() {
  if (m_pCombo1) m_pCombo1->CloseList();
  if (m_pCombo2) m_pCombo2->CloseList();
}

void CRankTabView::ClearCombos() {
  if (m_pCombo1) m_pCombo1->ClearValues();
  if (m_pCombo2) m_pCombo2->ClearValues();
}

CListPanel* CRankTabView::MakePanel(int key, tagTabRecord*) {
  // Panels are made once per rank time and reused, so switching back finds the earlier rows.
  if (CListPanel* panel = FindPanel(key)) return panel;
  CRankListPanel* panel = new (std::nothrow) CRankListPanel(key, this);
  if (!panel) return nullptr;
  InitPanelWithDefaultFont(panel, m_pFrame);
  panel->SetEmptyText(u"榜单暂无数据");
  AttachPanel(panel, key);
  // Attaching reports no result, so the lookup tells whether the panel was taken. If not, it still
  // belongs to this method and is deleted.
  if (FindPanel(key) != panel) {
    delete panel;
    return nullptr;
  }
  return panel;
}

void CRankTabView::OnPageShow(intptr_t argument, CContainerWidget*) {
  auto* args = reinterpret_cast<const tagRankPageArgs*>(argument);
  // The record holds the wanted starting choices: slot 1 the catalogue id, slot 3 the rank type
  // and slot 4 the rank time. The later replies compare their items with these slots, so it must
  // be filled before anything is requested.
  m_bHaveRecord = 1;
  if (args) {
    m_record[0] = args->tabKey;
    m_record[1] = args->catalogId;
    m_record[2] = 0;
    m_record[3] = args->rankType;
    m_record[4] = args->rankTime;
    m_recordName = Str(args->catalogName);
  } else {
    for (int& w : m_record) w = 0;
    m_recordName.clear();
  }
  UpdateVisibility();
  // Catalogues already delivered with the login save one request. Otherwise the rank types are
  // asked for later, when the catalogue list has been parsed.
  if (!UseCachedCatalog()) {
    RequestCatalogList();
    return;
  }
  UpdateVisibility();
  RequestRankTypes();
}

int CRankTabView::UseCachedCatalog() {
  const tagAuthenticateResult* login = CatalogEnv().loginInfo;
  const std::u16string key = Decimal(m_nTabKey);
  const tagChannelInfo* found = nullptr;
  // Channels are matched by comparing ids as text with the tab key. No login data or no match
  // passes null on, which FillCatalogCombo answers with 0.
  for (int i = 0; login && i < login->catalogList.channels.GetCount() && !found; ++i) {
    auto* c = static_cast<const tagChannelInfo*>(login->catalogList.channels.GetAt(i));
    if (c && c->channelID && key == c->channelID) found = c;
  }
  return FillCatalogCombo(found);
}

int CRankTabView::FillCatalogCombo(const tagChannelInfo* channel) {
  if (!channel) return 0;
  // Both boxes are emptied, because rank types left in the second would make the view count as
  // complete too early.
  ClearCombos();
  const tagCatalogInfo* parent = nullptr;
  for (int i = 0; i < channel->catalogs.m_nCount && !parent; ++i) {
    auto* c = static_cast<const tagCatalogInfo*>(channel->catalogs.m_ppData[i]);
    // The choices are the children of the first catalogue that has any; catalogues after it are
    // not read. Without one the result is 0, and the callers that use cached data then ask the
    // portal.
    if (c && c->children.m_nCount > 0) parent = c;
  }
  if (!parent || !m_pCombo1) return 0;
  int byId = -1, byName = -1, used = 0;
  for (int i = 0; i < parent->children.m_nCount; ++i) {
    auto* child = static_cast<const tagChildCatalog*>(parent->children.m_ppData[i]);
    if (!child) continue;
    // A child without a name borrows both name and id from its parent, never one of the two alone.
    const bool own = child->catalogName != nullptr;
    const std::u16string name = Str(own ? child->catalogName : parent->catalogName);
    const std::u16string id = Str(own ? child->catalogID : parent->catalogID);
    // Only the first two UTF-16 units are shown, so "ABCD" appears as "AB". The record's name is
    // compared with this short form.
    const std::u16string shown = name.substr(0, 2);
    m_pCombo1->AddValueItem(shown.c_str(), id.c_str());
    int number = 0;
    // Only an id that is a number can equal the record's number.
    if (byId < 0 && m_bHaveRecord && ReadDecimal(id, &number) && number == m_record[1]) byId = used;
    // The index used counts added items, not children, so it stays equal to the box index when
    // null children are skipped.
    if (byName < 0 && !m_recordName.empty() && shown == m_recordName) byName = used;
    ++used;
  }
  // A match by id wins over one by name, and the first item is the fallback. With byId -1 and
  // byName 2 the third item is selected.
  if (m_pCombo1->GetItemCount() > 0) m_pCombo1->SetSelection(byId >= 0 ? byId : byName >= 0 ? byName : 0);
  return used;
}

void CRankTabView::RequestCatalogList() {
  CPortalChannel* ch = CatalogEnv().channel;
  if (!ch) return;
  const std::u16string key = Decimal(m_nTabKey);
  ch->GetCatalogList(this, key.c_str(), nullptr, 1, 1, 1);
}

void CRankTabView::RequestRankTypes() {
  CPortalChannel* ch = CatalogEnv().channel;
  if (!ch) return;
  const std::u16string key = Decimal(m_nTabKey);
  ch->GetRankType2(this, key.c_str(), 1, 1, 1);
}

void CRankTabView::OnPortalResponse(CPortalChannel*, int event, const void* data, int length, int requestType,
                                    const char16_t*) {
  // Events other than a reply change nothing here.
  if (event != EPortal_Reply) return;
  if (requestType == RT_GET_CATALOG_LIST) {
    tagCatalogList list;
    InitTitledList(&list);
    const int parsed = data && length > 0 && ParseGetCatalogListRsp(data, length, &list);
    if (parsed && list.channels.m_nCount > 0)
      FillCatalogCombo(static_cast<const tagChannelInfo*>(list.channels.m_ppData[0]));
    ReleaseCatalogList(&list);
    if (parsed) {
      UpdateVisibility();
      RequestRankTypes();
    }
  } else if (requestType == RT_GET_RANK_TYPE2 || requestType == RT_GET_RANK_TYPE) {
    LoadRankTypes(data, length);
  }
}

void CRankTabView::LoadRankTypes(const void* data, int length) {
  tagRankTypeList types;
  InitListPair(&types);
  const int parsed = data && length > 0 && ParseGetRankType2Rsp(data, length, &types);
  if (parsed && m_pCombo2) {
    // Emptied only after a good parse, so a bad reply leaves the previous types selectable.
    m_pCombo2->ClearValues();
    int chosen = 0;
    for (int i = 0; i < types.ranks.m_nCount; ++i) {
      auto* r = static_cast<const tagRankInfo*>(types.ranks.m_ppData[i]);
      if (!r) continue;
      const std::u16string value = Decimal(r->rankType);
      m_pCombo2->AddValueItem(r->rankName ? r->rankName : u"", value.c_str());
      // Taken from the box's count rather than from i, since skipped null records make the two
      // differ. An unknown type leaves the first item chosen.
      if (r->rankType == m_record[3]) chosen = m_pCombo2->GetItemCount() - 1;
    }
    if (m_pCombo2->GetItemCount() > 0) m_pCombo2->SetSelection(chosen);
    // Rank time tabs are added only once both boxes have items, as a panel needs both to form its
    // request.
    if (m_pCombo1 && m_pCombo1->GetItemCount() > 0 && m_pCombo2->GetItemCount() > 0 && types.rankTimes.m_nCount > 0) {
      int chosenTime = -1, firstKey = 0, seen = 0;
      for (int i = 0; i < types.rankTimes.m_nCount; ++i) {
        auto* t = static_cast<const tagRankTime*>(types.rankTimes.m_ppData[i]);
        if (!t) continue;
        // Remembers the key of the first record that is not null.
        if (!seen++) firstKey = t->rankTimeID;
        AddTab(t->rankTimeName ? t->rankTimeName : u"", t->rankTimeID);
        if (t->rankTimeID == m_record[4]) chosenTime = t->rankTimeID;
      }
      // With times 1, 2 and 3, a record asking for 2 keeps 2, and one asking for 9 falls back to
      // 1. ShowRankTimeTab takes its key from this slot.
      m_record[4] = chosenTime >= 0 ? chosenTime : firstKey;
      if (m_pTabBar) {
        m_pTabBar->Layout(0, 1);
        m_pTabBar->SelectByKey(firstKey);
      }
    }
  }
  // Released on every path, failed parse included; names and keys have been handed over by now.
  ReleaseRankTypeList(&types);
  if (parsed) {
    UpdateVisibility();
    ShowRankTimeTab();
  }
}

void CRankTabView::ShowRankTimeTab() {
  if (m_tabs.m_nCount == 0) return;
  if (!m_pCombo1 || !m_pCombo2 || m_pCombo1->GetItemCount() == 0 || m_pCombo2->GetItemCount() == 0) return;
  const int key = m_record[4];
  CListPanel* panel = MakePanel(key, nullptr);
  if (!panel) return;
  // The old panel is detached before the switch, unless the wanted panel is already the current
  // one.
  if (m_pCurrentPanel && m_pCurrentPanel != panel) DetachPanel(m_pCurrentPanel);
  SwitchToPanel(panel, 0, key);
}

void CRankTabView::UpdateVisibility() {
  // The controls appear together or not at all: both boxes must have items, so a half-loaded view
  // stays hidden while its requests run.
  const int complete = m_pCombo1 && m_pCombo2 && m_pCombo1->GetItemCount() > 0 && m_pCombo2->GetItemCount() > 0;
  SetVisible(complete);
  for (CWidget* w : {static_cast<CWidget*>(m_pCombo1), static_cast<CWidget*>(m_pCombo2),
                     static_cast<CWidget*>(m_pButton)})
    if (w) w->SetVisible(complete);
  if (m_pTabBar) m_pTabBar->SetVisible(complete);
}

void CRankTabView::RememberSelections() {
  m_nSelection1 = m_pCombo1 ? m_pCombo1->GetSelection() : 0;
  m_nSelection2 = m_pCombo2 ? m_pCombo2->GetSelection() : 0;
}

const char16_t* CRankTabView::SelectionText(int which) const {
  CValueComboBox* c = which == 1 ? m_pCombo1 : m_pCombo2;
  // Null means the box has nothing to name. Otherwise the remembered index is used, not the live
  // selection, so the text belongs to the rows last loaded.
  if (!c || c->GetItemCount() == 0) return nullptr;
  return c->GetItemText(which == 1 ? m_nSelection1 : m_nSelection2);
}

int CRankTabView::Query() {
  // Without a panel the press is reported as unhandled, because there is no list to fill.
  CRankListPanel* panel = CurrentRankPanel();
  if (!panel) return 0;
  CloseDropDowns();
  if (panel->GetList()) panel->GetList()->SetFocus(0);
  panel->Request(1);
  return EResult_Handled;
}

int CRankTabView::OnEditDone(CWidget* sender) {
  // Other controls report here too, so anything but the query button is passed over.
  if (!sender || sender != m_pButton) return 0;
  return Query();
}

void CRankTabView::Refresh() {
  const int complete = m_pCombo1 && m_pCombo2 && m_pCombo1->GetItemCount() > 0 && m_pCombo2->GetItemCount() > 0;
  // A complete, visible view only reloads its current list, with caching turned off. An incomplete
  // one goes through the loading steps of OnPageShow again, keeping the record it has.
  if (complete && IsVisible() && CurrentRankPanel()) {
    if (CurrentRankPanel()->GetList()) CurrentRankPanel()->GetList()->SetFocus(0);
    CurrentRankPanel()->Request(0);
    return;
  }
  UpdateVisibility();
  if (UseCachedCatalog()) {
    UpdateVisibility();
    RequestRankTypes();
  } else {
    RequestCatalogList();
  }
}

void* CRankTabView::HookA() {
  Refresh();
  return this;
}

// ------------------------------------------------------------------------------------------------
// Rank page

CRankPage::CRankPage(CPageManager* manager) : CTabbedPage(manager) { SetTransient(1); }

CContainerWidget* CreateRankPage(CAppFrame* frame, CRootView* rootView, int) {
  CRankPage* page = new (std::nothrow) CRankPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}

void CRankPage::LoadSkin(CAppFrame* frame) {
  CreateFromSkin(frame, u"Rank", 0);
  // A missing title bar is taken to mean that creating from the skin did not run OnCreate. The
  // test keeps the tabs from being added twice.
  if (!m_pTitleBar) OnCreate();
  FitScreen(frame);
  if (m_pTitleBar) m_pTitleBar->SelectByKey(GetFirstKey());
}

void CRankPage::OnCreate() {
  CNaviPage::OnCreate();
  // These keys are also the range TabView accepts, the word index in ComposeRankTitle and the
  // channel id the views ask the portal with.
  AddTab(u"图书", 1, nullptr);
  AddTab(u"漫画", 2, nullptr);
  AddTab(u"杂志", 3, nullptr);
}

CRankTabView* CRankPage::TabView(int key) {
  // Views are created on first use. The cast relies on this method being the one that attaches tab
  // pages, all of them CRankTabView.
  if (CPageBase* page = FindTabPage(key)) return static_cast<CRankTabView*>(page);
  if (key < 1 || key > 3 || !m_pFrame) return nullptr;
  if (CSkinBase* skin = m_pFrame->GetSkin()) skin->SelectSection(u"Rank");
  CRankTabView* view = new (std::nothrow) CRankTabView(m_pPageManager, key);
  if (!view) return nullptr;
  view->CreateFromSkin(m_pFrame, u"Rank", 0);
  AttachTabPage(view, key);
  // As in MakePanel, a view that cannot be found after attaching was not taken and is deleted
  // here.
  if (FindTabPage(key) != view) {
    delete view;
    return nullptr;
  }
  return view;
}

void CRankPage::OnShow(intptr_t argument) {
  CTabbedPage::OnShow(argument);
  auto* args = reinterpret_cast<const tagRankPageArgs*>(argument);
  // A record naming no title tab of this page shows the books.
  int key = args && args->tabKey >= 1 && args->tabKey <= 3 ? args->tabKey : 1;
  CRankTabView* view = TabView(key);
  // The tab shown before is hidden first, unless the record names that same tab.
  if (m_pCurrentTab && m_pCurrentTab != view) HideTabPage(m_pCurrentTab);
  ShowTabPage(view, argument, key);
  if (view) view->CloseDropDowns();
}

int CRankPage::OnMenuCommand(CWidget*, int first, int second, int) {
  // Equal keys mean the current tab was chosen again, which reloads it instead of switching.
  if (first == second) {
    if (CurrentView()) CurrentView()->Refresh();
    return EResult_Handled;
  }
  CRankTabView* next = TabView(second);
  if (!next) return EResult_Handled;
  if (m_pCurrentTab && m_pCurrentTab != next) HideTabPage(m_pCurrentTab);
  // The current tab is updated before the new page is shown with no record, so its starting
  // choices are the defaults.
  m_pCurrentTab = next;
  ShowTabPage(next, 0, -1);
  next->CloseDropDowns();
  return EResult_Handled;
}

void CRankPage::OnTabReselected(CPageBase* tabPage, int) {
  if (tabPage && tabPage == m_pCurrentTab) static_cast<CRankTabView*>(tabPage)->Refresh();
}

void CRankPage::DrawBackground() {
  CRankTabView* view = CurrentView();
  // Until both boxes have items the screen is filled with one plain colour, matching the controls
  // that UpdateVisibility hides.
  const int complete = view && view->Combo1() && view->Combo2() && view->Combo1()->GetItemCount() > 0 &&
                       view->Combo2()->GetItemCount() > 0;
  if (complete || !m_pEngine) {
    CTabbedPage::DrawBackground();
    return;
  }
  int w = m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth, h = m_pFrame ? m_pFrame->GetScreenHeight() : m_nHeight;
  m_pEngine->DrawFillRect(0, 0, w, h, GetPaletteColor(11));
}

// ------------------------------------------------------------------------------------------------
// Rank content

std::u16string ComposeRankTitle(const CRankListPanel* panel) {
  CRankTabView* view = panel ? panel->View() : nullptr;
  if (!view) return u"";
  static const char16_t* const kWords[] = {u"", u"图书", u"漫画", u"杂志"};
  const int key = view->TabKey();
  // Empty parts are left out along with their dash. Key 1 with selections "A" and "B" and period
  // "W" gives "图书-A-B-W"; the empty first word lets the key index the table directly.
  std::u16string title = key >= 1 && key <= 3 ? kWords[key] : u"";
  for (int which = 1; which <= 2; ++which) {
    const char16_t* text = view->SelectionText(which);
    if (text && text[0]) title += u"-" + std::u16string(text);
  }
  const char16_t* period = view->GetPanelTitle(const_cast<CRankListPanel*>(panel));
  if (period && period[0]) title += u"-" + std::u16string(period);
  // Holds the title to 259 UTF-16 units.
  if (title.size() > 259) title.resize(259);
  return title;
}

CRankContentPanel::CRankContentPanel()
    : m_pRankPanel(nullptr), m_nCurrentPage(0), m_nRequestedPage(0), m_nPageCount(0), m_nTotal(0) {}

CRankContentPanel::~CRankContentPanel() {
  CPortalChannel* ch = CatalogEnv().channel;
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
}

int CRankContentPanel::RowCount() const { return static_cast<int>(RankRows(m_pList).size()); }

CRankRow* CRankContentPanel::Row(int index) const {
  std::vector<CRankRow*> rows = RankRows(m_pList);
  return index >= 0 && index < static_cast<int>(rows.size()) ? rows[index] : nullptr;
}

void CRankContentPanel::OnListShownWith(intptr_t a, intptr_t) {
  // Each showing starts at page 0, the page that the reply in the request carries.
  m_nCurrentPage = m_nRequestedPage = m_nTotal = 0;
  auto* request = reinterpret_cast<const tagRankPageRequest*>(a);
  if (!request) return;
  // The ranking panel is borrowed for later requests, so it must outlive its use here.
  SetRankPanel(request->panel);
  if (request->data && request->length > 0) ShowReply(request->data, request->length);
}

bool CRankContentPanel::ShowReply(const void* data, int length) {
  std::vector<tagRankEntry> entries;
  int total = 0;
  if (!ReadRankEntries(data, length, &entries, &total)) return false;
  ClearAndReset(0);
  if (m_pList) m_pList->DeleteAllItems();
  m_entries = std::move(entries);
  m_nTotal = total;
  // The page becomes current only when its reply has parsed. Until then m_nCurrentPage names the
  // page still on screen.
  m_nCurrentPage = m_nRequestedPage;
  m_nPageCount = 0;
  // An empty ranking is a valid reply: the list stays cleared and no page bar is built.
  if (m_entries.empty()) return true;
  EnsureList();
  const int width = PanelRowWidth(this);
  for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
    CRankRow* row = new (std::nothrow)
        CRankRow(m_pFrame, m_pFont, this, i + m_nRequestedPage * PAGE_SIZE + 1, m_entries[i], 0, width);
    if (!row) break;
    row->m_pData = reinterpret_cast<void*>(static_cast<intptr_t>(i));
    AddRow(row);
  }
  // Rounds up, so with a page size of 20 a total of 45 gives 3 pages. A total that fits one page
  // leaves the count at 0.
  if (m_nTotal > PAGE_SIZE) m_nPageCount = (m_nTotal + PAGE_SIZE - 1) / PAGE_SIZE;
  if (m_pList) {
    m_pList->SetPageCount(m_nPageCount);
    if (m_nPageCount > 1) m_pList->BuildPageBar(m_nCurrentPage, 0);
    m_pList->UpdateLayout();
  }
  return true;
}

void CRankContentPanel::RequestRank(int allowCache) {
  CPortalChannel* ch = CatalogEnv().channel;
  // Without a ranking panel, or with one that has sent no query, there are no texts to ask with.
  if (!ch || !m_pRankPanel || m_pRankPanel->RankTimeText().empty()) return;
  ch->GetSpecifiedRank(this, m_pRankPanel->CatalogIdText().c_str(), m_pRankPanel->RankTypeText().c_str(),
                       m_pRankPanel->RankTimeText().c_str(), m_nRequestedPage * PAGE_SIZE + 1, PAGE_SIZE,
                       allowCache, 1, 1);
}

void CRankContentPanel::OnPageJump(int page) {
  if (page < 0) return;
  // Only the request is noted here; ShowReply makes the page current, and a failure sets this
  // back.
  m_nRequestedPage = page;
  RequestRank(1);
}

int CRankContentPanel::OnPageChanged(CListCtrl*, int page) {
  OnPageJump(page);
  return 1;
}

void CRankContentPanel::OpenContent(int index) { AskContent(this, m_entries, index); }

int CRankContentPanel::OnItemActivated(CListCtrl*, int, CListItem* item) {
  int index = RowIndex(item);
  if (index < 0) return 0;
  OpenContent(index);
  return EResult_Handled;
}

void CRankContentPanel::OnItemPart(void* data, intptr_t, int part) {
  // Only the text part opens an entry; these rows are created without the more button.
  if (part == EItemPart_Text) OpenContent(static_cast<int>(reinterpret_cast<intptr_t>(data)));
}

void CRankContentPanel::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length,
                                         int requestType, const char16_t* file) {
  // Replies with result code 0 go on to OnPortalReply; errors and other events fall through to the
  // rollback.
  if (event == EPortal_Reply && channel && channel->GetResultCode() == 0) {
    OnPortalReply(channel, data, length, requestType, file);
    return;
  }
  // A page that was refused or failed: the bar shows the page still on screen.
  if (requestType == RT_GET_SPECIFIED_RANK) {
    m_nRequestedPage = m_nCurrentPage;
    if (m_pList && m_nPageCount > 1) {
      m_pList->BuildPageBar(m_nCurrentPage, 0);
      m_pList->UpdateLayout();
    }
  }
}

void CRankContentPanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                      const char16_t* file) {
  if (requestType == RT_GET_SPECIFIED_RANK) {
    // A reply that does not parse also gives up the requested page, so a later refresh asks for
    // the page on screen.
    if (!ShowReply(data, length)) m_nRequestedPage = m_nCurrentPage;
  } else if (requestType == RT_GET_CONTENT_INFO && data && length > 0) {
    tagReplyPageArgs args{data, length, file};
    ShowKeepingHistory(m_pFrame, EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
  }
}

void CRankContentPage::OnCreate() {
  CTitledPage::OnCreate();
  if (m_pFrame && (GetWidth() <= 0 || GetHeight() <= 0)) {
    SetPosition(0, 0);
    SetSize(m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight());
  }
  SetPanel(new (std::nothrow) CRankContentPanel());
  PlaceInnerView();
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"刷新", -1);
}

void CRankContentPage::OnShow(intptr_t argument) {
  auto* request = reinterpret_cast<const tagRankPageRequest*>(argument);
  if (request && Panel()) {
    // The panel is set and the title composed before the base class handles the showing, so both
    // are ready when the rows are built.
    Panel()->SetRankPanel(request->panel);
    const std::u16string title = ComposeRankTitle(request->panel);
    if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(title.c_str(), 0);
  }
  CContentPage::OnShow(argument);
}

int CRankContentPage::OnRightSoftKey(CWidget*, const tagCommandEvent&) {
  // Reloads the page last requested, bypassing the cache.
  if (Panel()) Panel()->RequestRank(0);
  return EResult_Handled;
}

CContainerWidget* CreateRankContentPage(CAppFrame* frame, CRootView* rootView, int) {
  CRankContentPage* page = new (std::nothrow) CRankContentPage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"RankContent", 0);
  return page;
}
