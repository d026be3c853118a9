// The user settings record behind "userinfo.txt" (eleven decimal lines in UTF-16LE, each ended by one
// LF) and the program's other small data files: the user id, the update marker, the portal address
// override, the last search keyword and the upgrade package name.
#pragma once
#include <cstdint>

class CUserSettings {
 public:
  enum { FIELD_COUNT = 11, MAX_LINE = 32 };

  // dataFolder: the program's data folder (device path); storageCardPresent decides the default of
  // the storage location. Loads the file at once.
  CUserSettings(const char16_t* dataFolder, int storageCardPresent);

  void Load();
  // commit 0 only marks the record changed; otherwise writes when forced or changed, then clears the
  // flag. 1 when the file was written (or nothing needed writing), 0 when the write failed.
  int Save(int force, int commit);
  // The file's exact bytes for the current values.
  int Serialize(uint8_t* out, int capacity) const;

  int m_nBacklightChoice;
  int m_nBrightness;
  int m_nFontSizeChoice;
  int m_bDisplayOption1;
  int m_bDisplayOption2;
  int m_nSkinIndex;
  int m_nStorageLocation;
  int m_bShowTips;
  int m_nUpdateType;
  int m_bReadingPrompt;
  int m_bDisplayOption3;
  int m_bDirty;

 private:
  char16_t m_szFolder[260];
  int m_bCardPresent;
  int* FieldForLine(int line);
  void SetDefaults();
};

// Whole UTF-16 files without terminator ("userid.txt", "keyword.dat", "serverurl.txt").
// Writes the text (created anew); 1 or 0.
int WriteUtf16File(const char16_t* dataFolder, const char16_t* name, const char16_t* text);
// Reads the file as text: bytes / 2 characters (rounded up when roundUp is set, the last character
// then holding the odd byte), zero-terminated, in a new[] buffer; null for a missing or empty file.
char16_t* ReadUtf16File(const char16_t* dataFolder, const char16_t* name, int roundUp);
// "userid.txt" and, with alsoUpdate, the 10 bytes "needupdate" in "updatesetting.txt".
int SaveUserIdFiles(const char16_t* dataFolder, const char16_t* userId, int alsoUpdate);

// The upgrade package's file name with its leading backslash, derived from the package URL: the text
// after the last "=" when it ends in ".exe", ".cab", ".sis" or ".sisx" and names a plain file, else
// "Pagoro.cab". Returns out.
char16_t* MakeUpgradePackageName(const char16_t* url, char16_t* out, int capacity);
