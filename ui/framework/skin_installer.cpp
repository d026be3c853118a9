// The skin package installer: checks a downloaded package (sizes, header and entry checksums, names,
// bounds) and unpacks its folders and files into a new skin folder. The package is unpacked into a
// folder beside the skin; only when every entry was good is the old skin set aside and the new one
// renamed into place, so a broken package or a kill at any moment leaves one whole skin.
#include <zlib.h>

#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_files.h"

namespace {

constexpr int64_t kHeaderSize = 516;
constexpr int64_t kEntrySize = 84;
constexpr int64_t kNameSize = 64;
constexpr int64_t kMaxPackageBytes = 32 * 1024 * 1024;

uint32_t ReadLE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t ReadBE(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// CRC-32 of a block with the four bytes at checksumAt taken as zero.
uint32_t CrcWithFieldZeroed(const uint8_t* data, size_t size, size_t checksumAt) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, data, static_cast<uInt>(checksumAt));
  static const uint8_t zeros[4] = {0, 0, 0, 0};
  crc = crc32(crc, zeros, 4);
  crc = crc32(crc, data + checksumAt + 4, static_cast<uInt>(size - checksumAt - 4));
  return static_cast<uint32_t>(crc);
}

bool IsPlainFolderName(const char16_t* s) {
  if (!s || !s[0]) return false;
  int n = 0;
  for (; s[n]; ++n)
    if (s[n] == u'\\' || s[n] == u'/' || s[n] == u':') return false;
  return !((n == 1 && s[0] == u'.') || (n == 2 && s[0] == u'.' && s[1] == u'.'));
}

// Unpacks every entry into folder; 0 or -3.
int UnpackEntries(const uint8_t* data, int64_t total, const char16_t* folder) {
  int64_t pos = kHeaderSize;
  while (pos != total) {
    if (pos + kEntrySize > total) return -3;
    const uint8_t* h = data + pos;
    if (CrcWithFieldZeroed(h, kEntrySize, 80) != ReadBE(h + 80)) return -3;
    uint32_t type = ReadLE(h + 4);
    int64_t length = ReadLE(h + 72), offset = ReadLE(h + 76);
    int64_t next = offset + length;
    if (offset + length > total || next < pos + kEntrySize) return -3;
    const char* name = reinterpret_cast<const char*>(h + 8);
    int nameLength = 0;
    while (nameLength < kNameSize && name[nameLength]) ++nameLength;
    if (nameLength == kNameSize || nameLength == 0) return -3;
    char16_t wide[SKIN_PATH_MAX];
    if (!UiAnsiToWideBounded(name, nameLength, wide, SKIN_PATH_MAX)) return -3;
    if (!UiIsContainedSkinPath(wide)) return -3;
    char16_t path[SKIN_PATH_MAX];
    if (!UiJoinPath(path, SKIN_PATH_MAX, folder, wide)) return -3;
    if (type == 5) {
      if (!UiIsFolder(path) && !UiCreateFolder(path)) return -3;
    } else {
      if (!UiWriteNewFile(path, data + offset, static_cast<size_t>(length))) return -3;
    }
    pos = next;
  }
  return 0;
}

// The switch: the old skin is renamed aside, the new one renamed into its place, then the old one
// deleted. 0 done, -3 failed (the old skin is back), 1 stopped by the test hook.
int SwitchInto(const char16_t* staging, const char16_t* target, const char16_t* previous) {
  UiDeleteTree(previous);
  const bool hadOld = UiIsFolder(target) != 0;
  if (hadOld && !UiRenamePath(target, previous)) return -3;
  if (CSkinManager::s_pfnInstallStep && CSkinManager::s_pfnInstallStep(1)) return 1;
  if (!UiRenamePath(staging, target)) {
    if (hadOld) UiRenamePath(previous, target);
    return -3;
  }
  if (CSkinManager::s_pfnInstallStep && CSkinManager::s_pfnInstallStep(2)) return 1;
  UiDeleteTree(previous);
  return 0;
}

}  // namespace

int (*CSkinManager::s_pfnInstallStep)(int step) = nullptr;

void CSkinManager::RecoverInstall(const char16_t* skinFolder) {
  if (!skinFolder || !skinFolder[0]) return;
  char16_t staging[SKIN_PATH_MAX], previous[SKIN_PATH_MAX];
  if (!UiJoinPath(staging, SKIN_PATH_MAX, skinFolder, u".part") ||
      !UiJoinPath(previous, SKIN_PATH_MAX, skinFolder, u".old"))
    return;
  if (UiIsFolder(previous)) {
    // The new skin never arrived: the old one returns. Otherwise the old one is no longer needed.
    if (!UiIsFolder(skinFolder)) UiRenamePath(previous, skinFolder);
    else UiDeleteTree(previous);
  }
  if (UiIsFolder(staging)) UiDeleteTree(staging);
}

int CSkinManager::InstallSkinPackage(const char16_t* packagePath, const char16_t* folderName) {
  if (!packagePath || !IsPlainFolderName(folderName)) return -255;
  char16_t target[SKIN_PATH_MAX], staging[SKIN_PATH_MAX], previous[SKIN_PATH_MAX];
  if (!UiJoinPath(target, SKIN_PATH_MAX, m_szSkinsRoot, u"\\", folderName)) return -255;
  if (!UiJoinPath(staging, SKIN_PATH_MAX, target, u".part")) return -255;
  if (!UiJoinPath(previous, SKIN_PATH_MAX, target, u".old")) return -255;
  RecoverInstall(target);

  uint8_t* data = nullptr;
  int64_t size = UiReadWholeFile(packagePath, &data, kMaxPackageBytes);
  if (size == -2) return -1;
  if (size < 0) return -255;
  int result = 0;
  if (size <= kHeaderSize || static_cast<int64_t>(ReadLE(data + 220)) != size) {
    result = -1;
  } else if (CrcWithFieldZeroed(data, kHeaderSize, 224) != ReadBE(data + 224)) {
    result = -2;
  } else {
    UiDeleteTree(staging);
    if (!UiCreateFolder(staging)) {
      result = -3;
    } else {
      result = UnpackEntries(data, size, staging);
      if (result == 0) result = SwitchInto(staging, target, previous);
      if (result == 1) {
        result = 0;  // stopped by the test hook as a kill would stop it: nothing more is touched
      } else if (result != 0) {
        UiDeleteTree(staging);
      }
    }
  }
  delete[] data;
  return result;
}

