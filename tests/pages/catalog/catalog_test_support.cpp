// The catalogue pages' test bench.
#include "catalog_test_support.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "downloader/access_point.h"
#include "downloader/downloader_settings.h"
#include "host/connection.h"
#include "host/display.h"
#include "host/messages.h"
#include "host/paths.h"
#include "pages/catalog/blocks/block_content_view.h"
#include "pages/catalog/catalog_pages.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/channel/channel_page.h"
#include "download_store/download_task.h"
#include "platform/pal.h"
#include "platform/screen_metrics.h"
#include "portal/portal_support.h"
#include "ui/framework/app_services.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/skin_manager.h"

namespace fs = std::filesystem;

// Sets up and tears down everything a catalogue page needs, then lets a test act as the user. The
// constructor prepares the folders, portal, channel, global services and frame in that order, and
// the destructor undoes them with the frame first. Pen events and paints go straight to the frame,
// while transfers move only when RunUntil advances the device's clock. Pages outside the catalogue
// are replaced by ProbePage, which writes its opening record into the bench's probes. Callbacks
// without a context argument find the bench through g_bench, so only one bench may exist at a
// time.
std::string U8(const std::u16string& s) { return portal_support::Utf16ToUtf8(s); }

std::string LinuxPath(const std::u16string& devicePath) {
  std::string path;
  return host::MapPath(devicePath.c_str(), &path) ? path : std::string();
}

bool SetFileAge(const std::u16string& devicePath, long long ageSeconds) {
  std::string path = LinuxPath(devicePath);
  // An unmapped path is reported as a failure here instead of being passed on to utimes.
  if (path.empty()) return false;
  struct timeval times[2];
  times[0].tv_sec = static_cast<time_t>(std::time(nullptr) - ageSeconds);
  times[0].tv_usec = 0;
  // Access and modification time are set alike; a negative age would put both in the future.
  times[1] = times[0];
  return ::utimes(path.c_str(), times) == 0;
}

