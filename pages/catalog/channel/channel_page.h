// The channel pages (books, comics, magazines, zone): a tabbed page whose sliding title strip holds the
// catalogue tabs from the sign-on answer's catalogue list, one block content view showing the selected
// tab's catalogue, the bottom navigation bar with the main menu, and the remembered extra tab kept in
// a small file per channel.
#pragma once
#include <string>
#include <vector>

#include "pages/catalog/blocks/block_content_view.h"
#include "ui/framework/tabbed_page.h"

class CRootView;
struct tagChannelInfo;

enum TChannelKind { EChannel_Books = 1, EChannel_Comics = 2, EChannel_Magazines = 3, EChannel_Zone = 4 };

// One tab of the title strip: its title, key (the catalogue id) and value.
struct tagChannelTab {
  std::u16string title;
  std::u16string key;
  int value;
};

// The tab item file of a channel: the catalogue id and its title cut to two characters.
std::u16string ChannelTabFileName(int kind);
int WriteChannelTabFile(const std::u16string& path, const std::u16string& id, const std::u16string& title);
int ReadChannelTabFile(const std::u16string& path, std::u16string* id, std::u16string* title);

class CChannelPage : public CTabbedPage, public IBlockViewOwner {
 public:
  CChannelPage(CPageManager* manager, int kind);
  ~CChannelPage() override;

  void LoadSkin(CAppFrame* frame) override;
  void OnCreate() override;
  int OnKey(int key, int action) override;

  // The tabbed page's show, hide and return, and the title strip's tab switch.
  void OnShow(intptr_t argument) override;
  void OnHide(intptr_t value) override;
  void OnReturn(CContainerWidget* closedPage, intptr_t argument) override;
  int OnMenuCommand(CWidget* sender, int first, int second, int userFlag) override;
  // The navigation bar's commands; a zone entry of the main menu opens the zone channel on its tab.
  int OnNaviCommand(CWidget* sender, const tagCommandEvent& event) override;
  // Every tab shows the one block content view.
  CPageBase* GetTabPage(int key) override;

  void OnTabChosen(int value);
  void ReloadCurrentTab();
  void DeselectSearch();

  // IBlockViewOwner
  void OnCatalogChosen(const char16_t* name, const char16_t* id, int selectTab, int refresh) override;
  const char16_t* GetSelectedTab(int index) override;

  int GetKind() const { return m_nKind; }
  CBlockContentView* GetView() const { return m_pView; }
  const std::vector<tagChannelTab>& GetTabs() const { return m_channelTabs; }
  int GetSelectedIndex() const { return m_nSelected; }
  int HasExtraTab() const { return m_bExtraTab; }
  void SelectIndex(int index);
  // The title strip's tab i where it lies now (after its sliding); 0 when it is not wholly shown.
  int TabRect(int index, tagUiRect* rect) const;
  // The bottom navigation bar's button i (0-4).
  int NaviRect(int index, tagUiRect* rect) const;

 private:
  void AddChannelTab(const std::u16string& title, const std::u16string& key, int value);
  void InsertExtraTab(const std::u16string& title, const std::u16string& id);
  int RestoreExtraTab(int askOnReturn);
  void SaveExtraTab(const std::u16string& id, const std::u16string& title);
  int FindTabByValue(int value) const;
  // Puts the channel's tabs into the title strip and the tab records again (after an insertion).
  void RebuildStrip();
  void PlaceViewInTabArea();

  int m_nKind;
  CBlockContentView* m_pView;  // owned through the tab record with key 1
  tagChannelInfo* m_pChannel;
  int m_bExtraTab;
  std::vector<tagChannelTab> m_channelTabs;
  int m_nSelected;
};

CContainerWidget* CreateChannelPage(CAppFrame* frame, CRootView* rootView, int kind);
