// The search page (page 9): a keyword field with "搜索" under the title bar, the count bar
// "N项符合搜索条件" and one panel of results. It searches the whole site through the portal (ten results
// a page) or the finished downloads on the device, and shows the portal's hot searches when it is
// opened with them. Every result row marks the keyword in its title, author and three-line abstract.
// The page is always opened with a tagSearchPageArgs (pages/catalog/catalog_records.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pages/catalog/search/keyword_marking.h"
#include "ui/controls/list_panel.h"
#include "ui/framework/tab_container.h"

class CAppFrame;
class CInputField;
class CPushButton;
class CRootView;
class COrvoImage;
class CDownloadTaskList;
class CSearchResultPanel;
class CSearchPage;
struct tagDownloadTask;

enum TSearchMode { ESearchMode_Local = 0, ESearchMode_Site = 1, ESearchMode_HotList = 6 };
enum TSearchField { ESearchField_Name = 0, ESearchField_Any = 6 };

// The lengths of the search page by screen size.
struct tagSearchMetrics {
  int space1, editExtra, space3, rowBase, rowPad, space8, space9, margin, fontSize, rowBody, lineWidth;
};
tagSearchMetrics SearchMetrics();

// The portal search of one page: contentType and catalogue id from the page's content type text
// ("2"/"3" search that type inside that catalogue, another text searches books in it, none all types).
struct tagSiteQuery {
  std::u16string contentType;
  std::u16string catalogId;  // empty: none
  int start = 1;
  int count = 10;
};
tagSiteQuery MakeSiteQuery(const std::u16string& typeText, int pageIndex);
// Pages of a portal result list: none (0) up to ten results, else (total + 9) / 10.
int SearchPageCount(int total);

class CSearchResultRow : public CListItem {
 public:
  CSearchResultRow(CAppFrame* frame, COrvoFont* font, CSearchResultPanel* owner, const tagDownloadTask* record);
  ~CSearchResultRow() override;

  // Lays the record out and marks the keyword.
  void SetContent(const std::u16string& keyword);

  int Draw(int x, int y, COrvoGfxEngine* engine, int width) override { return DrawRow(0, x, y, engine, width); }
  int DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) override { return DrawRow(1, x, y, engine, width); }
  CListItem* Clone() override { return nullptr; }
  int GetHeight() override;
  int IsSelectable() override { return 1; }
  int OnKey(int, int) override { return 0; }
  void SetSelected(int flag, int redraw) override;
  int OnPen(int action, int x, int y) override;

  const std::vector<tagKeywordRun>& TitleRuns() const { return m_title; }
  const std::vector<tagKeywordRun>& AuthorRuns() const { return m_author; }
  const std::vector<tagKeywordRun>& LineRuns(int i) const { return m_lines[i]; }
  const tagAbstractLines& Lines() const { return m_abstract; }
  int FocusState() const { return m_nFocus; }

 private:
  CAppFrame* m_pFrame;
  COrvoFont* m_pFont;
  CSearchResultPanel* m_pOwner;
  const tagDownloadTask* m_pRecord;
  COrvoImage* m_pSelected;
  COrvoImage* m_pLine;
  int m_nBandHeight, m_nTextOffset, m_nFocus, m_nAuthorLeft, m_nAuthorRight;
  std::u16string m_titleText, m_authorText;
  tagAbstractLines m_abstract;
  std::vector<tagKeywordRun> m_title, m_author, m_lines[3];

  int DrawRow(int selected, int x, int y, COrvoGfxEngine* engine, int width);
  int DrawRuns(COrvoGfxEngine* engine, const std::vector<tagKeywordRun>& runs, int x, int y, uint32_t plain,
               uint32_t matched);
};

struct tagHotSearchItem {
  std::u16string text;
  int left = 0, top = 0, right = 0, bottom = 0;
  std::u16string contentId;
};

class CHotSearchGroupRow : public CListItem {
 public:
  CHotSearchGroupRow(CAppFrame* frame, COrvoFont* font, CSearchResultPanel* owner, int group, const char16_t* header);

