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
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

const int kFileSize = 600;
const int kIdBytes = 300;

std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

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
  size_t idChars = std::min<size_t>(id.size(), kIdBytes / 2 - 1);
  for (size_t i = 0; i < idChars; ++i) {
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

int ReadChannelTabFile(const std::u16string& path, std::u16string* id, std::u16string* title) {
  id->clear();
  title->clear();
  std::vector<uint8_t> bytes;
  if (!portal_support::ReadFileBytes(path, &bytes) || bytes.empty()) return 0;
  if (bytes.size() > static_cast<size_t>(kFileSize)) bytes.resize(kFileSize);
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

CChannelPage::CChannelPage(CPageManager* manager, int kind)
    : CPageBase(manager), m_nKind(kind >= 1 && kind <= 4 ? kind : 1), m_pView(nullptr), m_pChannel(nullptr),
      m_bExtraTab(0), m_nSelected(0), m_nTabScroll(0), m_strip{0, 0, 0, 0}, m_navi{0, 0, 0, 0}, m_pTabFont(nullptr),
      m_pTabSel(nullptr), m_apNavi{}, m_nPressedTab(-1), m_nPressedNavi(-1), m_bPenOnView(0) {
  SetPlaceholderOff(1);
}

CChannelPage::~CChannelPage() {
  if (m_pView) {
    RemoveChild(m_pView);
    delete m_pView;
  }
  ReleaseCachedFont(m_pTabFont);
}

CContainerWidget* CreateChannelPage(CAppFrame* frame, CRootView* rootView, int kind) {
  CChannelPage* page = new (std::nothrow) CChannelPage(rootView, kind);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}

void CChannelPage::LoadSkin(CAppFrame* frame) {
  CreateFromSkin(frame, u"ChannelPage", 0);
  // The channel fills the screen whatever the section says.
  if (frame) {
    SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
    SetPosition(0, 0);
  }
  int w = frame ? frame->GetScreenWidth() : m_nWidth, h = frame ? frame->GetScreenHeight() : m_nHeight;
  m_strip = tagUiRect{0, 0, w, UiMetrics().m_nLen30};
  m_navi = tagUiRect{0, h - UiMetrics().m_nLen40, w, h};
  CSkinBase* skin = frame ? frame->GetSkin() : nullptr;
  if (skin && skin->SelectSection(u"ChannelPage") && skin->SelectElement(u"TitleTab")) {
    int x = 0, y = 0, cx = w, cy = m_strip.bottom;
    skin->GetInt(u"x", &x);
    skin->GetInt(u"y", &y);
    skin->GetInt(u"cx", &cx);
    skin->GetInt(u"cy", &cy);
    m_strip = tagUiRect{x, y, x + cx, y + cy};
  }
  if (skin && skin->SelectSection(u"CommonCtrls") && skin->SelectElement(u"NaviTab")) {
    int x = 0, y = m_navi.top, cx = w, cy = m_navi.bottom - m_navi.top;
    skin->GetInt(u"x", &x);
    skin->GetInt(u"y", &y);
    skin->GetInt(u"cx", &cx);
    skin->GetInt(u"cy", &cy);
    m_navi = tagUiRect{x, y, x + cx, y + cy};
  }
  if (frame) {
    m_pTabSel = frame->LoadImage(u"\\realNew\\TopTabSel.png");
    static const char16_t* const kNavi[5] = {u"\\Control\\BottomTapSel1.png", u"\\Control\\BottomTapSel2.png",
                                             u"\\Control\\BottomTapSel3.png", u"\\Control\\BottomTapSel4.png",
                                             u"\\Control\\BottomTapSelMore.png"};
    for (int i = 0; i < 5; ++i) m_apNavi[i] = frame->LoadImage(kNavi[i]);
  }
  m_pTabFont = GetCachedFont(BlockMetrics().fontB, 0, 0, nullptr);
  LayoutTabs();
  m_pView = CreateBlockContentView(frame, m_pPageManager, m_nKind, EViewMode_Channel);
  if (m_pView) {
    m_pView->SetSize(m_nWidth, std::max(1, m_navi.top - m_strip.bottom));
    m_pView->SetPosition(0, m_strip.bottom);
    m_pView->SetOwner(this);
    m_pView->CreateList();
    AddChild(m_pView, 0, 25, 25, 1, 0);
  }
}

void CChannelPage::OnCreate() {
  CPageBase::OnCreate();
  m_tabs.clear();
  m_pChannel = nullptr;
  const tagAuthenticateResult* login = CatalogEnv().loginInfo;
  std::u16string channelId(1, static_cast<char16_t>(u'0' + m_nKind));
  if (login) {
    for (int i = 0; i < login->catalogList.channels.GetCount(); ++i) {
      auto* c = static_cast<tagChannelInfo*>(login->catalogList.channels.GetAt(i));
      if (c && c->channelID && Str(c->channelID) == channelId) {
        m_pChannel = c;
        break;
      }
    }
  }
  int value = 1;
  if (m_nKind != EChannel_Zone) AddTab(u"首页", channelId, value++);
  if (m_pChannel) {
    for (int i = 0; i < m_pChannel->catalogs.GetCount(); ++i) {
      auto* cat = static_cast<tagCatalogInfo*>(m_pChannel->catalogs.GetAt(i));
      if (cat) AddTab(Str(cat->catalogName), Str(cat->catalogID), value++);
    }
  }
  if (m_nKind != EChannel_Zone) RestoreExtraTab(0);
  LayoutTabs();
}

void CChannelPage::AddTab(const std::u16string& title, const std::u16string& key, int value) {
  m_tabs.push_back(tagChannelTab{title, key, value});
}

int CChannelPage::FindTabByValue(int value) const {
  for (size_t i = 0; i < m_tabs.size(); ++i)
    if (m_tabs[i].value == value) return static_cast<int>(i);
  return -1;
}

void CChannelPage::InsertExtraTab(const std::u16string& title, const std::u16string& id) {
  if (m_bExtraTab && m_tabs.size() > 2) {
    m_tabs[2].title = title;
    m_tabs[2].key = id;
  } else {
    size_t at = std::min<size_t>(2, m_tabs.size());
    for (size_t i = at; i < m_tabs.size(); ++i) ++m_tabs[i].value;
    m_tabs.insert(m_tabs.begin() + static_cast<long>(at), tagChannelTab{title, id, 3});
  }
  m_bExtraTab = 1;
  LayoutTabs();
}

void CChannelPage::SaveExtraTab(const std::u16string& id, const std::u16string& title) {
  if (m_tabs.size() > 2 && m_bExtraTab && m_tabs[2].title == title && m_tabs[2].key == id) return;
  std::u16string folder = CatalogDataFolder();
  if (!folder.empty()) WriteChannelTabFile(folder + u"\\" + ChannelTabFileName(m_nKind), id, title);
}

int CChannelPage::RestoreExtraTab(int askOnReturn) {
  if (m_nKind == EChannel_Zone) return 0;
  std::u16string folder = CatalogDataFolder();
  std::u16string id, title;
  if (folder.empty() || !ReadChannelTabFile(folder + u"\\" + ChannelTabFileName(m_nKind), &id, &title)) return 0;
  if (m_bExtraTab && m_tabs.size() > 2 && m_tabs[2].title == title && m_tabs[2].key == id) return 0;
  int existed = m_bExtraTab;
  int previous = m_nSelected;
  InsertExtraTab(title, id);
  if (existed) {
    SelectIndex(previous);
    if (askOnReturn && previous == 2 && m_pView) {
      m_pView->SetTitle(title.c_str());
      m_pView->RequestCatalog(id.c_str(), 0, 1, 0, 1);
    }
  } else {
    SelectIndex(previous >= 2 ? previous + 1 : previous);
  }
  return 1;
}

void CChannelPage::SelectIndex(int index) {
  if (m_tabs.empty()) {
    m_nSelected = 0;
    return;
  }
  m_nSelected = std::max(0, std::min(index, static_cast<int>(m_tabs.size()) - 1));
  // Scroll the strip so that the selected tab is visible.
  if (m_tabX.size() == m_tabs.size() + 1) {
    int stripW = m_strip.right - m_strip.left;
    int left = m_tabX[m_nSelected], right = m_tabX[m_nSelected + 1];
    if (left - m_nTabScroll < 0) m_nTabScroll = left;
    if (right - m_nTabScroll > stripW) m_nTabScroll = right - stripW;
  }
}

void CChannelPage::LayoutTabs() {
  m_tabX.clear();
  int x = 0;
  int pad = 2 * BlockMetrics().gap + 2;
  for (const auto& t : m_tabs) {
    m_tabX.push_back(x);
    int w = UiTextWidth(m_pTabFont, t.title.c_str()) + 2 * pad;
    if (m_pTabSel) w = std::max(w, m_pTabSel->Width());
    x += w;
  }
  m_tabX.push_back(x);
  int maxScroll = std::max(0, x - (m_strip.right - m_strip.left));
  m_nTabScroll = std::min(m_nTabScroll, maxScroll);
}

int CChannelPage::TabRect(int index, tagUiRect* rect) const {
  if (index < 0 || index >= static_cast<int>(m_tabs.size()) || m_tabX.size() != m_tabs.size() + 1 || !rect) return 0;
  int l = m_strip.left + m_tabX[index] - m_nTabScroll, r = m_strip.left + m_tabX[index + 1] - m_nTabScroll;
  if (r <= m_strip.left || l >= m_strip.right) return 0;
  *rect = tagUiRect{std::max(l, m_strip.left), m_strip.top, std::min(r, m_strip.right), m_strip.bottom};
  return 1;
}

int CChannelPage::NaviRect(int index, tagUiRect* rect) const {
  if (index < 0 || index > 4 || !rect || m_navi.right <= m_navi.left) return 0;
  int slot = (m_navi.right - m_navi.left) / 5;
  *rect = tagUiRect{m_navi.left + index * slot, m_navi.top, m_navi.left + (index + 1) * slot, m_navi.bottom};
  return 1;
}

const char16_t* CChannelPage::GetSelectedTab(int index) {
  int i = index < 0 ? m_nSelected : index;
  if (i < 0 || i >= static_cast<int>(m_tabs.size())) return nullptr;
  return m_tabs[i].title.c_str();
}

void CChannelPage::OnTabChosen(int value) {
  int i = FindTabByValue(value);
  if (i < 0 || m_tabs[i].key.empty() || !m_pView) return;
  const tagChannelTab tab = m_tabs[i];
  m_pView->SetTitle(tab.title.c_str());
  if (tab.title == u"分类") {
    m_pView->RequestCatalog(tab.key.c_str(), 1, 1, 0, 1);
  } else {
    int deleteStale = (m_nKind == EChannel_Books && m_nSelected == 0) ? 0 : 1;
    m_pView->RequestCatalog(tab.key.c_str(), 0, 1, 0, deleteStale);
  }
}

void CChannelPage::ReloadCurrentTab() {
  if (!m_pView || m_nSelected < 0 || m_nSelected >= static_cast<int>(m_tabs.size())) return;
  const tagChannelTab tab = m_tabs[m_nSelected];
  if (tab.key.empty()) return;
  int deleteStale = (m_nKind == EChannel_Books && m_nSelected == 0) ? 0 : 1;
  m_pView->RequestCatalog(tab.key.c_str(), tab.title == u"分类" ? 1 : 0, 0, 1, deleteStale);
}

void CChannelPage::DeselectSearch() {
  if (m_pView) m_pView->DeselectSearchBlock();
}

void CChannelPage::OnCatalogChosen(const char16_t* name, const char16_t* id, int selectTab, int refresh) {
  if (refresh) {
    ReloadCurrentTab();
    return;
  }
  if (!name || !id || !*name || !*id || m_tabs.empty()) return;
  std::u16string n = name, i = id;
  if (m_nKind == EChannel_Zone) {
    tagChannelPageArgs args{};
    args.catalogName = n.c_str();
    args.catalogId = i.c_str();
    args.extraTab = i == u"1" ? 0 : 1;
    if (m_pPageManager) m_pPageManager->ShowPage(EPage_BookChannel, -1, reinterpret_cast<intptr_t>(&args), 0);
    return;
  }
  if (selectTab) {
    if (m_tabs.size() < 2) return;
    SelectIndex(1);
    const tagChannelTab tab = m_tabs[1];
    if (m_pView) {
      m_pView->SetTitle(tab.title.c_str());
      m_pView->RequestCatalog(tab.key.c_str(), 1, 1, 0, 1);
    }
    return;
  }
  SaveExtraTab(i, n);
  InsertExtraTab(n, i);
  SelectIndex(2);
  if (m_pView) {
    m_pView->SetTitle(n.c_str());
    m_pView->RequestCatalog(i.c_str(), 0, 1, 0, 1);
  }
}

void CChannelPage::OnPageShow(intptr_t argument, CContainerWidget*) {
  SelectIndex(0);
  m_nTabScroll = 0;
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
        if ((!type.empty() && Str(cat->catalogType) == type) || (type.empty() && !name.empty() && Str(cat->catalogName) == name)) {
          SelectIndex(k);
          break;
        }
      }
    }
  }
  if (m_pView) m_pView->SetVisible(1);
  if (!m_tabs.empty()) OnTabChosen(m_tabs[m_nSelected].value);
}

