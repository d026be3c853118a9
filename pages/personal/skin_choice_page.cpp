// The skin choice page: one row per offered skin with its "下载" or "删除" button, the package
// download and install, the downloaded-skins file written through a temporary file with every server
// text escaped, deletion limited to the program's own "skin<digits>" folders, and the stored skin
// index kept on the same skin when the downloaded list changes.
#include "pages/personal/skin_choice_page.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "app/main_app.h"
#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "app/user_settings.h"
#include "core/gzip_decoder.h"
#include "pages/personal/settings_panels.h"
#include "platform/pal.h"
#include "portal/portal_support.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Lists the offered skins and downloads, installs or deletes them. A row asks for confirmation on
// a tap and then calls the panel, which runs one package transfer at a time through the shared
// download session and receives its events in OnDownloadEvent. The flag m_bActive decides whether
// those events and a cancel answer still count. After an install or a delete the downloaded list
// is written from memory, loaded again, and the stored skin index is shifted, in that order,
// because the writer reads the old list from the skin manager. The page hosts the panel and saves
// the settings when it is left.
const char16_t kSkinDownloading[] = u"主题正在下载中:";
const int kPackageTag = 2;

// The services can be null, so the helpers below and their callers test each result before using
// it.
IReaderServices* App() { return GetReaderServices(); }
CSkinManager* Skins() { return App() ? App()->Skins() : nullptr; }
CUserSettings* Settings() { return App() ? App()->Settings() : nullptr; }

// Widens byte by byte, which is right for plain ASCII only; the callers pass fixed text and
// digits.
std::u16string Ascii(const char* text) {
  std::u16string out;
  while (*text) out.push_back(static_cast<char16_t>(*text++));
  return out;
}

// Id 12 gives "skin12". The buffer holds the longest int with its sign.
std::u16string SkinFolderName(int id) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "skin%d", id);
  return Ascii(buf);
}

void ShowBox(IDialogListener* l, const char16_t* title, const char16_t* text, const char16_t* left,
             const char16_t* right) {
  if (App()) App()->AppFrame()->ShowMessageExW(l, title, text, left, right);
}

void ShowTimed(IDialogListener* l, const char16_t* text) {
  if (App()) App()->ShowTimedMessage(l, nullptr, text, nullptr, nullptr, 3000);
}

void Refresh(int flag) {
  // Posted through the throttle: a run of data chunks asks for one paint (see the settings tabs).
  host::Window* window = App() ? App()->PortalApp()->GetMainWindow() : nullptr;
  // Posted, not sent, so the paint happens later and the download event returns at once.
  if (window) PalPostMessageThrottled(window, EMsg_Refresh, 0, flag);
}

}  // namespace

// Accepts "skin12" but not "skin", "Skin5", "skin1a" or anything with a separator or dots, so a
// path built from an accepted name stays directly under the skins root. The checks run left to
// right and stop at the first mismatch, so a short string is not read past its end.
int IsDownloadedSkinFolder(const char16_t* path) {
  if (!path || path[0] != u's' || path[1] != u'k' || path[2] != u'i' || path[3] != u'n' || !path[4]) return 0;
  for (const char16_t* p = path + 4; *p; ++p)
    if (*p < u'0' || *p > u'9') return 0;
  return 1;
}

// Null gives an empty string. Line breaks become character references because an XML parser would
// otherwise turn them into spaces inside an attribute.
std::u16string XmlAttributeText(const char16_t* text) {
  std::u16string out;
  for (; text && *text; ++text) {
    switch (*text) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\r': out += u"&#13;"; break;
      case u'\n': out += u"&#10;"; break;
      default: out += *text;
    }
  }
  return out;
}

// ---- rows --------------------------------------------------------------------------------------

