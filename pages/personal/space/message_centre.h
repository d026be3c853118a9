// The message centre: the service's messages, 20 to a page, under a summary of unread and all
// messages; a tap opens a message on the message page and marks it read, a row's button deletes it
// after a question, the page bar's "清空" deletes them all.
#pragma once
#include <cstdint>
#include <string>

#include "portal/account_replies.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"
#include "ui/controls/message_box.h"

class CRowButton;
class CTextLabel;
class COrvoImage;
class CMessageCentrePanel;

// A row's own copy of a message; a text missing in the answer stays null.
struct tagMessageItem {
  tagMessageItem() = default;
  tagMessageItem(const tagMessageItem& other);
  tagMessageItem& operator=(const tagMessageItem&) = delete;
  ~tagMessageItem();
  explicit tagMessageItem(const tagMessage& message);

  int isRead = 0;
  char16_t* messageID = nullptr;
  char16_t* content = nullptr;
  char16_t* time = nullptr;
  char16_t* linkName = nullptr;
  char16_t* head = nullptr;   // the text before the link
  char16_t* tail = nullptr;   // the text after the link
  char16_t* linkId = nullptr; // the linked content id
  int messageType = 0;
};

class CMessageSummaryRow : public CListRow {
 public:
  CMessageSummaryRow(CAppFrame* frame, COrvoFont* font, int unread, int total);
  ~CMessageSummaryRow() override;
  int IsSelectable() override { return 0; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int, int, int) override { return EResult_Handled; }

  void SetCounts(int unread, int total);
  int GetUnread() const { return m_nUnread; }
  int GetTotal() const { return m_nTotal; }
  const char16_t* GetText() const;

 private:
  CAppFrame* m_pFrame;
  COrvoImage* m_pLine;
  CTextLabel* m_pLabel;
  int m_nUnread, m_nTotal;
};

// The tag of message rows in the list (the page bar has its own).
enum { kMessageRowTag = 0x4D53 };

class CMessageRow : public CListRow, public IWidgetListener {
 public:
  CMessageRow(CAppFrame* frame, COrvoFont* font, CMessageCentrePanel* panel, tagMessageItem* item);
  ~CMessageRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDeselect(int flag, int redraw) override;

  tagMessageItem* GetItem() const { return m_pItem; }
  CTextLabel* GetLabel() const { return m_pLabel; }
  CRowButton* GetDeleteButton() const { return m_pDelete; }
  // Re-measures the label after the read state changed (unread rows are bold).
  void UpdateFont();

 private:
  CAppFrame* m_pFrame;
  CMessageCentrePanel* m_pPanel;
  tagMessageItem* m_pItem;  // owned
  COrvoImage* m_pRead;
  COrvoImage* m_pNew;
  COrvoImage* m_pLine;
  CRowButton* m_pDelete;
  CTextLabel* m_pLabel;
  int m_nWidth;
};

class CMessageCentrePanel : public CListPanel, public IDialogListener {
 public:
  CMessageCentrePanel();
  ~CMessageCentrePanel() override;

  void OnListShownWith(intptr_t a, intptr_t) override { Reload(reinterpret_cast<const int*>(a)); }
  void OnListShown(intptr_t a) override { Reload(reinterpret_cast<const int*>(a)); }
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnPageChanged(CListCtrl* list, int page) override;
  int OnPageBarCommand(CListCtrl* list, int command) override;
  void OnDialogResult(CWidget* dialog, int result) override;
  int SetFocus(int flag) override;

  virtual CListRow* MakeSummaryRow(int unread, int total) = 0;
  virtual CListRow* MakeMessageRow(tagMessageItem* item) = 0;

  // Open and refresh: null reloads from page 1; 1 keeps the list; 2 after the shown message was
  // deleted; 3 forgets a pending page; other codes reload the current page.
  void Reload(const int* code);
  void RequestPage(int index);
  void OnGoToPage(int index);
  void ConfirmClear();
  void ConfirmDelete(tagMessageItem* item);
  void OpenMessage(tagMessageItem* item);
  // Rebuilds the rows from a getMessage (69) or deleteMessage (71) answer; 0 when it did not read.
  int FillList(const void* data, int length, int requestType);

  int GetTotal() const { return m_nTotal; }
  int GetCurrentPage() const { return m_nPage; }
  int GetPendingPage() const { return m_nPendingPage; }
  int IsClearAsked() const { return m_bClear; }
  CMessageSummaryRow* GetSummaryRow() const;

 protected:
  int m_nTotal;
  int m_nPage;         // 1-based
  int m_nPendingPage;  // 0-based, -1 none
  int m_bClear;
  std::u16string m_deleteId;  // the message the open delete question is about
};

class CMessageListPanel : public CMessageCentrePanel {
 public:
  CListRow* MakeSummaryRow(int unread, int total) override;
  CListRow* MakeMessageRow(tagMessageItem* item) override;
};

CMessageCentrePanel* CreateMessageListPanel(CAppFrame* frame);
