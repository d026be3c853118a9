// Splitting the multipart picture answer: boundary search, the three part headers (URL, type,
// length), and one picture file per part whose data fits inside the body.
#include "portal/multipart_reply.h"

#include <cstring>
#include <string>

#include "platform/pal.h"
#include "portal/portal_support.h"

namespace {

// The first occurrence of the needle in [from, end), or null. Zero bytes end the search, as they end
// an 8-bit text; the caller steps over them itself.
const char* FindText(const char* from, const char* end, const std::string& needle) {
  if (needle.empty()) return nullptr;
  const char* stop = from;
  while (stop < end && *stop != '\0') ++stop;
  if (static_cast<size_t>(stop - from) < needle.size()) return nullptr;
  const char* last = stop - needle.size();
  for (const char* p = from; p <= last; ++p) {
    if (*p == needle[0] && std::memcmp(p, needle.data(), needle.size()) == 0) return p;
  }
  return nullptr;
}

std::u16string BoundaryOf(const char16_t* contentType) {
  std::u16string type(contentType);
  size_t multipart = type.find(u"multipart");
  if (multipart == std::u16string::npos) return std::u16string();
  size_t boundary = type.find(u"boundary", multipart);
  if (boundary == std::u16string::npos) return std::u16string();
  size_t start = boundary + 8 + 1;  // past "boundary" and its '='
  if (start > type.size()) start = type.size();
  size_t stop = type.find(u';', start);
  return type.substr(start, stop == std::u16string::npos ? std::u16string::npos : stop - start);
}

// The decimal value of the length header, -1 when it is not a plain number that fits.
long long ParseLength(const char* text) {
  long long n = 0;
  if (!*text) return -1;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return -1;
    n = n * 10 + (*p - '0');
    if (n > (1LL << 40)) return -1;
  }
  return n;
}

}  // namespace

int ReadMultipartHeader(const char** cursor, const char* end, const char* name, char terminator, char* buffer,
                        int size) {
  if (!cursor || !*cursor || !name || !buffer || size <= 0) return 0;
  const char* at = *cursor;
  size_t nameLength = std::strlen(name);
  if (at > end || static_cast<size_t>(end - at) < nameLength || std::memcmp(at, name, nameLength) != 0) return 0;
  const char* value = at + nameLength;
  const char* stop = value;
  while (stop < end && *stop != terminator) ++stop;
  if (stop >= end) return 0;
  size_t copy = static_cast<size_t>(stop - value);
  if (copy > static_cast<size_t>(size - 1)) copy = static_cast<size_t>(size - 1);
  std::memcpy(buffer, value, copy);
  buffer[copy] = '\0';
  *cursor = stop + 1;
  return 1;
}

int SplitMultipartReply(const void* body, int length, const char16_t* contentType, const char16_t* folder,
                        int* written) {
  if (written) *written = 0;
  if (!contentType) return 0;
  std::u16string type(contentType);
  size_t multipart = type.find(u"multipart");
  if (multipart == std::u16string::npos || type.find(u"boundary", multipart) == std::u16string::npos) return 0;
  std::string boundary = portal_support::Utf16ToUtf8(BoundaryOf(contentType));
  if (boundary.empty() || !body || length <= 0 || !folder) return 1;

  const char* begin = static_cast<const char*>(body);
  // The last byte stands where the text's terminator would be: nothing is searched in it.
  const char* end = begin + length - 1;
  const char* search = begin;
  while (search < end) {
    const char* found = FindText(search, end, boundary);
    if (!found) {
      // A zero byte ended the search (picture data holds them): go on after it.
      const char* zero = search;
      while (zero < end && *zero != '\0') ++zero;
      if (zero >= end) break;
      search = zero + 1;
      continue;
    }
    const char* boundaryEnd = found + boundary.size();
    if (boundaryEnd >= end) break;
    const char* cursor = boundaryEnd + 1;
    char url[1024], media[256], size[33];
    url[0] = media[0] = size[0] = '\0';
    int haveUrl = ReadMultipartHeader(&cursor, end, "Content-URL:", '\n', url, sizeof url);
    ReadMultipartHeader(&cursor, end, "Content-Type:", '\n', media, sizeof media);
    int haveSize = ReadMultipartHeader(&cursor, end, "Content-Length:", '\n', size, sizeof size);
    search = cursor;
    if (haveUrl && haveSize) {
      long long n = ParseLength(size);
      const char* data = cursor + 1;
      // The data must lie wholly inside the body (its last byte included).
      if (n < 0 || data > begin + length || n > (begin + length) - data) break;
      std::u16string name;
      if (portal_support::Utf8ToUtf16(reinterpret_cast<const uint8_t*>(url), std::strlen(url), &name) && !name.empty()) {
        std::u16string path = std::u16string(folder) + u"\\" + portal_support::MakeCrc32Name(name) + u".img";
        if (PalWriteFile(path.c_str(), data, static_cast<int>(n), 0, 0, 0) && written) ++*written;
      }
      search = data + n;
    }
  }
  return 1;
}
