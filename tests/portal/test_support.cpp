// The environment of the portal channel tests.
#include "test_support.h"

#include <gtest/gtest.h>

#include "downloader/access_point.h"
#include "downloader/downloader_settings.h"
#include "host/connection.h"

std::string U8(const std::u16string& s) { return portal_support::Utf16ToUtf8(s); }

PortalEnv::PortalEnv() {
  // The download engine's library-wide state starts afresh: a connected line, no access point
  // found yet, the built-in time-outs and user agent, no gateway.
  host::ResetConnectionEmulationForTest();
  ForgetDestinationForTest();
  FetchorSetTimeoutsForTest(FetchorTimeouts());
  FetchorSetGateway(nullptr);
  CDownloader::DeleteUserAgent();

  root_ = portal_support::Utf8ToUtf16(device.root().path());
  portal_support::CreateFolder(DataFolder());
  app.window = device.window();
  app.SetFolders(DataFolder(), CacheFolder());
  SetPortalApp(&app);
  EXPECT_GT(portal.Start(), 0);
  app.SetPortalUrl(portal_support::Utf8ToUtf16(portal.PortalUrl()).c_str());
  app.SetClientToken("TESTKY");
  app.SetUserId(u"42");
  app.ComputeClientHash();
  app.m_bLoggedIn = 1;
  channel = CPortalChannel::Create(&app, 111, &listener, 0);
}

PortalEnv::~PortalEnv() {
  delete channel;
  portal.Stop();
  SetPortalApp(nullptr);
  host::ResetConnectionEmulationForTest();
}

bool PortalEnv::RunUntil(const std::function<bool()>& done, uint32_t maxMs) {
  for (uint32_t t = 0; t < maxMs; t += 100) {
    if (done()) return true;
    device.Advance(100);
  }
  return done();
}

void PortalEnv::Run() { ASSERT_TRUE(RunUntil([this] { return channel->PendingCount() == 0; })); }
