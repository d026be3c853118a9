// The channel pages (books, comics, magazines, zone): a strip of catalogue tabs from the sign-on
// answer's catalogue list, one block content view showing the selected tab's catalogue, the bottom
// navigation strip, and the remembered extra tab kept in a small file per channel.
#pragma once
#include <string>
#include <vector>

#include "pages/catalog/blocks/block_content_view.h"
#include "ui/framework/page_base.h"

class COrvoFont;
class COrvoImage;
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

class CChannelPage : public CPageBase, public IBlockViewOwner {
 public:
  CChannelPage(CPageManager* manager, int kind);
  ~CChannelPage() override;

  void LoadSkin(CAppFrame* frame) override;
  void OnCreate() override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPenEvent(int action, int x, int y) override;

  void OnPageShow(intptr_t argument, CContainerWidget* page) override;
  void OnPageHide() override;
  void OnPageReturn(CContainerWidget* closedPage, intptr_t argument) override;

  void OnTabChosen(int value);
  void ReloadCurrentTab();
  void DeselectSearch();

  // IBlockViewOwner
  void OnCatalogChosen(const char16_t* name, const char16_t* id, int selectTab, int refresh) override;
  const char16_t* GetSelectedTab(int index) override;

  int GetKind() const { return m_nKind; }
  CBlockContentView* GetView() const { return m_pView; }
  const std::vector<tagChannelTab>& GetTabs() const { return m_tabs; }
  int GetSelectedIndex() const { return m_nSelected; }
  int HasExtraTab() const { return m_bExtraTab; }
  void SelectIndex(int index);
  // The tab strip's rectangle of tab i (screen coordinates, after its scrolling); 0 when hidden.
  int TabRect(int index, tagUiRect* rect) const;
  // The bottom strip's button i (0-4).
  int NaviRect(int index, tagUiRect* rect) const;

 private:
  void AddTab(const std::u16string& title, const std::u16string& key, int value);
  void InsertExtraTab(const std::u16string& title, const std::u16string& id);
  int RestoreExtraTab(int askOnReturn);
  void SaveExtraTab(const std::u16string& id, const std::u16string& title);
  int FindTabByValue(int value) const;
  void LayoutTabs();

  int m_nKind;
  CBlockContentView* m_pView;
  tagChannelInfo* m_pChannel;
  int m_bExtraTab;
  std::vector<tagChannelTab> m_tabs;
  int m_nSelected;
  int m_nTabScroll;
  std::vector<int> m_tabX;  // left edges in strip coordinates, one past the last
  tagUiRect m_strip;
  tagUiRect m_navi;
  COrvoFont* m_pTabFont;
  COrvoImage* m_pTabSel;
  COrvoImage* m_apNavi[5];
  int m_nPressedTab;
  int m_nPressedNavi;
  int m_bPenOnView;
};

CContainerWidget* CreateChannelPage(CAppFrame* frame, CRootView* rootView, int kind);
