// The user information form: the default nickname, the collected changes, the save request, the
// cancel question, the unbind answer, the head icon list and the chooser's geometry and hit test.
#include <gtest/gtest.h>

#include "pages/catalog/catalog_records.h"
#include "pages/personal/space/space_page.h"
#include "pages/personal/space/user_info_panel.h"
#include "personal_test_support.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/input_field.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/text_box.h"

namespace {

// The count is fixed at 9 however many parameters are passed in. kProfile has ten, so a saved
// count of 10 cannot have been copied from this reply.
std::string Profile(const std::string& params) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetUserInfoRsp><UserInfo><totalRecordCount>9"
         "</totalRecordCount><ParameterList>" +
         params + "</ParameterList></UserInfo></GetUserInfoRsp></Response>";
}

// Name and value go in unescaped, so callers must pass text that is already valid inside XML.
std::string P(const std::string& name, const std::string& value) {
  return "<Parameter><name>" + name + "</name><value>" + value + "</value></Parameter>";
}

// Ten parameters that several tests check by value: HeadID 2 picks the icon, Sex 1 the selection,
// and the presence of DeviceID goes with a bound device. Changing one means changing those
// expectations.
const std::string kProfile = P("NickName", "听雨") + P("HeadID", "2") + P("Mobile", "13800001234") + P("Sex", "1") +
                             P("Age", "28") + P("Province", "浙江") + P("City", "杭州") +
                             P("Description", "爱读书") + P("DeviceID", "D42") + P("UpdateType", "1");

// The getUserInfo reply must be set before this call, because the page is run here and loads the
// profile. The result is null if the tab's holder was not made, which callers check before going
// on.
CUserInfoPanel* OpenProfile(PersonalBench& b) {
  // Static, because the page is handed this address and the bench goes on using the page after
  // this function has returned.
  static tagSpacePageArgs args{ESpaceTab_UserInfo};
  b.Show(EPage_Space, reinterpret_cast<intptr_t>(&args));
  b.Run();
  auto* page = static_cast<CSpacePage*>(b.Current());
  auto* holder = static_cast<CTabHolderPage*>(page->FindTabPage(ESpaceTab_UserInfo));
  return holder ? static_cast<CUserInfoPanel*>(holder->GetInner()) : nullptr;
}

// The last eleven digits keep their first three and last four, with the four between masked:
// 13812341234 gives 138****1234. A +86 in front is kept. Ten digits are too few to mask, so they
// give an empty name, as null does.
TEST(UserInfoTest, DefaultNickNameMasksTheMiddleDigits) {
  EXPECT_EQ(DefaultNickName(u"13812341234"), u"138****1234");
  EXPECT_EQ(DefaultNickName(u"+8613812341234"), u"+86138****1234");
  EXPECT_EQ(DefaultNickName(u"1381234123"), u"");
  EXPECT_EQ(DefaultNickName(nullptr), u"");
}

TEST(UserInfoTest, HeadIconListKeepsNamesInsideTheSkin) {
  std::u16string xml = u"<icons><icon id=\"3\" image=\"a.png\"/><icon image=\"..\\\\..\\\\x.png\" id=\"4\"/>"
                       u"<icon id=\"5\"/></icons>";
  std::string bytes;
  // The parser takes raw bytes, so each character is written low byte first, as UTF-16
  // little-endian without a byte order mark. The length passed on is therefore twice the character
  // count.
  for (char16_t c : xml) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  auto icons = ParseHeadIcons(bytes.data(), static_cast<int>(bytes.size()));
  // An entry with a refused or absent image still takes its place in the list; dropping it would
  // shift the index of every icon after it.
  ASSERT_EQ(icons.size(), 3u);
  EXPECT_EQ(icons[0].image, u"a.png");
  EXPECT_EQ(icons[0].id, 3);
  EXPECT_EQ(icons[1].image, u"");  // would leave the head icon folder
  EXPECT_EQ(icons[2].id, 5);
}

TEST(UserInfoTest, FormFromTheProfileAndTheSkinsIcons) {
  PersonalBench b;
  b.portal.SetReply("getUserInfo", XmlReply(Profile(kProfile)));
  CUserInfoPanel* panel = OpenProfile(b);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(b.Requests("getUserInfo").size(), 1u);
  // The generated skin lists nine icons numbered from 0: HeadID 2 is the third.
  ASSERT_EQ(panel->GetHeadIcons().size(), 9u);
  EXPECT_EQ(panel->GetCurrentIcon(), 2);
  EXPECT_NE(panel->GetHeadIcons()[2].picture, nullptr);
  EXPECT_EQ(panel->FindRow(EProfile_NickName)->GetValue(), u"听雨");
  // One row shows two parameters, Province and City, joined by a space.
  EXPECT_EQ(panel->FindRow(EProfile_City)->GetValue(), u"浙江 杭州");
  EXPECT_EQ(static_cast<CProfileSexRow*>(panel->FindRow(EProfile_Sex))->GetSelection(), 1);
  auto* device = static_cast<CProfileDeviceRow*>(panel->FindRow(EProfile_Device));
  EXPECT_TRUE(device->IsBound());
  // A bound device shows no text while the form is just being read; the text appears once editing
  // is on.
  EXPECT_EQ(device->ShownText(), u"");
  panel->SetEditMode(1);
  EXPECT_EQ(device->ShownText(), u"已绑定墨舟阅读器");
  b.DumpPng("profile-edit-240x320");
  panel->SetEditMode(0);
  b.DumpPng("profile-240x320");
}

