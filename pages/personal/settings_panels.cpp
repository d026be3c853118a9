// The settings tabs and page: building the rows from the user settings record, writing each change
// back with the record's own meanings (sound, vibration and page turn store 0 for on; the prompts
// store 1 for on), the theme choice with its skin package download and install, the reminder mode
// sent to the portal, and the client upgrade check whose package is kept, never run.
#include "pages/personal/settings_panels.h"

#include "pages/personal/skin_choice_page.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "app/main_app.h"
#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "ui/framework/app_frame.h"
#include "app/user_settings.h"
#include "core/gzip_decoder.h"
#include "platform/pal.h"
#include "portal/list_replies.h"
#include "portal/parameter_list.h"
#include "portal/portal_channel.h"
#include "portal/signon_replies.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_files.h"
#include "ui/framework/ui_metrics.h"

// Keeps the settings rows, the stored user settings and the portal in step. A changed row reaches
// OnSettingChanged, which updates the record and saves it. A package goes from a question box
// through OnDialogResult and StartPackageDownload to OnDownloadEvent, where m_nPackageKind tells
// which transfer is running and m_nPrompt which stage the dialog is in. The download session is
// shared with the rest of the program, so a panel claims it before use and its destructor gives it
// back. The flag below marks a reminder mode sent to the portal and not yet confirmed.
int g_bUpdateTypePending = 0;

namespace {

const char16_t kAppTitle[] = u"掌上书苑";
const char16_t kSkinDownloading[] = u"主题正在下载中:";
const char16_t kUpgradeDownloading[] = u"正在下载升级包:";
const char16_t kNetworkError[] = u"网络异常,请稍后重试";
const int kPackageTag = 2;

IReaderServices* App() { return GetReaderServices(); }
CSkinManager* Skins() { return App() ? App()->Skins() : nullptr; }

// Widens byte by byte, which is right for ASCII only; the callers pass formatted digits and fixed
// Latin text.
std::u16string Utf16(const char* text) {
  std::u16string out;
  while (*text) out.push_back(static_cast<char16_t>(*text++));
  return out;
}

// Host of an http or https address, lower-cased; empty for any other scheme.
std::u16string HttpHost(const std::u16string& url) {
  // Works on a lower-cased copy, so the scheme test accepts capitals and the caller's address
  // stays as it was.
  std::u16string lower = url;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  size_t start;
  if (lower.compare(0, 7, u"http://") == 0) start = 7;
  else if (lower.compare(0, 8, u"https://") == 0) start = 8;
  else return std::u16string();
  // The host part ends at the first slash, question mark or hash, and a port stays in it:
  // "h:80/x?y" after the scheme gives "h:80". With nothing after the scheme the result is empty,
  // which counts as refused.
  size_t end = lower.find_first_of(u"/?#", start);
  std::u16string authority = lower.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
  if (authority.find(u'@') != std::u16string::npos) return std::u16string();  // no user parts
  return authority;
}

}  // namespace

// Packages are fetched from the address the portal gives, on whatever host it names, over http or
// https only (never a file or another scheme, never an address with credentials in it).
int IsAllowedPackageUrl(const std::u16string& url) { return HttpHost(url).empty() ? 0 : 1; }

// ---- font-size table ---------------------------------------------------------------------------

tagFontSizeTable* FontSizeTable() {
  // A count of 0 means not filled yet; BuildFontSizeTable relies on this to fill the table once.
  static tagFontSizeTable table = {0, {0}};
  return &table;
}

// Picks a window of the 16 reading sizes and the number of its first label by screen size. Labels
// and sizes share one index, so entry i of the drop-down is size i of the table. On an unknown
// screen neither is touched.
void BuildFontSizeTable(std::vector<std::u16string>* labels, tagFontSizeTable* table, int sizesOnly) {
  const tagScreenMetrics& m = UiMetrics();
  const int w = m.m_nScreenWidth, h = m.m_nScreenHeight;
  const int all[16] = {m.m_nReadFont1,  m.m_nReadFont2,  m.m_nReadFont3,  m.m_nReadFont4,
                       m.m_nReadFont5,  m.m_nReadFont6,  m.m_nReadFont7,  m.m_nReadFont8,
                       m.m_nReadFont9,  m.m_nReadFont10, m.m_nReadFont11, m.m_nReadFont12,
                       m.m_nReadFont13, m.m_nReadFont14, m.m_nReadFont15, m.m_nReadFont16};
  int first = 0, count = 16, label = 0;
  bool plain = false;
  if (w == 240 && (h == 320 || h == 400)) {
    // The small portrait screens skip the first five sizes: entry 0 is m_nReadFont6 with label
    // "14", and entry 10 is m_nReadFont16 with label "24".
    first = 5, count = 11, label = 14, plain = true;
  } else if (w == 320 && h == 240) {
    label = 9;
  } else if ((w == 320 && h == 480) || (w == 360 && h == 640)) {
    label = 15;
  } else if ((w == 480 && (h == 640 || h == 720 || h == 800)) || (w == 800 && h == 480)) {
    label = 27;
  } else {
    return;
  }
  // The labels are rebuilt on each call, and the small portrait screens show the bare number
  // without the suffix.
  if (labels && !sizesOnly) {
    labels->clear();
    for (int i = 0; i < count; ++i) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%d", label + i);
      labels->push_back(Utf16(buf) + (plain ? u"" : u"号"));
    }
  }
  // A filled table is left alone, so the sizes stay those of the first successful call.
  if (table && table->m_nCount == 0) {
    for (int i = 0; i < count; ++i) table->m_aSizes[i] = all[first + i];
    table->m_nCount = count;
  }
}

int GetFontSizeByIndex(int index) {
  tagFontSizeTable* table = FontSizeTable();
  // Fills the table on demand, so a size can be asked for before the settings tab was ever opened.
  // If the screen is unknown the count stays 0 and the default size is returned.
  if (table->m_nCount == 0) BuildFontSizeTable(nullptr, table, 1);
  if (index < 0 || index >= table->m_nCount) return UiMetrics().m_nFontReadDefault;
  return table->m_aSizes[index];
}

// ---- reminder modes ----------------------------------------------------------------------------

const char16_t* ReminderText(int mode) {
  switch (mode) {
    case 0:
      return u"连载图书更新预订成功,您的提醒方式为:即时更新提醒:(24小时提醒),系统将在更新后自动下发更新通知.";
    case 1:
      return u"连载图书更新预订成功,您的提醒方式为:定时更新提醒:(早8:00-9:00,晚20:00-21:00，共两个小时),系统将在更新后自动下发更新通知.";
    default:
      return u"连载图书更新预订成功,您的提醒方式为:即时更新提醒:(8:00-20:00),系统将在更新后自动下发更新通知.";
  }
}

// The portal numbers the modes differently from the button row: buttons 0, 1 and 2 are sent as 3,
// 1 and 2. ReminderModeOfTypeValue is the inverse, and the two must be changed together.
const char16_t* ReminderTypeValue(int mode) { return mode == 0 ? u"3" : mode == 1 ? u"1" : u"2"; }

// ---- base panel --------------------------------------------------------------------------------

int64_t (*g_pfnSettingsFreeSpace)(const char16_t* path) = nullptr;

int64_t SettingsFreeSpace(const char16_t* path) {
  // A function put into the pointer replaces the platform call, which lets a caller dictate the
  // free space.
  return g_pfnSettingsFreeSpace ? g_pfnSettingsFreeSpace(path) : PalGetFreeSpace(0, path);
}

