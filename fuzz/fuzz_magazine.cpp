// Fuzzes the magazine file: any file must open or fail, and every page it names must load, turn and
// decode its tile without harm. The file is written into a private device root.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/orvo_image.h"
#include "host/paths.h"
#include "magazine/magazine_document.h"
#include "fuzz_root.h"

namespace {
const std::string& Root() {
  static std::string root = [] {
    static std::string folder = MakeFuzzRoot("fuzz-magazine");
    host::SetDeviceRoot(folder.c_str());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return folder;
  }();
  return root;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Root() + "/m.ql";
  if (!WriteFuzzFile(path, data, size)) return 0;
  CMagazineDocument doc;
  if (!doc.Open(u"\\m.ql")) return 0;
  const int pages = doc.GetPageCount();
  for (int n = 1; n <= pages && n <= 16; ++n) {
    if (!doc.LoadPage(doc.GetPageId(n))) continue;
    CMagazinePage* page = doc.GetCurrentPage();
    for (int i = 0; i < page->HotSpotCount(); ++i) {
      CMagazineElement* target = page->GetHotSpot(i, 1)->GetTarget();
      if (target && target->EntryType() >= 1000 && target->EntryType() < 2000) target->Load(&doc);
    }
    CMagMediaRef* media = page->GetMedia();
    if (media && media->m_nType == EMagElem_TileRef) {
      COrvoImage* image = COrvoImage::CreateImage(0, 0, 24);
      doc.DecodeTile(static_cast<CMagTileRef*>(media), image);
      COrvoImage::DeleteAImage(image);
    }
  }
  for (int turns = 0; turns < 16 && doc.NextPage(); ++turns) {
  }
  for (int turns = 0; turns < 16 && doc.PreviousPage(); ++turns) {
  }
  return 0;
}
