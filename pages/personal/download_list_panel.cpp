// The download list panels and their rows.
#include "pages/personal/download_list_panel.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "app/user_settings.h"
#include "platform/download_session.h"
#include "pages/personal/personal_widgets.h"
#include "platform/pal.h"
#include "portal/portal_channel.h"
#include "pages/reading/reader_page.h"
#include "ui/controls/paged_list.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

constexpr host::TimerId kQueueTimer = 108;
constexpr int kAckChannelTimer = 114;
constexpr uint32_t kMsgRefresh = 0x0400 + 3;

// Lengths of the rows by screen size: right margin, band trim, button tolerance, name reserve,
// left inset and top inset.
struct RowLengths {
  // Pixel lengths used in the row arithmetic below; the right margin r also separates the size
  // text from the delete button of a downloaded row.
  int r, t, b, n, l, top;
};

// The first match wins, so the order matters: 320x480 takes the second 320 set although its height
// would also fit the 480 test, and 320x240 differs from it just in the left inset, 6 instead of 8.
// A 240x320 screen matches nothing and takes the last set.
RowLengths Lengths() {
  int w = UiMetrics().m_nScreenWidth, h = UiMetrics().m_nScreenHeight;
  if (w == 320 && h == 240) return {13, 2, 6, 26, 6, 2};
  if (w == 320) return {13, 2, 6, 26, 8, 2};
  if (w == 360) return {15, 3, 8, 30, 9, 3};
  if (w >= 480 || h == 480) return {20, 4, 10, 40, 12, 4};
  return {10, 2, 5, 20, 6, 2};
}

// A picture the skin lacks counts as zero wide and high, so the layout arithmetic goes on without
// a check at each use.
int ImgW(const COrvoImage* image) { return image ? image->Width() : 0; }
int ImgH(const COrvoImage* image) { return image ? image->Height() : 0; }

void Blit(COrvoGfxEngine* engine, int x, int y, COrvoImage* image) {
  if (engine && image && ImgW(image) > 0) engine->DrawTransImage(x, y, image, 0);
}

// States without a picture give null, which Image() passes on as a null picture; the row then has
// no icon and its text starts further left.
const char16_t* StateIcon(int state) {
  switch (state) {
    case ETask_Waiting: return u"\\bookshelf\\wait.png";
    case ETask_Failed: return u"\\bookshelf\\fail.png";
    case ETask_Downloading: return u"\\bookshelf\\start.png";
    case ETask_Paused: return u"\\bookshelf\\pause.png";
    default: return nullptr;
  }
}

// Widens byte by byte, which is right for plain ASCII such as the numbers and units printed here,
// not for names.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

}  // namespace

// The table is made at the first call, so openers can be installed at any point of the start-up,
// whatever the order of static construction.
tagDownloadOpenHooks& DownloadOpenHooks() {
  static tagDownloadOpenHooks hooks;
  return hooks;
}

// Kinds 2 and 3 go to their hook and never reach the reading page; every other kind is treated as
// a book.
void OpenDownloadedContent(CAppFrame* frame, const tagDownloadTask& task, int kind, int whatCode) {
  if (kind == 2 || kind == 3) {
    auto open = kind == 2 ? DownloadOpenHooks().pfnOpenComic : DownloadOpenHooks().pfnOpenMagazine;
    if (open) {
      open(frame, task, whatCode);
    } else {
      ShowUnsupportedOperation(frame);
    }
    return;
  }
  CPageManager* manager = frame ? frame->GetPageManager() : nullptr;
  if (!manager || !task.filePath || !PersonalPageAvailable(frame, EPage_BookReading)) return;
  // The reading page keeps the request's texts only while it opens: they live here until the next open.
  static std::u16string path, id, name;
  // The page receives the address of this request as a plain integer, so it must outlive the call.
  // A second open overwrites it together with the three texts.
  static tagReadingRequest request{};
  path = task.filePath;
  id = task.contentID ? task.contentID : u"";
  name = task.contentName ? task.contentName : u"";
  // The pointers are taken after all three strings are assigned, since assigning may move their
  // buffers. An empty id or name is passed as null.
  request = tagReadingRequest{path.c_str(), id.empty() ? nullptr : id.c_str(), name.empty() ? nullptr : name.c_str(),
                              nullptr, 0};
  manager->ShowPage(EPage_BookReading, -1, reinterpret_cast<intptr_t>(&request), 0);
}

