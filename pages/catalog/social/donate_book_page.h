// The present-a-book page (page 55): the service's description of the gift, the friend's number
// (by hand or from the contacts) and a message; "赠送" gives the book, and the service's answer
// replaces the form, with "继续赠送" to give it again.
#pragma once
#include <cstdint>
#include <string>

#include "platform/native_edit.h"
#include "portal/portal_app.h"
#include "portal/portal_channel.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"
#include "ui/framework/tab_container.h"

class CRootView;
class CTextLabel;
class CMultiLineLabel;
class CInputField;
class CTextBox;
class CPushButton;
class CDonateBookPanel;

// What the panel asks of its page: the title bar's texts and the command bar (none on this page).
class IDonatePageHost {
 public:
  virtual void SetZoneText(const char16_t* text, int zone) = 0;
  virtual void SetSoftKeyTitle(const char16_t* text, int code) = 0;
  virtual int CommandBarTop() = 0;

 protected:
  ~IDonatePageHost() = default;
};

// The description, the number field and the "通讯录" button.
class CDonateNumberRow : public CListRow, public IWidgetListener {
 public:
  CDonateNumberRow(CAppFrame* frame, COrvoFont* font, CDonateBookPanel* panel);
  ~CDonateNumberRow() override;
  int IsSelectable() override { return 1; }
  int OnKey(int, int) override { return 0; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnEditDone(CWidget* sender) override { return OnContactPress(sender); }

  int OnContactPress(CWidget* sender);
  void SetDescription(const char16_t* text);
  const char16_t* Description() const;
  CInputField* Field() const { return m_pField; }
  CPushButton* ContactButton() const { return m_pButton; }

  // The height of the last measured number row; the message row fills the rest of the panel.
  static int s_nHeight;

 private:
  CAppFrame* m_pFrame;
  CDonateBookPanel* m_pPanel;
  CMultiLineLabel* m_pLabel;
  CInputField* m_pField;
  CPushButton* m_pButton;
};

// The note, the message caption and the message box.
class CDonateMessageRow : public CListRow {
 public:
  CDonateMessageRow(CAppFrame* frame, COrvoFont* font, CDonateBookPanel* panel);
  ~CDonateMessageRow() override;
  int IsSelectable() override { return 1; }
  int OnKey(int, int) override { return 0; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  CTextBox* Box() const { return m_pBox; }
  // While the input panel is open for the box, the box keeps above it.
  void SetRaised(int flag) { m_bRaised = flag; }

 private:
  CAppFrame* m_pFrame;
  CDonateBookPanel* m_pPanel;
  CTextLabel* m_pNote;
  CTextLabel* m_pCaption;
  CTextBox* m_pBox;
  int m_bRaised;
  int BoxHeight(int rowHeight) const;
};

// The service's answer and "继续赠送".
class CDonateResultRow : public CListRow, public IWidgetListener {
 public:
  CDonateResultRow(CAppFrame* frame, COrvoFont* font, CDonateBookPanel* panel);
  ~CDonateResultRow() override;
  int IsSelectable() override { return 1; }
  int OnKey(int, int) override { return 0; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnEditDone(CWidget* sender) override;
  void SetAnswer(const char16_t* text);
  const char16_t* Answer() const;
  CPushButton* AgainButton() const { return m_pButton; }

 private:
  CAppFrame* m_pFrame;
  CDonateBookPanel* m_pPanel;
  CMultiLineLabel* m_pLabel;
  CPushButton* m_pButton;
};

class CDonateBookPanel : public CListPanel, public IEditFocusListener, public IPortalDialogListener {
 public:
  CDonateBookPanel() = default;
  ~CDonateBookPanel() override;

  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  void OnEditFocus(CNativeEdit* edit, int code) override;
  void OnDialogResult(int result) override;

  void SetHost(IDonatePageHost* host) { m_pHost = host; }
  void Open(const struct tagDonatePageArgs* args);
  void BuildForm();
  void ShowResult(const char16_t* answer);
  void Send();
  // 1 when the page may go at once; else the question is asked (its "确定" goes back) and 0.
  int Cancel();
  void RequestAgain();
  // Takes every rows' rows out of the list and deletes them.
  void DropRows();
  void LeaveFields();

  std::u16string Number() const;
  std::u16string Message() const;
  int IsPresented() const { return m_bPresented; }
  int ShowsResult() const;
  const std::u16string& Description() const { return m_description; }
  CDonateNumberRow* NumberRow() const { return m_pNumberRow; }
  CDonateMessageRow* MessageRow() const { return m_pMessageRow; }
  CDonateResultRow* ResultRow() const { return m_pResultRow; }

 private:
  CDonateNumberRow* m_pNumberRow = nullptr;
  CDonateMessageRow* m_pMessageRow = nullptr;
  CDonateResultRow* m_pResultRow = nullptr;
  std::u16string m_description, m_contentId;
  IDonatePageHost* m_pHost = nullptr;
  int m_bPresented = 0;
  int m_nOverlap = 0;
  void TakeOut(CListItem* row);
  void GoBack();
};

class CDonateBookPage : public CPanelContentPage, public IDonatePageHost {
 public:
  explicit CDonateBookPage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  int OnKey(int, int) override { return 0; }
  int OnLeftSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  int OnRightSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  int OnBackRequest() override;
  void DetachInnerView(intptr_t value) override;

  void SetZoneText(const char16_t* text, int zone) override;
  void SetSoftKeyTitle(const char16_t*, int) override {}
  int CommandBarTop() override { return -1; }
  CDonateBookPanel* Panel() const { return static_cast<CDonateBookPanel*>(m_pPanel); }
};

CContainerWidget* CreateDonateBookPage(CAppFrame* frame, CRootView* rootView, int kind);
