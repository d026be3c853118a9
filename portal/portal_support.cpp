// The portal client's additions to the shared services: query-value encoding, reply names, gzip into
// vectors and whole-file operations on device paths through the platform layer.
#include "portal/portal_support.h"


#include <atomic>
#include <cctype>
#include <cstring>

#include "core/digest.h"
#include "core/gzip_decoder.h"
#include "platform/pal.h"

namespace portal_support {

// Holds the helpers that a portal request and its reply draw on: text made fit for a URL, a header
// or a file name, size limits by operation, gzip inflating and file steps on device paths. Input
// that fails a check comes back as false or an empty string. SetReplyCeilingForTest stores the one
// shared value, which ReplyCeiling reads first. ChapterCachePath passes its ids through IsPlainId
// before CreateFolder makes anything.
std::u16string MakeCrc32Name(const std::u16string& text) {
  char16_t name[9] = {0};
  ::MakeCrc32Name(text.c_str(), name);
  return name;
}

std::u16string EncodeQueryValue(const std::u16string& value) {
  std::string utf8 = Utf16ToUtf8(value);
  std::u16string out;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : utf8) {
    // isalnum is asked only below 0x80, so a locale cannot let a raw UTF-8 byte through. The zero
    // test is needed because strchr also finds the terminating NUL.
    if ((c < 0x80 && std::isalnum(c)) || (c != 0 && std::strchr("-._~:,", c))) {
      out += static_cast<char16_t>(c);
    } else {
      // A space (0x20) becomes %20; U+00E9, the bytes C3 A9, becomes %C3%A9.
      out += u'%';
      out += static_cast<char16_t>(kHex[c >> 4]);
      out += static_cast<char16_t>(kHex[c & 15]);
    }
  }
  return out;
}

namespace {

std::atomic<int64_t> g_testCeiling{0};

}  // namespace

int64_t ReplyCeiling(int requestType) {
  // One load, so the value tested is the value returned even if another thread stores in between.
  int64_t test = g_testCeiling.load();
  if (test > 0) return test;
  const int64_t kMiB = int64_t{1} << 20;
  switch (requestType) {
    case 90:  // a content package piece
    case 91:  // the client upgrade package
      return 64 * kMiB;
    case 94:  // a picture
      return 4 * kMiB;
    case 25: case 26: case 30: case 32: case 33: case 60: case 68:  // chapters and their pictures
      return 16 * kMiB;
    default:  // a portal answer
      return 4 * kMiB;
  }
}

void SetReplyCeilingForTest(int64_t bytes) { g_testCeiling = bytes > 0 ? bytes : 0; }

bool IsHeaderSafe(const char16_t* text, size_t length) {
  if (!text) return true;
  for (size_t i = 0; i < length; ++i) {
    if ((text[i] < 0x20 && text[i] != u'\t') || text[i] == 0x7f) return false;
  }
  return true;
}

bool GzipInflate(const uint8_t* data, size_t length, std::vector<uint8_t>* out, int64_t maxOutput) {
  out->clear();
  if (!data || length == 0) return false;
  CGzipDecoder decoder;
  if (maxOutput > 0) decoder.SetMaxOutput(static_cast<size_t>(maxOutput));
  unsigned char* inflated = nullptr;
  int count = decoder.Decompress(data, length, &inflated);
  if (count <= 0 || !inflated) return false;
  out->assign(inflated, inflated + count);
  delete[] inflated;
  return true;
}

bool ReadFileBytes(const std::u16string& path, std::vector<uint8_t>* out) {
  out->clear();
  // The platform reader creates a missing file; a reply that is not there must stay absent.
  if (path.empty() || !PalPathExists(path.c_str())) return false;
  uint8_t* bytes = nullptr;
  int count = PalReadFile(path.c_str(), &bytes);
  if (count > 0) out->assign(bytes, bytes + count);
  delete[] bytes;
  // A count of 0 is a success only when the file's size is 0 too, so an empty file returns true
  // with an empty vector.
  return count > 0 || PalGetFileSize(path.c_str()) == 0;
}

bool DeleteFileAt(const std::u16string& path) { return !path.empty() && PalDeleteFile(path.c_str()) == 1; }

bool MoveFileOver(const std::u16string& source, const std::u16string& destination) {
  if (source.empty() || destination.empty() || !PalPathExists(source.c_str())) return false;
  PalMoveFile(source.c_str(), destination.c_str(), 1);
  // Success is judged by the paths afterwards: source gone, destination present. Equal paths
  // therefore return false.
  return !PalPathExists(source.c_str()) && PalPathExists(destination.c_str());
}

bool CreateFolder(const std::u16string& path) {
  return !path.empty() && (PalCreateFolder(path.c_str()) || PalPathExists(path.c_str()));
}

bool IsPlainId(const char16_t* id) {
  if (!id || !*id) return false;
  for (const char16_t* p = id; *p; ++p) {
    if (*p == u'/' || *p == u'\\' || *p == u':' || *p < 0x20) return false;
  }
  // Finds two dots anywhere, so "a..b" is refused as well as "..".
  return std::u16string(id).find(u"..") == std::u16string::npos;
}

std::u16string ChapterCachePath(const std::u16string& dataFolder, const char16_t* contentId,
                                const char16_t* chapterId, int part, int page, int preview) {
  if (dataFolder.empty() || !IsPlainId(contentId)) return std::u16string();
  if (!chapterId && page < 0) return std::u16string();
  if (chapterId && !IsPlainId(chapterId)) return std::u16string();
  std::u16string folder = dataFolder + u"\\readol\\" + contentId;
  std::u16string name;
  if (!chapterId) {
    name = u"\\ChapterList_" + host::Utf8ToUtf16(std::to_string(page)) + u".dat";
  } else if (preview) {
    name = u"\\" + std::u16string(chapterId) + u"_0.dat.fchp";
  } else {
    name = u"\\" + std::u16string(chapterId) + u"_" + host::Utf8ToUtf16(std::to_string(part)) + u".dat";
  }
  // Equality is refused too, which keeps room for the terminating NUL. Testing before CreateFolder
  // means a refused path leaves no folders behind.
  if (folder.size() + name.size() >= static_cast<size_t>(PAL_MAX_PATH)) return std::u16string();
  // Parent first, because CreateFolder makes one level at a time.
  CreateFolder(dataFolder + u"\\readol");
  CreateFolder(folder);
  return folder + name;
}

}  // namespace portal_support
