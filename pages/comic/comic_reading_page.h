// The comic reading page (page 24): the reading title bar, the page bar and the comic view between
// them. The view opens a local comic file or streams a remote one by byte ranges on the application's
// second channel, paints the engine's picture, turns pages on taps, drags and the page bar, plays
// pages automatically, keeps the system and user bookmarks, and at the end offers the neighbouring
// episodes.
#pragma once
#include <cstdint>
#include <string>

#include "pages/comic/comic_viewer.h"
#include "pages/comic/reading_open_record.h"
#include "portal/portal_channel.h"
#include "pages/reading/title_tab_page.h"
#include "ui/controls/choice_popup.h"
#include "ui/controls/message_box.h"
#include "ui/framework/widget.h"

class CComicEngineProxy;
class CComicPage;
class COrvoImage;
class IReaderServices;
class CRootView;
class CWaitingAnimation;
struct tagChapterInfo;

class CComicView : public CWidget,
                   public ITitleTabInnerView,
                   public IComicViewHost,
                   public IComicRangeChannel,
                   public IPortalListener,
                   public IDialogListener {
 public:
  // The widget's key handler stays callable beside the private page-turn one.
  using CWidget::OnKeyEvent;
  // What the open message box is about.
  enum { DIALOG_NONE = 0, DIALOG_FETCH = 2, DIALOG_DAMAGED_FILE = 3 };

  CComicView(CAppFrame* frame, CComicPage* page);
  ~CComicView() override;
  CComicView(const CComicView&) = delete;
  CComicView& operator=(const CComicView&) = delete;

  // ITitleTabInnerView
  CWidget* GetViewWidget() override { return this; }
  void CreateView(CAppFrame* frame, int x, int y, int width, int height) override;
  void OnViewShow(intptr_t argument) override;
  void OnViewHide() override;
  void OnViewReturn(CContainerWidget* closedPage, intptr_t argument) override;

  // CWidget
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;
  int OnPenEvent(int action, int x, int y) override;
  // The waiting animation, then the interval chooser or else the end menu, over everything.
  void PaintOverlays();
  int OnNotify(CWidget* sender, int a, int code, intptr_t value) override;

  // Opens the content of the record (null: nothing).
  void OnPageShow(const tagReadingOpenRecord* record);
  // The title bar's commands; always handled.
  int OnMenuCommand(int code);
  // Popups over the view take the pen first; 1 when the event is theirs.
  int HandlePopupPen(int action, int x, int y);
  void OnAppActivate(int a, int active);

  void FirstPage();
  void PreviousPage();
  void NextPage();
  void LastPage();
  void GoToPage(int index);
  void SetAutoPlay(int on, int seconds);
  void SaveSystemBookmark();
  int CloseContent();
  // Ends the reading: the system bookmark, then the content closes and the page manager goes back. An
  // engine error ends it through CloseWithEngineError, with the error's message and no bookmark.
  void CloseView();
  // The end menu: the neighbouring episodes, "结束阅读" and "重新阅读" (automatic play stops).
  void ShowEndMenu() override;
  void HideEndMenu();

  // IComicViewHost
  void RequestRepaint() override;
  void ShowFetchError(const char16_t* text) override;
  void StartEndTimer() override;
  void KillEndTimer() override;
  void CloseWithEngineError(int code) override;
  int IsSoundEnabled() override;
  int IsVibrationEnabled() override;

  // IComicRangeChannel
  int SendRange(const char16_t* url, const char16_t* headers) override;
  void Cancel() override;

  // IPortalListener
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  // IDialogListener
  void OnDialogResult(CWidget* dialog, int result) override;

  int IsContentShown() const { return m_bContentShown; }
  int IsWaiting() const { return m_stream.IsWaiting(); }
  int GetPendingDialog() const { return m_nPendingDialog; }
  int IsEndTimerRunning() const { return m_bEndTimer; }
  CComicEngineProxy* GetComicEngine() const { return m_pComic; }
  CRecommendBox* GetEndMenu() const { return m_pEndMenu; }
  CChoicePopup* GetChoicePopup() const { return m_pChoicePopup; }
  CComicStream& Stream() { return m_stream; }
  const std::u16string& ContentId() const { return m_contentId; }
  const std::u16string& ChapterId() const { return m_chapterId; }
  tagChapterInfo* ChapterInfo() const { return m_pChapterInfo; }
  // 0 while the content was opened as bought: a charged episode after it is bought with these ids.
  int IsFreeAccess() const { return m_bFreeAccess; }
  const std::u16string& OrderProductId() const { return m_orderProductId; }
  const std::u16string& OrderCatalogId() const { return m_orderCatalogId; }

 private:
  IReaderServices* m_pApp;
  CComicPage* m_pPage;
  CComicStream m_stream;
  CComicEngineProxy* m_pComic;
  int m_nPendingDialog;
  COrvoImage* m_pOpeningImage;
  std::u16string m_contentId, m_chapterId, m_contentName, m_chapterName;
  std::u16string m_recommendedChapterId;
  tagChapterInfo* m_pChapterInfo;
  int m_bFromRecommendation;
  int m_bContentShown;
  int m_nPenDownX, m_nPenDownY;
  int m_nMenuPenX, m_nMenuPenY;
  CChoicePopup* m_pChoicePopup;
  int m_bFreeAccess;
  std::u16string m_orderCatalogId, m_orderProductId;
  int m_bResupplyOnKey;
  int m_bActive;
  CWaitingAnimation* m_pWaitingAnimation;
  tagUiRect m_rcUpperZone, m_rcLowerZone;
  CRecommendBox* m_pEndMenu;
  int m_bEndTimer;

  CPortalChannel* FetchChannel() const;
  CPortalChannel* MainChannel() const;
  int IsCurrentPage() const;
  int OpenEngine(const char16_t* location, int startPage);
  void ComputeTapZones();
  int PaintEngine();
  void UpdatePageBarFromEngine();
  // A page turn as a released arrow key: EKey_Left or EKey_Up back, EKey_Right or EKey_Down forward.
  void OnKeyEvent(int keyCode);
  int IsAtEnd();
  void TellNoData();
  void OpenRecommended(const tagRecommendEntry* entry);
  void LeaveToPreviousPage();
  void ShowBox(const char16_t* title, const char16_t* text, const char16_t* left, const char16_t* right);
  void ShowTimed(const char16_t* text);
};

class CComicPage : public CTitleTabViewPage {
 public:
  explicit CComicPage(CPageManager* manager);
  ~CComicPage() override;

  void LoadSkin(CAppFrame* frame) override;
  ITitleTabInnerView* MakeInnerView() override;
  void OnShow(intptr_t argument) override;
  int OnTitleCommand(int command) override;
  int OnPageBarCommand(const tagCommandEvent& event) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnAppActivate(int a, int active) override;

  CComicView* GetComicView() const { return static_cast<CComicView*>(m_pInnerView); }
  // The page bar follows the engine: hidden without pages, buttons by the four flags.
  void UpdatePageBar(int count, int current, int first, int previous, int next, int last);
  // clear 1 empties the reading menu; otherwise the menu is filled once for the user's state.
  void BuildReadingMenu(int clear);
  int IsOpenedFrom(int pageId) const;
  // The play item reads "暂停" while pages turn by themselves, "播放" otherwise.
  void SetPlayCaption(int playing);
  void OnDraw() override;

 private:
  int m_nBarCount, m_nBarCurrent;
  int m_bPlaying = 0;
};

CContainerWidget* CreateComicPage(CAppFrame* frame, CRootView* rootView, int kind);
// The comic pages' entries in the page factory.
void RegisterComicPages();
