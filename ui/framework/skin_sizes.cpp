// The colour table and the table of skins roots and configuration names by screen size.
#include "ui/framework/skin_manager.h"

namespace {

// Keeps the program-wide palette behind two range-checked accessors and chooses the skins root and
// configuration name for a screen size. CSkinManager::Load asks for the names first, and
// LoadColorTable later rewrites the whole palette. The names are string literals, so callers must
// not free them.
uint32_t g_palette[PALETTE_SIZE];

struct tagSizeRow {
  int width, height;
  const char16_t* root;
  const char16_t* config;
};

const tagSizeRow kSizeTable[] = {
    {320, 240, u"\\Skins_320_240", u"\\SkinsConfig_320_240.xml"},
    {240, 320, u"\\Skins_240_320", u"\\SkinsConfig_240_320.xml"},
    {240, 400, u"\\Skins_240_400", u"\\SkinsConfig_240_400.xml"},
    {320, 480, u"\\Skins_320_480", u"\\SkinsConfig_320_480.xml"},
    {800, 480, u"\\Skins_800_480", u"\\SkinsConfig_800_480.xml"},
    {360, 640, u"\\Skins_360_640", u"\\SkinsConfig.xml"},
    {480, 640, u"\\Skins_480H", u"\\SkinsConfig.xml"},
    {480, 720, u"\\Skins_480_720", u"\\SkinsConfig_480_720.xml"},
    {480, 800, u"\\Skins_480H", u"\\SkinsConfig_480_800.xml"},
};

}  // namespace

uint32_t GetPaletteColor(int index) { return (index >= 0 && index < PALETTE_SIZE) ? g_palette[index] : 0; }
void SetPaletteColor(int index, uint32_t colour) {
  if (index >= 0 && index < PALETTE_SIZE) g_palette[index] = colour;
}

void CSkinManager::NamesForScreen(int width, int height, const char16_t** root, const char16_t** config) {
  *root = u"\\Skins";
  *config = u"\\SkinsConfig.xml";
  for (const tagSizeRow& row : kSizeTable) {
    // Both dimensions must match in order, so 320x240 and 240x320 are different rows. A size
    // without a row keeps the defaults set above.
    if (row.width == width && row.height == height) {
      *root = row.root;
      *config = row.config;
      return;
    }
  }
}

