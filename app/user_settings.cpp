// The user settings file and the small UTF-16 data files of the data folder.
#include "app/user_settings.h"

#include <new>

#include "host/text.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/ui_files.h"

namespace {

// Null counts as empty: the result is 0, so callers can pass an unset string without a check of
// their own.
int Len(const char16_t* s) {
  int n = 0;
  while (s && s[n]) ++n;
  return n;
}

bool EndsWith(const char16_t* s, int n, const char16_t* suffix) {
  // A suffix longer than the text is refused first, which keeps n - m from going negative below.
  // The comparison is case-sensitive, so ".CAB" does not match ".cab".
  int m = Len(suffix);
  if (m > n) return false;
  for (int i = 0; i < m; ++i)
    if (s[n - m + i] != suffix[i]) return false;
  return true;
}

// A plain file or folder name: no separator, no drive, not "." or "..", not empty.
bool IsPlainName(const char16_t* s, int n) {
  if (!s || n <= 0) return false;
  // The name gets joined behind a folder path, so a separator or a drive colon would let it point
  // outside that folder.
  for (int i = 0; i < n; ++i)
    if (s[i] == u'\\' || s[i] == u'/' || s[i] == u':' || s[i] == 0) return false;
  return !((n == 1 && s[0] == u'.') || (n == 2 && s[0] == u'.' && s[1] == u'.'));
}

// Appends the decimal form of v.
int AppendInt(char16_t* out, int capacity, int at, int v) {
  // A failed append yields -1, and both append helpers hand a negative position straight back. A
  // chain of calls therefore needs just one check at its end.
  if (at < 0 || at >= capacity) return -1;
  int n = host::FormatUtf16(out + at, static_cast<size_t>(capacity - at), u"%d", v);
  return n < 0 ? -1 : at + n;
}

int AppendText(char16_t* out, int capacity, int at, const char16_t* s) {
  if (at < 0) return -1;
  for (int i = 0; s && s[i]; ++i) {
    // One place stays reserved for the terminator written after the loop.
    if (at >= capacity - 1) return -1;
    out[at++] = s[i];
  }
  out[at] = 0;
  return at;
}

}  // namespace

// Field of each file line, line 1 first.
int* CUserSettings::FieldForLine(int line) {
  // The argument counts from 0. This order is the file format: it must match the value array in
  // Serialize, or saved values come back in other fields.
  switch (line) {
    case 0: return &m_nFontSizeChoice;
    case 1: return &m_nSkinIndex;
    case 2: return &m_bDisplayOption1;
    case 3: return &m_bDisplayOption2;
    case 4: return &m_nBacklightChoice;
    case 5: return &m_nBrightness;
    case 6: return &m_nStorageLocation;
    case 7: return &m_nUpdateType;
    case 8: return &m_bShowTips;
    case 9: return &m_bReadingPrompt;
    case 10: return &m_bDisplayOption3;
    default: return nullptr;
  }
}

CUserSettings::CUserSettings(const char16_t* dataFolder, int storageCardPresent)
    : m_szFolder{}, m_bCardPresent(storageCardPresent) {
  // The folder is copied before Load, which builds the file path from it. The card flag is set
  // earlier still, because SetDefaults reads it.
  UiJoinPath(m_szFolder, 260, dataFolder, nullptr);
  Load();
}

void CUserSettings::SetDefaults() {
  m_nBacklightChoice = 2;
  m_nBrightness = 2;
  m_nFontSizeChoice = 4;
  m_bDisplayOption1 = 0;
  m_bDisplayOption2 = 0;
  m_nSkinIndex = 0;
  // 0 stands for the storage card and 1 for the phone, the same coding CSignOn::Attach uses.
  m_nStorageLocation = m_bCardPresent ? 0 : 1;
  m_bShowTips = 1;
  m_nUpdateType = 0;
  m_bReadingPrompt = 1;
  m_bDisplayOption3 = 0;
}

