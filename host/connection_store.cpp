// Storage of the connection emulation in the host registry file. Binary values are kept as text
// ("hex:" and two hex digits a byte); each key lists the subkeys made through this store in its
// value "@Subkeys" (names separated by new lines), since the registry file cannot list them.
#include "host/connection_store.h"

#include <algorithm>

#include "host/registry.h"
#include "host/text.h"

namespace host {
namespace connection_store {
namespace {

// Maps typed values, raw bytes with a type number, onto a registry file that is read and written
// here as strings and dwords. Writes go through WriteValue, which first has Make build the key and
// its parents. Reads go through ReadValue, which tries a dword, then a string, and works out the
// type from what it finds. The string and dword helpers convert to and from bytes on top of these
// two. No state is held here, and SubKeys depends on the lists that Make keeps.
const char kSubkeysValue[] = "@Subkeys";
const char kHexPrefix[] = "hex:";

std::string Path(Root root, const std::u16string& key) {
  return std::string(root == Root::LocalMachine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") +
         Utf16ToUtf8(key);
}

// Lowers the ASCII letters only: "Net" and "NET" become equal, while letters outside A to Z must
// match exactly. It serves comparing and sorting; the stored lists keep the spelling first
// written.
std::u16string Fold(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return text;
}

std::vector<std::u16string> ReadList(Root root, const std::u16string& key) {
  std::vector<std::u16string> names;
  std::string text;
  if (!RegistryGetString(Path(root, key), kSubkeysValue, &text)) return names;
  size_t pos = 0;
  // The scan ends once pos passes the size: for "a\nb" it goes 0, 2, 4. Empty pieces are skipped,
  // so an empty text gives no names.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) names.push_back(Utf8ToUtf16(text.substr(pos, end - pos)));
    pos = end + 1;
  }
  return names;
}

// Makes the key and lists it, and every missing parent, in its parent.
bool Make(Root root, const std::u16string& key) {
  // Also stops the recursion: a missing key that starts with a backslash fails here, when its
  // empty parent is reached.
  if (key.empty()) return false;
  // A key that is already present returns at once and is not added to its parent's list.
  if (RegistryKeyExists(Path(root, key))) return true;
  size_t slash = key.rfind(u'\\');
  if (slash != std::u16string::npos) {
    std::u16string parent = key.substr(0, slash);
    std::u16string child = key.substr(slash + 1);
    // Parents come first, as the list is a value of the parent key: for "A\B\C" the calls go down
    // to "A", then "A" lists B and "A\B" lists C.
    if (!Make(root, parent)) return false;
    std::vector<std::u16string> names = ReadList(root, parent);
    bool listed = std::any_of(names.begin(), names.end(),
                              [&](const std::u16string& n) { return Fold(n) == Fold(child); });
    // The name can be listed although the key is missing; the check, which ignores ASCII case,
    // keeps it from being listed twice.
    if (!listed) {
      std::string text;
      RegistryGetString(Path(root, parent), kSubkeysValue, &text);
      if (!text.empty()) text += '\n';
      text += Utf16ToUtf8(child);
      // Listing comes before creating. Were the key created first and this write then failed, the
      // next call would return at the existence check and the key would stay unlisted.
      if (!RegistrySetString(Path(root, parent), kSubkeysValue, text)) return false;
    }
  }
  return RegistryCreateKey(Path(root, key));
}

}  // namespace

bool CreateKey(Root root, const std::u16string& key) { return Make(root, key); }

bool KeyExists(Root root, const std::u16string& key) {
  return RegistryKeyExists(Path(root, key));
}

bool WriteValue(Root root, const std::u16string& key, const std::u16string& name, uint32_t type,
                const std::vector<uint8_t>& data) {
  // The key is made before the type and size are checked, so a value refused below still leaves
  // its key in place.
  if (!Make(root, key)) return false;
  std::string path = Path(root, key), valueName = Utf16ToUtf8(name);
  switch (type) {
    case kTypeDword: {
      if (data.size() != 4) return false;
      // The top byte is widened to unsigned before the shift, since shifting it by 24 as an int
      // could reach the sign bit. Bytes 78 56 34 12 give 0x12345678.
      uint32_t value = data[0] | (data[1] << 8) | (data[2] << 16) |
                       (static_cast<uint32_t>(data[3]) << 24);
      return RegistrySetDword(path, valueName, value);
    }
    case kTypeString: {
      std::u16string text;
      // Takes whole little-endian units up to the first zero; an odd last byte is ignored. The
      // terminator is not stored, and ReadValue adds it back.
      for (size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (!c) break;
        text += c;
      }
      return RegistrySetString(path, valueName, Utf16ToUtf8(text));
    }
    case kTypeBinary: {
      static const char kDigits[] = "0123456789abcdef";
      std::string text = kHexPrefix;
      // High digit first and in lower case: bytes AB 05 become "hex:ab05", and empty data becomes
      // just "hex:".
      for (uint8_t b : data) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
      }
      return RegistrySetString(path, valueName, text);
    }
    default:
      return false;
  }
}

// Returns false, with both outputs untouched, when the value is neither a dword nor a string.
// Either output pointer may be null.
bool ReadValue(Root root, const std::u16string& key, const std::u16string& name, uint32_t* type,
               std::vector<uint8_t>* data) {
  std::string path = Path(root, key), valueName = Utf16ToUtf8(name);
  std::vector<uint8_t> bytes;
  uint32_t kind = 0;
  uint32_t dword = 0;
  std::string text;
  if (RegistryGetDword(path, valueName, &dword)) {
    kind = kTypeDword;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(dword >> (8 * i)));
  } else if (RegistryGetString(path, valueName, &text)) {
    auto hex = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                            : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    // The prefix has four characters, so an even total length means whole digit pairs and keeps
    // text[i + 1] in range below.
    bool binary = text.compare(0, 4, kHexPrefix) == 0 && text.size() % 2 == 0;
    for (size_t i = 4; binary && i < text.size(); i += 2) {
      int hi = hex(text[i]), lo = hex(text[i + 1]);
      if (hi < 0 || lo < 0) binary = false;
      else bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    if (binary) {
      kind = kTypeBinary;
    } else {
      kind = kTypeString;
      // Drops the bytes decoded before a bad digit: "hex:12zz" has already pushed 0x12 when it
      // turns out to be plain text.
      bytes.clear();
      for (char16_t c : Utf8ToUtf16(text)) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
      }
      bytes.push_back(0);
      bytes.push_back(0);
    }
  } else {
    return false;
  }
  if (type) *type = kind;
  if (data) *data = std::move(bytes);
  return true;
}

