// The offline bookmark queue: load, add (update in place or append, dropping the oldest past ten),
// find and save with the UTF-8 byte-order mark and declaration.
#include "app/local_bookmarks.h"

#include <new>

#include "core/xml_document.h"
#include "host/text.h"
#include "platform/pal.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/ui_files.h"

namespace {

// Holds the bookmarks as an XML tree that is also the file format. Load parses the saved file or
// falls back to this empty tree through Reset, Add and Find walk the children of m_pList, and Save
// writes the tree out and releases it. m_pRoot and m_pList point into m_pDocument and live only as
// long as its tree. Add writes the children of a Bookmark in the order id, chapter, position,
// time, and both Add and Find reach them by index, so that order must not change.
const char16_t kEmptyTree[] = u"<Request><AddUserBookmarkReq><BookmarkList></BookmarkList></AddUserBookmarkReq></Request>";

bool Same(const char16_t* a, const char16_t* b) {
  // Null equals only null; a null and an empty string differ.
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Replaces the character data of an element (its "Text" child, made when missing).
bool SetElementText(CXmlElement* e, const char16_t* text) {
  for (int i = 0; i < e->GetChildCount(); ++i) {
    CXmlElement* c = e->GetChild(i);
    if (c && c->IsTextNode()) {
      c->SetText(text);
      return true;
    }
  }
  CXmlElement* t = CXmlElement::CreateTextNode(text, WcsLen(text));
  if (!t) return false;
  // Until AddChild succeeds the new node belongs to this function, which must delete it on
  // failure.
  if (!e->AddChild(t)) {
    delete t;
    return false;
  }
  t->m_pParent = e;
  return true;
}

CXmlElement* NewChild(CXmlElement* parent, const char16_t* name, const char16_t* text) {
  CXmlElement* e = CXmlElement::Create(name);
  if (!e) return nullptr;
  // The text goes in before the element is linked, so a failure never leaves a half-made child in
  // the parent.
  if (!SetElementText(e, text) || !parent->AddChild(e)) {
    delete e;
    return nullptr;
  }
  e->m_pParent = parent;
  return e;
}

// "%04d%02d%02d %02d:%02d:%02d" of the local time.
void FormatNow(char16_t* out) {
  PalSystemTime t{};
  PalGetCurrentTime(&t);
  const int fields[6] = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  const char16_t after[6] = {0, 0, u' ', u':', u':', 0};
  int k = 0;
  for (int i = 0; i < 6; ++i) {
    int v = fields[i];
    for (int d = widths[i] - 1; d >= 0; --d) {
      // Digits are filled from the right, with zeros in front: 7 in width 2 writes '7', then '0'
      // before it. The whole stamp takes 17 characters and a terminator, so out needs room for 18.
      out[k + d] = static_cast<char16_t>(u'0' + v % 10);
      v /= 10;
    }
    k += widths[i];
    if (after[i]) out[k++] = after[i];
  }
  out[k] = 0;
}

}  // namespace

CLocalBookmarks::CLocalBookmarks() : m_pDocument(nullptr), m_pRoot(nullptr), m_pList(nullptr), m_bDirty(0), m_szFolder{} {}

// Deletes without saving; changes reach the disk only through Save.
CLocalBookmarks::~CLocalBookmarks() { delete m_pDocument; }

int CLocalBookmarks::Load(const char16_t* dataFolder) {
  UiJoinPath(m_szFolder, 260, dataFolder, nullptr);
  if (!m_pDocument) m_pDocument = CXmlDocument::Create();
  if (!m_pDocument) return -1;
  char16_t path[260];
  uint8_t* data = nullptr;
  // A path that does not fit counts as a failed read, giving size -1 and leaving data null.
  int64_t size = UiJoinPath(path, 260, m_szFolder, u"\\LocalBookmark.xml") ? UiReadWholeFile(path, &data, 4 * 1024 * 1024) : -1;
  if (size > 0) m_pDocument->LoadBytes(data, static_cast<size_t>(size), 1);
  delete[] data;
  m_pRoot = m_pDocument->GetRoot();
  // The result of LoadBytes is not checked; what counts is whether this chain of elements is
  // found. If not, Reset starts an empty list.
  CXmlElement* req = (m_pRoot && Same(m_pRoot->GetName(), u"Request")) ? m_pRoot->FindChild(u"AddUserBookmarkReq") : nullptr;
  m_pList = req ? req->FindChild(u"BookmarkList") : nullptr;
  if (!m_pList) Reset();
  return 0;
}

void CLocalBookmarks::Reset() {
  // Cleared first, because parsing replaces the tree they point into. If it fails they stay null:
  // Add then returns -1, and GetCount and Find return 0.
  m_pRoot = nullptr;
  m_pList = nullptr;
  if (!m_pDocument) m_pDocument = CXmlDocument::Create();
  if (!m_pDocument || !m_pDocument->Parse(kEmptyTree, 0)) return;
  m_pRoot = m_pDocument->GetRoot();
  m_pList = m_pRoot ? m_pRoot->FindChild(u"AddUserBookmarkReq->BookmarkList") : nullptr;
}

int CLocalBookmarks::GetCount() const {
  int n = 0;
  for (int i = 0; m_pList && i < m_pList->GetChildCount(); ++i)
    if (Same(m_pList->GetChild(i)->GetName(), u"Bookmark")) ++n;
  return n;
}

int CLocalBookmarks::Add(const char16_t* contentId, const char16_t* chapterId, int position) {
  m_bDirty = 1;
  if (!m_pList) return -1;
  // The longest value, -2147483648, takes 11 characters and the terminator, exactly 12.
  char16_t number[12], now[24];
  host::FormatUtf16(number, 12, u"%d", position);
  FormatNow(now);
  const char16_t* chapter = chapterId ? chapterId : u"";
  for (int i = 0; i < m_pList->GetChildCount(); ++i) {
    CXmlElement* b = m_pList->GetChild(i);
    if (!b || !Same(b->GetName(), u"Bookmark")) continue;
    CXmlElement* first = b->GetChild(0);
    // The content id alone decides, so a book keeps one entry and a new chapter overwrites the old
    // one.
    if (!first || !Same(first->GetText(), contentId)) continue;
    if (b->GetChildCount() >= 4 && b->GetChild(1) && b->GetChild(2) && b->GetChild(3)) {
      SetElementText(b->GetChild(1), chapter);
      SetElementText(b->GetChild(2), number);
      SetElementText(b->GetChild(3), now);
    }
    // An updated entry keeps its place in the list. An entry with too few children is left alone,
    // but still prevents a second one for the book.
    return 0;
  }
  if (GetCount() >= MAX_BOOKS) {
    for (int i = 0; i < m_pList->GetChildCount(); ++i) {
      if (Same(m_pList->GetChild(i)->GetName(), u"Bookmark")) {
        // The first entry goes, by order of adding, not of last update: with A to J stored and A
        // just updated, adding K still removes A. RemoveChildAt hands the element back, so it is
        // deleted here.
        delete m_pList->RemoveChildAt(i);
        break;
      }
    }
  }
  // A failure from here on still returns 0; the result only says whether there is a list.
  CXmlElement* b = CXmlElement::Create(u"Bookmark");
  if (!b) return 0;
  if (!NewChild(b, u"contentID", contentId ? contentId : u"") || !NewChild(b, u"chapterID", chapter) ||
      !NewChild(b, u"position", number) || !NewChild(b, u"time", now) || !m_pList->AddChild(b)) {
    delete b;
    return 0;
  }
  b->m_pParent = m_pList;
  return 0;
}

int CLocalBookmarks::Find(const char16_t* contentId, const char16_t* chapterId, const char16_t** outChapterId,
                          int* outPosition, const char16_t** outTime) {
  for (int i = 0; m_pList && i < m_pList->GetChildCount(); ++i) {
    CXmlElement* b = m_pList->GetChild(i);
    if (!b || !Same(b->GetName(), u"Bookmark") || !b->GetChild(0) || !Same(b->GetChild(0)->GetText(), contentId))
      continue;
    const char16_t* chapter = b->GetChild(1) ? b->GetChild(1)->GetText() : nullptr;
    // A null chapterId accepts any chapter. With chapter 7 stored, asking for 8 returns 0 at once
    // and leaves the outputs untouched, as a book has one entry.
    if (chapterId && !Same(chapter, chapterId)) return 0;
    if (outChapterId) *outChapterId = chapter;
    if (outPosition) *outPosition = b->GetChild(2) ? UiParseInt(b->GetChild(2)->GetText()) : 0;
    if (outTime) *outTime = b->GetChild(3) ? b->GetChild(3)->GetText() : nullptr;
    return 1;
  }
  return 0;
}

int CLocalBookmarks::Save() {
  int result = 0;
  if (m_bDirty && m_pRoot) {
    // The text grows as needed: every bookmark reaches the file however long the ids are.
    size_t length = 0;
    char16_t* text = m_pRoot->WriteToText(0, &length);
    char* utf8 = nullptr;
    int bytes = 0;
    if (!text || !PalWideToUtf8(text, static_cast<int>(length), &utf8, &bytes)) {
      result = -1;
    } else {
      static const char kHead[] = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>";
      // Leaves out the terminator, so no zero byte lands between the declaration and the tree: 3
      // bytes of mark and 38 of declaration give 41.
      size_t headLength = sizeof(kHead) - 1;
      char* file = new (std::nothrow) char[headLength + static_cast<size_t>(bytes)];
      char16_t path[260];
      if (!file) {
        result = -1;
      } else {
        for (size_t i = 0; i < headLength; ++i) file[i] = kHead[i];
        for (int i = 0; i < bytes; ++i) file[headLength + i] = utf8[i];
        if (UiJoinPath(path, 260, m_szFolder, u"\\LocalBookmark.xml") &&
            UiWriteFileAtomic(path, file, headLength + static_cast<size_t>(bytes))) {
          // The marker follows only a successful write, so it never announces bookmarks that were
          // not saved. Failing to write it does not change the result.
          if (UiJoinPath(path, 260, m_szFolder, u"\\LocalBookmarkNeedUpload.dat")) UiWriteFileAtomic(path, "TRUE", 4);
        } else {
          result = -1;
        }
        delete[] file;
      }
    }
    delete[] utf8;
    delete[] text;
  }
  // Runs on failure too. Afterwards Add returns -1 and Find 0 until Load or Reset builds a new
  // tree, and the null document keeps the destructor from deleting it twice.
  delete m_pDocument;
  m_pDocument = nullptr;
  m_pRoot = nullptr;
  m_pList = nullptr;
  return result;
}
