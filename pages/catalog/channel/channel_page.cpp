// The channel pages: catalogue tabs from the sign-on answer, the extra tab and its file, the block
// content view of the selected tab, and the bottom strip leading to the other main screens.
#include "pages/catalog/channel/channel_page.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "pages/catalog/blocks/block_widgets.h"
#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "portal/catalog_replies.h"
#include "platform/pal.h"
#include "portal/portal_support.h"
#include "portal/signon_replies.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Runs a channel page as a strip of tabs over one shared content view. OnCreate builds
// m_channelTabs from the sign-on answer, RebuildStrip mirrors that list into the tab records and
// the title bar, and choosing a tab makes the view request the tab's catalogue. m_nSelected is an
// index into the list, while commands carry a tab's value, which FindTabByValue translates. One
// remembered extra tab sits at index 2 and is kept in a small file per channel kind. Selecting
// only marks a tab; the request is a separate step.
const int kFileSize = 600;
// The id fills bytes 0 to 299 of the record and the title starts at byte 300.
const int kIdBytes = 300;

std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

// Kinds other than comics and magazines get the first name. The zone kind would too, but
// RestoreExtraTab returns before asking for it.
std::u16string ChannelTabFileName(int kind) {
  if (kind == EChannel_Comics) return u"catalogtabitem3.txt";
  if (kind == EChannel_Magazines) return u"catalogtabitem5.txt";
  return u"catalogtabitem1.txt";
}

int WriteChannelTabFile(const std::u16string& path, const std::u16string& id, const std::u16string& title) {
  // Every byte of the record is written from cleared memory: the id is cut so that its terminator
  // fits its 300 bytes, the title keeps two characters.
  uint8_t bytes[kFileSize];
  std::memset(bytes, 0, sizeof bytes);
  // 300 / 2 - 1 allows 149 characters, so bytes 298 and 299 stay zero as the terminator.
  size_t idChars = std::min<size_t>(id.size(), kIdBytes / 2 - 1);
  for (size_t i = 0; i < idChars; ++i) {
    // Characters are stored low byte first: "5" becomes 0x35 0x00. ReadChannelTabFile puts them
    // together in the same order.
    bytes[2 * i] = static_cast<uint8_t>(id[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(id[i] >> 8);
  }
  size_t titleChars = std::min<size_t>(title.size(), 2);
  for (size_t i = 0; i < titleChars; ++i) {
    bytes[kIdBytes + 2 * i] = static_cast<uint8_t>(title[i] & 0xFF);
    bytes[kIdBytes + 2 * i + 1] = static_cast<uint8_t>(title[i] >> 8);
  }
  return PalWriteFile(path.c_str(), bytes, static_cast<int>(sizeof bytes), 0, 0, 0) ? 1 : 0;
}

// Returns 1 only when both id and title were found. On 0 the outputs may be partly filled, so
// callers must check the result. A shorter file is accepted as far as it goes, and bytes beyond
// 600 are ignored.
int ReadChannelTabFile(const std::u16string& path, std::u16string* id, std::u16string* title) {
  id->clear();
  title->clear();
  std::vector<uint8_t> bytes;
  if (!portal_support::ReadFileBytes(path, &bytes) || bytes.empty()) return 0;
  if (bytes.size() > static_cast<size_t>(kFileSize)) bytes.resize(kFileSize);
  // Reads bytes i and i + 1, which is why both loops test i + 1 against the size.
  auto at = [&](size_t i) { return static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)); };
  for (size_t i = 0; i + 1 < std::min<size_t>(bytes.size(), kIdBytes); i += 2) {
    char16_t c = at(i);
    if (!c) break;
    id->push_back(c);
  }
  for (size_t i = kIdBytes; i + 1 < bytes.size() && title->size() < 2; i += 2) {
    char16_t c = at(i);
    if (!c) break;
    title->push_back(c);
  }
  return !id->empty() && !title->empty();
}

// A kind outside 1 to 4 becomes 1, so later code can turn the kind into a single digit.
CChannelPage::CChannelPage(CPageManager* manager, int kind)
    : CTabbedPage(manager), m_nKind(kind >= 1 && kind <= 4 ? kind : 1), m_pView(nullptr), m_pChannel(nullptr),
      m_bExtraTab(0), m_nSelected(0) {
  SetPlaceholderOff(1);
}

