// The personal pages' test bench.
#include "personal_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "downloader/access_point.h"
#include "downloader/downloader_settings.h"
#include "host/connection.h"
#include "host/paths.h"
#include "pages/catalog/catalog_records.h"
#include "pages/personal/personal_env.h"
#include "pages/personal/personal_pages.h"
#include "platform/pal.h"
#include "platform/screen_metrics.h"
#include "portal/portal_support.h"
#include "ui/controls/list_panel.h"
#include "ui/framework/app_services.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/page_base.h"
#include "ui/framework/skin_manager.h"

namespace fs = std::filesystem;

// Runs the personal pages on a working UI frame against a local portal and records what they ask
// of the outside. The constructor fills process-wide state (portal app, personal environment, app
// services, page creators) for one bench and the destructor clears it, so two benches must not
// overlap. Tests drive it through frame events and dialog answers, let device time pass in steps,
// then read the recorded messages, probe shows, portal journal or pixels.
std::string U8(const std::u16string& s) { return portal_support::Utf16ToUtf8(s); }

portal_tool::Reply XmlReply(const std::string& body, int resultCode) {
  portal_tool::Reply r;
  r.body = body;
  r.resultCode = resultCode;
  return r;
}

namespace {

// The creator, the probe pages and the message hook get no bench argument, so they find it here
// and record nothing while it is null.
PersonalBench* g_bench = nullptr;

// Null becomes an empty string, which is why a record keeps hasTitle to tell a null title from an
// empty one.
std::u16string W(const char16_t* s) { return s ? s : u""; }

class ProbePage : public CPageBase {
 public:
  explicit ProbePage(CPageManager* m) : CPageBase(m) {}
  int OnKey(int, int) override { return 0; }
  void OnPageShow(intptr_t argument, CContainerWidget*) override {
    if (!g_bench) return;
    ProbeShow p;
    p.pageId = GetPageId();
    // Only the book detail argument is read as reply arguments; other pages leave data empty. The
    // bytes are copied by length, so zeros inside them survive.
    if (p.pageId == EPage_BookDetail && argument) {
      auto* a = reinterpret_cast<const tagReplyPageArgs*>(argument);
      p.data.assign(static_cast<const char*>(a->data), static_cast<size_t>(a->length));
    }
    g_bench->probes.push_back(p);
  }
};

CContainerWidget* CreateProbePage(CAppFrame* frame, CRootView* root, int) {
  auto* p = new ProbePage(root);
  p->Create(frame, 1);
  p->SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  return p;
}

void RecordTimed(CAppFrame*, IDialogListener* listener, const char16_t* title, const char16_t* text,
                 const char16_t* left, const char16_t* right, int ms) {
  if (!g_bench) return;
  // The braces fill ShownMessage by position, so this order must follow its fields. The listener
  // is kept as a bare pointer and must still be alive when Answer uses it.
  g_bench->shown.push_back({W(title), W(text), W(left), W(right), ms, listener, title != nullptr});
}

}  // namespace

struct PersonalBench::Impl : public CAppFrame {
  std::vector<uint16_t> pixels;
  host::HostBitmap bitmap{};
  CSkinManager* skins = nullptr;
  char16_t appFolder[PAL_MAX_PATH] = {};

  intptr_t OnMessage(uint32_t msg, host::WPARAM wParam) {
    // While the frame timer runs, a refresh with wParam 0 is dropped and the next tick draws
    // instead; with the timer stopped no tick would come, so the refresh itself must draw.
    if ((msg == EUiMsg_Refresh && (wParam || IsTimerStopped())) ||
        (msg == host::WM_TIMER && wParam == EUiTimer_FrameTick))
      DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0);
    return 0;
  }
  CPageManager* CreatePageManager() override { return CreateRootView(this); }
  COrvoImage* GetImageVariant(COrvoImage* image, int flags, int cx, int cy) override {
    return skins ? skins->GetImageVariant(image, flags, cx, cy) : nullptr;
  }
  COrvoImage* LoadImageEx(const char16_t* path, int flags, int cx, int cy) override {
    return (skins && path) ? skins->LoadImage(path, flags, cx, cy) : nullptr;
  }
  COrvoImage* LoadImage(const char16_t* path) override { return LoadImageEx(path, 0, 0, 0); }
  void ShowMessageExW(IDialogListener* listener, const char16_t* title, const char16_t* text, const char16_t* left,
                      const char16_t* right) override {
    if (g_bench) g_bench->shown.push_back({W(title), W(text), W(left), W(right), 0, listener, title != nullptr});
  }
  ~Impl() override {
    // Pages go first, while the skin and fonts still exist. The skin is detached from the frame
    // before it is deleted, so the frame never holds a dead pointer.
    delete m_pPageManager;
    m_pPageManager = nullptr;
    FlushDeferred();
    SetSkin(nullptr);
    delete skins;
    ClearFontCache();
  }
};