CSettingsPanelBase::CSettingsPanelBase()
    : m_pAppFrame(nullptr), m_pFontRow(nullptr), m_pThemeRow(nullptr), m_nInstalledSkins(0),
      m_pSkinChoices(nullptr), m_nPrompt(ESetPrompt_None), m_pSession(nullptr), m_nPackageKind(EPkg_None),
      m_bUseCard(0), m_nTotal(0), m_nReceived(0), m_bWriteFailed(0), m_bRowsMade(0),
      m_pSkinChangeListener(nullptr), m_nBackColor(0xFFFFFF) {}

CSettingsPanelBase::~CSettingsPanelBase() {
  // A transfer of ours must not report to a panel that is gone: stop it and hand the session back.
  if (m_pSession && App() && App()->SharedDownloadSession() == m_pSession) {
    // Only a transfer this panel started is cancelled; one that other code runs on the shared
    // session goes on under the shared observer.
    if (m_nPackageKind != EPkg_None) m_pSession->CancelDownload();
    m_pSession->SetObserver(App()->SharedDownloadObserver());
  }
  // The panel owns this list, although the page with more skins is given a plain pointer to it.
  delete m_pSkinChoices;
}

void CSettingsPanelBase::Init(CAppFrame* frame) {
  m_pAppFrame = frame;
  InitPanelWithDefaultFont(this, frame);
  // Claims the session and reads the colour once the base set-up has received the frame;
  // ReadBackColor works with m_pFrame, not m_pAppFrame.
  ClaimSession();
  ReadBackColor();
}

void CSettingsPanelBase::ReadBackColor() {
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  uint32_t c = 0;
  // When the skin, its section or the colour is missing, the last colour stays, which is white at
  // the start.
  if (skin && skin->SelectSection(u"Settings") && skin->GetColor(u"BackColor", &c)) m_nBackColor = c;
}

void CSettingsPanelBase::OnDraw() {
  // The tab's own ground under the rows, in the settings page's colour of the current skin.
  UiDrawFillRect(m_pEngine, m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, m_nBackColor);
  CListPanel::OnDraw();
}

void CSettingsPanelBase::ClaimSession() {
  // Looked up anew on each call and may be null, so users of m_pSession test it. Claiming again
  // before a download matters because other code can have set its own observer meanwhile.
  m_pSession = App() ? App()->SharedDownloadSession() : nullptr;
  if (m_pSession) m_pSession->SetObserver(this);
}

CUserSettings* CSettingsPanelBase::Settings() const { return App() ? App()->Settings() : nullptr; }

void CSettingsPanelBase::MarkChanged() {
  if (Settings()) Settings()->Save(0, 0);
}

void CSettingsPanelBase::Refresh(int flag) {
  // Posted through the throttle, never sent: a run of data chunks asks for one paint, not one each.
  host::Window* window = App() ? App()->PortalApp()->GetMainWindow() : nullptr;
  if (window) PalPostMessageThrottled(window, EMsg_Refresh, 0, flag);
}

void CSettingsPanelBase::ShowBox(const char16_t* title, const char16_t* text, const char16_t* left,
                                 const char16_t* right) {
  if (App()) App()->AppFrame()->ShowMessageExW(this, title, text, left, right);
}

void CSettingsPanelBase::ShowTimed(const char16_t* text) {
  if (App()) App()->ShowTimedMessage(this, nullptr, text, nullptr, nullptr, 3000);
}

void CSettingsPanelBase::OnListShownWith(intptr_t, intptr_t) {
  // The rows are made at the first showing and only once; a second run would add them all again.
  // EnsureList comes first because the rows go into that list.
  if (!m_bRowsMade) {
    EnsureList();
    CreateRows();
    m_bRowsMade = 1;
  }
  OnShow();
}

void CSettingsPanelBase::OnListShown(intptr_t) { OnResume(); }

void CSettingsPanelBase::BuildThemeTitles() {
  m_skinTitles.clear();
  CSkinManager* skins = Skins();
  if (!skins) return;
  // This count is the border between the two groups of skins: with 2 installed skins, entry 3 is
  // downloaded skin 1. SkinFolderFor and OnDialogResult subtract it to get back to the index
  // within the group.
  m_nInstalledSkins = skins->GetSkinCount(0);
  for (int i = 0; i < m_nInstalledSkins; ++i) {
    const char16_t* t = skins->GetSkinTitle(i, 0);
    // A skin without a title still gets an empty entry, or the later entries would slip by one.
    m_skinTitles.push_back(t ? t : u"");
  }
  // Downloaded skins follow in their own order; every one gets its entry, so that the entry index
  // stays the skin index over installed, then downloaded skins.
  for (int i = 0; i < skins->GetSkinCount(1); ++i) {
    const char16_t* t = skins->GetSkinTitle(i, 1);
    m_skinTitles.push_back(t ? t : u"");
  }
}

void CSettingsPanelBase::SetThemeItems() {
  if (!m_pThemeRow) return;
  std::vector<const char16_t*> items;
  for (const auto& t : m_skinTitles) items.push_back(t.c_str());
  // The extra entry is always last, and OnSettingChanged recognises it by that position rather
  // than by its text.
  items.push_back(u"更多...");
  m_pThemeRow->ClearItems();
  m_pThemeRow->SetItems(items.data(), static_cast<int>(items.size()));
  // Selects again after the refill, since the old entries and their selection belong to the
  // cleared list.
  if (Settings()) m_pThemeRow->Select(Settings()->m_nSkinIndex);
}

void CSettingsPanelBase::OnResume() {
  // Called from the list's own show (OnListShown): the list is shown already, only laid out again.
  if (m_pThemeRow) {
    // Read again on each showing, because a skin may have been installed since the rows were made.
    BuildThemeTitles();
    SetThemeItems();
  }
  if (GetList()) GetList()->Relayout(0);
}

int CSettingsPanelBase::OnPen(int action, int x, int y) {
  // An open drop-down takes the pen first; a tap outside it closes it.
  CSettingComboRow* rows[2] = {m_pFontRow, m_pThemeRow};
  for (CSettingComboRow* row : rows) {
    if (!row || !row->IsOpen()) continue;
    if (action == EPenAction_Up || action == EPenAction_Move || action == EPenAction_Down) {
      CComboBox* combo = row->GetCombo();
      // Pen events inside the open drop-down go to its row. A press outside closes it and is used
      // up, so the row underneath does not react; a move or release outside falls through to the
      // list.
      if (combo && combo->HitZone(x, y)) {
        row->OnPenEvent(action, x, y);
        return EResult_Handled;
      }
      if (action == EPenAction_Down) {
        row->SetOpen(0);
        return EResult_Handled;
      }
    }
  }
  return CListPanel::OnPen(action, x, y);
}

void CSettingsPanelBase::RevertTheme() {
  if (!m_pThemeRow) return;
  // The record cannot tell the old theme at this point, because OnSettingChanged stores the new
  // index before it asks about the download. The row's highlight is therefore tried first, and the
  // record is only the fallback.
  int previous = m_pThemeRow->GetHighlight();
  if (previous < 0) previous = Settings() ? Settings()->m_nSkinIndex : 0;
  m_pThemeRow->Select(previous);
  if (Settings()) Settings()->m_nSkinIndex = previous;
}