// Every case goes the same way: load the profile, turn editing on, apply the edit, collect, then
// read the working profile. CollectChanges has to run first, since it brings the row values into
// that profile.
TEST(UserInfoTest, CollectedChanges) {
  // Each case: the profile, what the user types into the rows, whether that is a change, and
  // values of the working profile afterwards.
  struct Case {
    const char* name;
    std::string profile;
    // Runs after editing is on and before the changes are collected.
    std::function<void(CUserInfoPanel*)> edit;
    int changed;
    // Parameter names with the values expected after collecting; names not listed here are not
    // checked.
    std::vector<std::pair<std::u16string, std::u16string>> working;
  };
  // The returned function keeps the pointer and not a copy of the text, which works because the
  // callers pass string literals.
  auto setAge = [](const char16_t* v) {
    return [v](CUserInfoPanel* p) { p->FindRow(EProfile_Age)->SetValue(v); };
  };
  // Sex and Description are left out on purpose: the cases about an absent signature and about sex
  // alone depend on it.
  const std::string base = P("NickName", "听雨") + P("Mobile", "13800001234") + P("Age", "7");
  // Ages compare as numbers, so 007 equals 7 and is no change, while an empty age counts as 0 and
  // is one. A cleared nickname becomes the mask of Mobile, 138****1234, which differs from the
  // loaded name. With no nickname loaded the same mask is already the starting value, so nothing
  // has changed.
  std::vector<Case> cases = {
      {"nothing", base, [](CUserInfoPanel*) {}, 0, {{u"Age", u"7"}}},
      {"age 007", base, setAge(u"007"), 0, {{u"Age", u"7"}}},
      {"age cleared", base, setAge(u""), 1, {{u"Age", u"0"}}},
      {"sex alone", base, [](CUserInfoPanel* p) { static_cast<CProfileSexRow*>(p->FindRow(EProfile_Sex))->SetSelection(0); },
       1, {{u"Sex", u"0"}}},
      {"sex -1 shows 保密", base + P("Sex", "-1"), [](CUserInfoPanel*) {}, 0, {{u"Sex", u"2"}}},
      {"signature absent to empty", base, [](CUserInfoPanel* p) { p->FindRow(EProfile_Description)->SetValue(u""); }, 0,
       {{u"Description", u""}}},
      {"signature absent to text", base, [](CUserInfoPanel* p) { p->FindRow(EProfile_Description)->SetValue(u"你好"); },
       1, {{u"Description", u"你好"}}},
      {"nickname cleared", base, [](CUserInfoPanel* p) { p->FindRow(EProfile_NickName)->SetValue(u""); }, 1,
       {{u"NickName", u"138****1234"}}},
      {"no nickname", P("Mobile", "13800001234"), [](CUserInfoPanel*) {}, 0, {{u"NickName", u"138****1234"}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    PersonalBench b;
    b.portal.SetReply("getUserInfo", XmlReply(Profile(c.profile)));
    CUserInfoPanel* panel = OpenProfile(b);
    ASSERT_NE(panel, nullptr);
    panel->SetEditMode(1);
    c.edit(panel);
    EXPECT_EQ(panel->CollectChanges(0), c.changed);
    for (auto& kv : c.working) {
      // Get gives null for a parameter that is not there. The placeholder makes that a readable
      // mismatch, where building a string from null would be undefined.
      const char16_t* v = panel->Working().Get(kv.first.c_str());
      EXPECT_EQ(v ? std::u16string(v) : u"<none>", kv.second) << U8(kv.first);
    }
  }
}

TEST(UserInfoTest, SaveSendsTheWholeProfileEscaped) {
  PersonalBench b;
  b.portal.SetReply("getUserInfo", XmlReply(Profile(kProfile)));
  CUserInfoPanel* panel = OpenProfile(b);
  ASSERT_NE(panel, nullptr);
  // Row commands as these tests use them: 0 starts editing, 1 saves, 2 cancels, 10 opens the icon
  // chooser and 11 unbinds the device.
  panel->OnRowCommand(0);
  // Saving with no change sends nothing.
  panel->OnRowCommand(1);
  b.Run();
  EXPECT_EQ(b.LastText(), u"您未做任何修改");
  EXPECT_TRUE(b.Requests("modifyUserInfo").empty());

  // The name holds three characters that XML treats specially or sets apart, so the request body
  // must carry them as entities.
  panel->FindRow(EProfile_NickName)->SetValue(u"<读&者>");
  panel->OnRowCommand(1);
  b.Run();
  auto sent = b.Requests("modifyUserInfo");
  // Stops the test before sent[0] is read from an empty list.
  ASSERT_EQ(sent.size(), 1u);
  const std::string& body = sent[0].body;
  EXPECT_NE(body.find("<totalRecordCount>10</totalRecordCount>"), std::string::npos);
  EXPECT_NE(body.find("<name>NickName</name><value>&lt;读&amp;者&gt;</value>"), std::string::npos) << body;
  // The nickname alone was edited, yet the other nine parameters must go along unchanged.
  for (const char* key : {"HeadID", "Mobile", "Sex", "Age", "Province", "City", "Description", "DeviceID", "UpdateType"})
    EXPECT_NE(body.find(std::string("<name>") + key + "</name>"), std::string::npos) << key;
  EXPECT_EQ(b.LastText(), u"修改成功");
  EXPECT_EQ(panel->GetEditMode(), 0);
  // The kept profile takes over the saved name as typed, without the entities used in the request.
  EXPECT_EQ(std::u16string(panel->Kept().Get(u"NickName")), u"<读&者>");
}

// Cancelling with an unsaved change asks first. The right button returns to the form with the
// typed name intact, and the left one ends editing and brings back the loaded name.
TEST(UserInfoTest, CancelAsksAndRestores) {
  PersonalBench b;
  b.portal.SetReply("getUserInfo", XmlReply(Profile(kProfile)));
  CUserInfoPanel* panel = OpenProfile(b);
  ASSERT_NE(panel, nullptr);
  panel->OnRowCommand(0);
  panel->FindRow(EProfile_NickName)->SetValue(u"新名字");
  panel->OnRowCommand(2);
  EXPECT_EQ(b.LastText(), u"设置未保存,确定取消?");
  EXPECT_EQ(b.shown.back().title, u" ");
  b.Answer(EDlg_Right);
  EXPECT_EQ(panel->GetEditMode(), 1);
  EXPECT_EQ(panel->FindRow(EProfile_NickName)->GetValue(), u"新名字");
  // The question has to come up a second time, as the first answer left the change unsaved.
  panel->OnRowCommand(2);
  b.Answer(EDlg_Left);
  EXPECT_EQ(panel->GetEditMode(), 0);
  EXPECT_EQ(panel->FindRow(EProfile_NickName)->GetValue(), u"听雨");
}

TEST(UserInfoTest, UnbindShowsThePassedOnCodeAndDropsTheBinding) {
  PersonalBench b;
  b.portal.SetReply("getUserInfo", XmlReply(Profile(kProfile)));
  // The body is empty, so the text shown and the dropped binding rest on the code 6406 alone.
  b.portal.SetReply("unbindHandset", XmlReply("<Response/>", 6406));
  CUserInfoPanel* panel = OpenProfile(b);
  ASSERT_NE(panel, nullptr);
  panel->OnRowCommand(11);
  b.Run();
  EXPECT_EQ(b.Requests("unbindHandset").size(), 1u);
  EXPECT_EQ(b.LastText(), u"解绑请求已受理,请稍后查收解绑消息.");
  auto* device = static_cast<CProfileDeviceRow*>(panel->FindRow(EProfile_Device));
  EXPECT_FALSE(device->IsBound());
  // Unlike the text for a bound device, this one shows without editing being turned on.
  EXPECT_EQ(device->ShownText(), u"本号码尚未绑定墨舟阅读器");
}

// At scale 1 the box is 170 by 190, centred across and 10 below the middle: (320 - 190) / 2 + 10 =
// 75. Scale 2 doubles all of it: (800 - 380) / 2 + 20 = 230. At 1.333 the width 226.61 is expected
// as 226, but the cell width 67.98 as 68, so changing the rounding shows up in the last case.
TEST(HeadIconChooserTest, GeometryByScreen) {
  struct Case {
    int w, h;
    float s;
    tagUiRect box;
    int cellW, cellH;
  } cases[] = {
      {240, 320, 1.0f, {35, 75, 205, 265}, 51, 47},
      {480, 800, 2.0f, {70, 230, 410, 610}, 102, 94},
      {320, 480, 1.333f, {47, 126, 273, 379}, 68, 63},
  };
  for (const Case& c : cases) {
    tagChooserGeometry g = ChooserGeometry(c.w, c.h, c.s);
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(g.box.left, c.box.left);
    EXPECT_EQ(g.box.top, c.box.top);
    EXPECT_EQ(g.box.right, c.box.right);
    EXPECT_EQ(g.box.bottom, c.box.bottom);
    EXPECT_EQ(g.cellWidth, c.cellW);
    EXPECT_EQ(g.cellHeight, c.cellH);
  }
}

TEST(HeadIconChooserTest, TouchingAnIconAnswersOnRelease) {
  PersonalBench b;
  b.portal.SetReply("getUserInfo", XmlReply(Profile(kProfile)));
  CUserInfoPanel* panel = OpenProfile(b);
  ASSERT_NE(panel, nullptr);
  CHeadIconChooser* chooser = panel->GetChooser();
  ASSERT_NE(chooser, nullptr);
  std::vector<tagHeadIcon> four(4);
  // Ids 10 to 13 differ from those in the panel's list. If the chooser handed over its own id,
  // HeadID would become 13 below and not 3.
  for (int i = 0; i < 4; ++i) four[i].id = 10 + i;
  chooser->SetIcons(&four);
  panel->OnRowCommand(0);
  panel->OnRowCommand(10);
  ASSERT_TRUE(chooser->IsVisible());
  const tagChooserGeometry& g = chooser->GetGeometry();
  // Takes the middle of a cell from the chooser's geometry, so the touches follow the layout and
  // no coordinates are written out here.
  auto centre = [&](int i) {
    tagUiRect c = g.Cell(i);
    return std::make_pair((c.left + c.right) / 2, (c.top + c.bottom) / 2);
  };
  // An empty cell selects nothing.
  auto [ex, ey] = centre(5);
  // Four icons fill cells 0 to 3, which leaves cell 5, the last of the second row, without one.
  chooser->OnPen(EPenAction_Down, ex, ey);
  EXPECT_FALSE(chooser->IsPressed());
  // Cell 3 (second row, first column); releasing outside the box keeps the chooser open.
  auto [x, y] = centre(3);
  chooser->OnPen(EPenAction_Down, x, y);
  EXPECT_EQ(chooser->GetSelectedIndex(), 3);
  // Letting go outside answers nothing but keeps the selection: the release on the icon below
  // needs no new press before it.
  EXPECT_EQ(chooser->OnPen(EPenAction_Up, 1, 1), 0);
  EXPECT_TRUE(chooser->IsVisible());
  chooser->OnPen(EPenAction_Up, x, y);
  EXPECT_FALSE(chooser->IsVisible());
  // The answer took the icon's id (the panel's own list holds nine icons; index 3 is id 3).
  EXPECT_EQ(std::u16string(panel->Working().Get(u"HeadID")), u"3");
  EXPECT_EQ(panel->GetCurrentIcon(), 3);

  // Shown again, the chooser is the screen's popup: a tap on an icon goes to it and answers.
  chooser->SetIcons(&panel->GetHeadIcons());
  panel->OnRowCommand(10);
  ASSERT_TRUE(chooser->IsVisible());
  b.Paint();
  auto [x1, y1] = centre(1);
  // This tap goes in through the screen and not through OnPen, so it also tests that the popup
  // gets the touch ahead of the rows beneath it.
  b.Tap(x1, y1);
  EXPECT_FALSE(chooser->IsVisible());
  EXPECT_EQ(std::u16string(panel->Working().Get(u"HeadID")), u"1");
  b.DumpPng("profile-icon-240x320");
}

TEST(UserInfoTest, SexChosenFromTheOpenListOverTheRowsBelow) {
  PersonalBench b;
  b.portal.SetReply("getUserInfo", XmlReply(Profile(kProfile)));
  CUserInfoPanel* panel = OpenProfile(b);
  ASSERT_NE(panel, nullptr);
  // Editing comes first, so that the combo box can be opened by a tap.
  panel->OnRowCommand(0);
  b.Paint();
  auto* row = static_cast<CProfileSexRow*>(panel->FindRow(EProfile_Sex));
  CComboBox* combo = row->GetCombo();
  b.Tap(combo->GetLeft() + 4, combo->GetTop() + 4);
  b.Paint();
  ASSERT_TRUE(combo->IsOpen());
  b.DumpPng("profile-sex-open-240x320");
  // Read after opening, so that the rectangle is that of the list on show.
  tagUiRect list = combo->GetListRect();
  // Two whole rows and a half lead to the middle of the third row, index 2. With rows 20 high that
  // is 50 below the top, inside 40 to 59.
  b.Tap(list.left + 4, list.top + 2 * combo->GetRowHeight() + combo->GetRowHeight() / 2);
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(row->GetSelection(), 2);
  // The loaded profile has Sex 1, so choosing 2 counts as a change.
  EXPECT_EQ(panel->CollectChanges(0), 1);
}

}  // namespace
