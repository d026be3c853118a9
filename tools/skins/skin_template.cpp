// The template of the shipped skins: images, sections and the colour table.
#include "skin_template.h"

namespace skins {

const uint32_t kHeadIconColours[kHeadIconCount] = {0x3D7BD8, 0xD8443D, 0x2E9B45, 0xE07B1F, 0x8A4FC8,
                                                   0x1FA0A0, 0xC0282E, 0x6B7C93, 0xE05AA0};

const std::vector<ImageSpec>& Images() {
  static const std::vector<ImageSpec> images = [] {
    std::vector<ImageSpec> v = {
        {"\\background.png", 0, 0, Shape::Background, 0xE8F0F8, 0},
        {"\\background1.png", 0, 0, Shape::Background, 0xE8F0F8, 1},
        {"\\background2.png", 0, 0, Shape::Background, 0xE8F0F8, 2},
        {"\\loading.png", 200, 60, Shape::Frame, 0x353B3D, 0},
        // The splash page: the login background by screen size, the logo and the three animation dots.
        {"\\LoginBG.png", 0, 0, Shape::Login, 0x3D7BD8, 0},
        {"\\LoginBG1.png", 0, 0, Shape::Login, 0x3D7BD8, 1},
        {"\\LoginBG2.png", 0, 0, Shape::Login, 0x3D7BD8, 2},
        {"\\splash1.png", 48, 48, Shape::Icon, 0x3D7BD8, 0},
        {"\\splash2.png", 8, 8, Shape::Dot, 0xB8C6D8, 0},
        {"\\splash3.png", 12, 12, Shape::Dot, 0x3D7BD8, 0},
        {"\\splash4.png", 10, 10, Shape::Dot, 0x7FA7E0, 0},
        {"\\messagetop.png", 220, 12, Shape::Bar, 0x4A6FA5, 0},
        {"\\messagecentre.png", 220, 40, Shape::Frame, 0x3A4048, 0},
        {"\\messageBox.png", 240, 120, Shape::Frame, 0xF4F6FA, 0},
        {"\\popmessage.png", 220, 150, Shape::Frame, 0x353B3D, 0},
        {"\\selected.png", 60, 26, Shape::Button, 0x7FA7E0, 0},
        {"\\selecteditem.png", 240, 24, Shape::Bar, 0xC9DCF5, 0},
        {"\\right.png", 24, 24, Shape::Check, 0x2E9B45, 0},
        {"\\arrow.png", 12, 12, Shape::Arrow, 0x4A6FA5, 0},
        {"\\checkbox.png", 16, 16, Shape::Check, 0xFFFFFF, 0},
        {"\\checkboxchecked.png", 16, 16, Shape::CheckOn, 0x2E9B45, 0},
        {"\\combobox.png", 18, 22, Shape::Arrow, 0x4A6FA5, 0},
        {"\\combobox_tip.png", 140, 40, Shape::Frame, 0x3A4048, 0},
        {"\\menu_BgUp.png", 180, 10, Shape::Bar, 0x2F3B4C, 0},
        {"\\menu_BgMiddle.png", 180, 24, Shape::Bar, 0x3A4A5F, 0},
        {"\\menu_BgDown.png", 180, 10, Shape::Bar, 0x2F3B4C, 0},
        {"\\menu_naval.png", 16, 10, Shape::Arrow, 0xFFFFFF, 0},
        {"\\recommendctl.png", 200, 185, Shape::Frame, 0x353B3D, 0},
        {"\\Control\\button_1.png", 52, 24, Shape::Button, 0x3D7BD8, 0},
        {"\\Control\\button_2.png", 52, 24, Shape::Button, 0x6B93C9, 0},
        {"\\Control\\button_3.png", 52, 24, Shape::Button, 0xA0A0A0, 0},
        {"\\Control\\button_21.png", 60, 24, Shape::Button, 0x3D7BD8, 0},
        {"\\Control\\button_22.png", 60, 24, Shape::Button, 0x6B93C9, 0},
        {"\\Control\\button_23.png", 60, 24, Shape::Button, 0xA0A0A0, 0},
        {"\\Control\\button_31.png", 40, 20, Shape::Button, 0x3D7BD8, 0},
        {"\\Control\\button_32.png", 40, 20, Shape::Button, 0x6B93C9, 0},
        {"\\Control\\more.png", 10, 14, Shape::Arrow, 0x7A7A7A, 0},
        {"\\Control\\more2.png", 10, 14, Shape::Arrow, 0x3D7BD8, 0},
        // Menu rows, and the cells of the icon button grid: three of them and two gaps fit the width.
        {"\\Control\\menu_unsel.png", 72, 24, Shape::Bar, 0x3A4A5F, 0},
        {"\\Control\\menu_selected.png", 72, 24, Shape::Bar, 0x3D7BD8, 0},
        {"\\Control\\channel.png", 48, 48, Shape::Icon, 0x3D7BD8, 0},
        {"\\Control\\channel2.png", 48, 48, Shape::Icon, 0x2E9B45, 0},
        {"\\Control\\BottomTapSelMore.png", 48, 40, Shape::Tab, 0x3D7BD8, kMoreIconFrame},
        // The bottom navigation bar's background, normal and selected: as wide as the screen, so that
        // each tab's share of it fills the tab whatever the tab's width.
        {"\\Control\\NaviTabBg.png", 240, 40, Shape::Bar, 0xD5DEEA, 0},
        {"\\Control\\NaviTabSel.png", 240, 40, Shape::Bar, 0x9DB8DD, 0},
        // The channel pages' sliding title strip, stretched over the strip's whole width.
        {"\\realNew\\TitleTabBg.png", 240, 28, Shape::Bar, 0xE4ECF7, 0},
        {"\\Control\\TopTabSel.png", 60, 26, Shape::Tab, 0x3D7BD8, 0},
        {"\\realNew\\TopTabUnsel.png", 60, 26, Shape::Tab, 0xD5DEEA, 0},
        {"\\realNew\\TopTabSel.png", 60, 26, Shape::Tab, 0x3D7BD8, 0},
        // The settings body's two tabs, each half the screen wide.
        {"\\realNew\\HalfTabUnsel.png", 120, 26, Shape::Tab, 0xD5DEEA, 0},
        {"\\realNew\\HalfTabSel.png", 120, 26, Shape::Tab, 0x3D7BD8, 0},
        {"\\realNew\\toparrow.png", 12, 26, Shape::Arrow, 0x4A6FA5, 0},
        {"\\realNew\\leftbutton.png", 14, 26, Shape::Arrow, 0x4A6FA5, 1},
        {"\\realNew\\barBg.png", 240, 24, Shape::Bar, 0xD5DEEA, 0},
        {"\\readbookinfo\\free.png", 24, 14, Shape::Badge, 0x2E9B45, 0, u"免费"},
        {"\\readbookinfo\\new.png", 24, 14, Shape::Badge, 0xD8443D, 0, u"新"},
        {"\\readbookinfo\\hot.png", 24, 14, Shape::Badge, 0xE07B1F, 0, u"热"},
        {"\\readbookinfo\\fire.png", 24, 14, Shape::Badge, 0xC0282E, 0, u"火"},
        {"\\readbookinfo\\present.png", 24, 24, Shape::Icon, 0xD8443D, 0},
        {"\\readbookinfo\\recommend.png", 24, 24, Shape::Icon, 0x3D7BD8, 0},
        {"\\readbookinfo\\flowers.png", 24, 24, Shape::Icon, 0xE05AA0, 0},
        {"\\readbookinfo\\comment.png", 24, 24, Shape::Icon, 0xE0A21F, 0},
        // The reading screens: the title bar's menu button, normal and pressed, the menu's pictures and
        // the opening picture by screen size.
        {"\\readbookinfo\\readtop1.png", 28, 20, Shape::Tab, 0x4A6FA5, kHandleDownFrame},
        {"\\readbookinfo\\readtop2.png", 28, 20, Shape::Tab, 0x1A4FA0, kHandleUpFrame},
        {"\\readbookinfo\\bookmark.png", 24, 24, Shape::Icon, 0x2E9B45, 0},
        {"\\readbookinfo\\menu.png", 24, 24, Shape::Icon, 0x4A6FA5, 0},
        {"\\openwait.png", 120, 60, Shape::Frame, 0x353B3D, 0},
        {"\\openwait1.png", 120, 60, Shape::Frame, 0x353B3D, 1},
        {"\\openwait2.png", 120, 60, Shape::Frame, 0x353B3D, 2},
        {"\\userspace\\line.png", 240, 2, Shape::Line, 0xC8CED6, 0},
        // The download rows: state icons, the progress bar and its fill, the band of a selected row,
        // and the icons of the two buttons over the queue.
        {"\\bookshelf\\wait.png", 16, 16, Shape::Icon, 0xE0A21F, 0},
        {"\\bookshelf\\fail.png", 16, 16, Shape::Icon, 0xD8443D, 0},
        {"\\bookshelf\\start.png", 16, 16, Shape::Icon, 0x2E9B45, 0},
        {"\\bookshelf\\pause.png", 16, 16, Shape::Icon, 0x7A7A7A, 0},
        {"\\bookshelf\\probg.png", 120, 8, Shape::Bar, 0xD0D6DE, 0},
        {"\\bookshelf\\procenter1.png", 120, 8, Shape::Bar, 0x3D7BD8, 0},
        {"\\bookshelf\\play3.png", 14, 14, Shape::Icon, 0x2E9B45, 0},
        {"\\bookshelf\\pause3.png", 14, 14, Shape::Icon, 0xE0A21F, 0},
        {"\\select2.png", 240, 40, Shape::Bar, 0xC9DCF5, 0},
        {"\\select3.png", 240, 60, Shape::Bar, 0xC9DCF5, 0},
        // The two sub-tabs of a bookshelf tab share the screen's width.
        {"\\bookshelf\\tab2sel.png", 120, 26, Shape::Tab, 0x3D7BD8, 0},
        {"\\bookshelf\\tab2unsel.png", 120, 26, Shape::Tab, 0xD5DEEA, 0},
        // "全部启动" and "全部暂停": an icon and four characters need more room than the small buttons.
        {"\\bookshelf\\button_1.png", 92, 24, Shape::Button, 0x3D7BD8, 0},
        {"\\bookshelf\\button_2.png", 92, 24, Shape::Button, 0x6B93C9, 0},
        {"\\userspace\\close.png", 20, 20, Shape::Icon, 0x8A8A8A, 0},
        {"\\userspace\\close2.png", 20, 20, Shape::Icon, 0xD8443D, 0},
        {"\\liveshop\\book.png", 54, 72, Shape::Cover, 0x9AAFC8, 0},
        // The book detail page: count icons, score stars (full, empty, half) and the menu icons. The
        // favourite and summary pictures are also buttons of the reading menus, as large as the others
        // there; the detail page scales its count icons to their boxes.
        {"\\readbookinfo\\collect.png", 24, 24, Shape::Icon, 0xE0A21F, 0},
        {"\\readbookinfo\\reader.png", 16, 16, Shape::Icon, 0x3D7BD8, 0},
        {"\\readbookinfo\\summary.png", 24, 24, Shape::Icon, 0x2E9B45, 0},
        {"\\readbookinfo\\star.png", 12, 12, Shape::Dot, 0xF0A020, 0},
        {"\\readbookinfo\\star2.png", 12, 12, Shape::Dot, 0xC8CED6, 0},
        {"\\readbookinfo\\star3.png", 12, 12, Shape::Dot, 0xF5C878, 0},
        {"\\readbookinfo\\set.png", 24, 24, Shape::Icon, 0x4A6FA5, 0},
        {"\\FoldIcon1.png", 12, 12, Shape::Arrow, 0x4A6FA5, 0},
        // Catalogue blocks: cover frame, cover name band, search picture and the welcome icons.
        {"\\liveshop\\bookselbk.png", 60, 80, Shape::Outline, 0xE07B1F, 0},
        {"\\liveshop\\bookNameBg.png", 120, 18, Shape::Bar, 0xE4ECF7, 0},
        {"\\liveshop\\08.png", 160, 26, Shape::Bar, 0xFFFFFF, 0},
        {"\\speaker.png", 16, 16, Shape::Icon, 0xE07B1F, 0},
        {"\\history.png", 16, 16, Shape::Icon, 0x3D7BD8, 0},
        {"\\realNew\\messagenew.png", 16, 16, Shape::Icon, 0xD8443D, 0},
        {"\\catalog.png", 16, 16, Shape::Icon, 0x2E9B45, 0},
        {"\\ticket.png", 16, 16, Shape::Icon, 0xE0A21F, 0},
        // The user space: read messages and the head icons of the profile (listed in headicon\headicons.xml).
        {"\\realNew\\messageread.png", 16, 16, Shape::Icon, 0x8A9BB0, 0},
        {"\\userspace\\subtab_sel.png", 116, 24, Shape::Tab, 0x3D7BD8, 0},
        {"\\userspace\\subtab_unsel.png", 116, 24, Shape::Tab, 0xD5DEEA, 0},
        // Chapter pictures: shown while a picture loads, and when it cannot be had.
        {"\\LoadingImage.png", 24, 24, Shape::Spinner, 0x7FA7E0, 0},
        {"\\ErrorImage.png", 32, 32, Shape::Badge, 0xD8443D, 0},
        // The comic reading page: its opening picture by screen size and the play item of its menu.
        {"\\openwaitCartoon.png", 120, 60, Shape::Frame, 0x3B353D, 0},
        {"\\openwaitCartoon1.png", 120, 60, Shape::Frame, 0x3B353D, 1},
        {"\\openwaitCartoon2.png", 120, 60, Shape::Frame, 0x3B353D, 2},
        {"\\readbookinfo\\play.png", 24, 24, Shape::Icon, 0x2E9B45, 0},
        // Comment rows: the pinned and the featured badge.
        {"\\readbookinfo\\medal.png", 14, 14, Shape::Dot, 0xE0A21F, 0},
        {"\\readbookinfo\\diamond.png", 14, 14, Shape::Dot, 0x1FA0A0, 0},
        // The magazine viewer: the hot spot cursor and the video bar with its background and buttons.
        {"\\mouse.png", 16, 16, Shape::Icon, 0xE07B1F, 0},
        {"\\videoctl.png", 240, 108, Shape::Bar, 0x175772, 0},
        {"\\mainback.png", 240, 212, Shape::Frame, 0x1F6E8F, 0},
        {"\\play.png", 36, 30, Shape::Button, 0x2E9B45, 0},
        {"\\pause.png", 36, 30, Shape::Button, 0xE0A21F, 0},
        {"\\return.png", 24, 24, Shape::Button, 0x7FA7E0, 0},
        {"\\screen.png", 24, 24, Shape::Button, 0x4A6FA5, 0},
        {"\\stop.png", 36, 30, Shape::Button, 0xD8443D, 0},
    };
    for (int i = 1; i <= kHeadIconCount; ++i)
      v.push_back({"\\headicon\\head" + std::to_string(i) + ".png", 32, 32, Shape::Icon, kHeadIconColours[i - 1], 0});
    for (int i = 1; i <= 8; ++i)
      v.push_back({"\\waiting\\waiting" + std::to_string(i) + ".png", 24, 24, Shape::Spinner, 0x3D7BD8, i - 1});
    // The comic page's waiting animation at the bottom edge: frames 11 to 14.
    for (int i = 11; i <= 14; ++i)
      v.push_back({"\\waiting\\waiting" + std::to_string(i) + ".png", 24, 24, Shape::Spinner, 0x3D7BD8, i - 11});
    for (int i = 1; i <= 7; ++i)
      v.push_back({"\\Control\\BottomTapSel" + std::to_string(i) + ".png", 48, 40, Shape::Tab, 0x3D7BD8, i});
    return v;
  }();
  return images;
}

// Colours by index. GDI-order indexes are read by text and GDI fills (0x00BBGGRR); RGB-order indexes
// by the filled boxes (0x00RRGGBB). The generator writes each in its consumer's order.
const std::vector<PaletteSpec>& Palette() {
  static const std::vector<PaletteSpec> palette = {
      {0, 0x303030, ColourOrder::Gdi, "label text, unfocused"},
      {1, 0x1A4FA0, ColourOrder::Gdi, "label text, focused"},
      {2, 0x505050, ColourOrder::Gdi, "static text and placeholders"},
      {4, 0x1A4FA0, ColourOrder::Gdi, "underline"},
      {9, 0xF2F2F2, ColourOrder::Gdi, "message and tip text, on the dark dialog images"},
      {11, 0xF2F5F9, ColourOrder::Rgb, "rank background"},
      {12, 0xFFFFFF, ColourOrder::Gdi, "combo box and open list fill"},
      {13, 0xF4F8FF, ColourOrder::Gdi, "combo box fill, focused"},
      {14, 0xC9DCF5, ColourOrder::Gdi, "combo list highlight bar"},
      {15, 0xC9DCF5, ColourOrder::Rgb, "selection fill of rows"},
      {16, 0x8A9BB0, ColourOrder::Gdi, "combo list frame"},
      {17, 0x1A4FA0, ColourOrder::Gdi, "combo box frame and text, focused; list rows"},
      {18, 0x102040, ColourOrder::Gdi, "combo list highlighted text"},
      {19, 0x303030, ColourOrder::Gdi, "combo box text"},
      {20, 0xD0D6DE, ColourOrder::Gdi, "scroll track"},
      {22, 0x6B7C93, ColourOrder::Gdi, "scroll thumb"},
      {23, 0xFFFFFF, ColourOrder::Gdi, "menu entry text"},
      {24, 0xFFE08A, ColourOrder::Gdi, "menu entry text, selected"},
      {25, 0x2F3B4C, ColourOrder::Rgb, "icon button grid fill"},
      {26, 0xF2F5F9, ColourOrder::Rgb, "book information panel fill"},
      {29, 0x202020, ColourOrder::Gdi, "chapter text"},
      {30, 0x8A9BB0, ColourOrder::Gdi, "input field frame"},
      {31, 0xFFFFFF, ColourOrder::Gdi, "input field fill"},
      {32, 0x9A9A9A, ColourOrder::Gdi, "input field hint"},
      {33, 0x1A4FA0, ColourOrder::Gdi, "title bar left label, input frame focused"},
      {34, 0xFFFFFF, ColourOrder::Gdi, "title bar text"},
      {35, 0x202020, ColourOrder::Gdi, "input field text"},
      {36, 0xFFFFFF, ColourOrder::Gdi, "tab text"},
      {37, 0xFFFFFF, ColourOrder::Gdi, "button caption"},
      {38, 0xFFF2B0, ColourOrder::Gdi, "button caption, selected"},
      {39, 0xDDDDDD, ColourOrder::Gdi, "button caption, disabled"},
      {44, 0x303030, ColourOrder::Gdi, "tab text (skin TextClr)"},
      {45, 0xE8EEF6, ColourOrder::Gdi, "page navigator fill"},
      {46, 0xFFFFFF, ColourOrder::Gdi, "icon button grid caption"},
      {47, 0xFFE08A, ColourOrder::Gdi, "icon button grid caption, selected"},
      {48, 0xFFFFFF, ColourOrder::Gdi, "command bar clock"},
      {49, 0xE8EEF6, ColourOrder::Rgb, "search count bar fill"},
      {50, 0xC8CED6, ColourOrder::Rgb, "search count bar frame"},
      {51, 0xD03020, ColourOrder::Gdi, "search keyword in a result title"},
      {142, 0x303030, ColourOrder::Gdi, "list row title"},
      {143, 0x7A7A7A, ColourOrder::Gdi, "list row detail"},
      {144, 0x1A4FA0, ColourOrder::Gdi, "splash slogan and status"},
      {145, 0xF2F2F2, ColourOrder::Gdi, "check box label, on the dark tips window"},
      {146, 0x2F3B4C, ColourOrder::Gdi, "page counter fill"},
      {147, 0xFFFFFF, ColourOrder::Gdi, "page counter text"},
      {150, 0x2F3B4C, ColourOrder::Gdi, "main menu entry text"},
      {151, 0x1A4FA0, ColourOrder::Gdi, "main menu entry text, pressed"},
      {152, 0xFFFFFF, ColourOrder::Rgb, "main menu entry fill, pressed"},
      {162, 0x2F3B4C, ColourOrder::Rgb, "command bar fill"},
      {163, 0xFFFFFF, ColourOrder::Gdi, "command bar title"},
      {164, 0xFFE08A, ColourOrder::Gdi, "pressed soft key"},
  };
  return palette;
}

namespace {

// A page's title bar: across the top, drawn on the bar picture, with captions that read on it.
std::vector<Value> TitleBarValues() {
  return {{"x", "0", true},  {"y", "0", true},  {"cx", "240", true},
          {"cy", "28", true}, {"NSelImg", "\\realNew\\TitleTabBg.png", false}, {"TextClr", "33", false},
          {"TextHiClr", "1", false}};
}

}  // namespace

const std::vector<Section>& Sections() {
  static const std::vector<Section> sections = {
      // The framework's own start page (the program shows its splash page instead).
      {"StartPage",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true},
        {"BgClr", "#E8F0F8", false}, {"TitleClr", "#2F5F9F", false}, {"TitleTextClr", "#FFFFFF", false},
        {"Text", "掌上书苑", false}},
       {{"TitleTab", {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "30", true}}}}},
      {"Splash", {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}}, {}},
      {"CmdBar",
       {{"x", "0", true}, {"y", "294", true}, {"cx", "240", true}, {"cy", "26", true}, {"BkImg", "\\realNew\\barBg.png", false},
        {"LTitle", "菜单", false}, {"RTitle", "返回", false}, {"TextClr", "163", false}},
       {}},
      {"CommonCtrls",
       {},
       {{"NaviTab",
         {{"x", "0", true}, {"y", "-40", true}, {"cx", "240", true}, {"cy", "40", true}, {"TabCount", "5", false},
          {"NSelImg", "\\Control\\NaviTabBg.png", false}, {"SelImg", "\\Control\\NaviTabSel.png", false},
          {"ItemW", "48", true}, {"ItemH", "40", true}, {"TextH", "12", true}, {"TextClr", "44", false},
          {"TextHiClr", "36", false}}}}},
      // The channel pages and the block pages: the whole screen, the tab strip or title bar on top.
      {"ChannelPage",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab",
         {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "28", true},
          {"NSelImg", "\\realNew\\TitleTabBg.png", false}}}}},
      // The reading screens: the book reading page (its bar reads the TitleTab element) and the chapter
      // catalogue page.
      // The reading bar is dark like the menu it opens: its second caption and clock are drawn white.
      {"Reading",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "12", false}},
       {{"TitleTab",
         {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "24", true},
          {"NSelImg", "\\menu_BgMiddle.png", false}, {"TextClr", "23", false}, {"TextHiClr", "24", false}}}}},
      {"KYTView",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab",
         {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "28", true},
          {"NSelImg", "\\realNew\\TitleTabBg.png", false}}}}},
      {"BlockContent",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}},
       {{"TitleTab", TitleBarValues()}}},
      {"AuthorDetail",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      {"Introduction",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      {"NewsInfo",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      {"CatalogContent",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      {"Help",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      {"HelpContent",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      {"SeriesMore",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      {"FeeProcess",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      {"Search",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      // The detail page: title bar with the back caption, the information panel and the tab strip under
      // it (as wide as the screen, each tab's share of it fills the tab). Its rows keep their spacing on
      // landscape screens too (KeepsProportions).
      {"BookDetail",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()},
        {"PicPreview", {{"x", "8", true}, {"y", "32", true}, {"cx", "54", true}, {"cy", "72", true}}},
        {"PicFavorite", {{"x", "70", true}, {"y", "34", true}, {"cx", "16", true}, {"cy", "16", true}}},
        {"Favorite", {{"x", "98", true}, {"y", "30", true}, {"cx", "52", true}, {"cy", "24", true}}},
        {"FavoriteContent", {{"x", "156", true}, {"y", "30", true}, {"cx", "84", true}, {"cy", "24", true}}},
        {"PicSendFlower", {{"x", "70", true}, {"y", "59", true}, {"cx", "16", true}, {"cy", "16", true}}},
        {"SendFlower", {{"x", "98", true}, {"y", "55", true}, {"cx", "52", true}, {"cy", "24", true}}},
        {"SendFlowerContent", {{"x", "156", true}, {"y", "55", true}, {"cx", "84", true}, {"cy", "24", true}}},
        {"PicReader", {{"x", "70", true}, {"y", "84", true}, {"cx", "16", true}, {"cy", "16", true}}},
        {"Reader", {{"x", "98", true}, {"y", "80", true}, {"cx", "52", true}, {"cy", "24", true}}},
        {"ReaderContent", {{"x", "156", true}, {"y", "80", true}, {"cx", "84", true}, {"cy", "24", true}}},
        {"PicClick", {{"x", "70", true}, {"y", "109", true}, {"cx", "16", true}, {"cy", "16", true}}},
        {"Click", {{"x", "98", true}, {"y", "105", true}, {"cx", "52", true}, {"cy", "24", true}}},
        {"ClickContent", {{"x", "156", true}, {"y", "105", true}, {"cx", "84", true}, {"cy", "24", true}}},
        {"PicMark0", {{"x", "8", true}, {"y", "108", true}, {"cx", "12", true}, {"cy", "12", true}}},
        {"PicMark1", {{"x", "20", true}, {"y", "108", true}, {"cx", "12", true}, {"cy", "12", true}}},
        {"PicMark2", {{"x", "32", true}, {"y", "108", true}, {"cx", "12", true}, {"cy", "12", true}}},
        {"PicMark3", {{"x", "44", true}, {"y", "108", true}, {"cx", "12", true}, {"cy", "12", true}}},
        {"PicMark4", {{"x", "56", true}, {"y", "108", true}, {"cx", "12", true}, {"cy", "12", true}}},
        {"BtnOnline", {{"x", "74", true}, {"y", "130", true}, {"cx", "76", true}, {"cy", "24", true}}},
        {"BtnDownload", {{"x", "154", true}, {"y", "130", true}, {"cx", "76", true}, {"cy", "24", true}}},
        {"Tab2",
         {{"x", "0", true}, {"y", "158", true}, {"cx", "240", true}, {"cy", "28", true}, {"TabCount", "3", false},
          {"NSelImg", "\\realNew\\TitleTabBg.png", false}, {"SelImg", "\\select2.png", false},
          {"TextClr", "44", false}, {"TextHiClr", "1", false}}}}},
      // The rank page: its title tabs, the two drop-down lists and the query button, the period tabs
      // (a strip as wide as the screen: each period's share of it fills the period's tab).
      {"Rank",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "12", false}},
       {{"TitleTab",
         {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "28", true}, {"TabCount", "3", false},
          {"NSelImg", "\\realNew\\TitleTabBg.png", false}}},
        {"Combox1", {{"x", "6", true}, {"y", "33", true}, {"cx", "80", true}, {"cy", "22", true}}},
        {"Combox2", {{"x", "92", true}, {"y", "33", true}, {"cx", "80", true}, {"cy", "22", true}}},
        {"Button", {{"x", "178", true}, {"y", "32", true}, {"cx", "56", true}, {"cy", "24", true}}},
        {"Tab2",
         {{"x", "0", true}, {"y", "60", true}, {"cx", "240", true}, {"cy", "26", true},
          {"NSelImg", "\\realNew\\TitleTabBg.png", false}, {"SelImg", "\\select2.png", false},
          {"TextClr", "44", false}, {"TextHiClr", "1", false}}}}},
      {"RankContent",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      // The user space: the four tabs on top, the gift sub-tabs under them.
      {"Space",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab",
         {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "28", true}, {"TabCount", "4", false},
          {"NSelImg", "\\realNew\\TitleTabBg.png", false}}},
        {"Tab2",
         {{"x", "0", true}, {"y", "28", true}, {"cx", "240", true}, {"cy", "26", true}, {"TabCount", "2", false},
          {"ItemW", "120", true}, {"ItemH", "26", true}, {"TextH", "13", true}, {"TextLen", "5", false}, {"TextClr", "44", false},
          {"TextHiClr", "36", false}, {"SelImg", "\\userspace\\subtab_sel.png", false},
          {"NSelImg", "\\userspace\\subtab_unsel.png", false}}}}},
      {"Feedback",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      // The message page, whose frame the downloaded books page of the offline mode shares.
      {"MessageContent",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      // The bookshelf: its tab strip on top (its five tabs side by side: two characters each fit a fifth
      // of the smallest screen), the sub-tab bar of its holders, the bottom navigation bar.
      {"BookShelf",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab",
         {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "28", true}, {"TabCount", "5", false},
          {"NSelImg", "\\realNew\\TitleTabBg.png", false}}},
        {"Tab2",
         {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "26", true},
          {"NSelImg", "\\bookshelf\\tab2unsel.png", false}, {"SelImg", "\\bookshelf\\tab2sel.png", false},
          {"ItemW", "120", true}, {"ItemH", "26", true}, {"TextH", "12", true}, {"TextLen", "8", false},
          {"TextClr", "44", false}, {"TextHiClr", "36", false}}}}},
      // The skin choice page: title bar over the list of skins on offer.
      {"MoreSkins",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "#F7F9FC", false}},
       {{"TitleTab", TitleBarValues()}}},
      // The settings page: title bar, then the two-tab strip of its body.
      {"Settings",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "#F7F9FC", false}},
       {{"TitleTab", TitleBarValues()},
        {"Tab2",
         {{"x", "0", true}, {"y", "28", true}, {"cx", "240", true}, {"cy", "26", true}, {"TabCount", "2", false},
          {"ItemW", "120", true}, {"ItemH", "26", true}, {"TextH", "14", true}, {"TextClr", "44", false},
          {"TextHiClr", "36", false}, {"SelImg", "\\realNew\\HalfTabSel.png", false},
          {"NSelImg", "\\realNew\\HalfTabUnsel.png", false}}}}},
      // Recommending, the comment pages and presenting a book: a title bar over one list panel.
      {"RecommandFriends",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      {"Remark",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      {"RemarkDetail",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      {"RemarkWrite",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
      {"DonateBook",
       {{"x", "0", true}, {"y", "0", true}, {"cx", "240", true}, {"cy", "320", true}, {"BackColor", "11", false}},
       {{"TitleTab", TitleBarValues()}}},
  };
  return sections;
}

bool KeepsProportions(const std::string& section) { return section == "BookDetail"; }

std::vector<Value> LandscapeValues(const std::string& section, const std::string& element) {
  if (section != "BookDetail") return {};
  struct Place {
    const char* element;
    int x, y, cx;  // cx 0: the template's
  };
  // Favourites and flowers on the left, readers and clicks on the right, the buttons under them.
  static const Place kPlaces[] = {
      {"PicFavorite", 66, 34, 0},   {"Favorite", 86, 30, 0},   {"FavoriteContent", 142, 30, 48},
      {"PicSendFlower", 66, 59, 0}, {"SendFlower", 86, 55, 0}, {"SendFlowerContent", 142, 55, 48},
      {"PicReader", 194, 34, 0},    {"Reader", 214, 30, 0},    {"ReaderContent", 270, 30, 48},
      {"PicClick", 194, 59, 0},     {"Click", 214, 55, 0},     {"ClickContent", 270, 55, 48},
      {"BtnOnline", 74, 82, 0},     {"BtnDownload", 154, 82, 0}, {"Tab2", 0, 124, 0}};
  for (const Place& p : kPlaces) {
    if (element != p.element) continue;
    std::vector<Value> v;
    if (element != "Tab2") v.push_back({"x", std::to_string(p.x), true});
    v.push_back({"y", std::to_string(p.y), true});
    if (p.cx) v.push_back({"cx", std::to_string(p.cx), true});
    return v;
  }
  return {};
}

bool SharesScreenWidth(const std::string& imagePath) {
  static const char* const kShares[] = {"\\Control\\TopTabSel.png",     "\\realNew\\TopTabUnsel.png",
                                        "\\realNew\\TopTabSel.png",     "\\realNew\\HalfTabUnsel.png",
                                        "\\realNew\\HalfTabSel.png",    "\\bookshelf\\tab2sel.png",
                                        "\\bookshelf\\tab2unsel.png",   "\\userspace\\subtab_sel.png",
                                        "\\userspace\\subtab_unsel.png"};
  for (const char* p : kShares)
    if (imagePath == p) return true;
  return false;
}

const std::vector<SkinSpec>& Skins() {
  static const std::vector<SkinSpec> skins = {{"0", "默认", "default", false}, {"1", "夜间", "night", true}};
  return skins;
}

const std::vector<ScreenSize>& ScreenSizes() {
  static const std::vector<ScreenSize> sizes = {{240, 320}, {240, 400}, {320, 240}, {320, 480}, {360, 640},
                                                {480, 640}, {480, 720}, {480, 800}, {800, 480}};
  return sizes;
}

}  // namespace skins