void CSettingsPanelBase::RequestSkinList() {
  // The list needs a signed-on user and the channel; otherwise nothing is sent. The answer comes
  // back to OnPortalReply.
  if (!App() || !App()->PortalApp()->IsLoggedIn() || !App()->Channel(1)) return;
  App()->Channel(1)->GetSkinList(this, 0, 1, 1);
}

void CSettingsPanelBase::ApplyTheme() {
  ShowBox(nullptr, u"正在更换主题色调", nullptr, nullptr);
  host::Window* window = App() ? App()->PortalApp()->GetMainWindow() : nullptr;
  // Sent rather than posted, so that the waiting message is painted before the skin change keeps
  // the program busy.
  if (window) PalSendMessage(window, EMsg_Refresh, 0, 1);
  if (Skins() && Settings()) Skins()->SelectSkin(Settings()->m_nSkinIndex);
  // These colours are copies, so they have to be fetched again after SelectSkin or the scroll bars
  // keep the old theme.
  g_nScrollTrackColor = GetPaletteColor(20);
  g_nScrollThumbColor = GetPaletteColor(22);
  if (App()) App()->AppFrame()->HideMessage();
  ShowTimed(u"更换主题成功");
  // The panel's own ground is a copy too and is renewed before the listener and the last repaint.
  // The code 100 is the one CSettingsPage::OnSkinChanged checks for.
  ReadBackColor();
  if (m_pSkinChangeListener) m_pSkinChangeListener->OnSkinChanged(this, 100);
  if (window) PalSendMessage(window, EMsg_Refresh, 0, 1);
}

// Merges the portal's skins with the downloaded ones the portal does not list, and returns how
// many entries were added. With A and B from the portal and B and C downloaded, the result is A,
// B, C and the return value 3. The caller opens no page when it is 0.
int CSettingsPanelBase::BuildSkinChoices(const tagSkinList* list) {
  int added = 0;
  // An empty reply leaves the choices of an earlier call in place; only downloaded titles still
  // lacking are then added below.
  if (list && list->totalRecordCount && list->skins.m_nCount) {
    if (!m_pSkinChoices) m_pSkinChoices = new (std::nothrow) tagSkinChoiceList;
    if (!m_pSkinChoices) return 0;
    m_pSkinChoices->m_items.clear();
    m_pSkinChoices->m_nTotal = list->totalRecordCount;
    for (int i = 0; i < list->skins.m_nCount; ++i) {
      const tagSkinInfo* s = static_cast<const tagSkinInfo*>(list->skins.m_ppData[i]);
      if (!s) continue;
      tagSkinChoiceItem item{s->id, s->name ? s->name : u"", s->url ? s->url : u"", 0};
      // Titles are the only link between the portal's skins and those on the device, so equal
      // names mark an entry as installed.
      for (const auto& t : m_skinTitles)
        if (t == item.name) item.m_bInstalled = 1;
      m_pSkinChoices->m_items.push_back(item);
      ++added;
    }
  }
  if (m_pSkinChoices && !m_pSkinChoices->m_items.empty() && Skins()) {
    for (int i = 0; i < Skins()->GetSkinCount(1); ++i) {
      const char16_t* title = Skins()->GetSkinTitle(i, 1);
      if (!title) continue;
      bool found = false;
      for (const auto& item : m_pSkinChoices->m_items) found |= item.name == title;
      if (found) continue;
      const char16_t* url = Skins()->GetSkinUrl(i, 1);
      m_pSkinChoices->m_items.push_back(tagSkinChoiceItem{0, title, url ? url : u"", 1});
      // The total came from the portal and does not know this extra entry, so it is raised by one.
      ++m_pSkinChoices->m_nTotal;
      ++added;
    }
  }
  return added;
}

void CSettingsPanelBase::OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                                       const char16_t*) {
  if (requestType != RT_GET_SKIN_LIST) return;
  // On an error code the drop-down goes back to the theme in the record and no list is parsed.
  if (channel && channel->GetResultCode() != 0) {
    if (m_pThemeRow && Settings()) m_pThemeRow->Select(Settings()->m_nSkinIndex);
    return;
  }
  if (!data || length <= 0) return;
  tagSkinList list;
  // The list is initialised before the parser sees it and released on both the good and the bad
  // path, after BuildSkinChoices has taken what it needs.
  InitSystemBookmarkList(&list);
  int ok = ParseGetSkinListRsp(data, length, &list);
  int added = ok ? BuildSkinChoices(&list) : 0;
  ReleaseSkinList(&list);
  if (added <= 0) return;
  // The page opens only if a creator is registered for it; otherwise the user is told that the
  // operation is not supported.
  if (CRootView::GetCreator(EPage_MoreSkins) && m_pFrame && m_pFrame->GetPageManager()) {
    m_pFrame->GetPageManager()->ShowPage(EPage_MoreSkins, -1, reinterpret_cast<intptr_t>(m_pSkinChoices), 0);
  } else {
    ShowTimed(u"不支持的操作");
  }
}

void CSettingsPanelBase::SkinFolderFor(int index, std::u16string* folder) {
  // Cleared first, so an empty result means there is no folder; the callers take that as a reason
  // not to download or install.
  folder->clear();
  CSkinManager* skins = Skins();
  if (!skins) return;
  const char16_t* path =
      index < m_nInstalledSkins ? skins->GetSkinPath(index, 0) : skins->GetSkinPath(index - m_nInstalledSkins, 1);
  if (path) *folder = path;
}

void CSettingsPanelBase::StartPackageDownload(const std::u16string& url) {
  // Used for the first address and again after each redirect, so counters and the failure mark
  // start fresh. The old file must go because the data chunks are appended to it.
  m_nTotal = m_nReceived = 0;
  m_bWriteFailed = 0;
  PalDeleteFile(m_packagePath.c_str());
  // The tag given here comes back with the events, and the length check compares it with the same
  // constant.
  if (m_pSession)
    m_pSession->AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(kPackageTag),
                               IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0);
}

void CSettingsPanelBase::OnDialogResult(CWidget*, int result) {
  // Result 2 is the right key, which covers both refusing the question and cancelling the running
  // download. In either case the theme chosen for download is taken back.
  if (result == 2) {
    if (m_nPackageKind != EPkg_None && m_pSession) m_pSession->CancelDownload();
    m_nPackageKind = EPkg_None;
    RevertTheme();
    return;
  }
  // Other boxes of this panel report here too, so the answer counts only while the download
  // question is the open one.
  if (result != 0 || m_nPrompt != ESetPrompt_AskDownload || !m_pThemeRow || !Skins()) return;
  int i = m_pThemeRow->GetSelection();
  std::u16string folder;
  SkinFolderFor(i, &folder);
  const char16_t* url =
      i < m_nInstalledSkins ? Skins()->GetSkinUrl(i, 0) : Skins()->GetSkinUrl(i - m_nInstalledSkins, 1);
  std::u16string address = url ? url : u"";
  // Both the folder and the address are checked before a file or the session is touched.
  if (folder.empty() || !IsAllowedPackageUrl(address)) {
    RevertTheme();
    ShowBox(nullptr, kNetworkError, u"确定", nullptr);
    return;
  }
  // The package is collected in a temporary file beside the skin folders, named after the folder
  // it will be installed to.
  m_packagePath = std::u16string(Skins()->GetSkinsRoot()) + u"\\" + folder + u".tmp";
  m_packageUrl = address;
  m_nPrompt = ESetPrompt_Downloading;
  // The kind is set before the transfer starts, because OnDownloadEvent drops length, data and
  // finish events while it is EPkg_None.
  m_nPackageKind = EPkg_Skin;
  ClaimSession();
  if (m_pSession) m_pSession->CancelDownload();
  ShowBox(kAppTitle, kSkinDownloading, nullptr, u"取消");
  StartPackageDownload(m_packageUrl);
}