// The view belongs to its tab record; the tabbed page's destructor deletes it.
CChannelPage::~CChannelPage() = default;

CContainerWidget* CreateChannelPage(CAppFrame* frame, CRootView* rootView, int kind) {
  CChannelPage* page = new (std::nothrow) CChannelPage(rootView, kind);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}

void CChannelPage::LoadSkin(CAppFrame* frame) {
  // The section's creation runs OnCreate: the title strip, the navigation bar and the tabs.
  CreateFromSkin(frame, u"ChannelPage", 0);
  // Without a title bar after the skin step, OnCreate is called directly. It clears the tab list
  // first, so a repeated run does not double the tabs.
  if (!m_pTitleBar) OnCreate();
  FitScreen(frame);
  // The view is made after the tabs, so m_pView is still null while OnCreate first runs; content
  // is requested only from OnShow on.
  m_pView = CreateBlockContentView(frame, m_pPageManager, m_nKind, EViewMode_Channel);
  if (m_pView) {
    AttachTabPage(m_pView, 1);
    m_pView->SetOwner(this);
    m_pView->CreateList();
  }
}

void CChannelPage::OnCreate() {
  CNaviPage::OnCreate();
  m_channelTabs.clear();
  m_pChannel = nullptr;
  const tagAuthenticateResult* login = CatalogEnv().loginInfo;
  // The channel id is the kind as one digit: kind 3 looks for the channel with id "3".
  std::u16string channelId(1, static_cast<char16_t>(u'0' + m_nKind));
  if (login) {
    for (int i = 0; i < login->catalogList.channels.GetCount(); ++i) {
      auto* c = static_cast<tagChannelInfo*>(login->catalogList.channels.GetAt(i));
      if (c && c->channelID && Str(c->channelID) == channelId) {
        // m_pChannel points into the sign-on answer and is not owned, so it is valid only as long
        // as that answer.
        m_pChannel = c;
        break;
      }
    }
  }
  int value = 1;
  // Channels other than the zone start with a home tab whose key is the channel id itself. It
  // takes value 1 and the catalogues follow from 2; on the zone page the catalogues start at 1.
  if (m_nKind != EChannel_Zone) AddChannelTab(u"首页", channelId, value++);
  if (m_pChannel) {
    for (int i = 0; i < m_pChannel->catalogs.GetCount(); ++i) {
      auto* cat = static_cast<tagCatalogInfo*>(m_pChannel->catalogs.GetAt(i));
      if (cat) AddChannelTab(Str(cat->catalogName), Str(cat->catalogID), value++);
    }
  }
  RebuildStrip();
  // Comes after RebuildStrip because it inserts into the finished list. The 0 asks for no content.
  if (m_nKind != EChannel_Zone) RestoreExtraTab(0);
}

void CChannelPage::AddChannelTab(const std::u16string& title, const std::u16string& key, int value) {
  m_channelTabs.push_back(tagChannelTab{title, key, value});
}

// Makes the records and the title bar match m_channelTabs, and must run after each change of that
// list. The record holding the view survives, since deleting it would lose the view's place.
void CChannelPage::RebuildStrip() {
  // Tab records other than the view's are plain title holders: they are made again from the tabs.
  for (int i = m_tabs.m_nCount - 1; i >= 0; --i) {
    tagTabRecord* r = GetTabRecord(i);
    if (r && r->page) continue;
    m_tabs.RemoveAt(i);
    delete r;
  }
  if (m_pTitleBar) m_pTitleBar->RemoveAllItems();
  for (const auto& t : m_channelTabs) {
    tagTabRecord* existing = nullptr;
    for (int i = 0; i < m_tabs.m_nCount; ++i)
      if (GetTabRecord(i) && GetTabRecord(i)->key == t.value) existing = GetTabRecord(i);
    if (existing) {
      existing->title.Free();
      existing->title.Assign(t.title.c_str(), -1);
      if (m_pTitleBar) static_cast<CTopTabBar*>(m_pTitleBar)->AddItem(t.title.c_str(), nullptr, t.value, 0, nullptr, nullptr);
    } else {
      AddTab(t.title.c_str(), t.value, nullptr);
    }
  }
  if (m_pTitleBar) {
    m_pTitleBar->Layout(0, 1);
    // The items were removed and added again, so the selected one has to be marked anew.
    if (!m_channelTabs.empty()) m_pTitleBar->Select(m_nSelected);
  }
}