void CChannelPage::OnPageHide() {
  if (m_pView) m_pView->OnPageHide();
}

void CChannelPage::OnPageReturn(CContainerWidget* closedPage, intptr_t argument) {
  LayoutTabs();
  RestoreExtraTab(1);
  if (m_pView) m_pView->OnPageReturn(closedPage, argument);
}

void CChannelPage::OnDraw() {
  COrvoGfxEngine* e = m_pEngine;
  if (!e) return;
  e->DrawFillRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, 0xF7F9FC);
  CPageBase::OnDraw();
  // The tab strip.
  e->DrawFillRect(m_strip.left, m_strip.top, m_strip.right, m_strip.bottom, GetPaletteColor(11));
  e->DrawFillRect(m_strip.left, m_strip.bottom - 2, m_strip.right, m_strip.bottom, 0x3D7BD8);
  for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
    tagUiRect rc;
    if (!TabRect(i, &rc)) continue;
    bool sel = i == m_nSelected;
    if (sel) {
      if (m_pTabSel && m_pTabSel->Width() >= rc.right - rc.left)
        DrawImageFitted(e, m_pTabSel, rc.left, rc.top + (rc.bottom - rc.top - m_pTabSel->Height()), rc.right - rc.left,
                        m_pTabSel->Height());
      else
        e->DrawFillRect(rc.left, rc.top + 2, rc.right, rc.bottom, 0x3D7BD8);
    }
    const std::u16string& t = m_tabs[i].title;
    int tw = UiTextWidth(m_pTabFont, t.c_str());
    UiDrawString(e, rc.left + (rc.right - rc.left - tw) / 2, rc.top + (rc.bottom - rc.top - UiFontHeight(m_pTabFont)) / 2,
                 GetPaletteColor(sel ? 36 : 44), m_pTabFont, t.c_str());
  }
  // The bottom strip: books, comics, magazines, the bookshelf and more.
  e->DrawFillRect(m_navi.left, m_navi.top, m_navi.right, m_navi.bottom, GetPaletteColor(162));
  int current = m_nKind == EChannel_Comics ? 1 : m_nKind == EChannel_Magazines ? 2 : m_nKind == EChannel_Books ? 0 : -1;
  for (int i = 0; i < 5; ++i) {
    tagUiRect rc;
    if (!NaviRect(i, &rc)) continue;
    if (i == current) e->DrawFillRect(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1, 0x3D7BD8);
    COrvoImage* img = m_apNavi[i];
    if (img && img->Width() > 0)
      e->DrawTransImage(rc.left + (rc.right - rc.left - img->Width()) / 2, rc.top + (rc.bottom - rc.top - img->Height()) / 2,
                        img, 0);
  }
}