int CSettingsPanelBase::CheckRoom(int length) {
  // An unknown length cannot be checked and passes; a full disk then shows up as a failed write in
  // the data event.
  if (length <= 0 || !App()) return 1;
  if (SettingsFreeSpace(App()->AppFolder()) >= length) return 1;
  return 0;
}

void CSettingsPanelBase::FinishSkinPackage() {
  if (App()) App()->AppFrame()->HideMessage();
  // One unit more than the length passed to GetHeaderInfo, so the zeroed buffer keeps its
  // terminator.
  char16_t encoding[261] = {0};
  if (m_pSession) m_pSession->GetHeaderInfo(IDownload::EHeader_EncodingType, encoding, 260);
  // A compressed transfer is unpacked over the same file, because InstallSkinPackage is given just
  // this path. If unpacking yields nothing, the file stays as it came and the installer decides.
  if (WcsICmp(encoding, u"gzip") == 0) {
    uint8_t* data = nullptr;
    int size = PalReadFile(m_packagePath.c_str(), &data);
    if (data && size > 0) {
      CGzipDecoder decoder;
      unsigned char* out = nullptr;
      int n = decoder.Decompress(data, static_cast<size_t>(size), &out);
      if (n > 0 && out) PalWriteFile(m_packagePath.c_str(), out, n, 0, 0, 0);
      delete[] out;
    }
    delete[] data;
  }
  std::u16string folder;
  SkinFolderFor(m_pThemeRow ? m_pThemeRow->GetSelection() : -1, &folder);
  // Starts as a failure, so a write error or a missing folder, which skip the installer, end in
  // the same branch as a failed installation. Success is 0.
  int installed = -1;
  if (!m_bWriteFailed && Skins() && !folder.empty())
    installed = Skins()->InstallSkinPackage(m_packagePath.c_str(), folder.c_str());
  // The temporary file is removed whether or not the installation worked.
  PalDeleteFile(m_packagePath.c_str());
  m_nPackageKind = EPkg_None;
  if (installed != 0) {
    // A package that did not install is a failure: the old theme stays.
    RevertTheme();
    ShowBox(nullptr, m_bWriteFailed ? u"存储空间不足" : u"主题安装失败", u"确定", nullptr);
    return;
  }
  ShowTimed(u"下载成功");
  // The new index already stands in the record since the question was asked, so ApplyTheme selects
  // the skin just installed. The record is saved after that.
  ApplyTheme();
  if (Settings()) Settings()->Save(1, 1);
}

// Drives both kinds of package transfer, with m_nPackageKind telling them apart. Cases that end in
// break ask for a repaint at the bottom, while a return leaves without it.
void CSettingsPanelBase::OnDownloadEvent(int code, void* data, int length, int tag, int extra) {
  switch (code) {
    case EDl_ConnectionFailed:
    case EDl_ConnectionUnavailable:
    case EDl_SendFailed:
    case EDl_StepTimeout:
    case EDl_TransferFailed:
    case EDl_ReadTimeout:
    case 16:
      // An upgrade has no theme to take back. The kind must be read here and in the next line
      // before it is cleared.
      if (m_nPackageKind == EPkg_Skin) RevertTheme();
      if (m_nPackageKind != EPkg_None) PalDeleteFile(m_packagePath.c_str());
      m_nPackageKind = EPkg_None;
      if (App()) App()->AppFrame()->HideMessage();
      ShowBox(nullptr, kNetworkError, u"确定", nullptr);
      break;
    case EDl_ContentLength: {
      if (m_nPackageKind == EPkg_None) return;
      // The announced length arrives in extra. Space is checked for a status of 200, so the body
      // length of a redirect does not count as the package size.
      if (tag == kPackageTag && m_pSession && m_pSession->GetStatusCode() == 200 && !CheckRoom(extra)) {
        if (m_nPackageKind == EPkg_Skin) RevertTheme();
        m_pSession->CancelDownload();
        m_nPackageKind = EPkg_None;
        ShowBox(u"信息", u"存储空间不足", u"确定", nullptr);
        return;
      }
      char16_t text[128];
      char buf[96];
      if (m_nPackageKind == EPkg_Skin) {
        // The larger length wins, so a later and smaller report does not shrink the total. A
        // length of 51200 is shown as "0K/50K".
        m_nTotal = std::max(m_nTotal, extra);
        if (m_nTotal > 0) {
          std::snprintf(buf, sizeof buf, "\r\n0K/%dK", m_nTotal / 1024);
          std::u16string t = std::u16string(kSkinDownloading) + Utf16(buf);
          if (App()) App()->SetMessageText(t.c_str(), 1);
          m_nPrompt = ESetPrompt_Progress;
        }
      } else {
        // An upgrade length up to 10240 is not accepted as a package: 10240 leaves the total at 0
        // and leads to the error box, while 10241 is taken.
        if (extra > 10240 && extra > m_nTotal) m_nTotal = extra;
        if (m_nTotal > 0) {
          std::snprintf(buf, sizeof buf, "0K/%dK", m_nTotal / 1024);
          std::u16string t = std::u16string(kUpgradeDownloading) + Utf16(buf);
          if (App()) App()->SetMessageText(t.c_str(), 1);
        } else {
          ShowBox(nullptr, u"升级包大小有误.", u"确定", nullptr);
        }
      }
      (void)text;
      break;
    }
    case EDl_Data: {
      if (m_nPackageKind == EPkg_None || !data || length <= 0) return;
      // Without an accepted total the upgrade's data is thrown away and no file grows.
      if (m_nPackageKind == EPkg_Upgrade && m_nTotal <= 0) return;
      // A failed write is only noted here; the finish event reads the mark and then reports lack
      // of space.
      if (!PalAppendFile(m_packagePath.c_str(), data, length)) m_bWriteFailed = 1;
      m_nReceived += length;
      // Keeps the display from passing the total when more arrives than was announced. With 30000
      // of 51200 bytes the text reads "29K/50K", since the division drops the rest.
      if (m_nTotal > 0 && m_nReceived > m_nTotal) m_nReceived = m_nTotal;
      char buf[96];
      std::snprintf(buf, sizeof buf, m_nPackageKind == EPkg_Skin ? "\r\n%dK/%dK" : "%dK/%dK", m_nReceived / 1024,
                    m_nTotal / 1024);
      std::u16string t = std::u16string(m_nPackageKind == EPkg_Skin ? kSkinDownloading : kUpgradeDownloading) +
                         Utf16(buf);
      if (App()) App()->SetMessageText(t.c_str(), 0);
      // Paints through the throttle with its own flag and returns, so the common repaint at the
      // end is not added for each chunk.
      Refresh(1);
      return;
    }
    case EDl_Finished: {
      if (m_nPackageKind == EPkg_None) return;
      m_nPrompt = ESetPrompt_None;
      int status = m_pSession ? m_pSession->GetStatusCode() : 0;
      // Folds all 3xx codes into one, so that 307, for example, also reaches the redirect branch
      // below.
      if (status >= 300 && status <= 399) status = 302;
      if (status == 200 || status == 206) {
        if (m_nPackageKind == EPkg_Skin) {
          FinishSkinPackage();
        } else if (m_nTotal > 0) {
          if (App()) App()->AppFrame()->HideMessage();
          if (m_bWriteFailed) {
            PalDeleteFile(m_packagePath.c_str());
            m_nPackageKind = EPkg_None;
            ShowBox(nullptr, u"存储空间不足", u"确定", nullptr);
          } else {
            std::u16string text = u"升级包更新成功,已保存到手机中:" + m_packagePath;
            // The right answer to this box is worked out in CUpgradeCheckPanel::OnDialogResult,
            // which knows this stage.
            m_nPrompt = ESetPrompt_PackageReady;
            ShowBox(kAppTitle, text.c_str(), u"确定", u"返回");
          }
        }
      } else if (status >= 301 && status <= 303) {
        char16_t location[1025] = {0};
        if (m_pSession) m_pSession->GetHeaderInfo(IDownload::EHeader_Location, location, 1024);
        m_nTotal = m_nReceived = 0;
        if (location[0]) {
          // The new address passes the same test as the first one: http or https and no user part,
          // with the host left open.
          if (!IsAllowedPackageUrl(location)) {
            // A redirect elsewhere than the portal's own host, or to another scheme, is refused.
            if (m_nPackageKind == EPkg_Skin) RevertTheme();
            PalDeleteFile(m_packagePath.c_str());
            m_nPackageKind = EPkg_None;
            if (App()) App()->AppFrame()->HideMessage();
            ShowBox(nullptr, kNetworkError, u"确定", nullptr);
            break;
          }
          m_packageUrl = location;
          m_nPrompt = ESetPrompt_Downloading;
          // The transfer begins again from an empty file and keeps its kind, so the next finish
          // event can be the package or one more redirect.
          StartPackageDownload(m_packageUrl);
        }
      } else {
        // Any other status is a failed download, not a finished one.
        if (m_nPackageKind == EPkg_Skin) RevertTheme();
        PalDeleteFile(m_packagePath.c_str());
        m_nPackageKind = EPkg_None;
        if (App()) App()->AppFrame()->HideMessage();
        ShowBox(nullptr, kNetworkError, u"确定", nullptr);
      }
      break;
    }
    case EDl_Cancelled:
      // Removes the partial file if a package was still marked as running; the code that cancelled
      // shows the messages.
      if (m_nPackageKind != EPkg_None) PalDeleteFile(m_packagePath.c_str());
      return;
    default:
      // Set-Cookie of a package host never reaches the portal session (event 17 is ignored).
      return;
  }
  Refresh(0);
}

