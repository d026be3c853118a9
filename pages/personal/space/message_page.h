// The message page (page 39): one message of the message centre in full. Plain notices are text; a
// notice that links to a content item shows the name as a link to its detail page; an update notice
// also offers "取消预订". The right soft key deletes the message after a question.
#pragma once
#include <cstdint>
#include <memory>

#include "pages/personal/space/message_centre.h"
#include "ui/framework/tab_container.h"

class CMultiLineLabel;
class CPushButton;
class CRootView;

class CMessageContentPanel;

class CMessageTextRow : public CListRow {
 public:
  CMessageTextRow(CAppFrame* frame, COrvoFont* font, const char16_t* text);
  ~CMessageTextRow() override;
  int IsSelectable() override { return 0; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int, int, int) override { return EResult_Handled; }
  const char16_t* GetText() const;

 private:
  CMultiLineLabel* m_pLabel;
};

class CMessageLinkRow : public CListRow {
 public:
  CMessageLinkRow(CAppFrame* frame, COrvoFont* font, CMessageContentPanel* panel, const char16_t* name,
                  const char16_t* contentId);
  ~CMessageLinkRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDeselect(int flag, int redraw) override;
  CTextLabel* GetLabel() const { return m_pLabel; }
  const std::u16string& GetContentId() const { return m_contentId; }
  void Open();

 private:
  CMessageContentPanel* m_pPanel;
  CTextLabel* m_pLabel;
  std::u16string m_contentId;
};

class CMessageUnbookRow : public CListRow, public IWidgetListener {
 public:
  CMessageUnbookRow(CAppFrame* frame, COrvoFont* font, CMessageContentPanel* panel, const char16_t* contentId);
  ~CMessageUnbookRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDeselect(int flag, int redraw) override;
  int OnEditDone(CWidget* sender) override;
  CPushButton* GetButton() const { return m_pButton; }
  void Unbook();

 private:
  CMessageContentPanel* m_pPanel;
  CPushButton* m_pButton;
  std::u16string m_contentId;
};

// The rows' kinds, for tests and the page: 0 text, 1 link, 2 unbook.
int MessageRowKind(CListItem* row);

class CMessageContentPanel : public CListPanel, public IDialogListener {
 public:
  CMessageContentPanel();
  ~CMessageContentPanel() override;

  void OnListShownWith(intptr_t a, intptr_t) override { ShowMessage(reinterpret_cast<const tagMessageItem*>(a)); }
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  void OnDialogResult(CWidget*, int) override {}

  void ShowMessage(const tagMessageItem* item);
  void DeleteMessage();
  void ClearRowSelection();
  void AskContentInfo(const std::u16string& contentId);
  void AskUnbook(const std::u16string& contentId);
  const tagMessageItem* GetMessage() const { return m_pItem.get(); }

 private:
  std::unique_ptr<tagMessageItem> m_pItem;  // the page's own copy of the shown message
};

class CMessageContentPage : public CPanelContentPage, public IDialogListener {
 public:
  explicit CMessageContentPage(CPageManager* manager);
  void LoadSkin(CAppFrame* frame) override;
  void OnCreate() override;
  int OnKey(int, int) override { return 0; }
  void OnReturn(CContainerWidget* closedPage, intptr_t argument) override;
  int OnLeftSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  int OnRightSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  void OnDialogResult(CWidget* dialog, int result) override;
  CMessageContentPanel* GetMessagePanel() const { return static_cast<CMessageContentPanel*>(m_pPanel); }
};

CContainerWidget* CreateMessageContentPage(CAppFrame* frame, CRootView* rootView, int kind);

// The codes the message page hands back to the message list.
extern const int kMessageBackKept;     // 1: nothing changed
extern const int kMessageBackDeleted;  // 2: the shown message was deleted