CSkinRow::CSkinRow(CAppFrame* frame, CMoreSkinsPanel* owner, COrvoFont* font, int id, const char16_t* name,
                   const char16_t* url, int installed)
    : CListRow(font, 0), m_nId(id), m_bInstalled(installed), m_bHeader(!name || !url), m_pFrame(frame),
      m_pOwner(owner), m_pButton(nullptr), m_bPressed(0) {
  if (name) m_name = name;
  if (url) m_url = url;
  m_bAbsolutePen = 1;
  // A row without a name or an address is the header band; it gets no button and therefore ignores
  // the pen.
  if (!m_bHeader) m_pButton = CreatePushButton(frame, nullptr, nullptr);
}

CSkinRow::~CSkinRow() { delete m_pButton; }

int CSkinRow::MeasureHeight(int) {
  const tagSettingRowMetrics m = SettingRowMetrics();
  if (m_bHeader) return m.headerHeight;
  // The four margins are split evenly: with a button of 30 and a margin of 2 the row is 38 high,
  // the button starting at 4 and the separator lying at 34.
  return (m_pButton ? m_pButton->GetHeight() : UiFontHeight(m_pFont)) + 4 * m.textMargin;
}

void CSkinRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int width) {
  const tagSettingRowMetrics m = SettingRowMetrics();
  if (m_bHeader) {
    // Integer arithmetic puts the line at 33 in a band of 50.
    DrawSeparator(engine, x, y + m.headerHeight * 2 / 3, width);
    return;
  }
  int bh = m_pButton ? m_pButton->GetHeight() : 0;
  int fh = UiFontHeight(m_pFont);
  UiDrawString(engine, x + m.leftMargin, y + 2 * m.textMargin + (bh - fh) / 2, GetPaletteColor(33), m_pFont,
               m_name.c_str());
  if (m_pButton) {
    // Set on every paint, so after a download or a delete the button changes as soon as the row is
    // redrawn.
    m_pButton->SetCaption(m_bInstalled ? u"删除" : u"下载");
    // Aligned to the right: in a width of 240, a button of 60 with a margin of 5 starts at 175.
    m_pButton->SetPosition(x + width - m_pButton->GetWidth() - m.leftMargin, y + 2 * m.textMargin);
    m_pButton->OnDraw();
  }
  DrawSeparator(engine, x, y + bh + 2 * m.textMargin, width);
}

void CSkinRow::DrawSeparator(COrvoGfxEngine* engine, int x, int y, int width) {
  COrvoImage* line = m_pFrame ? m_pFrame->LoadImage(u"\\userspace\\line.png") : nullptr;
  if (line) engine->DrawTransImage(x, y, line, 0);
  else UiDrawFillRect(engine, x, y, x + width, y + 1, GetPaletteColor(16));
}

void CSkinRow::OnDeselect(int, int) {
  if (m_pButton) m_pButton->SetFocus(0);
  m_bPressed = 0;
}

int CSkinRow::OnPenEvent(int action, int x, int y) {
  if (!m_pButton) return 0;
  bool on = m_pButton->HitTest(tagUiPoint{x, y});
  if (action == EPenAction_Down) {
    m_bPressed = on;
    m_pButton->SetFocus(on ? 1 : 0);
  } else if (action == EPenAction_Up) {
    // Read before OnDeselect clears it. The press and the release must both lie on the button for
    // the question to appear.
    bool pressed = m_bPressed;
    OnDeselect(0, 0);
    if (pressed && on) ShowBox(this, nullptr, m_bInstalled ? u"确定删除?" : u"确定下载?", u"确定", u"取消");
  }
  return EResult_Handled;
}

// Only result 0 goes ahead. Whether to delete or download is decided from the row's state at the
// time of the answer.
void CSkinRow::OnDialogResult(CWidget*, int result) {
  if (result != 0 || !m_pOwner) return;
  if (m_bInstalled) m_pOwner->DeleteSkin(this);
  else m_pOwner->StartDownload(this);
}

// ---- panel -------------------------------------------------------------------------------------

CMoreSkinsPanel::CMoreSkinsPanel()
    : m_pOwner(nullptr), m_pDownloadRow(nullptr), m_nTotal(0), m_nReceived(0), m_nDeleteIndex(-1),
      m_bWriteFailed(0), m_bActive(0), m_pSession(nullptr) {}

