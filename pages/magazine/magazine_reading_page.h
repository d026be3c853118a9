// The magazine reading page (page 0): the reading title bar, the page bar and, between and under them,
// the magazine reading view, which drives the viewer module, keeps the page bar current, sends the
// reading menu's commands to the portal and saves where the reader left off. A magazine opened online
// (no local file) is asked for with downloadContent and fetched into the private staging folder first.
#pragma once
#include <cstdint>
#include <string>

#include "pages/magazine/magazine_viewer.h"
#include "portal/portal_channel.h"
#include "pages/reading/title_tab_page.h"
#include "ui/controls/message_box.h"

class CRecommendBox;
class CRootView;
struct tagChapterInfo;
struct tagRecommendEntry;
class CWaitingAnimation;

// What the page is shown with.
struct tagMagazineOpenRecord {
  const char16_t* contentId;
  const char16_t* contentName;
  // A magazine file on the device, or null: the file is asked for with downloadContent.
  const char16_t* location;
  int startPage;  // 1-based; 0 for the first page
  int ordered;    // non-zero when the issue was bought just now: the view takes the order's ids
};

class CMagazineReadingPage;

class CMagazineReadingView : public CWidget,
                             public ITitleTabInnerView,
                             public IMagazineHost,
                             public IPortalListener,
                             public IDialogListener {
 public:
  explicit CMagazineReadingView(CMagazineReadingPage* page);
  ~CMagazineReadingView() override;

  // ITitleTabInnerView
  CWidget* GetViewWidget() override { return this; }
  void CreateView(CAppFrame* frame, int x, int y, int width, int height) override;
  void OnViewShow(intptr_t argument) override;
  void OnViewHide() override;
  void OnViewReturn(CContainerWidget* closedPage, intptr_t argument) override;

  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;

  // IMagazineHost
  void RequestRepaint() override;
  void OnViewerError(int code) override;
  void OnViewerEvent(int code) override;

  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  void OnDialogResult(CWidget* dialog, int result) override;
  // The end menu's choices.
  int OnNotify(CWidget* sender, int a, int code, intptr_t value) override;

  // The page's commands.
  void OnMenuCommand(int command);
  void GoTo(int kind, int index);
  void UpdatePageBar();
  void ApplySettings();
  void SaveSystemBookmark();
  void CloseIssue();
  void ShowEndMenu();
  CRecommendBox* EndMenu() const { return m_pEndMenu; }
  // The issue chosen in the end menu: its downloaded copy opens here, else it is downloaded (a charged
  // issue of bought content is bought the same way first).
  void OpenRecommended(const tagRecommendEntry* entry);
  // Leaves the magazine: back to the page below, the module (and its sound) gone.
  void LeaveIssue();
  int IsFreeAccess() const { return m_bFreeAccess; }
  COrvoImage* OpeningImage() const { return m_pOpeningImage; }
  CWaitingAnimation* WaitingAnimation() const { return m_pWaiting; }
  const std::u16string& OrderProductId() const { return m_orderProductId; }
  // The issue's own information (the issues before and after it), or null.
  const tagChapterInfo* IssueInfo() const { return m_pChapterInfo; }

  tagMagazineModule* Module() const { return m_pModule; }
  CMagazineViewer* Viewer() const { return m_pModule ? m_pModule->viewer : nullptr; }
  int IsOpened() const { return m_bOpened; }
  int IsWaiting() const;
  int IsOpening() const { return m_bOpening; }
  CPortalChannel* Channel();
  // The local copy an online magazine is fetched into.
  static std::u16string StagedMagazinePath(const char16_t* contentId);

 private:
  void OpenLocation(const char16_t* location, int startPage);
  // Fetches the magazine file at the web address into the staging folder, then opens it.
  void FetchFile(const std::u16string& url);
  void DropIssueInfo();
  void ShowWaiting(int show);
  int HandlePopupPen(int action, int x, int y);

  CMagazineReadingPage* m_pPage;
  tagMagazineModule* m_pModule = nullptr;
  CPortalChannel* m_pChannel = nullptr;
  int m_bOpened = 0;
  std::u16string m_contentId, m_contentName, m_location;
  int m_nStartPage = 0;
  int m_nPendingDialog = 0;
  CWaitingAnimation* m_pWaiting = nullptr;
  CRecommendBox* m_pEndMenu = nullptr;
  int m_nDownX = 0, m_nDownY = 0;
  COrvoImage* m_pOpeningImage = nullptr;  // skin's
  int m_nOpeningCount = 0;
  int m_bOpening = 0;
  int m_bFetching = 0;
  tagChapterInfo* m_pChapterInfo = nullptr;
  std::u16string m_recommendedId;
  int m_bFreeAccess = 1;
  std::u16string m_orderCatalogId, m_orderProductId;
};

class CMagazineReadingPage : public CTitleTabViewPage {
 public:
  enum { CMD_COMMENT = 0, CMD_RECOMMEND = 1, CMD_FLOWERS = 2, CMD_COLLECT = 3, CMD_BOOKMARK = 5, CMD_SETTINGS = 7,
         CMD_SUMMARY = 8 };
  explicit CMagazineReadingPage(CPageManager* manager) : CTitleTabViewPage(manager) {}

  void LoadSkin(CAppFrame* frame) override;
  ITitleTabInnerView* MakeInnerView() override;
  void OnShow(intptr_t argument) override;
  int OnTitleCommand(int command) override;
  int OnPageBarCommand(const tagCommandEvent& event) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnKeyEvent(int key, int action, int extra) override;
  void OnDraw() override;
  // With clear set empties the title bar's menu; otherwise fills an empty one (signed on: bookmark,
  // favourite, flowers, recommend, comments, settings and summary; signed off: settings alone).
  void BuildReadingMenu(int clear);
  // Shows the bar for a count above 0. The same count and page as the bar's change nothing else and
  // give the bar back; otherwise the bar is rebuilt for them and the result is null.
  CPageNaviBar* UpdatePageBar(int count, int current, int hasPrevious, int hasNext, int hasFirst, int hasLast);

  CMagazineReadingView* View() const { return static_cast<CMagazineReadingView*>(m_pInnerView); }
};

CContainerWidget* CreateMagazineReadingPage(CAppFrame* frame, CRootView* rootView, int kind);
void RegisterMagazinePages();
// Shows the magazine reading page for a magazine of the catalogue (asked for online).
void ShowOnlineMagazine(CPageManager* manager, const char16_t* contentId, const char16_t* contentName);
