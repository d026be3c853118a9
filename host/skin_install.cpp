// First-start installation of the generated skin set into the program folder.
#include "host/skin_install.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace host {

namespace {

// The copied tree is the user's alone, as everything else in the device root: folders 0700, files
// 0600 (a copy keeps the build's modes otherwise).
void MakeOwnerOnly(const fs::path& root) {
  std::error_code ec;
  fs::permissions(root, fs::perms::owner_all, ec);
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    const bool folder = it->is_directory(ignored);
    fs::permissions(it->path(), folder ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write,
                    ignored);
  }
}

}  // namespace

std::string FindGeneratedSkins() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  const fs::path dir = exe.parent_path();
  for (const fs::path& candidate : {dir / "skins", dir / ".." / "share" / "lectoria" / "skins"}) {
    if (fs::is_regular_file(candidate / "skins.stamp", ec)) return fs::weakly_canonical(candidate, ec).string();
  }
  return std::string();
}

int InstallGeneratedSkins(const std::string& generated, const std::string& programFolder) {
  std::error_code ec;
  if (generated.empty() || programFolder.empty() || !fs::is_regular_file(fs::path(generated) / "skins.stamp", ec))
    return -1;
  int copied = 0;
  fs::directory_iterator it(generated, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory(ec) || name.rfind("Skins", 0) != 0) continue;
    const fs::path target = fs::path(programFolder) / name;
    if (fs::exists(target / "Skins.xml", ec)) continue;
    // Into a temporary name first, so that a broken copy never looks like an installed skin folder.
    const fs::path partial = fs::path(programFolder) / (name + ".partial");
    fs::remove_all(partial, ec);
    fs::create_directories(partial.parent_path(), ec);
    fs::copy(entry.path(), partial, fs::copy_options::recursive, ec);
    if (ec) {
      fs::remove_all(partial, ec);
      return -1;
    }
    MakeOwnerOnly(partial);
    if (fs::exists(target, ec)) {
      // A folder without its list (downloaded skins only): the generated skins go in beside them.
      fs::copy(partial, target, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
      std::error_code ignored;
      fs::remove_all(partial, ignored);
    } else {
      fs::rename(partial, target, ec);
    }
    if (ec) return -1;
    ++copied;
  }
  return ec ? -1 : copied;
}

}  // namespace host
