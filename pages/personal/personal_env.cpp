// The personal pages' link to the application.
#include "pages/personal/personal_env.h"

#include "portal/portal_app.h"

namespace {
// Holds the one shared record that PersonalEnv exposes for writing and PersonalChannel reads;
// server time comes from the application object.
tagPersonalEnv g_env;
}

tagPersonalEnv& PersonalEnv() { return g_env; }
CPortalChannel* PersonalChannel() { return g_env.channel; }

std::u16string PersonalServerTime() {
  CPortalApp* app = GetPortalApp();
  return app ? app->GetServerTime() : std::u16string();
}
