// Feeds arbitrary bytes to the head icon list reader of the user information page (headicons.xml
// comes with downloadable skins): every kept image name stays inside the head icon folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pages/personal/space/user_info_panel.h"
#include "ui/framework/skin_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<tagHeadIcon> icons = ParseHeadIcons(data, static_cast<int>(size));
  for (const tagHeadIcon& icon : icons)
    if (!icon.image.empty() && !UiIsContainedSkinPath((u"\\headicon\\" + icon.image).c_str())) std::abort();
  return 0;
}
