// The feedback page (page 1): an introduction and a box of up to 255 characters; "发送" sends the text
// to the portal, a thank-you message follows and the page leaves by itself. Leaving with text typed
// asks first.
#pragma once
#include <cstdint>

#include "platform/native_edit.h"
#include "portal/portal_channel.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"
#include "ui/controls/message_box.h"
#include "ui/framework/tab_container.h"

// Lets the user type a message, sends it through the portal channel and leaves once the thank-you
// message closes. The page holds the panel, the panel's list holds the entry row and the row owns
// the text box, so requests for text and focus travel down that chain. Answers from the portal and
// from dialogs come back to the page, which tells its prompts apart by m_nPrompt. The panel
// listens to the box's focus to scroll it clear of the on-screen keyboard.
class CRootView;
class CTextBox;

enum TFeedbackPrompt {
  EFeedbackPrompt_None = 0,
  EFeedbackPrompt_Cancel = 1,
  EFeedbackPrompt_Empty = 2,
  EFeedbackPrompt_Sent = 3,
};

class CFeedbackEntryRow : public CListRow {
 public:
  CFeedbackEntryRow(CAppFrame* frame, COrvoFont* font);
  ~CFeedbackEntryRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnKey(int, int) override { return 0; }
  CTextBox* GetBox() const { return m_pBox; }

 private:
  CTextBox* m_pBox;
};

class CFeedbackPanel : public CListPanel, public IEditFocusListener {
 public:
  CFeedbackPanel();
  ~CFeedbackPanel() override;

  void OnListShownWith(intptr_t, intptr_t) override { BuildRows(); }
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}
  void OnEditFocus(CNativeEdit* edit, int code) override;

  void BuildRows();
  void Clear();
  // The entry box's text; null when there is no entry row.
  const char16_t* GetFeedbackText();
  void SetEntryFocus(int flag);
  CFeedbackEntryRow* GetEntryRow() const { return m_pEntry; }
  int GetOverlap() const { return m_nOverlap; }

 private:
  CFeedbackEntryRow* m_pEntry;  // in the list
  // Pixels the list was scrolled to uncover the box; zero means there is nothing to scroll back.
  int m_nOverlap;
};

class CFeedbackPage : public CPanelContentPage, public IDialogListener, public IPortalListener {
 public:
  explicit CFeedbackPage(CPageManager* manager);
  ~CFeedbackPage() override;

  void LoadSkin(CAppFrame* frame) override;
  void OnCreate() override;
  int OnKey(int, int) override { return 0; }
  // Back and the left soft key share OnCancel, so both ask before typed text is lost.
  int OnBackRequest() override { return OnCancel(); }
  int OnLeftSoftKey(CWidget*, const tagCommandEvent&) override { return OnCancel(); }
  int OnRightSoftKey(CWidget*, const tagCommandEvent&) override { return OnSend(); }
  void OnDialogResult(CWidget* dialog, int result) override;
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;

  int OnSend();
  int OnCancel();
  int GetPrompt() const { return m_nPrompt; }
  int IsSent() const { return m_bSent; }
  // The cast relies on LoadSkin being the place that sets the panel, always to a CFeedbackPanel.
  // Callers check for null.
  CFeedbackPanel* GetFeedbackPanel() const { return static_cast<CFeedbackPanel*>(m_pPanel); }

 private:
  int m_nPrompt;
  // Set by the portal's reply and not cleared again; it blocks a further send or cancel.
  int m_bSent;
  void Leave();
};

CContainerWidget* CreateFeedbackPage(CAppFrame* frame, CRootView* rootView, int kind);
