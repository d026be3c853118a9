// The demo catalogue's comic chapters: generated at start by the comic writer and served by the local
// portal as content files ("/files/<chapter id>.cmc", with byte ranges), where the chapters'
// information replies point.
#pragma once
#include <string>
#include <vector>

#include "tools/portal/local_portal.h"

namespace portal_tool {

// The content paths it serves, in order. The first and the third chapter are drawn for the client's
// screen (width x height), so that every frame of a page fills the screen it is read on.
std::vector<std::string> AddDemoComics(LocalPortal& portal, int width = 320, int height = 480);

}  // namespace portal_tool
