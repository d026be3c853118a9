// The comment pages: the list of an item's comments (page 44, twenty a page under a count line), one
// comment with its up and down votes (page 45) and the page that writes a comment (page 47).
#pragma once
#include <cstdint>
#include <string>

#include "platform/native_edit.h"
#include "portal/content_info_reply.h"
#include "portal/list_replies.h"
#include "portal/portal_app.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"
#include "ui/framework/tab_container.h"

class CRootView;
class CTextLabel;
class CMultiLineLabel;
class CPushButton;
class CTextBox;
class COrvoImage;
class CRemarkPanel;

enum { REMARK_PAGE_SIZE = 20 };

// Pages of a comment list of `total` comments, twenty a page.
int RemarkPageCount(int total);
// What a list row shows of a comment: up to its first line break, or the whole text when it starts
// with one or has none.
std::u16string RemarkFirstLine(const char16_t* content);
// "%d楼   %s" with the floor number and the masked writer.
std::u16string RemarkHeader(const tagCommentInfo& comment);

// One row of the list: the count row (content "RemarkCount") or a comment. The row owns a copy of
// its comment; the detail page is handed that copy and counts its votes into it.
class CRemarkRow : public CListRow, public IWidgetListener {
 public:
  CRemarkRow(CAppFrame* frame, COrvoFont* font, CRemarkPanel* panel, const tagCommentInfo& comment);
  ~CRemarkRow() override;

  int IsSelectable() override { return m_bCountRow ? 0 : 1; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDeselect(int flag, int redraw) override;
  int OnClick(CWidget* sender) override;

  // Shows the comment's vote counts again.
  void ShowVotes();
  int IsCountRow() const { return m_bCountRow; }
  tagCommentInfo* Comment() { return &m_comment; }
  const char16_t* HeaderText() const;
  const char16_t* ContentText() const;
  const char16_t* UpText() const;
  const char16_t* DownText() const;
  const char16_t* CountText() const;

  // The total of the last list filled.
  static int s_nTotalCount;

 private:
  CAppFrame* m_pFrame;
  CRemarkPanel* m_pPanel;
  tagCommentInfo m_comment;
  int m_bCountRow;
  COrvoImage* m_pLine;
  COrvoImage* m_pSelected;
  COrvoImage* m_pMedal;
  COrvoImage* m_pDiamond;
  CTextLabel* m_pHeader;
  CTextLabel* m_pUp;
  CTextLabel* m_pDown;
  CTextLabel* m_pContent;
  CTextLabel* m_pCount;
  int LabelHeight() const;
  static int BadgeGap();
};

class CRemarkPanel : public CListPanel {
 public:
  CRemarkPanel();
  ~CRemarkPanel() override;

  void OnDraw() override;
  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;
  int OnPageChanged(CListCtrl* list, int page) override;

  // Asks a page of comments (index from 0).
  void OnGoToPage(int index);
  void FillList(const tagCommentList& list);
  // The comment came back from its page with new vote counts.
  void UpdateVotes(const tagCommentInfo* comment);
  void OpenComment(CRemarkRow* row);

  int CurrentPage() const { return m_nCurrentPage; }
  void SetCurrentPage(int page) { m_nCurrentPage = page; }
  int PageCount() const { return m_nPageCount; }
  const std::u16string& ContentId() const { return m_contentId; }
  int RowCount() const;
  CRemarkRow* RowAt(int index) const;

 private:
  int m_nCurrentPage;  // 1-based, the page on screen
  int m_nShownPage;    // the page the rows hold, restored when a page request fails
  int m_nPageCount;
  int m_bPagePending;
  std::u16string m_contentId;
  void RestorePageBar();
};

class CRemarkPage : public CPanelContentPage {
 public:
  explicit CRemarkPage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  int OnKey(int, int) override { return 0; }
  int OnLeftSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  int OnRightSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  void OnReturn(CContainerWidget* closedPage, intptr_t argument) override;
  CRemarkPanel* Panel() const { return static_cast<CRemarkPanel*>(m_pPanel); }
};

// One comment: header, the whole text, its time, and the two vote buttons with their counts.
class CRemarkDetailRow : public CListRow, public IWidgetListener, public IPortalListener {
 public:
  CRemarkDetailRow(CAppFrame* frame, COrvoFont* font, tagCommentInfo* comment);
  ~CRemarkDetailRow() override;