// A missing fixture gives an empty string, not a failure, so a misspelt name shows only in what
// the caller does with the text.
std::string FixtureText(const std::string& name) {
  std::ifstream in(portal_tool::LocalPortal::DefaultFixtureDir() + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

CatalogBench* g_bench = nullptr;

// Null is written as "<null>" so that a test can tell it from an empty string.
std::string Text(const char16_t* s) { return s ? U8(s) : std::string("<null>"); }

class ProbePage : public CPageBase {
 public:
  explicit ProbePage(CPageManager* m) : CPageBase(m) {}
  int OnKey(int, int) override { return 0; }
  void OnPageShow(intptr_t argument, CContainerWidget*) override {
    if (!g_bench) return;
    ProbeRecord r;
    r.pageId = GetPageId();
    auto& f = r.fields;
    switch (r.pageId) {
      case EPage_BookDetail: {
        auto* a = reinterpret_cast<const tagReplyPageArgs*>(argument);
        // The reply is taken by its stated length, so it needs no terminator and zero bytes are
        // kept.
        if (a) f["data"] = std::string(static_cast<const char*>(a->data), static_cast<size_t>(a->length));
        break;
      }
      case EPage_Rank: {
        auto* a = reinterpret_cast<const tagRankPageArgs*>(argument);
        if (a) {
          f["tabKey"] = std::to_string(a->tabKey);
          f["catalogId"] = std::to_string(a->catalogId);
          f["catalogName"] = Text(a->catalogName);
          f["rankType"] = std::to_string(a->rankType);
          f["rankTime"] = std::to_string(a->rankTime);
        }
        break;
      }
      case EPage_Search: {
        auto* a = reinterpret_cast<const tagSearchPageArgs*>(argument);
        if (a) {
          f["keyword"] = Text(a->keyword);
          f["typeText"] = Text(a->typeText);
        }
        break;
      }
      case EPage_CatalogInfo: case EPage_CatalogContent: case EPage_NewsInfo: {
        auto* a = reinterpret_cast<const tagBlockPageRequest*>(argument);
        if (a) {
          f["caption"] = Text(a->caption);
          f["catalogId"] = Text(a->catalogId);
          f["key"] = Text(a->key);
          f["length"] = std::to_string(a->length);
        }
        break;
      }
      case EPage_AuthorDetail: {
        auto* a = reinterpret_cast<const tagAuthorPageArgs*>(argument);
        if (a) f["contentType"] = std::to_string(a->contentType);
        break;
      }
      case EPage_BookShelf: {
        auto* a = reinterpret_cast<const tagDownloadRequest*>(argument);
        if (a) {
          f["url"] = Text(a->url);
          f["fileKind"] = Text(a->fileKind);
          f["contentID"] = Text(a->contentID);
          f["subTab"] = std::to_string(a->subTab);
        }
        break;
      }
      case EPage_Space: {
        auto* a = reinterpret_cast<const tagSpacePageArgs*>(argument);
        f["tab"] = a ? std::to_string(a->tab) : "<none>";
        break;
      }
      default:
        break;
    }
    // Recorded even without an argument: the probe's presence tells the test that the page was
    // opened.
    g_bench->probes.push_back(r);
  }
};

CContainerWidget* CreateProbePage(CAppFrame* frame, CRootView* root, int) {
  auto* p = new ProbePage(root);
  p->Create(frame, 1);
  p->SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  return p;
}

}  // namespace

struct CatalogBench::Impl : public CAppFrame {
  std::vector<uint16_t> pixels;
  host::HostBitmap bitmap{};
  CSkinManager* skins = nullptr;
  char16_t appFolder[PAL_MAX_PATH] = {};

  // The device window's messages for the frame: a refresh (ticks and copies) and the frame timer.
  intptr_t OnMessage(uint32_t msg, host::WPARAM wParam) {
    // A refresh with a zero wParam draws only while the frame timer is stopped; otherwise the next
    // timer tick does the drawing.
    if ((msg == EUiMsg_Refresh && (wParam || IsTimerStopped())) ||
        (msg == host::WM_TIMER && wParam == EUiTimer_FrameTick))
      DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0);
    return 0;
  }
  // The page manager is a root view, which is what makes the cast in CatalogBench::root() valid.
  CPageManager* CreatePageManager() override { return CreateRootView(this); }
  COrvoImage* GetImageVariant(COrvoImage* image, int flags, int cx, int cy) override {
    return skins ? skins->GetImageVariant(image, flags, cx, cy) : nullptr;
  }
  COrvoImage* LoadImageEx(const char16_t* path, int flags, int cx, int cy) override {
    return (skins && path) ? skins->LoadImage(path, flags, cx, cy) : nullptr;
  }
  COrvoImage* LoadImage(const char16_t* path) override { return LoadImageEx(path, 0, 0, 0); }
  // The frame's message box: recorded with the portal's messages; its listener is kept for the test.
  void ShowMessageExW(IDialogListener* listener, const char16_t* title, const char16_t* text, const char16_t* left,
                      const char16_t* right) override {
    if (!g_bench) return;
    g_bench->frameMessageListener = listener;
    g_bench->app.shown.push_back({title ? title : u"", text ? text : u"", left ? left : u"", right ? right : u"", 0});
  }
  // The page manager goes while the skin manager still exists, since pages may hold its images.
  // The frame's skin pointer is then cleared before the skin manager itself is deleted.
  ~Impl() override {
    delete m_pPageManager;
    m_pPageManager = nullptr;
    SetSkin(nullptr);
    delete skins;
    ClearFontCache();
  }
};