int CChannelPage::FindTabByValue(int value) const {
  for (size_t i = 0; i < m_channelTabs.size(); ++i)
    if (m_channelTabs[i].value == value) return static_cast<int>(i);
  return -1;
}

// Puts the extra tab at index 2, or overwrites it there if it exists. The selection index is not
// adjusted, so callers call SelectIndex afterwards.
void CChannelPage::InsertExtraTab(const std::u16string& title, const std::u16string& id) {
  if (m_bExtraTab && m_channelTabs.size() > 2) {
    m_channelTabs[2].title = title;
    m_channelTabs[2].key = id;
  } else {
    size_t at = std::min<size_t>(2, m_channelTabs.size());
    // Tabs from index 2 on move up one value to free 3 for the new tab. Values 1, 2, 3, 4 become
    // 1, 2, 4, 5, and with the insertion 1, 2, 3, 4, 5, so FindTabByValue stays unambiguous.
    for (size_t i = at; i < m_channelTabs.size(); ++i) ++m_channelTabs[i].value;
    m_channelTabs.insert(m_channelTabs.begin() + static_cast<long>(at), tagChannelTab{title, id, 3});
  }
  m_bExtraTab = 1;
  RebuildStrip();
}

void CChannelPage::SaveExtraTab(const std::u16string& id, const std::u16string& title) {
  // Nothing is written when the strip already shows this very tab.
  if (m_channelTabs.size() > 2 && m_bExtraTab && m_channelTabs[2].title == title && m_channelTabs[2].key == id) return;
  std::u16string folder = CatalogDataFolder();
  if (!folder.empty()) WriteChannelTabFile(folder + u"\\" + ChannelTabFileName(m_nKind), id, title);
}

// Returns 1 only if the strip changed. An unreadable file, or one that matches the present extra
// tab, leaves everything alone.
int CChannelPage::RestoreExtraTab(int askOnReturn) {
  if (m_nKind == EChannel_Zone) return 0;
  std::u16string folder = CatalogDataFolder();
  std::u16string id, title;
  if (folder.empty() || !ReadChannelTabFile(folder + u"\\" + ChannelTabFileName(m_nKind), &id, &title)) return 0;
  if (m_bExtraTab && m_channelTabs.size() > 2 && m_channelTabs[2].title == title && m_channelTabs[2].key == id)
    return 0;
  // Both values are taken before InsertExtraTab, which sets m_bExtraTab.
  int existed = m_bExtraTab;
  int previous = m_nSelected;
  InsertExtraTab(title, id);
  if (existed) {
    SelectIndex(previous);
    // Only when the replaced tab is the one on screen does the view need its new catalogue.
    if (askOnReturn && previous == 2 && m_pView) {
      m_pView->SetTitle(title.c_str());
      m_pView->RequestCatalog(id.c_str(), 0, 1, 0, 1);
    }
  } else {
    // A newly inserted tab pushes later ones right: a selection at 2 moves to 3, one at 1 stays.
    SelectIndex(previous >= 2 ? previous + 1 : previous);
  }
  return 1;
}

// Clamps the index to the list and marks the tab, without asking for content.
void CChannelPage::SelectIndex(int index) {
  if (m_channelTabs.empty()) {
    m_nSelected = 0;
    return;
  }
  m_nSelected = std::max(0, std::min(index, static_cast<int>(m_channelTabs.size()) - 1));
  if (m_pTitleBar) m_pTitleBar->Select(m_nSelected);
}

// Reports a tab only if it lies wholly between the half-step margins. With a bar from 0 to 240 and
// a half step of 20, a tab from 200 to 230 passes 220 and gives 0, leaving rect untouched.
int CChannelPage::TabRect(int index, tagUiRect* rect) const {
  if (!rect || !m_pTitleBar) return 0;
  tagTabItem* it = m_pTitleBar->GetItem(index);
  if (!it) return 0;
  auto* strip = static_cast<CLeftTabBar*>(m_pTitleBar);
  int left = m_pTitleBar->GetLeft() + strip->GetHalfStep(), right = m_pTitleBar->GetLeft() + m_pTitleBar->GetWidth() - strip->GetHalfStep();
  if (it->left < left || it->right > right) return 0;
  *rect = tagUiRect{it->left, it->top, it->right, it->bottom};
  return 1;
}