// ---------------------------------------------------------------------------------------------
// Rows

CDownloadRow::CDownloadRow(CDownloadListPanel* owner, COrvoFont* font, const tagDownloadTask& task, int index,
                           int speed)
    : CListRow(font, 0), m_pOwner(owner), m_task{}, m_nIndex(index), m_nSpeed(speed), m_nWidth(0),
      m_bDeletePressed(0) {
  // The copy's texts move into m_task with the struct assignment, so just the outer struct is
  // deleted here and the destructor frees the texts. If copying fails, the row keeps an empty
  // task.
  tagDownloadTask* copy = CopyDownloadTask(&task);
  if (copy) {
    m_task = *copy;
    delete copy;
  }
}

CDownloadRow::~CDownloadRow() { FreeDownloadTask(&m_task, 0); }

// Copies before freeing, so a failed copy leaves the old task whole. The index is not touched:
// SyncRows calls this when the order of the tasks is unchanged.
void CDownloadRow::Update(const tagDownloadTask& task, int speed) {
  tagDownloadTask* copy = CopyDownloadTask(&task);
  if (!copy) return;
  FreeDownloadTask(&m_task, 0);
  m_task = *copy;
  delete copy;
  m_nSpeed = speed;
}

std::u16string CDownloadRow::SizeText() const {
  char buf[64];
  // Whole kilobytes, rounded down: 1535 of 10240 bytes shows as "1K/10K".
  std::snprintf(buf, sizeof buf, "%dK/%dK", m_task.downloadedSize / 1024, m_task.totalSize / 1024);
  return Ascii(buf);
}

std::u16string CDownloadRow::SpeedText() const {
  // A rate of a running task only, and only once the queue has measured one.
  if (m_task.state != ETask_Downloading || m_nSpeed < 0) return std::u16string();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%dK/S", m_nSpeed);
  return Ascii(buf);
}

// Relies on the width of the last measuring or drawing. With a width of 240, a button 20 wide and
// a right margin of 10, the button starts at 210.
int CDownloadRow::DeleteLeft() const {
  COrvoImage* close = m_pOwner->Image(u"\\userspace\\close.png");
  return m_nWidth - ImgW(close) - Lengths().r;
}

// A downloaded book takes one text line, an unfinished one two lines with the bar between them.
// With a font height of 16 and a bar of 8 the latter needs 2 * (16 + 8) = 48, or more if the band
// picture is higher.
int CDownloadRow::MeasureHeight(int width) {
  m_nWidth = width;
  int f = UiFontHeight(m_pFont);
  if (m_task.state == ETask_Complete) {
    COrvoImage* band = m_pOwner->Image(u"\\selected.png");
    return std::max(band ? ImgH(band) : GetDefaultHeight(), f + 2 * Lengths().top);
  }
  COrvoImage* band = m_pOwner->Image(u"\\select2.png");
  COrvoImage* bar = m_pOwner->Image(u"\\bookshelf\\probg.png");
  return std::max(band ? ImgH(band) : 0, 2 * (f + ImgH(bar)));
}

