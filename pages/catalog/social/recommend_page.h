// The recommend-to-friends page (page 3): a friend's mobile number, filled by hand or from the
// contacts, and an optional message; "推荐" sends a recommendation of the item (or of one chapter),
// or of the service itself when the page was opened without an item.
#pragma once
#include <cstdint>
#include <string>

#include "platform/native_edit.h"
#include "portal/portal_app.h"
#include "portal/portal_channel.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"
#include "ui/framework/tab_container.h"

// Declares a form page with a list panel and two kinds of row: one holds a labelled field, the
// other a button that opens the contact chooser. The page turns soft keys and the back request
// into sending or cancelling, and it receives the service's reply and the dialog's result itself.
// The panel owns the form's state and finds its rows by their index in the list. Rows call back
// into the panel to move the focus, and the panel calls their Leave in turn.
class CRootView;
class CTextLabel;
class CInputField;
class CPushButton;
class CRecommendPanel;

// The values are list indices, so they have to follow the order in which BuildRows adds the rows.
enum TRecommendRow { ERecommendRow_Number = 0, ERecommendRow_Contacts = 1, ERecommendRow_Message = 2 };

// A label over a field: the number field (digits, 11) or the message box (255).
class CRecommendFieldRow : public CListRow {
 public:
  CRecommendFieldRow(CAppFrame* frame, COrvoFont* font, CRecommendPanel* panel, int kind);
  ~CRecommendFieldRow() override;
  int IsSelectable() override { return 1; }
  int OnKey(int, int) override { return 0; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDeselect(int flag, int redraw) override;

  void SetNumber(const char16_t* text);
  std::u16string GetText() const;
  void SetText(const char16_t* text);
  // Does nothing when the field is missing or has no focus, so it can be called on any row at any
  // time.
  void Leave();
  CInputField* Field() const { return m_pField; }

 private:
  // Borrowed: the row calls it but does not delete it.
  CRecommendPanel* m_pPanel;
  int m_nKind;
  CTextLabel* m_pLabel;
  // Owned by the row. It points to a plain input field or to a CTextBox, depending on the kind,
  // and stays null if creation failed.
  CInputField* m_pField;
};

// The "通讯录" button, centred.
class CRecommendContactRow : public CListRow, public IWidgetListener {
 public:
  CRecommendContactRow(CAppFrame* frame, COrvoFont* font, CRecommendPanel* panel);
  ~CRecommendContactRow() override;
  int IsSelectable() override { return 1; }
  int OnKey(int, int) override { return 0; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnEditDone(CWidget* sender) override;
  void Leave();
  CPushButton* Button() const { return m_pButton; }

 private:
  CAppFrame* m_pFrame;
  CRecommendPanel* m_pPanel;
  CPushButton* m_pButton;
};

class CRecommendPanel : public CListPanel, public IEditFocusListener {
 public:
  CRecommendPanel() = default;
  ~CRecommendPanel() override;

  void OnListShownWith(intptr_t a, intptr_t b) override;
  // Left empty because the requests name the page as their receiver, and the page handles the
  // reply in OnPortalResponse.
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}
  void OnEditFocus(CNativeEdit* edit, int code) override;

  // Copies the texts, so the arguments need not outlive the call, and rebuilds the form.
  void SetArgs(const struct tagRecommendPageArgs* args);
  void BuildRows();
  std::u16string GetNumber() const;
  std::u16string GetMessage() const;
  void SetNumber(const char16_t* text);
  void SetMessage(const char16_t* text);
  void LeaveFields();
  // Rows pass themselves as the one to spare; null spares none.
  void LeaveOtherFields(CListItem* keep);
  // The contact chooser; the chosen contact's number fills the number field.
  int OnChooseContact();

  const std::u16string& ContentId() const { return m_contentId; }
  const std::u16string& ChapterId() const { return m_chapterId; }
  int HasContent() const { return m_bHasContent; }
  int HasChapter() const { return m_bHasChapter; }
  CRecommendFieldRow* FieldRow(int row) const;
  CRecommendContactRow* ContactRow() const;

 private:
  std::u16string m_contentId, m_chapterId;
  // Set when the pointer was given at all, even for an empty text.
  int m_bHasContent = 0, m_bHasChapter = 0;
  // How far the list was scrolled to lift the message box, or 0 when it was not.
  int m_nOverlap = 0;
};

class CRecommandFriendsPage : public CPanelContentPage, public IPortalListener, public IPortalDialogListener {
 public:
  explicit CRecommandFriendsPage(CPageManager* manager) : CPanelContentPage(manager), m_bSent(0) {}
  ~CRecommandFriendsPage() override;

  void OnCreate() override;
  int OnKey(int, int) override { return 0; }
  int OnLeftSoftKey(CWidget*, const tagCommandEvent&) override { return OnCancel(); }
  int OnRightSoftKey(CWidget*, const tagCommandEvent&) override { return OnSend(); }
  int OnBackRequest() override { return OnCancel(); }
  void DetachInnerView(intptr_t value) override;
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  void OnDialogResult(int result) override;

  int OnSend();
  int OnCancel();
  int IsSent() const { return m_bSent; }
  // The cast holds because OnCreate installs a CRecommendPanel; the result is null if that
  // allocation failed.
  CRecommendPanel* Panel() const { return static_cast<CRecommendPanel*>(m_pPanel); }

 private:
  // Set to 1 by an accepted reply and not cleared again, so the page can then be left without a
  // question.
  int m_bSent;
  void Leave();
};

CContainerWidget* CreateRecommandFriendsPage(CAppFrame* frame, CRootView* rootView, int kind);
