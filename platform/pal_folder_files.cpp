// Files written below one folder that is mapped and opened once: the fast road for unpacking many
// files, confined to the folder by opening every component relative to it without following links.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "host/paths.h"
#include "host/text.h"
#include "platform/pal.h"
#include "platform/pal_internal.h"

struct PalFolder {
  int fd = -1;
  // The folder of the last file, kept open: files of one chunk mostly share it.
  std::string lastFolder;
  int lastFd = -1;
};

namespace {

std::atomic<unsigned> g_folderTempCounter{0};

// Splits a relative name into components; false for an empty, ".", ".." or NUL-bearing component.
bool Split(const char16_t* relative, std::vector<std::string>* parts) {
  if (!relative) return false;
  size_t i = 0;
  for (;;) {
    size_t j = i;
    while (relative[j] && relative[j] != u'\\' && relative[j] != u'/') ++j;
    std::string part = host::Utf16ToUtf8(relative + i, j - i);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos) return false;
    parts->push_back(part);
    if (!relative[j]) return true;
    i = j + 1;
  }
}

// The descriptor of the folder that holds the last component (owned by the folder record), creating
// missing folders when asked. -1 when it cannot be reached.
int ParentFd(PalFolder* folder, const std::vector<std::string>& parts, bool create) {
  std::string key;
  for (size_t k = 0; k + 1 < parts.size(); ++k) key += parts[k] + "/";
  if (folder->lastFd >= 0 && key == folder->lastFolder) return folder->lastFd;
  int fd = ::dup(folder->fd);
  if (fd < 0) return -1;
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    int next = ::openat(fd, parts[k].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && create) {
      ::mkdirat(fd, parts[k].c_str(), host::kFolderMode);
      next = ::openat(fd, parts[k].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    ::close(fd);
    if (next < 0) return -1;
    fd = next;
  }
  if (folder->lastFd >= 0) ::close(folder->lastFd);
  folder->lastFd = fd;
  folder->lastFolder = key;
  return fd;
}

bool WriteAllTo(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

PalFolder* PalOpenFolder(const char16_t* path) {
  std::string p;
  if (!path || !pal_internal::MapPath(path, p)) return nullptr;
  int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  PalFolder* folder = new (std::nothrow) PalFolder;
  if (!folder) {
    ::close(fd);
    return nullptr;
  }
  folder->fd = fd;
  return folder;
}

void PalCloseFolder(PalFolder* folder) {
  if (!folder) return;
  if (folder->lastFd >= 0) ::close(folder->lastFd);
  if (folder->fd >= 0) ::close(folder->fd);
  delete folder;
}

int PalFolderFileExists(PalFolder* folder, const char16_t* relative) {
  std::vector<std::string> parts;
  if (!folder || !Split(relative, &parts)) return 0;
  int parent = ParentFd(folder, parts, false);
  if (parent < 0) return 0;
  struct stat st;
  return ::fstatat(parent, parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 1 : 0;
}

int PalFolderCreateFile(PalFolder* folder, const char16_t* relative, const void* data, int size) {
  std::vector<std::string> parts;
  if (!folder || size < 0 || !Split(relative, &parts)) return 0;
  int parent = ParentFd(folder, parts, true);
  if (parent < 0) return 0;
  const std::string& name = parts.back();
  // An unnamed file, linked under its name once complete: the link fails when the name exists.
  int fd = ::openat(parent, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, host::kFileMode);
  if (fd >= 0) {
    bool ok = size == 0 || (data && WriteAllTo(fd, data, static_cast<size_t>(size)));
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    ok = ok && ::linkat(AT_FDCWD, self.c_str(), parent, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (::close(fd) != 0) ok = false;
    return ok ? 1 : 0;
  }
  // Without unnamed files: a temporary name, then a link that refuses an existing name.
  std::string tmp = name + ".~" + std::to_string(::getpid()) + "." + std::to_string(g_folderTempCounter++);
  fd = ::openat(parent, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, host::kFileMode);
  if (fd < 0) return 0;
  bool ok = size == 0 || (data && WriteAllTo(fd, data, static_cast<size_t>(size)));
  if (::close(fd) != 0) ok = false;
  ok = ok && ::linkat(parent, tmp.c_str(), parent, name.c_str(), 0) == 0;
  ::unlinkat(parent, tmp.c_str(), 0);
  return ok ? 1 : 0;
}

int PalFolderCreateFolder(PalFolder* folder, const char16_t* relative) {
  std::vector<std::string> parts;
  if (!folder || !Split(relative, &parts)) return 0;
  int parent = ParentFd(folder, parts, true);
  if (parent < 0) return 0;
  if (::mkdirat(parent, parts.back().c_str(), host::kFolderMode) == 0) return 1;
  struct stat st;
  return errno == EEXIST && ::fstatat(parent, parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISDIR(st.st_mode)
             ? 1
             : 0;
}