int CChannelPage::OnKey(int, int) { return 0; }

int CChannelPage::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible) return 0;
  tagUiPoint p{x, y};
  if (action == EPenAction_Down) m_bPenOnView = 0;
  if (!m_bPenOnView && PointInRect(0, p, m_strip)) {
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
      tagUiRect rc;
      if (!TabRect(i, &rc) || !PointInRect(0, p, rc)) continue;
      if (action == EPenAction_Down) m_nPressedTab = i;
      if (action == EPenAction_Up && m_nPressedTab == i) {
        m_nPressedTab = -1;
        DeselectSearch();
        SelectIndex(i);
        OnTabChosen(m_tabs[i].value);
      }
      return EResult_Handled;
    }
    return EResult_Handled;
  }
  if (!m_bPenOnView && PointInRect(0, p, m_navi)) {
    for (int i = 0; i < 5; ++i) {
      tagUiRect rc;
      if (!NaviRect(i, &rc) || !PointInRect(0, p, rc)) continue;
      if (action == EPenAction_Down) m_nPressedNavi = i;
      if (action == EPenAction_Up && m_nPressedNavi == i) {
        m_nPressedNavi = -1;
        static const int kPages[4] = {EPage_BookChannel, EPage_ComicChannel, EPage_MagazineChannel, EPage_BookShelf};
        int current = m_nKind == EChannel_Books ? 0 : m_nKind == EChannel_Comics ? 1 : m_nKind == EChannel_Magazines ? 2 : -1;
        if (i < 4 && i != current && m_pPageManager) m_pPageManager->ShowPage(kPages[i], -1, 0, 0);
      }
      return EResult_Handled;
    }
    return EResult_Handled;
  }
  if (action == EPenAction_Down) m_bPenOnView = 1;
  int r = m_pView ? m_pView->OnPenEvent(action, x, y) : 0;
  if (action == EPenAction_Up) m_bPenOnView = 0;
  return r;
}