CatalogBench::CatalogBench(int width, int height, bool signedOn) : device(width, height), impl_(new Impl) {
  // Set first, because the callbacks installed below reach the bench through this pointer.
  g_bench = this;
  // The download engine's library-wide state starts afresh: a connected line, no access point
  // found yet, the built-in time-outs and user agent, no gateway.
  host::ResetConnectionEmulationForTest();
  ForgetDestinationForTest();
  FetchorSetTimeoutsForTest(FetchorTimeouts());
  FetchorSetGateway(nullptr);
  CDownloader::DeleteUserAgent();

  // The program's folders on the device, the generated skin in the data folder.
  char16_t folder[PAL_MAX_PATH];
  PalGetAppFolder(folder, PAL_MAX_PATH);
  dataFolder = folder;
  PalGetCacheFolder(folder, PAL_MAX_PATH);
  cacheFolder = folder;
  fs::path data = LinuxPath(dataFolder);
  // EXPECT is used throughout because the ASSERT macros return from the function, which a
  // constructor does not allow.
  EXPECT_TRUE(host::MakeFolderTree(data.string()));
  EXPECT_TRUE(host::MakeFolderTree(LinuxPath(cacheFolder)));
  // Without overwrite_existing the copy would throw on skin files already there from an earlier
  // bench.
  fs::copy(fs::path(LECTORIA_BINARY_DIR) / "skins", data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);

  // The portal side: a signed-in main channel on the local portal, its transfers driven by a timer
  // on the device's window.
  app.window = device.window();
  app.SetFolders(dataFolder, cacheFolder);
  SetPortalApp(&app);
  EXPECT_GT(portal.Start(), 0);
  app.SetPortalUrl(portal_support::Utf8ToUtf16(portal.PortalUrl()).c_str());
  app.SetClientToken("TESTKY");
  app.SetUserId(u"42");
  app.ComputeClientHash();
  app.m_bLoggedIn = 1;
  channel = CPortalChannel::Create(&app, 111, nullptr, 0);
  ResetCatalogGlobals();
  tagCatalogEnv& env = CatalogEnv();
  // Starts from a blank record, so callbacks a former test put into this global do not carry over.
  env = tagCatalogEnv();
  env.channel = channel;
  // Done even when signedOn is false, because the destructor releases login in either case.
  InitAuthenticateResult(&login);
  if (signedOn) {
    // The fixture names the portal as {{base}}, 8 characters, and each one is replaced by the
    // running portal's address before parsing; the portal must therefore have been started.
    std::string signOn = FixtureText("authenticate4.xml");
    size_t at;
    while ((at = signOn.find("{{base}}")) != std::string::npos) signOn.replace(at, 8, portal.BaseUrl());
    EXPECT_EQ(1, ParseAuthenticate4Rsp(signOn.data(), static_cast<int>(signOn.size()), &login));
    env.loginInfo = &login;
  }

  // The UI side: the frame over an in-memory screen with the generated skin; the bars answer the pen
  // of a signed-in user, and the frame's timed messages are recorded with the portal's.
  UiAppServices() = tagAppServices();
  // These services are plain function pointers, so the lambdas cannot capture the bench and test
  // g_bench for null instead.
  UiAppServices().pfnIsLoggedIn = [] { return g_bench && g_bench->app.m_bLoggedIn ? 1 : 0; };
  UiAppServices().pfnShowTimedMessage = [](CAppFrame*, IDialogListener*, const char16_t* title, const char16_t* text,
                                           const char16_t* left, const char16_t* right, int ms) {
    if (g_bench)
      g_bench->app.shown.push_back({title ? title : u"", text ? text : u"", left ? left : u"", right ? right : u"", ms});
  };
  InstallCatalogChannelServices();
  CRootView::AddPageRegistrar(&RegisterCatalogPages);
  CRootView::ResetCreators();
  // The probes are set after ResetCreators so that they have the last word for these page ids.
  for (int id : {EPage_BookDetail, EPage_Rank, EPage_Search, EPage_CatalogInfo, EPage_CatalogContent, EPage_NewsInfo,
                 EPage_AuthorDetail, EPage_Space, EPage_BookShelf})
    CRootView::SetCreator(id, CreateProbePage);
  InitScreenMetrics(width, height);
  // The screen starts white in 16-bit colour. The bitmap and the frame keep pointers into this
  // vector, so it must not be resized afterwards.
  impl_->pixels.assign(static_cast<size_t>(width) * height, 0xFFFF);
  impl_->bitmap.bits = reinterpret_cast<uint8_t*>(impl_->pixels.data());
  impl_->bitmap.width = width;
  impl_->bitmap.height = height;
  impl_->bitmap.depth = 16;
  // Two bytes per pixel without padding: 240 pixels make a row of 480 bytes.
  impl_->bitmap.strideBytes = width * 2;
  Impl* frame = impl_.get();
  device.SetHandler([frame](uint32_t msg, host::WPARAM wParam, host::LPARAM) { return frame->OnMessage(msg, wParam); });
  PalGetAppFolder(impl_->appFolder, PAL_MAX_PATH);
  // LoadImageEx answers null while skins is null, so the skin manager is in place before Init and
  // before any page loads a picture.
  impl_->skins = CreateSkinManager(impl_->appFolder, impl_.get());
  impl_->SetSkin(impl_->skins);
  EXPECT_EQ(1, impl_->Init(device.window(), &impl_->bitmap, nullptr, impl_->pixels.data(), width, height, 16, 0));
}