PersonalBench::PersonalBench(int width, int height) : device(width, height), impl_(new Impl) {
  g_bench = this;
  host::ResetConnectionEmulationForTest();
  ForgetDestinationForTest();
  FetchorSetTimeoutsForTest(FetchorTimeouts());
  FetchorSetGateway(nullptr);
  CDownloader::DeleteUserAgent();

  char16_t folder[PAL_MAX_PATH];
  PalGetAppFolder(folder, PAL_MAX_PATH);
  // The buffer is reused for the cache folder, so the first path is copied out before the next
  // call.
  std::u16string dataFolder = folder;
  PalGetCacheFolder(folder, PAL_MAX_PATH);
  std::u16string cacheFolder = folder;
  std::string data, cache;
  EXPECT_TRUE(host::MapPath(dataFolder.c_str(), &data));
  EXPECT_TRUE(host::MapPath(cacheFolder.c_str(), &cache));
  EXPECT_TRUE(host::MakeFolderTree(data));
  EXPECT_TRUE(host::MakeFolderTree(cache));
  // Only the skins of this screen size (and the fallback set): the whole set is slow to copy.
  const char16_t *skinRoot = nullptr, *config = nullptr;
  CSkinManager::NamesForScreen(width, height, &skinRoot, &config);
  const std::string rootName = U8(skinRoot + 1);
  // If both names are the same, the second copy just overwrites the first.
  for (const std::string& name : {rootName, std::string("Skins")})
    fs::copy(fs::path(LECTORIA_BINARY_DIR) / "skins" / name, fs::path(data) / name,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);

  app.window = device.window();
  app.SetFolders(dataFolder, cacheFolder);
  SetPortalApp(&app);
  EXPECT_GT(portal.Start(), 0);
  app.SetPortalUrl(portal_support::Utf8ToUtf16(portal.PortalUrl()).c_str());
  app.SetClientToken("TESTKY");
  app.SetUserId(u"42");
  app.ComputeClientHash();
  // Marks the app as signed in directly, with no sign-on exchange.
  app.m_bLoggedIn = 1;
  const std::u16string time = u"2024-03-15 10:30:00";
  app.SetServerTime(time.c_str(), static_cast<int>(time.size()));
  channel = CPortalChannel::Create(&app, 111, nullptr, 0);
  PersonalEnv() = tagPersonalEnv();
  PersonalEnv().channel = channel;
  UiAppServices().pfnShowTimedMessage = &RecordTimed;

  // The reset must precede the registrations, or it would drop them.
  CRootView::ResetCreators();
  RegisterPersonalPages();
  for (int id : {EPage_BookDetail, EPage_BookChannel, EPage_BookShelf}) CRootView::SetCreator(id, CreateProbePage);
  InitScreenMetrics(width, height);
  // The bitmap and the frame keep raw pointers into this vector, so it must not be resized later.
  // At 240x320 it holds 76800 pixels with a stride of 480 bytes.
  impl_->pixels.assign(static_cast<size_t>(width) * height, 0xFFFF);
  impl_->bitmap.bits = reinterpret_cast<uint8_t*>(impl_->pixels.data());
  impl_->bitmap.width = width;
  impl_->bitmap.height = height;
  impl_->bitmap.depth = 16;
  impl_->bitmap.strideBytes = width * 2;
  Impl* frame = impl_.get();
  device.SetHandler([frame](uint32_t msg, host::WPARAM wParam, host::LPARAM) { return frame->OnMessage(msg, wParam); });
  PalGetAppFolder(impl_->appFolder, PAL_MAX_PATH);
  impl_->skins = CreateSkinManager(impl_->appFolder, impl_.get());
  impl_->SetSkin(impl_->skins);
  EXPECT_EQ(1, impl_->Init(device.window(), &impl_->bitmap, nullptr, impl_->pixels.data(), width, height, 16, 0));
}