CMoreSkinsPanel::~CMoreSkinsPanel() {
  // Our transfer must not report to a panel that is gone: stop it and hand the session back.
  if (m_pSession && App() && App()->SharedDownloadSession() == m_pSession) {
    // Cancelled while this panel is still the observer, so an event raised by the cancel does not
    // reach the shared observer.
    if (m_bActive) m_pSession->CancelDownload();
    m_pSession->SetObserver(App()->SharedDownloadObserver());
  }
}

void CMoreSkinsPanel::OnDraw() {
  // White stays in use when the skin has no such section.
  uint32_t c = 0xFFFFFF;
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  if (skin && skin->SelectSection(u"Settings")) skin->GetColor(u"BackColor", &c);
  UiDrawFillRect(m_pEngine, m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, c);
  CListPanel::OnDraw();
}

void CMoreSkinsPanel::OnListShownWith(intptr_t a, intptr_t) {
  // The first argument carries the address of the list, so the caller must pass exactly that type.
  Fill(reinterpret_cast<const tagSkinChoiceList*>(a));
}

void CMoreSkinsPanel::Fill(const tagSkinChoiceList* list) {
  // A missing or empty list keeps the rows already shown.
  if (!list || list->m_items.empty()) return;
  EnsureList();
  if (!GetList()) return;
  GetList()->RemoveAll();
  // Null for name and address makes this the header row.
  AddRow(new (std::nothrow) CSkinRow(m_pFrame, this, GetFont(), 0, nullptr, nullptr, 0));
  for (const auto& item : list->m_items)
    AddRow(new (std::nothrow) CSkinRow(m_pFrame, this, GetFont(), item.id, item.name.c_str(), item.url.c_str(),
                                       item.m_bInstalled));
  GetList()->Relayout(0);
  RefreshList();
}

// Works on the selected row at once, without the question that a tap on the button asks first.
void CMoreSkinsPanel::ActOnSelection() {
  CSkinRow* row = GetList() ? static_cast<CSkinRow*>(GetList()->GetSelectedItem()) : nullptr;
  if (!row || row->m_bHeader) return;
  if (row->m_bInstalled) DeleteSkin(row);
  else StartDownload(row);
}

void CMoreSkinsPanel::StartDownload(CSkinRow* row) {
  if (!row || !Skins() || !App()) return;
  // The id becomes part of a folder name: -3 would give "skin-3", which IsDownloadedSkinFolder
  // rejects, so the skin could be neither listed nor deleted.
  if (!IsAllowedPackageUrl(row->m_url) || row->m_nId <= 0) {
    ShowBox(this, nullptr, u"网络异常,请稍后重试", u"确定", nullptr);
    return;
  }
  m_pSession = App()->SharedDownloadSession();
  if (m_pSession) m_pSession->SetObserver(this);
  m_pDownloadRow = row;
  m_packagePath = std::u16string(Skins()->GetSkinsRoot()) + u"\\" + SkinFolderName(row->m_nId) + u".tmp";
  m_packageUrl = row->m_url;
  // Data chunks are appended, so a leftover file would end up in front of the new package.
  PalDeleteFile(m_packagePath.c_str());
  m_nTotal = m_nReceived = 0;
  m_bWriteFailed = 0;
  // Ends whatever the shared session was doing. As long as m_bActive is still 0, an event from
  // this cancel is dropped by OnDownloadEvent.
  if (m_pSession) m_pSession->CancelDownload();
  ShowBox(this, u"掌上书苑", kSkinDownloading, nullptr, u"取消");
  // Set before the request, so events that arrive during the call are accepted.
  m_bActive = 1;
  if (m_pSession)
    m_pSession->AddNewDownload(m_packageUrl.c_str(), static_cast<IDownLoadObserver::TDownloadType>(kPackageTag),
                               IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0);
}

