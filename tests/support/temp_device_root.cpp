// Temporary device roots for tests.
#include "temp_device_root.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/paths.h"

namespace testsupport {

namespace {
// Gives a test its own folder as the host's device root: the constructor makes and installs it,
// and the destructor uninstalls it, then deletes the tree through this nftw callback.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
}  // namespace

// FTW_DEPTH visits a folder after its contents, so remove() finds it empty; FTW_PHYS keeps the
// walk from following symbolic links out of the tree.
void RemoveTree(const std::string& path) { nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS); }

TempDeviceRoot::TempDeviceRoot() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lectoria-test-XXXXXX";
  // mkdtemp overwrites the six X characters in place, so it needs this writable buffer.
  char* made = mkdtemp(&pattern[0]);
  if (!made) abort();
  path_ = made;
  host::SetDeviceRoot(path_);
}

TempDeviceRoot::~TempDeviceRoot() {
  host::SetDeviceRoot("");
  RemoveTree(path_);
}

void TempDeviceRoot::WriteFile(const std::string& relative, const std::string& bytes) const {
  std::string full = path_ + "/" + relative;
  size_t slash = full.rfind('/');
  host::MakeFolderTree(full.substr(0, slash));
  FILE* f = fopen(full.c_str(), "wb");
  if (!f) abort();
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

}  // namespace testsupport