// ---- reading tab -------------------------------------------------------------------------------

CListPanel* CreateSettingsPanel(CAppFrame* frame) {
  // No rows exist after Init; they are made when the list is first shown.
  CSettingsPanel* panel = new (std::nothrow) CSettingsPanel();
  if (!panel) return nullptr;
  panel->Init(frame);
  return panel;
}

namespace {
CSettingSwitchRow* MakeSwitch(CAppFrame* frame, COrvoFont* font, int kind, const char16_t* title,
                              ISettingRowListener* listener, const char16_t* const* labels, int count) {
  CSettingSwitchRow* row = new (std::nothrow) CSettingSwitchRow(frame, font, kind);
  if (!row) return nullptr;
  row->SetTitle(title);
  row->SetListener(listener);
  for (int i = 0; i < count; ++i) {
    COptionButton* b = CreateOptionButton(frame, row, nullptr);
    // A button that could not be created is left out, and the row is still returned with the
    // others.
    if (!b) continue;
    b->SetCaption(labels[i]);
    row->AddButton(b);
  }
  return row;
}
// The button index doubles as the stored value: 0 is on for sound, vibration and page turn, so
// those rows store it as it is. The prompt rows have to invert it.
const char16_t* const kOnOff[2] = {u"开", u"关"};
}  // namespace

void CSettingsPanel::CreateRows() {
  CUserSettings* s = Settings();
  COrvoFont* font = GetFont();
  m_pFontRow = new (std::nothrow) CSettingComboRow(m_pFrame, font, ESetRow_FontSize);
  if (m_pFontRow) {
    m_pFontRow->SetTitle(u"字体设置:");
    m_pFontRow->SetListener(this);
    // Fills the labels of this panel and the shared size table in one go, so both follow the same
    // screen size.
    BuildFontSizeTable(&m_fontLabels, FontSizeTable(), 0);
    std::vector<const char16_t*> items;
    for (const auto& l : m_fontLabels) items.push_back(l.c_str());
    m_pFontRow->SetItems(items.data(), static_cast<int>(items.size()));
    // The preview gets the table as plain ints, which depends on the layout of the struct: the
    // count comes first and the sizes follow.
    m_pFontRow->SetPreviewSource(reinterpret_cast<const int*>(FontSizeTable()));
    if (s) m_pFontRow->Select(s->m_nFontSizeChoice);
    AddRow(m_pFontRow);
  }
  m_pThemeRow = new (std::nothrow) CSettingComboRow(m_pFrame, font, ESetRow_Theme);
  if (m_pThemeRow) {
    m_pThemeRow->SetTitle(u"主题色调:");
    m_pThemeRow->SetListener(this);
    // The titles have to be read before SetThemeItems, which makes the entries from them.
    BuildThemeTitles();
    SetThemeItems();
    AddRow(m_pThemeRow);
  }
  if ((m_pSoundRow = MakeSwitch(m_pFrame, font, ESetRow_Sound, u"声音开关:", this, kOnOff, 2))) {
    if (s) m_pSoundRow->Select(s->m_bDisplayOption1);
    AddRow(m_pSoundRow);
  }
  if ((m_pVibrationRow = MakeSwitch(m_pFrame, font, ESetRow_Vibration, u"震动设置:", this, kOnOff, 2))) {
    if (s) m_pVibrationRow->Select(s->m_bDisplayOption2);
    AddRow(m_pVibrationRow);
  }
  if ((m_pMagazineTurnRow = MakeSwitch(m_pFrame, font, ESetRow_MagazineTurn, u"杂志翻页:", this, kOnOff, 2))) {
    if (s) m_pMagazineTurnRow->Select(s->m_bDisplayOption3);
    AddRow(m_pMagazineTurnRow);
  }
  m_pButtonRow = new (std::nothrow) CSettingButtonRow(m_pFrame, font, ESetRow_Buttons);
  if (m_pButtonRow) {
    m_pButtonRow->SetListener(this);
    if (CPushButton* b = CreatePushButtonAlt(m_pFrame, nullptr, nullptr)) {
      b->SetCaption(u"恢复默认");
      m_pButtonRow->AddButton(b);
    }
    AddRow(m_pButtonRow);
  }
  if (GetList()) GetList()->Relayout(0);
  RefreshList();
}

void CSettingsPanel::OnShow() {
  SetVisible(1);
  // The page turn setting is read from the record again at each showing, so a change made
  // elsewhere appears here.
  if (m_pMagazineTurnRow && Settings()) m_pMagazineTurnRow->Select(Settings()->m_bDisplayOption3);
  if (m_pFontRow) m_pFontRow->OnDeselect(0, 0);
  if (m_pThemeRow) m_pThemeRow->OnDeselect(0, 0);
  if (m_pButtonRow) m_pButtonRow->OnDeselect(0, 0);
}

