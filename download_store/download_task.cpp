// Download tasks as stored objects: records, the task file codec, ids and the free-space query.
#include "download_store/download_task.h"

#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "platform/pal.h"

namespace {

// Empty text and a failed allocation both give null as well, so a caller cannot tell them apart.
// The copy is made with new[], which is how the record's strings are freed.
char16_t* Dup(const char16_t* text) {
  if (!text || !*text) return nullptr;
  size_t n = 0;
  while (text[n]) ++n;
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (!copy) return nullptr;
  std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

// Copies a slice that has no terminator of its own, such as one line of the task file, and adds
// the zero. An empty slice gives null, so a null field written as an empty line reads back as
// null.
char16_t* DupN(const char16_t* text, size_t n) {
  if (n == 0) return nullptr;
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (!copy) return nullptr;
  std::memcpy(copy, text, n * sizeof(char16_t));
  copy[n] = 0;
  return copy;
}

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Low byte first whatever the byte order of the machine: CR goes out as 0D 00.
void PutUnit(std::string* out, char16_t c) {
  out->push_back(static_cast<char>(c & 0xFF));
  out->push_back(static_cast<char>(c >> 8));
}

// A null text still writes its line end, because the reader finds fields by line number and a
// skipped line would shift those after it.
void PutText(std::string* out, const char16_t* text) {
  if (text) {
    for (const char16_t* p = text; *p; ++p) PutUnit(out, (*p == u'\r' || *p == u'\n') ? u'\t' : *p);
  }
  PutUnit(out, u'\r');
  PutUnit(out, u'\n');
}

void PutInt(std::string* out, int value) {
  std::string digits = std::to_string(value);
  for (char c : digits) PutUnit(out, static_cast<char16_t>(c));
  PutUnit(out, u'\r');
  PutUnit(out, u'\n');
}

// Decimal with an optional sign after leading blanks, stopping at the first other character;
// values beyond the int range are clamped.
int ParseInt(const char16_t* p, const char16_t* end) {
  while (p < end && (*p == u' ' || *p == u'\t')) ++p;
  bool negative = false;
  if (p < end && (*p == u'-' || *p == u'+')) negative = *p++ == u'-';
  long long v = 0;
  while (p < end && *p >= u'0' && *p <= u'9') {
    v = v * 10 + (*p++ - u'0');
    // Clamping at each digit keeps the next multiplication far inside long long. The limit is one
    // above INT_MAX so that -2147483648 still parses exactly, while 9999999999 stops at 2147483648
    // and is cut to INT_MAX below.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

tagDownloadTask* NewDownloadTask() {
  tagDownloadTask* task = new (std::nothrow) tagDownloadTask;
  if (task) std::memset(task, 0, sizeof *task);
  return task;
}

void SetTaskText(char16_t** field, const char16_t* text) {
  // The copy is taken before the old string is freed, so text may point into the field being
  // replaced.
  char16_t* copy = Dup(text);
  delete[] *field;
  *field = copy;
}

tagDownloadTask* CopyDownloadTask(const tagDownloadTask* task) {
  if (!task) return nullptr;
  tagDownloadTask* copy = NewDownloadTask();
  if (!copy) return nullptr;
  *copy = *task;
  // The assignment above copied the pointers too, so for a moment both records share their
  // strings. Each string member must be listed here and in FreeDownloadTask; one left out here
  // would stay shared and be freed twice.
  char16_t* tagDownloadTask::*fields[] = {
      &tagDownloadTask::url,          &tagDownloadTask::smallLogo,    &tagDownloadTask::filePath,
      &tagDownloadTask::contentName,  &tagDownloadTask::authorName,   &tagDownloadTask::authorID,
      &tagDownloadTask::contentID,    &tagDownloadTask::reservedText, &tagDownloadTask::description,
      &tagDownloadTask::fileKind,     &tagDownloadTask::chapterID,    &tagDownloadTask::transactionId,
      &tagDownloadTask::chapterName,  &tagDownloadTask::taskId};
  for (auto f : fields) copy->*f = Dup(task->*f);
  return copy;
}

// Fields are set to null after freeing, so a record kept with freeRecord 0 can be filled or freed
// again. Its numbers keep their values.
void FreeDownloadTask(tagDownloadTask* task, int freeRecord) {
  if (!task) return;
  char16_t* tagDownloadTask::*fields[] = {
      &tagDownloadTask::url,          &tagDownloadTask::smallLogo,    &tagDownloadTask::filePath,
      &tagDownloadTask::contentName,  &tagDownloadTask::authorName,   &tagDownloadTask::authorID,
      &tagDownloadTask::contentID,    &tagDownloadTask::reservedText, &tagDownloadTask::description,
      &tagDownloadTask::fileKind,     &tagDownloadTask::chapterID,    &tagDownloadTask::transactionId,
      &tagDownloadTask::chapterName,  &tagDownloadTask::taskId};
  for (auto f : fields) {
    delete[] (task->*f);
    task->*f = nullptr;
  }
  if (freeRecord) delete task;
}

// The order of these calls is the file format: ParseTaskFile reads the same fields back by line
// index, so both must change together.
std::string BuildTaskFileBytes(const tagDownloadTask& t) {
  std::string out;
  PutText(&out, t.url);
  PutText(&out, t.smallLogo);
  PutText(&out, t.filePath);
  PutText(&out, t.contentName);
  PutText(&out, t.authorName);
  PutText(&out, t.authorID);
  PutText(&out, t.contentID);
  PutText(&out, t.reservedText);
  PutText(&out, t.description);
  PutText(&out, t.fileKind);
  PutInt(&out, t.state);
  PutInt(&out, t.totalSize);
  PutInt(&out, t.downloadedSize);
  PutText(&out, t.chapterID);
  PutText(&out, t.transactionId);
  PutInt(&out, t.elapsedSeconds);
  PutText(&out, t.chapterName);
  PutUnit(&out, 0);
  if (t.packedBody && t.state != ETask_Complete) {
    std::string note = "gzip " + std::to_string(t.unpackedSize);
    for (char c : note) PutUnit(&out, static_cast<char16_t>(c));
  }
  return out;
}

// Thirteen lines reach as far as downloadedSize. The fields of any later lines that are absent
// become null or 0. The caller owns the returned record.
tagDownloadTask* ParseTaskFile(const char16_t* text, int chars) {
  if (!text || chars <= 0) return nullptr;
  // Lines end at CR LF; what follows the last pair (the terminating zero) is no field.
  std::vector<std::pair<const char16_t*, const char16_t*>> lines;
  const char16_t* start = text;
  const char16_t* end = text + chars;
  for (const char16_t* p = text; p + 1 < end; ++p) {
    if (p[0] == u'\r' && p[1] == u'\n') {
      lines.emplace_back(start, p);
      start = p + 2;
      // Steps over the LF, and the loop's own increment then moves to the first unit of the next
      // line.
      ++p;
    }
  }
  size_t n = lines.size();
  if (n < 13 || n > 17) return nullptr;
  tagDownloadTask* t = NewDownloadTask();
  if (!t) return nullptr;
  auto str = [&](size_t i) -> char16_t* {
    return i < n ? DupN(lines[i].first, static_cast<size_t>(lines[i].second - lines[i].first)) : nullptr;
  };
  auto num = [&](size_t i) -> int { return i < n ? ParseInt(lines[i].first, lines[i].second) : 0; };
  t->url = str(0);
  t->smallLogo = str(1);
  t->filePath = str(2);
  t->contentName = str(3);
  t->authorName = str(4);
  t->authorID = str(5);
  t->contentID = str(6);
  t->reservedText = str(7);
  t->description = str(8);
  t->fileKind = str(9);
  t->state = num(10);
  t->totalSize = num(11);
  t->downloadedSize = num(12);
  t->chapterID = str(13);
  t->transactionId = str(14);
  t->elapsedSeconds = num(15);
  t->chapterName = str(16);
  // The note of a packed body, after the zero that ends the last line.
  const char16_t* note = n > 0 ? lines[n - 1].second + 2 : text;
  // The length test comes first so that the five units read here lie inside the text. With "gzip
  // 5000" after the zero, note[0] is the zero, note[5] the blank, and the digits start at note +
  // 6, giving unpackedSize 5000.
  if (note + 5 <= end && note[0] == 0 && note[1] == u'g' && note[2] == u'z' && note[3] == u'i' && note[4] == u'p') {
    // A complete task is never marked as packed, even if its file carries the note.
    t->packedBody = t->state != ETask_Complete;
    if (t->packedBody && note + 5 < end && note[5] == u' ') t->unpackedSize = ParseInt(note + 6, end);
    if (t->unpackedSize < 0) t->unpackedSize = 0;
  }
  return t;
}

tagDownloadTask* ParseTaskFileBytes(const uint8_t* bytes, int size) {
  if (!bytes || size < 2) return nullptr;
  int chars = size / 2;
  std::vector<char16_t> text(static_cast<size_t>(chars));
  for (int i = 0; i < chars; ++i) {
    text[static_cast<size_t>(i)] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return ParseTaskFile(text.data(), chars);
}

bool IsPlainTaskId(const std::u16string& id) {
  if (id.empty() || id.size() > 64) return false;
  if (id.find(u"..") != std::u16string::npos) return false;
  for (char16_t c : id) {
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
              c == u'-' || c == u'.';
    if (!ok) return false;
  }
  return true;
}

// A chapterID that is present but not plain gives an empty id; contentID is not tried in its
// place.
std::u16string TaskIdFor(const char16_t* fileKind, const char16_t* chapterID, const char16_t* contentID) {
  std::u16string id;
  if (TaskTextEquals(fileKind, u".qx") && chapterID && *chapterID) {
    id = chapterID;
  } else if (contentID) {
    id = contentID;
  }
  return IsPlainTaskId(id) ? id : std::u16string();
}

bool TaskTextEquals(const char16_t* a, const char16_t* b) {
  // Once either text is null or empty the answer is settled here, so the loop below can read both.
  if (!a || !*a || !b || !*b) return (!a || !*a) && (!b || !*b);
  for (; *a && *b; ++a, ++b) {
    if (Lower(*a) != Lower(*b)) return false;
  }
  // The loop ends when either text does, so ".q" against ".qx" compares the zero with 'x' and is
  // unequal.
  return *a == *b;
}

int64_t GetStorageFreeSpace(const char16_t* path, int* onCard) {
  if (onCard) *onCard = 0;
  if (!path) return 0;
  std::u16string p(path);
  std::u16string lowered;
  for (char16_t c : p) lowered.push_back(Lower(c));
  // Skips a leading backslash so that slash finds the end of the first folder name. "\a.qx" has
  // none and is measured at the root; "\books\a.qx" is measured in "\books".
  size_t from = (!p.empty() && p[0] == u'\\') ? 1 : 0;
  size_t slash = p.find(u'\\', from);
  // A path counts as on the card when it has a folder and does not start with "\books\", in any
  // letter case. This is set even if the folder turns out not to exist.
  if (onCard && lowered.compare(0, 7, u"\\books\\") != 0 && slash != std::u16string::npos) *onCard = 1;
  if (slash == std::u16string::npos) return PalGetFreeSpace(2, nullptr);
  // The room that counts is that of the folder the book is written to: a card, or a folder that is
  // a storage of its own (mounted there), may have much less than the device root. A folder that
  // does not exist has no room at all.
  std::u16string folder = p.substr(0, p.rfind(u'\\'));
  if (folder.empty()) return PalGetFreeSpace(2, nullptr);
  if (!PalPathExists(folder.c_str())) return 0;
  return PalGetFreeSpace(2, folder.c_str());
}

// The result is a string literal: it must not be freed, and a task needs its own copy.
const char16_t* SniffFileKind(const uint8_t* head, int size) {
  if (!head || size < 4) return u".qx";
  char magic[5] = {0};
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>(head[i]);
    magic[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  if (std::strcmp(magic, "qlbx") == 0) return u".ql";
  if (std::strcmp(magic, "xkyt") == 0) return u".rm";
  return u".qx";
}

// A null or unknown kind counts as a book, as does ".rm".
int ContentKindOf(const char16_t* fileKind) {
  if (TaskTextEquals(fileKind, u".ql")) return 3;
  if (TaskTextEquals(fileKind, u".qx")) return 2;
  return 1;
}