// Writes the downloaded list as it is in memory, with first placed at the head and the entry at
// index skip left out; -1 skips none. A delete passes null and an index, an install passes the row
// and -1. Returns 1 only when the file on disk has the expected size.
int CMoreSkinsPanel::WriteSkinList(const CSkinRow* first, int skip) {
  CSkinManager* skins = Skins();
  if (!skins) return 0;
  // Composed in a growing buffer: any number of downloaded skins fits.
  std::u16string doc = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\r<SkinSettings>\n\r<Skins>\n\r";
  auto line = [&doc](const char16_t* id, const char16_t* title, const char16_t* path, const char16_t* url) {
    doc += u"<Skinitem ID=\"" + XmlAttributeText(id) + u"\" Title=\"" + XmlAttributeText(title) + u"\" Path=\"" +
           XmlAttributeText(path) + u"\" url=\"" + XmlAttributeText(url) + u"\"/>\n\r";
  };
  if (first) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", first->m_nId);
    line(Ascii(buf).c_str(), first->m_name.c_str(), SkinFolderName(first->m_nId).c_str(), first->m_url.c_str());
  }
  for (int i = 0; i < skins->GetSkinCount(1); ++i) {
    if (i == skip) continue;
    const char16_t* path = skins->GetSkinPath(i, 1);
    // An entry whose folder is not one of ours is dropped from the file.
    if (!IsDownloadedSkinFolder(path)) continue;
    // A skin installed again is already at the head, so its old entry is left out to avoid listing
    // it twice.
    if (first && WcsCmp(path, SkinFolderName(first->m_nId).c_str()) == 0) continue;
    line(skins->GetSkinId(i, 1), skins->GetSkinTitle(i, 1), path, skins->GetSkinUrl(i, 1));
  }
  doc += u"</Skins>\n\r</SkinSettings>";
  std::string bytes = portal_support::Utf16ToUtf8(doc);
  std::u16string root = skins->GetSkinsRoot();
  std::u16string tmp = root + u"\\NewSkins.xml.tmp", file = root + u"\\NewSkins.xml";
  // The write appends, so remains of an earlier attempt must go first.
  PalDeleteFile(tmp.c_str());
  if (!PalAppendFile(tmp.c_str(), bytes.data(), static_cast<int>(bytes.size()))) {
    PalDeleteFile(tmp.c_str());
    // The existing list has not been touched at this point and stays valid.
    return 0;
  }
  // The move reports nothing: the list counts as written when the temporary file is gone and the
  // list holds the whole text.
  PalMoveFile(tmp.c_str(), file.c_str(), 1);
  if (PalGetFileSize(tmp.c_str()) > 0) {
    PalDeleteFile(tmp.c_str());
    return 0;
  }
  // Compared with the size in UTF-8 bytes, since the document's length counts UTF-16 units.
  return PalGetFileSize(file.c_str()) == static_cast<int64_t>(bytes.size()) ? 1 : 0;
}

void CMoreSkinsPanel::DeleteSkin(CSkinRow* row) {
  CSkinManager* skins = Skins();
  if (!row || !skins) return;
  m_nDeleteIndex = -1;
  // The row is matched by title, ignoring case, and the first match wins. The index counts within
  // the downloaded list only.
  for (int i = 0; i < skins->GetSkinCount(1) && m_nDeleteIndex < 0; ++i)
    if (WcsICmp(skins->GetSkinTitle(i, 1), row->m_name.c_str()) == 0) m_nDeleteIndex = i;
  if (m_nDeleteIndex < 0) return;
  const char16_t* path = skins->GetSkinPath(m_nDeleteIndex, 1);
  // Only the program's own downloaded folders are ever removed.
  if (IsDownloadedSkinFolder(path)) {
    // Built while the old list is still loaded, because the path comes from that list.
    std::u16string folder = std::u16string(skins->GetSkinsRoot()) + u"\\" + path + u"\\";
    PalDeletePath(folder.c_str(), 1);
  }
  WriteSkinList(nullptr, m_nDeleteIndex);
  std::u16string list = std::u16string(skins->GetSkinsRoot()) + u"\\NewSkins.xml";
  // Brings the list in memory in line with the file before the skin index is corrected.
  skins->LoadSkinList(list.c_str(), 1, 1);
  // The row stays in the list and offers the download again.
  row->m_bInstalled = 0;
  FixSkinIndexAfterDelete();
  ShowTimed(this, u"删除成功");
}