void CSettingsPanel::OnSettingChanged(CSettingRow* row, int value) {
  // The user is at work in this panel, so it takes the session back in case another observer was
  // set.
  ClaimSession();
  CUserSettings* s = Settings();
  if (!row || !s) return;
  switch (row->GetKind()) {
    case ESetRow_FontSize:
      // Selecting the same size again causes no save.
      if (value != s->m_nFontSizeChoice) {
        s->m_nFontSizeChoice = value;
        MarkChanged();
      }
      break;
    case ESetRow_Sound:
      s->m_bDisplayOption1 = value;
      MarkChanged();
      break;
    case ESetRow_Vibration:
      s->m_bDisplayOption2 = value;
      MarkChanged();
      break;
    case ESetRow_MagazineTurn:
      s->m_bDisplayOption3 = value;
      MarkChanged();
      break;
    case ESetRow_Buttons:
      RestoreDefaults();
      break;
    case ESetRow_Theme: {
      if (!m_pThemeRow) return;
      const int logged = App() && App()->PortalApp()->IsLoggedIn();
      // The last entry is no theme but the way to more skins, so the selection returns to the
      // current theme before anything else happens. The list is requested only when signed on.
      if (value == m_pThemeRow->GetItemCount() - 1) {
        m_pThemeRow->Select(s->m_nSkinIndex);
        if (logged) RequestSkinList();
        else ShowTimed(u"离线模式功能受限");
        return;
      }
      if (value == s->m_nSkinIndex) return;
      if (Skins() && Skins()->IsSkinInstalled(value)) {
        // The index is stored first because ApplyTheme reads the theme to select from the record.
        s->m_nSkinIndex = value;
        ApplyTheme();
        MarkChanged();
      } else if (logged) {
        // Stored before the user has agreed; a refusal or a failed download goes through
        // RevertTheme, which puts the old index back.
        s->m_nSkinIndex = value;
        ShowBox(kAppTitle, u"您选择的主题不存在,是否从网络上下载?", u"是", u"否");
        m_nPrompt = ESetPrompt_AskDownload;
      } else {
        // Without a sign-on there is nothing to download from, so the record stays and only the
        // drop-down is set back.
        m_pThemeRow->Select(s->m_nSkinIndex);
        ShowBox(nullptr, u"您还没有下载该主题", u"确定", nullptr);
      }
      break;
    }
    default:
      break;
  }
}

void CSettingsPanel::RestoreDefaults() {
  CUserSettings* s = Settings();
  if (!s) return;
  // The theme is changed only if it is not the first one already, which spares the waiting message
  // and two repaints.
  if (s->m_nSkinIndex != 0) {
    s->m_nSkinIndex = 0;
    if (m_pThemeRow) m_pThemeRow->Select(0);
    ApplyTheme();
  }
  // Index 4 is the fifth size, so its label depends on the screen: "18" at 240x320 and "13号" at
  // 320x240.
  s->m_nFontSizeChoice = 4;
  if (m_pFontRow) m_pFontRow->Select(4);
  s->m_bDisplayOption1 = 0;
  if (m_pSoundRow) m_pSoundRow->Select(0);
  s->m_bDisplayOption2 = 0;
  if (m_pVibrationRow) m_pVibrationRow->Select(0);
  s->m_bDisplayOption3 = 0;
  if (m_pMagazineTurnRow) m_pMagazineTurnRow->Select(0);
  MarkChanged();
}

// ---- upgrade check -----------------------------------------------------------------------------

CUpgradeCheckPanel::~CUpgradeCheckPanel() { FreeClientInfo(); }

// Frees the record and its four strings, all owned by the panel since OnPortalReply took them
// over. The pointer is cleared, so a second call does nothing.
void CUpgradeCheckPanel::FreeClientInfo() {
  if (!m_pClientInfo) return;
  delete[] m_pClientInfo->updateVersion;
  delete[] m_pClientInfo->updateURL;
  delete[] m_pClientInfo->mustUpdate;
  delete[] m_pClientInfo->updateMessage;
  delete m_pClientInfo;
  m_pClientInfo = nullptr;
}

void CUpgradeCheckPanel::CheckUpdate() {
  if (App() && App()->Channel(1)) App()->Channel(1)->CheckUpdate(this, 1, 1);
}

void CUpgradeCheckPanel::ShowUpgradePrompt(const tagClientInfo* info) {
  if (!info || !info->updateURL) return;
  if (App()) App()->AppFrame()->HideMessage();
  const char16_t* text = info->updateMessage;
  // The portal's own text goes first. Without one, the fixed text depends on whether the update is
  // marked as compulsory with "true".
  if (!text || !text[0]) {
    text = WcsCmp(info->mustUpdate, u"true") == 0
               ? u"您的版本过低,您必须下载更新后,才能正常使用!请点击确定升级客户端."
               : u"发现新版本,为了让您有更好的使用体验,建议您下载更新使用!请点击确定升级客户端.";
  }
  ShowBox(kAppTitle, text, u"确定", u"取消");
  m_nPrompt = ESetPrompt_AskDownload;
}

// Replaces the base class handler, so the prompt stages here belong to the upgrade: question,
// download, stored package. Starting a download returns early, because the last line would clear
// the stage it has just set.
void CUpgradeCheckPanel::OnDialogResult(CWidget*, int result) {
  if (m_nPrompt == ESetPrompt_AskDownload && result == 0 && m_pClientInfo && m_pClientInfo->updateURL) {
    std::u16string url = m_pClientInfo->updateURL;
    if (!IsAllowedPackageUrl(url) || !App()) {
      m_nPrompt = ESetPrompt_None;
      ShowBox(nullptr, kNetworkError, u"确定", nullptr);
      return;
    }
    // The package is kept in the program's own folder under the name the program chose; it is
    // never opened from here.
    const char16_t* name = App()->SetUpgradePackageName(url.c_str());
    std::u16string folder = std::u16string(App()->AppFolder()) + u"\\upgrade";
    // The folder is made before the download, since the data chunks are appended to a file inside
    // it.
    PalCreateFolder(folder.c_str());
    // No separator is added here, so the name has to begin with one, as the fallback does.
    m_packagePath = folder + (name ? name : u"\\Pagoro.cab");
    m_packageUrl = url;
    if (m_pSession) m_pSession->CancelDownload();
    App()->AppFrame()->HideMessage();
    ShowBox(kAppTitle, u"准备下载升级包", nullptr, u"取消");
    ClaimSession();
    // Kind and stage are set before the transfer, so that its first events are not dropped as
    // belonging to nobody.
    m_nPackageKind = EPkg_Upgrade;
    m_nPrompt = ESetPrompt_Downloading;
    StartPackageDownload(url);
    return;
  }
  if (m_nPrompt == ESetPrompt_PackageReady && result == 0) {
    // The stored package is left for the person to install; the program does not run it.
    ShowTimed(u"升级包已保存");
  } else if (m_nPrompt == ESetPrompt_Downloading && result == 2) {
    // Only the right key stops the transfer; after that late data events find no package kind and
    // are ignored.
    if (m_pSession) m_pSession->CancelDownload();
    m_nPackageKind = EPkg_None;
  }
  m_nPrompt = ESetPrompt_None;
}

// ---- system tab --------------------------------------------------------------------------------

CListPanel* CreateUpdateReminderPanel(CAppFrame* frame) {
  CUpdateReminderPanel* panel = new (std::nothrow) CUpdateReminderPanel();
  if (!panel) return nullptr;
  panel->Init(frame);
  return panel;
}

