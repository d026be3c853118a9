// The device root and the one mapping from the program's Windows-style paths (UTF-16, backslashes,
// case-insensitive) to Linux paths inside it. A path that would leave the device root is refused.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace host {

// Folders the program creates are private to the user, and so are its files.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// Where the program sits on the device; its data folder is the executable's folder + "Lectoria" and its
// cache folder the executable's folder + "cache".
constexpr char16_t kExecutablePath[] = u"\\Program Files\\Pagoro\\Lectoria.exe";
constexpr char16_t kDataFolder[] = u"\\Program Files\\Pagoro\\Lectoria";

// The device root: LECTORIA_DEVICE_ROOT, else $XDG_DATA_HOME/lectoria, else ~/.local/share/lectoria.
// Absolute, without a trailing slash.
std::string DeviceRoot();
// Overrides the root (tests, the headless device); an empty path goes back to the environment.
void SetDeviceRoot(const std::string& path);
// Creates the device root (and missing parents) when it is not there.
bool EnsureDeviceRoot();

// Maps a Windows-style path to a Linux path below the device root: `\` and `/` separate, `.` and `..`
// are resolved, and a `..` above the root is refused (false). Each component that does not exist with
// the given spelling is looked up without regard to ASCII case, so "\control\more.png" finds
// "Control/More.png". Components that exist in no spelling keep the given one (new files).
// A path reaching outside the root through a symbolic link is refused as well.
bool MapPath(const char16_t* windowsPath, std::string* linuxPath);
bool MapPath(const char16_t* windowsPath, size_t length, std::string* linuxPath);

// Creates a Linux folder and its missing parents with kFolderMode.
bool MakeFolderTree(const std::string& linuxPath);
// The names in an open folder ("." and ".." left out), read in blocks on the stack: a directory
// stream would allocate 32 KB for every folder read. False when the folder cannot be read.
bool ReadFolderNames(int folderFd, std::vector<std::string>* names);
// Writes a whole file through a temporary name and a rename, with kFileMode; the old content stays
// intact when anything fails.
bool WriteFileAtomically(const std::string& linuxPath, const void* data, size_t size);
// Reads a whole file; false when it cannot be read or is larger than maxBytes.
bool ReadWholeFile(const std::string& linuxPath, std::string* out, size_t maxBytes = 64u << 20);

}  // namespace host
