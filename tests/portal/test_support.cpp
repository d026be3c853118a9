// The environment of the portal channel tests.
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>

#include "downloader/access_point.h"
#include "downloader/downloader_settings.h"
#include "host/connection.h"
#include "host/paths.h"
#include "platform/pal.h"

// Gives a portal test its local portal, emulated device, app settings and channel, and takes them
// down again. The PortalEnv constructor resets the download engine, makes the data folder, starts
// the portal and fills in the app before it creates the channel that uses them. Tests then move
// time on with RunUntil or Run.
std::string U8(const std::u16string& s) { return host::Utf16ToUtf8(s); }

bool Exists(const std::u16string& devicePath) { return PalPathExists(devicePath.c_str()) != 0; }

// Sets access and modification time alike to ageSeconds before the host's current time; false when
// the path cannot be mapped or the times cannot be set.
bool SetFileAge(const std::u16string& devicePath, long long ageSeconds) {
  std::string path;
  if (!host::MapPath(devicePath.c_str(), &path)) return false;
  struct timeval times[2];
  times[0].tv_sec = static_cast<time_t>(std::time(nullptr) - ageSeconds);
  times[0].tv_usec = 0;
  times[1] = times[0];
  return ::utimes(path.c_str(), times) == 0;
}

std::u16string PortalEnv::DataFolder() const {
  char16_t folder[PAL_MAX_PATH];
  PalGetAppFolder(folder, PAL_MAX_PATH);
  return folder;
}

std::u16string PortalEnv::CacheFolder() const {
  char16_t folder[PAL_MAX_PATH];
  PalGetCacheFolder(folder, PAL_MAX_PATH);
  return folder;
}

PortalEnv::PortalEnv() {
  // The download engine's library-wide state starts afresh: a connected line, no access point
  // found yet, the built-in time-outs and user agent, no gateway.
  host::ResetConnectionEmulationForTest();
  ForgetDestinationForTest();
  FetchorSetTimeoutsForTest(FetchorTimeouts());
  FetchorSetGateway(nullptr);
  CDownloader::DeleteUserAgent();

  std::string dataFolder;
  EXPECT_TRUE(host::MapPath(DataFolder().c_str(), &dataFolder));
  EXPECT_TRUE(host::MakeFolderTree(dataFolder));
  app.window = device.window();
  app.SetFolders(DataFolder(), CacheFolder());
  SetPortalApp(&app);
  EXPECT_GT(portal.Start(), 0);
  app.SetPortalUrl(host::Utf8ToUtf16(portal.PortalUrl()).c_str());
  app.SetClientToken("TESTKY");
  app.SetUserId(u"42");
  app.ComputeClientHash();
  app.m_bLoggedIn = 1;
  channel = CPortalChannel::Create(&app, 111, &listener, 0);
}

PortalEnv::~PortalEnv() {
  // The channel goes first, while the app and listener it was given pointers to and the portal are
  // still there.
  delete channel;
  portal.Stop();
  SetPortalApp(nullptr);
  host::ResetConnectionEmulationForTest();
}

bool PortalEnv::RunUntil(const std::function<bool()>& done, uint32_t maxMs) {
  // Device time moves in steps of 100 ms: a maxMs of 250 gives three steps, 300 ms in all, and the
  // check after the loop sees the effect of the last one.
  for (uint32_t t = 0; t < maxMs; t += 100) {
    if (done()) return true;
    device.Advance(100);
  }
  return done();
}

void PortalEnv::Run() { ASSERT_TRUE(RunUntil([this] { return channel->PendingCount() == 0; })); }
