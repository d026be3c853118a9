// The demo catalogue's magazine files: generated at start by the magazine writer and served by the
// local portal as content files ("/files/<id>.ql", with byte ranges).
#pragma once
#include <string>
#include <vector>

#include "tools/portal/local_portal.h"

namespace portal_tool {

// The content paths it serves, in order.
std::vector<std::string> AddDemoMagazines(LocalPortal& portal);

}  // namespace portal_tool
