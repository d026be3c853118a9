// The environment of the portal channel tests.
#include "test_support.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "curl_transport.h"

std::string U8(const std::u16string& s) { return portal_support::Utf16ToUtf8(s); }

PortalEnv::PortalEnv() {
  char tmpl[] = "/tmp/lectoria-channel-XXXXXX";
  root_ = portal_support::Utf8ToUtf16(std::string(::mkdtemp(tmpl)));
  portal_support::CreateFolder(DataFolder());
  app.SetFolders(DataFolder(), CacheFolder());
  SetPortalApp(&app);
  EXPECT_GT(portal.Start(), 0);
  app.SetPortalUrl(portal_support::Utf8ToUtf16(portal.PortalUrl()).c_str());
  app.SetClientToken("TESTKY");
  app.SetUserId(u"42");
  app.ComputeClientHash();
  app.m_bLoggedIn = 1;
  UseCurlTransportForChannels();
  channel = CPortalChannel::Create(&app, 111, &listener, 0);
}

PortalEnv::~PortalEnv() {
  delete channel;
  portal.Stop();
  SetPortalApp(nullptr);
  std::system(("rm -rf '" + U8(root_) + "'").c_str());
}

void PortalEnv::Run() {
  auto* transport = static_cast<CurlTransport*>(channel->GetTransport());
  ASSERT_TRUE(transport->RunUntilIdle());
}