CatalogBench::~CatalogBench() {
  // The handler holds a raw pointer to the frame, so it is removed before the frame is deleted.
  device.SetHandler(nullptr);
  // The frame takes its pages with it while the channel they use still exists; the environment's
  // channel pointer is cleared next, and only then is the channel deleted.
  impl_.reset();
  CatalogEnv() = tagCatalogEnv();
  delete channel;
  ReleaseAuthenticateResult(&login);
  portal.Stop();
  SetPortalApp(nullptr);
  CRootView::ResetCreators();
  UiAppServices() = tagAppServices();
  g_bench = nullptr;
  host::ResetConnectionEmulationForTest();
}

CAppFrame* CatalogBench::frame() const { return impl_.get(); }
CRootView* CatalogBench::root() const { return static_cast<CRootView*>(impl_->GetPageManager()); }

// Draws through a frame tick without advancing the device's clock, so no transfer moves on.
void CatalogBench::Paint() { impl_->DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0); }

// The condition is tested before each step and once more at the end. Steps are whole, so maxMs =
// 250 advances 300 ms, and maxMs = 0 only tests the condition.
bool CatalogBench::RunUntil(const std::function<bool()>& done, uint32_t maxMs) {
  for (uint32_t t = 0; t < maxMs; t += 100) {
    if (done()) return true;
    device.Advance(100);
  }
  return done();
}

void CatalogBench::Run() {
  // Paints may start further picture downloads (the picture countdown runs on paints).
  for (int i = 0; i < 5; ++i) {
    // A time-out leaves only Run, not the test that called it, which goes on with its next line.
    ASSERT_TRUE(RunUntil([this] { return channel->PendingCount() == 0; }));
    Paint();
  }
}

void CatalogBench::Press(int x, int y) { impl_->DispatchEvent(EFrame_PenDown, x, y); }
void CatalogBench::Move(int x, int y) { impl_->DispatchEvent(EFrame_PenMove, x, y); }
void CatalogBench::Release(int x, int y) { impl_->DispatchEvent(EFrame_PenUp, x, y); }
void CatalogBench::Tap(int x, int y) {
  Press(x, y);
  Release(x, y);
}

void CatalogBench::Show(int id, intptr_t argument) { root()->ShowPage(id, -1, argument, 0); }
CContainerWidget* CatalogBench::Current() { return root()->GetCurrentPage(); }
// Gives -1 when no page is shown.
int CatalogBench::CurrentId() { return Current() ? Current()->GetPageId() : -1; }

// The id check guards the cast: the result is null on other pages, so callers test it before use.
CChannelPage* CatalogBench::Channel() {
  int id = CurrentId();
  if (id != EPage_BookChannel && id != EPage_ComicChannel && id != EPage_MagazineChannel && id != EPage_ZoneChannel)
    return nullptr;
  return static_cast<CChannelPage*>(Current());
}

std::string CatalogBench::DumpPng(const std::string& name) {
  // Painted first, so the picture shows the present state and not that of the last tick.
  Paint();
  std::string folder = std::string(LECTORIA_BINARY_DIR) + "/test-dumps";
  fs::create_directories(folder);
  std::string path = folder + "/catalog-" + name + ".png";
  return host::WritePng565(path, impl_->bitmap.bits, impl_->bitmap.width, impl_->bitmap.height,
                           impl_->bitmap.strideBytes)
             ? path
             : "";
}

// Entries are copied in journal order, so the result stays usable after the journal is cleared.
std::vector<portal_tool::JournalEntry> CatalogBench::Requests(const std::string& action) const {
  std::vector<portal_tool::JournalEntry> out;
  for (auto& e : portal.Journal())
    if (e.Header("Action") == action) out.push_back(e);
  return out;
}