void CMoreSkinsPanel::FixSkinIndexAfterDelete() {
  CUserSettings* s = Settings();
  if (!s || !Skins()) return;
  int n = Skins()->GetSkinCount(0);
  // Stored indexes count the skins of list 0 first and the downloaded ones after them. With 3 in
  // list 0, deleting downloaded entry 0 means index 3: a current 4 becomes 3, a current 3 falls
  // back to 0 and a current 2 stays.
  int current = s->m_nSkinIndex, deleted = n + m_nDeleteIndex;
  if (deleted == current) {
    if (Skins()->IsSkinInstalled(0)) {
      // Set before ApplyTheme, which reads the index from the settings.
      s->m_nSkinIndex = 0;
      ApplyTheme();
      s->Save(0, 0);
    }
  } else if (deleted < current) {
    s->m_nSkinIndex = current - 1;
    // The same skin stays in use under its new number, so only the index is set and no theme is
    // applied.
    Skins()->SetCurrentIndex(current - 1);
    s->Save(0, 0);
  }
}

void CMoreSkinsPanel::ApplyTheme() {
  ShowBox(this, nullptr, u"正在更换主题色调", nullptr, nullptr);
  host::Window* window = App() ? App()->PortalApp()->GetMainWindow() : nullptr;
  // Sent, not posted, so the notice can be painted before the skin change keeps the thread busy.
  if (window) PalSendMessage(window, EMsg_Refresh, 0, 1);
  if (Skins() && Settings()) Skins()->SelectSkin(Settings()->m_nSkinIndex);
  // The scroll bar colours are kept in globals, so they are fetched again after the new skin is
  // selected.
  g_nScrollTrackColor = GetPaletteColor(20);
  g_nScrollThumbColor = GetPaletteColor(22);
  if (App()) App()->AppFrame()->HideMessage();
  ShowTimed(this, u"更换主题成功");
  // The page keeps its own copy of the background colour and has to read it again before the last
  // repaint.
  if (m_pOwner) m_pOwner->RefreshSkin();
  if (window) PalSendMessage(window, EMsg_Refresh, 0, 1);
}

void CMoreSkinsPanel::OnDialogResult(CWidget*, int result) {
  // The panel also listens to its notices, so the answer counts only while a transfer runs. The
  // flag is cleared after the cancel, so a cancel event raised inside the call still gets through
  // and removes the partial file.
  if (result == 2 && m_bActive && m_pSession) {
    m_pSession->CancelDownload();
    m_bActive = 0;
  }
}

