// The bookshelf's portal lists: recent reading (the system bookmarks, 30 in one request) and the
// user's bookmarks (10 a page, grouped by book), the update bookings, the ordered books, the book
// packages and the favourites. Each asks the portal for its page, builds one row per entry, and
// deletes or cancels only after the person confirmed where a question belongs to the action.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/list_panel.h"
#include "ui/controls/message_box.h"

class CUserListRow;

// What a row of these lists opens or acts on: an own copy of the entry's texts.
struct tagShelfEntry {
  std::u16string contentID, contentName, smallLogo, bookmarkID, chapterID, chapterName, authorName;
  std::u16string latestChapterID, latestChapterName;
  int contentType = 0;
  int position = 0;
  int isUpdate = 0;
  int isSerial = 0;
};

// The common part: the channel listener's detach, the detail page of a content information reply
// and the end of a list reply.
class CShelfListPanel : public CListPanel, public IDialogListener {
 public:
  CShelfListPanel();
  ~CShelfListPanel() override;

  void OnDialogResult(CWidget* dialog, int result) override { (void)dialog; (void)result; }

  int GetTotal() const { return m_nTotal; }
  int GetRowCount() const;
  CUserListRow* Row(int index) const;

 protected:
  // A getContentInfo (22) reply that came with its file shows the book detail page.
  void ShowDetail(const void* data, int length, const char16_t* file);
  void AskDetail(const std::u16string& contentId, const char16_t* catalogId);
  // Opens the content for reading through the readers' hook; without one the person is told.
  void OpenForReading(const tagShelfEntry& entry, int whatCode);
  void AddShelfRow(CUserListRow* row);
  // Relayout after a list reply; the list gives up the key focus.
  void FinishRows();
  int HasPageBarRow(int index) const;

  int m_nTotal;
};

class CSystemBookmarkList : public CShelfListPanel {
 public:
  CSystemBookmarkList();
  void OnListShownWith(intptr_t, intptr_t) override { Request(); }
  void OnListShown(intptr_t) override { Request(); }
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnPageBarCommand(CListCtrl* list, int command) override;
  void OnDialogResult(CWidget* dialog, int result) override;

  void Request();
  void AskDelete(const tagShelfEntry& entry);
  void AskDeleteAll();
  int LoadReply(const void* data, int length);
  const std::vector<tagShelfEntry>& Entries() const { return m_entries; }
  int Prompt() const { return m_nPrompt; }

  // The second line of a system bookmark row ("" when the row has one line).
  static std::u16string SecondLine(const tagShelfEntry& entry);

 private:
  std::vector<tagShelfEntry> m_entries;
  int m_nPrompt;  // 0 one bookmark, 1 all
  std::u16string m_deleteId;
};

class CUserBookmarkList : public CShelfListPanel {
 public:
  CUserBookmarkList();
  void OnListShownWith(intptr_t, intptr_t) override { Open(); }
  void OnListShown(intptr_t) override { Open(); }
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnPageChanged(CListCtrl* list, int page) override;
  int OnPageBarCommand(CListCtrl* list, int command) override;
  void OnDialogResult(CWidget* dialog, int result) override;

  void Open();
  void Request();
  void AskDelete(const tagShelfEntry& bookmark);
  void AskDeleteAll();
  int LoadReply(const void* data, int length);
  int GetPage() const { return m_nPage; }

  // The text of a bookmark line: by the content's type, its chapter name or else the content's name.
  static std::u16string BookmarkText(int contentType, const std::u16string& chapterName,
                                     const std::u16string& contentName, int position);

 private:
  int m_nPage;  // from 1
  int m_nPrompt;
  std::u16string m_deleteId;
};

class CBookUpdateListPanel : public CShelfListPanel {
 public:
  CBookUpdateListPanel();
  void OnListShownWith(intptr_t, intptr_t) override { Open(); }
  // Back over this tab from a page above: the requested page again.
  void OnListShown(intptr_t) override { Request(); }
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnPageChanged(CListCtrl* list, int page) override;

  void Open();
  void Request();
  void Unbook(const std::u16string& contentId);
  int GetCurrentIndex() const { return m_nCurrent; }
  int GetRequestedIndex() const { return m_nRequested; }

 private:
  int m_nCurrent, m_nRequested;  // page indexes from 0
  int m_bDetailPending;
};

class CSubscriptionListPanel : public CShelfListPanel {
 public:
  CSubscriptionListPanel();
  void OnListShownWith(intptr_t, intptr_t) override { Open(); }
  void OnListShown(intptr_t) override;
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnPageChanged(CListCtrl* list, int page) override;

  void Open();
  void Request();
  const std::vector<tagShelfEntry>& Items() const { return m_items; }

 private:
  int m_nCurrent, m_nRequested;
  std::vector<tagShelfEntry> m_items;
};

class CCatalogSubscriptionPanel : public CShelfListPanel {
 public:
  CCatalogSubscriptionPanel();
  void OnListShownWith(intptr_t, intptr_t) override { Request(); }
  void OnListShown(intptr_t) override {}
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  void OnDialogResult(CWidget* dialog, int result) override;

  void Request();
  void OpenCatalog(const std::u16string& id, const std::u16string& name);
  void AskUnsubscribe(const std::u16string& id, const std::u16string& name);

 private:
  std::u16string m_catalogId, m_catalogName;  // the item of the last row action
};

class CFavoriteListPanel : public CShelfListPanel {
 public:
  CFavoriteListPanel();
  void OnListShownWith(intptr_t, intptr_t) override { Request(); }
  void OnListShown(intptr_t) override {}
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnPageChanged(CListCtrl* list, int page) override;
  int OnPageBarCommand(CListCtrl* list, int command) override;
  void OnDialogResult(CWidget* dialog, int result) override;

  void Request();
  void AskDelete(const std::u16string& contentId);
  void AskDeleteAll();
  int GetPage() const { return m_nPage; }
  int ItemCount() const { return m_nItems; }

 private:
  int m_nPage;  // from 1, kept between openings
  int m_nPrompt;
  int m_nItems;
  std::u16string m_deleteId;
};

CListPanel* CreateSystemBookmarkList(CAppFrame* frame);
CListPanel* CreateUserBookmarkList(CAppFrame* frame);
CListPanel* CreateBookUpdateListPanel(CAppFrame* frame);
CListPanel* CreateSubscriptionListPanel(CAppFrame* frame);
CListPanel* CreateCatalogSubscriptionPanel(CAppFrame* frame);
CListPanel* CreateFavoriteListPanel(CAppFrame* frame);
