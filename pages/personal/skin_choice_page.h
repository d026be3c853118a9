// The skin choice page (page 32, "更多主题"): the skins the portal offers, each with "下载" or
// "删除"; downloads and installs a skin package through the application's download session, keeps
// "NewSkins.xml" of the downloaded skins in step and the stored skin index pointing at the same skin.
#pragma once
#include <string>

#include "downloader/downloader.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"
#include "ui/controls/message_box.h"
#include "ui/controls/push_button.h"
#include "ui/framework/tab_container.h"

class CMoreSkinsPage;
class CRootView;
class CMoreSkinsPanel;
struct tagSkinChoiceList;

class CSkinRow : public CListRow, public IDialogListener {
 public:
  // A row without name and url is the header band.
  CSkinRow(CAppFrame* frame, CMoreSkinsPanel* owner, COrvoFont* font, int id, const char16_t* name,
           const char16_t* url, int installed);
  ~CSkinRow() override;

  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  // The skin separator picture across the row at y (a thin line without it).
  void DrawSeparator(COrvoGfxEngine* engine, int x, int y, int width);
  int MeasureHeight(int width) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDeselect(int flag, int redraw) override;
  int IsSelectable() override { return m_pButton ? 1 : 0; }
  void OnDialogResult(CWidget* dialog, int result) override;

  int m_nId;
  std::u16string m_name;
  std::u16string m_url;
  int m_bInstalled;
  int m_bHeader;

 private:
  CAppFrame* m_pFrame;
  CMoreSkinsPanel* m_pOwner;
  CPushButton* m_pButton;
  int m_bPressed;
};

class CMoreSkinsPanel : public CListPanel, public IDialogListener, public IDownLoadObserver {
 public:
  CMoreSkinsPanel();
  ~CMoreSkinsPanel() override;

  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}
  void OnDraw() override;
  void OnDialogResult(CWidget* dialog, int result) override;
  void OnDownloadEvent(int code, void* data, int length, int tag, int extra) override;

  void Fill(const tagSkinChoiceList* list);
  void ActOnSelection();
  void StartDownload(CSkinRow* row);
  void DeleteSkin(CSkinRow* row);
  // The downloaded-skins file with `first` (when given) in front of the skin manager's downloaded
  // skins, leaving out the one at `skip`; 1 when written.
  int WriteSkinList(const CSkinRow* first, int skip);
  void FixSkinIndexAfterDelete();
  void ApplyTheme();

  CMoreSkinsPage* m_pOwner;
  CSkinRow* m_pDownloadRow;  // the row whose package is being fetched
  std::u16string m_packagePath;
  std::u16string m_packageUrl;
  int m_nTotal;
  int m_nReceived;
  int m_nDeleteIndex;
  int m_bWriteFailed;
  int m_bActive;  // a transfer of ours runs
  IDownload* m_pSession;
};

class CMoreSkinsPage : public CPanelContentPage {
 public:
  explicit CMoreSkinsPage(CPageManager* manager) : CPanelContentPage(manager) {}
  int OnKey(int, int) override { return 0; }
  void LoadSkin(CAppFrame* frame) override;
  void OnCreate() override;
  int OnLeftSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  int OnBackRequest() override;
  // The page's command: the selected skin is downloaded, or deleted when the phone has it.
  int HookC() override;
  void RefreshSkin();
  CMoreSkinsPanel* GetSkinsPanel() const { return static_cast<CMoreSkinsPanel*>(m_pPanel); }
};

CContainerWidget* CreateMoreSkinsPage(CAppFrame* frame, CRootView* rootView, int kind);
// A downloaded skin's folder must be "skin" and digits: nothing else is ever deleted.
int IsDownloadedSkinFolder(const char16_t* path);
// Text for an XML attribute value with &, <, > and " escaped.
std::u16string XmlAttributeText(const char16_t* text);