void CMoreSkinsPanel::OnDownloadEvent(int code, void* data, int length, int tag, int extra) {
  // Late events of a finished or cancelled transfer end here. Below, cases that break ask for a
  // repaint at the end, while those that return do not.
  if (!m_bActive) return;
  switch (code) {
    case IDownLoadObserver::EDl_ContentLength: {
      // Here extra is the announced size. The space check needs a positive size and status 200, so
      // the body of a redirect is not measured.
      if (tag == kPackageTag && m_pSession && m_pSession->GetStatusCode() == 200 && extra > 0 && App() &&
          SettingsFreeSpace(App()->AppFolder()) < extra) {
        m_pSession->CancelDownload();
        m_bActive = 0;
        PalDeleteFile(m_packagePath.c_str());
        ShowBox(this, u"信息", u"存储空间不足", u"确定", nullptr);
        return;
      }
      // The total only grows, and the text changes only when it does. A size of 300000 shows as
      // "0K/292K".
      if (extra > m_nTotal) {
        m_nTotal = extra;
        char buf[48];
        std::snprintf(buf, sizeof buf, "\r\n0K/%dK", extra / 1024);
        std::u16string t = std::u16string(kSkinDownloading) + Ascii(buf);
        if (App()) App()->SetMessageText(t.c_str(), 1);
      }
      break;
    }
    case IDownLoadObserver::EDl_Data: {
      if (!data || length <= 0) return;
      // A failed write is only noted; the transfer runs on, and the end of the download reports it
      // instead of installing a package with a hole.
      if (!PalAppendFile(m_packagePath.c_str(), data, length)) m_bWriteFailed = 1;
      m_nReceived += length;
      char buf[48];
      std::snprintf(buf, sizeof buf, "\r\n%dK/%dK", m_nReceived / 1024, m_nTotal / 1024);
      std::u16string t = std::u16string(kSkinDownloading) + Ascii(buf);
      if (App()) App()->SetMessageText(t.c_str(), 0);
      Refresh(1);
      return;
    }
    case IDownLoadObserver::EDl_Finished: {
      int status = m_pSession ? m_pSession->GetStatusCode() : 0;
      if (status >= 301 && status <= 303) {
        // A redirect starts again from byte 0, and only to the portal's own host over http or https.
        char16_t location[1025] = {0};
        if (m_pSession) m_pSession->GetHeaderInfo(IDownload::EHeader_Location, location, 1024);
        PalDeleteFile(m_packagePath.c_str());
        m_nTotal = m_nReceived = 0;
        // The new transfer starts with clean counters and an empty file, or the redirect's own
        // body would be part of the package.
        m_bWriteFailed = 0;
        if (location[0] && IsAllowedPackageUrl(location)) {
          m_packageUrl = location;
          m_pSession->AddNewDownload(location, static_cast<IDownLoadObserver::TDownloadType>(kPackageTag),
                                     IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0);
          // m_bActive stays set, so the events of the followed request are accepted.
          return;
        }
        m_bActive = 0;
        if (App()) App()->AppFrame()->HideMessage();
        ShowBox(this, nullptr, u"网络异常,请稍后重试", u"确定", nullptr);
        return;
      }
      // Cleared before any box appears, so an answer to it cannot cancel the shared session.
      m_bActive = 0;
      if (status != 200 && status != 206) {
        // A failed download is not a finished one.
        PalDeleteFile(m_packagePath.c_str());
        if (App()) App()->AppFrame()->HideMessage();
        ShowBox(this, nullptr, u"网络异常,请稍后重试", u"确定", nullptr);
        return;
      }
      char16_t encoding[261] = {0};
      if (m_pSession) m_pSession->GetHeaderInfo(IDownload::EHeader_EncodingType, encoding, 260);
      if (WcsICmp(encoding, u"gzip") == 0) {
        uint8_t* bytes = nullptr;
        int size = PalReadFile(m_packagePath.c_str(), &bytes);
        if (bytes && size > 0) {
          CGzipDecoder decoder;
          unsigned char* out = nullptr;
          int n = decoder.Decompress(bytes, static_cast<size_t>(size), &out);
          // The package is replaced by its unpacked content under the same name. If unpacking
          // yields nothing, the file stays as received and the installer judges it.
          if (n > 0 && out) PalWriteFile(m_packagePath.c_str(), out, n, 0, 0, 0);
          delete[] out;
        }
        delete[] bytes;
      }
      CSkinRow* row = m_pDownloadRow;
      // Stays -1 when no install is attempted; only 0 from the installer counts as success.
      int installed = -1;
      if (!m_bWriteFailed && Skins() && row)
        installed = Skins()->InstallSkinPackage(m_packagePath.c_str(), SkinFolderName(row->m_nId).c_str());
      // The package is not needed after the attempt, whichever way it ended.
      PalDeleteFile(m_packagePath.c_str());
      if (App()) App()->AppFrame()->HideMessage();
      if (installed != 0 || !row) {
        // Nothing was installed: the list, the row and the skin index stay as they were.
        ShowBox(this, nullptr, m_bWriteFailed ? u"存储空间不足" : u"主题安装失败", u"确定", nullptr);
        return;
      }
      int before = Skins()->GetSkinCount(1);
      // Has to be found out before the list is written and loaded again, since afterwards the skin
      // is listed in either case.
      bool wasListed = false;
      for (int i = 0; i < before; ++i)
        wasListed |= WcsCmp(Skins()->GetSkinPath(i, 1), SkinFolderName(row->m_nId).c_str()) == 0;
      if (WriteSkinList(row, -1)) {
        row->m_bInstalled = 1;
        Skins()->LoadSkinList((std::u16string(Skins()->GetSkinsRoot()) + u"\\NewSkins.xml").c_str(), 1, 1);
        CUserSettings* s = Settings();
        // The new skin stands first in the downloaded list: a current downloaded skin moves up by one.
        if (s && !wasListed && s->m_nSkinIndex >= Skins()->GetSkinCount(0)) {
          // With 3 skins in list 0, a current index of 4 becomes 5. An index below 3 belongs to
          // list 0 and does not move, and a reinstalled skin adds no entry to count.
          s->m_nSkinIndex += 1;
          Skins()->SetCurrentIndex(s->m_nSkinIndex);
          s->Save(0, 0);
        }
      }
      ShowTimed(this, u"下载成功");
      break;
    }
    case IDownLoadObserver::EDl_Cancelled:
      m_bActive = 0;
      if (App()) App()->AppFrame()->HideMessage();
      // A partial package is useless, because a new download starts from the beginning.
      PalDeleteFile(m_packagePath.c_str());
      return;
    case IDownLoadObserver::EDl_ConnectionFailed:
    case IDownLoadObserver::EDl_ConnectionUnavailable:
    case IDownLoadObserver::EDl_SendFailed:
    case IDownLoadObserver::EDl_StepTimeout:
    case IDownLoadObserver::EDl_TransferFailed:
    case IDownLoadObserver::EDl_ReadTimeout:
    case 16:
      m_bActive = 0;
      PalDeleteFile(m_packagePath.c_str());
      if (App()) App()->AppFrame()->HideMessage();
      ShowBox(this, nullptr, u"网络异常,请稍后重试", u"确定", nullptr);
      break;
    default:
      return;  // Set-Cookie of a package host never reaches the portal session
  }
  Refresh(0);
}