  int IsSelectable() override { return 1; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnEditDone(CWidget* sender) override;
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;

  // Sends the vote of a press on one of the buttons (1 up, 2 down).
  int OnVotePress(CWidget* sender);
  tagCommentInfo* Comment() const { return m_pComment; }
  CPushButton* UpButton() const { return m_pUpButton; }
  CPushButton* DownButton() const { return m_pDownButton; }
  const char16_t* UpCountText() const;
  const char16_t* DownCountText() const;
  const char16_t* ContentText() const;

 private:
  CAppFrame* m_pFrame;
  tagCommentInfo* m_pComment;  // not owned
  CTextLabel* m_pHeader;
  CMultiLineLabel* m_pContent;
  CTextLabel* m_pTime;
  CPushButton* m_pUpButton;
  CPushButton* m_pDownButton;
  CTextLabel* m_pUpCount;
  CTextLabel* m_pDownCount;
  int m_nVote;
  void Layout();
};

class CRemarkDetailPanel : public CListPanel {
 public:
  CRemarkDetailPanel() = default;
  ~CRemarkDetailPanel() override;
  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}
  void ShowComment(tagCommentInfo* comment);
  void GoBack();
  CRemarkDetailRow* Row() const;
};

class CRemarkDetailPage : public CPanelContentPage {
 public:
  explicit CRemarkDetailPage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  int OnKey(int, int) override { return 0; }
  int OnLeftSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  int OnBackRequest() override;
  CRemarkDetailPanel* Panel() const { return static_cast<CRemarkDetailPanel*>(m_pPanel); }
};

// The caption and the box of the write page; the box fills the room above the input panel.
class CRemarkWriteRow : public CListRow {
 public:
  CRemarkWriteRow(CAppFrame* frame, COrvoFont* font, int panelHeight);
  ~CRemarkWriteRow() override;
  int IsSelectable() override { return 1; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  CTextBox* Box() const { return m_pBox; }

 private:
  CTextLabel* m_pCaption;
  CTextBox* m_pBox;
  int m_nPanelHeight;
};

class CRemarkWritePanel : public CListPanel, public IPortalDialogListener {
 public:
  CRemarkWritePanel() = default;
  ~CRemarkWritePanel() override;
  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  void OnDialogResult(int result) override;

  void Open(const char16_t* contentId);
  void Publish();
  // Goes back at once when nothing was typed; else asks first and the answer decides.
  void Cancel();
  void LeaveBox();
  CRemarkWriteRow* Row() const;
  std::u16string Text() const;
  // The content the comment is written for.
  const std::u16string& ContentId() const { return m_contentId; }

 private:
  std::u16string m_contentId;
  void GoBack();
};

class CRemarkWritePage : public CPanelContentPage {
 public:
  explicit CRemarkWritePage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  int OnKey(int, int) override { return 0; }
  int OnLeftSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  int OnRightSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  int OnBackRequest() override;
  void DetachInnerView(intptr_t value) override;
  CRemarkWritePanel* Panel() const { return static_cast<CRemarkWritePanel*>(m_pPanel); }
};

CContainerWidget* CreateRemarkPage(CAppFrame* frame, CRootView* rootView, int kind);
CContainerWidget* CreateRemarkDetailPage(CAppFrame* frame, CRootView* rootView, int kind);
CContainerWidget* CreateRemarkWritePage(CAppFrame* frame, CRootView* rootView, int kind);
