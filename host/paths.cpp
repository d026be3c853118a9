// Device root and path mapping: normalisation, containment and the case-insensitive lookup that
// stands in for the phone's case-insensitive file system.
#include "host/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "host/text.h"

namespace host {

namespace {

std::mutex g_rootMutex;
std::string g_rootOverride;

std::string StripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The entry of folder whose name equals name without regard to case; the smallest such name when
// several do, so that the choice does not depend on the listing order.
bool FindNoCase(const std::string& folder, const std::string& name, std::string* found) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<std::string> names;
  const bool read = ReadFolderNames(fd, &names);
  close(fd);
  if (!read) return false;
  bool any = false;
  for (const std::string& entry : names) {
    if (EqualNoCase(entry, name) && (!any || entry < *found)) {
      *found = entry;
      any = true;
    }
  }
  return any;
}

bool InsideRoot(const std::string& resolved, const std::string& root) {
  return resolved == root || (resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0 &&
                              resolved[root.size()] == '/');
}

}  // namespace

bool ReadFolderNames(int folderFd, std::vector<std::string>* names) {
  names->clear();
  struct Entry {  // the kernel's record of one name
    uint64_t inode;
    int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
  };
  alignas(8) char block[4096];
  if (lseek(folderFd, 0, SEEK_SET) < 0) return false;
  for (;;) {
    const long got = syscall(SYS_getdents64, folderFd, block, sizeof block);
    if (got < 0) return false;
    if (got == 0) return true;
    for (long at = 0; at < got;) {
      const Entry* e = reinterpret_cast<const Entry*>(block + at);
      if (e->length == 0) return false;
      const char* name = block + at + offsetof(Entry, name);
      const size_t length = strnlen(name, e->length - offsetof(Entry, name));
      at += e->length;
      if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) continue;
      names->emplace_back(name, length);
    }
  }
}

std::string DeviceRoot() {
  {
    std::lock_guard<std::mutex> lock(g_rootMutex);
    if (!g_rootOverride.empty()) return g_rootOverride;
  }
  const char* env = getenv("LECTORIA_DEVICE_ROOT");
  if (env && *env) return StripTrailingSlashes(env);
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return StripTrailingSlashes(xdg) + "/lectoria";
  const char* home = getenv("HOME");
  return StripTrailingSlashes(home && *home ? home : "/tmp") + "/.local/share/lectoria";
}

void SetDeviceRoot(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  g_rootOverride = path.empty() ? path : StripTrailingSlashes(path);
}

bool EnsureDeviceRoot() { return MakeFolderTree(DeviceRoot()); }

bool MapPath(const char16_t* windowsPath, std::string* linuxPath) {
  return MapPath(windowsPath, Utf16Length(windowsPath), linuxPath);
}

bool MapPath(const char16_t* windowsPath, size_t length, std::string* linuxPath) {
  if (!windowsPath || !linuxPath) return false;
  // Split into components, resolving "." and "..".
  std::vector<std::string> parts;
  parts.reserve(8);
  size_t i = 0;
  while (i < length) {
    size_t j = i;
    while (j < length && windowsPath[j] != u'\\' && windowsPath[j] != u'/') ++j;
    if (j > i) {
      std::string part = Utf16ToUtf8(windowsPath + i, j - i);
      if (part.find('\0') != std::string::npos) return false;
      if (part == "..") {
        if (parts.empty()) return false;  // would leave the device root
        parts.pop_back();
      } else if (part != ".") {
        parts.push_back(part);
      }
    }
    i = j + 1;
  }

  const std::string root = DeviceRoot();
  // Each component is looked at once below the root: as spelled, else in another spelling, until one
  // exists in no spelling (it and the rest are then taken as they are). The same look tells whether
  // it is a symbolic link; only a path through one needs resolving to check that it stays inside the
  // root, so the common path costs one status call per component below the root, not a resolution
  // of every component from the file system's top.
  std::string path;
  path.reserve(root.size() + length * 3 + 1);
  path = root;
  bool throughLink = false;
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::string& part = parts[k];
    const size_t parentLength = path.size();
    path += '/';
    path += part;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      const int error = errno;
      path.resize(parentLength);
      std::string found;
      if (error == ENOENT && FindNoCase(path, part, &found) && lstat((path + "/" + found).c_str(), &st) == 0) {
        path += '/';
        path += found;
      } else {
        // No spelling of it exists: it and the rest are taken as they are. A failure other than a
        // missing name is checked the long way.
        if (error != ENOENT && error != ENOTDIR) throughLink = true;
        for (size_t rest = k; rest < parts.size(); ++rest) path += "/" + parts[rest];
        break;
      }
    }
    if (S_ISLNK(st.st_mode)) throughLink = true;
  }

  // A symbolic link inside the root must not lead out of it: resolve the deepest existing prefix.
  // The root's own resolution is kept per thread while the root stays the same.
  thread_local std::string cachedRoot, cachedRootReal;
  if (throughLink && (cachedRoot != root || cachedRootReal.empty())) {
    char resolved[PATH_MAX];
    cachedRoot = root;
    cachedRootReal = realpath(root.c_str(), resolved) ? resolved : "";
  }
  const char* rootReal = cachedRootReal.c_str();
  if (throughLink && !cachedRootReal.empty()) {
    std::string probe = path;
    char real[PATH_MAX];
    for (;;) {
      if (realpath(probe.c_str(), real)) {
        if (!InsideRoot(real, rootReal)) return false;
        break;
      }
      size_t slash = probe.rfind('/');
      if (slash == std::string::npos || probe.size() <= root.size()) break;
      probe.resize(slash);
    }
  }
  *linuxPath = std::move(path);
  return true;
}

bool MakeFolderTree(const std::string& linuxPath) {
  if (linuxPath.empty()) return false;
  std::string p;
  size_t i = 0;
  while (i <= linuxPath.size()) {
    size_t j = linuxPath.find('/', i);
    if (j == std::string::npos) j = linuxPath.size();
    p = linuxPath.substr(0, j);
    if (!p.empty()) {
      struct stat st;
      if (stat(p.c_str(), &st) != 0) {
        if (mkdir(p.c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
      } else if (!S_ISDIR(st.st_mode)) {
        return false;
      }
    }
    i = j + 1;
  }
  return true;
}

bool WriteFileAtomically(const std::string& linuxPath, const void* data, size_t size) {
  std::string temp = linuxPath + ".tmp" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  bool ok = true;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), linuxPath.c_str()) != 0) ok = false;
  if (!ok) unlink(temp.c_str());
  return ok;
}

bool ReadWholeFile(const std::string& linuxPath, std::string* out, size_t maxBytes) {
  if (!out) return false;
  out->clear();
  int fd = open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes) {
    close(fd);
    return false;
  }
  out->resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < out->size()) {
    ssize_t n = read(fd, &(*out)[got], out->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  out->resize(got);
  close(fd);
  return true;
}

}  // namespace host