void CUserSettings::Load() {
  // Defaults go in first, so a missing file, an empty file or one with too few lines leaves valid
  // values in the remaining fields.
  SetDefaults();
  m_bDirty = 0;
  char16_t path[260];
  if (!UiJoinPath(path, 260, m_szFolder, u"\\userinfo.txt")) return;
  uint8_t* data = nullptr;
  int64_t size = UiReadWholeFile(path, &data, 64 * 1024);
  if (size <= 0) {
    delete[] data;
    return;
  }
  // Lines end at CR, LF or CR LF; a line counts only when it is shorter than 33 characters and is
  // followed by a line end. A line that does not count keeps its field's default.
  int64_t chars = size / 2, i = 0;
  // Lines past the eleventh are ignored, and an odd last byte is dropped by size / 2. The bound
  // also keeps FieldForLine from returning null here.
  for (int line = 0; line < FIELD_COUNT && i < chars; ++line) {
    char16_t text[MAX_LINE + 1];
    int n = 0;
    bool tooLong = false, ended = false;
    for (; i < chars; ++i) {
      char16_t c = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
      if (c == u'\r' || c == u'\n') {
        ended = true;
        ++i;
        // Without this step the LF of a CR LF pair would be read as an empty line of its own, and
        // every later value would land one or more fields too far.
        if (c == u'\r' && i < chars && data[2 * i] == '\n' && data[2 * i + 1] == 0) ++i;
        break;
      }
      // Surplus characters are dropped but the scan runs on to the line end, so the next line
      // still meets its own field.
      if (n < MAX_LINE) text[n++] = c;
      else tooLong = true;
    }
    text[n] = 0;
    if (ended && !tooLong) *FieldForLine(line) = UiParseInt(text);
  }
  delete[] data;
}

int CUserSettings::Serialize(uint8_t* out, int capacity) const {
  const int values[FIELD_COUNT] = {m_nFontSizeChoice, m_nSkinIndex,  m_bDisplayOption1, m_bDisplayOption2,
                                   m_nBacklightChoice, m_nBrightness, m_nStorageLocation, m_nUpdateType,
                                   m_bShowTips,       m_bReadingPrompt, m_bDisplayOption3};
  // The longest value, "-2147483648", takes 11 characters and its LF one more, so 13 per field is
  // enough, plus the terminator.
  char16_t text[FIELD_COUNT * 13 + 1];
  int at = 0;
  text[0] = 0;
  for (int v : values) {
    at = AppendInt(text, FIELD_COUNT * 13 + 1, at, v);
    at = AppendText(text, FIELD_COUNT * 13 + 1, at, u"\n");
  }
  // The size is checked in bytes, two per character, before anything is written to out; the
  // terminator is not part of the result.
  if (at < 0 || at * 2 > capacity) return -1;
  for (int k = 0; k < at; ++k) {
    out[2 * k] = static_cast<uint8_t>(text[k] & 0xFF);
    out[2 * k + 1] = static_cast<uint8_t>(text[k] >> 8);
  }
  return at * 2;
}

int CUserSettings::Save(int force, int commit) {
  // With commit 0 nothing is written even when force is set; the change waits for a later
  // committing call.
  if (!commit) {
    m_bDirty = 1;
    return 1;
  }
  int ok = 1;
  if (force || m_bDirty) {
    // 26 bytes per field match the 13 UTF-16 characters Serialize reserves for each.
    uint8_t bytes[FIELD_COUNT * 26];
    int n = Serialize(bytes, sizeof(bytes));
    char16_t path[260];
    ok = n > 0 && UiJoinPath(path, 260, m_szFolder, u"\\userinfo.txt") && UiWriteFileAtomic(path, bytes, n);
  }
  m_bDirty = 0;
  return ok;
}

