// The fee page (page 29): what can be bought to get at a content item that the portal answered with
// result code 2016 (an order is needed). It lists the offers, sends the order the user picked and
// confirmed, tells the outcome, then fetches the content it was opened for: a book chapter opens for
// reading, a comic chapter in the comic viewer, anything else becomes a download on the bookshelf.
//
// How a page opens it (the reading pages, the comic viewer, the detail page, the content fetcher):
//   1. On a 2016 answer whose body is the offer (a GetContentProductInfoRsp), call
//      OpenFeeProcess(pages, body, length, EFeeReply_Product). A result of 1 means no order is needed:
//      go on as if the content had come.
//   2. Otherwise fill a tagFeeRequest (the strings are copied; the caller keeps its own), show page 29
//      with it (pages->ShowPage(EPage_FeeProcess, -1, &request, 0)) and then call SetOrderRequester
//      with the id of the page that asked (-1 for none; EPage_Comic for the comic viewer itself).
//   ShowFeeProcessFor does the three steps at once.
// The issue list of a serial (a getFascicleList answer) opens the page the same way with
// EFeeReply_Issues; it always leads to the page.
#pragma once
#include <cstdint>
#include <string>

#include "portal/order_replies.h"
#include "ui/controls/order_option.h"
#include "portal/portal_app.h"
#include "pages/reading/content_fetcher.h"
#include "ui/controls/list_panel.h"
#include "ui/framework/tab_container.h"

class CAppFrame;
class CListCtrl;
class CPageManager;
class CRootView;
class COrvoImage;

enum TFeeReply { EFeeReply_Product = 0, EFeeReply_Issues = 2 };
enum TOrderMode { EOrder_Package = 2, EOrder_Product = 3, EOrder_Idle = 255 };

// The opening record of page 29. Read once when the page is shown; the page keeps copies.
struct tagFeeRequest {
  int contentKind;                // TContentKind
  const char16_t* chapterId;      // the chapter asked for, or null
  const char16_t* contentId;
  const char16_t* contentName;
  const char16_t* chapterName;
  const char16_t* chapterFile;    // passed on to the reading page
  const char16_t* catalogId;      // kept when present
  int chargeMode;                 // chooses the order operation
  const char16_t* packageName;
  int packageType;
  int noAutoOpen;                 // an ordered chapter is not opened for reading
  int chapterOnly;                // one comic chapter
  const char16_t* authorName;
  const char16_t* authorId;
  const char16_t* coverUrl;
  const char16_t* description;
};

// A chapter that came with its order (or after it), to be read.
struct tagOrderedChapter {
  const char16_t* file;           // the chapter reply (a GetChapterInfo2Rsp) on the device
  const char16_t* contentId;
  const char16_t* contentName;
  const char16_t* chapterId;
  const char16_t* chapterFile;
};

// A comic chapter that came after its order (a GetChapterInfoRsp with content).
struct tagOrderedComicChapter {
  const char16_t* contentId;
  const char16_t* content;        // the chapter's content text of the reply
  const char16_t* chapterId;
  const char16_t* file;
  const char16_t* contentName;
  const char16_t* chapterName;
  int afterOrder;                 // 1: the viewer takes GetOrderCatalogId and GetOrderProductId
  const void* reply;              // the whole reply, for the viewer to read its chapter record
  int replyLength;
  int startPage;                  // 1-based page to open at (0: the first)
};

// The readers that the fee page hands content to. Installed by the reading pages and the comic
// viewer; while one is missing, the content is not opened and the user is told "不支持的操作".
struct tagFeeHooks {
  void (*pfnOpenOrderedChapter)(CAppFrame* frame, const tagOrderedChapter& chapter) = nullptr;
  // fromComicPage: the comic viewer itself asked (page 24 is to replace its content instead of opening
  // again); goBack: go back one page first.
  void (*pfnOpenComicChapter)(CAppFrame* frame, const tagOrderedComicChapter& chapter, int fromComicPage,
                              int goBack) = nullptr;
};
tagFeeHooks& FeeHooks();

// What a download started by the fee page carries (the content request of the opener).
struct tagFeeContent {
  const char16_t* coverUrl;
  const char16_t* contentName;
  const char16_t* authorName;
  const char16_t* authorId;
  const char16_t* contentId;
  const char16_t* description;
  const char16_t* chapterId;
  const char16_t* chapterName;
};

// Makes page 29 when there is none and loads the reply into it. EFeeReply_Product: 1 when no order
// is needed (ordered already, or charge mode 0), else 0 (options prepared, or the reply unreadable).
// EFeeReply_Issues: the issue list; 0.
int OpenFeeProcess(CPageManager* pages, const void* data, int length, int type);
// OpenFeeProcess, then page 29 with the request and the requester. 0: no order is needed (go on as
// if the content had come); 1: the page is shown; -1: the offer could not be read ("无法订购" shown).
int ShowFeeProcessFor(CPageManager* pages, const void* offer, int length, const tagFeeRequest& request,
                      int requesterPageId);
