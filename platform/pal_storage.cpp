// Storage cards, the books folder and free space. A storage card is a folder inside the device root
// (the host's card list); only cards whose folder exists are present.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/config.h"
#include "host/paths.h"
#include "host/text.h"
#include "platform/pal.h"
#include "platform/pal_internal.h"

using namespace pal_internal;

namespace {

// Cards are looked up afresh on each call, by reading the host configuration and keeping the names
// that are folders under the device root. Configuration order is preserved, which decides both the
// listing and the card that holds the books folder. A configuration that fails to load counts as
// no cards, so the books folder then falls back to the root. Free space is measured on a mapped
// path, independently of the card list.
std::vector<std::u16string> PresentCards() {
  host::HostConfig config;
  std::string error;
  std::vector<std::u16string> cards;
  if (!host::LoadHostConfig(&config, &error)) return cards;
  std::string root = host::DeviceRoot();
  for (const std::string& name : config.cards) {
    struct stat st;
    if (stat((root + "/" + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    std::u16string w = host::Utf8ToUtf16(name);
    if (w.size() < PAL_MAX_PATH) cards.push_back(w);
  }
  return cards;
}

}  // namespace

int PalListStorageCards(char16_t** names, int capacity) {
  std::vector<std::u16string> cards = PresentCards();
  int n = static_cast<int>(cards.size());
  // A null array asks for the count alone, so a caller can size the array first.
  if (!names) return n;
  int listed = 0;
  for (const std::u16string& c : cards) {
    if (listed >= capacity) break;
    // Each name is a new[] buffer the caller must release; an entry is null when memory ran out,
    // yet still counts as listed.
    names[listed++] = NewWide(c.data(), c.size());
  }
  return listed;
}

int PalGetBooksFolder(char16_t* buffer, int capacity, int internal) {
  if (!buffer) return 0;
  if (capacity <= 0) capacity = PAL_MAX_PATH;
  std::u16string folder;
  std::vector<std::u16string> cards = internal ? std::vector<std::u16string>{} : PresentCards();
  if (!cards.empty()) folder = u"\\" + cards.front();
  folder += u"\\books";
  // The buffer is input too: the folder is appended to the text already in it, so it must hold a
  // terminated text, empty for a plain result. An empty buffer and a first card "Card" give
  // "\Card\books".
  size_t len = 0;
  while (len < static_cast<size_t>(capacity) && buffer[len]) ++len;
  // Without room for the whole folder and its terminator, the text stays as it was, its length is
  // returned and no folder is created.
  if (len + folder.size() + 1 > static_cast<size_t>(capacity)) return static_cast<int>(len);
  for (size_t i = 0; i < folder.size(); ++i) buffer[len + i] = folder[i];
  buffer[len + folder.size()] = 0;
  if (!PalPathExists(buffer)) PalCreateFolder(buffer);
  return static_cast<int>(len + folder.size());
}

int64_t PalGetFreeSpace(int kind, const char16_t* path) {
  std::string p;
  if (path) {
    if (!MapPath(path, p)) return 0;
  } else {
    p = host::DeviceRoot();
  }
  struct statvfs vs;
  if (statvfs(p.c_str(), &vs) != 0) return 0;
  // statvfs counts blocks in f_frsize units; f_bsize serves only when that is zero. 1000 blocks of
  // 4096 give 4096000 bytes.
  uint64_t unit = vs.f_frsize ? vs.f_frsize : vs.f_bsize;
  uint64_t blocks;
  switch (kind) {
    case 0: blocks = vs.f_bfree; break;   // total free bytes
    case 1: blocks = vs.f_blocks; break;  // size of the volume
    case 2: blocks = vs.f_bavail; break;  // free bytes available to the program
    default: return 0;
  }
  return static_cast<int64_t>(blocks * unit);
}
