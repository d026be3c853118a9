// The chapter catalogue list: a book's volumes and chapters 40 a page, with a row to continue reading
// where the reader last was ("最近阅读:") and a row for the latest chapter ("最新章节:"). An online
// book's catalogue comes from the portal's chapter list, one page per request; a downloaded book's
// from the navigation of its package, paged here. A tapped chapter opens for reading.
#pragma once
#include <cstdint>
#include <string>

#include "book/package_reader.h"
#include "ui/controls/list_items.h"
#include "ui/controls/list_panel.h"

// The reading position an opening request offers (the texts are the caller's).
struct tagOpenBookmark {
  const char16_t* bookmarkID;  // not read
  const char16_t* chapterID;
  const char16_t* chapterName;
  int position;
};

// What the catalogue page is opened with. The texts are the caller's; the catalogue keeps copies.
struct tagOpenBookRequest {
  const char16_t* name;       // the book's name (null: the package's title, or none)
  const char16_t* contentId;
  const char16_t* file;       // online: a stored chapter list reply; downloaded: the package file
  int contentKind;            // 1 book, 2 comic
  int startPage;              // 0-based
  int online;                 // 1 online, 0 downloaded
  tagOpenBookmark bookmark;   // the reading position to offer (chapterID null: none)
};

// The page that hosts the list: it shows the book's name in its title.
class IChapterListHost {
 public:
  virtual void ShowCatalogTitle(const char16_t* text) = 0;

 protected:
  ~IChapterListHost() = default;
};

class CChapterListView : public CListPanel, public IListItemOwner {
 public:
  enum { PAGE_SIZE = 40 };
  // Row kinds.
  enum { ROW_CONTINUE = 0, ROW_LATEST = 1, ROW_ENTRY = 2 };

  CChapterListView();
  ~CChapterListView() override;

  // Forgets the continue row, starts at page 0 and opens the request.
  void Open(const tagOpenBookRequest* request);
  // A new request opens; null merges the reading position the reader left (coming back from reading).
  void Refresh(const tagOpenBookRequest* request);
  void GoToPage(int page);
  // The page on screen again (the page's refresh command); online without the stored reply.
  void Reload();
  void SetPanelHost(IChapterListHost* host) { m_pHost = host; }
  // A tapped row: kind, its record and the part tapped (0 or 1; other values are ignored).
  void OnRowChosen(int kind, void* data, int choice);

  // CListPanel
  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;
  int OnPageChanged(CListCtrl* list, int page) override;
  void OnItemPart(void* data, intptr_t tag, int part) override;

  const char16_t* GetContentId() const { return m_package.m_pContentId; }
  const std::u16string& GetTitleText() const { return m_title; }
  int IsLocal() const { return m_bLocal; }
  int GetCurrentPage() const { return m_nPage; }
  int GetPageCount() const;
  int GetContentKind() const { return m_nContentKind; }
  tagBookCatalog* GetCatalog() { return &m_package.m_catalog; }
  // The rows on screen: their kind and their text (the caption and line of the book rows joined).
  int GetRowCount() const;
  int GetRowKind(int row) const;
  std::u16string GetRowText(int row) const;
  // The catalogue's own rows (the list's page bar is not one of them).
  CListItem* RowItem(int row) const;
  // The row index of a kind (the first), -1 when there is none.
  int FindRow(int kind) const;

 private:
  CBookPackage m_package;
  int m_nContentKind;
  int m_bLocal;
  std::u16string m_title;
  std::u16string m_bookName;
  std::u16string m_file;
  int m_nPage;
  int m_nRequestedPage;
  IChapterListHost* m_pHost;
  // The position on the continue row.
  std::u16string m_continueChapterId, m_continueChapterName;
  int m_nContinuePosition;
  // The reading request handed to the book reading page (kept while it shows).
  std::u16string m_readChapterId;

  void OpenLocal(const tagOpenBookRequest* request);
  void TakeReply(const void* data, int length);
  void Fill(int paged, int page, int kind);
  void ShowError(const char16_t* title, const char16_t* text);
  void ForgetContinue();
  void RequestPage(int page, int allowCache);
  void FitLine(CBadgeBookItem* row);
};

// The reading position the reader page left last (content id, chapter id, chapter name, position):
// the catalogue offers it as "最近阅读:" when it next shows page 0 of that book. Ignored when a text
// is null.
void SetCatalogReadingPosition(const char16_t* contentId, const char16_t* chapterId, const char16_t* chapterName,
                               int position);
void ClearCatalogReadingPosition();

// Opens the chapter catalogue page with the request: going back to it when goBack is set (the page
// below the caller is the catalogue), else showing it.
void OpenChapterCatalog(CAppFrame* frame, const tagOpenBookRequest& request, int goBack);
// The request OpenChapterCatalog last handed over (the catalogue page takes only this record from a
// page that went back to it); null when none.
const tagOpenBookRequest* PendingCatalogRequest();
