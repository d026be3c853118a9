// The one template of the shipped skins, in 240x320 design units: the images every skin holds, the
// sections of the configuration file and the colour table. Pages add their sections and images here
// as they are built; the skin checker test fails when code reads something the template lacks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace skins {

enum class Shape { Background, Bar, Button, Tab, Icon, Arrow, Check, CheckOn, Spinner, Frame, Line, Cover, Badge, Login, Dot, Outline };

struct ImageSpec {
  std::string path;       // skin-relative, backslash separated, as the code names it
  int width, height;      // design units (240x320); 0 = the screen's width or height
  Shape shape;
  uint32_t colour;        // main colour 0xRRGGBB of the default skin
  int frame;              // spinner frame or variant number
  const char16_t* label = nullptr;  // a badge's word, drawn in white across it
};

// The variant number of the bottom bar's "more" icon (the channel icons use 1-7).
constexpr int kMoreIconFrame = 99;
// The variant numbers of the reading title bar's menu handle: a chevron pointing down while the menu
// is closed, up while it is open.
constexpr int kHandleDownFrame = 98;
constexpr int kHandleUpFrame = 97;

// Which drawing operation reads a palette index decides its byte order in the colour table.
enum class ColourOrder { Rgb, Gdi };

struct PaletteSpec {
  int index;
  uint32_t rgb;           // the colour as 0xRRGGBB in the default skin
  ColourOrder order;
  const char* use;
};

struct Value {
  std::string key;
  std::string text;       // design units for geometry keys (x, y, cx, cy), literal text otherwise
  bool geometry;
};

struct Element {
  std::string name;
  std::vector<Value> values;
};

struct Section {
  std::string name;
  std::vector<Value> values;     // values of the section itself (x, y, cx, cy, BackColor ...)
  std::vector<Element> elements;
};

const std::vector<ImageSpec>& Images();

// The head icons every skin carries as "\headicon\head<n>.png", listed in "headicon\headicons.xml".
constexpr int kHeadIconCount = 9;
const std::vector<PaletteSpec>& Palette();
const std::vector<Section>& Sections();

// Sections laid out in the screen's one scale factor across (not the width ratio) and never closer
// than that scale down (not the height ratio alone), so that their controls keep their design spacing
// on landscape screens too; values as wide as the design screen still span the screen.
bool KeepsProportions(const std::string& section);
// Geometry that replaces the template's on landscape screens (design units, as the template's), or an
// empty list: the detail page puts its four counts in two columns there, so that its tab list keeps
// room under the panel.
std::vector<Value> LandscapeValues(const std::string& section, const std::string& element);
// Whether an image is one tab's share of a strip as wide as the screen (the top tabs, the two halves
// of the settings and bookshelf sub-tab bars, the gift sub-tabs): its width grows with the screen's
// width, not with the skin's scale, so that it fills its slot on wide screens too.
bool SharesScreenWidth(const std::string& imagePath);

// The two skins: folder name, title, and how the dark one recolours.
struct SkinSpec {
  std::string id, title, folder;
  bool dark;
};
const std::vector<SkinSpec>& Skins();

// The nine screen sizes.
struct ScreenSize {
  int width, height;
};
const std::vector<ScreenSize>& ScreenSizes();

}  // namespace skins