  void AddItem(const char16_t* text, const char16_t* contentId);
  void Layout(int width);
  int Draw(int x, int y, COrvoGfxEngine* engine, int width) override { return DrawRow(0, x, y, engine, width); }
  int DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) override { return DrawRow(1, x, y, engine, width); }
  CListItem* Clone() override { return nullptr; }
  int GetHeight() override { return m_nHeight; }
  int IsSelectable() override { return m_items.empty() ? 0 : 1; }
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;

  const std::vector<tagHotSearchItem>& Items() const { return m_items; }
  int Group() const { return m_nGroup; }
  const std::u16string& Header() const { return m_header; }

 private:
  CAppFrame* m_pFrame;
  COrvoFont* m_pFont;
  CSearchResultPanel* m_pOwner;
  int m_nGroup, m_nChosen, m_nHeight;
  std::u16string m_header;
  std::vector<tagHotSearchItem> m_items;
  COrvoImage* m_pHeaderImage;
  COrvoImage* m_pSelected;

  int DrawRow(int selected, int x, int y, COrvoGfxEngine* engine, int width);
  int HitItem(int x, int y) const;
};

class CSearchResultPanel : public CListPanel {
 public:
  CSearchResultPanel();
  ~CSearchResultPanel() override;

  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnItemActivated(CListCtrl*, int, CListItem*) override { return 0; }
  int OnPageChanged(CListCtrl* list, int page) override;

  void SetPage(CSearchPage* page) { m_pPage = page; }
  void SetMode(int mode) { m_nMode = mode; }
  int Mode() const { return m_nMode; }
  void SetFieldType(int type) { m_nFieldType = type; }
  void SetTypeText(const char16_t* text);
  const std::u16string& TypeText() const { return m_typeText; }
  void SetKeyword(const std::u16string& keyword) { m_keyword = keyword; }
  const std::u16string& Keyword() const { return m_keyword; }
  void SetLocalList(CDownloadTaskList* list) { m_pLocalList = list; }
  int Total() const { return m_nTotal; }
  int ShownCount() const { return m_nShown; }
  int PageShown() const { return m_nPageShown; }
  int PageRequested() const { return m_nPageRequested; }
  void SetPageRequested(int page) { m_nPageRequested = page; }
  COrvoFont* RowFont() const { return m_pRowFont; }

  void SearchSite(const std::u16string& keyword, int pageIndex);
  void SearchLocal(const std::u16string& keyword);
  void ClearResults();
  int LoadSearchResults(const void* data, int length);
  int LoadHotSearch(const void* data, int length);
  void OnHotItem(const tagHotSearchItem& item, int group);
  void OpenContentInfo(const char16_t* contentId);
  void OpenAuthorInfo(const tagDownloadTask* record);
  void OpenLocalResult(const tagDownloadTask* record);

 private:
  CSearchPage* m_pPage;
  COrvoFont* m_pRowFont;
  int m_nFieldType, m_nMode, m_nTotal, m_nShown, m_nPageShown, m_nPageRequested;
  std::u16string m_keyword, m_typeText;
  CDownloadTaskList* m_pLocalList;
  std::vector<tagDownloadTask*> m_results;  // owned

  void AddResultRows();
  void ResetListTop();
};

class CSearchPage : public CPanelContentPage {
 public:
  explicit CSearchPage(CPageManager* manager);
  ~CSearchPage() override;

  void OnCreate() override;
  void OnDraw() override;
  void OnShow(intptr_t argument) override;
  void OnHide(intptr_t value) override;
  void PlaceInnerView() override;
  int OnKey(int, int) override { return 0; }

  // IWidgetListener: the search button.
  int OnEditConfirm(CWidget* sender) override;

  // Starts a search with the keyword (empty: the panel's) in the panel's mode.
  void SearchLocalBooks(const std::u16string& keyword);
  // Places the panel below the count bar (after a result reply).
  void LayoutBelowCountBar();
  void ShowKeyword(const std::u16string& keyword);

  CSearchResultPanel* Panel() const { return static_cast<CSearchResultPanel*>(m_pPanel); }
  CInputField* Field() const { return m_pField; }
  CPushButton* Button() const { return m_pButton; }
  int CountBarShown() const;
  std::u16string CountBarText() const;

 private:
  CInputField* m_pField;   // owned
  CPushButton* m_pButton;  // owned
  std::u16string m_keywordBuffer;
  int m_bCountBarRoom;

  void PlacePanel(int belowCountBar);
};

CContainerWidget* CreateSearchPage(CAppFrame* frame, CRootView* rootView, int kind);
