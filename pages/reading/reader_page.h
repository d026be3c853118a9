// The reader page: shows a downloaded package book through the reading view. It opens the book (the
// unpacked META-INF beside the file), finds the chapter and part that hold the reading position, moves
// across parts and chapters when the view asks, gives the layout the chapter's pictures from the
// package, saves the reading position in the local reading history, keeps the place when the font
// size changes, and removes a chapter's own unpacked folder when the reading leaves it.
#pragma once
#include <cstdint>
#include <string>

#include "portal/portal_channel.h"
#include "book/chapter_records.h"
#include "book/package_reader.h"
#include "reading_layout/reading_view.h"
#include "pages/reading/title_tab_page.h"
#include "ui/controls/message_box.h"

class CAppFrame;
class CLocalBookmarks;
class CInlineImageItem;
struct CPtrArray;

// What the book reading page is shown with.
struct tagReadingRequest {
  const char16_t* bookFile;   // the downloaded package file (device path)
  const char16_t* contentId;
  const char16_t* bookName;   // null: the package's title
  const char16_t* chapterId;  // null: the first chapter of the book
  int position;               // character offset in the chapter
  // Online reading (no downloaded book file, or forceOnline): a stored chapter reply to show, or null
  // (the chapter is fetched); whether previews of charged chapters may be used.
  const char16_t* chapterFile = nullptr;
  int allowPreview = 0;
  int forceOnline = 0;
};

// Shows the book reading page (46) for a chapter read online: with a stored chapter reply, or
// without one (the chapter is fetched from the portal). goBackFirst: the page manager first goes
// back one page. The plain entry for other pages that open an online chapter.
void OpenReadingFrame(const char16_t* chapterFile, const char16_t* contentId, const char16_t* bookName,
                      const char16_t* chapterId, int position, int forceOnline, int allowPreview, int goBackFirst);
// The same for the chapter catalogue: reads a chapter of an online book at a position.
void OpenOnlineChapter(const char16_t* contentId, const char16_t* bookName, const char16_t* chapterId, int position);

// The text shown when a chapter cannot be laid out.
extern const char16_t kChapterDataErrorText[];
extern const char16_t kBookmarkErrorText[];

// The page that hosts the reader page: its page bar and menu follow what is on screen.
class IReadingPageHost {
 public:
  virtual void UpdatePageBar(int count, int current, int hasPrevious, int hasNext, int hasPreviousChapter,
                             int hasNextChapter, const char16_t* extraCaption) = 0;
  virtual void RebuildMenu(int contentChargeMode, int packageBook) = 0;
  // Offers the leave prompt: 0 when it is shown, 1 when it may not be (the reading then closes).
  virtual int ShowLeavePrompt() = 0;

 protected:
  ~IReadingPageHost() = default;
};