void CUpdateReminderPanel::CreateRows() {
  CUserSettings* s = Settings();
  COrvoFont* font = GetFont();
  const int logged = App() && App()->PortalApp()->IsLoggedIn();
  const char16_t* const storage[2] = {u"存储卡", u"手机"};
  if ((m_pStorageRow = MakeSwitch(m_pFrame, font, ESetRow_Storage, u"存储位置:", this, storage, 2))) {
    // Button 0 stands for the storage card and cannot be chosen while no card is in the device.
    if (IsStorageCardMissing()) m_pStorageRow->EnableButton(0, 0);
    if (s) m_pStorageRow->Select(s->m_nStorageLocation);
    AddRow(m_pStorageRow);
  }
  const char16_t* const modes[3] = {u"24小时", u"定时", u"即时"};
  if ((m_pReminderRow = MakeSwitch(m_pFrame, font, ESetRow_UpdateReminder, u"预订更新:", this, modes, 3))) {
    m_pReminderRow->SetButtonGap(SettingRowMetrics().optionGap);
    // The mode is kept by the portal, so its buttons work only when signed on.
    for (int i = 0; i < 3; ++i) m_pReminderRow->EnableButton(i, logged);
    if (s) m_pReminderRow->Select(s->m_nUpdateType);
    AddRow(m_pReminderRow);
  }
  // The prompts store 1 for on while their first button is "开".
  if ((m_pLoginPromptRow = MakeSwitch(m_pFrame, font, ESetRow_LoginPrompt, u"登录提示:", this, kOnOff, 2))) {
    if (s) m_pLoginPromptRow->Select(s->m_bShowTips ? 0 : 1);
    AddRow(m_pLoginPromptRow);
  }
  if ((m_pInteractionRow = MakeSwitch(m_pFrame, font, ESetRow_InteractionPrompt, u"互动提示:", this, kOnOff, 2))) {
    if (s) m_pInteractionRow->Select(s->m_bReadingPrompt ? 0 : 1);
    AddRow(m_pInteractionRow);
  }
  m_pButtonRow = new (std::nothrow) CSettingButtonRow(m_pFrame, font, ESetRow_Buttons, 1);
  if (m_pButtonRow) {
    // Six spaces of title put the buttons in under the switches' options.
    m_pButtonRow->SetTitle(u"      ");
    m_pButtonRow->SetListener(this);
    if (CPushButton* b = CreatePushButtonAlt(m_pFrame, nullptr, nullptr)) {
      b->SetCaption(u"恢复默认");
      m_pButtonRow->AddButton(b);
    }
    if (CPushButton* b = CreatePushButtonAlt(m_pFrame, nullptr, nullptr)) {
      b->SetCaption(u"检查更新");
      b->SetPenEnabled(logged);
      // Kept only when the button starts out disabled, so that OnShow can enable it after a later
      // sign-on.
      if (!logged) m_pCheckButton = b;
      m_pButtonRow->AddButton(b);
    }
    AddRow(m_pButtonRow);
  }
  // The mode's confirmation text closes the list, under the buttons.
  m_pReminderTextRow = new (std::nothrow) CSettingTextRow(m_pFrame, font, ESetRow_ReminderText);
  if (m_pReminderTextRow) {
    m_pReminderTextRow->AddText(ReminderText(s ? s->m_nUpdateType : 0));
    AddRow(m_pReminderTextRow);
  }
  if (GetList()) GetList()->Relayout(0);
  RefreshList();
}

// Brings the rows up to date with the record, the card and the sign-on. Besides the normal
// showing, CUpdateTypeFetch calls it when the portal's mode has arrived, so it must stand being
// called repeatedly.
void CUpdateReminderPanel::OnShow() {
  SetVisible(1);
  CUserSettings* s = Settings();
  if (!s) return;
  if (m_pStorageRow) {
    if (s->m_nStorageLocation) {
      m_pStorageRow->Select(1);
    } else if (!IsStorageCardMissing()) {
      m_pStorageRow->EnableButton(0, 1);
      m_pStorageRow->Select(0);
    } else {
      // With the card gone the row shows the phone, but the record keeps 0. When the card is back,
      // the next showing selects it again.
      m_pStorageRow->EnableButton(0, 0);
      m_pStorageRow->Select(1);
    }
  }
  if (App() && App()->PortalApp()->IsLoggedIn()) {
    if (m_pReminderRow)
      for (int i = 0; i < 3; ++i) m_pReminderRow->EnableButton(i, 1);
    if (m_pCheckButton) m_pCheckButton->SetPenEnabled(1);
  }
  if (m_pInteractionRow) {
    // Inverted as in CreateRows: 1 in the record is button 0. A value other than 0 and 1 leaves
    // the selection as it is.
    if (s->m_bReadingPrompt == 0) m_pInteractionRow->Select(1);
    else if (s->m_bReadingPrompt == 1) m_pInteractionRow->Select(0);
  }
  if (m_pButtonRow) m_pButtonRow->OnDeselect(0, 0);
}

int BacklightSeconds(int choice) {
  static const int kSeconds[] = {10, 30, 60, 120, 180, 240, 300};
  // Choices count from 1, so choice 2 gives 30 seconds. Anything outside 1 to 7 gives 0.
  return choice >= 1 && choice <= 7 ? kSeconds[choice - 1] : 0;
}

// The level counts from 0 in the record and from 1 for the platform: choice 2 with level 2 calls
// PalSetBacklight(30, 3).
void ApplyBacklightChoice(int choice, int level) { PalSetBacklight(BacklightSeconds(choice), level + 1); }

void CUpdateReminderPanel::OnSettingChanged(CSettingRow* row, int value) {
  CUserSettings* s = Settings();
  if (!row || !s) return;
  switch (row->GetKind()) {
    // No row of these two kinds is shown; the values are still kept and applied when one reports.
    case ESetRow_Backlight:
      s->m_nBacklightChoice = value;
      ApplyBacklightChoice(s->m_nBacklightChoice, s->m_nBrightness);
      break;
    case ESetRow_BacklightLevel:
      s->m_nBrightness = value;
      ApplyBacklightChoice(s->m_nBacklightChoice, s->m_nBrightness);
      break;
    case ESetRow_Storage:
      s->m_nStorageLocation = value;
      break;
    case ESetRow_LoginPrompt:
      s->m_bShowTips = value == 0 ? 1 : 0;
      break;
    case ESetRow_UpdateReminder:
      // Only a real change goes to the portal, so tapping the current mode sends nothing.
      if (value != s->m_nUpdateType) {
        s->m_nUpdateType = value;
        SendUpdateType(value);
      }
      break;
    case ESetRow_Buttons:
      // The values follow the order in which CreateRows adds the buttons: 0 restores the defaults,
      // 1 checks for an update.
      if (value == 1) {
        CheckUpdate();
      } else if (value == 0) {
        RestoreDefaults();
        // RestoreDefaults changes the mode only in the record and on the row, so the portal and
        // the text row are told separately.
        SendUpdateType(s->m_nUpdateType);
      }
      break;
    case ESetRow_InteractionPrompt:
      s->m_bReadingPrompt = value == 0 ? 1 : 0;
      break;
    default:
      break;
  }
  MarkChanged();
}

