// The offline bookmark queue: the last reading position of up to ten books, kept as the XML body of
// the portal's add-bookmark request, loaded at start-up and written at exit to "LocalBookmark.xml"
// with the upload marker "LocalBookmarkNeedUpload.dat".
#pragma once

class CXmlDocument;
class CXmlElement;

class CLocalBookmarks {
 public:
  enum { MAX_BOOKS = 10 };

  CLocalBookmarks();
  virtual ~CLocalBookmarks();

  // dataFolder: the program's data folder (device path). -1 when no document can be made, else 0.
  int Load(const char16_t* dataFolder);
  void Reset();
  // -1 when there is no list, else 0.
  int Add(const char16_t* contentId, const char16_t* chapterId, int position);
  // 1 when found; chapter id and time point into the tree (valid until the next change).
  int Find(const char16_t* contentId, const char16_t* chapterId, const char16_t** outChapterId, int* outPosition,
           const char16_t** outTime);
  // Writes the files when something changed, then releases the tree. 0, or -1 when the text could not
  // be made or written (the files on disk then stay as they were).
  int Save();

  int IsDirty() const { return m_bDirty; }
  int GetCount() const;
  CXmlElement* GetList() const { return m_pList; }

 private:
  CXmlDocument* m_pDocument;
  CXmlElement* m_pRoot;
  CXmlElement* m_pList;
  int m_bDirty;
  char16_t m_szFolder[260];
};