class CChapterReaderPage : public IReadingNavigator,
                           public IChapterImageSource,
                           public ITitleTabInnerView,
                           public IPortalListener,
                           public IDialogListener {
 public:
  explicit CChapterReaderPage(CAppFrame* frame);
  ~CChapterReaderPage() override;
  CChapterReaderPage(const CChapterReaderPage&) = delete;
  CChapterReaderPage& operator=(const CChapterReaderPage&) = delete;

  // Makes the reading view over the rectangle at the font size of the settings' choice.
  void LoadSkin(int x, int y, int width, int height, int fontSizeChoice);
  // The history the positions go to (not owned; null: none).
  void SetHistory(CLocalBookmarks* history) { m_pHistory = history; }
  // Whether a swipe to the right may offer the leave prompt (user setting and signed on); when it may
  // not, the view leaves.
  void SetLeavePromptAllowed(int flag) { m_bLeavePromptAllowed = flag; }

  // Opens the book at the request's chapter and position: 1, or 0 with the error shown.
  int Open(const tagReadingRequest& request);
  // Moves to part n of the chapter on screen at offset o of that part: 1, or 0 when it failed.
  int MoveToPart(int part, int offset);
  int GoToPart(int part);
  // Opens another chapter of the book at its start (the chapter left loses its unpacked files).
  int OpenChapter(const char16_t* chapterId, int position);
  // The position as a character offset in the chapter, -1 when there is none.
  int CurrentPosition();
  // Adds the position to the history and, signed on, sends it to the portal as the system bookmark;
  // with updateCatalogue the chapter catalogue offers it to continue reading. 1 when the history took it.
  int SavePosition(int updateCatalogue = 0);
  // A new font size: the layout keeps the place.
  void ChangeFontSize(int choice);
  // Leaving the reading: saves the position and removes the unpacked files of the chapter on screen.
  void Leave();

  // IReadingNavigator
  int PreviousPart() override;
  int NextPart() override;
  void PreviousChapter() override;
  void NextChapter() override;
  int OfferLeavePrompt() override;
  IChapterImageSource* GetImageSource() override { return this; }

  // ITitleTabInnerView: the argument of a showing is a tagReadingRequest (null: none).
  CWidget* GetViewWidget() override { return m_pView; }
  void CreateView(CAppFrame* frame, int x, int y, int width, int height) override;
  void OnViewShow(intptr_t argument) override;
  void OnViewHide() override;
  void OnViewReturn(CContainerWidget* closedPage, intptr_t argument) override;

  void SetHost(IReadingPageHost* host) { m_pHost = host; }
  // Applies the font size choice of the settings.
  void SetFontChoiceSource(int (*choice)()) { m_pfnFontChoice = choice; }

  // IChapterImageSource
  void LoadItemImage(CInlineImageItem* item) override;

  // IPortalListener: the chapters, the menu commands' replies and the pictures.
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  // IDialogListener: an error whose dismissal closes the reading.
  void OnDialogResult(CWidget* dialog, int result) override;
  // The book reading page's menu commands (comment 0 ... summary 8, 30, 5000 leave, 5001 store).
  int OnMenuCommand(int command);
  // The page bar's recommendations button.
  void RequestRecommendations();

  // Online reading.
  int IsOnline() const { return m_bOnline; }
  const tagChapterContent& GetOnlineChapter() const { return m_chapter; }
  const char16_t* GetContentId() const;
  // Loads a chapter reply (the bytes of part `part`, or of the part that holds the start offset in
  // position mode) and shows it; 1 when shown.
  int LoadChapterData(int blocked, const void* bytes, int length, int part, int positionMode, int cancelPending,
                      const char16_t* file);
  void PrefetchNext(int cancelPending);
  // Pictures waiting for download, the next one's place.
  int GetImageQueueCount() const;
  CPortalChannel* GetImageChannel() const { return m_pImageChannel; }

  CReadingView* GetView() const { return m_pView; }
  CBookPackage* GetPackage() { return &m_package; }
  tagCatalogEntry* GetChapter() const { return m_pPackageChapter; }
  int GetPartIndex() const { return m_nPartIndex; }
  int IsLeavePromptShown() const { return m_bLeavePromptShown; }
  void SetLeavePromptShown(int flag) { m_bLeavePromptShown = flag; }
  const char16_t* GetBookName() const { return m_bookName.c_str(); }

 private:
  CAppFrame* m_pFrame;
  CReadingView* m_pView;
  CBookPackage m_package;
  CLocalBookmarks* m_pHistory;
  IReadingPageHost* m_pHost;
  int (*m_pfnFontChoice)();
  tagCatalogEntry* m_pPackageChapter;
  std::u16string m_bookName;
  int m_nPartIndex;
  int m_bLeavePromptAllowed;
  int m_bLeavePromptShown;

  // Online state.
  int m_bOnline;
  tagChapterContent m_chapter;
  std::u16string m_contentId;
  CPortalChannel* m_pChannel;
  int m_bPrefetchInChapter;
  int m_nShownPart;        // the part on screen; the prefetch runs only a little ahead of it
  int m_nStartOffset;
  std::u16string m_pendingChapterId;  // empty: none
  std::u16string m_openChapterId;
  std::u16string m_orderProductId;
  std::u16string m_savedProductId;
  int m_nTargetChargeMode;
  std::u16string m_pendingTarget;
  int m_bNoPreview;
  int m_bPrefetchAllowed;
  int m_bShowReply;
  int m_bSaveOnHide;
  int m_nRequestPart;      // the part the shown request asks for, -1 when the reply may be any part
  int m_nDialogKind;       // 6: the message's dismissal closes the reading
  std::u16string m_chapterName;
  CPtrArray* m_pImageQueue;  // CInlineImageItem, not owned
  int m_nImageIndex;
  CPortalChannel* m_pImageChannel;  // owned

  int OpenOnline(const tagReadingRequest& request);
  // A downloaded copy that cannot be opened: the request's stored chapter reply, else the portal.
  int OpenFallback(const tagReadingRequest& request);
  int OpenOnlineAs(const tagReadingRequest& request, int fallback);
  void RequestChapter(const char16_t* partFile, const char16_t* chapterId, int showReply, int cancelPending,
                      int charged, int part);
  void OnChapterReply(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                      const char16_t* file);
  int OnlinePart(int part);
  void OnlineChapter(int next);
  int FetchChapterAtOffset(const char16_t* chapterId, int part);
  int OpenFeePrompt(const void* data, int length);
  void ShowClosingError(const char16_t* text);
  void DropImageQueue();
  void StartImageDownloads(int cancelPending);
  void OnPictureReply(int event, const char16_t* file);
  void QueueOnlinePicture(CInlineImageItem* item);
  void OnMenuReply(int requestType, const void* data, int length, const char16_t* file);
  int OnlinePosition();
  void SaveOnlinePosition();
  CPortalChannel* Channel() const;
  void ShowPage(int id, intptr_t argument);

  int IsPlainBook() const { return m_package.m_catalog.form == 1; }
  int ShowChapter(tagCatalogEntry* chapter, int position);
  void ShowChapterError();
  void UpdatePageBar();
};
