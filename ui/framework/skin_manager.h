// The skin manager: the skins root and configuration file name by screen size, the installed and
// downloaded skin lists, skin selection with the fallback to installed skin 0, the program-wide
// colour table of 165 entries, and the installer of downloaded skin packages.
#pragma once
#include "ui/framework/skin_base.h"

enum { PALETTE_SIZE = 165 };

// Colour of a palette index; 0 outside 0-164.
uint32_t GetPaletteColor(int index);
void SetPaletteColor(int index, uint32_t colour);

class CUserSettings;

// Where the skin manager reads and stores the selected skin index.
struct tagSkinSettingsLink {
  int (*pfnGetSkinIndex)() = nullptr;
  void (*pfnSetSkinIndexAndSave)(int index) = nullptr;
};

class CSkinManager : public CSkinBase {
 public:
  explicit CSkinManager(CAppFrame* frame);
  ~CSkinManager() override;

  void Load(const char16_t* dataFolder);
  void LoadSkinList(const char16_t* path, int whichList, int clearFirst);
  int SelectSkin(int index);
  int LoadColorTable(const char16_t* configPath);
  int IsSkinInstalled(int index);
  void SetCurrentIndex(int index) { m_nCurrent = index; }
  int GetSkinCount(int list) const;
  const char16_t* GetSkinTitle(int index, int list) const;
  const char16_t* GetSkinPath(int index, int list) const;
  const char16_t* GetSkinUrl(int index, int list) const;
  const char16_t* GetSkinId(int index, int list) const;
  // Unpacks beside the skin folder and switches by renames: the old skin stays whole until the new
  // one is. 0, or a negative error.
  int InstallSkinPackage(const char16_t* packagePath, const char16_t* folderName);
  // Puts right what an install interrupted by a kill left: the old skin comes back when the new one
  // never took its place; set-aside and half-unpacked folders go.
  static void RecoverInstall(const char16_t* skinFolder);
  // Test hook: called after each step of the switch (1: old skin set aside, 2: new skin in place);
  // a nonzero answer stops the install there, as a kill would.
  static int (*s_pfnInstallStep)(int step);

  const char16_t* GetConfigName() const { return m_szConfigName; }

  // The root folder and configuration file names for a screen size.
  static void NamesForScreen(int width, int height, const char16_t** rootFolder, const char16_t** configName);
  // How the manager reaches the user settings; the application installs it.
  static tagSkinSettingsLink& SettingsLink();

 private:
  CPtrArray m_arrNewSkins;
  char16_t m_szConfigName[SKIN_PATH_MAX];

  int TotalSkins() const { return m_arrSkins.m_nCount + m_arrNewSkins.m_nCount; }
  const tagSkinEntry* SkinAt(int index) const;
  const tagSkinEntry* ListEntry(int index, int list) const;
  int SkinFolder(int index, char16_t* out, int capacity) const;
};

CSkinManager* CreateSkinManager(const char16_t* dataFolder, CAppFrame* frame);
