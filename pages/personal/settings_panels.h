// The settings page (page 14) and its two tabs: "阅读" (font size, theme, sound, vibration, magazine
// page turn, restore defaults) and "系统" (storage location, update reminders, login and interaction
// prompts, restore defaults, client upgrade check). Both tabs share a base that owns the theme choice
// and the download of one package at a time (a skin package or a client upgrade) through the
// application's download session. Also the font-size table through which a font choice becomes a
// pixel size for the readers.
#pragma once
#include <string>

#include "downloader/downloader.h"
#include "pages/personal/settings_rows.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/message_box.h"
#include "ui/framework/tab_container.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/widget.h"

class CAppFrame;
class CRootView;
class CPortalChannel;
class CUserSettings;
struct tagClientInfo;
struct tagSkinList;

// The font-size table: count 0 until built, then 11 or 16 entries. Laid out as the combo box's item
// source (the count, then one size per item).
struct tagFontSizeTable {
  int m_nCount;
  int m_aSizes[16];
};

// The pixel size of a font choice; an index outside the table gives the screen's default size.
int GetFontSizeByIndex(int index);
// Fills labels (cleared first) unless sizesOnly, and the table's sizes while its count is 0.
void BuildFontSizeTable(std::vector<std::u16string>* labels, tagFontSizeTable* table, int sizesOnly);
// The process-wide table (built on first use).
tagFontSizeTable* FontSizeTable();

// 1 for an http or https address on the portal's own host: the only place packages come from.
int IsAllowedPackageUrl(const std::u16string& url);
// Free space of the phone's store under a folder; tests replace it.
extern int64_t (*g_pfnSettingsFreeSpace)(const char16_t* path);
int64_t SettingsFreeSpace(const char16_t* path);

// 1 from the moment a new reminder mode is sent until the portal's reply to it arrived.
extern int g_bUpdateTypePending;

class ISkinChangeListener {
 public:
  virtual int OnSkinChanged(CWidget* sender, int code) = 0;

 protected:
  ~ISkinChangeListener() = default;
};

enum TSettingsPrompt {
  ESetPrompt_None = 65535,
  ESetPrompt_Downloading = 1,
  ESetPrompt_Progress = 2,
  ESetPrompt_AskDownload = 6,
  ESetPrompt_PackageReady = 7,
};

enum TPackageKind { EPkg_None = 0, EPkg_Skin = 1, EPkg_Upgrade = 3 };

struct tagSkinChoiceItem {
  int id;
  std::u16string name;
  std::u16string url;
  int m_bInstalled;
};

struct tagSkinChoiceList {
  int m_nTotal = 0;
  std::vector<tagSkinChoiceItem> m_items;
};

class CSettingsPanelBase : public CListPanel,
                           public IDialogListener,
                           public ISettingRowListener,
                           public IDownLoadObserver {
 public:
  CSettingsPanelBase();
  ~CSettingsPanelBase() override;

  // Creation shared by both tabs: visible, the default font, and the download session's observer.
  void Init(CAppFrame* frame);

  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnListShown(intptr_t a) override;
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnPen(int action, int x, int y) override;
  void OnDraw() override;
  void OnDialogResult(CWidget* dialog, int result) override;
  void OnDownloadEvent(int code, void* data, int length, int tag, int extra) override;

  virtual void CreateRows() = 0;
  virtual void OnShow() = 0;
  virtual void OnResume();
  virtual void RestoreDefaults() = 0;

  void RequestSkinList();
  void ApplyTheme();
  void BuildThemeTitles();
  int BuildSkinChoices(const tagSkinList* list);
  void SetSkinChangeListener(ISkinChangeListener* l) { m_pSkinChangeListener = l; }

  // Views for tests.
  int GetPrompt() const { return m_nPrompt; }
  int GetPackageKind() const { return m_nPackageKind; }
  const std::u16string& GetPackagePath() const { return m_packagePath; }
  const std::u16string& GetPackageUrl() const { return m_packageUrl; }
  CSettingComboRow* GetThemeRow() const { return m_pThemeRow; }
  tagSkinChoiceList* GetSkinChoices() const { return m_pSkinChoices; }

 protected:
  CAppFrame* m_pAppFrame;
  CSettingComboRow* m_pFontRow;
  CSettingComboRow* m_pThemeRow;
  std::vector<std::u16string> m_skinTitles;
  int m_nInstalledSkins;
  tagSkinChoiceList* m_pSkinChoices;
  std::u16string m_packagePath;
  std::u16string m_packageUrl;
  int m_nPrompt;
  IDownload* m_pSession;
  int m_nPackageKind;
  int m_bUseCard;
  int m_nTotal;
  int m_nReceived;
  int m_bWriteFailed;
  int m_bRowsMade;
  ISkinChangeListener* m_pSkinChangeListener;
  uint32_t m_nBackColor;

  CUserSettings* Settings() const;
  void MarkChanged();
  void RevertTheme();
  void SetThemeItems();
  void ClaimSession();
  void ReadBackColor();
  void Refresh(int flag);
  void ShowBox(const char16_t* title, const char16_t* text, const char16_t* left, const char16_t* right);
  void ShowTimed(const char16_t* text);
  void StartPackageDownload(const std::u16string& url);
  void FinishSkinPackage();
  int CheckRoom(int length);
  void SkinFolderFor(int index, std::u16string* folder);
};