PersonalBench::~PersonalBench() {
  // The handler holds a bare frame pointer, so it is removed before the frame dies. The frame then
  // goes while the channel still exists, and the environment is cleared before the channel it
  // points to is deleted.
  device.SetHandler(nullptr);
  impl_.reset();
  PersonalEnv() = tagPersonalEnv();
  UiAppServices() = tagAppServices();
  delete channel;
  portal.Stop();
  SetPortalApp(nullptr);
  CRootView::ResetCreators();
  g_bench = nullptr;
  host::ResetConnectionEmulationForTest();
}

CAppFrame* PersonalBench::frame() const { return impl_.get(); }
// The cast holds because CreatePageManager returns a root view.
CRootView* PersonalBench::root() const { return static_cast<CRootView*>(impl_->GetPageManager()); }

void PersonalBench::Paint() { impl_->DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0); }

// Time moves in whole steps of 100 ms: a limit of 250 allows three steps, 300 ms in all. The
// condition is checked once more after the last step, and a limit of 0 checks it just once.
bool PersonalBench::RunUntil(const std::function<bool()>& done, uint32_t maxMs) {
  for (uint32_t t = 0; t < maxMs; t += 100) {
    if (done()) return true;
    device.Advance(100);
  }
  return done();
}

void PersonalBench::Run() {
  // A failed assertion leaves only this method, without painting; the calling test goes on.
  ASSERT_TRUE(RunUntil([this] { return channel->PendingCount() == 0; }));
  Paint();
}

void PersonalBench::Tap(int x, int y) {
  impl_->DispatchEvent(EFrame_PenDown, x, y);
  impl_->DispatchEvent(EFrame_PenUp, x, y);
}

void PersonalBench::Show(int id, intptr_t argument) { root()->ShowPage(id, -1, argument, 0); }
CContainerWidget* PersonalBench::Current() { return root()->GetCurrentPage(); }
int PersonalBench::CurrentId() { return Current() ? Current()->GetPageId() : -1; }

void PersonalBench::Answer(int result) {
  ASSERT_FALSE(shown.empty());
  // The record stays in the list, so a second call answers the same listener unless a newer box
  // was shown.
  IDialogListener* l = shown.back().listener;
  ASSERT_NE(l, nullptr);
  l->OnDialogResult(nullptr, result);
}

uint16_t PersonalBench::Pixel(int x, int y) const {
  // The stride is in bytes and a pixel takes two: at width 240, pixel (3, 2) is index 2 * 240 + 3
  // = 483. The point must lie on the screen.
  return reinterpret_cast<const uint16_t*>(impl_->bitmap.bits)[y * (impl_->bitmap.strideBytes / 2) + x];
}

std::string PersonalBench::DumpPng(const std::string& name) {
  // Draws first so the picture shows the present state; a failed write returns an empty path.
  Paint();
  std::string folder = std::string(LECTORIA_BINARY_DIR) + "/test-dumps";
  fs::create_directories(folder);
  std::string path = folder + "/personal-" + name + ".png";
  return host::WritePng565(path, impl_->bitmap.bits, impl_->bitmap.width, impl_->bitmap.height,
                           impl_->bitmap.strideBytes)
             ? path
             : "";
}

std::vector<portal_tool::JournalEntry> PersonalBench::Requests(const std::string& action) const {
  std::vector<portal_tool::JournalEntry> out;
  for (auto& e : portal.Journal())
    if (e.Header("Action") == action) out.push_back(e);
  return out;
}

tagUiRect PersonalBench::RowRect(CListPanel* panel, int index) {
  CPagedList* list = panel->GetList();
  CListItem* item = list->GetItem(index);
  // Item tops count from the start of the list's content, so the scroll offset is taken off: list
  // top 40, item top 120 and view top 60 give 100. Nothing is scrolled into view here.
  const int top = list->GetTop() + item->m_nTop - list->GetViewTop();
  return tagUiRect{list->GetLeft(), top, list->GetLeft() + list->GetWidth(), top + item->GetHeight()};
}

void PersonalBench::TapRow(CListPanel* panel, int index) {
  tagUiRect r = RowRect(panel, index);
  Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