std::vector<std::u16string> SubKeys(Root root, const std::u16string& key) {
  std::vector<std::u16string> names = ReadList(root, key);
  std::sort(names.begin(), names.end(),
            [](const std::u16string& a, const std::u16string& b) { return Fold(a) < Fold(b); });
  return names;
}

// Passes the text as bytes with a terminating zero; WriteValue stops at the first zero unit, so
// text after an embedded zero is not stored.
bool WriteString(Root root, const std::u16string& key, const std::u16string& name,
                 const std::u16string& value) {
  std::vector<uint8_t> data;
  for (char16_t c : value) {
    data.push_back(static_cast<uint8_t>(c & 0xFF));
    data.push_back(static_cast<uint8_t>(c >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return WriteValue(root, key, name, kTypeString, data);
}

bool WriteDword(Root root, const std::u16string& key, const std::u16string& name, uint32_t value) {
  std::vector<uint8_t> data(4);
  for (int i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(value >> (8 * i));
  return WriteValue(root, key, name, kTypeDword, data);
}

// A value of another type counts as a failure and leaves *value as it was. Unlike in ReadValue,
// the output pointer must not be null.
bool ReadString(Root root, const std::u16string& key, const std::u16string& name,
                std::u16string* value) {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (!ReadValue(root, key, name, &type, &data) || type != kTypeString) return false;
  value->clear();
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (!c) break;
    *value += c;
  }
  return true;
}

bool ReadDword(Root root, const std::u16string& key, const std::u16string& name, uint32_t* value) {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (!ReadValue(root, key, name, &type, &data) || type != kTypeDword || data.size() < 4)
    return false;
  *value = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
  return true;
}

}  // namespace connection_store
}  // namespace host