class CSettingsPanel : public CSettingsPanelBase {
 public:
  void CreateRows() override;
  void OnShow() override;
  void OnSettingChanged(CSettingRow* row, int value) override;
  void RestoreDefaults() override;

  CSettingComboRow* GetFontRow() const { return m_pFontRow; }
  CSettingSwitchRow* m_pSoundRow = nullptr;
  CSettingSwitchRow* m_pVibrationRow = nullptr;
  CSettingSwitchRow* m_pMagazineTurnRow = nullptr;
  CSettingButtonRow* m_pButtonRow = nullptr;

 private:
  std::vector<std::u16string> m_fontLabels;
};

class CUpgradeCheckPanel : public CSettingsPanelBase {
 public:
  ~CUpgradeCheckPanel() override;
  void CheckUpdate();
  void ShowUpgradePrompt(const tagClientInfo* info);
  void OnDialogResult(CWidget* dialog, int result) override;
  const tagClientInfo* GetClientInfo() const { return m_pClientInfo; }

 protected:
  tagClientInfo* m_pClientInfo = nullptr;
  CImageButton* m_pCheckButton = nullptr;
  void FreeClientInfo();
};

class CUpdateReminderPanel : public CUpgradeCheckPanel {
 public:
  void CreateRows() override;
  void OnShow() override;
  void OnSettingChanged(CSettingRow* row, int value) override;
  void RestoreDefaults() override;
  void SendUpdateType(int mode);
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;

  CSettingTextRow* m_pReminderTextRow = nullptr;
  CSettingSwitchRow* m_pStorageRow = nullptr;
  CSettingSwitchRow* m_pReminderRow = nullptr;
  CSettingSwitchRow* m_pLoginPromptRow = nullptr;
  CSettingSwitchRow* m_pInteractionRow = nullptr;
  CSettingButtonRow* m_pButtonRow = nullptr;
};

CListPanel* CreateSettingsPanel(CAppFrame* frame);
CListPanel* CreateUpdateReminderPanel(CAppFrame* frame);

// The backlight time-out of a stored choice (1 to 7: 10 to 300 seconds, anything else 0), and its
// application with the stored level (applied as level + 1).
int BacklightSeconds(int choice);
void ApplyBacklightChoice(int choice, int level);

// The confirmation text and the "UpdateType" value sent for a reminder mode.
const char16_t* ReminderText(int mode);
const char16_t* ReminderTypeValue(int mode);

class CSettingsPage : public CSubViewPage, public ISkinChangeListener {
 public:
  explicit CSettingsPage(CPageManager* manager) : CSubViewPage(manager) {}
  int OnKey(int, int) override { return 0; }
  void LoadSkin(CAppFrame* frame) override;
  void OnCreate() override;
  void OnShow(intptr_t argument) override;
  void OnHide(intptr_t value) override;
  int OnSkinChanged(CWidget* sender, int code) override;
  CSettingsTabView* GetTabView() const { return static_cast<CSettingsTabView*>(m_pSubView); }
};

// While a reminder mode sent to the portal is unconfirmed (g_bUpdateTypePending), opening the
// settings asks the portal for the user's information first and takes its "UpdateType" ("3" is
// mode 0) into the settings, written at once. 1 when the question was sent.
int FetchPendingUpdateType();
// The reminder mode of an "UpdateType" value, -1 for a value that names none.
int ReminderModeOfTypeValue(const char16_t* value);
// Takes the reminder mode of a getUserInfo answer into the settings (written at once when it changed)
// and ends the wait for it. 1 when the answer named a mode.
int StoreUpdateTypeOfUserInfo(const void* data, int length);

CContainerWidget* CreateSettingsPage(CAppFrame* frame, CRootView* rootView, int kind);
// Hands the settings page's creator and the two panels' makers to the page factory.
void RegisterSettingsPages();
