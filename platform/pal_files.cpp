// Files and folders of the platform layer: the program's folders, existence, creation, recursive
// delete and copy, freshness, folder listings, and whole-file and range reads and writes. Every path
// goes through the device-path mapping, so nothing reaches outside the device root.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cctype>
#include <climits>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "host/paths.h"
#include "host/text.h"
#include "platform/pal.h"
#include "platform/pal_internal.h"

using namespace pal_internal;

// Carries out the program's file operations with POSIX calls: a public function turns its device
// path into a host path, gives up if that fails, and leaves the work to the helpers in the unnamed
// namespace. Whole rewrites and copies are written under a temporary name beside the target,
// synced and renamed over it; the two Remove functions sweep up such names left by a run that
// ended too early. Listings come sorted from EnumerateFolder before they are filtered and handed
// out. Two atomic counters, for temporary names and for syncs, are shared by the whole process. A
// handle from PalOpenFile serves reads and writes until PalCloseFile frees it.
struct PalFile {
  int fd;
};

namespace {

// Only the length of this text is used: WriteProgramFolder returns it.
constexpr char16_t kExePath[] = u"\\Program Files\\Pagoro\\Lectoria.exe";
constexpr char16_t kExeFolder[] = u"\\Program Files\\Pagoro\\";

size_t WLen(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Clears the buffer and writes the executable's folder followed by leaf; returns the length of the
// executable's path, or 0 (buffer empty) when the result does not fit.
int WriteProgramFolder(char16_t* buffer, int capacity, const char16_t* leaf) {
  if (!buffer || capacity <= 0) return 0;
  std::fill(buffer, buffer + capacity, u'\0');
  size_t a = WLen(kExeFolder), b = WLen(leaf);
  // The 1 is the terminator: "cache" needs 22 + 5 + 1 = 28 units, so a capacity of 27 gives 0 and
  // leaves the buffer cleared.
  if (a + b + 1 > static_cast<size_t>(capacity)) return 0;
  std::copy(kExeFolder, kExeFolder + a, buffer);
  std::copy(leaf, leaf + b, buffer + a);
  // The result is 34 whatever the leaf is, so it is a success value and not the length of the text
  // written (27 for the cache folder).
  return static_cast<int>(WLen(kExePath));
}

// Uses lstat, so a symbolic link to a folder does not count as a folder.
bool IsDir(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes at the descriptor's current position and goes on after short writes and interrupted
// calls. On failure part of the data may already be in the file, which is why whole rewrites go
// through a temporary file.
bool WriteAll(int fd, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (size) {
    ssize_t w = ::write(fd, p, size);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    size -= static_cast<size_t>(w);
  }
  return true;
}

// Reads up to size bytes at offset; returns the count read.
size_t ReadAt(int fd, uint8_t* buffer, size_t size, int64_t offset) {
  size_t done = 0;
  while (done < size) {
    // pread leaves the descriptor's position alone, so reads through a handle do not move the
    // place where PalWriteFileAt continues.
    ssize_t r = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (r < 0 && errno == EINTR) continue;
    // End of file and a read error both end the loop; the caller sees only a count smaller than it
    // asked for.
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

// Opens a file for reading the way the program's readers do: a missing file is created empty.
int OpenForReading(const std::string& p) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // Only a missing name is created. A symbolic link as the last part fails with another error
  // because of O_NOFOLLOW and is not replaced; a missing parent folder makes this second open fail
  // too.
  if (fd < 0 && errno == ENOENT) fd = ::open(p.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, host::kFileMode);
  if (fd < 0) return -1;
  struct stat st;
  // A folder can be opened read-only as well, so the type is checked, and on the open descriptor,
  // so that it is the type of the very file that will be read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Keeps temporary names apart between threads of this process; the process id in the name keeps
// them apart between processes running at the same time.
std::atomic<unsigned> g_tempCounter{0};
// Counts attempts, failed ones included. Relaxed order is enough since no other data is published
// through it.
std::atomic<int64_t> g_syncs{0};
// When this run began (wall clock): a replacement under this run's process id written before then
// belongs to an earlier run that had the same id.
const time_t g_runStart = ::time(nullptr);

int SyncData(int fd, bool withMetadata) {
  g_syncs.fetch_add(1, std::memory_order_relaxed);
  // A new file about to be renamed gets the full fsync; for data written in place fdatasync is
  // enough, as it still stores the size needed to read the data back.
  return withMetadata ? ::fsync(fd) : ::fdatasync(fd);
}

// Replaces the file at p with data: written under a temporary name beside it, then renamed over it,
// so the old content stays intact until the new one is complete.
bool ReplaceFile(const std::string& p, const void* data, size_t size) {
  // Gives names such as "page.dat.~4321.7". The same folder means the same file system, which
  // rename needs. IsLeftoverTemporary and PalRemoveEarlierReplacements parse this form, so all of
  // them must change together.
  std::string tmp = p + ".~" + std::to_string(::getpid()) + "." + std::to_string(g_tempCounter++);
  // O_EXCL makes an already existing name an error instead of writing into a file that someone
  // else may be using.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, host::kFileMode);
  if (fd < 0) return false;
  bool ok = (size == 0 || WriteAll(fd, data, size));
  // On disk before the rename: a crash then leaves the old file or the new one, never an empty one.
  if (ok && SyncData(fd, true) != 0) ok = false;
  // close can be the first call to report a failed write, so its result is checked before the
  // rename makes the new content visible.
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), p.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

// Copies the content only: the new file gets the standard file mode and fresh times, not those of
// the source. The target keeps its old content until the copy is complete, as in ReplaceFile.
bool CopyRealFile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  std::string tmp = to + ".~" + std::to_string(::getpid()) + "." + std::to_string(g_tempCounter++);
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, host::kFileMode);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  std::vector<uint8_t> buf(1 << 16);
  for (;;) {
    ssize_t r = ::read(in, buf.data(), buf.size());
    if (r < 0 && errno == EINTR) continue;
    // A read error must spoil the copy, while a count of 0 is the normal end; both leave the loop
    // at the next line.
    if (r < 0) ok = false;
    if (r <= 0) break;
    if (!WriteAll(out, buf.data(), static_cast<size_t>(r))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  if (ok && SyncData(out, true) != 0) ok = false;
  if (::close(out) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), to.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

// Deletes everything inside the folder open as dirFd; subfolders are emptied recursively and, with
// removeFolders, removed. Symbolic links are removed as links.
void DeleteInside(int dirFd, bool removeFolders) {
  // The names are collected before anything is removed, so deletions cannot disturb a listing in
  // progress. This function owns dirFd and closes it on each way out.
  std::vector<std::string> names;
  if (!host::ReadFolderNames(dirFd, &names)) {
    ::close(dirFd);
    return;
  }
  const int fd = dirFd;
  for (const std::string& name : names) {
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // Opened relative to the parent's descriptor and without following links, so a folder
      // exchanged for a link after the status call is not entered. The recursive call closes sub.
      int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) DeleteInside(sub, removeFolders);
      // Removing a folder this way works only when it is empty, so a folder that still holds
      // something undeletable stays.
      if (removeFolders) ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(fd, name.c_str(), 0);
    }
  }
  ::close(fd);
}

bool AllDigits(const std::string& s, size_t from, size_t to) {
  // An empty range is no number, so a name such as "a.~.3" or a bare ".tmp" ending is not taken
  // for a numbered temporary.
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Names of the program's own temporary files.
bool IsLeftoverTemporary(const std::string& name, bool downloads) {
  size_t n = name.size();
  // A plain ".tmp" ending counts only in download folders; elsewhere it may be a file worth
  // keeping. The length test asks for at least one character before the ending.
  if (downloads && n > 4 && name.compare(n - 4, 4, ".tmp") == 0) return true;
  size_t tmp = name.rfind(".tmp");
  // Matches names such as "skin.tmp12": digits up to the very end and something before ".tmp".
  if (tmp != std::string::npos && tmp > 0 && AllDigits(name, tmp + 4, n)) return true;
  size_t tilde = name.rfind(".~");
  if (tilde == std::string::npos || tilde == 0) return false;
  size_t dot = name.find('.', tilde + 2);
  // For "page.dat.~4321.7" tilde is 8 and dot is 14, so "4321" and "7" are the two parts that must
  // be digits.
  return dot != std::string::npos && AllDigits(name, tilde + 2, dot) && AllDigits(name, dot + 1, n);
}

int RemoveTemporariesInside(int dirFd, bool downloads, int depth) {
  // On success the stream owns dirFd and closedir closes it; on failure the descriptor is still
  // ours to close.
  DIR* d = fdopendir(dirFd);
  if (!d) {
    ::close(dirFd);
    return 0;
  }
  // The entry types come with the names (the data folder holds thousands of skin files, and a
  // status call for each made up much of the program's start); only a file system that does not
  // give them is asked entry by entry.
  std::vector<std::pair<std::string, unsigned char>> names;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name, e->d_type);
  }
  int fd = dirfd(d);
  int removed = 0;
  for (const auto& [name, type] : names) {
    struct stat st;
    if (type == DT_DIR) {
      // Only the mode of st is read below, so the known entry type stands in for a status call.
      st.st_mode = S_IFDIR;
    } else if (type == DT_REG) {
      if (!IsLeftoverTemporary(name, downloads)) continue;
      st.st_mode = S_IFREG;
    } else if (type != DT_UNKNOWN || fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;  // links, devices and the like are left alone
    }
    if (S_ISDIR(st.st_mode)) {
      // The starting folder has depth 0, so files are swept down to depth 8 and folders below that
      // are not entered. This bounds the recursion and the descriptors held open.
      if (depth >= 8) continue;
      int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) removed += RemoveTemporariesInside(sub, downloads, depth + 1);
    } else if (S_ISREG(st.st_mode) && IsLeftoverTemporary(name, downloads)) {
      if (::unlinkat(fd, name.c_str(), 0) == 0) ++removed;
    }
  }
  // Must come after the loop: fd belongs to d and is needed for the calls relative to the folder.
  closedir(d);
  return removed;
}

std::u16string Join(const char16_t* folder, const std::u16string& name) {
  std::u16string s(folder);
  // CopyTree passes folders with a trailing backslash, which must not be doubled here.
  if (s.empty() || (s.back() != u'\\' && s.back() != u'/')) s += u'\\';
  return s + name;
}

// Works on device paths and maps them again at each level. An existing destination folder is
// merged into, since a failing mkdir is not an error in itself; files of the same name are
// replaced.
int CopyTree(const char16_t* source, const char16_t* destination, bool move) {
  std::string src, dst;
  if (!MapPath(source, src) || !MapPath(destination, dst)) return 0;
  struct stat st;
  if (lstat(src.c_str(), &st) != 0) return 0;
  if (!S_ISDIR(st.st_mode)) {
    int ok = CopyRealFile(src, dst) ? 1 : 0;
    // The source is removed only after its copy has been synced and renamed into place.
    if (ok && move) ::unlink(src.c_str());
    return ok;
  }
  ::mkdir(dst.c_str(), host::kFolderMode);
  int result = 0;
  DIR* d = opendir(src.c_str());
  if (!d) return 0;
  // Entries are gathered and the folder closed before the recursion, so a deep tree does not hold
  // one open folder per level and a move does not remove names while they are being read.
  std::vector<std::pair<std::string, bool>> entries;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat es;
    if (fstatat(dirfd(d), e->d_name, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(es.st_mode)) continue;  // links are not part of the tree
    entries.emplace_back(e->d_name, S_ISDIR(es.st_mode));
  }
  closedir(d);
  std::sort(entries.begin(), entries.end());
  for (const auto& [name8, isDir] : entries) {
    std::u16string name = host::Utf8ToUtf16(name8);
    std::u16string s = Join(source, name), t = Join(destination, name);
    if (isDir) {
      s += u'\\';
      t += u'\\';
    }
    result = CopyTree(s.c_str(), t.c_str(), move);
  }
  // rmdir refuses a folder that is not empty, so a source folder with skipped links or uncopied
  // files in it survives the move.
  if (move) ::rmdir(src.c_str());
  return result;
}

uint64_t ToFileTime(const struct timespec& ts) {
  // 100-ns units since 1601-01-01 UTC.
  const int64_t kEpochDelta = 11644473600LL;
  // The constant is the number of seconds from 1601 to 1970, so 1970-01-01 00:00 becomes
  // 116444736000000000.
  return static_cast<uint64_t>((static_cast<int64_t>(ts.tv_sec) + kEpochDelta) * 10000000LL + ts.tv_nsec / 100);
}

bool FillFindData(int dirFd, const char* name8, PalFindData* out) {
  struct statx sx;
  // A symbolic link is described as itself, not as its target, and so is listed as a normal file.
  if (statx(dirFd, name8, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  std::u16string name = host::Utf8ToUtf16(name8, std::strlen(name8));
  if (name.size() >= PAL_MAX_PATH) return false;  // names the program cannot hold are not listed
  // Clearing the whole record also terminates cFileName, as the name copied below comes without
  // its zero; the length check above leaves room for it.
  std::memset(out, 0, sizeof *out);
  out->dwFileAttributes = S_ISDIR(sx.stx_mode) ? PAL_ATTR_DIRECTORY : PAL_ATTR_NORMAL;
  auto ft = [](const struct statx_timestamp& t) {
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(t.tv_sec);
    ts.tv_nsec = static_cast<long>(t.tv_nsec);
    return ToFileTime(ts);
  };
  out->ftLastWriteTime = ft(sx.stx_mtime);
  out->ftLastAccessTime = ft(sx.stx_atime);
  // Not every file system records a creation time; the last write time stands in so that sorting
  // by creation still has a value.
  out->ftCreationTime = (sx.stx_mask & STATX_BTIME) ? ft(sx.stx_btime) : out->ftLastWriteTime;
  uint64_t size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
  // The size is split into 32-bit halves: 5 GiB (0x140000000) gives high 1 and low 0x40000000.
  out->nFileSizeHigh = static_cast<uint32_t>(size >> 32);
  out->nFileSizeLow = static_cast<uint32_t>(size);
  std::copy(name.begin(), name.end(), out->cFileName);
  return true;
}

// Folds ASCII letters only; other letters keep their case and compare as different.
char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

int CompareIgnoringCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = Fold(*a), y = Fold(*b);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

// The raw listing of a folder, in name order (case-insensitive, then exact) so that it is the same
// on every run; the device's own enumeration order was never specified either.
bool EnumerateFolder(const char16_t* folder, std::vector<PalFindData>& out) {
  out.clear();
  std::string dir;
  if (!MapPath(folder, dir)) return false;
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    PalFindData fd;
    // An entry that vanished meanwhile or whose name is too long is left out without failing the
    // listing.
    if (FillFindData(dirfd(d), e->d_name, &fd)) out.push_back(fd);
  }
  closedir(d);
  std::sort(out.begin(), out.end(), [](const PalFindData& a, const PalFindData& b) {
    int c = CompareIgnoringCase(a.cFileName, b.cFileName);
    if (c) return c < 0;
    // Names differing only in case, such as "A.txt" and "a.txt", are ordered by their exact
    // characters; without this their order could vary.
    return std::u16string(a.cFileName) < std::u16string(b.cFileName);
  });
  return true;
}

// Wildcard match ('*' any run, '?' one character), ignoring case.
bool MatchPattern(const char16_t* p, const char16_t* s) {
  // Remembers the last '*' and where its run ends in the name. On a mismatch the run grows by one
  // character and matching resumes behind the star, so no recursion is needed.
  const char16_t* star = nullptr;
  const char16_t* resume = nullptr;
  while (*s) {
    if (*p == u'*') {
      star = p++;
      resume = s;
    } else if (*p == u'?' || (*p && Fold(*p) == Fold(*s))) {
      ++p;
      ++s;
    } else if (star) {
      // With "*.txt" and "a.txt.txt" the first ".txt" uses up the pattern too early; the star's
      // run then grows until the second ".txt" ends both together.
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == u'*') ++p;
  // The name is used up, so whatever is left of the pattern may only be stars, which match nothing
  // at all.
  return !*p;
}

bool MatchesExtension(const char16_t* name, const char16_t* ext) {
  size_t n = WLen(name);
  // The comparison looks at the last four characters, so ext must be a dot and three characters,
  // and the name needs something before them. ".*" accepts whatever follows a dot in that place.
  if (n <= 4) return false;
  if (ext[0] == u'.' && ext[1] == u'*' && ext[2] == 0) return name[n - 4] == u'.';
  return CompareIgnoringCase(name + n - 4, ext) == 0;
}

int CompareTimes(uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// ---------------------------------------------------------------------------------------------

int PalGetAppFolder(char16_t* buffer, int capacity) { return WriteProgramFolder(buffer, capacity, u"Lectoria"); }
int PalGetCacheFolder(char16_t* buffer, int capacity) { return WriteProgramFolder(buffer, capacity, u"cache"); }

int PalPathExists(const char16_t* path) {
  std::string p;
  if (!path || !path[0] || !MapPath(path, p)) return 0;
  struct stat st;
  // lstat makes a symbolic link count as existing even when its target is gone.
  return lstat(p.c_str(), &st) == 0 ? 1 : 0;
}

int PalCreateFolder(const char16_t* path) {
  std::string p;
  if (!path || !MapPath(path, p)) return 0;
  // Creates one level only; a missing parent gives 0, and so does a folder that is already there.
  return ::mkdir(p.c_str(), host::kFolderMode) == 0 ? 1 : 0;
}

int PalRemoveLeftoverTemporaries(const char16_t* folder, int downloads) {
  std::string p;
  if (!folder || !folder[0] || !MapPath(folder, p)) return 0;
  int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  // The helper takes over fd and closes it.
  return RemoveTemporariesInside(fd, downloads != 0, 0);
}

int PalRemoveEarlierReplacements(const char16_t* folder, const char16_t* extension) {
  std::string p;
  if (!folder || !folder[0] || !extension || !MapPath(folder, p)) return 0;
  size_t extLength = 0;
  while (extension[extLength]) ++extLength;
  // Folder entries are bytes on the host, so the extension is brought to UTF-8 and lower case once
  // and compared with each name's bytes.
  std::string ext = host::Utf16ToUtf8(extension, extLength);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string own = std::to_string(::getpid());
  int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  std::vector<std::string> names;
  bool listed = host::ReadFolderNames(fd, &names);
  int removed = 0;
  for (const std::string& name : listed ? names : std::vector<std::string>()) {
    // "<name><extension>.~<pid>.<n>"
    size_t tilde = name.rfind(".~");
    // The second test keeps tilde - ext.size() below from wrapping around when the name is too
    // short for the extension.
    if (tilde == std::string::npos || tilde < ext.size()) continue;
    size_t dot = name.find('.', tilde + 2);
    if (dot == std::string::npos || !AllDigits(name, tilde + 2, dot) || !AllDigits(name, dot + 1, name.size())) continue;
    // For "page.dat.~4321.7" and ".dat", tilde is 8, so the four characters from index 4 are
    // compared: ".dat".
    std::string stem = name.substr(tilde - ext.size(), ext.size());
    for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (stem != ext) continue;
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // A name with our own process id may be a replacement another thread is writing right now, so
    // it is kept unless it is older than this run. Names with other ids go whatever their age.
    if (name.compare(tilde + 2, dot - tilde - 2, own) == 0 && st.st_mtime >= g_runStart) continue;
    if (::unlinkat(fd, name.c_str(), 0) == 0) ++removed;
  }
  ::close(fd);
  return removed;
}

void PalDeletePath(const char16_t* path, int removeFolders) {
  std::string p;
  if (!path || !MapPath(path, p)) return;
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(p.c_str());
    return;
  }
  int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  // Without removeFolders the files of the whole tree go but its folders stay, this one included.
  DeleteInside(fd, removeFolders != 0);
  // The device root is emptied at most: it must remain, as the other paths lie beneath it.
  if (removeFolders && p != host::DeviceRoot()) ::rmdir(p.c_str());
}

int PalDeleteFile(const char16_t* path) {
  std::string p;
  if (!path || !MapPath(path, p)) return 0;
  struct stat st;
  if (lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return ::unlink(p.c_str()) == 0 ? 1 : 0;
}

int PalCopyFolder(const char16_t* source, const char16_t* destination, int move) {
  if (!source || !destination) return 0;
  return CopyTree(source, destination, move != 0);
}

int PalRenamePath(const char16_t* source, const char16_t* destination) {
  std::string src, dst;
  if (!source || !destination || !MapPath(source, src) || !MapPath(destination, dst)) return 0;
  // An existing destination file is replaced. A rename across file systems fails here, where
  // PalMoveFile falls back to copying.
  return ::rename(src.c_str(), dst.c_str()) == 0 ? 1 : 0;
}

int PalMoveFile(const char16_t* source, const char16_t* destination, int deleteSource) {
  std::string src, dst;
  if (!source || !destination || !MapPath(source, src) || !MapPath(destination, dst)) return 0;
  // A move inside one file system is a rename: the destination is replaced whole in one step.
  struct stat st;
  if (deleteSource && lstat(src.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !IsDir(dst) &&
      ::rename(src.c_str(), dst.c_str()) == 0) {
    return 0;
  }
  // The source goes only once its copy is complete: a failed copy must not lose the file.
  if (CopyRealFile(src, dst) && deleteSource) ::unlink(src.c_str());
  return 0;
}

int PalIsFileFresh(const char16_t* path, int unit, int amount) {
  std::string p;
  if (!path || !MapPath(path, p)) return 0;
  struct stat st;
  // An empty file is never fresh, so a file that OpenForReading created merely by looking for it
  // does not pass for valid content.
  if (lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return 0;
  int64_t seconds;
  switch (unit) {
    case EAge_Days: seconds = 86400; break;
    case EAge_Hours: seconds = 3600; break;
    case EAge_Minutes: seconds = 60; break;
    case EAge_Seconds: seconds = 1; break;
    // With an unknown unit there is no age limit: a regular file that is not empty counts as
    // fresh.
    default: return 1;
  }
  // The limit is kept in 32 bits: 24855 days is 2147472000 seconds and fits, while 24856 days
  // turns negative and makes the next line answer 0.
  int32_t limitSeconds = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(amount) * seconds));
  if (limitSeconds < 0) return 0;
  int64_t nowMs = pal_internal::WallClockMs();
  int64_t mtime100ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 10000000LL + st.st_mtim.tv_nsec / 100;
  int64_t age = nowMs * 10000LL - mtime100ns;
  // A file dated in the future, for instance after the clock was set back, is judged by its
  // distance from now.
  if (age < 0) age = -age;
  // The limit itself is still fresh: for 2 hours an age of exactly 72000000000 units of 100 ns
  // gives 1.
  return age <= static_cast<int64_t>(limitSeconds) * 10000000LL ? 1 : 0;
}

int PalListFolderUnsorted(const char16_t* folder, int* count, const char16_t* extension, char16_t** names,
                          int capacity) {
  if (count) *count = 0;
  if (!folder) return 0;
  std::vector<PalFindData> entries;
  if (!EnumerateFolder(folder, entries)) return 0;
  int listed = 0;
  for (const PalFindData& e : entries) {
    if (extension && !MatchesExtension(e.cFileName, extension)) continue;
    // Without an array the matches are only counted and capacity is not looked at, so a caller can
    // size its array with a first call.
    if (names) {
      if (listed >= capacity) break;
      names[listed] = NewWide(e.cFileName, WLen(e.cFileName));
    }
    ++listed;
  }
  if (count) *count = listed;
  return listed;
}

int PalCompareFindData(const PalFindData* a, const PalFindData* b, int key) {
  if (!a || !b) return 0;
  switch (key) {
    case ESort_Created: return CompareTimes(a->ftCreationTime, b->ftCreationTime);
    case ESort_Accessed: return CompareTimes(a->ftLastAccessTime, b->ftLastAccessTime);
    case ESort_Written: return CompareTimes(a->ftLastWriteTime, b->ftLastWriteTime);
    case ESort_Size:
      // The high halves decide first; the low halves mean something only when those are equal.
      if (a->nFileSizeHigh != b->nFileSizeHigh) return a->nFileSizeHigh > b->nFileSizeHigh ? 1 : -1;
      if (a->nFileSizeLow != b->nFileSizeLow) return a->nFileSizeLow > b->nFileSizeLow ? 1 : -1;
      return 0;
    default: return 0;
  }
}

void PalInsertSorted(PalFindData** array, int count, PalFindData* entry, int key, int descending) {
  if (!array || !entry || count < 0) return;
  // The search stops at the first element the entry must precede and passes equal ones, so equal
  // entries keep their order of insertion: 20 put into 10, 20, 20, 30 lands at index 3. The array
  // needs room for count + 1 pointers.
  int stopAt = descending ? 1 : -1;
  int i = 0;
  while (i < count && PalCompareFindData(entry, array[i], key) != stopAt) ++i;
  // Moves from the end backwards so that no pointer is overwritten before it has been copied.
  for (int j = count; j > i; --j) array[j] = array[j - 1];
  array[i] = entry;
}

int PalListFolder(const char16_t* folder, int* count, const char16_t* pattern, char16_t** names, int key,
                  int descending, int capacity) {
  // On this path pattern is compared as a four-character extension; the sorted path below treats
  // it as a wildcard tail.
  if (!names || key == ESort_None) return PalListFolderUnsorted(folder, count, pattern, names, capacity);
  if (count) *count = 0;
  if (!folder) return 0;
  std::vector<PalFindData> entries;
  if (!EnumerateFolder(folder, entries)) return 0;
  std::u16string wildcard = u"*";
  // ".txt" becomes "*.txt"; without a pattern the lone star lists everything.
  if (pattern) wildcard += pattern;
  std::vector<PalFindData*> sorted;
  sorted.reserve(entries.size() + 1);
  for (PalFindData& e : entries) {
    if (!MatchPattern(wildcard.c_str(), e.cFileName)) continue;
    // Opens the free slot PalInsertSorted needs, hence the size less one as its count. The
    // pointers stay valid because entries is not changed any more. Equal keys stay in name order,
    // the order in which they arrive.
    sorted.push_back(nullptr);
    PalInsertSorted(sorted.data(), static_cast<int>(sorted.size()) - 1, &e, key, descending);
  }
  int listed = 0;
  for (PalFindData* e : sorted) {
    // The capacity is applied after sorting, so the names kept are the first ones in the requested
    // order.
    if (listed >= capacity) break;
    names[listed++] = NewWide(e->cFileName, WLen(e->cFileName));
  }
  if (count) *count = listed;
  return listed;
}

// ---------------------------------------------------------------------------------------------

int PalReadFile(const char16_t* path, uint8_t** buffer) {
  std::string p;
  if (!path || !buffer || !MapPath(path, p)) return 0;
  int fd = OpenForReading(p);
  if (fd < 0) return 0;
  struct stat st;
  int result = 0;
  // The result is an int, so larger files are refused. A missing file has just been created empty
  // and ends here with 0.
  if (fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size < INT_MAX) {
    size_t size = static_cast<size_t>(st.st_size);
    // The extra byte holds a zero so that text can be used as a string; it is not part of the
    // returned count.
    uint8_t* data = new (std::nothrow) uint8_t[size + 1];
    if (data) {
      size_t got = ReadAt(fd, data, size, 0);
      if (got == 0) {
        delete[] data;
      } else {
        data[got] = 0;
        *buffer = data;
        result = static_cast<int>(got);
      }
    }
  }
  ::close(fd);
  return result;
}

int PalReadFileRange(const char16_t* path, int64_t offset, int size, uint8_t** buffer) {
  if (!buffer) return 0;
  *buffer = nullptr;
  std::string p;
  if (!path || size <= 0 || offset < 0 || !MapPath(path, p)) return 0;
  int fd = OpenForReading(p);
  if (fd < 0) return 0;
  struct stat st;
  int result = 0;
  if (fstat(fd, &st) == 0 && offset < st.st_size) {
    // Never allocate more than the file can give, whatever size the caller passed.
    int64_t available = static_cast<int64_t>(st.st_size) - offset;
    // With a file of 100 bytes, offset 90 and size 50, 10 bytes are available and 10 are read.
    size_t want = static_cast<size_t>(std::min<int64_t>(size, available));
    uint8_t* data = new (std::nothrow) uint8_t[want + 1];
    if (data) {
      size_t got = ReadAt(fd, data, want, offset);
      if (got == 0) {
        delete[] data;
      } else {
        data[got] = 0;
        *buffer = data;
        result = static_cast<int>(got);
      }
    }
  }
  ::close(fd);
  return result;
}

int PalReadFileRangeInto(const char16_t* path, int64_t offset, uint8_t* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  std::string p;
  if (!path || offset < 0 || !MapPath(path, p)) return 0;
  int fd = OpenForReading(p);
  if (fd < 0) return 0;
  // No terminator is added here, and the read may fill the whole buffer, so the caller must go by
  // the returned count.
  size_t got = ReadAt(fd, buffer, static_cast<size_t>(size), offset);
  ::close(fd);
  if (got == 0) buffer[0] = 0;
  return static_cast<int>(got);
}

int64_t PalGetFileSize(const char16_t* path) {
  std::string p;
  if (!path || !MapPath(path, p)) return 0;
  struct stat st;
  if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<int64_t>(st.st_size);
}

PalFile* PalOpenFile(const char16_t* path, int write, int append) {
  std::string p;
  if (!path || !MapPath(path, p)) return nullptr;
  int fd;
  if (write) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    // append only keeps the old content; the position still starts at 0, and PalWriteFileAt goes
    // to the end when given offset -1.
    if (!append) flags |= O_TRUNC;
    fd = ::open(p.c_str(), flags, host::kFileMode);
  } else {
    fd = OpenForReading(p);
  }
  if (fd < 0) return nullptr;
  PalFile* f = new (std::nothrow) PalFile{fd};
  if (!f) ::close(fd);
  return f;
}

int PalWriteFileAt(PalFile* file, const void* data, int size, int64_t offset, int /*ignored*/, int fromStart) {
  if (!file || !data || size <= 0) return 0;
  off_t pos;
  // -1 appends, a positive offset is sought, and other negative values are refused. Offset 0
  // rewinds only with fromStart; otherwise the write continues where the previous one on this
  // handle ended.
  if (offset == -1) pos = ::lseek(file->fd, 0, SEEK_END);
  else if (offset == 0) pos = fromStart ? ::lseek(file->fd, 0, SEEK_SET) : 0;
  else if (offset > 0) pos = ::lseek(file->fd, static_cast<off_t>(offset), SEEK_SET);
  else return 0;
  if (pos < 0) return 0;
  return WriteAll(file->fd, data, static_cast<size_t>(size)) ? 1 : 0;
}

void PalCloseFile(PalFile* file) {
  if (!file) return;
  ::close(file->fd);
  delete file;
}

int PalReadFileAt(PalFile* file, int64_t offset, void* buffer, int size) {
  if (!file || !buffer || size <= 0 || offset < 0) return 0;
  return static_cast<int>(ReadAt(file->fd, static_cast<uint8_t*>(buffer), static_cast<size_t>(size), offset));
}

int64_t PalGetOpenFileSize(PalFile* file) {
  struct stat st;
  if (!file || fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<int64_t>(st.st_size);
}

int PalSyncOpenFile(PalFile* file) { return file && SyncData(file->fd, false) == 0 ? 1 : 0; }

int PalIsOpenFileUnlinked(PalFile* file) {
  struct stat st;
  // A link count of 0 means the name was deleted or replaced by a rename while the handle was
  // open; the handle still reaches the old content, and the new file needs a new open.
  return file && fstat(file->fd, &st) == 0 && st.st_nlink == 0 ? 1 : 0;
}

int64_t PalFileSyncCount() { return g_syncs.load(std::memory_order_relaxed); }

int PalWriteFile(const char16_t* path, const void* data, int size, int64_t offset, int keep, int fromStart) {
  std::string p;
  if (!path || !MapPath(path, p)) return 0;
  // Only offset 0 without keep replaces the file. Other calls write in place, where bytes outside
  // the written range survive and nothing is synced.
  if (offset == 0 && !keep) {
    // A new file or a complete rewrite: the old content survives until the new one is complete.
    if (IsDir(p)) return 0;
    return ReplaceFile(p, data, (data && size > 0) ? static_cast<size_t>(size) : 0) ? 1 : 0;
  }
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, host::kFileMode);
  if (fd < 0) return 0;
  // Borrows the descriptor on the stack to reuse the offset rules of PalWriteFileAt; it is closed
  // below, not through PalCloseFile.
  PalFile f{fd};
  int ok = 1;
  if (data && size > 0) ok = PalWriteFileAt(&f, data, size, offset, 0, fromStart);
  if (::close(fd) != 0) ok = 0;
  return ok;
}

int PalAppendFile(const char16_t* path, const void* data, int size) {
  std::string p;
  if (!path || !MapPath(path, p)) return 0;
  // With O_APPEND the system moves each write to the current end, even if the file has grown since
  // it was opened.
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, host::kFileMode);
  if (fd < 0) return 0;
  int ok = 1;
  if (data && size > 0 && !WriteAll(fd, data, static_cast<size_t>(size))) ok = 0;
  if (::close(fd) != 0) ok = 0;
  return ok;
}

int PalSyncFile(const char16_t* path) {
  std::string p;
  if (!path || !MapPath(path, p)) return 0;
  // Opened without O_CREAT, so a missing file is a failure. A read-only descriptor suffices, as
  // the sync covers the file's data whichever descriptor wrote it.
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  int ok = SyncData(fd, false) == 0 ? 1 : 0;
  ::close(fd);
  return ok;
}

int PalTruncateFile(const char16_t* path, int64_t size) {
  std::string p;
  if (!path || size < 0 || !MapPath(path, p)) return 0;
  int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  struct stat st;
  int ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
  // Only ever shortens: a file of 50 bytes with size 80 is left as it is and the call still
  // returns 1.
  if (ok && st.st_size > size && ::ftruncate(fd, static_cast<off_t>(size)) != 0) ok = 0;
  ::close(fd);
  return ok;
}