// The catalogue and product ids of the order in progress; null when empty or without the page.
const char16_t* GetOrderCatalogId();
const char16_t* GetOrderProductId();
// The page that asked for the order (-1 none); returned.
int SetOrderRequester(int pageId);
// Hands a reply to the content: a comic chapter (kind 2, chapter only) to the comic viewer, else a
// downloadContent answer to the bookshelf as a new download. 1 when handled.
// startPage: the page a comic chapter opens at (1-based; 0 the first).
int StartContentDownload(CPageManager* pages, const void* data, int length, const tagFeeContent& content, int kind,
                         int chapterOnly, const char16_t* file, int requesterPageId, int afterOrder, int goBack,
                         int startPage = 0);

class CFeeProcessView : public CListPanel, public IPortalDialogListener {
 public:
  CFeeProcessView();
  ~CFeeProcessView() override;
  static CFeeProcessView* Instance() { return s_pInstance; }

  void LoadResources();
  int LoadReply(int type, const void* data, int length);
  void TakeRequest(const tagFeeRequest* request);
  void CloseOptions(int goBack);
  void OnPageReturned();
  void Forget();  // the page is hidden: a question still open no longer orders

  // The rows.
  void OnOptionChosen(int index);
  void OnIssuePageJump(int page);
  void SendOrder();
  void OnDialogResult(int result) override;

  // CListPanel
  void OnListShownWith(intptr_t, intptr_t) override {}
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;
  int OnPageChanged(CListCtrl* list, int page) override;
  int OnPenDown(int x, int y) override;
  int OnPenUp(int x, int y) override;

  // State, for the page and for tests.
  int HasProductList() const { return m_bProductList; }
  int HasIssueList() const { return m_bIssueList; }
  int IsChapterWaiting() const { return m_bChapterWaiting; }
  int OpensAtOnce() const { return m_bOpenAtOnce; }
  int OrderSucceeded() const { return m_bOrderSucceeded; }
  int OrderMode() const { return m_nOrderMode; }
  int IssueTotal() const { return m_nIssueTotal; }
  int IssuePage() const { return m_nIssuePage; }
  int RequesterPageId() const { return m_nRequesterPageId; }
  int ChargeMode() const { return m_nChargeMode; }
  const std::u16string& ChapterId() const { return m_chapterId; }
  const std::u16string& StoredChapter() const { return m_storedChapter; }
  const std::u16string& CatalogId() const { return m_catalogId; }
  const std::u16string& ProductId() const { return m_productId; }
  void SetRequester(int pageId) { m_nRequesterPageId = pageId; }
  // The data folder's "\temp.dat", where a chapter waits.
  static std::u16string WaitingChapterPath();

 private:
  static CFeeProcessView* s_pInstance;

  int m_nRequesterPageId, m_nOrderMode, m_nChosenIndex;
  int m_bProductList, m_bIssueList, m_bWaitingRow;
  tagContentProductInfo m_product;
  tagFascicleList m_issues;
  int m_nIssuePage, m_nRequestedIssuePage, m_nIssueTotal;
  int m_nContentKind, m_nChargeMode, m_nPackageType;
  // Copies of the request: the opener's record may be gone long before the order's answer.
  std::u16string m_chapterId, m_contentId, m_catalogId, m_productId, m_packageName, m_contentName, m_chapterName,
      m_authorName, m_authorId, m_coverUrl, m_description, m_chapterFile;
  int m_bNoAutoOpen, m_bChapterOnly, m_bOpenAtOnce, m_bChapterWaiting;
  std::u16string m_storedChapter;
  int m_bDeleteStoredChapter, m_bOrderSucceeded;
  int m_bAwaitingConfirm;
  COrvoFont* m_pRowFont;
  COrvoImage* m_pButtonImage;
  COrvoImage* m_pButtonFocusImage;
  int m_nPenDownX, m_nPenDownY;

  void Rebuild();
  tagOrderOption* ChosenOption();
  void AskPackage(int index);
  void RequestDownload();
  void OpenOrderedChapter(const std::u16string& file);
  void ForgetStoredChapter();
  void OnChapterOrder(const void* data, int length, const char16_t* file);
  void OnFollowUpChapter(const void* data, int length, const char16_t* file);
  void OnDownloadReply(int requestType, const void* data, int length, const char16_t* file);
  CPageManager* Pages() const;
};

class CFeeProcessPage : public CPanelContentPage {
 public:
  explicit CFeeProcessPage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  void OnShow(intptr_t argument) override;
  void OnHide(intptr_t value) override;
  void OnReturn(CContainerWidget* closedPage, intptr_t argument) override;
  int OnLeftSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  int OnKey(int, int) override { return 0; }
  CFeeProcessView* View() const { return static_cast<CFeeProcessView*>(m_pPanel); }
};

CContainerWidget* CreateFeeProcessPage(CAppFrame* frame, CRootView* rootView, int kind);