// ---- page --------------------------------------------------------------------------------------

void CMoreSkinsPage::LoadSkin(CAppFrame* frame) { CreateFromSkin(frame, u"MoreSkins", 1); }

void CMoreSkinsPage::OnCreate() {
  CContentPage::OnCreate();
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"更多主题", 0);
  CMoreSkinsPanel* panel = new (std::nothrow) CMoreSkinsPanel();
  if (!panel) return;
  // The panel needs the page to refresh its background after a theme change.
  panel->m_pOwner = this;
  SetPanel(panel);
  PlaceInnerView();
}

int CMoreSkinsPage::OnLeftSoftKey(CWidget* sender, const tagCommandEvent& event) {
  // Saved before the base class handles the key, since that may leave the page; the back request
  // does the same.
  if (Settings()) Settings()->Save(0, 1);
  return CContentPage::OnLeftSoftKey(sender, event);
}

int CMoreSkinsPage::OnBackRequest() {
  if (Settings()) Settings()->Save(0, 1);
  return CContentPage::OnBackRequest();
}

int CMoreSkinsPage::HookC() {
  // The panel is missing if its allocation failed; the return value is the same either way.
  if (GetSkinsPanel()) GetSkinsPanel()->ActOnSelection();
  return 0xF000;
}

void CMoreSkinsPage::RefreshSkin() { ReadBackColor(); }

CContainerWidget* CreateMoreSkinsPage(CAppFrame* frame, CRootView* rootView, int) {
  // Returns null when memory runs out, so the caller has to check before showing the page.
  CMoreSkinsPage* page = new (std::nothrow) CMoreSkinsPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}