int CChannelPage::NaviRect(int index, tagUiRect* rect) const {
  if (!rect || !m_pNaviTabBar || index < 0 || index > 4) return 0;
  tagTabItem* it = m_pNaviTabBar->GetItem(index);
  if (!it) return 0;
  *rect = tagUiRect{it->left, it->top, it->right, it->bottom};
  return 1;
}

// All tabs share one view, so the index does not matter.
CPageBase* CChannelPage::GetTabPage(int) { return m_pView; }

// A negative index means the selected tab. The pointer belongs to the tab list and is valid only
// until that list changes.
const char16_t* CChannelPage::GetSelectedTab(int index) {
  int i = index < 0 ? m_nSelected : index;
  if (i < 0 || i >= static_cast<int>(m_channelTabs.size())) return nullptr;
  return m_channelTabs[i].title.c_str();
}

void CChannelPage::OnTabChosen(int value) {
  int i = FindTabByValue(value);
  if (i < 0 || m_channelTabs[i].key.empty() || !m_pView) return;
  // Works on a copy, so title and key stay valid should the tab list change during the calls
  // below.
  const tagChannelTab tab = m_channelTabs[i];
  m_pView->SetTitle(tab.title.c_str());
  if (tab.title == u"分类") {
    m_pView->RequestCatalog(tab.key.c_str(), 1, 1, 0, 1);
  } else {
    // Only the first tab of the book channel passes 0. This reads m_nSelected, so the selection
    // must be set before OnTabChosen is called.
    int deleteStale = (m_nKind == EChannel_Books && m_nSelected == 0) ? 0 : 1;
    m_pView->RequestCatalog(tab.key.c_str(), 0, 1, 0, deleteStale);
  }
}

int CChannelPage::OnMenuCommand(CWidget*, int, int second, int) {
  // A tab of the title strip was chosen: the view shows that tab's catalogue.
  int i = FindTabByValue(second);
  if (i < 0) return EResult_Handled;
  DeselectSearch();
  m_nSelected = i;
  OnTabChosen(second);
  return EResult_Handled;
}

int CChannelPage::OnNaviCommand(CWidget* sender, const tagCommandEvent& event) {
  // Cutting to signed 16 bits makes 0xFFFF read as -1.
  int first = static_cast<int16_t>(event.first), second = static_cast<int16_t>(event.second);
  if (first == EPage_ZoneChannel && first != second && event.value) {
    // The main menu hands its entry record; the zone page reads a channel record, so the entry's
    // catalogue name is passed on in one.
    auto* entry = reinterpret_cast<const tagMenuEntryParam*>(event.value);
    // The record only points at this string, so it has to live until ShowPage returns.
    std::u16string name = entry->pName ? entry->pName : u"";
    tagChannelPageArgs args{};
    args.reserved0 = 4;
    args.catalogName = name.empty() ? nullptr : name.c_str();
    if (m_pPageManager) m_pPageManager->ShowPage(EPage_ZoneChannel, -1, reinterpret_cast<intptr_t>(&args), 0);
    return EResult_Handled;
  }
  return CTabbedPage::OnNaviCommand(sender, event);
}

// Asks again for the selected tab. Unlike OnTabChosen it leaves the view's title alone and passes
// 0 and 1 as the third and fourth arguments instead of 1 and 0.
void CChannelPage::ReloadCurrentTab() {
  if (!m_pView || m_nSelected < 0 || m_nSelected >= static_cast<int>(m_channelTabs.size())) return;
  const tagChannelTab tab = m_channelTabs[m_nSelected];
  if (tab.key.empty()) return;
  int deleteStale = (m_nKind == EChannel_Books && m_nSelected == 0) ? 0 : 1;
  m_pView->RequestCatalog(tab.key.c_str(), tab.title == u"分类" ? 1 : 0, 0, 1, deleteStale);
}

void CChannelPage::DeselectSearch() {
  if (m_pView) m_pView->DeselectSearchBlock();
}