void CUpdateReminderPanel::RestoreDefaults() {
  CUserSettings* s = Settings();
  if (!s) return;
  s->m_nBacklightChoice = 2;
  s->m_nBrightness = 2;
  s->m_bShowTips = 1;
  if (m_pLoginPromptRow) m_pLoginPromptRow->Select(0);
  // The default is the card, or the phone when there is no card.
  s->m_nStorageLocation = IsStorageCardMissing() ? 1 : 0;
  if (m_pStorageRow) m_pStorageRow->Select(s->m_nStorageLocation);
  s->m_nUpdateType = 0;
  if (m_pReminderRow) m_pReminderRow->Select(0);
  s->m_bReadingPrompt = 1;
  if (m_pInteractionRow) m_pInteractionRow->Select(0);
  MarkChanged();
}

void CUpdateReminderPanel::SendUpdateType(int mode) {
  // The explanation under the buttons follows the new mode at once, without waiting for the
  // portal.
  if (m_pReminderTextRow) {
    m_pReminderTextRow->ClearTexts();
    m_pReminderTextRow->AddText(ReminderText(mode));
  }
  CParameterList params;
  params.Set(u"UpdateType", ReminderTypeValue(mode));
  // Set before the request and even if no channel is there to send it. While it stays 1, the next
  // showing of the settings page asks the portal for its mode, which then replaces the local one.
  g_bUpdateTypePending = 1;
  if (App() && App()->Channel(1)) App()->Channel(1)->ModifyUserInfo(this, 1, &params, 1, 1);
  params.Destroy();
}

void CUpdateReminderPanel::OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                                         const char16_t* file) {
  if (requestType == RT_CHECK_UPDATE) {
    // Drops the answer of an earlier check before the new one is parsed.
    FreeClientInfo();
    tagAuthenticateResult result;
    InitAuthenticateResult(&result);
    if (data && length > 0) ParseCheckUpdateRsp(data, length, &result);
    m_pClientInfo = result.clientInfo;
    // The client info now belongs to the panel; clearing the pointer keeps the release call from
    // freeing it as well.
    result.clientInfo = nullptr;
    ReleaseAuthenticateResult(&result);
    // Both a version and an address are needed for the question, so an answer without them shows
    // nothing.
    if (m_pClientInfo && m_pClientInfo->updateVersion && m_pClientInfo->updateURL) ShowUpgradePrompt(m_pClientInfo);
  } else if (requestType == RT_MODIFY_USER_INFO) {
    g_bUpdateTypePending = 0;
  } else {
    // The skin list and other replies go to the base class, whose handler this one hides.
    CSettingsPanelBase::OnPortalReply(channel, data, length, requestType, file);
  }
}

// ---- page --------------------------------------------------------------------------------------

void CSettingsPage::LoadSkin(CAppFrame* frame) { CreateFromSkin(frame, u"Settings", 1); }

void CSettingsPage::OnCreate() {
  CContentPage::OnCreate();
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"设置", 0);
  CSettingsTabView* view = new (std::nothrow) CSettingsTabView(m_pPageManager);
  if (!view) return;
  // The view is attached first, because CreateSubView takes no argument and works on the attached
  // one.
  SetSubView(view);
  CreateSubView();
}

// ---- the portal's reminder mode ------------------------------------------------------------------

int ReminderModeOfTypeValue(const char16_t* value) {
  // A missing or unknown value gives -1, which StoreUpdateTypeOfUserInfo takes as a reason to keep
  // the local mode.
  if (!value) return -1;
  const std::u16string v = value;
  if (v == u"3") return 0;
  if (v == u"1") return 1;
  if (v == u"2") return 2;
  return -1;
}

// Takes the reminder mode out of a user info reply and returns 1 when it could be used. The
// portal's value wins over the local one.
int StoreUpdateTypeOfUserInfo(const void* data, int length) {
  if (!data || length <= 0) return 0;
  int total = 0, stored = 0;
  CParameterList params;
  if (ParseGetUserInfoRsp(data, length, &total, &params) == 1) {
    const int mode = ReminderModeOfTypeValue(params.Get(u"UpdateType"));
    CUserSettings* s = App() ? App()->Settings() : nullptr;
    if (s && mode >= 0) {
      // The record is saved only when the mode differs, but the pending mark is cleared either
      // way, since both sides now agree.
      if (mode != s->m_nUpdateType) {
        s->m_nUpdateType = mode;
        s->Save(1, 1);
      }
      g_bUpdateTypePending = 0;
      stored = 1;
    }
  }
  params.Destroy();
  return stored;
}

namespace {

// Waits for the user info reply apart from any page. Its one instance lives as long as the
// program, so the channel never holds a listener that went away with a closed page.
class CUpdateTypeFetch : public IPortalListener {
 public:
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t*) override {
    if (requestType != RT_GET_USER_INFO) return;
    // Detaches itself only if it is still the listener, so one set by other code in the meantime
    // is not removed. This comes before the event test and so happens for other events of this
    // request too.
    if (channel && channel->m_pListener == this) channel->SetListener(nullptr);
    if (event != 13) return;
    if (StoreUpdateTypeOfUserInfo(data, length)) RefreshShownSettings();
  }

 private:
  static void RefreshShownSettings() {
    CPageManager* manager = App() ? App()->AppFrame()->GetPageManager() : nullptr;
    CContainerWidget* current = manager ? manager->GetCurrentPage() : nullptr;
    // The page id is what makes the cast below valid, and the user may have left the settings
    // while the request was running.
    if (!current || current->GetPageId() != EPage_Settings) return;
    CSettingsTabView* view = static_cast<CSettingsPage*>(current)->GetTabView();
    // The panel may not exist or may be of another type, and the checked cast gives null in both
    // cases.
    auto* system = view ? dynamic_cast<CUpdateReminderPanel*>(view->FindPanel(1)) : nullptr;
    if (system) system->OnShow();
  }
};

CUpdateTypeFetch g_updateTypeFetch;

}  // namespace

int FetchPendingUpdateType() {
  IReaderServices* app = App();
  // Asks only while a sent mode is unconfirmed and the user is signed on, so opening the page
  // normally costs no request.
  if (!g_bUpdateTypePending || !app || !app->PortalApp()->IsLoggedIn() || !app->Channel(1)) return 0;
  return app->Channel(1)->GetUserInfo(&g_updateTypeFetch, 1, 1) ? 1 : 0;
}

void CSettingsPage::OnShow(intptr_t argument) {
  // The request goes out before the page is shown; the reply updates the system tab later if the
  // page is still open.
  FetchPendingUpdateType();
  CSubViewPage::OnShow(argument);
}

void CSettingsPage::OnHide(intptr_t value) {
  CContentPage::OnHide(value);
  // Saves once more on leaving, with a different second argument than the saves after each single
  // change.
  if (App() && App()->Settings()) App()->Settings()->Save(0, 1);
}

int CSettingsPage::OnSkinChanged(CWidget*, int code) {
  // Reacts to the code ApplyTheme sends and reads the page's own ground colour from the new skin.
  if (code != 100) return 0;
  ReadBackColor();
  return EResult_Handled;
}

CContainerWidget* CreateSettingsPage(CAppFrame* frame, CRootView* rootView, int) {
  CSettingsPage* page = new (std::nothrow) CSettingsPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}

void RegisterSettingsPages() {
  // Has to run before the settings are opened. OnPortalReply looks for the creator of the second
  // page before showing it, and the two makers give the tab view its panels.
  CRootView::SetCreator(EPage_Settings, CreateSettingsPage);
  CRootView::SetCreator(EPage_MoreSkins, CreateMoreSkinsPage);
  SettingsPanelMakers().pfnCreateSettingsPanel = CreateSettingsPanel;
  SettingsPanelMakers().pfnCreateUpdateReminderPanel = CreateUpdateReminderPanel;
}
