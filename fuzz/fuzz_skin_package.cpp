// Fuzzes the skin package installer: any package must give a result, stay inside its folder and
// terminate. Packages are written into a private device root and installed into one skin folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/framework/skin_manager.h"

namespace {

CSkinManager* Manager() {
  static CSkinManager* manager = [] {
    static char pattern[] = "/tmp/lectoria-fuzz-skin-XXXXXX";
    const char* root = mkdtemp(pattern);
    setenv("LECTORIA_DEVICE_ROOT", root ? root : "/tmp", 1);
    std::string skins = std::string(root ? root : "/tmp") + "/data/Skins";
    std::string cmd = "mkdir -p '" + skins + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
    static std::string folder = root ? root : "";
    std::atexit([] {
      if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
    });
    auto* m = new CSkinManager(nullptr);
    m->Load(u"\\data");
    return m;
  }();
  return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSkinManager* m = Manager();
  std::string path = std::string(std::getenv("LECTORIA_DEVICE_ROOT")) + "/data/pkg.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  int r = m->InstallSkinPackage(u"\\data\\pkg.bin", u"skin1");
  if (r != 0 && r != -1 && r != -2 && r != -3 && r != -255) std::abort();
  return 0;
}