// A refresh ignores the name and id. Otherwise the zone page opens the book channel page,
// selectTab goes to the tab at index 1, and the remaining case turns the catalogue into the extra
// tab.
void CChannelPage::OnCatalogChosen(const char16_t* name, const char16_t* id, int selectTab, int refresh) {
  if (refresh) {
    ReloadCurrentTab();
    return;
  }
  if (!name || !id || !*name || !*id) return;
  std::u16string n = name, i = id;
  if (m_nKind == EChannel_Zone) {
    tagChannelPageArgs args{};
    args.catalogName = n.c_str();
    args.catalogId = i.c_str();
    // Id "1" is the book channel's own id, the key of its home tab, so it does not become an extra
    // tab.
    args.extraTab = i == u"1" ? 0 : 1;
    // Nothing of this page is touched after the page manager was asked.
    if (m_pPageManager) m_pPageManager->ShowPage(EPage_BookChannel, -1, reinterpret_cast<intptr_t>(&args), 0);
    return;
  }
  if (m_channelTabs.empty()) return;
  if (selectTab) {
    if (m_channelTabs.size() < 2) return;
    SelectIndex(1);
    const tagChannelTab tab = m_channelTabs[1];
    if (m_pView) {
      m_pView->SetTitle(tab.title.c_str());
      m_pView->RequestCatalog(tab.key.c_str(), 1, 1, 0, 1);
    }
    return;
  }
  // Saving must come before inserting: afterwards the strip would already hold this tab and
  // SaveExtraTab would skip the write.
  SaveExtraTab(i, n);
  InsertExtraTab(n, i);
  SelectIndex(2);
  if (m_pView) {
    m_pView->SetTitle(n.c_str());
    m_pView->RequestCatalog(i.c_str(), 0, 1, 0, 1);
  }
}

void CChannelPage::PlaceViewInTabArea() {
  for (int i = 0; i < m_tabs.m_nCount; ++i)
    if (GetTabRecord(i) && GetTabRecord(i)->page == m_pView) PlaceTabPage(GetTabRecord(i));
}

void CChannelPage::OnShow(intptr_t argument) {
  // The navigation bar marks this channel (or docks the zone section); the strip starts at tab 0.
  CTabbedPage::OnShow(argument);
  // The selection is settled first and content is requested once, at the end, for whichever tab
  // was picked below.
  SelectIndex(0);
  auto* args = reinterpret_cast<const tagChannelPageArgs*>(argument);
  if (args) {
    std::u16string name = Str(args->catalogName), id = Str(args->catalogId);
    if (m_nKind != EChannel_Zone && !name.empty() && !id.empty()) {
      if (args->extraTab) {
        SaveExtraTab(id, name);
        InsertExtraTab(name, id);
        SelectIndex(2);
      } else if (m_pChannel) {
        for (int k = 0; k < m_pChannel->catalogs.GetCount(); ++k) {
          auto* cat = static_cast<tagCatalogInfo*>(m_pChannel->catalogs.GetAt(k));
          if (cat && Str(cat->catalogName) == name && Str(cat->catalogID) == id) {
            // The home tab shifts catalogues by one, and the extra tab at index 2 shifts those
            // after the first by one more. Catalogue k = 0 is at 1; k = 1 is at 2, or at 3 with an
            // extra tab.
            SelectIndex(k + 1 + ((m_bExtraTab && k > 0) ? 1 : 0));
            break;
          }
        }
      }
    } else if (m_nKind == EChannel_Zone && m_pChannel) {
      std::u16string type = Str(args->catalogType);
      for (int k = 0; k < m_pChannel->catalogs.GetCount(); ++k) {
        auto* cat = static_cast<tagCatalogInfo*>(m_pChannel->catalogs.GetAt(k));
        if (!cat) continue;
        // A given type decides alone; the name is compared only when the type is empty. The zone
        // has no home tab, so k is the tab index.
        if ((!type.empty() && Str(cat->catalogType) == type) ||
            (type.empty() && !name.empty() && Str(cat->catalogName) == name)) {
          SelectIndex(k);
          break;
        }
      }
    }
  }
  PlaceViewInTabArea();
  ShowTabPage(m_pView, 0, -1);
  if (!m_channelTabs.empty()) OnTabChosen(m_channelTabs[m_nSelected].value);
}

void CChannelPage::OnHide(intptr_t value) { CTabbedPage::OnHide(value); }

void CChannelPage::OnReturn(CContainerWidget* closedPage, intptr_t argument) {
  PlaceViewInTabArea();
  CTabbedPage::OnReturn(closedPage, argument);
  // The tab file may have been rewritten while another page was in front. The 1 lets the view
  // reload if the extra tab is selected and has changed.
  RestoreExtraTab(1);
}

int CChannelPage::OnKey(int, int) { return 0; }