void CDownloadRow::DrawContent(int selected, int x, int y, COrvoGfxEngine* e, int width) {
  m_nWidth = width;
  RowLengths len = Lengths();
  int h = GetHeight();
  int f = UiFontHeight(m_pFont);
  COrvoImage* close = m_pOwner->Image(m_bDeletePressed ? u"\\userspace\\close2.png" : u"\\userspace\\close.png");
  int d = ImgW(close);
  bool complete = m_task.state == ETask_Complete;
  if (selected) {
    // The band covers the whole row up to the delete button, however wide the skin's picture is.
    const char16_t* bandPath = complete ? u"\\selected.png" : u"\\select2.png";
    // With a width of 240, a trim of 2, a margin of 10 and a button 20 wide, the band is 208 wide.
    int bandW = width - len.t - len.r - d;
    COrvoImage* band = m_pOwner->Image(bandPath);
    // Just a picture that is too narrow is stretched; a wider one is cut to bandW when drawn.
    if (band && ImgW(band) < bandW) band = m_pOwner->ImageSized(bandPath, bandW, ImgH(band));
    if (band && e) {
      e->DrawClipImage(x, y + (h - ImgH(band)) / 2, band, 0, 0, std::min(bandW, ImgW(band)), ImgH(band), 0);
    } else if (e) {
      e->DrawFillRect(x, y, x + bandW, y + h, GetPaletteColor(15));
    }
  }
  const char16_t* name = m_task.contentName ? m_task.contentName : u"";
  // For this file kind the row names the chapter, falling back to the book's name when the chapter
  // has none.
  if (TaskTextEquals(m_task.fileKind, u".qx") && m_task.chapterName && *m_task.chapterName) name = m_task.chapterName;
  int x0 = x + len.l;
  char buf[64];
  if (complete) {
    std::snprintf(buf, sizeof buf, "%dK", m_task.totalSize / 1024);
    std::u16string size = Ascii(buf);
    int sw = UiTextWidth(m_pFont, size.c_str());
    int ty = y + (h - f) / 2;
    // What the size text, the button and the gaps leave for the name. On a narrow row this can
    // fall below zero, hence the clamp before shortening.
    int nameW = width - 2 * len.l - sw - d - len.b - len.r;
    const char16_t* shown = COrvoGfxEngine::EllipsisString(name, -1, m_pFont, std::max(nameW, 0));
    UiDrawString(e, x0, ty, GetPaletteColor(33), m_pFont, shown);
    UiDrawString(e, x + width - len.t - len.r - d - len.r - sw, ty, GetPaletteColor(33), m_pFont, size.c_str());
  } else {
    COrvoImage* icon = m_pOwner->Image(StateIcon(m_task.state));
    int iw = ImgW(icon);
    Blit(e, x0, y + (h - ImgH(icon)) / 2, icon);
    COrvoImage* bar = m_pOwner->Image(u"\\bookshelf\\probg.png");
    COrvoImage* fill = m_pOwner->Image(u"\\bookshelf\\procenter1.png");
    int p = ImgH(bar);
    // The bar is centred and u is the space above it. With h = 48, p = 8 and f = 16, u is 20: the
    // name is drawn at 2, the bar at 20 and the sizes at 30, each text centred in its own 20 pixel
    // strip.
    int u = (h - p) / 2;
    int tx = x0 + iw + len.l;
    int nameW = width - iw - len.l - d - len.n;
    const char16_t* shown = COrvoGfxEngine::EllipsisString(name, -1, m_pFont, std::max(nameW, 0));
    UiDrawString(e, tx, y + (u - f) / 2, GetPaletteColor(33), m_pFont, shown);
    // The bar never runs past the space of the name, nor past its own picture.
    int barW = std::min(ImgW(bar), std::max(nameW, 0));
    if (bar && e) e->DrawClipImage(tx, y + u, bar, 0, 0, barW, p, 0);
    // Both sizes must be positive: a total that is still unknown would otherwise divide by zero.
    if (fill && e && m_task.totalSize >= 1 && m_task.downloadedSize >= 1) {
      // Capped at the total so that the fill stays within the bar, and 64 bits wide because bytes
      // times pixels can pass 32 bits: 30000000 * 150 does. With 3000 of 12000 bytes and a bar of
      // 160 the fill is 40.
      int64_t done = std::min(m_task.downloadedSize, m_task.totalSize);
      int fillW = static_cast<int>(done * barW / m_task.totalSize);
      if (fillW > 0) e->DrawClipImage(tx, y + u, fill, 0, 0, std::min(fillW, ImgW(fill)), ImgH(fill), 0);
    }
    int ly = y + p + (h - p - u - f) / 2 + u;
    UiDrawString(e, tx, ly, GetPaletteColor(33), m_pFont, SizeText().c_str());
    std::u16string speed = SpeedText();
    if (!speed.empty()) {
      // The speed is right-aligned against the delete button, on the same line as the sizes.
      int right = x + width - len.t - len.r - d;
      UiDrawString(e, right - UiTextWidth(m_pFont, speed.c_str()), ly, GetPaletteColor(33), m_pFont,
                   speed.c_str());
    }
  }
  Blit(e, x + width - d - len.r, y + (h - ImgH(close)) / 2, close);
  COrvoImage* line = m_pOwner->Image(u"\\userspace\\line.png");
  if (line && e) e->DrawClipImage(x, y + h - ImgH(line), line, 0, 0, std::min(width, ImgW(line)), ImgH(line), 0);
}

