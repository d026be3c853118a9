// What the personal pages need of the application: the main request channel and the last server
// time. The application object fills it at start; tests fill it with their own channel.
#pragma once
#include <string>

class CPortalChannel;

struct tagPersonalEnv {
  CPortalChannel* channel = nullptr;  // the main channel; every request of these pages goes through it
};

tagPersonalEnv& PersonalEnv();
CPortalChannel* PersonalChannel();
// The text of the last "TimeStamp" header the portal sent ("" before the first one).
std::u16string PersonalServerTime();
