// The skins the program ships: the generated skin set lies beside the executable (the build's
// "skins" folder, or "../share/lectoria/skins" of an installed program). On a device root that lacks
// a skin folder, the first start copies that folder into the program folder, where the skin manager
// looks; skin folders already there (and skins downloaded into them) are left as they are.
#pragma once
#include <string>

namespace host {

// The generated skin set found beside the running executable ("" when none is there).
std::string FindGeneratedSkins();

// Copies every "Skins*" folder of generated (a folder holding "skins.stamp") that has no Skins.xml
// in programFolder into it. Returns the number of skin folders copied, -1 when generated is not a
// skin set or a copy failed (what was copied before stays).
int InstallGeneratedSkins(const std::string& generated, const std::string& programFolder);

}  // namespace host