// The zone of the delete button begins b pixels left of its picture and has no right limit. The
// pen must go down and up on the same side of that edge: a press on the button that is dragged
// off, or one dragged onto it, does nothing.
int CDownloadRow::OnPenEvent(int action, int x, int) {
  bool onDelete = x >= DeleteLeft() - Lengths().b;
  if (action == EPenAction_Down) {
    m_bDeletePressed = onDelete ? 1 : 0;
    return EResult_Handled;
  }
  if (action == EPenAction_Up) {
    int pressed = m_bDeletePressed;
    m_bDeletePressed = 0;
    // The rows are made again at the next paint; nothing of this row is used after the call.
    if (onDelete && pressed) {
      m_pOwner->AskDeleteRow(m_nIndex);
    } else if (!onDelete && !pressed) {
      m_pOwner->OpenRow(m_nIndex);
    }
    return EResult_Handled;
  }
  return 0;
}

int CDownloadRow::OnKey(int key, int action) {
  // Acts on release; the press itself is left unhandled.
  if (key == EUiKey_Select && action == EKeyAction_Release) {
    m_pOwner->OpenRow(m_nIndex);
    return EResult_Handled;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Panels

CDownloadListPanel::CDownloadListPanel(int kind)
    : m_nKind(kind), m_pSession(nullptr), m_pAckChannel(nullptr), m_nShownGeneration(-1) {
  IReaderServices* app = GetReaderServices();
  const char16_t* data = app ? app->AppFolder() : u"";
  if (kind == EKind_Queue) {
    // The queue starts without a downloader because the session needs the queue for its own
    // creation; Create() joins the two afterwards.
    m_pModel.reset(new CDownloadQueue(data, this, nullptr));
    SetEmptyText(u"暂无下载书籍");
  } else {
    m_pModel.reset(new CDownloadedBooksList(data, this));
    SetEmptyText(u"暂无已下载书籍");
  }
}

// The model is reset by hand because as a member it would be destroyed after this body, when the
// session it uses is already deleted.
CDownloadListPanel::~CDownloadListPanel() {
  // The queue stops its transfer (its buffered bytes reach the file) before the downloader goes.
  m_pModel.reset();
  delete m_pSession;
  m_pSession = nullptr;
  delete m_pAckChannel;
  m_pAckChannel = nullptr;
}

// Returns null when memory runs out. The session is made for the queue kind alone, so m_pSession
// stays null on the downloaded panel.
CDownloadListPanel* CDownloadListPanel::Create(CAppFrame* frame, int kind) {
  CDownloadListPanel* panel = new (std::nothrow) CDownloadListPanel(kind);
  if (!panel) return nullptr;
  InitPanelWithDefaultFont(panel, frame);
  if (kind == EKind_Queue) {
    IReaderServices* app = GetReaderServices();
    host::Window* window = app ? app->PortalApp()->GetMainWindow() : nullptr;
    // The queue writes the book on the worker under its own lock and hands its calls of the program
    // to the window's thread itself.
    panel->m_pSession = CreateDownloadSession(window, panel->Queue(), kQueueTimer, EDeliver_AnyThread);
    panel->Queue()->SetSession(panel->m_pSession);
  }
  return panel;
}

// Gives null for a null path or a panel without a frame, so callers test just the picture. They do
// not release what they get.
COrvoImage* CDownloadListPanel::Image(const char16_t* path) {
  return (path && m_pFrame) ? m_pFrame->LoadImage(path) : nullptr;
}

// Falls back to the unscaled picture for a width or height that is not positive, so callers need
// not check their arithmetic first.
COrvoImage* CDownloadListPanel::ImageSized(const char16_t* path, int width, int height) {
  COrvoImage* image = Image(path);
  if (!image || width <= 0 || height <= 0 || (image->Width() == width && image->Height() == height)) return image;
  return m_pFrame->LoadImageEx(path, EImage_Scale, width, height);
}

// The meaning of the first argument depends on the panel's kind: a tagDownloadRequest for the
// queue, an int record for the downloaded books. Passing one to the other would be read as the
// wrong type.
void CDownloadListPanel::OnListShownWith(intptr_t a, intptr_t) {
  if (m_nKind == EKind_Queue) {
    m_pModel->Open(reinterpret_cast<const tagDownloadRequest*>(a));
  } else {
    m_pModel->Open(nullptr);
    // {4, index}: show that downloaded book selected.
    const int* record = reinterpret_cast<const int*>(a);
    if (record && record[0] == 4) m_pModel->Select(record[1]);
  }
  SyncRows();
}

// Without a request the model is not opened again; the rows just catch up with it.
void CDownloadListPanel::OnListShown(intptr_t) { SyncRows(); }

// Brings the rows in line with the model. It runs at each draw, so it leaves early while the
// model's generation is the one already shown. Deferred work runs first because it may change the
// tasks and with them the generation.
void CDownloadListPanel::SyncRows() {
  m_pModel->RunDeferred();
  int generation = m_pModel->Generation();
  // Without a list the generation is not recorded, so the first call that has one still fills it.
  if (!m_pList || generation == m_nShownGeneration) return;
  m_nShownGeneration = generation;
  int speed = Queue() ? Queue()->Speed() : 0;
  int count = m_pModel->Count();
  std::vector<tagDownloadTask> tasks;
  for (int i = 0; i < count; ++i) {
    tagDownloadTask t{};
    // A task that can't be read ends the collection, and the list then shows the tasks before it.
    if (!m_pModel->TaskAt(i, &t)) break;
    tasks.push_back(t);
  }
  // The same tasks in the same order: the rows only take the new texts, so that a row being pressed
  // (its delete button between pen down and pen up) keeps its state while data arrives.
  // The list owns the rows and holds nothing else.
  auto rowAt = [this](size_t i) { return static_cast<CDownloadRow*>(m_pList->GetItem(static_cast<int>(i))); };
  // The counts are compared first, since rowAt may be used just for indices the list has. New
  // progress on three tasks keeps the three rows; deleting one gives 2 against 3 and rebuilds
  // them.
  bool same = m_pList->GetItemCount() == static_cast<int>(tasks.size());
  for (size_t i = 0; same && i < tasks.size(); ++i) {
    same = TaskTextEquals(tasks[i].taskId, rowAt(i)->Task().taskId) &&
           TaskTextEquals(tasks[i].contentID, rowAt(i)->Task().contentID);
  }
  if (same) {
    for (size_t i = 0; i < tasks.size(); ++i) rowAt(i)->Update(tasks[i], speed);
  } else {
    // A rebuild numbers the rows from 0 again, which keeps each row's index equal to its task's
    // index in the model.
    m_pList->DeleteAllItems();
    for (size_t i = 0; i < tasks.size(); ++i) {
      CDownloadRow* row = new (std::nothrow) CDownloadRow(this, m_pFont, tasks[i], static_cast<int>(i), speed);
      if (!row) break;
      row->SetWidth(m_nWidth);
      AddRow(row);
    }
  }
  // The rows hold their own copies by now. The vector would drop the structs without freeing their
  // texts.
  for (tagDownloadTask& t : tasks) FreeDownloadTask(&t, 0);
  m_pList->SetPageCount(1);
  // The model keeps the selection, so it survives a rebuild that deletes the selected row.
  int selected = m_pModel->Selected();
  if (selected >= 0 && selected < count) m_pList->SelectIndex(selected);
  // Needed after a plain update too: a task that became complete is measured by the other height
  // rule.
  m_pList->UpdateLayout();
}

// Rows are synchronised before the base class paints, so a row deleted by a rebuild is never in
// the middle of being drawn.
void CDownloadListPanel::OnDraw() {
  SyncRows();
  CListPanel::OnDraw();
}

int CDownloadListPanel::OnItemActivated(CListCtrl*, int index, CListItem*) {
  OpenRow(index);
  return EResult_Handled;
}

int CDownloadListPanel::OnPageBarCommand(CListCtrl*, int command) {
  if (command == 9) m_pModel->AskDeleteAll();
  return 0;
}

// Selecting first lets the next SyncRows mark the row again if opening it changes the list.
void CDownloadListPanel::OpenRow(int index) {
  m_pModel->Select(index);
  m_pModel->OpenTaskAt(index);
}

// Nothing is deleted here: the model asks, and the answer comes back through OnDialogResult.
void CDownloadListPanel::AskDeleteRow(int index) {
  m_pModel->Select(index);
  m_pModel->AskDeleteAt(index);
}

// The panel passes itself as the listener, which is how the answer reaches OnDialogResult. Without
// a frame the message is dropped.
void CDownloadListPanel::ShowTaskMessage(const char16_t* title, const char16_t* text, const char16_t* left,
                                         const char16_t* right) {
  if (m_pFrame) m_pFrame->ShowMessageExW(this, title, text, left, right);
}

void CDownloadListPanel::HideTaskMessage() {
  if (m_pFrame) m_pFrame->HideMessage();
}

void CDownloadListPanel::SendDownloadAck(const tagDownloadAck& ack) {
  IReaderServices* app = GetReaderServices();
  if (!app) return;
  // Made at the first acknowledgement and kept until the panel goes. If creation fails, this
  // acknowledgement is dropped and the next one tries again.
  if (!m_pAckChannel) m_pAckChannel = CPortalChannel::Create(app->PortalApp(), kAckChannelTimer, this, 0);
  CPortalChannel* channel = m_pAckChannel;
  if (!channel) return;
  channel->DownloadContentAck(this, 0, ack.isNormal, ack.sizeKb, 0, ack.seconds, ack.transactionId.c_str(),
                              ack.contentId.c_str(), ack.chapterId.c_str(), 0, 1);
}

// Posts a message to the main window and leaves the rows alone; they follow when SyncRows next
// runs.
void CDownloadListPanel::RequestRefresh(int dataEvent) {
  IReaderServices* app = GetReaderServices();
  if (app && app->PortalApp()->GetMainWindow()) PalPostMessageThrottled(app->PortalApp()->GetMainWindow(), kMsgRefresh, dataEvent, 0);
}

int CDownloadListPanel::GetStorageLocation() {
  IReaderServices* app = GetReaderServices();
  // Location 1 is the default while there are no settings.
  return (app && app->Settings()) ? app->Settings()->m_nStorageLocation : 1;
}

int CDownloadListPanel::IsLoggedIn() {
  IReaderServices* app = GetReaderServices();
  return app ? app->PortalApp()->IsLoggedIn() : 0;
}

// Goes through the hook and not straight to the free function of the same name, which this member
// hides. RegisterDownloadPages installs that function as the default.
void CDownloadListPanel::OpenDownloadedContent(const tagDownloadTask& task, int kind, int whatCode) {
  if (DownloadOpenHooks().pfnOpenDownloaded) {
    DownloadOpenHooks().pfnOpenDownloaded(m_pFrame, task, kind, whatCode);
  } else {
    ShowUnsupportedOperation(m_pFrame);
  }
}

// Does nothing while no tab is bound, or once the tab has emptied the call.
void CDownloadListPanel::ShowDownloadedBooks(int index) {
  if (m_onShowDownloaded) m_onShowDownloaded(index);
}

void CDownloadListPanel::OpenStorageSettings() {
  CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  if (manager) manager->ShowPage(EPage_Settings, -1, 0, 0);
}

void CDownloadListPanel::GoBack() {
  CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  if (manager) manager->GoBack(0);
}

void CDownloadListPanel::SetQueueButtons(int startAll, int pauseAll) {
  if (m_onButtons) m_onButtons(startAll, pauseAll);
}

// The result goes to the model unread, as the model asked the question.
void CDownloadListPanel::OnDialogResult(CWidget*, int result) { m_pModel->OnCommand(result); }