int WriteUtf16File(const char16_t* dataFolder, const char16_t* name, const char16_t* text) {
  char16_t path[260];
  if (!text || !UiJoinPath(path, 260, dataFolder, u"\\", name)) return 0;
  int n = Len(text);
  // Empty text still gets a one-byte buffer and produces a file of zero bytes, which ReadUtf16File
  // reports as null.
  uint8_t* bytes = new (std::nothrow) uint8_t[static_cast<size_t>(n) * 2 + 1];
  if (!bytes) return 0;
  for (int i = 0; i < n; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  int ok = UiWriteFileAtomic(path, bytes, static_cast<size_t>(n) * 2);
  delete[] bytes;
  return ok;
}

char16_t* ReadUtf16File(const char16_t* dataFolder, const char16_t* name, int roundUp) {
  char16_t path[260];
  if (!UiJoinPath(path, 260, dataFolder, u"\\", name)) return nullptr;
  uint8_t* data = nullptr;
  int64_t size = UiReadWholeFile(path, &data, 1024 * 1024);
  if (size <= 0) {
    delete[] data;
    return nullptr;
  }
  // Five bytes give three characters with roundUp and two without. A single byte without roundUp
  // gives none, and the result is null.
  int64_t chars = roundUp ? (size + 1) / 2 : size / 2;
  char16_t* text = chars > 0 ? new (std::nothrow) char16_t[chars + 1] : nullptr;
  if (text) {
    for (int64_t i = 0; i < chars; ++i) {
      uint8_t lo = data[2 * i];
      // For the odd last byte there is no high half to read, so it is taken as 0 instead of
      // reading past the data.
      uint8_t hi = (2 * i + 1 < size) ? data[2 * i + 1] : 0;
      text[i] = static_cast<char16_t>(lo | (hi << 8));
    }
    text[chars] = 0;
  }
  delete[] data;
  return text;
}

int SaveUserIdFiles(const char16_t* dataFolder, const char16_t* userId, int alsoUpdate) {
  if (!userId) return 0;
  int ok = WriteUtf16File(dataFolder, u"userid.txt", userId);
  if (alsoUpdate) {
    char16_t path[260];
    // The marker is written only once the id file succeeded. When the marker itself fails the
    // result is 0, although the new id is already stored.
    ok = ok && UiJoinPath(path, 260, dataFolder, u"\\updatesetting.txt") && UiWriteFileAtomic(path, "needupdate", 10);
  }
  return ok;
}

char16_t* MakeUpgradePackageName(const char16_t* url, char16_t* out, int capacity) {
  const char16_t* fallback = u"\\Pagoro.cab";
  const char16_t* name = nullptr;
  int n = Len(url), eq = -1;
  // The search runs backwards, so the last "=" decides: "?f=a.cab&x=1" leaves "1", which has no
  // known suffix, and the fallback name is used. A null or empty URL ends there too.
  for (int i = n - 1; i >= 1; --i) {
    if (url[i] == u'=') {
      eq = i;
      break;
    }
  }
  if (eq > 0) {
    const char16_t* tail = url + eq + 1;
    int m = n - eq - 1;
    bool knownKind = EndsWith(tail, m, u".exe") || EndsWith(tail, m, u".cab") || EndsWith(tail, m, u".sis") ||
                     EndsWith(tail, m, u".sisx");
    // The suffix must start at the last "." of the text.
    int dot = -1;
    for (int i = m - 1; i >= 0; --i)
      if (tail[i] == u'.') {
        dot = i;
        break;
      }
    // For "a.cab" m is 5 and dot is 1, a distance of 4; for "Pag.sisx" m is 8 and dot is 3, a
    // distance of 5.
    bool atLastDot = dot >= 0 && (m - dot == 4 || (m - dot == 5 && EndsWith(tail, m, u".sisx")));
    if (knownKind && atLastDot && IsPlainName(tail, m)) name = tail;
  }
  if (!name) return UiJoinPath(out, capacity, fallback, nullptr) ? out : nullptr;
  // The leading backslash lets CSignOn::PackagePath append the name directly to a folder.
  return UiJoinPath(out, capacity, u"\\", name) ? out : nullptr;
}
